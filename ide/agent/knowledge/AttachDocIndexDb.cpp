/*
 * Stores the chunks and vectors of attached documents in SQLite and reads them back. Every
 * statement runs on the calling thread's own connection, which openDatabase must have opened
 * first. writeDocument and the has-functions leave locking and opening to their caller, whereas
 * loadChunks, loadVectors and replaceVectors do both themselves. The mutex is not recursive, so
 * calling one of those three while holding it would deadlock. Both writers work in a transaction,
 * so a failure keeps the rows that were there before.
 */
#include "AttachDocIndexUtil.h"
#include "SqliteConnection.h"

#include <foundation/files/FileBytes.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

namespace AttachDocIndexUtil {

namespace {

// IF NOT EXISTS lets the statements run on an existing database, but it also means that a column
// added here does not reach tables already created. No foreign keys link the tables, so deleting a
// document has to clear all three by hand.
const char *const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS attach_docs (doc_key TEXT PRIMARY KEY, format TEXT, source_path TEXT, text_chars "
    "INTEGER, line_count INTEGER, indexed_at TEXT)",
    "CREATE TABLE IF NOT EXISTS attach_chunks (chunk_id TEXT PRIMARY KEY, doc_key TEXT NOT NULL, unit_kind TEXT, "
    "unit_label TEXT, unit_index INTEGER, chunk_index INTEGER, start_line INTEGER, end_line INTEGER, text TEXT)",
    "CREATE INDEX IF NOT EXISTS idx_attach_chunks_doc ON attach_chunks(doc_key)",
    "CREATE TABLE IF NOT EXISTS attach_chunks_vec (chunk_id TEXT PRIMARY KEY, doc_key TEXT NOT NULL, embedding BLOB)",
    "CREATE INDEX IF NOT EXISTS idx_attach_chunks_vec_doc ON attach_chunks_vec(doc_key)",
};

// Qt allows a database connection to be used only in the thread that created it, hence one per
// thread, made on first use.
SqliteConnection &threadConnection()
{
    thread_local SqliteConnection connection(SqliteConnection::uniqueName(QStringLiteral("attach_index_rw_")),
                                             SqliteConnection::Options::withSchema(kSchema));
    return connection;
}

QSqlDatabase connection()
{
    return threadConnection().database();
}

// The statement must name its only parameter :k. The error text is written on failure only.
bool execKey(const QString &statement, const QString &key, QString *error = nullptr)
{
    QSqlQuery query = threadConnection().prepared(statement, {{QStringLiteral(":k"), key}});
    if (query.exec())
        return true;
    if (error)
        *error = SqliteConnection::errorText(query);
    return false;
}

// A query that fails counts as no row, so the caller cannot tell an error from an absent document.
bool hasRow(const QString &statement, const QString &key)
{
    QSqlQuery query = threadConnection().prepared(statement, {{QStringLiteral(":k"), key}});
    return query.exec() && query.next();
}

// Always returns false, so that a failed step can roll back, report and leave in one statement.
bool failWrite(QSqlDatabase &db, QString *error, const QString &text)
{
    db.rollback();
    if (error)
        *error = text;
    return false;
}

} // namespace

QMutex &indexMutex()
{
    static QMutex mutex;
    return mutex;
}

// Empty when there is no data location or the folder could not be made private; openDatabase then
// fails instead of storing the texts elsewhere.
QString databaseFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (base.isEmpty())
        return QString();
    const QString folder = base + QStringLiteral("/attach_index");
    // The user's document texts: only the owner may enter.
    return makeOwnerOnlyFolder(folder) ? folder : QString();
}

QString connectionName()
{
    return threadConnection().name();
}

QString docKey(const QFileInfo &file)
{
    return AttachDocSidecar::docKey(file);
}

// Unit 2, chunk 0 of document "abc" gives "abc:u2:c0". The numbers are filled into the literal
// before the key is joined on, so a percent sign in the key is left alone. The id is the primary
// key: two chunks with the same pair of indexes make the whole write fail.
QString chunkId(const QString &docKey, int unitIndex, int chunkIndex)
{
    return docKey + QStringLiteral(":u%1:c%2").arg(unitIndex).arg(chunkIndex);
}

