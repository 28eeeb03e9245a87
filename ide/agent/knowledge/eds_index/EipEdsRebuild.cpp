/*
 * Keeps the stored index in step with the EDS library. A request starts a task on a pool of one
 * thread; its pass scans the library, compares the manifest hash with the stored one and, where
 * they differ, rewrites all tables in one transaction. Callers follow along through an atomic
 * state and a running flag, which the two waiting functions poll. A pass takes the index lock
 * first and the request mutex inside it, so code holding the request mutex must not ask for the
 * index lock.
 */
#include "EipEdsIndexService.h"

#include <agent/knowledge/AttachDocIndexUtil.h>
#include <agent/knowledge/EmbeddingEngine.h>

#include <QAtomicInt>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QRunnable>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QThreadPool>
#include <QVariant>

namespace EipEdsIndexService {

namespace {

Q_LOGGING_CATEGORY(lcEdsIndex, "quorvantis.agent.edsindex")

const QString kSchemaVersion = QStringLiteral("1");
// Stored with the index and part of the manifest hash. Vectors of different models cannot be
// compared, so a new model needs a new name here to force a rebuild.
const QString kModelId = QStringLiteral("onnx-384");

QAtomicInt stateValue{int(EdsIndexState::None)};
QMutex errorMutex;
QString errorText;
QMutex requestMutex;
// Guarded by requestMutex. It is a flag and not a count: several forced requests that arrive
// during one pass are served by a single further pass.
bool pendingForce = false;
// 1 from the moment a request claims the task until the task finds nothing more to do.
QAtomicInt running(0);

QMutex poolMutex;
QThreadPool *poolInstance = nullptr;

// A pass still running when the program ends would use the database while
// the application tears down: the application's end waits for it, has the
// pool's thread close its connection while everything still stands, and
// then ends the thread.
void endPoolAtExit()
{
    QThreadPool *pool = nullptr;
    {
        // The pointer is taken out under the lock, but the waiting below happens without it.
        QMutexLocker locker(&poolMutex);
        pool = poolInstance;
        poolInstance = nullptr;
    }
    if (!pool)
        return;
    // The pool has one thread that does not expire, so this runs after any pass already queued and
    // on the very thread whose connection it must close.
    pool->start(QRunnable::create([] { releaseThreadConnection(); }));
    pool->waitForDone();
    delete pool;
}

QThreadPool &indexPool()
{
    QMutexLocker locker(&poolMutex);
    if (!poolInstance) {
        poolInstance = new QThreadPool;
        // Passes thus run one after the other and share one thread-local connection.
        poolInstance->setMaxThreadCount(1);
        // A negative timeout keeps the idle thread alive, and with it the connection, until
        // endPoolAtExit.
        poolInstance->setExpiryTimeout(-1);
        qAddPostRoutine(endPoolAtExit);
    }
    return *poolInstance;
}

void setLastError(const QString &text)
{
    QMutexLocker locker(&errorMutex);
    errorText = text;
}

// The deletes belong to the same transaction, so the rollback brings the previous index back
// whole. Callers build the text from the failed query before this runs. Returns false so that they
// can return the result directly.
bool failRebuild(QSqlDatabase &db, const QString &text)
{
    db.rollback();
    setLastError(text);
    return false;
}

// The statement is prepared once and reused, so each placeholder must be bound anew for each
// chunk; one left out would keep the value of the chunk before.
void bindChunk(QSqlQuery &insert, const EdsChunk &chunk)
{
    insert.bindValue(QStringLiteral(":id"), chunk.chunk_id);
    insert.bindValue(QStringLiteral(":ek"), chunk.eds_key);
    insert.bindValue(QStringLiteral(":kind"), chunk.chunk_kind);
    insert.bindValue(QStringLiteral(":title"), chunk.title);
    insert.bindValue(QStringLiteral(":text"), chunk.text);
    insert.bindValue(QStringLiteral(":kw"), chunk.keywords);
    insert.bindValue(QStringLiteral(":cat"), chunk.catalog);
    insert.bindValue(QStringLiteral(":src"), chunk.source);
}

void bindFile(QSqlQuery &insert, const EdsSourceFile &file)
{
    insert.bindValue(QStringLiteral(":k"), file.eds_key);
    insert.bindValue(QStringLiteral(":rp"), file.relativePath);
    insert.bindValue(QStringLiteral(":src"), file.sourceText());
    insert.bindValue(QStringLiteral(":cat"), file.catalog);
    insert.bindValue(QStringLiteral(":ven"), file.vendor);
    insert.bindValue(QStringLiteral(":prod"), file.product);
    insert.bindValue(QStringLiteral(":rev"), file.fileRevision);
    insert.bindValue(QStringLiteral(":hash"), file.contentHash);
    insert.bindValue(QStringLiteral(":sz"), file.size);
}

// The count of rows of a table, -1 when it cannot be read.
qint64 rowCount(const QString &statement)
{
    QSqlQuery query(threadConnection());
    // COUNT gives a row even for an empty table, so 0 means empty and -1 means failure.
    if (!query.exec(statement) || !query.next())
        return -1;
    return query.value(0).toLongLong();
}

bool isStale(const QString &path, const QString &hash)
{
    if (path.isEmpty() || !QFileInfo::exists(path) || !openConnection(path))
        return true;
    QSqlDatabase db = threadConnection();
    if (metaValue(db, QStringLiteral("schema_version")) != kSchemaVersion ||
        metaValue(db, QStringLiteral("embedding_model_id")) != kModelId ||
        metaValue(db, QStringLiteral("manifest_hash")) != hash)
        return true;
    // Only asks whether the table can be read. An empty one is not stale in itself; needsRebuild
    // weighs it against the number of files.
    return rowCount(QStringLiteral("SELECT COUNT(*) FROM eds_chunks")) < 0;
}

// Replaces the whole index. It runs with the index lock held, and the single transaction lets
// another process see either the old rows or the new ones, not a mixture.
bool rebuildIndex(const QList<EdsSourceFile> &files, const QString &hash)
{
    if (!openConnection(databasePath())) {
        setLastError(QStringLiteral("cannot open eip_eds.db"));
        return false;
    }
    QSqlDatabase db = threadConnection();
    if (!db.transaction()) {
        setLastError(QStringLiteral("begin transaction failed"));
        return false;
    }
    QSqlQuery query(db);
    // The tables have no foreign keys, so each must be emptied in its own right.
    for (const char *table : {"eds_chunks_vec", "eds_chunks", "eds_files"})
        query.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    QSqlQuery fileInsert(db);
    fileInsert.prepare(QStringLiteral("INSERT INTO eds_files (eds_key, relative_path, source, "
                                      "catalog, vendor, product, file_revision, "
                                      "content_hash, file_size) VALUES (:k, :rp, :src, :cat, "
                                      ":ven, :prod, :rev, :hash, :sz)"));
    QSqlQuery chunkInsert(db);
    chunkInsert.prepare(QStringLiteral("INSERT INTO eds_chunks (chunk_id, eds_key, chunk_kind, "
                                       "title, text, keywords, "
                                       "catalog, source) VALUES (:id, :ek, :kind, :title, :text, "
                                       ":kw, :cat, :src)"));
    QSqlQuery vectorInsert(db);
    vectorInsert.prepare(QStringLiteral("INSERT INTO eds_chunks_vec (chunk_id, embedding) VALUES (:id, :emb)"));
    EmbeddingEngine &engine = AttachDocIndexUtil::embeddingEngine();
    // Asked once per pass, so an engine that gets ready halfway does not leave an index with
    // vectors for some files only. needsRebuild brings the vectors in on a later pass.
    const bool withVectors = engine.isReady();
    // Keys ignore letter case: of two paths that differ only in case the first is
    // indexed, so one stray copy does not take the whole library away.
    QHash<QString, QString> indexed;
    for (const EdsSourceFile &file : files) {
        const auto first = indexed.constFind(file.eds_key);
        if (first != indexed.constEnd()) {
            qCWarning(lcEdsIndex).noquote()
                << "EDS file" << file.relativePath << "skipped: its key is that of" << first.value();
            continue;
        }
        indexed.insert(file.eds_key, file.relativePath);
        bindFile(fileInsert, file);
        if (!fileInsert.exec())
            return failRebuild(db, QStringLiteral("eds_files insert failed: %1").arg(sqlErrorText(fileInsert)));
        // Parsed again, because the scan keeps only the record. Should the file change in between,
        // the stored hash is still that of the older content, and the next pass sees the
        // difference.
        for (const EdsChunk &chunk : buildChunks(file, parseEdsFile(file.absolutePath))) {
            bindChunk(chunkInsert, chunk);
            if (!chunkInsert.exec())
                return failRebuild(
                    db,
                    QStringLiteral("eds_chunks insert failed (%1): %2").arg(chunk.chunk_id, sqlErrorText(chunkInsert)));
            if (!withVectors)
                continue;
            const std::vector<float> vector = engine.embed(chunk.text);
            // A chunk without a vector stays in the index and can still be found by keyword.
            if (vector.empty())
                continue;
            vectorInsert.bindValue(QStringLiteral(":id"), chunk.chunk_id);
            vectorInsert.bindValue(QStringLiteral(":emb"), vectorBlob(vector));
            if (!vectorInsert.exec())
                return failRebuild(db, QStringLiteral("eds_chunks_vec insert failed (%1): %2")
                                           .arg(chunk.chunk_id, sqlErrorText(vectorInsert)));
        }
    }
    // Part of the same transaction as the rows: a pass that fails leaves the earlier values beside
    // the earlier rows, so the stored manifest does not describe rows that were not written.
    setMetaValue(db, QStringLiteral("schema_version"), kSchemaVersion);
    setMetaValue(db, QStringLiteral("embedding_model_id"), kModelId);
    setMetaValue(db, QStringLiteral("manifest_hash"), hash);
    setMetaValue(db, QStringLiteral("built_at"), QString::number(QDateTime::currentSecsSinceEpoch()));
    if (!db.commit())
        return failRebuild(db, QStringLiteral("commit failed"));
    setLastError(QString());
    return true;
}

// Beyond a forced or stale index, two cases count: chunks without any vectors once the engine is
// ready, and no chunks although there are files. With 500 chunks, 0 vectors and a ready engine it
// rebuilds; with 0 chunks it rebuilds for 12 files but not for none.
bool needsRebuild(bool force, const QString &path, const QString &hash, int fileCount)
{
    if (force || isStale(path, hash))
        return true;
    qint64 chunks = -1;
    if (openConnection(path)) {
        chunks = rowCount(QStringLiteral("SELECT COUNT(*) FROM eds_chunks"));
        if (chunks > 0 && AttachDocIndexUtil::embeddingEngine().isReady() &&
            rowCount(QStringLiteral("SELECT COUNT(*) FROM eds_chunks_vec")) <= 0)
            return true;
    }
    return chunks <= 0 && fileCount > 0;
}

void runPass(bool force)
{
    // The library is read before the index is taken: a pass that finds the
    // index fresh holds it only for the check, so that the search which asked
    // for the pass is not told to wait for it.
    const QList<EdsSourceFile> files = scanLibrary();
    const QString hash = manifestHash(files);
    QMutexLocker locker(&indexLock());
    setLastError(QString());
    const QString path = databasePath();
    if (!path.isEmpty() && QFileInfo::exists(path) && isCorrupt(path)) {
        // Deleted before the rebuild, so that it starts on a new file instead of writing into the
        // damaged one.
        removeDatabaseFiles(path);
        force = true;
    }
    // A pass that finds nothing to do counts as a success and ends in the Ready state.
    bool built = true;
    if (needsRebuild(force, path, hash, files.size())) {
        // Set only once a rebuild is certain, so a mere check does not turn searches away.
        setState(EdsIndexState::Indexing);
        built = rebuildIndex(files, hash);
    }
    // A forced request that came during this pass keeps the index busy for the pass that serves it.
    QMutexLocker requests(&requestMutex);
    if (!pendingForce)
        setState(built ? EdsIndexState::Ready : EdsIndexState::Failed);
}

class RebuildTask : public QRunnable
{
public:
    void run() override
    {
        for (;;) {
            bool force = false;
            {
                QMutexLocker locker(&requestMutex);
                // Read and cleared in one step under the mutex: a forced request that comes later
                // sets the flag again and is not swallowed by this pass.
                force = pendingForce;
                pendingForce = false;
            }
            runPass(force);
            QMutexLocker locker(&requestMutex);
            // The flag is checked and running is cleared under the mutex that requestRebuild sets
            // the flag under. A forced request is therefore either seen here, or finds running at
            // 0 and starts a task of its own.
            if (!pendingForce) {
                running.storeRelease(0);
                return;
            }
        }
    }
};

} // namespace

QMutex &indexLock()
{
    // Made on first use, which C++ guarantees to be thread-safe. The mutex is not recursive, so
    // nothing called within a pass may lock it again.
    static QMutex mutex;
    return mutex;
}

void setState(EdsIndexState state)
{
    stateValue.storeRelease(int(state));
}

EdsIndexStatus status()
{
    // Mapped by name because the numbers differ: Ready is 2 as a state but 0 as a status. None
    // ends up as NotBuilt.
    switch (EdsIndexState(stateValue.loadAcquire())) {
    case EdsIndexState::Indexing:
        return EdsIndexStatus::Indexing;
    case EdsIndexState::Ready:
        return EdsIndexStatus::Ready;
    case EdsIndexState::Failed:
        return EdsIndexStatus::Failed;
    default:
        return EdsIndexStatus::NotBuilt;
    }
}

QString lastError()
{
    QMutexLocker locker(&errorMutex);
    return errorText;
}

void requestRebuild(bool force)
{
    {
        QMutexLocker locker(&requestMutex);
        if (force) {
            pendingForce = true;
            // The library changed: until a pass has run the index is stale, and a
            // search must say "indexing" rather than miss what was just imported.
            setState(EdsIndexState::Indexing);
        }
    }
    // Only the caller that turns 0 into 1 starts a task. The forced flag must be set before this
    // test, since a caller turned away here relies on the running task to find it.
    if (running.fetchAndStoreAcquire(1) != 0)
        return;
    // The pool deletes the task after its run, as QRunnable does by default.
    indexPool().start(new RebuildTask);
}

void ensureFresh()
{
    requestRebuild(false);
}

void forceRebuild()
{
    requestRebuild(true);
}

EdsIndexStatus waitUntilReady(int timeoutMs)
{
    // Decided before any pass starts, so that a plain pass cannot hide the failure first.
    requestRebuild(status() == EdsIndexStatus::Failed);
    QElapsedTimer timer;
    timer.start();
    const qint64 limit = qMax(0, timeoutMs);
    // An index already Ready is returned at once, even while the check just requested still runs.
    // A failure is not returned early. With 1000 ms the state is looked at after about 0, 300, 600
    // and 900 ms, and the call ends near 1200; with 0 it only makes the request and reports the
    // present state.
    while (timer.elapsed() < limit) {
        if (status() == EdsIndexStatus::Ready)
            return EdsIndexStatus::Ready;
        QThread::msleep(300);
    }
    return status();
}

bool waitForPasses(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // Watches the running flag and not the state, because a pass that only checks the index does
    // not show as Indexing.
    while (running.loadAcquire() != 0) {
        // QElapsedTimer takes -1 as "never expires", so a negative timeout is raised to 0 and does
        // not wait for ever.
        if (timer.hasExpired(qMax(0, timeoutMs)))
            return false;
        QThread::msleep(20);
    }
    return true;
}

QString manifestHash(const QList<EdsSourceFile> &files)
{
    // One line per file follows these two, so a file that is added, removed, moved or changed
    // alters the hash, and so does a new schema or model. The files must come in scanLibrary's
    // order. An empty library still gives a proper hash, made of these two lines.
    QStringList lines{QStringLiteral("schema=%1").arg(kSchemaVersion), QStringLiteral("model=%1").arg(kModelId)};
    for (const EdsSourceFile &file : files)
        lines << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(file.eds_key, file.relativePath.toLower(), file.sourceText(), file.contentHash,
                          QString::number(file.size));
    return QString::fromLatin1(
        QCryptographicHash::hash(lines.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace EipEdsIndexService
