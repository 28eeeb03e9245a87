/*
 * Classifies project and HMI paths by their text alone, without looking anything up in a project.
 * Most project predicates pass through namingPath, which empties a path holding a "." or ".."
 * segment so that the matches after it fail; parseHmiPath refuses such paths itself. HMI paths are
 * reduced to a numeric kind, and the HMI predicates only compare that number. Folder names match
 * without regard to case.
 */
#include <agent/base/ToolPaths.h>
#include <agent/base/PluginFramePaths.h>

#include <QRegularExpression>

namespace AgentV2Util {

namespace {

// Single-segment sections in the order of their kinds 9 to 20.
const char *const kPlainSections[] = {"alarms", "recipes", "trends", "nav",   "users",       "settings",
                                      "runtime", "tags",   "scripts", "tasks", "connections", "locales"};

// Gives the kind of a section folder, or 0 for an unknown name. For 3, 5, 7 and 21 the next number
// is the kind of an item inside that folder, so those numbers must stay free.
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
    // The bound must equal the length of kPlainSections, and the position sets the kind: "tags" at
    // index 7 is kind 16. Reordering the table renumbers the kinds, and hmiSectionName reads it
    // back with the same offset.
    for (int i = 0; i < 12; ++i) {
        if (name == QLatin1String(kPlainSections[i]))
            return 9 + i;
    }
    return 0;
}

bool containsNoCase(const QString &text, const char *needle)
{
    return text.contains(QLatin1String(needle), Qt::CaseInsensitive);
}

bool endsWithNoCase(const QString &text, const char *suffix)
{
    return text.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

// The trimmed path, or nothing for an empty one or one that climbs out with "." or "..".
QString namingPath(const QString &path)
{
    const QString text = path.trimmed();
    return hasDotSegment(text) ? QString() : text;
}

// The search starts at 1, so something must stand before the marker: "PLC_0/UserStructForm/T"
// passes, "/UserStructForm/T" does not. An empty or deeper rest fails as well.
bool singleSegmentAfter(const QString &text, const QString &marker)
{
    const int at = text.indexOf(marker, 1, Qt::CaseInsensitive);
    if (at < 1)
        return false;
    const QString rest = text.mid(at + marker.size()).trimmed();
    return !rest.isEmpty() && !rest.contains(QLatin1Char('/'));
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
    // Separators, ".." and a leading dot are refused, so the name stays a plain file name in its
    // folder.
    if (fileName.isEmpty() || fileName.contains(QLatin1String("..")) || fileName.contains(QLatin1Char('/'))
        || fileName.contains(QLatin1Char('\\')) || fileName.startsWith(QLatin1Char('.')))
        return false;
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == fileName.size() - 1)
        return false;
    static const QStringList extensions{"png", "jpg", "jpeg", "bmp", "gif", "svg"};
    if (!extensions.contains(fileName.mid(dot + 1).toLower()))
        return false;
    // Letters and digits of any script are allowed, but no space or second dot: "a.b.png" fails
    // because its base is "a.b".
    static const QRegularExpression base(QStringLiteral("^[\\p{L}\\p{N}_-]+$"));
    return base.match(fileName.left(dot)).hasMatch();
}

// The segments are those after the HMI root, so an empty list is the root itself, kind 1.
// "screens/Start" is folder 3 and thus kind 4, with "Start" as the item; itemId is left untouched
// for other kinds.
int hmiPathKindOfSegments(const QStringList &segments, QString *itemId)
{
    if (segments.isEmpty())
        return 1;
    if (segments.size() == 1)
        return singleSectionKind(segments.first());
    if (segments.size() > 2)
        return 0;
    const int folder = singleSectionKind(segments.first());
    if (folder == 3 || folder == 5 || folder == 7) {
        if (itemId)
            *itemId = segments.at(1);
        return folder + 1;
    }
    return folder == 21 && isValidHmiResourceName(segments.at(1)) ? 22 : 0;
}

HmiPathInfo parseHmiPath(const QString &path)
{
    if (hasDotSegment(path))
        return {};
    const QStringList segments = normalizeToolPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.isEmpty())
        return {};
    HmiPathInfo info;
    QStringList section;
    // In "PLC_0/HMI/screens/Start" the section begins after "HMI"; in "Panel/screens/Start" it
    // follows the root directly.
    if (segments.size() >= 2 && segments.at(1).compare(QLatin1String("HMI"), Qt::CaseInsensitive) == 0) {
        info.rootForm = 1;
        section = segments.mid(2);
    } else {
        // A path of one segment passes this test and, with an empty section, becomes kind 1
        // whatever its name is.
        if (segments.size() >= 2 && singleSectionKind(segments.at(1)) == 0)
            return {};
        info.rootForm = 2;
        section = segments.mid(1);
    }
    info.root = segments.first();
    info.kind = hmiPathKindOfSegments(section, &info.item);
    if (info.kind == 0)
        return {};
    if (info.kind == 22)
        info.resource = section.at(1);
    return info;
}

