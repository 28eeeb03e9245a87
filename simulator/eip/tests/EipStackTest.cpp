#include <eip/tests/EipTestSupport.h>

#include <gtest/gtest.h>

using namespace eipScanner;

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

QByteArray header(quint16 command, quint16 length, quint32 handle, quint32 status)
{
    EncapsPacket p;
    p.command = command;
    p.sessionHandle = handle;
    p.status = status;
    QByteArray bytes = p.encode();
    bytes[2] = char(length);
    bytes[3] = char(length >> 8);
    return bytes;
}

QByteArray registerReply(quint32 handle)
{
    return header(EncapsCommand::RegisterSession, 4, handle, 0) + hex("0100 0000");
}

ConnectionParameters standardParameters()
{
    ConnectionParameters p;
    p.o2tRPI = 10000;
    p.t2oRPI = 10000;
    p.o2tNetworkConnectionParams = 0x4064;
    p.t2oNetworkConnectionParams = 0x4080;
    p.transportTypeTrigger = 0x01;
    p.connectionTimeoutMultiplier = 3;  // as the scanner sends every connection
    p.o2tRealTimeFormat = true;
    p.connectionPath = hex("20 04 24 97 2C 96 2C");
    return p;
}

QByteArray forwardOpenReply(quint32 o2t, quint32 t2o, quint16 serial, quint32 o2tApi, quint32 t2oApi)
{
    QByteArray d = hex("D4 00 00 00");
    putU32(d, o2t);
    putU32(d, t2o);
    putU16(d, serial);
    putU16(d, 0);
    putU32(d, 0);
    putU32(d, o2tApi);
    putU32(d, t2oApi);
    d.append(char(0));
    d.append(char(0));
    return d;
}

} // namespace

// With no free UDP port among those it may pick, the picker stops the program saying so.
TEST(EipTestSupportDeathTest, NoFreeUdpPortStopsTheProgramSayingSo)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    socklen_t length = sizeof a;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &length), 0);
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH(freeUdpPort(ntohs(a.sin_port), 1), "no free UDP port");
    ::close(fd);
}

TEST(EipSockets, InvalidEndPointAndShortReads)
{
    LogCapture log;
    sockets::TCPSocket invalid(EndPoint("10.0.0.256", 44818), 100);
    EXPECT_FALSE(invalid.isOpen());
    EXPECT_EQ(invalid.lastError().code, 22);
    EXPECT_TRUE(log.has(QStringLiteral("EIP:TCPSocket: invalid EndPoint")));
    EXPECT_TRUE(log.has(QStringLiteral("EndPoint: invalid IPv4 address \"10.0.0.256\"")));

    // The adapter closes after 10 of the 24 header bytes: a warning and a zero tail.
    OneShotTcpPeer peer({QByteArray::fromHex("6f000000341200000000")});
    sockets::TCPSocket socket(EndPoint("127.0.0.1", peer.port), 1000);
    ASSERT_TRUE(socket.isOpen());
    ASSERT_TRUE(socket.Send("x"));
    QByteArray out;
    EXPECT_TRUE(socket.Receive(24, out));
    EXPECT_EQ(out.size(), 24);
    EXPECT_EQ(out.mid(10), QByteArray(14, '\0'));
    EXPECT_TRUE(log.has(QStringLiteral("EIP:Received from 127.0.0.1:%1 10 of 24").arg(peer.port)));
}

TEST(EipSession, ReplyPayloadShortBadStatusAndWrongHandle)
{
    LogCapture log;
    EncapsPacket request;
    request.command = EncapsCommand::SendRRData;
    {
        // A length of 8 with 6 bytes before the close decodes with 8 data bytes.
        OneShotTcpPeer peer({registerReply(0x55), header(0x6F, 8, 0x55, 0) + hex("010203040506")});
        SessionInfo session("127.0.0.1", peer.port, 1000);
        ASSERT_TRUE(session.isConnected());
        EXPECT_EQ(session.getSessionHandle(), 0x55u);
        const EncapsPacket reply = session.sendAndReceive(request);
        EXPECT_EQ(reply.status, 0u);
        EXPECT_EQ(reply.data, hex("0102030405060000"));
    }
    {
        OneShotTcpPeer peer({registerReply(0x55), header(0x6F, 0, 0x55, 0x69)});
        SessionInfo session("127.0.0.1", peer.port, 1000);
        EXPECT_EQ(session.sendAndReceive(request).status, 0x69u);
        EXPECT_TRUE(log.has(QStringLiteral("EIP:Bad encaps packet code =0x69")));
    }
    {
        OneShotTcpPeer peer({registerReply(0x55), header(0x6F, 0, 0x56, 0)});
        SessionInfo session("127.0.0.1", peer.port, 1000);
        EXPECT_EQ(session.sendAndReceive(request).status, 100u);
        EXPECT_TRUE(log.has(QStringLiteral("EIP:Wrong session handle received")));
    }
    OneShotTcpPeer refusing({header(0x65, 0, 0, 1)});
    SessionInfo refused("127.0.0.1", refusing.port, 1000);
    EXPECT_FALSE(refused.isConnected());
    EXPECT_TRUE(log.has(QStringLiteral("EIP:Failed to register session in 127.0.0.1:%1").arg(refusing.port)));
    EXPECT_FALSE(log.has(QStringLiteral("Registered session")));
}

