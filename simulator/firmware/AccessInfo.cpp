#include "AccessInfo.h"

#include "OsLayer.h"
#include "StoredFiles.h"

#include <QCryptographicHash>

#include <cstring>

namespace {

const quint8 *controlDigest(const AccessRecord &r) { return r.data(); }
const quint8 *writeDigest(const AccessRecord &r) { return r.data() + 16; }
const quint8 *readDigest(const AccessRecord &r) { return r.data() + 32; }

bool matches(const quint8 *expected, const quint8 *digest)
{
    return digest && digestsEqual(expected, digest, 16);
}

int controlCheck(const AccessRecord &r, quint16 bit, const quint8 *digest)
{
    if (!(accessFlags(r) & bit))
        return AccessResult::Ok;
    return matches(controlDigest(r), digest) ? AccessResult::Ok : AccessResult::ControlDenied;
}

int level(const AccessRecord &r)
{
    return accessFlags(r) & AccessFlags::LevelMask;
}

} // namespace

quint16 accessFlags(const AccessRecord &record)
{
    return quint16(record[48] | record[49] << 8);
}

void setAccessFlags(AccessRecord &record, quint16 flags)
{
    record[48] = quint8(flags);
    record[49] = quint8(flags >> 8);
}

bool accessLoaded(const AccessRecord &record)
{
    return accessFlags(record) & AccessFlags::Loaded;
}

int loadAccessInfo(AccessRecord &record)
{
    FsFileInfo stat;
    if (fsStat("ACCINFO.att", &stat) != FR_OK)
        return 1;
    // A record that does not verify changes nothing: the one in force stays.
    StoredFileInfo info;
    if (!readStoredFileInfo("ACCINFO", &info))
        return 2;
    if (info.size == 0) {
        record.fill(0);
        setAccessFlags(record, AccessFlags::Loaded);
        return 0;
    }
    if (info.size != record.size())
        return 2;
    AccessRecord loaded{};
    if (!loadDeviceFile("ACCINFO", loaded.data(), quint32(loaded.size())))
        return 2;
    const QByteArray digest = QCryptographicHash::hash(
        QByteArray::fromRawData(reinterpret_cast<const char *>(loaded.data()), int(loaded.size())),
        QCryptographicHash::Md5);
    if (!digestsEqual(reinterpret_cast<const quint8 *>(digest.constData()), info.contentDigest, 16))
        return 2;
    record = loaded;
    setAccessFlags(record, quint16(accessFlags(record) | AccessFlags::Loaded));
    return 0;
}

void loadAccessInfoAtStart(AccessRecord &record)
{
    const int result = loadAccessInfo(record);
    if (result == 0)
        return;
    record.fill(0);
    if (result == 1)
        setAccessFlags(record, AccessFlags::Loaded);
}

int checkRunStop(const AccessRecord &record, const quint8 *digest)
{
    if (!accessLoaded(record))
        return AccessResult::NotLoaded;
    return controlCheck(record, AccessFlags::ControlProtected, digest);
}

int checkClock(const AccessRecord &record, const quint8 *digest)
{
    return controlCheck(record, AccessFlags::ControlProtected, digest);
}

int checkClearProgram(const AccessRecord &record, const quint8 *digest)
{
    if (!accessLoaded(record))
        return AccessResult::NotLoaded;
    if (!(accessFlags(record) & 0x0001))
        return AccessResult::Ok;
    return matches(writeDigest(record), digest) ? AccessResult::Ok : AccessResult::ControlDenied;
}

int checkClearMemory(const AccessRecord &record, const quint8 *digest)
{
    if (!accessLoaded(record))
        return AccessResult::NotLoaded;
    return controlCheck(record, AccessFlags::ClearProtected, digest);
}

int checkLoadedOnly(const AccessRecord &record)
{
    return accessLoaded(record) ? AccessResult::Ok : AccessResult::NotLoaded;
}

int checkFactoryReset(const AccessRecord &record, const quint8 *digest)
{
    if (!accessLoaded(record))
        return AccessResult::NotLoaded;
    return controlCheck(record, AccessFlags::FactoryResetProtected, digest);
}

int checkDownload(const AccessRecord &record, const quint8 *digest)
{
    if (!accessLoaded(record))
        return AccessResult::NotLoaded;
    switch (level(record)) {
    case 0: return AccessResult::Ok;
    case 1: return AccessResult::WriteDenied;
    default: return matches(writeDigest(record), digest) ? AccessResult::Ok : AccessResult::WriteDenied;
    }
}

int checkUpload(const AccessRecord &record, const quint8 *digest)
{
    if (!accessLoaded(record))
        return AccessResult::NotLoaded;
    switch (level(record)) {
    case 0: return AccessResult::Ok;
    case 2: return AccessResult::ReadDenied;
    default: return matches(readDigest(record), digest) ? AccessResult::Ok : AccessResult::ReadDenied;
    }
}
