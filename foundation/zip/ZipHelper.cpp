/*
 * Packs files into zip archives and reads archives held in memory, both through libzip. Packing
 * goes through packEntries, whether the target is a file or a byte array; file data is stored
 * uncompressed, and entries carry one fixed time, the mode and the owner. For reading, open keeps
 * the bytes in m_bytes and the handle in m_archive, and the calls by index work on these until
 * close. checkLimits judges the declared sizes before anything is unpacked, and readEntry then
 * holds an entry to its declared size. entryName gives a name as stored, safeEntryName one that
 * has passed readableName.
 */
#include "ZipHelper.h"

#include <foundation/files/FileBytes.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <zip.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ctime>

#include <sys/stat.h>

namespace {

// 2000-01-01 00:00:00 as the DOS time fields show it. libzip converts
// through local time, so the instant is taken in local time too.
time_t fixedEntryTime()
{
    // tm_year counts from 1900, so 100 is the year 2000, and month 0 is January. With tm_isdst at
    // -1 mktime itself finds out whether summer time applies.
    std::tm fields{};
    fields.tm_year = 100;
    fields.tm_mon = 0;
    fields.tm_mday = 1;
    fields.tm_isdst = -1;
    return std::mktime(&fields);
}

QString libzipText(zip_error_t *error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

// Reads from the last byte down, so the first byte ends up lowest: 50 4b 05 06 gives 0x06054b50.
// The caller keeps at + size within bytes.
quint64 littleEndian(const QByteArray &bytes, qint64 at, int size)
{
    quint64 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(int(at + i)));
    return value;
}

// The number of entries the archive's end record (or its Zip64 form) declares; -1 without one.
qint64 declaredEntryCount(const QByteArray &bytes)
{
    constexpr int kEndSize = 22;
    constexpr int kLocatorSize = 20;
    constexpr int kZip64EndSize = 56;
    // A comment of up to 0xffff bytes may follow the end record, so the search runs backwards over
    // that range. Fewer than 22 bytes give a start below zero, and the loop does not run.
    const qint64 lowest = qMax<qint64>(0, bytes.size() - kEndSize - 0xffff);
    for (qint64 at = bytes.size() - kEndSize; at >= lowest; --at) {
        if (littleEndian(bytes, at, 4) != 0x06054b50)
            continue;
        // Offsets 8 and 10 hold the entries on this disk and in the whole archive. Taking the
        // larger keeps a small value in one field from hiding a large one in the other.
        const quint64 count = qMax(littleEndian(bytes, at + 8, 2), littleEndian(bytes, at + 10, 2));
        const qint64 locator = at - kLocatorSize;
        // 0xffff means the real count may stand in the Zip64 record, whose locator lies directly
        // before this record. Without a locator, 65535 is taken as the count itself.
        if (count != 0xffff || locator < 0 || littleEndian(bytes, locator, 4) != 0x07064b50)
            return qint64(count);
        const quint64 end64 = littleEndian(bytes, locator + 8, 8);
        // The size is tested first because a negative difference, turned unsigned, would let a
        // huge offset through. After both tests the 56 bytes of the Zip64 record lie within the
        // archive.
        if (bytes.size() < kZip64EndSize || end64 > quint64(bytes.size() - kZip64EndSize)
            || littleEndian(bytes, qint64(end64), 4) != 0x06064b50)
            return qint64(count);
        // Capped at INT64_MAX: a larger value would turn negative and pass the limit in open.
        return qint64(qMin<quint64>(qMax(littleEndian(bytes, qint64(end64) + 24, 8),
                                         littleEndian(bytes, qint64(end64) + 32, 8)),
                                    quint64(INT64_MAX)));
    }
    return -1;
}

// Unix mode bits in octal. Archives made on Unix keep the mode in the upper 16 bits of the
// external attributes, while the DOS flags use the low ones.
constexpr quint32 kUnixTypeMask = 0170000;
constexpr quint32 kUnixRegular = 0100000;
constexpr quint32 kUnixLink = 0120000;
constexpr quint32 kUnixDirectory = 0040000;
constexpr quint32 kUnixPermissions = 07777;
constexpr quint32 kDosDirectory = 0x10;
// Info-ZIP's Unix extra field: version 1, then the owner and the group, each with its size.
constexpr zip_uint16_t kUnixOwnerField = 0x7875;

// Gives 11 bytes: the version, then twice a size of 4 and the id with its low byte first. Id 1000
// becomes 04 e8 03 00 00. entryRecord reads this form back.
QByteArray ownerField(quint32 owner, quint32 group)
{
    QByteArray field;
    field.append(char(1));
    for (const quint32 id : {owner, group}) {
        field.append(char(4));
        for (int shift = 0; shift < 32; shift += 8)
            field.append(char((id >> shift) & 0xff));
    }
    return field;
}

// The stored entry of a zip whose data, as its headers declare it, runs on past what it holds (into the next
// entry or the directory): libzip refuses such a zip as no zip archive when it checks it whole, so it is
// looked for in the zip opened unchecked. What is wrong, or nothing when no stored entry is short.
QString shortStoredEntry(const QByteArray &bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the data. It reads bytes in place, so they must outlive the
    // archive.
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    // Opened without ZIP_CHECKCONS, the check that made open refuse these bytes.
    zip_t *archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        // The archive takes over the source only when opening succeeds; until then it has to be
        // freed here.
        if (source)
            zip_source_free(source);
        return QString();
    }
    QString found;
    QByteArray piece(64 * 1024, Qt::Uninitialized);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count && found.isEmpty(); ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        const zip_uint64_t wanted = ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD;
        // The name and size go into the message, so an entry for which libzip does not report them
        // is passed over.
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0 || (stat.valid & wanted) != wanted
            || stat.comp_method != ZIP_CM_STORE)
            continue;
        // A stored entry is read by copying: at most the zip's own bytes.
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (!file)
            continue;
        zip_int64_t n = 0;
        // The data itself is dropped; what counts is whether reading stops at the end (0) or with
        // an error (below 0).
        while ((n = zip_fread(file, piece.data(), zip_uint64_t(piece.size()))) > 0) {
        }
        if (n < 0 && zip_error_code_zip(zip_file_get_error(file)) == ZIP_ER_EOF)
            found = QStringLiteral("%1: the entry does not hold the %2 bytes it declares")
                        .arg(QString::fromUtf8(stat.name))
                        .arg(stat.size);
        zip_fclose(file);
    }
    zip_discard(archive);
    return found;
}

} // namespace

