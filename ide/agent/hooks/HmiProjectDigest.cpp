/*
 * Turns the tool-call records of a turn into a set of HMI paths and then into a reduced JSON copy
 * of what stands at each path. hmiAuditPaths starts from the successful writes, adds sibling
 * sections and indexed screens, and buildHmiDigestFromProject reads those paths;
 * buildHmiDigestFromTraces works from the content sent in the calls instead. Both feed
 * addHmiPathDigest, which parses the text, unwraps the read envelope, and lets hmiSectionDigest
 * choose a reducer by path kind. The functions keep no state between calls: path lists, known sets
 * and the list of bindable names are passed in and grown in place.
 */
#include "HmiProjectDigest.h"

#include "HmiLayoutAuditHook.h"
#include "WrittenCodeEvidence.h"

#include <agent/AgentV2Util.h>
#include <frames/AiFrameRecords.h>

#include <QHash>
#include <QJsonDocument>

namespace AgentV2 {

namespace {

// These numbers are compared with the kind that parseHmiPath returns and are passed to
// hmiSectionName, so they must stay equal to the numbering used there.
enum Kind : int {
    Root = 1, Index = 2, Screens = 3, Screen = 4, Templates = 5, Template = 6, Dialogs = 7, Dialog = 8, Alarms = 9,
    Recipes = 10, Trends = 11, Nav = 12, Runtime = 15, Tags = 16, Scripts = 17, Tasks = 18, Locales = 20
};

// The limit covers the screens added by one expandHmiAuditPaths call over all its HMIs together,
// not per HMI.
constexpr int kMaxIndexedScreens = 24;
constexpr int kMaxLocaleStrings = 200;
// A longer script is cut to 3976 characters, and the 13-character marker brings it to 3989, so a
// shortened script still fits the limit.
constexpr int kMaxScriptLength = 4000;
constexpr int kCutScriptLength = 3976;

QString recordPath(const QJsonObject &record)
{
    return AgentV2Util::toolArgPath(record.value(QStringLiteral("arguments")).toString()).trimmed();
}

// Deletes and renames are left out even when they succeed, because they leave no new content at
// the path to digest.
bool isLandedWrite(const QJsonObject &record)
{
    const QString name = record.value(QStringLiteral("name")).toString();
    return record.value(QStringLiteral("ok")).toBool() && AgentV2Util::isProjectWriteTool(name) && !AgentV2Util::isToolNamed(name, "Delete")
           && !AgentV2Util::isToolNamed(name, "Rename");
}

// Form 1 keeps the HMI in a child folder, so root "A" gives "A/HMI"; with another form the root
// itself is the base. Paths built here must follow the form of the written path, or they would not
// match it when duplicates are dropped.
QString hmiBase(const QString &root, int form)
{
    return form == 1 ? root + QStringLiteral("/HMI") : root;
}

// Going through QVariant lets a numeric value count as text, so an id of 12 gives "12"; a missing
// key gives an empty string.
QString trimmedText(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toVariant().toString().trimmed();
}

void insertTrimmed(QJsonObject &out, const QJsonObject &in, const char *key)
{
    const QString text = trimmedText(in, key);
    if (!text.isEmpty())
        out.insert(QLatin1String(key), text);
}

// Unlike insertTrimmed, this keeps the JSON type and also copies empty, zero, false and null
// values, so the digest can tell "set to 0" from "not set".
void copyPresent(QJsonObject &out, const QJsonObject &in, const QStringList &keys)
{
    for (const QString &key : keys) {
        if (in.contains(key))
            out.insert(key, in.value(key));
    }
}

// Each object entry of the array under the name through the digest; {name: entries} when any is left.
QJsonObject entriesDigest(const QJsonObject &content, const QString &name,
                          const std::function<QJsonObject(const QJsonObject &)> &digestOf)
{
    QJsonArray entries;
    for (const QJsonValue &value : content.value(name).toArray()) {
        // An entry that is not an object becomes an empty object here and is dropped by the same
        // test as one with no useful fields.
        const QJsonObject entry = value.isObject() ? digestOf(value.toObject()) : QJsonObject();
        if (!entry.isEmpty())
            entries.append(entry);
    }
    return entries.isEmpty() ? QJsonObject() : QJsonObject{{name, entries}};
}

// An index entry may be a bare string or an object. In an object "screenId" wins over "id", so
// {"screenId":" Main ","id":"7"} gives "Main".
QString idOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString().trimmed();
    const QString screenId = trimmedText(value.toObject(), "screenId");
    return screenId.isEmpty() ? trimmedText(value.toObject(), "id") : screenId;
}

} // namespace

