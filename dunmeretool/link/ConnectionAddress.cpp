#include "ConnectionAddress.h"

#include <dunmeretool/model/module.h>

#include <QAbstractSocket>
#include <QHostAddress>

QString normalisedAddress(const QString &text)
{
    const QString address = QString(text).replace(QLatin1Char(':'), QLatin1Char('.')).simplified();
    return address.isEmpty() ? QStringLiteral("0.0.0.0") : address;
}

bool isUnsetAddress(const QString &text)
{
    const QString address = text.simplified();
    return address.isEmpty() || address == QLatin1String("0.0.0.0");
}

bool isIpv4Address(const QString &text)
{
    const QString address = text.simplified();
    QHostAddress host;
    return !address.isEmpty() && host.setAddress(address) && host.protocol() == QAbstractSocket::IPv4Protocol;
}

int classifyAddress(const QString &text)
{
    if (isUnsetAddress(text))
        return AddressUnset;
    return isIpv4Address(text) ? AddressNetwork : AddressSerial;
}

void applyAddress(module *coupler, const QString &text)
{
    if (!coupler)
        return;
    switch (classifyAddress(text)) {
    case AddressUnset:
        coupler->resetNetwork();
        break;
    case AddressNetwork:
        coupler->setNetwork(text.simplified());
        break;
    default:
        coupler->setSerial(text.simplified());
        break;
    }
}
