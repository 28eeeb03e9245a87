/*
 * Checks how stored messages are turned into the form sent to the model: tool calls normalised,
 * reasoning replayed or withheld, bookkeeping of user messages removed and injected file bodies
 * stubbed. The rehydrate functions are static and read process-wide settings that
 * configureForModel and setMainWiringStep change through an instance. The order of the tests
 * therefore matters: the first one relies on the starting mode, and whatever a test sets stays in
 * force for those after it.
 */
#include <agent/context/ContextManager.h>
#include "ContextMessages.h"

#include <PrintQt.h>
#include <gtest/gtest.h>

using AgentV2::ContextManager;
using namespace ContextMessages;

namespace {

// The fixed text gives the message something to keep when its calls are dropped.
QJsonObject assistantWithReasoning(const QJsonArray &calls, const QString &reasoning)
{
    QJsonObject message = assistant(calls, "thinking done");
    message.insert("reasoning_content", reasoning);
    return message;
}

// Two file blocks, one injected in full and one as a preview, with text before them that must
// survive the stubbing.
const char kInjectedTwice[] = "see files\n--- file: a.txt ---\npath: file:/d/a.txt\nsize_bytes: 3\nread_only: true\n"
                              "injected: full\ntruncated: false\ncontent:\nabc\n--- end file ---\n"
                              "--- file: b.txt ---\npath: file:/d/b.txt\nsize_bytes: 9\nread_only: true\n"
                              "injected: preview\ntruncated: true\ncontent:\nline 1\nline 2\n--- end file ---\n";

} // namespace

// Registered first in the program: the process-wide mode is still the one it starts with.
TEST(Rehydration, BeforeTheFirstModelIsConfiguredReasoningIsBlanked)
{
    // Mode 1 sends the reasoning key with an empty string. The later tests show the other two: 0
    // sends the stored text, 2 leaves the key out.
    ASSERT_EQ(ContextManager::reasoningReplayMode(), 1);
    const QJsonObject sent
        = ContextManager::rehydrateMessage(assistantWithReasoning({toolCall("c1", "Read", {{"path", "PLC_0/Main"}})}, "plan"));
    EXPECT_EQ(sent.value("reasoning_content"), QJsonValue(""));
}

TEST(Rehydration, ToolCallsInWireForm)
{
    // Five entries that need different treatment: a call without the function wrapper, a blank
    // name, a blank id with empty arguments, arguments given as an object, and, in the list below,
    // a plain string.
    const QJsonObject flat{{"id", "f1"}, {"name", "Glob"}, {"arguments", R"({"pattern":"*"})"}};
    const QJsonObject noName{{"id", "x"}, {"function", QJsonObject{{"name", "  "}, {"arguments", "{}"}}}};
    const QJsonObject emptyId{{"id", " "}, {"function", QJsonObject{{"name", "Read"}, {"arguments", ""}}}};
    const QJsonObject objectArguments{{"id", "o1"}, {"function", QJsonObject{{"name", "Write"}, {"arguments", QJsonObject{{"path", "a"}}}}}};
    const QJsonObject sent = ContextManager::rehydrateMessage(
        assistant({noName, flat, "not an object", emptyId, objectArguments}));
    // Builds the expected call, in which index counts the calls that are kept, not their places in
    // the stored list.
    const auto wire = [](const QString &id, int index, const QString &name, const QString &arguments) {
        return QJsonObject{{"id", id}, {"type", "function"}, {"index", index},
                           {"function", QJsonObject{{"name", name}, {"arguments", arguments}}}};
    };
    // The entries with a blank name and without an object are dropped, so three of five remain,
    // numbered 0 to 2. The blank id is filled from the new index: the call stood fourth in the
    // list and becomes rehydrated_call_1. Empty arguments and arguments stored as an object both
    // become "{}".
    EXPECT_EQ(sent.value("tool_calls").toArray(),
              (QJsonArray{wire("f1", 0, "Glob", R"({"pattern":"*"})"), wire("rehydrated_call_1", 1, "Read", "{}"),
                          wire("o1", 2, "Write", "{}")}));

    // When no call survives, the tool_calls key goes, and the reasoning goes with it.
    QJsonObject allDropped = assistantWithReasoning({noName}, "why");
    const QJsonObject dropped = ContextManager::rehydrateMessage(allDropped);
    EXPECT_FALSE(dropped.contains("tool_calls"));
    EXPECT_FALSE(dropped.contains("reasoning_content"));
    EXPECT_EQ(dropped.value("content").toString(), "thinking done");
}

