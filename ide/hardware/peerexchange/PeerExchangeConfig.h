#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QDomDocument;
class QDomElement;
class QDomNode;
class QXmlStreamWriter;

// One PLC's part in the data sharing between the PLCs of a project.
struct PeerExchangeStation
{
    QString plc;
    int stationId = 1;
    int dataPcp = 4;
    bool joinSync = false;
    int publishPeriodMs = 0; // 0: adaptive
    int syncBeats = 1;
    int syncTimeoutMs = 500;
    bool syncFallback = false;
};

// The topic number kept for one publish channel, so that numbers stay the
// same from one download to the next.
struct PeerExchangeTopic
{
    QString publisher;
    int periodMs = 10;
    QString address;
    int topicId = 0;
};

// The project's data sharing configuration, element "peer_exchange" of the
// project file. rootKey is the project's secret: 32 lower-case hexadecimal
// digits, never logged or shown.
struct PeerExchangeConfig
{
    bool enabled = false;
    int udpPort = 55100;
    int vlanId = 0;
    bool vlanTag = false;
    int ttl = 1;
    int seqResetMs = 1000;
    QString rootKey;
    bool syncEnabled = false;
    QString syncMasterPlc;
    int syncPeriodMs = 5;
    QList<PeerExchangeStation> stations;
    QList<PeerExchangeTopic> topics;
};

bool readPeerExchangeElement(const QDomElement &element, PeerExchangeConfig *config);
void writePeerExchangeElement(QXmlStreamWriter &writer, const PeerExchangeConfig &config);
void appendPeerExchangeElement(QDomDocument *document, QDomNode &parent, const PeerExchangeConfig &config);
// One station per PLC, in the project's order; the SYNC master names a station.
void syncPeerExchangeStations(PeerExchangeConfig *config, const QStringList &plcNames);
int defaultStationId(const QString &plcName);
bool topicLess(const PeerExchangeTopic &a, const PeerExchangeTopic &b);

// The project text without any "root_key" attribute: every project text
// that leaves the IDE for a tool or a service goes through here first.
QString withoutRootKey(const QString &projectText);
