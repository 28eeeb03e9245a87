#pragma once

#include <QHostAddress>
#include <QString>

// Who is at the far end of a connection or a datagram, told from the kernel's
// socket tables: a socket of this machine has an owning account, a peer on
// another host has none that can be known here.
struct PeerAccount
{
    enum Kind { ThisAccount, OtherAccount, OtherHost };

    Kind kind = OtherAccount;
    // The owner of the peer's socket; -1 when it is on another host or could not be found.
    qint64 uid = -1;
    // Whether the kernel knows the peer's socket, open or closed already.
    bool socketFound = false;
    // Whether the kernel answered the question for the socket (its row, or that it has none).
    bool kernelAnswered = true;

    // "uid 1000", "another host", or an unknown account with the reason it is not known.
    [[nodiscard]] QString text() const;

    // The peer of a TCP connection whose two ends are given, over loopback or from any other address of this
    // machine. A peer on one of the machine's addresses whose socket cannot be found, or is closed already,
    // counts as another account: a client waits for its answer before it closes. Only the one socket is asked
    // of the kernel, never its whole tables, whose length any account sets by the sockets it holds.
    [[nodiscard]] static PeerAccount ofConnection(const QHostAddress &peer, quint16 peerPort,
                                                  const QHostAddress &local, quint16 localPort);
    // The account of a connection's peer on this machine, as a log line names who operates ("uid 1000");
    // empty for a peer that is no socket of this machine's.
    [[nodiscard]] static QString localText(const QHostAddress &peer, quint16 peerPort, const QHostAddress &local,
                                           quint16 localPort);
    // The sender of a datagram from peer:peerPort; another host when peer is
    // no address of this machine.
    [[nodiscard]] static PeerAccount ofDatagram(const QHostAddress &peer, quint16 peerPort);
};
