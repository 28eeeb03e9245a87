#include "EipEdsIndexService.h"

#include <agent/knowledge/AttachDocIndexUtil.h>
#include <agent/knowledge/EmbeddingEngine.h>

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace EipEdsIndexService {

namespace {

constexpr float kMinSimilarity = 0.3f;
constexpr float kVectorFactor = 300.0f;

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

void addVectorScores(QList<EdsChunk> &candidates, const std::vector<float> &queryVector, bool &vectorsUsed)
{
    QHash<QString, QByteArray> blobs;
    QSqlQuery rows(threadConnection());
    if (rows.exec(QStringLiteral("SELECT chunk_id, embedding FROM eds_chunks_vec"))) {
        while (rows.next())
            blobs.insert(rows.value(0).toString(), rows.value(1).toByteArray());
    }
    for (EdsChunk &candidate : candidates) {
        const auto blob = blobs.constFind(candidate.chunk_id);
        if (blob == blobs.constEnd())
            continue;
        const int points = vectorScore(cosineSimilarity(queryVector, blobVector(blob.value())));
        if (points > 0) {
            candidate.score += points;
            vectorsUsed = true;
        }
    }
}

} // namespace

QStringList queryTokens(const QString &query)
{
    static const QRegularExpression separators(QStringLiteral("\\s+|[,;/|]+"));
    QStringList tokens;
    for (const QString &part : query.trimmed().split(separators, Qt::SkipEmptyParts)) {
        if (!part.trimmed().isEmpty())
            tokens << part.trimmed();
    }
    return tokens;
}

int keywordScore(const EdsChunk &chunk, const QStringList &tokens)
{
    int score = 0;
    for (const QString &token : tokens) {
        if (chunk.catalog.compare(token, Qt::CaseInsensitive) == 0)
            score += 40;
        else if (chunk.catalog.contains(token, Qt::CaseInsensitive))
            score += 20;
        if (chunk.title.contains(token, Qt::CaseInsensitive))
            score += 10;
        if (chunk.text.contains(token, Qt::CaseInsensitive))
            score += 3;
        if (chunk.eds_key.contains(token, Qt::CaseInsensitive))
            score += 5;
    }
    return score;
}

int vectorScore(float similarity)
{
    if (similarity < kMinSimilarity)
        return 0;
    const float points = similarity * kVectorFactor;
    return int(points);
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
    QSqlQuery rows(threadConnection());
    if (!rows.exec(kChunkColumns))
        return {};
    const QStringList tokens = queryTokens(trimmed);
    QList<EdsChunk> candidates;
    while (rows.next()) {
        EdsChunk chunk = chunkOfRow(rows);
        chunk.score = keywordScore(chunk, tokens);
        candidates << chunk;
    }
    EmbeddingEngine &engine = AttachDocIndexUtil::embeddingEngine();
    if (engine.isReady()) {
        const std::vector<float> queryVector = engine.embed(trimmed);
        if (!queryVector.empty()) {
            bool used = false;
            addVectorScores(candidates, queryVector, used);
            if (vectorsUsed)
                *vectorsUsed = used;
        }
    }
    candidates.erase(
        std::remove_if(candidates.begin(), candidates.end(), [](const EdsChunk &chunk) { return chunk.score <= 0; }),
        candidates.end());
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const EdsChunk &a, const EdsChunk &b) { return a.score > b.score; });
    if (candidates.size() > limit)
        candidates.erase(candidates.begin() + limit, candidates.end());
    if (!candidates.isEmpty())
        setState(EdsIndexState::Ready);
    return candidates;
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
