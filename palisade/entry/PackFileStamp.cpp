#include "PackFileStamp.h"

#include <QDateTime>
#include <QFile>

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace {

// The UBI flash file system of panels and ZFS; not in the kernel's list of magic numbers.
constexpr long kUbifsMagic = 0x24051905;
constexpr long kZfsMagic = 0x2fc12fc1;

// The local file systems whose inode change time the kernel sets at every write, rename and change of attributes.
bool keepsChangeTimes(const QByteArray &path)
{
    struct statfs system {};
    if (::statfs(path.constData(), &system) != 0)
        return false;
    switch (long(system.f_type)) {
    case EXT4_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case JFFS2_SUPER_MAGIC:
    case kUbifsMagic:
    case kZfsMagic:
    case TMPFS_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

bool sameTime(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

PackFileStamp PackFileStamp::of(const QString &path)
{
    PackFileStamp stamp;
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0 || !S_ISREG(status.st_mode) || !keepsChangeTimes(name))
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
