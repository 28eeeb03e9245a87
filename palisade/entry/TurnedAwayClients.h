#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>

class QTcpSocket;

// Connections the pack transfer refuses at the door. Each is told why before it is closed, in the answer a file
// information gets: a status byte and the reason in UTF-8. The answer goes out as the connection comes and again to
// the first frame the client sends, as a sender that writes its record at once may drop what came before it; then
// the connection ends, at the latest after its linger (kLingerMs). A connection closed without a word gave its place
// to a newcomer, which a client may try again.
class TurnedAwayClients
{
public:
    static constexpr int kLingerMs = 1000;
    // Past it a refused connection is closed at once without a word, as a flood of them holds nothing.
    static constexpr int kMaxTold = 32;
    static constexpr int kMaxReasonBytes = 1024;

    // Takes the socket over: it is told and closed, then deleted.
    void turnAway(QTcpSocket *socket, quint8 status, const QString &reason);
    void setLingerMs(int ms) { m_lingerMs = ms; }

private:
    [[nodiscard]] static QByteArray answer(quint8 status, const QString &reason);

    QList<QPointer<QTcpSocket>> m_told;
    int m_lingerMs = kLingerMs;
};
