/*
 * Checks what a sub-agent may do with a delegated Task call and what JSON it hands back. A test
 * queues model replies on the fixture's server, runs a task directly or inside a whole chat turn,
 * and then reads the recorded requests to see what the model was told. Replies are used up in the
 * order they were pushed, so the queue has to follow the requests: main turn, sub-agent rounds,
 * main turn again. Tool calls meet the fixture's real registry and executor, so a refused write
 * can be proved by reading the block once more.
 */
#include "RuntimeFixture.h"

#include <agent/runtime/SubagentRunner.h>
#include <frames/tests/ModalAnswerer.h>
#include <project/PLC_Project.h>
#include <project/tests/OnlineTestSupport.h>

#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace AgentV2;

namespace {

// Text that holds no JSON object gives an empty object, so a malformed answer shows up as a failed
// comparison of its fields, not as a crash.
QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// QJsonObject keeps its keys sorted, so the same fields give the same text whatever order they
// were listed in.
QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The arguments travel as JSON text inside the JSON entry, as in the chat completions format; they
// are serialised here once and then again as part of the whole body.
QJsonObject toolCallEntry(const QString &id, const QString &name, const QJsonObject &arguments)
{
    return {{"id", id}, {"type", "function"}, {"function", QJsonObject{{"name", name}, {"arguments", compact(arguments)}}}};
}

// A complete, unstreamed reply whose assistant message carries these tool calls.
QJsonObject toolCallsCompletion(const QJsonArray &calls)
{
    const QJsonObject message{{"role", "assistant"}, {"content", ""}, {"tool_calls", calls}};
    const QJsonObject body{{"choices", QJsonArray{QJsonObject{{"index", 0}, {"message", message}, {"finish_reason", "tool_calls"}}}}};
    return {{"body", compact(body)}};
}

// Compared as one string, so the key order counts too: error, message, ok is the sorted order in
// which QJsonObject writes them.
const QString kBlockedWrite =
    R"({"error":"subagent_tool_blocked","message":"Tool Write is not available in sub-agents.","ok":false})";

} // namespace

// The runner and the delegating executor on the fixture's real registry and executor.
class Subagents : public RuntimeFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, and the adapter gets its client after that; a task run
        // before this point would have no client to ask.
        RuntimeFixture::SetUp();
        llm.setClient(&mainClient);
    }
    // Gives the raw result text, not a parsed object, so that a test can compare the exact JSON or
    // parse it as it needs.
    QString task(const QJsonObject &arguments, const QString &name = "Task")
    {
        return delegating.runTask(ToolCall{"t1", name, compact(arguments)});
    }

    // The runner and the delegating executor hold pointers to the adapters above them. Members are
    // destroyed in reverse order, so these two go before what they point to.
    LlmClientAdapter llm;
    ToolRegistryAdapter registryAdapter{&registry};
    ToolExecutorAdapter executorAdapter{&executor};
    SubagentRunner runner{&llm, &registryAdapter, &executorAdapter, "kestrel-code"};
    TaskDelegatingToolExecutor delegating{&runner, &executorAdapter};
};

