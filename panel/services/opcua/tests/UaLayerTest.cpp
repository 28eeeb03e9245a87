#include "OpcUaTestSupport.h"
#include "UaTestClient.h"

#include <services/opcua/UaBinary.h>
#include <services/opcua/UaCrypto.h>
#include <services/opcua/UaServer.h>

#include <MissingPeer.h>
#include <OtherAccount.h>

#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <thread>

namespace {

using UaTest::chunk;
using UaTest::hello;

UA_Server *minimalServer()
{
    UA_Server *server = UA_Server_new();
    UA_ServerConfig_setMinimalCustomBuffer(UA_Server_getConfig(server), 0, nullptr, 0, 0);
    return server;
}

} // namespace

TEST(UaBinary, ReaderRefusesCountsAndLengthsBeyondTheBytes)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        std::function<void(Ua::Reader &)> read;
    };
    const std::vector<Case> cases = {
        {"string longer than the data", QByteArray::fromHex("10000000414243"), [](Ua::Reader &r) { r.string(); }},
        {"huge array count", QByteArray::fromHex("ffffff7f00"), [](Ua::Reader &r) { r.arrayLength(1); }},
        {"array count of wide elements", QByteArray::fromHex("0400000000000000"), [](Ua::Reader &r) { r.arrayLength(4); }},
        {"unknown node id encoding", QByteArray::fromHex("09"), [](Ua::Reader &r) { r.nodeId(); }},
        {"truncated numeric node id", QByteArray::fromHex("0200"), [](Ua::Reader &r) { r.nodeId(); }},
        {"variant of an unknown type", QByteArray::fromHex("3f"), [](Ua::Reader &r) { r.variant(); }},
        {"variant array count beyond data", QByteArray::fromHex("8b10000000"), [](Ua::Reader &r) { r.variant(); }},
        {"deeply nested variants", QByteArray(40, char(0x18)), [](Ua::Reader &r) { r.variant(); }},
        {"extension object with a bad encoding", QByteArray::fromHex("000007"), [](Ua::Reader &r) { r.extensionObject(nullptr); }},
    };
    for (const Case &c : cases) {
        Ua::Reader r(c.bytes);
        c.read(r);
        EXPECT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.remaining(), 0) << c.name;
    }
    // A well-formed value reads back as written.
    Ua::Writer w;
    Ua::Variant v = Ua::Variant::scalar(Ua::Double);
    v.d = 2.5;
    w.variant(v);
    w.string("text");
    Ua::Reader r(w.data);
    EXPECT_EQ(r.variant().d, 2.5);
    EXPECT_EQ(r.string(), QByteArray("text"));
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.atEnd());
    EXPECT_EQ(Ua::dateTimeFromMs(0), 116444736000000000LL);
}

TEST(UaServerLayer, MalformedChunksCloseTheChannelWithAnError)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    Ua::Writer badOpen;
    badOpen.u32(0);
    badOpen.string("http://opcfoundation.org/UA/SecurityPolicy#None");
    badOpen.i32(-1);
    badOpen.i32(-1);
    badOpen.u32(1);
    badOpen.u32(1);
    badOpen.raw(QByteArray::fromHex("01"));
    Ua::Writer otherPolicy;
    otherPolicy.u32(0);
    otherPolicy.string("http://opcfoundation.org/UA/SecurityPolicy#Basic128Rsa15");
    const std::vector<Case> cases = {
        {"message before hello", chunk("MSGF", QByteArray(16, '\0'))},
        {"hello with a string past the end", chunk("HELF", QByteArray::fromHex("0000000000000100000001000000000000000000ffffff00"))},
        {"unknown message type", hello() + chunk("XYZF", QByteArray(4, '\0'))},
        {"chunk size below the header", hello() + QByteArray::fromHex("4d534746" "04000000")},
        {"chunk size far above the buffer", hello() + QByteArray::fromHex("4d534746" "ffffff7f")},
        {"truncated open request", hello() + chunk("OPNF", badOpen.data)},
        {"open with a policy not offered", hello() + chunk("OPNF", otherPolicy.data)},
        {"message on a channel never opened", hello() + chunk("MSGF", QByteArray(16, '\0'))},
    };
    UA_Server *server = minimalServer();
    for (const Case &c : cases) {
        const QByteArray reply = UA_Server_processBytesForTest(server, c.bytes);
        const int err = reply.indexOf("ERRF");
        EXPECT_GE(err, 0) << c.name;
        if (err >= 0) {
            Ua::Reader r(reply, err + 8);
            EXPECT_NE(r.u32(), 0u) << c.name;
            EXPECT_TRUE(r.ok()) << c.name;
        }
    }
    UA_Server_delete(server);
}

TEST(UaServerLayer, ServesAfterGarbageOnTheSocket)
{
    UaTest::ServedServer server;
    const quint16 port = server.port();
    ASSERT_NE(port, 0);
    for (const QByteArray &garbage : {QByteArray("GET / HTTP/1.1\r\n\r\n"), hello() + QByteArray(4000, '\xff')}) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(garbage);
        QByteArray got;
        while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
            got += socket.readAll();
        got += socket.readAll();
        EXPECT_TRUE(got.contains("ERRF")) << garbage.left(20).toStdString();
    }
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write(hello());
    ASSERT_TRUE(socket.waitForReadyRead(5000));
    EXPECT_TRUE(socket.readAll().startsWith("ACKF"));
}

