// Bound values with quality, state rows, colour bands, alarm rows, trend
// pens, menu items and the recipe look-up of the paint context.

#include "PaintFixture.h"

#include <tavrel/HmiTheme.h>
#include <tavrel/paint/HmiPaintCtx.h>

#include <gtest/gtest.h>

namespace {

HmiElement element(const QJsonObject &props, const QVector<HmiBinding> &bindings = {})
{
    HmiElement e = testElement(QStringLiteral("Label"), props);
    e.bindings = bindings;
    return e;
}

// With the quality left empty the binding names no quality variable of its own, and the quality of
// the matching tag applies, as in the "tag quality" case.
HmiBinding bind(const QString &prop, const QString &var, const QString &quality = QString())
{
    HmiBinding b;
    b.prop = prop;
    b.var = var;
    b.quality = quality;
    return b;
}

} // namespace

TEST(PaintCtx, BoundValuesAndQuality)
{
    // The tag is matched by the bound variable's name: a binding to "Level" finds this tag and so
    // takes its quality from "LevelQ".
    QVector<HmiTag> tags(1);
    tags[0].id = QStringLiteral("Level");
    tags[0].qualityVar = QStringLiteral("LevelQ");
    struct Case
    {
        // Each case is read three ways: as text with fallback "fb", as a flag with fallback false
        // and as a number with fallback 7.
        const char *name;
        HmiElement e;
        QHash<QString, QString> values;
        QString text;
        bool flag;
        double number;
    };
    // The stored text must not show through: while the prop is bound and T has no live value, the
    // caller's fallback "fb" wins over "stored".
    const HmiElement boundT = element({{"text", "stored"}}, {bind("text", "T")});
    const HmiElement quality = element({}, {bind("text", "T", "Q")});
    const HmiElement viaTag = element({}, {bind("text", "Level")});
    // Bad quality is recognised without regard to case and hides a live value: T is "5", yet the
    // text reads "---" and the number falls back to 7. Text that is no number, such as "TRUE",
    // gives 7 as well. As a flag "TRUE" counts as true, but "on" does not.
    const Case cases[] = {
        {"bound, no live value: fallback", boundT, {{"X", "1"}}, "fb", false, 7},
        {"bound, live value", boundT, {{"T", "42"}}, "42", false, 42},
        {"unbound prop: its value", element({{"text", "1"}}), {}, "1", true, 1},
        {"unbound and absent", element({}), {}, "fb", false, 7},
        {"quality bad", quality, {{"T", "5"}, {"Q", "bad"}}, "---", false, 7},
        {"quality timeout", quality, {{"T", "5"}, {"Q", "Timeout"}}, "---", false, 7},
        {"quality false", quality, {{"T", "5"}, {"Q", "FALSE"}}, "---", false, 7},
        {"quality 0", quality, {{"T", "5"}, {"Q", "0"}}, "---", false, 7},
        {"quality good", quality, {{"T", "5"}, {"Q", "1"}}, "5", false, 5},
        {"tag quality", viaTag, {{"Level", "3"}, {"LevelQ", "bad"}}, "---", false, 7},
        {"TRUE reads true", element({}, {bind("text", "T")}), {{"T", "TRUE"}}, "TRUE", true, 7},
        {"on reads false", element({}, {bind("text", "T")}), {{"T", "on"}}, "on", false, 7},
    };
    for (const Case &c : cases) {
        // The context holds pointers to the case's element, values and tags, so these must outlive
        // it. A new context for each case keeps settings from carrying over.
        HmiPaintCtx ctx;
        ctx.element = &c.e;
        ctx.previewValues = &c.values;
        ctx.tags = &tags;
        EXPECT_EQ(ctx.boundValue(QStringLiteral("text"), QStringLiteral("fb")), c.text) << c.name;
        EXPECT_EQ(ctx.boundBool(QStringLiteral("text"), false), c.flag) << c.name;
        EXPECT_EQ(ctx.boundNumber(QStringLiteral("text"), 7), c.number) << c.name;
    }
    // A context without an element or values must still answer, with the caller's fallback.
    HmiPaintCtx none;
    EXPECT_EQ(none.boundValue(QStringLiteral("text"), QStringLiteral("fb")), QStringLiteral("fb"));
    EXPECT_TRUE(none.boundBool(QStringLiteral("text"), true));
}

