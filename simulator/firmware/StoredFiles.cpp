#include "StoredFiles.h"

#include "OsLayer.h"
#include "SimulatorSettings.h"

#include <foundation/files/FileBytes.h>

#include <foundation/link/LinkProtocol.h>

#include <QCryptographicHash>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <cstring>
#include <memory>

namespace {

constexpr char kDefaultRecordKey[] = "QvSimAttr-01";

QMutex g_keyMutex;
QByteArray g_recordKey;
QByteArray g_scramblerKey;

QByteArray settingOr(const char *key, const char *fallback, int size)
{
    const QByteArray value = SimulatorSettings().value(QLatin1String(key)).toByteArray();
    return value.size() == size ? value : QByteArray(fallback, size);
}

QByteArray recordDigestOf(const quint8 *record)
{
    QCryptographicHash md5(QCryptographicHash::Md5);
    md5.addData(reinterpret_cast<const char *>(record), PlcFileInfo::RecordDigestOffset);
    md5.addData(storedFileRecordKey());
    return md5.result();
}

QByteArray attributeName(const char *name)
{
    return QByteArray(name) + ".att";
}

struct FileCloser {
    void operator()(FsFile *file) const { fsClose(&file); }
};
using FilePtr = std::unique_ptr<FsFile, FileCloser>;

FilePtr openForReading(const char *name)
{
    FsFile *file = nullptr;
    if (fsOpen(&file, name, 0) != 0)
        return nullptr;
    return FilePtr(file);
}

} // namespace

StoredFileInfo StoredFileInfo::fromBytes(const quint8 *b)
{
    using R = PlcFileInfo;
    StoredFileInfo info;
    info.size = R::le32(b + R::SizeOffset);
    std::memcpy(info.contentDigest, b + R::Md5Offset, R::DigestSize);
    std::memcpy(info.passwordDigest, b + R::PasswordOffset, R::DigestSize);
    std::memcpy(info.reserved, b + R::ReservedOffset, R::DigestSize);
    info.flags = R::le16(b + R::FlagsOffset);
    info.reserved2 = R::le16(b + R::Reserved2Offset);
    std::memcpy(info.recordDigest, b + R::RecordDigestOffset, R::DigestSize);
    return info;
}

void StoredFileInfo::toBytes(quint8 *b) const
{
    using R = PlcFileInfo;
    R::putLe32(b + R::SizeOffset, size);
    std::memcpy(b + R::Md5Offset, contentDigest, R::DigestSize);
    std::memcpy(b + R::PasswordOffset, passwordDigest, R::DigestSize);
    std::memcpy(b + R::ReservedOffset, reserved, R::DigestSize);
    R::putLe16(b + R::FlagsOffset, flags);
    R::putLe16(b + R::Reserved2Offset, reserved2);
    std::memcpy(b + R::RecordDigestOffset, recordDigest, R::DigestSize);
}

QByteArray storedFileRecordKey()
{
    QMutexLocker lock(&g_keyMutex);
    if (g_recordKey.isEmpty())
        g_recordKey = settingOr(SimulatorSettings::kStoredFileRecordKey, kDefaultRecordKey, 12);
    return g_recordKey;
}

void setStoredFileRecordKey(const QByteArray &key)
{
    QMutexLocker lock(&g_keyMutex);
    g_recordKey = key.size() == 12 ? key : QByteArray(kDefaultRecordKey, 12);
}

QByteArray fileScramblerKey()
{
    QMutexLocker lock(&g_keyMutex);
    if (g_scramblerKey.isEmpty())
        g_scramblerKey = settingOr(SimulatorSettings::kFileScramblerKey, kLinkDefaultScramblerKey, kLinkScramblerKeySize);
    return g_scramblerKey;
}

void setFileScramblerKey(const QByteArray &key)
{
    QMutexLocker lock(&g_keyMutex);
    g_scramblerKey = key.size() == kLinkScramblerKeySize
                         ? key
                         : QByteArray(kLinkDefaultScramblerKey, kLinkScramblerKeySize);
}

void descrambleChunk(quint8 *data, quint32 length, quint32 *offset)
{
    const quint32 position = offset ? *offset : 0;
    linkScramble(data, length, fileScramblerKey(), position);
    if (offset)
        *offset = position + length;
}

bool readStoredFileInfo(const char *name, StoredFileInfo *info)
{
    if (!name || !info)
        return false;
    const QByteArray attName = attributeName(name);
    FsFileInfo stat;
    if (fsStat(attName.constData(), &stat) != FR_OK)
        return false;
    FilePtr file = openForReading(attName.constData());
    if (!file)
        return false;
    quint8 record[StoredFileInfo::kSize + 1];
    quint32 got = 0;
    if (fsRead(file.get(), record, sizeof record, &got) != 0 || got != StoredFileInfo::kSize)
        return false;
    const QByteArray expected = recordDigestOf(record);
    if (!digestsEqual(reinterpret_cast<const quint8 *>(expected.constData()),
                      record + PlcFileInfo::RecordDigestOffset, PlcFileInfo::DigestSize))
        return false;
    *info = StoredFileInfo::fromBytes(record);
    return true;
}