TEST_F(Subagents, BlockedToolsAreAnsweredWhileAllowedOnesRun)
{
    // One reply covers five cases: a blocked write, a nested task, a question to the user, an
    // allowed call in lower case, and an entry that has no id to answer to.
    ASSERT_TRUE(server.push(toolCallsCompletion({toolCallEntry("w", "Write", {{"path", "PLC_0/FB/Motor"}}),
                                                 toolCallEntry("t", "task", {{"description", "x"}, {"prompt", "y"}}),
                                                 toolCallEntry("a", "ask_user", {{"question", "?"}}),
                                                 toolCallEntry("g", "glob", {{"pattern", "PLC_0/FB/*"}}),
                                                 QJsonObject{{"function", QJsonObject{{"name", "Read"}}}}})));
    ASSERT_TRUE(server.push(completionReply("  Motor lives at PLC_0/FB/Motor.  ")));
    // The argument keys are written in mixed case on purpose: Description and PROMPT have to be
    // found as description and prompt.
    const QJsonObject result = parse(task({{"Description", "find motor FB"}, {"PROMPT", "Where is the motor FB?"},
                                           {"subagent_type", "explore"}}));
    EXPECT_TRUE(result.value("ok").toBool()) << compact(result).toStdString();
    EXPECT_EQ(result.value("summary").toString(), "Motor lives at PLC_0/FB/Motor.");
    // Two rounds: the one that asked for tools and the one that gave the summary. The summary
    // comes back without the blanks around it.
    EXPECT_EQ(result.value("turns_used").toInt(), 2);
    EXPECT_EQ(result.value("description").toString(), "find motor FB");

    const QList<QJsonObject> requests = mainRequests();
    ASSERT_EQ(requests.size(), 2);
    for (const QJsonObject &body : requests) {
        EXPECT_FALSE(body.value("stream").toBool()) << "sub-agent requests are silent";
        EXPECT_EQ(body.value("model").toString(), "kestrel-code");
    }
    // The offered tools must be a subset of the policy's list for the mode. The check for Glob
    // keeps an empty offer from passing the loop unnoticed.
    QStringList offered;
    for (const QJsonValue &tool : requests.first().value("tools").toArray())
        offered << tool.toObject().value("function").toObject().value("name").toString();
    for (const QString &name : offered)
        EXPECT_TRUE(SubagentToolPolicy::toolsForMode("explore").contains(name)) << name.toStdString();
    EXPECT_TRUE(offered.contains("Glob"));

    // The second request repeats the conversation, so it holds the tool answers to the first
    // reply. They are keyed by call id; an answer sent for the entry without an id would add a
    // fifth key, the empty one.
    QHash<QString, QString> answers;
    const QJsonArray messages = requests.at(1).value("messages").toArray();
    for (const QJsonValue &message : messages)
        if (message.toObject().value("role").toString() == "tool")
            answers.insert(message.toObject().value("tool_call_id").toString(), message.toObject().value("content").toString());
    EXPECT_EQ(answers.size(), 4) << "the entry without an id gets no tool message";
    EXPECT_EQ(answers.value("w"), kBlockedWrite);
    EXPECT_EQ(parse(answers.value("t")).value("error").toString(), "subagent_tool_blocked");
    // The message names the tool as the model wrote it, not in the policy's spelling.
    EXPECT_EQ(parse(answers.value("a")).value("message").toString(), "Tool ask_user is not available in sub-agents.");
    EXPECT_TRUE(answers.value("g").contains("PLC_0/FB/Motor")) << answers.value("g").toStdString();
    // Index 2 is the assistant message, after the two messages that open the conversation. It has
    // five entries against four answers.
    EXPECT_EQ(messages.at(2).toObject().value("tool_calls").toArray().size(), 5) << "the assistant message keeps every entry";
}

TEST_F(Subagents, EndingsAndRoundLimit)
{
    // A model that never stops calling tools.
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(server.push(toolCallsCompletion({toolCallEntry(QString("g%1").arg(i), "Glob", {{"pattern", "PLC_0/*"}})})));
    // Eight replies are queued because eight rounds is the limit of a task that sets none. Each
    // round ends in another Glob call, so the run stops on the limit with turns_used 8.
    QJsonObject result = parse(task({{"description", "d"}, {"prompt", "p"}}));
    EXPECT_FALSE(result.value("ok").toBool());
    EXPECT_EQ(result.value("error").toString(), "Subagent reached max LLM rounds without summary");
    EXPECT_EQ(result.value("turns_used").toInt(), 8);
    // No type was given in the arguments, and the result names explore as the default.
    EXPECT_EQ(result.value("subagent_type").toString(), "explore");
    EXPECT_EQ(mainRequests().size(), 8);

    // A reply of blanks is an error of its own, apart from running out of rounds: the model did
    // stop, but said nothing.
    ASSERT_TRUE(server.push(completionReply("   ")));
    SubagentRequest one;
    one.prompt = "p";
    one.maxRounds = 0;
    SubagentResult blank = runner.run(one);
    EXPECT_EQ(blank.error, "Subagent returned empty summary");
    EXPECT_EQ(blank.turnsUsed, 1) << "max rounds 0 runs one round";

    // Two rounds succeed and the third request fails with status 400. turns_used stays at 2, so a
    // failed request is not counted as a round.
    ASSERT_TRUE(server.push(toolCallsCompletion({toolCallEntry("r1", "Glob", {{"pattern", "PLC_0/*"}})})));
    ASSERT_TRUE(server.push(toolCallsCompletion({toolCallEntry("r2", "Glob", {{"pattern", "PLC_0/*"}})})));
    ASSERT_TRUE(server.push({{"status", 400}, {"body", R"({"error":{"message":"bad request"}})"}}));
    result = parse(task({{"description", "d"}, {"prompt", "p"}, {"subagent_type", "Hardware"}}));
    EXPECT_FALSE(result.value("ok").toBool());
    EXPECT_EQ(result.value("turns_used").toInt(), 2);
    EXPECT_FALSE(result.value("error").toString().isEmpty());
    EXPECT_EQ(result.value("subagent_type").toString(), "Hardware") << "echoed as written";
}

