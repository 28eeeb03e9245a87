/*
 * Converts the record to its bytes and back. Encoding starts from a zeroed array, so fields not
 * written go out as zeros, and an empty digest comes back from decode as 16 zero bytes.
 */
#include "PlcFileInfo.h"

#include <cstring>

namespace {
// A longer digest is cut to its field; a shorter one leaves the rest of the field as it was.
void putDigest(quint8 *record, int offset, const QByteArray &digest)
{
    const int n = qMin(int(digest.size()), PlcFileInfo::DigestSize);
    if (n > 0)
        std::memcpy(record + offset, digest.constData(), size_t(n));
}
}

QByteArray PlcFileInfo::encode() const
{
    quint8 record[RecordSize] = {};
    putLe32(record + SizeOffset, size);
    putDigest(record, Md5Offset, md5);
    putDigest(record, PasswordOffset, passwordDigest);
    putLe16(record + FlagsOffset, flags);
    return QByteArray(reinterpret_cast<const char *>(record), RecordSize);
}

bool PlcFileInfo::decode(const QByteArray &bytes, PlcFileInfo &out)
{
    if (bytes.size() < RecordSize)
        return false;
    const auto *p = reinterpret_cast<const quint8 *>(bytes.constData());
    out.size = le32(p + SizeOffset);
    out.md5 = bytes.mid(Md5Offset, DigestSize);
    out.passwordDigest = bytes.mid(PasswordOffset, DigestSize);
    out.flags = le16(p + FlagsOffset);
    return true;
}
