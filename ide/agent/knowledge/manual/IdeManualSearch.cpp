#include "IdeManual.h"

#include <agent/knowledge/AttachDocIndexUtil.h>
#include <agent/knowledge/EmbeddingEngine.h>

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace IdeManual {

namespace {

bool isTermChar(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 0x4E00 && u <= 0x9FFF) ||
           (u < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') ||
                        c == QLatin1Char('/') || c == QLatin1Char('-')));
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

} // namespace

QStringList queryTerms(const QString &query)
{
    QStringList terms;
    const auto keep = [&terms](const QString &run) {
        const QString term = run.trimmed();
        if (term.size() > 1 && !terms.contains(term, Qt::CaseInsensitive))
            terms << term;
    };
    QString run;
    for (const QChar c : query) {
        if (isTermChar(c)) {
            run += c;
            continue;
        }
        if (run.size() >= 2)
            keep(run);
        run.clear();
    }
    if (run.size() >= 2)
        keep(run);
    if (terms.isEmpty() && !query.trimmed().isEmpty())
        terms << query.trimmed();
    return terms;
}

bool isModelCodeTerm(const QString &term)
{
    static const QRegularExpression code(
        QStringLiteral("^(?=.*[A-Za-z])(?=.*\\d)[A-Za-z0-9_./-]{2,}$|^[A-Za-z]{1,8}[_-][A-Za-z0-9]{1,16}$"));
    return term.size() >= 2 && code.match(term).hasMatch();
}

bool isDeviceWord(const QString &term)
{
    static const QStringList words{"PLC",  "HMI",  "CPU",  "控制器",     "主机",       "操作屏", "触摸屏",
                                   "型号", "机型", "支持", "Devicelist", "controller", "panel"};
    return words.contains(term, Qt::CaseInsensitive);
}

bool termMatches(const QString &text, const QString &term)
{
    if (text.isEmpty() || term.isEmpty())
        return false;
    if (text.contains(term, Qt::CaseInsensitive))
        return true;
    // Without '-' or '_' in the term, the spelling with '_' for '-' matches nowhere else.
    if (!term.contains(QLatin1Char('-')) && !term.contains(QLatin1Char('_')))
        return false;
    QString a = text;
    QString b = term;
    return a.replace(QLatin1Char('-'), QLatin1Char('_'))
        .contains(b.replace(QLatin1Char('-'), QLatin1Char('_')), Qt::CaseInsensitive);
}

int chunkKeywordScore(const QString &title, const QString &keywords, const QString &text, const QStringList &terms,
                      const QString &chunkId)
{
    if (terms.isEmpty())
        return 0;
    const int hash = chunkId.lastIndexOf(QLatin1Char('#'));
    const QString tail = hash < 0 ? QString() : chunkId.mid(hash + 1).trimmed();
    int score = 0;
    for (const QString &term : terms) {
        if (term.isEmpty())
            continue;
        const bool code = isModelCodeTerm(term);
        if (!tail.isEmpty() && sameNormalised(tail, term))
            score += 300;
        else if (code && termMatches(title, term))
            score += 300;
        else if (!chunkId.isEmpty() && termMatches(chunkId, term))
            score += code ? 80 : 20;
        if (termMatches(title, term))
            score += code ? 40 : 8;
        if (termMatches(keywords, term))
            score += code ? 20 : 5;
        if (termMatches(text, term))
            score += code ? 10 : 2;
        if (score == 0 && termMatches(title + QLatin1Char('\n') + keywords + QLatin1Char('\n') + text, term))
            score = 1;
    }
    return score;
}

int deviceScore(const QString &catalog, const QString &fold, const QString &type, const QString &version,
                const QString &description, const QString &reserved, const QStringList &terms)
{
    if (terms.isEmpty())
        return 0;
    const bool typed = type.compare(QLatin1String("PLC"), Qt::CaseInsensitive) == 0 ||
                       type.compare(QLatin1String("HMI"), Qt::CaseInsensitive) == 0;
    int score = 0;
    bool deviceWord = false;
    bool plcWord = false;
    bool hmiWord = false;
    for (const QString &term : terms) {
        if (term.isEmpty())
            continue;
        if (sameNormalised(catalog, term))
            score += 300;
        else if (termMatches(catalog, term))
            score += 80;
        if (termMatches(fold, term))
            score += 10;
        if (termMatches(type, term))
            score += typed ? 40 : 8;
        if (isDeviceWord(term)) {
            deviceWord = true;
            if (typed)
                score += 35;
        }
        if (termMatches(version, term))
            score += 5;
        if (termMatches(description, term))
            score += 5;
        if (termMatches(reserved, term))
            score += 3;
        plcWord = plcWord || isPlcWord(term);
        hmiWord = hmiWord || isHmiWord(term);
    }
    const bool plc = type.compare(QLatin1String("PLC"), Qt::CaseInsensitive) == 0;
    const bool hmi = type.compare(QLatin1String("HMI"), Qt::CaseInsensitive) == 0;
    if (typed && deviceWord && ((plcWord && plc) || (hmiWord && hmi) || (!plcWord && !hmiWord)))
        score += 200;
    return score;
}