QString normalizeToolPath(const QString &path)
{
    return normalizeAiPath(path);
}

// Backslashes are unified and segments trimmed before the comparison, so "a\..\b" and "a/ .. /b"
// are both caught, while dots inside a name such as "v1.2" are not.
bool hasDotSegment(const QString &path)
{
    QString text = path;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList segments = text.split(QLatin1Char('/'));
    for (const QString &segment : segments) {
        const QString trimmed = segment.trimmed();
        if (trimmed == QLatin1String(".") || trimmed == QLatin1String(".."))
            return true;
    }
    return false;
}

// Only "/" separates here, and a trailing one gives an empty result, so callers normalise first
// where that matters.
QString lastPathSegment(const QString &path)
{
    const QString text = path.trimmed();
    return text.mid(text.lastIndexOf(QLatin1Char('/')) + 1).trimmed();
}

QString plcRootOfPath(const QString &path)
{
    if (hasDotSegment(path))
        return QString();
    const QString text = normalizeToolPath(path);
    const QString first = text.left(text.indexOf(QLatin1Char('/')) < 0 ? text.size() : text.indexOf(QLatin1Char('/')));
    return first.startsWith(QLatin1String("PLC"), Qt::CaseInsensitive) ? first : QString();
}

QString segmentAfterMarker(const QString &path, const QString &marker)
{
    const QString text = namingPath(path);
    const int at = text.indexOf(marker, 0, Qt::CaseInsensitive);
    // An empty marker would be found at position 0 and hand back the path itself as the name.
    if (text.isEmpty() || marker.isEmpty() || at < 0)
        return QString();
    const QString rest = text.mid(at + marker.size()).trimmed();
    return rest.contains(QLatin1Char('/')) ? QString() : rest;
}

QString userTypeNameOfPath(const QString &path)
{
    const QString name = segmentAfterMarker(path, QStringLiteral("/UserStructForm/"));
    return name.isEmpty() ? segmentAfterMarker(path, QStringLiteral("/UserEnumForm/")) : name;
}

QString userVariableTableOfPath(const QString &path)
{
    return segmentAfterMarker(path, QStringLiteral("/User variable/"));
}

bool isFbOrFcPath(const QString &path)
{
    // The slash on both sides leaves out the folder itself: "PLC_0/FB/Pump" matches, "PLC_0/FB"
    // does not.
    const QString text = namingPath(path);
    return containsNoCase(text, "/FB/") || containsNoCase(text, "/FC/");
}

bool isPouPath(const QString &path)
{
    const QString text = namingPath(path);
    return !text.isEmpty()
           && (isFbOrFcPath(text) || endsWithNoCase(text, "/Main")
               || text.compare(QLatin1String("Main"), Qt::CaseInsensitive) == 0);
}

bool isInterruptConfigPath(const QString &path)
{
    const QString text = namingPath(path);
    if (text.isEmpty())
        return false;
    const QString last = lastPathSegment(text);
    // Both spellings are accepted, and only as the whole last segment.
    return last.compare(QLatin1String("Interrupt Conig"), Qt::CaseInsensitive) == 0
           || last.compare(QLatin1String("Interrupt Config"), Qt::CaseInsensitive) == 0;
}

bool isInterruptShadowPath(const QString &path)
{
    const QString text = namingPath(path);
    // The path is not normalised here, so each needle is listed with both separators. The SHANDOW
    // needles are open at the end and also match longer names.
    for (const char *needle : {"/IRQC_SHANDOW", "\\IRQC_SHANDOW", "/IRQ_SHANDOW", "\\IRQ_SHANDOW", "/IRQC/", "\\IRQC\\"}) {
        if (containsNoCase(text, needle))
            return true;
    }
    return false;
}

bool isInterruptPath(const QString &path)
{
    return isInterruptShadowPath(path) || isInterruptConfigPath(path);
}

