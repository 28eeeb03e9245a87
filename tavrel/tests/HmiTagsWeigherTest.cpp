// The tags' file weighed tag by tag against its text as the save writes it, over generated tables and edits.
#include <tavrel/store/HmiTagsWeigher.h>

#include <hmi-schema/HmiPackBounds.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Joins zero to seven pieces, so empty text is a normal case. The pieces mix plain letters with a
// quote, a backslash, control characters and non-ASCII letters, whose size in JSON differs from
// their length here: the quote takes two bytes once escaped, 0x4e3b takes three in UTF-8.
QString randomText(QRandomGenerator &random)
{
    static const QString pieces[] = {QStringLiteral("a"), QStringLiteral("Tank"), QStringLiteral("\""),
                                     QStringLiteral("\\"), QStringLiteral("\n"), QStringLiteral("\t"),
                                     QString(QChar(0x00e9)), QString(QChar(0x4e3b)), QStringLiteral("/"),
                                     QString(QChar(0x0001)), QStringLiteral(" ")};
    QString text;
    const int length = random.bounded(8);
    for (int i = 0; i < length; ++i)
        text += pieces[random.bounded(int(std::size(pieces)))];
    return text;
}

HmiTag randomTag(QRandomGenerator &random, int n)
{
    static const char *types[] = {"BOOL", "INT", "REAL", "DINT", "STRING"};
    HmiTag tag;
    tag.id = QStringLiteral("T%1").arg(n);
    tag.type = QLatin1String(types[random.bounded(5)]);
    tag.comment = randomText(random);
    tag.unit = randomText(random);
    // Dividing by 7 and by 3 gives numbers with long decimals, such as 1 / 7.0, next to the short
    // form of a plain 0, so the width of a number varies from tag to tag.
    tag.min = random.bounded(2) ? -random.bounded(100000) / 7.0 : 0;
    tag.max = random.bounded(1000000) / 3.0;
    tag.decimals = random.bounded(4);
    tag.scaleEnabled = random.bounded(2);
    tag.cycleMs = random.bounded(5000);
    tag.connectionId = random.bounded(2) ? QStringLiteral("PLC_1") : QString();
    tag.address = random.bounded(2) ? QStringLiteral("D%1").arg(random.bounded(10000)) : QString();
    // Gives -1 to 15.
    tag.addrBit = random.bounded(17) - 1;
    tag.kind = random.bounded(2) ? QStringLiteral("internal") : QStringLiteral("plc");
    tag.persist = random.bounded(2);
    // About two tags in three keep an unset init, so both forms of a tag turn up in a table.
    if (random.bounded(3) == 0)
        tag.init = tag.type == QLatin1String("STRING") ? QVariant(randomText(random)) : QVariant(random.bounded(100));
    return tag;
}

// The expected weight, got the slow way: the whole table is turned into indented JSON text, and
// its bytes and tokens are counted from that text.
HmiTagsWeigher::Weight written(const QVector<HmiTag> &tags)
{
    const QByteArray text = QJsonDocument(QJsonObject{{QStringLiteral("schemaVersion"), 1},
                                                      {QStringLiteral("tags"), hmiTagsToJson(tags)}})
                                .toJson(QJsonDocument::Indented);
    const Hmi::JsonTokenCounts counts =
        Hmi::jsonTokenCounts(text, std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
    return {qint64(text.size()), counts.values, counts.containers};
}

} // namespace

// Tables of generated tags weighed, then edited (a tag changed in place, one added, one removed) and weighed
// again by the same weigher: each weighing is the file's own, byte for byte, value for value.
TEST(HmiTagsWeigherTest, EachWeighingIsTheWrittenFilesAfterEveryKindOfEdit)
{
    // The seed fixes the tables and edits and is traced on failure, so a failing round can be
    // repeated.
    for (quint32 seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        QRandomGenerator random(seed);
        QVector<HmiTag> tags;
        const int count = random.bounded(30);
        for (int n = 0; n < count; ++n)
            tags.append(randomTag(random, n));
        // One weigher lives through all twelve rounds of a seed. With a new one in each round,
        // only first weighings would be tested.
        HmiTagsWeigher weigher;
        for (int edit = 0; edit < 12; ++edit) {
            const HmiTagsWeigher::Weight weighed = weigher.weigh(tags);
            const HmiTagsWeigher::Weight expected = written(tags);
            ASSERT_EQ(weighed.bytes, expected.bytes) << edit;
            ASSERT_EQ(weighed.values, expected.values) << edit;
            ASSERT_EQ(weighed.containers, expected.containers) << edit;
            const int kind = random.bounded(3);
            // An empty table skips both the change and the removal, as bounded() needs something
            // to pick from; it is then weighed again unchanged.
            if (kind == 0 && !tags.isEmpty())
                tags[random.bounded(tags.size())].unit = randomText(random);
            else if (kind == 1)
                tags.insert(random.bounded(tags.size() + 1), 1, randomTag(random, 1000 + edit));
            else if (!tags.isEmpty())
                tags.removeAt(random.bounded(tags.size()));
        }
    }
}

// After the init check b is copied from a again, so the unit is the single difference in the next
// one. The address is then set on top of the unit, which the line before has shown to make no
// difference to the connection map.
TEST(HmiTagsWeigherTest, TagsAreTheSameOnlyInEveryMember)
{
    HmiTag a;
    a.id = QStringLiteral("Level");
    HmiTag b = a;
    EXPECT_TRUE(hmiSameTag(a, b));
    b.init = 5;
    EXPECT_FALSE(hmiSameTag(a, b));
    b = a;
    b.unit = QStringLiteral("bar");
    EXPECT_FALSE(hmiSameTag(a, b));
    EXPECT_TRUE(hmiSameConnectionMaps({a}, {b})) << "the unit is no part of a connection's map";
    b.address = QStringLiteral("D10");
    EXPECT_FALSE(hmiSameConnectionMaps({a}, {b}));
}
