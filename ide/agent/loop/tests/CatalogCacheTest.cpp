/*
 * Checks a cache that keeps block matches by name: entries holds the data, keys the order from
 * oldest to newest. The tests feed it matches through mergeResult or mergeEntry, cut it down with
 * trim, and read the two containers directly. The last test asks keywordCovered and pinsKnown what
 * a filled cache can answer.
 */
#include <agent/loop/CatalogCache.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

using namespace CatalogCache;

namespace {

// An empty path or pin list leaves its key out, so the merge sees a match that lacks the field
// rather than one that holds an empty value.
QJsonObject match(const QString &name, const QString &path, const QJsonArray &pins = {})
{
    QJsonObject m{{"name", name}};
    if (!path.isEmpty())
        m.insert("path", path);
    if (!pins.isEmpty())
        m.insert("pins", pins);
    return m;
}

// The third pin has a blank name and must be dropped: two pins stay, and the template gets := for
// the input and => for the output.
const QJsonArray TonPins{QJsonObject{{"name", "IN"}, {"dir", "in"}, {"type", "BOOL"}},
                         QJsonObject{{"name", "Q"}, {"dir", "out"}, {"type", "BOOL"}}, QJsonObject{{"name", " "}}};

} // namespace

TEST(CatalogCache, MergesKeepOldPinsAndMoveTheNameLast)
{
    Cache cache;
    ASSERT_TRUE(mergeResult(cache, {{"ok", true}, {"matches", QJsonArray{match("TON", "", TonPins), match("CTU", "")}}}));
    EXPECT_EQ(cache.keys, QStringList{"TON"}) << "a match that says nothing is not kept";
    EXPECT_EQ(cache.entries.value("TON").toObject().value("call_template").toString(), "(IN:= , Q=> )");
    EXPECT_EQ(cache.entries.value("TON").toObject().value("pins").toArray().size(), 2);

    mergeEntry(cache, match("FB_A", "PLC_0/FB/FB_A"));
    mergeEntry(cache, match("TON", "", {}));
    EXPECT_EQ(cache.keys, (QStringList{"FB_A", "TON"}));
    EXPECT_EQ(cache.entries.value("TON").toObject().value("pins").toArray().size(), 2) << "a match without pins keeps the old pins";
    EXPECT_EQ(cache.entries.value("TON").toObject().value("call_template").toString(), "(IN:= , Q=> )");

    EXPECT_FALSE(mergeResult(cache, {{"ok", false}, {"matches", QJsonArray{match("X", "PLC_0/FB/X")}}}));
    EXPECT_TRUE(mergeResult(cache, {{"batch", true},
                                    {"results", QJsonArray{QJsonObject{{"ok", true}, {"matches", QJsonArray{match("Y", "PLC_0/FB/Y")}}},
                                                           QJsonObject{{"ok", false}, {"matches", QJsonArray{match("Z", "p")}}}}}}));
    EXPECT_TRUE(cache.entries.contains("Y"));
    EXPECT_FALSE(cache.entries.contains("Z"));
}

TEST(CatalogCache, TrimKeepsTenEvictingPathlessFirst)
{
    Cache cache;
    for (int i = 0; i < 10; ++i)
        mergeEntry(cache, match(QString("FB_%1").arg(i), QString("PLC_0/FB/FB_%1").arg(i)));
    mergeEntry(cache, match("TON", "", TonPins));
    // Put in past mergeEntry, this entry has no place in keys and holds a plain string; trim must
    // clear it out as well.
    cache.entries.insert("Gone", "not_found");
    trim(cache);
    EXPECT_EQ(cache.keys.size(), 10);
    EXPECT_FALSE(cache.entries.contains("TON")) << "the newest but pathless entry goes first";
    EXPECT_FALSE(cache.entries.contains("Gone"));

    mergeEntry(cache, match("FB_new", "PLC_0/FB/FB_new"));
    trim(cache);
    EXPECT_EQ(cache.keys.size(), 10);
    EXPECT_FALSE(cache.entries.contains("FB_0")) << "with every entry on a path the oldest goes";
    EXPECT_EQ(cache.keys.last(), "FB_new");
}

TEST(CatalogCache, KeywordsAndKnownPins)
{
    // Blanks are trimmed, ton repeats TON in another case, and the number 3 is no string, which
    // leaves two keywords.
    EXPECT_EQ(listCatalogKeywords({{"keyword", " TON "}, {"keywords", QJsonArray{"ton", "CTU", 3}}}), (QStringList{"TON", "CTU"}));
    EXPECT_EQ(listCatalogKeywords({{"name", "FB_A"}}), QStringList{"FB_A"});
    EXPECT_TRUE(listCatalogKeywords({}).isEmpty());

    Cache cache;
    mergeEntry(cache, match("TON", "", TonPins));
    mergeEntry(cache, match("FB_Motor", "PLC_0/FB/FB_Motor", TonPins));
    mergeEntry(cache, match("FB_Pathless", "PLC_0/FB/FB_Pathless"));
    EXPECT_TRUE(keywordCovered(cache, "ton"));
    EXPECT_TRUE(keywordCovered(cache, "Motor"));
    EXPECT_FALSE(keywordCovered(cache, "CTU"));
    EXPECT_TRUE(pinsKnown(cache, "TON"));
    EXPECT_TRUE(pinsKnown(cache, "plc_0/fb/fb_motor"));
    // No entry has this path, so its last segment, ton, finds the pathless TON.
    EXPECT_TRUE(pinsKnown(cache, "PLC_1/FB/ton"));
    EXPECT_FALSE(pinsKnown(cache, "FB_Pathless")) << "no pins";
    EXPECT_FALSE(pinsKnown(cache, " "));
    EXPECT_FALSE(pinsKnown(Cache(), "TON"));
}
