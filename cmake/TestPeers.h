#pragma once

// Test partners every test program may use: a scripted peer process that
// answers one line per command line, and a socat pseudo-terminal pair.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

// Polls until the condition holds; false after the time limit.
template <typename Predicate>
bool waitFor(Predicate done, int timeoutMs = 8000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(5);
    }
    return true;
}

// A scripted peer process that prints "READY <port>" and then answers one line per command line
// ("quit" ends it). Lines beginning with "LOG " are the peer's own logging and are skipped.
class ScriptPeer
{
public:
    ~ScriptPeer() { stop(); }

    // readyTimeoutMs bounds the wait for "READY"; peers that load large packages need longer on a busy machine.
    // Lines before it (a package's notes on its first run) are kept for startFailure.
    bool startProgram(const QString &program, const QStringList &arguments,
                      const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
                      int readyTimeoutMs = 15000)
    {
        m_seen.clear();
        m_startFailure.clear();
        m_process.setProgram(program);
        m_process.setArguments(arguments);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        if (!m_process.waitForStarted(5000)) {
            m_startFailure = program + QStringLiteral(" did not start: ") + m_process.errorString();
            return false;
        }
        m_starting = true;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < readyTimeoutMs) {
            const QByteArray line = readLine(int(readyTimeoutMs - timer.elapsed()));
            if (line.startsWith("READY")) {
                port = line.mid(6).trimmed().toInt();
                m_starting = false;
                return true;
            }
            if (line.isEmpty() && m_process.state() == QProcess::NotRunning)
                break;
            m_seen.append(QString::fromUtf8(line));
        }
        const QString how = m_process.state() == QProcess::NotRunning
                                ? QStringLiteral("ended with exit code %1").arg(m_process.exitCode())
                                : QStringLiteral("gave no READY line within %1 ms").arg(readyTimeoutMs);
        m_startFailure = QStringLiteral("%1 %2; its lines: %3; its errors: %4")
                             .arg(program, how, m_seen.join(QStringLiteral(" | ")),
                                  QString::fromUtf8(m_process.readAllStandardError()).trimmed());
        m_starting = false;
        return false;
    }

    // Why the last startProgram failed: how the peer ended and what it printed.
    QString startFailure() const { return m_startFailure; }

    // While it waits for the answer, idle (when given) runs between short waits: a
    // test of a window keeps its event loop turning.
    QByteArray command(const QByteArray &text, int timeoutMs = 5000, const std::function<void()> &idle = {})
    {
        m_process.write(text + "\n");
        m_process.waitForBytesWritten(1000);
        return readLine(timeoutMs, idle);
    }

    // The first answer line that begins with prefix; lines before it (notes a package prints on the
    // way) are skipped. Empty when none comes in time.
    QByteArray commandAnswer(const QByteArray &text, const QByteArray &prefix, int timeoutMs = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        QByteArray line = command(text, timeoutMs);
        while (!line.startsWith(prefix) && timer.elapsed() < timeoutMs
               && (!line.isEmpty() || m_process.state() != QProcess::NotRunning))
            line = readLine(int(timeoutMs - timer.elapsed()));
        return line.startsWith(prefix) ? line : QByteArray();
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("quit\n");
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    qint64 processId() const { return m_process.processId(); }

    int port = 0;

private:
    QByteArray readLine(int timeoutMs, const std::function<void()> &idle = {})
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine().trimmed();
                if (!line.startsWith("LOG "))
                    return line;
                if (m_starting)
                    m_seen.append(QString::fromUtf8(line));
            }
            if (m_process.state() == QProcess::NotRunning)
                break;
            m_process.waitForReadyRead(idle ? 20 : 100);
            if (idle)
                idle();
        }
        return {};
    }

    QProcess m_process;
    bool m_starting = false;
    QStringList m_seen;
    QString m_startFailure;
};

// Two linked pseudo-terminals made by socat: whatever is written to one is read from the other.
class SocatPair
{
public:
    ~SocatPair()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(2000))
                m_process.kill();
            m_process.waitForFinished(2000);
        }
    }

    bool start()
    {
        if (!m_dir.isValid())
            return false;
        a = m_dir.filePath(QStringLiteral("a"));
        b = m_dir.filePath(QStringLiteral("b"));
        m_process.start(QStringLiteral("socat"),
                        {QStringLiteral("pty,raw,echo=0,link=") + a, QStringLiteral("pty,raw,echo=0,link=") + b});
        if (!m_process.waitForStarted(5000))
            return false;
        QElapsedTimer timer;
        timer.start();
        while (!(QFileInfo::exists(a) && QFileInfo::exists(b)) && timer.elapsed() < 5000)
            QThread::msleep(20);
        return QFileInfo::exists(a) && QFileInfo::exists(b);
    }

    QString a;
    QString b;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};