namespace {

// Adds the files to the archive opened for writing and closes it, which writes it; the archive is gone either way.
bool packEntries(zip_t *archive, const QList<ZipHelper::SourceFile> &files, const QString &password,
                 const std::function<bool(const QString &)> &fail)
{
    const time_t entryTime = fixedEntryTime();
    const QByteArray secret = password.toUtf8();
    for (const ZipHelper::SourceFile &file : files) {
        // The name alone decides: a trailing slash makes a folder entry, whatever lies at the
        // path.
        const bool folder = file.name.endsWith(QLatin1Char('/'));
        zip_int64_t index = -1;
        if (folder) {
            index = zip_dir_add(archive, file.name.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // libzip reads the data only when the archive is closed; refuse an
            // unreadable file now, naming it.
            QFile probe(file.path);
            if (!probe.open(QIODevice::ReadOnly)) {
                zip_discard(archive);
                return fail(QStringLiteral("%1: %2").arg(file.path, probe.errorString()));
            }
            probe.close();
            // From offset 0 with length -1, which is the whole file.
            zip_source_t *source = zip_source_file(archive, QFile::encodeName(file.path).constData(), 0, -1);
            // With ZIP_FL_OVERWRITE a later file of the same name replaces the earlier one.
            // Folders are added without it, so a repeated folder name fails.
            index = source ? zip_file_add(archive, file.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE)
                           : -1;
            // libzip owns the source once zip_file_add succeeds; after a failure it is still ours
            // to free.
            if (index < 0 && source)
                zip_source_free(source);
        }
        if (index < 0) {
            // The text belongs to the archive, so it is copied before zip_discard frees it.
            const QString text = QString::fromLocal8Bit(zip_strerror(archive));
            zip_discard(archive);
            return fail(QStringLiteral("%1: %2").arg(file.name, text));
        }
        const auto entry = zip_uint64_t(index);
        struct stat status {};
        // Folders are looked up too, so their path must exist on disk. stat follows links: a link
        // is packed as the file it points to, with that file's mode and owner.
        if (::stat(QFile::encodeName(file.path).constData(), &status) != 0) {
            zip_discard(archive);
            return fail(QStringLiteral("%1: %2").arg(file.path, QString::fromLocal8Bit(std::strerror(errno))));
        }
        const QByteArray owner = ownerField(status.st_uid, status.st_gid);
        const quint32 kind = folder ? kUnixDirectory : kUnixRegular;
        // The steps stop at the first failure, and the archive then holds its reason. A file of
        // mode 0644 gets 0100644 << 16 = 0x81a40000; a folder of mode 0755 gets 0x41ed0010, with
        // the DOS folder flag in the low bits. The owner goes into both headers, of which
        // entryRecord reads the central one.
        bool ok = (folder || zip_set_file_compression(archive, entry, ZIP_CM_STORE, 0) == 0)
                  && zip_file_set_mtime(archive, entry, entryTime, 0) == 0
                  && zip_file_set_external_attributes(archive, entry, 0, ZIP_OPSYS_UNIX,
                                                      ((kind | (status.st_mode & kUnixPermissions)) << 16)
                                                          | (folder ? kDosDirectory : 0))
                         == 0
                  && zip_file_extra_field_set(archive, entry, kUnixOwnerField, ZIP_EXTRA_FIELD_NEW,
                                              reinterpret_cast<const zip_uint8_t *>(owner.constData()),
                                              zip_uint16_t(owner.size()), ZIP_FL_LOCAL | ZIP_FL_CENTRAL)
                         >= 0;
        // An empty password leaves the files unencrypted; folders have no data to encrypt.
        if (ok && !folder && !secret.isEmpty())
            ok = zip_file_set_encryption(archive, entry, ZIP_EM_AES_256, secret.constData()) == 0;
        if (!ok) {
            const QString text = QString::fromLocal8Bit(zip_strerror(archive));
            zip_discard(archive);
            return fail(QStringLiteral("%1: %2").arg(file.name, text));
        }
    }
    // The file data is read and written here, so a read or write error may first show now. A
    // failed zip_close leaves the archive open, hence the discard.
    if (zip_close(archive) != 0) {
        const QString text = QString::fromLocal8Bit(zip_strerror(archive));
        zip_discard(archive);
        return fail(text);
    }
    return true;
}


// The returned function gives false each time, so a caller can store the text and leave in one
// return statement. It keeps the pointer, not the string, and must not outlive it.
std::function<bool(const QString &)> failureTo(QString *error)
{
    return [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
}

// libzip writes no file for an archive without entries; an empty archive is its end record alone.
const QByteArray &emptyArchive()
{
    // 4 bytes of signature and 18 zero bytes make the 22 bytes of an end record with no entries
    // and no comment.
    static const QByteArray bytes = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
    return bytes;
}

} // namespace

bool ZipHelper::writeArchive(const QString &zipPath, const QList<SourceFile> &files, const QString &password,
                             QString *error)
{
    const auto fail = failureTo(error);
    if (files.isEmpty())
        return writeFileBytes(zipPath, emptyArchive()) || fail(QStringLiteral("cannot write %1").arg(zipPath));
    int code = 0;
    // ZIP_TRUNCATE treats an archive already at this path as empty, so its old entries are not
    // carried over.
    zip_t *archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        zip_error_t err;
        zip_error_init_with_code(&err, code);
        const QString text = libzipText(&err);
        zip_error_fini(&err);
        return fail(text);
    }
    return packEntries(archive, files, password, fail);
}

bool ZipHelper::archiveBytes(const QList<SourceFile> &files, const QString &password, QByteArray &bytes,
                             QString *error)
{
    const auto fail = failureTo(error);
    bytes.clear();
    if (files.isEmpty()) {
        bytes = emptyArchive();
        return true;
    }
    zip_error_t err;
    zip_error_init(&err);
    // A buffer source without data, which libzip fills when the archive is closed.
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &err);
    zip_t *archive = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &err) : nullptr;
    if (!archive) {
        const QString text = libzipText(&err);
        zip_error_fini(&err);
        if (buffer)
            zip_source_free(buffer);
        return fail(text);
    }
    zip_error_fini(&err);
    // Kept past the archive's close, which writes into it.
    zip_source_keep(buffer);
    // packEntries ends the archive on success and on failure, and with it the archive's hold on
    // the buffer. The hold taken above remains and is given up by zip_source_free below.
    bool ok = packEntries(archive, files, password, fail);
    zip_stat_t written;
    zip_stat_init(&written);
    // INT_MAX is the most a QByteArray with an int size can take. Opening comes last in the chain,
    // so ok means the source is open and must be closed again.
    ok = ok && zip_source_stat(buffer, &written) == 0 && (written.valid & ZIP_STAT_SIZE) && written.size <= zip_uint64_t(INT_MAX)
         && zip_source_open(buffer) == 0;
    if (ok) {
        bytes.resize(int(written.size));
        ok = zip_source_read(buffer, bytes.data(), written.size) == zip_int64_t(written.size);
        zip_source_close(buffer);
    }
    // A text already set by packEntries names the file and is kept; the buffer's own error fills
    // in when there is none.
    if (!ok && error && error->isEmpty())
        *error = QString::fromLocal8Bit(zip_error_strerror(zip_source_error(buffer)));
    zip_source_free(buffer);
    if (!ok)
        bytes.clear();
    return ok;
}