TEST(PaintCtx, BoundNumberReturnsAnAbsentPropsFallbackExactly)
{
    const HmiElement e = element({});
    HmiPaintCtx ctx;
    ctx.element = &e;
    // The fallback must not pass through text on its way back: with six significant digits 1234567
    // would return as 1234570, and 0.1 + 0.2 as 0.3.
    EXPECT_EQ(ctx.boundNumber(QStringLiteral("value"), 1234567), 1234567.0);
    EXPECT_EQ(ctx.boundNumber(QStringLiteral("value"), 0.1 + 0.2), 0.1 + 0.2);
    // Unlike a fallback, a stored number does take the way through text: 1234567 becomes
    // 1.23457e+06 and is read back as 1234570.
    const HmiElement stored = element({{"value", 1234567.0}});
    ctx.element = &stored;
    EXPECT_EQ(ctx.boundNumber(QStringLiteral("value"), 0), 1234570.0); // a stored number reads as its prop text
}

TEST(PaintCtx, StateAppearanceAndColours)
{
    const HmiTheme theme = HmiTheme::loadDefault();
    struct Case
    {
        const char *states;
        QJsonObject props;
        const char *color;
    };
    // The key of a state row is compared by meaning, not by spelling: active true matches "1",
    // active "1" matches "ON", value "2" matches "2.0", and "on" matches "On". With neither prop
    // present the state counts as 0.
    const Case cases[] = {
        {"1=#FF0000", {{"active", true}}, "#FF0000"},
        {"ON=#00FF00", {{"active", "1"}}, "#00FF00"},
        {"2.0=#0000FF", {{"value", "2"}}, "#0000FF"},
        {"On=#111111", {{"value", "on"}}, "#111111"},
        {"0=#222222", {}, "#222222"},
    };
    for (const Case &c : cases) {
        QJsonObject props = c.props;
        props.insert(QStringLiteral("states"), QLatin1String(c.states));
        const HmiElement e = element(props);
        HmiPaintCtx ctx;
        ctx.element = &e;
        // The marker text shows whether the function wrote to its output. The other two outputs
        // are passed as null, which it must accept.
        QString color = QStringLiteral("untouched");
        EXPECT_TRUE(hmiResolveStateAppearance(ctx, &color, nullptr, nullptr)) << c.states;
        EXPECT_EQ(color, QLatin1String(c.color)) << c.states;
    }
    // Value 4 has no row, since the one row is for 5: the result is false and the caller's colour
    // stays as it was.
    const HmiElement noRow = element({{"states", "5=#FF0000"}, {"value", "4"}});
    HmiPaintCtx ctx;
    ctx.element = &noRow;
    QString color = QStringLiteral("untouched");
    EXPECT_FALSE(hmiResolveStateAppearance(ctx, &color, nullptr, nullptr));
    EXPECT_EQ(color, QStringLiteral("untouched"));

    // The two bands overlap from 40 to 50. The value 45 lies in both and takes the later one, red;
    // 120 lies in neither and gives the fallback.
    const HmiElement banded = element({{"ranges", "0,50,#00FF00;40,100,#FF0000"}});
    EXPECT_EQ(hmiValueBandColor(&theme, banded, 45, Qt::black), QColor("#FF0000"));
    EXPECT_EQ(hmiValueBandColor(&theme, banded, 120, Qt::black), QColor(Qt::black));

    // Without bands the jar's colour follows its level, with separate colours for empty, full and
    // the middle. The banded element then shows that bands take precedence: 45 gives red instead
    // of the green of a middle level.
    const HmiElement jar = element({});
    EXPECT_EQ(hmiJarLevelColor(nullptr, jar, 0), QColor("#EF4444"));
    EXPECT_EQ(hmiJarLevelColor(nullptr, jar, 100), QColor("#F59E0B"));
    EXPECT_EQ(hmiJarLevelColor(nullptr, jar, 50), QColor("#22C55E"));
    EXPECT_EQ(hmiJarLevelColor(nullptr, banded, 45), QColor("#FF0000"));

    // The literal colours serve when there is no theme; with one, its "lampOn" entry replaces the
    // literal for the on state.
    EXPECT_EQ(hmiStateColor(nullptr, jar, true, QStringLiteral("#22C55E"), QStringLiteral("#64748B")),
              QColor("#22C55E"));
    EXPECT_EQ(hmiStateColor(&theme, jar, true, QStringLiteral("#22C55E"), QStringLiteral("#64748B")),
              theme.color(QStringLiteral("lampOn"), Qt::black));
    // Severity names match in any case, and an empty severity is coloured red.
    EXPECT_EQ(hmiSeverityColor(QStringLiteral("WARNING")), QColor("#F59E0B"));
    EXPECT_EQ(hmiSeverityColor(QStringLiteral("info")), QColor("#38BDF8"));
    EXPECT_EQ(hmiSeverityColor(QString()), QColor("#EF4444"));
}

