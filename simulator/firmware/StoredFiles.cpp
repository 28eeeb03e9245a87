#include "StoredFiles.h"

#include "OsLayer.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QSettings>

#include <cstring>
#include <memory>

namespace {

constexpr char kDefaultRecordKey[] = "QvSimAttr-01";
constexpr char kDefaultScramblerKey[] = "QvLinkK1";

QMutex g_keyMutex;
QByteArray g_recordKey;
QByteArray g_scramblerKey;

QByteArray settingOr(const char *key, const char *fallback, int size)
{
    const QByteArray value = QSettings().value(QLatin1String(key)).toByteArray();
    return value.size() == size ? value : QByteArray(fallback, size);
}

void putU32(quint8 *p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = quint8(v >> (8 * i));
}

quint32 getU32(const quint8 *p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

QByteArray recordDigestOf(const quint8 *record)
{
    QCryptographicHash md5(QCryptographicHash::Md5);
    md5.addData(reinterpret_cast<const char *>(record), 56);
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
    StoredFileInfo info;
    info.size = getU32(b);
    std::memcpy(info.contentDigest, b + 4, 16);
    std::memcpy(info.passwordDigest, b + 20, 16);
    std::memcpy(info.reserved, b + 36, 16);
    info.flags = quint16(b[52] | b[53] << 8);
    info.reserved2 = quint16(b[54] | b[55] << 8);
    std::memcpy(info.recordDigest, b + 56, 16);
    return info;
}

void StoredFileInfo::toBytes(quint8 *b) const
{
    putU32(b, size);
    std::memcpy(b + 4, contentDigest, 16);
    std::memcpy(b + 20, passwordDigest, 16);
    std::memcpy(b + 36, reserved, 16);
    b[52] = quint8(flags);
    b[53] = quint8(flags >> 8);
    b[54] = quint8(reserved2);
    b[55] = quint8(reserved2 >> 8);
    std::memcpy(b + 56, recordDigest, 16);
}

QByteArray storedFileRecordKey()
{
    QMutexLocker lock(&g_keyMutex);
    if (g_recordKey.isEmpty())
        g_recordKey = settingOr("Simulator/storedFileRecordKey", kDefaultRecordKey, 12);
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
        g_scramblerKey = settingOr("Simulator/fileScramblerKey", kDefaultScramblerKey, 8);
    return g_scramblerKey;
}

void setFileScramblerKey(const QByteArray &key)
{
    QMutexLocker lock(&g_keyMutex);
    g_scramblerKey = key.size() == 8 ? key : QByteArray(kDefaultScramblerKey, 8);
}

void descrambleChunk(quint8 *data, quint32 length, quint32 *offset)
{
    const QByteArray key = fileScramblerKey();
    quint32 position = offset ? *offset : 0;
    for (quint32 i = 0; i < length; ++i, ++position)
        data[i] ^= quint8(key[int(position % 8)]);
    if (offset)
        *offset = position;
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
    if (!digestsEqual(reinterpret_cast<const quint8 *>(expected.constData()), record + 56, 16))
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
    std::memcpy(record + 56, digest.constData(), 16);
    QSaveFile file(fsResolvePath(attributeName(name).constData()));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(reinterpret_cast<const char *>(record), sizeof record) == qint64(sizeof record)
           && file.commit();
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
