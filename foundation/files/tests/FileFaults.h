#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

// Makes every write past a size limit fail (EFBIG) for the scope's life, the
// way a full disk does; it works for root too, where permissions do not.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limited = m_saved;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_saved); }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_saved{};
};

// A file that may be appended to but not renamed, removed or cut for the scope's life, also by root:
// its append-only attribute set. Setting it needs the right to (root) and a file system that has it;
// applied() tells whether it could be done.
class AppendOnlyFile
{
public:
    explicit AppendOnlyFile(const QString &path) : m_path(QFile::encodeName(path)) { m_applied = setAppendOnly(true); }
    ~AppendOnlyFile()
    {
        if (m_applied)
            setAppendOnly(false);
    }
    AppendOnlyFile(const AppendOnlyFile &) = delete;
    AppendOnlyFile &operator=(const AppendOnlyFile &) = delete;

    bool applied() const { return m_applied; }

private:
    bool setAppendOnly(bool on)
    {
        const int fd = ::open(m_path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_APPEND_FL) : (flags & ~FS_APPEND_FL);
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }

    QByteArray m_path;
    bool m_applied = false;
};

// A disk of the given size that really fills up: a tmpfs mounted on a
// temporary folder, or on the folder given (whose files it hides meanwhile),
// for the scope's life. Mounting needs root; mounted() tells whether the disk
// could be had.
class SmallDisk
{
public:
    explicit SmallDisk(qint64 bytes, const QString &onto = QString())
        : m_onto(QFile::encodeName(onto.isEmpty() ? m_folder.path() : onto))
    {
        if (m_folder.isValid())
            m_mounted = ::mount("tmpfs", m_onto.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                                ("size=" + QByteArray::number(bytes)).constData())
                        == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_onto.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    QString path() const { return m_folder.path(); }
    QString filePath(const QString &name) const { return m_folder.filePath(name); }

private:
    QTemporaryDir m_folder;
    QByteArray m_onto;
    bool m_mounted = false;
};

// An overlay file system's merged folder (a container image, a live system) over a lower layer filled before
// mount(): the system renames none of the lower layer's folders there (EXDEV). Its layers lie on a tmpfs of
// their own, which any disk allows. Mounting needs root; mount() tells whether it could be done.
class OverlayFolder
{
public:
    OverlayFolder() : m_disk(qint64(256) << 20)
    {
        for (const char *layer : {"lower", "upper", "work", "merged"})
            QDir().mkpath(m_disk.filePath(QLatin1String(layer)));
    }
    ~OverlayFolder()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(merged()).constData(), MNT_DETACH);
    }
    OverlayFolder(const OverlayFolder &) = delete;
    OverlayFolder &operator=(const OverlayFolder &) = delete;

    QString lower() const { return m_disk.filePath(QStringLiteral("lower")); }
    QString merged() const { return m_disk.filePath(QStringLiteral("merged")); }
    bool mount()
    {
        const QByteArray options = QFile::encodeName(QStringLiteral("lowerdir=%1,upperdir=%2,workdir=%3")
                                                         .arg(lower(), m_disk.filePath(QStringLiteral("upper")),
                                                              m_disk.filePath(QStringLiteral("work"))));
        m_mounted = m_disk.mounted()
                    && ::mount("overlay", QFile::encodeName(merged()).constData(), "overlay", 0, options.constData()) == 0;
        return m_mounted;
    }

private:
    SmallDisk m_disk;
    bool m_mounted = false;
};

// A folder that turns read-only for the scope's life, so that no file in it
// can be written, made or have its mode changed, also by root: the folder
// bind-mounted read-only onto itself. Mounting needs root; mounted() tells
// whether it could be done.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &folder) : m_folder(QFile::encodeName(folder))
    {
        m_mounted = ::mount(m_folder.constData(), m_folder.constData(), nullptr, MS_BIND, nullptr) == 0;
        if (m_mounted && ::mount(nullptr, m_folder.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            ::umount2(m_folder.constData(), MNT_DETACH);
            m_mounted = false;
        }
    }
    ~ReadOnlyFolder()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    bool mounted() const { return m_mounted; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};
