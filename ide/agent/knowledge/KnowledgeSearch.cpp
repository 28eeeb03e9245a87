#include "KnowledgeSearch.h"

#include <QRegularExpression>

#include <cmath>

namespace KnowledgeSearch {

namespace {

bool isWordChar(QChar c)
{
    const ushort code = c.unicode();
    if (code >= 0x4E00 && code <= 0x9FFF)
        return true;
    if (code > 0x7F)
        return false;
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('/')
           || c == QLatin1Char('-');
}

QStringList wordRuns(const QString &query)
{
    QStringList terms;
    auto keep = [&terms](const QString &run) {
        if (run.size() < 2)
            return;
        for (const QString &kept : terms)
            if (kept.compare(run, Qt::CaseInsensitive) == 0)
                return;
        terms.append(run);
    };
    QString run;
    for (QChar c : query) {
        if (isWordChar(c)) {
            run += c;
        } else {
            keep(run);
            run.clear();
        }
    }
    keep(run);
    if (terms.isEmpty() && !query.trimmed().isEmpty())
        terms.append(query.trimmed());
    return terms;
}

QStringList separatedPieces(const QString &query)
{
    static const QRegularExpression separators(QStringLiteral("\\s+|[,;/|]+"));
    QStringList pieces;
    for (const QString &part : query.trimmed().split(separators, Qt::SkipEmptyParts)) {
        if (!part.trimmed().isEmpty())
            pieces << part.trimmed();
    }
    return pieces;
}

} // namespace

QStringList queryTerms(const QString &query, TermRule rule)
{
    return rule == TermRule::WordRuns ? wordRuns(query) : separatedPieces(query);
}

int vectorPoints(float similarity, const VectorScale &scale)
{
    if (std::isnan(similarity))
        return 0;
    if (scale.thresholdEarns ? similarity < scale.threshold : similarity <= scale.threshold)
        return 0;
    return int(similarity * scale.factor);
}

QHash<QString, int> vectorScores(const QList<Similarity> &similarities, const VectorScale &scale, int most)
{
    QHash<QString, int> scores;
    if (most <= 0) {
        for (const Similarity &similarity : similarities) {
            const int points = vectorPoints(similarity.value, scale);
            if (points > 0)
                scores.insert(similarity.key, points);
        }
        return scores;
    }
    QList<Similarity> earning;
    for (const Similarity &similarity : similarities) {
        if (vectorPoints(similarity.value, scale) > 0)
            earning.append(similarity);
    }
    std::stable_sort(earning.begin(), earning.end(),
                     [](const Similarity &a, const Similarity &b) { return a.value > b.value; });
    const int kept = std::min(most, int(earning.size()));
    for (int i = 0; i < kept; ++i)
        scores.insert(earning.at(i).key, vectorPoints(earning.at(i).value, scale));
    return scores;
}

} // namespace KnowledgeSearch
