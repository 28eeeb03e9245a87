#include "HeldPackFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace {

// The file's MD5, read whole; empty when it cannot be read to its end.
QByteArray md5Of(const QString &path)
{
    QFile file(path);
    QCryptographicHash digest(QCryptographicHash::Md5);
    if (!file.open(QIODevice::ReadOnly) || !digest.addData(&file) || file.pos() != file.size())
        return QByteArray();
    return digest.result();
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
    const QByteArray md5 = md5Of(path);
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
    // when it is of the pack's size.
    return QFileInfo(path).size() == size && md5Of(path) == md5;
}
