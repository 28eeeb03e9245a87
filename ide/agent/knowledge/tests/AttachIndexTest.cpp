/*
 * Writes documents through AttachDocIndexUtil and reads the rows back with SQL, to hold the index
 * to its rules. A document is replaced whole or not at all, takes its vectors with it, and gets
 * another key when its modification time changes. Connections belong to threads, so the last test
 * lets a pool thread end and checks that its connection goes too.
 */
#include "KnowledgeFixture.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QSqlDatabase>
#include <QThread>
#include <QThreadPool>

namespace {

// The document key, unit and chunk index meet in the row id, k1:u1:c0 for unit 1 and index 0, so
// two chunks alike in both collide.
AttachDocChunk chunkOf(int unit, int index, const QString &text)
{
    AttachDocChunk chunk;
    chunk.unitKind = QStringLiteral("page");
    chunk.unitLabel = QString::number(unit);
    chunk.unitIndex = unit;
    chunk.chunkIndex = index;
    chunk.text = text;
    return chunk;
}

AttachDocMeta metaOf(const QString &key)
{
    AttachDocMeta meta;
    meta.docKey = key;
    meta.format = QStringLiteral("pdf");
    meta.sourcePath = QStringLiteral("/data/a.pdf");
    return meta;
}

// The mutex covers opening and writing as one step. Only writeDocument is given the error text, so
// it stays untouched when opening fails.
bool write(const QString &key, const QList<AttachDocChunk> &chunks, QString *error = nullptr)
{
    QMutexLocker locker(&AttachDocIndexUtil::indexMutex());
    return AttachDocIndexUtil::openDatabase() && AttachDocIndexUtil::writeDocument(metaOf(key), chunks, error);
}

} // namespace

using AttachIndex = KnowledgeTest;

TEST_F(AttachIndex, LivesInTheUserDataFolderAndWritesDocumentsWhole)
{
    EXPECT_EQ(AttachDocIndexUtil::databaseFolder(), QFileInfo(databasePath()).absolutePath());
    ASSERT_TRUE(write(QStringLiteral("k1"), {chunkOf(1, 0, QStringLiteral("first")), chunkOf(2, 0, QStringLiteral("second"))}));
    EXPECT_TRUE(QFileInfo::exists(databasePath()));
    EXPECT_EQ(sqlite("SELECT chunk_id, text FROM attach_chunks ORDER BY chunk_id"), "k1:u1:c0|first\nk1:u2:c0|second");

    // A page marker repeated with the same number: the key is violated and nothing changes.
    QString error;
    // Both chunks would become k1:u3:c0. The two old rows and the one document are still there
    // afterwards, so a failed write costs no earlier data.
    EXPECT_FALSE(write(QStringLiteral("k1"), {chunkOf(3, 0, QStringLiteral("a")), chunkOf(3, 0, QStringLiteral("b"))},
                       &error));
    EXPECT_TRUE(error.contains(QStringLiteral("UNIQUE constraint failed"))) << error.toStdString();
    EXPECT_EQ(sqlite("SELECT count(*) FROM attach_chunks WHERE doc_key = 'k1'"), "2");
    EXPECT_EQ(sqlite("SELECT count(*) FROM attach_docs"), "1");

    // Loaded vectors: only whole float arrays count.
    std::vector<float> vector(384, 0.5f);
    ASSERT_EQ(AttachDocIndexUtil::replaceVectors(QStringLiteral("k1"), {{QStringLiteral("k1:u1:c0"), vector}}), 1);
    // A vector of 384 floats takes 1536 bytes. One blob here is a byte short of that and the other
    // is empty, and both are left out of the loaded map.
    sqlite("INSERT INTO attach_chunks_vec VALUES ('k1:u2:c0', 'k1', zeroblob(1535));"
           "INSERT INTO attach_chunks_vec VALUES ('k1:u9:c0', 'k1', zeroblob(0))");
    const QMap<QString, std::vector<float>> loaded = AttachDocIndexUtil::loadVectors(QStringLiteral("k1"));
    EXPECT_EQ(loaded.keys(), QStringList{QStringLiteral("k1:u1:c0")});
    EXPECT_EQ(loaded.value(QStringLiteral("k1:u1:c0")), vector);
    EXPECT_EQ(sqlite("SELECT length(embedding) FROM attach_chunks_vec WHERE chunk_id = 'k1:u1:c0'"), "1536");

    // A new write of the document drops its vectors with it.
    ASSERT_TRUE(write(QStringLiteral("k1"), {chunkOf(1, 0, QStringLiteral("again"))}));
    // The row for k1:u9:c0 goes too, though no such chunk was written, so vectors are dropped by
    // document and not chunk by chunk.
    EXPECT_EQ(sqlite("SELECT count(*) FROM attach_chunks_vec"), "0");
    QMutexLocker locker(&AttachDocIndexUtil::indexMutex());
    EXPECT_FALSE(AttachDocIndexUtil::hasVectors(QStringLiteral("k1")));
}

