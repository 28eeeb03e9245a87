/*
 * Turns a stored message into the form sent to the model. User messages get content built from
 * their text and extras and lose the session's own members; assistant messages get their tool
 * calls rebuilt and their reasoning kept, blanked or removed; other roles pass through unchanged.
 * Two process-wide settings steer this, so configureForModel and setMainWiringStep have to run
 * before a round's messages are rehydrated.
 */
#include <agent/context/ContextManager.h>
#include <agent/context/ContextText.h>

#include <agent/llm/LlmModels.h>

#include <QCoreApplication>
#include <QRegularExpression>

namespace AgentV2 {

namespace {

using namespace ContextText;

// Shared by every chat: the last configureForModel and setMainWiringStep win.
int g_reasoningReplayMode = 1;
// Handed to buildUserContent as its compact argument; when that builds nothing, it makes
// rehydrateMessage stub the file text already inside the content.
bool g_compactAttachments = false;

// Stripped from user messages before sending. rehydrateMessage reads extras from the stored
// message, so removing them from its copy loses nothing.
const char *const kUserBookkeepingKeys[] = {"project_backup", "user_backup_id", "user_turn", "user_plain",
                                            "frame_paths",    "extras",         "ide_context"};

// Accepts name and arguments either nested under "function" or flat on the entry, and drops
// entries that are not objects or have a blank name. Numbering follows the kept calls: if the
// second of three has no name, the third gets index 1 and, without an id of its own,
// "rehydrated_call_1".
QJsonArray rebuiltToolCalls(const QJsonArray &calls)
{
    QJsonArray rebuilt;
    for (const QJsonValue &value : calls) {
        if (!value.isObject())
            continue;
        const QJsonObject entry = value.toObject();
        const QJsonObject function = entry.value(QStringLiteral("function")).toObject();
        const QJsonObject &source = function.isEmpty() ? entry : function;
        const QString name = source.value(QStringLiteral("name")).toString();
        QString arguments = source.value(QStringLiteral("arguments")).toString();
        if (name.trimmed().isEmpty())
            continue;
        // Blank arguments become an empty object so that the string still parses as JSON.
        if (arguments.trimmed().isEmpty())
            arguments = QStringLiteral("{}");
        const int index = rebuilt.size();
        QString id = entry.value(QStringLiteral("id")).toString().trimmed();
        if (id.isEmpty())
            id = QStringLiteral("rehydrated_call_%1").arg(index);
        rebuilt.append(QJsonObject{{QStringLiteral("id"), id},
                                   {QStringLiteral("type"), QStringLiteral("function")},
                                   {QStringLiteral("index"), index},
                                   {QStringLiteral("function"),
                                    QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("arguments"), arguments}}}});
    }
    return rebuilt;
}

void applyReasoningReplay(QJsonObject &message)
{
    const QString key = QStringLiteral("reasoning_content");
    if (g_reasoningReplayMode == 0) {
        // Existing reasoning stays as it is; absent reasoning is added as an empty string, so the
        // member is present on each tool-call message in this mode.
        if (!message.contains(key))
            message.insert(key, QString());
    } else if (g_reasoningReplayMode == 1) {
        message.insert(key, QString());
    } else {
        message.remove(key);
    }
}

} // namespace

int ContextManager::reasoningReplayMode()
{
    return g_reasoningReplayMode;
}

void ContextManager::setMainWiringStep(bool on)
{
    g_compactAttachments = on;
}

bool ContextManager::configureForModel(const QString &endpoint, const QString &model)
{
    const QString url = endpoint.trimmed();
    const QString id = model.trimmed();
    // isThinkingModel and isQwenServiceOrPlatformUrl are the replay and hosted-endpoint tests of the transport.
    const bool replay = isDeepSeekFamilyModel(id) || isThinkingModel(url, id) || isQwenServiceOrPlatformUrl(url)
                        || isQwenModel(id);
    g_reasoningReplayMode = replay ? 0 : 2;
    return replay;
}

QJsonObject ContextManager::withoutReasoning(const QJsonObject &message)
{
    QJsonObject copy = message;
    copy.remove(QStringLiteral("reasoning_content"));
    return copy;
}

