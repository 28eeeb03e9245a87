/*
 * Shrinks a message array by removing tool output that later messages have made redundant. The
 * passes first pair each tool result with its call through toolResults, then judge it by tool
 * name, path and the JSON in its content. The catalog, command and mutation passes overwrite the
 * content and keep every message in its place, which buildHistoryView needs for its step
 * positions. elideSupersededReads and dropToolRounds instead remove calls and results through
 * dropRounds, so positions taken before them are no longer valid afterwards.
 */
#include <agent/context/ContextManager.h>

#include <agent/base/AiOutcome.h>

#include <agent/AgentV2Util.h>

#include <QCoreApplication>
#include <QHash>
#include <QJsonDocument>
#include <QMap>
#include <QSet>

namespace AgentV2 {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ContextManager", text);
}

bool roleIs(const QJsonObject &message, const char *role)
{
    return message.value(QStringLiteral("role")).toString().compare(QLatin1String(role), Qt::CaseInsensitive) == 0;
}

bool nameIs(const QString &name, const char *wanted)
{
    return name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

QString contentOf(const QJsonObject &message)
{
    return message.value(QStringLiteral("content")).toString();
}

// Qt's JSON values are copied on reading, so the changed object has to be written back into the
// array. The index must lie within the array.
void setContent(QJsonArray &messages, int index, const QString &content)
{
    QJsonObject message = messages.at(index).toObject();
    message.insert(QStringLiteral("content"), content);
    messages[index] = message;
}

// The arguments are kept as the raw JSON text of the call. Both fields are empty for a result
// whose call was not found, so such a result matches no tool name.
struct CallInfo
{
    QString name;
    QString arguments;
};

struct ToolResult
{
    // Position in the array that was scanned; it holds only as long as no message is removed.
    int index;
    CallInfo call;
    QString content;
    QString callId;
    int callMessage;  // the assistant message holding the call; -1 for none
};

// Every tool result with its call: the nearest assistant call of its id before it, since servers that number the
// calls of each reply from 0 give the calls of different rounds one id.
QVector<ToolResult> toolResults(const QJsonArray &messages)
{
    QHash<QString, QPair<CallInfo, int>> calls;
    QVector<ToolResult> results;
    for (int i = 0; i < messages.size(); ++i) {
        const QJsonObject message = messages.at(i).toObject();
        if (roleIs(message, "assistant")) {
            for (const QJsonValue &entry : message.value(QStringLiteral("tool_calls")).toArray()) {
                const QJsonObject function = entry.toObject().value(QStringLiteral("function")).toObject();
                // A later call with the same id replaces the earlier entry. With id "0" called at
                // 3 and again at 5, the result at 4 pairs with 3 and the one at 6 with 5.
                calls.insert(entry.toObject().value(QStringLiteral("id")).toString(),
                             {{function.value(QStringLiteral("name")).toString(),
                               function.value(QStringLiteral("arguments")).toString()},
                              i});
            }
        } else if (roleIs(message, "tool")) {
            const QString id = message.value(QStringLiteral("tool_call_id")).toString();
            const auto call = calls.constFind(id);
            results.append({i, call == calls.constEnd() ? CallInfo() : call->first, contentOf(message), id,
                            call == calls.constEnd() ? -1 : call->second});
        }
    }
    return results;
}

// Removes the tool results at these positions and the calls named by (assistant message position, call id); an
// assistant message left without calls loses its "tool_calls", and the whole message goes when it has no text.
void dropRounds(QJsonArray &messages, const QSet<int> &results, const QSet<QPair<int, QString>> &calls)
{
    QJsonArray kept;
    for (int i = 0; i < messages.size(); ++i) {
        QJsonObject message = messages.at(i).toObject();
        if (results.contains(i))
            continue;
        if (roleIs(message, "assistant") && message.contains(QStringLiteral("tool_calls"))) {
            QJsonArray left;
            for (const QJsonValue &entry : message.value(QStringLiteral("tool_calls")).toArray()) {
                // The position is compared along with the id, because another round may use the
                // same id and must keep its call.
                if (!calls.contains({i, entry.toObject().value(QStringLiteral("id")).toString()}))
                    left.append(entry);
            }
            if (left.isEmpty()) {
                // The key is removed rather than left as an empty list, so the message becomes an
                // ordinary text reply.
                message.remove(QStringLiteral("tool_calls"));
                if (contentOf(message).trimmed().isEmpty())
                    continue;
            } else {
                message.insert(QStringLiteral("tool_calls"), left);
            }
        }
        kept.append(message);
    }
    messages = kept;
}

// Applies to every result of the tool, the newest included, so it suits only output that the
// prompt carries elsewhere. The prefix check skips results that were replaced before.
void replaceResultsOf(QJsonArray &messages, const char *toolName, const QString &marker, const QString &prefix)
{
    for (const ToolResult &result : toolResults(messages)) {
        if (nameIs(result.call.name, toolName) && !result.content.startsWith(prefix))
            setContent(messages, result.index, marker);
    }
}

QString callPath(const CallInfo &call)
{
    return AgentV2Util::toolArgPath(call.arguments).trimmed();
}

bool resultObject(const QString &content, QJsonObject *out)
{
    return AgentV2Util::parseJsonObject(content, out);
}

// Looks for the mark in the text without parsing it, which is why the spellings with and without a
// space after the colon are both tested.
bool bodyDiscardedMark(const QString &content)
{
    return content.contains(QLatin1String("\"_body_discarded\":true"))
           || content.contains(QLatin1String("\"_body_discarded\": true"));
}

bool isReadTool(const QString &name)
{
    return nameIs(name, "Read") || nameIs(name, "ReadBackup");
}

bool readAlreadyElided(const QString &content)
{
    return content.contains(QLatin1String("\"_elided\"")) || content.startsWith(QLatin1String("[Read result elided"));
}

// True only if the result shows the file from its first to its last line: 1 to 120 of 120
// qualifies, 1 to 80 does not. A missing start counts as 1 and a missing end as 0, so a result
// without "end_line" is never whole, nor is one with zero lines.
bool isWholeRead(const QString &content)
{
    QJsonObject result;
    if (!resultObject(content, &result) || result.value(QStringLiteral("truncated")).toBool())
        return false;
    const int total = result.value(QStringLiteral("total_lines")).toInt();
    return total >= 1 && result.value(QStringLiteral("start_line")).toInt(1) <= 1
           && result.value(QStringLiteral("end_line")).toInt(0) >= total;
}

} // namespace

