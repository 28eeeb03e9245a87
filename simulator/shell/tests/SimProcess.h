#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QNetworkInterface>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <foundation/link/SocketTables.h>

#include <LoopbackPorts.h>

#include <functional>
#include <vector>

// Test side of the simulator: the real program started as a process on free
// loopback ports, with a temporary folder of its own (lock file, instance
// folders), and the IDE's ends of the control line and the PLC link.
namespace SimTest {

// A port below the kernel's ephemeral range: the simulator listens on it a while after, and meanwhile no other
// program's listen on port 0 or outgoing connection is given it.
inline quint16 freePort()
{
    return QuorvantisTest::portBelowEphemeralRange();
}

// Code words as the program file "APP" holds them, little-endian.
inline QByteArray program(const std::vector<quint16> &words)
{
    QByteArray bytes;
    for (quint16 w : words)
        bytes.append(char(w & 0xFF)).append(char(w >> 8));
    return bytes;
}

// A non-loopback address of this machine, or a null address when it has none.
inline QHostAddress outsideAddress()
{
    for (const QHostAddress &a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            return a;
    return {};
}

inline bool waitUntil(const std::function<bool()> &done, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

class SimProcess
{
public:
    explicit SimProcess(const QString &tempDir = QString())
        : m_tempPath(tempDir.isEmpty() ? m_temp.path() : tempDir), controlPort(freePort())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), m_tempPath);
        // The user's runtime folder, where the single-instance lock lies.
        const QString runtimeFolder = m_tempPath + QStringLiteral("/run");
        QDir().mkpath(runtimeFolder);
        QFile::setPermissions(runtimeFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
    }
    ~SimProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    // Without a port of its own, the harness's free port is taken; another
    // program may take that one before the simulator listens, and
    // connectControl then starts it again on another.
    void start(quint16 port = 0)
    {
        if (port)
            controlPort = port;
        m_portChosenHere = port == 0;
        launch();
    }

    // Connects the control line once the program listens on it.
    bool connectControl(QTcpSocket &socket)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            waitUntil([&] { return process.state() == QProcess::NotRunning || listensOnControlPort(); }, 20000);
            if (process.state() != QProcess::NotRunning || !m_portChosenHere || !log().contains("already in use"))
                break;
            m_log.clear();
            controlPort = freePort();
            launch();
        }
        return waitUntil([&] {
            if (process.state() == QProcess::NotRunning)
                return true;
            socket.abort();
            socket.connectToHost(host, controlPort);
            return socket.waitForConnected(200);
        }) && socket.state() == QAbstractSocket::ConnectedState;
    }

    bool listensOnControlPort() const { return processListensOn(process.processId(), controlPort); }

    // Everything the program logged so far.
    QByteArray log()
    {
        m_log += process.readAllStandardError();
        return m_log;
    }

    const QString &tempPath() const { return m_tempPath; }

    // waitForFinished answers false for a process the event loop has already
    // seen end, which the tests' waits between commands often let happen.
    bool waitForExit(int timeoutMs)
    {
        return process.state() == QProcess::NotRunning || process.waitForFinished(timeoutMs);
    }

    QProcess process;
    // Given after the ports, as the IDE adds its language.
    QStringList extraArguments;
    // Where the control port is reached: the program's --listen-address.
    QHostAddress host{QHostAddress::LocalHost};

private:
    void launch()
    {
        process.start(QStringLiteral(QUORVANTIS_SIM_PROGRAM),
                      QStringList{QStringLiteral("--server"), QStringLiteral("--control-port"),
                                  QString::number(controlPort), QStringLiteral("--udp-port"),
                                  QString::number(silentUdpPort)}
                          + extraArguments);
    }

    // A free TCP port says nothing about UDP: another test's socket may hold it.
    static quint16 unusedDatagramPort()
    {
        QUdpSocket probe;
        probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
        return probe.localPort();
    }

    QTemporaryDir m_temp;
    QString m_tempPath;
    QByteArray m_log;
    bool m_portChosenHere = true;

public:
    quint16 controlPort;
    quint16 silentUdpPort = unusedDatagramPort();
};

// The one datagram that came back within the time-out, or an empty array.
inline QByteArray exchangeDatagram(QUdpSocket &socket, quint16 port, const QByteArray &datagram, int timeoutMs)
{
    socket.writeDatagram(datagram, QHostAddress::LocalHost, port);
    waitUntil([&] { return socket.hasPendingDatagrams(); }, timeoutMs);
    if (!socket.hasPendingDatagrams())
        return {};
    QByteArray reply(int(socket.pendingDatagramSize()), '\0');
    socket.readDatagram(reply.data(), reply.size());
    return reply;
}

// One reply line, or an empty array when none came within the time-out.
inline QByteArray readLine(QTcpSocket &socket, int timeoutMs = 5000)
{
    waitUntil([&] { return socket.canReadLine(); }, timeoutMs);
    return socket.canReadLine() ? socket.readLine() : QByteArray();
}

// Creating an instance maps its shared memory and opens its ports, which a loaded
// machine can stretch to seconds; the wait ends as soon as the answer is there.
inline QByteArray command(QTcpSocket &socket, const QByteArray &line)
{
    socket.write(line);
    socket.flush();
    return readLine(socket, 20000);
}

struct Reply {
    bool received = false;
    QByteArray raw;
    QByteArray payload;
    quint8 result() const { return payload.isEmpty() ? 0xFF : quint8(payload[0]); }
};

// The PLC link over TCP to a data port.
class TcpLink
{
public:
    bool open(quint16 port, const QHostAddress &host = QHostAddress(QHostAddress::LocalHost))
    {
        m_socket.connectToHost(host, port);
        return m_socket.waitForConnected(3000);
    }

    void sendRaw(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        m_socket.flush();
    }

    // The next reply frame, or none within the time-out.
    Reply receive(int timeoutMs = 3000)
    {
        Reply reply;
        waitUntil([&] { return frameLength() > 0; }, timeoutMs);
        const int length = frameLength();
        if (length == 0)
            return reply;
        reply.received = true;
        reply.raw = m_buffer.left(length);
        m_buffer.remove(0, length);
        reply.payload = reply.raw.mid(8, length - 10);
        return reply;
    }

    Reply send(const QByteArray &frame, int timeoutMs = 3000)
    {
        sendRaw(frame);
        return receive(timeoutMs);
    }

    QTcpSocket &socket() { return m_socket; }

private:
    int frameLength()
    {
        m_buffer += m_socket.readAll();
        if (m_buffer.size() < 8)
            return 0;
        const auto *p = reinterpret_cast<const quint8 *>(m_buffer.constData());
        const int length = int(quint32(p[4]) << 24 | quint32(p[5]) << 16 | quint32(p[6]) << 8 | p[7]) + 10;
        return m_buffer.size() >= length ? length : 0;
    }

    QTcpSocket m_socket;
    QByteArray m_buffer;
};

} // namespace SimTest
