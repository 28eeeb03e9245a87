#include "PaliTestSupport.h"

#include <palisade/entry/HmiFileTransfer.h>
#include <palisade/entry/PackFileStamp.h>

#include <foundation/link/PlcFileInfo.h>

#include <foundation/files/tests/FileFaults.h>
#include <foundation/link/LinkProtocol.h>

#include <HeldLoopbackConnections.h>
#include <MissingPeer.h>
#include <OtherAccount.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTcpServer>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList runClient(int port, const QJsonArray &steps)
{
    return runPackClient(port, steps);
}

QJsonObject connect(const char *name = "a")
{
    return {{"connect", name}};
}

QJsonObject info(const QString &file, int attr = 2, const QString &key = QString())
{
    return {{"info", QJsonObject{{"file", file}, {"attr", attr}, {"key", key}}}};
}

QJsonObject infoWith(const QJsonObject &fields)
{
    return {{"info", fields}};
}

QJsonObject sendFile(const QString &file, int chunk = 512)
{
    return {{"file", file}, {"chunk", chunk}};
}

QJsonObject frame(int sub, const QByteArray &payload = QByteArray(), bool badCheck = false)
{
    return {{"frame", sub}, {"payload", QString::fromLatin1(payload.toHex())}, {"badcheck", badCheck}};
}

QJsonObject recv(int n = 1)
{
    return {{"recv", n}};
}

QByteArray patterned(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed) & 0xff);
    return bytes;
}

int countLines(const LogSandbox &box, const QString &text)
{
    int n = 0;
    for (const QString &line : box.logLines())
        n += line.contains(text);
    return n;
}

// The frame of a file information announcing the file, its digest to be checked, signed by no key.
QByteArray unsignedRecord(const QString &file)
{
    const QByteArray bytes = readText(file);
    PackUploadInfo announced;
    announced.size = quint32(bytes.size());
    announced.md5 = QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
    announced.attributes = PackUploadInfo::AttrMd5;
    announced.name = "HMI";
    return linkFrameEncode(Link::FileClass, Link::FileDownloadPrepare, announced.encode());
}

// What came on the connection so far; *closed once its peer closed it.
QByteArray takeWhatCame(int fd, bool *closed)
{
    QByteArray came;
    char bytes[4096];
    ssize_t n = 0;
    while ((n = ::recv(fd, bytes, sizeof bytes, MSG_DONTWAIT)) > 0)
        came.append(bytes, int(n));
    if (n == 0)
        *closed = true;
    return came;
}

class Transfer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        target = box.path(QStringLiteral("slot/sub/HMI"));
        server.setTargetPath(target);
        port = freePort();
        ASSERT_TRUE(server.listen(port));
        pack = box.path(QStringLiteral("pack-a.zip"));
        writeText(pack, patterned(1300, 1));
        other = box.path(QStringLiteral("pack-b.zip"));
        writeText(other, patterned(700, 2));
    }

    // Makes keyed the transfer of a runtime with the key, every refusal told: the port it listens on, -1 for none.
    int listenKeyed(HmiFileTransfer *keyed, const QString &key)
    {
        keyed->setTargetPath(target);
        keyed->setTransferKey(key.toUtf8());
        keyed->setRefusalIntervalMs(1);
        const int keyedPort = freePort();
        return keyed->listen(keyedPort) ? keyedPort : -1;
    }

    LogSandbox box;
    HmiFileTransfer server;
    QString target;
    QString pack;
    QString other;
    int port = 0;
};

} // namespace

TEST_F(Transfer, PackIsCommittedBeforeTheEndIsAcknowledged)
{
    QSignalSpy ready(&server, &HmiFileTransfer::packReady);
    const QStringList out = runClient(port, {connect(), info(pack), recv(), sendFile(pack), frame(0x24), recv()});
    ASSERT_EQ(out.size(), 3) << out.join('|').toStdString();
    EXPECT_EQ(out[0], QStringLiteral("ack 228000210000000100ff3c"));
    EXPECT_EQ(out[1], QStringLiteral("file acks=3 bad=0"));
    EXPECT_EQ(out[2], QStringLiteral("ack 228000240000000100ff39"));
    EXPECT_EQ(readText(target), readText(pack));
    ASSERT_EQ(ready.count(), 1);
    EXPECT_EQ(ready.at(0).at(0).toString(), QFileInfo(target).absoluteFilePath());
    EXPECT_TRUE(box.logged(QStringLiteral("FILE_TR info name=HMI size=1300 md5=yes attr=0x2")));
    EXPECT_TRUE(box.logged(QStringLiteral("FILE_TR saved 1300 to %1 (commit ").arg(target)));
    EXPECT_EQ(server.state(), HmiFileTransfer::Idle);
}

