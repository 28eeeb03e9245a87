/*
 * Checks the JSON that catalog discovery returns for a kind, a list of types or names, and
 * optional keywords. A request without types brings back an index whose rows sit under "matches";
 * one with types brings back full specs there, with the names it could not resolve listed apart.
 * The component tests count against the loaded catalog itself, while the script test holds the
 * answer to the script language's own vocabulary lists, so a change on either side shows up.
 * Requests go through one small helper, and a second one flattens an answer's rows to a single
 * key, so that whole lists can be compared in order.
 */
#include <tavrel/HmiDllResources.h>
#include <tavrel/catalog/HmiCatalogDiscovery.h>

#include <hmi-schema/script/ScriptVocabulary.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <PrintQt.h>

namespace {

// Keywords and options may be left out, so a bare call with an empty type list asks for the whole
// index of a kind.
QJsonObject ask(const HmiCatalog &catalog, const QString &kind, const QStringList &types,
                const QStringList &keywords = {}, const QJsonObject &options = {})
{
    return HmiCatalogDiscovery::run(catalog, kind, types, keywords, options);
}

// Gives one string per entry, in order; an entry without the key gives an empty string rather than
// being skipped. A position in the result is therefore also the position in the array, which the
// lookup of Scene_custom relies on.
QStringList values(const QJsonArray &entries, const char *key)
{
    QStringList out;
    for (const QJsonValue &entry : entries)
        out << entry.toObject().value(QLatin1String(key)).toString();
    return out;
}

// GoogleTest builds a new fixture for each test, so each one starts from a freshly loaded catalog.
class DiscoveryTest : public ::testing::Test
{
protected:
    HmiCatalog catalog = HmiCatalog::loadProduct();
};

TEST_F(DiscoveryTest, KindsAndComponentIndex)
{
    // A kind as the caller spells it, and the kind the answer reports. Case does not matter, and
    // "driver" is answered as "component".
    struct Case
    {
        const char *kind;
        const char *answered;
    };
    for (const Case &c : {Case{"Component", "component"}, Case{"driver", "component"}, Case{"LOOK", "look"},
                          Case{"Skin", "skin"}, Case{"SCRIPT", "script"}}) {
        EXPECT_EQ(ask(catalog, QLatin1String(c.kind), {}).value(QStringLiteral("kind")).toString(),
                  QLatin1String(c.answered))
            << c.kind;
    }

    // With neither types nor keywords the index covers the whole catalog, and the hint key is
    // absent, not empty.
    const QJsonObject all = ask(catalog, QStringLiteral("component"), {});
    EXPECT_EQ(all.value(QStringLiteral("mode")).toString(), QStringLiteral("index"));
    EXPECT_EQ(all.value(QStringLiteral("matches")).toArray().size(), catalog.components().size());
    EXPECT_FALSE(all.contains(QStringLiteral("hint")));

    // One keyword of two words needs both; two keywords take either.
    const QStringList bothWords = values(ask(catalog, QStringLiteral("component"), {}, {QStringLiteral("motor pump")})
                                             .value(QStringLiteral("matches")).toArray(), "type");
    const QStringList either = values(ask(catalog, QStringLiteral("component"), {},
                                          {QStringLiteral("motor"), QStringLiteral("pump")})
                                          .value(QStringLiteral("matches")).toArray(), "type");
    EXPECT_TRUE(bothWords.isEmpty()) << bothWords.join(',').toStdString();
    EXPECT_TRUE(either.contains(QStringLiteral("Scene_motor")) && either.contains(QStringLiteral("Scene_pump")));
    // A Chinese keyword finds the component although its type name is in Latin letters.
    const QStringList motor = values(ask(catalog, QStringLiteral("component"), {}, {QStringLiteral("电机")})
                                         .value(QStringLiteral("matches")).toArray(), "type");
    EXPECT_EQ(motor, QStringList{QStringLiteral("Scene_motor")});
    const QStringList svg = values(ask(catalog, QStringLiteral("component"), {}, {QStringLiteral("svg")})
                                       .value(QStringLiteral("matches")).toArray(), "type");
    EXPECT_TRUE(svg.contains(QStringLiteral("Scene")));
    EXPECT_TRUE(svg.contains(QStringLiteral("Scene_gantry")));
    // A blank keyword beside a real one does not narrow the result: the whole catalog comes back.
    EXPECT_EQ(ask(catalog, QStringLiteral("component"), {}, {QStringLiteral("nothing"), QStringLiteral("  ")})
                  .value(QStringLiteral("matches")).toArray().size(),
              catalog.components().size());

    const QJsonObject none = ask(catalog, QStringLiteral("component"), {}, {QStringLiteral("zzzz")});
    EXPECT_TRUE(none.value(QStringLiteral("matches")).toArray().isEmpty());
    EXPECT_EQ(none.value(QStringLiteral("hint")).toString(),
              QStringLiteral("No component matched. Omit keyword to list all types, then call again with types[]."));

    // The request takes no language; the installed translator decides the hint's text. The check
    // between the two calls is an EXPECT, so a mismatch there still lets the translator be set
    // back to 0.
    ASSERT_TRUE(hmiDllInstallTranslator(1));
    EXPECT_EQ(ask(catalog, QStringLiteral("component"), {}, {QStringLiteral("zzzz")}).value(QStringLiteral("hint")).toString(),
              QStringLiteral("未匹配到组件。省略关键字以列出所有类型，随后使用 types[] 再次调用。"));
    ASSERT_TRUE(hmiDllInstallTranslator(0));

    // These rows were fetched before the translator was switched, so the summary below is compared
    // in the first language. Faceplate alone is forbidden; it stays in the index, marked by its
    // policy.
    for (const QJsonValue &entry : all.value(QStringLiteral("matches")).toArray()) {
        const QJsonObject object = entry.toObject();
        const bool faceplate = object.value(QStringLiteral("type")).toString().compare(
                                   QLatin1String("Faceplate"), Qt::CaseInsensitive) == 0;
        EXPECT_EQ(object.value(QStringLiteral("policy")).toString(),
                  faceplate ? QStringLiteral("forbidden") : QStringLiteral("ok"));
        // The summary shows five bindable names and then an ellipsis in place of the rest.
        if (object.value(QStringLiteral("type")).toString() == QLatin1String("Rectangle")) {
            EXPECT_EQ(object.value(QStringLiteral("summary")).toString(),
                      QStringLiteral("Rectangle (basic); bind: visible,background,active,value,x,\u2026"));
        }
    }
}

TEST_F(DiscoveryTest, ComponentSpecs)
{
    // Types switch the answer to spec mode. "lamp" resolves to Lamp whatever its case, while
    // "Nope" is reported under unknown_types without failing the request, and the full component
    // index comes along.
    const QJsonObject spec = ask(catalog, QStringLiteral("component"), {QStringLiteral("lamp"), QStringLiteral("Nope")});
    EXPECT_EQ(spec.value(QStringLiteral("mode")).toString(), QStringLiteral("spec"));
    EXPECT_EQ(spec.value(QStringLiteral("common_props")).toArray().size(), 15);
    const QJsonArray matches = spec.value(QStringLiteral("matches")).toArray();
    ASSERT_EQ(matches.size(), 1);
    const QJsonObject lamp = matches.first().toObject();
    EXPECT_EQ(lamp.value(QStringLiteral("type")).toString(), QStringLiteral("Lamp"));
    EXPECT_FALSE(lamp.contains(QStringLiteral("driverMaps")));
    EXPECT_TRUE(lamp.value(QStringLiteral("defaultProps")).isObject());
    EXPECT_EQ(spec.value(QStringLiteral("unknown_types")).toArray(), QJsonArray{QStringLiteral("Nope")});
    EXPECT_EQ(spec.value(QStringLiteral("component_index")).toArray().size(), catalog.components().size());

    // Scene_motor carries driver maps and a hint for writing them; Lamp, above, has no driverMaps
    // key at all.
    const QJsonObject motor = ask(catalog, QStringLiteral("component"), {QStringLiteral("Scene_motor")})
                                  .value(QStringLiteral("matches")).toArray().first().toObject();
    EXPECT_EQ(motor.value(QStringLiteral("driverMaps")).toArray().size(), 7);
    EXPECT_TRUE(motor.value(QStringLiteral("driversHint")).toString().startsWith(QStringLiteral("props.drivers=")));
    EXPECT_TRUE(motor.value(QStringLiteral("aliases")).toArray().contains(QStringLiteral("设备图")));

    // A project scene type without a table row, and a second component of an existing type.
    HmiCatalog project = catalog;
    // The XML is merged into a copy, so the lamp spec read earlier from the fixture's catalog
    // remains the reference for the comparison at the end.
    project.mergeProjectXml("<HmiComponentCatalog version=\"1\"><Category id=\"mine\" name=\"Mine\">"
                            "<Component type=\"Scene_custom\" kind=\"widget\" displayName=\"Custom\" renderer=\"svg\"/>"
                            "<Component type=\"Lamp\" kind=\"symbol\" displayName=\"Second lamp\" renderer=\"svg\"/>"
                            "</Category></HmiComponentCatalog>",
                            QString());
    const QJsonArray index = ask(project, QStringLiteral("component"), {}).value(QStringLiteral("matches")).toArray();
    const QStringList types = values(index, "type");
    // Must be fatal: for a missing type indexOf gives -1, at(-1) gives an undefined value, and the
    // check for absent aliases below would pass without testing anything.
    ASSERT_TRUE(types.contains(QStringLiteral("Scene_custom")));
    EXPECT_FALSE(index.at(types.indexOf(QStringLiteral("Scene_custom"))).toObject().contains(QStringLiteral("aliases")));
    // Both components of type Lamp are listed in the index, but the first spec for the type is
    // still the one loaded before the merge, as its display name shows.
    EXPECT_EQ(types.count(QStringLiteral("Lamp")), 2);
    EXPECT_EQ(ask(project, QStringLiteral("component"), {QStringLiteral("Lamp")})
                  .value(QStringLiteral("matches")).toArray().first().toObject()
                  .value(QStringLiteral("displayName")), lamp.value(QStringLiteral("displayName")));
}

TEST_F(DiscoveryTest, ScriptIndexAndSpecs)
{
    const QJsonArray index = ask(catalog, QStringLiteral("script"), {}).value(QStringLiteral("matches")).toArray();
    // Rows 0 to 28 are allowed and rows 29 to 42 are forbidden, so the forbidden ones stand
    // together at the end. A name added to the catalog moves the size, this boundary or both.
    ASSERT_EQ(index.size(), 43);
    for (int i = 0; i < index.size(); ++i)
        EXPECT_EQ(index.at(i).toObject().value(QStringLiteral("policy")).toString() == QLatin1String("forbidden"), i >= 29);

    // The names agree with the script language's own vocabulary.
    QStringList host, math, ctx, forbidden;
    // Sorts the last part of each dotted name by category, "hmi.ctx.tag" giving "tag"; a category
    // other than host, math or ctx lands in forbidden. The list comparisons below are ordered, so
    // the index has to follow the vocabulary's order too.
    for (const QJsonValue &entry : index) {
        const QString name = entry.toObject().value(QStringLiteral("name")).toString();
        const QString category = entry.toObject().value(QStringLiteral("category")).toString();
        (category == QLatin1String("host") ? host : category == QLatin1String("math") ? math
                                                  : category == QLatin1String("ctx")  ? ctx
                                                                                      : forbidden)
            << name.section(QLatin1Char('.'), -1);
    }
    EXPECT_EQ(host, Hmi::scriptHostMembers);
    EXPECT_EQ(math, Hmi::scriptMathFunctions);
    EXPECT_EQ(ctx, Hmi::scriptCtxFields);
    // One-way check: forbidden may hold names beyond the deprecated ones.
    for (const QString &deprecated : Hmi::scriptDeprecatedHostApis)
        EXPECT_TRUE(forbidden.contains(deprecated)) << deprecated.toStdString();

    // The search reaches past the name, as hmi.read matches "tag" without containing it.
    EXPECT_EQ(values(ask(catalog, QStringLiteral("script"), {}, {QStringLiteral("tag")})
                         .value(QStringLiteral("matches")).toArray(), "name"),
              (QStringList{"hmi.read", "hmi.write", "hmi.toggle", "hmi.add", "hmi.ctx.tag", "hmi.getTag",
                           "hmi.setTag"}));
    // Two words in one keyword must both match, which leaves one of the seven rows above.
    EXPECT_EQ(values(ask(catalog, QStringLiteral("script"), {}, {QStringLiteral("write tag")})
                         .value(QStringLiteral("matches")).toArray(), "name"),
              QStringList{QStringLiteral("hmi.write")});

    // Twelve names are asked: ten resolve, in the order asked, and two do not. The indexes used
    // below follow from that order, for example 3 for hmi.prev and 8 for Math.min.
    const QJsonObject spec = ask(catalog, QStringLiteral("script"),
                                 {"hmi.read", "read", "HMI.READ", "hmi.prev", "ctx.value", "hmi.ctx.value",
                                  "hmi.CTX.value", "hmi.ctx.VALUE", "Math.min", "Math.MIN", " hmi.exec", "hmi.getTag"});
    const QJsonArray matches = spec.value(QStringLiteral("matches")).toArray();
    ASSERT_EQ(matches.size(), 10);
    // The full name, the bare name and the upper-case name each get a row of their own; repeats
    // are not folded together.
    for (int i = 0; i < 3; ++i) {
        const QJsonObject read = matches.at(i).toObject();
        EXPECT_EQ(read.value(QStringLiteral("name")).toString(), QStringLiteral("hmi.read"));
        EXPECT_EQ(read.value(QStringLiteral("minArgs")).toInt(), 1);
        EXPECT_EQ(read.value(QStringLiteral("maxArgs")).toInt(), 1);
        // The expected value is 0, which a plain toInt() would also give for a missing key; the
        // default of -1 tells the two apart.
        EXPECT_EQ(read.value(QStringLiteral("nameLiteralArg")).toInt(-1), 0);
        EXPECT_EQ(read.value(QStringLiteral("returns")).toString(), QStringLiteral("number|bool"));
    }
    // Keys that do not apply are left out, not written empty.
    EXPECT_FALSE(matches.at(3).toObject().contains(QStringLiteral("nameLiteralArg")));
    EXPECT_FALSE(matches.at(3).toObject().contains(QStringLiteral("returns")));
    // The prefix may be missing or in another case and is put right, but the field's own case is
    // kept: hmi.ctx.VALUE is not turned into hmi.ctx.value.
    EXPECT_EQ(values(matches, "name").mid(4, 4),
              (QStringList{"hmi.ctx.value", "hmi.ctx.value", "hmi.ctx.value", "hmi.ctx.VALUE"}));
    // Case matters for Math names: Math.min takes up to 8 arguments, while Math.MIN still gets a
    // row but with a limit of 1.
    EXPECT_EQ(matches.at(8).toObject().value(QStringLiteral("maxArgs")).toInt(), 8);
    EXPECT_EQ(matches.at(9).toObject().value(QStringLiteral("maxArgs")).toInt(), 1);
    // Unresolved names come back exactly as asked, leading space included. hmi.getTag is among
    // them although the index lists it.
    EXPECT_EQ(spec.value(QStringLiteral("unknown_types")).toArray(),
              (QJsonArray{QStringLiteral(" hmi.exec"), QStringLiteral("hmi.getTag")}));
    // The same 14 forbidden rows as in the index (43 less 29), sent along with a spec answer.
    EXPECT_EQ(spec.value(QStringLiteral("forbidden")).toArray().size(), 14);
}

} // namespace
