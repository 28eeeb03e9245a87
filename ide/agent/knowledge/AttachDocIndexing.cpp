/*
 * Brings an attached file into the index database and gives its chunks vectors, doing each part
 * only when the index lacks it. ensureIndexed looks the file up by its key; on a miss it loads the
 * text, cuts it into chunks and writes them. buildVectors then reads the stored chunks back and
 * embeds them. The lookups and the document write run under indexMutex(), while text loading and
 * embedding run outside it, so slow work does not hold up other users of the index.
 */
#include "AttachDocIndexUtil.h"
#include "EmbeddingEngine.h"

#include <agent/attachments/refs/AttachmentRefs.h>

#include <QAtomicPointer>
#include <QCoreApplication>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace AttachDocIndexUtil {

namespace {

// Null stands for the shared instance. The release store pairs with the acquire load, so a thread
// that sees the pointer also sees the engine behind it fully built.
QAtomicPointer<EmbeddingEngine> chosenEngine;

QString failedToOpen()
{
    return QCoreApplication::translate("AttachDocIndexUtil", "Failed to open attachment index database.");
}

AttachIndexStatus fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return AttachIndexStatus::Failed;
}

// A text of blank lines only gives no chunk; one empty chunk then stands in, so the list handed to
// writeDocument is never empty.
QList<AttachDocChunk> chunksOf(const QString &text, const QString &format)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    QList<AttachDocChunk> chunks;
    for (const AttachDocUnit &unit : splitUnits(lines, format))
        chunks += chunkUnit(lines, unit);
    if (chunks.isEmpty()) {
        AttachDocChunk empty;
        empty.unitKind = QStringLiteral("plain");
        empty.unitLabel = QStringLiteral("1");
        chunks.append(empty);
    }
    return chunks;
}

} // namespace

EmbeddingEngine &embeddingEngine()
{
    EmbeddingEngine *engine = chosenEngine.loadAcquire();
    return engine ? *engine : EmbeddingEngine::instance();
}

// The engine is not owned here and nothing deletes it, so it must outlive every call that may use
// it; null brings the shared instance back.
void useEmbeddingEngine(EmbeddingEngine *engine)
{
    chosenEngine.storeRelease(engine);
}

bool embeddingReady()
{
    return embeddingEngine().isReady();
}

// Ready means that the text is indexed. It does not promise vectors, since the result of
// buildVectors is ignored.
AttachIndexStatus ensureIndexed(const QFileInfo &file, bool withVectors, QString *error)
{
    const QString key = docKey(file);
    if (!key.isEmpty()) {
        bool present = false;
        bool vectors = false;
        {
            // The lock ends with this block, before buildVectors takes the same mutex and before
            // the text is loaded.
            QMutexLocker locker(&indexMutex());
            if (!openDatabase())
                return fail(error, failedToOpen());
            present = hasDocument(key);
            vectors = present && hasVectors(key);
        }
        if (present) {
            if (withVectors && !vectors)
                buildVectors(key);
            return AttachIndexStatus::Ready;
        }
    }
    AttachDocMeta meta;
    QString cacheError;
    const QString text = AttachDocSidecar::loadText(file, &meta, &cacheError);
    if (meta.docKey.isEmpty() || text.isEmpty())
        return fail(error, !cacheError.isEmpty()
                               ? cacheError
                               : QCoreApplication::translate("AttachDocIndexUtil",
                                                             "Failed to extract attachment text for indexing."));
    const QList<AttachDocChunk> chunks = chunksOf(text, meta.format);
    bool buildAfter = false;
    {
        QMutexLocker locker(&indexMutex());
        if (!openDatabase())
            return fail(error, failedToOpen());
        // Asked again because the mutex was free while the text was loaded: another caller may
        // have written the same document meanwhile. The first lookup is also skipped when docKey
        // gives an empty key.
        if (hasDocument(meta.docKey)) {
            buildAfter = withVectors && !hasVectors(meta.docKey);
        } else {
            QString writeError;
            if (!writeDocument(meta, chunks, &writeError))
                return fail(error, writeError);
            buildAfter = withVectors;
        }
    }
    if (buildAfter)
        buildVectors(meta.docKey);
    return AttachIndexStatus::Ready;
}

int buildVectors(const QString &key)
{
    EmbeddingEngine &engine = embeddingEngine();
    if (!engine.isReady())
        return 0;
    QList<QPair<QString, QString>> texts;
    {
        QMutexLocker locker(&indexMutex());
        if (!openDatabase())
            return 0;
        QSqlQuery query(QSqlDatabase::database(connectionName(), false));
        query.prepare(QStringLiteral("SELECT chunk_id, text FROM attach_chunks WHERE doc_key = :k"));
        query.bindValue(QStringLiteral(":k"), key);
        if (!query.exec())
            return 0;
        while (query.next()) {
            const QString text = query.value(1).toString().trimmed();
            if (!text.isEmpty())
                texts.append({query.value(0).toString(), text});
        }
    }
    QList<QPair<QString, std::vector<float>>> vectors;
    for (const auto &pair : texts) {
        // A chunk whose embedding fails is left out, and the others still get their vectors.
        std::vector<float> vector = engine.embed(pair.second);
        if (!vector.empty())
            vectors.append({pair.first, std::move(vector)});
    }
    // Leaving here when nothing was embedded keeps replaceVectors from being called with an empty
    // list.
    if (vectors.isEmpty())
        return 0;
    return replaceVectors(key, vectors);
}

bool needsVectors(const QFileInfo &file)
{
    if (!embeddingReady() || !file.exists() || !file.isFile() || isRasterImageFile(file)
        || file.size() > kMaxVectorFileBytes)
        return false;
    const QString key = docKey(file);
    if (key.isEmpty())
        return false;
    QMutexLocker locker(&indexMutex());
    // A database that does not open gives true, just like a document without vectors.
    return !openDatabase() || !hasVectors(key);
}

} // namespace AttachDocIndexUtil
