#include "PeerKey.h"

#include <QHostAddress>

QString peerKey(const QString &address)
{
    QHostAddress host(address);
    if (host.isNull())
        return address;
    bool mapped = false;
    const quint32 v4 = host.toIPv4Address(&mapped);
    if (mapped)
        host = QHostAddress(v4);
    if (host.isLoopback())
        return QStringLiteral("loopback");
    if (host.protocol() != QAbstractSocket::IPv6Protocol)
        return host.toString();
    Q_IPV6ADDR network = host.toIPv6Address();
    for (int i = 8; i < 16; ++i)
        network[i] = 0;
    return QHostAddress(network).toString() + QStringLiteral("/64");
}

