#pragma once

#include "PackFileStamp.h"

#include <QByteArray>
#include <QString>

// What the last pack's file holds, known without reading it again while its stamp vouches for it: its digest and
// the stamp it had while it was read. Taken on the writer's thread; a file changed while it was read, or one on a
// file system that keeps no change times, gives no stamp.
class HeldPackFile
{
public:
    // How long after its last change a file is first read: a later change then has a later status change time,
    // the kernel's file times going by a clock tick (10 ms at most).
    static constexpr int kSettleMs = 100;

    // How long to wait before the file may be read; 0 once it settled or when there is no file.
    static int msUntilSettled(const QString &path);
    // The file read whole; invalid when it is gone, unreadable, not settled, or changed while it was read.
    static HeldPackFile read(const QString &path);

    bool isValid() const { return m_stamp.isValid(); }
    // Whether the file at path still holds the pack of this size and digest: told by the stamp where it still
    // matches, else by reading the file whole.
    bool holds(const QString &path, qint64 size, const QByteArray &md5) const;

private:
    PackFileStamp m_stamp;
    QByteArray m_md5;
};
