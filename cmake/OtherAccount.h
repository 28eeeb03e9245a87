#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

// A second account of this machine for the tests about other local users:
// "quorvantis-other", which scripts/install-deps.sh adds. Running as it takes
// root; a test without the account or the right names the reason as a missing peer.
namespace QuorvantisTest {

class OtherAccount
{
public:
    OtherAccount()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            m_problem = QStringLiteral("setpriv (util-linux) is not installed");
        else if (!find())
            m_problem = QStringLiteral("no account %1 (scripts/install-deps.sh adds it)").arg(QString::fromLatin1(name()));
        else if (m_uid == ::geteuid())
            m_problem = QStringLiteral("the tests run as %1 itself").arg(QString::fromLatin1(name()));
        else if (::geteuid() != 0)
            m_problem = QStringLiteral("switching to another account needs root");
    }

    static const char *name() { return "quorvantis-other"; }
    bool available() const { return m_problem.isEmpty(); }
    QString problem() const { return m_problem; }
    uint uid() const { return m_uid; }

    // Runs program as that account; its standard output once it ended. The
    // test's own events go on meanwhile, for a server in the test's process.
    // A run that did not switch, start the program or end in time fails the
    // test here: its empty output would otherwise read as the program's answer.
    QByteArray run(const QString &program, const QStringList &arguments, int timeoutMs = 30000) const
    {
        QProcess process;
        start(&process, program, arguments);
        const QDeadlineTimer deadline(timeoutMs);
        while (!process.waitForFinished(10) && process.state() != QProcess::NotRunning && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const bool ended = process.state() == QProcess::NotRunning;
        if (!ended) {
            process.kill();
            process.waitForFinished(5000);
        }
        const QString failure = runFailure(process, ended, timeoutMs);
        if (!failure.isEmpty())
            ADD_FAILURE() << "running " << program.toStdString() << " as " << name() << ": "
                          << failure.toStdString();
        return process.readAllStandardOutput();
    }

    // Starts program as that account, to run beside the test, which talks to it over its standard input and output.
    void start(QProcess *process, const QString &program, const QStringList &arguments) const
    {
        process->setWorkingDirectory(QStringLiteral("/"));
        process->start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=%1").arg(m_uid),
                                                              QStringLiteral("--regid=%1").arg(m_gid),
                                                              QStringLiteral("--clear-groups"), program}
                                                      + arguments);
    }

private:
    // Why a run gave no answer of the program's own; empty when the program ran and ended.
    static QString runFailure(QProcess &process, bool ended, int timeoutMs)
    {
        if (process.error() == QProcess::FailedToStart)
            return QStringLiteral("setpriv did not start: %1").arg(process.errorString());
        if (!ended)
            return QStringLiteral("it did not end within %1 ms").arg(timeoutMs);
        if (process.exitStatus() == QProcess::CrashExit)
            return QStringLiteral("it crashed");
        // setpriv ends with 127 when it cannot switch accounts or execute the program, 126 when it may not execute it.
        if (process.exitCode() == 126 || process.exitCode() == 127)
            return QStringLiteral("setpriv ended with %1: %2")
                .arg(process.exitCode())
                .arg(QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
        return QString();
    }

    bool find()
    {
        const passwd *entry = ::getpwnam(name());
        if (!entry)
            return false;
        m_uid = entry->pw_uid;
        m_gid = entry->pw_gid;
        return true;
    }

    uint m_uid = 0;
    uint m_gid = 0;
    QString m_problem;
};

// A small TCP and UDP client of Python's standard library, run as another
// account: sends the hex bytes to 127.0.0.1:port, then prints the hex of what
// came back and how it ended ("closed", or "quiet" after two seconds without a byte).
inline QStringList peerScript(const char *transport, quint16 port, const QByteArray &bytes,
                              const QString &host = QStringLiteral("127.0.0.1"))
{
    static const char *script = R"(import socket, sys
kind, host, port, data = sys.argv[1], sys.argv[2], int(sys.argv[3]), bytes.fromhex(sys.argv[4])
got, end = b"", "quiet"
if kind == "udp":
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.settimeout(2)
    s.sendto(data, (host, port))
    try:
        got = s.recv(65536)
    except socket.timeout:
        pass
else:
    s = socket.create_connection((host, port), timeout=10)
    try:
        s.sendall(data)
        s.settimeout(2)
        while True:
            part = s.recv(65536)
            if not part:
                end = "closed"
                break
            got += part
    except socket.timeout:
        pass
    except (ConnectionResetError, BrokenPipeError):
        end = "closed"
print(got.hex(), end)
)";
    return {QStringLiteral("-c"), QString::fromLatin1(script), QString::fromLatin1(transport), host,
            QString::number(port), QString::fromLatin1(bytes.toHex())};
}

} // namespace QuorvantisTest
