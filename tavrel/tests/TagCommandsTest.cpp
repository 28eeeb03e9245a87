// The tag dialog's commands on the document alone with no window: the uses it counts for its question, and
// the tag's edit as one step of the project's history undone and redone to the byte, refused with its
// reason and no step when it would take another tag's id.
#include <tavrel/tests/HmiProjectStoreTestAccess.h>
#include <tavrel/tests/HmiWrittenProject.h>
#include <tavrel/store/HmiProjectStore.h>
#include <tavrel/store/HmiTagCommands.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

HmiTag tagOf(const QString &id)
{
    HmiTag tag;
    tag.id = id;
    tag.type = QStringLiteral("INT");
    return tag;
}

// The tags Level and Flow; Level named by an alarm, a trend pen, a recipe value, a numeric's binding and a
// button's action on Main, and in another case by a second pen.
HmiProjectStore project()
{
    HmiProjectStore store;
    HmiDocument main = HmiDocument::makeEmpty(QStringLiteral("Main"), 800, 480);
    HmiElement numeric;
    numeric.id = QStringLiteral("num");
    numeric.type = QStringLiteral("Numeric");
    numeric.bindings.append({QStringLiteral("value"), QStringLiteral("Level"), QString(), QString()});
    HmiElement button;
    button.id = QStringLiteral("btn");
    button.type = QStringLiteral("Button");
    button.actions.append({QStringLiteral("click"), QStringLiteral("setValue"), QStringLiteral("Level"), QJsonValue(1),
                           QString(), QString()});
    main.elements = {numeric, button};
    EXPECT_TRUE(store.addScreen(main));
    HmiProjectContent &content = hmiTestContent(store);
    content.tags = {tagOf(QStringLiteral("Level")), tagOf(QStringLiteral("Flow"))};
    HmiAlarmDef alarm;
    alarm.id = QStringLiteral("high");
    alarm.var = QStringLiteral("Level");
    content.alarms = {alarm};
    HmiTrendDef trend;
    trend.id = QStringLiteral("t");
    trend.pens = {{QStringLiteral("Level"), QStringLiteral("#ff0000")}, {QStringLiteral("Flow"), QStringLiteral("#00ff00")}};
    content.trends = {trend};
    HmiRecipe recipe;
    recipe.id = QStringLiteral("r");
    recipe.params = {{QStringLiteral("Level"), QStringLiteral("3")}};
    content.recipes = {recipe};
    return store;
}

} // namespace

TEST(TagCommands, CountTheUsesOfATagInTheScreensAndTables)
{
    HmiProjectStore store = project();
    HmiTagCommands tags(store);
    EXPECT_EQ(tags.uses(QStringLiteral("Level")), 5);
    EXPECT_EQ(tags.uses(QStringLiteral("Flow")), 1);
    EXPECT_EQ(tags.uses(QStringLiteral("Gone")), 0);
    EXPECT_EQ(hmiWrittenProject(store), hmiWrittenProject(project())) << "counting writes nothing";
}

// Each edit is one step "Edit tags.json": its undo puts the table back to the byte, its redo brings the edit
// again; a new id leaves the uses naming the old one, as the dialog's No does.
TEST(TagCommands, AnEditIsOneStepUndoneAndRedoneWhole)
{
    struct Case
    {
        const char *name;
        QString oldId;
        QString newId;
    };
    for (const Case &c : {Case{"a unit", QStringLiteral("Level"), QStringLiteral("Level")},
                          Case{"a case", QStringLiteral("Level"), QStringLiteral("LEVEL")},
                          Case{"a new id", QStringLiteral("Level"), QStringLiteral("Tank")}}) {
        SCOPED_TRACE(c.name);
        HmiProjectStore store = project();
        const QByteArray before = hmiWrittenProject(store);
        HmiTag edited = tagOf(c.newId);
        edited.unit = QStringLiteral("mm");
        EXPECT_EQ(HmiTagCommands(store).edit(c.oldId, edited), QString());
        ASSERT_EQ(store.tags().size(), 2);
        EXPECT_EQ(store.tags().first().id, c.newId);
        EXPECT_EQ(store.tags().first().unit, QStringLiteral("mm"));
        EXPECT_EQ(store.alarms().first().var, QStringLiteral("Level"));
        const QByteArray after = hmiWrittenProject(store);
        ASSERT_EQ(store.undoCount(), 1);
        EXPECT_EQ(store.undoText(), QStringLiteral("Edit tags.json"));
        ASSERT_TRUE(store.undo().taken());
        EXPECT_EQ(hmiWrittenProject(store), before);
        ASSERT_TRUE(store.redo().taken());
        EXPECT_EQ(hmiWrittenProject(store), after);
    }
}

