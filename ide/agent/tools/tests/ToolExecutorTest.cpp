/*
 * Drives a ToolExecutor whose table holds recording tools with fixed answers, so the results show
 * what the executor itself does around a tool call. A call passes through argument parsing, key
 * and name normalising, closed topics, the runtime lock and the read-only check, and a refusal
 * shows both in the JSON answer and in a call counter that stays at zero. The fixture shares one
 * executor, one registry and one PLC within a test; what a tool received is kept per tool name and
 * overwritten by its next call.
 */
#include "RecordingTool.h"
#include "ScopedAgentLogs.h"

#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolExecutor.h>
#include <agent/tools/ToolRegistry.h>
#include <agent/tools/ToolTable.h>
#include <project/PLC_Project.h>
#include <project/tests/ProjectFixture.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace {

// Both argument errors carry this same hint and the tests compare the answer as a whole object, so
// a change of wording has to be made here too.
const char *const argumentsHint =
    "For HMI/JSON Write or Upsert, pass content as a JSON object in arguments (Right: content:{...}), not a string of "
    "JSON. If a screen Write was truncated, do not retry the full page — Upsert remaining widgets and reuse ids "
    "already on the page.";

// Sets up one PLC named PLC_0 and thirteen recording tools. The tools write into calls and
// received through raw pointers, so tests read the effect of a call from these maps.
class Executor : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        executor.setToolRegistry(&registry);
        executor.toolContext()->setProjectMag(project.get());
        plc = addPlc(*project, "PLC_0");
        // Each tool answers with ok true and its own name, which lets a test tell an answer that
        // came from the tool from a refusal made by the executor.
        for (const char *name : {"ListCatalog", "SearchManual", "Read", "Create", "Write", "Upsert", "StrReplace",
                                 "Delete", "Rename", "RestoreProjectBackup", "EipImportEds", "EipUnloadEds", "Command"})
            add(name, QStringLiteral("{\"ok\":true,\"tool\":\"%1\"}").arg(QLatin1String(name)));
    }
    void add(const QString &name, const QString &answer)
    {
        // Indexing creates the two map entries and hands their addresses to the tool. QMap entries
        // stay in place when others are inserted, but writing to a map while a copy of it exists
        // would detach it and leave the tools pointing at the old data. A second add for the same
        // name reuses the same counter.
        executor.toolTable()->add(std::make_unique<RecordingTool>(executor.toolContext(), name, answer, &calls[name],
                                                                  &received[name]));
    }
    // An answer that is not a JSON object, such as the plain text for an unknown tool, comes back
    // as an empty object. Tests of such answers call executeTool directly.
    QJsonObject run(const QString &tool, const QString &arguments)
    {
        return QJsonDocument::fromJson(executor.executeTool(tool, arguments).toUtf8()).object();
    }

    // Declared before the registry and the executor, so the temporary log folder is in place
    // before they are built and outlives them.
    ScopedAgentLogs logs;
    ToolRegistry registry;
    ToolExecutor executor;
    PLC_Project *plc = nullptr;
    QMap<QString, int> calls;
    QMap<QString, QJsonObject> received;
};

} // namespace

TEST_F(Executor, ArgumentsThatAreNoObjectAreTruncatedOrInvalid)
{
    struct Case
    {
        const char *arguments;
        bool truncated;
    };
    // In these cases a text counts as truncated when it starts with { and does not end with }. So
    // "{}}" is merely invalid, the object followed by "stray" is truncated although its braces
    // balance, and the cut-off array is invalid because it starts with [. "[]" parses, yet is
    // refused for not being an object.
    const Case cases[] = {{"{", true},           {R"({"path":"PLC_0/Ma)", true}, {"{}}", false}, {"[]", false},
                          {"word", false},        {"", false},                   {R"({"path":"x"} stray)", true},
                          {" [ {\"a\":1 ", false}, {"{\"a\":[1,2", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments);
        const QJsonObject expected =
            c.truncated ? QJsonObject{{"ok", false},
                                      {"error", "arguments_truncated"},
                                      {"message", "Tool arguments JSON was truncated (often at max_tokens)."},
                                      {"hint", argumentsHint}}
                        : QJsonObject{{"ok", false},
                                      {"error", "invalid_arguments_json"},
                                      {"message", "Tool arguments JSON is invalid."},
                                      {"hint", argumentsHint}};
        EXPECT_EQ(run("Read", QString::fromUtf8(c.arguments)), expected);
    }
    // The counter covers all nine cases: a refused argument text must never reach the tool.
    EXPECT_EQ(calls.value("Read"), 0);
}