TEST_F(Subagents, TaskArgumentsAndBatchOrder)
{
    // Three kinds of bad call give three errors: an object without the needed keys, valid JSON
    // that is an array instead of an object, and an executor that has no runner.
    EXPECT_EQ(task({}, "Task"), R"({"error":"missing_required_params","message":"Task requires description and prompt.","ok":false})");
    EXPECT_EQ(delegating.runTask(ToolCall{"t", "Task", "[1,2]"}), R"({"error":"invalid_task_arguments","ok":false})");
    TaskDelegatingToolExecutor unwired(nullptr, nullptr);
    // The empty arguments would also lack description and prompt, yet the answer is about the
    // missing runner: that is looked at first.
    EXPECT_EQ(parse(unwired.runTask(ToolCall{"t", "Task", "{}"})).value("error").toString(), "subagent_unconfigured");
    // With no inner executor the call still gets a result under the list's own slot, so the caller
    // has one answer for one call.
    const QList<ToolCallResult> orphans = unwired.executeCalls({ToolCall{"g", "Glob", "{}"}}, {});
    ASSERT_EQ(orphans.size(), 1);
    EXPECT_EQ(parse(orphans.first().result).value("error").toString(), "inner_executor_unavailable");

    ASSERT_TRUE(server.push(completionReply("Motor and Valve.")));
    const QJsonObject capitalised = parse(task({{"Description", "d"}, {"Prompt", "p"}, {"Subagent_Type", "Hardware"}}));
    EXPECT_TRUE(capitalised.value("ok").toBool()) << compact(capitalised).toStdString();
    EXPECT_EQ(capitalised.value("description").toString(), "d");
    EXPECT_EQ(capitalised.value("subagent_type").toString(), "Hardware");

    ASSERT_TRUE(server.push(completionReply("Two FBs.")));
    // The task stands second in the batch but its record comes first; the others follow in their
    // own order, so t, r, g comes from r, t, g. Whoever reads the records has to match them by id,
    // not by position.
    const QList<ToolCallResult> records = delegating.executeCalls(
        {ToolCall{"r", "Read", compact({{"path", "PLC_0/FB/Motor"}})},
         ToolCall{"t", "task", compact({{"description", "d"}, {"prompt", "p"}})},
         ToolCall{"g", "Glob", compact({{"pattern", "PLC_0/FB/*"}})}},
        {});
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records.at(0).id, "t");
    EXPECT_TRUE(records.at(0).ok);
    EXPECT_EQ(records.at(1).id, "r");
    EXPECT_EQ(records.at(2).id, "g");
    // Valve comes from the project, which shows that the ordinary calls of a mixed batch really
    // went to the inner executor.
    EXPECT_TRUE(records.at(2).result.contains("PLC_0/FB/Valve"));
}

TEST(SubagentPolicy, DenyListFirstWhateverTheCase)
{
    // The refusal must hold for every pairing of these types and names, even for a type the policy
    // does not know. Blank and empty names are refused as well.
    for (const char *type : {"explore", "generalPurpose", "manual-help", "hardware", "other"})
        for (const char *name : {"Task", "WRITE", "upsert", "StrReplace", "Create", "Delete", "Ask_User", "finish",
                                 "speak", "command", "EipImportEds", "EipUnloadEds", " ", ""})
            EXPECT_FALSE(SubagentToolPolicy::isToolAllowed(name, type)) << name << " " << type;
    // Both the tool name and the type are matched without regard to case or surrounding blanks.
    // The modes differ in their lists: hardware has ListCatalog but not Glob.
    EXPECT_TRUE(SubagentToolPolicy::isToolAllowed(" glob ", "Explore"));
    EXPECT_FALSE(SubagentToolPolicy::isToolAllowed("Glob", " Hardware "));
    EXPECT_TRUE(SubagentToolPolicy::isToolAllowed("ListCatalog", "HARDWARE"));
    // An unknown type still gets a tool list, and its prompt below is the one for explore. The 13
    // pins the length of that list, so adding or removing a tool there has to change it here.
    EXPECT_EQ(SubagentToolPolicy::toolsForMode("unknown").size(), 13);
    EXPECT_TRUE(SubagentToolPolicy::systemPrompt("Hardware").contains("\nMode: hardware — Read PLC*/Hardwareconfig"));
    EXPECT_TRUE(SubagentToolPolicy::systemPrompt("unknown").endsWith(
        "\nMode: explore — prioritize Glob/Grep/Read to map the path space quickly.\n"));
    // Of the three entries just Read remains: Write is denied, and the number 3 is no schema
    // object.
    const QJsonArray schemas{QJsonObject{{"function", QJsonObject{{"name", "Read"}}}},
                             QJsonObject{{"function", QJsonObject{{"name", "Write"}}}}, QJsonValue(3)};
    EXPECT_EQ(SubagentToolPolicy::filterToolSchemas(schemas, "hardware").size(), 1);
}

