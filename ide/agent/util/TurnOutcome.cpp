/*
 * Folds the tool calls of a turn and the record of the previous turn into a new JSON record, and
 * renders such a record as a Markdown table or as text for the next turn. buildTurnRecord walks
 * the calls in order while recordWrite and recordRename collect into a TurnChanges;
 * consolidatedChanges then leaves one row per path. The order of calls matters, because a later
 * call can rewrite or remove what an earlier one recorded. Artifacts, user requests and analysis
 * reports carry over from the previous record, whereas changes and verification start anew.
 */
#include <agent/AgentV2Util.h>
#include <agent/plan/SkillRouteResult.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QMap>
#include <QSet>

namespace AgentV2Util {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("AgentV2Util", text);
}

bool nameIs(const QString &name, const char *wanted)
{
    return name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

// A missing member, or one that is not a string, reads as empty, so callers need a single
// emptiness test.
QString trimmedMember(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString().trimmed();
}

QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

// The first match wins, so the order of the tests is part of the result: past the hardware,
// variable and user type tests, a path ending in "/Main" is "Main" even below "/FB/". The names in
// taskFbNames must be lower case.
QString changeKind(const QString &path, const QSet<QString> &taskFbNames)
{
    if (isHardwareConfigPath(path))
        return QStringLiteral("Hardware");
    if (isUserVariablePath(path))
        return QStringLiteral("VariableTab");
    if (path.contains(QLatin1String("/UserStructForm/"), Qt::CaseInsensitive)
        || path.contains(QLatin1String("/UserEnumForm/"), Qt::CaseInsensitive))
        return QStringLiteral("UserType");
    if (path.endsWith(QLatin1String("/Main"), Qt::CaseInsensitive))
        return QStringLiteral("Main");
    const int fb = path.indexOf(QLatin1String("/FB/"), 0, Qt::CaseInsensitive);
    if (fb >= 0) {
        // The offset of 4 skips "/FB/" itself, and the section ends at the next slash:
        // "PLC/FB/Motor/Init" gives "motor". Items inside a block thus get the kind of the block.
        const QString block = path.mid(fb + 4).section(QLatin1Char('/'), 0, 0).toLower();
        return taskFbNames.contains(block) ? QStringLiteral("TaskFB") : QStringLiteral("FB");
    }
    if (path.contains(QLatin1String("/FC/"), Qt::CaseInsensitive))
        return QStringLiteral("FC");
    return QStringLiteral("ProjectItem");
}

QJsonObject artifactOf(const QString &kind, const QString &path)
{
    QJsonObject artifact{{QStringLiteral("kind"), kind}, {QStringLiteral("path"), path}};
    // The name is the last segment of the path, so "PLC/FB/Motor" is stored with the name "Motor".
    if (kind == QLatin1String("TaskFB"))
        artifact.insert(QStringLiteral("name"), path.section(QLatin1Char('/'), -1));
    return artifact;
}

// "allocation", "slots", "tab" and "user_variables" of a Hardwareconfig write.
void addHardwareMembers(QJsonObject &change, const QJsonObject &arguments)
{
    // The content may come as an object or as JSON text of one. With anything else the change
    // stays as it was and is still recorded, just without the hardware details.
    const QJsonValue contentValue = arguments.value(QStringLiteral("content"));
    QJsonObject content;
    if (contentValue.isObject())
        content = contentValue.toObject();
    else if (!contentValue.isString() || !parseJsonObject(contentValue.toString(), &content))
        return;
    // An allocation is taken over whenever the key is present, whatever its value, while slots,
    // tab and variables are taken over only when they hold something.
    if (content.contains(QStringLiteral("allocation")))
        change.insert(QStringLiteral("allocation"), content.value(QStringLiteral("allocation")));
    if (!content.value(QStringLiteral("slots")).toArray().isEmpty())
        change.insert(QStringLiteral("slots"), content.value(QStringLiteral("slots")));
    const QString tab = trimmedMember(content, "tab");
    if (!tab.isEmpty())
        change.insert(QStringLiteral("tab"), tab);
    // Variables may be bare strings or objects, and both end up as objects: "Start" and {"name": "
    // Stop ", "type": "BOOL"} become {"name": "Start"} and {"name": "Stop", "type": "BOOL"}.
    // Entries without a usable name are dropped, and a blank type is left out.
    QJsonArray variables;
    for (const QJsonValue &value : content.value(userVariablesKey()).toArray()) {
        if (value.isString() && !value.toString().trimmed().isEmpty()) {
            variables.append(QJsonObject{{QStringLiteral("name"), value.toString().trimmed()}});
        } else if (value.isObject() && !trimmedMember(value.toObject(), "name").isEmpty()) {
            QJsonObject variable{{QStringLiteral("name"), trimmedMember(value.toObject(), "name")}};
            const QString type = trimmedMember(value.toObject(), "type");
            if (!type.isEmpty())
                variable.insert(QStringLiteral("type"), type);
            variables.append(variable);
        }
    }
    if (!variables.isEmpty())
        change.insert(QStringLiteral("user_variables"), variables);
}

struct TurnChanges
{
    // Rows in the order of the calls, possibly several for one path until consolidatedChanges
    // merges them.
    QJsonArray changes;
    // Keyed by the lower-cased path, so spellings that differ in case share one entry; the value
    // keeps the spelling written last.
    QMap<QString, QJsonObject> artifacts;
    bool buildAttempted = false;
    bool buildSucceeded = false;
    QJsonArray lintedPaths;
};

// Replaces the earlier rows of the old path by one row at the new path. A renamed to B and then B
// to C leaves a single rename from A to C; an item added as A and renamed to B leaves just "added"
// at B.
void recordRename(TurnChanges &turn, const QString &from, const QString &to, const QString &name,
                  const QSet<QString> &taskFbNames)
{
    QString action = QStringLiteral("renamed");
    QString original = from;
    bool modified = false; // written before a rename that took its change in
    // Walking backwards keeps the indexes still to be visited valid when removeAt shifts the rows
    // behind the removed one.
    for (int i = turn.changes.size() - 1; i >= 0; --i) {
        const QJsonObject earlier = turn.changes.at(i).toObject();
        if (earlier.value(QStringLiteral("path")).toString().compare(from, Qt::CaseInsensitive) != 0)
            continue;
        // Added in this turn, it is still an addition; renamed before, it is renamed from where it was.
        const QString done = earlier.value(QStringLiteral("action")).toString();
        if (done == QLatin1String("added")) {
            action = done;
        } else if (done == QLatin1String("renamed")) {
            original = earlier.value(QStringLiteral("old_path")).toString();
            modified = modified || earlier.value(QStringLiteral("modified")).toBool();
        } else if (done == QLatin1String("modified")) {
            modified = true;
        }
        turn.changes.removeAt(i);
    }
    const QString kind = changeKind(to, taskFbNames);
    // The removal has to come first: in a rename that changes only the case, both keys are equal,
    // and removing after inserting would lose the new entry.
    turn.artifacts.remove(from.toLower());
    turn.artifacts.insert(to.toLower(), artifactOf(kind, to));
    // Renamed back to the name it had: no rename is left to tell, only what was written into it.
    if (action == QLatin1String("renamed") && original == to) {
        // The artifact was already moved above, so leaving here drops the row but keeps the item
        // listed under its present name.
        if (!modified)
            return;
        action = QStringLiteral("modified");
    }
    QJsonObject change{{QStringLiteral("action"), action}, {QStringLiteral("kind"), kind},
                       {QStringLiteral("path"), to}, {QStringLiteral("tool"), name}};
    if (action == QLatin1String("renamed")) {
        change.insert(QStringLiteral("old_path"), original);
        // The flag keeps a content change visible on a rename row, and a further rename reads it
        // back from there. An "added" row does without it.
        if (modified)
            change.insert(QStringLiteral("modified"), true);
    }
    turn.changes.append(change);
}

// Expects a call that succeeded; buildTurnRecord filters out the others. It may add one row, add
// two, rewrite earlier ones or do nothing.
void recordWrite(TurnChanges &turn, const QJsonObject &record, const QString &name, const QSet<QString> &taskFbNames)
{
    QJsonObject result;
    // A result that is not a JSON object counts as empty, so the flags read from it below are
    // false and the write is still recorded from its arguments.
    if (!parseJsonObject(record.value(QStringLiteral("result")).toString().trimmed(), &result))
        result = QJsonObject();
    if (result.value(QStringLiteral("noop")).toBool())
        return;
    QJsonObject arguments;
    if (!parseToolArgs(record.value(QStringLiteral("arguments")).toString(), &arguments))
        arguments = QJsonObject();
    // The path asked for comes before the one reported back. A call that gives neither leaves no
    // trace, since rows and artifacts are both identified by path.
    QString path = trimmedMember(arguments, "path");
    if (path.isEmpty())
        path = trimmedMember(result, "path");
    if (path.isEmpty())
        return;
    // A rename is told by its new path, where the item is now; what the turn did at the old one goes with it.
    const QString renamedFrom = nameIs(name, "Rename") ? trimmedMember(result, "old_path") : QString();
    // Both ends must be known for a rename to be told as one; otherwise the call goes on below as
    // an ordinary change.
    const QString renamedTo = trimmedMember(result, "path");
    if (!renamedFrom.isEmpty() && !renamedTo.isEmpty()) {
        recordRename(turn, renamedFrom, renamedTo, name, taskFbNames);
        return;
    }
    // Deletion is tested first, then the "created" flag, which makes any other tool's write an
    // addition. What matches neither and is no Create stays a modification.
    QString action = QStringLiteral("modified");
    if (nameIs(name, "Delete")) {
        action = QStringLiteral("deleted");
    } else if (result.value(QStringLiteral("created")).toBool()) {
        action = QStringLiteral("added");
    } else if (nameIs(name, "Create")) {
        // A Create on an existing item counts only when content was written, and then as a
        // modification. With "existed" true and "content_written" false nothing changed, so no row
        // is made.
        const bool existed = result.value(QStringLiteral("existed")).toBool();
        if (existed && !result.value(QStringLiteral("content_written")).toBool())
            return;
        if (!existed)
            action = QStringLiteral("added");
    }
    // Renamed earlier in the turn, what is deleted is the item of its own name: told under that name.
    if (action == QLatin1String("deleted")) {
        // The newest matching rename is undone: after A was renamed to B, deleting B drops the
        // rename row and reports A as deleted. The artifact of B must go here, because path is
        // switched to A and the removal further down no longer reaches B.
        for (int i = turn.changes.size() - 1; i >= 0; --i) {
            const QJsonObject earlier = turn.changes.at(i).toObject();
            if (earlier.value(QStringLiteral("action")).toString() != QLatin1String("renamed")
                || earlier.value(QStringLiteral("path")).toString().compare(path, Qt::CaseInsensitive) != 0)
                continue;
            turn.artifacts.remove(path.toLower());
            path = earlier.value(QStringLiteral("old_path")).toString();
            turn.changes.removeAt(i);
            break;
        }
    }
    const QString kind = changeKind(path, taskFbNames);
    QJsonObject change{{QStringLiteral("action"), action}, {QStringLiteral("kind"), kind},
                       {QStringLiteral("path"), path}, {QStringLiteral("tool"), name}};
    // The lint helpers get the raw result text, not the parsed object, so errors are looked for
    // even when the result was not valid JSON.
    const QString resultText = record.value(QStringLiteral("result")).toString();
    if (lintHasErrors(resultText))
        change.insert(QStringLiteral("check_errors"), lintErrorSummary(resultText, 3));
    const bool hardware = kind == QLatin1String("Hardware");
    if (hardware)
        addHardwareMembers(change, arguments);
    turn.changes.append(change);
    // Deleting an item takes it off the artifacts, but a Hardware path stays listed even then.
    if (action == QLatin1String("deleted") && !hardware)
        turn.artifacts.remove(path.toLower());
    else
        turn.artifacts.insert(path.toLower(), artifactOf(kind, path));
    // A hardware write that names both a tab and variables also touches that variable tab, so a
    // second row tells it. The tab sits under the first path segment: a path starting with "PLC1/"
    // and the tab "IO" give "PLC1/User variable/IO".
    if (hardware && change.contains(QStringLiteral("tab")) && change.contains(QStringLiteral("user_variables"))) {
        const QString tabPath = path.section(QLatin1Char('/'), 0, 0) + QStringLiteral("/User variable/")
                                + change.value(QStringLiteral("tab")).toString();
        turn.changes.append(QJsonObject{{QStringLiteral("action"), QStringLiteral("modified")},
                                        {QStringLiteral("kind"), QStringLiteral("VariableTab")},
                                        {QStringLiteral("path"), tabPath},
                                        {QStringLiteral("tool"), QStringLiteral("Hardwareconfig auto-write")}});
        turn.artifacts.insert(tabPath.toLower(), artifactOf(QStringLiteral("VariableTab"), tabPath));
    }
}

// Leaves one row per path, compared without case. The later row replaces the earlier one as a
// whole, apart from the action kept below, and the result is sorted by lower-cased path rather
// than by call order.
QJsonArray consolidatedChanges(const QJsonArray &changes)
{
    QMap<QString, QJsonObject> byPath;
    for (const QJsonValue &value : changes) {
        QJsonObject change = value.toObject();
        const QString key = change.value(QStringLiteral("path")).toString().toLower();
        const auto existing = byPath.constFind(key);
        // A later change of an item added or renamed in the turn keeps that: the row tells the first.
        if (existing != byPath.constEnd() && change.value(QStringLiteral("action")).toString() == QLatin1String("modified")
            && (existing->value(QStringLiteral("action")).toString() == QLatin1String("added")
                || existing->value(QStringLiteral("action")).toString() == QLatin1String("renamed"))) {
            // The inherited action is stored back into the map, so it survives any number of
            // further writes: added, modified, modified ends as one "added" row with the tool and
            // details of the last write. A deletion inherits nothing and replaces the row.
            change.insert(QStringLiteral("action"), existing->value(QStringLiteral("action")));
            if (existing->contains(QStringLiteral("old_path")))
                change.insert(QStringLiteral("old_path"), existing->value(QStringLiteral("old_path")));
        }
        byPath.insert(key, change);
    }
    QJsonArray out;
    for (const QJsonObject &change : qAsConst(byPath))
        out.append(change);
    return out;
}

// Returns the carried list, extended by the present request unless that is empty or repeats the
// last entry.
QJsonArray userRequests(const QJsonObject &previous, const AgentV2::IntentExtraction &intent, const QString &requestText,
                        const QJsonArray &attachedFiles, const QString &userBackupId)
{
    QJsonArray list = previous.value(QStringLiteral("user_requests")).toArray();
    const QJsonArray previousFiles = previous.value(QStringLiteral("attached_files")).toArray();
    // A previous record without a request list, but with an original request or files, gets a
    // first entry made from them. The request added next is then numbered 2.
    if (list.isEmpty() && (!trimmedMember(previous, "original_request").isEmpty() || !previousFiles.isEmpty()))
        list.append(QJsonObject{{QStringLiteral("turn"), 1},
                                {QStringLiteral("text"), trimmedMember(previous, "original_request")},
                                {QStringLiteral("attached_files"), normalizeAttachedFiles(previousFiles)}});
    const QString request = requestText.trimmed();
    const QJsonArray files = normalizeAttachedFiles(attachedFiles);
    const QString key = userBackupId.trimmed();
    if (request.isEmpty() && files.isEmpty())
        return list;
    if (!list.isEmpty()) {
        const QJsonObject last = list.last().toObject();
        // With a backup id the id alone decides, so the same words under a new id make a new
        // entry. Without one, text and files must both match. Comparing the files works because
        // stored and new lists went through the same normalization.
        const bool repeat = !key.isEmpty() ? trimmedMember(last, "key") == key
                                           : trimmedMember(last, "text") == request
                                                 && last.value(QStringLiteral("attached_files")).toArray() == files;
        if (repeat)
            return list;
    }
    QJsonObject entry{{QStringLiteral("turn"), list.size() + 1}, {QStringLiteral("ts"), nowText()},
                      {QStringLiteral("text"), request}, {QStringLiteral("attached_files"), files}};
    if (!intent.distilled_request.trimmed().isEmpty())
        entry.insert(QStringLiteral("core"), intent.distilled_request.trimmed());
    if (!key.isEmpty())
        entry.insert(QStringLiteral("key"), key);
    list.append(entry);
    return list;
}

// Adds the final text of the turn as a conclusion, without the outcome table, whose facts the
// record already holds as changes.
QJsonArray analysisReports(const QJsonObject &previous, const QJsonArray &requests, const QString &finalText,
                           bool changed)
{
    QJsonArray reports = previous.value(QStringLiteral("analysis_reports")).toArray();
    const QString conclusion = stripOutcomeReport(finalText);
    // Counted after the report was cut off, so a text that is little more than the table adds
    // nothing; 39 characters are dropped, 40 are kept.
    if (conclusion.size() < 40)
        return reports;
    // Shortening happens before the comparison with the last report. A conclusion of 6500
    // characters is stored as 6000 plus the ellipsis, and the same text coming again is shortened
    // alike and recognized as a repeat.
    const QString summary = conclusion.size() > 6000 ? conclusion.left(6000) + QStringLiteral("…") : conclusion;
    if (!reports.isEmpty() && trimmedMember(reports.last().toObject(), "summary") == summary)
        return reports;
    // The number of the last request is used so that a report can be matched to its request; the
    // count of reports stands in when there is none.
    const int turn = requests.isEmpty()
                         ? reports.size() + 1
                         : requests.last().toObject().value(QStringLiteral("turn")).toInt(reports.size() + 1);
    reports.append(QJsonObject{{QStringLiteral("turn"), turn},
                               {QStringLiteral("ts"), nowText()},
                               {QStringLiteral("summary"), summary},
                               {QStringLiteral("kind"), changed ? QStringLiteral("turn_conclusion")
                                                                : QStringLiteral("analysis")}});
    // The oldest reports go first: with eight stored, a ninth pushes out the first. Turn numbers
    // are stored in the entries, so they do not shift.
    while (reports.size() > 8)
        reports.removeFirst();
    return reports;
}

// Every "|" as "\|" and every line feed as a blank, so that a cell stays one cell.
QString escapedCell(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('|'), QStringLiteral("\\|"));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

// Slashes, blanks, brackets and "|" are encoded too, as in "PLC%2FFB%2FA%20b" for "PLC/FB/A b".
// The path therefore cannot end the link or the table cell it is put into.
QString encodedPath(const QString &path)
{
    return QString::fromLatin1(path.trimmed().toUtf8().toPercentEncoding());
}

} // namespace