// Failed writes and deletes are listed too, with their outcome, so this can be non-empty while
// hmiWrittenPaths finds nothing. A caller that needs content must test both.
QString hmiChangeSummary(const QJsonArray &records)
{
    QStringList lines;
    for (const QJsonValue &value : records) {
        const QJsonObject record = value.toObject();
        const QString name = record.value(QStringLiteral("name")).toString();
        const QString path = AgentV2Util::toolArgPath(record.value(QStringLiteral("arguments")).toString());
        // The multi-argument arg() fills the three places in one pass, so a "%1" inside a path is
        // not taken for a placeholder.
        if (value.isObject() && AgentV2Util::isProjectWriteTool(name) && AgentV2Util::isHmiPath(path))
            lines << QStringLiteral("- %1 %2 [%3]")
                         .arg(name, path, record.value(QStringLiteral("ok")).toBool() ? QStringLiteral("ok")
                                                                                      : QStringLiteral("fail"));
    }
    return lines.join(QLatin1Char('\n'));
}

// Paths come in the order of their first successful write, without duplicates. Comparison is
// exact, so two spellings of one path count as two.
QStringList hmiWrittenPaths(const QJsonArray &records)
{
    QStringList paths;
    for (const QJsonValue &value : records) {
        const QString path = recordPath(value.toObject());
        if (value.isObject() && isLandedWrite(value.toObject()) && !path.isEmpty() && !paths.contains(path)
            && isDigestibleHmiPath(path))
            paths << path;
    }
    return paths;
}

bool hasDigestibleHmiWrites(const QJsonArray &records)
{
    return !hmiWrittenPaths(records).isEmpty();
}

bool isDigestibleHmiPath(const QString &path)
{
    // Runtime is missing here although hmiSectionDigest can reduce it: a write to it alone does
    // not count as a digestible write, and the section comes in through expandHmiAuditPaths.
    static const QSet<int> digestible{Root, Index, Screens, Screen, Templates, Template, Dialogs, Dialog,
                                      Alarms, Recipes, Trends, Nav, Tags, Scripts, Tasks, Locales};
    return digestible.contains(AgentV2Util::parseHmiPath(path).kind);
}

QString hmiSectionPathFor(const QString &path, int kind)
{
    const AgentV2Util::HmiPathInfo info = AgentV2Util::parseHmiPath(path);
    const QString base = info.kind == 0 ? QString() : hmiBase(info.root, info.rootForm);
    return base.trimmed().isEmpty() ? QString() : base + QLatin1Char('/') + AgentV2Util::hmiSectionName(kind);
}

QString hmiScreensFolder(const QString &root, int form)
{
    return hmiBase(root, form) + QStringLiteral("/screens");
}

QString hmiTemplatesFolder(const QString &root, int form)
{
    return hmiBase(root, form) + QStringLiteral("/templates");
}

QString hmiDialogsFolder(const QString &root, int form)
{
    return hmiBase(root, form) + QStringLiteral("/dialogs");
}

void addHmiSectionPaths(QStringList &paths, int kind)
{
    // The loop appends to paths, so it walks a copy; this also keeps the new section paths from
    // being expanded in turn.
    const QStringList snapshot = paths;
    QSet<QString> seen(snapshot.begin(), snapshot.end());
    for (const QString &path : snapshot) {
        const QString section = hmiSectionPathFor(path, kind);
        if (!section.isEmpty() && !seen.contains(section)) {
            seen.insert(section);
            paths << section;
        }
    }
}

