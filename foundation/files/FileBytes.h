#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QFile;
class QFileDevice;
class QSaveFile;

// Whole-file reads and writes. A write goes to a temporary file that is
// moved into place only when every byte arrived, so a failure never
// destroys the previous file. A failed write names its reason in error.
[[nodiscard]] bool readFileBytes(const QString &path, QByteArray &bytes);
[[nodiscard]] bool writeFileBytes(const QString &path, const QByteArray &bytes, QString *error = nullptr);
// The UTF-8 bytes of a text file holding text: it ends with one line break,
// which a text read back from such a file already has.
[[nodiscard]] QByteArray textFileBytes(const QString &text);
using ScratchWriter = std::function<bool(QString *error)>;
// The bytes of scratch files kept in memory, and writers of whole parts of
// the copy, to be written on another thread.
class HeldScratchFiles
{
public:
    // Writes every file held, in the order written, then runs the writers
    // held, in order; false at the first that fails.
    [[nodiscard]] bool writeAll(QString *error = nullptr) const;
    // Each file held by its path, in the order written.
    const std::vector<std::pair<QString, QByteArray>> &files() const { return m_files; }

private:
    friend bool holdScratchFile(const QString &, const QByteArray &);
    friend bool holdScratchWriter(const QString &, ScratchWriter);
    std::vector<std::pair<QString, QByteArray>> m_files;
    std::vector<ScratchWriter> m_writers;
};
// Keeps writer, which writes folder of the scratch copy (its files and
// sub-folders, whatever it reads back meanwhile), for the thread that writes
// the held files, when a ScratchWriteScope of this thread holds files and
// folder lies below its root; false otherwise: the caller writes at once. The
// writer must own what it reads (copies of the data it writes).
[[nodiscard]] bool holdScratchWriter(const QString &folder, ScratchWriter writer);
// While one lives, writeFileBytes on its thread writes a file below root
// straight into place, without the temporary file and the move: for a
// private scratch copy that nobody reads before it is whole. Given held,
// the files written while a ScratchWriteHold lives go there instead.
class ScratchWriteScope
{
public:
    explicit ScratchWriteScope(const QString &root, HeldScratchFiles *held = nullptr);
    ~ScratchWriteScope();
    ScratchWriteScope(const ScratchWriteScope &) = delete;
    ScratchWriteScope &operator=(const ScratchWriteScope &) = delete;

private:
    QString m_previous;
    HeldScratchFiles *m_previousHeld;
};
// Set around writes that nothing reads back before the scratch copy is whole.
class ScratchWriteHold
{
public:
    ScratchWriteHold();
    ~ScratchWriteHold();
    ScratchWriteHold(const ScratchWriteHold &) = delete;
    ScratchWriteHold &operator=(const ScratchWriteHold &) = delete;

private:
    bool m_previous;
};
// writeFileBytes for a file only its owner may read or write (mode 0600),
// whatever the umask and the mode of the file it replaces: the new file is
// owner-only before its first byte, never written first and closed off after.
// It takes the place of whatever name is at path: a link there is replaced,
// never written through, nor is the file it points to touched.
[[nodiscard]] bool writeOwnerOnlyFileBytes(const QString &path, const QByteArray &bytes, QString *error = nullptr);
// The steps of an owner-only write, each once it is done: the temporary file made, its bytes written, synced, under
// its writing name, renamed over the path. The tests stop a write there.
enum class OwnerOnlyWriteStep { Made, Written, Synced, Named, Renamed };
using OwnerOnlyWriteStepHook = std::function<void(OwnerOnlyWriteStep)>;
void setOwnerOnlyWriteStepHook(OwnerOnlyWriteStepHook hook);
// Opens file for writing as QFile::open does (mode: WriteOnly with Append,
// NewOnly or Text) as a file only its owner may read or write: a new one is
// created so, an older one others could read is closed off before anything
// is written to it. It is opened in its own place: a link there is refused,
// never written through, and so is anything but a plain file of this user's
// alone, which keeps its mode and bytes; error says why. For a file written
// piece by piece (a log, one of several files moved into place together).
[[nodiscard]] bool openOwnerOnly(QFile &file, QIODevice::OpenMode mode, QString *error = nullptr);
// Creates folder (missing parents as for QDir::mkpath) only its owner may
// enter (mode 0700), or makes an existing one so. It must be a real folder of
// this user, not a link: otherwise nothing is changed, and error says why.
[[nodiscard]] bool makeOwnerOnlyFolder(const QString &folder, QString *error = nullptr);
// Why the file's last read or write failed. A write cut short and then
// refused (a full disk, a file size limit) leaves Qt no reason of its own:
// the system's reason for the refusal is given, read at once after the call.
QString fileFaultText(const QFileDevice &file);
// Moves a file written through a QSaveFile into place only when all
// expectedSize bytes reached the disk; otherwise the writing is cancelled and
// the previous file stays. commit() alone reports success after a short
// final write of the buffered device.
[[nodiscard]] bool commitSaveFile(QSaveFile &file, qint64 expectedSize, QString *error = nullptr);
// Writes every byte to an open file, a short write tried again; false when the system refuses.
[[nodiscard]] bool writeDescriptorBytes(int descriptor, const QByteArray &bytes);
// Puts the names a folder holds on the disk (fsync of the folder): after
// files were moved or linked into it, they are there to stay only then.
[[nodiscard]] bool syncFolder(const QString &folder, QString *error = nullptr);
// Whether a writer that moves its finished file into place may replace the
// one at path: there is none, or it is a file this process may write.
[[nodiscard]] bool canReplaceFile(const QString &path);
