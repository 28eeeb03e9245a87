#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>

#include <initializer_list>

// One socket of the kernel's tables of this machine (/proc/net/tcp, tcp6, udp, udp6).
struct SocketTableRow {
    QHostAddress local;
    quint16 localPort = 0;
    QHostAddress remote;
    quint16 remotePort = 0;
    int state = 0;       // the table's "st": 0x0A listening, 0x06 time-wait, …
    qint64 uid = -1;     // the owning account
    QByteArray inode;    // "0" for a socket closed already
};

inline constexpr int kSocketListening = 0x0A;
inline constexpr int kSocketTimeWait = 0x06;

// Every row of the tables named (rows it cannot read are left out; a table that cannot be opened gives none).
[[nodiscard]] QList<SocketTableRow> socketTableRows(std::initializer_list<const char *> tables);
[[nodiscard]] inline QList<SocketTableRow> tcpSocketRows()
{
    return socketTableRows({"/proc/net/tcp", "/proc/net/tcp6"});
}
[[nodiscard]] inline QList<SocketTableRow> udpSocketRows()
{
    return socketTableRows({"/proc/net/udp", "/proc/net/udp6"});
}

// Whether the process itself holds a listening socket of the port: a port that
// answers may belong to another program that took it once it was free.
[[nodiscard]] bool processListensOn(qint64 pid, quint16 port);
// The addresses the process's own listening sockets of the port are bound to (none where the tables cannot tell).
[[nodiscard]] QList<QHostAddress> processListeningAddresses(qint64 pid, quint16 port);
