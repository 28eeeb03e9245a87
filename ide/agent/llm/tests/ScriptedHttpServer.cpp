/*
 * Runs a python3 child process and talks to it over its standard streams: each command goes out as
 * one line of JSON, and lines tagged PORT, ACK and REQ come back. The constructor waits for the
 * port, and push and route wait for an acknowledgement, so a reply is in place before the test
 * sends its request. What the child prints goes through readLines, which updates the port, the
 * acknowledgement count and the request list that the waiting loops poll.
 */
#include "ScriptedHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>

ScriptedHttpServer::ScriptedHttpServer()
{
    m_process.setProgram(QStringLiteral("/usr/bin/python3"));
    m_process.setArguments({QStringLiteral(QUORVANTIS_SCRIPTED_SERVER)});
    // The child's errors show in the test's own output, which keeps its standard output free for
    // the tagged lines.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(10000))
        return;
    QElapsedTimer timer;
    timer.start();
    // The port stays 0 until a PORT line is read, so a timeout or an early exit leaves isRunning()
    // false.
    while (m_port == 0 && timer.elapsed() < 15000 && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(100);
        readLines();
    }
}

ScriptedHttpServer::~ScriptedHttpServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Closing the pipe gives the child an end of input; one still running 3 seconds later is
    // killed.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QString ScriptedHttpServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

bool ScriptedHttpServer::push(const QJsonObject &reply)
{
    return command({{QStringLiteral("op"), QStringLiteral("push")}, {QStringLiteral("reply"), reply}});
}

bool ScriptedHttpServer::route(const QString &path, const QJsonObject &reply)
{
    return command({{QStringLiteral("op"), QStringLiteral("route")},
                    {QStringLiteral("path"), path},
                    {QStringLiteral("reply"), reply}});
}

bool ScriptedHttpServer::command(const QJsonObject &command)
{
    if (!isRunning())
        return false;
    m_process.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    ++m_commands;
    QElapsedTimer timer;
    timer.start();
    // Acknowledgements are counted, not matched to commands: the third command succeeds once three
    // ACK lines in all have been read.
    while (m_acks < m_commands && timer.elapsed() < 10000 && m_process.state() == QProcess::Running) {
        m_process.waitForBytesWritten(100);
        m_process.waitForReadyRead(50);
        readLines();
    }
    return m_acks >= m_commands;
}

void ScriptedHttpServer::readLines()
{
    m_pending += m_process.readAllStandardOutput();
    // Output can arrive cut in the middle of a line; the unfinished tail stays in m_pending for
    // the next read.
    for (int end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        if (line.startsWith("PORT "))
            m_port = quint16(line.mid(5).toUInt());
        else if (line.startsWith("ACK "))
            ++m_acks;
        else if (line.startsWith("REQ "))
            m_requests.append(QJsonDocument::fromJson(line.mid(4)).object());
    }
}

QList<QJsonObject> ScriptedHttpServer::requests()
{
    readLines();
    return m_requests;
}

void ScriptedHttpServer::forgetRequests()
{
    readLines();
    m_requests.clear();
}

bool ScriptedHttpServer::waitForRequests(int count, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (requests().size() < count && timer.elapsed() < timeoutMs && m_process.state() == QProcess::Running) {
        // A client living in this thread needs the event loop to send its requests.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        m_process.waitForReadyRead(20);
    }
    return requests().size() >= count;
}

QString sseEvent(const QJsonObject &payload)
{
    return QStringLiteral("data: ") + QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact))
        + QStringLiteral("\n\n");
}

QJsonObject sseDelta(const QJsonObject &delta)
{
    return {{QStringLiteral("choices"), QJsonArray{QJsonObject{{QStringLiteral("index"), 0}, {QStringLiteral("delta"), delta}}}}};
}

QJsonObject completionReply(const QString &content)
{
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), content}};
    const QJsonObject body{{QStringLiteral("choices"), QJsonArray{QJsonObject{{QStringLiteral("message"), message}}}}};
    return {{QStringLiteral("body"), QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))}};
}

QString messageText(const QJsonValue &content)
{
    // For a string toArray() is empty and for an array toString() is, so just one of the two adds
    // text.
    QString text = content.toString();
    for (const QJsonValue &part : content.toArray())
        text += part.toObject().value(QStringLiteral("text")).toString();
    return text;
}

quint16 unusedLoopbackPort()
{
    // Port 0 lets the system choose; the probe closes on return, so the number is not reserved.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}
