/*
 * Runs look and skin queries through the catalogue discovery and checks the JSON answers. The
 * small helpers build the options and reduce an answer to its list of ids, so the tests can
 * compare both selection and ranking. Exact counts and ids are pinned, so a change to the look or
 * skin data means updating the numbers here. One test also changes the process-wide default
 * locale, on which the language of an answer can depend.
 */
#include <tavrel/catalog/HmiCatalogDiscovery.h>

#include <QImage>
#include <QJsonArray>
#include <QLocale>

#include <gtest/gtest.h>

#include <PrintQt.h>

namespace {

QJsonObject ask(const QString &kind, const QStringList &types, const QStringList &keywords, const QJsonObject &options)
{
    return HmiCatalogDiscovery::run(HmiCatalog(), kind, types, keywords, options);
}

// The options are taken by value, so the insertion leaves the caller's object alone. A "locale"
// already among them is replaced.
QJsonObject inLocale(const char *locale, QJsonObject options = {})
{
    options.insert(QStringLiteral("locale"), QLatin1String(locale));
    return options;
}

// Keeps the order of the answer, which the ranking checks rely on. An answer without "matches"
// gives an empty list.
QStringList ids(const QJsonObject &answer)
{
    QStringList out;
    for (const QJsonValue &entry : answer.value(QStringLiteral("matches")).toArray())
        out << entry.toObject().value(QStringLiteral("id")).toString();
    return out;
}

TEST(LookSkinQueries, LocaleNormalisation)
{
    // With a German default, codes that are not recognised, such as "fr" or an empty one, end in
    // "zh".
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    struct Case
    {
        const char *given;
        const char *normalised;
    };
    // Recognised codes ignore case and region: "EN_us" and "en-GB" both become "en". The word
    // "English" and the short form "cn" are accepted too.
    for (const Case &c : {Case{"EN_us", "en"}, Case{"en-GB", "en"}, Case{"English", "en"}, Case{"zh-CN", "zh"},
                          Case{"ZH", "zh"}, Case{"cn", "zh"}, Case{"fr", "zh"}, Case{"", "zh"}}) {
        EXPECT_EQ(ask(QStringLiteral("look"), {}, {}, inLocale(c.given)).value(QStringLiteral("locale")).toString(),
                  QLatin1String(c.normalised))
            << c.given;
    }
    // The same unknown "fr" now ends in "en", which shows that the default locale decides only
    // where the given code does not.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    EXPECT_EQ(ask(QStringLiteral("skin"), {}, {}, inLocale("fr")).value(QStringLiteral("locale")).toString(),
              QStringLiteral("en"));
    // The setting holds for the whole process, so it must not stay at en_US for tests that run
    // later.
    QLocale::setDefault(QLocale::c());
}

