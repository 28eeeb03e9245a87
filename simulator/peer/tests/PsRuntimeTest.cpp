/*
 * Exercises the peer runtime from the CMAC up to whole datagrams. The first two tests call the tag
 * function and the sequence window directly, with times passed in by hand. The receive tests apply
 * a configuration, which starts the worker, stop it again, then feed messages through onDatagram
 * and move the result to device memory with applyReceived. The sending tests leave the worker
 * running and read its output from a plain UDP socket, whose port a second runtime registers as
 * its own. stationOne() is the base configuration, which tests copy and alter.
 */
#include <modbus/tests/ModbusPeers.h>
#include <modbus/tests/ModuleFixture.h>
#include <peer/PsRuntime.h>

#include <QNetworkDatagram>
#include <QUdpSocket>

#include <gtest/gtest.h>

namespace {

// Spaces are dropped before decoding, so vectors can be written in groups.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// The pointer leads into b's own buffer, so b must outlive its use.
const quint8 *bytesOf(const QByteArray &b)
{
    return reinterpret_cast<const quint8 *>(b.constData());
}

// Key A tags what station 1 sends; key B is the one station 1 holds to verify station 2.
const QByteArray kKeyA = hex("000102030405060708090a0b0c0d0e0f");
const QByteArray kKeyB = hex("101112131415161718191a1b1c1d1e1f");

// Station 1 subscribes to topic 5 of station 2 (16 bits into D20) and publishes D10 under topic 7.
PsConfigRecord stationOne()
{
    PsConfigRecord r;
    r.enabled = 1;
    r.station = 1;
    r.srt = 1000;
    std::memcpy(r.ownKey, kKeyA.constData(), 16);
    r.ownKeyValid = 1;
    r.publicationCount = 1;
    // Area addresses count bits, hence the byte offset of D10 times 8.
    r.publications[0] = PsPublication{7, 10, quint32(Device::dOffset(10)) * 8, 16, 0, 0};
    r.subscriptionCount = 1;
    PsSubscription &s = r.subscriptions[0];
    s.topic = 5;
    s.publisher = 2;
    s.ot = 2;
    s.timeout = 100;
    s.address = quint32(Device::dOffset(20)) * 8;
    s.bits = 16;
    // Device words are little-endian, so these two bytes show up in D20 as 0x0201.
    s.substitute[0] = 0x01;
    s.substitute[1] = 0x02;
    r.verifyKeyCount = 1;
    r.verifyKeys[0].station = 2;
    std::memcpy(r.verifyKeys[0].key, kKeyB.constData(), 16);
    return r;
}

// A data message for topic 5, by default a genuine one from station 2; another key or station
// makes one that must be refused.
QByteArray fromTwo(quint32 epoch, quint32 sequence, const char *payloadHex, const QByteArray &key = kKeyB,
                   quint8 station = 2)
{
    return psBuildMessage(bytesOf(key), PsWire::kData, station, 5, epoch, sequence, hex(payloadHex));
}

class PsRuntimeTest : public ModuleTest
{
protected:
    quint16 d20() { return plcReadU16(Device::dOffset(20)); }
    // Hands one message to the runtime and the result to device memory, as the worker and the next scan do.
    quint16 deliver(PsRuntime &rt, const QByteArray &message)
    {
        // Clearing D20 first makes a refused message read back as 0 instead of the value of the
        // one before, so accepted payloads must not be zero.
        plcWriteU16(Device::dOffset(20), 0);
        rt.onDatagram(message);
        rt.applyReceived();
        return d20();
    }
};

} // namespace

