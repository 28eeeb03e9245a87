#pragma once

// What the scanner's tests share: the stack's log lines, a session whose
// replies the test writes, a TCP peer that answers once with exact bytes, and
// the fake adapter process.

#include <eip/EipConnection.h>

#include <QElapsedTimer>
#include <QMutex>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

// Every "EIP:" line and every Qt message of the process while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        instance() = this;
        eipScanner::eipSetLogSink(&LogCapture::onStack);
        m_previous = qInstallMessageHandler(&LogCapture::onQt);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        eipScanner::eipSetLogSink(nullptr);
        instance() = nullptr;
    }
    QStringList lines()
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    int count(const QString &text)
    {
        int n = 0;
        for (const QString &line : lines())
            n += line.contains(text) ? 1 : 0;
        return n;
    }
    bool has(const QString &text) { return count(text) > 0; }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_lines.clear();
    }

private:
    static LogCapture *&instance()
    {
        static LogCapture *current = nullptr;
        return current;
    }
    void add(const QString &line)
    {
        QMutexLocker lock(&m_mutex);
        m_lines.append(line);
    }
    static void onStack(const char *line)
    {
        if (instance())
            instance()->add(QString::fromUtf8(line).trimmed());
    }
    static void onQt(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        if (instance())
            instance()->add(text.trimmed());
    }

    QMutex m_mutex;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

// A session whose every reply the test gives; it records the requests.
class ScriptedSession : public eipScanner::SessionInfoIf
{
public:
    explicit ScriptedSession(const QByteArray &host = "127.0.0.2") : m_remote(host, 44818) {}
    bool isConnected() const override { return true; }
    eipScanner::EncapsPacket sendAndReceive(const eipScanner::EncapsPacket &request) override
    {
        requests.push_back(request);
        eipScanner::EncapsPacket reply;
        reply.command = request.command;
        reply.sessionHandle = 1;
        QByteArray rr;
        eipScanner::putU32(rr, 0);
        eipScanner::putU16(rr, 0);
        eipScanner::CommonPacket cpf;
        cpf.items.push_back(eipScanner::CommonPacketItem::nullAddress());
        cpf.items.push_back(eipScanner::CommonPacketItem::unconnectedData(nextReply));
        cpf.items.insert(cpf.items.end(), nextItems.begin(), nextItems.end());
        reply.data = rr + cpf.encode();
        return reply;
    }
    quint32 getSessionHandle() const override { return 1; }
    eipScanner::EndPoint getRemoteEndPoint() const override { return m_remote; }

    // The Message Router request of the last exchange: service, path size, path, data.
    QByteArray lastRequest() const
    {
        eipScanner::CommonPacket cpf;
        cpf.decode(requests.back().data.mid(6));
        return cpf.items.size() > 1 ? cpf.items[1].data : QByteArray();
    }

    QByteArray nextReply;
    std::vector<eipScanner::CommonPacketItem> nextItems;
    std::vector<eipScanner::EncapsPacket> requests;

private:
    eipScanner::EndPoint m_remote;
};

// Accepts one connection and answers each request with the next of its replies,
// then closes.
class OneShotTcpPeer
{
public:
    explicit OneShotTcpPeer(std::vector<QByteArray> replies) : m_replies(std::move(replies))
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(m_listen, 1);
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &size);
        port = ntohs(a.sin_port);
        m_thread = std::thread([this] {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0)
                return;
            const int fd = ::accept(m_listen, nullptr, nullptr);
            for (const QByteArray &reply : m_replies) {
                char buffer[600];
                pollfd c{fd, POLLIN, 0};
                if (::poll(&c, 1, 5000) <= 0 || ::recv(fd, buffer, sizeof buffer, 0) <= 0)
                    break;
                (void)!::send(fd, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL);
            }
            ::close(fd);
        });
    }
    ~OneShotTcpPeer()
    {
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listen);
    }
    quint16 port = 0;

private:
    std::vector<QByteArray> m_replies;
    int m_listen = -1;
    std::thread m_thread;
};

// The fake adapter of tests/data on 127.0.0.2.
class FakeAdapter
{
public:
    ~FakeAdapter() { stop(); }
    bool start(quint16 scannerIoPort, const QStringList &options = {}, const QString &host = QStringLiteral("127.0.0.2"))
    {
        m_process.setProgram(QStringLiteral("/usr/bin/python3"));
        m_process.setArguments(QStringList{QStringLiteral(EIP_TEST_DATA "/fake_adapter.py"), host,
                                           QStringLiteral("0"), QString::number(scannerIoPort)}
                               + options);
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        const QByteArray ready = waitLine("READY", 15000);
        tcpPort = quint16(ready.mid(6).trimmed().toUInt());
        return tcpPort != 0;
    }
    void command(const QByteArray &text)
    {
        m_process.write(text + "\n");
        m_process.waitForBytesWritten(1000);
    }
    // The next output line that starts with `prefix` (earlier lines are kept for later calls).
    QByteArray waitLine(const QByteArray &prefix, int timeoutMs = 8000)
    {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            for (int i = 0; i < m_lines.size(); ++i) {
                if (m_lines[i].startsWith(prefix))
                    return m_lines.takeAt(i);
            }
            if (timer.elapsed() > timeoutMs || m_process.state() == QProcess::NotRunning)
                return {};
            m_process.waitForReadyRead(20);
            while (m_process.canReadLine())
                m_lines.append(m_process.readLine().trimmed());
        }
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        command("quit");
        if (!m_process.waitForFinished(2000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    quint16 tcpPort = 0;

private:
    QProcess m_process;
    QList<QByteArray> m_lines;
};

// A UDP port free at this moment among count ports from first, by default below the kernel's ephemeral
// range: a port the kernel handed out could be handed out again to another test's socket before the peer
// that is given it binds it. With none free the program stops saying so: port 0 would run a test on to a
// failure far from its cause.
inline quint16 freeUdpPort(quint16 first = 20000, unsigned count = 12000)
{
    static std::atomic<unsigned> next{unsigned(::getpid()) * 7919u};
    for (unsigned attempt = 0; attempt < std::min(count, 2000u); ++attempt) {
        const quint16 port = quint16(first + next.fetch_add(1) % count);
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        const bool free = ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
        ::close(fd);
        if (free)
            return port;
    }
    qFatal("no free UDP port among %u from %u", count, unsigned(first));
}
