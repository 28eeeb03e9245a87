/*
 * Checks the SQLite store of the index: its place and schema, the connection kept for each thread,
 * and how a damaged file is found and removed. The sqlite3 tool reads the file from another
 * process, so it sees only what was committed. Tests that open a connection end with
 * removeDatabaseFiles, which also drops the calling thread's connection before the fixture's
 * folder goes away.
 */
#include "EdsIndexFixture.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

namespace Eds = EipEdsIndexService;

using EdsIndexDb = EdsIndexTest;

TEST_F(EdsIndexDb, LivesInTheUserDataFolderWithItsSchema)
{
    const QString path = Eds::databasePath();
    // The fixture's XDG_DATA_HOME, organisation and application names make up this path, which
    // keeps the tests away from the user's own index.
    EXPECT_EQ(path, folder() + QStringLiteral("/QuorvantisTests/eds/eip_eds_index/eip_eds.db"));
    ASSERT_TRUE(Eds::openConnection(path));
    EXPECT_EQ(sqlite(path, QStringLiteral("SELECT name FROM sqlite_master WHERE "
                                          "type = 'table' ORDER BY name")),
              "eds_chunks\neds_chunks_vec\neds_files\nmeta");
    EXPECT_EQ(sqlite(path, QStringLiteral("SELECT count(*) FROM sqlite_master "
                                          "WHERE type = 'index' AND name LIKE "
                                          "'idx_eds_chunks_%'")),
              "2");
    Eds::removeDatabaseFiles(path);
}

TEST_F(EdsIndexDb, NoIndexFolderGivesAnEmptyPathAndFalse)
{
    // A plain file where the index folder must be made.
    writeFile(QStringLiteral("QuorvantisTests/eds"), "not a folder");
    // With a file in its place the folder can't be made. Both path calls tell this by an empty
    // path, for which the next two calls answer false.
    EXPECT_TRUE(Eds::indexDirectory().isEmpty());
    EXPECT_TRUE(Eds::databasePath().isEmpty());
    EXPECT_FALSE(Eds::openConnection(Eds::databasePath()));
    EXPECT_FALSE(Eds::isCorrupt(Eds::databasePath()));
}

TEST_F(EdsIndexDb, IntegrityTestRemovesADamagedFileWithItsCompanions)
{
    const QString path = Eds::databasePath();
    EXPECT_FALSE(Eds::isCorrupt(path)) << "a missing file is not corrupt";

    // Eight bytes are too short for a SQLite header. The companions are written too because SQLite
    // finds them by name, so leftovers would lie beside the rebuilt file.
    writeFile(QStringLiteral("QuorvantisTests/eds/eip_eds_index/eip_eds.db"), "garbage!");
    writeFile(QStringLiteral("QuorvantisTests/eds/eip_eds_index/eip_eds.db-wal"), "x");
    writeFile(QStringLiteral("QuorvantisTests/eds/eip_eds_index/eip_eds.db-shm"), "x");
    EXPECT_TRUE(Eds::isCorrupt(path));
    Eds::removeDatabaseFiles(path);
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        EXPECT_FALSE(QFile::exists(path + suffix)) << suffix.toStdString();

    // Rebuilt on the same thread after the removal: healthy ("ok" from
    // quick_check).
    ASSERT_TRUE(Eds::openConnection(path));
    EXPECT_FALSE(Eds::isCorrupt(path));
    Eds::removeDatabaseFiles(path);
}

TEST_F(EdsIndexDb, MetaValuesAndVectorBlobs)
{
    const QString path = Eds::databasePath();
    ASSERT_TRUE(Eds::openConnection(path));
    {
        // This handle must be gone before removeDatabaseFiles: Qt warns that a connection is still
        // in use while a copy of it lives.
        QSqlDatabase db = Eds::threadConnection();
        EXPECT_TRUE(Eds::metaValue(db, QStringLiteral("built_at")).isEmpty());
        Eds::setMetaValue(db, QStringLiteral("built_at"), QStringLiteral("1"));
        Eds::setMetaValue(db, QStringLiteral("built_at"), QStringLiteral("2"));
        EXPECT_EQ(Eds::metaValue(db, QStringLiteral("built_at")), "2");
        EXPECT_EQ(sqlite(path, QStringLiteral("SELECT count(*) FROM meta")), "1");
    }

    std::vector<float> vector(384);
    // Most sevenths have no exact binary form, so the comparison below needs the values carried
    // over bit by bit. 384 floats of 4 bytes make 1536; one byte less gives an empty vector.
    for (size_t i = 0; i < vector.size(); ++i)
        vector[i] = float(i) / 7.0f;
    const QByteArray blob = Eds::vectorBlob(vector);
    EXPECT_EQ(blob.size(), 1536);
    EXPECT_EQ(Eds::blobVector(blob), vector);
    EXPECT_TRUE(Eds::blobVector(blob.left(1535)).empty());
    EXPECT_TRUE(Eds::blobVector(QByteArray()).empty());
    Eds::removeDatabaseFiles(path);
}

TEST_F(EdsIndexDb, EachThreadHasItsOwnConnectionThatEndsWithIt)
{
    const QString path = Eds::databasePath();
    ASSERT_TRUE(Eds::openConnection(path));
    const QString mine = Eds::threadConnection().connectionName();
    QString theirs;
    // Qt ties a connection to the thread that opened it, hence one for each. theirs is written
    // through a reference and read only after wait().
    QThread *thread = QThread::create([&] {
        Eds::openConnection(path);
        theirs = Eds::threadConnection().connectionName();
    });
    thread->start();
    ASSERT_TRUE(thread->wait(10000));
    delete thread;
    EXPECT_NE(mine, theirs);
    EXPECT_TRUE(theirs.startsWith(QLatin1String("eip_eds_index_rw_")));
    // The thread's own data goes at its very end, just after wait() returns.
    for (int i = 0; i < 100 && QSqlDatabase::contains(theirs); ++i)
        QThread::msleep(20);
    // The loop above gives the thread up to 100 times 20 ms, so 2 s, to drop its connection.
    EXPECT_FALSE(QSqlDatabase::contains(theirs)) << "removed when its thread finished";
    EXPECT_TRUE(QSqlDatabase::contains(mine));
    Eds::removeDatabaseFiles(path);
    EXPECT_FALSE(QSqlDatabase::contains(mine));
}

TEST_F(EdsIndexDb, ErrorTextOfAFailedStatement)
{
    ASSERT_TRUE(Eds::openConnection(Eds::databasePath()));
    {
        // The query holds on to the connection, so its scope has to end before the files are
        // removed.
        QSqlQuery query(Eds::threadConnection());
        EXPECT_FALSE(query.exec(QStringLiteral("SELECT * FROM no_such_table")));
        EXPECT_TRUE(Eds::sqlErrorText(query).contains(QLatin1String("no such table")));
    }
    Eds::removeDatabaseFiles(Eds::databasePath());
}
