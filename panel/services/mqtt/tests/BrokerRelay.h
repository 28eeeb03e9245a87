#pragma once

// A loopback relay between an MQTT client and the broker, for tests that lose the connection on purpose, and what
// it saw pass on the command topics.

#include "MosquittoBroker.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include <LoopbackPorts.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace MqttTest {

// What went between a client and the broker on the command topics, read from the bytes of each connection: the
// commands the client acknowledged, and each answer it sent with whether the broker's acknowledgement reached it.
class CommandTraffic
{
public:
    struct AnswerSent
    {
        QString id;
        bool acknowledged = false;
        // Of the acknowledgement, and of the connection's end, on a steady clock.
        qint64 acknowledgedMs = 0;
        qint64 connectionEndMs = 0;
    };

    void beginConnection()
    {
        QMutexLocker lock(&m_mutex);
        m_fromClient.clear();
        m_toClient.clear();
        m_commandsByPacket.clear();
        m_answersByPacket.clear();
        m_v5 = false;
        m_unsubscribed = false;
        m_thisConnection.clear();
    }
    void endConnection()
    {
        QMutexLocker lock(&m_mutex);
        for (int at : qAsConst(m_thisConnection))
            m_answers[size_t(at)].connectionEndMs = steadyMs();
        m_thisConnection.clear();
    }
    // Everything the client sent, also what never reached the broker.
    void fromClient(const char *bytes, int size) { take(m_fromClient, bytes, size, true); }
    // Only what the relay passed on to the client: an acknowledgement it swallowed never came.
    void toClient(const char *bytes, int size) { take(m_toClient, bytes, size, false); }

    // Whether the client asked the broker to send it no more on this connection.
    bool unsubscribed()
    {
        QMutexLocker lock(&m_mutex);
        return m_unsubscribed;
    }
    QSet<QString> commandsTaken()
    {
        QMutexLocker lock(&m_mutex);
        return m_taken;
    }
    std::vector<AnswerSent> answers()
    {
        QMutexLocker lock(&m_mutex);
        return m_answers;
    }

private:
    static qint64 steadyMs() { return QDeadlineTimer::current().deadline(); }
    static int readLength(const QByteArray &data, int *at)
    {
        int length = 0;
        for (int shift = 0; shift < 28 && *at < data.size(); shift += 7) {
            const quint8 byte = quint8(data[(*at)++]);
            length |= (byte & 0x7F) << shift;
            if (!(byte & 0x80))
                return length;
        }
        return -1;
    }
    static int readPacketId(const QByteArray &body, int at)
    {
        return at + 2 <= body.size() ? (quint8(body[at]) << 8) | quint8(body[at + 1]) : -1;
    }
    void take(QByteArray &pending, const char *bytes, int size, bool fromTheClient)
    {
        QMutexLocker lock(&m_mutex);
        pending.append(bytes, size);
        for (;;) {
            int at = 1;
            const int length = readLength(pending, &at);
            if (length < 0 || pending.size() < at + length)
                return;
            const quint8 head = quint8(pending[0]);
            packet(head >> 4, (head >> 1) & 3, pending.mid(at, length), fromTheClient);
            pending.remove(0, at + length);
        }
    }
    void packet(int type, int qos, const QByteArray &body, bool fromTheClient)
    {
        if (type == 10 && fromTheClient) {
            m_unsubscribed = true;
        } else if (type == 1 && body.size() >= 7) {
            m_v5 = quint8(body[6]) == 5;
        } else if (type == 3 && qos > 0 && body.size() >= 2) {
            const int topicLength = (quint8(body[0]) << 8) | quint8(body[1]);
            const QByteArray topic = body.mid(2, topicLength);
            const int packetId = readPacketId(body, 2 + topicLength);
            int payloadAt = 4 + topicLength;
            if (m_v5) {
                const int properties = readLength(body, &payloadAt);
                payloadAt += properties;
            }
            const QString id = QJsonDocument::fromJson(body.mid(payloadAt)).object().value("id").toString();
            if (!fromTheClient && topic.endsWith("/cmd/write")) {
                m_commandsByPacket.insert(packetId, id);
            } else if (fromTheClient && topic.endsWith("/cmd/result") && !id.isEmpty()) {
                m_answersByPacket.insert(packetId, int(m_answers.size()));
                m_thisConnection.append(int(m_answers.size()));
                m_answers.push_back({id});
            }
        } else if (type == 4) {
            const int packetId = readPacketId(body, 0);
            if (fromTheClient && m_commandsByPacket.contains(packetId)) {
                m_taken.insert(m_commandsByPacket.take(packetId));
            } else if (!fromTheClient && m_answersByPacket.contains(packetId)) {
                const int sent = m_answersByPacket.take(packetId);
                m_answers[size_t(sent)].acknowledged = true;
                m_answers[size_t(sent)].acknowledgedMs = steadyMs();
            }
        }
    }

