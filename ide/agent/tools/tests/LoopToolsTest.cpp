/*
 * Checks what ToolExecutor answers when ask_user, Task, findtool and the plan tools are called
 * directly, outside the agent loop. Arguments are checked first; a valid question or plan call
 * then gets a status saying that it waits for the user or is left to the loop. An offer to connect
 * the runtime is also compared with the state of the named PLC, which the fixture sets through the
 * online and simulating flags.
 */
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolExecutor.h>
#include <project/PLC_Project.h>
#include <project/tests/ProjectFixture.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Two PLCs in one project, both idle after SetUp. Despite its name, the member simulating is in
// simulation only once a test passes it to simulate().
class LoopTools : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        plc0 = addPlc(*project, "PLC_0");
        simulating = addPlc(*project, "PLC_1");
        executor.toolContext()->setProjectMag(project.get());
    }
    // An answer that is not a JSON object, such as the plain text "tool_error: unknown tool",
    // becomes an empty object here. Such answers have to be read from executeTool itself.
    QJsonObject call(const char *tool, const char *arguments)
    {
        return QJsonDocument::fromJson(executor.executeTool(tool, arguments).toUtf8()).object();
    }
    // Sets two flags with no runtime behind them. Together they make the PLC count as in
    // simulation and its project as locked for edits.
    void simulate(PLC_Project *plc)
    {
        plc->online = true;
        plc->simulating = true;
    }

    ToolExecutor executor;
    PLC_Project *plc0 = nullptr;
    PLC_Project *simulating = nullptr;
};

// Goes with an offer to stop when nothing is running; startHint goes with an offer to start what
// already runs. Both are compared word for word.
const char *const stopHint = "Do not ask the user to stop simulation or go offline now. Proceed with the edit; mutation "
                             "tools re-check the runtime lock and return project_locked_by_runtime if the state changes.";
const char *const startHint = "Do not ask the user to start simulation or connect online again. Continue with the "
                              "current runtime state; mutation tools re-check the runtime lock before writing.";

} // namespace

