#include "ProjectIdentity.h"

#include <foundation/files/FileBytes.h>

#include <QFile>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ProjectIdentity {

namespace {

const QString kFileName = QStringLiteral(".QvProjectId");
// A mark is one line; anything longer is not one.
constexpr qint64 kMostMarkBytes = 256;

QByteArray markPath(const QString &folder)
{
    return QFile::encodeName(folder + QLatin1Char('/') + kFileName);
}

bool writeAll(int descriptor, const QByteArray &bytes)
{
    for (qint64 done = 0; done < bytes.size();) {
        const ssize_t written = ::write(descriptor, bytes.constData() + done, size_t(bytes.size() - done));
        if (written <= 0)
            return false;
        done += written;
    }
    return ::fsync(descriptor) == 0;
}

// The mark made under a name of its own first and given its name only if none took it meanwhile, so that two
// IDEs opening an unmarked project at once end with one mark; where the disk cannot rename so, it is created
// only if absent.
bool createMark(const QString &folder, const QByteArray &bytes)
{
    const QByteArray path = markPath(folder);
    QByteArray draft = path + ".XXXXXX";
    const int descriptor = ::mkstemp(draft.data());
    if (descriptor < 0)
        return false;
    const bool written = writeAll(descriptor, bytes) && ::fchmod(descriptor, 0644) == 0;
    ::close(descriptor);
    if (written && ::renameat2(AT_FDCWD, draft.constData(), AT_FDCWD, path.constData(), RENAME_NOREPLACE) == 0)
        return true;
    const int renameError = errno;
    ::unlink(draft.constData());
    if (!written || (renameError != EINVAL && renameError != ENOSYS))
        return false;
    const int created = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (created < 0)
        return false;
    const bool whole = writeAll(created, bytes);
    ::close(created);
    return whole;
}

} // namespace

QString fileName()
{
    return kFileName;
}

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString read(const QString &folder)
{
    // Never through a link: a link would make another project's mark this folder's.
    const int descriptor = ::open(markPath(folder).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return QString();
    QByteArray bytes(int(kMostMarkBytes + 1), '\0');
    const ssize_t count = ::read(descriptor, bytes.data(), size_t(bytes.size()));
    ::close(descriptor);
    if (count <= 0 || count > kMostMarkBytes)
        return QString();
    const QUuid id = QUuid::fromString(QString::fromLatin1(bytes.left(int(count)).trimmed()));
    return id.isNull() ? QString() : id.toString(QUuid::WithoutBraces);
}

QString markIfNone(const QString &folder, const QString &id)
{
    const QString held = read(folder);
    if (!held.isEmpty())
        return held;
    if (createMark(folder, id.toLatin1() + '\n')) {
        (void)syncFolder(folder);
        return id;
    }
    return read(folder);
}

} // namespace ProjectIdentity