// The error code of the ERR message in what a connection received, 0 when there is none.
uint32_t errorCode(const QByteArray &received)
{
    const int at = received.indexOf("ERRF");
    if (at < 0)
        return 0;
    Ua::Reader r(received, at + 8);
    return r.u32();
}

// Everything the server sends on the socket until it closes it; false when it stays open.
bool closedByServer(QTcpSocket &socket, QByteArray *received, int boundMs = 15000)
{
    QElapsedTimer clock;
    clock.start();
    while (socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < boundMs)
        if (socket.waitForReadyRead(200))
            *received += socket.readAll();
    *received += socket.readAll();
    return socket.state() != QAbstractSocket::ConnectedState;
}

// node-opcua opens a session and reads the server's time.
void expectNodeOpcuaReads(quint16 port)
{
    const QJsonArray r = OpcUaTest::runClient(QStringLiteral("opc.tcp://127.0.0.1:%1").arg(port),
                                              {OpcUaTest::step("session"),
                                               OpcUaTest::step("read", QJsonObject{{"node", "i=2258"}})});
    ASSERT_EQ(r.size(), 2) << QJsonDocument(r).toJson().constData();
    EXPECT_TRUE(r[0]["ok"].toBool()) << QJsonDocument(r).toJson().constData();
    EXPECT_EQ(r[1]["status"].toString(), QStringLiteral("Good"));
}

// A connection that stops within its Hello is closed when its time is up. Connections without
// an activated session are capped: past the cap the oldest of them is closed for the next, while a
// client's connection that holds a session is not counted and node-opcua opens a session again once
// they are gone.
TEST(UaServerLayer, UnfinishedHellosTimeOutAndConnectionsWithoutASessionAreCapped)
{
    SKIP_WITHOUT_CLIENT();
    UaTest::ServedServer server([](UA_ServerConfig &c) {
        c.helloTimeoutMs = 1500;
        c.maxConnectionsWithoutSession = 2;
    });
    ASSERT_NE(server.port(), 0);
    const QString endpoint = QStringLiteral("opc.tcp://127.0.0.1:%1").arg(server.port());
    NodePeer holder;
    const QJsonObject plan{{"url", endpoint}, {"steps", QJsonArray{OpcUaTest::step("session"), OpcUaTest::step("hold")}}};
    ASSERT_TRUE(holder.start(OpcUaTest::clientScript(), {QString::fromUtf8(QJsonDocument(plan).toJson(QJsonDocument::Compact))}))
        << holder.startFailure().toStdString();

    const QByteArray halfHello = hello().left(12);
    QTcpSocket stalled[2];
    for (QTcpSocket &socket : stalled) {
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(halfHello);
        ASSERT_TRUE(socket.waitForBytesWritten(5000));
    }
    QTcpSocket newcomer;
    newcomer.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(newcomer.waitForConnected(5000));
    newcomer.write(hello());
    ASSERT_TRUE(newcomer.waitForReadyRead(5000));
    EXPECT_TRUE(newcomer.readAll().startsWith("ACKF"));

    QByteArray oldest;
    EXPECT_TRUE(closedByServer(stalled[0], &oldest));
    EXPECT_EQ(errorCode(oldest), UA_STATUSCODE_BADTCPSERVERTOOBUSY) << oldest.toHex().constData();
    QByteArray late;
    EXPECT_TRUE(closedByServer(stalled[1], &late));
    EXPECT_EQ(errorCode(late), UA_STATUSCODE_BADTIMEOUT) << late.toHex().constData();
    holder.stop();
    const QJsonArray r = OpcUaTest::runClient(endpoint, {OpcUaTest::step("session")});
    ASSERT_EQ(r.size(), 1);
    EXPECT_TRUE(r[0]["ok"].toBool()) << QJsonDocument(r).toJson().constData();
}

// Twenty connections that finish their Hello and then say nothing fill the cap of connections
// without a session: node-opcua still opens a session, the oldest of them making room for it.
TEST(UaServerLayer, ConnectionsIdleAfterTheirHelloDoNotShutAClientOut)
{
    SKIP_WITHOUT_CLIENT();
    UaTest::ServedServer server;
    ASSERT_NE(server.port(), 0);
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 20; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        QTcpSocket &socket = *idle.back();
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        ASSERT_TRUE(socket.waitForConnected(5000)) << i;
        socket.write(hello());
        ASSERT_TRUE(socket.waitForReadyRead(5000)) << i;
        ASSERT_TRUE(socket.readAll().startsWith("ACKF")) << i;
    }
    expectNodeOpcuaReads(server.port());
    QByteArray oldest;
    EXPECT_TRUE(closedByServer(*idle.front(), &oldest));
    EXPECT_EQ(errorCode(oldest), UA_STATUSCODE_BADTCPSERVERTOOBUSY) << oldest.toHex().constData();
}

