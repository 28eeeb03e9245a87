#include "LlmStreamState.h"

#include <QJsonDocument>

#include <cmath>

namespace {

constexpr int previewLength = 120;

QString preview(const QString &text)
{
    return text.size() > previewLength ? text.left(previewLength) + QStringLiteral("…") : text;
}

} // namespace

void LlmStreamState::consumeSseLines(QByteArray &buffer, bool atEnd, QString &contentDelta, QString &reasoningDelta)
{
    int start = 0;
    for (int end = buffer.indexOf('\n'); end >= 0 && fault == NoFault; end = buffer.indexOf('\n', start)) {
        if (end - start > maxLineBytes) {
            setFault(LineTooLong, QString::number(end - start));
            break;
        }
        consumeLine(buffer.mid(start, end - start), false, contentDelta, reasoningDelta);
        start = end + 1;
    }
    if (fault == NoFault && buffer.size() - start > maxLineBytes)
        setFault(LineTooLong, QString::number(buffer.size() - start));
    if (fault != NoFault) {
        buffer.clear();
        return;
    }
    buffer.remove(0, start);
    // A server may close the stream without the final line feed.
    if (atEnd && !buffer.isEmpty()) {
        consumeLine(buffer, true, contentDelta, reasoningDelta);
        buffer.clear();
    }
}

void LlmStreamState::consumeLine(const QByteArray &raw, bool unterminated, QString &contentDelta,
                                 QString &reasoningDelta)
{
    const QByteArray line = raw.endsWith('\r') ? raw.left(raw.size() - 1) : raw;
    const QString text = QString::fromUtf8(line).trimmed();
    if (!text.startsWith(QLatin1String("data:")))
        return;
    const QString payload = text.mid(5).trimmed();
    if (payload.isEmpty())
        return;
    if (payload == QLatin1String("[DONE]")) {
        doneSeen = true;
        return;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(payload.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        // Half an event at the very end is a cut, not a malformed event.
        if (unterminated)
            lastEventCut = true;
        else
            setFault(MalformedEvent, preview(payload));
        return;
    }
    const QJsonObject chunk = doc.object();
    const QJsonArray choices = chunk.value(QStringLiteral("choices")).toArray();
    const QJsonValue serverError = chunk.value(QStringLiteral("error"));
    if (choices.isEmpty() && (serverError.isObject() || (serverError.isString() && !serverError.toString().trimmed().isEmpty()))) {
        errorEvent = chunk;
        setFault(ErrorEvent, preview(payload));
        return;
    }
    const QJsonObject chunkUsage = chunk.value(QStringLiteral("usage")).toObject();
    if (!chunkUsage.isEmpty())
        usage = chunkUsage;
    if (choices.isEmpty() || !choices.first().isObject())
        return;
    const QJsonObject choice = choices.first().toObject();
    const QString finish = choice.value(QStringLiteral("finish_reason")).toString().trimmed();
    if (!finish.isEmpty())
        finishReason = finish;
    applyDelta(choice.value(QStringLiteral("delta")).toObject(), contentDelta, reasoningDelta);
}

void LlmStreamState::setFault(Fault kind, const QString &detail)
{
    if (fault != NoFault)
        return;
    fault = kind;
    faultDetail = detail;
}

void LlmStreamState::countReply(qint64 chars)
{
    replyChars += chars;
    if (maxReplyChars > 0 && replyChars > maxReplyChars)
        setFault(ReplyTooLarge, QString::number(maxReplyChars));
}

void LlmStreamState::applyDelta(const QJsonObject &delta, QString &contentDelta, QString &reasoningDelta)
{
    if (fault != NoFault)
        return;
    const QString text = delta.value(QStringLiteral("content")).toString();
    const QString reasoning = delta.value(QStringLiteral("reasoning_content")).toString();
    // What would pass the bound is not taken in.
    countReply(text.size() + reasoning.size());
    if (fault != NoFault)
        return;
    content += text;
    contentDelta += text;
    reasoningContent += reasoning;
    reasoningDelta += reasoning;
    if (!text.isEmpty())
        lastToolIndex = -1;
    for (const QJsonValue &call : delta.value(QStringLiteral("tool_calls")).toArray()) {
        if (call.isObject())
            mergeToolCallDelta(call.toObject());
        if (fault != NoFault)
            return;
    }
}

void LlmStreamState::mergeToolCallDelta(const QJsonObject &delta)
{
    int index = 0;
    if (delta.contains(QStringLiteral("index"))) {
        const double value = delta.value(QStringLiteral("index")).toDouble(-1.0);
        if (!(value == std::floor(value)) || value < 0)
            return;
        if (value >= maxToolCallsPerReply) {
            setFault(MalformedEvent, QStringLiteral("tool call index %1").arg(value));
            return;
        }
        index = int(value);
    }
    const QString id = delta.value(QStringLiteral("id")).toString().trimmed();
    const QJsonObject function = delta.value(QStringLiteral("function")).toObject();
    const QString name = function.value(QStringLiteral("name")).toString();
    const QString arguments = function.value(QStringLiteral("arguments")).toString();
    countReply(id.size() + name.size() + arguments.size());
    if (fault != NoFault)
        return;
    ToolCallAccumulator &call = toolCalls[index];
    lastToolIndex = index;
    if (!id.isEmpty())
        call.id = id;
    if (!name.isEmpty())
        call.name = name;
    if (function.contains(QStringLiteral("arguments")))
        call.arguments += arguments;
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