namespace {

// Asks what the runtime holds of the pack, again while it answers busy; the last answer.
QString askHeld(int port, const QString &pack)
{
    QString answer;
    QElapsedTimer asking;
    asking.start();
    do {
        const QStringList out = runClient(port, {connect(), info(pack, int(PackUploadInfo::AttrMd5 | PackUploadInfo::AttrAskHeld)), recv()});
        answer = out.value(0);
        if (answer != packAckHex(0x21, Link::ResultFileBusy))
            break;
        QTest::qWait(100);
    } while (!asking.hasExpired(30000));
    return answer;
}

void setTimes(const QString &path, const struct stat &from)
{
    const timespec times[2] = {from.st_atim, from.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

} // namespace

// A file's stamp tells its changes only where the kernel keeps its change times: elsewhere there is none.
TEST(PackFileStamps, AFileSystemThatKeepsNoChangeTimesGivesNoStamp)
{
    LogSandbox box;
    const QString file = box.path(QStringLiteral("pack"));
    writeText(file, "pack");
    EXPECT_TRUE(PackFileStamp::of(file).isValid());
    // A regular file whose times the proc file system makes up at each look.
    EXPECT_FALSE(PackFileStamp::of(QStringLiteral("/proc/self/stat")).isValid());
    EXPECT_FALSE(PackFileStamp::of(box.path(QStringLiteral("absent"))).isValid());
}

// A sender that asks is told the pack is held only while the file holds the pack's bytes: a pack changed behind
// the transfer, in place or replaced with its size and times kept, is taken again. The file is known without
// reading it at each question while its stamp vouches for it; where the stamp cannot (the file written before it
// settled, or since it was read), the file's bytes decide, so a pack rewritten with its own bytes is still held.
TEST_F(Transfer, APackIsToldHeldOnlyWhileItsFileHoldsIt)
{
    const QString held = packAckHex(0x21, Link::ResultFileNotModified);
    const QString taken = packAckHex(0x21, 0);
    const QByteArray others = patterned(1300, 9);
    const QByteArray own = readText(pack);
    struct Case
    {
        const char *name;
        std::function<void()> change; // after the pack settled, or before when early
        bool early;
        QString answer;
    };
    const auto inPlace = [this](const QByteArray &bytes) {
        return [this, bytes] {
            struct stat before {};
            ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &before), 0);
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_EQ(file.write(bytes), bytes.size());
            file.close();
            setTimes(target, before);
        };
    };
    const Case cases[] = {
        {"unchanged", [] {}, false, held},
        {"rewritten in place, its size and times kept", inPlace(others), false, taken},
        {"rewritten in place before it settled", inPlace(others), true, taken},
        {"rewritten in place with its own bytes, its size and times kept", inPlace(own), false, held},
        {"rewritten in place with its own bytes before it settled", inPlace(own), true, held},
        {"replaced by a file of its size and times", [this, others] {
             struct stat before {};
             ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &before), 0);
             const QString replacement = target + QStringLiteral(".new");
             writeText(replacement, others);
             setTimes(replacement, before);
             ASSERT_EQ(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(target).constData()), 0);
         }, false, taken},
        {"removed", [this] { ASSERT_TRUE(QFile::remove(target)); }, false, taken},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList out = runClient(port, {connect(), info(pack), recv(), sendFile(pack), frame(0x24), recv()});
        ASSERT_EQ(out.value(2), packAckHex(0x24, 0));
        if (c.early)
            c.change();
        else
            ASSERT_EQ(askHeld(port, pack), held) << "before the change";
        if (!c.early)
            c.change();
        EXPECT_EQ(askHeld(port, pack), c.answer);
    }
}

// A small pack fits the buffer of the file device, so only the size on disk shows that the disk was full; a large
// one fails in a write. Either way the panel keeps the pack it has and tells why it refused the new one: the
// system's reason for the write it refused.
TEST_F(Transfer, AFullDiskKeepsThePreviousPackAndTellsTheSystemsReason)
{
    const QString large = box.path(QStringLiteral("pack-large.zip"));
    writeText(large, patterned(100000, 3));
    const QByteArray reason =
        QByteArray("the pack could not be stored: ") + QString::fromLocal8Bit(std::strerror(EFBIG)).toUtf8();
    for (const QString &sent : {pack, large}) {
        SCOPED_TRACE(sent.toStdString());
        writeText(target, "previous pack");
        QSignalSpy ready(&server, &HmiFileTransfer::packReady);
        QStringList out;
        {
            const FileSizeLimit full(1024);
            out = runClient(port, {connect(), info(sent), recv(), sendFile(sent), frame(0x24), recv()});
        }
        ASSERT_EQ(out.size(), 3) << out.join('|').toStdString();
        EXPECT_TRUE(out[1].startsWith(QStringLiteral("file acks="))) << out[1].toStdString();
        EXPECT_NE(out[2], QStringLiteral("ack 228000240000000100ff39"));
        // Refused with the reason, not a bare failure the sender would take for one to try again.
        EXPECT_TRUE(out[2].contains(QString::fromLatin1(reason.toHex()))) << out[2].toStdString();
        EXPECT_EQ(readText(target), QByteArray("previous pack"));
        EXPECT_EQ(ready.count(), 0);
    }
}

TEST_F(Transfer, DigestDecidesOnlyWhenAnnounced)
{
    writeText(target, "old pack");
    QSignalSpy ready(&server, &HmiFileTransfer::packReady);
    const QString wrong = QStringLiteral("00112233445566778899aabbccddeeff");
    QStringList out = runClient(port, {connect(), infoWith({{"file", pack}, {"md5", wrong}, {"attr", 2}}), recv(),
                                       sendFile(pack), frame(0x24), recv()});
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(out[2], QStringLiteral("ack 228000240000000101ff38"));
    const QString actual = QString::fromLatin1(QCryptographicHash::hash(readText(pack), QCryptographicHash::Md5).toHex());
    EXPECT_TRUE(box.loggedAt(QStringLiteral("error"),
                             QStringLiteral("MD5 mismatch expected=%1 actual=%2").arg(wrong, actual)));
    EXPECT_EQ(readText(target), QByteArray("old pack"));
    EXPECT_EQ(ready.count(), 0);

    // Attribute bit 1 clear: only the size is checked.
    out = runClient(port, {connect(), infoWith({{"file", pack}, {"md5", wrong}, {"attr", 0}}), recv(), sendFile(pack),
                           frame(0x24), recv()});
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(out[2], QStringLiteral("ack 228000240000000100ff39"));
    EXPECT_EQ(readText(target), readText(pack));
    EXPECT_EQ(ready.count(), 1);
}

