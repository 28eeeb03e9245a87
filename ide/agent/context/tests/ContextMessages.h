/*
 * Builds chat messages from plain JSON objects for the context tests. The helpers nest: arguments
 * go into a call, calls into an assistant message, and a round is that message followed by the
 * tool message with the same id.
 */
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Chat messages of the wire form, as the session stores them.
namespace ContextMessages {

inline QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

inline QJsonObject toolCall(const QString &id, const QString &name, const QJsonObject &arguments)
{
    // The arguments travel as a JSON string inside the call, so a reader has to parse them a
    // second time.
    return {{"id", id}, {"type", "function"},
            {"function", QJsonObject{{"name", name}, {"arguments", compact(arguments)}}}};
}

inline QJsonObject assistant(const QJsonArray &calls, const QString &text = QString())
{
    return {{"role", "assistant"}, {"content", text}, {"tool_calls", calls}};
}

inline QJsonObject toolResult(const QString &id, const QString &content)
{
    return {{"role", "tool"}, {"tool_call_id", id}, {"content", content}};
}

inline QJsonObject toolResult(const QString &id, const QJsonObject &content)
{
    return toolResult(id, compact(content));
}

// One assistant message with one call and its result.
inline void appendRound(QJsonArray &messages, const QString &id, const QString &name, const QJsonObject &arguments,
                        const QJsonObject &result)
{
    messages.append(assistant({toolCall(id, name, arguments)}));
    messages.append(toolResult(id, result));
}

// An index out of range gives an empty string, as QJsonArray::at then returns an undefined value.
inline QString contentOf(const QJsonArray &messages, int index)
{
    return messages.at(index).toObject().value("content").toString();
}

} // namespace ContextMessages
