/*
 * Runs a plug-in as a child process and exchanges one JSON object per line with it. callTool makes
 * sure the process is up and has been through the initialize handshake, writes the request, then
 * waits until a line with the same id arrives. Output collects in m_buffer, and ids keep rising
 * across restarts, so a late answer to an earlier request is not taken for the current one. The
 * wait ends on an answer, a time-out, an oversized line, the process's exit or a cancel.
 */
#include "McpStdioSession.h"

#include "McpJsonRpc.h"

#include <agent/ChartNestedLoopGuard.h>

#include <QEventLoop>
#include <QJsonDocument>
#include <QProcess>
#include <QTimer>

namespace {

// A reply line longer than this is not a plug-in answer; the buffer is dropped.
constexpr int maximumBufferedBytes = 16 * 1024 * 1024;

// For an awaited 7, both 7 and "7" match. A notification has no id, so it matches neither way.
bool idMatches(const QJsonValue &id, quint64 awaited)
{
    if (id.isDouble())
        return id.toDouble() == double(awaited);
    // Some servers echo the id as text.
    return id.isString() && id.toString().trimmed() == QString::number(awaited);
}

} // namespace

McpStdioSession::McpStdioSession(const QString &command, const QStringList &args, const QString &cwd)
    : m_command(command), m_args(args), m_cwd(cwd)
{
}

McpStdioSession::~McpStdioSession()
{
    stop();
}

// Only sets the flag and wakes the loop; the waiting call kills the process itself once its loop
// has returned. With no call waiting, the flag has no lasting effect, as the next callTool clears
// it.
void McpStdioSession::cancel()
{
    m_cancelled = true;
    if (m_wait)
        m_wait->quit();
}

void McpStdioSession::stop()
{
    // A call that still waits ends with the process.
    cancel();
    if (m_process && m_process->state() != QProcess::NotRunning) {
        // Closing the input lets a plug-in that reads to the end leave by itself; the kill follows
        // only when it has not gone within stopMs. The two waits together can block for up to
        // twice that time.
        m_process->closeWriteChannel();
        if (!m_process->waitForFinished(m_timeouts.stopMs)) {
            m_process->kill();
            m_process->waitForFinished(m_timeouts.stopMs);
        }
    }
    m_process.reset();
    m_initialized = false;
}

bool McpStdioSession::startProcess(QString &error)
{
    // A running process is kept as it is; a finished one is replaced by a new object below.
    if (m_process && m_process->state() == QProcess::Running)
        return true;
    if (m_command.trimmed().isEmpty()) {
        error = QStringLiteral("stdio plugin command is empty");
        return false;
    }
    m_process = std::make_unique<QProcess>();
    // An argument list, never a shell line.
    m_process->setProgram(m_command.trimmed());
    m_process->setArguments(m_args);
    if (!m_cwd.trimmed().isEmpty())
        m_process->setWorkingDirectory(m_cwd.trimmed());
    // Nothing here reads the error output, so without this it would pile up in the QProcess
    // buffer.
    m_process->setStandardErrorFile(QProcess::nullDevice());
    m_process->start(QIODevice::ReadWrite);
    // This wait blocks without running the event loop, so a cancel cannot get in until the start
    // has succeeded or failed.
    if (!m_process->waitForStarted(m_timeouts.startMs)) {
        error = QStringLiteral("failed to start MCP stdio process: %1").arg(m_process->errorString());
        m_process.reset();
        return false;
    }
    return true;
}

