#pragma once

#include <QByteArray>
#include <QDomElement>
#include <QString>
#include <QStringList>

class DeviceDirectory;
class QDomDocument;
class QTabWidget;
class module;

// The bytes of a "data" text: two lower-case hexadecimal digits and a blank per byte.
QString bytesToHexText(const QByteArray &bytes);
// Reads a "data" text: each part between single blanks is one byte (its low
// 8 bits; a part that is no hexadecimal number gives 0); an empty text gives no bytes.
QByteArray hexTextToBytes(const QString &text);

// Parses a host block into document and returns its "module" element: the
// root itself, its first such child, or the first one anywhere; null when none.
QDomElement findModuleElement(const QByteArray &block, QDomDocument &document);

// What reading a coupler's description met besides its content.
struct DescriptionRead
{
    bool read = false;          // false: no "module" element, nothing was read
    QStringList unknownTypes;   // sub-module types the device list lacks, not loaded
    QStringList problems;       // values read other than written, for the user
};

// Fills a new coupler and its sub-modules from a module element. When a
// sub-module type is unknown, the sub-modules' parameter bytes cannot be told
// apart: they keep their defaults and only the coupler's own share is read.
DescriptionRead readModuleElement(module *coupler, const QDomElement &element, const DeviceDirectory &directory,
                                  int language, QTabWidget *pageHost);
