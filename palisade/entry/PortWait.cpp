/*
 * Reads the TCP socket table to tell a port held by a program from one held only by closed
 * connections, and polls for the latter to pass.
 */
#include "PortWait.h"

#include <services/common/ListenAddress.h>
#include <palisade/shell/RuntimeLog.h>

#include <foundation/link/SocketTables.h>

#include <QDeadlineTimer>
#include <QThread>

namespace Hmi {

namespace {

// The kernel's time a closed connection waits out before its port is free again, with a margin.
constexpr int kTimeWaitMs = 65000;

} // namespace

bool onlyClosedConnectionsOn(quint16 port, const QHostAddress &listen)
{
    bool any = false;
    for (const SocketTableRow &row : tcpSocketRows()) {
        if (row.localPort != port || !coversListenAddress(listen, row.local))
            continue;
        // A TIME_WAIT row belongs to no process and shows inode 0; one row with another inode
        // settles the answer.
        if (row.inode != "0")
            return false;
        any = true;
    }
    // Still false when no row matched, so waitPastTimeWait returns at once for a free port.
    return any;
}

bool waitPastTimeWait(quint16 port, const QHostAddress &listen)
{
    if (!onlyClosedConnectionsOn(port, listen))
        return false;
    logWarn(QStringLiteral("port %1 is held only by closed connections waiting out their TIME_WAIT: the runtime "
                           "waits for them to pass")
                .arg(port));
    const QDeadlineTimer deadline(kTimeWaitMs);
    while (onlyClosedConnectionsOn(port, listen)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(200);
    }
    // This reserves nothing: the caller has to try listening again.
    return true;
}

} // namespace Hmi
