#include "PeerKey.h"

#include <QHostAddress>

namespace {

// An IPv6 address's network of that many bits, as "network/bits".
QString prefixOf(const QHostAddress &address, int bits)
{
    Q_IPV6ADDR network = address.toIPv6Address();
    for (int i = bits / 8; i < 16; ++i)
        network[i] = 0;
    return QHostAddress(network).toString() + QLatin1Char('/') + QString::number(bits);
}

} // namespace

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
    return prefixOf(host, 64);
}

QString peerPrefix(const QString &key, int bits)
{
    static const QLatin1String host("/64");
    if (!key.endsWith(host))
        return key;
    const QHostAddress address(key.left(key.size() - host.size()));
    return address.protocol() == QAbstractSocket::IPv6Protocol ? prefixOf(address, bits) : key;
}

QString peerNetwork(const QString &key)
{
    return peerPrefix(key, 56);
}