// The caller must fill known with the paths it already has. Both known and added grow across
// calls, which is how several indexes share one limit and no screen is queued twice.
void addIndexedScreenPaths(const QJsonObject &index, const AgentV2Util::HmiPathInfo &info, QSet<QString> &known,
                           QStringList &added)
{
    if (info.root.trimmed().isEmpty())
        return;
    for (const QJsonValue &entry : index.value(QStringLiteral("screens")).toArray()) {
        const QString id = entry.isString() || entry.isObject() ? idOf(entry) : QString();
        if (id.isEmpty())
            continue;
        const QString file = trimmedText(entry.toObject(), "file");
        // The screens folder is the default; only a "file" value starting with "templates/" or
        // "dialogs/", in any letter case, moves the entry. A bare string entry has no "file" and
        // therefore stays under screens.
        QString folder = hmiScreensFolder(info.root, info.rootForm);
        if (file.startsWith(QLatin1String("templates/"), Qt::CaseInsensitive))
            folder = hmiTemplatesFolder(info.root, info.rootForm);
        else if (file.startsWith(QLatin1String("dialogs/"), Qt::CaseInsensitive))
            folder = hmiDialogsFolder(info.root, info.rootForm);
        const QString path = folder + QLatin1Char('/') + id;
        // Known paths are skipped before the limit is tested, so screens that were written
        // directly do not use up any of the 24 places.
        if (known.contains(path))
            continue;
        if (added.size() >= kMaxIndexedScreens)
            return;
        known.insert(path);
        added << path;
    }
}

void expandHmiAuditPaths(QStringList &paths, const ToolContext *toolContext)
{
    if (paths.isEmpty())
        return;
    // These sections are added before known is built below, so that set already covers them. They
    // need no reading, which is why they are added even without a tool context.
    for (const int kind : {Index, Nav, Runtime})
        addHmiSectionPaths(paths, kind);
    if (!toolContext)
        return;
    QSet<QString> known(paths.begin(), paths.end());
    QSet<QString> processed;
    QStringList added;
    for (const QString &path : QStringList(paths)) {
        const AgentV2Util::HmiPathInfo info = AgentV2Util::parseHmiPath(path);
        if (info.kind == 0 || info.root.trimmed().isEmpty())
            continue;
        const QString base = hmiBase(info.root, info.rootForm);
        // The screen list may be held by the index section or by the HMI base itself, so both are
        // read; a screen named in both is added once thanks to known.
        for (const QString &candidate : {base + QStringLiteral("/index"), base}) {
            if (processed.contains(candidate))
                continue;
            // Several written paths of one HMI share the same base, and marking it before the read
            // keeps the index from being read again, even if that read gave nothing usable.
            processed.insert(candidate);
            const QJsonDocument document =
                QJsonDocument::fromJson(hmiLayoutReadScreenText(toolContext, candidate).trimmed().toUtf8());
            if (!document.isObject() || document.object().isEmpty())
                continue;
            // No bindable list is passed because only screen ids are wanted here; variable names
            // are gathered later, when the digest itself is built.
            addIndexedScreenPaths(unwrapAiReadContent(document.object(), nullptr), info, known, added);
        }
    }
    paths << added;
}

// The order matters: the widening starts from the written paths alone. Changed paths join last, so
// they bring in no sections or indexed screens of their own and are not held to the screen limit.
QStringList hmiAuditPaths(const QJsonArray &records, const ToolContext *toolContext)
{
    QStringList paths = hmiWrittenPaths(records);
    for (const int kind : {Scripts, Tags, Locales})
        addHmiSectionPaths(paths, kind);
    expandHmiAuditPaths(paths, toolContext);
    for (const QString &path : changedPaths(toolContext)) {
        if (isDigestibleHmiPath(path) && !paths.contains(path))
            paths << path;
    }
    return paths;
}

QJsonObject unwrapAiReadContent(const QJsonObject &read, QStringList *bindable)
{
    // Only an object marked with the "json" shape is an envelope; plain content passes through
    // unchanged, so the same code serves project reads and content taken from write calls.
    if (read.value(QStringLiteral("content_shape")).toString() != QLatin1String("json"))
        return read;
    if (bindable) {
        const QJsonObject catalog = read.value(QStringLiteral("catalog")).toObject();
        for (const QJsonValue &value : catalog.value(QStringLiteral("bindable_vars")).toArray()) {
            // A catalogue entry is either the name itself or an object with an "id". Names are
            // kept once, in the order they are first met, across the paths digested with the same
            // list.
            const QString name = value.isString() ? value.toString().trimmed()
                                                  : (value.isObject() ? trimmedText(value.toObject(), "id") : QString());
            if (!name.isEmpty() && !bindable->contains(name))
                bindable->append(name);
        }
    }
    return aiUnwrapJsonContent(read);
}

