#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// What the adapter takes from "OpenDHCPServer.ini": the address to listen
// on, the range and mask, and the fixed hosts. Only validated MAC pairs and
// dotted addresses pass; everything else is named in `refused`.
class AdapterConfiguration
{
public:
    static AdapterConfiguration parse(const QString &iniText);

    // The configuration dnsmasq runs with: DHCP only, no DNS.
    QString dnsmasqConfiguration(const QString &leaseFile) const;
    // "Host <MAC> IP <address>" for a dnsmasq line that acknowledges a lease, else empty.
    static QString hostLine(const QString &dnsmasqLine);

    QString listenAddress;
    QString rangeStart;
    QString rangeEnd;
    QString mask = QStringLiteral("255.255.255.0");
    QList<QPair<QString, QString>> hosts;  // MAC, IP
    QStringList refused;
};

bool isDottedAddress(const QString &text);
bool isMacAddress(const QString &text);
