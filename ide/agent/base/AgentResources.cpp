/*
 * Builds Qt resource paths for the assistant's files, picking the language folder from the
 * LANGUAGE parameter on every call, so a language switch takes effect at the next lookup. The
 * lookups register the resources first, because a ":/" path finds nothing before that.
 */
#include "AgentResources.h"

#include <murrelet/Murrelet.h>

#include <app/Global.h>

#include <QDir>
#include <QFileInfo>

namespace AgentV2Util {

namespace {

QString agentFolderPath(const QString &folder, const QString &relativePath)
{
    return QDir::cleanPath(QStringLiteral(":/AI/Agent/") + folder + QLatin1Char('/') + relativePath);
}

// The static local runs the call once, at first use, and C++ guards that initialisation between
// threads.
void ensureResourcesRegistered()
{
    // A library linked only for its resources may be left out of the process; the call keeps it in.
    static const bool registered = (initMurrelet(), true);
    Q_UNUSED(registered)
}

} // namespace

QString agentLanguageFolder()
{
    // A missing parameter is an invalid QVariant whose toInt() would be 0 and pass for English;
    // isValid() sends it to "CH" instead.
    const QVariant language = Global::instance()->params.value(QStringLiteral("LANGUAGE"));
    return language.isValid() && language.toInt() == 0 ? QStringLiteral("ENG") : QStringLiteral("CH");
}

QString localizedLanguageFolder()
{
    return agentLanguageFolder();
}

QString localizedResourcePath(const QString &relativePath)
{
    return agentResourcePath(relativePath);
}

QString agentResourcePath(const QString &relativePath)
{
    ensureResourcesRegistered();
    const QString relative = relativePath.trimmed();
    const QString preferred = agentLanguageFolder();
    const QString other = preferred == QLatin1String("ENG") ? QStringLiteral("CH") : QStringLiteral("ENG");
    for (const QString &folder : {preferred, other}) {
        if (QFileInfo::exists(agentFolderPath(folder, relative)))
            return agentFolderPath(folder, relative);
    }
    return agentFolderPath(preferred, relative);
}

QString agentSkillsDir()
{
    ensureResourcesRegistered();
    return agentFolderPath(agentLanguageFolder(), QStringLiteral("skills"));
}

} // namespace AgentV2Util