TEST_F(Transfer, RefusalsTable)
{
    // Each case's refusal is told, not counted with the one of the case before.
    server.setRefusalIntervalMs(1);
    struct Case
    {
        const char *name;
        QJsonArray steps;
        QStringList acks;
        QString log;
    };
    QJsonObject tooLong{{"raw", "22800023040000010000"}};
    const Case cases[] = {
        {"name X", {connect(), infoWith({{"file", pack}, {"name", "X"}}), recv()}, {packAckHex(0x21, 1)},
         "FILE_TR info rejected: name is \"X\""},
        {"name hmi", {connect(), infoWith({{"file", pack}, {"name", "hmi"}}), recv()}, {packAckHex(0x21, 1)},
         "FILE_TR info rejected: name is \"hmi\""},
        {"size 0", {connect(), infoWith({{"file", pack}, {"size", 0}}), recv()}, {packAckHex(0x21, 1)},
         "FILE_TR info rejected: size 0"},
        {"encrypted", {connect(), info(pack, 0x6), recv()}, {packAckHex(0x21, 1)},
         "FILE_TR info rejected: encryption is not supported"},
        {"short record", {connect(), frame(0x21, QByteArray(75, '\0')), recv()}, {packAckHex(0x21, 1)},
         "FILE_TR info rejected: metadata too short"},
        {"payload over the limit", {connect(), tooLong, recv(), QJsonObject{{"closed", true}}},
         {packAckHex(0x23, 1), QStringLiteral("closed")},
         "FILE_TR frame of 67108865 bytes refused: longer than 65536, connection closed"},
        // After a bad check the information is needed again: the start is refused.
        {"wrong check", {connect(), info(pack), recv(), frame(0x22, "abc", true), recv(), frame(0x22, "abc"), recv()},
         {packAckHex(0x21, 0), packAckHex(0x22, 1), packAckHex(0x22, 1)}, "FILE_TR start rejected in state=0"},
        {"start in idle", {connect(), frame(0x22, "abc"), recv()}, {packAckHex(0x22, 1)},
         "FILE_TR start rejected in state=0"},
        {"start longer than the file", {connect(), info(other), recv(), frame(0x22, QByteArray(701, 'x')), recv()},
         {packAckHex(0x21, 0), packAckHex(0x22, 1)}, "FILE_TR start overflows expected=700 add=701"},
        {"data beyond the size",
         {connect(), info(other), recv(), frame(0x22, QByteArray(600, 'x')), recv(), frame(0x23, QByteArray(101, 'x')),
          recv()},
         {packAckHex(0x21, 0), packAckHex(0x22, 0), packAckHex(0x23, 1)}, "FILE_TR chunk overflows expected=700 received=600 add=101"},
        {"end too early", {connect(), info(other), recv(), frame(0x22, QByteArray(600, 'x')), recv(), frame(0x24), recv()},
         {packAckHex(0x21, 0), packAckHex(0x22, 0), packAckHex(0x24, 1)}, "FILE_TR end rejected state=2 payload=0 received=600 expected=700"},
        {"other sub-command", {connect(), frame(0x31), recv()}, {packAckHex(0x31, 1)}, "FILE_TR unsupported sub=0x0031 payload=0"},
    };
    for (const Case &c : cases) {
        QStringList expected = c.acks;
        const QStringList out = runClient(port, c.steps);
        EXPECT_EQ(out, expected) << c.name;
        EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"), c.log)) << c.name;
        EXPECT_FALSE(QFile::exists(target)) << c.name;
    }
    // A wrong head or class closes the connection.
    EXPECT_EQ(runClient(port, {connect(), QJsonObject{{"raw", "2201002100000000ffbc"}}, QJsonObject{{"closed", true}}}),
              QStringList{QStringLiteral("closed")});
    EXPECT_TRUE(box.logged(QStringLiteral("FILE_TR bad frame header head=0x22 cmd=0x01 buffered=10")));
}

// The largest pack the IDE sends is the largest the panel takes: a record of exactly that size is taken,
// one byte more is refused with its size.
TEST_F(Transfer, ThePanelTakesThePackSizeTheIdeSendsAndNoMore)
{
    server.setRefusalIntervalMs(1);
    const struct
    {
        qint64 size;
        QString ack;
    } cases[] = {
        {qint64(PackUploadInfo::MaxSize), packAckHex(0x21, 0)},
        {qint64(PackUploadInfo::MaxSize) + 1, packAckHex(0x21, 1)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        const QStringList out = runClient(port, {connect(), infoWith({{"file", pack}, {"size", double(c.size)}}), recv()});
        EXPECT_EQ(out, QStringList{c.ack});
        EXPECT_EQ(box.loggedAt(QStringLiteral("warn"), QStringLiteral("FILE_TR info rejected: size %1").arg(c.size)),
                  c.size > qint64(PackUploadInfo::MaxSize));
    }
}

TEST_F(Transfer, EndsDuringAndAfterTheSave)
{
    QSignalSpy ready(&server, &HmiFileTransfer::packReady);
    const QByteArray end = QByteArray::fromHex("22800024000000" "00ff3a");
    const QString ends = QString::fromLatin1((end + end + end).toHex());
    const QStringList out = runClient(
        port, {connect(), info(pack), recv(), sendFile(pack), QJsonObject{{"raw", ends}}, recv(3), frame(0x24), recv()});
    ASSERT_EQ(out.size(), 6) << out.join('|').toStdString();
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(out[i], QStringLiteral("ack 228000240000000100ff39")) << i;
    EXPECT_EQ(countLines(box, QStringLiteral("FILE_TR end repeated while saving, ack deferred payload=0")), 2);
    EXPECT_TRUE(box.logged(QStringLiteral("FILE_TR end repeated after save, ack ok payload=0")));
    EXPECT_EQ(ready.count(), 1);
}

TEST_F(Transfer, RepeatedInformationAndRestarts)
{
    writeText(target, "old pack");
    QSignalSpy ready(&server, &HmiFileTransfer::packReady);
    // The same information again is a duplicate and counts from 0: the data frame is out of state.
    QStringList out = runClient(port, {connect(), info(pack), recv(), frame(0x22, readText(pack).left(512)), recv(),
                                       info(pack), recv(), frame(0x23, readText(pack).mid(512, 10)), recv()});
    EXPECT_EQ(out, QStringList({packAckHex(0x21, 0), packAckHex(0x22, 0), packAckHex(0x21, 0), packAckHex(0x23, 1)}));
    EXPECT_TRUE(box.logged(QStringLiteral("FILE_TR info duplicate size=1300")));
    EXPECT_TRUE(box.logged(QStringLiteral("FILE_TR data rejected in state=1 received=0")));

    // Another file announced mid-transfer drops the partial one; the target stays until a commit.
    out = runClient(port, {connect(), info(pack), recv(), frame(0x22, readText(pack).left(512)), recv(), info(other),
                           recv(), frame(0x24), recv()});
    EXPECT_EQ(out, QStringList({packAckHex(0x21, 0), packAckHex(0x22, 0), packAckHex(0x21, 0), packAckHex(0x24, 1)}));
    EXPECT_EQ(readText(target), QByteArray("old pack"));

    // A start while receiving writes the file again from that chunk.
    out = runClient(port, {connect(), info(pack), recv(), frame(0x22, QByteArray(512, 'z')), recv(), sendFile(pack),
                           frame(0x24), recv()});
    EXPECT_EQ(out, QStringList({packAckHex(0x21, 0), packAckHex(0x22, 0), QStringLiteral("file acks=3 bad=0"), packAckHex(0x24, 0)}));
    EXPECT_TRUE(box.logged(QStringLiteral("FILE_TR start retry, discard 512 bytes")));
    EXPECT_EQ(readText(target), readText(pack));
    EXPECT_EQ(ready.count(), 1);
    QDir folder(QFileInfo(target).absolutePath());
    EXPECT_EQ(folder.entryList(QDir::Files), QStringList{QStringLiteral("HMI")});
}

TEST_F(Transfer, FramesAcrossReads)
{
    const QByteArray small = "tiny";
    writeText(other, small);
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(small, QCryptographicHash::Md5).toHex());
    auto encoded = [](int sub, const QByteArray &payload) {
        QByteArray f = QByteArray::fromHex("2280") + char(sub >> 8) + char(sub & 0xff);
        const quint32 n = quint32(payload.size());
        f += char(n >> 24);
        f += char(n >> 16);
        f += char(n >> 8);
        f += char(n);
        f += payload;
        int sum = 0;
        for (char b : f)
            sum += quint8(b);
        const int check = (0x10000 - (sum & 0xffff)) & 0xffff;
        f += char(check >> 8);
        f += char(check & 0xff);
        return f;
    };
    // The start frame in two writes, then data and end in one write.
    const QByteArray startFrame = encoded(0x22, "ti");
    const QByteArray tail = encoded(0x23, "ny") + encoded(0x24, QByteArray());
    QSignalSpy ready(&server, &HmiFileTransfer::packReady);
    const QStringList out = runClient(
        port, {connect(), infoWith({{"file", other}, {"md5", md5}}), recv(),
               QJsonObject{{"parts", QJsonArray{QString::fromLatin1(startFrame.left(5).toHex()),
                                                QString::fromLatin1(startFrame.mid(5).toHex())}}},
               recv(), QJsonObject{{"raw", QString::fromLatin1(tail.toHex())}}, recv(2)});
    EXPECT_EQ(out, QStringList({packAckHex(0x21, 0), packAckHex(0x22, 0), packAckHex(0x23, 0), packAckHex(0x24, 0)}));
    EXPECT_EQ(readText(target), small);
    EXPECT_EQ(ready.count(), 1);
}

