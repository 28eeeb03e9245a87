/*
 * Scans a chat history held as JSON messages to recover answered questions, the tool behind a call
 * id, the project paths written, and whether a request repeats the last message. A tool message is
 * tied to its call by id, so the tool name is found by searching back through the assistant
 * messages. Other functions judge a single tool result, or recognise and build marker texts. The
 * markers come from translated strings, so matching follows the active language.
 */
#include <agent/AgentV2Util.h>
#include <agent/plan/PlanRequestBlock.h>
#include <agent/plan/TurnInput.h>

#include <QCoreApplication>
#include <QJsonDocument>

namespace AgentV2Util {

namespace {

bool hasRole(const QJsonObject &message, const char *role)
{
    return message.value(QStringLiteral("role")).toString().trimmed().compare(QLatin1String(role),
                                                                              Qt::CaseInsensitive) == 0;
}

QString trimmedMember(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString().trimmed();
}

// A call keeps its name and arguments either itself or in its "function" object.
QString callMember(const QJsonObject &call, const char *key)
{
    // Comparing with a QByteArray compares characters, where two plain char pointers would compare
    // addresses. Arguments are returned untrimmed, other members trimmed.
    const QString own = key == QByteArray("arguments") ? call.value(QLatin1String(key)).toString()
                                                       : trimmedMember(call, key);
    if (!own.trimmed().isEmpty())
        return own;
    const QJsonObject function = call.value(QStringLiteral("function")).toObject();
    return key == QByteArray("arguments") ? function.value(QLatin1String(key)).toString()
                                          : trimmedMember(function, key);
}

// The head of a translated text: up to its first "%", else its first line feed.
QString headOf(const QString &text)
{
    // "[Plan step %1 summary]" gives "[Plan step ", and "[History summary]\n%1" gives the
    // bracketed title with its line feed.
    int end = text.indexOf(QLatin1Char('%'));
    if (end < 0)
        end = text.indexOf(QLatin1Char('\n'));
    return end < 0 ? text : text.left(end);
}

// Searches forward from the asking message. The first user message settles the answer, even if its
// content is empty; a matching tool result does so unless it is still waiting.
QString askUserAnswer(const QJsonArray &messages, int after, const QString &callId)
{
    for (int j = after + 1; j < messages.size(); ++j) {
        const QJsonObject message = messages.at(j).toObject();
        if (hasRole(message, "user"))
            return trimmedMember(message, "content");
        if (hasRole(message, "tool") && trimmedMember(message, "tool_call_id") == callId) {
            const QString content = trimmedMember(message, "content");
            // A result that is still waiting is no answer, so the scan goes on to the user message
            // that may follow.
            if (!content.contains(QLatin1String("waiting_user_input")))
                return content;
        } else if (hasRole(message, "assistant")) {
            // Once the assistant speaks again the question counts as unanswered, so later user
            // text isn't mistaken for its answer.
            break;
        }
    }
    return QString();
}

} // namespace

QString askUserTranscript(const QJsonArray &messages, int start)
{
    QStringList pairs;
    // A start outside the array gives an empty transcript.
    if (start < 0 || start >= messages.size())
        return QString();
    for (int i = start; i < messages.size(); ++i) {
        const QJsonObject message = messages.at(i).toObject();
        if (!hasRole(message, "assistant"))
            continue;
        for (const QJsonValue &value : message.value(QStringLiteral("tool_calls")).toArray()) {
            const QJsonObject call = value.toObject();
            if (!value.isObject() || callMember(call, "name").compare(QLatin1String("ask_user"), Qt::CaseInsensitive) != 0)
                continue;
            QJsonObject arguments;
            if (!parseJsonObject(callMember(call, "arguments"), &arguments))
                continue;
            const QString question = trimmedMember(arguments, "question");
            if (question.isEmpty())
                continue;
            const QString answer = askUserAnswer(messages, i, trimmedMember(call, "id"));
            // The two-argument arg() fills both places in one pass, so a "%2" inside the question
            // stays as typed. Unanswered questions are left out.
            if (!answer.isEmpty())
                pairs << QStringLiteral("Q: %1\nA: %2").arg(question, answer);
        }
    }
    return pairs.join(QStringLiteral("\n\n"));
}

// Finds the call before the given message that carries this id. The search runs backwards, so if
// an id was used twice the later call wins.
QString toolNameForCallId(const QJsonArray &messages, int index, const QString &callId)
{
    const QString id = callId.trimmed();
    if (id.isEmpty() || index <= 0)
        return QString();
    // The message at index itself is excluded, and an index past the end is cut back: with 5
    // messages and index 9 the search starts at 4.
    for (int i = qMin(index, messages.size()) - 1; i >= 0; --i) {
        const QJsonObject message = messages.at(i).toObject();
        if (!hasRole(message, "assistant"))
            continue;
        for (const QJsonValue &value : message.value(QStringLiteral("tool_calls")).toArray()) {
            const QJsonObject call = value.toObject();
            if (trimmedMember(call, "id") == id)
                return callMember(call, "name");
        }
    }
    return QString();
}

// Lists paths in the order of their first successful write. Duplicates are found by exact
// comparison, so spellings that differ in case stay separate.
QStringList collectWrittenPaths(const QJsonArray &messages)
{
    QStringList paths;
    for (int i = 0; i < messages.size(); ++i) {
        const QJsonObject message = messages.at(i).toObject();
        if (!hasRole(message, "tool")
            || !isProjectWriteTool(toolNameForCallId(messages, i, message.value(QStringLiteral("tool_call_id")).toString())))
            continue;
        QJsonObject result;
        if (!parseJsonObject(trimmedMember(message, "content"), &result) || !result.value(QStringLiteral("ok")).toBool())
            continue;
        QStringList candidates;
        for (const QJsonValue &written : result.value(QStringLiteral("written_paths")).toArray())
            candidates << written.toString();
        // The single "path" is a fallback for results that list no written paths.
        if (candidates.isEmpty())
            candidates << result.value(QStringLiteral("path")).toString();
        for (const QString &candidate : qAsConst(candidates)) {
            const QString path = candidate.trimmed();
            if (path.isEmpty() || paths.contains(path))
                continue;
            // A write to a hardware configuration path counts only if its result shows that the
            // configuration changed.
            if (!isHardwareConfigPath(path) || hardwareWriteChangesConfig(result))
                paths << path;
        }
    }
    return paths;
}

bool isRepeatedUserRequest(const QJsonArray &messages, const TurnInput &request)
{
    if (messages.isEmpty())
        return false;
    const QJsonObject last = messages.last().toObject();
    if (last.value(QStringLiteral("role")).toString().compare(QLatin1String("user"), Qt::CaseInsensitive) != 0)
        return false;
    const QString backupId = trimmedMember(request.extras, "user_backup_id");
    // A matching backup id settles it at once, even if the text differs. Without a match the
    // trimmed texts decide.
    if (!backupId.isEmpty()
        && trimmedMember(last.value(QStringLiteral("extras")).toObject(), "user_backup_id") == backupId)
        return true;
    return trimmedMember(last, "content") == request.text.trimmed();
}

// Accepts a result on "ok", "success" or a status of either word; text that isn't a JSON object
// counts as failed.
bool toolResultSucceeded(const QString &resultText)
{
    QJsonObject result;
    if (!parseJsonObject(resultText, &result))
        return false;
    if (result.value(QStringLiteral("ok")).toBool() || result.value(QStringLiteral("success")).toBool())
        return true;
    const QString status = result.value(QStringLiteral("status")).toString();
    return status.compare(QLatin1String("ok"), Qt::CaseInsensitive) == 0
           || status.compare(QLatin1String("success"), Qt::CaseInsensitive) == 0;
}

bool isSummaryMessageText(const QString &text)
{
    // The context and source text form the lookup key for the translation. If they differ from the
    // translated entry, translate() returns the English text and the match fails in other
    // languages.
    const QString progress = QCoreApplication::translate("PlanOrchestrator", "[Progress — authoritative]");
    const QString stepHead = headOf(QCoreApplication::translate("ContextManager", "[Plan step %1 summary]\n%2\n\n"));
    const QString historyHead = headOf(QCoreApplication::translate("ContextManager", "[History summary]\n%1"));
    // A translation must keep some text before its first placeholder, because an empty head would
    // match every text. The history head has to open the text, while the other two may stand
    // anywhere in it.
    return text.contains(progress) || text.contains(stepHead) || text.startsWith(historyHead);
}

QString attachedFilesHeader()
{
    return QCoreApplication::translate(
        "ContextManager", "\n\n[Attached files — read-only reference; text file: paths may be read with Read(offset/limit); "
                          "images are already in this message — do not Read image paths]\n");
}

QString attachedFilesMarker()
{
    const QString header = attachedFilesHeader();
    const int open = header.indexOf(QLatin1Char('['));
    if (open < 0)
        return QStringLiteral("[Attached files");
    // In the English header the bracket is at 2 and the dash at 17, which gives the 15 characters
    // "[Attached files". A translation without the dash yields 16 characters from the bracket.
    const int dash = header.indexOf(QStringLiteral(" — "), open);
    return dash < 0 ? header.mid(open, 16) : header.mid(open, dash - open);
}

QString planUserRequestMarker()
{
    return PlanRequestBlock::title();
}

} // namespace AgentV2Util
