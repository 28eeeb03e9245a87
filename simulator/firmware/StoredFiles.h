#pragma once

// Device files of a simulated PLC: each content file in the instance folder has
// an attribute file (the name followed by ".att") holding its StoredFileInfo.

#include <foundation/link/PlcFileInfo.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The attribute record in the form the firmware works with; its bytes are
// the link's file information record.
struct StoredFileInfo {
    static constexpr int kSize = PlcFileInfo::RecordSize;
    static constexpr quint16 FlagDigest = PlcFileInfo::FlagMd5Valid;
    static constexpr quint16 FlagScrambled = PlcFileInfo::FlagScrambled;

    quint32 size = 0;
    quint8 contentDigest[16] = {};
    quint8 passwordDigest[16] = {};
    quint8 reserved[16] = {};
    quint16 flags = 0;
    quint16 reserved2 = 0;
    quint8 recordDigest[16] = {};

    static StoredFileInfo fromBytes(const quint8 *bytes);
    void toBytes(quint8 *bytes) const;
    bool hasDigest() const { return flags & FlagDigest; }
    bool isScrambled() const { return flags & FlagScrambled; }
};

// Largest device file that loadDeviceFile reads (one program buffer).
constexpr quint32 kMaxDeviceFileSize = 51206;

[[nodiscard]] bool readStoredFileInfo(const char *name, StoredFileInfo *info);
[[nodiscard]] bool writeStoredFileInfo(const char *name, const StoredFileInfo &info);
[[nodiscard]] bool verifyStoredFile(const char *name, StoredFileInfo *info);
// Writes a device file and its attribute record with the content's digest,
// as a completed download leaves them.
[[nodiscard]] bool storeDeviceFile(const char *name, const QByteArray &content);
[[nodiscard]] bool loadDeviceFile(const char *name, quint8 *buffer, quint32 capacity = kMaxDeviceFileSize,
                                  quint32 *size = nullptr);

// The fixed value mixed into every record digest. It only makes a damaged
// record detectable; it is a setting, not a secret.
QByteArray storedFileRecordKey();
void setStoredFileRecordKey(const QByteArray &key);

// The payload scrambler shared with the IDE: each byte XOR key[offset % 8].
// Descrambling is the same operation; offset advances by the chunk length.
QByteArray fileScramblerKey();
void setFileScramblerKey(const QByteArray &key);
void descrambleChunk(quint8 *data, quint32 length, quint32 *offset);

// A name from the link as a device file name: "0:/" is the device's own
// folder; separators, "..", drive letters and absolute paths are refused.
// Returns the name to store under, or an empty array when refused.
QByteArray deviceFileName(const QByteArray &linkName);

// Byte comparison whose time does not depend on where the inputs differ.
bool digestsEqual(const quint8 *a, const quint8 *b, int length);
