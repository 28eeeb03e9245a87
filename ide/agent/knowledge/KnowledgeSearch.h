#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

// What the knowledge indexes (attached documents, EDS files, the manual) share
// in a search: the terms of a query, keyword points of a row's fields, vector
// points from a similarity threshold on, and the hybrid merge that ranks rows
// by both. Each index passes its own rule of terms, field weights, threshold
// and order of equal scores.
namespace KnowledgeSearch {

enum class TermRule {
    // Runs of ASCII letters, digits, '_', '.', '/', '-' and CJK ideographs of
    // two characters or more, each once whatever its letter case; the whole
    // query when it has none.
    WordRuns,
    // The pieces between white space and ',', ';', '/', '|', as written:
    // device keys and catalog numbers stay whole.
    Separators,
};

QStringList queryTerms(const QString &query, TermRule rule);

// Vector points: similarity times factor from the threshold on (above it when
// the threshold itself earns nothing), else 0.
struct VectorScale
{
    float threshold = 0.0f;
    bool thresholdEarns = true;
    float factor = 0.0f;
};

// 0 for a similarity that is not a number, as a stored vector of NaNs gives.
int vectorPoints(float similarity, const VectorScale &scale);

struct Similarity
{
    QString key;
    float value = 0.0f;
};

// The vector points of every key that earns some; with most > 0 only the
// most similar `most` keys (the earlier of equal similarities first).
QHash<QString, int> vectorScores(const QList<Similarity> &similarities, const VectorScale &scale, int most = 0);

// A text made ready to be looked in, or for, ignoring letter case many times:
// a text of ASCII characters only is lower-cased once and compared as bytes;
// any other goes through QString, so that what is found is exactly what
// QString::contains and QString::compare with Qt::CaseInsensitive find.
class CaseFreeText
{
public:
    CaseFreeText() = default;
    explicit CaseFreeText(const QString &text) { assign(text); }
    // Both keep the buffer of the text before, so that row after row costs no allocation.
    void assign(const QString &text);
    // The text of these bytes (null for none) when they are all ASCII; false,
    // and the text to be given to assign(), otherwise. The bytes must stay
    // valid until the next assignment.
    bool assignAscii(const char *bytes, int size);
    const QString &text() const;
    // As text().contains(term.text(), Qt::CaseInsensitive).
    bool contains(const CaseFreeText &term) const;
    // As text().compare(other.text(), Qt::CaseInsensitive) == 0.
    bool equals(const CaseFreeText &other) const;

private:
    bool bytesApply(const CaseFreeText &other) const { return m_ascii && other.m_ascii && !other.m_lower.empty(); }

    // Of ASCII bytes the text is made only when a comparison needs it.
    mutable QString m_text;
    mutable bool m_textMade = true;
    const char *m_bytes = nullptr;
    std::string m_lower;
    bool m_ascii = true;
};

// How a term is found in a field.
enum class Found { No, Contained, Whole };

// The points of a field for a term it contains, and for one it is whole (0: as contained).
struct FieldWeight
{
    int contained = 0;
    int whole = 0;
};

// The points of one term over fields with these weights; found(field) says how
// the term is found in field number `field`.
template<class FoundIn>
int termPoints(const FieldWeight *weights, int fields, const FoundIn &found)
{
    int points = 0;
    for (int field = 0; field < fields; ++field) {
        const Found how = found(field);
        if (how == Found::Whole && weights[field].whole != 0)
            points += weights[field].whole;
        else if (how != Found::No)
            points += weights[field].contained;
    }
    return points;
}

// The points of every term over fields; found(term, field) as above.
template<class FoundIn>
int keywordPoints(int terms, const FieldWeight *weights, int fields, const FoundIn &found)
{
    int points = 0;
    for (int term = 0; term < terms; ++term)
        points += termPoints(weights, fields, [&](int field) { return found(term, field); });
    return points;
}

// The rows found by keyword or vector points, ranked: more points first, then
// the index's order of equal points (before(a, b)), then the order they came in.
template<class Hit>
class HybridHits
{
public:
    // Keeps the row when its points together are above 0.
    bool add(const Hit &hit, int keywordPoints, int vectorPoints)
    {
        const int points = keywordPoints + vectorPoints;
        if (points <= 0)
            return false;
        m_hits.append(hit);
        m_hits.last().score = points;
        return true;
    }
    bool isEmpty() const { return m_hits.isEmpty(); }
    const QList<Hit> &hits() const { return m_hits; }

    // The first `limit` hits in rank; only those are put in order.
    template<class Before>
    QList<Hit> best(int limit, const Before &before) const
    {
        std::vector<int> order(size_t(m_hits.size()));
        std::iota(order.begin(), order.end(), 0);
        const auto ranks = [this, &before](int a, int b) {
            const Hit &x = m_hits.at(a);
            const Hit &y = m_hits.at(b);
            if (x.score != y.score)
                return x.score > y.score;
            if (before(x, y))
                return true;
            if (before(y, x))
                return false;
            return a < b;
        };
        const int kept = std::max(0, std::min(limit, int(m_hits.size())));
        std::partial_sort(order.begin(), order.begin() + kept, order.end(), ranks);
        QList<Hit> ranked;
        ranked.reserve(kept);
        for (int i = 0; i < kept; ++i)
            ranked << m_hits.at(order[size_t(i)]);
        return ranked;
    }
    QList<Hit> best(int limit) const
    {
        return best(limit, [](const Hit &, const Hit &) { return false; });
    }

private:
    QList<Hit> m_hits;
};

} // namespace KnowledgeSearch
