/*
 * Calls plug-in tools through McpPluginRegistry against a local HTTP responder and compares the
 * posted requests, the returned JSON and the notices of the nested-loop guard. The fixture starts
 * the responder and registers its listener before any call is made. A test then writes a manifest
 * through useEndpoint and calls tools by name. The guard's callback appends to nestedStates, so
 * the list shows in order when a wait was entered and left.
 */
#include "McpFixture.h"
#include "McpPeers.h"

#include <agent/ChartNestedLoopGuard.h>
#include <agent/tools/McpPluginRegistry.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>

namespace {

class McpHttp : public McpFixture
{
protected:
    void SetUp() override
    {
        McpFixture::SetUp();
        peer = std::make_unique<McpPeers::HttpResponder>(dir.path());
        if (!peer->started())
            QUORVANTIS_MISSING_PEER("/usr/bin/python3 for the MCP HTTP responder");
        ChartNestedLoopGuard::registerPane(&guardListener,
                                           [this](QObject *, bool nested) { nestedStates.append(nested); });
        registry.setBaseDir(aiFolder());
        registry.setEnabled(true);
    }
    void TearDown() override
    {
        // The callback holds this fixture's pointer, so it is taken out, by the same listener
        // address it was registered with, before the fixture goes away.
        ChartNestedLoopGuard::unregisterPane(&guardListener);
        peer.reset();
        McpFixture::TearDown();
    }
    void useEndpoint(const QString &url)
    {
        writeManifest("http.json", QJsonDocument(QJsonObject{{"plugin_id", "web"}, {"transport", "http"},
                                                             {"endpoint", url},
                                                             {"tools", QJsonArray{QJsonObject{{"name", "hello"}},
                                                                                  QJsonObject{{"name", "sse"}},
                                                                                  QJsonObject{{"name", "error_message"}},
                                                                                  QJsonObject{{"name", "error_code"}},
                                                                                  QJsonObject{{"name", "structured"}}}}})
                                       .toJson());
        // The registry sees a written manifest only when it reloads, so this comes last.
        registry.reload();
    }

    std::unique_ptr<McpPeers::HttpResponder> peer;
    McpPluginRegistry registry;
    QObject guardListener;
    QList<bool> nestedStates;
};

} // namespace

TEST_F(McpHttp, OnePostPerCallWithoutAHandshake)
{
    useEndpoint(peer->url());
    EXPECT_EQ(registry.callTool("hello", {{"who", "me"}}), R"({"ok":true,"plugin_id":"web","text":"hello"})");
    EXPECT_EQ(registry.callTool("structured", {}), R"({"a":1,"b":2})");
    const QList<QJsonObject> requests = peer->requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests.at(0).value("content_type"), QJsonValue("application/json"));
    EXPECT_EQ(requests.at(0).value("path"), QJsonValue("/rpc"));
    EXPECT_EQ(requests.at(0).value("body").toObject(),
              (QJsonObject{{"jsonrpc", "2.0"},
                           {"id", 1},
                           {"method", "tools/call"},
                           {"params", QJsonObject{{"name", "hello"}, {"arguments", QJsonObject{{"who", "me"}}}}}}));
    // The second POST carries id 1 again, while calls to a stdio process count their ids upwards.
    EXPECT_EQ(requests.at(1).value("body").toObject().value("id"), QJsonValue(1));
    // Two calls make two pairs of entering and leaving; a missing false would mean a wait that was
    // never closed.
    EXPECT_EQ(nestedStates, (QList<bool>{true, false, true, false}));
    EXPECT_EQ(ChartNestedLoopGuard::depth(), 0);
}

TEST_F(McpHttp, FailuresComeBackAsErrorObjects)
{
    useEndpoint(peer->url());
    EXPECT_EQ(registry.callTool("sse", {}),
              R"({"error":"mcp_invalid_response","message":"Plugin returned non-JSON","ok":false})");
    EXPECT_EQ(registry.callTool("error_message", {}), R"({"error":"mcp_tool_error","message":"boom","ok":false})");
    // This error is reported by its number, where the one above is reported by its message.
    EXPECT_EQ(registry.callTool("error_code", {}),
              R"({"error":"mcp_tool_error","message":"JSON-RPC error -32601","ok":false})");
    EXPECT_EQ(nestedStates, (QList<bool>{true, false, true, false, true, false}));
}

TEST_F(McpHttp, ARefusedConnectionLeavesTheNestedWaitToo)
{
    // Port 0 lets the system choose a free port. Closing the server again leaves a number on which
    // nothing listens, so the connection is refused at once instead of running into a time limit.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    useEndpoint(QStringLiteral("http://127.0.0.1:%1/rpc").arg(port));
    const QJsonObject answer = QJsonDocument::fromJson(registry.callTool("hello", {}).toUtf8()).object();
    EXPECT_EQ(answer.value("error"), QJsonValue("mcp_http_error"));
    // The wording is left open; only an empty message would fail.
    EXPECT_FALSE(answer.value("message").toString().isEmpty());
    EXPECT_EQ(nestedStates, (QList<bool>{true, false}));
    EXPECT_EQ(ChartNestedLoopGuard::depth(), 0);
}
