#include "HeldPackFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace {

// The file's MD5 when it holds `size` bytes; empty when it is gone, unreadable, shorter or longer. No more than one
// byte past `size` is read, so a file still growing holds no thread for as long as it grows.
QByteArray md5Of(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash digest(QCryptographicHash::Md5);
    char buffer[64 * 1024];
    for (qint64 left = size; left > 0;) {
        const qint64 got = file.read(buffer, qMin<qint64>(left, qint64(sizeof buffer)));
        if (got <= 0)
            return QByteArray();
        digest.addData(buffer, int(got));
        left -= got;
    }
    char past = 0;
    return file.read(&past, 1) == 0 ? digest.result() : QByteArray();
}

} // namespace

int HeldPackFile::msUntilSettled(const QString &path)
{
    const PackFileStamp stamp = PackFileStamp::of(path);
    return stamp.isValid() ? int(qBound<qint64>(0, kSettleMs - stamp.msSinceChange(), kSettleMs)) : 0;
}

HeldPackFile HeldPackFile::read(const QString &path)
{
    HeldPackFile held;
    const PackFileStamp before = PackFileStamp::of(path);
    // A clock set back since the change tells nothing of what a later change will be stamped.
    const qint64 since = before.msSinceChange();
    if (!before.isValid() || since < kSettleMs)
        return held;
    const QByteArray md5 = md5Of(path, before.size());
    if (md5.isEmpty() || PackFileStamp::of(path) != before)
        return held;
    held.m_stamp = before;
    held.m_md5 = md5;
    return held;
}

bool HeldPackFile::holds(const QString &path, qint64 size, const QByteArray &md5) const
{
    if (md5.isEmpty())
        return false;
    if (isValid() && PackFileStamp::of(path) == m_stamp)
        return md5 == m_md5;
    // A stamp that cannot vouch for the file (none was taken, or the file changed since): its bytes decide, read only
    // when it is of the pack's size, and no further than that size should it grow meanwhile.
    return QFileInfo(path).size() == size && md5Of(path, size) == md5;
}
