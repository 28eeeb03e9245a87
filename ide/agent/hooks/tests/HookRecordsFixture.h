#pragma once

#include <agent/hooks/HookRecords.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Tool-call records as the agent loop keeps them, written by hand.
namespace HookRecords {

inline QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

inline QString pathArgs(const QString &path)
{
    return json({{"path", path}});
}

inline QJsonObject record(const QString &name, const QString &arguments, bool ok = true, const QString &result = QString())
{
    return {{"tool_call_id", "c"}, {"name", name}, {"arguments", arguments}, {"ok", ok},
            {"result", result.isEmpty() ? json({{"ok", ok}}) : result}};
}

inline QJsonObject write(const QString &path, bool ok = true)
{
    return record("Write", pathArgs(path), ok);
}

// A call approved earlier in the same batch, not yet run.
inline QJsonObject pending(const QString &name, const QString &arguments)
{
    return {{"name", name}, {"ok", true}, {"arguments", arguments}, {"_batch_pending", true}};
}

inline QJsonObject errorOf(const QString &resultText)
{
    return QJsonDocument::fromJson(resultText.toUtf8()).object();
}

// A chat-completions reply of the scripted server whose message has this content.
inline QJsonObject modelAnswer(const QString &content)
{
    const QJsonObject message{{"message", QJsonObject{{"content", content}}}};
    return {{"body", json({{"choices", QJsonArray{message}}})}};
}

} // namespace HookRecords
