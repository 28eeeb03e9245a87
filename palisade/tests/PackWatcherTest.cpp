/*
 * Runs a real HmiPackWatcher against a pack file in a sandbox directory and judges it by its
 * packChanged signals and its log lines. The fixture prepares two different zips and the pack
 * path; the tests then write, replace or delete the pack and wait on conditions with waitFor. A
 * count that must stay unchanged is checked after settle(), since an earlier check could pass
 * before the watcher had reacted.
 */
#include "PaliTestSupport.h"

#include <palisade/entry/HmiFileTransfer.h>
#include <palisade/entry/HmiPackWatcher.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSignalSpy>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>

namespace {

// Lets the change events of a file operation arrive and the quiet second pass.
bool settle(const HmiPackWatcher &watcher)
{
    // Change events arrive late, so waiting for quiet alone could succeed before settling has
    // begun. The result is ignored: if no settling starts within 3000, the second wait decides.
    waitFor([&]() { return watcher.isSettling(); }, 3000);
    return waitFor([&]() { return !watcher.isSettling(); });
}

// Writes the bytes in pieces, each in a write of its own.
void writeInPieces(const QString &path, const QByteArray &bytes, int pieces)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Rounds up so that no more than the given number of pieces is written: 10 bytes in 4 pieces
    // gives steps of 3, written as 3, 3, 3 and 1. Empty input skips the loop.
    const int step = (bytes.size() + pieces - 1) / pieces;
    for (int at = 0; at < bytes.size(); at += step) {
        file.write(bytes.mid(at, step));
        // Without the flush, QFile could buffer small pieces and merge them into one write.
        file.flush();
    }
}

class Watcher : public ::testing::Test
{
protected:
    void SetUp() override
    {
        slot = box.path(QStringLiteral("slot"));
        // Only the path is set here; the tests create the file itself.
        pack = QDir(slot).filePath(QStringLiteral("HMI"));
        ASSERT_TRUE(writeZip(box.path(QStringLiteral("a.zip")), {QStringLiteral("index.json={}")}));
        ASSERT_TRUE(writeZip(box.path(QStringLiteral("b.zip")), {QStringLiteral("index.json={\"schemaVersion\":1}")}));
    }

    int warnings(const QString &text) const
    {
        int n = 0;
        for (const QString &line : box.logLines())
            n += line.contains(text);
        return n;
    }

    LogSandbox box;
    QString slot;
    QString pack;
};

} // namespace

TEST_F(Watcher, ZipsAreReportedOnceTextsAreRefusedOnce)
{
    HmiPackWatcher watcher(pack);
    watcher.acceptCurrent();
    QSignalSpy changed(&watcher, &HmiPackWatcher::packChanged);
    EXPECT_TRUE(QFileInfo(slot).isDir());
    EXPECT_FALSE(watcher.isSettling());

    writeInPieces(pack, readText(box.path(QStringLiteral("a.zip"))), 4);
    // Four writes must end in one report; a late second one would fail the count after the
    // deletion below.
    ASSERT_TRUE(waitFor([&]() { return changed.count() == 1; }));
    EXPECT_EQ(changed.at(0).at(0).toString(), QFileInfo(pack).absoluteFilePath());
    EXPECT_TRUE(box.logged(QStringLiteral("pack watcher: %1 replaced externally, reload").arg(pack)));

    // A text file: one warning, no report; the same file again (same size and time): nothing.
    const QString refused = QStringLiteral("pack watcher: %1 is not a zip, ignored").arg(pack);
    writeText(pack, "not a zip at all");
    const QDateTime when = QFileInfo(pack).lastModified();
    ASSERT_TRUE(waitFor([&]() { return warnings(refused) == 1; }));
    {
        QFile file(pack);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a zip at all");
        // Closing writes out the buffered bytes, which would otherwise alter the modification time
        // after it is set back. ReadWrite then reopens the file without truncating it.
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(settle(watcher));
    EXPECT_EQ(warnings(refused), 1);

    // Deleted: nothing; a zip placed afterwards is reported.
    QFile::remove(pack);
    ASSERT_TRUE(settle(watcher));
    EXPECT_EQ(changed.count(), 1);
    // QFile::copy does not overwrite, so it relies on the removal above.
    QFile::copy(box.path(QStringLiteral("b.zip")), pack);
    ASSERT_TRUE(waitFor([&]() { return changed.count() == 2; }));
    EXPECT_EQ(warnings(refused), 1);
}

TEST_F(Watcher, TransferredPackIsNotReportedAgain)
{
    HmiFileTransfer transfer;
    transfer.setTargetPath(pack);
    const int port = freePort();
    ASSERT_TRUE(transfer.listen(port));
    HmiPackWatcher watcher(pack);
    watcher.acceptCurrent();
    // Both objects live in this thread, so acceptCurrent runs directly within the packReady
    // emission.
    QObject::connect(&transfer, &HmiFileTransfer::packReady, &watcher, &HmiPackWatcher::acceptCurrent);
    QSignalSpy changed(&watcher, &HmiPackWatcher::packChanged);
    QSignalSpy ready(&transfer, &HmiFileTransfer::packReady);
    const QString zip = box.path(QStringLiteral("a.zip"));
    const QJsonObject info{{"info", QJsonObject{{"file", zip}, {"attr", 2}}}};
    const QStringList out = runPackClient(
        port, {QJsonObject{{"connect", "a"}}, info, QJsonObject{{"recv", 1}}, QJsonObject{{"file", zip}, {"chunk", 512}},
               QJsonObject{{"frame", 0x24}, {"payload", ""}}, QJsonObject{{"recv", 1}}});
    ASSERT_EQ(out.size(), 3) << out.join('|').toStdString();
    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(readText(pack), readText(zip));
    // The commit's own change events settle and are found handled.
    ASSERT_TRUE(settle(watcher));
    EXPECT_EQ(changed.count(), 0);
}
