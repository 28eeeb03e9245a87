#pragma once

#include <QByteArray>

// The little-endian fields of the gateway tables' records.
namespace LittleEndian {

// Bytes past the end read as 0, so a short share is still read.
inline quint32 read(const QByteArray &bytes, int at, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | (at + i < bytes.size() ? quint8(bytes.at(at + i)) : 0u);
    return value;
}

inline void append(QByteArray &bytes, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(char(value >> (8 * i)));
}

} // namespace LittleEndian
