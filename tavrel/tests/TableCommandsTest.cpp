// The table pages' commands on the document alone with no window: each a labelled step of the project's history
// whose undo gives back the bytes a save would write before it and whose redo those after it; each refusal
// with its reason and no step.
#include <tavrel/tests/HmiProjectStoreTestAccess.h>
#include <tavrel/tests/HmiWrittenProject.h>
#include <tavrel/store/HmiProjectStore.h>
#include <tavrel/store/HmiTableCommands.h>
#include <tavrel/store/HmiTagCommands.h>
#include <tavrel/model/HmiBindingResolve.h>
#include <tavrel/model/HmiPlcVarTags.h>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

// Gives the tag the type INT, which matters beyond set-up: saving a recipe's values checks each
// against its tag's type, so 2.5 for a tag made here is refused as no whole number.
HmiTag tagOf(const QString &id)
{
    HmiTag tag;
    tag.id = id;
    tag.type = QStringLiteral("INT");
    return tag;
}

// Works for any row type that has an id field; the test uses it for alarms, trends, recipes, users
// and connections. The other fields keep their defaults, so an edit with such a row hands over a
// row that has nothing but its id set.
template<typename Row>
Row rowOf(const QString &id)
{
    Row row;
    row.id = id;
    return row;
}

// Two rows in each table, the languages en and de with two texts, the runtime starting in de.
HmiProjectStore project()
{
    // The content is filled in directly, not through commands, so set-up leaves no step in the
    // history: after one command the tests expect an undo count of exactly 1.
    HmiProjectStore store;
    HmiProjectContent &content = hmiTestContent(store);
    // The order of rows counts here and below, since the cases name rows by index: 0 is A1, T1,
    // R1, U1, Level and PLC_1, and 1 is the second of each.
    content.alarms = {rowOf<HmiAlarmDef>(QStringLiteral("A1")), rowOf<HmiAlarmDef>(QStringLiteral("A2"))};
    content.trends = {rowOf<HmiTrendDef>(QStringLiteral("T1")), rowOf<HmiTrendDef>(QStringLiteral("T2"))};
    content.recipes = {rowOf<HmiRecipe>(QStringLiteral("R1")), rowOf<HmiRecipe>(QStringLiteral("R2"))};
    content.users = {rowOf<HmiUser>(QStringLiteral("U1")), rowOf<HmiUser>(QStringLiteral("U2"))};
    content.tags = {tagOf(QStringLiteral("Level")), tagOf(QStringLiteral("Flow"))};
    content.locales.languages = QStringList{QStringLiteral("en"), QStringLiteral("de")};
    // One text has both languages and the other has en alone, so removing de must strip an entry
    // from hello while bye has none to lose.
    content.locales.strings.insert(QStringLiteral("hello"),
                                   {{QStringLiteral("en"), QStringLiteral("Hello")}, {QStringLiteral("de"), QStringLiteral("Hallo")}});
    content.locales.strings.insert(QStringLiteral("bye"), {{QStringLiteral("en"), QStringLiteral("Bye")}});
    // The startup language is the one a case removes, so that removal also has to move the runtime
    // to a language that is left.
    content.runtime.startupLanguage = QStringLiteral("de");
    content.connections = {rowOf<HmiConnection>(QStringLiteral("PLC_1")), rowOf<HmiConnection>(QStringLiteral("Conn2"))};
    // Level on PLC_1 and made of a typed address nothing names any more; Flow on Conn2.
    content.tags[0].kind = content.tags[1].kind = QStringLiteral("external");
    // The tag names its connection in lower case while the connection's id is PLC_1. Renaming or
    // deleting that connection must therefore find its tags without regard to case.
    content.tags[0].connectionId = QStringLiteral("plc_1");
    content.tags[0].address = QStringLiteral("D1");
    // This origin marks Level as a tag made automatically. Flow is given no origin, so the removal
    // of unreferenced automatic tags has exactly one tag to take.
    content.tags[0].origin = hmiTagOriginAddr();
    content.tags[1].connectionId = QStringLiteral("Conn2");
    content.tags[1].address = QStringLiteral("D2");
    // Comes last because the maps are derived from the tags: their connections and addresses must
    // be set before, and the connections must already be in the list.
    hmiRebuildConnectionMapsFromTags(content.tags, &content.connections);
    return store;
}

using Command = std::function<QString(HmiProjectStore &)>;

