#include "AgentV2Util.h"

#include <murrelet/Murrelet.h>

#include <app/Global.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace AgentV2Util {

QString agentLanguageFolder()
{
    const QVariant language = Global::instance()->params.value(QStringLiteral("LANGUAGE"));
    return language.isValid() && language.toInt() == 0 ? QStringLiteral("ENG") : QStringLiteral("CH");
}

QString agentResourcePath(const QString &relativePath)
{
    // A library linked only for its resources may be left out of the process; the call keeps it in.
    static const bool registered = (initMurrelet(), true);
    Q_UNUSED(registered)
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

namespace {

// Single-segment sections in the order of their kinds 9 to 20.
const char *const kPlainSections[] = {"alarms", "recipes", "trends", "nav",   "users",       "settings",
                                      "runtime", "tags",   "scripts", "tasks", "connections", "locales"};

int singleSectionKind(const QString &segment)
{
    const QString name = segment.toLower();
    if (name == QLatin1String("index"))
        return 2;
    if (name == QLatin1String("screens"))
        return 3;
    if (name == QLatin1String("templates"))
        return 5;
    if (name == QLatin1String("dialogs"))
        return 7;
    if (name == QLatin1String("resources"))
        return 21;
    for (int i = 0; i < 12; ++i) {
        if (name == QLatin1String(kPlainSections[i]))
            return 9 + i;
    }
    return 0;
}

} // namespace

QString hmiSectionName(int kind)
{
    switch (kind) {
    case 2: return QStringLiteral("index");
    case 3: case 4: return QStringLiteral("screens");
    case 5: case 6: return QStringLiteral("templates");
    case 7: case 8: return QStringLiteral("dialogs");
    case 21: case 22: return QStringLiteral("resources");
    default:
        return kind >= 9 && kind <= 20 ? QString::fromLatin1(kPlainSections[kind - 9]) : QString();
    }
}

bool isValidHmiResourceName(const QString &fileName)
{
    if (fileName.isEmpty() || fileName.contains(QLatin1String("..")) || fileName.contains(QLatin1Char('/'))
        || fileName.contains(QLatin1Char('\\')) || fileName.startsWith(QLatin1Char('.')))
        return false;
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == fileName.size() - 1)
        return false;
    static const QStringList extensions{"png", "jpg", "jpeg", "bmp", "gif", "svg"};
    if (!extensions.contains(fileName.mid(dot + 1).toLower()))
        return false;
    static const QRegularExpression base(QStringLiteral("^[\\p{L}\\p{N}_-]+$"));
    return base.match(fileName.left(dot)).hasMatch();
}

HmiPathInfo parseHmiPath(const QString &path)
{
    QString text = path.trimmed();
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList segments = text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    HmiPathInfo info;
    if (segments.isEmpty())
        return info;
    QStringList section;
    if (segments.size() >= 2 && segments.at(1).compare(QLatin1String("HMI"), Qt::CaseInsensitive) == 0) {
        info.rootForm = 1;
        section = segments.mid(2);
    } else {
        if (segments.size() >= 2 && singleSectionKind(segments.at(1)) == 0)
            return {};
        info.rootForm = 2;
        section = segments.mid(1);
    }
    info.root = segments.first();
    if (section.isEmpty()) {
        info.kind = 1;
    } else if (section.size() == 1) {
        info.kind = singleSectionKind(section.first());
    } else if (section.size() == 2) {
        const int folder = singleSectionKind(section.first());
        if (folder == 3 || folder == 5 || folder == 7) {
            info.kind = folder + 1;
            info.item = section.at(1);
        } else if (folder == 21 && isValidHmiResourceName(section.at(1))) {
            info.kind = 22;
            info.resource = section.at(1);
        }
    }
    if (info.kind == 0)
        return {};
    return info;
}

} // namespace AgentV2Util