// An address that floods connections without a session makes room with its own: the channel a
// client of another address has opened stays while the flood and a third address come, and
// the client activates its session on it.
TEST(UaServerLayer, AFloodingAddressMakesRoomWithItsOwnConnections)
{
    UaTest::ServedServer server([](UA_ServerConfig &c) { c.maxConnectionsWithoutSession = 4; });
    ASSERT_NE(server.port(), 0);
    UaTest::TestClient client;
    ASSERT_TRUE(client.connect(server.port(), QHostAddress(QStringLiteral("127.0.0.2"))));
    const auto helloFrom = [&server](const char *address) {
        auto socket = std::make_unique<QTcpSocket>();
        EXPECT_TRUE(socket->bind(QHostAddress(QString::fromLatin1(address))));
        socket->connectToHost(QHostAddress::LocalHost, server.port());
        EXPECT_TRUE(socket->waitForConnected(5000)) << address;
        socket->write(hello());
        EXPECT_TRUE(socket->waitForReadyRead(5000)) << address;
        EXPECT_TRUE(socket->readAll().startsWith("ACKF")) << address;
        return socket;
    };
    std::vector<std::unique_ptr<QTcpSocket>> flood;
    for (int i = 0; i < 10; ++i)
        flood.push_back(helloFrom("127.0.0.3"));
    const std::unique_ptr<QTcpSocket> third = helloFrom("127.0.0.4");
    // The flood's first connections made room for its later ones and for the third address.
    QByteArray oldest;
    EXPECT_TRUE(closedByServer(*flood.front(), &oldest));
    EXPECT_EQ(errorCode(oldest), UA_STATUSCODE_BADTCPSERVERTOOBUSY) << oldest.toHex().constData();
    const Ua::NodeId token = UaTest::createdSessionToken(client);
    ASSERT_FALSE(token.isNull());
    EXPECT_EQ(client.call(467, UaTest::activateAnonymous(), token).type, 470u);
    const UaTest::Response read = client.call(631, UaTest::readCurrentTime(), token);
    EXPECT_TRUE(read.received);
    EXPECT_EQ(read.type, 634u);
    UaTest::ChannelState channel;
    third->write(UaTest::openNoneChannel(channel));
    ASSERT_TRUE(third->waitForReadyRead(5000));
    EXPECT_TRUE(UaTest::readOpenAnswer(third->readAll(), channel));
}

// Sessions created with an hour's time-out and never activated take no slot a client needs past
// their grace: node-opcua opens its session while they hold all of them. Nor does one outlive its channel:
// no other channel activates it, before its own closed or after.
TEST(UaServerLayer, UnactivatedSessionsGiveWayAndEndWithTheirChannel)
{
    SKIP_WITHOUT_CLIENT();
    constexpr int kGraceMs = 200;
    UaTest::ServedServer server([](UA_ServerConfig &c) {
        c.maxSessions = 4;
        c.activationGraceMs = kGraceMs;
    });
    ASSERT_NE(server.port(), 0);
    std::vector<std::unique_ptr<UaTest::TestClient>> holders;
    for (int i = 0; i < 4; ++i) {
        holders.push_back(std::make_unique<UaTest::TestClient>());
        ASSERT_TRUE(server.connect(*holders.back())) << i;
        ASSERT_FALSE(UaTest::createdSessionToken(*holders.back(), 3600000).isNull()) << i;
    }
    // Within their grace they would wait for an ActivateSession on its way.
    std::this_thread::sleep_for(std::chrono::milliseconds(kGraceMs));
    expectNodeOpcuaReads(server.port());

    auto creator = std::make_unique<UaTest::TestClient>();
    ASSERT_TRUE(server.connect(*creator));
    const Ua::NodeId token = UaTest::createdSessionToken(*creator, 3600000);
    ASSERT_FALSE(token.isNull());
    UaTest::TestClient other;
    ASSERT_TRUE(server.connect(other));
    const UaTest::Response taken = other.call(467, UaTest::activateAnonymous(), token);
    ASSERT_TRUE(taken.received);
    EXPECT_EQ(taken.serviceResult, UA_STATUSCODE_BADSECURECHANNELIDINVALID);
    creator.reset();
    EXPECT_TRUE(waitFor([&] {
        return other.call(467, UaTest::activateAnonymous(), token).serviceResult == UA_STATUSCODE_BADSESSIONIDINVALID;
    }, 10000));
}

namespace {

QByteArray closeSessionRequest()
{
    return UaTest::serviceBody([](Ua::Writer &w) { w.boolean(true); });
}

// A session made and activated over the client's channel; its token, null when either failed.
Ua::NodeId activatedSessionToken(UaTest::TestClient &client, double timeoutMs = 60000)
{
    const Ua::NodeId token = UaTest::createdSessionToken(client, timeoutMs);
    if (token.isNull() || client.call(467, UaTest::activateAnonymous(), token).type != 470u)
        return Ua::NodeId();
    return token;
}

std::unique_ptr<QTcpSocket> helloFrom(quint16 port, const char *address)
{
    auto socket = std::make_unique<QTcpSocket>();
    EXPECT_TRUE(socket->bind(QHostAddress(QString::fromLatin1(address))));
    socket->connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(socket->waitForConnected(5000)) << address;
    socket->write(hello());
    EXPECT_TRUE(socket->waitForBytesWritten(5000)) << address;
    return socket;
}

} // namespace

