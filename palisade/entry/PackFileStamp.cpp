#include "PackFileStamp.h"

#include <QDateTime>
#include <QFile>

#include <sys/stat.h>

namespace {

bool sameTime(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

PackFileStamp PackFileStamp::of(const QString &path)
{
    PackFileStamp stamp;
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return stamp;
    stamp.m_valid = true;
    stamp.m_device = status.st_dev;
    stamp.m_inode = status.st_ino;
    stamp.m_size = status.st_size;
    stamp.m_modified = status.st_mtim;
    stamp.m_changed = status.st_ctim;
    return stamp;
}

bool PackFileStamp::operator==(const PackFileStamp &other) const
{
    return m_valid == other.m_valid && m_device == other.m_device && m_inode == other.m_inode && m_size == other.m_size
           && sameTime(m_modified, other.m_modified) && sameTime(m_changed, other.m_changed);
}

qint64 PackFileStamp::msSinceChange() const
{
    const qint64 changed = qint64(m_changed.tv_sec) * 1000 + m_changed.tv_nsec / 1000000;
    return QDateTime::currentMSecsSinceEpoch() - changed;
}