TEST(Rehydration, ReasoningReplayPerModel)
{
    // One endpoint serves five of the rows, so the model name makes the difference between them.
    // Capitals and surrounding blanks in a name do not prevent a match.
    const struct
    {
        const char *endpoint;
        const char *model;
        bool replay;
    } models[]{
        {"http://127.0.0.1:9/v1", "deepseek-chat", true},
        {"http://127.0.0.1:9/v1", " Kestrel-Audit ", true},
        {"http://127.0.0.1:9/v1", "qwen-plus", true},
        {"http://127.0.0.1:9/v1", "kimi-k2.7-code-preview", true},
        {"http://127.0.0.1:9/v1", "gpt-4o", false},
        {"", "", false},
    };
    for (const auto &m : models)
        EXPECT_EQ(ContextManager().configureForModel(m.endpoint, m.model), m.replay) << m.model;

    // Three messages cover the cases: calls with reasoning, calls without it, and reasoning
    // without calls.
    const QJsonObject withReasoning = assistantWithReasoning({toolCall("c1", "Read", {})}, "because");
    const QJsonObject withoutReasoning = assistant({toolCall("c1", "Read", {})});
    const QJsonObject textOnly = assistantWithReasoning({}, "because");
    ContextManager manager;
    ASSERT_TRUE(manager.configureForModel("", "deepseek-reasoner"));
    EXPECT_EQ(ContextManager::reasoningReplayMode(), 0);
    EXPECT_EQ(ContextManager::rehydrateMessage(withReasoning).value("reasoning_content"), QJsonValue("because"));
    // In replay mode a message with calls gets the key even if no reasoning was stored, with an
    // empty value.
    EXPECT_EQ(ContextManager::rehydrateMessage(withoutReasoning).value("reasoning_content"), QJsonValue(""));
    EXPECT_FALSE(ContextManager::rehydrateMessage(textOnly).contains("reasoning_content"))
        << "no reasoning without calls, whatever the mode";
    // The same message now goes out without the key, as the mode was changed for the whole
    // process.
    ASSERT_FALSE(manager.configureForModel("http://127.0.0.1:9/v1", "gpt-4o"));
    EXPECT_EQ(ContextManager::reasoningReplayMode(), 2);
    EXPECT_FALSE(ContextManager::rehydrateMessage(withReasoning).contains("reasoning_content"));
}

TEST(Rehydration, UserMessagesLoseTheirBookkeeping)
{
    // The name field is part of the message and stays, unlike the fields around it that serve the
    // session.
    const QJsonObject stored{{"role", "user"},
                             {"content", "make the pump run"},
                             {"name", "operator"},
                             {"project_backup", "b.zip"},
                             {"user_backup_id", "b1"},
                             {"user_turn", 3},
                             {"user_plain", "make the pump run"},
                             {"frame_paths", QJsonArray{"PLC_0/Main"}},
                             {"extras", QJsonObject{{"frame_paths", QJsonArray{"PLC_0/Main"}}}},
                             {"ide_context", QJsonObject{{"active", "PLC_0/Main"}}}};
    const QJsonObject plain{{"role", "user"}, {"content", "make the pump run"}, {"name", "operator"}};
    EXPECT_EQ(ContextManager::rehydrateMessage(stored), plain);
    QJsonObject withPaths = plain;
    withPaths.insert("frame_paths", QJsonArray{"PLC_0/Main"});
    // This variant keeps the top-level frame_paths and drops the rest as before.
    EXPECT_EQ(ContextManager::rehydrateWithFramePaths(stored), withPaths);

    const QJsonObject tool = toolResult("c1", QString(kInjectedTwice));
    EXPECT_EQ(ContextManager::rehydrateMessage(tool), tool) << "tool messages pass unchanged";
}

TEST(Rehydration, InjectedFileBodiesStubbedOnce)
{
    // The stub replaces a block from its injected line to the end of the body. The path, size and
    // read_only lines above it stay, so the model can still see which file it was.
    const QString stub = "injected: stub\ntruncated: true\ncontent: omitted this round — use [Plan artifacts] / "
                         "Read(file:…) if needed.\n";
    const QString stubbed = ContextManager::stubInjectedText(kInjectedTwice);
    EXPECT_EQ(stubbed, "see files\n--- file: a.txt ---\npath: file:/d/a.txt\nsize_bytes: 3\nread_only: true\n" + stub
                           + "--- end file ---\n--- file: b.txt ---\npath: file:/d/b.txt\nsize_bytes: 9\nread_only: true\n"
                           + stub + "--- end file ---\n");
    // Stubbed text has the same block markers, so a second run finds the blocks again and must not
    // alter them.
    EXPECT_EQ(ContextManager::stubInjectedText(stubbed), stubbed);
    const QJsonArray parts{QJsonObject{{"type", "text"}, {"text", kInjectedTwice}},
                           QJsonObject{{"type", "image_url"}, {"image_url", QJsonObject{{"url", "data:image/png;base64,AA"}}}}};
    // In a content array the text part is stubbed and the image part passes unchanged; a value
    // that is neither text nor array comes back as it is.
    const QJsonArray stubbedParts = ContextManager::stubInjectedContent(parts).toArray();
    EXPECT_EQ(stubbedParts.at(0)["text"].toString(), stubbed);
    EXPECT_EQ(stubbedParts.at(1), parts.at(1));
    EXPECT_EQ(ContextManager::stubInjectedContent(QJsonValue(7)), QJsonValue(7));

    // The main-wiring rounds send stored injected text stubbed; other rounds send it as stored.
    const QJsonObject stored{{"role", "user"}, {"content", kInjectedTwice}};
    // The step flag is set on an instance but read by the static rehydrateMessage, so it outlives
    // this manager. Setting it back to false keeps it from reaching later tests.
    ContextManager manager;
    manager.setMainWiringStep(true);
    EXPECT_EQ(ContextManager::rehydrateMessage(stored).value("content").toString(), stubbed);
    manager.setMainWiringStep(false);
    EXPECT_EQ(ContextManager::rehydrateMessage(stored).value("content").toString(), kInjectedTwice);
}