// Sixteen connections that make sessions without end hold one each that waits for its activation,
// and node-opcua's own session, made amid them, is still there when its ActivateSession comes.
TEST(UaServerLayer, ACreateSessionFloodLeavesAClientsSessionToItsActivation)
{
    SKIP_WITHOUT_CLIENT();
    UaTest::ServedServer server([](UA_ServerConfig &c) { c.maxSessions = 24; });
    ASSERT_NE(server.port(), 0);
    std::atomic<bool> stop{false};
    std::atomic<int> refusedAgain{0};
    std::thread flood([&] {
        std::vector<std::unique_ptr<UaTest::TestClient>> clients;
        for (int i = 0; i < 16; ++i) {
            clients.push_back(std::make_unique<UaTest::TestClient>());
            if (!clients.back()->connect(server.port()))
                return;
        }
        while (!stop)
            for (auto &client : clients)
                if (client->call(461, UaTest::createSession(3600000)).serviceResult == UA_STATUSCODE_BADTOOMANYSESSIONS)
                    ++refusedAgain;
    });
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        expectNodeOpcuaReads(server.port());
    }
    stop = true;
    flood.join();
    EXPECT_GT(refusedAgain.load(), 0);
}

// Sessions activated and then idle with an hour's time-out, their sockets held, give way to a new
// client once all are taken, the longest idle first; the others stay.
TEST(UaServerLayer, IdleActivatedSessionsGiveWayToANewClient)
{
    SKIP_WITHOUT_CLIENT();
    constexpr int kIdleMs = 300;
    UaTest::ServedServer server([](UA_ServerConfig &c) {
        c.maxSessions = 4;
        c.idleSessionGivesWayMs = kIdleMs;
    });
    ASSERT_NE(server.port(), 0);
    std::vector<std::unique_ptr<UaTest::TestClient>> holders;
    std::vector<Ua::NodeId> tokens;
    for (int i = 0; i < 4; ++i) {
        holders.push_back(std::make_unique<UaTest::TestClient>());
        ASSERT_TRUE(server.connect(*holders.back())) << i;
        tokens.push_back(activatedSessionToken(*holders.back(), 3600000));
        ASSERT_FALSE(tokens.back().isNull()) << i;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kIdleMs));
    // The last stays busy.
    ASSERT_EQ(holders.back()->call(631, UaTest::readCurrentTime(), tokens.back()).type, 634u);
    expectNodeOpcuaReads(server.port());
    EXPECT_EQ(holders.front()->call(631, UaTest::readCurrentTime(), tokens.front()).serviceResult,
              UA_STATUSCODE_BADSESSIONIDINVALID);
    EXPECT_EQ(holders.back()->call(631, UaTest::readCurrentTime(), tokens.back()).type, 634u);
}

// Over loopback a peer is its account, whatever address it comes from: four sessions of this account from
// 127.0.0.2-.5 fill the table, unactivated within a grace and a time to be activated that do not end before
// the test does, or activated and busy; a newcomer of the same account from 127.0.0.1 is no other peer that
// one of them would give way to, and all four go on.
TEST(UaServerLayer, TheAddressesOfOneAccountAreOnePeer)
{
    for (const bool activated : {false, true}) {
        SCOPED_TRACE(activated ? "activated and busy" : "unactivated within their grace");
        UaTest::ServedServer server([](UA_ServerConfig &c) {
            c.maxSessions = 4;
            c.activationGraceMs = 3600000;
            c.activationTimeoutMs = 3600000;
        });
        ASSERT_NE(server.port(), 0);
        std::vector<std::unique_ptr<UaTest::TestClient>> holders;
        std::vector<Ua::NodeId> tokens;
        for (int i = 0; i < 4; ++i) {
            holders.push_back(std::make_unique<UaTest::TestClient>());
            ASSERT_TRUE(holders.back()->connect(server.port(), QHostAddress(QStringLiteral("127.0.0.%1").arg(2 + i)))) << i;
            tokens.push_back(activated ? activatedSessionToken(*holders.back(), 3600000)
                                       : UaTest::createdSessionToken(*holders.back(), 3600000));
            ASSERT_FALSE(tokens.back().isNull()) << i;
        }
        UaTest::TestClient newcomer;
        ASSERT_TRUE(server.connect(newcomer));
        EXPECT_EQ(newcomer.call(461, UaTest::createSession(3600000)).serviceResult, UA_STATUSCODE_BADTOOMANYSESSIONS);
        for (size_t i = 0; i < holders.size(); ++i) {
            SCOPED_TRACE(i);
            const UaTest::Response answer = activated
                                                ? holders[i]->call(631, UaTest::readCurrentTime(), tokens[i])
                                                : holders[i]->call(467, UaTest::activateAnonymous(), tokens[i]);
            ASSERT_TRUE(answer.received);
            EXPECT_EQ(answer.type, activated ? 634u : 470u);
        }
    }
}