TEST_F(Transfer, OneClientAtATime)
{
    server.setRefusalIntervalMs(1);
    QSignalSpy ready(&server, &HmiFileTransfer::packReady);
    // A second client during a transfer is closed; the first goes on.
    QStringList out = runClient(port, {connect("a"), info(pack), recv(), connect("b"), QJsonObject{{"closed", true}},
                                       QJsonObject{{"use", "a"}}, sendFile(pack), frame(0x24), recv()});
    EXPECT_EQ(out, QStringList({packAckHex(0x21, 0), QStringLiteral("closed"), QStringLiteral("file acks=3 bad=0"),
                                packAckHex(0x24, 0)}));
    EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"), QStringLiteral("FILE_TR refused client 127.0.0.1:")));
    EXPECT_TRUE(box.logged(QStringLiteral("while a transfer is active")));

    // A newcomer that speaks takes the place of a client that sent nothing valid; one that says nothing waits
    // and is closed, told once for its address.
    out = runClient(port, {connect("a"), connect("b"), info(other), recv(), connect("c"),
                           QJsonObject{{"closed", true}}, QJsonObject{{"use", "a"}}, QJsonObject{{"closed", true}}});
    EXPECT_EQ(out, QStringList({packAckHex(0x21, 0), QStringLiteral("closed"), QStringLiteral("closed")}));
    EXPECT_TRUE(box.logged(QStringLiteral("gave way to a newcomer: it had no upload under way")));
    EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"), QStringLiteral("sent nothing valid")));

    // One that asked for its challenge holds its place for a few seconds, then gives way to a newcomer that speaks.
    out = runClient(port, {connect("a"), QJsonObject{{"challenge", true}}, connect("b"), info(other), recv(),
                           QJsonObject{{"use", "a"}}, QJsonObject{{"closed", true}}});
    EXPECT_EQ(out, QStringList({packAckHex(0x21, 0), QStringLiteral("closed")}));

    // A client gone during the save still gets its pack committed.
    out = runClient(port, {connect(), info(other), recv(), sendFile(other), frame(0x24), QJsonObject{{"close", true}}});
    EXPECT_TRUE(waitFor([&]() { return ready.count() == 2; }));
    EXPECT_EQ(readText(target), readText(other));
}

// A client just served that has sent nothing yet keeps its place against a newcomer that spoke in the same turn:
// the IDE's record takes a moment to come after its connect. Both connect and the newcomer speaks before the
// transfer runs; the turns that follow are few, well within the first frame's grace.
TEST_F(Transfer, AClientJustServedKeepsItsPlaceForItsFirstFrame)
{
    const int served = connectAtOnce(port);
    const int newcomer = connectAtOnce(port, linkFrameEncode(Link::FileClass, Link::FileTransferChallenge, QByteArray()));
    ASSERT_GE(served, 0);
    ASSERT_GE(newcomer, 0);
    bool servedClosed = false;
    bool newcomerClosed = false;
    QByteArray toServed;
    QByteArray toNewcomer;
    // Each has its challenge: the first is served, the newcomer waits, its request read.
    for (int turn = 0; turn < 1000 && (toServed.isEmpty() || toNewcomer.isEmpty()); ++turn) {
        QCoreApplication::processEvents();
        toServed += takeWhatCame(served, &servedClosed);
        toNewcomer += takeWhatCame(newcomer, &newcomerClosed);
    }
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    toServed += takeWhatCame(served, &servedClosed);
    EXPECT_FALSE(toServed.isEmpty());
    EXPECT_FALSE(toNewcomer.isEmpty());
    EXPECT_FALSE(servedClosed);
    EXPECT_FALSE(box.logged(QStringLiteral("gave way to a newcomer")));
    ::close(served);
    ::close(newcomer);
}

