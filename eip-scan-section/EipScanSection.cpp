/*
 * Gives the section's records equality by value, nested from the whole section down to each
 * connection's parameters, and turns keying texts and data type names into numbers. Lists compare
 * in order, so the same devices in another sequence make a different section.
 */
#include "EipScanSection.h"

#include <QStringList>

#include <tuple>

bool EipScanKeying::operator==(const EipScanKeying &o) const
{
    // Revisions and codes compare as texts: "1" and "01" differ although both read as the number
    // 1.
    return std::tie(compatible, deviceType, vendorId, productCode, majorRevision, minorRevision)
           == std::tie(o.compatible, o.deviceType, o.vendorId, o.productCode, o.majorRevision, o.minorRevision);
}

bool EipScanConnection::operator==(const EipScanConnection &o) const
{
    return std::tie(name, o2tConnectionKey, t2oConnectionKey, targetConfigSize, proxyConfigSize, parameters)
           == std::tie(o.name, o.o2tConnectionKey, o.t2oConnectionKey, o.targetConfigSize, o.proxyConfigSize,
                       o.parameters);
}

bool EipScanIoMapEntry::operator==(const EipScanIoMapEntry &o) const
{
    return std::tie(output, address, dataType) == std::tie(o.output, o.address, o.dataType);
}

bool EipScanDevice::operator==(const EipScanDevice &o) const
{
    return std::tie(name, address, parameters, keying, connections, ioMap, stateAddress)
           == std::tie(o.name, o.address, o.parameters, o.keying, o.connections, o.ioMap, o.stateAddress);
}

bool EipScanSection::operator==(const EipScanSection &o) const
{
    return std::tie(explicitPort, implicitPort, devices) == std::tie(o.explicitPort, o.implicitPort, o.devices);
}

bool eipScanKeyingNumber(const QString &text, quint32 maximum, quint32 *value)
{
    bool ok = false;
    // toUInt skips blanks around the digits, so " 77 " gives 77, but base 10 refuses "0x4D". On
    // failure *value keeps what the caller put there.
    const uint number = text.toUInt(&ok, 10);
    if (!ok || number > maximum)
        return false;
    *value = number;
    return true;
}

int eipScanItemBytes(const QString &dataType)
{
    if (dataType == QLatin1String("BOOL"))
        return 1;
    // Names must match exactly, case included: "bool" misses both tests and gets 2.
    static const QStringList doubleWords{QStringLiteral("DINT"), QStringLiteral("UDINT"), QStringLiteral("DWORD"),
                                         QStringLiteral("REAL")};
    return doubleWords.contains(dataType) ? 4 : 2;
}
