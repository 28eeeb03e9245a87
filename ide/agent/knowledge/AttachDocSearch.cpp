/*
 * Cuts a document's text into units and chunks for indexing, and ranks the chunks of one document
 * against a query. splitUnits finds pages and sheets by their marker lines, and chunkUnit packs
 * the lines of a unit into chunks that remember their line range. search takes case-folded chunks
 * from a cache, adds keyword points to vector points where vectors can be had, and returns the
 * best. The cache is shared under cacheMutex, and a write to a document has to be followed by
 * forgetCachedChunks, or searches go on with the old chunks.
 */
#include "AttachDocIndexUtil.h"
#include "EmbeddingEngine.h"
#include "KnowledgeSearch.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QStringMatcher>

#include <algorithm>
#include <memory>

namespace AttachDocIndexUtil {

namespace {

// With true in the middle, a similarity exactly at the threshold earns points too.
const KnowledgeSearch::VectorScale kVectorScale{kMinSimilarity, true, kVectorFactor};
// A term in the unit's label (a page number, a sheet name) and in the chunk's text.
const KnowledgeSearch::FieldWeight kFieldWeights[] = {{kLabelTermScore}, {kTextTermScore}};

// The chunks of the documents searched last, with their texts case-folded
// once: a document's chunks never change under its key but through a write,
// which forgets them.
struct CachedChunks
{
    QList<AttachDocHit> chunks;
    // Both folded lists run parallel to chunks: entry i belongs to chunk i, and search relies on
    // that.
    QStringList foldedLabels;
    QStringList foldedTexts;
    // Counts the UTF-16 units of the original texts only; labels and folded copies come on top, so
    // an entry takes more memory than this says.
    qint64 chars = 0;
};

constexpr qint64 kCacheBudgetChars = 32 * 1024 * 1024;

QMutex cacheMutex;
// Entries are shared and const, so a search can finish with its entry after another thread has
// evicted or forgotten it.
QHash<QString, std::shared_ptr<const CachedChunks>> cache;
// The keys of cache, least recently used first. Both change together under cacheMutex; the budget
// loop dereferences the entry of every key listed here, so a key without an entry would crash it.
QStringList cacheOrder;

// The database folder is part of the key, so the same document key in another folder has its own
// entry.
QString cacheKey(const QString &docKey)
{
    return databaseFolder() + QLatin1Char('|') + docKey;
}

std::shared_ptr<const CachedChunks> cachedChunks(const QString &docKey)
{
    const QString key = cacheKey(docKey);
    {
        QMutexLocker locker(&cacheMutex);
        if (auto found = cache.value(key)) {
            cacheOrder.removeOne(key);
            cacheOrder.append(key);
            return found;
        }
    }
    auto loaded = std::make_shared<CachedChunks>();
    // Loaded without the lock, so a slow read does not block searches of cached documents. Two
    // threads may load the same document at once; the later insert then replaces the earlier.
    loaded->chunks = loadChunks(docKey);
    for (const AttachDocHit &chunk : loaded->chunks) {
        loaded->foldedLabels.append(chunk.unitLabel.toCaseFolded());
        loaded->foldedTexts.append(chunk.text.toCaseFolded());
        loaded->chars += chunk.text.size();
    }
    // An empty result is not kept, so a document indexed later is found by the next search. One
    // larger than the whole budget would push out everything else, so it is only handed to this
    // caller.
    if (loaded->chunks.isEmpty() || loaded->chars > kCacheBudgetChars)
        return loaded;
    QMutexLocker locker(&cacheMutex);
    qint64 total = loaded->chars;
    for (const QString &kept : cacheOrder)
        total += cache.value(kept)->chars;
    // Drops the oldest entries until the new one fits. With 20 Mi characters in the oldest entry,
    // 8 Mi in the next and 10 Mi new, the total is 38 Mi; dropping the oldest leaves 18 Mi, and
    // the loop stops.
    while (total > kCacheBudgetChars && !cacheOrder.isEmpty()) {
        total -= cache.take(cacheOrder.takeFirst())->chars;
    }
    cache.insert(key, loaded);
    // Another thread may have added the key since the lookup above; removing it first keeps it in
    // the list once.
    cacheOrder.removeOne(key);
    cacheOrder.append(key);
    return loaded;
}

void closeUnit(QList<AttachDocUnit> &units, AttachDocUnit *open, int lastLine)
{
    open->lastLine = std::max(open->firstLine, lastLine);
    units.append(*open);
}

} // namespace

void forgetCachedChunks(const QString &docKey)
{
    const QString key = cacheKey(docKey);
    QMutexLocker locker(&cacheMutex);
    cache.remove(key);
    cacheOrder.removeOne(key);
}

QList<AttachDocUnit> splitUnits(const QStringList &lines, const QString &format)
{
    QList<AttachDocUnit> units;
    if ((format != QLatin1String("pdf") && format != QLatin1String("xlsx")) || lines.isEmpty()) {
        AttachDocUnit whole;
        whole.kind = format == QLatin1String("docx") ? QStringLiteral("section") : QStringLiteral("plain");
        whole.label = QStringLiteral("1");
        whole.lastLine = std::max(1, int(lines.size()));
        units.append(whole);
        return units;
    }
    static const QRegularExpression pageMarker(QStringLiteral("^===\\s*page\\s+(\\d+)\\s*===\\s*$"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression sheetMarker(QStringLiteral("^===\\s*sheet:\\s*(.+?)\\s*===\\s*$"),
                                                QRegularExpression::CaseInsensitiveOption);
    AttachDocUnit open;
    bool isOpen = false;
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNumber = i + 1;
        const QRegularExpressionMatch page = pageMarker.match(lines.at(i));
        const QRegularExpressionMatch sheet = page.hasMatch() ? QRegularExpressionMatch() : sheetMarker.match(lines.at(i));
        if (page.hasMatch() || sheet.hasMatch()) {
            if (isOpen)
                closeUnit(units, &open, lineNumber - 1);
            open = AttachDocUnit();
            open.firstLine = lineNumber;
            if (page.hasMatch()) {
                open.kind = QStringLiteral("page");
                open.label = page.captured(1);
                // The page number as written in the marker, not a running count; toInt gives 0 for
                // one too large for an int, while the label keeps the digits.
                open.index = page.captured(1).toInt();
            } else {
                open.kind = QStringLiteral("sheet");
                open.label = sheet.captured(1).trimmed();
                // The unit before is already closed, so this counts it. Text ahead of the first
                // sheet is a unit as well and makes that sheet number 2.
                open.index = units.size() + 1;
            }
            isOpen = true;
        } else if (!isOpen) {
            open = AttachDocUnit();
            open.kind = QStringLiteral("plain");
            open.label = QStringLiteral("1");
            open.firstLine = lineNumber;
            isOpen = true;
        }
    }
    if (isOpen)
        closeUnit(units, &open, lines.size());
    return units;
}

// Lines are never split, so one long line can make a chunk larger than kJoinChars. Each unit
// numbers its chunks from 0.
QList<AttachDocChunk> chunkUnit(const QStringList &lines, const AttachDocUnit &unit)
{
    QList<AttachDocChunk> chunks;
    QString buffer;
    int startLine = unit.firstLine;
    int endLine = unit.firstLine;
    int counter = 0;
    auto flush = [&]() {
        const QString text = buffer.trimmed();
        // A buffer of white space only gives no chunk and uses up no number.
        if (!text.isEmpty()) {
            AttachDocChunk chunk;
            chunk.unitKind = unit.kind;
            chunk.unitLabel = unit.label;
            chunk.unitIndex = unit.index;
            chunk.chunkIndex = counter++;
            chunk.startLine = startLine;
            chunk.endLine = endLine;
            chunk.text = text;
            chunks.append(chunk);
        }
        buffer.clear();
    };
    const bool marked = unit.kind == QLatin1String("page") || unit.kind == QLatin1String("sheet");
    for (int i = unit.firstLine; i <= unit.lastLine && i <= lines.size(); ++i) {
        const QString &line = lines.at(i - 1);
        // The marker's content is already in the unit's label, so the line stays out of the chunk
        // text.
        if (i == unit.firstLine && marked && line.startsWith(QLatin1String("===")))
            continue;
        const QString piece = line + QLatin1Char('\n');
        if (buffer.isEmpty()) {
            startLine = endLine = i;
            // A buffer still shorter than kShortChunkChars takes the next line whatever its
            // length, which avoids tiny chunks at the price of passing kJoinChars.
            buffer = piece;
        } else if (buffer.size() + piece.size() <= kJoinChars || buffer.size() < kShortChunkChars) {
            buffer += piece;
            endLine = i;
            // A blank line is a natural place to cut, but only once the buffer has reached
            // kBlankLineEndChars.
            if (line.trimmed().isEmpty() && buffer.size() >= kBlankLineEndChars)
                flush();
        } else {
            flush();
            startLine = endLine = i;
            buffer = piece;
        }
    }
    flush();
    return chunks;
}

QStringList queryTerms(const QString &query)
{
    return KnowledgeSearch::queryTerms(query, KnowledgeSearch::TermRule::WordRuns);
}

int vectorScore(float similarity)
{
    return KnowledgeSearch::vectorPoints(similarity, kVectorScale);
}

QList<AttachDocHit> search(const QString &docKey, const QString &rawQuery, int maxHits, bool *vectorsUsed)
{
    if (vectorsUsed)
        *vectorsUsed = false;
    const QString query = rawQuery.trimmed();
    if (docKey.isEmpty() || query.isEmpty() || maxHits <= 0)
        return {};
    const std::shared_ptr<const CachedChunks> loaded = cachedChunks(docKey);
    if (loaded->chunks.isEmpty())
        return {};
    const QStringList terms = queryTerms(query);
    QHash<QString, int> vectorScores;
    EmbeddingEngine &engine = embeddingEngine();
    if (engine.isReady()) {
        const QMap<QString, std::vector<float>> vectors = loadVectors(docKey);
        if (!vectors.isEmpty()) {
            const std::vector<float> queryVector = engine.embed(query);
            if (!queryVector.empty()) {
                QList<KnowledgeSearch::Similarity> similarities;
                for (auto it = vectors.cbegin(); it != vectors.cend(); ++it)
                    similarities.append({it.key(), cosineSimilarity(queryVector, it.value())});
                vectorScores = KnowledgeSearch::vectorScores(similarities, kVectorScale);
                // Set once similarities were computed, even if none of them reached the threshold.
                if (vectorsUsed)
                    *vectorsUsed = true;
            }
        }
    }
    // One skipping matcher per folded term over the folded texts.
    QVector<QStringMatcher> matchers;
    // The matchers compare case-sensitively, so the terms need the same folding as the cached
    // texts.
    for (const QString &term : terms)
        if (!term.isEmpty())
            matchers.append(QStringMatcher(term.toCaseFolded(), Qt::CaseSensitive));
    KnowledgeSearch::HybridHits<AttachDocHit> hits;
    for (int i = 0; i < loaded->chunks.size(); ++i) {
        // The order must be that of kFieldWeights: label first, then text.
        const QString *fields[] = {&loaded->foldedLabels.at(i), &loaded->foldedTexts.at(i)};
        const int keyword = KnowledgeSearch::keywordPoints(
            matchers.size(), kFieldWeights, 2, [&](int term, int field) {
                // A term counts once per field however often it occurs there, and also inside a
                // longer word. Whole is never reported, so only the contained weights apply.
                return matchers.at(term).indexIn(*fields[field]) >= 0 ? KnowledgeSearch::Found::Contained
                                                                        : KnowledgeSearch::Found::No;
            });
        const AttachDocHit &chunk = loaded->chunks.at(i);
        // A chunk without a vector score gets 0 and can still be found by its keywords.
        hits.add(chunk, keyword, vectorScores.value(chunk.chunkId, 0));
    }
    // Equal points: the chunk that starts first.
    return hits.best(maxHits, [](const AttachDocHit &a, const AttachDocHit &b) { return a.startLine < b.startLine; });
}

// The ellipsis comes on top of maxChars: "abcdef" with a limit of 4 gives "abcd…", five
// characters.
QString clipSnippet(const QString &text, int maxChars)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() > maxChars)
        return trimmed.left(maxChars) + QStringLiteral("…");
    return trimmed;
}

} // namespace AttachDocIndexUtil