void addHmiPathDigest(QJsonObject &digest, QStringList *bindable, const QString &path, const QString &text)
{
    if (path.trimmed().isEmpty() || text.trimmed().isEmpty())
        return;
    // Text that is not a JSON object parses to an empty object and is skipped without an error, so
    // an unreadable path is simply absent from the digest.
    const QJsonObject object = QJsonDocument::fromJson(text.trimmed().toUtf8()).object();
    if (object.isEmpty())
        return;
    const int kind = AgentV2Util::parseHmiPath(path).kind;
    const QJsonObject section = hmiSectionDigest(kind, unwrapAiReadContent(object, bindable));
    // An empty section is left out, so an empty digest means that nothing useful was found at the
    // given paths; the audit relies on that to switch to the traces.
    if (!section.isEmpty())
        digest.insert(path.trimmed(), QJsonObject{{"kind", AgentV2Util::hmiSectionName(kind)}, {"digest", section}});
}

QJsonObject buildHmiDigestFromProject(const ToolContext *toolContext, const QStringList &paths, QStringList *bindable)
{
    QJsonObject digest;
    for (const QString &path : paths)
        addHmiPathDigest(digest, bindable, path, hmiLayoutReadScreenText(toolContext, path));
    return digest;
}

QJsonObject buildHmiDigestFromTraces(const QJsonArray &records, QStringList *bindable)
{
    QStringList order;
    QHash<QString, QString> latest;
    for (const QJsonValue &value : records) {
        const QJsonObject record = value.toObject();
        const QString name = record.value(QStringLiteral("name")).toString();
        const QString path = recordPath(record);
        if (!record.value(QStringLiteral("ok")).toBool() || !AgentV2Util::isProjectWriteTool(name) || path.isEmpty()
            || !isDigestibleHmiPath(path))
            continue;
        const QString content = writtenContentOfCall(name, record.value(QStringLiteral("arguments")).toString(),
                                                     record.value(QStringLiteral("result")).toString());
        if (content.trimmed().isEmpty())
            continue;
        // The first write fixes the position and a later one replaces the text: writes to A, B, A
        // give the order A, B with the second content of A. QJsonObject sorts its keys, so this
        // order shows only in the bindable names.
        if (!latest.contains(path))
            order << path;
        latest.insert(path, content);
    }
    QJsonObject digest;
    for (const QString &path : order)
        addHmiPathDigest(digest, bindable, path, latest.value(path));
    return digest;
}

QString writtenContentOfCall(const QString &toolName, const QString &argumentsText, const QString &resultText)
{
    // Other write tools yield nothing here, and the trace digest then keeps the content it already
    // had for that path.
    if (!AgentV2Util::isToolNamed(toolName, "Write") && !AgentV2Util::isToolNamed(toolName, "Create") && !AgentV2Util::isToolNamed(toolName, "Upsert"))
        return QString();
    QJsonObject arguments;
    // What the call sent comes first; the result text is used only when the arguments do not parse
    // or carry no content.
    if (AgentV2Util::parseToolArgs(argumentsText, &arguments)) {
        const QString content = AgentV2Util::toolArgsContentText(arguments).trimmed();
        if (!content.isEmpty())
            return content;
    }
    return resultContentText(resultText);
}

QJsonObject hmiSectionDigest(int kind, const QJsonObject &content)
{
    switch (kind) {
    // The HMI root and index go through the screen reducer as well, because it also collects a
    // "screens" list and startupScreenId.
    case Root: case Index: case Screen: case Template: case Dialog: return hmiScreenDigest(content);
    case Alarms: return hmiListDigest(content, "alarms", {"id", "var", "messageKey", "severity"});
    case Recipes: return hmiListDigest(content, "recipes", {"id", "name"});
    case Trends: return hmiListDigest(content, "trends", {"id", "name", "pens"});
    case Nav:
        // "items" is taken over whole in whatever shape it has, even empty; the "nav" list is
        // tried only when that key is absent.
        return content.contains(QStringLiteral("items"))
                   ? QJsonObject{{"items", content.value(QStringLiteral("items"))}}
                   : hmiListDigest(content, "nav", {"id", "screenId", "textKey", "text"});
    case Runtime: {
        const QString templateId = trimmedText(content, "templateScreenId");
        return templateId.isEmpty() ? QJsonObject() : QJsonObject{{"templateScreenId", templateId}};
    }
    case Tags: return hmiTagsDigest(content);
    case Scripts: return hmiScriptsDigest(content);
    case Tasks: return hmiTasksDigest(content);
    case Locales: return hmiLocalesDigest(content);
    default: return {};
    }
}

