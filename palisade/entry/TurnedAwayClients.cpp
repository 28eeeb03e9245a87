#include "TurnedAwayClients.h"

#include <foundation/link/LinkProtocol.h>

#include <QTcpSocket>
#include <QTimer>

namespace {

// What the client sent is read first: a connection closed with bytes unread is reset, and the reset can cost the
// client the answer it has not read yet.
void closeReadSide(QTcpSocket *socket)
{
    socket->readAll();
    socket->disconnectFromHost();
}

} // namespace

QByteArray TurnedAwayClients::answer(quint8 status, const QString &reason)
{
    return linkFrameEncode(Link::FileClass, Link::FileDownloadPrepare,
                           QByteArray(1, char(status)) + reason.toUtf8().left(kMaxReasonBytes));
}

void TurnedAwayClients::turnAway(QTcpSocket *socket, quint8 status, const QString &reason)
{
    m_told.removeAll(QPointer<QTcpSocket>());
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    if (m_told.size() >= kMaxTold) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    m_told.append(socket);
    const QByteArray told = answer(status, reason);
    socket->write(told);
    socket->flush();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, told] {
        if (socket->state() != QAbstractSocket::ConnectedState) {
            socket->readAll();
            return;
        }
        socket->write(told);
        closeReadSide(socket);
    });
    QTimer::singleShot(m_lingerMs, socket, [socket] {
        closeReadSide(socket);
        socket->deleteLater();
    });
}
