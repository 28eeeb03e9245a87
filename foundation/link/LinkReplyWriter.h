#pragma once

#include "LinkProtocol.h"

#include <cstring>

// Writes a PLC's reply in place over the request, from the command field on:
// the command stays, then the u32 payload length and the payload, never past
// the reply capacity. Lengths returned count from the command field.
class LinkReplyWriter
{
public:
    static constexpr int PayloadOffset = 6;

    explicit LinkReplyWriter(quint8 *command) : m_payload(command + PayloadOffset) {}
    void u8(quint8 v) { bytes(&v, 1); }
    void be16(quint16 v)
    {
        quint8 b[2];
        linkPutBe16(b, v);
        bytes(b, 2);
    }
    void be32(quint32 v)
    {
        quint8 b[4];
        linkPutBe32(b, v);
        bytes(b, 4);
    }
    void le16(quint16 v)
    {
        const quint8 b[2] = {quint8(v), quint8(v >> 8)};
        bytes(b, 2);
    }
    void le32(quint32 v)
    {
        const quint8 b[4] = {quint8(v), quint8(v >> 8), quint8(v >> 16), quint8(v >> 24)};
        bytes(b, 4);
    }
    void bytes(const void *data, quint32 n)
    {
        if (m_length + n > kLinkReplyCapacity - PayloadOffset) {
            m_overflow = true;
            return;
        }
        std::memcpy(m_payload + m_length, data, n);
        m_length += n;
    }
    // Whether n more payload bytes fit; when they do not, the reply overflows.
    bool room(quint64 n)
    {
        if (quint64(m_length) + n > quint64(kLinkReplyCapacity - PayloadOffset))
            m_overflow = true;
        return !m_overflow;
    }
    bool overflow() const { return m_overflow; }
    // The reply length, or -1 when the payload did not fit.
    int finish()
    {
        if (m_overflow)
            return -1;
        linkPutBe32(m_payload - 4, m_length);
        return PayloadOffset + int(m_length);
    }

    // A reply of one result byte.
    static int result(quint8 *command, quint8 code)
    {
        linkPutBe32(command + 2, 1);
        command[PayloadOffset] = code;
        return PayloadOffset + 1;
    }
    // A reply without payload.
    static int empty(quint8 *command)
    {
        linkPutBe32(command + 2, 0);
        return PayloadOffset;
    }

private:
    quint8 *m_payload;
    quint32 m_length = 0;
    bool m_overflow = false;
};
