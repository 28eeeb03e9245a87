#pragma once

#include "PLC_DataType.h"

#include <QByteArray>
#include <QString>

// Value bytes (little-endian, short arrays read as zero-padded) as text.
QString formatScalarValue(const QByteArray &bytes, qint32 kind, qint32 format);
QString formatValueBytes(const QByteArray &bytes, const PLC_DataType &type, qint32 format);
int valueBit(const QByteArray &bytes, int bit);
