/*
 * Checks how text typed into a bind field becomes tags and connection maps, and how these are
 * refreshed and removed again. The first test carries one tag list and one connection list through
 * the whole chain, and its order matters because later calls read what earlier ones left in both
 * lists. The other tests feed one or two functions each with tables of odd input. Projects are
 * built in memory through hmiTestContent; the functions that change tags work on a list passed by
 * pointer, so the store sees a change only after the test copies the list into it.
 */
#include <tavrel/model/HmiBindingResolve.h>
#include <tavrel/tests/HmiProjectStoreTestAccess.h>
#include <tavrel/model/HmiPlcVarTags.h>
#include <tavrel/model/HmiWidgetLimits.h>
#include <tavrel/store/HmiProjectStore.h>

#include "TestJson.h"
#include "TestSchemas.h"

#include <gtest/gtest.h>

namespace {

// What the IDE's frame builds from the PLC's variable table (system
// variables SM and SD are never offered).
HmiPlcVarSnapshot var(const char *name, const char *type, const char *address, const char *comment = "")
{
    HmiPlcVarSnapshot s;
    s.name = QString::fromUtf8(name);
    s.type = QString::fromLatin1(type);
    s.address = QString::fromLatin1(address);
    s.comment = QString::fromUtf8(comment);
    return s;
}

// The smallest element that makes a variable count as referenced: an id and one binding. Tests
// that need props, actions or a quality variable add them to the returned element.
HmiElement elementBinding(const char *id, const char *prop, const char *var)
{
    HmiElement e;
    e.id = QString::fromLatin1(id);
    HmiBinding b;
    b.prop = QString::fromLatin1(prop);
    b.var = QString::fromLatin1(var);
    e.bindings.append(b);
    return e;
}

// Joins each map to a tag@address text in stored order, so one list comparison covers tags,
// addresses, order and count.
QStringList mapTags(const HmiConnection &c)
{
    QStringList out;
    for (const HmiConnectionMap &m : c.maps)
        out << m.tag + QLatin1Char('@') + m.address;
    return out;
}

QStringList ids(const QVector<HmiTag> &tags)
{
    QStringList out;
    for (const HmiTag &t : tags)
        out << t.id;
    return out;
}

} // namespace

