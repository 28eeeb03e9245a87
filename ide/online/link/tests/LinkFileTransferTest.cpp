/*
 * Runs the link's file transfers against a device kept in memory, so that a test can compare both
 * the commands on the wire and the bytes that end up stored. LinkTestPeer hands each request to
 * DeviceFiles::handle, which keeps the open transfer between calls and returns the frames to send
 * back; an empty list means silence. The tests steer that device through its flags, or replace its
 * handler, to lose answers, repeat them or refuse chunks. Then they check the returned status, the
 * command sequence and the progress signals. Where an earlier exchange would blur the sequence,
 * the recorded requests are cleared first.
 */
#include "LinkTestPeer.h"
#include <online/link/PLCConnect.h>
#include "RecordingEthLink.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QMap>
#include <QSignalSpy>
#include <QThread>
#include <QtEndian>
#include <QVector>

#include <memory>
#include <utility>

namespace {
QByteArray md5(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

// The file class of a device, kept in memory: files as they were transferred,
// with the record that announced them.
struct DeviceFiles
{
    // Holds the bytes exactly as they arrived, so a scrambled file stays scrambled here, while the
    // digest in its record is that of the plain data.
    struct File
    {
        QByteArray bytes;
        PlcFileInfo info;
    };
    QMap<QString, File> files;
    // An empty name means that no write is open; chunks are then refused. Name, record and
    // collected bytes become a stored file only at the end command.
    QString writing;
    PlcFileInfo announced;
    QByteArray incoming;
    QString reading;
    // Belongs to the open read. Command 0x32 rewinds it and 0x33 goes on from it, so a read has to
    // begin with 0x32.
    int readOffset = 0;
    // The next end command is lost on its way (the transfer stays open), or it
    // is carried out and only its answer is lost.
    enum class EndLoss { None, Request, Answer } endLoss = EndLoss::None;
    bool unchanged = false;  // answer announcements with 130
    bool answerTwice = false; // the next announcement's answer comes again, late

    // Answers one request by its command alone and remembers the open transfer in the fields
    // above. 0x21 to 0x24 announce, fill and end a write; 0x31 to 0x34 do the same for a read. A
    // command outside these gets no answer, which the link sees as a silent device.
    QList<QByteArray> handle(const LinkTestPeer::Request &r)
    {
        switch (r.command) {
        case 0x21: {
            if (!PlcFileInfo::decode(r.payload, announced))
                return {LinkTestPeer::status(r, 1)};
            // The file name follows the fixed-size record and ends in a zero byte, which
            // chopped(1) removes: after the record, "APP\0" becomes "APP".
            const QString name = QString::fromUtf8(r.payload.mid(PlcFileInfo::RecordSize).chopped(1));
            const auto kept = files.constFind(name);
            // Status 130 means the file is already there. Without the forced flag it needs a valid
            // digest in the new record and the same digest and size in the kept one, so a file
            // announced without a digest is transferred again. No transfer is opened on this path.
            if (unchanged
                || (kept != files.constEnd() && (announced.flags & PlcFileInfo::FlagMd5Valid)
                    && kept->info.md5 == announced.md5 && kept->info.size == announced.size)) {
                const QByteArray answer = LinkTestPeer::status(r, 130);
                // The exchange clears the flag, so just one announcement is answered twice. The
                // two list entries go out as separate pieces, which a test can count.
                if (std::exchange(answerTwice, false))
                    return {answer, answer};
                return {answer};
            }
            writing = name;
            incoming.clear();
            return {LinkTestPeer::status(r, 0)};
        }
        case 0x22:
        case 0x23:
            // A chunk outside an announced transfer is refused, as the device does.
            if (writing.isEmpty())
                return {LinkTestPeer::status(r, 131)};
            // 0x22 replaces what was collected and 0x23 appends to it. A pass that starts over
            // with 0x22 therefore leaves no bytes of the broken pass behind.
            incoming = r.command == 0x22 ? r.payload : incoming + r.payload;
            return {LinkTestPeer::status(r, 0)};
        case 0x24: {
            // An open read takes the end command first: it is closed and nothing is stored.
            if (!reading.isEmpty()) {
                reading.clear();
                return {LinkTestPeer::status(r, 0)};
            }
            // The loss applies to a single end command, so the repeated pass goes through. With
            // Request the function returns before storing, and the write stays open; with Answer
            // the file is stored and the write closed before the silence.
            const EndLoss loss = std::exchange(endLoss, EndLoss::None);
            if (loss == EndLoss::Request)
                return {};
            // Must come before the name is cleared, since the name is the key the file is stored
            // under.
            files[writing] = File{incoming, announced};
            writing.clear();
            if (loss == EndLoss::Answer)
                return {};
            return {LinkTestPeer::status(r, 0)};
        }
        case 0x31: {
            reading = QString::fromUtf8(r.payload.mid(PlcFileInfo::RecordSize).chopped(1));
            if (!files.contains(reading))
                return {LinkTestPeer::status(r, 128)};
            return {LinkTestPeer::reply(r, files[reading].info.encode())};
        }
        case 0x32:
        case 0x33: {
            if (r.command == 0x32)
                readOffset = 0;
            // The wanted length is big-endian, unlike the little-endian size inside the record:
            // the bytes 00 00 04 00 ask for 1024.
            const int n = int(qFromBigEndian<quint32>(r.payload.constData()));
            // For a 2048-byte file and requests of 1024, command 0x32 returns bytes 0 to 1023 and
            // 0x33 returns 1024 to 2047. Past the end mid() gives an empty chunk, so advancing by
            // the requested length does no harm.
            const QByteArray chunk = files[reading].bytes.mid(readOffset, n);
            readOffset += n;
            return {LinkTestPeer::reply(r, chunk)};
        }
        case 0x34:
            reading.clear();
            return {LinkTestPeer::status(r, 0)};
        default:
            return {};
        }
    }
};

// Gives each test a fresh peer and device. Tests reach the device directly to plant, damage or
// remove files without any traffic.
struct FileTransferFixture : ::testing::Test
{
    LinkTestPeer peer;
    std::shared_ptr<DeviceFiles> device = std::make_shared<DeviceFiles>();
    void SetUp() override
    {
        // The handler holds its own shared pointer. The device member is destroyed before the
        // peer, so a handler that relied on the member could run on a dead object.
        auto d = device;
        peer.setHandler([d](const LinkTestPeer::Request &r) { return d->handle(r); });
    }
    // Builds repeatable data whose neighbouring bytes differ: 3, 10, 17 and so on, cut to eight
    // bits. Because 7 is odd, all 256 values occur before the sequence repeats.
    QByteArray pattern(int n)
    {
        QByteArray data(n, '\0');
        for (int i = 0; i < n; ++i)
            data[i] = char(i * 7 + 3);
        return data;
    }
};
} // namespace

TEST_F(FileTransferFixture, ScrambledRoundTripInFullChunks)
{
    RecordingEthLink link(peer.port());
    // Two full chunks must give one 0x22 and one 0x23, with no empty chunk after them.
    const QByteArray data = pattern(2048); // an exact multiple of the 1024-byte chunk
    const QByteArray digest = md5("secret");
    QSignalSpy progress(&link, &PLCConnect::sigProgress);
    ASSERT_EQ(link.downloadFile("ProgCfg", data, true, true, digest), 0);

    EXPECT_EQ(peer.commands(), QList<int>({0x21, 0x22, 0x23, 0x24}));
    const DeviceFiles::File &stored = device->files["ProgCfg"];
    // The device must hold the scrambled form, yet the digest in the record is taken over the
    // plain data. The upload can thus check its result after undoing the scrambling.
    EXPECT_EQ(stored.bytes, link.scramble(data));
    EXPECT_NE(stored.bytes, data);
    EXPECT_EQ(stored.info.size, 2048u);
    EXPECT_EQ(stored.info.md5, md5(data));
    EXPECT_EQ(stored.info.passwordDigest, digest);
    EXPECT_EQ(stored.info.flags, PlcFileInfo::FlagMd5Valid | PlcFileInfo::FlagScrambled);
    EXPECT_EQ(progress.last().at(0).toInt(), 2048);

    // Clearing makes the upload's requests count from 0, so index 1 below is the first read chunk,
    // command 0x32.
    peer.clearRequests();
    QByteArray back;
    ASSERT_EQ(link.uploadFile("ProgCfg", back, digest), 0);
    EXPECT_EQ(back, data);
    EXPECT_EQ(peer.commands(), QList<int>({0x31, 0x32, 0x33, 0x34}));
    EXPECT_EQ(peer.requests().at(1).payload.toHex(), QByteArray("00000400"));
    EXPECT_EQ(link.fileSize("ProgCfg"), 2048);
}

TEST_F(FileTransferFixture, RecordBytesOnTheWire)
{
    RecordingEthLink link(peer.port());
    // One byte fits in the first chunk, so no 0x23 is sent. The third argument asks for a digest
    // and the fourth, false here, for scrambling.
    ASSERT_EQ(link.downloadFile("APP", QByteArray("\x01", 1), true, false, QByteArray()), 0);
    EXPECT_EQ(peer.commands(), QList<int>({0x21, 0x22, 0x24}));
    const QByteArray announce = peer.requests().at(0).payload;
    // The record takes 72 bytes: size at 0 to 3, digest at 4 to 19, password digest area at 20 to
    // 51, flags at 52, and zeros from 53 to 71. The name with its zero byte follows at 72, four
    // bytes for "APP".
    ASSERT_EQ(announce.size(), 72 + 4);
    EXPECT_EQ(announce.left(4).toHex(), QByteArray("01000000")); // little-endian size
    EXPECT_EQ(announce.mid(4, 16), md5(QByteArray("\x01", 1)));
    EXPECT_EQ(announce.mid(20, 32), QByteArray(32, '\0'));
    EXPECT_EQ(quint8(announce.at(52)), 2);
    EXPECT_EQ(announce.mid(53, 19), QByteArray(19, '\0'));
    // The explicit length of 4 keeps the zero byte in the comparison.
    EXPECT_EQ(announce.mid(72), QByteArray("APP\0", 4));
}

TEST_F(FileTransferFixture, UnchangedFileEndsAtTheAnnouncement)
{
    device->unchanged = true;
    RecordingEthLink link(peer.port());
    QSignalSpy progress(&link, &PLCConnect::sigProgress);
    // Status 130 counts as success, so the call returns 0 although no chunk was sent. Progress
    // still jumps to the full 300 bytes in a single signal.
    EXPECT_EQ(link.downloadFile("HARD", pattern(300), true, true, {}), 0);
    EXPECT_EQ(peer.commands(), QList<int>({0x21}));
    ASSERT_EQ(progress.size(), 1);
    EXPECT_EQ(progress.at(0).at(0).toInt(), 300);
}

// The device closes the transfer on the end command, so a write whose end went
// unanswered is announced again before the next pass.
TEST_F(FileTransferFixture, UnacknowledgedEndAnnouncesTheFileAgain)
{
    using Loss = DeviceFiles::EndLoss;
    // 1500 bytes travel as 1024 in 0x22 and 476 in 0x23. After a lost request or without a digest,
    // the second pass repeats everything. When only the answer was lost and a digest was sent, the
    // device already holds the file and answers the second announcement with 130, so the list ends
    // at that 0x21.
    const struct
    {
        const char *name;
        Loss loss;
        bool withMd5;
        QList<int> commands;
    } cases[] = {
        {"end lost on the way", Loss::Request, false, {0x21, 0x22, 0x23, 0x24, 0x21, 0x22, 0x23, 0x24}},
        {"answer lost, digest kept", Loss::Answer, true, {0x21, 0x22, 0x23, 0x24, 0x21}},
        {"answer lost, no digest", Loss::Answer, false, {0x21, 0x22, 0x23, 0x24, 0x21, 0x22, 0x23, 0x24}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with an empty device. A kept file with the same digest and size would
        // end the first announcement with 130 and the end command would never be reached.
        device->files.clear();
        device->endLoss = c.loss;
        peer.clearRequests();
        RecordingEthLink link(peer.port());
        QSignalSpy progress(&link, &PLCConnect::sigProgress);
        EXPECT_EQ(link.downloadFile("APP", pattern(1500), c.withMd5, false, {}), 0);
        EXPECT_EQ(peer.commands(), c.commands);
        EXPECT_EQ(device->files["APP"].bytes, pattern(1500));
        EXPECT_EQ(progress.last().at(0).toInt(), 1500);
    }
}

// A late repeat of one file's answer must not be read as the next file's.
TEST_F(FileTransferFixture, ALateAnswerIsNotTakenForTheNextFile)
{
    RecordingEthLink link(peer.port());
    device->unchanged = true;
    device->answerTwice = true;
    ASSERT_EQ(link.downloadFile("HARD", pattern(300), true, false, {}), 0);
    QElapsedTimer clock;
    clock.start();
    // Both copies must have been written before the second download starts; otherwise the late one
    // might not yet be waiting and the test would prove nothing. The 10 second limit keeps a
    // missing copy from hanging the test.
    while (peer.piecesWritten() < 2 && clock.elapsed() < 10000)
        QThread::msleep(5);
    ASSERT_EQ(peer.piecesWritten(), 2);
    device->unchanged = false;
    peer.clearRequests();
    EXPECT_EQ(link.downloadFile("ProgCfg", pattern(97), true, false, {}), 0);
    // Were the stale 130 accepted here, the download would stop after 0x21 and store nothing. The
    // 97 bytes need just the one chunk.
    EXPECT_EQ(peer.commands(), QList<int>({0x21, 0x22, 0x24}));
    EXPECT_EQ(device->files["ProgCfg"].bytes, pattern(97));
}

TEST_F(FileTransferFixture, EmptyOrMissingFiles)
{
    RecordingEthLink link(peer.port());
    // An empty name or empty data is refused with 128 by the link itself, as the empty request
    // list shows.
    EXPECT_EQ(link.downloadFile("", pattern(4), false, false, {}), 128);
    EXPECT_EQ(link.downloadFile("APP", QByteArray(), false, false, {}), 128);
    EXPECT_TRUE(peer.requests().isEmpty());

    QByteArray out("untouched");
    // This 128 comes from the device. A failed upload leaves the caller's buffer as it was.
    EXPECT_EQ(link.uploadFile("APPCode", out, {}), 128);
    EXPECT_EQ(out, QByteArray("untouched"));
    bool same = false;
    // A missing file compares as an empty one: equal to no data, different from three bytes. Both
    // calls return 0, so the result must be read from the flag and not from the status.
    EXPECT_EQ(link.compareFile("APPCode", QByteArray(), same, {}), 0);
    EXPECT_TRUE(same);
    EXPECT_EQ(link.compareFile("APPCode", pattern(3), same, {}), 0);
    EXPECT_FALSE(same);
    EXPECT_EQ(link.fileSize("APPCode"), 0);

    // A file that exists but whose record is a default one gives 134, which sets it apart from the
    // 128 of a missing file.
    device->files["Zero"] = DeviceFiles::File{QByteArray(), PlcFileInfo()};
    EXPECT_EQ(link.uploadFile("Zero", out, {}), 134);
}

TEST_F(FileTransferFixture, CompareAndDigestMismatch)
{
    RecordingEthLink link(peer.port());
    const QByteArray data = pattern(100);
    ASSERT_EQ(link.downloadFile("ProgCfg", data, true, false, {}), 0);
    bool same = false;
    EXPECT_EQ(link.compareFile("ProgCfg", data, same, {}), 0);
    EXPECT_TRUE(same);
    QByteArray other = data;
    // Replaces byte 50, which is 97 in the pattern (353 - 256), by 'x' (120). The size stays
    // equal, so the difference lies in the content alone.
    other[50] = 'x';
    EXPECT_EQ(link.compareFile("ProgCfg", other, same, {}), 0);
    EXPECT_FALSE(same);

    // The stored record keeps the digest of the undamaged data, so the upload has to notice the
    // mismatch itself and returns 5, the CRC failure.
    device->files["ProgCfg"].bytes[10] = 'x'; // damaged on the device
    QByteArray out;
    EXPECT_EQ(link.uploadFile("ProgCfg", out, {}), 5);
}

TEST_F(FileTransferFixture, DiagnosisLogStopsAtTheFirstMissingPart)
{
    device->files["PLCLOG"] = DeviceFiles::File{QByteArray("line one\n"), PlcFileInfo()};
    // The record must carry the real length, 9 for this text, since the link learns the size from
    // it and not from the chunks.
    device->files["PLCLOG"].info.size = 9;
    RecordingEthLink link(peer.port());
    QSignalSpy log(&link, &PLCConnect::sigUpdataDiagnosis);
    QSignalSpy result(&link, &PLCConnect::sigDiagnosisResult);
    link.getDiagDiagnosis();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log.at(0).at(0).toByteArray(), QByteArray("line one\n"));
    ASSERT_EQ(result.size(), 1);
    EXPECT_EQ(result.at(0).at(0).toInt(), 0);

    device->files.clear();
    log.clear();
    result.clear();
    // With no log on the device there is no text signal, but the result signal still comes and
    // reports 0: a missing log is not an error.
    link.getDiagDiagnosis();
    EXPECT_TRUE(log.isEmpty());
    ASSERT_EQ(result.size(), 1);
    EXPECT_EQ(result.at(0).at(0).toInt(), 0);
}

TEST_F(FileTransferFixture, DeadDeviceDuringWriteFailsAfterThreePasses)
{
    RecordingEthLink link(peer.port());
    auto d = device;
    peer.setHandler([d](const LinkTestPeer::Request &r) -> QList<QByteArray> {
        // Announcements still reach the device, so the transfer is open and just its data gets no
        // response.
        if (r.command == 0x22 || r.command == 0x23)
            return {}; // chunks go unanswered
        return d->handle(r);
    });
    // Since no chunk was answered, 131 is the link's own result here. The first chunk is tried
    // three times under one announcement, because no end command went out that could have closed
    // the transfer.
    EXPECT_EQ(link.downloadFile("APP", pattern(10), false, false, {}), 131);
    EXPECT_EQ(peer.commands(), QList<int>({0x21, 0x22, 0x22, 0x22}));
}

// A runtime that closes a pack download's connection before it answered the record (newcomers took its place) took
// nothing of the pack: the download tries on a new connection, a bounded number of times. One whose record was
// answered is not sent again.
TEST_F(FileTransferFixture, APackDownloadClosedBeforeItsRecordWasAnsweredTriesANewConnectionABoundedNumberOfTimes)
{
    // A key makes the challenge request the first command, otherwise the record is first. When
    // connections are dropped, that first command appears once per attempt, PackConnectAttempts
    // times in all. In the last case the record was answered, so it appears once and the refused
    // first chunk three times.
    const struct
    {
        const char *name;
        QByteArray key;
        bool drop;
        QList<int> commands;
        QString reason;
    } cases[] = {
        {"closed at the challenge request", "key", true,
         QVector<int>(PLCConnect::PackConnectAttempts, Link::FileTransferChallenge).toList(),
         QStringLiteral("The runtime closed the connection before it answered.")},
        {"closed at the record", QByteArray(), true,
         QVector<int>(PLCConnect::PackConnectAttempts, Link::FileDownloadPrepare).toList(),
         QStringLiteral("The runtime closed the connection before it answered.")},
        {"chunks refused after the record was answered", QByteArray(), false,
         {Link::FileDownloadPrepare, Link::FileDownloadStart, Link::FileDownloadStart, Link::FileDownloadStart},
         QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        peer.clearRequests();
        peer.setDropConnections(c.drop);
        auto d = device;
        peer.setHandler([d](const LinkTestPeer::Request &r) -> QList<QByteArray> {
            // Refuses just the first chunk command and leaves the rest, the record included, to
            // the device. With dropped connections the answers do not matter.
            if (r.command == Link::FileDownloadStart)
                return {LinkTestPeer::status(r, 131)};
            return d->handle(r);
        });
        RecordingEthLink link(peer.port());
        ASSERT_TRUE(link.open());
        EXPECT_NE(link.downloadPackFile(QStringLiteral("HMI"), pattern(3000), c.key), int(PLCConnect::Ok));
        EXPECT_EQ(peer.commands(), c.commands);
        // An empty reason in the table means that the text is left unchecked for that case.
        if (!c.reason.isEmpty()) {
            EXPECT_EQ(link.lastFailureReason(), c.reason);
        }
    }
}

// A runtime that refuses the connection says why, in its file information's answer, to whatever the download sends
// first: the download ends on that connection with the runtime's status and reason, signed or not. A status alone,
// as for a record under another key, is no such refusal.
TEST_F(FileTransferFixture, APackDownloadTheRuntimeRefusesWithAReasonEndsOnItsFirstConnection)
{
    // An answer is one status byte, optionally followed by text. With text, the status is returned
    // and the text appears in the reason; with the status alone, a fixed explanation is expected
    // instead. Each list holds one command, so neither kind of refusal leads to another
    // connection.
    const struct
    {
        const char *name;
        QByteArray key;
        QByteArray answer;
        QList<int> commands;
        int status;
        QString reason;
    } cases[] = {
        {"signed, refused at the challenge request", "key", QByteArray(1, char(137)) + "a transfer is active",
         {Link::FileTransferChallenge}, 137,
         QStringLiteral("The runtime refused the connection: a transfer is active.")},
        {"unsigned, refused at the record", QByteArray(), QByteArray(1, char(132)) + "uid 7 is not the runtime's",
         {Link::FileDownloadPrepare}, 132,
         QStringLiteral("The runtime refused the connection: uid 7 is not the runtime's.")},
        {"unsigned, a record refused by its status alone", QByteArray(), QByteArray(1, char(1)),
         {Link::FileDownloadPrepare}, 1,
         QStringLiteral("The runtime refused the pack's file information without a reason; it does so when its "
                        "transfer key is not the IDE's.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        peer.clearRequests();
        const QByteArray answer = c.answer;
        peer.setHandler([answer](const LinkTestPeer::Request &) -> QList<QByteArray> {
            // Replies under the record's command whatever was asked, so in the signed case the
            // challenge request gets an answer that does not echo it. The link must still
            // recognise the refusal.
            return {PLCConnect::buildFrame(Link::FileClass, Link::FileDownloadPrepare, answer)};
        });
        RecordingEthLink link(peer.port());
        ASSERT_TRUE(link.open());
        EXPECT_EQ(link.downloadPackFile(QStringLiteral("HMI"), pattern(3000), c.key), c.status);
        EXPECT_EQ(peer.commands(), c.commands);
        EXPECT_EQ(link.lastFailureReason(), c.reason);
    }
}
