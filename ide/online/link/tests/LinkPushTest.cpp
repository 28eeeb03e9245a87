/*
 * Tests data that the device pushes as datagrams next to the TCP link. Subscribing registers the
 * link's local port with LinkTestPeer and then the wanted id; the fixture sends datagrams to that
 * port and gathers what the callbacks receive in an Inbox. Heartbeats run over the TCP side, and
 * the fixture's counters decide which are answered, so a test can provoke a loss. Callbacks may
 * run in another thread, so the inbox is locked and the tests wait for results with a running
 * event loop.
 */
#include "LinkTestPeer.h"
#include <online/link/PLCConnect.h>
#include "RecordingEthLink.h"

#include <gtest/gtest.h>

#include <QAtomicInt>
#include <QMutex>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <memory>
#include <stdexcept>

namespace {
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Collects pushed payloads from whichever thread delivers them.
struct Inbox
{
    QMutex mutex;
    QList<QByteArray> payloads;
    // Counts calls of the loss callback, one for each subscription that was lost.
    QAtomicInt lost = 0;
    void add(const QByteArray &p)
    {
        QMutexLocker lock(&mutex);
        payloads << p;
    }
    QList<QByteArray> all()
    {
        QMutexLocker lock(&mutex);
        return payloads;
    }
    bool waitFor(int count)
    {
        // qWaitFor keeps processing events while it waits, which deliveries to this thread need; a
        // plain sleep would hold them back.
        return QTest::qWaitFor([&] { return all().size() >= count; }, 3000);
    }
};

struct PushFixture : ::testing::Test
{
    LinkTestPeer peer;
    QAtomicInt answerHeartbeats = 1;
    QAtomicInt heartbeats = 0;
    int answerEvery = 1; // answer every n-th heartbeat
    std::unique_ptr<RecordingEthLink> link;
    std::shared_ptr<Inbox> inbox = std::make_shared<Inbox>();

    void SetUp() override
    {
        peer.setHandler([this](const LinkTestPeer::Request &r) -> QList<QByteArray> {
            if (r.frameClass != 17)
                return {};
            // The old count decides: with answerEvery 3, heartbeats 0 and 1 are dropped and 2 is
            // answered; with 1, each is answered. While answers are switched off the count does
            // not move, because the condition stops at its first part.
            if (r.command == 0x8000
                && (!answerHeartbeats.loadRelaxed() || heartbeats.fetchAndAddRelaxed(1) % answerEvery != answerEvery - 1))
                return {};
            return {LinkTestPeer::reply(r, {})};
        });
        link = std::make_unique<RecordingEthLink>(peer.port());
    }

    bool subscribe(int id, QObject *receiver = nullptr)
    {
        // The callbacks share ownership of the inbox, since that member is destroyed before the
        // link that may still call them.
        auto box = inbox;
        return link->subscribe(
            id, receiver, [box](const QByteArray &p) { box->add(p); }, [box](bool) { box->lost.ref(); });
    }

    void push(const QByteArray &datagram, const QHostAddress &from = QHostAddress::LocalHost)
    {
        LinkTestPeer::sendDatagram(datagram, link->localPort(), from);
    }
};
} // namespace

TEST_F(PushFixture, SubscriptionRegistersThePortAndRoutesDatagrams)
{
    EXPECT_EQ(link->localPort(), 0);
    ASSERT_TRUE(subscribe(0x1001));
    ASSERT_NE(link->localPort(), 0);
    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests.at(0).command, 0x0001);
    // The port is sent little-endian, and so is the id: 0x1001 goes out as 01 10. In the datagrams
    // below the id is big-endian, 10 01, after the bytes 00 11.
    EXPECT_EQ(qFromLittleEndian<quint16>(requests.at(0).payload.constData()), link->localPort());
    EXPECT_EQ(requests.at(1).command, 0x0003);
    EXPECT_EQ(requests.at(1).payload, hex("0110"));

    push(hex("00121001aa"));                                // wrong type byte
    push(hex("00111002aa"));                                // id without a subscription
    push(hex("00111001cc"), QHostAddress("127.0.0.2"));     // not the linked device
    push(hex("00111001aabb"));
    ASSERT_TRUE(inbox->waitFor(1));
    // Comparing the whole list also proves that none of the three datagrams before it was
    // delivered.
    EXPECT_EQ(inbox->all(), QList<QByteArray>({hex("aabb")}));
}

TEST_F(PushFixture, ResubscribingReplacesTheEntryAndLastUnsubscribeClosesThePush)
{
    ASSERT_TRUE(subscribe(0x1001));
    ASSERT_TRUE(subscribe(0x1001));
    // The port is registered once, while subscribing to the same id again repeats only 0x0003.
    EXPECT_EQ(peer.commands(), QList<int>({0x0001, 0x0003, 0x0003}));
    ASSERT_TRUE(subscribe(0x2002));
    peer.clearRequests();

    ASSERT_TRUE(link->unsubscribe(0x1001));
    EXPECT_TRUE(link->hasSubscriptions());
    EXPECT_NE(link->localPort(), 0);
    ASSERT_TRUE(link->unsubscribe(0x2002));
    EXPECT_FALSE(link->hasSubscriptions());
    // Each id is cancelled with 0x0004. The port registration is withdrawn with 0x0002 after the
    // last one, and then the local port is closed.
    EXPECT_EQ(peer.commands(), QList<int>({0x0004, 0x0004, 0x0002}));
    EXPECT_EQ(link->localPort(), 0);
}

