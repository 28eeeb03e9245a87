/*
 * Writes the file record to its fixed wire layout and reads it back, both through the same
 * offsets.
 */
#include "PlcFileInfo.h"

#include <QtEndian>

namespace {
constexpr int SizeOffset = 0;
constexpr int Md5Offset = 4;
constexpr int PasswordOffset = 20;
constexpr int FlagsOffset = 52;
constexpr int DigestSize = 16;

void putDigest(QByteArray &record, int offset, const QByteArray &digest)
{
    // Never changes the record's length: a digest of 5 bytes at offset 20 fills 20 to 24 and
    // leaves zeros up to 35, one of 20 bytes is cut to 16.
    const int n = qMin(int(digest.size()), DigestSize);
    record.replace(offset, n, digest.left(n));
}
}

QByteArray PlcFileInfo::encode() const
{
    QByteArray record(RecordSize, '\0');
    qToLittleEndian<quint32>(size, record.data() + SizeOffset);
    putDigest(record, Md5Offset, md5);
    putDigest(record, PasswordOffset, passwordDigest);
    record[FlagsOffset] = char(flags);
    return record;
}

bool PlcFileInfo::decode(const QByteArray &bytes, PlcFileInfo &out)
{
    // Checked before the first write, so a short input leaves out untouched.
    if (bytes.size() < RecordSize)
        return false;
    out.size = qFromLittleEndian<quint32>(bytes.constData() + SizeOffset);
    out.md5 = bytes.mid(Md5Offset, DigestSize);
    out.passwordDigest = bytes.mid(PasswordOffset, DigestSize);
    out.flags = quint8(bytes.at(FlagsOffset));
    return true;
}