// Decides which calls count as edits in the mutation pass, in the read pass and in
// writeCallIdsWithBody, so a new editing tool has to be added here to be covered by them.
bool ContextManager::isFileWriteTool(const QString &name)
{
    return nameIs(name, "Write") || nameIs(name, "Upsert") || nameIs(name, "Create") || nameIs(name, "StrReplace");
}

// commandSnapshotKey branches on the same seven actions; a new one has to be added in both places.
bool ContextManager::isSnapshotAction(const QString &action)
{
    static const QStringList actions{"debug_runtime_env", "hmi_runtime_env", "hmi_snapshot", "list_modules",
                                     "debug_list_call_paths", "set_user_type_lock", "set_user_var_lock"};
    return actions.contains(action.trimmed().toLower());
}

// Results with equal keys describe the same thing, so a later one replaces the earlier.
// "debug_runtime_env" without a PLC name gives "debug_runtime_env:_default", and
// "debug_list_call_paths" for PLC1 and Main gives "debug_list_call_paths:plc1:main". An empty key
// means the command is no snapshot and its result is left alone.
QString ContextManager::commandSnapshotKey(const QJsonObject &arguments)
{
    const auto part = [&](const char *key) { return arguments.value(QLatin1String(key)).toString().trimmed().toLower(); };
    const auto orDefault = [](const QString &text) { return text.isEmpty() ? QStringLiteral("_default") : text; };
    const QString action = part("action");
    QStringList parts{action};
    if (action == QLatin1String("debug_runtime_env"))
        parts << orDefault(part("plc_name"));
    else if (action == QLatin1String("hmi_runtime_env") || action == QLatin1String("hmi_snapshot"))
        parts << orDefault(part("hmi_root"));
    else if (action == QLatin1String("list_modules") || action == QLatin1String("set_user_type_lock")
             || action == QLatin1String("set_user_var_lock"))
        parts << part("path");
    else if (action == QLatin1String("debug_list_call_paths"))
        parts << part("plc_name") << part("module_path");
    else
        return QString();
    return parts.join(QLatin1Char(':'));
}