bool openDatabase()
{
    const QString folder = databaseFolder();
    // The user's data folder may move (another user signed in): the connection follows it.
    return !folder.isEmpty() && threadConnection().open(folder + QStringLiteral("/attach_index.db"));
}

bool hasDocument(const QString &docKey)
{
    return hasRow(QStringLiteral("SELECT 1 FROM attach_docs WHERE doc_key = :k LIMIT 1"), docKey);
}

// One row is enough, so true does not mean that every chunk has its vector.
bool hasVectors(const QString &docKey)
{
    return hasRow(QStringLiteral("SELECT 1 FROM attach_chunks_vec WHERE doc_key = :k LIMIT 1"), docKey);
}

// Replaces the document as a whole: old rows out, new chunks in, then the document row, all or
// nothing. Vectors are only deleted here and have to be stored again through replaceVectors.
bool writeDocument(const AttachDocMeta &meta, const QList<AttachDocChunk> &chunks, QString *error)
{
    QSqlDatabase db = connection();
    if (!db.transaction()) {
        if (error)
            *error = QStringLiteral("attach_index_tx_failed");
        return false;
    }
    QString statementError;
    // The vectors must go along with the chunks. Chunk ids come from positions, so a new text
    // could otherwise inherit the embedding of the old one with the same id.
    for (const char *statement : {"DELETE FROM attach_chunks WHERE doc_key = :k",
                                  "DELETE FROM attach_chunks_vec WHERE doc_key = :k",
                                  "DELETE FROM attach_docs WHERE doc_key = :k"}) {
        if (!execKey(QString::fromLatin1(statement), meta.docKey, &statementError))
            return failWrite(db, error, statementError);
    }
    // Prepared once and bound anew for each chunk, which spares parsing the statement every time.
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO attach_chunks (chunk_id, doc_key, unit_kind, unit_label, unit_index, "
                                  "chunk_index, start_line, end_line, text) VALUES (:id, :dk, :uk, :ul, :ui, :ci, "
                                  ":sl, :el, :tx)"));
    for (const AttachDocChunk &chunk : chunks) {
        insert.bindValue(QStringLiteral(":id"), chunkId(meta.docKey, chunk.unitIndex, chunk.chunkIndex));
        insert.bindValue(QStringLiteral(":dk"), meta.docKey);
        insert.bindValue(QStringLiteral(":uk"), chunk.unitKind);
        insert.bindValue(QStringLiteral(":ul"), chunk.unitLabel);
        insert.bindValue(QStringLiteral(":ui"), chunk.unitIndex);
        insert.bindValue(QStringLiteral(":ci"), chunk.chunkIndex);
        insert.bindValue(QStringLiteral(":sl"), chunk.startLine);
        insert.bindValue(QStringLiteral(":el"), chunk.endLine);
        insert.bindValue(QStringLiteral(":tx"), chunk.text);
        if (!insert.exec())
            return failWrite(db, error, SqliteConnection::errorText(insert));
    }
    QSqlQuery document(db);
    document.prepare(QStringLiteral("INSERT INTO attach_docs (doc_key, format, source_path, text_chars, line_count, "
                                    "indexed_at) VALUES (:k, :f, :p, :tc, :lc, :at)"));
    document.bindValue(QStringLiteral(":k"), meta.docKey);
    document.bindValue(QStringLiteral(":f"), meta.format);
    document.bindValue(QStringLiteral(":p"), meta.sourcePath);
    document.bindValue(QStringLiteral(":tc"), meta.textChars);
    document.bindValue(QStringLiteral(":lc"), meta.lineCount);
    document.bindValue(QStringLiteral(":at"),
                       QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")));
    if (!document.exec())
        return failWrite(db, error, SqliteConnection::errorText(document));
    if (!db.commit())
        return failWrite(db, error, QStringLiteral("attach_index_commit_failed"));
    // Only after the commit: when a write fails, the old chunks are still in the database and a
    // cached copy still matches them.
    forgetCachedChunks(meta.docKey);
    return true;
}

