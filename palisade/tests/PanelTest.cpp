/*
 * Checks how definitions in a pack turn into trend series and into the maps that panels are drawn
 * from. The TrendSampling tests build a PackIndex in memory, configure a TrendSampler with it and
 * call tick with invented times, so the sampling steps do not hang on a real clock. The DataPanels
 * test writes a pack to disk, loads an Engine from it and reads elementView for elements made on
 * the spot. It works on one engine from start to end, so alarms raised early still shape the views
 * asked for later.
 */
#include "PaliTestSupport.h"

#include <palisade/engine/Engine.h>
#include <palisade/history/HistoryStore.h>
#include <palisade/history/TrendSampler.h>
#include <palisade/shell/PackIndex.h>
#include <palisade/tagbus/TagBus.h>

#include <gtest/gtest.h>

using Hmi::Engine;
using Hmi::TrendSampler;

namespace {

QString builtinRes()
{
    return QStringLiteral(QUORVANTIS_SOURCE_DIR "/hmi-schema/res");
}

// The element exists in memory only: elementView is given it directly, so the loaded pack need not
// contain it.
Hmi::Element element(const char *type, const QVariantMap &props, const char *id = "e1")
{
    Hmi::Element e;
    e.id = QLatin1String(id);
    e.type = QLatin1String(type);
    e.props = props;
    return e;
}

// A row without the key adds an empty string, so the list keeps one entry per row.
QStringList names(const QVariantList &rows, const char *key)
{
    QStringList list;
    for (const QVariant &row : rows)
        list.append(row.toMap().value(QLatin1String(key)).toString());
    return list;
}

} // namespace

TEST(TrendSampling, SeriesBuffersAndPens)
{
    // Blank parts vanish and a label after the equals sign is cut off, but "=x" has no tag before
    // the sign and stays whole.
    EXPECT_EQ(Hmi::splitPens(QStringLiteral("t1, t2=Flow, , =x")), QStringList({"t1", "t2", "=x"}));

    Hmi::PackIndex pack;
    Hmi::TrendDef empty;
    // A trend that is defined but has no pens. It yields no series, and the element naming it does
    // not lend it its pen "c".
    empty.id = QStringLiteral("none");
    empty.persist = true;
    pack.trends = {empty};
    Hmi::ScreenDef screen;
    screen.screenId = QStringLiteral("s");
    screen.elements = {element("Trend", {{"pens", "a, b=Label"}}, "tr"),
                       element("Trend", {{"trendId", "none"}, {"pens", "c"}}, "named"),
                       element("Trend", {{"trendId", "undefined"}, {"pens", "d"}, {"capacity", 3}}, "u")};
    pack.screens.insert(screen.screenId, screen);
    pack.screenEntries = {{QStringLiteral("s"), QStringLiteral("s.json"), 0}};
    TrendSampler sampler;
    sampler.configure(&pack);
    QStringList series;
    for (const Hmi::TrendSeries &s : sampler.series)
        series.append(s.name + QLatin1Char(':') + s.tagIds.join(QLatin1Char('+')) + (s.persist ? "!" : ""));
    // Without a trendId the series is named after the element, "el_" plus "tr". A trendId the pack
    // does not define still gives a series, under that name and with the element's pens. No "!"
    // appears, as neither is persisted.
    EXPECT_EQ(series, QStringList({"el_tr:a+b", "undefined:d"}));

    Hmi::TagBus bus;
    bus.set(QStringLiteral("a"), QStringLiteral("12.5"));
    bus.set(QStringLiteral("b"), QStringLiteral("on"));
    bus.set(QStringLiteral("d"), 1);
    // Five old samples against a capacity of 3: the tick appends 1 and drops from the front, which
    // leaves 4, 5, 1.
    sampler.buffers[QStringLiteral("d")].samples = {1, 2, 3, 4, 5};
    sampler.tick(&bus, 1000);
    EXPECT_EQ(sampler.samples(QStringLiteral("a")), QVariantList{12.5});
    // The text "12.5" is sampled as a number, while "on" is no number and counts as 0.
    EXPECT_EQ(sampler.samples(QStringLiteral("b")), QVariantList{0.0});
    EXPECT_EQ(sampler.samples(QStringLiteral("d")), QVariantList({4.0, 5.0, 1.0}));
}

