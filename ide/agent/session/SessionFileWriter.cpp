#include "SessionFileWriter.h"

#include "SessionJournal.h"
#include "SessionListIndex.h"

#include <foundation/files/FileBytes.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Appends the bytes to the file and waits for the disk; on a failure the file is cut back to its former size.
// A new file starts empty and its folder's entry is synced with it.
bool appendDurably(const QString &path, const QByteArray &bytes, bool startsTheFile, QString *error)
{
    const QByteArray native = QFile::encodeName(path);
    // A journal begun is a new file of this account, and one appended to is the one it began: nothing at its path,
    // a link among them, is written through.
    if (startsTheFile && ::unlink(native.constData()) != 0 && errno != ENOENT) {
        *error = systemError();
        return false;
    }
    const int fd = ::open(native.constData(),
                          O_WRONLY | O_CLOEXEC | O_NOFOLLOW | (startsTheFile ? O_CREAT | O_EXCL : O_APPEND), 0600);
    if (fd < 0) {
        *error = systemError();
        return false;
    }
    const off_t before = startsTheFile ? 0 : ::lseek(fd, 0, SEEK_END);
    bool ok = before >= 0;
    for (qint64 done = 0; ok && done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        ok = written > 0 || (written < 0 && errno == EINTR);
        done += qMax<ssize_t>(written, 0);
    }
    ok = ok && ::fdatasync(fd) == 0;
    if (!ok) {
        *error = systemError();
        if (before >= 0 && ::ftruncate(fd, before) == 0)
            (void)::fdatasync(fd);
    }
    ::close(fd);
    if (ok && startsTheFile) {
        const int folder = ::open(QFile::encodeName(QFileInfo(path).path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            (void)::fsync(folder);
            ::close(folder);
        }
    }
    return ok;
}

} // namespace

SessionFileWriter::SessionFileWriter(QObject *parent)
    : QObject(parent)
{
    m_thread.setMaxThreadCount(1);
}

SessionFileWriter::~SessionFileWriter()
{
    m_thread.waitForDone();
}

void SessionFileWriter::write(const QString &path, Producer content, bool whole)
{
    QMutexLocker lock(&m_mutex);
    if (m_pendingPath != path)
        m_pendingWhole = false;
    m_pendingPath = path;
    m_pending = std::move(content);
    m_pendingWhole = m_pendingWhole || whole;
    if (std::exchange(m_running, true))
        return;
    m_thread.start([this] { drain(); });
}

void SessionFileWriter::waitForDone()
{
    m_thread.waitForDone();
}

void SessionFileWriter::drain()
{
    for (;;) {
        QString path;
        Producer content;
        bool whole = false;
        {
            QMutexLocker lock(&m_mutex);
            if (!m_pending) {
                m_running = false;
                return;
            }
            path = std::exchange(m_pendingPath, QString());
            content = std::exchange(m_pending, Producer());
            whole = std::exchange(m_pendingWhole, false);
        }
        const QJsonObject root = SessionJournal::withinReadableDepth(content());
        const bool known = path == m_lastPath;
        if (known && root == m_onDisk && (!whole || m_journalSize == 0))
            continue;
        QString error;
        QDir().mkpath(QFileInfo(path).path());
        // A step that cannot be appended (its line deeper than its reader takes, a link planted at the journal)
        // is saved by writing the file whole, which takes the journal's place.
        const bool ok = (known && !whole && append(path, root, &error)) || writeWhole(path, root, &error);
        if (ok)
            QMetaObject::invokeMethod(this, [this, path] { emit written(path); }, Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(this, [this, path, error] { emit failed(path, error); }, Qt::QueuedConnection);
    }
}

bool SessionFileWriter::writeWhole(const QString &path, const QJsonObject &content, QString *error)
{
    const QByteArray bytes = QJsonDocument(content).toJson(QJsonDocument::Indented);
    // The chat's text is the user's alone, as its journal is.
    if (!writeOwnerOnlyFileBytes(path, bytes, error))
        return false;
    // A journal left here follows the file's former bytes: a reader leaves it out even where its removal fails.
    QFile::remove(SessionJournal::pathOf(path));
    m_lastPath = path;
    m_onDisk = content;
    m_fileHeader = SessionJournal::headerLine(bytes);
    m_fileSize = bytes.size();
    m_journalSize = 0;
    SessionListIndex::record(path, content);
    return true;
}

bool SessionFileWriter::append(const QString &path, const QJsonObject &content, QString *error)
{
    const bool startsTheJournal = m_journalSize == 0;
    const QByteArray line = SessionJournal::stepLine(m_onDisk, content);
    if (!SessionJournal::readsBack(line))
        return false;
    const QByteArray bytes = (startsTheJournal ? m_fileHeader : QByteArray()) + line;
    if (!appendDurably(SessionJournal::pathOf(path), bytes, startsTheJournal, error))
        return false;
    m_onDisk = content;
    m_journalSize += bytes.size();
    // Past half the file, a reader spends more on the journal than on the file: the two are made one again. The
    // step is on the disk already, so a whole write that fails is tried again at the next save.
    if (m_journalSize > m_fileSize / 2) {
        QString ignored;
        (void)writeWhole(path, content, &ignored);
    }
    return true;
}

bool SessionFileWriter::writeWholeNow(const QString &path, const QJsonObject &content, QString *error)
{
    m_thread.waitForDone();
    QDir().mkpath(QFileInfo(path).path());
    return writeWhole(path, SessionJournal::withinReadableDepth(content), error);
}
