/*
 * Turns the configured bind text into a Qt address, formats a listener's endpoint for display, and
 * decides whether a socket that is already bound blocks a new listener on the same port.
 */
#include "ListenAddress.h"

namespace Hmi {

namespace {

bool isIpv4(const QHostAddress &address)
{
    bool mapped = false;
    address.toIPv4Address(&mapped);
    return mapped;
}

} // namespace

QHostAddress listenAddressOf(const QString &bind)
{
    const QString text = bind.trimmed();
    if (text.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return QHostAddress(QHostAddress::LocalHost);
    if (text == QLatin1String("0.0.0.0"))
        return QHostAddress(QHostAddress::AnyIPv4);
    if (text == QLatin1String("::"))
        return QHostAddress(QHostAddress::Any);
    return QHostAddress(text);
}

QString listenEndpointText(const QHostAddress &address, quint16 port)
{
    const QString host = address == QHostAddress::Any ? QStringLiteral("::") : address.toString();
    const QString shown = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return shown + QLatin1Char(':') + QString::number(port);
}

bool coversListenAddress(const QHostAddress &listen, const QHostAddress &local)
{
    // Any takes both families, so it meets every address. A socket on AnyIPv6 is treated alike, as
    // it may hold the IPv4 side of the port too.
    if (listen == QHostAddress::Any || local == QHostAddress::Any || local == QHostAddress::AnyIPv6)
        return true;
    if (listen == QHostAddress::AnyIPv4 || local == QHostAddress::AnyIPv4)
        return isIpv4(listen) && isIpv4(local);
    if (listen == QHostAddress::AnyIPv6)
        return !isIpv4(local);
    return listen.isEqual(local, QHostAddress::ConvertV4MappedToIPv4);
}

} // namespace Hmi