QJsonObject hmiScreenDigest(const QJsonObject &content)
{
    QJsonObject digest;
    copyPresent(digest, content, {"schemaVersion", "screenId", "name", "kind", "description", "templateScreenId", "width",
                                  "height", "minLevel", "startupScreenId"});
    // The array is inserted even when it ends up empty, which keeps a screen without elements
    // distinct from content that has no "elements" key.
    if (content.contains(QStringLiteral("elements"))) {
        QJsonArray elements;
        for (const QJsonValue &element : content.value(QStringLiteral("elements")).toArray()) {
            if (element.isObject())
                elements.append(hmiElementDigest(element.toObject()));
        }
        digest.insert(QStringLiteral("elements"), elements);
    }
    if (content.contains(QStringLiteral("scripts")))
        digest.insert(QStringLiteral("scripts"), hmiScreenScriptRefs(content.value(QStringLiteral("scripts"))));
    // Only the ids survive, so the digest of an index stays small; the screens themselves have
    // entries under their own paths.
    QJsonArray screens;
    for (const QJsonValue &entry : content.value(QStringLiteral("screens")).toArray()) {
        const QString id = entry.isString() || entry.isObject() ? idOf(entry) : QString();
        if (!id.isEmpty())
            screens.append(id);
    }
    if (!screens.isEmpty())
        digest.insert(QStringLiteral("screens"), screens);
    return digest;
}

QJsonObject hmiElementDigest(const QJsonObject &element)
{
    QJsonObject digest;
    for (const char *key : {"id", "type", "description"})
        insertTrimmed(digest, element, key);
    // Bindings and actions are copied untouched, since they show which variable an element uses
    // and where a click leads.
    copyPresent(digest, element, {"bindings", "actions"});
    const QJsonObject props = hmiPropsDigest(element);
    if (!props.isEmpty())
        digest.insert(QStringLiteral("props"), props);
    return digest;
}

QJsonObject hmiPropsDigest(const QJsonObject &element)
{
    const QJsonObject props = element.value(QStringLiteral("props")).toObject();
    QJsonObject digest;
    copyPresent(digest, props, {"text", "textKey", "textOn", "textOff", "messageKey", "min", "max", "step", "decimals",
                                "unit", "options", "trendId", "confirm", "items", "minLevel", "accessMode"});
    // "src", "varPrefix" and "drivers" are kept for Scene elements only; on other types they are
    // dropped along with the remaining properties not listed above.
    if (AgentV2Util::isToolNamed(element.value(QStringLiteral("type")).toString(), "Scene")) {
        insertTrimmed(digest, props, "src");
        insertTrimmed(digest, props, "varPrefix");
        const QJsonArray drivers = hmiSceneDriversDigest(props.value(QStringLiteral("drivers")));
        if (!drivers.isEmpty())
            digest.insert(QStringLiteral("drivers"), drivers);
    }
    return digest;
}

QJsonArray hmiSceneDriversDigest(const QJsonValue &drivers)
{
    QJsonValue value = drivers;
    // Drivers may arrive as JSON text inside a string. Text that parses to neither an array nor an
    // object becomes null and gives no drivers.
    if (value.isString()) {
        const QJsonDocument document = QJsonDocument::fromJson(value.toString().trimmed().toUtf8());
        value = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
        if (!document.isArray() && !document.isObject())
            value = QJsonValue();
    }
    // A single driver object is treated as a list of one, so {"node":"n1","var":"v1"} and the same
    // object inside an array give the same digest.
    const QJsonArray entries = value.isArray() ? value.toArray() : (value.isObject() ? QJsonArray{value} : QJsonArray());
    QJsonArray digest;
    for (const QJsonValue &entry : entries) {
        const QJsonObject driver = entry.toObject();
        QJsonObject out;
        insertTrimmed(out, driver, "node");
        const QString var = trimmedText(driver, "var").isEmpty() ? trimmedText(driver, "varName") : trimmedText(driver, "var");
        if (!var.isEmpty())
            out.insert(QStringLiteral("var"), var);
        insertTrimmed(out, driver, "map");
        if (!out.isEmpty())
            digest.append(out);
    }
    return digest;
}