const QString &userVariablesKey()
{
    // Must be static, since the function returns a reference that outlives the call.
    static const QString key = QStringLiteral("user-variables");
    return key;
}

// Keeps the entries that have a path or a local path, and of these just the listed members; absent
// members stay absent. Normalizing a list twice changes nothing, which userRequests relies on when
// it compares stored files with new ones.
QJsonArray normalizeAttachedFiles(const QJsonArray &files)
{
    static const char *const kept[] = {"path", "local_path", "name", "mime", "kind", "size_bytes"};
    QJsonArray out;
    for (const QJsonValue &value : files) {
        if (!value.isObject())
            continue;
        const QJsonObject file = value.toObject();
        if (trimmedMember(file, "path").isEmpty() && trimmedMember(file, "local_path").isEmpty())
            continue;
        QJsonObject entry;
        for (const char *key : kept) {
            if (file.contains(QLatin1String(key)))
                entry.insert(QLatin1String(key), file.value(QLatin1String(key)));
        }
        out.append(entry);
    }
    return out;
}

QString stripOutcomeReport(const QString &text)
{
    const QString trimmed = text.trimmed();
    int cut = -1;
    // The fixed headings stand beside the translated ones so that a report is also found when the
    // interface language differs from that of the text. The earliest hit decides, and everything
    // from there to the end is dropped.
    for (const QString &heading : {tr("## Turn outcome report"), tr("## Turn outcome report (partial)"),
                                   QStringLiteral("## Turn outcome report"), QStringLiteral("## 本轮完成报告")}) {
        const int at = trimmed.indexOf(heading);
        if (at >= 0 && (cut < 0 || at < cut))
            cut = at;
    }
    return cut < 0 ? trimmed : trimmed.left(cut).trimmed();
}