TEST_F(Executor, KeysReachTheToolInLowerCase)
{
    struct Case
    {
        const char *arguments;
        QJsonObject expected;
    };
    // A key already in lower case wins wherever it stands in the text. Between two other spellings
    // "PATH" beats "Path", which matches the sorted key order of QJsonObject, where capitals come
    // first. Only the outer keys are lowered: "Nested" becomes "nested" but "Inner" inside it
    // stays.
    const Case cases[] = {
        {R"({"Path":"upper","path":"lower"})", {{"path", "lower"}}},
        {R"({"path":"lower","Path":"upper"})", {{"path", "lower"}}},
        {R"({"PATH":"all caps","Path":"mixed"})", {{"path", "all caps"}}},
        {R"({"Keyword":"TON","Nested":{"Inner":1}})", {{"keyword", "TON"}, {"nested", QJsonObject{{"Inner", 1}}}}},
    };
    for (const Case &c : cases) {
        run("ListCatalog", QString::fromUtf8(c.arguments));
        EXPECT_EQ(received.value("ListCatalog"), c.expected) << c.arguments;
    }
}

TEST_F(Executor, NamesAreTrimmedAndCaseSensitive)
{
    // The tool is registered as "Read", so the blanks around the name must go before the lookup.
    EXPECT_EQ(executor.executeTool(" Read ", "{}"), R"({"ok":true,"tool":"Read"})");
    EXPECT_EQ(executor.executeTool("write", "{}"), "tool_error: unknown tool");
    EXPECT_EQ(executor.executeTool("Nope", "{}"), "tool_error: unknown tool");
    // A name without a tool is shown as itself, trimmed, and a blank one gives an empty title.
    EXPECT_EQ(executor.toolDisplayName(" Unknown "), "Unknown");
    EXPECT_EQ(executor.toolDisplayName("  "), "");
    EXPECT_EQ(executor.toolDisplayName(" Read"), "Title of Read");
    // The fixture adds no tool called ask_user, yet it gets a readable title instead of its bare
    // name.
    EXPECT_EQ(executor.toolDisplayName("ask_user"), "Ask user");
}

TEST_F(Executor, ClosedDiscoveryTopicsRefuseTheirRepeats)
{
    executor.toolContext()->closeDiscoveryTopic("PID control");
    // Topics are stored in a normal form: "PID control" loses its blank and its capitals.
    ASSERT_TRUE(executor.toolContext()->closedTopics.contains("pidcontrol"));
    struct Case
    {
        const char *tool;
        const char *arguments;
        const char *refusedTopic; // null when the tool runs
    };
    // Topics match after normalising, so "PID_Control" equals "pidcontrol", and a part or an
    // extension of a closed topic matches too ("pid", "pidcontroller"). ListCatalog lets the short
    // "id" run while SearchManual refuses it. A keyword list is refused only if no open keyword is
    // left: "TON" keeps the call alive, a blank entry does not.
    const Case cases[] = {
        {"ListCatalog", R"({"keyword":"PID_Control"})", "PID_Control"},
        {"ListCatalog", R"({"keyword":" pid "})", "pid"},
        {"ListCatalog", R"({"keyword":"id"})", nullptr},
        {"ListCatalog", R"({"keywords":["PID_Control","TON"]})", nullptr},
        {"ListCatalog", R"({"keywords":[" ","PID_Control"]})", "PID_Control"},
        {"ListCatalog", R"({"name":"pidcontroller"})", "pidcontroller"},
        {"SearchManual", R"({"query":"pid"})", "pid"},
        {"SearchManual", R"({"query":"id"})", "id"},
        {"SearchManual", R"({"query":"motor"})", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.arguments);
        const QJsonObject answer = run(c.tool, c.arguments);
        if (!c.refusedTopic) {
            EXPECT_EQ(answer.value("ok"), QJsonValue(true));
            continue;
        }
        // The answer names the topic as the caller wrote it, trimmed, and not in its stored form:
        // "PID_Control" stays "PID_Control".
        const QString topic = QString::fromUtf8(c.refusedTopic);
        EXPECT_EQ(answer, (QJsonObject{{"ok", false},
                                       {"error", "discovery_closed"},
                                       {"closed_topic", topic},
                                       {"message", QString("Catalog discovery for \"%1\" is already closed this turn.")
                                                       .arg(topic)},
                                       {"hint", "Do not retry ListCatalog for this topic. Create a user FB, or "
                                                "self-implement the algorithm."},
                                       {"next", QJsonArray{"Create a user FB", "Self-implement the algorithm"}}}));
    }
}

TEST_F(Executor, ABatchResultClosesItsTopics)
{
    // Takes the place of the fixture's ListCatalog, so the executor now sees a batch answer. Only
    // the entry with discovery_closed true may close its topic, hence "Valve" stays open.
    add("ListCatalog", R"({"batch":true,"results":[{"discovery_closed":true,"closed_topic":" Motor Ramp "},
                          {"discovery_closed":false,"closed_topic":"Valve"}]})");
    run("ListCatalog", R"({"keywords":["a","b"]})");
    EXPECT_EQ(executor.toolContext()->closedTopics, QSet<QString>{"motorramp"});
    // The topic learnt from the answer blocks the next call under another spelling: " Motor Ramp "
    // and "motor_ramp" both become "motorramp".
    EXPECT_EQ(run("ListCatalog", R"({"keyword":"motor_ramp"})").value("error"), QJsonValue("discovery_closed"));
}