TEST(PsCmac, Rfc4493Vectors)
{
    const QByteArray key = hex("2b7e1516 28aed2a6 abf71588 09cf4f3c");
    const QByteArray message = hex("6bc1bee2 2e409f96 e93d7e11 7393172a ae2d8a57 1e03ac9c 9eb76fac 45af8e51"
                                   "30c81c46 a35ce411 e5fbc119 1a0a52ef f69f2445 df4f9b17 ad2b417b e66c3710");
    const std::pair<int, const char *> cases[] = {
        {0, "bb1d6929 e9593728 7fa37d12 9b756746"},
        {16, "070a16b4 6b4d4144 f79bdd9d d04a287c"},
        {40, "dfa66747 de9ae630 30ca3261 1497c827"},
        {64, "51f0bebf 7e3b9d92 fc497417 79363cfe"},
    };
    // Each case tags a prefix of the same 64 bytes: the empty message, one full block, a length
    // that ends in a partial block (40 = 2 * 16 + 8), and four full blocks.
    for (const auto &[length, expected] : cases) {
        quint8 mac[16];
        psCmac(bytesOf(key), bytesOf(message), length, mac);
        EXPECT_EQ(QByteArray(reinterpret_cast<char *>(mac), 16), hex(expected)) << length;
    }
}

TEST(PsSequenceWindowTest, ReplaysJumpsAndEpochs)
{
    PsStationEpochs sender;
    PsSequenceWindow w;
    EXPECT_TRUE(w.accept(sender, 100, 5000, 1000, 0));  // first contact: any sequence
    EXPECT_FALSE(w.accept(sender, 100, 5000, 1000, 1));  // the same message again
    EXPECT_TRUE(w.accept(sender, 100, 5001, 1000, 2));
    EXPECT_FALSE(w.accept(sender, 100, 4999, 1000, 3));  // older
    EXPECT_FALSE(w.accept(sender, 100, 5066, 1000, 4));  // a jump of 65
    EXPECT_TRUE(w.accept(sender, 100, 5065, 1000, 5));   // a jump of 64
    // Again 65 ahead of 5065, and only 495 ms after that one was accepted at 5.
    EXPECT_FALSE(w.accept(sender, 100, 5130, 1000, 500));
    // 1001 ms after the last accepted message. The refused try at 500 did not restart the wait, or
    // only 506 ms would have passed.
    EXPECT_TRUE(w.accept(sender, 100, 5130, 1000, 1006));  // after the reset time
    EXPECT_FALSE(w.accept(sender, 100, 5000, 1000, 3000)); // but never an older one

    // The sender restarts: a new epoch counts only from a fresh sequence start,
    // and the epoch it left is refused for good.
    EXPECT_FALSE(w.accept(sender, 200, 900, 1000, 3001));
    // The refused 900 did not use up epoch 200, which can still begin at 0.
    EXPECT_TRUE(w.accept(sender, 200, 0, 1000, 3002));
    EXPECT_TRUE(w.accept(sender, 200, 1, 1000, 3003));
    // 5131 would have been the next number in epoch 100, so only the retired epoch can refuse it.
    // The next line shows that neither a start at 0 nor a wait beyond the reset time brings it
    // back.
    EXPECT_FALSE(w.accept(sender, 100, 5131, 1000, 3004));
    EXPECT_FALSE(w.accept(sender, 100, 0, 1000, 9000));
}

TEST_F(PsRuntimeTest, ChecksTagKeyStationAndSequence)
{
    PsRuntime rt(binding);
    rt.setCommPort(40001);
    ASSERT_EQ(rt.psApplyConfig(stationOne()), 0);
    ASSERT_TRUE(rt.running());
    rt.stop();  // no worker: no time-out writes between the steps
    // Lands whatever the worker left pending before it stopped, so the first delivery shows only
    // its own message.
    rt.applyReceived();

    EXPECT_EQ(deliver(rt, fromTwo(9, 1, "3412")), 0x1234);
    EXPECT_EQ(deliver(rt, fromTwo(9, 1, "3412")), 0) << "the same datagram twice";
    EXPECT_EQ(deliver(rt, fromTwo(9, 2, "7856", kKeyA)), 0) << "tagged with another key";
    EXPECT_EQ(deliver(rt, fromTwo(9, 2, "7856", kKeyB, 3)), 0) << "a station without verification key";
    EXPECT_EQ(deliver(rt, fromTwo(9, 67, "7856")), 0) << "a jump of 65";
    QByteArray damaged = fromTwo(9, 2, "7856");
    // Byte 18 is the first payload byte, right after the header.
    damaged[18] = 0x79;
    EXPECT_EQ(deliver(rt, damaged), 0) << "payload changed after tagging";
    // Sequence 2 is still free: the refused messages that carried it did not move the window.
    EXPECT_EQ(deliver(rt, fromTwo(9, 2, "7856")), 0x5678);
    // The whole message has 28 bytes (18 header, 2 payload, 8 tag), so this one lacks the last tag
    // byte.
    EXPECT_EQ(deliver(rt, fromTwo(9, 3, "7856").left(27)), 0) << "cut short";

    // A recorded message of an earlier run of station 2 resets nothing.
    EXPECT_EQ(deliver(rt, fromTwo(10, 0, "aaaa")), 0xAAAA);
    // Sequence 3 would have followed 2 in epoch 9, but accepting epoch 10 retired that epoch.
    EXPECT_EQ(deliver(rt, fromTwo(9, 3, "bbbb")), 0);
    rt.stop();
}

