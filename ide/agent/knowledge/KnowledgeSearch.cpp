/*
 * Splits queries into terms, compares texts without regard to letter case and turns similarities
 * into points. CaseFreeText lower-cases an ASCII text once and then compares plain bytes through
 * containsBytes; when either side is not ASCII, it falls back to QString. vectorScores applies
 * vectorPoints to a whole list and can keep just the most similar keys.
 */
#include "KnowledgeSearch.h"

#include <QRegularExpression>

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace KnowledgeSearch {

namespace {

bool isWordChar(QChar c)
{
    // Beyond ASCII only this range of ideographs counts; any other character, such as an accented
    // letter, ends the run.
    const ushort code = c.unicode();
    if (code >= 0x4E00 && code <= 0x9FFF)
        return true;
    if (code > 0x7F)
        return false;
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('/')
           || c == QLatin1Char('-');
}

// "Set X20 set a" gives "Set" and "X20": the second "set" differs only in case and "a" is too
// short.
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
    // The last run has no separator after it to trigger keep in the loop.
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

namespace {

// Lower-cases ASCII letters of units into lower; false when a unit is not ASCII.
template<class Unit>
bool lowerAscii(const Unit *units, int size, std::string &lower)
{
    lower.resize(size_t(size));
    // Gathers the bits of all units, so one test after the loop tells whether any was 0x80 or
    // above. lower is filled even then, but is of no use to the caller.
    unsigned high = 0;
    for (int i = 0; i < size; ++i) {
        const unsigned unit = units[i];
        high |= unit;
        // One unsigned comparison checks both ends of the range: a unit below 'A' wraps round to a
        // huge number and fails it.
        lower[size_t(i)] = char(unit - 'A' < 26u ? unit + ('a' - 'A') : unit);
    }
    return high < 0x80;
}

// Bytes eight at a time: a byte from 'A' to 'Z' gets the 0x20 bit.
bool lowerAscii(const unsigned char *bytes, int size, std::string &lower)
{
    // Multiplying a byte value by this repeats it in all eight bytes of the word.
    constexpr quint64 ones = 0x0101010101010101ull;
    lower.resize(size_t(size));
    char *out = &lower[0];
    quint64 high = 0;
    int i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, bytes + i, 8);
        high |= word;
        // Without the top bits the sums below stay under 0x100 in each byte, so nothing carries
        // into the next one.
        const quint64 low7 = word & (0x7f * ones);
        const quint64 fromA = low7 + (0x80 - 'A') * ones;
        const quint64 pastZ = low7 + (0x80 - 'Z' - 1) * ones;
        // The top bit is set where a byte is at least 'A', not past 'Z' and ASCII. 'G' is 0x47:
        // adding 0x3f gives 0x86, adding 0x25 gives 0x6c, so it counts; 0x80 shifted by 2 is 0x20,
        // which makes it 0x67, 'g'. '[' is 0x5b and reaches 0x80 in the second sum, so it stays.
        const quint64 upper = fromA & ~pastZ & ~word & (0x80 * ones);
        word |= upper >> 2;
        std::memcpy(out + i, &word, 8);
    }
    for (; i < size; ++i) {
        const unsigned byte = bytes[i];
        high |= byte;
        out[i] = char(byte - 'A' < 26u ? byte + ('a' - 'A') : byte);
    }
    return (high & (0x80 * ones)) == 0;
}

// Whether needle lies in haystack; the first and last bytes of a needle are
// compared at sixteen places at once, and only where both match is the rest.
bool containsBytes(const std::string &haystack, const std::string &needle)
{
    const char *h = haystack.data();
    const char *s = needle.data();
    const size_t n = haystack.size();
    const size_t k = needle.size();
    if (k > n)
        return false;
    if (k <= 1)
        return k == 0 || std::memchr(h, s[0], n) != nullptr;
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(s[0]);
    const __m128i last = _mm_set1_epi8(s[k - 1]);
    // The second load starts k - 1 bytes later and must also end inside the haystack. With n = 40
    // and k = 5 the loop runs for i = 0 and 16, and the byte loop below tries places 32 to 35.
    for (; i + k - 1 + 16 <= n; i += 16) {
        const __m128i atFirst = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i));
        const __m128i atLast = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i + k - 1));
        unsigned mask = unsigned(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(first, atFirst), _mm_cmpeq_epi8(last, atLast))));
        while (mask != 0) {
            // The lowest set bit is the earliest candidate. First and last bytes already match, so
            // k - 2 remain; for k = 2 that is none, and memcmp of no bytes gives 0, a match.
            if (std::memcmp(h + i + unsigned(__builtin_ctz(mask)) + 1, s + 1, k - 2) == 0)
                return true;
            // Clears the lowest set bit to move on to the next candidate.
            mask &= mask - 1;
        }
    }
