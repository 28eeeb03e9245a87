#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/mount.h>

// A real disk of its own for the scope's life: a disk image in a temporary folder, made with the file system
// asked for and mounted through a loop device. Ext4 is another disk as a stick or a second drive is; ExFat
// takes names differing only by letter case for one entry and keeps no owners, modes or links, as a FAT or
// exFAT stick does (the kernel's driver where it has one, else exFAT in user space, exfat-fuse). Making it
// needs root, the file system's mkfs (e2fsprogs, exfatprogs) and a driver; problem() says what was missing.
// Given a mount point, it is mounted there (two sticks taking turns at one mount point).
class ImageDisk
{
public:
    enum class Kind { Ext4, ExFat };

    ImageDisk(qint64 bytes, Kind kind, const QString &mountPoint = QString())
    {
        const QString image = m_box.filePath(QStringLiteral("disk.img"));
        m_mountPoint = mountPoint.isEmpty() ? m_box.filePath(QStringLiteral("disk")) : mountPoint;
        QFile file(image);
        if (!m_box.isValid() || !QDir().mkpath(m_mountPoint) || !file.open(QIODevice::WriteOnly) || !file.resize(bytes)) {
            m_problem = QStringLiteral("no room for the disk's image");
            return;
        }
        file.close();
        const QString type = kind == Kind::Ext4 ? QStringLiteral("ext4") : QStringLiteral("exfat");
        if (!run(QStringLiteral("mkfs.") + type, kind == Kind::Ext4 ? QStringList{QStringLiteral("-q"), image} : QStringList{image})) {
            m_problem = QStringLiteral("mkfs.%1 could not make the disk").arg(type);
            return;
        }
        if (run(QStringLiteral("mount"), {QStringLiteral("-t"), type, QStringLiteral("-o"), QStringLiteral("loop"), image, m_mountPoint})) {
            m_mounted = true;
            return;
        }
        if (kind == Kind::Ext4) {
            m_problem = QStringLiteral("the ext4 image could not be mounted through a loop device (root)");
            return;
        }
        QProcess loop;
        loop.start(QStandardPaths::findExecutable(QStringLiteral("losetup"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")}),
                   {QStringLiteral("-f"), QStringLiteral("--show"), image});
        if (!loop.waitForFinished(30000) || loop.exitCode() != 0) {
            m_problem = QStringLiteral("no loop device for the disk (losetup, as root)");
            return;
        }
        m_loopDevice = QString::fromLocal8Bit(loop.readAllStandardOutput()).trimmed();
        m_mounted = run(QStringLiteral("mount.exfat-fuse"), {m_loopDevice, m_mountPoint});
        if (!m_mounted)
            m_problem = QStringLiteral("no exFAT driver: neither the kernel's nor mount.exfat-fuse (exfat-fuse)");
    }
    ~ImageDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
        if (!m_loopDevice.isEmpty())
            run(QStringLiteral("losetup"), {QStringLiteral("-d"), m_loopDevice});
    }
    ImageDisk(const ImageDisk &) = delete;
    ImageDisk &operator=(const ImageDisk &) = delete;

    // An ext4 disk taken off its mount point (nothing may be open on it) and put back there, as a stick is
    // pulled out and put in again.
    bool unmount()
    {
        if (m_mounted && ::umount2(QFile::encodeName(m_mountPoint).constData(), 0) == 0)
            m_mounted = false;
        return !m_mounted;
    }
    bool mount()
    {
        if (!m_mounted)
            m_mounted = run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("ext4"), QStringLiteral("-o"), QStringLiteral("loop"),
                                                      m_box.filePath(QStringLiteral("disk.img")), m_mountPoint});
        return m_mounted;
    }

    bool mounted() const { return m_mounted; }
    QString problem() const { return m_problem; }
    QString path() const { return m_mountPoint; }
    QString filePath(const QString &name) const { return m_mountPoint + QLatin1Char('/') + name; }

private:
    static bool run(const QString &program, const QStringList &arguments)
    {
        const QString found = QStandardPaths::findExecutable(
            program, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
        if (found.isEmpty())
            return false;
        QProcess process;
        process.start(found, arguments);
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    QTemporaryDir m_box;
    QString m_mountPoint;
    QString m_loopDevice;
    QString m_problem;
    bool m_mounted = false;
};
