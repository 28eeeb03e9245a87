/*
 * Checks the connect service against a test peer that plays the PLC and records the frames it
 * receives. The fixture loads one plug-in and opens a link to the peer, and the service gets that
 * link through its chooser. Each test sets the peer's answers, runs exchanges, and compares both
 * the reply and what reached the peer, so a refusal is shown to send nothing.
 */
#include "PluginFolder.h"

#include <hardware/pluginhost/FieldbusPluginManager.h>
#include <hardware/fieldbushost/PLC_PlCConnectService.h>
#include <online/link/PLCConnect.h>
#include <online/link/tests/LinkTestPeer.h>
#include <online/link/tests/RecordingEthLink.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// The link test peer as the PLC, and a loaded plug-in whose connect command is 0x20.
class ConnectService : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT here keeps the test body from running, so the tests can count on a
        // loaded plug-in and a link.
        ASSERT_TRUE(folder.ok());
        FieldbusPluginManager::instance().loadPlugins(folder.applicationFolder(), 0);
        ASSERT_EQ(FieldbusPluginManager::instance().pluginKeys(), QStringList{"Bus20"});
        link = std::make_unique<RecordingEthLink>(peer.port());
    }
    void TearDown() override
    {
        // The plug-in manager is one shared instance, so what SetUp loaded is unloaded again
        // before the next test.
        link.reset();
        FieldbusPluginManager::instance().unloadPlugins();
    }
    // The chooser captures the fixture and reads link at call time, so a service must not be used
    // after TearDown.
    PLC_PlCConnectService service() { return PLC_PlCConnectService([this] { return link.get(); }); }

    PluginFolder folder{{{"fbtest_bus20", "libbus20.so"}}};
    LinkTestPeer peer;
    std::unique_ptr<RecordingEthLink> link;
};

PlcConnectRequest request(quint8 operation, quint8 command, quint16 subCommand, const QByteArray &payload = {},
                          quint32 timeoutMs = 1000)
{
    PlcConnectRequest r;
    r.operation = operation;
    r.command = command;
    r.subCommand = subCommand;
    r.payload = payload;
    r.timeoutMs = timeoutMs;
    return r;
}

} // namespace

TEST_F(ConnectService, ExchangesOfALoadedPlugin)
{
    // The peer tells the cases apart by the value they pass as subCommand: 0x11 returns data, 0x12
    // answers with status 9, and the rest with 0.
    peer.setHandler([](const LinkTestPeer::Request &r) -> QList<QByteArray> {
        if (r.command == 0x11)
            return {LinkTestPeer::reply(r, hex("0a0b0c"))};
        if (r.command == 0x12)
            return {LinkTestPeer::status(r, 9)};
        return {LinkTestPeer::status(r, 0)};
    });
    struct Case
    {
        const char *name;
        PlcConnectRequest request;
        bool ok;
        quint32 status;
        QString message;
        QByteArray data;
        QByteArray wire; // the one frame the PLC receives, empty when nothing is sent
    };
    // An unusual version shows that the reply echoes the request's version and not a fixed one.
    PlcConnectRequest version7 = request(0, 0x20, 0x11);
    version7.version = 7;
    // A local refusal and a PLC that answers 9 give the same status and text. Only the wire column
    // separates them: the refused cases expect no frame at all.
    const QString text9 = PLCConnect::resultText(9);
    const Case cases[] = {
        {"request returns the payload", version7, true, 0, "", hex("0a0b0c"), hex("2220001100000000ffad")},
        {"write answered with 9", request(1, 0x20, 0x12, hex("01")), false, 9, text9, {},
         hex("222000120000000101ffaa")},
        {"write answered with 0", request(1, 0x20, 0x13, hex("0102")), true, 0, "", {},
         hex("22200013000000020102ffa6")},
        {"run/stop class refused", request(1, 1, 0x04, hex("01")), false, 9, text9, {}, {}},
        {"file class refused", request(0, 128, 0x01), false, 9, text9, {}, {}},
        {"a class no plug-in reported", request(0, 0x21, 0x11), false, 9, text9, {}, {}},
        {"255 is no connect command", request(0, 255, 0x11), false, 9, text9, {}, {}},
        {"unsupported operation", request(2, 0x20, 0x11), false, 11, "Unsupported PLC connect operation.", {}, {}},
    };
    PLC_PlCConnectService connect = service();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Frames from the previous case are dropped, so the count below belongs to this case
        // alone.
        peer.clearRequests();
        PlcConnectReply reply;
        // Old data in the reply must be gone afterwards, also when the request is refused before
        // the link is used.
        reply.data = "stale";
        EXPECT_EQ(connect.execute(c.request, reply), c.ok);
        EXPECT_EQ(reply.ok, c.ok);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.message, c.message);
        EXPECT_EQ(reply.data.toHex(), c.data.toHex());
        EXPECT_EQ(reply.version, c.request.version);
        const auto requests = peer.requests();
        if (c.wire.isEmpty()) {
            EXPECT_TRUE(requests.isEmpty());
        } else {
            // ASSERT stops here on a wrong count, since at(0) needs an element.
            ASSERT_EQ(requests.size(), 1);
            EXPECT_EQ(requests.at(0).frame.toHex(), c.wire.toHex());
        }
    }
}

TEST_F(ConnectService, SilentPlcAndMissingLinkOrProject)
{
    peer.setHandler([](const LinkTestPeer::Request &) { return QList<QByteArray>(); });
    PlcConnectReply reply;
    EXPECT_FALSE(service().execute(request(0, 0x20, 0x11, {}, 0), reply));
    EXPECT_EQ(reply.status, 1u);
    EXPECT_EQ(reply.message, PLCConnect::resultText(1));
    // One first try and three repeats make four frames, with a pause of 200 before each repeat.
    EXPECT_EQ(peer.requests().size(), 4);
    EXPECT_EQ(link->retryPauses(), (QList<int>{200, 200, 200}));

    peer.clearRequests();
    // A chooser that returns no link gives status 3, while no chooser at all, as in noProject
    // below, gives 12.
    PLC_PlCConnectService unconfigured([] { return static_cast<PLCConnect *>(nullptr); });
    EXPECT_FALSE(unconfigured.execute(request(0, 0x20, 0x11), reply));
    EXPECT_EQ(reply.status, 3u);
    EXPECT_EQ(reply.message, "PLC connection is not configured.");

    PLC_PlCConnectService noProject(nullptr);
    EXPECT_FALSE(noProject.execute(request(0, 0x20, 0x11), reply));
    EXPECT_EQ(reply.status, 12u);
    EXPECT_EQ(reply.message, "PLC project service is unavailable.");
    // The four frames of the silent exchange were cleared above, so an empty list proves that
    // neither of these two calls sent anything.
    EXPECT_TRUE(peer.requests().isEmpty());
}
