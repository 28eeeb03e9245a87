#include "LlmStreamState.h"

#include <QJsonDocument>

#include <cmath>

void LlmStreamState::consumeSseLines(QByteArray &buffer, bool atEnd, QString &contentDelta, QString &reasoningDelta)
{
    int start = 0;
    for (int end = buffer.indexOf('\n'); end >= 0; end = buffer.indexOf('\n', start)) {
        consumeLine(buffer.mid(start, end - start), contentDelta, reasoningDelta);
        start = end + 1;
    }
    buffer.remove(0, start);
    // A server may close the stream without the final line feed.
    if (atEnd && !buffer.isEmpty()) {
        consumeLine(buffer, contentDelta, reasoningDelta);
        buffer.clear();
    }
}

void LlmStreamState::consumeLine(const QByteArray &raw, QString &contentDelta, QString &reasoningDelta)
{
    const QByteArray line = raw.endsWith('\r') ? raw.left(raw.size() - 1) : raw;
    const QString text = QString::fromUtf8(line).trimmed();
    if (!text.startsWith(QLatin1String("data:")))
        return;
    const QString payload = text.mid(5).trimmed();
    if (payload == QLatin1String("[DONE]"))
        return;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(payload.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return;
    const QJsonObject chunk = doc.object();
    const QJsonObject chunkUsage = chunk.value(QStringLiteral("usage")).toObject();
    if (!chunkUsage.isEmpty())
        usage = chunkUsage;
    const QJsonArray choices = chunk.value(QStringLiteral("choices")).toArray();
    if (!choices.isEmpty() && choices.first().isObject())
        applyDelta(choices.first().toObject().value(QStringLiteral("delta")).toObject(), contentDelta, reasoningDelta);
}

void LlmStreamState::applyDelta(const QJsonObject &delta, QString &contentDelta, QString &reasoningDelta)
{
    const QString text = delta.value(QStringLiteral("content")).toString();
    content += text;
    contentDelta += text;
    const QString reasoning = delta.value(QStringLiteral("reasoning_content")).toString();
    reasoningContent += reasoning;
    reasoningDelta += reasoning;
    for (const QJsonValue &call : delta.value(QStringLiteral("tool_calls")).toArray()) {
        if (call.isObject())
            mergeToolCallDelta(call.toObject());
    }
}

void LlmStreamState::mergeToolCallDelta(const QJsonObject &delta)
{
    int index = 0;
    if (delta.contains(QStringLiteral("index"))) {
        const double value = delta.value(QStringLiteral("index")).toDouble(-1.0);
        index = value == std::floor(value) ? int(value) : -1;
    }
    if (index < 0)
        return;
    ToolCallAccumulator &call = toolCalls[index];
    const QString id = delta.value(QStringLiteral("id")).toString().trimmed();
    if (!id.isEmpty())
        call.id = id;
    const QJsonObject function = delta.value(QStringLiteral("function")).toObject();
    const QString name = function.value(QStringLiteral("name")).toString();
    if (!name.isEmpty())
        call.name = name;
    if (function.contains(QStringLiteral("arguments")))
        call.arguments += function.value(QStringLiteral("arguments")).toString();
}

QJsonArray LlmStreamState::toolCallsArray() const
{
    QJsonArray calls;
    for (const ToolCallAccumulator &call : toolCalls) {
        if (call.name.trimmed().isEmpty())
            continue;
        const int n = calls.size();
        calls.append(QJsonObject{
            {QStringLiteral("id"), call.id.isEmpty() ? QStringLiteral("stream_call_%1").arg(n) : call.id},
            {QStringLiteral("type"), QStringLiteral("function")},
            {QStringLiteral("index"), n},
            {QStringLiteral("function"),
             QJsonObject{{QStringLiteral("name"), call.name},
                         {QStringLiteral("arguments"), call.arguments.isEmpty() ? QStringLiteral("{}") : call.arguments}}}});
    }
    return calls;
}

QJsonObject LlmStreamState::completion() const
{
    QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), content}};
    if (!reasoningContent.isEmpty())
        message.insert(QStringLiteral("reasoning_content"), reasoningContent);
    const QJsonArray calls = toolCallsArray();
    if (!calls.isEmpty())
        message.insert(QStringLiteral("tool_calls"), calls);
    QJsonObject reply{{QStringLiteral("choices"),
                       QJsonArray{QJsonObject{{QStringLiteral("index"), 0},
                                              {QStringLiteral("message"), message},
                                              {QStringLiteral("finish_reason"),
                                               calls.isEmpty() ? QStringLiteral("stop") : QStringLiteral("tool_calls")}}}}};
    if (!usage.isEmpty())
        reply.insert(QStringLiteral("usage"), usage);
    return reply;
}
