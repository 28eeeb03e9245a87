#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <climits>
#include <functional>
#include <optional>

struct zip;

// Why a name may not be written under a target folder, or empty when it may: an empty name, an absolute one,
// one that leaves the folder, one that begins with a drive ("C:", "C:x") or with ':' (Qt's form of a built-in
// resource). A ':' anywhere else is a character of a file's name like any other on this system.
QString unsafeEntryPathReason(const QString &name);
bool isUnsafeEntryPath(const QString &name);

// The one place that speaks the zip format. Archives are written stored
// (no compression) with a fixed entry time, so they depend on the files'
// contents, modes and owners only; with a password each entry is encrypted as
// WinZip AES-256. Each entry keeps its file's mode (Unix attributes) and owner
// (Info-ZIP's Unix extra field), read back by entryRecord; an archive written
// without them (an older one, another tool's) reads as none kept. Reading
// works on an archive held in memory.
class ZipHelper
{
public:
    // A name ending in '/' is a folder's entry: it holds no data, only the mode and owner of the folder at path.
    // Names are written as given (a test crafts hostile archives so); a writer of a folder's archive refuses
    // first, by unheldName, every name its readers would not give back as it went.
    struct SourceFile
    {
        QString name; // entry name, '/' separated
        QString path; // file to read
    };

    [[nodiscard]] static bool writeArchive(const QString &zipPath, const QList<SourceFile> &files,
                                           const QString &password, QString *error = nullptr);
    // The archive writeArchive would write, made in memory: nothing touches the disk.
    [[nodiscard]] static bool archiveBytes(const QList<SourceFile> &files, const QString &password, QByteArray &bytes,
                                           QString *error = nullptr);

    ZipHelper() = default;
    ~ZipHelper();
    ZipHelper(const ZipHelper &) = delete;
    ZipHelper &operator=(const ZipHelper &) = delete;

    // Refuses, before its directory is read, an archive whose end record
    // declares more than maxEntries entries.
    [[nodiscard]] bool open(const QByteArray &zipBytes, int maxEntries = INT_MAX);
    void close();

    // The mode (permission bits) and owner an entry keeps of its file or folder, each where the archive holds one.
    struct EntryRecord
    {
        std::optional<quint32> mode;
        std::optional<quint32> owner;
        std::optional<quint32> group;
    };
    EntryRecord entryRecord(int index) const;

    int entryCount() const;
    QString entryName(int index) const;
    bool isDirectory(int index) const;
    bool isLink(int index) const;
    // Exact, case-sensitive lookup; -1 when there is no such entry.
    int findEntry(const QString &name) const;
    // The unpacked size the archive declares for the entry; -1 when unknown.
    qint64 entrySize(int index) const;
    // The size the entry takes in the archive; -1 when unknown.
    qint64 entryPackedSize(int index) const;
    // The entry name as a clean relative path, or empty when it may not be
    // written: links, absolute names, drive names and names leaving the folder.
    QString safeEntryName(int index) const;
    // An entry's name as every reader writes it under a target folder ('\' read as '/', "./" and doubled
    // separators dropped), or empty when it may not be written there, refusal then saying why.
    static QString readableName(const QString &entryName, QString *refusal = nullptr);
    // Why an archive cannot hold an entry of that name (a folder's ending in '/') so that every reader gives it
    // back as it went, naming it; empty when it can.
    static QString unheldName(const QString &name);

    // Bounds checked before any entry is read: the number of entries, how
    // deep a name lies, the unpacked size of each and of all together, and
    // past a floor, how many times its packed size an entry unpacks to and
    // the archive's own size all entries unpack to (a small archive of highly
    // compressed filler would otherwise fill the disk).
    struct Limits
    {
        int maxEntries = 10000;
        int maxEntryDepth = 32;
        qint64 maxEntryBytes = 256ll * 1024 * 1024;
        qint64 maxTotalBytes = 1024ll * 1024 * 1024;
        qint64 maxRatio = 100;
        qint64 ratioFloorBytes = 16ll * 1024 * 1024;
    };
    [[nodiscard]] bool checkLimits(const Limits &limits, QString *error = nullptr) const;
    // Told the bytes of the entry read so far as they come; answering false
    // stops the read, which then fails as cancelled.
    using ReadProgress = std::function<bool(qint64 bytesRead)>;
    [[nodiscard]] bool readEntry(int index, QByteArray &data, const QString &password = QString(),
                                 const ReadProgress &progress = ReadProgress());
    // The error code of a read stopped by its progress.
    static constexpr int kCancelled = -1;

    // Whether the last failure is one a (right) password may mend: the bytes
    // are no zip at all (enciphered whole), or an entry is enciphered.
    bool failedForPassword() const;
    QString errorString() const { return m_error; }
    int errorCode() const { return m_errorCode; }

private:
    bool entryAttributes(int index, quint8 &opsys, quint32 &attributes) const;
    qint64 declaredSize(int index, bool packed) const;
    void setError(int code, const QString &text);

    QByteArray m_bytes; // libzip reads from this buffer while the archive is open
    zip *m_archive = nullptr;
    QString m_error;
    int m_errorCode = 0;
};
