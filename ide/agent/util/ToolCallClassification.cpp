/*
 * Classifies tool calls and draws conclusions from the list of calls made so far. Each record is a
 * JSON object with name, arguments, result and ok, where arguments and result are themselves JSON
 * text that is parsed when a question needs it. Tests on one record look at tool name, path and
 * content; the functions over a list combine them to tell whether a build is still due, how often
 * an audit has failed in a row, and which callers or renames are still open. No state is kept, so
 * the list has to be in call order.
 */
#include <agent/AgentV2Util.h>
#include <agent/base/AiOutcome.h>
#include <agent/base/PluginFramePaths.h>
#include <agent/plan/ToolCall.h>

#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <functional>

namespace AgentV2Util {

namespace {

// A name added here widens isProjectWriteTool and the tests built on it. The Modbus and EIP tests
// compare with Write directly and do not follow.
const QStringList &projectWriteTools()
{
    static const QStringList names{"Write", "Upsert", "StrReplace", "Create", "Delete", "Rename"};
    return names;
}

// The project write tools without Rename.
bool isContentWriteTool(const QString &name)
{
    return isProjectWriteTool(name) && name.compare(QLatin1String("Rename"), Qt::CaseInsensitive) != 0;
}

bool nameIs(const QJsonObject &record, const char *name)
{
    return record.value(QStringLiteral("name")).toString().trimmed().compare(QLatin1String(name),
                                                                             Qt::CaseInsensitive) == 0;
}

QString recordName(const QJsonObject &record)
{
    return record.value(QStringLiteral("name")).toString().trimmed();
}

// Expects JSON text: if the record held an object here, toString() would give an empty string.
QString recordArguments(const QJsonObject &record)
{
    return record.value(QStringLiteral("arguments")).toString();
}

QString recordResult(const QJsonObject &record)
{
    return record.value(QStringLiteral("result")).toString();
}

// A record without a boolean "ok" counts as failed.
bool recordOk(const QJsonObject &record)
{
    return record.value(QStringLiteral("ok")).toBool();
}

bool contentObjectOfArguments(const QString &argumentsText, QJsonObject *content)
{
    QJsonObject arguments;
    return parseToolArgs(argumentsText, &arguments) && toolArgsContentObject(arguments, content);
}

bool isSuccessfulContentWrite(const QJsonObject &record)
{
    return recordOk(record) && isContentWriteTool(recordName(record));
}

// Consecutive failures with the code since the last success or other failure of the audited writes.
int trailingAuditFailures(const QJsonArray &records, const std::function<bool(const QJsonObject &)> &audited,
                          const char *code)
{
    // For the outcomes failure, success, failure, Glob, failure, all failures with the code, the
    // count is 2: the Glob is skipped because it is not audited, and the success ends the walk.
    int count = 0;
    for (int i = records.size() - 1; i >= 0; --i) {
        if (!records.at(i).isObject())
            continue;
        const QJsonObject record = records.at(i).toObject();
        if (!audited(record))
            continue;
        if (recordOk(record))
            break;
        // A failure for another reason also ends the run, so the count covers one kind of failure
        // only.
        if (toolResultErrorCode(recordResult(record)).compare(QLatin1String(code), Qt::CaseInsensitive) != 0)
            break;
        ++count;
    }
    return count;
}

// Does not look at ok, because buildLintAfterLastWrite must also see builds that failed; the other
// callers test it themselves.
bool isBuildLintRecord(const QJsonObject &record)
{
    QJsonObject arguments;
    return nameIs(record, "ReadLints") && parseToolArgs(recordArguments(record), &arguments)
           && arguments.value(QStringLiteral("build")).toBool();
}

} // namespace

bool parseJsonObject(const QString &text, QJsonObject *out)
{
    return out && AgentV2::parseJsonObjectText(text, out);
}

QJsonObject lowerCaseKeys(const QJsonObject &object)
{
    return AgentV2::lowerCaseToolArgumentKeys(object);
}

bool parseToolArgs(const QString &argumentsText, QJsonObject *out)
{
    return AgentV2::parseToolArguments(argumentsText, out);
}

// Arguments that do not parse and arguments without a path both give an empty string.
QString toolArgPath(const QString &argumentsText)
{
    QJsonObject arguments;
    return parseToolArgs(argumentsText, &arguments) ? toolArgPath(arguments) : QString();
}

QString toolArgPath(const QJsonObject &arguments)
{
    return arguments.value(QStringLiteral("path")).toString().trimmed();
}

// Only a JSON true counts; the string "true" reads as false.
bool buildFlagArg(const QString &argumentsText)
{
    QJsonObject arguments;
    return parseToolArgs(argumentsText, &arguments) && arguments.value(QStringLiteral("build")).toBool();
}

// Reads the "ok" inside the result text, which is a different field from the "ok" of the record
// that recordOk reads.
bool toolResultOk(const QString &resultText)
{
    QJsonObject result;
    return parseJsonObject(resultText, &result) && result.value(QStringLiteral("ok")).toBool();
}

QString toolResultErrorCode(const QString &resultText)
{
    QJsonObject result;
    return parseJsonObject(resultText, &result) ? result.value(QStringLiteral("error")).toString().trimmed()
                                                : QString();
}

QString toolErrorJson(const QString &code, const QString &message, const QString &hint)
{
    return AiOutcome::failure(code, message, hint).toText(AiOutcome::Shape::WithMessage);
}

// Models send the content either as an object or as a string holding JSON; both forms end up as an
// object here. Missing content gives false.
bool toolArgsContentObject(const QJsonObject &arguments, QJsonObject *out)
{
    if (!out)
        return false;
    const QJsonValue content = arguments.value(QStringLiteral("content"));
    if (content.isObject()) {
        *out = content.toObject();
        return true;
    }
    return content.isString() && parseJsonObject(content.toString(), out);
}

QString toolArgsContentText(const QJsonObject &arguments)
{
    const QJsonValue content = arguments.value(QStringLiteral("content"));
    if (content.isString())
        return content.toString();
    return content.isObject() ? compactJson(content.toObject()) : QString();
}

// Keeps the form the caller used: string content is replaced by a string of compact JSON, anything
// else by an object. The arguments passed in are not changed.
QString withToolArgsContent(const QJsonObject &arguments, const QJsonObject &content)
{
    QJsonObject out = arguments;
    if (arguments.value(QStringLiteral("content")).isString())
        out.insert(QStringLiteral("content"), compactJson(content));
    else
        out.insert(QStringLiteral("content"), content);
    return compactJson(out);
}

// Compares without trimming, unlike isReadOnlyTool, so names have to arrive trimmed, as recordName
// delivers them.
bool isProjectWriteTool(const QString &name)
{
    for (const QString &tool : projectWriteTools()) {
        if (name.compare(tool, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// A tool missing from the list counts as not read-only. That includes ReadLints and ask_user, so
// one such call makes onlyReadOnlyTools false.
bool isReadOnlyTool(const QString &name)
{
    static const QStringList names{"Glob",         "ListCatalog",      "LookupBlockPins",  "Read",
                                   "ReadBackup",   "Grep",             "SearchManual",     "ReadManual",
                                   "ListAttachFolder", "ViewAttachImage", "CaptureHmiScreen", "SearchAttachDoc",
                                   "SemanticSearch", "Task",           "findtool"};
    return names.contains(name.trimmed(), Qt::CaseInsensitive);
}

bool isHowToQuestion(const QString &text)
{
    static const QStringList phrases{"怎么", "如何", "怎样", "咋", "how to", "how do", "how can", "how should"};
    const QString lower = text.toLower();
    for (const QString &phrase : phrases) {
        if (lower.contains(phrase))
            return true;
    }
    return false;
}

bool hasWriteIntent(const QString &text)
{
    // The blank in "add " keeps words such as "address" from counting as a wish to write.
    static const QStringList words{"写", "改", "修改", "添加", "创建", "删除", "解决", "修复", "修正",
                                   "纠正", "write", "modify", "create", "delete", "add ", "fix", "repair"};
    // Has to come first: "how to fix this" contains "fix" but asks for an explanation, not for a
    // change.
    if (isHowToQuestion(text))
        return false;
    const QString lower = text.toLower();
    for (const QString &word : words) {
        if (lower.contains(word))
            return true;
    }
    return false;
}

QString hardwareWriteMode(const QString &argumentsText)
{
    QJsonObject arguments;
    return parseToolArgs(argumentsText, &arguments) ? hardwareWriteMode(arguments) : QString();
}

// The mode is returned in lower case, so callers can compare it with ==. It is empty when the
// content is missing, unreadable or has no mode.
QString hardwareWriteMode(const QJsonObject &arguments)
{
    QJsonObject content;
    if (!toolArgsContentObject(arguments, &content))
        return QString();
    return content.value(QStringLiteral("mode")).toString().trimmed().toLower();
}

// A known mode decides at once, so {"mode":"confirm","modules":[...]} is no proposal whatever else
// it holds. Without one the shape decides: {"slots":[{"require":"x"}]} is a proposal, while slots
// without module_ref or require are not.
bool isHardwareProposalContent(const QJsonObject &content)
{
    const QString mode = content.value(QStringLiteral("mode")).toString().trimmed().toLower();
    if (mode == QLatin1String("set_channel_params") || mode == QLatin1String("confirm"))
        return false;
    if (mode == QLatin1String("propose"))
        return true;
    if (!content.value(QStringLiteral("requirements")).toArray().isEmpty()
        || !content.value(QStringLiteral("modules")).toArray().isEmpty())
        return true;
    for (const QJsonValue &slot : content.value(QStringLiteral("slots")).toArray()) {
        const QJsonObject object = slot.toObject();
        if (slot.isObject() && (object.contains(QStringLiteral("module_ref")) || object.contains(QStringLiteral("require"))))
            return true;
    }
    return false;
}

// Must not depend on ok: trailingAuditFailures runs failed records through this test in order to
// count them. The same holds for the proposal, Modbus and EIP tests below.
bool isChannelParamsWrite(const QJsonObject &record)
{
    const QString arguments = recordArguments(record);
    return isProjectWriteTool(recordName(record)) && isHardwareConfigPath(toolArgPath(arguments))
           && hardwareWriteMode(arguments) == QLatin1String("set_channel_params");
}

bool isHardwareProposalWrite(const QJsonObject &record)
{
    const QString arguments = recordArguments(record);
    QJsonObject content;
    return isProjectWriteTool(recordName(record)) && isHardwareConfigPath(toolArgPath(arguments))
           && contentObjectOfArguments(arguments, &content) && isHardwareProposalContent(content);
}

bool isModbusConfigWrite(const QJsonObject &record)
{
    return nameIs(record, "Write") && isModbusConfigPath(toolArgPath(recordArguments(record)));
}

bool isEipConfigWrite(const QJsonObject &record)
{
    return nameIs(record, "Write") && isEipMasterPath(toolArgPath(recordArguments(record)));
}

// Needs a successful record, unlike its neighbours, because a failed confirmation has confirmed
// nothing.
bool isHardwareConfirmWrite(const QJsonObject &record)
{
    const QString arguments = recordArguments(record);
    return isProjectWriteTool(recordName(record)) && recordOk(record) && isHardwareConfigPath(toolArgPath(arguments))
           && hardwareWriteMode(arguments) == QLatin1String("confirm");
}

// Takes the parsed result, not the record. A result with content_shape, or with text content and
// none of the three change keys, is treated as no change. What remains counts as a change unless
// its mode is "propose", so {"mode":"confirm"} gives true, and so does an empty object.
bool hardwareWriteChangesConfig(const QJsonObject &result)
{
    if (result.contains(QStringLiteral("content_shape")))
        return false;
    if (result.value(QStringLiteral("content")).isString()
        && !result.contains(QStringLiteral("proposed_slot_changes")) && !result.contains(QStringLiteral("user_var_manifest"))
        && !result.contains(QStringLiteral("pending_soft_vars")))
        return false;
    return result.value(QStringLiteral("mode")).toString().trimmed().toLower() != QLatin1String("propose");
}

// A Rename alone does not count, since isSuccessfulContentWrite leaves it out.
bool hasProjectWrite(const QJsonArray &records)
{
    for (const QJsonValue &value : records) {
        if (value.isObject() && isSuccessfulContentWrite(value.toObject()))
            return true;
    }
    return false;
}

namespace {

bool isConfigPath(const QString &path)
{
    return isHardwareConfigPath(path) || isModbusConfigPath(path) || isEipMasterPath(path);
}

// The latest successful write of each path outside the configuration pages, with its path, in the order the paths
// were first written.
QList<QPair<QString, QJsonObject>> latestProgramWrites(const QJsonArray &records)
{
    QList<QPair<QString, QJsonObject>> latest;
    for (const QJsonValue &value : records) {
        // toObject() on something that is no object gives an empty one, so the type can be tested
        // afterwards.
        const QJsonObject record = value.toObject();
        if (!value.isObject() || !isSuccessfulContentWrite(record))
            continue;
        const QString path = toolArgPath(recordArguments(record));
        if (isConfigPath(path))
            continue;
        // Searched one by one because samePath, not plain string equality, decides whether two
        // paths are the same.
        auto known = std::find_if(latest.begin(), latest.end(),
                                  [&](const QPair<QString, QJsonObject> &entry) { return samePath(entry.first, path); });
        if (known != latest.end())
            known->second = record;
        else
            latest.append({path, record});
    }
    return latest;
}

} // namespace

// One successful program write is enough for true. If only configuration pages were written the
// answer is false, and whenNoWrite is returned only when there was no successful content write.
bool writesNeedBuild(const QJsonArray &records, bool whenNoWrite)
{
    bool configWrite = false;
    for (const QJsonValue &value : records) {
        if (!value.isObject() || !isSuccessfulContentWrite(value.toObject()))
            continue;
        if (isConfigPath(toolArgPath(recordArguments(value.toObject()))))
            configWrite = true;
        else
            return true;
    }
    return configWrite ? false : whenNoWrite;
}

// Asks only whether a build check ran, not what it reported; hasCleanBuildLint also requires a
// successful result. Neither looks at the position among the writes, which is the task of
// buildLintAfterLastWrite.
bool hasBuildLint(const QJsonArray &records)
{
    for (const QJsonValue &value : records) {
        if (value.isObject() && recordOk(value.toObject()) && isBuildLintRecord(value.toObject()))
            return true;
    }
    return false;
}

bool buildCheckPending(const QJsonArray &records, bool whenNoWrite)
{
    return writesNeedBuild(records, whenNoWrite) && !hasBuildLint(records);
}

bool writesReportedCleanBuild(const QJsonArray &records)
{
    // A program write compiles its block in the project build and says so ("lint_mode" "build"); the latest
    // write of each path decides, so a clean write followed by a broken one still needs the build.
    const QList<QPair<QString, QJsonObject>> latest = latestProgramWrites(records);
    // all_of is true for an empty list, so without the first test a turn that wrote no program
    // would count as cleanly built.
    return !latest.isEmpty() && std::all_of(latest.begin(), latest.end(), [](const QPair<QString, QJsonObject> &entry) {
               QJsonObject result;
               // Each condition has to be shown by the result itself: an empty path, a result that
               // does not parse or a missing lint_clean all count as not clean.
               return !entry.first.isEmpty() && parseJsonObject(recordResult(entry.second), &result)
                      && result.value(QStringLiteral("lint_mode")).toString() == QLatin1String("build")
                      && result.value(QStringLiteral("lint_clean")).toBool(false);
           });
}

bool hasCleanBuildLint(const QJsonArray &records)
{
    for (const QJsonValue &value : records) {
        const QJsonObject record = value.toObject();
        if (value.isObject() && recordOk(record) && isBuildLintRecord(record) && toolResultSucceeded(recordResult(record)))
            return true;
    }
    return false;
}

// Only the latest write of a path is examined, so errors that a later write has repaired are no
// longer listed.
QStringList writeCheckErrors(const QJsonArray &records)
{
    QStringList found;
    for (const QPair<QString, QJsonObject> &entry : latestProgramWrites(records)) {
        const QString result = recordResult(entry.second);
        if (!entry.first.isEmpty() && lintHasErrors(result))
            found << entry.first + QStringLiteral(": ") + lintErrorSummary(result, 3);
    }
    return found;
}

// Here Rename and configuration writes count as writes too. Without any write lastWrite stays -1,
// and a good build alone gives true.
bool buildLintAfterLastWrite(const QJsonArray &records)
{
    int lastWrite = -1;
    int lastBuild = -1;
    bool buildSucceeded = false;
    for (int i = 0; i < records.size(); ++i) {
        if (!records.at(i).isObject())
            continue;
        const QJsonObject record = records.at(i).toObject();
        if (recordOk(record) && isProjectWriteTool(recordName(record)))
            lastWrite = i;
        // A check limited to one path is not a project build. The latest build replaces the
        // earlier verdict: a write, a good build and then a failed one give false.
        if (isBuildLintRecord(record) && toolArgPath(recordArguments(record)).isEmpty()) {
            lastBuild = i;
            buildSucceeded = recordOk(record) && toolResultSucceeded(recordResult(record));
        }
    }
    return lastBuild >= 0 && buildSucceeded && lastBuild >= lastWrite;
}

bool onlyReadOnlyTools(const QJsonArray &records)
{
    // A turn without any tool call is not treated as a reading turn.
    if (records.isEmpty())
        return false;
    for (const QJsonValue &value : records) {
        if (!value.isObject() || !isReadOnlyTool(recordName(value.toObject())))
            return false;
    }
    return true;
}

// Only the latest project write is asked. If it went to the hardware configuration the answer is
// false, even when the user denied it.
bool lastWriteDeniedByUser(const QJsonArray &records)
{
    for (int i = records.size() - 1; i >= 0; --i) {
        const QJsonObject record = records.at(i).toObject();
        if (!isProjectWriteTool(recordName(record)))
            continue;
        if (isHardwareConfigPath(toolArgPath(recordArguments(record))))
            return false;
        return toolResultErrorCode(recordResult(record)).compare(QLatin1String("user_denied"), Qt::CaseInsensitive) == 0;
    }
    return false;
}

bool hasHardwareConfirmWrite(const QJsonArray &records)
{
    for (const QJsonValue &value : records) {
        if (value.isObject() && isHardwareConfirmWrite(value.toObject()))
            return true;
    }
    return false;
}

int trailingChannelParamsAuditFailures(const QJsonArray &records)
{
    return trailingAuditFailures(records, isChannelParamsWrite, "semantic_audit_failed");
}

// This counter and the next one read the same records with different codes, so a failure of one
// kind ends the run of the other: semantic, engine, engine gives 2 here and 0 there.
int trailingProposalEngineAuditFailures(const QJsonArray &records)
{
    return trailingAuditFailures(records, isHardwareProposalWrite, "engine_audit_failed");
}

int trailingProposalSemanticAuditFailures(const QJsonArray &records)
{
    return trailingAuditFailures(records, isHardwareProposalWrite, "semantic_audit_failed");
}

int trailingModbusAuditFailures(const QJsonArray &records)
{
    return trailingAuditFailures(records, isModbusConfigWrite, "semantic_audit_failed");
}

int trailingEipAuditFailures(const QJsonArray &records)
{
    return trailingAuditFailures(records, isEipConfigWrite, "eip_semantic_audit_failed");
}

// Entries may be plain strings or objects with a path. Blank ones are dropped; repeated ones
// remain, and pendingCallerSync removes them.
QStringList affectedCallSites(const QString &resultText)
{
    QJsonObject result;
    QStringList sites;
    if (!parseJsonObject(resultText, &result))
        return sites;
    for (const QJsonValue &entry : result.value(QStringLiteral("affected_call_sites")).toArray()) {
        const QString site = entry.isObject() ? entry.toObject().value(QStringLiteral("path")).toString().trimmed()
                                              : entry.toString().trimmed();
        if (!site.isEmpty())
            sites << site;
    }
    return sites;
}

// Lists the callers still to be adapted after the latest interface change. If a write reports the
// call sites A and B and a later successful write goes to "a", only B is pending.
CallerSyncState pendingCallerSync(const QJsonArray &records)
{
    // Every hook asks this on every call: skip the parsing of the records
    // before the first result that can report a change at all.
    int first = 0;
    // A plain text search stands in for parsing. A match that turns out to be no change costs only
    // the parsing, since the loop below reads the actual flag.
    while (first < records.size()
           && !recordResult(records.at(first).toObject()).contains(QLatin1String("interface_changed")))
        ++first;
    QStringList affected;
    QSet<QString> handled;  // lower case
    QString changedPath;
    int changeIndex = -1;
    for (int i = first; i < records.size(); ++i) {
        const QJsonObject record = records.at(i).toObject();
        const QString resultText = recordResult(record);
        QJsonObject result;
        if (!isProjectWriteTool(recordName(record)) || !recordOk(record) || !toolResultOk(resultText)
            || !parseJsonObject(resultText, &result))
            continue;
        const QString path = toolArgPath(recordArguments(record));
        // Each new change starts over: its list replaces the earlier one, and callers written
        // before it have to be written again.
        if (result.value(QStringLiteral("interface_changed")).toBool()) {
            changedPath = path;
            handled.clear();
            affected = affectedCallSites(resultText);
            changeIndex = i;
        }
        // The index test leaves out the changing write itself, which therefore does not tick off a
        // call site of its own path.
        if (changeIndex >= 0 && changeIndex < i && !path.isEmpty()) {
            for (const QString &site : qAsConst(affected)) {
                if (equalsTrimmedNoCase(site, path))
                    handled.insert(site.trimmed().toLower());
            }
        }
    }
    CallerSyncState state;
    // An empty state means that no change was found. When there was a change but all callers are
    // done, changedPath is still set.
    if (changeIndex < 0)
        return state;
    for (const QString &site : qAsConst(affected)) {
        if (!handled.contains(site.trimmed().toLower()) && !state.pendingCallSites.contains(site))
            state.pendingCallSites << site;
    }
    state.changedPath = changedPath;
    return state;
}

// The file list with its st_pending flags comes first; the call sites are consulted only when it
// yields nothing.
QStringList renameAffectedStFiles(const QJsonObject &renameResult)
{
    QStringList files;
    for (const QJsonValue &entry : renameResult.value(QStringLiteral("affected_files")).toArray()) {
        const QJsonObject file = entry.toObject();
        const QString path = file.value(QStringLiteral("path")).toString().trimmed();
        if (file.value(QStringLiteral("st_pending")).toBool() && !path.isEmpty())
            files << path;
    }
    if (!files.isEmpty())
        return files;
    QSet<QString> taken;
    for (const QJsonValue &entry : renameResult.value(QStringLiteral("affected_call_sites")).toArray()) {
        const QJsonObject site = entry.toObject();
        const QString path = site.value(QStringLiteral("path")).toString().trimmed();
        // Several call sites can lie in one file, so a path is taken once, compared without case.
        if (site.value(QStringLiteral("editor_shape")).toString().compare(QLatin1String("st"), Qt::CaseInsensitive) != 0
            || path.isEmpty() || taken.contains(path.toLower()))
            continue;
        taken.insert(path.toLower());
        files << path;
    }
    return files;
}

// The latest successful Rename that asks for confirmation decides. The result is empty without
// such a Rename or once the user has been asked, and carries the paths with pending false when no
// ST file is affected.
RenameConfirmState pendingRenameConfirmation(const QJsonArray &records)
{
    int renameIndex = -1;
    RenameConfirmState found;
    for (int i = 0; i < records.size(); ++i) {
        const QJsonObject record = records.at(i).toObject();
        QJsonObject result;
        if (!nameIs(record, "Rename") || !recordOk(record) || !toolResultOk(recordResult(record))
            || !parseJsonObject(recordResult(record), &result)
            || !result.value(QStringLiteral("requires_user_confirm")).toBool())
            continue;
        found.path = result.value(QStringLiteral("path")).toString().trimmed();
        found.oldPath = result.value(QStringLiteral("old_path")).toString().trimmed();
        found.affectedFiles = renameAffectedStFiles(result);
        renameIndex = i;
    }
    if (renameIndex < 0)
        return {};
    // The values are given in the member order of RenameConfirmState, so a change of that order
    // has to be carried over here.
    if (found.affectedFiles.isEmpty())
        return {false, found.path, found.oldPath, {}};
    // Starts behind the Rename, because a question asked earlier cannot have been about it.
    for (int i = renameIndex + 1; i < records.size(); ++i) {
        const QJsonObject record = records.at(i).toObject();
        if (nameIs(record, "ask_user") && recordOk(record))
            return {};
    }
    found.pending = true;
    return found;
}

} // namespace AgentV2Util
