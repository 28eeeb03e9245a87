#pragma once

#include "LinkBytes.h"

#include <QtGlobal>

// A bounded reader over a request payload: a read past the end fails and
// leaves the position where it was.
class LinkRequestReader
{
public:
    LinkRequestReader(const quint8 *data, quint32 size) : m_p(data), m_end(data + size) {}

    // A request seen from its command field on, `count` bytes: u16 command,
    // u32 payload length, payload. True when the length field matches.
    static bool lengthMatches(const quint8 *command, quint32 count)
    {
        return count >= 6 && linkBe32(command + 2) == count - 6;
    }
    quint32 left() const { return quint32(m_end - m_p); }
    bool u8(quint8 &v)
    {
        if (left() < 1)
            return false;
        v = *m_p++;
        return true;
    }
    bool be16(quint16 &v)
    {
        if (left() < 2)
            return false;
        v = linkBe16(m_p);
        m_p += 2;
        return true;
    }
    bool be32(quint32 &v)
    {
        if (left() < 4)
            return false;
        v = linkBe32(m_p);
        m_p += 4;
        return true;
    }
    const quint8 *take(quint32 n)
    {
        if (left() < n)
            return nullptr;
        const quint8 *at = m_p;
        m_p += n;
        return at;
    }

private:
    const quint8 *m_p;
    const quint8 *m_end;
};
