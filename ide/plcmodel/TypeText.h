#pragma once

#include "PLC_DataType.h"

#include <QByteArray>
#include <QPair>
#include <QStringList>

// Limits of one ARRAY, in all its dimensions together: no supported PLC
// addresses more than 65536 data words, so larger arrays cannot exist there.
constexpr qint64 kMaxArrayElements = 65536;
constexpr qint64 kMaxArrayBits = 65536LL * 16;

// Builds ARRAY[bounds] OF elementType; the invalid type, with a reason in
// *error when given, for malformed bounds or an array that is too large.
PLC_DataType makeArrayType(const QString &boundsText, const PLC_DataType &elementType,
                           QString *error = nullptr);

QStringList splitTopLevelCommas(const QString &text);
QString baseTypeName(const QString &typeText);
QString arrayBoundsText(const PLC_DataType &type);

// The bytes of one member cut out of a STRUCT or ARRAY value; type points
// into the type passed in and lives as long as it does.
struct ValueSlice
{
    QByteArray bytes;
    const PLC_DataType *type = nullptr;
};

// The bytes of one member at a bit offset inside its container's value:
// one byte 0 or 1 for a BOOL; empty when the value is too short.
QByteArray memberBytesAt(const QByteArray &value, const PLC_DataType &container, const PLC_DataType &memberType,
                         qint64 bitOffset);
ValueSlice subValue(const QByteArray &value, const PLC_DataType &type, const QStringList &path);
QByteArray withSubValue(const QByteArray &value, const PLC_DataType &type, const QStringList &path,
                        const QByteArray &memberBytes);
QPair<int, int> memberByteBitOffset(int baseByteOffset, const PLC_DataType &type, const QStringList &path);