// No PLC is put into simulation here, so each row meets an idle runtime. Whole objects are
// compared, which makes an extra key fail as surely as a missing one.
TEST_F(LoopTools, AnswerEachCallAsTheAgentLoopWould)
{
    struct Case
    {
        const char *name;
        const char *tool;
        const char *arguments;
        QJsonObject expected;
    };
    const QJsonObject waiting{{"status", "waiting_user_input"}, {"note", "ask_user is handled by AgentLoop."}};
    // Two rows expect this. When both offers lack their names only plc_name is reported, so a
    // caller learns of hmi_root after mending the first.
    const QJsonObject missingPlc{{"error", "tool_error: missing_required_params"},
                                 {"missing_params", QJsonArray{"plc_name"}},
                                 {"hints", QJsonArray{"plc_name is required when offer_runtime_connect is true"}}};
    // Text is trimmed before it is checked: a question of two spaces is missing, and " PLC_0 "
    // finds PLC_0. The modes "dance" and " " are ignored, which leaves the same result as no
    // modes. An empty steps array and a value that is no array give different errors. Items
    // without a target are dropped: the reused row keeps only PLC_0/FB/A, hence count 1, and if
    // none is left, target is reported missing. An item that is kept needs a comment or a title
    // unless it is reused.
    const Case cases[] = {
        {"a question alone", "ask_user", R"({"question":"Which PLC?"})", waiting},
        {"no question", "ask_user", R"({"question":"  "})",
         {{"error", "tool_error: missing_required_params"},
          {"missing_params", QJsonArray{"question"}},
          {"hints", QJsonArray{"question is the question text to ask the user"}}}},
        {"runtime buttons without a PLC", "ask_user", R"({"question":"Start?","offer_runtime_connect":true})",
         missingPlc},
        {"both offers, neither name", "ask_user",
         R"({"question":"Start?","offer_runtime_connect":true,"offer_hmi_simulate":true})", missingPlc},
        {"simulate the HMI without a root", "ask_user", R"({"question":"Start?","offer_hmi_simulate":true})",
         {{"error", "tool_error: missing_required_params"},
          {"missing_params", QJsonArray{"hmi_root"}},
          {"hints", QJsonArray{"hmi_root is required when offer_hmi_simulate is true"}}}},
        {"stop an idle PLC", "ask_user",
         R"({"question":"Stop?","offer_runtime_connect":true,"plc_name":" PLC_0 ","modes":["stop_simulation"]})",
         {{"ok", false},
          {"error", "runtime_state_mismatch"},
          {"plc_name", "PLC_0"},
          {"target_environment", "idle"},
          {"lock_environment", "idle"},
          {"project_locked", false},
          {"message", "Runtime state mismatch: PLC \"PLC_0\" is idle and project edits are not locked, so there is no "
                      "simulation or online session to stop."},
          {"hint", stopHint}}},
        {"unknown modes", "ask_user",
         R"({"question":"Go?","offer_runtime_connect":true,"plc_name":"PLC_0","modes":["dance"," "]})", waiting},
        {"no modes", "ask_user", R"({"question":"Go?","offer_runtime_connect":true,"plc_name":"PLC_0"})", waiting},
        {"empty sub-plan", "declare_sub_plan_steps", R"({"steps":[]})",
         {{"ok", false},
          {"error", "empty_sub_plan"},
          {"message", "declare_sub_plan_steps requires a non-empty steps array. Do Discover first, then declare the "
                      "sub-step queue for this step."}}},
        {"steps not an array", "declare_sub_plan_steps", R"({"steps":"x"})",
         {{"error", "tool_error: missing_required_params"},
          {"missing_params", QJsonArray{"steps"}},
          {"hints", QJsonArray{"steps: array of {target, comment, kind?, reused?}"}}}},
        {"an item without comment", "declare_sub_plan_steps",
         R"({"steps":[{"target":"PLC_0/FB/A","comment":"owns A"},{"target":" PLC_0/FB/B "}]})",
         {{"ok", false},
          {"error", "missing_sub_plan_comment"},
          {"message", "Each non-reused sub-step requires comment (1–3 sentences: what this FB owns / does not). "
                      "Missing for target=PLC_0/FB/B"}}},
        {"a reused item without comment", "declare_sub_plan_steps",
         R"({"steps":[{"target":"PLC_0/FB/A","reused":true},{"comment":"no target"}]})",
         {{"ok", true},
          {"status", "handled_by_agent_loop"},
          {"count", 1},
          {"note", "declare_sub_plan_steps is handled by AgentLoop: the queue is persisted to the current step; "
                   "comment is injected into the current sub-step prompt and filled into Write."}}},
        {"a title stands in for the comment", "declare_sub_plan_steps",
         R"({"steps":[{"target":"PLC_0/FB/A","title":"A"},{"target":"PLC_0/FB/B","comment":"B"}]})",
         {{"ok", true},
          {"status", "handled_by_agent_loop"},
          {"count", 2},
          {"note", "declare_sub_plan_steps is handled by AgentLoop: the queue is persisted to the current step; "
                   "comment is injected into the current sub-step prompt and filled into Write."}}},
        {"items without target", "declare_sub_plan_steps", R"({"steps":[{"comment":"a"},{"target":7}]})",
         {{"error", "tool_error: missing_required_params"},
          {"missing_params", QJsonArray{"target"}},
          {"hints", QJsonArray{"each step item needs a non-empty target"}}}},
        {"Task called directly", "Task", R"({"description":"x","prompt":"y"})",
         {{"ok", false},
          {"error", "task_requires_agent_runtime"},
          {"message", "Task is handled by the Agent v2 loop; send a message through the chat composer."}}},
        {"plan_advance", "plan_advance", R"({"summary":"done"})",
         {{"status", "handled_by_agent_loop"}, {"note", "plan_advance is handled by AgentLoop."}}},
        {"plan_substep_advance", "plan_substep_advance", "{}",
         {{"status", "handled_by_agent_loop"},
          {"note", "plan_substep_advance is handled by AgentLoop after evidence check."}}},
        {"plan_substep_reopen", "plan_substep_reopen", R"({"target":"PLC_0/FB/A"})",
         {{"status", "handled_by_agent_loop"}, {"note", "plan_substep_reopen is handled by AgentLoop."}}},
        {"plan_substep_reopen without target", "plan_substep_reopen", "{}",
         {{"error", "tool_error: missing_required_params"},
          {"missing_params", QJsonArray{"target"}},
          {"hints", QJsonArray{"target: sub-step path to reopen (previously Done)"}}}},
    };
    // The row's name is added to a failure because the source line is the same for all rows.
    for (const Case &c : cases)
        EXPECT_EQ(call(c.tool, c.arguments), c.expected) << c.name;
}