// Covers both an edit that changed only a comment and one refused for that reason.
// elideMutationResults does not let either take the place of the latest real edit.
bool ContextManager::isCommentOnlyResult(const QString &content)
{
    QJsonObject result;
    return resultObject(content, &result)
           && (result.value(QStringLiteral("comment_updated")).toBool()
               || result.value(QStringLiteral("error")).toString() == QLatin1String("comment_only_while_lint_dirty"));
}

// Numbers, booleans and null count as empty, as does a missing "content".
bool ContextManager::hasNonEmptyContent(const QJsonObject &result)
{
    const QJsonValue content = result.value(QStringLiteral("content"));
    return (content.isString() && !content.toString().isEmpty()) || (content.isObject() && !content.toObject().isEmpty())
           || (content.isArray() && !content.toArray().isEmpty());
}

// "variables" counts only as a non-empty string, while "content" may also be an object or an
// array.
bool ContextManager::resultCarriesBody(const QString &content)
{
    QJsonObject result;
    return resultObject(content, &result)
           && (hasNonEmptyContent(result) || !result.value(QStringLiteral("variables")).toString().isEmpty());
}

bool ContextManager::resultLintClean(const QString &content)
{
    QJsonObject result;
    return resultObject(content, &result) && result.value(QStringLiteral("lint_clean")).toBool();
}

// A failed write never matches. A successful one that names no path is taken to be for the
// requested path; otherwise the two are compared without regard to case.
bool ContextManager::writeResultMatchesPath(const QString &content, const QString &path)
{
    QJsonObject result;
    if (!resultObject(content, &result) || !result.value(QStringLiteral("ok")).toBool())
        return false;
    const QString resultPath = result.value(QStringLiteral("path")).toString().trimmed();
    return resultPath.isEmpty() || resultPath.compare(path.trimmed(), Qt::CaseInsensitive) == 0;
}

// Measures encoded UTF-8 bytes, so text outside ASCII weighs more than its character count.
// Objects and arrays are measured as compact JSON, and any other content or an unparsable result
// gives 0.
int ContextManager::resultContentBytes(const QString &content)
{
    QJsonObject result;
    if (!resultObject(content, &result))
        return 0;
    const QJsonValue value = result.value(QStringLiteral("content"));
    if (value.isString())
        return value.toString().toUtf8().size();
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact).size();
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact).size();
    return 0;
}

// Leaves no catalog listing in the messages, so buildHistoryView calls it only when its caller
// asks for it.
void ContextManager::elideCatalogResults(QJsonArray &messages)
{
    replaceResultsOf(messages, "ListCatalog", tr("[ListCatalog result elided — folded into [Catalog cache]]"),
                     QStringLiteral("[ListCatalog result elided"));
}

void ContextManager::elideHmiCatalogResults(QJsonArray &messages)
{
    replaceResultsOf(messages, "ListHmiCatalog", tr("[ListHmiCatalog result elided — folded into [Hmi catalog cache]]"),
                     QStringLiteral("[ListHmiCatalog result elided"));
}

void ContextManager::elideCommandSnapshots(QJsonArray &messages)
{
    QMap<QString, QVector<ToolResult>> byKey;
    for (const ToolResult &result : toolResults(messages)) {
        if (!nameIs(result.call.name, "Command"))
            continue;
        QJsonObject arguments;
        if (!AgentV2Util::parseToolArgs(result.call.arguments, &arguments))
            arguments = QJsonObject();
        const QString key = commandSnapshotKey(arguments);
        if (!key.isEmpty())
            byKey[key].append(result);
    }
    const QString marker = tr("[Command snapshot elided — superseded by a later result for the same action/key]");
    for (auto group = byKey.cbegin(); group != byKey.cend(); ++group) {
        // The last three screen snapshots of each HMI root are kept, but only the last result for
        // other keys. With five snapshots of one root the first two are replaced; with two the
        // loop bound is negative and nothing happens.
        const int kept = group.key().startsWith(QLatin1String("hmi_snapshot:")) ? 3 : 1;
        for (int i = 0; i < group->size() - kept; ++i) {
            if (!group->at(i).content.startsWith(QLatin1String("[Command snapshot elided")))
                setContent(messages, group->at(i).index, marker);
        }
    }
}

