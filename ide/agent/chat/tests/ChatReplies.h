#pragma once

#include <agent/llm/tests/ScriptedHttpServer.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

// A streamed answer of these text pieces, one every delayMs, with its usage and [DONE].
inline QJsonObject streamed(const QStringList &deltas, int delayMs)
{
    QJsonArray chunks;
    for (const QString &delta : deltas)
        chunks.append(sseEvent(sseDelta({{"content", delta}})));
    chunks.append(sseEvent({{"choices", QJsonArray()},
                            {"usage", QJsonObject{{"prompt_tokens", 900}, {"completion_tokens", 12}}}}));
    chunks.append("data: [DONE]\n\n");
    return {{"chunks", chunks}, {"chunk_delay_ms", delayMs}};
}

// A streamed answer that calls one tool with these arguments.
inline QJsonObject toolCallReply(const QString &name, const QJsonObject &arguments, const QString &id)
{
    const QJsonObject call{{"index", 0},
                           {"id", id},
                           {"type", "function"},
                           {"function", QJsonObject{{"name", name},
                                                    {"arguments", QString::fromUtf8(QJsonDocument(arguments).toJson(
                                                                      QJsonDocument::Compact))}}}};
    return {{"chunks", QJsonArray{sseEvent(sseDelta({{"tool_calls", QJsonArray{call}}})), "data: [DONE]\n\n"}}};
}
