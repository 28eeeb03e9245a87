/*
 * Runs plug-ins as child processes that speak JSON-RPC over stdio, and checks handshake, ids,
 * results, time limits, stopping, restarts and the way ToolExecutor reaches them. The fixture
 * prepares the environment and the registry, then a test installs one peer, which writes a
 * manifest and reloads. The process itself is started by a call, not by the reload. A peer given
 * --record notes the messages it receives in received.jsonl, and the tests read the order of
 * events from there.
 */
#include "McpFixture.h"
#include "McpPeers.h"

#include <agent/tools/McpPluginRegistry.h>
#include <agent/tools/ToolExecutor.h>
#include <agent/tools/ToolRegistry.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <sys/types.h>

namespace {

// A plug-in folder whose manifests start the test peers; the registry of one chat session over it.
class McpStdio : public McpFixture
{
protected:
    void SetUp() override
    {
        McpFixture::SetUp();
        savedNodePath = qgetenv("NODE_PATH");
        // A child process inherits the environment, so this has to be set before the first call.
        // Node looks here for modules it does not find beside server.js, which lies in a temporary
        // folder without any.
        qputenv("NODE_PATH", McpPeers::npmModules().toUtf8());
        registry.setBaseDir(aiFolder());
        registry.setEnabled(true);
        McpTimeouts timeouts;
        timeouts.responseMs = 20000;
        registry.setTimeouts(timeouts);
    }
    void TearDown() override
    {
        registry.reload();
        qputenv("NODE_PATH", savedNodePath);
        McpFixture::TearDown();
    }
    // The SDK server copied in as server.js beside its manifest, started in that folder.
    void installSdkServer(const QStringList &extraArgs = {})
    {
        // QFile::copy refuses to overwrite, so a second install in one test would fail without
        // this.
        QFile::remove(dir.filePath("server.js"));
        ASSERT_TRUE(QFile::copy(McpPeers::supportFile("mcp_sdk_echo_server.js"), dir.filePath("server.js")));
        // The script name is relative and is found because the manifest sets cwd to the folder it
        // was copied into.
        QJsonArray args{"server.js", "--record", record()};
        for (const QString &arg : extraArgs)
            args.append(arg);
        const QJsonObject manifest{{"plugin_id", "echo"}, {"transport", "stdio"}, {"command", "node"},
                                   {"args", args}, {"cwd", dir.path()},
                                   {"tools", QJsonArray{QJsonObject{{"name", "echo"}}, QJsonObject{{"name", "json"}},
                                                       QJsonObject{{"name", "number"}}, QJsonObject{{"name", "pid"}}}}};
        writeManifest("echo.json", QJsonDocument(manifest).toJson());
        registry.reload();
    }
    // The script is named by its full path, so no cwd is needed. The tool names given here both
    // fill the manifest and select the answer a test expects from the peer.
    void installResponder(const QStringList &tools, const QStringList &extraArgs = {})
    {
        QJsonArray args{McpPeers::supportFile("mcp_responder.py"), "--stdio"};
        for (const QString &arg : extraArgs)
            args.append(arg);
        QJsonArray entries;
        for (const QString &tool : tools)
            entries.append(QJsonObject{{"name", tool}});
        writeManifest("responder.json", QJsonDocument(QJsonObject{{"plugin_id", "responder"}, {"transport", "stdio"},
                                                                  {"command", "/usr/bin/python3"}, {"args", args},
                                                                  {"tools", entries}})
                                            .toJson());
        registry.reload();
    }
    // A restarted peer adds to the same file, so the messages of two processes stand one after the
    // other.
    QString record() const { return dir.filePath("received.jsonl"); }

    McpPluginRegistry registry;
    QByteArray savedNodePath;
};

} // namespace