// Keeps, for each path, the latest real edit and, as long as it may still be needed, the latest
// result that carries a body. Other edit results are cut down according to what they contain.
void ContextManager::elideMutationResults(QJsonArray &messages)
{
    struct PathState
    {
        // Positions in the message array, with -1 for none yet. As the results arrive in ascending
        // order, the last assignment is the latest.
        int latestMutation = -1;
        int latestBody = -1;
        int latestClean = -1;
    };
    QVector<ToolResult> mutations;
    QHash<QString, PathState> paths;
    for (const ToolResult &result : toolResults(messages)) {
        const QString path = callPath(result.call).toLower();
        if (!isFileWriteTool(result.call.name) || path.isEmpty())
            continue;
        PathState &state = paths[path];
        // A comment-only result does not become the latest edit, so the result of the real edit
        // before it survives.
        if (!isCommentOnlyResult(result.content))
            state.latestMutation = result.index;
        if (resultCarriesBody(result.content))
            state.latestBody = result.index;
        if (resultLintClean(result.content))
            state.latestClean = result.index;
        mutations.append(result);
    }
    for (const ToolResult &mutation : qAsConst(mutations)) {
        const PathState state = paths.value(callPath(mutation.call).toLower());
        // An embedded body stays until a lint-clean result follows it. With a body at 4 and edits
        // at 8 and 10, the body is kept if neither later edit is clean; if 10 is clean, 10 > 4 and
        // both 4 and 8 are reduced. A result that is itself clean and carries the body still
        // qualifies.
        const bool keptBody = state.latestBody >= 0 && state.latestClean <= state.latestBody;
        if (mutation.index == state.latestMutation || (keptBody && mutation.index == state.latestBody))
            continue;
        const QString &content = mutation.content;
        // Results that were already reduced are skipped, so running the pass again does not
        // replace one marker with another.
        if (content.startsWith(QLatin1String("[StrReplace result elided"))
            || content.startsWith(QLatin1String("[Write result elided")) || bodyDiscardedMark(content))
            continue;
        // Tested before the body, so a result with both lint errors and a body goes through
        // elideLintResult.
        if (AgentV2Util::lintHasErrors(content)) {
            setContent(messages, mutation.index, AgentV2Util::elideLintResult(content));
        } else if (resultCarriesBody(content)) {
            QJsonObject result;
            resultObject(content, &result);
            // Only the bulky members go; the status fields remain readable for the model, and an
            // existing "fix_hint" is not overwritten.
            for (const char *key : {"content", "variables", "match_lines"})
                result.remove(QLatin1String(key));
            result.insert(QStringLiteral("_body_discarded"), true);
            if (!result.contains(QStringLiteral("fix_hint")))
                result.insert(QStringLiteral("fix_hint"),
                              tr("Earlier embedded body discarded after use; retry from the latest Write/StrReplace "
                                 "result on this path."));
            setContent(messages, mutation.index, compactJson(result));
        } else {
            // Upsert and Create share the wording for Write.
            setContent(messages, mutation.index,
                       nameIs(mutation.call.name, "StrReplace")
                           ? tr("[StrReplace result elided — discard after use; retry StrReplace/Write if needed]")
                           : tr("[Write result elided — discard after use; see Written / latest mutate on this path]"));
        }
    }
}

