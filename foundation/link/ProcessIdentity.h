#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>

// One process of this machine, known by its id and the kernel's start time of it: an id the system gives to a
// later process after this one has ended names another process. A zombie has ended.
struct ProcessIdentity
{
    qint64 pid = 0;
    quint64 startTime = 0; // clock ticks after boot, field 22 of /proc/<pid>/stat

    [[nodiscard]] bool isKnown() const { return pid > 0; }
    // The same process: its id and its start time.
    [[nodiscard]] bool operator==(const ProcessIdentity &other) const
    {
        return pid == other.pid && startTime == other.startTime;
    }
    [[nodiscard]] bool operator!=(const ProcessIdentity &other) const { return !(*this == other); }
    // Whether the process still runs: the id names a live process started when this one was.
    [[nodiscard]] bool isRunning() const;
    // "pid 1234", or "an unknown process".
    [[nodiscard]] QString text() const;

    // The running process of the id; unknown when there is none.
    [[nodiscard]] static ProcessIdentity ofPid(qint64 pid);
    // The process that holds the peer's end of a TCP connection of this machine, the lowest id where several
    // share it; unknown when the kernel shows no such socket or no process of those this one may look into holds it.
    [[nodiscard]] static ProcessIdentity ofConnectionPeer(const QHostAddress &peer, quint16 peerPort,
                                                          const QHostAddress &local, quint16 localPort);
};
