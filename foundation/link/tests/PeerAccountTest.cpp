#include <foundation/link/PeerAccount.h>
#include <foundation/link/PeerShares.h>
#include <foundation/link/SocketDiagnostics.h>
#include <foundation/link/SocketTables.h>

#include <HeldLoopbackConnections.h>
#include <MissingPeer.h>
#include <OtherAccount.h>
#include <PrivateNetwork.h>
#include <TestPeers.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <QUdpSocket>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The account of the first client the server accepts, as the server sees it.
PeerAccount firstPeer(QTcpServer &server)
{
    const QDeadlineTimer deadline(30000);
    while (!server.hasPendingConnections() && !deadline.hasExpired())
        server.waitForNewConnection(10);
    QTcpSocket *client = server.nextPendingConnection();
    if (!client)
        return {};
    const PeerAccount account =
        PeerAccount::ofConnection(client->peerAddress(), client->peerPort(), client->localAddress(), client->localPort());
    delete client;
    return account;
}

// A connection of client to the server at address, as the server accepted it; null when none came.
std::unique_ptr<QTcpSocket> connectTo(QTcpServer &server, QTcpSocket &client, const QHostAddress &address)
{
    client.connectToHost(address, server.serverPort());
    if (!client.waitForConnected(10000) || !server.waitForNewConnection(10000))
        return nullptr;
    return std::unique_ptr<QTcpSocket>(server.nextPendingConnection());
}

// The inode of an open socket of this process, as the kernel names it ("socket:[12345]").
QByteArray socketInode(qintptr descriptor)
{
    const QByteArray link = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(descriptor)).toUtf8();
    const QByteArray name = link.mid(link.lastIndexOf('/') + 1);
    return name.startsWith("socket:[") && name.endsWith(']') ? name.mid(8, name.size() - 9) : QByteArray();
}

// A listening address and the address a client connects to it by, over every form the socket tables print
// differently: IPv4, IPv6 and an IPv4-mapped address.
struct AddressForm {
    QHostAddress listen;
    QHostAddress connect;
};

std::vector<AddressForm> addressForms()
{
    return {{QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHost)},
            {QHostAddress(QHostAddress::LocalHostIPv6), QHostAddress(QHostAddress::LocalHostIPv6)},
            {QHostAddress(QHostAddress::Any), QHostAddress(QStringLiteral("::ffff:127.0.0.1"))}};
}

} // namespace

// The kernel's answer for the peer of a connection is that peer's own socket, over every address form: its two
// ends, its state (established), its owner and its inode, the same row the whole tables hold. An end that no
// socket has gets none.
TEST(SocketLookup, TheKernelFindsThePeersOwnSocket)
{
    const auto same = [](const QHostAddress &a, const QHostAddress &b) {
        return a.isEqual(b, QHostAddress::ConvertV4MappedToIPv4);
    };
    for (const AddressForm &c : addressForms()) {
        SCOPED_TRACE(c.connect.toString().toStdString());
        QTcpServer server;
        ASSERT_TRUE(server.listen(c.listen, 0));
        QTcpSocket client;
        client.connectToHost(c.connect, server.serverPort());
        ASSERT_TRUE(client.waitForConnected(10000));
        ASSERT_TRUE(server.waitForNewConnection(10000));
        QTcpSocket *accepted = server.nextPendingConnection();
        ASSERT_NE(accepted, nullptr);
        const QByteArray inode = socketInode(client.socketDescriptor());
        ASSERT_FALSE(inode.isEmpty());

        const std::optional<SocketTableRow> row = tcpSocketRow(accepted->peerAddress(), accepted->peerPort(),
                                                               accepted->localAddress(), accepted->localPort());
        ASSERT_TRUE(row.has_value());
        EXPECT_TRUE(same(row->local, client.localAddress())) << row->local.toString().toStdString();
        EXPECT_EQ(row->localPort, client.localPort());
        EXPECT_TRUE(same(row->remote, accepted->localAddress())) << row->remote.toString().toStdString();
        EXPECT_EQ(row->remotePort, server.serverPort());
        EXPECT_EQ(row->state, 1); // established
        EXPECT_EQ(row->uid, qint64(::geteuid()));
        EXPECT_EQ(row->inode, inode);

        const QList<SocketTableRow> rows = tcpSocketRows();
        const auto inTables = std::find_if(rows.cbegin(), rows.cend(),
                                           [&](const SocketTableRow &r) { return r.inode == inode; });
        ASSERT_NE(inTables, rows.cend());
        EXPECT_EQ(inTables->localPort, row->localPort);
        EXPECT_EQ(inTables->remotePort, row->remotePort);
        EXPECT_EQ(inTables->uid, row->uid);

        EXPECT_FALSE(tcpSocketRow(accepted->peerAddress(), 1, accepted->localAddress(), accepted->localPort()));
        delete accepted;
    }
}

