#include "PeerAccount.h"

#include "OwnAddresses.h"
#include "SocketDiagnostics.h"
#include "SocketTables.h"

#include <QList>

#include <algorithm>

#include <unistd.h>

namespace {

bool sameAddress(const QHostAddress &a, const QHostAddress &b)
{
    return a.isEqual(b, QHostAddress::ConvertV4MappedToIPv4);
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

// The account of a peer on one of this machine's addresses, from the owners of its sockets.
PeerAccount fromOwners(const QList<qint64> &owners)
{
    PeerAccount account;
    if (owners.isEmpty())
        return account;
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
    if (!kernelAnswered)
        return QStringLiteral("an unknown account (the kernel's socket diagnostics did not answer)");
    return socketFound ? QStringLiteral("an unknown account (its socket is closed already)")
                       : QStringLiteral("an unknown account (no socket of this machine has that end)");
}

PeerAccount PeerAccount::ofConnection(const QHostAddress &peer, quint16 peerPort, const QHostAddress &local,
                                      quint16 localPort)
{
    bool answered = false;
    const std::optional<SocketTableRow> row = tcpSocketRow(peer, peerPort, local, localPort, &answered);
    const auto isPeer = [&](const SocketTableRow &r) {
        return r.localPort == peerPort && r.remotePort == localPort && sameAddress(r.local, peer)
               && sameAddress(r.remote, local);
    };
    if (row && isPeer(*row))
        return fromOwners(ownersIn(QList<SocketTableRow>{*row}, isPeer));
    // A socket that is gone, reset before it was asked about, is decided without it.
    PeerAccount account;
    account.kernelAnswered = answered;
    account.kind = isOwnAddress(peer) ? OtherAccount : OtherHost;
    return account;
}

QString PeerAccount::localText(const QHostAddress &peer, quint16 peerPort, const QHostAddress &local,
                               quint16 localPort)
{
    const PeerAccount account = ofConnection(peer, peerPort, local, localPort);
    return account.kind == OtherHost ? QString() : account.text();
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
    return fromOwners(owners);
}
