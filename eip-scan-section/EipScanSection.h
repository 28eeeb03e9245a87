#pragma once

// The scanner section "EIPSCAN": which adapters a PLC's EtherNet/IP scanner
// opens, with which Forward Open parameters, keying, I/O map and state bit.
// The IDE's plug-in writes it, the scanner reads it; both use these records.

#include "EipConnectionParameters.h"

#include <QString>
#include <QVector>

#include <optional>

// "EK": the keying values as texts, each sent only when not empty; the scanner
// reads them as numbers (eipScanKeyingNumber).
struct EipScanKeying
{
    bool compatible = false;
    QString deviceType;
    QString vendorId;
    QString productCode;
    QString majorRevision;
    QString minorRevision;

    bool operator==(const EipScanKeying &o) const;
};

// "C": one connection of a device.
struct EipScanConnection
{
    QString name;
    quint32 o2tConnectionKey = 0;
    quint32 t2oConnectionKey = 0;
    quint32 targetConfigSize = 0;
    quint32 proxyConfigSize = 0;
    EipConnectionParameters parameters;

    bool operator==(const EipScanConnection &o) const;
};

// "m": one mapped member, an address of the PLC in items of its data type.
struct EipScanIoMapEntry
{
    bool output = false;
    QString address;
    QString dataType;

    bool operator==(const EipScanIoMapEntry &o) const;
};

// "D": one adapter.
struct EipScanDevice
{
    QString name;
    QString address;
    // The device's own parameters, sent when it has no connection list.
    std::optional<EipConnectionParameters> parameters;
    std::optional<EipScanKeying> keying;
    QVector<EipScanConnection> connections;
    QVector<EipScanIoMapEntry> ioMap;
    // An M address that shows whether the adapter's connection is up; empty for none.
    QString stateAddress;

    bool operator==(const EipScanDevice &o) const;
};

// "EC": the whole section; ports 0 leave the scanner's own.
struct EipScanSection
{
    quint16 explicitPort = 0;
    quint16 implicitPort = 0;
    QVector<EipScanDevice> devices;

    bool operator==(const EipScanSection &o) const;
};

// A keying text as the scanner reads it: an unsigned decimal number not above
// maximum; false for any other text, an empty one included.
[[nodiscard]] bool eipScanKeyingNumber(const QString &text, quint32 maximum, quint32 *value);

// Bytes one item of a mapped member takes in the scanner's buffers: 1 for BOOL,
// 4 for the 32-bit types, 2 for everything else.
int eipScanItemBytes(const QString &dataType);