TEST_F(Subagents, ATaskOfTheMainTurnStaysOutOfTheSession)
{
    // The spy is connected before the message is sent, so it also sees the first deltas of the
    // turn.
    QSignalSpy deltas(runtime.get(), &AgentV2Runtime::assistantStreamDelta);
    routeTo("project-explore");
    // The four replies belong, in this order, to the main turn's Task call, the sub-agent's Glob
    // round, its summary, and the main turn's closing text. In the recorded requests 1 and 2 are
    // therefore the sub-agent's, and 3 is the main model's.
    ASSERT_TRUE(server.push(toolCallReply("task-1", "Task",
                                          {{"description", "find motor FB"}, {"prompt", "Find the motor FB"},
                                           {"subagent_type", "explore"}})));
    ASSERT_TRUE(server.push(toolCallsCompletion({toolCallEntry("sub-glob", "Glob", {{"pattern", "PLC_0/FB/*"}})})));
    ASSERT_TRUE(server.push(completionReply("Motor is PLC_0/FB/Motor.")));
    ASSERT_TRUE(server.push(streamedText("The motor FB is PLC_0/FB/Motor.")));
    send("Where is the motor FB?");
    ASSERT_TRUE(waitForTurnEnd());
    const QList<QJsonObject> requests = mainRequests();
    ASSERT_EQ(requests.size(), 4);
    EXPECT_FALSE(requests.at(1).contains("purpose"));
    // The main model sees the delegated work as a single tool message under its own call id, with
    // the result JSON as content.
    QString taskResult;
    for (const QJsonValue &message : requests.at(3).value("messages").toArray())
        if (message.toObject().value("tool_call_id").toString() == "task-1")
            taskResult = message.toObject().value("content").toString();
    EXPECT_EQ(parse(taskResult).value("summary").toString(), "Motor is PLC_0/FB/Motor.") << taskResult.toStdString();
    EXPECT_EQ(parse(taskResult).value("turns_used").toInt(), 2);
    const QString stored = QString::fromUtf8(QJsonDocument(chatSession->messages()).toJson());
    EXPECT_TRUE(stored.contains("task-1"));
    EXPECT_FALSE(stored.contains("sub-glob")) << "the sub-agent's calls never reach the session";
    // The closing text of the main turn is worded differently from the summary, so finding the
    // summary in a delta can mean just one thing: the sub-agent's reply was streamed to the chat.
    for (const QList<QVariant> &delta : deltas)
        EXPECT_FALSE(delta.first().toString().contains("Motor is PLC_0/FB/Motor.")) << "the sub-agent is silent";
}

TEST_F(Subagents, InAReadOnlyTurnTheSubagentReadsAndWritesNothing)
{
    const QString motorBefore = call("Read", {{"path", "PLC_0/FB/Motor"}}).value("content").toString();
    // An empty text here would make the comparison at the end pass without proving anything.
    ASSERT_FALSE(motorBefore.isEmpty());
    routeTo("project-explore");
    ASSERT_TRUE(server.push(toolCallReply("task-1", "Task", {{"description", "look"}, {"prompt", "Look at Motor"}})));
    ASSERT_TRUE(server.push(toolCallsCompletion(
        {toolCallEntry("r", "Read", {{"path", "PLC_0/FB/Motor"}}),
         toolCallEntry("w", "Write", {{"path", "PLC_0/FB/Motor"}, {"content", "FUNCTION_BLOCK Motor\nEND_FUNCTION_BLOCK"}})})));
    ASSERT_TRUE(server.push(completionReply("Motor calls TON.")));
    ASSERT_TRUE(server.push(streamedText("Motor calls TON.")));
    send("Look at Motor", ChatMode);
    ASSERT_TRUE(waitForTurnEnd());
    EXPECT_TRUE(registry.readOnlyMode());
    const QList<QJsonObject> requests = mainRequests();
    ASSERT_GE(requests.size(), 3);
    // Messages without a call id all land under the empty key, which no check reads.
    QHash<QString, QString> answers;
    for (const QJsonValue &message : requests.at(2).value("messages").toArray())
        answers.insert(message.toObject().value("tool_call_id").toString(), message.toObject().value("content").toString());
    // Reading works in the same round in which the write is refused, so one blocked call does not
    // spoil its neighbours.
    EXPECT_TRUE(answers.value("r").contains("TON")) << answers.value("r").toStdString();
    EXPECT_EQ(answers.value("w"), kBlockedWrite);
    EXPECT_EQ(call("Read", {{"path", "PLC_0/FB/Motor"}}).value("content").toString(), motorBefore);
}