TEST(PaintCtx, AlarmLinesAndRows)
{
    // Entries are split at ";" and fields at "|". Two fields are id and message, with the severity
    // set to "alarm"; with three or more the severity stands second and the surplus is dropped. Of
    // the five entries here, the one without a "|", the empty one and the one with a blank id are
    // skipped, which leaves two.
    const QVector<Hmi::AlarmLine> lines =
        Hmi::parseAlarmLines(QStringLiteral("A1|High level; lonely ;B|warning|Low|extra;; |x"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].id, QStringLiteral("A1"));
    EXPECT_EQ(lines[0].severity, QStringLiteral("alarm"));
    EXPECT_EQ(lines[0].message, QStringLiteral("High level"));
    EXPECT_EQ(lines[1].id, QStringLiteral("B"));
    EXPECT_EQ(lines[1].severity, QStringLiteral("warning"));
    EXPECT_EQ(lines[1].message, QStringLiteral("Low"));

    QVector<HmiAlarmDef> defs(2);
    defs[0].id = QStringLiteral("Pump");
    defs[0].var = QStringLiteral("PumpFault");
    defs[0].group = QStringLiteral("Line 1");
    defs[0].message = QStringLiteral("Pump tripped");
    defs[1].id = QStringLiteral("Idle");
    defs[1].var = QStringLiteral("IdleBit");
    // "pump" matches the definition "Pump" despite its case, so the definition's text is used and
    // no second row appears. "Door" has no definition and becomes a row of its own.
    const HmiElement view = element({{"alarms", "pump|other text;Door|Door open"}});
    const QHash<QString, QString> values{{"PumpFault", "1"}, {"IdleBit", "0"}};
    const QSet<QString> acked{QStringLiteral("Pump")};

    // With true as the last argument, definitions whose variable is off are left out: Idle reads
    // "0" and goes, while Door stays although no variable backs it. An acknowledged row gets the
    // "[ACK]" mark.
    const QVector<HmiAlarmDef> live = hmiCollectAlarmRows(view, &defs, &values, &acked, true);
    ASSERT_EQ(live.size(), 2);
    EXPECT_EQ(live[0].message, QStringLiteral("Line 1: Pump tripped [ACK]"));
    EXPECT_EQ(live[1].id, QStringLiteral("Door"));

    // With false, Idle is listed too, the definitions come before the element's own row, and the
    // acknowledged mark is not added.
    const QVector<HmiAlarmDef> all = hmiCollectAlarmRows(view, &defs, &values, &acked, false);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].message, QStringLiteral("Line 1: Pump tripped"));
    EXPECT_EQ(all[1].id, QStringLiteral("Idle"));
}

