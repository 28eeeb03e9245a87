#include "EipEdsIndexService.h"

#include <agent/knowledge/AttachDocIndexUtil.h>
#include <agent/knowledge/EmbeddingEngine.h>
#include <agent/knowledge/KnowledgeSearch.h>
#include <agent/knowledge/SqliteRowScan.h>

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace EipEdsIndexService {

namespace {

const KnowledgeSearch::VectorScale kVectorScale{0.3f, true, 300.0f};

// The catalog (40 points when it is the term), the title, the text and the file key.
enum EdsField { Catalog, Title, Text, Key, FieldCount };
const KnowledgeSearch::FieldWeight kFieldWeights[FieldCount] = {{20, 40}, {10}, {3}, {5}};

const QString kChunkColumns = QStringLiteral("SELECT chunk_id, eds_key, chunk_kind, title, text, "
                                             "keywords, catalog, source FROM eds_chunks");
// A search reads the scored fields of every row, in the order of the rows, and
// the other fields only of the rows it gives; the chunk id only when vectors
// lend points.
const QString kScoredColumns = QStringLiteral("SELECT rowid, catalog, title, text, eds_key%1 FROM eds_chunks "
                                              "ORDER BY rowid");

EdsChunk chunkOfRow(const QSqlQuery &row)
{
    EdsChunk chunk;
    chunk.chunk_id = row.value(0).toString();
    chunk.eds_key = row.value(1).toString();
    chunk.chunk_kind = row.value(2).toString();
    chunk.title = row.value(3).toString();
    chunk.text = row.value(4).toString();
    chunk.keywords = row.value(5).toString();
    chunk.catalog = row.value(6).toString();
    chunk.source = row.value(7).toString();
    return chunk;
}

bool indexing()
{
    return status() == EdsIndexStatus::Indexing;
}

// A pass that only checks the index holds it for moments.
constexpr int kCheckWaitMs = 1000;

// The index lock, not waited for while a pass rebuilds; *busy tells a held
// lock from other failures.
class TryIndexLock
{
public:
    explicit TryIndexLock(bool *busy)
        : m_locked(!indexing() && indexLock().tryLock(kCheckWaitMs))
    {
        if (m_locked && indexing()) {
            indexLock().unlock();
            m_locked = false;
        }
        if (busy)
            *busy = !m_locked;
    }
    ~TryIndexLock()
    {
        if (m_locked)
            indexLock().unlock();
    }
    TryIndexLock(const TryIndexLock &) = delete;
    TryIndexLock &operator=(const TryIndexLock &) = delete;
    bool locked() const { return m_locked; }

private:
    bool m_locked;
};

// The vector points of the stored vectors against the query's.
QHash<QString, int> vectorScores(const std::vector<float> &queryVector)
{
    QList<KnowledgeSearch::Similarity> similarities;
    QSqlQuery rows(threadConnection());
    if (rows.exec(QStringLiteral("SELECT chunk_id, embedding FROM eds_chunks_vec"))) {
        while (rows.next())
            similarities.append(
                {rows.value(0).toString(), cosineSimilarity(queryVector, blobVector(rows.value(1).toByteArray()))});
    }
    return KnowledgeSearch::vectorScores(similarities, kVectorScale);
}

using CaseFreeTerms = QVector<KnowledgeSearch::CaseFreeText>;

CaseFreeTerms caseFreeTerms(const QStringList &tokens)
{
    CaseFreeTerms terms;
    terms.reserve(tokens.size());
    for (const QString &token : tokens)
        terms.append(KnowledgeSearch::CaseFreeText(token));
    return terms;
}

int keywordPoints(const KnowledgeSearch::CaseFreeText (&fields)[FieldCount], const CaseFreeTerms &terms)
{
    return KnowledgeSearch::keywordPoints(terms.size(), kFieldWeights, FieldCount, [&](int term, int field) {
        const KnowledgeSearch::CaseFreeText &token = terms.at(term);
        if (field == Catalog && fields[Catalog].equals(token))
            return KnowledgeSearch::Found::Whole;
        return fields[field].contains(token) ? KnowledgeSearch::Found::Contained : KnowledgeSearch::Found::No;
    });
}

// A row of the scan: where it lies and, once ranked, its points.
struct ScoredRow
{
    qint64 rowid = 0;
    int score = 0;
};

// The rows of the ranked hits read whole, in rank order; false when one cannot be read.
bool readRows(const QList<ScoredRow> &ranked, QList<EdsChunk> *chunks)
{
    QSqlQuery row(threadConnection());
    row.setForwardOnly(true);
    if (!row.prepare(kChunkColumns + QStringLiteral(" WHERE rowid = :rowid")))
        return false;
    for (const ScoredRow &hit : ranked) {
        row.bindValue(QStringLiteral(":rowid"), hit.rowid);
        if (!row.exec() || !row.next())
            return false;
        chunks->append(chunkOfRow(row));
        chunks->last().score = hit.score;
    }
    return true;
}

// One read transaction around the scan and the reads of its hits, so that the
// rows read whole are those the scan scored even when another process
// rebuilds the file meanwhile.
class ReadTransaction
{
public:
    ReadTransaction()
        : m_db(threadConnection())
        , m_open(m_db.transaction())
    {
    }
    ~ReadTransaction()
    {
        if (m_open)
            m_db.commit();
    }
    ReadTransaction(const ReadTransaction &) = delete;
    ReadTransaction &operator=(const ReadTransaction &) = delete;

private:
    QSqlDatabase m_db;
    bool m_open;
};

} // namespace

QStringList queryTokens(const QString &query)
{
    return KnowledgeSearch::queryTerms(query, KnowledgeSearch::TermRule::Separators);
}

int keywordScore(const EdsChunk &chunk, const QStringList &tokens)
{
    const KnowledgeSearch::CaseFreeText fields[FieldCount] = {
        KnowledgeSearch::CaseFreeText(chunk.catalog), KnowledgeSearch::CaseFreeText(chunk.title),
        KnowledgeSearch::CaseFreeText(chunk.text), KnowledgeSearch::CaseFreeText(chunk.eds_key)};
    return keywordPoints(fields, caseFreeTerms(tokens));
}

int vectorScore(float similarity)
{
    return KnowledgeSearch::vectorPoints(similarity, kVectorScale);
}

QList<EdsChunk> search(const QString &query, int limit, bool *vectorsUsed, bool *busy)
{
    if (vectorsUsed)
        *vectorsUsed = false;
    if (busy)
        *busy = false;
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty() || limit <= 0)
        return {};
    const TryIndexLock lock(busy);
    if (!lock.locked())
        return {};
    const QString path = databasePath();
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        setState(EdsIndexState::None);
        return {};
    }
    if (!openConnection(path))
        return {};
    QHash<QString, int> vectors;
    EmbeddingEngine &engine = AttachDocIndexUtil::embeddingEngine();
    if (engine.isReady()) {
        const std::vector<float> queryVector = engine.embed(trimmed);
        if (!queryVector.empty())
            vectors = vectorScores(queryVector);
    }
    const ReadTransaction snapshot;
    const bool withIds = !vectors.isEmpty();
    SqliteRowScan rows(threadConnection(), kScoredColumns.arg(withIds ? QStringLiteral(", chunk_id") : QString()));
    if (!rows.exec())
        return {};
    const CaseFreeTerms terms = caseFreeTerms(queryTokens(trimmed));
    KnowledgeSearch::CaseFreeText fields[FieldCount];
    KnowledgeSearch::HybridHits<ScoredRow> hits;
    bool used = false;
    while (rows.next()) {
        for (int field = 0; field < FieldCount; ++field) {
            SqliteRowScan::Utf8 utf8;
            if (!rows.utf8Text(1 + field, &utf8) || !fields[field].assignAscii(utf8.bytes, utf8.size))
                fields[field].assign(rows.text(1 + field));
        }
        const int vector = withIds ? vectors.value(rows.text(1 + FieldCount), 0) : 0;
        hits.add(ScoredRow{rows.integer(0)}, keywordPoints(fields, terms), vector);
        used = used || vector > 0;
    }
    if (vectorsUsed)
        *vectorsUsed = used;
    // Equal points keep the order of the rows.
    QList<EdsChunk> best;
    if (!readRows(hits.best(limit), &best))
        return {};
    if (!best.isEmpty())
        setState(EdsIndexState::Ready);
    return best;
}

EdsChunk readChunk(const QString &chunkId, bool *busy)
{
    if (busy)
        *busy = false;
    const QString id = chunkId.trimmed();
    if (id.isEmpty())
        return {};
    const TryIndexLock lock(busy);
    if (!lock.locked() || !openConnection(databasePath()))
        return {};
    QSqlQuery row(threadConnection());
    row.prepare(kChunkColumns + QStringLiteral(" WHERE chunk_id = :id LIMIT 1"));
    row.bindValue(QStringLiteral(":id"), id);
    if (!row.exec() || !row.next())
        return {};
    return chunkOfRow(row);
}

} // namespace EipEdsIndexService
