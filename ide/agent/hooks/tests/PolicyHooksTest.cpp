/*
 * Sends single tool calls through the registered hook chain and checks whether each one runs or is
 * refused, and with which code and text. The verdict depends on records of earlier calls in the
 * turn, so each case supplies its own history, and the fixture builds a new chain and context from
 * it. The helpers at the top write the argument and result JSON that those records and calls
 * carry. A few tests construct a hook directly, or call its static function, to reach settings the
 * chain tests do not pass.
 */
#include "HookRecordsFixture.h"

#include <agent/hooks/HookChain.h>
#include <agent/hooks/HookRegistration.h>
#include <agent/hooks/PolicyHooks.h>
#include <agent/routing/ToolAdapters.h>
#include <agent/tools/ToolRegistry.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

using namespace AgentV2;
using namespace HookRecords;

namespace {

// Result text of a successful write that changed an interface. Each name in callers stays pending
// until a later successful write to it, so a list of A and B needs two writes.
QString interfaceChange(const QStringList &callers)
{
    return json({{"ok", true}, {"interface_changed", true}, {"affected_call_sites", QJsonArray::fromStringList(callers)}});
}

// The arguments hold the old path and the result holds the new one. The refusal expected below
// names PLC_1/FB/New and PLC_1/FB/User1, both of which appear only in the result.
QJsonObject renameNeedingConfirm()
{
    return record("Rename", json({{"path", "PLC_1/FB/Old"}, {"new_name", "New"}}), true,
                  json({{"ok", true}, {"requires_user_confirm", true}, {"path", "PLC_1/FB/New"},
                        {"affected_files", QJsonArray{QJsonObject{{"path", "PLC_1/FB/User1"}, {"st_pending", true}}}}}));
}

// Empty element and event are left out of the JSON rather than written as blank values, so
// command("format_disk") carries the action key alone.
QString command(const QString &action, const QString &element = QString(), const QString &event = QString())
{
    QJsonObject args{{"action", action}};
    if (!element.isEmpty())
        args.insert("element_id", element);
    if (!event.isEmpty())
        args.insert("event", event);
    return json(args);
}

// An offset of -1 omits the key while 0 is written out, so read("A") and read("A", 0) produce
// different arguments.
QString read(const QString &path, int offset = -1)
{
    QJsonObject args{{"path", path}};
    if (offset >= 0)
        args.insert("offset", offset);
    return json(args);
}

// One table row. Rows are brace-initialised by position, so the defaulted fields have to stay last
// and a new field belongs at the end, with a default. Mode 0 is Chat and mode 1 is Agent.
struct PolicyCase
{
    const char *title;
    int mode;
    QJsonArray records;
    QString tool;
    QString arguments;
    QString code = {};  // empty: the call runs
    // Rows that leave this out check the code but not the wording.
    QString messagePart = {};
    bool planActive = false;
    // History of the current plan step, kept apart from the history of the whole turn in records.
    QJsonArray stepRecords = {};
};

class PolicyHooks : public ::testing::Test
{
protected:
    // The mode goes in twice: into the services, where it selects the hooks that get registered,
    // and into the context, which the hooks see when they run. The two must agree. The verdict
    // comes from the whole chain, so an allowed call has passed each hook that ran for it, not
    // just the one a row is about.
    HookDecision decide(const PolicyCase &c)
    {
        HookChain chain;
        HookServices services;
        services.mode = c.mode;
        services.toolRegistry = &registry;
        registerHooks(chain, services);
        HookContext context;
        context.mode = c.mode;
        context.turnToolCalls = c.records;
        context.planActive = c.planActive;
        context.stepToolCalls = c.stepRecords;
        context.stepSkillId = c.planActive ? "hmi-edit" : "";
        ToolCall call{"call", c.tool, c.arguments};
        return chain.beforeToolCall(call, context);
    }

    // Declared before the adapter, which keeps its address: members are built in this order and
    // destroyed in reverse, so the adapter does not outlive the registry.
    ToolRegistry tools;
    ToolRegistryAdapter registry{&tools};
};

} // namespace

