/*
 * Exercises link ports over real sockets. frame() builds a request, contextEcho answers it with a
 * mark taken from the port's context, and the clients compare what comes back, so a reply served
 * by the wrong port shows in its last byte. Where requests are sent, the context and handler are
 * set on the allocated port before the first one. The remaining tests look only at where ports
 * listen and when an allocation may fail.
 */
#include "SimProcess.h"

#include <shell/MangerConnectWorker.h>
#include <shell/SimServer.h>

#include <gtest/gtest.h>

#include <QNetworkInterface>
#include <QUdpSocket>

#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <MissingPeer.h>

using namespace SimTest;

namespace {

// Eight header bytes, the payload and two closing bytes, so a frame is payload + 10 long, the
// length TcpLink::frameLength() expects. Command and payload size go high byte first: command 7
// becomes 00 07.
QByteArray frame(quint8 frameClass, quint16 command, const QByteArray &payload)
{
    QByteArray f;
    f.append(char(kLinkSync)).append(char(frameClass)).append(char(command >> 8)).append(char(command));
    const quint32 n = quint32(payload.size());
    f.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    f += payload + "..";
    // The two dots only reserve room for the closing bytes; the length passed leaves them out.
    linkFrameFinish(reinterpret_cast<quint8 *>(f.data()), f.size() - 2);
    return f;
}

// Answers with the request's payload and the context's first byte.
int contextEcho(quint8 *body, unsigned length)
{
    const auto *context = static_cast<const char *>(linkCurrentContext());
    const unsigned payload = length - 6;
    // The payload follows six bytes, the last of them the low byte of its size. Only that byte is
    // raised, which holds while no carry is needed: 1000 is 0x3E8 and becomes 0x3E9.
    body[5] = quint8(payload + 1);
    body[6 + payload] = quint8(context ? context[0] : 0);
    return int(payload + 7);
}

bool reachable(const QHostAddress &address, quint16 port)
{
    QTcpSocket probe;
    probe.connectToHost(address, port);
    return probe.waitForConnected(1000);
}

} // namespace

