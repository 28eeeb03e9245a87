/*
 * Tests the background indexing of attached documents and the gate that holds back sending until
 * they are indexed. Work runs on the prewarm pool's threads, while the controller reports through
 * signals that the tests record with QSignalSpy. To catch a worker in the middle of a file, a test
 * locks that file's extraction mutex, acts on the controller and then unlocks. Reports from a
 * worker need the event loop, hence the waits after the pool is done.
 */
#include "KnowledgeFixture.h"

#include <agent/attachments/AttachDocPrewarm.h>
#include <agent/attachments/AttachDocSendGate.h>
#include <agent/knowledge/EmbeddingEngine.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

using AttachDocSendGate::WaitController;

namespace {

// The arguments of one completed() signal as QSignalSpy records them. In these tests the first is
// true when sending goes ahead, the second after a time-out and the third after cancelling.
QList<QVariant> triple(bool a, bool b, bool c)
{
    return {a, b, c};
}

// Asks the database itself rather than the scheduler, under the index mutex since workers may be
// using the index too.
bool indexed(const QString &path)
{
    QMutexLocker locker(&AttachDocIndexUtil::indexMutex());
    return AttachDocIndexUtil::openDatabase()
           && AttachDocIndexUtil::hasDocument(AttachDocIndexUtil::docKey(QFileInfo(path)));
}

} // namespace

class PrewarmGate : public KnowledgeTest
{
protected:
    void TearDown() override
    {
        // Workers may still be writing to the index, so they have to end before the engine is
        // taken back and the test's folder goes.
        AttachDocPrewarm::pool().waitForDone();
        KnowledgeTest::TearDown();
    }
    // Gives the test its own copy, since the fixtures are shared by the whole program and a test
    // may change the file.
    QString copyOf(const char *name, const QString &as)
    {
        const QString target = dataFolder() + QStringLiteral("/att/") + as;
        QDir().mkpath(dataFolder() + QStringLiteral("/att"));
        QFile::copy(fixture(name), target);
        return target;
    }
};

TEST_F(PrewarmGate, PrewarmsEachDocumentVersionOnce)
{
    const QString plant = copyOf("plant.xlsx", QStringLiteral("plant.xlsx"));
    const QString text = writeText(dataFolder() + QStringLiteral("/att/notes.txt"), QStringLiteral("pump\n"));
    const QString big = dataFolder() + QStringLiteral("/att/big.pdf");
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
        // resize() gives the file its 65 MiB without writing any content.
        file.resize(65ll * 1024 * 1024);
    }
    const QString reference = QStringLiteral("file:") + plant;
    EXPECT_EQ(AttachDocPrewarm::schedule({reference}), 1);
    // The first reference is already scheduled, and the second names the same file: spaces around
    // the prefix and its case make no difference.
    EXPECT_EQ(AttachDocPrewarm::schedule({reference, QStringLiteral(" FILE: ") + plant}), 0);
    AttachDocPrewarm::pool().waitForDone();
    {
        QFile file(plant);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Five seconds ahead, so that the time differs from the copy's even where file times are
        // coarse.
        file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    }
    EXPECT_EQ(AttachDocPrewarm::schedule({reference}), 1) << "saved again: a new version";
    EXPECT_EQ(AttachDocPrewarm::schedule({"file:" + big, "file:" + text, "folder:" + dataFolder() + "/att",
                                          plant}),
              0);
    AttachDocPrewarm::pool().waitForDone();
    EXPECT_TRUE(indexed(plant));
    EXPECT_FALSE(indexed(text));
}

TEST_F(PrewarmGate, SendingWaitsOnlyForAttachedDocumentsWithoutVectors)
{
    const QString plant = copyOf("plant.xlsx", QStringLiteral("gate.xlsx"));
    const QString picture = copyOf("picture.png", QStringLiteral("picture.png"));
    // The same document three times, with a space and without the prefix among them, plus a
    // folder, a picture and a file that does not exist: one entry is to remain.
    const QStringList references{"file:" + plant, " file:" + plant, "folder:" + dataFolder(), "file:" + picture,
                                 "file:" + dataFolder() + "/gone.pdf", plant};
    EXPECT_TRUE(AttachDocSendGate::pendingIndexFiles(references).isEmpty()) << "keyword search needs no wait";
    AttachDocIndexUtil::useEmbeddingEngine(&tinyEngine());
    EXPECT_EQ(AttachDocSendGate::pendingIndexFiles(references), QStringList{plant});
    ASSERT_EQ(AttachDocIndexUtil::ensureIndexed(QFileInfo(plant), true), AttachIndexStatus::Ready);
    EXPECT_TRUE(AttachDocSendGate::pendingIndexFiles(references).isEmpty());

    WaitController gate;
    QSignalSpy progress(&gate, &WaitController::progress);
    QSignalSpy completed(&gate, &WaitController::completed);
    // With nothing to wait for, completed() comes from within start(), before any event loop runs,
    // and no progress is reported.
    gate.start({});
    ASSERT_EQ(completed.size(), 1);
    EXPECT_EQ(completed.at(0), triple(true, false, false));
    EXPECT_EQ(progress.size(), 0);
}