TEST_F(PushFixture, ThrowingCallbackDoesNotStopDelivery)
{
    auto box = inbox;
    auto calls = std::make_shared<int>(0);
    ASSERT_TRUE(link->subscribe(
        0x1001, nullptr,
        [box, calls](const QByteArray &p) {
            // The counter is shared, so the first call throws whichever copy of the callback runs.
            // Only the second payload, 02, may arrive.
            if (++*calls == 1)
                throw std::runtime_error("first datagram refused");
            box->add(p);
        },
        nullptr));
    push(hex("0011100101"));
    push(hex("0011100102"));
    ASSERT_TRUE(inbox->waitFor(1));
    EXPECT_EQ(inbox->all(), QList<QByteArray>({hex("02")}));
}

TEST_F(PushFixture, ReceiverBoundCallbacksFollowTheirReceiver)
{
    auto receiver = std::make_unique<QObject>();
    ASSERT_TRUE(subscribe(0x1001, receiver.get()));
    push(hex("0011100101"));
    ASSERT_TRUE(inbox->waitFor(1));
    receiver.reset();
    push(hex("0011100102"));
    // This subscription has no receiver and serves as a marker: once its datagram is in, the one
    // for the destroyed receiver would have shown up too. Hence 01 and 03, without 02.
    ASSERT_TRUE(subscribe(0x2002));
    push(hex("0011200203"));
    ASSERT_TRUE(inbox->waitFor(2));
    EXPECT_EQ(inbox->all(), QList<QByteArray>({hex("01"), hex("03")}));
}

TEST_F(PushFixture, ThreeMissedHeartbeatsLoseEverySubscription)
{
    link->setHeartbeatInterval(20);
    ASSERT_TRUE(subscribe(0x1001));
    ASSERT_TRUE(subscribe(0x1002));
    // Waits for a first heartbeat while answers are still on, so the loss starts from a working
    // connection.
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.commands().contains(0x8000); }, 3000));
    answerHeartbeats = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return inbox->lost.loadRelaxed() > 0; }, 5000));
    // Leaves time for surplus loss calls, so the exact count of 2 shows one call per subscription.
    QTest::qWait(100);
    EXPECT_EQ(inbox->lost.loadRelaxed(), 2);
    EXPECT_FALSE(link->hasSubscriptions());
    EXPECT_EQ(peer.commands().last(), 0x0002);
    EXPECT_EQ(link->localPort(), 0);
}

TEST_F(PushFixture, TwoMissedHeartbeatsAndAnAnswerKeepTheSubscription)
{
    answerEvery = 3;
    link->setHeartbeatInterval(20);
    ASSERT_TRUE(subscribe(0x1001));
    // Seven heartbeats include five unanswered ones, 0, 1, 3, 4 and 6, but never three in a row.
    // The subscription survives only if an answer resets the count of misses.
    ASSERT_TRUE(QTest::qWaitFor([&] { return heartbeats.loadRelaxed() >= 7; }, 8000));
    EXPECT_EQ(inbox->lost.loadRelaxed(), 0);
    EXPECT_TRUE(link->hasSubscriptions());
}

TEST_F(PushFixture, ThreadMoveKeepsTheSubscriptions)
{
    ASSERT_TRUE(subscribe(0x1001));
    QThread online;
    online.start();
    peer.clearRequests();
    link->moveSocketsToThread(&online);
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.commands().size() >= 3; }, 3000));
    // The port is withdrawn, then registered again and the id subscribed anew, since the push
    // socket is opened afresh for the new thread.
    EXPECT_EQ(peer.commands(), QList<int>({0x0002, 0x0001, 0x0003}));
    ASSERT_TRUE(link->hasSubscriptions());

    // Delivered again, now in the link's new thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->localPort() != 0; }, 3000));
    push(hex("00111001aa"));
    ASSERT_TRUE(inbox->waitFor(1));

    QThread *home = QThread::currentThread();
    // Qt lets an object be moved only from the thread it lives in, so the call is run there and
    // waited for. The link must be home before that thread's event loop is stopped below.
    QMetaObject::invokeMethod(link.get(), [&] { link->moveSocketsToThread(home); }, Qt::BlockingQueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->localPort() != 0 && link->hasSubscriptions(); }, 3000));
    online.quit();
    // The thread has to finish before its QThread object goes out of scope, since destroying a
    // running one aborts the program.
    online.wait();
    EXPECT_EQ(link->thread(), home);
}