QJsonObject buildTurnRecord(const QJsonArray &toolCalls, const QJsonObject &previous,
                            const AgentV2::IntentExtraction &intent, const QString &status, const QString &requestText,
                            const QJsonArray &attachedFiles, const QString &userBackupId, const QString &finalText)
{
    // Lower-cased here because changeKind looks up lower-cased block names.
    QSet<QString> taskFbNames;
    for (const AgentV2::ManifestTask &task : intent.manifest_tasks) {
        if (!task.task_fb.trimmed().isEmpty())
            taskFbNames.insert(task.task_fb.trimmed().toLower());
    }
    TurnChanges turn;
    // Artifacts of earlier turns are loaded before the calls are walked, so that a delete or
    // rename in this turn can remove or move them.
    for (const QJsonValue &value : previous.value(QStringLiteral("artifacts")).toArray()) {
        const QString path = trimmedMember(value.toObject(), "path");
        if (!path.isEmpty())
            turn.artifacts.insert(path.toLower(), value.toObject());
    }
    for (const QJsonValue &value : toolCalls) {
        const QJsonObject record = value.toObject();
        const QString name = trimmedMember(record, "name");
        const bool ok = record.value(QStringLiteral("ok")).toBool();
        if (nameIs(name, "ReadLints")) {
            QJsonObject arguments;
            if (!parseToolArgs(record.value(QStringLiteral("arguments")).toString(), &arguments))
                continue;
            // A path counts as linted only when the call succeeded, but a failed call with "build"
            // set still counts as a build attempt below.
            const QString path = trimmedMember(arguments, "path");
            if (ok && !path.isEmpty() && !turn.lintedPaths.contains(path))
                turn.lintedPaths.append(path);
            if (arguments.value(QStringLiteral("build")).toBool()) {
                turn.buildAttempted = true;
                // One successful build is enough: a failed build followed by a good one gives both
                // attempted and succeeded.
                turn.buildSucceeded = turn.buildSucceeded || ok;
            }
        } else if (ok && isProjectWriteTool(name)) {
            recordWrite(turn, record, name, taskFbNames);
        }
    }
    // Merging has to wait until all calls are recorded, because recordRename and recordWrite
    // search the unmerged rows.
    const QJsonArray changes = consolidatedChanges(turn.changes);
    QJsonArray artifacts;
    for (const QJsonObject &artifact : qAsConst(turn.artifacts))
        artifacts.append(artifact);

    QString distilled = intent.distilled_request.trimmed();
    if (distilled.isEmpty())
        distilled = trimmedMember(previous, "distilled_request");
    const QJsonArray requests = userRequests(previous, intent, requestText, attachedFiles, userBackupId);
    QString originalRequest;
    QJsonArray allFiles;
    // The first request with text becomes the original request, and the files of all requests are
    // gathered in turn order. When the requests yield none, the values of the previous record are
    // kept.
    for (const QJsonValue &value : requests) {
        if (originalRequest.isEmpty())
            originalRequest = trimmedMember(value.toObject(), "text");
        for (const QJsonValue &file : value.toObject().value(QStringLiteral("attached_files")).toArray())
            allFiles.append(file);
    }
    if (originalRequest.isEmpty())
        originalRequest = trimmedMember(previous, "original_request");
    if (allFiles.isEmpty())
        allFiles = previous.value(QStringLiteral("attached_files")).toArray();
    // Needs the finished request list for its turn number and the merged changes for its kind:
    // with no change left, the report is an "analysis".
    const QJsonArray reports = analysisReports(previous, requests, finalText, !changes.isEmpty());

    const QString phase = intent.execution_phase.trimmed();
    QJsonObject record{
        {QStringLiteral("schema_version"), 2},
        {QStringLiteral("execution_phase"), phase.isEmpty() ? QStringLiteral("create") : phase},
        {QStringLiteral("status"), status.trimmed()},
        {QStringLiteral("changes"), changes},
        {QStringLiteral("artifacts"), artifacts},
        {QStringLiteral("verification"), QJsonObject{{QStringLiteral("build_attempted"), turn.buildAttempted},
                                                     {QStringLiteral("build_succeeded"), turn.buildSucceeded},
                                                     {QStringLiteral("linted_paths"), turn.lintedPaths}}}};
    // The members from here on are written only when they hold something, whereas those above are
    // present even when empty.
    if (!requests.isEmpty())
        record.insert(QStringLiteral("user_requests"), requests);
    if (!reports.isEmpty())
        record.insert(QStringLiteral("analysis_reports"), reports);
    if (!distilled.isEmpty())
        record.insert(QStringLiteral("distilled_request"), distilled);
    if (previous.value(QStringLiteral("requirements_compacted")).toBool())
        record.insert(QStringLiteral("requirements_compacted"), true);
    if (!originalRequest.isEmpty())
        record.insert(QStringLiteral("original_request"), originalRequest);
    if (!allFiles.isEmpty())
        record.insert(QStringLiteral("attached_files"), allFiles);
    return record;
}

