/*
 * Aborts a socket that has no peer address and schedules its deletion.
 */
#include "ResetBeforeTaken.h"

#include <QHostAddress>
#include <QTcpSocket>

bool dropIfResetBeforeTaken(QTcpSocket *socket)
{
    if (!socket->peerAddress().isNull())
        return false;
    socket->abort();
    socket->deleteLater();
    return true;
}