TEST_F(Transfer, UploadsAreAuthenticatedWithTheKey)
{
    const QString key = QStringLiteral("k3y-for-the-test");
    HmiFileTransfer keyed;
    const int keyedPort = listenKeyed(&keyed, key);
    ASSERT_GT(keyedPort, 0);
    QSignalSpy ready(&keyed, &HmiFileTransfer::packReady);
    const QString wrong = QStringLiteral("00112233445566778899aabbccddeeff");
    const QStringList out = runClient(
        keyedPort,
        {connect(), info(pack), recv(), info(pack, 2, QStringLiteral("another key")), recv(),
         // Signed, but without the digest flag and with a wrong digest: the digest is checked all the same.
         infoWith({{"file", pack}, {"md5", wrong}, {"attr", 0}, {"key", key}}), recv(), sendFile(pack), frame(0x24),
         // The signed record spent its challenge: the next upload asks for a new one.
         recv(), QJsonObject{{"challenge", true}}, info(pack, 2, key), recv(), sendFile(pack), frame(0x24), recv()});
    EXPECT_EQ(out, QStringList({packAckHex(0x21, 1), packAckHex(0x21, 1), packAckHex(0x21, 0), QStringLiteral("file acks=3 bad=0"),
                                packAckHex(0x24, 1), packAckHex(0x21, 0), QStringLiteral("file acks=3 bad=0"),
                                packAckHex(0x24, 0)}));
    EXPECT_EQ(countLines(box, QStringLiteral("FILE_TR info rejected: authentication failed")), 2);
    EXPECT_TRUE(box.logged(QStringLiteral("MD5 mismatch")));
    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(readText(target), readText(pack));
    EXPECT_FALSE(box.logged(key));
    // With a key the peer's account is not looked up: the log names the client by its address alone.
    EXPECT_TRUE(box.logged(QStringLiteral("FILE_TR client 127.0.0.1:")));
    EXPECT_FALSE(box.logged(QStringLiteral("(uid %1)").arg(::geteuid())));

    // Without a key nothing but loopback is served.
    HmiFileTransfer open;
    open.setBindAddress(QStringLiteral("0.0.0.0"));
    QString error;
    EXPECT_FALSE(open.listen(freePort(), &error));
    EXPECT_FALSE(open.isListening());
    EXPECT_TRUE(error.contains(QStringLiteral("no transfer key for the non-loopback address 0.0.0.0")))
        << error.toStdString();
}

// Records whose HMAC no key made count as no record: newcomers waiting with forged ones give way to one whose
// record is signed, which is served once the client served gives way. A forged record counted as signed would
// keep the signed one out, its peer's waiting places all taken.
TEST_F(Transfer, WaitingForgedRecordsGiveWayToASignedOne)
{
    const QString key = QStringLiteral("k3y-for-the-test");
    HmiFileTransfer keyed;
    const int keyedPort = listenKeyed(&keyed, key);
    ASSERT_GT(keyedPort, 0);
    // The one served has just uploaded: it holds its place a few seconds, while the newcomers wait.
    QJsonArray steps{connect("a"), info(pack, 2, key), recv(), sendFile(pack), frame(0x24), recv()};
    for (int i = 0; i < HmiFileTransfer::kMaxWaitingPerPeer; ++i)
        steps << connect(qPrintable(QStringLiteral("forged%1").arg(i))) << info(other, 2, QStringLiteral("not the key"));
    // Their records are read before the signed one comes.
    steps << QJsonObject{{"sleep", 300}} << connect("signed") << info(other, 2, key) << recv() << sendFile(other)
          << frame(0x24) << recv();
    const QStringList out = runClient(keyedPort, steps);
    EXPECT_EQ(out, QStringList({packAckHex(0x21, 0), QStringLiteral("file acks=3 bad=0"), packAckHex(0x24, 0),
                                packAckHex(0x21, 0), QStringLiteral("file acks=2 bad=0"), packAckHex(0x24, 0)}))
        << box.logLines().join('\n').toStdString();
    EXPECT_EQ(readText(target), readText(other));
}

// An upload recorded on one connection is refused on the next: the
// authenticator covers that connection's challenge.
TEST_F(Transfer, ARecordedUploadIsRefusedOnAnotherConnection)
{
    const QString key = QStringLiteral("k3y-for-the-test");
    HmiFileTransfer keyed;
    keyed.setTargetPath(target);
    keyed.setTransferKey(key.toUtf8());
    const int keyedPort = freePort();
    ASSERT_TRUE(keyed.listen(keyedPort));
    QSignalSpy ready(&keyed, &HmiFileTransfer::packReady);
    const QStringList out =
        runClient(keyedPort, {connect("a"), info(pack, 2, key), recv(), sendFile(pack), frame(0x24), recv(),
                              QJsonObject{{"close", true}}, connect("b"), info(other, 2, key), recv(), sendFile(other),
                              frame(0x24), recv(), QJsonObject{{"close", true}}, connect("c"),
                              QJsonObject{{"replay", "a"}}});
    EXPECT_EQ(out, QStringList({packAckHex(0x21, 0), QStringLiteral("file acks=3 bad=0"), packAckHex(0x24, 0), packAckHex(0x21, 0),
                                QStringLiteral("file acks=2 bad=0"), packAckHex(0x24, 0),
                                QStringLiteral("replay frames=5 bad=5")}));
    EXPECT_EQ(countLines(box, QStringLiteral("FILE_TR info rejected: authentication failed")), 1);
    EXPECT_EQ(ready.count(), 2);
    EXPECT_EQ(readText(target), readText(other));
}

// A signed record is good for one upload: sent again on its own connection it
// is refused, and a challenge left unused for the stall time expires; a new
// one is had for the asking.
TEST_F(Transfer, AChallengeSignsOneRecordAndExpires)
{
    const QString key = QStringLiteral("k3y-for-the-test");
    HmiFileTransfer keyed;
    keyed.setTargetPath(target);
    keyed.setTransferKey(key.toUtf8());
    keyed.setRefusalIntervalMs(1);
    const int keyedPort = freePort();
    ASSERT_TRUE(keyed.listen(keyedPort));
    QSignalSpy ready(&keyed, &HmiFileTransfer::packReady);
    QStringList out = runClient(keyedPort, {connect("a"), info(pack, 2, key), recv(), sendFile(pack), frame(0x24),
                                            recv(), QJsonObject{{"replay", "a"}}});
    EXPECT_EQ(out, QStringList({packAckHex(0x21, 0), QStringLiteral("file acks=3 bad=0"), packAckHex(0x24, 0),
                                QStringLiteral("replay frames=5 bad=5")}));
    EXPECT_TRUE(box.logged(QStringLiteral("FILE_TR info rejected: its challenge signed an earlier record")));
    EXPECT_EQ(ready.count(), 1);

    keyed.setStallTimeoutMs(200);
    out = runClient(keyedPort, {connect(), QJsonObject{{"sleep", 400}}, info(other, 2, key), recv(),
                                QJsonObject{{"challenge", true}}, info(other, 2, key), recv(), sendFile(other),
                                frame(0x24), recv()});
    EXPECT_EQ(out, QStringList({packAckHex(0x21, 1), packAckHex(0x21, 0), QStringLiteral("file acks=2 bad=0"),
                                packAckHex(0x24, 0)}));
    EXPECT_TRUE(box.logged(QStringLiteral("FILE_TR info rejected: its challenge expired")));
    EXPECT_EQ(ready.count(), 2);
    EXPECT_EQ(readText(target), readText(other));
}