TEST_F(McpStdio, TheSdkServerAnswersAfterTheHandshake)
{
    if (!McpPeers::sdkInstalled())
        QUORVANTIS_MISSING_PEER("@modelcontextprotocol/sdk in scripts/npm-peers (scripts/install-deps.sh)");
    installSdkServer({"--banner"});
    ASSERT_EQ(registry.toolSchemas().size(), 4);
    // The manifest gives this tool no description, so the default stands. The schemas are there
    // before any process has been called.
    EXPECT_EQ(registry.toolSchemas().at(0).toObject().value("function").toObject().value("description"),
              QJsonValue("External MCP plugin tool"));
    // The blanks reach the server unchanged, as the recorded call further down shows; they are
    // trimmed only in the text that comes back.
    EXPECT_EQ(registry.callTool("echo", {{"text", "  hello there  "}}),
              R"({"ok":true,"plugin_id":"echo","text":"hello there"})");
    // A JSON object is returned as it is. The 42 in the next check is no object, so it is wrapped
    // as text with ok and plugin_id.
    EXPECT_EQ(registry.callTool("json", {}), R"({"a":1,"b":[1,2]})");
    EXPECT_EQ(registry.callTool("number", {}), R"({"ok":true,"plugin_id":"echo","text":"42"})");

    const QList<QJsonObject> messages = McpPeers::recorded(record());
    // One handshake serves all three calls: initialize, the notification and three tools/call make
    // five messages. Ids run over the requests only, so the calls have 2, 3 and 4.
    ASSERT_EQ(messages.size(), 5);
    EXPECT_EQ(messages.at(0).value("method"), QJsonValue("initialize"));
    EXPECT_EQ(messages.at(0).value("id"), QJsonValue(1));
    EXPECT_EQ(messages.at(0).value("params").toObject(),
              (QJsonObject{{"protocolVersion", "2024-11-05"},
                           {"capabilities", QJsonObject()},
                           {"clientInfo", QJsonObject{{"name", "CORVID"}, {"version", "1.0"}}}}));
    // A notification carries no id, and the client must not wait for an answer to it.
    EXPECT_EQ(messages.at(1), (QJsonObject{{"jsonrpc", "2.0"}, {"method", "notifications/initialized"}}));
    const QJsonObject call{{"jsonrpc", "2.0"},
                           {"id", 2},
                           {"method", "tools/call"},
                           {"params", QJsonObject{{"name", "echo"}, {"arguments", QJsonObject{{"text", "  hello there  "}}}}}};
    EXPECT_EQ(messages.at(2), call);
    EXPECT_EQ(messages.at(4).value("id"), QJsonValue(4));
}

TEST_F(McpStdio, AServerKilledBetweenCallsIsStartedAgainWithIdsGoingOn)
{
    if (!McpPeers::sdkInstalled())
        QUORVANTIS_MISSING_PEER("@modelcontextprotocol/sdk in scripts/npm-peers (scripts/install-deps.sh)");
    installSdkServer();
    const QJsonObject first = QJsonDocument::fromJson(registry.callTool("pid", {}).toUtf8()).object();
    const qint64 pid = first.value("text").toString().toLongLong();
    // Text that is not a number converts to 0, and kill with 0 would signal the test's own process
    // group, so the test must end here in that case.
    ASSERT_GT(pid, 0);
    // The test's own plug-in process, ended by its id.
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    // Signal 0 sends nothing and only asks whether the process exists. A killed child still exists
    // until its parent has collected it; qWaitFor runs the event loop meanwhile, so QProcess can
    // do that. Calling earlier could still meet the old process.
    ASSERT_TRUE(QTest::qWaitFor([pid] { return ::kill(pid_t(pid), 0) != 0; }, 10000));
    const QJsonObject second = QJsonDocument::fromJson(registry.callTool("pid", {}).toUtf8()).object();
    EXPECT_NE(second.value("text").toString().toLongLong(), pid);
    // Six messages give four ids, because the two notifications have none.
    QList<qint64> ids;
    QStringList methods;
    for (const QJsonObject &message : McpPeers::recorded(record())) {
        methods.append(message.value("method").toString());
        if (message.contains("id"))
            ids.append(message.value("id").toVariant().toLongLong());
    }
    EXPECT_EQ(methods, QStringList({"initialize", "notifications/initialized", "tools/call", "initialize",
                                    "notifications/initialized", "tools/call"}));
    // The new process is greeted with id 3, not with 1: the count belongs to the client and goes
    // on over a restart.
    EXPECT_EQ(ids, (QList<qint64>{1, 2, 3, 4}));
}

