#pragma once

#include <QString>

#include <ctime>

#include <sys/types.h>

// The pack file as the file system tells it, to the nanosecond: device, inode, size, and the modification and
// status change times. The status change time is the kernel's own (no writer sets it back), so a file written in
// place or replaced since the stamp was taken has another stamp, once the stamp was taken a clock tick past the
// file's last change.
class PackFileStamp
{
public:
    // Invalid for a path that names no regular file, or one on a file system whose change times the kernel does
    // not keep itself (FAT, exFAT, NTFS, a network's): its stamp would not tell a change.
    static PackFileStamp of(const QString &path);

    bool isValid() const { return m_valid; }
    bool operator==(const PackFileStamp &other) const;
    bool operator!=(const PackFileStamp &other) const { return !(*this == other); }
    qint64 size() const { return qint64(m_size); }
    // How long before now, by the wall clock, the file last changed.
    qint64 msSinceChange() const;

private:
    bool m_valid = false;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    off_t m_size = 0;
    timespec m_modified {};
    timespec m_changed {};
};
