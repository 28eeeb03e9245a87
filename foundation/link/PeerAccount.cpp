#include "PeerAccount.h"

#include <QFile>
#include <QList>
#include <QNetworkInterface>

#include <algorithm>
#include <cstring>

#include <unistd.h>

namespace {

// One endpoint of a socket table ("0100007F:1F90"): the address is printed
// as the words of the network-order bytes in host order, the port in hex.
bool parseEndpoint(const QByteArray &field, QHostAddress &address, quint16 &port)
{
    const int colon = field.indexOf(':');
    if (colon != 8 && colon != 32)
        return false;
    bool ok = false;
    port = quint16(field.mid(colon + 1).toUInt(&ok, 16));
    if (!ok)
        return false;
    quint8 bytes[16];
    for (int word = 0; word < colon / 8; ++word) {
        const quint32 value = field.mid(word * 8, 8).toUInt(&ok, 16);
        if (!ok)
            return false;
        std::memcpy(bytes + word * 4, &value, 4);
    }
    if (colon == 8)
        address.setAddress(quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | bytes[3]);
    else
        address.setAddress(bytes);
    return true;
}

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

struct TableRow {
    QHostAddress local;
    quint16 localPort = 0;
    QHostAddress remote;
    quint16 remotePort = 0;
    qint64 uid = -1;
};

template <typename Match>
QList<qint64> ownersIn(std::initializer_list<const char *> tables, const Match &match)
{
    QList<qint64> owners;
    for (const char *table : tables) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine(); // header
        while (!file.atEnd()) {
            const QList<QByteArray> fields = file.readLine().simplified().split(' ');
            TableRow row;
            bool ok = false;
            if (fields.size() < 8 || !parseEndpoint(fields.at(1), row.local, row.localPort)
                || !parseEndpoint(fields.at(2), row.remote, row.remotePort))
                continue;
            row.uid = fields.at(7).toLongLong(&ok);
            // A socket closed already (a time-wait entry, inode 0) keeps no owner: the table shows 0.
            if (fields.size() > 9 && fields.at(9) == "0")
                row.uid = -1;
            if (ok && match(row))
                owners.append(row.uid);
        }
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
    return uid < 0 ? QStringLiteral("an unknown account") : QStringLiteral("uid %1").arg(uid);
}

PeerAccount PeerAccount::ofConnection(const QHostAddress &peer, quint16 peerPort, const QHostAddress &local,
                                      quint16 localPort)
{
    const QList<qint64> owners = ownersIn({"/proc/net/tcp", "/proc/net/tcp6"}, [&](const TableRow &row) {
        return row.localPort == peerPort && row.remotePort == localPort && sameAddress(row.local, peer)
               && sameAddress(row.remote, local);
    });
    return fromOwners(owners, peer);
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
    const QList<qint64> owners = ownersIn({"/proc/net/udp", "/proc/net/udp6"}, [&](const TableRow &row) {
        return row.localPort == peerPort
               && (sameAddress(row.local, peer) || row.local == QHostAddress::AnyIPv4
                   || row.local == QHostAddress::AnyIPv6);
    });
    return fromOwners(owners, peer);
}
