#include "AgentV2Util.h"

#include <app/Global.h>

#include <QDir>
#include <QFileInfo>

namespace AgentV2Util {

QString agentLanguageFolder()
{
    const QVariant language = Global::instance()->params.value(QStringLiteral("LANGUAGE"));
    return language.isValid() && language.toInt() == 0 ? QStringLiteral("ENG") : QStringLiteral("CH");
}

QString agentResourcePath(const QString &relativePath)
{
    const QString preferred = agentLanguageFolder();
    const QString other = preferred == QLatin1String("ENG") ? QStringLiteral("CH") : QStringLiteral("ENG");
    auto pathIn = [&relativePath](const QString &folder) {
        return QDir::cleanPath(QStringLiteral(":/AI/Agent/") + folder + QLatin1Char('/') + relativePath);
    };
    for (const QString &folder : {preferred, other}) {
        if (QFileInfo::exists(pathIn(folder)))
            return pathIn(folder);
    }
    return pathIn(preferred);
}

} // namespace AgentV2Util