// A peer asking for challenges without end gets one answer and is closed; one
// sending frames that fail their check is told once with a count, not a line a frame.
TEST_F(Transfer, FloodsOfOneConnectionAreCutOrSummarised)
{
    QByteArray requests;
    for (int i = 0; i < 1000; ++i)
        requests += linkFrameEncode(Link::FileClass, Link::FileTransferChallenge, QByteArray());
    EXPECT_EQ(runClient(port, {connect(), QJsonObject{{"raw", QString::fromLatin1(requests.toHex())}},
                               QJsonObject{{"closed", true}}}),
              QStringList{QStringLiteral("closed")});
    EXPECT_EQ(countLines(box, QStringLiteral("asked again for its challenge, connection closed")), 1);

    QByteArray bad;
    for (int i = 0; i < 2000; ++i) {
        QByteArray one = linkFrameEncode(Link::FileClass, Link::FileDownloadData, QByteArray(1, 'x'));
        one[one.size() - 1] = char(one.at(one.size() - 1) ^ 0x01);
        bad += one;
    }
    const QStringList out = runClient(port, {connect(), QJsonObject{{"raw", QString::fromLatin1(bad.toHex())}},
                                             recv(2000)});
    EXPECT_EQ(out.size(), 2000);
    EXPECT_EQ(out.count(packAckHex(0x23, 1)), 2000);
    EXPECT_EQ(countLines(box, QStringLiteral("FILE_TR checksum failed")), 1);
    EXPECT_EQ(countLines(box, QStringLiteral("FILE_TR ack sub=")), 0);
}

// Peers that connect, ask for their challenge and reset their connection at once, one after another beside
// uploads served: the answer written to a connection its peer reset ends that connection in the write, and
// a newcomer waiting may be served in its place; every upload is still taken whole.
TEST_F(Transfer, PeersThatAskAndResetBesideServedUploads)
{
    const QString key = QStringLiteral("k3y-for-the-test");
    HmiFileTransfer keyed;
    const int keyedPort = listenKeyed(&keyed, key);
    ASSERT_GT(keyedPort, 0);
    const QByteArray ask = linkFrameEncode(Link::FileClass, Link::FileTransferChallenge, QByteArray());
    int asked = 0;
    QTimer asker;
    asker.setInterval(1);
    QObject::connect(&asker, &QTimer::timeout, [&]() {
        for (int i = 0; i < 4; ++i) {
            const int fd = connectAtOnce(keyedPort, ask);
            if (fd < 0)
                continue;
            const linger reset{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            ::close(fd);
            ++asked;
        }
    });
    asker.start();
    const int uploads = 10;
    for (int upload = 0; upload < uploads; ++upload) {
        const QString sent = upload % 2 ? other : pack;
        const QStringList out = runClient(keyedPort, {connect(), QJsonObject{{"challenge", true}}, info(sent, 2, key),
                                                      recv(), sendFile(sent), frame(0x24), recv()});
        EXPECT_EQ(out.value(out.size() - 1), packAckHex(0x24, 0)) << upload << " " << out.join(' ').toStdString();
    }
    asker.stop();
    EXPECT_GT(asked, 100);
    EXPECT_EQ(readText(target), readText(other));
    // A connection reset before it was taken is no client: none is told without its address.
    EXPECT_FALSE(box.logged(QStringLiteral("client :"))) << box.logLines().join('\n').toStdString();
}

// Without a key another account of this machine sends nothing; the log names it.
TEST_F(Transfer, WithoutAKeyOnlyTheRuntimesOwnAccountSends)
{
    const QuorvantisTest::OtherAccount otherAccount;
    if (!otherAccount.available())
        QUORVANTIS_MISSING_PEER(otherAccount.problem().toStdString());
    const QByteArray infoFrame = unsignedRecord(pack);
    // Told why as it comes and again in answer to its record, then closed.
    const QString reason =
        QStringLiteral("uid %1 is not the runtime's account and no transfer key is set").arg(otherAccount.uid());
    const QByteArray told =
        linkFrameEncode(Link::FileClass, Link::FileDownloadPrepare, char(Link::ResultWriteDenied) + reason.toUtf8());
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_EQ(otherAccount.run(QStringLiteral("/usr/bin/python3"),
                                   QuorvantisTest::peerScript("tcp", quint16(port), infoFrame))
                      .trimmed(),
                  (told + told).toHex() + " closed");
    // The second refusal waits to be told with its count.
    EXPECT_EQ(countLines(box, QStringLiteral("FILE_TR refused client 127.0.0.1:")), 1);
    EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"), QStringLiteral("FILE_TR refused client 127.0.0.1:")));
    EXPECT_TRUE(box.logged(QStringLiteral(": uid %1 is not the runtime's account and no transfer key is set")
                               .arg(otherAccount.uid())));
    EXPECT_EQ(server.state(), HmiFileTransfer::Idle);

    // The runtime's own account is named and served.
    const QStringList out = runClient(port, {connect(), info(pack), recv(), sendFile(pack), frame(0x24), recv()});
    EXPECT_EQ(out.last(), packAckHex(0x24, 0));
    EXPECT_TRUE(box.logged(QStringLiteral("FILE_TR client 127.0.0.1:")));
    EXPECT_TRUE(box.logged(QStringLiteral("(uid %1)").arg(::geteuid())));
    EXPECT_EQ(readText(target), readText(pack));
}

// Newcomers beside an upload under way are told why before they are closed: the answer of a file information, status
// "busy" and the reason, as they come and again to what they send first, which ends them at once. Held being told,
// their count is bounded: past it a newcomer is closed without a word. The upload goes on.
TEST_F(Transfer, NewcomersBesideAnUploadAreToldWhyAndHoldNothing)
{
    server.setRefusalLingerMs(60000);
    const int served = connectAtOnce(port);
    ASSERT_GE(served, 0);
    bool closed = false;
    QByteArray came;
    const auto await = [&](int fd, const std::function<bool()> &done) {
        for (int turn = 0; turn < 2000 && !done(); ++turn) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            came += takeWhatCame(fd, &closed);
        }
    };
    await(served, [&] { return came.size() >= linkReplyFrameSize(PackUploadInfo::ChallengeSize); });
    const QByteArray record = unsignedRecord(pack);
    ASSERT_EQ(::write(served, record.constData(), size_t(record.size())), record.size());
    came.clear();
    await(served, [&] { return came.size() >= linkReplyFrameSize(1); });
    ASSERT_EQ(came, linkFrameEncode(Link::FileClass, Link::FileDownloadPrepare, QByteArray(1, '\0')));
    ASSERT_EQ(server.state(), HmiFileTransfer::Announced);

    const QByteArray told = linkFrameEncode(Link::FileClass, Link::FileDownloadPrepare,
                                            char(Link::ResultFileBusy) + QByteArray("a transfer is active"));
    constexpr int kNewcomers = TurnedAwayClients::kMaxTold + 8;
    struct Newcomer
    {
        int fd = -1;
        QByteArray came;
        bool closed = false;
    };
    std::vector<Newcomer> newcomers(kNewcomers);
    for (Newcomer &newcomer : newcomers) {
        newcomer.fd = connectAtOnce(port);
        ASSERT_GE(newcomer.fd, 0);
    }
    const auto settled = [&] {
        return std::all_of(newcomers.begin(), newcomers.end(),
                           [&](const Newcomer &n) { return n.closed || n.came == told; });
    };
    for (int turn = 0; turn < 2000 && !settled(); ++turn) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        for (Newcomer &newcomer : newcomers)
            newcomer.came += takeWhatCame(newcomer.fd, &newcomer.closed);
    }
    int toldOpen = 0;
    for (const Newcomer &newcomer : newcomers) {
        EXPECT_TRUE(newcomer.closed ? newcomer.came.isEmpty() : newcomer.came == told)
            << newcomer.came.toHex().toStdString();
        toldOpen += !newcomer.closed;
    }
    EXPECT_EQ(toldOpen, TurnedAwayClients::kMaxTold);

    // One told that sends its record is answered alike and closed.
    Newcomer &first = *std::find_if(newcomers.begin(), newcomers.end(), [](const Newcomer &n) { return !n.closed; });
    ASSERT_EQ(::write(first.fd, record.constData(), size_t(record.size())), record.size());
    for (int turn = 0; turn < 2000 && !first.closed; ++turn) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        first.came += takeWhatCame(first.fd, &first.closed);
    }
    EXPECT_TRUE(first.closed);
    EXPECT_EQ(first.came, told + told);
    for (const Newcomer &newcomer : newcomers)
        ::close(newcomer.fd);

    // The upload goes on to its end.
    QSignalSpy ready(&server, &HmiFileTransfer::packReady);
    const QByteArray bytes = readText(pack);
    QByteArray rest = linkFrameEncode(Link::FileClass, Link::FileDownloadStart, bytes)
                      + linkFrameEncode(Link::FileClass, Link::FileDownloadComplete, QByteArray());
    ASSERT_EQ(::write(served, rest.constData(), size_t(rest.size())), rest.size());
    EXPECT_TRUE(waitFor([&] { return ready.count() == 1; }));
    ::close(served);
    EXPECT_EQ(readText(target), bytes);
}