// An empty list can mean no chunks, a database that did not open or a failed query. The statement
// sets no order, so a caller that needs one has to sort by the indexes.
QList<AttachDocHit> loadChunks(const QString &docKey)
{
    QMutexLocker locker(&indexMutex());
    QList<AttachDocHit> hits;
    if (!openDatabase())
        return hits;
    QSqlQuery query(connection());
    query.prepare(QStringLiteral("SELECT chunk_id, doc_key, unit_kind, unit_label, unit_index, chunk_index, "
                                 "start_line, end_line, text FROM attach_chunks WHERE doc_key = :k"));
    query.bindValue(QStringLiteral(":k"), docKey);
    if (!query.exec())
        return hits;
    while (query.next()) {
        // Columns are read by position and must stay in step with the SELECT list above. The score
        // keeps its default of 0.
        AttachDocHit hit;
        hit.chunkId = query.value(0).toString();
        hit.docKey = query.value(1).toString();
        hit.unitKind = query.value(2).toString();
        hit.unitLabel = query.value(3).toString();
        hit.unitIndex = query.value(4).toInt();
        hit.chunkIndex = query.value(5).toInt();
        hit.startLine = query.value(6).toInt();
        hit.endLine = query.value(7).toInt();
        hit.text = query.value(8).toString();
        hits.append(hit);
    }
    return hits;
}

QMap<QString, std::vector<float>> loadVectors(const QString &docKey)
{
    QMutexLocker locker(&indexMutex());
    QMap<QString, std::vector<float>> vectors;
    if (!openDatabase())
        return vectors;
    QSqlQuery query(connection());
    query.prepare(QStringLiteral("SELECT chunk_id, embedding FROM attach_chunks_vec WHERE doc_key = :k"));
    query.bindValue(QStringLiteral(":k"), docKey);
    if (!query.exec())
        return vectors;
    while (query.next()) {
        const QByteArray blob = query.value(1).toByteArray();
        // A blob must hold whole 4-byte floats: 12 bytes give three values, while 10 bytes or none
        // are skipped, and that chunk is simply missing from the map.
        if (blob.isEmpty() || blob.size() % 4 != 0)
            continue;
        std::vector<float> values(blob.size() / 4);
        // Copied rather than cast, because the blob's bytes need not be aligned for floats. They
        // are in the machine's own byte order, just as replaceVectors wrote them.
        memcpy(values.data(), blob.constData(), blob.size());
        vectors.insert(query.value(0).toString(), std::move(values));
    }
    return vectors;
}

// An empty list also returns 0, although the old vectors are then deleted and the change is
// committed.
int replaceVectors(const QString &docKey, const QList<QPair<QString, std::vector<float>>> &vectors)
{
    QMutexLocker locker(&indexMutex());
    if (!openDatabase())
        return 0;
    QSqlDatabase db = connection();
    if (!db.transaction())
        return 0;
    // Inside the transaction, so a failed insert further down brings the old vectors back.
    if (!execKey(QStringLiteral("DELETE FROM attach_chunks_vec WHERE doc_key = :k"), docKey)) {
        db.rollback();
        return 0;
    }
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO attach_chunks_vec (chunk_id, doc_key, embedding) VALUES (:id, :dk, :em)"));
    for (const auto &pair : vectors) {
        insert.bindValue(QStringLiteral(":id"), pair.first);
        insert.bindValue(QStringLiteral(":dk"), docKey);
        // The raw bytes of the floats: three values make a blob of 12 bytes. This constructor
        // copies them, so the blob does not depend on the vector's memory.
        insert.bindValue(QStringLiteral(":em"),
                         QByteArray(reinterpret_cast<const char *>(pair.second.data()),
                                    int(pair.second.size() * sizeof(float))));
        if (!insert.exec()) {
            db.rollback();
            return 0;
        }
    }
    if (!db.commit()) {
        // A failed commit can leave the transaction open, and the next one on this connection
        // could then not begin.
        db.rollback();
        return 0;
    }
    return vectors.size();
}

} // namespace AttachDocIndexUtil
