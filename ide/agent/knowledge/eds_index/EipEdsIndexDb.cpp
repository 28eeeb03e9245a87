/*
 * Owns the SQLite file behind the index: where it lies, which tables it has, how a thread reaches
 * it and how vectors are stored in it. The path comes first, empty when no folder can be had;
 * openConnection then opens it on the calling thread, and threadConnection hands out that same
 * connection for queries. The rebuild pass uses the rest to judge a stored index, to throw a
 * damaged one away and to write a new one.
 */
#include "EipEdsIndexService.h"

#include <agent/knowledge/SqliteConnection.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <cstring>

// These words are stored in the source column and also go into manifestHash, so changing one makes
// existing indexes that hold such files stale.
QString EdsSourceFile::sourceText() const
{
    return official ? QStringLiteral("official") : QStringLiteral("imported");
}

namespace EipEdsIndexService {

namespace {

// An existing table is left as it stands, so a column changed here does not reach a file that
// already has the table; rebuildIndex empties tables but does not drop them. A row in
// eds_chunks_vec exists only for a chunk that got an embedding.
const char *const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS meta (  key TEXT PRIMARY KEY,  value TEXT NOT "
    "NULL)",
    "CREATE TABLE IF NOT EXISTS eds_files (  eds_key TEXT PRIMARY KEY,  "
    "relative_path TEXT NOT NULL,  source TEXT NOT "
    "NULL,  catalog TEXT,  vendor TEXT,  product TEXT,  file_revision TEXT,  "
    "content_hash TEXT NOT NULL,  file_size "
    "INTEGER)",
    "CREATE TABLE IF NOT EXISTS eds_chunks (  chunk_id TEXT PRIMARY KEY,  "
    "eds_key TEXT NOT NULL,  chunk_kind TEXT NOT "
    "NULL,  title TEXT,  text TEXT NOT NULL,  keywords TEXT,  catalog TEXT,  "
    "source TEXT)",
    "CREATE TABLE IF NOT EXISTS eds_chunks_vec (  chunk_id TEXT PRIMARY KEY,  "
    "embedding BLOB)",
    "CREATE INDEX IF NOT EXISTS idx_eds_chunks_eds_key ON eds_chunks(eds_key)",
    "CREATE INDEX IF NOT EXISTS idx_eds_chunks_catalog ON eds_chunks(catalog)",
};

SqliteConnection &connectionOfThread()
{
    // Qt allows a database connection to be used only on the thread that made it, hence one per
    // thread, each under a name of its own.
    thread_local SqliteConnection connection(SqliteConnection::uniqueName(QStringLiteral("eip_eds_index_rw_")),
                                             SqliteConnection::Options::withSchema(kSchema));
    return connection;
}

} // namespace

// A cache of the user's: it lives beside the attachment index, not below the
// read-only application folder.
QString indexDirectory()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (base.isEmpty())
        return QString();
    const QString folder = base + QStringLiteral("/eip_eds_index");
    if (!QDir().mkpath(folder))
        return QString();
    return folder;
}

QString databasePath()
{
    const QString folder = indexDirectory();
    // Empty stays empty, so that no file is named at the root of the drive.
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/eip_eds.db");
}

bool openConnection(const QString &path)
{
    return connectionOfThread().open(path);
}

QSqlDatabase threadConnection()
{
    return connectionOfThread().database(true);
}

void releaseThreadConnection()
{
    connectionOfThread().release();
}

QString metaValue(QSqlDatabase &db, const QString &key)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT value FROM meta WHERE key = :k"));
    query.bindValue(QStringLiteral(":k"), key);
    // A missing key and a failed query look alike; isStale takes both as a mismatch and has the
    // index rebuilt.
    if (!query.exec() || !query.next())
        return QString();
    return query.value(0).toString();
}

void setMetaValue(QSqlDatabase &db, const QString &key, const QString &value)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT INTO meta(key, value) VALUES(:k, :v) ON "
                                 "CONFLICT(key) DO UPDATE SET value = "
                                 "excluded.value"));
    query.bindValue(QStringLiteral(":k"), key);
    query.bindValue(QStringLiteral(":v"), value);
    query.exec();
}

bool isCorrupt(const QString &path)
{
    // A missing file is not corrupt: there is nothing to remove, and isStale catches its absence.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    if (!openConnection(path))
        return true;
    QSqlQuery query(threadConnection());
    if (!query.exec(QStringLiteral("PRAGMA quick_check")) || !query.next())
        return true;
    // On a sound file quick_check gives the single row "ok", otherwise descriptions of the damage,
    // so the first row decides.
    return query.value(0).toString().compare(QLatin1String("ok"), Qt::CaseInsensitive) != 0;
}

void removeDatabaseFiles(const QString &path)
{
    if (path.isEmpty())
        return;
    // Closed first, because Windows does not delete an open file.
    connectionOfThread().release();
    QFile::remove(path);
    // The write-ahead log and its shared memory belong to the deleted file; a log left behind must
    // not meet a new database of the same name.
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
}

QString sqlErrorText(const QSqlQuery &query)
{
    return SqliteConnection::errorText(query);
}

QByteArray vectorBlob(const std::vector<float> &vector)
{
    return QByteArray(reinterpret_cast<const char *>(vector.data()), int(vector.size() * sizeof(float)));
}

std::vector<float> blobVector(const QByteArray &blob)
{
    // A blob must hold whole floats: 12 bytes give three, 10 bytes leave a remainder of 2 and give
    // an empty vector.
    if (blob.isEmpty() || blob.size() % int(sizeof(float)) != 0)
        return {};
    std::vector<float> vector(size_t(blob.size()) / sizeof(float));
    std::memcpy(vector.data(), blob.constData(), size_t(blob.size()));
    return vector;
}

} // namespace EipEdsIndexService