// Removes the whole round of a read, call included, when its text is stale or repeated. For whole
// reads of one file at 2 and 6 the one at 2 goes; a successful write to the file at 9 removes
// both.
void ContextManager::elideSupersededReads(QJsonArray &messages)
{
    struct Read
    {
        ToolResult result;
        QString path;
        QString key;
        bool elided;
        // Whether a later read of the same key may replace this one. Small partial reads are not
        // eligible and go only when the file is written later.
        bool eligible;
    };
    QVector<QPair<int, QString>> writes;
    QVector<Read> reads;
    QHash<QString, int> latestRead;
    for (const ToolResult &result : toolResults(messages)) {
        const QString path = callPath(result.call);
        if (path.isEmpty())
            continue;
        if (isFileWriteTool(result.call.name)) {
            // Only a successful write makes earlier reads stale; after a failed one the text that
            // was read is still current.
            if (writeResultMatchesPath(result.content, path))
                writes.append({result.index, path.toLower()});
        } else if (isReadTool(result.call.name)) {
            const bool elided = readAlreadyElided(result.content);
            const bool eligible = elided || isWholeRead(result.content) || resultContentBytes(result.content) > 2048;
            // The tool name is part of the key, so reading a backup never replaces a read of the
            // current file, nor the reverse.
            const QString key = (nameIs(result.call.name, "ReadBackup") ? QStringLiteral("ReadBackup") : QStringLiteral("Read"))
                                + QLatin1Char(':') + path.toLower();
            reads.append({result, path.toLower(), key, elided, eligible});
            // An elided read has no text left, so it must not count as the latest and push out one
            // that still has it.
            if (eligible && !elided)
                latestRead.insert(key, result.index);
        }
    }
    QSet<int> removedResults;
    QSet<QPair<int, QString>> removedCalls;
    for (const Read &read : qAsConst(reads)) {
        const int index = read.result.index;
        const bool writtenLater = std::any_of(writes.cbegin(), writes.cend(), [&](const QPair<int, QString> &write) {
            // Compares the path and not the key, so a later write also removes backup reads of
            // that path.
            return write.first > index && write.second == read.path;
        });
        if (read.elided || writtenLater || (read.eligible && latestRead.value(read.key, -1) != index)) {
            removedResults.insert(index);
            removedCalls.insert({read.result.callMessage, read.result.callId});
        }
    }
    // Removal waits until all reads are judged, because the collected positions refer to the
    // unchanged array.
    if (!removedResults.isEmpty())
        dropRounds(messages, removedResults, removedCalls);
}

// Selects by id alone, so if several rounds share an id, all of them are dropped. Other calls in
// the same assistant message stay, and so does its text.
void ContextManager::dropToolRounds(QJsonArray &messages, const QSet<QString> &callIds)
{
    if (callIds.isEmpty())
        return;
    QSet<int> results;
    QSet<QPair<int, QString>> calls;
    for (int i = 0; i < messages.size(); ++i) {
        const QJsonObject message = messages.at(i).toObject();
        if (roleIs(message, "tool") && callIds.contains(message.value(QStringLiteral("tool_call_id")).toString()))
            results.insert(i);
        for (const QJsonValue &entry : message.value(QStringLiteral("tool_calls")).toArray()) {
            const QString id = entry.toObject().value(QStringLiteral("id")).toString();
            // The message position is stored with the id because dropRounds looks calls up by that
            // pair.
            if (roleIs(message, "assistant") && callIds.contains(id))
                calls.insert({i, id});
        }
    }
    dropRounds(messages, results, calls);
}

// Lists the calls in message order. A write whose arguments do not parse, or hold no body keys, is
// left out.
QStringList ContextManager::writeCallIdsWithBody(const QJsonObject &assistantMessage)
{
    QStringList ids;
    for (const QJsonValue &entry : assistantMessage.value(QStringLiteral("tool_calls")).toArray()) {
        const QJsonObject function = entry.toObject().value(QStringLiteral("function")).toObject();
        QJsonObject arguments;
        if (isFileWriteTool(function.value(QStringLiteral("name")).toString())
            && AgentV2Util::parseJsonObject(function.value(QStringLiteral("arguments")).toString(), &arguments)
            && hasBodyKeys(arguments))
            ids << entry.toObject().value(QStringLiteral("id")).toString();
    }
    return ids;
}

} // namespace AgentV2
