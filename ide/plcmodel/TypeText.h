#pragma once

#include "PLC_DataType.h"

#include <QByteArray>
#include <QPair>
#include <QStringList>

// The largest number of elements an ARRAY may have in all its dimensions:
// more than this does not fit in the data memory of any supported PLC.
constexpr qint64 kMaxArrayElements = 65536;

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

ValueSlice subValue(const QByteArray &value, const PLC_DataType &type, const QStringList &path);
QByteArray withSubValue(const QByteArray &value, const PLC_DataType &type, const QStringList &path,
                        const QByteArray &memberBytes);
QPair<int, int> memberByteBitOffset(int baseByteOffset, const PLC_DataType &type, const QStringList &path);