bool writeStoredFileInfo(const char *name, const StoredFileInfo &info)
{
    if (!name)
        return false;
    quint8 record[StoredFileInfo::kSize];
    info.toBytes(record);
    const QByteArray digest = recordDigestOf(record);
    std::memcpy(record + PlcFileInfo::RecordDigestOffset, digest.constData(), PlcFileInfo::DigestSize);
    return writeFileBytes(fsResolvePath(attributeName(name).constData()),
                          QByteArray(reinterpret_cast<const char *>(record), sizeof record));
}

bool storeDeviceFile(const char *name, const QByteArray &content)
{
    if (!name)
        return false;
    if (!writeFileBytes(fsResolvePath(name), content))
        return false;
    StoredFileInfo info;
    info.size = quint32(content.size());
    info.flags = StoredFileInfo::FlagDigest;
    const QByteArray digest = QCryptographicHash::hash(content, QCryptographicHash::Md5);
    std::memcpy(info.contentDigest, digest.constData(), 16);
    return writeStoredFileInfo(name, info);
}

bool verifyStoredFile(const char *name, StoredFileInfo *info)
{
    StoredFileInfo stored;
    if (!readStoredFileInfo(name, &stored) || !stored.hasDigest())
        return false;
    FilePtr file = openForReading(name);
    if (!file)
        return false;
    QCryptographicHash md5(QCryptographicHash::Md5);
    std::unique_ptr<quint8, decltype(&osFree)> block(static_cast<quint8 *>(osMalloc(1024)), &osFree);
    if (!block)
        return false;
    quint32 total = 0;
    quint32 offset = 0;
    while (total < stored.size) {
        quint32 got = 0;
        const quint32 want = qMin<quint32>(1024, stored.size - total);
        if (fsRead(file.get(), block.get(), want, &got) != 0 || got == 0)
            break;
        if (stored.isScrambled())
            descrambleChunk(block.get(), got, &offset);
        md5.addData(reinterpret_cast<const char *>(block.get()), int(got));
        total += got;
    }
    if (total != stored.size)
        return false;
    const QByteArray digest = md5.result();
    if (!digestsEqual(reinterpret_cast<const quint8 *>(digest.constData()), stored.contentDigest, 16))
        return false;
    if (info)
        *info = stored;
    return true;
}

bool loadDeviceFile(const char *name, quint8 *buffer, quint32 capacity, quint32 *size)
{
    StoredFileInfo stored;
    if (!buffer || !readStoredFileInfo(name, &stored))
        return false;
    FsFileInfo stat;
    if (fsStat(name, &stat) != FR_OK)
        return false;
    FilePtr file = openForReading(name);
    if (!file || stored.size > capacity || stored.size > kMaxDeviceFileSize)
        return false;
    quint32 got = 0;
    if (fsRead(file.get(), buffer, stored.size, &got) != 0 || got != stored.size)
        return false;
    if (stored.isScrambled()) {
        quint32 offset = 0;
        descrambleChunk(buffer, stored.size, &offset);
    }
    if (stored.hasDigest()) {
        const QByteArray digest = QCryptographicHash::hash(
            QByteArray::fromRawData(reinterpret_cast<const char *>(buffer), int(stored.size)),
            QCryptographicHash::Md5);
        if (!digestsEqual(reinterpret_cast<const quint8 *>(digest.constData()), stored.contentDigest, 16))
            return false;
    }
    if (size)
        *size = stored.size;
    return true;
}

QByteArray deviceFileName(const QByteArray &linkName)
{
    QByteArray name = linkName;
    if (name.startsWith("0:/"))
        name.remove(0, 3);
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/') || name.contains('\\')
        || name.contains(':') || name.contains('\0'))
        return {};
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20)
            return {};
    }
    // Device file names do not depend on case; the readers use these spellings.
    static const char *const known[] = {"APP", "APPCode", "ProgCfg", "ACCINFO", "HARD", "MBMASTER",
                                        "MBSLAVE", "MTMASTER", "MTSLAVE", "EIPSCAN", "HMI"};
    for (const char *k : known) {
        if (qstricmp(name.constData(), k) == 0)
            return QByteArray(k);
    }
    return name;
}

bool digestsEqual(const quint8 *a, const quint8 *b, int length)
{
    quint8 difference = 0;
    for (int i = 0; i < length; ++i)
        difference |= quint8(a[i] ^ b[i]);
    return difference == 0;
}