TEST_F(LoopTools, StartingASimulatingPlcIsAMismatch)
{
    simulate(simulating);
    // Unlike the idle PLC in the table above, this one reports project_locked as true and gets the
    // other hint.
    EXPECT_EQ(call("ask_user",
                   R"({"question":"Start?","offer_runtime_connect":true,"plc_name":"PLC_1","modes":["simulation"]})"),
              (QJsonObject{{"ok", false},
                           {"error", "runtime_state_mismatch"},
                           {"plc_name", "PLC_1"},
                           {"target_environment", "simulation"},
                           {"lock_environment", "simulation"},
                           {"project_locked", true},
                           {"message", "Runtime state mismatch: PLC \"PLC_1\" is already in simulation, so starting "
                                       "simulation or connecting online again is not applicable."},
                           {"hint", startHint}}));
    // Stopping the simulating one fits; starting the idle one fits.
    EXPECT_EQ(call("ask_user", R"({"question":"Stop?","offer_runtime_connect":true,"plc_name":"PLC_1",
                                  "modes":["STOP_SIMULATION"]})")
                  .value("status"),
              QJsonValue("waiting_user_input"));
    // simulate() touched PLC_1 alone, so PLC_0 is still idle: the state of one PLC does not count
    // against an offer for another.
    EXPECT_EQ(call("ask_user", R"({"question":"Start?","offer_runtime_connect":true,"plc_name":"PLC_0",
                                  "modes":["online"]})")
                  .value("status"),
              QJsonValue("waiting_user_input"));
}

// A look-up returns the schema of a tool without running it. The name is trimmed but its case
// counts, so " Glob " is found and "glob" is not.
TEST_F(LoopTools, FindToolDescribesBuiltInSchemasOnly)
{
    const QJsonObject glob = call("findtool", R"({"name":" Glob "})");
    EXPECT_EQ(glob.value("name"), QJsonValue("Glob"));
    EXPECT_TRUE(glob.value("description").toString().startsWith("List paths under a directory prefix"));
    // Glob requires no argument, yet the key must be there with an empty array: an absent key
    // would give an undefined value, which is not equal to this one.
    EXPECT_EQ(glob.value("parameters").toObject().value("required"), QJsonValue(QJsonArray()));
    EXPECT_EQ(glob.value("returns"),
              QJsonValue("string: tool result text (usually compact JSON; errors prefixed with 'tool_error:')."));
    EXPECT_EQ(glob.value("execute_directly"),
              QJsonValue("findtool returns metadata only — it does NOT run the tool. Call Glob(...) directly in "
                         "tool_calls with the required arguments."));
    // The advice to call the tool directly is given for Glob, but neither for ask_user nor for
    // findtool itself.
    const QJsonObject askUser = call("findtool", R"({"name":"ask_user"})");
    EXPECT_EQ(askUser.value("name"), QJsonValue("ask_user"));
    EXPECT_FALSE(askUser.contains("execute_directly"));
    EXPECT_FALSE(call("findtool", R"({"name":"findtool"})").contains("execute_directly"));
    // Compared as text, because call() would turn this answer into an empty object and hide the
    // message.
    for (const char *unknown : {R"({"name":"Create"})", R"({"name":"glob"})"})
        EXPECT_EQ(executor.executeTool("findtool", unknown), "tool_error: unknown tool") << unknown;
    // Leaving the name out is a different error from an unknown name: the answer is JSON and lists
    // the missing parameter.
    EXPECT_EQ(call("findtool", "{}").value("missing_params"), QJsonValue(QJsonArray{"name"}));
}