TEST_F(PolicyHooks, ChatModeIsReadOnlyBeforeAnyOtherHook)
{
    // In Agent mode this same record stops a write with rename_caller_update_needs_confirm.
    // Getting read_only_mode here shows that the mode check answers first.
    const HookDecision write = decide({"", 0, {renameNeedingConfirm()}, "Write", pathArgs("PLC_1/FB/A")});
    EXPECT_FALSE(write.allow);
    EXPECT_EQ(write.code, "read_only_mode");
    // The whole text is compared, so wording and key order both count. QJsonObject keeps its keys
    // sorted, which gives error, hint, message, ok.
    EXPECT_EQ(write.resultText,
              R"({"error":"read_only_mode","hint":"Chat mode blocks write tools; switch to Agent mode or use read-only tools.",)"
              R"("message":"Write tools are not allowed in Chat mode.","ok":false})");
    EXPECT_TRUE(decide({"", 0, {}, "Read", pathArgs("PLC_1/FB/A")}).allow);

    // Without a registry nothing tells a read from a write: a Chat turn runs no tool.
    ReadOnlyModeHook unwired(nullptr);
    // The hook is run without the chain here, so the tool name has to be put into the context by
    // hand.
    HookContext chat;
    chat.mode = 0;
    chat.toolName = "Read";
    EXPECT_EQ(unwired.run(chat).code, "read_only_mode");
    chat.mode = 1;
    chat.toolName = "Write";
    EXPECT_TRUE(unwired.run(chat).allow) << "Agent mode is unchanged";
}