// Four node-opcua sessions of another local account hold every place, activated: over loopback that account
// is a peer of its own, so one of its sessions gives way to a client of this account, which reads; the
// other three read on.
TEST(UaServerLayer, AnotherLocalAccountsSessionsGiveWayToThisOnesClient)
{
    SKIP_WITHOUT_CLIENT();
    const QuorvantisTest::OtherAccount other;
    if (!other.available())
        QUORVANTIS_MISSING_PEER(other.problem().toStdString());
    // The client script and the packages it loads, where that account reaches them; node-opcua keeps its
    // certificates in the home folder: that account's own.
    QuorvantisTest::OtherAccountFolder reachable(other);
    const QString script = reachable.copy(OpcUaTest::clientScript(), QStringLiteral("opcua_client.js"));
    const QStringList loaded{QStringLiteral("node-opcua-client"), QStringLiteral("node-opcua-certificate-manager"),
                             QStringLiteral("node-opcua-crypto")};
    for (const QString &package : NodePeer::packageFolders(loaded))
        reachable.copy(QStringLiteral(QUORVANTIS_NPM_PEERS "/") + package, QStringLiteral("node_modules/") + package);
    const QString home = reachable.makeFolder(QStringLiteral("home"));
    ASSERT_TRUE(reachable.problem().isEmpty());
    UaTest::ServedServer server([](UA_ServerConfig &c) { c.maxSessions = 4; });
    ASSERT_NE(server.port(), 0);
    const QJsonObject plan{{"url", QStringLiteral("opc.tcp://127.0.0.1:%1").arg(server.port())},
                           {"steps", QJsonArray{OpcUaTest::step("session"), OpcUaTest::step("hold"),
                                                OpcUaTest::step("read", QJsonObject{{"node", "i=2258"}})}}};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NODE_PATH"), reachable.path() + QStringLiteral("/node_modules"));
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    std::vector<std::unique_ptr<NodePeer>> holders;
    for (int i = 0; i < 4; ++i) {
        holders.push_back(std::make_unique<NodePeer>());
        ASSERT_TRUE(holders.back()->startProgram(
            other.switcher(),
            other.switchedArguments(QStringLiteral("node"),
                                    {script, QString::fromUtf8(QJsonDocument(plan).toJson(QJsonDocument::Compact))}),
            env, 60000))
            << i << holders.back()->startFailure().toStdString();
    }
    expectNodeOpcuaReads(server.port());
    int readOn = 0;
    for (auto &holder : holders) {
        const QByteArray result = holder->commandAnswer("go", "RESULT ", 30000);
        const QJsonArray r = QJsonDocument::fromJson(result.mid(7)).array();
        readOn += r.size() == 3 && r[2]["status"].toString() == QLatin1String("Good") ? 1 : 0;
    }
    // The one that gave way may have been opened again by node-opcua once there was room.
    EXPECT_GE(readOn, 3);
}

// A session waiting for its activation keeps its place within its grace while its own peer's newcomer finds
// the table full: that one is refused, and once the grace has passed the waiting session gives way to it.
TEST(UaServerLayer, AnUnactivatedSessionKeepsItsPlaceWithinItsGrace)
{
    constexpr int kGraceMs = 3000;
    UaTest::ServedServer server([](UA_ServerConfig &c) {
        c.maxSessions = 2;
        c.activationGraceMs = kGraceMs;
    });
    ASSERT_NE(server.port(), 0);
    UaTest::TestClient waiting;
    UaTest::TestClient active;
    UaTest::TestClient newcomer;
    ASSERT_TRUE(server.connect(waiting));
    ASSERT_TRUE(server.connect(active));
    ASSERT_TRUE(server.connect(newcomer));
    QElapsedTimer sinceCreated;
    sinceCreated.start();
    const Ua::NodeId waitingToken = UaTest::createdSessionToken(waiting, 3600000);
    ASSERT_FALSE(waitingToken.isNull());
    ASSERT_FALSE(activatedSessionToken(active, 3600000).isNull());
    const UaTest::Response refused = newcomer.call(461, UaTest::createSession(3600000));
    ASSERT_TRUE(refused.received);
    // A machine too busy to ask within the grace has nothing to show here.
    if (sinceCreated.elapsed() < kGraceMs) {
        EXPECT_EQ(refused.serviceResult, UA_STATUSCODE_BADTOOMANYSESSIONS);
    }
    EXPECT_TRUE(waitFor([&] { return !UaTest::createdSessionToken(newcomer, 3600000).isNull(); }, 20000));
    // The server's clock counts whole milliseconds, as this timer does: 3000 of its can be 2999 here.
    EXPECT_GE(sinceCreated.elapsed(), kGraceMs - 1);
    EXPECT_EQ(waiting.call(467, UaTest::activateAnonymous(), waitingToken).serviceResult,
              UA_STATUSCODE_BADSESSIONIDINVALID);
}