// A busy machine's thousands of sockets keep no upload of the runtime's own account out.
TEST_F(Transfer, TheRuntimesOwnAccountSendsOnABusyMachine)
{
    const QuorvantisTest::HeldLoopbackConnections busy(5000);
    ASSERT_TRUE(busy.problem().isEmpty()) << busy.problem().toStdString();
    for (int upload = 0; upload < 10; ++upload) {
        SCOPED_TRACE(upload);
        const QString sent = upload % 2 ? other : pack;
        const QStringList out = runClient(port, {connect(), info(sent), recv(), sendFile(sent), frame(0x24), recv()});
        ASSERT_FALSE(out.isEmpty());
        EXPECT_EQ(out.last(), packAckHex(0x24, 0));
        EXPECT_EQ(readText(target), readText(sent));
    }
    EXPECT_FALSE(box.logged(QStringLiteral("is not the runtime's account")));
}

// A frame longer than any the IDE sends is refused and ends its connection: it is never assembled, and the
// sender holds nothing; the next upload goes through.
TEST_F(Transfer, AFrameOfAMebibyteEndsItsConnection)
{
    QProcess peer;
    peer.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral(QUORVANTIS_SOURCE_DIR "/palisade/tests/data/transfer_peer.py"), QString::number(port),
                QStringLiteral("long"), QStringLiteral("2")});
    ASSERT_TRUE(waitFor([&]() { return peer.state() == QProcess::NotRunning; }, 60000));
    const QString done = QString::fromUtf8(peer.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).last();
    const QStringList counts = done.split(QLatin1Char(' '));
    ASSERT_EQ(counts.size(), 2) << done.toStdString();
    EXPECT_NE(counts[1], QStringLiteral("closed=0")) << done.toStdString();
    EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"),
                             QStringLiteral("FILE_TR frame of 1048576 bytes refused: longer than 65536, connection closed")));
    const QStringList out = runClient(port, {connect(), info(pack), recv(), sendFile(pack), frame(0x24), recv()});
    EXPECT_EQ(out.last(), packAckHex(0x24, 0));
    EXPECT_EQ(readText(target), readText(pack));
}

TEST_F(Transfer, StalledSenderIsCutOff)
{
    server.setStallTimeoutMs(200);
    QStringList out = runClient(port, {connect(), info(pack), recv(), QJsonObject{{"closed", true}}});
    EXPECT_EQ(out, QStringList({packAckHex(0x21, 0), QStringLiteral("closed")}));
    EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"), QStringLiteral("sent nothing for 0.2 s in state=1, transfer reset")));
    EXPECT_EQ(server.state(), HmiFileTransfer::Idle);
    out = runClient(port, {connect(), info(other), recv(), sendFile(other), frame(0x24), recv()});
    EXPECT_EQ(out.last(), packAckHex(0x24, 0));
}