// A process's own listeners of a port are told with the address each is bound to: one address, or all of them;
// a port it only connects from is none.
TEST(SocketLookup, AProcessListenersAreToldWithTheirAddresses)
{
    const qint64 self = QCoreApplication::applicationPid();
    const QHostAddress second(QStringLiteral("127.0.0.2"));
    QTcpServer one;
    ASSERT_TRUE(one.listen(second, 0));
    EXPECT_EQ(processListeningAddresses(self, one.serverPort()), QList<QHostAddress>{second});
    EXPECT_TRUE(processListensOn(self, one.serverPort()));
    QTcpServer all;
    ASSERT_TRUE(all.listen(QHostAddress::AnyIPv4, 0));
    EXPECT_EQ(processListeningAddresses(self, all.serverPort()), QList<QHostAddress>{QHostAddress(QHostAddress::AnyIPv4)});

    QTcpSocket client;
    client.connectToHost(second, one.serverPort());
    ASSERT_TRUE(client.waitForConnected(10000));
    EXPECT_TRUE(processListeningAddresses(self, client.localPort()).isEmpty());
}

// This account's clients over IPv4, IPv6 and an IPv4-mapped address are known
// as its own; the socket tables print each form differently.
TEST(PeerAccount, ThisAccountsClientsAreItsOwnOverEveryAddressForm)
{
    for (const AddressForm &c : addressForms()) {
        SCOPED_TRACE(c.connect.toString().toStdString());
        QTcpServer server;
        ASSERT_TRUE(server.listen(c.listen, 0));
        QTcpSocket client;
        client.connectToHost(c.connect, server.serverPort());
        ASSERT_TRUE(client.waitForConnected(10000));
        const PeerAccount peer = firstPeer(server);
        EXPECT_EQ(peer.kind, PeerAccount::ThisAccount);
        EXPECT_EQ(peer.uid, qint64(::geteuid()));
        EXPECT_EQ(peer.text(), QStringLiteral("uid %1").arg(::geteuid()));
    }
}

// On a busy machine the kernel's tables hold tens of thousands of rows; each
// client of this account is still found as its own, wherever its row lies.
TEST(PeerAccount, ThisAccountsClientsAreFoundAmongThousandsOfSockets)
{
    const QuorvantisTest::HeldLoopbackConnections busy(5000);
    ASSERT_TRUE(busy.problem().isEmpty()) << busy.problem().toStdString();
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server.serverPort());
        ASSERT_TRUE(client.waitForConnected(10000));
        const PeerAccount peer = firstPeer(server);
        EXPECT_EQ(peer.kind, PeerAccount::ThisAccount);
        EXPECT_EQ(peer.uid, qint64(::geteuid()));
    }
}

// A loopback peer the kernel knows no socket of is another account, and the
// log names why it is not known.
TEST(PeerAccount, APeerWithoutASocketIsToldAsNotFound)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const PeerAccount peer = PeerAccount::ofConnection(QHostAddress::LocalHost, 1, QHostAddress::LocalHost,
                                                       server.serverPort());
    EXPECT_EQ(peer.kind, PeerAccount::OtherAccount);
    EXPECT_FALSE(peer.socketFound);
    EXPECT_EQ(peer.text(), QStringLiteral("an unknown account (no socket of this machine has that end)"));
}

