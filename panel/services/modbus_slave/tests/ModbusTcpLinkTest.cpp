#include <services/modbus_slave/ModbusTcpLink.h>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The link on one end of a stream pair with a small send buffer; the test holds the other end.
struct LinkPair
{
    LinkPair()
    {
        int ends[2] = {-1, -1};
        ok = ::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) == 0;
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
