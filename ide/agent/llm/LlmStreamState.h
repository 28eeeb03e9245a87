#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>

// One tool call as its stream fragments arrive.
struct ToolCallAccumulator
{
    QString id;
    QString name;
    QString arguments;
};

// What a server-sent-event stream of chat-completion chunks has delivered so
// far; only the first choice is read. A stream that breaks (a malformed event,
// an error event, a line or a reply past its bound) records its fault and
// reads nothing more.
struct LlmStreamState
{
    enum Fault {
        NoFault,
        MalformedEvent,  // a data line that is not a JSON object, or a tool call index out of range
        ErrorEvent,      // the server sent an error object instead of a chunk
        LineTooLong,     // one line grew past maxLineBytes
        ReplyTooLarge,   // the reply grew past maxReplyChars
    };

    // Far above any real event; bounds what a line without a line feed may hold.
    static constexpr int defaultMaxLineBytes = 4 * 1024 * 1024;
    // Above the agent's own per-reply call limit, whose surplus calls it answers itself.
    static constexpr int maxToolCallsPerReply = 1024;

    QString content;
    QString reasoningContent;
    QJsonObject usage;  // the last non-empty usage object
    QMap<int, ToolCallAccumulator> toolCalls;
    QString finishReason;  // the last non-empty finish_reason of the first choice
    bool doneSeen = false; // "data: [DONE]" arrived
    // The stream ended on a data line without line feed that does not parse: its last event was cut.
    bool lastEventCut = false;
    Fault fault = NoFault;
    QString faultDetail;     // a preview of the malformed event, or the index it named
    QJsonObject errorEvent;  // the error event itself
    int lastToolIndex = -1;  // the call the last fragment went to; -1 when it was text
    qint64 replyChars = 0;   // characters of text, reasoning and tool calls so far
    int maxLineBytes = defaultMaxLineBytes;
    qint64 maxReplyChars = 0;  // 0: unbounded

    // Consumes every complete line of the buffer (and, at the end of the
    // stream, the rest of it); the text added to the content and to the
    // reasoning is appended to the two deltas. After a fault the buffer is
    // dropped unread.
    void consumeSseLines(QByteArray &buffer, bool atEnd, QString &contentDelta, QString &reasoningDelta);
    void applyDelta(const QJsonObject &delta, QString &contentDelta, QString &reasoningDelta);
    bool isEmpty() const { return content.isEmpty() && reasoningContent.isEmpty() && toolCalls.isEmpty(); }
    // The server marked the end of the reply and its last event arrived whole.
    bool endedCleanly() const { return fault == NoFault && !lastEventCut && (doneSeen || !finishReason.isEmpty()); }
    // Calls whose name never arrived are left out; the others are numbered from 0.
    QJsonArray toolCallsArray() const;
    // The chat-completions object assembled from the stream.
    QJsonObject completion() const;

private:
    enum class PlainLine { NotData, Chunk, Other };
    static PlainLine plainDataLine(const QByteArray &line, QJsonObject *chunk, QByteArray *payload);
    void consumeLine(const QByteArray &line, bool unterminated, QString &contentDelta, QString &reasoningDelta);
    void consumeChunk(const QJsonObject &chunk, const QByteArray &payload, QString &contentDelta, QString &reasoningDelta);
    void mergeToolCallDelta(const QJsonObject &delta);
    void setFault(Fault kind, const QString &detail);
    void countReply(qint64 chars);
};