QHash<QString, int> vectorScores(const QString &query, int limit)
{
    QHash<QString, int> scores;
    EmbeddingEngine &engine = AttachDocIndexUtil::embeddingEngine();
    if (limit < 1 || !engine.isReady())
        return scores;
    const std::vector<float> queryVector = engine.embed(query);
    if (queryVector.empty())
        return scores;
    QList<std::pair<float, QString>> qualifying;
    for (const ManualVectorEntry &entry : cachedVectors()) {
        if (entry.values.size() != queryVector.size())
            continue;
        const float similarity = cosineSimilarity(queryVector, entry.values);
        if (similarity > 0.05f)
            qualifying.append({similarity, entry.key});
    }
    std::stable_sort(qualifying.begin(), qualifying.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    const int most = std::min(3 * limit, int(qualifying.size()));
    for (int i = 0; i < most; ++i)
        scores.insert(qualifying.at(i).second, int(qualifying.at(i).first * 1000.0f));
    return scores;
}

QList<ManualHit> search(const QString &query, int limit, const QString &locale)
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty() || limit < 1)
        return {};
    const QStringList terms = queryTerms(trimmed);
    const QString wanted = locale.trimmed();
    QList<ManualHit> hits;
    const QString path = databasePath();
    if (openReadOnly(path)) {
        const QHash<QString, int> vectors = ensureVectors(path) ? vectorScores(trimmed, limit) : QHash<QString, int>();
        const QStringList chunkTableNames = chunkTables();
        for (const QString &table : chunkTableNames) {
            QSqlQuery rows(manualConnection());
            rows.prepare(chunkSelect(table) +
                         (wanted.isEmpty() ? QString() : QStringLiteral("WHERE locale = :locale ")));
            if (!wanted.isEmpty())
                rows.bindValue(QStringLiteral(":locale"), wanted);
            if (!rows.exec()) {
                noteFailure(table, rows);
                continue;
            }
            while (rows.next()) {
                ManualHit hit = hitFromRow(rows);
                const int vector = vectors.value(hit.chunk_id);
                hit.score = chunkKeywordScore(hit.title, hit.keywords, hit.text, terms, hit.chunk_id) + vector;
                if (hit.score > 0 || vector > 0)
                    hits << hit;
            }
        }
        for (const QString &table : deviceTables()) {
            QSqlQuery rows(manualConnection());
            if (!rows.exec(deviceSelect(table))) {
                noteFailure(table, rows);
                continue;
            }
            while (rows.next()) {
                const QStringList v{rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString(),
                                    rows.value(3).toString(), rows.value(4).toString(), rows.value(5).toString()};
                ManualHit hit = deviceHit(table, v[0], v[1], v[2], v[3], v[4], v[5]);
                const int vector = vectors.value(hit.chunk_id);
                hit.score = deviceScore(v[0], v[1], v[2], v[3], v[4], v[5], terms) + vector;
                if (hit.score > 0 || vector > 0)
                    hits << hit;
            }
        }
        if (hits.isEmpty()) {
            if (!wanted.isEmpty() && !chunkTableNames.isEmpty())
                return search(trimmed, limit, QString());
            for (auto it = vectors.constBegin(); it != vectors.constEnd(); ++it) {
                ManualHit hit = chunkByKey(it.key());
                if (hit.chunk_id.isEmpty())
                    continue;
                hit.score = it.value();
                hits << hit;
            }
        }
    }
    QSet<QString> seen;
    for (const ManualHit &hit : hits)
        seen.insert(hit.chunk_id);
    for (ManualHit entry : loadDevicelist()) {
        const int score =
            deviceScore(entry.title, entry.html_path, entry.heading, entry.anchor, entry.text, QString(), terms);
        if (score <= 0 || seen.contains(entry.chunk_id))
            continue;
        entry.score = score;
        seen.insert(entry.chunk_id);
        hits << entry;
    }
    std::stable_sort(hits.begin(), hits.end(), [](const ManualHit &a, const ManualHit &b) {
        return a.score != b.score ? a.score > b.score : a.title < b.title;
    });
    if (hits.size() > limit)
        hits.erase(hits.begin() + limit, hits.end());
    return hits;
}

} // namespace IdeManual