#endif
    for (; i + k <= n; ++i) {
        if (h[i] == s[0] && std::memcmp(h + i + 1, s + 1, k - 1) == 0)
            return true;
    }
    return false;
}

} // namespace

void CaseFreeText::assign(const QString &text)
{
    m_text = text;
    m_textMade = true;
    // Drops the pointer from an earlier assignAscii, whose bytes may be gone by now.
    m_bytes = nullptr;
    m_ascii = lowerAscii(text.utf16(), text.size(), m_lower);
}

bool CaseFreeText::assignAscii(const char *bytes, int size)
{
    if (!lowerAscii(reinterpret_cast<const unsigned char *>(bytes), bytes ? size : 0, m_lower)) {
        assign(QString());
        return false;
    }
    m_ascii = true;
    // Only the pointer is kept; text() needs these bytes because m_lower has lost the original
    // case.
    m_bytes = bytes;
    m_textMade = false;
    return true;
}

const QString &CaseFreeText::text() const
{
    if (!m_textMade) {
        // ASCII bytes are their own UTF-16 units; no bytes is a NULL value, a null text.
        m_text = m_bytes ? QString::fromLatin1(m_bytes, int(m_lower.size())) : QString();
        m_textMade = true;
    }
    return m_text;
}

bool CaseFreeText::contains(const CaseFreeText &term) const
{
    // An empty term also goes this way, since bytesApply asks for a non-empty m_lower on the other
    // side.
    if (!bytesApply(term))
        return text().contains(term.text(), Qt::CaseInsensitive);
    return containsBytes(m_lower, term.m_lower);
}

bool CaseFreeText::equals(const CaseFreeText &other) const
{
    if (!bytesApply(other))
        return text().compare(other.text(), Qt::CaseInsensitive) == 0;
    return m_lower == other.m_lower;
}

int vectorPoints(float similarity, const VectorScale &scale)
{
    // Comparisons with NaN are false, so it would pass either threshold test and reach the
    // conversion to int, which is undefined for it.
    if (std::isnan(similarity))
        return 0;
    if (scale.thresholdEarns ? similarity < scale.threshold : similarity <= scale.threshold)
        return 0;
    // Cuts the fraction off: 0.5 with a factor of 25 gives 12, and 0.01 gives 0 even if the
    // threshold let it through.
    return int(similarity * scale.factor);
}

// A most of 0 or less means no limit. Keys should be unique, as a later insert replaces the points
// of an equal key.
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
        // Filtering first also takes out NaN values, which would break the ordering that the sort
        // relies on.
        if (vectorPoints(similarity.value, scale) > 0)
            earning.append(similarity);
    }
    std::stable_sort(earning.begin(), earning.end(),
                     [](const Similarity &a, const Similarity &b) { return a.value > b.value; });
    // With most = 2 and the values 0.5, 0.9 and 0.9, the two at 0.9 are kept.
    const int kept = std::min(most, int(earning.size()));
    for (int i = 0; i < kept; ++i)
        scores.insert(earning.at(i).key, vectorPoints(earning.at(i).value, scale));
    return scores;
}

} // namespace KnowledgeSearch