// A connection whose session was closed holds none: it is timed out again, as one that never had one.
TEST(UaServerLayer, AConnectionWhoseSessionClosedIsTimedOutAgain)
{
    UaTest::ServedServer server([](UA_ServerConfig &c) { c.activationTimeoutMs = 1500; });
    ASSERT_NE(server.port(), 0);
    UaTest::TestClient client;
    ASSERT_TRUE(server.connect(client));
    const Ua::NodeId token = activatedSessionToken(client);
    ASSERT_FALSE(token.isNull());
    std::this_thread::sleep_for(std::chrono::milliseconds(1600));
    ASSERT_EQ(client.call(631, UaTest::readCurrentTime(), token).type, 634u);
    ASSERT_EQ(client.call(473, closeSessionRequest(), token).type, 476u);
    EXPECT_TRUE(waitFor([&] { return !client.call(631, UaTest::readCurrentTime()).received; }, 10000));
}

// Hellos that fill the cap of connections without a session, from a client's own address and from
// another, close neither the channel that client opened before its session nor a node-opcua session
// activated meanwhile: the client activates its own and node-opcua reads.
TEST(UaServerLayer, AClientsHandshakeAndAnActivatedSessionStayWhileHellosFillTheCap)
{
    SKIP_WITHOUT_CLIENT();
    UaTest::ServedServer server([](UA_ServerConfig &c) { c.maxConnectionsWithoutSession = 4; });
    ASSERT_NE(server.port(), 0);
    const QString endpoint = QStringLiteral("opc.tcp://127.0.0.1:%1").arg(server.port());
    NodePeer holder;
    const QJsonObject plan{{"url", endpoint},
                           {"steps", QJsonArray{OpcUaTest::step("session"), OpcUaTest::step("hold"),
                                                OpcUaTest::step("read", QJsonObject{{"node", "i=2258"}})}}};
    ASSERT_TRUE(holder.start(OpcUaTest::clientScript(), {QString::fromUtf8(QJsonDocument(plan).toJson(QJsonDocument::Compact))}))
        << holder.startFailure().toStdString();
    UaTest::TestClient client;
    ASSERT_TRUE(server.connect(client));
    std::vector<std::unique_ptr<QTcpSocket>> flood;
    for (int i = 0; i < 12; ++i) {
        flood.push_back(helloFrom(server.port(), "127.0.0.1"));
        flood.push_back(helloFrom(server.port(), "127.0.0.2"));
    }
    QByteArray oldest;
    EXPECT_TRUE(closedByServer(*flood.front(), &oldest));
    EXPECT_EQ(errorCode(oldest), UA_STATUSCODE_BADTCPSERVERTOOBUSY) << oldest.toHex().constData();
    const Ua::NodeId token = activatedSessionToken(client);
    ASSERT_FALSE(token.isNull());
    EXPECT_EQ(client.call(631, UaTest::readCurrentTime(), token).type, 634u);
    const QByteArray result = holder.commandAnswer("go", "RESULT ", 30000);
    ASSERT_TRUE(result.startsWith("RESULT ")) << result.constData();
    const QJsonArray r = QJsonDocument::fromJson(result.mid(7)).array();
    ASSERT_EQ(r.size(), 3) << result.constData();
    EXPECT_EQ(r[2]["status"].toString(), QStringLiteral("Good")) << result.constData();
}

namespace {

// Connections from 127.0.0.2 to 127.0.0.250 in turn, kPerSecond of them, each sending a Hello and
// then nothing. At most kUnanswered wait for their answer, fewer than the server's backlog, so that
// none waits in the kernel; what the server cuts is closed, and past kHeld the oldest is dropped.
// Runs on its own thread until stopped, for at most kMaxMs and kMaxConnections.
class HelloFlood
{
public:
    explicit HelloFlood(quint16 port) : thread([this, port] { run(port); }) {}
    ~HelloFlood() { stop(); }
    HelloFlood(const HelloFlood &) = delete;
    HelloFlood &operator=(const HelloFlood &) = delete;

    void stop()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
    }
    // Connections the server closed with BadTcpServerTooBusy.
    int cutAsTooBusy() const { return cut; }
    // Whether it ended at its bound of time or count before it was stopped.
    bool reachedItsBound() const { return boundReached; }

private:
    static constexpr size_t kUnanswered = 8;
    static constexpr size_t kHeld = 256;
    static constexpr int kMaxConnections = 400000;
    static constexpr qint64 kPerSecond = 3000;
    static constexpr qint64 kMaxMs = 120000;

    struct Link
    {
        int fd = -1;
        bool helloSent = false;
        bool answered = false;
        QByteArray received;
    };