TEST(TagCommands, AnEditOntoAnotherTagsIdOrOfNoTagIsRefusedAndChangesNothing)
{
    struct Case
    {
        const char *name;
        QString oldId;
        QString newId;
        QString reason;
    };
    for (const Case &c : {Case{"another tag's id", QStringLiteral("Level"), QStringLiteral("Flow"), QStringLiteral("already exists")},
                          Case{"another tag's id in another case", QStringLiteral("Level"), QStringLiteral("FLOW"),
                               QStringLiteral("already exists")},
                          Case{"no tag", QStringLiteral("Gone"), QStringLiteral("Gone"), QStringLiteral("Gone")}}) {
        SCOPED_TRACE(c.name);
        HmiProjectStore store = project();
        const QByteArray before = hmiWrittenProject(store);
        const QString refusal = HmiTagCommands(store).edit(c.oldId, tagOf(c.newId));
        EXPECT_TRUE(refusal.contains(c.reason)) << refusal.toStdString();
        EXPECT_EQ(hmiWrittenProject(store), before);
        EXPECT_EQ(store.undoCount(), 0);
    }
}

// Every change the save would refuse for what it wrote is refused by the project's one write, with the save's
// reason, and changes nothing: the tag dialog's edit of an internal tag to an id without the prefix, a task on
// a trigger no tag's id is. A finding the project held before is not the change's: such a project still takes an
// edit of another tag.
TEST(TagCommands, WhatTheSaveWouldRefuseIsRefusedByTheWriteItself)
{
    HmiTag internal = tagOf(QStringLiteral("HMI_Speed"));
    internal.kind = QStringLiteral("internal");
    HmiTag renamed = internal;
    renamed.id = QStringLiteral("Speed");
    Hmi::TaskDef task;
    task.id = QStringLiteral("T1");
    task.event = QStringLiteral("onTagChange");
    task.source = QStringLiteral("hmi.prev();");
    task.tags = QStringList{QStringLiteral("x\u00B2")};
    struct Case
    {
        const char *name;
        std::function<QString(HmiProjectStore &)> change;
        QString reason;
    };
    const Case cases[] = {
        {"an internal tag's id without the prefix",
         [&](HmiProjectStore &store) { return HmiTagCommands(store).edit(internal.id, renamed); },
         QStringLiteral("Speed SCR-070 internal tag 'Speed' must use HMI_ prefix at 1:1")},
        {"a trigger no tag's id is",
         [&](HmiProjectStore &store) {
             return store.apply({QStringLiteral("Edit tasks.json"), [&](HmiProjectEdit &edit) { edit.tasks() = {task}; }})
                 .refusal;
         },
         QStringLiteral("task/T1/T1 SCR-090 invalid trigger tag 'x\u00B2' at 1:1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HmiProjectStore store = project();
        hmiTestContent(store).tags.append(internal);
        const QByteArray before = hmiWrittenProject(store);
        const QString refusal = c.change(store);
        EXPECT_TRUE(refusal.startsWith(QStringLiteral("Not changed: the save would refuse it: ")))
            << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(c.reason)) << refusal.toStdString();
        EXPECT_EQ(hmiWrittenProject(store), before);
        EXPECT_EQ(store.undoCount(), 0);
        EXPECT_EQ(store.saveRefusal(), QString());
    }

    HmiProjectStore held = project();
    hmiTestContent(held).tags.append(renamed);
    const QString refusedBefore = held.saveRefusal();
    ASSERT_TRUE(refusedBefore.contains(QStringLiteral("SCR-070"))) << refusedBefore.toStdString();
    HmiTag flow = tagOf(QStringLiteral("Flow"));
    flow.unit = QStringLiteral("l/s");
    EXPECT_EQ(HmiTagCommands(held).edit(flow.id, flow), QString());
    EXPECT_EQ(held.tags().at(1).unit, QStringLiteral("l/s"));
}