// The IDE's frame chains these calls when an engineer types into a bind field,
// previews and saves; the test stands in for it.
TEST(PlcVarTags, BindingRoad)
{
    const HmiAddressSchema schema = testDeviceSchema();
    // Names are enough to decide on an input; type and address come later, from the snapshots.
    const QStringList plcVars = {QStringLiteral("Motor")};
    QVector<HmiTag> tags;
    QVector<HmiConnection> connections;
    // Stands for a tag made by the user: its origin stays empty and no element names it, yet it
    // has to survive the clean-up at the end.
    HmiTag user;
    user.id = QStringLiteral("Recipe_No");
    user.type = QStringLiteral("INT");
    user.kind = QStringLiteral("internal");

    // Decided while both lists are still empty. The decision only carries the address and type;
    // the two calls that follow make the connection and the tag.
    HmiBindDecision d = hmiDecideBindInput(QStringLiteral("D100.3"), plcVars, tags, QStringLiteral("PLC_0"), schema,
                                           QStringLiteral("bool"));
    EXPECT_EQ(d.kind, 2u);
    EXPECT_EQ(d.address, "D100.3");
    // Comes before the upsert, which needs the connection's id. In an empty list a new connection
    // is made with the PLC's name as its id, and the name is kept in driverOptions too.
    const QString connectionId = hmiEnsurePlcConnection(&connections, QStringLiteral("PLC_0"), QStringLiteral("local"));
    ASSERT_EQ(connections.size(), 1);
    EXPECT_EQ(connectionId, "PLC_0");
    EXPECT_EQ(connections.at(0).driver, "local");
    EXPECT_EQ(connections.at(0).link, "inproc");
    EXPECT_EQ(connections.at(0).driverOptions.value("plcName").toString(), "PLC_0");
    HmiUpsertResult up = hmiUpsertAddressTag(&tags, connectionId, d.address, d.type, schema, 0);
    EXPECT_EQ(up.kind, 1u);
    ASSERT_EQ(tags.size(), 1);
    // The dot of the address becomes an underscore in the id, D100.3 to D100_3, while the address
    // keeps its dot. Elements bind to the id, so the screen below names D100_3.
    EXPECT_EQ(tags.at(0).id, "D100_3");
    EXPECT_EQ(tags.at(0).origin, "addr");

    // A bit was accepted for a bool property above; for a numeric one it is refused with kind 5
    // and a message, and no upsert follows.
    d = hmiDecideBindInput(QStringLiteral("D100.4"), plcVars, tags, connectionId, schema, QStringLiteral("numeric"));
    EXPECT_EQ(d.kind, 5u);
    EXPECT_EQ(d.message, "Address D100.4 is a bit point and cannot be bound to a numeric value");
    d = hmiDecideBindInput(QStringLiteral("D100"), plcVars, tags, connectionId, schema, QStringLiteral("numeric"));
    EXPECT_EQ(d.kind, 3u);
    EXPECT_EQ(d.type, "INT");
    // The existing tag for bit D100.3 does not stand in for the whole word, so D100 gets a tag of
    // its own and the result is kind 1 again.
    up = hmiUpsertAddressTag(&tags, connectionId, d.address, QStringLiteral("INT"), schema, 0);
    EXPECT_EQ(up.kind, 1u);
    EXPECT_EQ(up.tagId, "D100");
    EXPECT_EQ(tags.last().origin, "addr");

    // Variable names match without regard to case and the decision returns the PLC's spelling,
    // motor giving Motor. No tag exists for it yet; materializing creates it.
    d = hmiDecideBindInput(QStringLiteral("motor"), plcVars, tags, connectionId, schema, QStringLiteral("numeric"));
    EXPECT_EQ(d.kind, 1u);
    EXPECT_EQ(d.name, "Motor");
    tags.append(user);

    HmiProjectStore store;
    HmiDocument screen = HmiDocument::makeEmpty(QStringLiteral("main"), 800, 480);
    // Motor is bound although no such tag exists. That reference is what makes the materialize
    // call below create one.
    screen.elements = {elementBinding("lamp", "on", "D100_3"), elementBinding("speed", "value", "D100"),
                       elementBinding("motor", "value", "Motor")};
    hmiTestContent(store).documents.insert(screen.screenId, screen);
    hmiTestContent(store).tags = tags;

    const QVector<HmiPlcVarSnapshot> snapshots = {var("Motor", "INT", "D200", "motor speed")};
    // The referenced D100_3 and D100 have no snapshot but are address tags, so they raise no
    // error; only Motor is created. The 0 after the schema means no limit on the number of tags.
    HmiMaterializeReport report = hmiMaterializePlcVarTags(
        &tags, &connections, hmiCollectReferencedVarNames(store), snapshots, QStringLiteral("PLC_0"), schema, 0,
        QStringLiteral("local"));
    EXPECT_TRUE(report.ok) << qPrintable(report.message);
    EXPECT_EQ(report.created, 1);
    EXPECT_EQ(report.updated, 0);
    const HmiTag *motor = hmiFindTag(tags, QStringLiteral("Motor"));
    ASSERT_NE(motor, nullptr);
    // Type, address and comment come from the snapshot, the connection id from the PLC's name.
    // plcVarName ties the tag to its variable for later refreshes.
    EXPECT_EQ(QStringList({motor->origin, motor->kind, motor->type, motor->address, motor->comment,
                           motor->connectionId, motor->plcVarName}),
              QStringList({"plc", "plc", "INT", "D200", "motor speed", "PLC_0", "Motor"}));
    // The same input again counts neither a creation nor an update, so repeating the call at each
    // save is harmless to the counts.
    report = hmiMaterializePlcVarTags(&tags, &connections, hmiCollectReferencedVarNames(store), snapshots,
                                      QStringLiteral("PLC_0"), schema, 0, QStringLiteral("local"));
    EXPECT_TRUE(report.ok);
    EXPECT_EQ(report.created + report.updated, 0);

    // Index 1 is the speed element, the only one that names D100, so exactly one automatic tag
    // loses its last reference.
    hmiTestContent(store).documents[QStringLiteral("main")].elements.removeAt(1);
    // Names are collected from the store's tags as well, since a tag's quality variable is a
    // reference, so the store gets the current list first.
    hmiTestContent(store).tags = tags;
    EXPECT_EQ(hmiRemoveUnreferencedAutoTags(&tags, hmiCollectReferencedVarNames(store)), 1);
    EXPECT_EQ(ids(tags), QStringList({"D100_3", "Recipe_No", "Motor"}));
    // The clean-up gets only the tag list, so the maps have to be rebuilt afterwards. Recipe_No
    // has no address and no connection and therefore gets no map.
    hmiRebuildConnectionMapsFromTags(tags, &connections);
    EXPECT_EQ(mapTags(connections.at(0)), QStringList({"D100_3@D100.3", "Motor@D200"}));
}