    // A connection under way from the next address; false when the system gives none.
    bool open(quint16 port, std::deque<Link> &links)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        // The port is chosen at connect, for the whole address pair.
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &yes, sizeof yes);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1 + uint32_t(made % 249));
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0
            || (::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0 && errno != EINPROGRESS)) {
            ::close(fd);
            return false;
        }
        Link link;
        link.fd = fd;
        links.push_back(link);
        ++made;
        return true;
    }

    // Sends the Hello once connected and takes what comes; false once the connection is gone.
    bool serve(Link &link, short revents, const QByteArray &helloBytes)
    {
        if (!link.helloSent && (revents & POLLOUT)) {
            if (::send(link.fd, helloBytes.constData(), size_t(helloBytes.size()), MSG_NOSIGNAL) != helloBytes.size())
                return false;
            link.helloSent = true;
        }
        if (!(revents & (POLLIN | POLLHUP | POLLERR)))
            return true;
        char buffer[512];
        for (;;) {
            const ssize_t n = ::recv(link.fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                link.answered = true;
                link.received.append(buffer, int(n));
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return true;
            if (errorCode(link.received) == UA_STATUSCODE_BADTCPSERVERTOOBUSY)
                ++cut;
            return false;
        }
    }

    void run(quint16 port)
    {
        const QByteArray helloBytes = hello();
        std::deque<Link> links;
        QElapsedTimer clock;
        clock.start();
        while (!stopping && made < kMaxConnections && clock.elapsed() < kMaxMs) {
            auto unanswered = size_t(std::count_if(links.begin(), links.end(), [](const Link &l) { return !l.answered; }));
            const qint64 due = clock.elapsed() * kPerSecond / 1000;
            while (unanswered < kUnanswered && made < due && open(port, links))
                ++unanswered;
            for (; links.size() > kHeld; links.pop_front())
                ::close(links.front().fd);
            std::vector<pollfd> fds;
            for (const Link &link : links)
                fds.push_back({link.fd, short(link.helloSent ? POLLIN : POLLOUT), 0});
            if (::poll(fds.data(), nfds_t(fds.size()), 1) <= 0)
                continue;
            std::deque<Link> kept;
            for (size_t i = 0; i < links.size(); ++i) {
                if (serve(links[i], fds[i].revents, helloBytes))
                    kept.push_back(std::move(links[i]));
                else
                    ::close(links[i].fd);
            }
            links.swap(kept);
        }
        for (const Link &link : links)
            ::close(link.fd);
        boundReached = !stopping;
    }

    std::atomic<bool> stopping{false};
    std::atomic<bool> boundReached{false};
    int made = 0;
    std::atomic<int> cut{0};
    std::thread thread;
};

} // namespace

// Connections that say Hello and nothing more, thousands a second from addresses in turn, keep no
// client out: node-opcua opens its session and reads each time, the flood's connections making room.
TEST(UaServerLayer, HellosFromAddressesInTurnKeepNoClientOut)
{
    SKIP_WITHOUT_CLIENT();
    UaTest::ServedServer server;
    ASSERT_NE(server.port(), 0);
    HelloFlood flood(server.port());
    ASSERT_TRUE(waitFor([&] { return flood.cutAsTooBusy() > 0; }, 10000));
    for (int probe = 0; probe < 5; ++probe) {
        SCOPED_TRACE(probe);
        expectNodeOpcuaReads(server.port());
    }
    EXPECT_FALSE(flood.reachedItsBound());
}

// Connections from the client's own address that each send half a Hello, reopened as soon as the server
// closes one and renewed every 100 ms, keep node-opcua out of nothing: a connection that sent its whole Hello
// and opened its channel ranks above them whatever its address.
TEST(UaServerLayer, HalfHellosFromTheClientsOwnAddressKeepNoClientOut)
{
    SKIP_WITHOUT_CLIENT();
    UaTest::ServedServer server;
    ASSERT_NE(server.port(), 0);
    const QByteArray half = hello().left(12);
    std::atomic<bool> stop{false};
    std::atomic<int> reopened{0};
    std::thread flood([&] {
        const auto open = [&]() {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(server.port());
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0
                && ::send(fd, half.constData(), size_t(half.size()), MSG_NOSIGNAL) == half.size())
                return fd;
            if (fd >= 0)
                ::close(fd);
            return -1;
        };
        using Clock = std::chrono::steady_clock;
        std::vector<pollfd> links;
        std::vector<Clock::time_point> opened;
        for (int i = 0; i < 24; ++i) {
            links.push_back({open(), POLLIN, 0});
            opened.push_back(Clock::now());
        }
        const auto until = Clock::now() + std::chrono::seconds(120);
        while (!stop && Clock::now() < until) {
            ::poll(links.data(), nfds_t(links.size()), 5);
            for (size_t i = 0; i < links.size(); ++i) {
                pollfd &link = links[i];
                if (link.fd >= 0 && !(link.revents & (POLLIN | POLLHUP | POLLERR))
                    && Clock::now() - opened[i] < std::chrono::milliseconds(100))
                    continue;
                if (link.fd >= 0)
                    ::close(link.fd);
                link.fd = open();
                link.revents = 0;
                opened[i] = Clock::now();
                ++reopened;
            }
        }
        for (pollfd &link : links)
            if (link.fd >= 0)
                ::close(link.fd);
    });
    ASSERT_TRUE(waitFor([&] { return reopened > 0; }, 15000));
    for (int probe = 0; probe < 4; ++probe) {
        SCOPED_TRACE(probe);
        expectNodeOpcuaReads(server.port());
    }
    stop = true;
    flood.join();
}

