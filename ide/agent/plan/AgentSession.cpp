/*
 * Keeps a conversation as JSON messages in the order they were added, next to a separate trace of
 * tool calls. The append methods add at the end, while setToolResult and attachToLatestUserMessage
 * search backwards and rewrite one message in place. Replaced results and plan steps are
 * remembered as indices into that message array, so anything that inserts or removes earlier
 * messages through messagesRef shifts what they point to.
 */
#include "AgentSession.h"

#include <agent/attachments/refs/AttachmentRefs.h>

#include <QUuid>

namespace AgentV2 {

namespace {

// A value that is not an object has no role. Case and surrounding blanks are ignored, so " User "
// matches "user".
bool hasRole(const QJsonValue &message, QLatin1String role)
{
    return message.isObject()
           && message.toObject().value(QLatin1String("role")).toString().trimmed().compare(role, Qt::CaseInsensitive) == 0;
}

} // namespace

AgentSession::AgentSession(QObject *parent)
    : QObject(parent)
    , m_id(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

void AgentSession::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    // Stored before the signal, so a directly connected slot that calls isBusy sees the new state.
    m_busy = busy;
    emit busyChanged(busy);
}

void AgentSession::appendUser(const TurnInput &input)
{
    QJsonObject message{{QLatin1String("role"), QLatin1String("user")}, {QLatin1String("content"), input.text}};
    if (!input.extras.isEmpty())
        message.insert(QLatin1String("extras"), input.extras);
    m_messages.append(message);
}

void AgentSession::appendAssistant(const QString &content, const QString &reasoning)
{
    QJsonObject message{{QLatin1String("role"), QLatin1String("assistant")}, {QLatin1String("content"), content}};
    if (!reasoning.trimmed().isEmpty())
        message.insert(QLatin1String("reasoning_content"), reasoning);
    m_messages.append(message);
}

// Unlike appendAssistant, this writes reasoning_content even when it is blank.
void AgentSession::appendAssistantToolCalls(const QString &content, const QJsonArray &toolCalls, const QString &reasoning)
{
    m_messages.append(QJsonObject{{QLatin1String("role"), QLatin1String("assistant")},
                                  {QLatin1String("content"), content},
                                  {QLatin1String("reasoning_content"), reasoning},
                                  {QLatin1String("tool_calls"), toolCalls}});
}

void AgentSession::appendSystem(const QString &content)
{
    m_messages.append(QJsonObject{{QLatin1String("role"), QLatin1String("system")}, {QLatin1String("content"), content}});
}

void AgentSession::appendTool(const QString &toolCallId, const QString &content)
{
    m_messages.append(QJsonObject{{QLatin1String("role"), QLatin1String("tool")},
                                  {QLatin1String("tool_call_id"), toolCallId},
                                  {QLatin1String("content"), content}});
}

bool AgentSession::setToolResult(const QString &toolCallId, const QString &content)
{
    const QString id = toolCallId.trimmed();
    // A blank id starts the loop at -1, which skips the search and goes straight to the append
    // below.
    for (int i = id.isEmpty() ? -1 : m_messages.size() - 1; i >= 0; --i) {
        if (!hasRole(m_messages.at(i), QLatin1String("tool")))
            continue;
        QJsonObject message = m_messages.at(i).toObject();
        if (message.value(QLatin1String("tool_call_id")).toString().trimmed() != id)
            continue;
        message.insert(QLatin1String("content"), content);
        // The object read from the array is a copy, so the change counts only once it is put back.
        m_messages.replace(i, message);
        // A result replaced twice is listed once, at the place of its first replacement.
        if (!m_replacedToolResults.contains(i))
            m_replacedToolResults.append(i);
        return true;
    }
    appendTool(toolCallId, content);
    return false;
}

void AgentSession::appendToolTrace(const ToolCall &call, const QString &result, bool ok)
{
    m_toolTrace.append(QJsonObject{{QLatin1String("tool_call_id"), call.id},
                                   {QLatin1String("name"), call.name},
                                   {QLatin1String("arguments"), call.arguments},
                                   {QLatin1String("result"), result},
                                   {QLatin1String("ok"), ok}});
}

void AgentSession::attachToLatestUserMessage(const QJsonArray &entries)
{
    if (entries.isEmpty())
        return;
    // The first user message met from the end is kept as the fallback while the search goes on for
    // one with attachments. With user messages at 2 (has attached_files) and 5 (has none), target
    // becomes 5 and then 2.
    int target = -1;
    for (int i = m_messages.size() - 1; i >= 0; --i) {
        if (!hasRole(m_messages.at(i), QLatin1String("user")))
            continue;
        const QJsonObject extras = m_messages.at(i).toObject().value(QLatin1String("extras")).toObject();
        if (extras.contains(QLatin1String("attached_folders")) || extras.contains(QLatin1String("attached_files"))) {
            target = i;
            break;
        }
        if (target < 0)
            target = i;
    }
    if (target < 0)
        return;
    QJsonObject message = m_messages.at(target).toObject();
    QJsonObject extras = message.value(QLatin1String("extras")).toObject();
    mergeAttachedFiles(&extras, entries);
    message.insert(QLatin1String("extras"), extras);
    m_messages.replace(target, message);
}

void AgentSession::beginPlanStep(int messageIndex, const QString &note)
{
    // The first step has no predecessor to close, so its note is dropped. Starts at 0 and 6 leave
    // two starts and one note.
    if (!m_planStepStarts.isEmpty())
        m_planStepNotes.append(note);
    m_planStepStarts.append(messageIndex);
    // Sub-step marks belong to the plan step that just ended.
    m_subStepStarts.clear();
    m_subStepNotes.clear();
}

void AgentSession::beginSubStep(int messageIndex, const QString &note)
{
    // Added without a condition, so sub-step notes and starts stay equal in number, unlike the
    // plan-step lists.
    m_subStepNotes.append(note);
    m_subStepStarts.append(messageIndex);
}

void AgentSession::clearStepMarks()
{
    m_planStepStarts.clear();
    m_planStepNotes.clear();
    m_subStepStarts.clear();
    m_subStepNotes.clear();
}

} // namespace AgentV2