// A client that resets its connection before the server asks about it is decided without its socket, whose row
// the kernel no longer has: an unknown account, which the kernel told, over IPv4 and IPv6.
TEST(PeerAccount, APeerResetBeforeItIsAskedAboutIsAnUnknownAccount)
{
    for (const AddressForm &c : addressForms()) {
        SCOPED_TRACE(c.connect.toString().toStdString());
        QTcpServer server;
        ASSERT_TRUE(server.listen(c.listen, 0));
        QTcpSocket client;
        const std::unique_ptr<QTcpSocket> accepted = connectTo(server, client, c.connect);
        ASSERT_NE(accepted, nullptr);
        // A linger of 0 makes the close a reset: the client's socket is gone at once.
        const linger reset{1, 0};
        ASSERT_EQ(::setsockopt(int(client.socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset), 0);
        client.abort();
        bool answered = false;
        EXPECT_FALSE(tcpSocketRow(accepted->peerAddress(), accepted->peerPort(), accepted->localAddress(),
                                  accepted->localPort(), &answered));
        EXPECT_TRUE(answered);
        const PeerAccount peer = PeerAccount::ofConnection(accepted->peerAddress(), accepted->peerPort(),
                                                           accepted->localAddress(), accepted->localPort());
        EXPECT_EQ(peer.kind, PeerAccount::OtherAccount);
        EXPECT_EQ(peer.uid, -1);
        EXPECT_FALSE(peer.socketFound);
        EXPECT_EQ(peer.text(), QStringLiteral("an unknown account (no socket of this machine has that end)"));
        const PeerShares::Peer of = PeerShares::peerOf(accepted->peerAddress(), accepted->peerPort(),
                                                       accepted->localAddress(), accepted->localPort());
        EXPECT_EQ(of.key, QStringLiteral("loopback"));
        EXPECT_FALSE(of.own);
    }
}

// On a machine with an address of its own besides loopback (192.0.2.2, 2001:db8::2 here, in a network of the
// test's own), a client from that address is told by its account as a loopback one is: this account's is its
// own, another's is named, and each is one peer with its loopback clients. An address no interface has is
// another host's.
TEST(PeerAccount, AClientFromAnotherAddressOfThisMachineIsToldByItsAccount)
{
    if (!QuorvantisTest::insidePrivateNetwork()) {
        const QString refusal = QuorvantisTest::privateNetworkRefusal();
        if (!refusal.isEmpty())
            QUORVANTIS_MISSING_PEER(refusal.toStdString());
        QuorvantisTest::runInPrivateNetwork("PeerAccount.AClientFromAnotherAddressOfThisMachineIsToldByItsAccount");
        return;
    }
    ASSERT_TRUE(QuorvantisTest::runQuietly(QStringLiteral("ip"), {"addr", "add", "192.0.2.2/32", "dev", "lo"}));
    ASSERT_TRUE(QuorvantisTest::runQuietly(QStringLiteral("ip"), {"-6", "addr", "add", "2001:db8::2/128", "dev", "lo", "nodad"}));
    const QString ownKey = QStringLiteral("local|uid %1").arg(::geteuid());
    for (const char *address : {"192.0.2.2", "2001:db8::2"}) {
        SCOPED_TRACE(address);
        const QHostAddress own{QString::fromLatin1(address)};
        QTcpServer server;
        ASSERT_TRUE(server.listen(own, 0));
        QTcpSocket client;
        ASSERT_TRUE(client.bind(own, 0));
        const std::unique_ptr<QTcpSocket> accepted = connectTo(server, client, own);
        ASSERT_NE(accepted, nullptr);
        const PeerAccount peer = PeerAccount::ofConnection(accepted->peerAddress(), accepted->peerPort(),
                                                           accepted->localAddress(), accepted->localPort());
        EXPECT_EQ(peer.kind, PeerAccount::ThisAccount);
        EXPECT_EQ(peer.uid, qint64(::geteuid()));
        const PeerShares::Peer of = PeerShares::peerOf(accepted->peerAddress(), accepted->peerPort(),
                                                       accepted->localAddress(), accepted->localPort());
        EXPECT_EQ(of.key, ownKey);
        EXPECT_TRUE(of.own);
        EXPECT_EQ(of.account, QStringLiteral("uid %1").arg(::geteuid()));
        EXPECT_EQ(PeerAccount::localText(accepted->peerAddress(), accepted->peerPort(), accepted->localAddress(),
                                         accepted->localPort()),
                  of.account);
        const PeerAccount gone = PeerAccount::ofConnection(own, 1, accepted->localAddress(), accepted->localPort());
        EXPECT_EQ(gone.kind, PeerAccount::OtherAccount);
        EXPECT_EQ(gone.uid, -1);
    }
    const PeerAccount remote = PeerAccount::ofConnection(QHostAddress(QStringLiteral("192.0.2.7")), 40000,
                                                         QHostAddress(QStringLiteral("192.0.2.2")), 80);
    EXPECT_EQ(remote.kind, PeerAccount::OtherHost);
    EXPECT_EQ(PeerAccount::localText(QHostAddress(QStringLiteral("192.0.2.7")), 40000,
                                     QHostAddress(QStringLiteral("192.0.2.2")), 80),
              QString());

    const QuorvantisTest::OtherAccount other;
    if (!other.available())
        QUORVANTIS_MISSING_PEER(other.problem().toStdString());
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress(QStringLiteral("192.0.2.2")), 0));
    PeerShares::Peer of;
    QHostAddress from;
    QTcpSocket *held = nullptr;
    // The other account's client waits for the server to close, so that it is there when asked about.
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        held = server.nextPendingConnection();
        from = held->peerAddress();
        of = PeerShares::peerOf(held->peerAddress(), held->peerPort(), held->localAddress(), held->localPort());
        held->close();
    });
    other.run(QStringLiteral("/usr/bin/python3"),
              QuorvantisTest::peerScript("tcp", server.serverPort(), "x", QStringLiteral("192.0.2.2")));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(from, QHostAddress(QStringLiteral("192.0.2.2")));
    EXPECT_EQ(of.key, QStringLiteral("local|uid %1").arg(other.uid()));
    EXPECT_FALSE(of.own);
    delete held;
}

