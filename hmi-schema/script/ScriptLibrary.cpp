/*
 * Reads script library entries and tasks from JSON and checks them, returning problems as a list
 * of diagnostics. The readers are lenient: a wrong type becomes a default value, and the
 * validators judge the record afterwards. List validators add the duplicate check and call the
 * single-record ones. A task goes through its trigger rules, then validateEventScript(), which
 * picks the source with resolveScriptSource() and hands it to the analyser. Library entries go to
 * the analyser directly, with the context's event and names replaced on a copy.
 */
#include "ScriptLibrary.h"

#include <QRegularExpression>

#include <algorithm>

#include <cmath>

namespace Hmi {

namespace {

// Numbers and booleans are not converted to text; they read as empty, just like a missing key.
QString stringOf(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

// A whole number, 0 when missing, not a number, not whole or out of range.
int wholeOf(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    // The range test has to come before the cast, since converting a double that does not fit an
    // int is undefined. 250.0 gives 250; 250.5 and 3e9 give 0, which validateTask() takes for
    // cycleMs as "not set".
    if (d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0)
        return 0;
    return int(d);
}

// Record is deduced from the reader passed in. Each array entry yields one record in file order,
// even one that is not an object: it becomes a record of defaults, so it still reaches the
// validators instead of vanishing.
template <typename Record>
QVector<Record> recordsOf(const QJsonValue &file, const char *member, Record (*read)(const QJsonValue &))
{
    QJsonArray array;
    if (file.isArray())
        array = file.toArray();
    else if (file.isObject() && file.toObject().value(QLatin1String(member)).isArray())
        array = file.toObject().value(QLatin1String(member)).toArray();
    QVector<Record> records;
    for (const QJsonValue &v : qAsConst(array))
        records.append(read(v));
    return records;
}

// A tag by the tag's own id rule, or a PLC path: such ids joined by dots.
bool isValidTriggerTag(const QString &tag)
{
    // The limit of 64 applies to the whole path, dots included, not to each part.
    if (tag.isEmpty() || tag.size() > 64)
        return false;
    // The split keeps empty parts, so "a..b" also hands an empty id to isValidId().
    const QStringList parts = tag.split(QLatin1Char('.'));
    return std::all_of(parts.cbegin(), parts.cend(), [](const QString &part) { return isValidId(part); });
}

// Takes 00:00:00 to 23:59:59 with two digits in each field; "7:30:00" and "24:00:00" fail.
// Surrounding spaces would fail as well, so validateTask() trims first.
bool isClockTime(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]$"));
    return pattern.match(text).hasMatch();
}

} // namespace

// Fallback keys are read in a fixed order: "comment" and then "name" for an empty description,
// "body" for a blank source. The id is trimmed here because resolveScriptSource() trims just the
// id it looks for, not the stored one.
ScriptLibDef scriptLibFromJson(const QJsonValue &value)
{
    const QJsonObject o = value.toObject();
    ScriptLibDef lib;
    lib.id = stringOf(o, "id").trimmed();
    lib.description = stringOf(o, "description");
    if (lib.description.isEmpty())
        lib.description = stringOf(o, "comment");
    if (lib.description.isEmpty())
        lib.description = stringOf(o, "name");
    lib.source = stringOf(o, "source");
    // Trimming is for the test alone; the stored source keeps its leading lines and spaces.
    if (lib.source.trimmed().isEmpty())
        lib.source = stringOf(o, "body");
    return lib;
}

QVector<ScriptLibDef> scriptLibsFromJson(const QJsonValue &file)
{
    return recordsOf(file, "scripts", &scriptLibFromJson);
}

TaskDef taskFromJson(const QJsonValue &value)
{
    const QJsonObject o = value.toObject();
    TaskDef task;
    task.id = stringOf(o, "id");
    task.description = stringOf(o, "description");
    task.event = stringOf(o, "event");
    const QJsonValue tags = o.value(QLatin1String("tags"));
    // "tags" may be a list or a single string: "Pump1" reads as a list of one. Blank and
    // non-string entries are dropped, so they do not count towards the tag limit in
    // validateTask().
    if (tags.isArray()) {
        for (const QJsonValue &t : tags.toArray()) {
            const QString tag = t.isString() ? t.toString().trimmed() : QString();
            if (!tag.isEmpty())
                task.tags.append(tag);
        }
    } else if (tags.isString() && !tags.toString().trimmed().isEmpty()) {
        task.tags.append(tags.toString().trimmed());
    }
    const QJsonValue mode = o.value(QLatin1String("mode"));
    // A missing mode becomes "any", while an empty string is kept as it is; validateTask() treats
    // both alike.
    task.mode = mode.isString() ? mode.toString() : QStringLiteral("any");
    task.debounceMs = wholeOf(o, "debounceMs");
    task.cycleMs = wholeOf(o, "cycleMs");
    task.atTime = stringOf(o, "atTime");
    task.scriptId = stringOf(o, "scriptId");
    task.source = stringOf(o, "source");
    return task;
}

QVector<TaskDef> tasksFromJson(const QJsonValue &file)
{
    return recordsOf(file, "tasks", &taskFromJson);
}

ScriptDiag makeScriptDiag(const QString &code, const QString &message, const QString &scriptName,
                          const QString &screenId, const QString &elementId)
{
    ScriptDiag d;
    d.code = code;
    d.message = message;
    d.scriptName = scriptName;
    d.screenId = screenId;
    // Without an element the script name stands in, so the diagnostic still points at something.
    d.elementId = elementId.isEmpty() ? scriptName : elementId;
    return d;
}

// The task id fills both the element and the script label, even when the task runs a library
// script; formatScriptDiag() then starts the line with "task/T1/T1" for a task T1.
ScriptDiag makeTaskDiag(const QString &code, const QString &message, const TaskDef &task)
{
    ScriptDiag d;
    d.code = code;
    d.message = message;
    d.screenId = QStringLiteral("task");
    d.elementId = task.id;
    d.scriptName = task.id;
    return d;
}

// An empty result is not a failure by itself: the inline source or the library entry found may be
// empty. To tell an unknown id apart, pass diags and see whether it grew. If ids repeat, the first
// entry wins.
QString resolveScriptSource(const QVector<ScriptLibDef> &libs, const QString &scriptId, const QString &inlineSource,
                            QVector<ScriptDiag> *diags, const QString &screenId, const QString &elementId)
{
    const QString id = scriptId.trimmed();
    if (id.isEmpty())
        return inlineSource;
    for (const ScriptLibDef &lib : libs) {
        if (lib.id.compare(id, Qt::CaseInsensitive) == 0)
            return lib.source;
    }
    if (diags) {
        diags->append(makeScriptDiag(QStringLiteral("SCR-092"), QStringLiteral("unknown script library id '%1'").arg(id),
                                     id, screenId, elementId));
    }
    return QString();
}

QVector<ScriptDiag> validateEventScript(const QVector<ScriptLibDef> &libs, const QString &scriptId,
                                        const QString &inlineSource, const ScriptAnalyzeContext &context)
{
    // Tested before the source is looked at, so onTick is reported even when no script is
    // attached.
    if (context.event == QLatin1String("onTick")) {
        return {makeScriptDiag(QStringLiteral("SCR-030"), QStringLiteral("onTick removed; use tasks.json"),
                               context.scriptName, context.screenId, context.elementId)};
    }
    QVector<ScriptDiag> diags;
    const QString source = resolveScriptSource(libs, scriptId, inlineSource, &diags, context.screenId, context.elementId);
    if (!diags.isEmpty())
        return diags;
    // An event without a script is valid here. Callers that need one must check for it themselves,
    // as validateTask() does.
    if (source.trimmed().isEmpty())
        return {};
    const QString id = scriptId.trimmed();
    if (looksLikeJsSubset(source)) {
        // A copy, so that the library id can fill an empty script name without touching the
        // caller's context.
        ScriptAnalyzeContext ctx = context;
        if (ctx.scriptName.isEmpty())
            ctx.scriptName = id;
        return analyzeScript(source, ctx).errors;
    }
    return {makeScriptDiag(QStringLiteral("SCR-030"), QStringLiteral("line commands not supported; use JS subset"),
                           id.isEmpty() ? context.scriptName : id, context.screenId, context.elementId)};
}

// Stops at the first problem, since each check builds on the one before; at most one diagnostic
// comes from here, or else the analyser's errors.
QVector<ScriptDiag> validateScriptLib(const ScriptLibDef &lib, const ScriptAnalyzeContext &context)
{
    const QString screen = QStringLiteral("scriptlib");
    auto diag = [&](const QString &message) {
        return QVector<ScriptDiag>{makeScriptDiag(QStringLiteral("SCR-030"), message, lib.id, screen, lib.id)};
    };
    if (!isValidId(lib.id))
        return diag(QStringLiteral("script library id is invalid"));
    if (lib.source.trimmed().isEmpty())
        return diag(QStringLiteral("script library source is empty"));
    if (!looksLikeJsSubset(lib.source))
        return diag(QStringLiteral("script library source must be JS subset"));
    ScriptAnalyzeContext ctx = context;
    // The entry is analysed as a click whatever event the caller's context holds; the remaining
    // fields pass through. A task that names the entry has it analysed again under its own event.
    ctx.event = QStringLiteral("click");
    ctx.screenId = screen;
    ctx.elementId = lib.id;
    ctx.scriptName = lib.id;
    return analyzeScript(lib.source, ctx).errors;
}

QVector<ScriptDiag> validateScriptLibs(const QVector<ScriptLibDef> &libs, const ScriptAnalyzeContext &context)
{
    QVector<ScriptDiag> out;
    QSet<QString> seen;
    for (const ScriptLibDef &lib : libs) {
        // Lower case to match resolveScriptSource(), which ignores case: with "Pump" and "pump"
        // the second could never be reached. Three equal ids give two diagnostics, and each
        // duplicate is still validated in full.
        const QString key = lib.id.toLower();
        if (!lib.id.isEmpty() && seen.contains(key)) {
            out.append(makeScriptDiag(QStringLiteral("SCR-030"), QStringLiteral("duplicate script library id '%1'").arg(lib.id),
                                      lib.id, QStringLiteral("scriptlib"), lib.id));
        }
        seen.insert(key);
        out += validateScriptLib(lib, context);
    }
    return out;
}

// Collects as many problems as it can, so a bad id or trigger does not hide errors in the script.
// It returns early in two cases: an unknown event, where no trigger rules apply, and a task with
// nothing to run.
QVector<ScriptDiag> validateTask(const TaskDef &task, const ScriptAnalyzeContext &context,
                                 const QVector<ScriptLibDef> &libs)
{
    QVector<ScriptDiag> out;
    auto add = [&](const QString &code, const QString &message) { out.append(makeTaskDiag(code, message, task)); };
    const QString scr020 = QStringLiteral("SCR-020");
    const QString scr030 = QStringLiteral("SCR-030");
    const QString scr090 = QStringLiteral("SCR-090");
    if (!isValidId(task.id))
        add(scr030, QStringLiteral("task id is invalid"));
    const QString ev = task.event.trimmed();
    // Both spellings are accepted; the analyser is later given "onTagChange" for either.
    const bool tagChange = ev == QLatin1String("onTagChange") || ev == QLatin1String("tagChange");
    const bool schedule = ev == QLatin1String("onSchedule");
    const bool startStop = ev == QLatin1String("onStart") || ev == QLatin1String("onStop");
    if (!tagChange && !schedule && !startStop) {
        add(scr030, QStringLiteral("illegal task event '%1'").arg(task.event));
        return out;
    }
    // Needed here because validateEventScript() accepts a blank source without complaint.
    if (task.scriptId.trimmed().isEmpty() && task.source.trimmed().isEmpty()) {
        add(scr030, QStringLiteral("task scriptId or source is required"));
        return out;
    }
    const QString atTime = task.atTime.trimmed();
    if (tagChange) {
        if (task.tags.isEmpty() || task.tags.size() > 32)
            add(scr020, QStringLiteral("onTagChange tags count must be 1..%1").arg(32));
        for (const QString &tag : task.tags) {
            // A malformed tag is reported once, as invalid, and not a second time as unknown. The
            // lookup of known tags is exact, case included, and runs only when the context asks
            // for symbol checks.
            if (!isValidTriggerTag(tag))
                add(scr090, QStringLiteral("invalid trigger tag '%1'").arg(tag));
            else if (context.checkSymbols && !context.knownTags.contains(tag))
                add(scr090, QStringLiteral("unknown trigger tag '%1'").arg(tag));
        }
        const QString mode = task.mode.trimmed().isEmpty() ? QStringLiteral("any") : task.mode.trimmed();
        if (mode != QLatin1String("any") && mode != QLatin1String("edgeRise") && mode != QLatin1String("edgeFall")
            && mode != QLatin1String("valueOnly"))
            add(scr030, QStringLiteral("illegal onTagChange mode '%1'").arg(task.mode));
        // Both ends are allowed: 0 and 10000 pass. Debounce and mode are checked for tag changes
        // only; the other events ignore them.
        if (task.debounceMs < 0 || task.debounceMs > 10000)
            add(scr020, QStringLiteral("debounceMs out of range"));
        if (task.cycleMs > 0 || !atTime.isEmpty())
            add(scr030, QStringLiteral("onTagChange cannot use cycleMs/atTime"));
    } else if (schedule) {
        const bool hasCycle = task.cycleMs >= 1;
        // True when both or neither are set. With cycleMs 250 and no atTime it compares true with
        // false and passes; with both set it compares true with true and reports.
        if (hasCycle == !atTime.isEmpty())
            add(scr030, QStringLiteral("onSchedule needs exactly one of cycleMs or atTime"));
        // A cycle of 50 counts as set above, so it gets this range error alone and not the
        // "exactly one" error too.
        if (task.cycleMs > 0 && (task.cycleMs < 100 || task.cycleMs > 86400000))
            add(scr020, QStringLiteral("cycleMs must be %1..%2").arg(100).arg(86400000));
        if (!atTime.isEmpty() && !isClockTime(atTime))
            add(scr030, QStringLiteral("atTime must be HH:mm:ss"));
        if (!task.tags.isEmpty())
            add(scr030, QStringLiteral("onSchedule cannot list tags"));
    } else if (task.cycleMs > 0 || !atTime.isEmpty() || !task.tags.isEmpty()) {
        add(scr030, QStringLiteral("%1 cannot use tags/cycleMs/atTime").arg(ev));
    }
    ScriptAnalyzeContext ctx = context;
    ctx.event = tagChange ? QStringLiteral("onTagChange") : ev;
    ctx.screenId = QStringLiteral("task");
    ctx.elementId = task.id;
    // Errors inside the script carry the library id when there is one, unlike the trigger errors
    // above, which carry the task id.
    ctx.scriptName = task.scriptId.trimmed().isEmpty() ? task.id : task.scriptId.trimmed();
    // For other events the trigger tags of the caller's context stay in place.
    if (tagChange)
        ctx.triggerTags = task.tags;
    out += validateEventScript(libs, task.scriptId, task.source, ctx);
    return out;
}

QVector<ScriptDiag> validateTasks(const QVector<TaskDef> &tasks, const ScriptAnalyzeContext &context,
                                  const QVector<ScriptLibDef> &libs)
{
    QVector<ScriptDiag> out;
    QSet<QString> seen;
    for (const TaskDef &task : tasks) {
        // Task ids are compared with case, unlike library ids, so "T1" and "t1" may coexist. Empty
        // ids are not reported as duplicates.
        if (!task.id.isEmpty() && seen.contains(task.id))
            out.append(makeTaskDiag(QStringLiteral("SCR-030"), QStringLiteral("duplicate task id '%1'").arg(task.id), task));
        seen.insert(task.id);
        out += validateTask(task, context, libs);
    }
    return out;
}

// Empty labels are left out along with their separators: screen "main" and element "btn1" alone
// give "main/btn1 SCR-030 ...", and with no labels the line starts at the code.
QString formatScriptDiag(const ScriptDiag &diag)
{
    QString prefix = diag.screenId;
    auto join = [&prefix](const QString &part, QChar separator) {
        if (part.isEmpty())
            return;
        if (!prefix.isEmpty())
            prefix += separator;
        prefix += part;
    };
    join(diag.elementId, QLatin1Char('/'));
    join(diag.scriptName, QLatin1Char('/'));
    // The instance path is set off by a space, not a slash, so it does not read as one more level
    // of the label.
    join(diag.instancePath, QLatin1Char(' '));
    if (!prefix.isEmpty())
        prefix += QLatin1Char(' ');
    return QStringLiteral("%1%2 %3 at %4:%5").arg(prefix, diag.code, diag.message).arg(diag.line).arg(diag.column);
}

} // namespace Hmi
