#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

// A scratch folder per test with the runtime log pointed into it, and the
// user's runtime folder (home of the private pack folder) inside it too.
class LogSandbox
{
public:
    LogSandbox();
    ~LogSandbox();
    QString path(const QString &name) const;
    QString logPath() const { return path(QStringLiteral("palisade.log")); }
    // Every line logged since the sandbox was made.
    QStringList logLines() const;
    bool logged(const QString &text) const;
    bool loggedAt(const QString &level, const QString &text) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldLog;
    bool m_hadLog = false;
    QByteArray m_oldRuntime;
    bool m_hadRuntime = false;
};

void writeText(const QString &path, const QByteArray &bytes);
QByteArray readText(const QString &path);

// Runs /usr/bin/python3 with the script and arguments; true on exit code 0.
bool runPython(const QString &script, const QStringList &args = QStringList());

// A zip written by python3's zipfile: each item is "name=content"; a name
// ending in "/" is a folder, "@link:name=target" a symbolic link.
bool writeZip(const QString &zipPath, const QStringList &items);

// A pack folder with index.json listing the screens given as id=file and the
// screen files themselves; the extra files are "name=content".
void writePack(const QString &folder, const QStringList &screenIds, const QStringList &extraFiles = QStringList());

// A screen file item for writePack: the screen with its kind, template and
// elements (a JSON list without its brackets).
QString screenFile(const QString &id, const QString &kind, const QString &templateId, const QString &elements);

// A port of 127.0.0.1 free at the moment of asking, below the kernel's ephemeral range (see LoopbackPorts.h).
int freePort();

// Runs this thread's event loop until the condition holds; false when the
// bound passed first.
bool waitFor(const std::function<bool()> &condition, int boundMs = 20000);

// What an HTTP server answered, read until it closed the connection.
struct HttpAnswer
{
    QByteArray raw;
    bool closed = false;
    int code() const { return raw.mid(9, 3).toInt(); }
    QByteArray statusLine() const { return raw.left(raw.indexOf("\r\n")); }
    QByteArray head() const { return raw.left(raw.indexOf("\r\n\r\n") + 2); }
    QByteArray body() const { return raw.mid(raw.indexOf("\r\n\r\n") + 4); }
    QByteArray header(const char *name) const;
    QJsonObject json() const { return QJsonDocument::fromJson(body()).object(); }
};

// Sends the segments to 127.0.0.1:port one after another, each after the
// server had a turn with the previous one, and reads until the server closes;
// from the loopback address given, when one is.
HttpAnswer httpExchange(quint16 port, const QList<QByteArray> &segments, const QHostAddress &from = QHostAddress());
// One request with its Host line, the extra header lines and the body's length.
HttpAnswer httpRequest(quint16 port, const QByteArray &target, const QByteArray &method = "GET",
                       const QByteArray &body = QByteArray(), const QByteArray &extra = QByteArray(),
                       const QHostAddress &from = QHostAddress());

// A loopback connection to port made without this thread's events running, sending bytes at once: a server on
// this thread meets all such connections in one turn. The descriptor; -1 when it could not connect and send.
int connectAtOnce(int port, const QByteArray &bytes = QByteArray());

// Runs tests/data/pack_client.py against 127.0.0.1:port with the steps while
// this thread's event loop serves; its output lines.
QStringList runPackClient(int port, const QJsonArray &steps);
// The line pack_client.py prints for the transfer's answer to a frame of sub with its status.
QString packAckHex(int sub, int status);
