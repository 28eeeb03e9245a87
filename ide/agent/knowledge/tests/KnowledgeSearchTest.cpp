/*
 * Checks the scoring parts of the search without a database or a model: splitting a query into
 * terms, turning similarities and field matches into points, ranking the sums, and comparing text
 * without regard to case. Most tests walk a table of inputs with worked results, so a changed
 * threshold or weight shows up as a wrong number in one row. The text comparison is instead
 * measured against QString itself.
 */
#include <agent/knowledge/AttachDocIndexUtil.h>
#include <agent/knowledge/KnowledgeSearch.h>
#include <agent/knowledge/eds_index/EipEdsIndexService.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace KnowledgeSearch;

// With WordRuns, "-" and "." stay inside a term while "#" ends it, a repeated word is dropped
// whatever its case and keeps its first spelling, and the single letter "a" gives no term. A query
// without any word, such as " ?! ", becomes one trimmed term. Separators keeps "#" and repeated
// words.
TEST(KnowledgeSearch, TermsByRunsOfWordsOrBetweenSeparators)
{
    const struct
    {
        const char *query;
        TermRule rule;
        QStringList terms;
    } cases[] = {
        {"Pump pump PUMP-1 a 电机", TermRule::WordRuns, {"Pump", "PUMP-1", "电机"}},
        {" ?! ", TermRule::WordRuns, {"?!"}},
        {"QV-110#1.0, pump pump", TermRule::WordRuns, {"QV-110", "1.0", "pump"}},
        {"QV-110#1.0, pump pump", TermRule::Separators, {"QV-110#1.0", "pump", "pump"}},
        {" ,; / | ,", TermRule::Separators, {}},
        {"", TermRule::WordRuns, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(queryTerms(QString::fromUtf8(c.query), c.rule), c.terms) << c.query;
}

TEST(KnowledgeSearch, VectorPointsFromTheThresholdOnAndNoneForNaN)
{
    // The flag tells whether the threshold itself earns points: 0.3 * 300 = 90 here, but 0.05
    // earns nothing on the other scale, where 0.0501 * 1000 = 50.1 is cut to 50.
    const VectorScale from{0.3f, true, 300.0f};
    const VectorScale above{0.05f, false, 1000.0f};
    // Comparisons with NaN are false, so a test for "below the threshold" alone would not stop it;
    // hence the rows for both kinds of scale.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float similarity;
        const VectorScale &scale;
        int points;
    } cases[] = {
        {0.29f, from, 0}, {0.3f, from, 90}, {1.0f, from, 300}, {-0.9f, from, 0}, {nan, from, 0},
        {0.05f, above, 0}, {0.0501f, above, 50}, {nan, above, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vectorPoints(c.similarity, c.scale), c.points) << c.similarity;

    // A stored vector of NaNs earns nothing in the indexes either, where it gave a negative score.
    EXPECT_EQ(AttachDocIndexUtil::vectorScore(nan), 0);
    EXPECT_EQ(EipEdsIndexService::vectorScore(nan), 0);

    // "c" lies under 0.05 and "e" is NaN: both must be missing from the result, not present with
    // 0. "a" and "d" tie, so a limit of 2 has to choose between them.
    const QList<Similarity> similarities{{"a", 0.5f}, {"b", 0.9f}, {"c", 0.04f}, {"d", 0.5f}, {"e", nan}};
    EXPECT_EQ(vectorScores(similarities, above), (QHash<QString, int>{{"a", 500}, {"b", 900}, {"d", 500}}));
    EXPECT_EQ(vectorScores(similarities, above, 2), (QHash<QString, int>{{"b", 900}, {"a", 500}}))
        << "the earlier of equal similarities";
}

TEST(KnowledgeSearch, FieldPointsForATermWholeOrContained)
{
    // The first field gives 20 points for a contained term and 40 for a whole one; a weight with a
    // single number gives the same 10 for both.
    const FieldWeight weights[] = {{20, 40}, {10}};
    const struct
    {
        Found first, second;
        int points;
    } cases[] = {
        {Found::Whole, Found::No, 40},
        {Found::Contained, Found::No, 20},
        {Found::No, Found::Whole, 10},
        {Found::Contained, Found::Contained, 30},
        {Found::No, Found::No, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(termPoints(weights, 2, [&](int field) { return field == 0 ? c.first : c.second; }), c.points);
    // Term 0 is whole in field 0 (40), term 1 in field 1 (10), and term 2 is found nowhere: 50.
    EXPECT_EQ(keywordPoints(3, weights, 2, [](int term, int field) { return term == field ? Found::Whole : Found::No; }),
              50);
}

// `order` stands for an index's own sort key; `score` is left at 0 here and holds the sum of both
// kinds of points once best() returns the row.
struct Row
{
    QString id;
    int order = 0;
    int score = 0;
};

TEST(KnowledgeSearch, HybridHitsRankByPointsThenTheIndexsOrderThenArrival)
{
    HybridHits<Row> hits;
    // A row without points of either kind is refused, so it cannot fill a place in the result.
    EXPECT_FALSE(hits.add({"none", 0}, 0, 0));
    EXPECT_TRUE(hits.add({"b", 2}, 3, 0));
    EXPECT_TRUE(hits.add({"a", 1}, 0, 3));
    EXPECT_TRUE(hits.add({"c", 1}, 1, 2));
    EXPECT_TRUE(hits.add({"top", 9}, 2, 90));
    const auto ids = [](const QList<Row> &rows) {
        QStringList list;
        for (const Row &row : rows)
            list << QStringLiteral("%1=%2").arg(row.id).arg(row.score);
        return list.join(' ');
    };
    // "b", "a" and "c" reach 3 points as 3+0, 0+3 and 1+2. Without a comparison they keep the
    // order of arrival; with one, "a" and "c" share order 1 and arrival decides between them.
    EXPECT_EQ(ids(hits.best(10)), "top=92 b=3 a=3 c=3");
    EXPECT_EQ(ids(hits.best(10, [](const Row &x, const Row &y) { return x.order < y.order; })), "top=92 a=3 c=3 b=3");
    EXPECT_EQ(ids(hits.best(2)), "top=92 b=3");
    EXPECT_EQ(ids(hits.best(0)), "");
}

// Texts of ASCII characters are compared as bytes, any other through QString:
// either way what is found is what QString finds ignoring case, row after row.
TEST(KnowledgeSearch, CaseFreeTextFindsWhatQStringFindsIgnoringCase)
{
    // The Kelvin sign folds to "k", so a term outside ASCII can still match an ASCII text. The
    // Deseret letters take two UTF-16 units each and must be folded as whole characters.
    const QString kelvin = QString(QChar(0x212A));
    const QString deseretCapital = QString::fromUcs4(U"\U00010400");
    const QString deseretSmall = QString::fromUcs4(U"\U00010428");
    // "@" and "`" differ by the same bit as "A" and "a", as do "[" and "{", so folding that bit
    // for characters other than letters would give false matches.
    const struct
    {
        QString text;
        QString term;
    } cases[] = {
        {"Drive 17 PUMP P17 Exclusive Owner", "p17"},
        {"Drive 17 PUMP P17 Exclusive Owner", "exclusive owner"},
        {"Drive 17 PUMP P17 Exclusive Owner", "Owners"},
        {"[ab]@`z{", "@`Z{"},
        {"[ab]@`z{", "`"},
        {"ab", "abc"},
        {"QV110", "qv110"},
        {"Stra" + QString(QChar(0xDF)) + "e", "STRA" + QString(QChar(0xDF))},
        {QString::fromUtf8("Ventil \xc3\x9c"), QString::fromUtf8("\xc3\xbc")},
        {"kg", kelvin + "G"},
        {kelvin + "g", "KG"},
        {"x" + deseretCapital + "y", deseretSmall},
        {"x" + deseretCapital + "y", deseretSmall + "Y"},
        {"", "a"},
        {QString(), "a"},
        {"abc", ""},
        {QString(), QString()},
        {QString::fromLatin1("a\0b", 3), QString::fromLatin1("A\0B", 3)},
        {QString(40, 'x') + "pump" + QString(40, 'y'), "PUMP"},
        {QString(40, 'x') + "pum", "pump"},
    };
    // One object takes the rows in turn, so anything left over from a longer earlier text would
    // spoil a later row.
    CaseFreeText text;
    for (const auto &c : cases) {
        const std::string what = (c.text + " / " + c.term).toStdString();
        text.assign(c.text);
        const CaseFreeText term(c.term);
        EXPECT_EQ(text.contains(term), c.text.contains(c.term, Qt::CaseInsensitive)) << what;
        EXPECT_EQ(text.equals(term), c.text.compare(c.term, Qt::CaseInsensitive) == 0) << what;
        const QByteArray bytes = c.text.toUtf8();
        // The length goes along with the pointer because a text may hold a zero character. A null
        // pointer stands for a null QString, and the text must come back null, not merely empty.
        if (text.assignAscii(c.text.isNull() ? nullptr : bytes.constData(), bytes.size())) {
            EXPECT_EQ(text.text(), c.text);
            EXPECT_EQ(text.text().isNull(), c.text.isNull());
            EXPECT_EQ(text.contains(term), c.text.contains(c.term, Qt::CaseInsensitive)) << what;
            EXPECT_EQ(text.equals(term), c.text.compare(c.term, Qt::CaseInsensitive) == 0) << what;
        } else {
            // An empty text counts as ASCII, so a refusal implies at least one byte.
            EXPECT_GT(bytes.size(), 0);
            EXPECT_TRUE(text.text().isNull()) << "a text that is not ASCII is given to assign()";
        }
    }
}

} // namespace