TEST_F(PrewarmGate, ATimeOutLeavesTheDecisionToTheUser)
{
    const QString file = writeText(dataFolder() + QStringLiteral("/att/slow.txt"), QStringLiteral("slow\n"));
    QMutex *extraction = AttachDocSidecar::keyMutex(AttachDocIndexUtil::docKey(QFileInfo(file)));
    // Holds the worker at this file, so the wait is certain to exceed its 800 ms.
    extraction->lock();
    WaitController gate;
    QSignalSpy progress(&gate, &WaitController::progress);
    QSignalSpy timeout(&gate, &WaitController::timeoutReached);
    QSignalSpy completed(&gate, &WaitController::completed);
    gate.start({file}, 800);
    ASSERT_GE(progress.size(), 1);
    EXPECT_EQ(progress.at(0), (QList<QVariant>{0, 1, QString(), 0, 1}));
    EXPECT_TRUE(timeout.wait(3000));
    EXPECT_EQ(timeout.at(0), (QList<QVariant>{1, 1})) << "at the first tick after 800 ms";
    extraction->unlock();
    AttachDocPrewarm::pool().waitForDone();
    // waitForDone() handles no events on this thread; the worker's report could arrive only during
    // this wait, and it must not complete the gate.
    QTest::qWait(700);
    EXPECT_EQ(completed.size(), 0) << "the worker's finish after the time-out decides nothing";
    EXPECT_TRUE(gate.isActive());
    // The gate stays active until the user's choice, which completes it at once.
    gate.proceedAfterTimeout();
    ASSERT_EQ(completed.size(), 1);
    EXPECT_EQ(completed.at(0), triple(true, true, false));
}

TEST_F(PrewarmGate, CancellingStopsTheWorkerBeforeTheNextFile)
{
    QStringList files;
    for (int i = 1; i <= 5; ++i)
        files << writeText(dataFolder() + QStringLiteral("/att/f%1.txt").arg(i), QStringLiteral("file %1\n").arg(i));
    // The first file goes through and the worker stops at the second, a known point at which to
    // cancel.
    QMutex *second = AttachDocSidecar::keyMutex(AttachDocIndexUtil::docKey(QFileInfo(files[1])));
    second->lock();
    WaitController gate;
    QSignalSpy progress(&gate, &WaitController::progress);
    QSignalSpy completed(&gate, &WaitController::completed);
    gate.start(files);
    // The first argument is the number of the file in hand, counted from 1, and the third its
    // name.
    auto reportedSecond = [&progress]() {
        for (const QList<QVariant> &emission : progress)
            if (emission.at(0).toInt() == 2 && emission.at(2).toString() == QLatin1String("f2.txt"))
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(reportedSecond(), 5000);
    // Cancelling comes before the unlock; otherwise the worker could be through the second file
    // and into the third. completed() is sent without waiting for the worker.
    gate.cancel();
    ASSERT_EQ(completed.size(), 1);
    EXPECT_EQ(completed.at(0), triple(false, false, true));
    second->unlock();
    AttachDocPrewarm::pool().waitForDone();
    // Gives a late report from the worker the chance to arrive, which must not complete the gate a
    // second time.
    QTest::qWait(50);
    EXPECT_EQ(completed.size(), 1);
    EXPECT_TRUE(indexed(files[0]));
    EXPECT_TRUE(indexed(files[1])) << "the file in hand is finished";
    EXPECT_FALSE(indexed(files[2]));
}

TEST_F(PrewarmGate, AWorkerOutlivesItsDeletedController)
{
    const QString file = writeText(dataFolder() + QStringLiteral("/att/late.txt"), QStringLiteral("late\n"));
    QMutex *extraction = AttachDocSidecar::keyMutex(AttachDocIndexUtil::docKey(QFileInfo(file)));
    extraction->lock();
    // On the heap, so that it can be deleted while its worker is still held at the mutex.
    auto *gate = new WaitController;
    gate->start({file, file});
    // Time for the worker to start and reach the locked file before the controller goes.
    QTest::qWait(50);
    delete gate;
    // Unlocked after the deletion, so the worker's remaining steps run with no controller to
    // report to.
    extraction->unlock();
    AttachDocPrewarm::pool().waitForDone();
    QTest::qWait(50);
    EXPECT_TRUE(indexed(file)) << "the file in hand is finished, the rest is left";
}
