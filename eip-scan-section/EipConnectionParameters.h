#pragma once

#include <QByteArray>
#include <QString>

// The Forward Open parameters of one connection: what the plug-in keeps for a
// device and writes into the scanner section, and what the scanner sends.
struct EipConnectionParameters
{
    quint8 priorityTimeTick = 0;
    quint8 timeoutTicks = 0;
    quint32 o2tNetworkConnectionId = 0;
    quint32 t2oNetworkConnectionId = 0;
    quint16 connectionSerialNumber = 0;
    quint16 originatorVendorId = 0;
    quint32 originatorSerialNumber = 0;
    quint8 connectionTimeoutMultiplier = 1;
    quint32 o2tRPI = 0;
    quint32 o2tNetworkConnectionParams = 0;
    quint32 t2oRPI = 0;
    quint32 t2oNetworkConnectionParams = 0;
    quint8 transportTypeTrigger = 0;
    quint8 connectionPathSize = 0;
    bool o2tRealTimeFormat = false;
    bool t2oRealTimeFormat = false;
    QByteArray connectionPath;

    bool operator==(const EipConnectionParameters &o) const;
    bool operator!=(const EipConnectionParameters &o) const { return !(*this == o); }

    // Final sizes for the scanner's 16-bit Forward Open, from the sizes in the low
    // 9 bits of the two parameter words: no O->T data for an input-only or
    // listen-only connection; warns where the scanner's headers overflow the size field.
    void adaptForScannerFold(quint32 o2tConnectionKey, const QString &connectionName);
    // Parameters without an originator vendor take the keyed one.
    void takeKeyedVendor(quint16 vendorId);
};
