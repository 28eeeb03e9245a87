#pragma once

// Test partners of the Modbus modules: the Python Modbus server and client
// (python3-pymodbus), a socat pseudo-terminal pair, and scripted peers on a
// pseudo-terminal or a loopback socket that answer with exact bytes.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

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

inline QString modbusTestScript(const char *name)
{
    return QStringLiteral(MODBUS_TEST_DATA "/") + QString::fromUtf8(name);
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

// The Python Modbus server, started on a free port (TCP) or a serial device.
class PythonModbusServer : public ScriptPeer
{
public:
    // Another script of the same command protocol may stand in for the Modbus server.
    bool start(const QStringList &arguments, const QString &script = modbusTestScript("modbus_server.py"))
    {
        return startProgram(QStringLiteral("/usr/bin/python3"), QStringList{script} + arguments);
    }

    QList<int> registers(int address, int count, const char *kind = "get")
    {
        QList<int> values;
        const QByteArray reply = command(QByteArray(kind) + " " + QByteArray::number(address) + " "
                                         + QByteArray::number(count));
        for (const QByteArray &v : reply.split(' ').mid(1))
            values.append(v.trimmed().toInt());
        return values;
    }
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

// A pseudo-terminal whose far end the test drives byte by byte.
class PtyPeer
{
public:
    PtyPeer()
    {
        int slave = -1;
        char name[128] = {};
        if (::openpty(&m_master, &slave, name, nullptr, nullptr) == 0) {
            termios t{};
            tcgetattr(m_master, &t);
            cfmakeraw(&t);
            tcsetattr(m_master, TCSANOW, &t);
            m_slave = slave;  // kept open so that the line stays up between opens
            path = QByteArray(name);
        }
    }
    ~PtyPeer()
    {
        if (m_thread.joinable())
            m_thread.join();
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
    }

    bool valid() const { return m_master >= 0; }

    // Reads what arrives within `ms` (the first byte may take that long).
    QByteArray read(int ms = 1000)
    {
        QByteArray out;
        pollfd p{m_master, POLLIN, 0};
        int wait = ms;
        while (::poll(&p, 1, wait) > 0) {
            char buffer[512];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0)
                break;
            out.append(buffer, int(n));
            wait = 50;
        }
        return out;
    }

    void write(const QByteArray &bytes) { (void)!::write(m_master, bytes.constData(), size_t(bytes.size())); }

    // On a thread: waits for one request and answers it with `reply` (nothing when empty).
    void answerOnce(const QByteArray &reply)
    {
        if (m_thread.joinable())
            m_thread.join();
        m_thread = std::thread([this, reply] {
            request = read(2000);
            if (!reply.isEmpty())
                write(reply);
        });
    }

    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    QByteArray path;
    QByteArray request;

private:
    int m_master = -1;
    int m_slave = -1;
    std::thread m_thread;
};

// A loopback TCP server that answers one connection's requests with the bytes
// a function makes of each request.
class ScriptedTcpPeer
{
public:
    using Answer = std::function<QByteArray(const QByteArray &request)>;

    explicit ScriptedTcpPeer(Answer answer) : m_answer(std::move(answer))
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(m_listen, 4) != 0
            || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &size) != 0)
            return;
        port = ntohs(a.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~ScriptedTcpPeer()
    {
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listen);
    }

    int port = 0;
    std::atomic<int> requests{0};

private:
    void serve()
    {
        pollfd p{m_listen, POLLIN, 0};
        while (!m_stop && ::poll(&p, 1, 100) >= 0) {
            if (!(p.revents & POLLIN))
                continue;
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                return;
            pollfd c{fd, POLLIN, 0};
            while (!m_stop) {
                const int r = ::poll(&c, 1, 100);
                if (r == 0)
                    continue;
                char buffer[300];
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                ++requests;
                const QByteArray reply = m_answer(QByteArray(buffer, int(n)));
                if (!reply.isEmpty())
                    (void)!::send(fd, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL);
            }
            ::close(fd);
        }
    }

    Answer m_answer;
    int m_listen = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A loopback port that refuses connections and stays taken: bound, never listening.
class RefusingPort
{
public:
    RefusingPort()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
            && ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &size) == 0)
            port = ntohs(a.sin_port);
    }
    ~RefusingPort() { ::close(m_fd); }

    int port = 0;

private:
    int m_fd = -1;
};

inline QByteArray hexBytes(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}