TEST(PaintCtx, TrendPensNavItemsAndRecipes)
{
    QVector<HmiTrendDef> trends(2);
    trends[0].id = QStringLiteral("T1");
    trends[0].min = -10;
    trends[0].max = 10;
    trends[0].pens = {{QStringLiteral("Flow"), QStringLiteral("#FF0000")}};
    trends[1].id = QStringLiteral("Empty");
    trends[1].min = 3;
    double lo = 0, hi = 0;
    // The id is matched in any case, and the definition supplies both the pens and the range.
    QVector<Hmi::NameValue> pens =
        hmiResolveTrendPens(element({{"trendId", "t1"}}), &trends, &lo, &hi);
    ASSERT_EQ(pens.size(), 1);
    EXPECT_EQ(pens[0].name, QStringLiteral("Flow"));
    EXPECT_EQ(lo, -10);
    EXPECT_EQ(hi, 10);
    // A definition without pens is passed over entirely: the default pen "PV" is used and its min
    // of 3 is ignored. The range then comes from the element, 0 by default and 50 from its max,
    // and overwrites the -10 and 10 left by the call before.
    pens = hmiResolveTrendPens(element({{"trendId", "Empty"}, {"max", 50}}), &trends, &lo, &hi);
    ASSERT_EQ(pens.size(), 1);
    EXPECT_EQ(pens[0].name, QStringLiteral("PV"));
    EXPECT_EQ(pens[0].value, QStringLiteral("#22C55E"));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 50);

    HmiNav nav;
    // An item whose first field is empty shows its second one, "Main", as its name.
    nav.items = {{QString(), QStringLiteral("Main")}, {QStringLiteral("Tanks"), QStringLiteral("T")}};
    // An empty "items" prop falls back to the shared navigation; a filled one replaces it instead
    // of adding to it, so "A=S1" gives one item, not three.
    const QVector<Hmi::NameValue> items = hmiResolveNavItems(element({{"items", ""}}), &nav);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].name, QStringLiteral("Main"));
    EXPECT_EQ(items[1].name, QStringLiteral("Tanks"));
    EXPECT_EQ(items[1].value, QStringLiteral("T"));
    EXPECT_EQ(hmiResolveNavItems(element({{"items", "A=S1"}}), &nav).size(), 1);
    EXPECT_TRUE(hmiResolveNavItems(element({}), nullptr).isEmpty());

    QVector<HmiRecipe> recipes(2);
    recipes[0].id = QStringLiteral("first");
    recipes[1].id = QStringLiteral("Second");
    // The result points into the caller's list, so it holds only as long as that list is not
    // changed. An unknown or empty id gives the first recipe; null comes back just for an empty or
    // missing list.
    EXPECT_EQ(hmiFindRecipe(&recipes, QStringLiteral("SECOND")), &recipes[1]);
    EXPECT_EQ(hmiFindRecipe(&recipes, QStringLiteral("nothing")), &recipes[0]);
    EXPECT_EQ(hmiFindRecipe(&recipes, QString()), &recipes[0]);
    const QVector<HmiRecipe> none;
    EXPECT_EQ(hmiFindRecipe(&none, QStringLiteral("x")), nullptr);
    EXPECT_EQ(hmiFindRecipe(nullptr, QStringLiteral("x")), nullptr);
}

TEST(PaintCtx, LocaleText)
{
    HmiLocales locales;
    locales.defaultLang = QStringLiteral("en");
    locales.strings.insert(QStringLiteral("k"), {{"en", "Hello"}, {"zh", "你好"}});
    HmiPaintCtx ctx;
    // The text is looked up in stages: without a table the fallback is returned, with one the
    // default language is used, and a preview language overrides that. An empty key gives the
    // fallback even when a table is set.
    EXPECT_EQ(ctx.localeText(QStringLiteral("k"), QStringLiteral("fb")), QStringLiteral("fb"));
    ctx.locales = &locales;
    EXPECT_EQ(ctx.localeText(QStringLiteral("k"), QStringLiteral("fb")), QStringLiteral("Hello"));
    const QString zh = QStringLiteral("zh");
    ctx.previewLang = &zh;
    EXPECT_EQ(ctx.localeText(QStringLiteral("k"), QStringLiteral("fb")), QStringLiteral("你好"));
    EXPECT_EQ(ctx.localeText(QString(), QStringLiteral("fb")), QStringLiteral("fb"));
}