// A connection that opened its channel but activates no session is closed when its time is up,
// and so is a session not activated in time on a channel that goes on.
TEST(UaServerLayer, WhatIsNotActivatedInTimeIsClosed)
{
    UaTest::ServedServer server([](UA_ServerConfig &c) { c.activationTimeoutMs = 1500; });
    ASSERT_NE(server.port(), 0);
    UaTest::TestClient client;
    ASSERT_TRUE(server.connect(client));
    const Ua::NodeId active = UaTest::createdSessionToken(client);
    ASSERT_FALSE(active.isNull());
    ASSERT_EQ(client.call(467, UaTest::activateAnonymous(), active).type, 470u);
    const Ua::NodeId waiting = UaTest::createdSessionToken(client, 3600000);
    ASSERT_FALSE(waiting.isNull());

    QTcpSocket silent;
    silent.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(silent.waitForConnected(5000));
    UaTest::ChannelState state;
    silent.write(hello() + UaTest::openNoneChannel(state));
    QByteArray received;
    EXPECT_TRUE(closedByServer(silent, &received));
    EXPECT_TRUE(received.contains("OPNF"));
    EXPECT_EQ(errorCode(received), UA_STATUSCODE_BADTIMEOUT) << received.toHex().constData();

    const QByteArray readTime = UaTest::readCurrentTime();
    EXPECT_TRUE(waitFor([&] { return client.call(631, readTime, waiting).serviceResult == UA_STATUSCODE_BADSESSIONIDINVALID; },
                        10000));
    EXPECT_EQ(client.call(631, readTime, active).type, 634u);
}

// The default judgement of client certificates: listed in "trusted", within
// the validity period, and made for the application the client names.
TEST(UaServerLayer, ClientCertificatesNeedTheListTheirValidityAndTheirApplication)
{
    auto make = [](long fromSec, long toSec, const char *uri) {
        Ua::CertificateRequest request;
        request.commonName = "client";
        request.alternativeNames = QStringList{QStringLiteral("URI:%1").arg(QLatin1String(uri)), QStringLiteral("DNS:localhost")};
        request.bits = 1024;
        request.notBeforeSec = fromSec;
        request.notAfterSec = toSec;
        QByteArray cert, key;
        EXPECT_TRUE(Ua::createCertificate(request, &cert, &key));
        return cert;
    };
    const long day = 24 * 3600;
    const QByteArray current = make(-day, day, "urn:client:a");
    const QByteArray expired = make(-2 * day, -day, "urn:client:a");
    const QByteArray notYet = make(day, 2 * day, "urn:client:a");
    const QByteArray unlisted = make(-day, day, "urn:client:a");
    QByteArray serverCert, serverKey;
    Ua::CertificateRequest serverRequest;
    serverRequest.commonName = "server";
    serverRequest.alternativeNames = QStringList{QStringLiteral("URI:urn:server")};
    ASSERT_TRUE(Ua::createCertificate(serverRequest, &serverCert, &serverKey));
    UA_Server *server = UA_Server_new();
    UA_ServerConfig *config = UA_Server_getConfig(server);
    const QByteArray trust[] = {current, expired, notYet, QByteArray("not a certificate")};
    ASSERT_EQ(UA_ServerConfig_setDefaultWithSecurityPolicies(config, 0, &serverCert, &serverKey, trust, 4, nullptr, 0,
                                                             nullptr, 0),
              UA_STATUSCODE_GOOD);
    const UA_CertificateVerification &verify = config->certificateVerification;
    struct Case
    {
        const char *name;
        QByteArray certificate;
        UA_StatusCode expected;
    };
    const Case cases[] = {
        {"listed and current", current, UA_STATUSCODE_GOOD},
        {"listed but expired", expired, UA_STATUSCODE_BADCERTIFICATETIMEINVALID},
        {"listed but not yet valid", notYet, UA_STATUSCODE_BADCERTIFICATETIMEINVALID},
        {"not listed", unlisted, UA_STATUSCODE_BADCERTIFICATEUNTRUSTED},
        {"listed bytes that are no certificate", QByteArray("not a certificate"), UA_STATUSCODE_BADCERTIFICATETIMEINVALID},
        {"empty", QByteArray(), UA_STATUSCODE_BADCERTIFICATEUNTRUSTED},
    };
    for (const Case &c : cases)
        EXPECT_EQ(verify.verifyCertificate(verify.context, &c.certificate), c.expected) << c.name;
    const QByteArray same = "urn:client:a", other = "urn:client:b", empty;
    EXPECT_EQ(verify.verifyApplicationURI(verify.context, &current, &same), UA_STATUSCODE_GOOD);
    EXPECT_EQ(verify.verifyApplicationURI(verify.context, &current, &other), UA_STATUSCODE_BADCERTIFICATEURIINVALID);
    EXPECT_EQ(verify.verifyApplicationURI(verify.context, &current, &empty), UA_STATUSCODE_BADCERTIFICATEURIINVALID);
    UA_Server_delete(server);
}
