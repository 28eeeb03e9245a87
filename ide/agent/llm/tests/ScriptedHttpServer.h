#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>

// A scripted HTTP server on a free 127.0.0.1 port, in a python3 process of
// its own that the object starts and stops: replies are queued or routed by
// path, streamed chunk by chunk, stalled, cut or dropped, and every request
// it received can be read back. See support/scripted_http_server.py for the
// reply fields.
class ScriptedHttpServer
{
public:
    ScriptedHttpServer();
    ~ScriptedHttpServer();
    ScriptedHttpServer(const ScriptedHttpServer &) = delete;
    ScriptedHttpServer &operator=(const ScriptedHttpServer &) = delete;

    bool isRunning() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    // http://127.0.0.1:<port> followed by the path.
    QString url(const QString &path = QString()) const;

    // The next request no route takes gets this reply.
    bool push(const QJsonObject &reply);
    // Every request for the path gets this reply.
    bool route(const QString &path, const QJsonObject &reply);

    // What arrived so far: method, path, query, headers (lower-case names) and body.
    QList<QJsonObject> requests();
    // What arrived so far is dropped (a long run keeps no log of its requests); requests() counts from here.
    void forgetRequests();
    // Runs the event loop until that many requests arrived, at most timeoutMs.
    bool waitForRequests(int count, int timeoutMs);

private:
    bool command(const QJsonObject &command);
    void readLines();

    QProcess m_process;
    QByteArray m_pending;
    QList<QJsonObject> m_requests;
    int m_acks = 0;
    int m_commands = 0;
    quint16 m_port = 0;
};

// One server-sent event: "data: <compact JSON>\n\n".
QString sseEvent(const QJsonObject &payload);
// A chunk of a streamed completion whose first choice carries this delta.
QJsonObject sseDelta(const QJsonObject &delta);
// A scripted reply: a chat completion whose assistant message has this content.
QJsonObject completionReply(const QString &content);
// The text of a message content: a string, or the "text" of its parts.
QString messageText(const QJsonValue &content);
// A 127.0.0.1 port that nothing listened on a moment ago.
quint16 unusedLoopbackPort();