TEST(LookSkinQueries, Looks)
{
    // With neither types nor keywords the answer is the index, which lists the looks with a style
    // count in place of the styles themselves.
    const QJsonObject index = ask(QStringLiteral("look"), {}, {}, inLocale("en"));
    EXPECT_EQ(index.value(QStringLiteral("mode")).toString(), QStringLiteral("index"));
    EXPECT_EQ(index.value(QStringLiteral("version")).toString(), QStringLiteral("1.0"));
    EXPECT_EQ(ids(index).size(), 16);
    EXPECT_TRUE(index.contains(QStringLiteral("conventions")));
    // Summing over the entries ties the counts to the total: 16 looks share 20 styles.
    int styles = 0;
    for (const QJsonValue &entry : index.value(QStringLiteral("matches")).toArray())
        styles += entry.toObject().value(QStringLiteral("styleCount")).toInt();
    EXPECT_EQ(styles, 20);

    // A keyword that hits nothing still returns all 16 looks, so the caller can choose one. The
    // entries shrink to id and industry, and the conventions are left out.
    const QJsonObject miss = ask(QStringLiteral("look"), {}, {QStringLiteral("zzqx")}, inLocale("en"));
    EXPECT_TRUE(miss.value(QStringLiteral("keyword_miss")).toBool());
    EXPECT_EQ(ids(miss).size(), 16);
    EXPECT_EQ(miss.value(QStringLiteral("matches")).toArray().first().toObject().keys(),
              (QStringList{"id", "industry"}));
    EXPECT_FALSE(miss.contains(QStringLiteral("conventions")));
    EXPECT_EQ(miss.value(QStringLiteral("hint")).toString(),
              QStringLiteral("No keyword hit. Pick closest id from matches[], then types=[id]."));

    // An English keyword finds its look under the Chinese locale as well.
    EXPECT_EQ(ids(ask(QStringLiteral("look"), {}, {QStringLiteral("greenhouse")}, inLocale("zh"))),
              QStringList{QStringLiteral("agriculture_irrigation")});

    // Ids given as types are trimmed and lowered, so " CNC_Machining " finds "cnc_machining". An
    // unknown id does not fail the query: it is listed under "unknown_types" beside the match.
    const QJsonObject spec = ask(QStringLiteral("look"), {QStringLiteral(" CNC_Machining "), QStringLiteral("nope")},
                                 {}, inLocale("en"));
    EXPECT_EQ(spec.value(QStringLiteral("mode")).toString(), QStringLiteral("spec"));
    EXPECT_EQ(ids(spec), QStringList{QStringLiteral("cnc_machining")});
    EXPECT_EQ(spec.value(QStringLiteral("matches")).toArray().first().toObject().value(QStringLiteral("styles"))
                  .toArray().size(), 3);
    EXPECT_EQ(spec.value(QStringLiteral("unknown_types")).toArray(), QJsonArray{QStringLiteral("nope")});
}

TEST(LookSkinQueries, SkinRanking)
{
    const QJsonObject stop = ask(QStringLiteral("skin"), {}, {}, inLocale("en", {{"role", "stop"}}));
    EXPECT_EQ(stop.value(QStringLiteral("total_hits")).toInt(), 8);
    EXPECT_FALSE(stop.value(QStringLiteral("fallback")).toBool());
    EXPECT_TRUE(stop.value(QStringLiteral("prefer_hit")).toBool());
    EXPECT_EQ(stop.value(QStringLiteral("role")).toString(), QStringLiteral("stop"));
    for (const QJsonValue &entry : stop.value(QStringLiteral("matches")).toArray())
        EXPECT_EQ(entry.toObject().value(QStringLiteral("semanticColor")).toString(), QStringLiteral("stop"));
    // The single keyword holds two words, "green" and "emergency stop". The stop meaning outweighs
    // the colour: the result is the same list, in the same order, as for the stop role.
    EXPECT_EQ(ids(ask(QStringLiteral("skin"), {}, {QStringLiteral("绿色 急停")}, inLocale("zh"))), ids(stop));

    const QJsonObject lamps = ask(QStringLiteral("skin"), {}, {}, inLocale("en", {{"role", "lamp"}}));
    // The total counts the hits before the list is cut: 30 lamps match, but 20 are returned.
    EXPECT_EQ(lamps.value(QStringLiteral("total_hits")).toInt(), 30);
    EXPECT_EQ(ids(lamps).size(), 20);
    EXPECT_EQ(ids(lamps).mid(0, 4), (QStringList{"led_halo_green_01", "led_ball_green_01", "led_ball_green_02",
                                                 "led_ball_green_03"}));

    // No lamp has the preferred style, so the query falls back to all 30 lamps instead of
    // returning nothing. The answer says so in three places: the fallback flag, the hint, and
    // prefer_hit being false on the first entry. It still repeats the family that was asked for.
    const QJsonObject flat = ask(QStringLiteral("skin"), {}, {},
                                 inLocale("en", {{"role", "lamp"}, {"style_family", "flat_modern"}}));
    EXPECT_TRUE(flat.value(QStringLiteral("fallback")).toBool());
    EXPECT_EQ(flat.value(QStringLiteral("total_hits")).toInt(), 30);
    EXPECT_FALSE(flat.value(QStringLiteral("matches")).toArray().first().toObject().value(QStringLiteral("prefer_hit")).toBool());
    EXPECT_TRUE(flat.value(QStringLiteral("hint")).toString().startsWith(QStringLiteral("Preferred style_family/theme had 0 hits")));
    EXPECT_EQ(flat.value(QStringLiteral("prefer_family")).toString(), QStringLiteral("flat_modern"));

    EXPECT_EQ(ask(QStringLiteral("skin"), {}, {}, inLocale("en", {{"theme", "scada_dark"}}))
                  .value(QStringLiteral("total_hits")).toInt(), 118);
    // The theme is trimmed and compared without case, so " Factory_Flat " still narrows the result
    // to 12.
    EXPECT_EQ(ask(QStringLiteral("skin"), {}, {}, inLocale("en", {{"theme", " Factory_Flat "}}))
                  .value(QStringLiteral("total_hits")).toInt(), 12);

    // Without a role, keyword or theme the answer is a general selection, cut to 20 as well. Under
    // the Chinese locale its first entry carries a Chinese label.
    const QJsonObject gallery = ask(QStringLiteral("skin"), {}, {}, inLocale("zh"));
    EXPECT_EQ(ids(gallery).size(), 20);
    EXPECT_EQ(ids(gallery).first(), QStringLiteral("rocker_square_io_gray_01"));
    EXPECT_TRUE(gallery.value(QStringLiteral("matches")).toArray().first().toObject().contains(QStringLiteral("labelZh")));

    EXPECT_TRUE(ask(QStringLiteral("skin"), {}, {QStringLiteral("zzqx")}, inLocale("en"))
                    .value(QStringLiteral("hint")).toString().startsWith(QStringLiteral("No skins matched")));
}

