/*
 * Turns the bytes of a server-sent event stream of chat-completion chunks into one growing reply,
 * and on request into a single completion object. consumeSseLines cuts lines from the caller's
 * buffer, consumeLine parses them, and consumeChunk and applyDelta add the result both to the
 * members and to the caller's delta strings. The buffer carries an unfinished line from one call
 * to the next, and atEnd marks the end of the stream. The first fault is kept and ends the
 * reading, and nothing here clears it.
 */
#include "LlmStreamState.h"

#include <QJsonDocument>

#include <cmath>
#include <cstring>

namespace {

constexpr int previewLength = 120;

// Keeps fault details short: a text of 120 UTF-16 units passes unchanged, one of 121 becomes its
// first 120 and an ellipsis.
QString preview(const QString &text)
{
    return text.size() > previewLength ? text.left(previewLength) + QStringLiteral("…") : text;
}

bool isAsciiSpace(char c)
{
    // The range covers tab, line feed, vertical tab, form feed and carriage return, the same ASCII
    // characters QString::trimmed strips. With another set the byte reading and the text reading
    // could disagree about the same line.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

// Most lines are ASCII around a payload of JSON: read from the bytes as they are, which gives what the text
// reading below gives. Anything else (a character past ASCII at either end of the line or of its payload, a
// payload that does not parse, the end mark) is left to that reading.
LlmStreamState::PlainLine LlmStreamState::plainDataLine(const QByteArray &line, QJsonObject *chunk, QByteArray *payload)
{
    const char *const data = line.constData();
    int begin = 0;
    int end = line.size();
    while (begin < end && isAsciiSpace(data[begin]))
        ++begin;
    while (end > begin && isAsciiSpace(data[end - 1]))
        --end;
    if (begin == end)
        return PlainLine::NotData;
    // QString::trimmed also strips Unicode spaces such as U+00A0, whose UTF-8 bytes are all 0x80
    // or more, so bytes alone can't tell where such a line really begins or ends.
    if (uchar(data[begin]) >= 0x80 || uchar(data[end - 1]) >= 0x80)
        return PlainLine::Other;
    // The length is tested first so that memcmp stays inside the line.
    if (end - begin < 5 || std::memcmp(data + begin, "data:", 5) != 0)
        return PlainLine::NotData;
    begin += 5;
    while (begin < end && isAsciiSpace(data[begin]))
        ++begin;
    if (begin == end || data[begin] != '{')
        return PlainLine::Other;
    // The payload is a view into the line's bytes, not a copy, so it is valid only while they
    // live. consumeChunk needs it just for the text of a fault.
    QJsonParseError error;
    *payload = QByteArray::fromRawData(data + begin, end - begin);
    const QJsonDocument doc = QJsonDocument::fromJson(*payload, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return PlainLine::Other;
    *chunk = doc.object();
    return PlainLine::Chunk;
}

// Both delta strings are appended to, not reset, so they gather what all the lines of this call
// brought. Text taken in before a fault stays in them.
void LlmStreamState::consumeSseLines(QByteArray &buffer, bool atEnd, QString &contentDelta, QString &reasoningDelta)
{
    int start = 0;
    for (int end = buffer.indexOf('\n'); end >= 0 && fault == NoFault; end = buffer.indexOf('\n', start)) {
        if (end - start > maxLineBytes) {
            setFault(LineTooLong, QString::number(end - start));
            break;
        }
        // Read in place: the buffer is not changed before the line is done.
        consumeLine(QByteArray::fromRawData(buffer.constData() + start, end - start), false, contentDelta, reasoningDelta);
        // With "data: {}" and a line feed followed by "data: {", the first line ends at 8, start
        // becomes 9, and the 7 bytes left wait for the next call.
        start = end + 1;
    }
    // The unfinished tail is bounded too; otherwise a server that sends no line feed could make
    // the buffer grow without end. A length of exactly maxLineBytes still passes.
    if (fault == NoFault && buffer.size() - start > maxLineBytes)
        setFault(LineTooLong, QString::number(buffer.size() - start));
    if (fault != NoFault) {
        buffer.clear();
        return;
    }
    // The lines read are removed in one step after the loop, which moves the tail once instead of
    // once per line.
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
    // Lines may end in CR LF; the line feed is already cut off by the caller.
    const QByteArray line = raw.endsWith('\r') ? raw.left(raw.size() - 1) : raw;
    QJsonObject chunk;
    QByteArray payloadBytes;
    switch (plainDataLine(line, &chunk, &payloadBytes)) {
    case PlainLine::NotData: return;
    case PlainLine::Chunk: consumeChunk(chunk, payloadBytes, contentDelta, reasoningDelta); return;
    case PlainLine::Other: break;
    }
    const QString text = QString::fromUtf8(line).trimmed();
    if (!text.startsWith(QLatin1String("data:")))
        return;
    const QString payload = text.mid(5).trimmed();
    if (payload.isEmpty())
        return;
    if (payload == QLatin1String("[DONE]")) {
        // This is a mark, not a stop: lines that follow it are still read.
        doneSeen = true;
        return;
    }
    QJsonParseError error;
    payloadBytes = payload.toUtf8();
    const QJsonDocument doc = QJsonDocument::fromJson(payloadBytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        // Half an event at the very end is a cut, not a malformed event.
        if (unterminated)
            lastEventCut = true;
        else
            setFault(MalformedEvent, preview(payload));
        return;
    }
    consumeChunk(doc.object(), payloadBytes, contentDelta, reasoningDelta);
}

void LlmStreamState::consumeChunk(const QJsonObject &chunk, const QByteArray &payload, QString &contentDelta,
                                  QString &reasoningDelta)
{
    const QJsonArray choices = chunk.value(QStringLiteral("choices")).toArray();
    const QJsonValue serverError = chunk.value(QStringLiteral("error"));
    // An error counts as a fault only when no choices came with it. A null or a blank string in
    // that field is passed over.
    if (choices.isEmpty() && (serverError.isObject() || (serverError.isString() && !serverError.toString().trimmed().isEmpty()))) {
        errorEvent = chunk;
        setFault(ErrorEvent, preview(QString::fromUtf8(payload)));
        return;
    }
    // Read before the check on choices, because a chunk may carry usage with an empty choices
    // list. A later non-empty usage replaces the earlier one whole.
    const QJsonObject chunkUsage = chunk.value(QStringLiteral("usage")).toObject();
    if (!chunkUsage.isEmpty())
        usage = chunkUsage;
    if (choices.isEmpty() || !choices.first().isObject())
        return;
    const QJsonObject choice = choices.first().toObject();
    // A null or missing reason reads as an empty string and leaves an earlier one in place.
    const QString finish = choice.value(QStringLiteral("finish_reason")).toString().trimmed();
    if (!finish.isEmpty())
        finishReason = finish;
    applyDelta(choice.value(QStringLiteral("delta")).toObject(), contentDelta, reasoningDelta);
}

void LlmStreamState::setFault(Fault kind, const QString &detail)
{
    // The first fault wins, so a follow-up can't hide the cause.
    if (fault != NoFault)
        return;
    fault = kind;
    faultDetail = detail;
}

// Must run before the text is stored, with the fault checked after it. With a bound of 100 and 95
// counted, a piece of 5 is taken, while one of 6 sets the fault and is dropped. A bound of zero or
// less means no limit.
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
    // Plain content ends the run of the current tool call; reasoning text does not.
    if (!text.isEmpty())
        lastToolIndex = -1;
    for (const QJsonValue &call : delta.value(QStringLiteral("tool_calls")).toArray()) {
        if (call.isObject())
            mergeToolCallDelta(call.toObject());
        if (fault != NoFault)
            return;
    }
}

// Merges one fragment into the slot its index names; a fragment without an index goes to slot 0.
void LlmStreamState::mergeToolCallDelta(const QJsonObject &delta)
{
    int index = 0;
    if (delta.contains(QStringLiteral("index"))) {
        // Anything but a number reads as -1 and is ignored, as is a fraction such as 1.5.
        const double value = delta.value(QStringLiteral("index")).toDouble(-1.0);
        if (!(value == std::floor(value)) || value < 0)
            return;
        // Compared as a double, before the cast, since a huge value would not fit an int.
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
    // Counted before the slot is touched, so a fragment past the bound leaves no trace in
    // toolCalls.
    countReply(id.size() + name.size() + arguments.size());
    if (fault != NoFault)
        return;
    ToolCallAccumulator &call = toolCalls[index];
    lastToolIndex = index;
    // Id and name replace what was there, while arguments are joined: the pieces {"a" and :1} give
    // {"a":1}.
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
        // Calls are renumbered without gaps after nameless ones are skipped: if slot 0 has no name
        // and slot 1 has one but no id, the latter becomes index 0 with the id stream_call_0.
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

// Builds the reply from whatever has been gathered so far. It looks at neither fault, doneSeen nor
// finishReason, so a cut stream gives an object of the same shape, and its finish_reason depends
// only on whether there are tool calls.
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