ZipHelper::~ZipHelper()
{
    close();
}

bool ZipHelper::open(const QByteArray &zipBytes, int maxEntries)
{
    // The old archive goes first, since it reads m_bytes, which is about to be replaced.
    close();
    // libzip reads the whole directory on opening: a million small entries take seconds and hundreds of MiB.
    const qint64 declared = declaredEntryCount(zipBytes);
    // Without an end record the count is -1, which passes; libzip then decides what the bytes are.
    if (declared > maxEntries) {
        setError(ZIP_ER_INCONS, QStringLiteral("%1 entries, more than %2").arg(declared).arg(maxEntries));
        return false;
    }
    // libzip reads this copy in place, so m_bytes must stay unchanged as long as m_archive is
    // open.
    m_bytes = zipBytes;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(m_bytes.constData(), zip_uint64_t(m_bytes.size()), 0, &error);
    if (source)
        m_archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!m_archive) {
        if (source)
            zip_source_free(source);
        const int code = zip_error_code_zip(&error);
        // A zip whose entry is short is damaged, not enciphered: its error must not read as a password's.
        const QString shortEntry =
            code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS ? shortStoredEntry(m_bytes) : QString();
        if (!shortEntry.isEmpty())
            setError(ZIP_ER_INCONS, shortEntry);
        else
            setError(code, code == ZIP_ER_EXISTS ? QStringLiteral("two entries have the same name")
                           : code == ZIP_ER_OK   ? QStringLiteral("no zip archive")
                                                 : libzipText(&error));
        zip_error_fini(&error);
        // Cleared only now, because shortStoredEntry still needed the bytes.
        m_bytes.clear();
        return false;
    }
    zip_error_fini(&error);
    return true;
}

