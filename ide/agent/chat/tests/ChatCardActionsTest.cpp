// What the pane does with a decision: the runtime actions a PLC allows, the
// fixed table of actions that may run, the screen of a validation error and
// tool names shown by their display names.
#include <agent/chat/ChartCardActions.h>
#include <project/PLC_Project.h>
#include <project/tests/ProjectFixture.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

using namespace ChartCardActions;

// Adds nothing to ProjectFixture; it gives the tests that need a project a suite name of their
// own, apart from the text tests further down.
class ChatCardActions : public ProjectFixture
{
};

TEST_F(ChatCardActions, RuntimeActionsFollowTheStateOfThePlc)
{
    PLC_Project *simulated = addPlc(*project, "PLC_0");
    PLC_Project *online = addPlc(*project, "PLC_1");
    addPlc(*project, "PLC_2");
    // The states are set directly as flags, with no connection behind them. PLC_0 is online
    // through the simulator, PLC_1 is online without it and PLC_2 stays offline.
    simulated->online = true;
    simulated->simulating = true;
    online->online = true;
    const QStringList requested{"online", "diagnose", "simulation"};
    // An empty request stands for the three default actions, and a blank or unknown PLC name
    // filters nothing. For PLC_0 the request online, diagnose, simulation loses both ways to
    // connect, since it is already online, and gains stop_simulation; PLC_1 gains go_offline
    // instead. The action keep_current is added at the end when it is missing, but keeps its place
    // when it was asked for, as in the second PLC_2 case.
    struct Case
    {
        const char *plc;
        QStringList requested;
        QStringList expected;
    } cases[] = {
        {"", {}, {"simulation", "online", "keep_current"}},
        {"  ", {"online"}, {"online", "keep_current"}},
        {"PLC_0", requested, {"diagnose", "stop_simulation", "keep_current"}},
        {"PLC_1", requested, {"diagnose", "go_offline", "keep_current"}},
        {"PLC_2", requested, {"online", "diagnose", "simulation", "keep_current"}},
        {"PLC_2", {"keep_current", "go_offline"}, {"keep_current", "go_offline"}},
        {"Unknown", {}, {"simulation", "online", "keep_current"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.plc);
        EXPECT_EQ(runtimeActionsFor(project.get(), c.plc, c.requested), c.expected);
    }
    // The flags were set by hand, so they are cleared again before the fixture takes the project
    // down and might act on a PLC that claims to be online.
    simulated->online = false;
    online->online = false;
}

TEST_F(ChatCardActions, OnlyTheFixedActionsRunAndFailuresSayWhy)
{
    PLC_Project *plc = addPlc(*project, "PLC_0");
    // Each refusal stops at a different check: a word outside the table, an empty name, a name not
    // in the project, and a PLC whose state does not fit the action. " Go_Offline " gets as far as
    // the state check, so actions are trimmed and compared without case. The one success,
    // keep_current, has nothing to do and leaves the reason empty.
    struct Case
    {
        const char *plc;
        const char *action;
        bool ok;
        const char *reason;
    } cases[] = {
        {"PLC_0", "start", false, "Unknown runtime action: start"},
        {"PLC_0", "rm -rf", false, "Unknown runtime action: rm -rf"},
        {"", "simulation", false, "PLC name is empty."},
        {"PLC_9", "online", false, "PLC \"PLC_9\" was not found."},
        {"PLC_0", " Go_Offline ", false, "PLC \"PLC_0\" is already offline."},
        {"PLC_0", "stop_simulation", false, "PLC \"PLC_0\" is not connected."},
        {"PLC_0", "keep_current", true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        // A fresh string for each case, so that the empty reason expected of keep_current cannot
        // be hidden or faked by the text of the case before.
        QString reason;
        EXPECT_EQ(performRuntimeAction(project.get(), c.plc, c.action, &reason), c.ok);
        EXPECT_EQ(reason, c.reason);
    }
    EXPECT_FALSE(plc->online);
    // A failed start carries the reason in its sentence. The text for diagnose, checked last, has
    // no failure form: it drops the "x" and reads the same although the result passed in is false.
    EXPECT_EQ(runtimeOutcomeText("simulation", "PLC_0", false, "PLC \"PLC_0\" was not found."),
              "Could not start simulation for PLC_0: PLC \"PLC_0\" was not found.");
    EXPECT_EQ(runtimeOutcomeText("keep_current", "PLC_0", true, QString()),
              "Kept current runtime state for PLC_0. Continue with next step.");
    EXPECT_EQ(runtimeOutcomeText("diagnose", "PLC_0", false, "x"), "Selected runtime action diagnose for PLC_0.");
}

TEST(ChatCardActionTexts, ScreenPathsToolNamesPayloadsAndPlanAnswers)
{
    // The bytes ef bc 9a are the full-width colon in UTF-8. The literals are split right after
    // them because a hex escape takes in all hex digits that follow, so the b of "button" would
    // otherwise become part of the escape.
    struct PathCase
    {
        const char *root;
        const char *errors;
        const char *expected;
    } paths[] = {
        {" HMI_0 ", "Main\xef\xbc\x9a" "button without variable", "HMI_0/screens/Main"},
        {"HMI_0/screens/Start", "Main\xef\xbc\x9a" "x", "HMI_0/screens/Start"},
        {"HMI_0", "Main screen\xef\xbc\x9a" "x\nAlarm_2: lamp", "HMI_0/screens/Alarm_2"},
        {"HMI_0", ":no id\n\xef\xbc\x9a" "x", "HMI_0"},
        {"", "Main: x", "Main"},
    };
    // The screen is the identifier before the first usable colon, plain or full-width. "Main
    // screen" contains a blank and is passed over for Alarm_2 on the next line, and a line that
    // opens with a colon names nothing, so the root is returned. A root that already leads to a
    // screen is kept whatever the errors say.
    for (const PathCase &c : paths)
        EXPECT_EQ(screenPathFromErrors(QString::fromUtf8(c.root), QString::fromUtf8(c.errors)), c.expected) << c.errors;
    // Here the screen may also come from a closing "(Home/Lamp)", whose part before the slash is
    // taken. A line that begins with a screen name takes precedence, the bracket must end its
    // line, and without a root the bracket alone gives an empty result.
    const PathCase targets[] = {
        {"HMI_0", "HMI simulation blocked by project validation (1 error(s)):\nSCR-030: hide removed (Home/Lamp)",
         "HMI_0/screens/Home"},
        {"HMI_0", "Main: x\nSCR-030: y (Home/Lamp)", "HMI_0/screens/Main"},
        {"HMI_0", "SCR-030: y (Home/Lamp) later", "HMI_0"},
        {"", "SCR-030: y (Home/Lamp)", ""},
    };
    for (const PathCase &c : targets)
        EXPECT_EQ(validationFixTarget(c.root, c.errors), c.expected) << c.errors;

    const auto display = [](const QString &name) { return name == "read_file" ? QString("Read file") : name; };
    // A name is replaced where it stands alone. A small letter before it or a digit after it
    // blocks the match, and "Read_fileX" differs in case. Capital letters do not block it, as the
    // next check shows with "Aread_fileB".
    EXPECT_EQ(replaceToolNamesForDisplay("call read_file, then xread_file and read_file2; Read_fileX", {"read_file"},
                                         display),
              "call Read file, then xread_file and read_file2; Read_fileX");
    EXPECT_EQ(replaceToolNamesForDisplay("Aread_fileB", {"read_file"}, display), "ARead fileB");

    // Text that is not JSON is taken as the question itself, trimmed, and offers nothing.
    const AskUserPayload plain = parseAskUserPayload("  Which PLC?  ");
    EXPECT_EQ(plain.question, "Which PLC?");
    EXPECT_FALSE(plain.offerRuntimeConnect || plain.offerHmiSimulate);
    // When a payload makes both offers, the HMI simulation wins and the runtime offer is dropped,
    // so the user gets one card to decide on. The root and the modes are trimmed, and the empty
    // mode disappears.
    const AskUserPayload both = parseAskUserPayload(
        R"({"question":"Run?","offer_runtime_connect":true,"offer_hmi_simulate":true,"hmi_root":" HMI_0 ","modes":[" a ",""]})");
    EXPECT_TRUE(both.offerHmiSimulate);
    EXPECT_FALSE(both.offerRuntimeConnect);
    EXPECT_EQ(both.hmiRoot, "HMI_0");
    EXPECT_EQ(both.modes, QStringList({"a"}));

    QString text;
    EXPECT_EQ(planAnswer(true, {0, 2}, &text),
              QJsonObject({{"user_plain", "Start (2 steps selected)"},
                           {"plan_ui_action", "confirm"},
                           {"plan_selected_indices", QJsonArray{0, 2}}}));
    EXPECT_EQ(text, "Start (2 steps selected)");
    // With no selection the count is left out of the text, yet the answer still carries an empty
    // array, so a reader finds the key in both cases. A cancelled plan drops the key even though a
    // position was passed in.
    EXPECT_EQ(planAnswer(true, {}, &text)["plan_selected_indices"], QJsonArray());
    EXPECT_EQ(text, "Start");
    EXPECT_EQ(planAnswer(false, {1}, &text), QJsonObject({{"user_plain", "Cancel"}, {"plan_ui_action", "cancel"}}));
}

TEST(ChatCardActionTexts, CreationAnswersCountTheDevicesOfTheirKind)
{
    // Success is judged by the number of devices before and after the dialog. Going from 0 to 1
    // also names the new device as the target, under a key that depends on the kind; going from 2
    // to 3 reports the creation without a target. An unchanged count, 1 to 1 or 0 to 0, means
    // cancelled.
    struct Case
    {
        bool hmi;
        int before;
        QStringList after;
        QJsonObject expected;
    } cases[] = {
        {false, 2, {"PLC_0", "PLC_1", "PLC_2"}, {{"user_plain", "Created PLC"}, {"plc_target_ui_action", "create_done"}}},
        {false, 0, {"PLC_0"},
         {{"user_plain", "Created PLC"}, {"plc_target_ui_action", "create_done"}, {"target_plc", "PLC_0"}}},
        {true, 0, {"HMI_0"},
         {{"user_plain", "Created HMI"}, {"plc_target_ui_action", "create_done"}, {"target_hmi_root", "HMI_0"}}},
        {true, 1, {"HMI_0"}, {{"user_plain", "Create HMI cancelled"}, {"plc_target_ui_action", "create_cancelled"}}},
        {false, 0, {}, {{"user_plain", "Create PLC cancelled"}, {"plc_target_ui_action", "create_cancelled"}}},
    };
    for (const Case &c : cases) {
        QString text;
        EXPECT_EQ(createAnswer(c.hmi, c.before, c.after, &text), c.expected) << c.after.join(',').toStdString();
        EXPECT_EQ(text, c.expected["user_plain"].toString());
    }
}

TEST(ChatCardActionTexts, OnlyAnAcceptedForceProposalInTheSimulatorAwaitsTheUsersYes)
{
    // Builds one exchange: the request, the tool call and its result, joined by the id c1.
    // Arguments and result are JSON written into a string, as in the chat format, so the tested
    // function has to parse them a second time.
    const auto turn = [](const QJsonObject &arguments, const QJsonObject &result) {
        const QJsonObject call{{"id", "c1"},
                               {"type", "function"},
                               {"function", QJsonObject{{"name", "Command"},
                                                        {"arguments", QString::fromUtf8(QJsonDocument(arguments).toJson(
                                                                          QJsonDocument::Compact))}}}};
        return QJsonArray{QJsonObject{{"role", "user"}, {"content", "force it"}},
                          QJsonObject{{"role", "assistant"}, {"tool_calls", QJsonArray{call}}},
                          QJsonObject{{"role", "tool"},
                                      {"tool_call_id", "c1"},
                                      {"content", QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact))}}};
    };
    const QJsonObject propose{{"action", "propose_force"}, {"plc_name", "PLC_0"}};
    const QJsonObject simulated{{"ok", true}, {"environment", "simulation"}};
    // A proposal waits for an answer when its result is ok, it ran in the simulation and its mode
    // is either missing or propose, in any case and with blanks around it. Each false case breaks
    // one of these conditions.
    struct Case
    {
        const char *name;
        QJsonArray messages;
        bool awaits;
    } cases[] = {
        {"proposed in simulation", turn(propose, simulated), true},
        {"mode propose", turn(QJsonObject{{"action", "propose_force"}, {"mode", " Propose "}}, simulated), true},
        {"apply", turn(QJsonObject{{"action", "propose_force"}, {"mode", "apply"}}, simulated), false},
        {"online", turn(propose, {{"ok", true}, {"environment", "online"}}), false},
        {"refused", turn(propose, {{"ok", false}, {"environment", "simulation"}}), false},
        {"another action", turn(QJsonObject{{"action", "debug_snapshot"}}, simulated), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(forceProposalAwaitsConfirmation(c.messages), c.awaits) << c.name;
    // The proposal itself is unchanged; the user message after it is what ends the waiting.
    // Without that rule an old proposal could take a later yes as its own.
    QJsonArray answered = turn(propose, simulated);
    answered.append(QJsonObject{{"role", "user"}, {"content", "yes"}});
    EXPECT_FALSE(forceProposalAwaitsConfirmation(answered)) << "a proposal of an earlier turn";
}