// Rows do not affect one another, because decide starts from a new chain and context each time;
// they can be reordered or removed freely.
TEST_F(PolicyHooks, DecideEachCallFromTheTurnsRecords)
{
    // Writing PLC_1/FB/Pump leaves A and B pending. A write to C is then refused until both have
    // been written successfully; names are matched without regard to case or surrounding blanks.
    const QJsonObject changed = record("Write", pathArgs("PLC_1/FB/Pump"), true, interfaceChange({"A", "B"}));
    const QJsonObject askUser = record("ask_user", json({{"question", "q"}}));
    // Matched as one continuous piece of text, so the order of the names matters as well as the
    // names.
    const QString supported = "Supported: list_modules, set_user_type_lock, set_user_var_lock, debug_runtime_env, "
                              "debug_list_call_paths, debug_snapshot, propose_breakpoint, propose_force, "
                              "submit_diagnosis_report, hmi_runtime_env, hmi_snapshot, hmi_interact";
    // Two of these use up the allowance for btn1. The row that then presses BTN1 is refused, so
    // element ids are compared without case, while the message repeats the id as the new call
    // spelled it.
    const QJsonObject press = record("Command", command("hmi_interact", "btn1", "press"));
    // Pending records stand for earlier calls of the same batch and count like finished ones. In
    // plan mode, two finished presses in the turn and one in the step count as one, so the next
    // passes; one step press plus one pending press makes two, so the next is refused. For reads
    // the window matters: after two reads at offset 0, offset 200 passes and offset 0 is refused.
    // On an HMI screen, offsets 0, 10 and 20 count as the same read.
    const QVector<PolicyCase> cases{
        {"a write to a third module waits for both callers", 1, {changed}, "Write", pathArgs("C"), "caller_sync_pending",
         "update pending callers before other writes: A, B"},
        {"a write to a caller in other case and blanks passes", 1, {changed}, "Write", pathArgs(" a "), ""},
        {"after both callers C passes", 1, {changed, write("A"), write("b")}, "Write", pathArgs("C"), ""},
        {"a failed write leaves its caller pending", 1, {changed, write("A"), write("B", false)}, "Write", pathArgs("C"),
         "caller_sync_pending", ": B"},
        {"reads pass a pending caller sync", 1, {changed}, "Read", pathArgs("C"), ""},
        {"Chat mode never asks for caller sync", 0, {changed}, "Glob", json({{"pattern", "*"}}), ""},
        {"a rename needing confirmation stops writes", 1, {renameNeedingConfirm()}, "Write", pathArgs("PLC_1/FB/X"),
         "rename_caller_update_needs_confirm", "Rename of PLC_1/FB/New may leave ST callers referencing the old name (PLC_1/FB/User1)"},
        {"the ask_user call itself passes", 1, {renameNeedingConfirm()}, "ask_user", json({{"question", "q"}}), ""},
        {"a successful ask_user releases the rename", 1, {renameNeedingConfirm(), askUser}, "Write", pathArgs("PLC_1/FB/X"), ""},
        {"a Command without action", 1, {}, "Command", "{}", "missing_command_action", "Command requires a supported action field."},
        {"an upper-case allowed action passes", 1, {}, "Command", command("LIST_MODULES"), ""},
        {"an action outside the list", 1, {}, "Command", command("format_disk"), "command_action_not_allowed",
         "Action format_disk is not allowed. " + supported},
        {"the allow-list holds in Chat mode too", 0, {}, "Command", command("format_disk"), "command_action_not_allowed"},
        {"a Chat turn sets no lock", 0, {}, "Command", command("set_user_var_lock"), "read_only_mode"},
        {"a Chat turn reads the runtime", 0, {}, "Command", command("hmi_snapshot"), ""},
        {"the third press on one element", 1, {press, press}, "Command", command("hmi_interact", "BTN1", "press"),
         "hmi_interact_repeated_element", "element_id BTN1 was already clicked/pressed 2 time(s) this turn."},
        {"goto and write presses neither count nor block", 1,
         {press, record("Command", command("hmi_interact", "btn1", "goto")), record("Command", command("hmi_interact", "btn1", "write"))},
         "Command", command("hmi_interact", "btn1", "goto"), ""},
        {"a second press passes", 1, {press, record("Command", command("hmi_interact", "btn2", "press"))}, "Command",
         command("hmi_interact", "btn1", "press"), ""},
        {"in plan mode only the step's presses count", 1, {press, press}, "Command", command("hmi_interact", "btn1", "press"),
         "", "", true, {press}},
        {"in plan mode the batch's pending presses count", 1, {press, pending("Command", command("hmi_interact", "btn1", "press"))},
         "Command", command("hmi_interact", "btn1", "press"), "hmi_interact_repeated_element", "", true, {press}},
        {"the third ask_user of a turn", 1, {askUser, askUser}, "ask_user", "{}", "ask_user_budget_exceeded",
         "ask_user was already used 2 time(s) this turn"},
        {"a failed ask_user does not count", 1, {askUser, record("ask_user", "{}", false)}, "ask_user", "{}", ""},
        {"of two in one batch the second counts the first", 1, {askUser, pending("ask_user", "{}")}, "ask_user", "{}",
         "ask_user_budget_exceeded"},
        {"the ask_user budget holds in Chat mode", 0, {askUser, askUser}, "ask_user", "{}", "ask_user_budget_exceeded"},
        {"Read A a third time", 1, {record("Read", read("PLC_1/FB/A")), record("Read", read("PLC_1/FB/A"))}, "Read",
         read("PLC_1/FB/A"), "read_repeated_path_budget", "Path PLC_1/FB/A with the same Read range was already Read 2 consecutive"},
        {"a Write resets the run of reads", 1,
         {record("Read", read("A")), record("Read", read("A")), write("B")}, "Read", read("A"), ""},
        {"another window of the same path", 1, {record("Read", read("A", 0)), record("Read", read("A", 0))}, "Read",
         read("A", 200), ""},
        {"the same window again", 1, {record("Read", read("A", 0)), record("Read", read("A", 0))}, "Read", read("A", 0),
         "read_repeated_path_budget"},
        {"a failed read does not count", 1, {record("Read", read("A")), record("Read", read("A"), false)}, "Read", read("A"), ""},
        {"file: reads are never refused", 1, {record("Read", read("file:/tmp/x")), record("Read", read("file:/tmp/x"))},
         "Read", read("file:/tmp/x"), ""},
        {"other widget ids of one HMI screen", 1,
         {record("Read", json({{"path", "PLC_1/HMI/screens/Home"}, {"id", "w1"}})),
          record("Read", json({{"path", "PLC_1/HMI/screens/Home"}, {"id", "w1"}}))},
         "Read", json({{"path", "PLC_1/HMI/screens/Home"}, {"id", "w2"}}), ""},
        {"the offset of an HMI screen read is not part of its key", 1,
         {record("Read", json({{"path", "PLC_1/HMI/screens/Home"}, {"offset", 0}})),
          record("Read", json({{"path", "PLC_1/HMI/screens/Home"}, {"offset", 10}}))},
         "Read", json({{"path", "PLC_1/HMI/screens/Home"}, {"offset", 20}}), "read_repeated_path_budget"},
        {"three identical Reads in one batch", 1, {pending("Read", read("A")), pending("Read", read("A"))}, "Read", read("A"),
         "read_repeated_path_budget"},
        {"records with an empty name neither count nor reset", 1,
         {record("Read", read("A")), record("", "{}"), record("Read", read("A"))}, "Read", read("A"), "read_repeated_path_budget"},
    };
    for (const PolicyCase &c : cases) {
        // The EXPECT checks let the loop go on after a failure, so the title is what tells which
        // row failed.
        SCOPED_TRACE(c.title);
        const HookDecision decision = decide(c);
        EXPECT_EQ(decision.allow, c.code.isEmpty());
        EXPECT_EQ(decision.code, c.code);
        // An allowed call has no error result to parse.
        if (c.code.isEmpty())
            continue;
        const QJsonObject result = errorOf(decision.resultText);
        EXPECT_EQ(result.value("error").toString(), c.code);
        // The default of true makes a missing or non-boolean "ok" fail the check too.
        EXPECT_FALSE(result.value("ok").toBool(true));
        // The expected part may sit in either text. Short parts can still be exact: ": B" matches
        // a pending list holding only B, but not ": A, B", which proves that A was released.
        EXPECT_TRUE(decision.message.contains(c.messagePart) || result.value("hint").toString().contains(c.messagePart))
            << decision.message.toStdString();
    }
}