// The archive is discarded before its bytes are released. Nothing was changed in it, so there is
// nothing to write back. A second call does no harm, which open and the destructor rely on.
void ZipHelper::close()
{
    if (m_archive) {
        zip_discard(m_archive);
        m_archive = nullptr;
    }
    m_bytes.clear();
}

int ZipHelper::entryCount() const
{
    if (!m_archive)
        return 0;
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    return count > 0 && count < INT_MAX ? int(count) : 0;
}

QString ZipHelper::entryName(int index) const
{
    if (!m_archive || index < 0)
        return QString();
    // With ZIP_FL_ENC_GUESS libzip converts a name in an older encoding to UTF-8, so fromUtf8 fits
    // either kind.
    const char *name = zip_get_name(m_archive, zip_uint64_t(index), ZIP_FL_ENC_GUESS);
    return name ? QString::fromUtf8(name) : QString();
}

bool ZipHelper::entryAttributes(int index, quint8 &opsys, quint32 &attributes) const
{
    zip_uint8_t system = 0;
    zip_uint32_t attrs = 0;
    if (!m_archive || index < 0
        || zip_file_get_external_attributes(m_archive, zip_uint64_t(index), 0, &system, &attrs) != 0)
        return false;
    opsys = system;
    attributes = attrs;
    return true;
}