TEST_F(AttachIndex, ADatabaseDeletedUnderAnOpenConnectionIsMadeAnewForTheNextWrite)
{
    ASSERT_TRUE(write(QStringLiteral("k1"), {chunkOf(1, 0, QStringLiteral("first"))}));
    ASSERT_TRUE(QFile::remove(databasePath()));
    // On Unix a removed file stays writable through an open handle, so success alone proves
    // little; the row is read back below.
    ASSERT_TRUE(write(QStringLiteral("k2"), {chunkOf(1, 0, QStringLiteral("second"))}));
    EXPECT_EQ(sqlite("SELECT doc_key FROM attach_docs"), "k2") << "the write reached the file, not an unlinked one";
}

TEST_F(AttachIndex, IndexesATouchedFileAgainUnderANewKey)
{
    const QString path = writeText(dataFolder() + QStringLiteral("/notes.txt"), QStringLiteral("pump line\nvalve line\n"));
    const QString firstKey = AttachDocIndexUtil::docKey(QFileInfo(path));
    ASSERT_EQ(AttachDocIndexUtil::ensureIndexed(QFileInfo(path), false), AttachIndexStatus::Ready);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The content stays the same, so the time alone must change the key; five seconds show even on
    // a file system with coarse stamps.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    file.close();
    // A new QFileInfo is needed, since the class caches what it has read.
    const QString secondKey = AttachDocIndexUtil::docKey(QFileInfo(path));
    EXPECT_NE(firstKey, secondKey);
    ASSERT_EQ(AttachDocIndexUtil::ensureIndexed(QFileInfo(path), false), AttachIndexStatus::Ready);
    EXPECT_EQ(sqlite("SELECT count(*) FROM attach_docs"), "2");
    // 9 and 10 characters plus two line ends make 21, and the last line end starts no third line.
    EXPECT_EQ(sqlite("SELECT format, text_chars, line_count FROM attach_docs WHERE doc_key = '" + secondKey + "'"),
              "txt|21|2");
}

TEST_F(AttachIndex, PoolThreadsNeverShareAConnection)
{
    QThreadPool pool;
    // With one thread that expires after 20 ms idle, tasks run in turn and a finished thread does
    // not linger.
    pool.setMaxThreadCount(1);
    pool.setExpiryTimeout(20);
    struct Seen
    {
        QString name;
        bool opened = false;
        QThread *thread = nullptr;
    };
    auto indexInTurn = [&pool]() {
        Seen seen;
        pool.start([&seen]() {
            QMutexLocker locker(&AttachDocIndexUtil::indexMutex());
            seen.opened = AttachDocIndexUtil::openDatabase() && AttachDocIndexUtil::hasDocument(QStringLiteral("x")) == false;
            seen.name = AttachDocIndexUtil::connectionName();
            seen.thread = QThread::currentThread();
        });
        pool.waitForDone();
        return seen;
    };
    const Seen first = indexInTurn();
    // Polls for the removal at most 100 times 20 ms, two seconds, so a connection that stays fails
    // the check below instead of hanging the test.
    for (int i = 0; i < 100 && QSqlDatabase::contains(first.name); ++i)
        QThread::msleep(20);
    EXPECT_FALSE(QSqlDatabase::contains(first.name)) << "a finished thread's connection is removed";
    const Seen second = indexInTurn();
    EXPECT_TRUE(first.opened);
    EXPECT_TRUE(second.opened);
    EXPECT_NE(first.name, second.name);
    EXPECT_FALSE(QSqlDatabase::contains(first.name));
}
