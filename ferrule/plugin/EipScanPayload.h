#pragma once

#include <ferrule/model/EipConnection.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

class EipConfigWidget;

// The scanner section the PLC receives for one bus: empty for a widget
// without a scene or in the couplers-only download mode.
QByteArray eipBuildScanPayload(const EipConfigWidget *widget);

// The build check's warnings: a mapped direction whose layout in the scanner
// (one byte per BOOL, two per 8-bit or 16-bit member, four per 32-bit one)
// differs from the size the connection carries.
QStringList eipScannerLayoutWarnings(const EipConfigWidget *widget);

// The build check's errors: devices the PLC scans at one address (only one of them can answer there).
QStringList eipScannerAddressErrors(const EipConfigWidget *widget);

// The build check's errors: a key the strict keying compares that the scanner cannot read as a number
// (the scanner would take it as 0 and refuse the device).
QStringList eipScannerKeyingErrors(const EipConfigWidget *widget);

// The Forward Open parameters of one connection, built on the device's own.
EipConnectionParameters eipBuildForwardOpen(const EipConnectionParameters &base, const EipConnection &connection,
                                            const EipElectronicKeying &keying);

// Blank-separated hexadecimal bytes; parts that are no byte are skipped.
QByteArray eipParseHexPath(const QString &text);

// The address text the scanner reads: a D range counts items of the type.
QString eipScannerAddress(const QString &address, const QString &dataType);
