/*
 * Identifies processes through /proc, by pid or by the TCP connection they hold. ofConnectionPeer
 * goes from the connection to its socket's inode, from there to the lowest pid holding it, and
 * through ofPid to an identity with a start time. isRunning later compares that with a fresh stat
 * line. What cannot be read ends as an unknown identity or false, not as an error.
 */
#include "ProcessIdentity.h"

#include "SocketDiagnostics.h"

#include <foundation/files/FileBytes.h>

#include <QList>

#include <optional>

#ifdef Q_OS_LINUX
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

struct StatLine
{
    char state = 0;
    quint64 startTime = 0;
};

// The state and start time of /proc/<pid>/stat. The command name in parentheses may hold any character,
// spaces and parentheses too: the fields are counted from its last ')'.
std::optional<StatLine> readStat(qint64 pid)
{
    QByteArray text;
    if (pid <= 0 || !readFileBytes(QStringLiteral("/proc/%1/stat").arg(pid), text))
        return std::nullopt;
    const int close = text.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    // For "7 (a) b) S 1 ..." the text after the last ')' is " S 1 ..."; simplified() drops the
    // leading space, which would otherwise make an empty first field and shift the rest.
    const QList<QByteArray> fields = text.mid(close + 1).simplified().split(' ');
    // fields[0] is the state (field 3), fields[19] the start time (field 22).
    if (fields.size() < 20 || fields.at(0).size() != 1)
        return std::nullopt;
    bool ok = false;
    const quint64 start = fields.at(19).toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return StatLine{fields.at(0).at(0), start};
}

// A zombie keeps its /proc entry until its parent collects it, so a readable stat line alone does
// not mean a live process.
bool hasEnded(char state)
{
    return state == 'Z' || state == 'X' || state == 'x';
}

#ifdef Q_OS_LINUX
// Also false when the process's descriptors may not be listed. Once fdopendir succeeds, closedir
// closes dirFd too; before that it is closed by hand.
bool holdsSocket(int procFd, const char *pid, const QByteArray &link)
{
    const QByteArray fdPath = QByteArray(pid) + "/fd";
    const int dirFd = ::openat(procFd, fdPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return false;
    DIR *fds = ::fdopendir(dirFd);
    if (!fds) {
        ::close(dirFd);
        return false;
    }
    bool found = false;
    while (const dirent *entry = ::readdir(fds)) {
        char buffer[64] = {};
        // readlinkat adds no terminator, so n gives the length. "." and ".." are not links and
        // fail here.
        const ssize_t n = ::readlinkat(dirFd, entry->d_name, buffer, sizeof buffer - 1);
        if (n > 0 && QByteArray(buffer, int(n)) == link) {
            found = true;
            break;
        }
    }
    ::closedir(fds);
    return found;
}

qint64 lowestHolder(const QByteArray &inode)
{
    const QByteArray link = "socket:[" + inode + ']';
    const int procFd = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (procFd < 0)
        return 0;
    DIR *proc = ::fdopendir(procFd);
    if (!proc) {
        ::close(procFd);
        return 0;
    }
    qint64 lowest = 0;
    while (const dirent *entry = ::readdir(proc)) {
        bool numeric = false;
        const qint64 pid = QByteArray(entry->d_name).toLongLong(&numeric);
        // Directory order does not matter: once 812 is found, 900 is skipped unopened but 640 is
        // still examined.
        if (!numeric || pid <= 0 || (lowest != 0 && pid >= lowest))
            continue;
        if (holdsSocket(procFd, entry->d_name, link))
            lowest = pid;
    }
    ::closedir(proc);
    return lowest;
}
#endif

} // namespace

bool ProcessIdentity::isRunning() const
{
    const std::optional<StatLine> stat = readStat(pid);
    return stat && stat->startTime == startTime && !hasEnded(stat->state);
}

QString ProcessIdentity::text() const
{
    return isKnown() ? QStringLiteral("pid %1").arg(pid) : QStringLiteral("an unknown process");
}

ProcessIdentity ProcessIdentity::ofPid(qint64 pid)
{
    const std::optional<StatLine> stat = readStat(pid);
    if (!stat || hasEnded(stat->state))
        return {};
    return {pid, stat->startTime};
}

ProcessIdentity ProcessIdentity::ofConnectionPeer(const QHostAddress &peer, quint16 peerPort,
                                                  const QHostAddress &local, quint16 localPort)
{
#ifdef Q_OS_LINUX
    const std::optional<SocketTableRow> row = tcpSocketRow(peer, peerPort, local, localPort);
    // The row must be the peer's end, so its ports are mirrored: a client on 50000 connected to
    // 8080 has local port 50000 and remote port 8080. Inode 0 belongs to no open descriptor.
    if (!row || row->localPort != peerPort || row->remotePort != localPort || row->inode.isEmpty()
        || row->inode == "0")
        return {};
    // With no holder found the pid is 0, which readStat rejects, giving an unknown identity.
    return ofPid(lowestHolder(row->inode));
#else
    Q_UNUSED(peer);
    Q_UNUSED(peerPort);
    Q_UNUSED(local);
    Q_UNUSED(localPort);
    return {};
#endif
}
