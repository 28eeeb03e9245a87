#include "PeerAccount.h"

#include "SocketDiagnostics.h"
#include "SocketTables.h"

#include <QList>
#include <QNetworkInterface>

#include <algorithm>

#include <unistd.h>

namespace {

bool sameAddress(const QHostAddress &a, const QHostAddress &b)
{
    return a.isEqual(b, QHostAddress::ConvertV4MappedToIPv4);
}

// A socket of this machine sends from a loopback address or one of its interfaces' addresses.
bool isOwnAddress(const QHostAddress &address)
{
    if (address.isLoopback())
        return true;
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    return std::any_of(own.cbegin(), own.cend(), [&](const QHostAddress &a) { return sameAddress(a, address); });
}

// The owners of the rows that match; a socket closed already (a time-wait entry, inode 0) keeps no owner: the
// table shows 0 for it.
template <typename Match>
QList<qint64> ownersIn(const QList<SocketTableRow> &rows, const Match &match)
{
    QList<qint64> owners;
    for (const SocketTableRow &row : rows) {
        if (match(row))
            owners.append(row.inode == "0" ? -1 : row.uid);
    }
    return owners;
}

PeerAccount fromOwners(const QList<qint64> &owners, const QHostAddress &peer)
{
    PeerAccount account;
    if (owners.isEmpty()) {
        // Only this machine's sockets reach a loopback address.
        account.kind = peer.isLoopback() ? PeerAccount::OtherAccount : PeerAccount::OtherHost;
        return account;
    }
    account.socketFound = true;
    account.uid = owners.first();
    account.kind = PeerAccount::ThisAccount;
    for (qint64 uid : owners) {
        if (uid != qint64(::geteuid())) {
            account.uid = uid;
            account.kind = PeerAccount::OtherAccount;
        }
    }
    return account;
}

} // namespace

QString PeerAccount::text() const
{
    if (kind == OtherHost)
        return QStringLiteral("another host");
    if (uid >= 0)
        return QStringLiteral("uid %1").arg(uid);
    return socketFound ? QStringLiteral("an unknown account (its socket is closed already)")
                       : QStringLiteral("an unknown account (no socket of this machine has that end)");
}

PeerAccount PeerAccount::ofConnection(const QHostAddress &peer, quint16 peerPort, const QHostAddress &local,
                                      quint16 localPort)
{
    const auto isPeer = [&](const SocketTableRow &row) {
        return row.localPort == peerPort && row.remotePort == localPort && sameAddress(row.local, peer)
               && sameAddress(row.remote, local);
    };
    // The kernel is asked for the one socket; its tables, read whole, are the way of a kernel that does not answer.
    if (const std::optional<SocketTableRow> row = tcpSocketRow(peer, peerPort, local, localPort))
        return fromOwners(ownersIn(QList<SocketTableRow>{*row}, isPeer), peer);
    return fromOwners(ownersIn(tcpSocketRows(), isPeer), peer);
}

QString PeerAccount::loopbackText(const QHostAddress &peer, quint16 peerPort, const QHostAddress &local,
                                  quint16 localPort)
{
    bool v4 = false;
    const QHostAddress plain(peer.toIPv4Address(&v4));
    if (!(v4 ? plain : peer).isLoopback())
        return QString();
    return ofConnection(peer, peerPort, local, localPort).text();
}

PeerAccount PeerAccount::ofDatagram(const QHostAddress &peer, quint16 peerPort)
{
    // Another host's port says nothing of the sockets here, though one bound to every address may share it.
    if (!isOwnAddress(peer)) {
        PeerAccount account;
        account.kind = OtherHost;
        return account;
    }
    // The sending socket is bound to the sender's address or to every address.
    const QList<qint64> owners = ownersIn(udpSocketRows(), [&](const SocketTableRow &row) {
        return row.localPort == peerPort
               && (sameAddress(row.local, peer) || row.local == QHostAddress::AnyIPv4
                   || row.local == QHostAddress::AnyIPv6);
    });
    return fromOwners(owners, peer);
}