TEST(TrendSampling, PersistedTrendsOnTheTick)
{
    LogSandbox box;
    for (bool sqliteMode : {true, false}) {
        SCOPED_TRACE(sqliteMode ? "sqlite" : "files");
        // The switch is static and thus shared by all stores, so it is set just before open and
        // cleared right after it. Both kinds of store must then pass the same checks.
        Hmi::HistoryStore::setSqliteDisabledForTests(!sqliteMode);
        Hmi::HistoryStore store;
        ASSERT_TRUE(store.open(box.path(sqliteMode ? QStringLiteral("db") : QStringLiteral("files"))));
        Hmi::HistoryStore::setSqliteDisabledForTests(false);
        Hmi::PackIndex pack;
        Hmi::TrendDef trend;
        trend.id = QStringLiteral("flow");
        trend.intervalMs = 500;
        trend.persist = true;
        trend.historyCapacity = 2;
        trend.pens = {Hmi::TrendPen{QStringLiteral("f"), QStringLiteral("#ff0000")}};
        pack.trends = {trend};
        TrendSampler sampler;
        sampler.configure(&pack);
        sampler.store = &store;
        Hmi::TagBus bus;
        QVector<qint64> samples;
        QVector<qint64> stores;
        const qint64 t0 = 100000;
        // Thirteen ticks, 200 ms apart. With an interval of 500 ms a sample falls on the first
        // tick at least 500 ms after the last: at 400 it is too early, at 600 it is taken.
        for (qint64 t = t0; t <= t0 + 2400; t += 200) {
            bus.set(QStringLiteral("f"), double(t - t0));
            // A longer buffer is the sign of a new sample. That works while the buffer is below
            // its capacity, as a full one would keep its length.
            const int before = sampler.buffers.value(QStringLiteral("f")).samples.size();
            const qint64 persisted = sampler.series.first().lastPersistMs;
            sampler.tick(&bus, t);
            if (sampler.buffers.value(QStringLiteral("f")).samples.size() > before)
                samples.append(t - t0);
            if (sampler.series.first().lastPersistMs != persisted)
                stores.append(t - t0);
        }
        EXPECT_EQ(samples, QVector<qint64>({0, 600, 1200, 1800, 2400}));
        // Storing follows its own spacing of 1000 ms and not the sampling: at 1000 and 2000 no
        // sample is taken.
        EXPECT_EQ(stores, QVector<qint64>({0, 1000, 2000}));
        // Each store is followed by a prune to the trend's capacity.
        const QVector<Hmi::TrendSample> kept = store.trendSamples(QStringLiteral("flow"), 0, 0);
        ASSERT_EQ(kept.size(), 2);
        // Of the stores at 0, 1000 and 2000 a historyCapacity of 2 leaves the last two. The tag
        // holds the time since t0, hence the value 2000.
        EXPECT_EQ(kept.at(0).tsMs, t0 + 1000);
        EXPECT_EQ(kept.at(1).value, 2000.0);
        EXPECT_EQ(sampler.penColor(QStringLiteral("f")), QStringLiteral("#ff0000"));
    }
}