TEST_F(McpStdio, ResultsAndFailuresOfAScriptedPeer)
{
    installResponder({"blank_first", "other_type_first", "structured", "neither", "empty", "error_message",
                      "error_code", "string_id", "noisy", "hello"});
    struct Case
    {
        const char *tool;
        const char *expected;
    };
    // The calls run one after the other on the same registry, so an error must leave the next call
    // unharmed. Content without text that can be used is passed over for a later text. A result
    // with neither text nor structured content comes back whole, as in "neither", and only an
    // empty one is an error. An answer whose id is the text form of the number still matches its
    // request.
    const Case cases[] = {
        {"blank_first", R"({"ok":true,"plugin_id":"responder","text":"second"})"},
        {"other_type_first", R"({"ok":true,"plugin_id":"responder","text":"after image"})"},
        {"structured", R"({"a":1,"b":2})"},
        {"neither", R"({"isError":false,"note":"no text"})"},
        {"empty", R"({"error":"mcp_empty_result","message":"Plugin returned empty tool result","ok":false})"},
        {"error_message", R"({"error":"mcp_stdio_error","message":"boom","ok":false})"},
        {"error_code", R"({"error":"mcp_stdio_error","message":"JSON-RPC error -32601","ok":false})"},
        {"string_id", R"({"ok":true,"plugin_id":"responder","text":"matched by text id"})"},
        {"noisy", R"({"ok":true,"plugin_id":"responder","text":"hello"})"},
        {"hello", R"({"ok":true,"plugin_id":"responder","text":"hello"})"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(registry.callTool(c.tool, {}), QString::fromUtf8(c.expected)) << c.tool;
}

TEST_F(McpStdio, APeerThatNeverAnswersTimesOut)
{
    installResponder({"silent", "hello"});
    McpTimeouts timeouts;
    // Short enough to keep the test quick. The limit is handed to the registry after the reload
    // and holds for the next call without another one.
    timeouts.responseMs = 300;
    registry.setTimeouts(timeouts);
    EXPECT_EQ(registry.callTool("silent", {}),
              R"({"error":"mcp_stdio_error","message":"MCP stdio response timeout","ok":false})");
    // The short limit was for the silent call; a loaded machine may need longer for the answer.
    timeouts.responseMs = 20000;
    registry.setTimeouts(timeouts);
    EXPECT_EQ(registry.callTool("hello", {}), R"({"ok":true,"plugin_id":"responder","text":"hello"})")
        << "the same process serves the next call";
}

// A plug-in that never answers holds up only its own call: the window goes on serving its events (a
// timer and a click of a real button), and the Stop button ends the call and the process with it.
TEST_F(McpStdio, AStopEndsACallThatNeverAnswersWhileTheWindowStaysLive)
{
    installResponder({"silent", "hello"}, {"--record", record()});
    McpTimeouts timeouts;
    // Ten minutes, so that only the button can end the call within the test's time.
    timeouts.responseMs = 600000;
    registry.setTimeouts(timeouts);
    QStringList started;
    QObject::connect(&registry, &McpPluginRegistry::callStarted, [&](const QString &tool) { started << tool; });
    QPushButton stop("Stop");
    stop.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stop));
    // callTool has not returned when this runs: the click is delivered by the event loop inside
    // it, so cancelCalls works on a call still further up the stack.
    QObject::connect(&stop, &QPushButton::clicked, [&] { registry.cancelCalls(); });
    int ticks = 0;
    QTimer ticker;
    // Every tenth tick, about 200 ms, looks at the record. Three messages mean that initialize,
    // the notification and the call itself have arrived. With fewer the count goes back to 0 and
    // ten more ticks are awaited; after the click it passes 10, so the button is pressed once. A
    // final count of 10 or more therefore also shows that the click was made.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // Pressed once the call has surely reached the plug-in and waits for it.
        if (++ticks == 10 && McpPeers::recorded(record()).size() >= 3)
            QTest::mouseClick(&stop, Qt::LeftButton);
        else if (ticks == 10)
            ticks = 0;
    });
    ticker.start(20);
    EXPECT_EQ(registry.callTool("silent", {}),
              R"({"error":"mcp_stopped","message":"The plug-in call was stopped.","ok":false})");
    ticker.stop();
    EXPECT_GE(ticks, 10) << "the timer was served while the call ran";
    EXPECT_EQ(started, QStringList{"silent"});
    EXPECT_FALSE(registry.isCalling());

    // A stop holds for the running call only; nothing of it may be left to end this one.
    EXPECT_EQ(registry.callTool("hello", {}), R"({"ok":true,"plugin_id":"responder","text":"hello"})");
    QStringList methods;
    for (const QJsonObject &message : McpPeers::recorded(record()))
        methods.append(message.value("method").toString());
    EXPECT_EQ(methods, QStringList({"initialize", "notifications/initialized", "tools/call", "initialize",
                                    "notifications/initialized", "tools/call"}))
        << "the stopped plug-in was ended, the next call starts it again";
}