TEST(EipSockets, SelectWatchesTheFirst64)
{
    std::vector<std::shared_ptr<sockets::BaseSocket>> list;
    std::vector<int> calls(70, 0);
    sockets::UDPSocket sender(EndPoint("127.0.0.1", 9));
    for (int i = 0; i < 70; ++i) {
        auto s = std::make_shared<sockets::UDPBoundSocket>(EndPoint("127.0.0.1", 0));
        ASSERT_TRUE(s->isOpen());
        sockaddr_in a{};
        socklen_t size = sizeof a;
        ::getsockname(s->fd(), reinterpret_cast<sockaddr *>(&a), &size);
        ::sendto(sender.fd(), "x", 1, 0, reinterpret_cast<sockaddr *>(&a), sizeof a);
        s->setBeginReceiveHandler([&calls, i](sockets::BaseSocket &socket) {
            QByteArray data;
            socket.Receive(16, data);
            ++calls[size_t(i)];
        });
        list.push_back(s);
    }
    QThread::msleep(20);
    EXPECT_TRUE(sockets::selectSockets(list, 0));
    for (int i = 0; i < 70; ++i)
        EXPECT_EQ(calls[size_t(i)], i < 64 ? 1 : 0) << i;
    EXPECT_TRUE(sockets::selectSockets({}, 1000));
}

TEST(EipPackets, CommonPacketFormatAndPaths)
{
    LogCapture log;
    CommonPacket cpf;
    EXPECT_TRUE(cpf.decode(hex("0300 0000 0000 B200 0200 0102")));
    EXPECT_EQ(cpf.items.size(), 2u);
    EXPECT_FALSE(log.has(QStringLiteral("Wrong Common Packet format")));
    EXPECT_FALSE(cpf.decode(hex("0300 0000 0000 B200 0200 0102 B100 0900 0102")));
    EXPECT_TRUE(cpf.items.empty());
    EXPECT_TRUE(log.has(QStringLiteral("EIP:Wrong Common Packet format")));

    const EPath path(4, 100, 3);
    EXPECT_EQ(path.packPaddedPath(), hex("21 00 04 00 25 00 64 00 31 00 03 00"));
    EXPECT_EQ(path.sizeInWords(), 6);
    EXPECT_EQ(path.toString(), QByteArray("[classId=4 objectId=100 attributeId=3]"));
    EXPECT_EQ(EPath(6, 1).toString(), QByteArray("[classId=6 objectId=1]"));

    MessageRouterResponse r;
    EXPECT_FALSE(r.decode(hex("8E 00 00")));
    EXPECT_EQ(r.generalStatus, 0x22);
    EXPECT_TRUE(log.has(QStringLiteral("EIP:Message Router response must have at least 4 bytes")));
    ASSERT_TRUE(r.decode(hex("8E 00 01 02 0001 0402 AA")));
    EXPECT_EQ(r.generalStatus, 0x01);
    EXPECT_EQ(r.data, hex("AA"));
    logRouterError(r);
    EXPECT_TRUE(log.has(QStringLiteral("EIP:Message Router error=0x1 additional statuses [0x100][0x204]")));
}