// Artifacts, status and verification do not count as content: a record with nothing but artifacts
// carried over from earlier turns gives false.
bool turnRecordHasContent(const QJsonObject &record)
{
    if (record.isEmpty())
        return false;
    for (const char *key : {"changes", "analysis_reports", "user_requests", "attached_files"}) {
        if (!record.value(QLatin1String(key)).toArray().isEmpty())
            return true;
    }
    return !trimmedMember(record, "original_request").isEmpty() || !trimmedMember(record, "distilled_request").isEmpty();
}

// Paths that differ only in case are listed once, in the spelling met first, and the order of the
// record is kept.
QStringList turnRecordArtifactPaths(const QJsonObject &record)
{
    QStringList paths;
    for (const QJsonValue &value : record.value(QStringLiteral("artifacts")).toArray()) {
        const QString path = trimmedMember(value.toObject(), "path");
        if (!path.isEmpty() && !paths.contains(path, Qt::CaseInsensitive))
            paths << path;
    }
    return paths;
}

QString outcomeReportMarkdown(const QJsonObject &record)
{
    const QJsonArray changes = record.value(QStringLiteral("changes")).toArray();
    // Without changes there is no heading either, so the caller gets an empty string rather than
    // an empty table.
    if (changes.isEmpty())
        return QString();
    QStringList lines{record.value(QStringLiteral("status")).toString() == QLatin1String("partial")
                          ? tr("## Turn outcome report (partial)")
                          : tr("## Turn outcome report"),
                      QString(), tr("| Kind | Action | Detail | Open |"), QStringLiteral("| --- | --- | --- | --- |")};
    for (const QJsonValue &value : changes) {
        const QJsonObject change = value.toObject();
        const QString kind = change.value(QStringLiteral("kind")).toString();
        const QString action = change.value(QStringLiteral("action")).toString();
        const QString path = trimmedMember(change, "path");
        const bool hardware = kind == QLatin1String("Hardware");
        const bool deleted = action == QLatin1String("deleted");
        QString detail = path;
        // A hardware row shows the number of slots in place of the path; the path is still used
        // for its link.
        if (hardware) {
            detail = tr("%1 slot item(s)").arg(change.value(QStringLiteral("slots")).toArray().size());
            const QString tab = trimmedMember(change, "tab");
            if (!tab.isEmpty())
                detail += tr("; variable tab %1").arg(tab);
        }
        QString open = QStringLiteral("—");
        // A deleted item has nothing to open and shows a dash, except for hardware, which keeps
        // its link.
        if (!deleted || hardware) {
            open = tr("[Open](corvid://open-frame?path=%1)").arg(encodedPath(path));
            if (isUserVariablePath(path) || isPouPath(path) || isHmiDocumentPath(path) || isHmiTagsPath(path))
                open += QStringLiteral(" · ") + tr("[View Changes](corvid://show-ai-changes?path=%1)").arg(encodedPath(path));
        }
        // An action that is neither added, deleted nor renamed is shown as modified.
        QString actionWord = action == QLatin1String("added") ? tr("Added") : deleted ? tr("Deleted") : tr("Modified");
        if (action == QLatin1String("renamed")) {
            actionWord = tr("Renamed");
            // Both paths go into one arg call, so a "%2" inside the old path is not taken for a
            // placeholder.
            detail = tr("%1 \u2192 %2").arg(trimmedMember(change, "old_path"), path);
        }
        const QString checkErrors = trimmedMember(change, "check_errors");
        // Comes after the rename handling because it wraps the word and detail chosen above:
        // "Renamed" becomes "Renamed, check found errors", with the errors in brackets behind the
        // detail.
        if (!checkErrors.isEmpty()) {
            actionWord = tr("%1, check found errors").arg(actionWord);
            detail = tr("%1 (%2)").arg(detail, checkErrors);
        }
        // Kind and detail are escaped because they carry text from the record; the paths in the
        // links are already percent-encoded.
        lines << QStringLiteral("| %1 | %2 | %3 | %4 |").arg(escapedCell(kind), actionWord, escapedCell(detail), open);
    }
    return lines.join(QLatin1Char('\n'));
}