// The sub-agent's calls reach the turn's executor behind the same guard as in a read-only turn, so a
// simulating PLC's project stays as it is; the main model's own write meets the executor's runtime lock.
TEST_F(Subagents, WhileThePlcSimulatesNeitherTheSubagentNorTheTurnChangesTheProject)
{
    IdeSimulator sim;
    StandInMainWindow window(project.get());
    ASSERT_TRUE(writeMoveToD0(plc));
    // Exists before the simulation starts, so that dialogs raised by the start are answered; the
    // texts it gathered go into the failure message.
    ModalAnswerer answerer;
    QString error;
    ASSERT_TRUE(plc->startVirUvuulation(&error)) << (QStringList(error) + answerer.texts).join("\n").toStdString();
    // Without this the refusals below could come from a PLC that is not simulating at all.
    ASSERT_EQ(plc->runtimeMode(), 1);
    const QString motorBefore = call("Read", {{"path", "PLC_0/FB/Motor"}}).value("content").toString();
    ASSERT_FALSE(motorBefore.isEmpty());
    // This source has no TON call, so a write that got through would change what Read returns.
    const QString emptyMotor = "FUNCTION_BLOCK Motor\nEND_FUNCTION_BLOCK";

    routeTo("project-explore");
    ASSERT_TRUE(server.push(toolCallReply(
        "task-1", "Task", {{"description", "tidy"}, {"prompt", "Empty Motor"}, {"subagent_type", "generalPurpose"}})));
    // The general type is used, and rename in lower case beside Write, to show that the wider mode
    // opens neither of them.
    ASSERT_TRUE(server.push(toolCallsCompletion({toolCallEntry("w", "Write", {{"path", "PLC_0/FB/Motor"}, {"content", emptyMotor}}),
                                                 toolCallEntry("n", "rename", {{"path", "PLC_0/FB/Motor"}, {"new_name", "Fan"}}),
                                                 toolCallEntry("r", "read", {{"path", "PLC_0/FB/Motor"}})})));
    ASSERT_TRUE(server.push(completionReply("Motor could not be changed.")));
    // The fourth reply makes the main model try the same write itself. It is refused for another
    // reason, the runtime lock, and the last request carries that answer.
    ASSERT_TRUE(server.push(toolCallReply("w-main", "Write", {{"path", "PLC_0/FB/Motor"}, {"content", emptyMotor}})));
    ASSERT_TRUE(server.push(streamedText("Motor is locked while PLC_0 simulates.")));
    send("Empty Motor");
    ASSERT_TRUE(waitForTurnEnd());

    const QList<QJsonObject> requests = mainRequests();
    ASSERT_GE(requests.size(), 4);
    QHash<QString, QString> subagentAnswers;
    for (const QJsonValue &message : requests.at(2).value("messages").toArray())
        subagentAnswers.insert(message.toObject().value("tool_call_id").toString(), message.toObject().value("content").toString());
    EXPECT_EQ(subagentAnswers.value("w"), kBlockedWrite);
    EXPECT_EQ(parse(subagentAnswers.value("n")).value("error").toString(), "subagent_tool_blocked");
    EXPECT_TRUE(subagentAnswers.value("r").contains("TON")) << subagentAnswers.value("r").toStdString();
    QString mainWrite;
    for (const QJsonValue &message : requests.last().value("messages").toArray())
        if (message.toObject().value("tool_call_id").toString() == "w-main")
            mainWrite = message.toObject().value("content").toString();
    EXPECT_EQ(parse(mainWrite).value("error").toString(), "project_locked_by_runtime") << mainWrite.toStdString();
    EXPECT_EQ(call("Read", {{"path", "PLC_0/FB/Motor"}}).value("content").toString(), motorBefore);
    plc->onPLCCloseConnest(false);
}