TEST(PlcVarTags, MaterializeTable)
{
    const HmiAddressSchema schema = testDeviceSchema();
    const auto plcTag = [](const char *id, const char *type, const char *address, const char *comment,
                           const char *plcVarName) {
        HmiTag t;
        t.id = QString::fromLatin1(id);
        t.type = QString::fromLatin1(type);
        t.address = QString::fromLatin1(address);
        t.comment = QString::fromLatin1(comment);
        t.connectionId = QStringLiteral("PLC_0");
        t.origin = QStringLiteral("plc");
        t.plcVarName = QString::fromLatin1(plcVarName);
        return t;
    };

    {
        SCOPED_TRACE("no tag list");
        // Without a tag list the call does nothing and still reports ok. The driver stays implicit
        // although local is passed, and the map x, which no tag backs, is not cleared.
        QVector<HmiConnection> connections(1);
        connections[0].id = QStringLiteral("PLC_0");
        connections[0].maps = {HmiConnectionMap{QStringLiteral("x"), QStringLiteral("D1")}};
        const HmiMaterializeReport r = hmiMaterializePlcVarTags(nullptr, &connections, {QStringLiteral("Motor")},
                                                                {var("Motor", "INT", "D1")}, QString(), schema, 0,
                                                                QStringLiteral("local"));
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.created + r.updated, 0);
        EXPECT_EQ(connections.size(), 1);
        EXPECT_EQ(connections.at(0).driver, "implicit");
        EXPECT_EQ(connections.at(0).maps.size(), 1);
    }
    {
        SCOPED_TRACE("refreshes, user tags, gone variables, bad snapshots");
        // Each tag is one case. Motor differs from its snapshot in comment and letter case, Level
        // in case and a leading zero (D300 against d0300), Gone has no snapshot, and Pump gets an
        // address that its type does not allow.
        QVector<HmiTag> tags = {plcTag("Motor", "int", "d200", "old", "Motor"),
                                plcTag("Level", "INT", "D300", "", "Level"),
                                plcTag("Gone", "INT", "D400", "", " Main.Gone "),
                                plcTag("Pump", "INT", "D500", "", "Pump")};
        // Shares its name with the PLC variable Valve but has another type, so a refresh that went
        // by name alone would overwrite it.
        HmiTag user;
        user.id = QStringLiteral("Valve");
        user.type = QStringLiteral("STRING");
        tags.append(user);
        const QJsonArray userBefore = hmiTagsToJson({tags.last()});
        const QVector<HmiPlcVarSnapshot> snapshots = {
            var("Motor", "INT", "D200", "new"), var("Level", "int", "d0300"),  var("Valve", "INT", "D600"),
            var("Fan", "", "D700"),             var("Bad-Name", "INT", "D800"), var("Nowhere", "INT", "Q1"),
            var("Pump", "INT", "M5")};
        // The name gone finds the tag whose plcVarName is " Main.Gone ": spaces, the part before
        // the dot and case do not matter. Literal is neither a tag nor a variable and is passed
        // over without a message.
        const QStringList names = {"Motor", "Level", "Valve", "Fan", "Bad-Name", "Nowhere", "gone", "Literal",
                                   "Pump"};
        QVector<HmiConnection> connections;
        const HmiMaterializeReport r = hmiMaterializePlcVarTags(&tags, &connections, names, snapshots,
                                                                QStringLiteral("PLC_0"), schema, 0, QString());
        // Errors are gathered and do not stop the run: Motor is refreshed although four other
        // variables fail and one is gone.
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.created, 0);
        EXPECT_EQ(r.updated, 1) << "the comment changed; case alone in type or address does not count";
        EXPECT_EQ(tags.at(0).comment, "new");
        // The order is checked too. Failures follow the snapshots, and deleted variables come
        // after them, so Gone is last although gone stands before Pump in the names.
        EXPECT_EQ(r.message, QStringList({
                                 "PLC variable Fan is not a bindable scalar",
                                 "PLC variable name Bad-Name cannot be used as an HMI tag id",
                                 "PLC variable Nowhere has no usable register address",
                                 "PLC variable Pump has an invalid address: area M is not valid for type INT",
                                 "PLC variable Main.Gone was deleted or renamed; the binding is invalid",
                             }).join('\n'));
        EXPECT_EQ(hmiTagsToJson({tags.at(4)}), userBefore) << "a user's tag is never changed";
        EXPECT_EQ(tags.at(3).address, "D500") << "a failing refresh changes nothing";
        EXPECT_EQ(tags.size(), 5);
        ASSERT_EQ(connections.size(), 1);
        EXPECT_EQ(connections.at(0).driver, "implicit");
        // The maps are rebuilt even when the report is not ok, and Gone and Pump keep the
        // addresses they had. Valve has no connection and is left out.
        EXPECT_EQ(mapTags(connections.at(0)),
                  QStringList({"Motor@D200", "Level@D300", "Gone@D400", "Pump@D500"}));
    }
    {
        SCOPED_TRACE("limit");
        QVector<HmiTag> tags = {plcTag("A", "INT", "D1", "", "A"), plcTag("B", "INT", "D2", "", "B"),
                                plcTag("C", "INT", "D3", "", "C")};
        // Three tags already fill the limit of 3, so neither X nor Y is created and the limit is
        // reported once, not per variable. The check for deleted variables still runs and names A;
        // B and C have no snapshot either, but nothing references them. A null connection list is
        // accepted.
        const HmiMaterializeReport r = hmiMaterializePlcVarTags(
            &tags, nullptr, {"X", "Y", "A"}, {var("X", "INT", "D10"), var("Y", "INT", "D11")},
            QStringLiteral("PLC_0"), schema, 3, QString());
        EXPECT_EQ(r.message, "Variable count has reached the limit 3\n"
                             "PLC variable A was deleted or renamed; the binding is invalid");
        EXPECT_EQ(tags.size(), 3);
    }
}