QJsonObject ContextManager::rehydrateMessage(const QJsonObject &stored)
{
    QJsonObject message = stored;
    const QString role = roleOf(stored);
    if (role == QLatin1String("user")) {
        const QJsonValue content = stored.value(QStringLiteral("content"));
        const QJsonValue built = buildUserContent(content.toString(), stored.value(QStringLiteral("extras")).toObject(),
                                                  g_compactAttachments);
        // Without attachments the stored content stays in place, and only compact mode touches it,
        // by stubbing the file bodies it holds.
        if (!built.isNull() && !built.isUndefined())
            message.insert(QStringLiteral("content"), built);
        else if (g_compactAttachments)
            message.insert(QStringLiteral("content"), stubInjectedContent(content));
        for (const char *key : kUserBookkeepingKeys)
            message.remove(QLatin1String(key));
        return message;
    }
    if (role != QLatin1String("assistant"))
        return message;
    const QJsonArray calls = stored.value(QStringLiteral("tool_calls")).toArray();
    // Reasoning survives only on assistant messages that still have tool calls after the rebuild;
    // without calls it is removed whatever the replay mode is.
    if (calls.isEmpty())
        return withoutReasoning(message);
    const QJsonArray rebuilt = rebuiltToolCalls(calls);
    // When each entry was dropped, the member goes too, so no empty "tool_calls" array is sent.
    if (rebuilt.isEmpty()) {
        message.remove(QStringLiteral("tool_calls"));
        return withoutReasoning(message);
    }
    message.insert(QStringLiteral("tool_calls"), rebuilt);
    applyReasoningReplay(message);
    return message;
}

// rehydrateMessage strips "frame_paths", so they are taken from the stored message again, for user
// messages with a non-empty list only.
QJsonObject ContextManager::rehydrateWithFramePaths(const QJsonObject &stored)
{
    QJsonObject message = rehydrateMessage(stored);
    const QJsonArray framePaths = stored.value(QStringLiteral("frame_paths")).toArray();
    if (roleOf(stored) == QLatin1String("user") && !framePaths.isEmpty())
        message.insert(QStringLiteral("frame_paths"), framePaths);
    return message;
}

QString ContextManager::stubInjectedText(const QString &text)
{
    // Cheap test that spares most texts the regular expression.
    if (!text.contains(QLatin1String("content:\n")) && !text.contains(QLatin1String("injected: full"))
        && !text.contains(QLatin1String("injected: preview")))
        return text;
    // The lazy match stops before the first "--- end file ---" and the lookahead leaves that line
    // in place, so each block keeps its frame. A block without the end line is not matched and
    // stays whole. The replacement says "injected: stub", which the pattern does not match, so a
    // stubbed block is not replaced again.
    static const QRegularExpression body(
        QStringLiteral("injected:\\s*(?:full|preview)\\r?\\ntruncated:\\s*(?:true|false)\\r?\\ncontent:\\r?\\n.*?(?=--- end "
                       "file ---)"),
        QRegularExpression::DotMatchesEverythingOption | QRegularExpression::UseUnicodePropertiesOption);
    QString stubbed = text;
    stubbed.replace(body, tr("injected: stub\ntruncated: true\ncontent: omitted this round — use [Plan artifacts] / "
                             "Read(file:…) if needed.\n"));
    return stubbed;
}

// Handles both shapes of content: a plain string, or an array whose "text" parts are stubbed while
// other parts, such as images, stay as they are. Any other value is returned unchanged.
QJsonValue ContextManager::stubInjectedContent(const QJsonValue &content)
{
    if (content.isString())
        return stubInjectedText(content.toString());
    if (!content.isArray())
        return content;
    QJsonArray parts = content.toArray();
    for (int i = 0; i < parts.size(); ++i) {
        QJsonObject part = parts.at(i).toObject();
        if (!parts.at(i).isObject() || part.value(QStringLiteral("type")).toString() != QLatin1String("text"))
            continue;
        part.insert(QStringLiteral("text"), stubInjectedText(part.value(QStringLiteral("text")).toString()));
        parts[i] = part;
    }
    return parts;
}

} // namespace AgentV2