// The runtime's settings with one of them set to value, as the Runtime page writes them.
Command runtimeSetTo(int HmiRuntimeSettings::*setting, int value)
{
    // Captures by value, since the command runs after this function has returned. The settings are
    // read from the store at the time of the call, so the others go back as the store holds them,
    // even those outside an edit's limits.
    return [setting, value](HmiProjectStore &store) {
        HmiRuntimeSettings runtime = store.runtime();
        // The pointer to member picks the field, so one helper serves the width, height, log
        // interval, log capacity and port.
        runtime.*setting = value;
        return HmiSettingsCommands(store).setRuntime(runtime);
    };
}

} // namespace

// Each case gets a fresh project and goes through the same round: command, check of the effect,
// undo, redo. The bytes written before and after the command are the two states that undo and redo
// must hit exactly.
TEST(TableCommands, EachIsOneLabelledStepUndoneAndRedoneToTheByte)
{
    struct Case
    {
        const char *name;
        // Returns the refusal, with an empty string meaning the command was taken.
        Command command;
        const char *label;
        // Looks at the change itself. Comparing bytes shows that something changed and came back,
        // but not that it was the change asked for.
        std::function<bool(const HmiProjectStore &)> made;
    };
    // The id differs from row 0's A1 in case alone. An edit may respell its own row's id, while
    // adding a2 beside A2 is refused as a duplicate.
    HmiAlarmDef edited = rowOf<HmiAlarmDef>(QStringLiteral("a1"));
    edited.message = QStringLiteral("Too high");
    HmiRuntimeSettings runtime;
    runtime.projectId = QStringLiteral("plant-7");
    HmiUserSettings settings;
    settings.guestLevel = 3;
    // The import replaces the locales and does not merge: afterwards ciao is the one key, with
    // hello and bye gone. Its languages also lack de, the project's startup language, and the
    // import is still taken.
    HmiLocales imported;
    imported.languages = QStringList{QStringLiteral("en")};
    imported.strings.insert(QStringLiteral("ciao"), {{QStringLiteral("en"), QStringLiteral("Ciao")}});
    // The labels differ by table: adding an alarm reads "Add alarm", but importing alarms or
    // changing users, tags, locales or connections is named after the file, as in "Edit
    // tags.json". The cases that capture by reference use the locals above, which outlive this
    // array.
    const Case cases[] = {
        {"an alarm added", [](HmiProjectStore &s) { return HmiRowCommands<HmiAlarmDef>(s).add(rowOf<HmiAlarmDef>("A3")); },
         "Add alarm", [](const HmiProjectStore &s) { return s.alarms().size() == 3 && s.alarms().last().id == "A3"; }},
        {"an alarm edited in another case",
         [&](HmiProjectStore &s) { return HmiRowCommands<HmiAlarmDef>(s).edit(0, edited); }, "Edit alarm",
         [](const HmiProjectStore &s) { return s.alarms().first().id == "a1" && s.alarms().first().message == "Too high"; }},
        {"an alarm deleted", [](HmiProjectStore &s) { return HmiRowCommands<HmiAlarmDef>(s).remove(1); }, "Delete alarm",
         [](const HmiProjectStore &s) { return s.alarms().size() == 1 && s.alarms().first().id == "A1"; }},
        {"the alarms imported",
         [](HmiProjectStore &s) { return HmiRowCommands<HmiAlarmDef>(s).import({rowOf<HmiAlarmDef>("B1")}); },
         "Edit alarms.json", [](const HmiProjectStore &s) { return s.alarms().size() == 1 && s.alarms().first().id == "B1"; }},
        {"a trend added", [](HmiProjectStore &s) { return HmiRowCommands<HmiTrendDef>(s).add(rowOf<HmiTrendDef>("T3")); },
         "Add trend", [](const HmiProjectStore &s) { return s.trends().size() == 3; }},
        {"a recipe deleted", [](HmiProjectStore &s) { return HmiRowCommands<HmiRecipe>(s).remove(0); }, "Delete recipe",
         [](const HmiProjectStore &s) { return s.recipes().size() == 1 && s.recipes().first().id == "R2"; }},
        {"a user added", [](HmiProjectStore &s) { return HmiRowCommands<HmiUser>(s).add(rowOf<HmiUser>("U3")); },
         "Edit users.json", [](const HmiProjectStore &s) { return s.users().size() == 3; }},
        {"a user edited", [](HmiProjectStore &s) { return HmiRowCommands<HmiUser>(s).edit(1, rowOf<HmiUser>("Op")); },
         "Edit users.json", [](const HmiProjectStore &s) { return s.users().at(1).id == "Op"; }},
        {"a tag added", [](HmiProjectStore &s) { return HmiRowCommands<HmiTag>(s).add(tagOf("Speed")); }, "Edit tags.json",
         [](const HmiProjectStore &s) { return s.tags().size() == 3; }},
        {"a tag deleted", [](HmiProjectStore &s) { return HmiRowCommands<HmiTag>(s).remove(0); }, "Edit tags.json",
         [](const HmiProjectStore &s) { return s.tags().size() == 1 && s.tags().first().id == "Flow"; }},
        {"the tags imported", [](HmiProjectStore &s) { return HmiRowCommands<HmiTag>(s).import({tagOf("Speed")}); },
         "Edit tags.json", [](const HmiProjectStore &s) { return s.tags().size() == 1; }},
        {"a language added", [](HmiProjectStore &s) { return HmiLocaleCommands(s).addLanguage("fr"); }, "Edit locales.json",
         [](const HmiProjectStore &s) { return s.locales().languages.contains("fr"); }},
        {"the startup language removed with its texts",
         [](HmiProjectStore &s) { return HmiLocaleCommands(s).removeLanguage("DE"); }, "Edit locales.json",
         [](const HmiProjectStore &s) {
             // Three results of one command: de leaves the list though it was asked for as DE, its
             // text leaves hello, and the runtime starts in en, the language left.
             return s.locales().languages == QStringList{"en"} && !s.locales().strings.value("hello").contains("de")
                    && s.runtime().startupLanguage == "en";
         }},
        {"a text renamed", [](HmiProjectStore &s) { return HmiLocaleCommands(s).writeText("hello", "hi", {{"en", "Hi"}}); },
         "Edit locales.json",
         [](const HmiProjectStore &s) { return !s.locales().strings.contains("hello") && s.locales().strings.contains("hi"); }},
        {"a text deleted", [](HmiProjectStore &s) { return HmiLocaleCommands(s).removeText("hello"); }, "Edit locales.json",
         [](const HmiProjectStore &s) { return s.locales().strings.keys() == QStringList{"bye"}; }},
        {"the default language", [](HmiProjectStore &s) { return HmiLocaleCommands(s).setDefaultLanguage("de"); },
         "Edit locales.json", [](const HmiProjectStore &s) { return s.locales().defaultLang == "de"; }},
        {"the locales imported", [&](HmiProjectStore &s) { return HmiLocaleCommands(s).import(imported); },
         "Edit locales.json", [](const HmiProjectStore &s) { return s.locales().strings.keys() == QStringList{"ciao"}; }},
        {"a connection added", [](HmiProjectStore &s) { return HmiConnectionCommands(s).add(rowOf<HmiConnection>("Conn3")); },
         "Edit connections.json", [](const HmiProjectStore &s) { return s.connections().size() == 3; }},
        {"a connection renamed with the tags on it",
         [](HmiProjectStore &s) { return HmiConnectionCommands(s).edit(0, rowOf<HmiConnection>("Line")); },
         "Edit connections.json", [](const HmiProjectStore &s) {
             // Level held plc_1 and now holds Line, the new id as written; Flow, on the other
             // connection, must not be touched by the rename.
             return s.connections().at(0).id == "Line" && s.tags().at(0).connectionId == "Line"
                 && s.tags().at(1).connectionId == "Conn2";
         }},
        {"a connection edited as given without its maps",
         [](HmiProjectStore &s) {
             // This row comes without maps, as a caller that knows nothing of them would give it.
             // The command must not let the missing maps wipe those the tags call for.
             HmiConnection bare = rowOf<HmiConnection>("PLC_1");
             bare.description = QStringLiteral("line");
             return HmiConnectionCommands(s).edit(0, bare);
         },
         "Edit connections.json", [](const HmiProjectStore &s) {
             // Derives the maps afresh on a copy and compares their number with what the store
             // holds. The check for a non-empty list keeps two empty lists from passing as equal.
             QVector<HmiConnection> derived = s.connections();
             hmiRebuildConnectionMapsFromTags(s.tags(), &derived);
             return !s.connections().at(0).maps.isEmpty() && derived.at(0).maps.size() == s.connections().at(0).maps.size();
         }},
        {"a connection deleted, its tags on none", [](HmiProjectStore &s) { return HmiConnectionCommands(s).remove(0); },
         "Edit connections.json", [](const HmiProjectStore &s) {
             // Deleting a connection keeps its tags and empties their connection id, so Level is
             // still row 0 and Flow row 1.
             return s.connections().size() == 1 && s.tags().at(0).connectionId.isEmpty()
                 && s.tags().at(1).connectionId == "Conn2";
         }},
        {"the automatic tags nothing names", [](HmiProjectStore &s) {
             // The loop looks at the returned string alone, so the count is folded into it: with
             // two tags removed the case would return "removed 2" and fail with that text. With
             // one removed, the command's own answer goes through.
             int removed = 0;
             // Must run before the count is read, as the call fills it in through the pointer.
             const QString refusal = HmiTagCommands(s).removeUnreferencedAutomatic(&removed);
             return removed == 1 ? refusal : QStringLiteral("removed %1").arg(removed);
         }, "Edit tags.json", [](const HmiProjectStore &s) { return s.tags().size() == 1 && s.tags().at(0).id == "Flow"; }},
        {"the runtime settings", [&](HmiProjectStore &s) { return HmiSettingsCommands(s).setRuntime(runtime); },
         "Edit runtime.json", [](const HmiProjectStore &s) { return s.runtime().projectId == "plant-7"; }},
        {"the users' settings", [&](HmiProjectStore &s) { return HmiSettingsCommands(s).setUserSettings(settings); },
         "Edit users.json", [](const HmiProjectStore &s) { return s.userSettings().guestLevel == 3; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HmiProjectStore store = project();
        // Taken before the command runs; this is the state the undo is measured against.
        const QByteArray before = hmiWrittenProject(store);
        // An ASSERT that fails ends the whole test, so later cases do not run, while an EXPECT
        // lets the round go on. The trace above names the case in either event.
        ASSERT_EQ(c.command(store), QString());
        EXPECT_TRUE(c.made(store));
        const QByteArray after = hmiWrittenProject(store);
        // Without this a command that changed nothing would pass the byte checks below, since undo
        // and redo would then compare equal states.
        EXPECT_NE(after, before);
        // One step even where a command reaches into several parts, as the removal of de does with
        // the locales and the runtime. Were it two, a single undo would give back half of the
        // change.
        ASSERT_EQ(store.undoCount(), 1);
        EXPECT_EQ(store.undoText(), QLatin1String(c.label));
        ASSERT_TRUE(store.undo().taken());
        EXPECT_EQ(hmiWrittenProject(store), before);
        EXPECT_EQ(store.undoCount(), 0);
        // Redo follows directly on the undo, with no other command between, so the undone step is
        // still there to be taken again.
        ASSERT_EQ(store.redo().refusal, QString());
        EXPECT_EQ(hmiWrittenProject(store), after);
    }
}

// The checks here are that the command answers with the reason, the written bytes are the same as
// before, and the history is still empty. A fresh project for each case keeps one refusal from
// hiding behind another.
TEST(TableCommands, ARefusalSaysWhyAndLeavesNoStep)
{
    struct Case
    {
        const char *name;
        Command command;
        // Compared as the start of the refusal, so a case may leave off the end of a long message,
        // as the internal tag's does after "the save would refuse it:".
        const char *reason;
    };
    // Row refusals count from one although the commands take an index from zero: index 2 in a
    // table of two gives "There is no row 3." and index -1 gives "There is no row 0."
    const Case cases[] = {
        {"an alarm added under another's id in another case",
         [](HmiProjectStore &s) { return HmiRowCommands<HmiAlarmDef>(s).add(rowOf<HmiAlarmDef>("a2")); },
         "An alarm with this id already exists."},
        {"an alarm edited onto another's id",
         [](HmiProjectStore &s) { return HmiRowCommands<HmiAlarmDef>(s).edit(0, rowOf<HmiAlarmDef>("A2")); },
         "An alarm with this id already exists."},
        {"a user edited onto another's id",
         [](HmiProjectStore &s) { return HmiRowCommands<HmiUser>(s).edit(1, rowOf<HmiUser>("u1")); },
         "A user with this id already exists."},
        {"a tag added under another's id", [](HmiProjectStore &s) { return HmiRowCommands<HmiTag>(s).add(tagOf("FLOW")); },
         "A tag with this id already exists."},
        {"a connection added under another's id in another case",
         [](HmiProjectStore &s) { return HmiConnectionCommands(s).add(rowOf<HmiConnection>("conn2")); },
         "A connection with this id already exists."},
        {"a connection edited onto another's id",
         [](HmiProjectStore &s) { return HmiConnectionCommands(s).edit(1, rowOf<HmiConnection>("PLC_1")); },
         "A connection with this id already exists."},
        {"a connection past the table", [](HmiProjectStore &s) { return HmiConnectionCommands(s).remove(2); },
         "There is no row 3."},
        {"a row past the table", [](HmiProjectStore &s) { return HmiRowCommands<HmiRecipe>(s).remove(2); },
         "There is no row 3."},
        {"a row before the table", [](HmiProjectStore &s) { return HmiRowCommands<HmiTrendDef>(s).edit(-1, rowOf<HmiTrendDef>("T")); },
         "There is no row 0."},
        {"an internal tag added without the prefix the save asks",
         [](HmiProjectStore &s) {
             // Memo lacks the prefix that the internal tag HMI_Fixed carries further down; that
             // one gets a refusal about its limits instead.
             HmiTag internal = tagOf("Memo");
             internal.kind = QStringLiteral("internal");
             return HmiRowCommands<HmiTag>(s).add(internal);
         },
         "Not changed: the save would refuse it:"},
        {"a language code that is none", [](HmiProjectStore &s) { return HmiLocaleCommands(s).addLanguage("no code"); },
         "Invalid language code."},
        {"a language listed in another case", [](HmiProjectStore &s) { return HmiLocaleCommands(s).addLanguage("DE"); },
         "Language de already exists."},
        {"a language not listed", [](HmiProjectStore &s) { return HmiLocaleCommands(s).removeLanguage("fr"); },
         "Language fr was not found."},
        {"a text renamed onto another key",
         [](HmiProjectStore &s) { return HmiLocaleCommands(s).writeText("hello", "bye", {{"en", "Hi"}}); },
         "The key bye already exists."},
        {"a text of no key", [](HmiProjectStore &s) { return HmiLocaleCommands(s).removeText("gone"); },
         "The key gone was not found."},
        // Rows the panel would drop as it reads the file back: the designer would show what the project has not.
        {"a trend pen that names no tag",
         [](HmiProjectStore &s) {
             HmiTrendDef trend = rowOf<HmiTrendDef>("T3");
             // The first pen is sound and the second has an empty tag, so one bad pen is enough to
             // refuse the whole trend.
             trend.pens = {{QStringLiteral("Level"), QStringLiteral("#ff0000")}, {QString(), QStringLiteral("#00ff00")}};
             return HmiRowCommands<HmiTrendDef>(s).add(trend);
         },
         "Not changed: the trend T3 has a pen that names no tag, which the panel drops."},
        {"a recipe value that names no tag",
         [](HmiProjectStore &s) {
             HmiRecipe recipe = rowOf<HmiRecipe>("R1");
             // A name of blanks alone counts as no name, so the check cannot be for an empty
             // string only.
             recipe.params = {{QStringLiteral(" "), QStringLiteral("5")}};
             return HmiRowCommands<HmiRecipe>(s).edit(0, recipe);
         },
         "Not changed: the recipe R1 has a value that names no tag, which the panel drops."},
        {"a tag whose minimum is above its maximum",
         [](HmiProjectStore &s) {
             // Starts from Flow as the project holds it, so the limits are the one thing the edit
             // changes and the one thing it can be refused for.
             HmiTag crossed = s.tags().at(1);
             crossed.min = 10;
             crossed.max = 5;
             return HmiRowCommands<HmiTag>(s).edit(1, crossed);
         },
         "Not changed: the tag Flow's minimum 10 is not below its maximum 5, so the panel would hold each of its "
         "values at 5."},
        {"a tag made with its minimum at its maximum",
         [](HmiProjectStore &s) {
             HmiTag fixed = tagOf("Fixed");
             fixed.kind = QStringLiteral("internal");
             // Replaces the id given above, since an internal tag without the prefix would be
             // refused for that and never show the refusal about its limits.
             fixed.id = QStringLiteral("HMI_Fixed");
             // Equal limits are refused as crossed ones are: the minimum has to be below the
             // maximum, and 7 is not below 7.
             fixed.min = fixed.max = 7;
             return HmiRowCommands<HmiTag>(s).add(fixed);
         },
         "Not changed: the tag HMI_Fixed's minimum 7 is not below its maximum 7"},
        {"a recipe value to be written as a number that is none",
         [](HmiProjectStore &s) {
             HmiRecipe recipe = rowOf<HmiRecipe>("R1");
             // The third value sets the kind the value is written as. The text must be a number as
             // a whole; the leading 5 of "5 kg" does not make it one.
             recipe.params = {{QStringLiteral("Level"), QStringLiteral("5 kg"), HmiRecipeValueKind::Number}};
             return HmiRowCommands<HmiRecipe>(s).edit(0, recipe);
         },
         "Not changed: the recipe R1 gives Level a value its kind cannot write: '5 kg' is no number."},
        {"a recipe value to be written as JSON that is none",
         [](HmiProjectStore &s) {
             HmiRecipe recipe = rowOf<HmiRecipe>("R1");
             // An array begun and never closed, so the text starts like JSON but does not parse.
             recipe.params = {{QStringLiteral("Level"), QStringLiteral("[1,"), HmiRecipeValueKind::Json}};
             return HmiRowCommands<HmiRecipe>(s).edit(0, recipe);
         },
         "Not changed: the recipe R1 gives Level a value its kind cannot write: '[1,' is no JSON value."},
        // Runtime settings past what an edit may set: the designer makes nothing of them it could not show.
        {"a device width below the lowest", runtimeSetTo(&HmiRuntimeSettings::deviceWidth, 159),
         "Not changed: the device width 159 is outside 160 to 7680 pixels."},
        {"a device height above the highest", runtimeSetTo(&HmiRuntimeSettings::deviceHeight, 4321),
         "Not changed: the device height 4321 is outside 120 to 4320 pixels."},
        {"a log interval below the lowest", runtimeSetTo(&HmiRuntimeSettings::logIntervalMs, 49),
         "Not changed: the log interval 49 ms is below 50 ms."},
        {"a runtime port of none", runtimeSetTo(&HmiRuntimeSettings::runtimeHttpPort, 0),
         "Not changed: the runtime's HTTP port 0 is outside 1 to 65535."},
        {"a runtime port past the highest", runtimeSetTo(&HmiRuntimeSettings::runtimeHttpPort, 65536),
         "Not changed: the runtime's HTTP port 65536 is outside 1 to 65535."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HmiProjectStore store = project();
        const QByteArray before = hmiWrittenProject(store);
        const QString refusal = c.command(store);
        // A command that was taken returns an empty string, which does not start with the reason,
        // so this also fails when no refusal came. The text is printed because a failed check
        // would otherwise not show it.
        EXPECT_TRUE(refusal.startsWith(QLatin1String(c.reason))) << refusal.toStdString();
        EXPECT_EQ(hmiWrittenProject(store), before);
        EXPECT_EQ(store.undoCount(), 0);
    }
    // A recipe's values saved as their tags take them, or not at all when one is none of its tag's.
    {
        HmiProjectStore store = project();
        // Written straight into the content so that the history is empty when the values are
        // saved. The snapshot of the bytes has to follow this line, or it would lack these values.
        hmiTestContent(store).recipes[0].params = {{QStringLiteral("Level"), QStringLiteral("1")},
                                                   {QStringLiteral("Flow"), QStringLiteral("2")}};
        const QByteArray before = hmiWrittenProject(store);
        // Level's 7 would be fine alone, but Flow's 2.5 is no INT. The two stand or fall together,
        // so the bytes below must still hold 1 and 2.
        EXPECT_EQ(HmiRecipeCommands(store).saveValues("R1", {{"Level", "7"}, {"Flow", "2.5"}}),
                  QStringLiteral("Not saved: the value of Flow (INT): 2.5 is no whole number."));
        EXPECT_EQ(hmiWrittenProject(store), before);
        EXPECT_EQ(store.undoCount(), 0);
        ASSERT_EQ(HmiRecipeCommands(store).saveValues("R1", {{"Level", "7"}, {"Flow", "3"}}), QString());
        // The values went in as the texts "7" and "3" and are written as JSON numbers, because
        // both tags are INT. Comparing with a QJsonValue tells 7 from "7".
        EXPECT_EQ(hmiRecipesToJson(store.recipes()).at(0).toObject().value("params"),
                  QJsonValue(QJsonArray{QJsonObject{{"var", "Level"}, {"value", 7}},
                                        QJsonObject{{"var", "Flow"}, {"value", 3}}}));
    }
    // A tag read with its minimum above its maximum stays the project's as read: another tag's edit is taken.
    {
        HmiProjectStore store = project();
        hmiTestContent(store).tags[1].min = 10;
        hmiTestContent(store).tags[1].max = 5;
        // Edits row 0 while the crossed limits, 10 above 5, sit in row 1. A check of the whole
        // table on each edit would refuse this one for a tag it does not touch.
        HmiTag level = store.tags().at(0);
        level.comment = QStringLiteral("tank");
        EXPECT_EQ(HmiRowCommands<HmiTag>(store).edit(0, level), QString());
        EXPECT_EQ(store.tags().at(1).min, 10);
    }
    // Runtime settings read past what an edit may set stay the project's as read: another setting's edit is taken,
    // and each edge of what an edit may set is taken.
    {
        HmiProjectStore store = project();
        // A reference into the store's own settings, used only to set them up before the first
        // command. The four values each lie outside what an edit may set: 100 is below 160, 5000
        // above 4320, 20 below 50 and 70000 above 65535.
        HmiRuntimeSettings &read = hmiTestContent(store).runtime;
        read.deviceWidth = 100;
        read.deviceHeight = 5000;
        read.logIntervalMs = 20;
        read.runtimeHttpPort = 70000;
        // The command receives the whole settings, out-of-range values included, and must still
        // take them. So a limit can apply only to a setting whose value differs from the one the
        // project holds.
        EXPECT_EQ(runtimeSetTo(&HmiRuntimeSettings::logCapacity, 99)(store), QString());
        // The written JSON must carry the values as read, not values pulled into range: 100 stays
        // 100 and is not raised to 160.
        EXPECT_EQ(hmiRuntimeToJson(store.runtime()).value("deviceWidth"), QJsonValue(100));
        EXPECT_EQ(hmiRuntimeToJson(store.runtime()).value("runtimeHttpPort"), QJsonValue(70000));
        // The near side of the refusals above: 159 is refused and 160 taken, 4321 refused and 4320
        // taken. Each value differs from the one held when it is set, as the width goes 100, 160,
        // 7680, so each makes a step of its own.
        for (const auto &edge : {std::make_pair(&HmiRuntimeSettings::deviceWidth, 160),
                                 std::make_pair(&HmiRuntimeSettings::deviceWidth, 7680),
                                 std::make_pair(&HmiRuntimeSettings::deviceHeight, 120),
                                 std::make_pair(&HmiRuntimeSettings::deviceHeight, 4320),
                                 std::make_pair(&HmiRuntimeSettings::logIntervalMs, 50),
                                 std::make_pair(&HmiRuntimeSettings::runtimeHttpPort, 1),
                                 std::make_pair(&HmiRuntimeSettings::runtimeHttpPort, 65535)})
            EXPECT_EQ(runtimeSetTo(edge.first, edge.second)(store), QString()) << edge.second;
        // One step for the log capacity and seven for the edges.
        EXPECT_EQ(store.undoCount(), 8);
    }
    // The last language stays.
    HmiProjectStore store = project();
    // Leaves en as the single language. The refusal that follows adds no step, so the count stays
    // at this one.
    ASSERT_EQ(HmiLocaleCommands(store).removeLanguage("de"), QString());
    EXPECT_EQ(HmiLocaleCommands(store).removeLanguage("en"), QStringLiteral("Keep at least one language."));
    EXPECT_EQ(store.undoCount(), 1);
}

// What the save derives of the project is held by the project, or its taking away refused with the reason: the
// project saved and opened again is the project the designer showed.
TEST(TableCommands, WhatTheSaveWritesIsWhatTheProjectHolds)
{
    // A tag written with its address alone holds the parts the pack reads back from it.
    HmiProjectStore store = project();
    HmiTag typed = tagOf(QStringLiteral("Typed"));
    typed.kind = QStringLiteral("external");
    typed.connectionId = QStringLiteral("Conn2");
    // The address is given as text alone, with none of its parts set. Adding the tag has to split
    // D7.2 into the type D, the offset 7 and the bit 2, as a later read of the file would.
    typed.address = QStringLiteral("D7.2");
    ASSERT_EQ(HmiRowCommands<HmiTag>(store).add(typed), QString());
    // Points at the tag as the store holds it, not at the local one, whose parts were never filled
    // in. The undo below changes the tag list, so the tag is looked up again there.
    const HmiTag *held = hmiFindTag(store.tags(), QStringLiteral("Typed"));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->addrType, QStringLiteral("D"));
    EXPECT_EQ(held->addrOffset, QStringLiteral("7"));
    EXPECT_EQ(held->addrBit, 2);
    // Writing, reading and writing again must give the same JSON; a part held but not written, or
    // made up on reading, would show here as a difference.
    EXPECT_EQ(held->toJson(), HmiTag::fromJson(held->toJson()).toJson()) << "the tag reads back as it is held";
    ASSERT_TRUE(store.undo().taken());
    EXPECT_EQ(hmiFindTag(store.tags(), QStringLiteral("Typed")), nullptr);

    // The connection of a PLC variable's tag the screens bind stays: the save would make it again.
    store = project();
    // The screen has to exist first, as the step below fetches Main from the project's documents
    // and puts an element on it.
    ASSERT_TRUE(store.addScreen(HmiDocument::makeEmpty(QStringLiteral("Main"), 800, 480), nullptr, QStringLiteral("New")));
    // Turns Level into a PLC variable's tag and binds it on a screen in one step. Both halves are
    // needed for the refusal below: the same connection is deleted freely in the first test, where
    // Level is an external tag that no screen binds.
    const HmiApplied bound = store.apply({QStringLiteral("Bind"), [](HmiProjectEdit &edit) {
        HmiTag &level = edit.tags()[0];
        level.origin = hmiTagOriginPlc();
        level.kind = QStringLiteral("plc");
        HmiElement numeric;
        numeric.id = QStringLiteral("numeric_1");
        numeric.type = QStringLiteral("Numeric");
        // Binds the element's value to the tag by its id, which is what makes Level a tag the
        // screens use.
        numeric.bindings.append({QStringLiteral("value"), QStringLiteral("Level"), QString(), QString()});
        HmiDocument main = edit.project().documents().value(QStringLiteral("Main"));
        main.elements = {numeric};
        // A screen that cannot be written refuses the whole step, so the tag's change does not
        // stand alone, and the check after it reports the reason.
        if (!edit.writeScreen(main))
            edit.refuse(QStringLiteral("no screen"));
    }});
    ASSERT_TRUE(bound.taken()) << bound.refusal.toStdString();
    // A rename takes the tag along: the connection stands under its new id.
    HmiConnection renamed = store.connections().at(0);
    // A copy of the held connection with only the id changed. Renaming is allowed where deleting
    // is not, because the tag follows to the new id and still has a connection.
    renamed.id = QStringLiteral("PLC_9");
    ASSERT_EQ(HmiConnectionCommands(store).edit(0, renamed), QString());
    EXPECT_EQ(store.tags().at(0).connectionId, QStringLiteral("PLC_9"));
    // Brings back the id PLC_1, which the refusal below names.
    ASSERT_TRUE(store.undo().taken());
    // Taken here and compared later instead of written as a number, since the set-up above ran
    // commands of its own on this store.
    const int steps = store.undoCount();
    EXPECT_EQ(HmiConnectionCommands(store).remove(0),
              QStringLiteral("Not changed: the connection PLC_1 carries the tag Level of the PLC's variable the screens "
                             "bind, which the save makes again."));
    EXPECT_EQ(store.connections().size(), 2);
    EXPECT_EQ(store.undoCount(), steps);
    // One no tag of a bound PLC variable reads through goes.
    EXPECT_EQ(HmiConnectionCommands(store).remove(1), QString());
    EXPECT_EQ(store.connections().size(), 1);
}

// A tag the project read with its minimum not below its maximum is known by its id wherever the change leaves it: it
// stays through the removal of a tag before it and the edit of another, and only its own edit to other crossed
// limits is refused.
TEST(TableCommands, ATagReadWithItsLimitsCrossedStaysWhereverAChangeLeavesIt)
{
    const struct
    {
        const char *what;
        std::function<QString(HmiProjectStore &)> command;
        // Whether the command is expected to go through, which the loop compares with the refusal
        // being empty.
        bool taken;
    } cases[] = {
        {"the tag before it removed", [](HmiProjectStore &s) { return HmiRowCommands<HmiTag>(s).remove(0); }, true},
        {"the tag before it edited",
         [](HmiProjectStore &s) {
             HmiTag level = s.tags().at(0);
             // Changes a field that has nothing to do with limits, so the edit can fail only if
             // Flow's limits are held against it.
             level.comment = QStringLiteral("tank");
             return HmiRowCommands<HmiTag>(s).edit(0, level);
         },
         true},
        {"a tag added after it", [](HmiProjectStore &s) { return HmiRowCommands<HmiTag>(s).add(tagOf("Speed")); }, true},
        {"its own limits crossed otherwise",
         [](HmiProjectStore &s) {
             HmiTag flow = s.tags().at(1);
             // The limits go from 10 and 5 to 11 and 5. They were crossed before and are crossed
             // still, but no longer as read, so the tag loses its leave to stay as it was.
             flow.min = 11;
             return HmiRowCommands<HmiTag>(s).edit(1, flow);
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        HmiProjectStore store = project();
        // Set in the content directly, as an edit to these very limits would be refused. The
        // reference serves the set-up and is not used once the command has run.
        HmiTag &flow = hmiTestContent(store).tags[1];
        flow.hasMin = flow.hasMax = true;
        flow.min = 10;
        flow.max = 5;
        const QString refusal = c.command(store);
        EXPECT_EQ(refusal.isEmpty(), c.taken) << refusal.toStdString();
        if (!c.taken) {
            EXPECT_TRUE(refusal.startsWith(QLatin1String("Not changed: the tag Flow's minimum 11 is not below its "
                                                          "maximum 5")))
                << refusal.toStdString();
        }
        // Looked up by id, since removing Level moves Flow from row 1 to row 0.
        const HmiTag *kept = hmiFindTag(store.tags(), QStringLiteral("Flow"));
        ASSERT_NE(kept, nullptr);
        // Holds for both outcomes: a change that was taken left the minimum as read, and the one
        // refused did not write its 11.
        EXPECT_EQ(kept->min, 10);
    }
}