// What the archive does not tell stays unset in the record. The mode is taken from Unix entries
// that are regular files or folders; a link gives none.
ZipHelper::EntryRecord ZipHelper::entryRecord(int index) const
{
    EntryRecord record;
    quint8 opsys = 0;
    quint32 attributes = 0;
    const auto kindIs = [&attributes](quint32 kind) { return ((attributes >> 16) & kUnixTypeMask) == kind; };
    if (entryAttributes(index, opsys, attributes) && opsys == ZIP_OPSYS_UNIX && (kindIs(kUnixRegular) || kindIs(kUnixDirectory)))
        record.mode = (attributes >> 16) & kUnixPermissions;
    zip_uint16_t length = 0;
    const zip_uint8_t *field =
        m_archive && index >= 0
            ? zip_file_extra_field_get_by_id(m_archive, zip_uint64_t(index), kUnixOwnerField, 0, &length, ZIP_FL_CENTRAL)
            : nullptr;
    // Version 1 with an owner and a group of at most four bytes each; another form is no record read here.
    if (!field || length < 3 || field[0] != 1)
        return record;
    // Both ids are collected before either is stored, so a field cut off in the second gives no
    // owner either. For the 11 bytes of ownerField, at goes from 1 to 6, and 6 + 1 + 4 just fits
    // the length.
    std::optional<quint32> ids[2];
    int at = 1;
    for (std::optional<quint32> &id : ids) {
        const int size = at < length ? field[at] : 0;
        if (size < 1 || size > 4 || at + 1 + size > length)
            return record;
        quint32 value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = (value << 8) | field[at + 1 + i];
        id = value;
        at += 1 + size;
    }
    record.owner = ids[0];
    record.group = ids[1];
    return record;
}

