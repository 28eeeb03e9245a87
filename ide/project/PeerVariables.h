#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class ProjectMag;

// A peer variable's base name: the text after the last "::", cut before the
// first "." and "[" (a member or an element names its variable).
QString remoteBaseName(const QString &text);

// The map service owner of a row's local address.
struct RemoteOwnerKey
{
    QString pluginId;    // "remote_var"
    QString instanceId;  // the peer PLC's name
    QString bindingKey;  // the base name in upper case
};
RemoteOwnerKey remoteOwnerKey(const QString &peer, const QString &base);

// One direction in which a value flows between two PLCs of the project.
struct PeerExchangeEntry
{
    QString owner;
    QString publisher;
    QString publisherAddress;
    int bitLength = 0;
    QString subscriber;
    QString subscriberAddress;
    int period = 10;
    int commTimeout = 500;
    int onTimeout = 0;
    QByteArray safeValue;
};

// The entries of every used remote variable of every PLC in project order;
// rows that cannot be exchanged add a warning when a list is given.
std::vector<PeerExchangeEntry> collectPeerExchangeEntries(const ProjectMag &project, QStringList *warnings);