    QMutex m_mutex;
    QByteArray m_fromClient, m_toClient;
    bool m_v5 = false;
    bool m_unsubscribed = false;
    QHash<int, QString> m_commandsByPacket;
    QHash<int, int> m_answersByPacket;
    QList<int> m_thisConnection;
    QSet<QString> m_taken;
    std::vector<AnswerSent> m_answers;
};

// The MQTT 5 CONNACK a chunk from the broker starts with, its receive maximum set to 0 (a broker out of the
// protocol): false when the chunk holds no CONNACK with that property.
inline bool zeroReceiveMaximum(char *chunk, int size)
{
    auto *bytes = reinterpret_cast<unsigned char *>(chunk);
    // Fixed header, remaining length (one byte: a CONNACK is short), flags, reason code, properties' length.
    if (size < 5 || bytes[0] != 0x20 || bytes[1] > 127 || 2 + bytes[1] > size || bytes[4] > 127)
        return false;
    const int end = 5 + bytes[4];
    for (int at = 5; at < end && at < size;) {
        const unsigned char id = bytes[at++];
        if (id == 0x21 && at + 2 <= size) {
            bytes[at] = bytes[at + 1] = 0;
            return true;
        }
        // The value's length by the property's kind.
        switch (id) {
        case 0x01: case 0x17: case 0x19: case 0x24: case 0x25: case 0x28: case 0x29: case 0x2A: at += 1; break;
        case 0x13: case 0x22: case 0x23: at += 2; break;
        case 0x02: case 0x11: case 0x18: case 0x27: at += 4; break;
        case 0x26: at += 2 + (bytes[at] << 8 | bytes[at + 1]); at += 2 + (bytes[at] << 8 | bytes[at + 1]); break;
        default: at += 2 + (bytes[at] << 8 | bytes[at + 1]); break; // a text or binary value
        }
    }
    return false;
}

// A relay on 127.0.0.1 between the client and the broker, one connection at a time: the test cuts the connection
// through it, swallows what either side sends (a network that loses everything), refuses new connections (closed as
// soon as accepted), holds them back in the listen queue, cuts the connection once, the moment the client
// unsubscribes (a connection lost as a stop begins its last sends), or hands the client a CONNACK whose receive
// maximum is 0, and passes again.
class BrokerRelay
{
public:
    enum Mode { Passing, Swallowing, Refusing, Holding, CuttingAtUnsubscribe, NoneInFlight };
    explicit BrokerRelay(int brokerPort) : m_brokerPort(brokerPort)
    {
        m_listener = QuorvantisTest::listenOnLoopback(&m_port);
        if (m_listener < 0)
            return;
        m_thread = std::thread([this] { run(); });
    }
    ~BrokerRelay()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }
    int port() const { return m_port; }
    void cut()
    {
        m_cutAsked = true;
        waitUntil([this] { return !m_cutAsked; });
    }
    void setMode(Mode mode) { m_mode = mode; }

    CommandTraffic traffic;

private:
    // False once either side has ended.
    bool pass(int from, int to, bool fromTheClient)
    {
        char chunk[65536];
        const ssize_t n = ::recv(from, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        if (fromTheClient)
            traffic.fromClient(chunk, int(n));
        if (m_mode == CuttingAtUnsubscribe && traffic.unsubscribed()) {
            m_mode = Passing;
            return false;
        }
        if (m_mode == Swallowing)
            return true;
        if (!fromTheClient) {
            if (m_mode == NoneInFlight)
                zeroReceiveMaximum(chunk, int(n));
            traffic.toClient(chunk, int(n));
        }
        return ::send(to, chunk, size_t(n), MSG_NOSIGNAL) == n;
    }
    void run()
    {
        int client = -1;
        int broker = -1;
        const auto drop = [&] {
            if (client >= 0)
                traffic.endConnection();
            for (int *fd : {&client, &broker})
                if (*fd >= 0)
                    ::close(std::exchange(*fd, -1));
        };
        while (!m_stop) {
            if (m_cutAsked) {
                drop();
                m_cutAsked = false;
            }
            pollfd fds[3] = {{m_mode == Holding ? -1 : m_listener, POLLIN, 0}, {client, POLLIN, 0}, {broker, POLLIN, 0}};
            if (::poll(fds, 3, 20) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                drop();
                client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                traffic.beginConnection();
                broker = m_mode == Refusing ? -1 : QuorvantisTest::connectToLoopback(m_brokerPort);
                if (broker < 0)
                    drop();
                continue;
            }
            if (((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) && !pass(client, broker, true))
                || ((fds[2].revents & (POLLIN | POLLHUP | POLLERR)) && !pass(broker, client, false)))
                drop();
        }
        drop();
    }

    int m_brokerPort;
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<Mode> m_mode{Passing};
    std::atomic<bool> m_cutAsked{false};
};

} // namespace MqttTest
