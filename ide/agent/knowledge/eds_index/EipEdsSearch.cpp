#include "EipEdsIndexService.h"

#include <agent/knowledge/AttachDocIndexUtil.h>
#include <agent/knowledge/EmbeddingEngine.h>
#include <agent/knowledge/KnowledgeSearch.h>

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

} // namespace

QStringList queryTokens(const QString &query)
{
    return KnowledgeSearch::queryTerms(query, KnowledgeSearch::TermRule::Separators);
}

int keywordScore(const EdsChunk &chunk, const QStringList &tokens)
{
    const QString *fields[FieldCount] = {&chunk.catalog, &chunk.title, &chunk.text, &chunk.eds_key};
    return KnowledgeSearch::keywordPoints(tokens.size(), kFieldWeights, FieldCount, [&](int term, int field) {
        const QString &token = tokens.at(term);
        if (field == Catalog && chunk.catalog.compare(token, Qt::CaseInsensitive) == 0)
            return KnowledgeSearch::Found::Whole;
        return fields[field]->contains(token, Qt::CaseInsensitive) ? KnowledgeSearch::Found::Contained
                                                                   : KnowledgeSearch::Found::No;
    });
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
    QSqlQuery rows(threadConnection());
    if (!rows.exec(kChunkColumns))
        return {};
    const QStringList tokens = queryTokens(trimmed);
    KnowledgeSearch::HybridHits<EdsChunk> hits;
    bool used = false;
    while (rows.next()) {
        const EdsChunk chunk = chunkOfRow(rows);
        const int vector = vectors.value(chunk.chunk_id, 0);
        hits.add(chunk, keywordScore(chunk, tokens), vector);
        used = used || vector > 0;
    }
    if (vectorsUsed)
        *vectorsUsed = used;
    // Equal points keep the order of the rows.
    const QList<EdsChunk> best = hits.best(limit);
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