// The machine's addresses are kept between connections: one added or removed while the program runs is told at
// the first connection after the kernel's notice of it, which for IPv6 comes from a work queue after `ip` returns.
TEST(PeerAccount, AnAddressThatComesOrGoesIsToldAtTheNextConnection)
{
    if (!QuorvantisTest::insidePrivateNetwork()) {
        const QString refusal = QuorvantisTest::privateNetworkRefusal();
        if (!refusal.isEmpty())
            QUORVANTIS_MISSING_PEER(refusal.toStdString());
        QuorvantisTest::runInPrivateNetwork("PeerAccount.AnAddressThatComesOrGoesIsToldAtTheNextConnection");
        return;
    }
    struct Address
    {
        const char *address;
        QStringList add;
        QStringList remove;
    };
    const Address addresses[] = {
        {"192.0.2.9", {"addr", "add", "192.0.2.9/32", "dev", "lo"}, {"addr", "del", "192.0.2.9/32", "dev", "lo"}},
        {"2001:db8::9", {"-6", "addr", "add", "2001:db8::9/128", "dev", "lo", "nodad"},
         {"-6", "addr", "del", "2001:db8::9/128", "dev", "lo"}},
    };
    const QHostAddress local(QHostAddress::LocalHost);
    for (const Address &a : addresses) {
        SCOPED_TRACE(a.address);
        const QHostAddress address{QString::fromLatin1(a.address)};
        EXPECT_EQ(PeerAccount::ofConnection(address, 40000, local, 80).kind, PeerAccount::OtherHost);
        ASSERT_TRUE(QuorvantisTest::runQuietly(QStringLiteral("ip"), a.add));
        EXPECT_TRUE(waitFor([&] {
            return PeerAccount::ofConnection(address, 40001, local, 80).kind == PeerAccount::OtherAccount;
        }, 5000)) << "an address of this machine whose socket is gone is an unknown account of it";
        ASSERT_TRUE(QuorvantisTest::runQuietly(QStringLiteral("ip"), a.remove));
        EXPECT_TRUE(waitFor([&] {
            return PeerAccount::ofConnection(address, 40002, local, 80).kind == PeerAccount::OtherHost;
        }, 5000)) << "an address no longer of this machine is another host's";
    }
}