TEST(DataPanels, ViewStateOfEachFamily)
{
    LogSandbox box;
    const QString pack = box.path(QStringLiteral("pack"));
    writePack(pack, {QStringLiteral("main")},
              {QStringLiteral(R"(tags.json={"tags":[{"id":"HMI_A1","type":"BOOL","kind":"internal"},)"
                              R"({"id":"HMI_A2","type":"BOOL","kind":"internal"},{"id":"HMI_A3","type":"BOOL","kind":"internal"},)"
                              R"({"id":"HMI_Tag1","type":"INT","kind":"internal"},{"id":"HMI_M1","type":"STRING","kind":"internal"}]})"),
               QStringLiteral(R"(alarms.json={"alarms":[{"id":"a1","var":"HMI_A1","severity":"ALARM","ackRequired":false},)"
                              R"({"id":"a2","var":"HMI_A2","severity":"Warning"},{"id":"a3","var":"HMI_A3","severity":"info"}]})")});
    Engine engine;
    engine.applyConfig(Hmi::RuntimeConfig());
    ASSERT_TRUE(engine.load(pack, builtinRes()));
    ASSERT_TRUE(engine.startProviders());
    engine.setCurrentChannel(QStringLiteral("local"));
    for (const char *tag : {"HMI_A1", "HMI_A2", "HMI_A3"})
        ASSERT_TRUE(engine.validatedWrite(QLatin1String(tag), true));

    // The filter is trimmed, ignores case and skips the blank part, so "ALARM" and "Warning" match
    // while a3 with "info" stays out.
    QVariantMap v = engine.elementView(element("AlarmTable", {{"severityFilter", " Alarm , , warning "}}));
    EXPECT_EQ(names(v.value(QStringLiteral("alarmRows")).toList(), "id"), QStringList({"a1", "a2"}));
    EXPECT_TRUE(v.value(QStringLiteral("hasAlarms")).toBool());
    ASSERT_TRUE(engine.validatedWrite(QStringLiteral("HMI_A1"), false));
    v = engine.elementView(element("AlarmTable", {{"view", "History"}}));
    const QVariantList history = v.value(QStringLiteral("alarmRows")).toList();
    // a1 was declared without acknowledgement, so once its tag falls back there is one history
    // row, and it cannot be acknowledged.
    ASSERT_EQ(history.size(), 1);
    EXPECT_FALSE(history.first().toMap().value(QStringLiteral("ackable")).toBool());
    // HMI_A2 and HMI_A3 are still true here; the idle text appears because no severity is called
    // "none".
    v = engine.elementView(element("AlarmBanner", {{"severityFilter", "none"}}));
    EXPECT_EQ(v.value(QStringLiteral("alarmText")).toString(), QStringLiteral("No active alarms"));

    v = engine.elementView(element("MenuBar", {{"items", "Home=main, ,Setup"}}));
    // The blank entry is dropped, and "Setup", which names no target, gets its own text as the
    // target.
    EXPECT_EQ(v.value(QStringLiteral("items")).toString(), QStringLiteral("Home=main,Setup=Setup"));

    engine.tagBus().set(QStringLiteral("HMI_M1"), QStringLiteral("on, off"));
    v = engine.elementView(element("Table", {{"mode", "tags"}, {"tags", "HMI_M1=Motor, 1;t2"}}));
    const QVariantList rows = v.value(QStringLiteral("rowList")).toList();
    // Comma and semicolon both separate tags, so the text gives three rows: HMI_M1 under its
    // label, then "1" and "t2" under their own ids.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0).toStringList(), QStringList({"Motor", "on, off"}));
    EXPECT_EQ(rows.at(1).toStringList().first(), QStringLiteral("1"));
    EXPECT_EQ(rows.at(2).toStringList().first(), QStringLiteral("t2"));
    // In the flat text, commas and semicolons separate cells and rows, so the comma inside the
    // value becomes a space: "on, off" turns into "on  off" with two spaces. rowList above keeps
    // it.
    EXPECT_TRUE(v.value(QStringLiteral("rows")).toString().startsWith(QStringLiteral("Motor,on  off;")));

    for (int i = 0; i < 20; ++i)
        engine.audit(QStringLiteral("note"), QString::number(i), QString());
    v = engine.elementView(element("AuditLog", {{"limit", 10}}));
    EXPECT_EQ(v.value(QStringLiteral("auditRows")).toList().size(), 10);
    // Newest first: of the notes 0 to 19, the ten rows start with 19.
    EXPECT_EQ(v.value(QStringLiteral("auditRows")).toList().first().toMap().value(QStringLiteral("target")).toString(),
              QStringLiteral("19"));

    engine.tagBus().set(QStringLiteral("HMI_Tag1"), 3);
    v = engine.elementView(element("Chart", {{"series", "a=5, b=-2, c=HMI_Tag1"}, {"chartType", "Donut"}}));
    QStringList values;
    for (const QVariant &item : v.value(QStringLiteral("chartItems")).toList())
        values.append(QString::number(item.toMap().value(QStringLiteral("value")).toDouble()));
    EXPECT_EQ(values, QStringList({"5", "-2", "3"}));
    // The plain sum of 5, -2 and 3 would be 6; the negative item keeps its value in the list but
    // adds nothing here, so 5 + 3 = 8.
    EXPECT_DOUBLE_EQ(v.value(QStringLiteral("chartSum")).toDouble(), 8.0);
    EXPECT_EQ(v.value(QStringLiteral("chartType")).toString(), QStringLiteral("pie"));

    v = engine.elementView(element("ReportPanel", {}));
    EXPECT_EQ(names(v.value(QStringLiteral("reports")).toList(), "id"), QStringList({"alarms", "audit"}));
    EXPECT_EQ(v.value(QStringLiteral("title")).toString(), QStringLiteral("Reports"));
    v = engine.elementView(element("LoginPanel", {}));
    EXPECT_FALSE(v.value(QStringLiteral("loggedIn")).toBool());
    engine.stopProviders();
}