TEST(PlcVarTags, ReferencedNamesAndCleanUp)
{
    HmiProjectStore store;
    HmiDocument screen = HmiDocument::makeEmpty(QStringLiteral("main"), 800, 480);
    // The same variable comes as " motor ", as MOTOR in e2 and again in an alarm. One entry is
    // expected, trimmed and in the spelling met first.
    HmiElement e = elementBinding("e1", "value", " motor ");
    e.bindings[0].quality = QStringLiteral("MotorOk");
    HmiAction a;
    a.cmd = QStringLiteral("set");
    a.var = QStringLiteral("Start");
    e.actions.append(a);
    // Of a driver entry only var is a reference; node and map are not collected.
    e.props.insert(QStringLiteral("drivers"), jsonValue(R"([{"node":"fan","var":"FanSpeed","map":"rotate"}])"));
    // Entries are parted by semicolon or comma and the name is what stands before the equals sign.
    // With nothing before it, the whole entry is kept, so " =x" gives =x.
    e.props.insert(QStringLiteral("pens"), QStringLiteral("A=red;B=blue, =x"));
    e.props.insert(QStringLiteral("tags"), QStringLiteral("Speed=#ff0000; Level"));
    screen.elements = {e, elementBinding("e2", "value", "MOTOR")};
    hmiTestContent(store).documents.insert(screen.screenId, screen);
    HmiAlarmDef alarm;
    alarm.var = QStringLiteral("MOTOR");
    HmiAlarmDef alarm2;
    alarm2.var = QStringLiteral("Alarm1");
    hmiTestContent(store).alarms = {alarm, alarm2};
    HmiRecipe recipe;
    recipe.params = {HmiRecipeParam{QStringLiteral("Setpoint"), QStringLiteral("5")}};
    hmiTestContent(store).recipes = {recipe};
    HmiTrendDef trend;
    trend.pens = {HmiTrendPen{QStringLiteral("Temp"), QString()}};
    hmiTestContent(store).trends = {trend};
    Hmi::TaskDef task;
    // The name temp repeats the trend pen Temp in another case and must not appear a second time.
    task.tags = QStringList{QStringLiteral("Trigger"), QStringLiteral("temp")};
    hmiTestContent(store).tasks = {task};
    // A tag's own id is no reference, so Q is missing from the result while its quality variable
    // Health is there.
    HmiTag withQuality;
    withQuality.id = QStringLiteral("Q");
    withQuality.qualityVar = QStringLiteral("Health");
    hmiTestContent(store).tags = {withQuality};

    // Names stand in the order of first appearance: screens, alarms, recipes, trends, tasks, then
    // tags.
    EXPECT_EQ(hmiCollectReferencedVarNames(store),
              QStringList({"motor", "MotorOk", "Start", "FanSpeed", "A", "B", "=x", "Speed", "Level", "Alarm1",
                           "Setpoint", "Temp", "Trigger", "Health"}));

    const auto make = [](const char *id, const char *origin, const char *plcVarName) {
        HmiTag t;
        t.id = QString::fromLatin1(id);
        t.origin = QString::fromLatin1(origin);
        t.plcVarName = QString::fromLatin1(plcVarName);
        return t;
    };
    // Origins addr and plc mark automatic tags, in any letter case. Manual names a PLC variable
    // but has the origin user, so it stays without a reference.
    QVector<HmiTag> tags = {make("User1", "", ""),           make("D100", "addr", ""),
                            make("D101", "ADDR", ""),        make("Main_Speed", "plc", " main.speed "),
                            make("Old", "plc", "Main.Old"),  make("Manual", "user", "Main.Old")};
    // D101 and Old go. " d100 " matches an id after trimming and without regard to case, and
    // Main.Speed matches Main_Speed through its plcVarName, not its id.
    EXPECT_EQ(hmiRemoveUnreferencedAutoTags(&tags, {QStringLiteral(" d100 "), QStringLiteral("Main.Speed")}), 2);
    EXPECT_EQ(ids(tags), QStringList({"User1", "D100", "Main_Speed", "Manual"}));
    EXPECT_EQ(hmiRemoveUnreferencedAutoTags(&tags, {QStringLiteral("D100"), QStringLiteral("main.speed")}), 0);
    EXPECT_EQ(hmiRemoveUnreferencedAutoTags(nullptr, {}), 0);
}