TEST(PeerAccount, AnotherAccountsClientIsNamed)
{
    const QuorvantisTest::OtherAccount other;
    if (!other.available())
        QUORVANTIS_MISSING_PEER(other.problem().toStdString());
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    PeerAccount peer;
    QTcpSocket *held = nullptr;
    // The other account's client waits for the server to close, so that it is there when asked about.
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        held = server.nextPendingConnection();
        peer = PeerAccount::ofConnection(held->peerAddress(), held->peerPort(), held->localAddress(),
                                         held->localPort());
        held->close();
    });
    other.run(QStringLiteral("/usr/bin/python3"), QuorvantisTest::peerScript("tcp", server.serverPort(), "x"));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(peer.kind, PeerAccount::OtherAccount);
    EXPECT_EQ(peer.uid, qint64(other.uid()));
    delete held;
}

// A datagram's sender on this machine is found by its port; one from another
// host is another host's even when a socket here bound to every address has
// the same port.
TEST(PeerAccount, ADatagramFromAnotherHostIsNotBlamedOnALocalSocketOfItsPort)
{
    QUdpSocket local;
    ASSERT_TRUE(local.bind(QHostAddress(QHostAddress::AnyIPv4), 0));
    const quint16 port = local.localPort();
    const QHostAddress remote(QStringLiteral("192.0.2.7"));
    ASSERT_FALSE(QNetworkInterface::allAddresses().contains(remote));
    const PeerAccount fromRemote = PeerAccount::ofDatagram(remote, port);
    EXPECT_EQ(fromRemote.kind, PeerAccount::OtherHost);
    EXPECT_EQ(fromRemote.uid, -1);
    QList<QHostAddress> senders{QHostAddress(QHostAddress::LocalHost), QHostAddress(QStringLiteral("::ffff:127.0.0.1"))};
    for (const QHostAddress &own : QNetworkInterface::allAddresses())
        if (own.protocol() == QAbstractSocket::IPv4Protocol && !own.isLoopback())
            senders.append(own);
    for (const QHostAddress &sender : senders) {
        SCOPED_TRACE(sender.toString().toStdString());
        const PeerAccount peer = PeerAccount::ofDatagram(sender, port);
        EXPECT_EQ(peer.kind, PeerAccount::ThisAccount);
        EXPECT_EQ(peer.uid, qint64(::geteuid()));
    }
}

// A run that never reached the program fails the test where it happened; a
// program that ran and failed only gives its own output.
TEST(OtherAccount, ARunThatDoesNotReachTheProgramFailsTheTest)
{
    const QuorvantisTest::OtherAccount other;
    if (!other.available())
        QUORVANTIS_MISSING_PEER(other.problem().toStdString());
    EXPECT_NONFATAL_FAILURE(other.run(QStringLiteral("/nonexistent/program"), {}),
                            "running /nonexistent/program as quorvantis-other: setpriv ended with 127");
    EXPECT_TRUE(other.run(QStringLiteral("/bin/cat"), {QStringLiteral("/nonexistent/file")}).isEmpty());
    EXPECT_EQ(other.run(QStringLiteral("/usr/bin/id"), {QStringLiteral("-u")}).trimmed(),
              QByteArray::number(other.uid()));
}

