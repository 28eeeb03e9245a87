#include <foundation/link/ProcessIdentity.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace {

bool waitUntil(const std::function<bool()> &done, int timeoutMs = 10000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

// A child of this process that sleeps, started by fork so that the test decides when it is reaped.
class SleepingChild
{
public:
    SleepingChild()
    {
        m_pid = ::fork();
        if (m_pid == 0) {
            ::pause();
            ::_exit(0);
        }
    }
    ~SleepingChild()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            reap();
        }
    }
    pid_t pid() const { return m_pid; }
    void reap()
    {
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};

} // namespace

// A process is running while its id names it; an ended one (a zombie not reaped yet, or reaped) is not, and an
// identity whose start time is not the process's names another process that took its id.
TEST(ProcessIdentity, RunsWhileTheIdNamesTheSameLiveProcess)
{
    const ProcessIdentity self = ProcessIdentity::ofPid(QCoreApplication::applicationPid());
    ASSERT_TRUE(self.isKnown());
    EXPECT_TRUE(self.isRunning());
    EXPECT_EQ(self.text(), QStringLiteral("pid %1").arg(QCoreApplication::applicationPid()));
    EXPECT_FALSE((ProcessIdentity{self.pid, self.startTime + 1}).isRunning());
    EXPECT_FALSE((ProcessIdentity{self.pid, self.startTime - 1}).isRunning());

    SleepingChild child;
    ASSERT_GT(child.pid(), 0);
    const ProcessIdentity sleeper = ProcessIdentity::ofPid(child.pid());
    ASSERT_TRUE(sleeper.isKnown());
    EXPECT_TRUE(sleeper.isRunning());
    ASSERT_EQ(::kill(child.pid(), SIGKILL), 0);
    // Killed and not reaped, it is a zombie: it has ended.
    EXPECT_TRUE(waitUntil([&] { return !sleeper.isRunning(); }));
    EXPECT_FALSE(ProcessIdentity::ofPid(child.pid()).isKnown());
    child.reap();
    EXPECT_FALSE(sleeper.isRunning());
    EXPECT_FALSE(ProcessIdentity::ofPid(sleeper.pid).isKnown());

    for (const qint64 none : {qint64(0), qint64(-1), qint64(1) << 40}) {
        EXPECT_FALSE(ProcessIdentity::ofPid(none).isKnown()) << none;
        EXPECT_FALSE((ProcessIdentity{none, 0}).isRunning()) << none;
    }
    EXPECT_EQ(ProcessIdentity().text(), QStringLiteral("an unknown process"));
}

// The command name of /proc/<pid>/stat may hold spaces and parentheses, here what would read as a zombie's
// state: the fields after it are still found.
TEST(ProcessIdentity, AProgramNamedWithParenthesesAndSpacesIsRead)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString program = folder.filePath(QStringLiteral("a) Z 1 2 (b) x"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
    QProcess sleeper;
    sleeper.start(program, {QStringLiteral("30")});
    ASSERT_TRUE(sleeper.waitForStarted(10000));
    const ProcessIdentity identity = ProcessIdentity::ofPid(sleeper.processId());
    ASSERT_TRUE(identity.isKnown());
    EXPECT_TRUE(identity.isRunning());
    EXPECT_EQ(ProcessIdentity::ofPid(sleeper.processId()).startTime, identity.startTime);
    EXPECT_GE(identity.startTime, ProcessIdentity::ofPid(QCoreApplication::applicationPid()).startTime);
    sleeper.kill();
    ASSERT_TRUE(sleeper.waitForFinished(10000));
    EXPECT_FALSE(identity.isRunning());
}

// The peer of a loopback connection is the process that holds its end: this one for its own socket, another
// program for the connection it opened; a connection whose far end has closed has no holder.
TEST(ProcessIdentity, ThePeerOfAConnectionIsTheProcessHoldingItsEnd)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const auto peerOf = [&server](QTcpSocket *accepted) {
        return ProcessIdentity::ofConnectionPeer(accepted->peerAddress(), accepted->peerPort(),
                                                 accepted->localAddress(), accepted->localPort());
    };
    const auto nextConnection = [&server]() -> QTcpSocket * {
        return waitUntil([&server] { return server.hasPendingConnections(); }) ? server.nextPendingConnection()
                                                                                : nullptr;
    };

    QTcpSocket own;
    own.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(own.waitForConnected(10000));
    QTcpSocket *fromOwn = nextConnection();
    ASSERT_NE(fromOwn, nullptr);
    EXPECT_EQ(peerOf(fromOwn).pid, QCoreApplication::applicationPid());

    QProcess client;
    client.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import socket,sys,time\ns=socket.create_connection(('127.0.0.1',%1))\n"
                                 "print('on',flush=True)\ntime.sleep(60)")
                      .arg(server.serverPort())});
    ASSERT_TRUE(client.waitForStarted(10000));
    QTcpSocket *fromClient = nextConnection();
    ASSERT_NE(fromClient, nullptr) << client.readAllStandardError().constData();
    const ProcessIdentity peer = peerOf(fromClient);
    EXPECT_EQ(peer.pid, client.processId());
    EXPECT_TRUE(peer.isRunning());

    client.kill();
    ASSERT_TRUE(client.waitForFinished(10000));
    EXPECT_FALSE(peer.isRunning());
    EXPECT_FALSE(peerOf(fromClient).isKnown());
    // No socket at all has the ends named.
    EXPECT_FALSE(ProcessIdentity::ofConnectionPeer(QHostAddress::LocalHost, 1, QHostAddress::LocalHost, 2).isKnown());
}
