#pragma once

#include "SocketTables.h"

#include <QHostAddress>

#include <optional>

// The kernel's row of one TCP socket of this machine, asked of its socket
// diagnostics (sock_diag) by the socket's own two ends: one answer, however
// many sockets the machine holds. None when the kernel has no such socket or
// does not answer such questions; *answered tells which: the kernel said it has
// none (or gave the row), or it gave no answer at all.
[[nodiscard]] std::optional<SocketTableRow> tcpSocketRow(const QHostAddress &local, quint16 localPort,
                                                         const QHostAddress &remote, quint16 remotePort,
                                                         bool *answered = nullptr);