TEST(EipCipTest, IdentityReadStopsWhereTheReplyEnds)
{
    LogCapture log;
    auto session = std::make_shared<ScriptedSession>();
    session->nextReply = hex("81 00 00 00 4D00 0C00 0B00");
    const IdentityObject identity(1, session);
    EXPECT_EQ(identity.vendorId, 77);
    EXPECT_EQ(identity.deviceType, 12);
    EXPECT_EQ(identity.productCode, 11);
    EXPECT_EQ(identity.majorRevision, 0);
    EXPECT_EQ(identity.serialNumber, 0u);
    EXPECT_TRUE(identity.productName.isEmpty());
    EXPECT_TRUE(log.has(QStringLiteral("EIP:IdentityObject: not enough data in GET_ATTRIBUTE_ALL response")));
    EXPECT_EQ(session->lastRequest(), hex("01 04 21 00 01 00 25 00 01 00"));
}

TEST(EipConnections, ForwardOpenRequestAndOutputTarget)
{
    auto session = std::make_shared<ScriptedSession>("127.0.0.1");
    const quint16 ioPort = freeUdpPort();
    ConnectionManager manager(ioPort);
    session->nextReply = forwardOpenReply(0x1001, 0x2001, 1, 10000, 10000);
    const IOConnectionPtr first = manager.forwardOpen(session, standardParameters());
    ASSERT_TRUE(first);
    const QByteArray request = session->lastRequest();
    ASSERT_EQ(request.left(2), hex("54 04"));
    const QByteArray data = request.mid(10);
    EXPECT_EQ(quint8(data[26]) | quint8(data[27]) << 8, 0x406A);
    EXPECT_EQ(quint8(data[32]) | quint8(data[33]) << 8, 0x4082);
    EXPECT_EQ(quint8(data[35]), 4) << "7 path bytes make 4 words";
    EXPECT_EQ(data.mid(36), hex("20 04 24 97 2C 96 2C"));
    EXPECT_EQ(first->o2tDataSize, 100);
    EXPECT_EQ(first->t2oDataSize, 128);
    EXPECT_EQ(first->sendSocket->endPoint().text(), "127.0.0.1:" + QByteArray::number(ioPort));

    // The next Forward Open gets the next serial number whatever was asked.
    const quint16 serial = quint16(quint8(data[10]) | quint8(data[11]) << 8);
    session->nextReply = forwardOpenReply(0x1002, 0x2002, 2, 10000, 10000);
    sockaddr_in anyHost{};
    anyHost.sin_port = htons(2223);
    session->nextItems = {CommonPacketItem::socketAddressO2T(anyHost)};
    ConnectionParameters second = standardParameters();
    second.connectionSerialNumber = 999;
    const IOConnectionPtr other = manager.forwardOpen(session, second);
    ASSERT_TRUE(other);
    const QByteArray data2 = session->lastRequest().mid(10);
    EXPECT_EQ(quint16(quint8(data2[10]) | quint8(data2[11]) << 8), quint16(serial + 1));
    EXPECT_EQ(other->sendSocket->endPoint().text(), QByteArray("127.0.0.1:2223"));
    EXPECT_EQ(manager.connectionCount(), 2);
}

TEST(EipConnections, SendingAtTheIntervalAndSilenceLimit)
{
    LogCapture log;
    sockets::UDPBoundSocket adapter(EndPoint("127.0.0.1", 0));
    sockaddr_in a{};
    socklen_t size = sizeof a;
    ::getsockname(adapter.fd(), reinterpret_cast<sockaddr *>(&a), &size);
    IOConnection c;
    c.o2tId = 7;
    c.o2tApi = 10000;
    c.t2oApi = 10000;
    c.multiplierValue = 32;
    c.o2tDataSize = 2;
    c.setDataToSend(hex("BEEF"));
    c.sendSocket = std::make_unique<sockets::UDPSocket>(EndPoint("127.0.0.1", ntohs(a.sin_port)));
    auto datagrams = [&adapter] {
        int n = 0;
        QByteArray d;
        while (adapter.Receive(600, d))
            ++n;
        return n;
    };
    const quint32 now = steadyMs();
    c.lastReceiveMs = now;
    // Half an interval since the last send, so a busy machine's pause before the check does not reach the next.
    c.lastSendMs = now - 5;
    EXPECT_TRUE(c.notifyTime());
    EXPECT_EQ(datagrams(), 0);
    c.lastSendMs -= 35;  // a 40 ms pause: one datagram, and no burst afterwards
    EXPECT_TRUE(c.notifyTime());
    QThread::msleep(5);
    EXPECT_EQ(datagrams(), 1);
    EXPECT_EQ(c.sendCredit, 0u);
    EXPECT_EQ(c.addressSequence, 1u);

    bool closed = false;
    c.setCloseListener([&closed] { closed = true; });
    c.lastReceiveMs = steadyMs() - 300;
    EXPECT_TRUE(c.notifyTime());
    c.lastReceiveMs = steadyMs() - 325;
    EXPECT_FALSE(c.notifyTime());
    EXPECT_TRUE(closed);
    EXPECT_TRUE(log.has(QStringLiteral("> limit 320ms (t2oAPI=10000us x32)")));
}