TEST(LookSkinQueries, SkinSpecAndImport)
{
    const QJsonObject spec = ask(QStringLiteral("skin"), {QStringLiteral("LED_BALL_RED_01"), QStringLiteral("x")}, {},
                                 inLocale("en"));
    // Everything below reads the first match, so the test stops here unless exactly this skin was
    // found.
    ASSERT_EQ(ids(spec), QStringList{QStringLiteral("led_ball_red_01")});
    const QJsonObject skin = spec.value(QStringLiteral("matches")).toArray().first().toObject();
    // The answer does not expose the skin's own file; the suggested properties name a path inside
    // the project instead.
    EXPECT_FALSE(skin.contains(QStringLiteral("file")));
    const QJsonObject props = skin.value(QStringLiteral("suggested_props")).toObject();
    EXPECT_EQ(props.value(QStringLiteral("imageOff")).toString(), QStringLiteral("resources/skins/led_ball_red_01.png"));
    // A skin with one picture uses it for both states.
    EXPECT_EQ(props.value(QStringLiteral("imageOn")), props.value(QStringLiteral("imageOff")));
    EXPECT_TRUE(props.value(QStringLiteral("keepAspect")).toBool());
    EXPECT_EQ(spec.value(QStringLiteral("unknown_types")).toArray(), QJsonArray{QStringLiteral("x")});

    // Both functions trim the id, and the bytes must decode as a real PNG, not merely be present.
    const QByteArray png = HmiCatalogDiscovery::builtinControlSkinBytes(QStringLiteral(" led_ball_red_01 "));
    EXPECT_FALSE(QImage::fromData(png, "PNG").isNull());
    EXPECT_EQ(HmiCatalogDiscovery::builtinControlSkinProjectRel(QStringLiteral(" led_ball_red_01 ")),
              QStringLiteral("resources/skins/led_ball_red_01.png"));
    // The id becomes part of a file path, so blank ids, either kind of slash and two dots in a row
    // are refused. Both functions must agree and give an empty result, otherwise a path could be
    // handed out for a skin that has no bytes.
    for (const char *bad : {"", "  ", "../x", "a/b", "a\\b", "led..ball"}) {
        EXPECT_TRUE(HmiCatalogDiscovery::builtinControlSkinBytes(QLatin1String(bad)).isEmpty()) << bad;
        EXPECT_TRUE(HmiCatalogDiscovery::builtinControlSkinProjectRel(QLatin1String(bad)).isEmpty()) << bad;
    }
}

} // namespace
