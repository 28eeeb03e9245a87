#include "ModuleBroadcast.h"

#include "ModuleLink.h"

#include <QNetworkInterface>
#include <QUdpSocket>

ModuleBroadcast::ModuleBroadcast()
{
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        if (interface.type() != QNetworkInterface::Ethernet)
            continue;
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            const QHostAddress address = entry.ip();
            if (entry.broadcast().isNull() || address == QHostAddress::LocalHost
                || address.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            auto *socket = new QUdpSocket;
            // A socket that cannot bind still sends; it only hears nothing.
            socket->bind(address, moduleLinkPorts().factoryLocal);
            openSockets.append(socket);
            names.append(QStringLiteral("%1 (%2)").arg(interface.humanReadableName(), address.toString()));
        }
    }
}

ModuleBroadcast::~ModuleBroadcast()
{
    for (QUdpSocket *socket : qAsConst(openSockets))
        socket->close();
    qDeleteAll(openSockets);
}

void ModuleBroadcast::send(const QString &command)
{
    const QByteArray datagram = command.toLatin1();
    for (QUdpSocket *socket : qAsConst(openSockets)) {
        socket->writeDatagram(datagram, QHostAddress::Broadcast, moduleLinkPorts().factoryModule);
        socket->waitForBytesWritten(100);
    }
}