TEST_F(PsRuntimeTest, SubstituteBeforeFirstDataAndAfterEachTimeout)
{
    PsRuntime rt(binding);
    rt.setCommPort(40002);
    ASSERT_EQ(rt.psApplyConfig(stationOne()), 0);
    rt.stop();  // the test drives time itself
    const quint32 now = psSteadyMs();
    rt.checkTimeouts(now);
    rt.applyReceived();
    EXPECT_EQ(d20(), 0x0201);
    EXPECT_EQ(deliver(rt, fromTwo(4, 1, "3412")), 0x1234);
    // Zeroed so that a write by the next applyReceived would show.
    plcWriteU16(Device::dOffset(20), 0);
    rt.checkTimeouts(psSteadyMs() + 50);
    rt.applyReceived();
    EXPECT_EQ(d20(), 0);  // alive: nothing written
    // 150 ms is past the 100 ms time-out of the subscription, where the 50 ms above was not.
    rt.checkTimeouts(psSteadyMs() + 150);
    rt.applyReceived();
    EXPECT_EQ(d20(), 0x0201);
}

TEST_F(PsRuntimeTest, PublishesOnChangeAndNothingWhilePaused)
{
    // The receiving side is a plain socket registered as station 2's data port.
    QUdpSocket receiver;
    // Port 0 lets the system pick a free port, which the listener then takes as its comm port.
    ASSERT_TRUE(receiver.bind(QHostAddress(QHostAddress::LocalHost), 0));
    PsConfigRecord two = stationOne();
    two.station = 2;
    two.publicationCount = 0;
    two.subscriptionCount = 0;
    PsRuntime listener(binding);
    listener.setCommPort(receiver.localPort());
    ASSERT_EQ(listener.psApplyConfig(two), 0);

    PsConfigRecord one = stationOne();
    one.publications[0].oc = 1;
    PsRuntime rt(binding);
    rt.setCommPort(40003);
    plcWriteU16(Device::dOffset(10), 0x0A0B);
    ASSERT_EQ(rt.psApplyConfig(one), 0);
    // Waits up to ms for one datagram and returns an empty array when none comes.
    auto next = [&receiver](int ms) {
        return waitFor([&] { return receiver.hasPendingDatagrams() || receiver.waitForReadyRead(5); }, ms)
                   ? receiver.receiveDatagram().data()
                   : QByteArray();
    };
    EXPECT_TRUE(next(100).isEmpty()) << "nothing captured yet";
    rt.capturePublished();
    const QByteArray first = next(3000);
    ASSERT_EQ(first.size(), 28);
    EXPECT_EQ(first.mid(0, 4), hex("53500101"));
    EXPECT_EQ(first.mid(4, 2), hex("0700"));
    EXPECT_EQ(first.mid(16, 4), hex("02000b0a"));
    quint8 tag[8];
    // The tag covers header and payload, 18 + 2 = 20 bytes, under the sender's own key.
    psCmacTag(bytesOf(kKeyA), bytesOf(first), 20, tag);
    EXPECT_EQ(first.right(8), QByteArray(reinterpret_cast<char *>(tag), 8));
    rt.capturePublished();
    EXPECT_TRUE(next(100).isEmpty()) << "unchanged area sent again";
    plcWriteU16(Device::dOffset(10), 0x0C0D);
    rt.capturePublished();
    const QByteArray second = next(3000);
    ASSERT_EQ(second.size(), 28);
    // Little-endian 1, so the first message went out with sequence 0.
    EXPECT_EQ(second.mid(10, 4), hex("01000000"));  // the next sequence
    EXPECT_EQ(second.mid(18, 2), hex("0d0c"));

    rt.clearPublished();  // a paused PLC
    // The change stays unsent, as the worker sends captured data and not device memory itself.
    plcWriteU16(Device::dOffset(10), 0x0E0F);
    EXPECT_TRUE(next(100).isEmpty());
    rt.capturePublished();  // its first run scan
    EXPECT_EQ(next(3000).mid(18, 2), hex("0f0e"));
    rt.stop();
    listener.stop();
}

