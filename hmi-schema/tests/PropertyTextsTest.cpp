// The one-line tables of element props: colour bands, points and state tables.

#include <hmi-schema/PropertyTexts.h>

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>

using namespace Hmi;

namespace {

// Renders each parsed band as "min..max color" joined by bars, so one string compare covers the
// count, the order and every field; an empty result means that no band was parsed.
QString bands(const QString &text)
{
    QStringList out;
    for (const ColorBand &b : parseColorBands(text))
        out.append(QStringLiteral("%1..%2 %3").arg(b.min).arg(b.max).arg(b.color));
    return out.join(QLatin1Char('|'));
}

QString points(const QString &text)
{
    QStringList out;
    // The number formatting drops the source spelling, so "1e-1" comes back as 0.1.
    for (const NormPoint &p : parseNormPoints(text))
        out.append(QStringLiteral("%1,%2").arg(p.x).arg(p.y));
    return out.join(QLatin1Char(';'));
}

QString rows(const QString &text)
{
    QStringList out;
    for (const StateRow &r : parseStateTable(text))
        out.append(QStringLiteral("%1[%2|%3|%4]").arg(r.value, r.color, r.image, r.text));
    return out.join(QLatin1Char(';'));
}

} // namespace

TEST(PropertyTexts, ColorBands)
{
    // A two-field entry is a single value and its colour, so "1,2" is the band 1..1 with colour
    // "2". In the comma form a limit that is no number reads as 0, which turns "1=red,blue" into
    // 0..0 blue; in the "value=colour" form it drops the entry. An entry without a colour is
    // dropped, and fields after the third are ignored.
    const struct
    {
        const char *text;
        const char *parsed;
    } cases[] = {
        {"", ""},
        {"  ", ""},
        {";;", ""},
        {"5=red", "5..5 red"},
        {"a=red", ""},
        {"=red", ""},
        {"1,2", "1..1 2"},
        {"x,10,red", "0..10 red"},
        {"1=red,blue", "0..0 blue"},
        {"0,10,", ""},
        {"0,10,red,extra; 7", "0..10 red"},
        {" 0,50,danger;50,100,warning;100,150,lampOn ", "0..50 danger|50..100 warning|100..150 lampOn"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(bands(QString::fromUtf8(c.text)), QString::fromUtf8(c.parsed)) << c.text;

    // Where bands share a value the later one wins: 50 closes A and opens B, and gives B.
    EXPECT_EQ(colorBandForValue(QStringLiteral("0,50,A;50,100,B"), 50), QStringLiteral("B"));
    EXPECT_EQ(colorBandForValue(QStringLiteral("0,50,#00FF00;40,100,#FF0000"), 45), QStringLiteral("#FF0000"));
    EXPECT_EQ(colorBandForValue(QStringLiteral("0,50,#00FF00;40,100,#FF0000"), 120), QString());
    // Reversed limits are not swapped, so 5 lies in no band.
    EXPECT_EQ(colorBandForValue(QStringLiteral("10,0,A"), 5), QString());
    EXPECT_EQ(colorBandForValue(QStringLiteral("0,100,A"), std::nan("")), QString());
}

TEST(PropertyTexts, Points)
{
    // Points are split at semicolons or bars, coordinates at a comma or a run of spaces, but not
    // at a tab. Empty comma fields count: "1,,2" has a blank second coordinate and is dropped,
    // while "1,2,3" just loses its third.
    const struct
    {
        const char *text;
        const char *parsed;
    } cases[] = {
        {"", ""},
        {" ; ", ""},
        {"0,0|1,0|1,1", "0,0;1,0;1,1"},
        {"0 0;1 0;1   1", "0,0;1,0;1,1"},
        {"0\t0", ""},
        {"5;x,1;1,,2", ""},
        {"1,2,3", "1,2"},
        {"-0.5,2", "-0.5,2"},
        {" 0.25 , 1e-1 ", "0.25,0.1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(points(QString::fromUtf8(c.text)), QString::fromUtf8(c.parsed)) << c.text;

    // The corners lie on a circle of radius 0.48 around (0.5, 0.5). At -90 degrees the first is
    // the top one, 0.5 - 0.48 = 0.02 in y, and the next is at the right.
    const QVector<NormPoint> square = regularPolygonPoints(4, -90);
    ASSERT_EQ(square.size(), 4);
    const double expected[4][2] = {{0.5, 0.02}, {0.98, 0.5}, {0.5, 0.98}, {0.02, 0.5}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(square[i].x, expected[i][0], 1e-12);
        EXPECT_NEAR(square[i].y, expected[i][1], 1e-12);
    }
    // Fewer than three sides are raised to a triangle.
    for (int sides : {0, 1, 2})
        EXPECT_EQ(regularPolygonPoints(sides, -90).size(), 3);
}

TEST(PropertyTexts, StateTables)
{
    // A row needs a value and an equals sign, so "=red" and "1" are dropped while "1=" stays with
    // empty fields. "Color:red" or "background:red" alone is a plain positional colour; in a list
    // split by bars, "background" fills the colour and "LABEL" the text. Of "src:a.svg" and
    // "image:b.svg" the later fills the image, and unknown keys are skipped.
    const struct
    {
        const char *text;
        const char *parsed;
    } cases[] = {
        {";", ""},
        {"1=red", "1[red||]"},
        {"1=red,lamp.png,On", "1[red|lamp.png|On]"},
        {"1=color:red", "1[red||]"},
        {"1=color:red|text:On", "1[red||On]"},
        {"1=Color:red", "1[Color:red||]"},
        {"1=background:red|LABEL:On", "1[red||On]"},
        {"1=background:red", "1[background:red||]"},
        {"=red;1", ""},
        {"1=", "1[||]"},
        {" On = #22C55E , , Run ;0=#525252,,", "On[#22C55E||Run];0[#525252||]"},
        {"1=src:a.svg|image:b.svg|:x|size:3|nocolon", "1[|b.svg|]"},
        // Written back positionally, a field holding a marker is read in the keyed form and lost.
        {"1=#FF0000,,Status text: ok", "1[||]"},
        // A comma inside a field shifts the fields after it.
        {"1=red,a,b.png,On", "1[red|a|b.png]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rows(QString::fromUtf8(c.text)), QString::fromUtf8(c.parsed)) << c.text;
}

TEST(PropertyTexts, StateRowLookUp)
{
    // "1", "true" and "on" are one state, as are "0", "false" and "off", in any letter case. Other
    // numbers compare by value, so "2.0" meets "2", but "1.0" is not taken for "true".
    const struct
    {
        const char *value;
        const char *state;
        bool matches;
    } cases[] = {
        {"1", "true", true},  {"1", "ON", true},    {"2.0", "2", true},  {"On", "on", true},
        {"0", "off", true},   {"false", "0", true}, {"1", "0", false},   {"2", "2.0000001", false},
        {"TRUE", "On", true}, {"1.0", "true", false}, {"run", "Run", true}, {"", "", true},
    };
    for (const auto &c : cases) {
        StateRow row;
        row.value = QString::fromLatin1(c.value);
        EXPECT_EQ(stateRowMatches(row, QString::fromLatin1(c.state)), c.matches) << c.value << " vs " << c.state;
    }

    // A failed lookup must leave the caller's row as it was, so the row is filled beforehand to
    // show any write.
    StateRow row;
    row.text = QStringLiteral("untouched");
    EXPECT_FALSE(lookupStateRow(QStringLiteral("1=red;2=blue"), QStringLiteral("3"), &row));
    EXPECT_EQ(row.text, QStringLiteral("untouched"));
    // The first matching row wins, even though the second one spells the state exactly.
    ASSERT_TRUE(lookupStateRow(QStringLiteral("true=green,,A;1=red,,B"), QStringLiteral("1"), &row));
    EXPECT_EQ(row.value, QStringLiteral("true"));
    EXPECT_EQ(row.color, QStringLiteral("green"));
    EXPECT_EQ(row.text, QStringLiteral("A"));
    // Without a row to fill the lookup reports false, although "1" has a match.
    EXPECT_FALSE(lookupStateRow(QStringLiteral("1=red"), QStringLiteral("1"), nullptr));
}
