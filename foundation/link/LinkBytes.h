/*
 * Reads and writes 16-bit and 32-bit numbers byte by byte, highest first, so neither host byte
 * order nor alignment matters; the caller guarantees the room at p.
 */
#pragma once

#include <QtGlobal>

// Big-endian fields of PLC link frames.
inline quint16 linkBe16(const quint8 *p)
{
    return quint16(p[0] << 8 | p[1]);
}

inline quint32 linkBe32(const quint8 *p)
{
    // Each byte is widened before shifting, since 0x80 or more shifted by 24 does not fit an int.
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

inline void linkPutBe16(quint8 *p, quint16 v)
{
    p[0] = quint8(v >> 8);
    p[1] = quint8(v);
}

inline void linkPutBe32(quint8 *p, quint32 v)
{
    p[0] = quint8(v >> 24);
    p[1] = quint8(v >> 16);
    p[2] = quint8(v >> 8);
    p[3] = quint8(v);
}