TEST_F(PolicyHooks, TheMissingActionHintListsTheTwelveActionsInOrder)
{
    // An action made only of blanks gets the same code as an absent one. The message inside this
    // result text is worded differently from the one the table expects in decision.message for
    // "{}", so the two texts are checked separately.
    const HookDecision decision = decide({"", 1, {}, "Command", R"({"action":"  "})"});
    EXPECT_EQ(decision.resultText,
              R"({"error":"missing_command_action","hint":"Supported: list_modules, set_user_type_lock, set_user_var_lock, )"
              R"(debug_runtime_env, debug_list_call_paths, debug_snapshot, propose_breakpoint, propose_force, )"
              R"(submit_diagnosis_report, hmi_runtime_env, hmi_snapshot, hmi_interact",)"
              R"("message":"Command tool requires action.","ok":false})");
    // Adding an action means updating this count, the hint above and the supported text in the
    // table test.
    EXPECT_EQ(DangerousCommandHook::allowedActions().size(), 12);
}

// With no history the first call passes, and one successful call is enough to refuse the next, so
// a budget of zero does not block ask_user entirely.
TEST(AskUserBudget, ABudgetOfZeroActsAsOne)
{
    AskUserBudgetHook hook(0);
    HookContext context;
    context.toolName = "ask_user";
    EXPECT_TRUE(hook.run(context).allow);
    context.turnToolCalls = {record("ask_user", "{}")};
    EXPECT_EQ(hook.run(context).code, "ask_user_budget_exceeded");
}

// The key holds only what narrows a read, not the path itself.
TEST(ReadRepeatedPath, TheWindowKeyOfReadsAndBackups)
{
    // Argument names match in any case, the string "10" counts like a number, and a null value is
    // dropped.
    EXPECT_EQ(ReadRepeatedPathHook::readWindowKey("Read", R"({"path":"A","Offset":5,"limit":"10","end_line":null})"), "o=5;l=10");
    // For an HMI screen the ids replace the offset; they are trimmed, blank ones are dropped and
    // the rest are joined with commas.
    EXPECT_EQ(ReadRepeatedPathHook::readWindowKey("Read", R"({"path":"PLC_1/HMI/screens/Home#w","offset":5,"ids":[" a ","","b"]})"),
              "ids=a,b");
    EXPECT_EQ(ReadRepeatedPathHook::readWindowKey("ReadBackup", R"({"path":"A","user_backup_id":" b1 ","user_turn":3})"),
              "bid=b1;turn=3");
    // Arguments that cannot be parsed give an empty key rather than an error.
    EXPECT_EQ(ReadRepeatedPathHook::readWindowKey("Read", "not json"), "");
}
