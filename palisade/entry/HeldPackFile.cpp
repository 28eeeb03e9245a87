#include "HeldPackFile.h"

#include <QCryptographicHash>
#include <QFile>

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
    QFile file(path);
    QCryptographicHash digest(QCryptographicHash::Md5);
    if (!file.open(QIODevice::ReadOnly) || !digest.addData(&file) || file.pos() != file.size())
        return held;
    file.close();
    if (PackFileStamp::of(path) != before)
        return held;
    held.m_stamp = before;
    held.m_md5 = digest.result();
    return held;
}

bool HeldPackFile::holds(const QString &path, const QByteArray &md5) const
{
    return isValid() && !md5.isEmpty() && md5 == m_md5 && PackFileStamp::of(path) == m_stamp;
}
