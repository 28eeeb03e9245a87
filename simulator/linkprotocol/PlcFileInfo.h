#pragma once

#include <QByteArray>
#include <QtGlobal>

// The 72-byte file information record of the link's file class, also kept
// beside each device file. Unlike the frame around it, its integers are
// little-endian.
struct PlcFileInfo
{
    static constexpr int RecordSize = 72;
    static constexpr int SizeOffset = 0;
    static constexpr int Md5Offset = 4;
    static constexpr int PasswordOffset = 20;
    static constexpr int ReservedOffset = 36;
    static constexpr int FlagsOffset = 52;
    static constexpr int Reserved2Offset = 54;
    static constexpr int RecordDigestOffset = 56;
    static constexpr int DigestSize = 16;

    static constexpr quint16 FlagMd5Valid = 0x0002;
    static constexpr quint16 FlagScrambled = 0x0004;

    quint32 size = 0;
    QByteArray md5;             // 16 bytes or empty (sent as zeros)
    QByteArray passwordDigest;  // 16 bytes or fewer, zero-filled on the wire
    quint16 flags = 0;

    [[nodiscard]] QByteArray encode() const;
    // Reads the first RecordSize bytes; false when fewer are given.
    [[nodiscard]] static bool decode(const QByteArray &bytes, PlcFileInfo &out);

    static quint16 le16(const quint8 *p) { return quint16(p[0] | p[1] << 8); }
    static quint32 le32(const quint8 *p)
    {
        return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    }
    static void putLe16(quint8 *p, quint16 v)
    {
        p[0] = quint8(v);
        p[1] = quint8(v >> 8);
    }
    static void putLe32(quint8 *p, quint32 v)
    {
        for (int i = 0; i < 4; ++i)
            p[i] = quint8(v >> (8 * i));
    }
};
