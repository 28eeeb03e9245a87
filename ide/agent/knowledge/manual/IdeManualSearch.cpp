/*
 * Scores manual chunks and devices against the words of a query and merges those points with
 * points for embedding similarity into one ranked list. search() gathers the terms and vector
 * scores, then adds the kept chunks, the rows of the device tables and last the device list
 * entries that aren't among the hits yet. If the database can't be opened, the list answers alone.
 * Both forms of chunkKeywordScore feed keywordPoints, one from plain strings and one from text
 * folded beforehand, and have to award the same points.
 */
#include "IdeManual.h"

#include <agent/knowledge/AttachDocIndexUtil.h>
#include <agent/knowledge/EmbeddingEngine.h>
#include <agent/knowledge/KnowledgeSearch.h>

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <vector>

namespace IdeManual {

namespace {

using KnowledgeSearch::FieldWeight;
using KnowledgeSearch::Found;

const KnowledgeSearch::VectorScale kVectorScale{0.05f, false, 1000.0f};

// A term in the title, the keywords and the text; a model code earns more.
const FieldWeight kPlainWeights[] = {{8}, {5}, {2}};
const FieldWeight kCodeWeights[] = {{40}, {20}, {10}};

Found foundIf(bool found)
{
    return found ? Found::Contained : Found::No;
}

bool isPlcWord(const QString &term)
{
    for (const char *word : {"PLC", "CPU", "controller"}) {
        if (term.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    }
    return term == QStringLiteral("控制器") || term == QStringLiteral("主机");
}

bool isHmiWord(const QString &term)
{
    return term.compare(QLatin1String("HMI"), Qt::CaseInsensitive) == 0 ||
           term.compare(QLatin1String("panel"), Qt::CaseInsensitive) == 0 || term == QStringLiteral("操作屏") ||
           term == QStringLiteral("触摸屏");
}

bool spellsDashOrUnderscore(const QString &term)
{
    return term.contains(QLatin1Char('-')) || term.contains(QLatin1Char('_'));
}

} // namespace

QStringList queryTerms(const QString &query)
{
    return KnowledgeSearch::queryTerms(query, KnowledgeSearch::TermRule::WordRuns);
}

bool isModelCodeTerm(const QString &term)
{
    // Two shapes pass: letters and digits mixed, with '_', '.', '/' or '-' allowed, as in QV110,
    // or letters, one '_' or '-' and a short run of letters or digits, as in AB-CD and io_module.
    // "manual" has no digit and no separator, and "1234" has no letter, so neither passes.
    static const QRegularExpression code(
        QStringLiteral("^(?=.*[A-Za-z])(?=.*\\d)[A-Za-z0-9_./-]{2,}$|^[A-Za-z]{1,8}[_-][A-Za-z0-9]{1,16}$"));
    return term.size() >= 2 && code.match(term).hasMatch();
}

bool isDeviceWord(const QString &term)
{
    // Holds every word of isPlcWord and isHmiWord besides general ones. deviceScore gives its 200
    // points only after a word from this list, so a word added to one of those two belongs here as
    // well.
    static const QStringList words{"PLC",  "HMI",  "CPU",  "控制器",     "主机",       "操作屏", "触摸屏",
                                   "型号", "机型", "支持", "Devicelist", "controller", "panel"};
    return words.contains(term, Qt::CaseInsensitive);
}

bool termMatches(const QString &text, const QString &term)
{
    // Without this check an empty term would be found in any text, since every string contains the
    // empty one.
    if (text.isEmpty() || term.isEmpty())
        return false;
    if (text.contains(term, Qt::CaseInsensitive))
        return true;
    // Without '-' or '_' in the term, the spelling with '_' for '-' matches nowhere else.
    if (!spellsDashOrUnderscore(term))
        return false;
    // Both sides are rewritten with '_', so "qv-110" is found in "The QV_110 unit". The copies are
    // needed because replace() changes the string it is called on.
    QString a = text;
    QString b = term;
    return a.replace(QLatin1Char('-'), QLatin1Char('_'))
        .contains(b.replace(QLatin1Char('-'), QLatin1Char('_')), Qt::CaseInsensitive);
}

namespace {

enum class ChunkField { Id, Title, Keywords, Text, Joined };

// The points of the chunk id's tail and of each field a term is found in; found(field, termIndex) looks,
// code(termIndex) tells a model code.
template<class FoundIn, class Code>
int keywordPoints(const QString &chunkId, const QStringList &terms, const FoundIn &found, const Code &isCode)
{
    if (terms.isEmpty())
        return 0;
    // The tail is what follows the last '#'. An id without '#' has none, and the comparison with
    // it is skipped.
    const int hash = chunkId.lastIndexOf(QLatin1Char('#'));
    const QString tail = hash < 0 ? QString() : chunkId.mid(hash + 1).trimmed();
    int score = 0;
    for (int i = 0; i < terms.size(); ++i) {
        const QString &term = terms.at(i);
        if (term.isEmpty())
            continue;
        const bool code = isCode(i);
        // One term earns at most one of these three bonuses, tried in this order. With the id
        // "m#setup", the term "Setup" equals the tail and takes 300 points.
        if (!tail.isEmpty() && sameNormalised(tail, term))
            score += 300;
        else if (code && found(ChunkField::Title, i))
            score += 300;
        else if (!chunkId.isEmpty() && found(ChunkField::Id, i))
            score += code ? 80 : 20;
        static const ChunkField fields[] = {ChunkField::Title, ChunkField::Keywords, ChunkField::Text};
        // Field points come on top of the bonus: the code QV110 in a title gives 300 + 40 = 340,
        // while a plain word in keywords and text gives 5 + 2 = 7.
        score += KnowledgeSearch::termPoints(code ? kCodeWeights : kPlainWeights, 3,
                                             [&](int field) { return foundIf(found(fields[field], i)); });
        // score covers all terms so far, so this can lift a chunk from 0 to 1 but adds nothing
        // once an earlier term has scored.
        if (score == 0 && found(ChunkField::Joined, i))
            score = 1;
    }
    return score;
}

QString joinedFields(const QString &title, const QString &keywords, const QString &text)
{
    // The folded text of a ManualChunk is sliced by the same layout, with one unit between the
    // fields. Changing the order or the separator here would make the two scoring forms disagree.
    return title + QLatin1Char('\n') + keywords + QLatin1Char('\n') + text;
}

bool fieldMatches(ChunkField field, const QString &chunkId, const QString &title, const QString &keywords,
                  const QString &text, const QString &term)
{
    switch (field) {
    case ChunkField::Id: return termMatches(chunkId, term);
    case ChunkField::Title: return termMatches(title, term);
    case ChunkField::Keywords: return termMatches(keywords, term);
    case ChunkField::Text: return termMatches(text, term);
    case ChunkField::Joined: return termMatches(joinedFields(title, keywords, text), term);
    }
    return false;
}

} // namespace

int chunkKeywordScore(const QString &title, const QString &keywords, const QString &text, const QStringList &terms,
                      const QString &chunkId)
{
    return keywordPoints(chunkId, terms,
                         [&](ChunkField field, int i) {
                             return fieldMatches(field, chunkId, title, keywords, text, terms.at(i));
                         },
                         [&terms](int i) { return isModelCodeTerm(terms.at(i)); });
}

// Folds and classifies each term once per search, so the regular expression isn't run again for
// every chunk. The three lists share their indexes: each term adds one entry to folded and one to
// codes.
ManualTerms searchTerms(const QStringList &terms)
{
    ManualTerms prepared{terms, {}, {}};
    for (const QString &term : terms) {
        prepared.folded << caseFolded(term);
        prepared.codes << isModelCodeTerm(term);
    }
    return prepared;
}

int chunkKeywordScore(const ManualChunk &chunk, const ManualTerms &terms)
{
    const ManualHit &hit = chunk.hit;
    return keywordPoints(hit.chunk_id, terms.terms, [&](ChunkField field, int i) {
        const QString &term = terms.terms.at(i);
        QStringRef folded;
        switch (field) {
        case ChunkField::Id: folded = QStringRef(&chunk.foldedId); break;
        case ChunkField::Title: folded = chunk.folded.leftRef(chunk.titleLength); break;
        // The offsets step over the separators. With a title of 5 units and keywords of 8, the
        // keywords start at 6 and the text at 5 + 8 + 2 = 15.
        case ChunkField::Keywords: folded = chunk.folded.midRef(chunk.titleLength + 1, chunk.keywordsLength); break;
        case ChunkField::Text: folded = chunk.folded.midRef(chunk.titleLength + chunk.keywordsLength + 2); break;
        case ChunkField::Joined: folded = QStringRef(&chunk.folded); break;
        }
        if (folded.isEmpty())
            return false;
        // Both sides are folded already, so a plain comparison ignores case without folding the
        // chunk again for each term.
        if (folded.contains(terms.folded.at(i), Qt::CaseSensitive))
            return true;
        // Only the '-' and '_' alike spelling is left, rare enough to be looked for in the row itself.
        return spellsDashOrUnderscore(term)
            && fieldMatches(field, hit.chunk_id, hit.title, hit.keywords, hit.text, term);
    }, [&terms](int i) { return terms.codes.at(i); });
}

// Folds in place, replacing a unit by one unit and a surrogate pair by a pair. The length
// therefore stays the same, and offsets measured on the original text still hold in the folded
// one.
QString caseFolded(const QString &text)
{
    QString folded = text;
    QChar *units = folded.data();
    const int size = folded.size();
    for (int i = 0; i < size; ++i) {
        // The halves of a pair have no case of their own, so they are folded together as one
        // character, as for 𐐀 and 𐐨. A lone surrogate goes through the other branch.
        if (units[i].isHighSurrogate() && i + 1 < size && units[i + 1].isLowSurrogate()) {
            const uint pair = QChar::toCaseFolded(QChar::surrogateToUcs4(units[i], units[i + 1]));
            units[i] = QChar(QChar::highSurrogate(pair));
            units[i + 1] = QChar(QChar::lowSurrogate(pair));
            ++i;
        } else {
            units[i] = units[i].toCaseFolded();
        }
    }
    return folded;
}

int deviceScore(const QString &catalog, const QString &fold, const QString &type, const QString &version,
                const QString &description, const QString &reserved, const QStringList &terms)
{
    if (terms.isEmpty())
        return 0;
    // Rows of any other type, or with none, get neither the points for device words nor the 200 at
    // the end.
    const bool typed = type.compare(QLatin1String("PLC"), Qt::CaseInsensitive) == 0 ||
                       type.compare(QLatin1String("HMI"), Qt::CaseInsensitive) == 0;
    int score = 0;
    bool deviceWord = false;
    bool plcWord = false;
    bool hmiWord = false;
    // The catalog (300 points when it is the term), the folder, the type (more for a PLC or HMI row),
    // the version, the description and the reserved column.
    const FieldWeight weights[] = {{80, 300}, {10}, {typed ? 40 : 8}, {5}, {5}, {3}};
    const QString *fields[] = {&catalog, &fold, &type, &version, &description, &reserved};
    for (const QString &term : terms) {
        if (term.isEmpty())
            continue;
        score += KnowledgeSearch::termPoints(weights, 6, [&](int field) {
            // Whole brings 300 points in place of the 80 for a catalog that merely contains the
            // term; "qv_110" counts as the whole of "QV-110".
            if (field == 0 && sameNormalised(catalog, term))
                return Found::Whole;
            return foundIf(termMatches(*fields[field], term));
        });
        if (isDeviceWord(term)) {
            deviceWord = true;
            if (typed)
                score += 35;
        }
        plcWord = plcWord || isPlcWord(term);
        hmiWord = hmiWord || isHmiWord(term);
    }
    const bool plc = type.compare(QLatin1String("PLC"), Qt::CaseInsensitive) == 0;
    const bool hmi = type.compare(QLatin1String("HMI"), Qt::CaseInsensitive) == 0;
    // Given once per row however many device words the query has. The row's type must be one the
    // query names, or the query must name neither kind, as with 型号 alone.
    if (typed && deviceWord && ((plcWord && plc) || (hmiWord && hmi) || (!plcWord && !hmiWord)))
        score += 200;
    return score;
}

QHash<QString, int> vectorScores(const QString &query, int limit)
{
    EmbeddingEngine &engine = AttachDocIndexUtil::embeddingEngine();
    // Without a ready engine no row gets vector points, and the ranking rests on the words.
    if (limit < 1 || !engine.isReady())
        return {};
    const std::vector<float> queryVector = engine.embed(query);
    if (queryVector.empty())
        return {};
    QList<KnowledgeSearch::Similarity> similarities;
    for (const ManualVectorEntry &entry : cachedVectors()) {
        // Vectors of another length than the query's can't be compared and are passed over.
        if (entry.values.size() == queryVector.size())
            similarities.append({entry.key, cosineSimilarity(queryVector, entry.values)});
    }
    // Only the most similar lend points, three for each hit asked for.
    return KnowledgeSearch::vectorScores(similarities, kVectorScale, 3 * limit);
}

QList<ManualHit> search(const QString &query, int limit, const QString &locale)
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty() || limit < 1)
        return {};
    const QStringList terms = queryTerms(trimmed);
    const QString wanted = locale.trimmed();
    KnowledgeSearch::HybridHits<ManualHit> hits;
    const QString path = databasePath();
    if (openReadOnly(path)) {
        // ensureVectors has to come first, because vectorScores reads what it leaves in
        // cachedVectors().
        const QHash<QString, int> vectors = ensureVectors(path) ? vectorScores(trimmed, limit) : QHash<QString, int>();
        const QList<ManualChunkTable> &chunkTableList = cachedChunkTables(path);
        const ManualTerms folded = searchTerms(terms);
        for (const ManualChunkTable &table : chunkTableList) {
            for (const ManualChunk &chunk : table.rows) {
                // The locale narrows the chunks alone; device rows and list entries are scored
                // whatever locale was asked for.
                if (!wanted.isEmpty() && chunk.hit.locale != wanted)
                    continue;
                // A chunk id without a vector score gives 0 here, the default value of the hash.
                hits.add(chunk.hit, chunkKeywordScore(chunk, folded), vectors.value(chunk.hit.chunk_id));
            }
        }
        for (const QString &table : deviceTables()) {
            QSqlQuery rows(manualConnection());
            if (!rows.exec(deviceSelect(table))) {
                noteFailure(table, rows);
                continue;
            }
            while (rows.next()) {
                // The order is catalog, folder, type, version, description, reserved, which both
                // deviceHit and deviceScore expect. A change in the columns of deviceSelect has to
                // be carried over here and to deviceOfRow.
                const QStringList v{rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString(),
                                    rows.value(3).toString(), rows.value(4).toString(), rows.value(5).toString()};
                const ManualHit hit = deviceHit(table, v[0], v[1], v[2], v[3], v[4], v[5]);
                hits.add(hit, deviceScore(v[0], v[1], v[2], v[3], v[4], v[5], terms), vectors.value(hit.chunk_id));
            }
        }
        if (hits.isEmpty()) {
            // The second search passes no locale, so it can't come back to this line and recurse
            // further. Without chunk tables the locale filtered nothing, and a repeat would bring
            // the same result.
            if (!wanted.isEmpty() && !chunkTableList.isEmpty())
                return search(trimmed, limit, QString());
            // With no hit from words or rows, the keys that have vector points are resolved one by
            // one. A key that no longer leads to a row is dropped.
            for (auto it = vectors.constBegin(); it != vectors.constEnd(); ++it) {
                const ManualHit hit = chunkByKey(it.key());
                if (!hit.chunk_id.isEmpty())
                    hits.add(hit, 0, it.value());
            }
        }
    }
    // Only the device list's entries are looked up among the hits: a set of every hit would cost more.
    const QList<ManualHit> listed = loadDevicelist();
    QSet<QString> listedIds;
    for (const ManualHit &entry : listed)
        listedIds.insert(entry.chunk_id);
    QSet<QString> found;
    for (const ManualHit &hit : hits.hits()) {
        if (listedIds.contains(hit.chunk_id))
            found.insert(hit.chunk_id);
    }
    for (const ManualHit &entry : listed) {
        if (found.contains(entry.chunk_id))
            continue;
        // A list entry keeps its device data in the fields of a hit: the catalog in title, the
        // folder in html_path, the type in heading and the version in anchor. It has no reserved
        // column, hence the empty string.
        const int score =
            deviceScore(entry.title, entry.html_path, entry.heading, entry.anchor, entry.text, QString(), terms);
        // An added id is remembered, so a later entry of the list with the same id is passed over.
        if (hits.add(entry, score, 0))
            found.insert(entry.chunk_id);
    }
    // Equal points: by title.
    return hits.best(limit, [](const ManualHit &a, const ManualHit &b) { return a.title < b.title; });
}

} // namespace IdeManual