TEST(LinkPorts, PortsServeTheirOwnHandlersAndClientsApart)
{
    const int a = linkPortAllocate(0);
    const int b = linkPortAllocate(0);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_NE(a, b);
    static const char contextA[] = "A";
    static const char contextB[] = "B";
    linkPortSetContext(a, const_cast<char *>(contextA));
    linkPortSetContext(b, const_cast<char *>(contextB));
    EXPECT_EQ(linkPortRegisterHandler(a, 1, &contextEcho), 0);
    EXPECT_EQ(linkPortRegisterHandler(a, 1, &contextEcho), -1);
    EXPECT_EQ(linkPortRegisterHandler(b, 1, &contextEcho), 0);
    // Refused in turn: a class already taken on this port, port 0, and a null handler. Class 2
    // thus stays free on port a.
    EXPECT_EQ(linkPortRegisterHandler(0, 1, &contextEcho), -1);
    EXPECT_EQ(linkPortRegisterHandler(a, 2, nullptr), -1);

    TcpLink slow, first, second;
    ASSERT_TRUE(slow.open(quint16(a)) && first.open(quint16(a)) && second.open(quint16(b)));
    // Header and one payload byte of four: this client keeps the port waiting while the next one
    // must still be served.
    slow.sendRaw(frame(1, 7, "held").left(9));  // never completed
    Reply r = first.send(frame(1, 7, "xy"));
    ASSERT_TRUE(r.received);
    EXPECT_EQ(r.payload, QByteArray("xyA"));
    r = second.send(frame(1, 7, "z"));
    EXPECT_EQ(r.payload, QByteArray("zB"));

    linkPortRelease(a);
    EXPECT_TRUE(waitUntil([&] { return first.socket().state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_FALSE(reachable(QHostAddress::LocalHost, quint16(a)));
    // Class 2 was never taken on a, so the refusal comes from the release alone.
    EXPECT_EQ(linkPortRegisterHandler(a, 2, &contextEcho), -1);
    EXPECT_EQ(second.send(frame(1, 7, "again")).payload, QByteArray("againB"));
    linkPortRelease(b);
}

// Replies a client reads late back up beyond the sockets' buffers (the client
// here reads nothing until it has sent every request, 12 MB where the kernel
// holds at most 4 MB): none is lost, cut or overtaken by a later one.
TEST(LinkPorts, RepliesTheClientReadsLateArriveWholeAndInOrder)
{
    const int port = linkPortAllocate(0);
    ASSERT_GT(port, 0);
    static const char context[] = "C";
    linkPortSetContext(port, const_cast<char *>(context));
    ASSERT_EQ(linkPortRegisterHandler(port, 1, &contextEcho), 0);

    QByteArray requests;
    QByteArray expected;
    for (int i = 0; i < 12000; ++i) {
        QByteArray payload(1000, char('a' + i % 26));
        // The index in four hex digits makes each payload different (11999 is 2edf), so swapped
        // replies cannot compare equal.
        payload.replace(0, 4, QByteArray::number(i, 16).rightJustified(4, '0'));
        requests += frame(1, 7, payload);
        expected += frame(1, 7, payload + context[0]);
    }
    // A plain blocking socket reads nothing until recv is called, whereas a QTcpSocket would take
    // replies into its own buffer whenever events run.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Set before connect, since the receive buffer bears on the window agreed there. The time-outs
    // turn a stalled port into a failed call after 10 s instead of a hang.
    const int small = 4096;
    const timeval limit{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(quint16(port));
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    for (int sent = 0; sent < requests.size();) {
        const ssize_t n = ::send(fd, requests.constData() + sent, size_t(requests.size() - sent), MSG_NOSIGNAL);
        ASSERT_GT(n, 0) << "the port stopped taking requests after " << sent << " bytes";
        sent += int(n);
    }
    QByteArray received(expected.size(), '\0');
    int got = 0;
    while (got < received.size()) {
        const ssize_t n = ::recv(fd, received.data() + got, size_t(received.size() - got), 0);
        // 0 means the port closed the line, a negative value an error or the time-out. Leaving the
        // loop rather than asserting lets the socket and port be given back first.
        if (n <= 0)
            break;
        got += int(n);
    }
    ::close(fd);
    linkPortRelease(port);
    ASSERT_EQ(got, expected.size());
    // Compared as a bool so that a failure does not print 12 MB.
    EXPECT_TRUE(received == expected);
}

TEST(LinkPorts, DataAndControlPortsListenOnLoopbackOnly)
{
    const QHostAddress outside = outsideAddress();
    if (outside.isNull())
        QUORVANTIS_MISSING_PEER("this machine has no address besides loopback");
    const int port = linkPortAllocate(0);
    ASSERT_GT(port, 0);
    // The loopback probe shows that the port is listening, so the failure from outside is down to
    // the address.
    EXPECT_TRUE(reachable(QHostAddress::LocalHost, quint16(port)));
    EXPECT_FALSE(reachable(outside, quint16(port)));
    linkPortRelease(port);

    SimServer server;
    const quint16 controlPort = freePort();
    ASSERT_TRUE(server.listen(controlPort));
    EXPECT_TRUE(reachable(QHostAddress::LocalHost, controlPort));
    EXPECT_FALSE(reachable(outside, controlPort));
}

// An instance's datagram socket takes the number of its stream port. UDP ports
// that other programs hold (here a tenth of the ephemeral range, bound the way
// the IDE's link sockets are) do not make an allocation of any port fail.
TEST(LinkPorts, UdpPortsHeldElsewhereDoNotFailAnAllocation)
{
    std::vector<std::unique_ptr<QUdpSocket>> held;
    for (int i = 0; i < 3000; ++i) {
        auto socket = std::make_unique<QUdpSocket>();
        if (socket->bind(QHostAddress(QHostAddress::AnyIPv4), 0))
            held.push_back(std::move(socket));
    }
    ASSERT_GT(held.size(), 2500u);
    std::vector<int> ports;
    int failed = 0;
    // The ports stay allocated until the loop is over, so each turn needs a new number. If one try
    // in ten met a held number, 200 tries would all miss with a chance of 0.9^200, below one in a
    // billion.
    for (int i = 0; i < 200; ++i) {
        const int port = linkPortAllocate(0);
        if (port > 0)
            ports.push_back(port);
        else
            ++failed;
    }
    EXPECT_EQ(failed, 0);
    for (int port : ports)
        linkPortRelease(port);

    // A port asked for by number is that port or nothing.
    const quint16 taken = held.front()->localPort();
    // The number is held by a UDP socket above, so the allocation must answer -1 and not move to
    // another port.
    EXPECT_EQ(linkPortAllocate(taken), -1);
}