// What the account must read is copied where it reaches it: a script from a folder closed to it runs
// from its copy, and a private folder that it could not reach fails the test, naming what is in the way.
TEST(OtherAccount, WhatItCannotReachIsCopiedIntoAFolderOfItsOwn)
{
    const QuorvantisTest::OtherAccount other;
    if (!other.available())
        QUORVANTIS_MISSING_PEER(other.problem().toStdString());
    QTemporaryDir closed;
    ASSERT_TRUE(closed.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(closed.path()).constData(), 0700), 0);
    const QString script = closed.filePath(QStringLiteral("hello.sh"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("echo hello from $(id -u)\n") > 0);
    file.close();
    EXPECT_EQ(other.barrier(script), closed.path());
    EXPECT_TRUE(other.run(QStringLiteral("/bin/sh"), {script}).isEmpty());

    QuorvantisTest::OtherAccountFolder reachable(other);
    const QString copy = reachable.copy(script, QStringLiteral("scripts/hello.sh"));
    ASSERT_TRUE(reachable.problem().isEmpty());
    EXPECT_EQ(other.barrier(copy), QString());
    EXPECT_EQ(other.run(QStringLiteral("/bin/sh"), {copy}).trimmed(), "hello from " + QByteArray::number(other.uid()));

    const QByteArray tmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(closed.path()));
    EXPECT_NONFATAL_FAILURE(QuorvantisTest::OtherAccountFolder{other},
                            "a folder for quorvantis-other: it cannot enter " + closed.path().toStdString());
    tmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", tmp);
}

// A program the account cannot reach runs from its copy with the libraries it loads beside it, copied too, whatever
// closes them to the account: a folder of root's own (0700), one of root's group (0750), one it may read but not
// enter (0644), or an open folder below a closed one.
TEST(OtherAccount, AProgramItCannotReachRunsFromItsCopyWithItsLibraries)
{
    const QuorvantisTest::OtherAccount other;
    if (!other.available())
        QUORVANTIS_MISSING_PEER(other.problem().toStdString());
    const struct
    {
        const char *name;
        mode_t closed;
        // The folder the program and its library lie in, below the closed one; empty for the closed one itself.
        const char *below;
    } forms[] = {{"root's own", 0700, ""}, {"root's group", 0750, ""}, {"readable, not enterable", 0644, ""},
                 {"open below a closed one", 0700, "open"}};
    const QByteArray greeting = "greeted by its own library, uid " + QByteArray::number(other.uid());
    for (const auto &form : forms) {
        SCOPED_TRACE(form.name);
        QTemporaryDir closed;
        ASSERT_TRUE(closed.isValid());
        const QString folder = QLatin1String(form.below).isEmpty() ? closed.path() : closed.filePath(QLatin1String(form.below));
        const QString program = folder + QStringLiteral("/bin/probe");
        const QString library = folder + QStringLiteral("/lib/") + QFileInfo(QStringLiteral(OTHER_ACCOUNT_PROBE_LIBRARY)).fileName();
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/bin")) && QDir().mkpath(folder + QStringLiteral("/lib")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(OTHER_ACCOUNT_PROBE), program));
        ASSERT_TRUE(QFile::copy(QStringLiteral(OTHER_ACCOUNT_PROBE_LIBRARY), library));
        ASSERT_EQ(::chmod(QFile::encodeName(closed.path()).constData(), form.closed), 0);
        EXPECT_FALSE(other.barrier(program).isEmpty());
        EXPECT_FALSE(other.barrier(library).isEmpty());

        QuorvantisTest::OtherAccountFolder reachable(other);
        const QString copy = reachable.copyProgram(program);
        ASSERT_TRUE(reachable.problem().isEmpty()) << reachable.problem().toStdString();
        EXPECT_TRUE(QFileInfo::exists(reachable.libraryPath() + QLatin1Char('/') + QFileInfo(library).fileName()));
        EXPECT_EQ(other.barrier(copy), QString());
        EXPECT_EQ(other.run(copy, {}).trimmed(), greeting);
        ASSERT_EQ(::chmod(QFile::encodeName(closed.path()).constData(), 0700), 0);
    }
}