QString previousTurnReportText(const QJsonObject &record)
{
    if (record.isEmpty())
        return QString();
    // Requests and reports are taken out of the copy, leaving what was done and its state in the
    // JSON. The analysis reports follow below as plain text, read from the untouched record.
    QJsonObject copy = record;
    for (const char *key : {"original_request", "distilled_request", "attached_files", "user_requests",
                            "requirements_compacted", "analysis_reports"})
        copy.remove(QLatin1String(key));
    QString text = tr("[Previous turn outcome report — authoritative]\nThis report identifies existing artifacts created "
                      "or modified by prior turns. For follow-up revisions, reuse these exact paths and names; verify "
                      "them with Read before editing. If a reported path no longer exists, ask or reconcile it—never "
                      "silently create a replacement.\nHardware revise: Read current Hardwareconfig first; IO "
                      "attachments (injected separately) are requirement truth—submit delta only; never silently "
                      "replay a full greenfield config.\n%1")
                       .arg(QString::fromUtf8(QJsonDocument(copy).toJson(QJsonDocument::Compact)));
    const QJsonArray reports = record.value(QStringLiteral("analysis_reports")).toArray();
    if (reports.isEmpty())
        return text;
    text += QLatin1Char('\n');
    text += tr("\n[Previous analysis findings — authoritative]\nPrior-turn analysis conclusions (e.g. requirement vs "
               "code gaps). When the user refers to these findings / deviations /「这些偏差」, treat this list as "
               "product truth—do not discard it or re-derive from scratch unless asked to re-check.\n");
    for (const QJsonValue &value : reports) {
        const QString summary = trimmedMember(value.toObject(), "summary");
        // The number is filled in before the summary, so a "%1" inside the summary stays as
        // written.
        if (!summary.isEmpty())
            text += tr("— Turn %1:\n%2\n").arg(value.toObject().value(QStringLiteral("turn")).toInt()).arg(summary);
    }
    return text;
}

} // namespace AgentV2Util