// Where the runtime loads what it receives, the end is answered by the load: 0 once the pack loaded, else the
// refusal code and the runtime's reason, told again to a repeated end; a load that does not finish in time is
// refused with that said.
TEST_F(Transfer, TheEndIsAnsweredByTheLoadOfThePack)
{
    server.setAwaitsLoad(true);
    server.setLoadWaitMs(300);
    const QString refused = QStringLiteral("pack file screens/Big.json refused: 16807743 bytes, more than 16777216");
    const struct
    {
        const char *name;
        bool loads; // whether a load result comes at all
        bool ok;
        QByteArray answer;
    } cases[] = {
        {"loaded", true, true, QByteArray(1, '\0')},
        {"refused", true, false, QByteArray(1, char(HmiFileTransfer::kLoadRefused)) + refused.toUtf8()},
        {"no result", false, false,
         QByteArray(1, char(HmiFileTransfer::kLoadRefused)) + QByteArray("the pack did not load within 0.3 s")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QMetaObject::Connection loader = QObject::connect(&server, &HmiFileTransfer::packReady, &server, [&]() {
            if (c.loads)
                QTimer::singleShot(50, &server, [&]() { server.loadFinished(c.ok, c.ok ? QString() : refused); });
        });
        const QString answer = QStringLiteral("ack ")
                               + QString::fromLatin1(linkFrameEncode(Link::FileClass, 0x24, c.answer).toHex());
        const QStringList out =
            runClient(port, {connect(), info(pack), recv(), sendFile(pack), frame(0x24), recv(), frame(0x24), recv()});
        QObject::disconnect(loader);
        EXPECT_EQ(out, QStringList({packAckHex(0x21, 0), QStringLiteral("file acks=3 bad=0"), answer, answer}));
        EXPECT_EQ(server.state(), HmiFileTransfer::Idle);
    }
    // A load that ends after its client left answers nobody.
    server.loadFinished(false, refused);
    EXPECT_EQ(runClient(port, {connect(), info(other), recv()}), QStringList({packAckHex(0x21, 0)}));
}

TEST(TransferKey, EnvironmentThenPrivateSettings)
{
    LogSandbox box;
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray oldKey = qgetenv("HMI_TRANSFER_KEY");
    qputenv("XDG_CONFIG_HOME", box.path(QStringLiteral("config")).toUtf8());
    qunsetenv("HMI_TRANSFER_KEY");
    const QString file = runtimePrivateSettingsPath();
    EXPECT_TRUE(file.startsWith(box.path(QStringLiteral("config"))));
    QString source;
    EXPECT_TRUE(HmiFileTransfer::loadTransferKey(&source).isEmpty());

    writeText(file, "[transfer]\nkey=from-file\n");
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    EXPECT_TRUE(HmiFileTransfer::loadTransferKey(&source).isEmpty());
    EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"), QStringLiteral("transfer key file ignored: %1 is not the user's own or open to others").arg(file)));
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(HmiFileTransfer::loadTransferKey(&source), QByteArray("from-file"));
    EXPECT_EQ(source, file);

    qputenv("HMI_TRANSFER_KEY", "from-env");
    EXPECT_EQ(HmiFileTransfer::loadTransferKey(&source), QByteArray("from-env"));
    EXPECT_EQ(source, QStringLiteral("HMI_TRANSFER_KEY"));
    EXPECT_FALSE(box.logged(QStringLiteral("from-file")));

    if (oldKey.isNull())
        qunsetenv("HMI_TRANSFER_KEY");
    else
        qputenv("HMI_TRANSFER_KEY", oldKey);
    if (oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
}

TEST(TransferProgram, SentPackIsCommittedAndReloaded)
{
    LogSandbox box;
    const QString source = box.path(QStringLiteral("src"));
    writePack(source, {QStringLiteral("main"), QStringLiteral("second")});
    QStringList items;
    for (const QString &name : {QStringLiteral("index.json"), QStringLiteral("screens/main.json"),
                                QStringLiteral("screens/second.json")})
        items.append(name + QLatin1Char('=') + QString::fromUtf8(readText(QDir(source).filePath(name))));
    const QString zip = box.path(QStringLiteral("pack.zip"));
    ASSERT_TRUE(writeZip(zip, items));
    const QString slot = box.path(QStringLiteral("slot"));
    QDir().mkpath(slot);

    const int port = freePort();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HMI_LOG"), box.logPath());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), box.path(QStringLiteral("run")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), box.path(QStringLiteral("config")));
    env.insert(QStringLiteral("HMI_PACK_SLOT"), QString());
    env.remove(QStringLiteral("HMI_PACK"));
    env.remove(QStringLiteral("HMI_TRANSFER_KEY"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(PALISADE_PROGRAM),
                  {QStringLiteral("--no-local"), QStringLiteral("--pack"), slot, QStringLiteral("--transfer-port"),
                   QString::number(port), QStringLiteral("--http-port"), QString::number(freePort()),
                   QStringLiteral("--ws-port"), QString::number(freePort())});
    ASSERT_TRUE(program.waitForStarted(10000));
    ASSERT_TRUE(waitFor([&]() { return box.logged(QStringLiteral("FILE_TR :%1").arg(port)); }));
    EXPECT_TRUE(box.logged(QStringLiteral("no downloaded project, idle screen")));

    const QJsonArray send{connect(), info(zip), recv(), sendFile(zip), frame(0x24), recv()};
    for (int round = 1; round <= 2; ++round) {
        const QStringList out = runClient(port, send);
        EXPECT_EQ(out.last(), packAckHex(0x24, 0)) << round;
        EXPECT_TRUE(waitFor([&]() { return countLines(box, QStringLiteral("pack reload finished")) == round; }))
            << round;
    }
    const QString target = QDir(slot).absoluteFilePath(QStringLiteral("HMI"));
    EXPECT_EQ(readText(target), readText(zip));
    EXPECT_EQ(countLines(box, QStringLiteral("FILE_TR saved %1 to %2").arg(QFileInfo(zip).size()).arg(target)), 2);
    EXPECT_EQ(countLines(box, QStringLiteral("FILE_TR reload queued path=%1").arg(target)), 2);
    EXPECT_EQ(countLines(box, QStringLiteral("pack ok screens=2 startup=main")), 2);
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(20000));
}
