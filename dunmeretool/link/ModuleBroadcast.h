#pragma once

#include <QList>
#include <QStringList>

class QUdpSocket;

// One socket per Ethernet IPv4 address of the machine, bound to the factory
// port: a command sent from each reaches every module of the connected segments.
class ModuleBroadcast
{
public:
    ModuleBroadcast();
    ~ModuleBroadcast();
    ModuleBroadcast(const ModuleBroadcast &) = delete;
    ModuleBroadcast &operator=(const ModuleBroadcast &) = delete;

    void send(const QString &command);

    const QList<QUdpSocket *> &sockets() const { return openSockets; }
    // "name (address)" of each interface a command leaves on.
    const QStringList &interfaces() const { return names; }

private:
    QList<QUdpSocket *> openSockets;
    QStringList names;
};