bool ZipHelper::isDirectory(int index) const
{
    // A trailing separator settles it, the backslash included, as some archives use it. Otherwise
    // the attributes decide, read by the rules of the system that made the entry.
    const QString name = entryName(index);
    if (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\')))
        return true;
    quint8 opsys = 0;
    quint32 attributes = 0;
    if (!entryAttributes(index, opsys, attributes))
        return false;
    if (opsys == ZIP_OPSYS_UNIX)
        return ((attributes >> 16) & kUnixTypeMask) == kUnixDirectory;
    return opsys == ZIP_OPSYS_DOS && (attributes & kDosDirectory);
}

bool ZipHelper::isLink(int index) const
{
    quint8 opsys = 0;
    quint32 attributes = 0;
    return entryAttributes(index, opsys, attributes) && opsys == ZIP_OPSYS_UNIX
           && ((attributes >> 16) & kUnixTypeMask) == kUnixLink;
}

int ZipHelper::findEntry(const QString &name) const
{
    if (!m_archive)
        return -1;
    // The comparison is case-sensitive and covers the whole path, as no flag asks otherwise.
    const zip_int64_t index = zip_name_locate(m_archive, name.toUtf8().constData(), ZIP_FL_ENC_GUESS);
    return index >= 0 && index < INT_MAX ? int(index) : -1;
}

qint64 ZipHelper::entrySize(int index) const
{
    return declaredSize(index, false);
}

qint64 ZipHelper::entryPackedSize(int index) const
{
    return declaredSize(index, true);
}

// The sizes come from the archive's directory and are claims, not measurements. -1 stands for no
// archive, a bad index, a missing size or one beyond INT64_MAX.
qint64 ZipHelper::declaredSize(int index, bool packed) const
{
    if (!m_archive || index < 0)
        return -1;
    zip_stat_t stat;
    zip_stat_init(&stat);
    const zip_uint64_t field = packed ? ZIP_STAT_COMP_SIZE : ZIP_STAT_SIZE;
    if (zip_stat_index(m_archive, zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & field))
        return -1;
    const zip_uint64_t value = packed ? stat.comp_size : stat.size;
    return value > zip_uint64_t(INT64_MAX) ? -1 : qint64(value);
}

QString ZipHelper::safeEntryName(int index) const
{
    // A link gives the same empty result as a refused name.
    return isLink(index) ? QString() : readableName(entryName(index));
}

QString ZipHelper::readableName(const QString &entryName, QString *refusal)
{
    QString name = QString(entryName).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Checked before cleaning, because cleanPath would fold a/../b into b and hide the step
    // upwards.
    QString why = unsafeEntryPathReason(name);
    if (why.isEmpty()) {
        while (name.startsWith(QLatin1String("./")))
            name.remove(0, 2);
        name = QDir::cleanPath(name);
        // Checked again because cleaning can uncover a refused form: .//etc loses its ./ and
        // becomes /etc, an absolute path, and ./ alone becomes empty.
        why = unsafeEntryPathReason(name);
    }
    if (why.isEmpty())
        return name;
    if (refusal)
        *refusal = why;
    return QString();
}

// Works on the declared sizes, so nothing is unpacked. They can be relied on later because
// readEntry fails an entry that holds more or less than it declares. With no archive open the
// count is 0 and the check passes.
bool ZipHelper::checkLimits(const Limits &limits, QString *error) const
{
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    // Both separators count, as readableName reads a backslash as a slash.
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    const int count = entryCount();
    if (count > limits.maxEntries)
        return fail(QStringLiteral("%1 entries, more than %2").arg(count).arg(limits.maxEntries));
    qint64 total = 0;
    // Filler packed into one entry beside incompressible bytes keeps the whole archive's ratio low.
    QString overpacked;
    for (int i = 0; i < count; ++i) {
        const qint64 size = entrySize(i);
        if (size < 0)
            return fail(QStringLiteral("entry %1 has no size").arg(entryName(i)));
        if (size > limits.maxEntryBytes)
            return fail(QStringLiteral("entry %1 unpacks to %2 bytes, more than %3")
                            .arg(entryName(i)).arg(size).arg(limits.maxEntryBytes));
        // Empty parts are skipped, so a//b/ is two levels deep.
        const int depth = entryName(i).split(separators, Qt::SkipEmptyParts).size();
        if (depth > limits.maxEntryDepth)
            return fail(QStringLiteral("entry %1 lies %2 levels deep, more than %3")
                            .arg(entryName(i)).arg(depth).arg(limits.maxEntryDepth));
        // At least 1, which avoids a division by zero for an empty entry and covers the -1 of an
        // unknown size.
        const qint64 packedEntry = qMax<qint64>(1, entryPackedSize(i));
        // Small entries below the floor may have any ratio. The division drops the remainder: with
        // a limit of 100, 10 packed bytes may give 1,009 but not 1,010. The finding is kept rather
        // than returned, so a broken size or depth limit is reported first.
        if (overpacked.isEmpty() && size > limits.ratioFloorBytes && size / packedEntry > limits.maxRatio)
            overpacked = QStringLiteral("entry %1 of %2 bytes unpacks to %3 bytes, more than %4 times its size")
                             .arg(entryName(i)).arg(packedEntry).arg(size).arg(limits.maxRatio);
        total += size;
        // Tested after each addition, so the sum stops growing as soon as it passes the limit.
        if (total > limits.maxTotalBytes)
            return fail(QStringLiteral("archive unpacks to more than %1 bytes").arg(limits.maxTotalBytes));
    }
    const qint64 packed = qMax(1, m_bytes.size());
    if (total > limits.ratioFloorBytes && total / packed > limits.maxRatio)
        return fail(QStringLiteral("archive of %1 bytes unpacks to %2 bytes, more than %3 times its size")
                        .arg(packed).arg(total).arg(limits.maxRatio));
    return overpacked.isEmpty() || fail(overpacked);
}

// On success data holds the whole entry with its checksum verified; on failure it is empty and the
// error is set, so a partial read does not reach the caller.
bool ZipHelper::readEntry(int index, QByteArray &data, const QString &password, const ReadProgress &progress)
{
    data.clear();
    if (!m_archive || index < 0) {
        setError(ZIP_ER_INVAL, QStringLiteral("no such entry"));
        return false;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_archive, zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        setError(zip_error_code_zip(zip_get_error(m_archive)), QString::fromLocal8Bit(zip_strerror(m_archive)));
        return false;
    }
    // data is sized with an int, so anything from INT_MAX up is refused before the conversion.
    if (stat.size >= zip_uint64_t(INT_MAX)) {
        setError(ZIP_ER_MEMORY, QStringLiteral("entry too large"));
        return false;
    }
    const QByteArray secret = password.toUtf8();
    // A password given for an entry that is not encrypted is ignored. An encrypted entry without a
    // password is opened the plain way, and libzip then reports that one is missing, which
    // failedForPassword recognises.
    const bool encrypted = (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
    zip_file_t *file = !encrypted || secret.isEmpty()
                           ? zip_fopen_index(m_archive, zip_uint64_t(index), 0)
                           : zip_fopen_index_encrypted(m_archive, zip_uint64_t(index), 0, secret.constData());
    if (!file) {
        setError(zip_error_code_zip(zip_get_error(m_archive)), QString::fromLocal8Bit(zip_strerror(m_archive)));
        return false;
    }
    // Allocates the declared size at once; checkLimits, when called before, keeps that size within
    // bounds.
    data.resize(int(stat.size));
    // Read in pieces so that a long read can be followed and stopped.
    constexpr zip_uint64_t kPiece = 1024 * 1024;
    zip_int64_t total = 0;
    while (total < zip_int64_t(stat.size)) {
        // zip_fread may return less than asked, so the next read starts at what has arrived. The
        // last request is cut to the rest, so the buffer is not overrun.
        const zip_int64_t n = zip_fread(file, data.data() + total, qMin(kPiece, stat.size - zip_uint64_t(total)));
        if (n <= 0)
            break;
        total += n;
        // The callback gets the bytes read so far and stops the read by returning false.
        if (progress && !progress(total)) {
            zip_fclose(file);
            data.clear();
            setError(kCancelled, QStringLiteral("cancelled"));
            return false;
        }
    }
    // One more read reaches the end, where the checksum is verified.
    char probe = 0;
    // 0 is the proper end, 1 means the entry holds more than it declares, and a negative result is
    // an error such as a wrong checksum. For an empty entry this is the only read.
    const bool complete = total == zip_int64_t(stat.size) && zip_fread(file, &probe, 1) == 0;
    if (!complete) {
        // Taken before zip_fclose, which frees the file and its error.
        const int code = zip_error_code_zip(zip_file_get_error(file));
        // A stream that ends early or runs on is no error to libzip.
        if (code == ZIP_ER_OK)
            setError(ZIP_ER_INCONS, QStringLiteral("the entry does not hold the %1 bytes it declares").arg(stat.size));
        else
            setError(code, QString::fromLocal8Bit(zip_file_strerror(file)));
        zip_fclose(file);
        data.clear();
        return false;
    }
    zip_fclose(file);
    return true;
}

bool ZipHelper::failedForPassword() const
{
    // ZIP_ER_NOZIP counts as well, so bytes that do not look like a zip at all are put down to the
    // password. A short stored entry is therefore reported by open as ZIP_ER_INCONS, which is not
    // in this list.
    return m_errorCode == ZIP_ER_NOZIP || m_errorCode == ZIP_ER_NOPASSWD || m_errorCode == ZIP_ER_WRONGPASSWD;
}

void ZipHelper::setError(int code, const QString &text)
{
    m_errorCode = code;
    m_error = text;
}

// An empty result means the name can be held. A name passes when readableName gives it back
// unchanged: a//b would be read as a/b, so it is turned down with that reading in the message.
QString ZipHelper::unheldName(const QString &name)
{
    // The closing slash of a folder is cut first; cleanPath drops it, and the comparison would
    // fail for each folder.
    const QString entry = name.endsWith(QLatin1Char('/')) ? name.chopped(1) : name;
    QString refusal;
    const QString read = readableName(entry, &refusal);
    if (!read.isEmpty() && read == entry)
        return QString();
    const QString why = read.isEmpty() ? refusal : QCoreApplication::translate("ZipHelper", "a reader takes it for %1").arg(read);
    return QCoreApplication::translate("ZipHelper", "%1: an archive cannot hold this name, %2").arg(entry, why);
}

// Gives the reason a path is refused, or an empty string. Only / is taken as a separator here, so
// readableName turns backslashes into it before calling.
QString unsafeEntryPathReason(const QString &name)
{
    const auto text = [](const char *reason) { return QCoreApplication::translate("ZipHelper", reason); };
    if (name.isEmpty())
        return text("it is empty");
    if (name.startsWith(QLatin1Char('/')))
        return text("it is an absolute path");
    // Only a whole .. between separators counts: a..b and ..a pass, while a/.. is refused.
    if (name == QLatin1String("..") || name.startsWith(QLatin1String("../")) || name.contains(QLatin1String("/../"))
        || name.endsWith(QLatin1String("/..")))
        return text("it leads out of the folder");
    // One letter and a colon at the start are enough, so C:x is refused as well as C:/x, while
    // ab:c passes.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (drive.match(name).hasMatch())
        return QCoreApplication::translate("ZipHelper", "it begins with a drive (%1)").arg(name.left(2));
    if (name.startsWith(QLatin1Char(':')))
        return text("it begins with ':', the form of a built-in resource's path");
    return QString();
}

bool isUnsafeEntryPath(const QString &name)
{
    return !unsafeEntryPathReason(name).isEmpty();
}