// Leaves a live, initialised session untouched. Otherwise it starts afresh: request "initialize",
// its answer, then the "initialized" notification, and only after that may tools be called.
// m_initialized is set last, so a failure on the way makes the next call begin again.
bool McpStdioSession::ensureInitialized(QString &error)
{
    if (m_initialized && m_process && m_process->state() == QProcess::Running)
        return true;
    m_initialized = false;
    // A process still running here did not finish its handshake, for example after a time-out, and
    // is ended rather than sent a second initialize.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(m_timeouts.stopMs);
    }
    // Leftover bytes of the old process, perhaps half a line, would otherwise run into the first
    // line of the new one.
    m_buffer.clear();
    if (!startProcess(error))
        return false;
    // In a new session initialize takes id 1 and the first tools/call 2; the next call on the same
    // process takes 3.
    const quint64 id = m_nextId++;
    const QJsonObject initialize{
        {QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
        {QStringLiteral("id"), double(id)},
        {QStringLiteral("method"), QStringLiteral("initialize")},
        {QStringLiteral("params"),
         QJsonObject{{QStringLiteral("protocolVersion"), QStringLiteral("2024-11-05")},
                     {QStringLiteral("capabilities"), QJsonObject()},
                     {QStringLiteral("clientInfo"),
                      QJsonObject{{QStringLiteral("name"), QStringLiteral("CORVID")},
                                  {QStringLiteral("version"), QStringLiteral("1.0")}}}}}};
    if (!writeMessage(initialize)) {
        error = QStringLiteral("failed to write initialize to MCP stdio process");
        return false;
    }
    const QJsonObject response = waitForResponse(id, error);
    if (!error.isEmpty())
        return false;
    if (response.contains(QStringLiteral("error"))) {
        error = McpJsonRpc::errorText(response.value(QStringLiteral("error")));
        return false;
    }
    // A notification carries no id and gets no answer, so there is nothing to wait for.
    if (!writeMessage({{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                       {QStringLiteral("method"), QStringLiteral("notifications/initialized")}})) {
        error = QStringLiteral("failed to send notifications/initialized");
        return false;
    }
    m_initialized = true;
    return true;
}

QJsonObject McpStdioSession::callTool(const QString &name, const QJsonObject &arguments, QString &error)
{
    error.clear();
    // Cleared at the start of each call, before the handshake, so that a stop during either wait
    // holds for the whole call.
    m_cancelled = false;
    if (!ensureInitialized(error))
        return {};
    const quint64 id = m_nextId++;
    if (!writeMessage(McpJsonRpc::toolsCall(double(id), name, arguments))) {
        error = QStringLiteral("failed to write tools/call to MCP stdio process");
        return {};
    }
    const QJsonObject response = waitForResponse(id, error);
    if (!error.isEmpty())
        return {};
    if (response.contains(QStringLiteral("error"))) {
        error = McpJsonRpc::errorText(response.value(QStringLiteral("error")));
        return {};
    }
    return response;
}

bool McpStdioSession::writeMessage(const QJsonObject &message)
{
    if (!m_process || m_process->state() != QProcess::Running)
        return false;
    // Compact JSON escapes line breaks inside strings, so the added newline is the only one and
    // marks the end of the message.
    const QByteArray line = QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
    // Written out by the event loop while the answer is awaited: a plug-in that reads nothing
    // holds up only its own call, until the time-out or a stop.
    return m_process->write(line) == line.size();
}

bool McpStdioSession::takeResponse(quint64 id, QJsonObject &response)
{
    return takeResponseFrom(m_buffer, id, response);
}

// With id 3 and a buffer of "hello", {"id":2}, {"id":3} as whole lines and an unfinished {"js, the
// first two are dropped, the third is returned and {"js stays for the next read. Lines after the
// match are left in the buffer too.
bool McpStdioSession::takeResponseFrom(QByteArray &buffer, quint64 id, QJsonObject &response)
{
    int newline;
    while ((newline = buffer.indexOf('\n')) >= 0) {
        QByteArray line = buffer.left(newline);
        buffer.remove(0, newline + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (!document.isObject())
            continue;
        const QJsonObject object = document.object();
        if (idMatches(object.value(QStringLiteral("id")), id)) {
            response = object;
            return true;
        }
    }
    return false;
}

QJsonObject McpStdioSession::waitForResponse(quint64 id, QString &error)
{
    QJsonObject response;
    // Output that came in before the signals are connected may not be announced again, so it is
    // read and searched first. An answer already there counts even if the process has since
    // exited.
    if (m_process)
        m_buffer.append(m_process->readAllStandardOutput());
    if (takeResponse(id, response))
        return response;
    if (m_cancelled) {
        error = stoppedError();
        return {};
    }
    if (!m_process || m_process->state() != QProcess::Running) {
        error = QStringLiteral("MCP stdio process exited unexpectedly");
        return {};
    }
    bool answered = false;
    QString failure;
    {
        // The inner block ends the loop, and with it the connected lambdas that refer to local
        // variables, before the process is dealt with below.
        ChartNestedLoopScope nested;
        QEventLoop loop;
        QProcess *process = m_process.get();
        auto collect = [&] {
            m_buffer.append(process->readAllStandardOutput());
            if (takeResponse(id, response)) {
                answered = true;
                loop.quit();
            } else if (m_buffer.size() > maximumBufferedBytes) {
                m_buffer.clear();
                failure = QStringLiteral("MCP stdio response too large");
                loop.quit();
            }
        };
        QObject::connect(process, &QProcess::readyReadStandardOutput, &loop, collect);
        QObject::connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &loop, [&] {
            // The last output can arrive together with the exit, so it is collected before the
            // exit is called a failure.
            collect();
            if (!answered && failure.isEmpty())
                failure = QStringLiteral("MCP stdio process exited unexpectedly");
            loop.quit();
        });
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            failure = QStringLiteral("MCP stdio response timeout");
            loop.quit();
        });
        // Keeps a zero or negative setting from reaching the timer; such a wait lasts one
        // millisecond.
        timer.start(qMax(1, m_timeouts.responseMs));
        // Set only while the loop runs, so cancel does not reach a loop that is gone.
        m_wait = &loop;
        loop.exec();
        m_wait = nullptr;
    }
    // An answer that was taken wins over a cancel arriving at the same moment.
    if (answered)
        return response;
    if (m_cancelled) {
        // A stopped call leaves nothing running that could still answer it.
        error = stoppedError();
        // Already null when stop() caused the cancel, since it resets the process before this wait
        // unwinds.
        if (m_process) {
            m_process->kill();
            m_process->waitForFinished(m_timeouts.stopMs);
        }
        m_process.reset();
        m_initialized = false;
        m_buffer.clear();
        return {};
    }
    // After a time-out the process is left running. Following a tools/call it stays initialised
    // for the next one, and the late answer is then dropped because its id differs.
    error = failure;
    return {};
}
