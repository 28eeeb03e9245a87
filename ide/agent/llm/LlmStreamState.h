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
// far; only the first choice is read.
struct LlmStreamState
{
    QString content;
    QString reasoningContent;
    QJsonObject usage;  // the last non-empty usage object
    QMap<int, ToolCallAccumulator> toolCalls;

    // Consumes every complete line of the buffer (and, at the end of the
    // stream, the rest of it); the text added to the content and to the
    // reasoning is appended to the two deltas.
    void consumeSseLines(QByteArray &buffer, bool atEnd, QString &contentDelta, QString &reasoningDelta);
    void applyDelta(const QJsonObject &delta, QString &contentDelta, QString &reasoningDelta);
    bool isEmpty() const { return content.isEmpty() && reasoningContent.isEmpty() && toolCalls.isEmpty(); }
    // Calls whose name never arrived are left out; the others are numbered from 0.
    QJsonArray toolCallsArray() const;
    // The chat-completions object assembled from the stream.
    QJsonObject completion() const;

private:
    void consumeLine(const QByteArray &line, QString &contentDelta, QString &reasoningDelta);
    void mergeToolCallDelta(const QJsonObject &delta);
};
