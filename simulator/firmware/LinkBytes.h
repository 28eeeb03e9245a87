#pragma once

#include <QtGlobal>

// Big-endian fields of PLC link requests and replies.
inline quint16 linkBe16(const quint8 *p)
{
    return quint16(p[0] << 8 | p[1]);
}

inline quint32 linkBe32(const quint8 *p)
{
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

// Bytes a link handler may write from the command field on: the link port's
// reply buffer holds at least this much.
constexpr quint32 kLinkReplyCapacity = 65536;

// Writes the u32 length and a one-byte result after the command field; returns
// the reply length counted from the command field.
inline int linkResultReply(quint8 *command, quint8 result)
{
    linkPutBe32(command + 2, 1);
    command[6] = result;
    return 7;
}