// These are references only: the event and the script id. The source text comes from the scripts
// section, where hmiScriptsDigest keeps it.
QJsonArray hmiScreenScriptRefs(const QJsonValue &scripts)
{
    QJsonArray refs;
    for (const QJsonValue &value : scripts.toArray()) {
        QJsonObject ref;
        insertTrimmed(ref, value.toObject(), "event");
        insertTrimmed(ref, value.toObject(), "scriptId");
        if (!ref.isEmpty())
            refs.append(ref);
    }
    return refs;
}

QJsonObject hmiListDigest(const QJsonObject &content, const QString &key, const QStringList &fields)
{
    QJsonArray entries;
    for (const QJsonValue &value : content.value(key).toArray()) {
        QJsonObject entry;
        copyPresent(entry, value.toObject(), fields);
        if (!entry.isEmpty())
            entries.append(entry);
    }
    if (!entries.isEmpty())
        return {{key, entries}};
    // A value that is present but not an array is passed on as it is, so content in an unexpected
    // shape still reaches the reader of the digest.
    if (content.contains(key) && !content.value(key).isArray())
        return {{key, content.value(key)}};
    return {};
}

QJsonObject hmiTagsDigest(const QJsonObject &content)
{
    return entriesDigest(content, QStringLiteral("tags"), [](const QJsonObject &tag) {
        QJsonObject out;
        const QString id = trimmedText(tag, "id").isEmpty() ? trimmedText(tag, "name") : trimmedText(tag, "id");
        if (!id.isEmpty())
            out.insert(QStringLiteral("id"), id);
        insertTrimmed(out, tag, "type");
        // Copied with their JSON types, so an "init" of false or 0 remains visible; insertTrimmed
        // would turn it into text.
        copyPresent(out, tag, {"rw", "init"});
        return out;
    });
}

QJsonObject hmiScriptsDigest(const QJsonObject &content)
{
    return entriesDigest(content, QStringLiteral("scripts"), [](const QJsonObject &script) {
        QJsonObject out;
        insertTrimmed(out, script, "id");
        insertTrimmed(out, script, "description");
        QString source = script.value(QStringLiteral("source")).toVariant().toString();
        // "body" is the fallback when "source" is missing or blank. The chosen text is not
        // trimmed, so its indentation survives.
        if (source.trimmed().isEmpty())
            source = script.value(QStringLiteral("body")).toVariant().toString();
        if (source.size() > kMaxScriptLength)
            source = source.left(kCutScriptLength) + QStringLiteral("\n…[truncated]");
        if (!source.trimmed().isEmpty())
            out.insert(QStringLiteral("source"), source);
        return out;
    });
}

QJsonObject hmiTasksDigest(const QJsonObject &content)
{
    return entriesDigest(content, QStringLiteral("tasks"), [](const QJsonObject &task) {
        QJsonObject out;
        copyPresent(out, task, {"id", "event", "scriptId", "cycleMs", "atTime", "tags"});
        return out;
    });
}

QJsonObject hmiLocalesDigest(const QJsonObject &content)
{
    QJsonObject digest;
    copyPresent(digest, content, {"defaultLang", "languages"});
    const QJsonObject strings = content.value(QStringLiteral("strings")).toObject();
    if (strings.isEmpty())
        return digest;
    QJsonObject kept;
    // QJsonObject iterates in key order, so 250 strings keep the 200 lowest keys, each with its
    // whole value. The flag set below tells the reader that a key not found here may still exist.
    for (auto it = strings.begin(); it != strings.end() && kept.size() < kMaxLocaleStrings; ++it)
        kept.insert(it.key(), it.value());
    digest.insert(QStringLiteral("strings"), kept);
    if (strings.size() > kMaxLocaleStrings)
        digest.insert(QStringLiteral("strings_truncated"), true);
    return digest;
}

} // namespace AgentV2
