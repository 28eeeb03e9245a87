#include <services/modbus_slave/ModbusTcpLink.h>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <thread>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Two connected ends of a TCP connection on loopback, or -1 each.
void tcpPair(int ends[2])
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), size) != 0 || ::listen(listener, 1) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size) != 0) {
        if (listener >= 0)
            ::close(listener);
        return;
    }
    ends[1] = ::socket(AF_INET, SOCK_STREAM, 0);
    // A small window: what the link sends waits in its own buffer soon.
    const int small = 4096;
    ::setsockopt(ends[1], SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    if (::connect(ends[1], reinterpret_cast<sockaddr *>(&address), size) == 0)
        ends[0] = ::accept(listener, nullptr, nullptr);
    ::close(listener);
}

// The link on one end of a stream pair (a local one, or TCP on loopback, which takes part of a send) with a small
// send buffer; the test holds the other end.
struct LinkPair
{
    explicit LinkPair(bool tcp = false)
    {
        int ends[2] = {-1, -1};
        if (tcp)
            tcpPair(ends);
        else
            ::socketpair(AF_UNIX, SOCK_STREAM, 0, ends);
        ok = ends[0] >= 0 && ends[1] >= 0;
        const int small = 4096;
        ::setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
        peer = ends[1];
        link = std::make_unique<Hmi::ModbusTcpLink>(ends[0], nullptr);
    }
    ~LinkPair()
    {
        if (peer >= 0)
            ::close(peer);
    }
    // What arrives at the test's end while the event loop runs, up to n bytes.
    QByteArray drain(int n)
    {
        QByteArray got;
        char chunk[4096];
        for (int i = 0; i < 2000 && got.size() < n; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            ssize_t k = 0;
            while ((k = ::recv(peer, chunk, sizeof chunk, 0)) > 0)
                got.append(chunk, int(k));
        }
        return got;
    }
    bool ok = false;
    int peer = -1;
    std::unique_ptr<Hmi::ModbusTcpLink> link;
};

} // namespace

TEST(ModbusTcpLink, OutputTheKernelDoesNotTakeWaitsInOrderUpToABound)
{
    LinkPair pair;
    ASSERT_TRUE(pair.ok);
    bool broken = false;
    QObject::connect(pair.link.get(), &Hmi::ModbusTcpLink::broken, [&broken]() { broken = true; });
    // 40 kB of answers at once: more than the send buffer, less than the bound.
    QByteArray sent;
    for (int i = 0; i < 200; ++i) {
        const QByteArray answer(209, char('a' + i % 26));
        ASSERT_TRUE(pair.link->send(answer)) << i;
        sent += answer;
    }
    EXPECT_EQ(pair.drain(sent.size()), sent);
    EXPECT_FALSE(broken);

    // Frames sent as a head and a body, the head or the body larger than the send buffer: the kernel takes part
    // of a frame, its cut falling inside the head or the body, and what waits keeps every byte in its order.
    for (const int headSize : {7, 6000}) {
        SCOPED_TRACE(headSize);
        LinkPair split(true);
        ASSERT_TRUE(split.ok);
        QByteArray framed;
        for (int i = 0; i < 10; ++i) {
            const QByteArray head(headSize, char('A' + i % 26));
            const QByteArray body(6007 - headSize, char('a' + i % 26));
            ASSERT_TRUE(split.link->send(head.constData(), head.size(), body)) << i;
            framed += head + body;
        }
        EXPECT_EQ(split.drain(framed.size()), framed);
    }

    // Never read: refused once the waiting answers pass the bound.
    bool accepted = true;
    int sends = 0;
    for (; sends < 2000 && accepted; ++sends)
        accepted = pair.link->send(QByteArray(209, 'x'));
    EXPECT_FALSE(accepted);
    EXPECT_LT(sends, 2000);
}

TEST(ModbusTcpLink, ReceivesWhatCameAndSeesThePeerClose)
{
    LinkPair pair;
    ASSERT_TRUE(pair.ok);
    QByteArray buffer("x");
    EXPECT_EQ(pair.link->receive(&buffer), Hmi::ModbusTcpLink::Received::Nothing);
    ASSERT_EQ(::send(pair.peer, "abc", 3, 0), 3);
    EXPECT_EQ(pair.link->receive(&buffer), Hmi::ModbusTcpLink::Received::Data);
    EXPECT_EQ(buffer, QByteArray("xabc"));
    ::close(pair.peer);
    pair.peer = -1;
    EXPECT_EQ(pair.link->receive(&buffer), Hmi::ModbusTcpLink::Received::Closed);
    // Closed here too: nothing more is received or sent.
    pair.link->close();
    EXPECT_EQ(pair.link->receive(&buffer), Hmi::ModbusTcpLink::Received::Closed);
    EXPECT_FALSE(pair.link->send("y"));
}

// Waiting awake for what comes: bytes sent from another thread meanwhile are taken, a close ends the wait, and a
// wait in which nothing comes gives Nothing and leaves the buffer as it was; one for which another is to be served
// (another client asked) ends at once, with Nothing.
TEST(ModbusTcpLink, ReceivesWhatComesWithinAWait)
{
    LinkPair pair;
    ASSERT_TRUE(pair.ok);
    const auto never = []() { return false; };
    QByteArray buffer("x");
    EXPECT_EQ(pair.link->receiveWithin(&buffer, std::chrono::milliseconds(2), never), Hmi::ModbusTcpLink::Received::Nothing);
    EXPECT_EQ(buffer, QByteArray("x"));
    int looks = 0;
    const auto elapsed = std::chrono::steady_clock::now();
    EXPECT_EQ(pair.link->receiveWithin(&buffer, std::chrono::seconds(20), [&looks]() { return ++looks == 3; }),
              Hmi::ModbusTcpLink::Received::Nothing);
    EXPECT_EQ(looks, 3);
    EXPECT_LT(std::chrono::steady_clock::now() - elapsed, std::chrono::seconds(10));
    std::thread sender([&pair]() { ::send(pair.peer, "abc", 3, 0); });
    EXPECT_EQ(pair.link->receiveWithin(&buffer, std::chrono::seconds(20), never), Hmi::ModbusTcpLink::Received::Data);
    sender.join();
    EXPECT_EQ(buffer, QByteArray("xabc"));
    std::thread closer([&pair]() { ::shutdown(pair.peer, SHUT_WR); });
    EXPECT_EQ(pair.link->receiveWithin(&buffer, std::chrono::seconds(20), never), Hmi::ModbusTcpLink::Received::Closed);
    closer.join();
}