bool isHardwareConfigPath(const QString &path)
{
    const QString text = namingPath(path);
    // The interrupt item is ruled out first, since "PLC_0/Hardwareconfig/Interrupt Config" also
    // contains the folder name.
    return !text.isEmpty() && !isInterruptConfigPath(text)
           && (endsWithNoCase(text, "Hardwareconfig") || containsNoCase(text, "/Hardwareconfig"));
}

bool isModbusConfigPath(const QString &path)
{
    static const char *const suffixes[] = {"/MB TCP Master", "/MB COM Master", "/MB TCP Slave", "/MB COM Slave"};
    const QString text = namingPath(path);
    for (const char *suffix : suffixes) {
        if (!text.isEmpty() && endsWithNoCase(text, suffix))
            return true;
    }
    return false;
}

bool isEipMasterPath(const QString &path)
{
    // Accepts the tool and the full form, with or without a fragment; any other path yields an
    // empty key, which never equals the name.
    return pluginKeyFromPath(path).compare(QLatin1String("EthernetIP_Master"), Qt::CaseInsensitive) == 0;
}

bool isUserTypeContainerPath(const QString &path)
{
    const QString text = namingPath(path);
    for (const char *container : {"UserEnumForm", "UserStructForm"}) {
        // The added slash keeps a name like "MyUserEnumForm" from matching. The temporary
        // QByteArray lives until the end of the full expression, so its pointer stays valid during
        // the call.
        if (text.compare(QLatin1String(container), Qt::CaseInsensitive) == 0
            || endsWithNoCase(text, (QByteArray("/") + container).constData()))
            return true;
    }
    return false;
}

bool isUserTypeItemPath(const QString &path)
{
    const QString text = namingPath(path);
    return singleSegmentAfter(text, QStringLiteral("/UserStructForm/"))
           || singleSegmentAfter(text, QStringLiteral("/UserEnumForm/"));
}

bool isUserTypePath(const QString &path)
{
    return isUserTypeItemPath(path) || isUserTypeContainerPath(path);
}

bool isUserVariablePath(const QString &path)
{
    return singleSegmentAfter(namingPath(path), QStringLiteral("/User variable/"));
}

bool isHmiPath(const QString &path)
{
    return parseHmiPath(path).kind != 0;
}

bool isHmiDocumentPath(const QString &path)
{
    QString text = path.trimmed();
    // The fragment goes before parsing, otherwise "#a/b" would add a segment and change the kind.
    const int hash = text.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        text.truncate(hash);
    const int kind = parseHmiPath(text).kind;
    return kind == 4 || kind == 6 || kind == 8;
}

bool isHmiTagsPath(const QString &path)
{
    // Taking the number from the lookup keeps this right if the section table is reordered.
    return parseHmiPath(path.trimmed()).kind == singleSectionKind(QStringLiteral("tags"));
}

bool equalsTrimmedNoCase(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Looser than equality: a bare name matches any path ending in it, and two POU paths match on
// their last segment alone, so "Pump" equals "PLC_0/FB/Pump". The relation is not transitive: "A"
// matches both "PLC_0/UserStructForm/A" and "PLC_0/UserEnumForm/A", which do not match each other,
// so it cannot serve for grouping or as a key.
bool samePath(const QString &a, const QString &b)
{
    // Comes before the equality test, so even two identical paths with a dot segment are not the
    // same.
    if (hasDotSegment(a) || hasDotSegment(b))
        return false;
    if (equalsTrimmedNoCase(a, b))
        return true;
    // Two empty paths were already equal above; an empty one never matches a filled one.
    if (a.trimmed().isEmpty() || b.trimmed().isEmpty())
        return false;
    const QString lastA = lastPathSegment(a);
    const QString lastB = lastPathSegment(b);
    if (lastA.isEmpty() || lastB.isEmpty() || lastA.compare(lastB, Qt::CaseInsensitive) != 0)
        return false;
    return !a.contains(QLatin1Char('/')) || !b.contains(QLatin1Char('/')) || (isPouPath(a) && isPouPath(b));
}

bool pathListContains(const QStringList &paths, const QString &path)
{
    // Both sides are normalised, because samePath looks for "/" only. An empty path is never
    // found, even if the list holds an empty entry.
    const QString wanted = normalizeToolPath(path);
    if (wanted.isEmpty() || hasDotSegment(wanted))
        return false;
    for (const QString &candidate : paths) {
        const QString normalized = normalizeToolPath(candidate);
        if (equalsTrimmedNoCase(normalized, wanted) || samePath(normalized, wanted))
            return true;
    }
    return false;
}

} // namespace AgentV2Util