TEST_F(McpStdio, ProcessesThatEndOrNeverStart)
{
    installResponder({"hello"}, {"--exit-at-once"});
    EXPECT_EQ(registry.callTool("hello", {}),
              R"({"error":"mcp_stdio_error","message":"MCP stdio process exited unexpectedly","ok":false})");
    // The same file name is used so that the old manifest is gone. Under another name both would
    // offer hello, and the call would go to the first file.
    writeManifest("responder.json", R"({"plugin_id":"missing","transport":"stdio",
        "command":"/nonexistent/mcp-server","tools":[{"name":"hello"}]})");
    registry.reload();
    const QJsonObject answer = QJsonDocument::fromJson(registry.callTool("hello", {}).toUtf8()).object();
    EXPECT_EQ(answer.value("error"), QJsonValue("mcp_stdio_error"));
    // The reason after the prefix is left open, as its wording depends on the system.
    EXPECT_TRUE(answer.value("message").toString().startsWith("failed to start MCP stdio process: "))
        << answer.value("message").toString().toStdString();
}

TEST_F(McpStdio, TheExecutorFindsPlugInToolsAfterTheBuiltInOnes)
{
    // The manifest claims ask_user, the name of a built-in tool, to create the clash checked
    // below.
    installResponder({"hello", "ask_user"});
    ToolRegistry tools;
    ToolExecutor executor;
    // The executor is given plain pointers, so both registries are declared before it and outlive
    // it.
    executor.setToolRegistry(&tools);
    executor.setMcpPluginRegistry(&registry);
    EXPECT_EQ(executor.executeTool("hello", "{\"Text\":1}"), R"({"ok":true,"plugin_id":"responder","text":"hello"})");
    // The responder's answers carry plugin_id and text; a status of waiting_user_input can only
    // come from the built-in tool.
    EXPECT_EQ(QJsonDocument::fromJson(executor.executeTool("ask_user", R"({"question":"q"})").toUtf8())
                  .object()
                  .value("status"),
              QJsonValue("waiting_user_input"))
        << "a built-in name is never sent to a plug-in";
    tools.setReadOnlyMode(true);
    EXPECT_EQ(QJsonDocument::fromJson(executor.executeTool("hello", "{}").toUtf8()).object().value("error"),
              QJsonValue("read_only_mode"))
        << "a plug-in tool whose manifest does not say read_only stays out of read-only turns";
    registry.setEnabled(false);
    // Read-only mode is lifted first, so that the refusal comes from the disabled registry. No
    // reload is needed: the switch works on tools already loaded, and the executor passes on the
    // registry's own error.
    tools.setReadOnlyMode(false);
    EXPECT_EQ(executor.executeTool("hello", "{}"),
              R"({"error":"mcp_disabled","message":"MCP plugins are disabled in settings","ok":false})");
}