TEST(EipConnections, InputFromTheAdapterOnlyAndNewerOnly)
{
    LogCapture log;
    const quint16 ioPort = freeUdpPort();
    ConnectionManager manager(ioPort);
    auto session = std::make_shared<ScriptedSession>("127.0.0.2");
    session->nextReply = forwardOpenReply(0x1001, 0x3001, 1, 10000, 10000);
    ConnectionParameters p = standardParameters();
    p.o2tRealTimeFormat = false;
    p.t2oNetworkConnectionParams = 0x4004;
    const IOConnectionPtr c = manager.forwardOpen(session, p);
    ASSERT_TRUE(c);
    c->o2tApi = 0xFFFFFFFF;  // no output datagrams into this test's own port
    QList<QByteArray> received;
    c->setReceiveDataListener([&received](quint32, quint16, const QByteArray &payload) { received.append(payload); });
    auto datagram = [](quint32 id, quint32 sequence, const char *payload) {
        CommonPacket cpf;
        cpf.items.push_back(CommonPacketItem::sequencedAddress(id, sequence));
        cpf.items.push_back(CommonPacketItem::connectedData(hex(payload)));
        return cpf.encode();
    };
    sockets::UDPBoundSocket adapter(EndPoint("127.0.0.2", 0));
    sockets::UDPBoundSocket stranger(EndPoint("127.0.0.3", 0));
    auto sendFrom = [&](sockets::UDPBoundSocket &from, const QByteArray &bytes) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(ioPort);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::sendto(from.fd(), bytes.constData(), size_t(bytes.size()), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
        manager.handleConnections(50);
    };
    sendFrom(adapter, datagram(0x3001, 5, "0100 11223344"));
    sendFrom(adapter, datagram(0x3001, 5, "0100 11223344"));  // repeated
    sendFrom(adapter, datagram(0x3001, 4, "0100 55667788"));  // older
    sendFrom(stranger, datagram(0x3001, 9, "0200 99999999"));  // not the adapter
    sendFrom(adapter, datagram(0x3001, 6, "0300 AABBCCDD"));
    EXPECT_EQ(received, (QList<QByteArray>{hex("11223344"), hex("AABBCCDD")}));

    // Unknown ids: one warning a second, with the count held back. The throttle is the process's, so an
    // earlier run in this process may hold a count: one warning is sent for until it is printed (which
    // clears the count), and its second is let pass.
    const QString unknown = QStringLiteral("Received data from unknown connection");
    QElapsedTimer waited;
    waited.start();
    while (!log.has(unknown) && waited.elapsed() < 5000) {
        sendFrom(adapter, datagram(0x9999, 0, "0000"));
        QThread::msleep(10);
    }
    ASSERT_TRUE(log.has(unknown));
    for (const quint32 printed = steadyMs(); steadyMs() - printed <= 1000;)
        QThread::msleep(10);
    log.clear();
    for (int i = 0; i < 5; ++i)
        sendFrom(adapter, datagram(0x9999, quint32(i), "0000"));
    EXPECT_EQ(log.count(QStringLiteral("Received data from unknown connection T2O_ID=39321 [suppressed=0]")), 1);
    EXPECT_EQ(log.count(unknown), 1);
}

TEST(EipConnections, SilentConnectionsWaitForTheirForwardClose)
{
    ConnectionManager manager(freeUdpPort());
    auto session = std::make_shared<ScriptedSession>("127.0.0.1");
    for (quint32 i = 0; i < 17; ++i) {
        session->nextReply = forwardOpenReply(0x100 + i, 0x4000 + i, quint16(i), 10000, 10000);
        const IOConnectionPtr c = manager.forwardOpen(session, standardParameters());
        ASSERT_TRUE(c);
        c->lastReceiveMs = steadyMs() - 1000;
    }
    manager.handleConnections(0);
    EXPECT_EQ(manager.connectionCount(), 0);
    int pending = 0;
    ForwardCloseRecord record;
    while (manager.takePendingClose(&record))
        ++pending;
    EXPECT_EQ(pending, 16);
}
