#pragma once

#include <QByteArray>
#include <QtGlobal>

// The 72-byte file information record of the link's file class. Unlike the
// frame around it, its integers are little-endian.
struct PlcFileInfo
{
    static constexpr int RecordSize = 72;
    static constexpr quint8 FlagMd5Valid = 0x02;
    static constexpr quint8 FlagScrambled = 0x04;

    quint32 size = 0;
    QByteArray md5;             // 16 bytes or empty (sent as zeros)
    QByteArray passwordDigest;  // 16 bytes or fewer, zero-filled on the wire
    quint8 flags = 0;

    [[nodiscard]] QByteArray encode() const;
    // Reads the first RecordSize bytes; false when fewer are given.
    [[nodiscard]] static bool decode(const QByteArray &bytes, PlcFileInfo &out);
};