// The range of each tag is what its widgets with an explicit minimum below
// their maximum allow together; automatic tags take it, the user's keep theirs.
TEST(PlcVarTags, AutomaticTagsTakeTheRangeOfTheirWidgets)
{
    auto widget = [](const char *id, const char *var, const QJsonObject &props) {
        HmiElement e = elementBinding(id, "value", var);
        e.props = props;
        return e;
    };
    HmiProjectStore store;
    HmiDocument home = HmiDocument::makeEmpty("Home", 800, 480);
    // Level and level are one tag, so 0 to 1000 and -50 to 20 join to -50 to 1000. Speed gets no
    // range: n3 lacks a minimum and the limits of n4 are equal.
    home.elements = {widget("n1", "Level", {{"min", 0}, {"max", 1000}}),
                     widget("n2", "level", {{"min", -50}, {"max", 20}}),
                     widget("n3", "Speed", {{"max", 500}}),
                     widget("n4", "Speed", {{"min", 10}, {"max", 10}}),
                     widget("n5", "Flow", {{"min", 0}, {"max", 250}}),
                     widget("n6", "Mine", {{"min", 0}, {"max", 999}})};
    hmiTestContent(store).documents.insert("Home", home);
    const QVector<HmiWidgetRange> ranges = hmiWidgetRanges(store);
    // Level, Flow and Mine. Whose tag it is plays no part here; the user's tags are left out only
    // when the ranges are applied.
    ASSERT_EQ(ranges.size(), 3);
    EXPECT_EQ(ranges[0].tagId, "Level");
    EXPECT_EQ(ranges[0].min, -50.0);
    EXPECT_EQ(ranges[0].max, 1000.0);
    // Names the first widget that counted for the tag, even though the minimum came from n2.
    EXPECT_EQ(ranges[0].elementId, "n1");

    auto tag = [](const char *id, const char *origin) {
        HmiTag t;
        t.id = QString::fromLatin1(id);
        t.origin = QString::fromLatin1(origin);
        return t;
    };
    QVector<HmiTag> tags = {tag("LEVEL", "plc"), tag("Speed", "plc"), tag("Flow", "addr"), tag("Mine", "")};
    // LEVEL and Flow change. Speed has no range to follow and Mine has no automatic origin, so
    // both keep the 0 to 100 a new tag starts with.
    EXPECT_EQ(hmiFollowWidgetRanges(&tags, ranges), 2);
    const struct {
        double min, max;
    } expected[] = {{-50, 1000}, {0, 100}, {0, 250}, {0, 100}};
    for (int i = 0; i < tags.size(); ++i) {
        EXPECT_EQ(tags[i].min, expected[i].min) << i;
        EXPECT_EQ(tags[i].max, expected[i].max) << i;
    }
    EXPECT_EQ(hmiFollowWidgetRanges(&tags, ranges), 0) << "a second run changes nothing";
}