// Station 1 belongs to the first runtime, which must keep running when the second is turned away.
// The third never gets a comm port, and its diagnosis line names that and not the taken station.
TEST_F(PsRuntimeTest, StationTakenByAnotherInstance)
{
    PsRuntime first(binding);
    first.setCommPort(40004);
    ASSERT_EQ(first.psApplyConfig(stationOne()), 0);
    PsRuntime second(binding);
    second.setCommPort(40005);
    EXPECT_EQ(second.psApplyConfig(stationOne()), -1);
    EXPECT_TRUE(first.running());
    EXPECT_TRUE(store.diagnosis().lines().join('\n').contains(
        QStringLiteral("PS: station 1 already used by another instance")));
    PsRuntime nowhere(binding);
    EXPECT_EQ(nowhere.psApplyConfig(stationOne()), -1);
    EXPECT_TRUE(store.diagnosis().lines().last().endsWith(
        QStringLiteral("PS: instance comm port unknown, peer pub/sub not started")));
    // No key ever reaches the diagnosis buffer.
    for (const QString &line : store.diagnosis().lines())
        EXPECT_FALSE(line.contains(QStringLiteral("000102")));
}

// A follower publishes on the master's beat; when the beat stops it falls back
// to its own period after the sync time-out.
TEST_F(PsRuntimeTest, SyncFollowerFallsBackToFreeRunning)
{
    QUdpSocket receiver;
    ASSERT_TRUE(receiver.bind(QHostAddress(QHostAddress::LocalHost), 0));
    // The listener is station 3 because the test itself plays station 2, the sync master.
    PsConfigRecord three = stationOne();
    three.station = 3;
    three.publicationCount = 0;
    three.subscriptionCount = 0;
    PsRuntime listener(binding);
    listener.setCommPort(receiver.localPort());
    ASSERT_EQ(listener.psApplyConfig(three), 0);

    PsConfigRecord one = stationOne();
    one.syncEnabled = 1;
    one.syncMaster = 2;
    one.syncPeriod = 5;
    one.syncBeat = 1;
    one.syncTimeout = 50;
    one.syncFb = 1;
    PsRuntime rt(binding);
    rt.setCommPort(40006);
    ASSERT_EQ(rt.psApplyConfig(one), 0);
    rt.capturePublished();
    // Counts the datagrams that arrive during the full ms.
    auto received = [&receiver](int ms) {
        int n = 0;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            receiver.waitForReadyRead(10);
            while (receiver.hasPendingDatagrams()) {
                receiver.receiveDatagram();
                ++n;
            }
        }
        return n;
    };
    // 100 ms is twice the sync time-out, so the fallback does not begin before a first beat was
    // heard.
    EXPECT_EQ(received(100), 0) << "no beat, nothing sent";
    // A beat has no payload and is tagged with key B, which station 1 holds for station 2.
    const QByteArray beat = psBuildMessage(bytesOf(kKeyB), PsWire::kSync, 2, 0, 77, 1, {});
    // Goes in through the link port manager's entry, so the beat passes the queue and the worker.
    ASSERT_TRUE(psDeliverDatagram(40006, bytesOf(beat), beat.size()));
    EXPECT_TRUE(waitFor([&] { return receiver.waitForReadyRead(10) || receiver.hasPendingDatagrams(); }, 3000))
        << "the beat sends the publication";
    // The 50 ms time-out leaves about 450 ms for free running, so three messages is a loose lower
    // bound that a slow machine can meet.
    EXPECT_GE(received(500), 3) << "free running after the sync time-out";
    rt.stop();
    listener.stop();
}
