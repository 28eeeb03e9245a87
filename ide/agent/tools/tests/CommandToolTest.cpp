/*
 * Tests the Command tool's dispatch by action name and its simpler actions, module listing and
 * locking. Every case sends a JSON object with an "action" and compares the error code or the
 * result fields. The lock cases first create the variable tab they work on.
 */
#include "ProjectToolsFixture.h"

#include <frames/Framebase.h>
#include <project/PLC_Project.h>
#include <project/SubsManager.h>

#include <PrintQt.h>

namespace {

using CommandTool = ProjectToolsFixture;

// Sorted by name and joined into the expected hint, so a new action has to be added here at its
// sorted place.
const QStringList kActions{"debug_list_call_paths", "debug_runtime_env", "debug_snapshot", "hmi_interact",
                           "hmi_runtime_env", "hmi_snapshot", "list_modules", "propose_breakpoint", "propose_force",
                           "set_user_type_lock", "set_user_var_lock", "submit_diagnosis_report"};

TEST_F(CommandTool, ActionsAreFoundByTheirTrimmedLowerCaseName)
{
    EXPECT_EQ(call("Command", {{"action", " List_Modules "}}).value("action"), "list_modules");
    // An action that is not a string is treated like an absent one.
    for (const QJsonObject &arguments : {QJsonObject{{"action", 3}}, QJsonObject{}}) {
        const QJsonObject answer = call("Command", arguments);
        EXPECT_EQ(answer.value("error"), "missing_action");
        EXPECT_EQ(answer.value("hint"), "Supported: " + kActions.join(", "));
    }
    // The message shows the name after trimming and lower-casing, the form in which it was looked
    // up.
    const QJsonObject unknown = call("Command", {{"action", " Fly_Away "}});
    EXPECT_EQ(unknown.value("error"), "unknown_action");
    EXPECT_EQ(unknown.value("message"), "Unknown action: fly_away");
}

TEST_F(CommandTool, ListModulesCapsAtFortyAndFindsPluginFramesByTheShortForm)
{
    // 45 blocks are more than the list holds, so exactly 40 come back.
    for (int i = 0; i < 45; ++i)
        addTextBlock(plc->getFCs(), QStringLiteral("F%1").arg(i), "st", QString());
    const QJsonObject all = call("Command", {{"action", "list_modules"}});
    EXPECT_EQ(all.value("modules").toArray().size(), 40);
    EXPECT_EQ(all.value("modules").toArray().first().toObject().value("note"),
              "Open VarMonitor during simulation to see live values.");
    // A partial path narrows the list: "PLC_0/FB/Mo" leaves only Motor.
    const QJsonArray motor = call("Command", {{"action", "list_modules"}, {"path", "PLC_0/FB/Mo"}}).value("modules").toArray();
    ASSERT_EQ(motor.size(), 1);
    EXPECT_EQ(motor.first().toObject().value("module"), "PLC_0/FB/Motor");
}

TEST_F(CommandTool, TheLockedArgumentIsReadLikeAFlag)
{
    ASSERT_TRUE(call("Create", {{"path", "PLC_0/User variable/Tab1"}}).value("ok").toBool());
    struct Case
    {
        // A QJsonValue, so that each case can send a different JSON type.
        QJsonValue locked;
        const char *error;
        bool state;
    };
    // Strings are read trimmed and without regard to case. Of the numbers, 2 counts as true but
    // 0.5 as false, like 0. Null and arrays are refused instead of being read as false.
    const Case cases[] = {
        {" YES ", nullptr, true}, {"no", nullptr, false}, {2, nullptr, true}, {0, nullptr, false},
        {0.5, nullptr, false},    {true, nullptr, true},  {QJsonValue::Null, "invalid_locked", false},
        {QJsonArray{1}, "invalid_locked", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(compactJson(QJsonObject{{"locked", c.locked}}).toStdString());
        const QJsonObject answer =
            call("Command", {{"action", "set_user_var_lock"}, {"path", "PLC_0/User variable/Tab1"}, {"locked", c.locked}});
        // For refused values the state column has no meaning, so the case ends here.
        if (c.error) {
            EXPECT_EQ(answer.value("error").toString(), c.error);
            continue;
        }
        ASSERT_TRUE(answer.value("ok").toBool()) << compactJson(answer).toStdString();
        EXPECT_EQ(answer.value("locked").toBool(), c.state);
        EXPECT_EQ(answer.value("message"), c.state ? "Variable tab is locked (fields, rename, and delete disabled)"
                                                   : "Variable tab is unlocked");
    }
    // Leaving "locked" out is a different error from sending null, which gives invalid_locked
    // above.
    EXPECT_EQ(call("Command", {{"action", "set_user_var_lock"}, {"path", "PLC_0/User variable/Tab1"}}).value("error"),
              "missing_locked");
    EXPECT_EQ(call("Command", {{"action", "set_user_var_lock"}, {"locked", true}}).value("error"), "missing_path");
    // The path names an existing block, but not a type, so the type lock refuses it.
    EXPECT_EQ(call("Command", {{"action", "set_user_type_lock"}, {"path", "PLC_0/FB/Motor"}, {"locked", true}})
                  .value("error"),
              "invalid_typedef_path");
}

} // namespace