TEST_F(Executor, WriteToolsWaitWhileAPlcRuns)
{
    // With both flags set the PLC is reported as simulated only, which is why online_plcs must be
    // absent below.
    plc->online = true;
    plc->simulating = true;
    for (const char *tool : {"Write", "Create", "Delete"}) {
        SCOPED_TRACE(tool);
        const QJsonObject answer = run(tool, R"({"path":"PLC_0/Main"})");
        EXPECT_EQ(answer.value("error"), QJsonValue("project_locked_by_runtime"));
        EXPECT_EQ(answer.value("environment"), QJsonValue("simulation"));
        EXPECT_EQ(answer.value("simulation_plcs"), QJsonValue(QJsonArray{"PLC_0"}));
        EXPECT_FALSE(answer.contains("online_plcs"));
        EXPECT_EQ(answer.value("plc_name"), QJsonValue("PLC_0"));
        EXPECT_EQ(answer.value("message"), QJsonValue("Project edits are locked while PLC runtime is active (simulation)."));
        EXPECT_TRUE(answer.value("hint").toString().contains("stop_simulation"));
        EXPECT_EQ(calls.value(tool), 0);
    }
    EXPECT_EQ(run("Read", "{}").value("ok"), QJsonValue(true)) << "reading is not locked";
    // The lock must hold without a registry as well, so it cannot hang on the registry's read-only
    // check.
    executor.setToolRegistry(nullptr);
    EXPECT_EQ(run("Write", "{}").value("error"), QJsonValue("project_locked_by_runtime"))
        << "no writing road passes by the lock";
}

TEST_F(Executor, ReadOnlyTurnsRefuseWhatChangesTheProjectOrThePlc)
{
    registry.setReadOnlyMode(true);
    struct Case
    {
        const char *tool;
        const char *arguments;
        bool refused;
    };
    // Command counts as a reading tool, so its action decides. The action is compared without
    // blanks and case, and the two propose actions are refused only with mode "apply".
    // "Mode":"Apply" is caught as well, since both key and value are compared in lower case.
    const Case cases[] = {
        {"Write", "{}", true},
        {"Create", "{}", true},
        {"RestoreProjectBackup", "{}", true},
        {"Read", "{}", false},
        {"Command", R"({"action":"set_user_type_lock"})", true},
        {"Command", R"({"action":" SET_USER_VAR_LOCK "})", true},
        {"Command", R"({"action":"hmi_interact","event":"click"})", true},
        {"Command", R"({"action":"propose_force","mode":"apply"})", true},
        {"Command", R"({"action":"propose_breakpoint","Mode":"Apply"})", true},
        {"Command", R"({"action":"propose_breakpoint"})", false},
        {"Command", R"({"action":"propose_force","mode":"propose"})", false},
        {"Command", R"({"action":"debug_snapshot"})", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.arguments);
        const QJsonObject answer = run(c.tool, c.arguments);
        if (c.refused) {
            EXPECT_EQ(answer.value("ok"), QJsonValue(false));
            EXPECT_EQ(answer.value("error"), QJsonValue("read_only_mode"));
            EXPECT_FALSE(answer.value("message").toString().isEmpty());
        } else {
            EXPECT_EQ(answer.value("ok"), QJsonValue(true));
        }
    }
    // Read and Command are left out of the sum because some of their cases are allowed to run.
    EXPECT_EQ(calls.value("Write") + calls.value("Create") + calls.value("RestoreProjectBackup"), 0);
    registry.setReadOnlyMode(false);
    EXPECT_EQ(run("Write", "{}").value("ok"), QJsonValue(true));
}

TEST_F(Executor, EveryWriteToolLeavesAMutationEntryWithPinsHidden)
{
    const QStringList writes = {"Create", "Write", "Upsert", "StrReplace", "Delete", "Rename",
                                "RestoreProjectBackup", "EipImportEds", "EipUnloadEds"};
    for (const QString &tool : writes)
        executor.executeTool(tool, QStringLiteral(R"({"path":"PLC_0/probe_%1"})").arg(tool));
    executor.executeTool("Read", R"({"path":"PLC_0/read_probe"})");
    // Adds a second Upsert entry whose pin lies deep inside the content, to show that hiding
    // reaches nested objects and arrays.
    executor.executeTool("Upsert", R"({"path":"PLC_0/HMI/users","content":{"users":[{"name":"op","pin":"4711"}]}})");
    const QString log = logs.mutationLog();
    for (const QString &tool : writes) {
        EXPECT_TRUE(log.contains(QStringLiteral("[Mutation][%1]").arg(tool))) << tool.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("PLC_0/probe_%1").arg(tool))) << tool.toStdString();
    }
    EXPECT_FALSE(log.contains("read_probe"));
    EXPECT_FALSE(log.contains("4711"));
    // The entry keeps the key and replaces only the value. The blank after the colon belongs to
    // the indented JSON in the log, so a compact format would fail here.
    EXPECT_TRUE(log.contains("\"pin\": \"***\""));
}
