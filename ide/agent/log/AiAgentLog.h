#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// The AI agent's three logs behind one process-wide lock: the debug log
// ("[AI-Agent]" entries, detail by level), the mutation log (every tool call
// that changes the project) and one JSON-lines file per conversation. Files
// open on their first entry, stay open until shutdown and are flushed after
// every entry; the folders are the owner's alone, as they hold project
// content. A conversation's log holds each model request as what it adds to
// the requests before it; every log moves to "<name>.1" at its bound. In the debug and mutation logs an entry's
// lines after its header are written as logText() writes them, so that no text a model or a tool gave forges an entry. The logs are never given an API key or a request header, and the
// value of every "pin" member of a tool call's arguments is written as "***".
namespace AiAgentLog {

void lifecycle(const QString &event, const QString &detail);
void loop(const QString &event, const QString &detail);

void logUserTurn(const QString &conversationId, const QString &text);
void thinkingBegin(const QString &conversationId, const QString &channel, const QString &model);
void thinkingDelta(const QString &conversationId, const QString &delta);
void thinkingEnd(const QString &conversationId, const QString &fullText);

void logRequest(const QString &channel, const QString &url, const QJsonObject &body, const QString &meta,
                const QString &conversationId);
void logResponse(const QString &channel, bool success, const QJsonObject &body, const QString &meta,
                 const QString &conversationId);
// elapsedMs is negative when it was not measured.
void logToolCall(const QString &name, const QString &arguments, const QString &result, qint64 elapsedMs,
                 const QString &callId, const QString &note, const QString &conversationId);
void logMutation(const QString &toolName, const QString &arguments, const QString &result, const QString &callId);

// Conversation files opened afterwards go to root/<conversation id>/.
void setConversationLogRoot(const QString &folder);
QString debugLogPath();
QString mutationLogPath();
// Closes every log; sequence numbers and turn counters start again.
void shutdown();
// What the user is to be told of the logs since the last call: each log that could not be opened (a link or a file
// not the user's own at its path, a folder that cannot be made private), once, with its reason.
QStringList takeNotices();

// Line breaks as " \n ", runs of blanks as one, trimmed; cut at maxLength
// (when above 0) with "…".
QString oneLine(const QString &text, int maxLength);

} // namespace AiAgentLog
