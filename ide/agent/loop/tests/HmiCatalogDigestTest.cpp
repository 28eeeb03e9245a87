/*
 * Checks how a catalog result is cut down to a digest: listed keys stay, long lists and texts are
 * shortened, and entries with nothing left are dropped. digestEntry handles a single entry,
 * digestResult a whole result with its matches, and lookSpecOf reads a chosen look out of such a
 * digest. All of them are tested as plain functions from JSON to JSON, without a project or a
 * server. The inputs sit on or just beyond a limit, so that a limit moved by one shows up.
 */
#include <agent/loop/HmiCatalogDigest.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QJsonArray>

using namespace HmiCatalogDigest;

namespace {

// Calls make with 0 to count - 1 in order, so an entry can carry its own position and a test can
// tell which ones were kept.
QJsonArray numbered(int count, const std::function<QJsonObject(int)> &make)
{
    QJsonArray out;
    for (int i = 0; i < count; ++i)
        out.append(make(i));
    return out;
}

} // namespace

TEST(HmiCatalogDigest, MatchesKeptPerKind)
{
    // The 50 matches given to every kind exceed the largest limit, 40, so each row really has its
    // list cut.
    const struct
    {
        const char *kind;
        int kept;
    } cases[] = {{"driver", 40}, {"addressSchema", 4}, {"skin", 20}, {"look", 32}, {"industry", 12}, {"", 12}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const QJsonObject result{{"kind", c.kind}, {"ok", true},
                                 {"matches", numbered(50, [](int i) { return QJsonObject{{"id", QString("m%1").arg(i)}}; })}};
        const QJsonObject digest = digestResult(result);
        EXPECT_EQ(digest.value("kind").toString(), c.kind);
        EXPECT_TRUE(digest.value("ok").toBool());
        EXPECT_EQ(digest.value("matches").toArray().size(), c.kept);
        // The cut takes entries from the end; m0 is still the first.
        EXPECT_EQ(digest.value("matches").toArray().first()["id"].toString(), "m0");
    }
}

TEST(HmiCatalogDigest, EntriesKeepTheirKeysDevicesAndCutHints)
{
    // vendorNote stands for a key the digest does not list; it must vanish while the other three
    // stay with their values and types.
    const QJsonObject device{{"prefix", "D"}, {"kind", "word"}, {"radix", 10}, {"vendorNote", "dropped"}};
    // With the 60 added below this makes 61 devices, and the unusable one comes first so that it
    // falls within the part that is read.
    QJsonArray devices60{QJsonObject{{"unknown", 1}}};
    for (const QJsonValue &value : numbered(60, [&](int) { return device; }))
        devices60.append(value);
    // The hint is one character over the limit of 240.
    QJsonObject schema{{"id", "modbus"}, {"family", "mb"}, {"secret", "dropped"}, {"devices", devices60},
                       {"hint", QString(241, 'h')}};
    const QJsonObject entry = digestEntry(schema, "addressSchema");
    EXPECT_EQ(entry.value("id").toString(), "modbus");
    EXPECT_FALSE(entry.contains("secret"));
    const QJsonArray devices = entry.value("devices").toArray();
    // The limit counts devices read, not devices kept: 48 are read, the first of them is dropped,
    // and 47 remain. Filtering before counting would give 48.
    ASSERT_EQ(devices.size(), 47) << "48 read, the one without a known key dropped";
    EXPECT_EQ(devices.first().toObject(), (QJsonObject{{"prefix", "D"}, {"kind", "word"}, {"radix", 10}}));
    // The ellipsis comes on top of the 240 characters, so a cut hint is 241 long.
    EXPECT_EQ(entry.value("hint").toString(), QString(240, 'h') + QChar(0x2026));

    // The same entry is digested under another kind, so only the kind decides whether the devices
    // are written.
    EXPECT_FALSE(digestEntry(schema, "driver").contains("devices")) << "devices only for an address schema";
    schema["hint"] = QString(240, 'h');
    EXPECT_EQ(digestEntry(schema, "driver").value("hint").toString(), QString(240, 'h')) << "240 characters stay whole";
    EXPECT_TRUE(digestEntry(QJsonObject{{"devices", QJsonArray{QJsonObject{{"x", 1}}}}}, "addressSchema")
                    .value("devices")
                    .toArray()
                    .isEmpty())
        << "the array is written even when nothing of it is kept";
}

TEST(HmiCatalogDigest, StyleMatchesAndTheLookSelection)
{
    // Styles may be strings or objects. The first four are read: "plain", the dark one, the one
    // with only an unlisted key, and "b". The third is dropped, and "c" and "d" are never reached.
    const QJsonArray styles{"plain", QJsonObject{{"name", "dark"}, {"mood", "calm"}, {"extra", 1}}, QJsonObject{{"extra", 1}},
                            "b", "c", "d"};
    const QJsonObject result{{"kind", "look"},
                             {"mode", "spec"},
                             {"locale", "en"},
                             {"hint", "pick one"},
                             {"total_hits", 2},
                             {"unlisted", true},
                             {"matches", QJsonArray{QJsonObject{{"id", "water"}, {"industry", "utilities"}, {"styles", styles},
                                                                {"summary", QString(161, 's')}},
                                                    QJsonObject{{"id", "oil"}, {"styles", "not an array"}},
                                                    QJsonObject{{"nothing", "kept"}}}}};
    const QJsonObject digest = digestResult(result);
    EXPECT_EQ(digest.value("hint").toString(), "pick one");
    EXPECT_EQ(digest.value("total_hits").toInt(), 2);
    EXPECT_FALSE(digest.contains("unlisted"));
    const QJsonArray matches = digest.value("matches").toArray();
    // The third match has no listed key, so its digest is empty.
    ASSERT_EQ(matches.size(), 2) << "an empty match digest is dropped";
    const QJsonArray kept = matches[0]["styles"].toArray();
    ASSERT_EQ(kept.size(), 3) << "four of six, the one without a known key dropped";
    EXPECT_EQ(kept[0].toString(), "plain");
    EXPECT_EQ(kept[1].toObject(), (QJsonObject{{"name", "dark"}, {"mood", "calm"}}));
    EXPECT_EQ(matches[0]["summary"].toString(), QString(160, 's') + QChar(0x2026));
    // A styles value that is not an array is left out, while the rest of the match stays.
    EXPECT_FALSE(matches[1].toObject().contains("styles"));

    // The selection joins the id, industry and styles of a match with the locale, which stands at
    // the top of the digest.
    const QJsonObject look = lookSpecOf(digest);
    EXPECT_EQ(look.value("id").toString(), "water");
    EXPECT_EQ(look.value("industry").toString(), "utilities");
    EXPECT_EQ(look.value("locale").toString(), "en");
    EXPECT_EQ(look.value("styles").toArray(), kept);

    // Only the matches are replaced in this copy. Its mode is still "spec", so the missing styles
    // alone make the result empty.
    QJsonObject noStyles = digest;
    noStyles["matches"] = QJsonArray{QJsonObject{{"id", "water"}}};
    EXPECT_TRUE(lookSpecOf(noStyles).isEmpty()) << "a look without styles is not a selection";
    noStyles = digest;
    // The matches are whole again here, so the mode alone rules the selection out.
    noStyles["mode"] = "index";
    EXPECT_TRUE(lookSpecOf(noStyles).isEmpty());
    // Unlike the devices of an address schema, a list of matches with nothing kept is not written
    // at all.
    EXPECT_FALSE(digestResult({{"kind", "skin"}, {"matches", QJsonArray{QJsonObject{{"x", 1}}}}}).contains("matches"));
}
