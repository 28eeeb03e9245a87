/*
 * Reads, writes and adjusts the data sharing settings that a project keeps in its peer_exchange
 * element. Reading replaces values outside their range by defaults and drops stations and topics
 * that lack what identifies them; writing puts the topics in the same order as reading does.
 * appendPeerExchangeElement reuses the stream writer for DOM documents, so both ways of saving
 * give the same element. syncPeerExchangeStations fits the stations to the project's present PLCs,
 * and withoutRootKey strips the key attribute from project text.
 */
#include "PeerExchangeConfig.h"

#include <QDomDocument>
#include <QDomElement>
#include <QRegularExpression>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

bool readBool(const QDomElement &e, const char *name)
{
    // Only the exact text "1" is true; a missing attribute, "true" or " 1" all read as false.
    return e.attribute(QLatin1String(name), QStringLiteral("0")) == QLatin1String("1");
}

// Missing gives the default, a text that is no number counts as 0, a value
// outside the range gives the default.
int readInt(const QDomElement &e, const char *name, int fallback, int low, int high)
{
    const QString key = QLatin1String(name);
    // With ttl="abc" the 0 lies below the minimum 1 and the default 1 is used; with data_pcp="abc"
    // the 0 is within 0 to 6 and stays.
    const int value = e.hasAttribute(key) ? e.attribute(key).trimmed().toInt() : fallback;
    return value >= low && value <= high ? value : fallback;
}

int inRange(int value, int low, int high, int fallback)
{
    return value >= low && value <= high ? value : fallback;
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

PeerExchangeStation defaultStation(const QString &plc)
{
    PeerExchangeStation station;
    station.plc = plc;
    station.stationId = defaultStationId(plc);
    return station;
}

} // namespace

// Derives the id from the number after the last separator, shifted by one to fit 1 to 16: "PLC_0"
// gives 1 and "PLC_15" gives 16. "PLC_16", "PLC_" and "PLC" all give 1.
int defaultStationId(const QString &plcName)
{
    int separator = plcName.lastIndexOf(QLatin1Char('_'));
    // A hyphen counts only in a name without any underscore: "Line-3" gives 4, while "A-3_x" is
    // judged by "x" and gives 1.
    if (separator < 0)
        separator = plcName.lastIndexOf(QLatin1Char('-'));
    if (separator < 0 || separator == plcName.size() - 1)
        return 1;
    bool ok = false;
    const int n = plcName.mid(separator + 1).toInt(&ok, 10);
    return ok && n >= 0 && n <= 15 ? n + 1 : 1;
}

// Orders by publisher, then period, then address, then id. Addresses compare as text, so "D10"
// comes before "D2".
bool topicLess(const PeerExchangeTopic &a, const PeerExchangeTopic &b)
{
    if (a.publisher != b.publisher)
        return a.publisher < b.publisher;
    if (a.periodMs != b.periodMs)
        return a.periodMs < b.periodMs;
    if (a.address != b.address)
        return a.address < b.address;
    return a.topicId < b.topicId;
}

bool readPeerExchangeElement(const QDomElement &element, PeerExchangeConfig *config)
{
    if (!config || element.isNull() || element.tagName() != QLatin1String("peer_exchange"))
        return false;
    // Everything is gathered in a local value and copied out at the end. A rejected element thus
    // leaves the caller's configuration untouched, and an accepted one replaces it whole, old
    // stations and topics included.
    PeerExchangeConfig c;
    c.enabled = readBool(element, "enable");
    c.udpPort = readInt(element, "udp_port", 55100, 1, 65535);
    c.vlanId = readInt(element, "vlan", 0, 0, 4094);
    c.vlanTag = readBool(element, "vlan_tag");
    c.ttl = readInt(element, "ttl", 1, 1, 16);
    c.seqResetMs = readInt(element, "seq_reset", 1000, 1, 60000);
    c.rootKey = element.attribute(QStringLiteral("root_key")).trimmed().toLower();
    c.syncEnabled = readBool(element, "sync_enable");
    c.syncMasterPlc = element.attribute(QStringLiteral("sync_master_plc"));
    c.syncPeriodMs = readInt(element, "sync_period", 5, 1, 1000);
    for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() == QLatin1String("station")) {
            PeerExchangeStation s;
            s.plc = e.attribute(QStringLiteral("plc"));
            // The name has to be read before the id, because the default comes from it: "PLC_2"
            // with no id, or with id 20, becomes station 3.
            const int fallback = defaultStationId(s.plc);
            s.stationId = readInt(e, "id", fallback, 1, 16);
            s.dataPcp = readInt(e, "data_pcp", 4, 0, 6);
            s.joinSync = readBool(e, "join_sync");
            s.publishPeriodMs = readInt(e, "publish_period", 0, 0, 1000);
            s.syncBeats = readInt(e, "sync_beats", 1, 1, 1000);
            s.syncTimeoutMs = readInt(e, "sync_timeout", 500, 1, 60000);
            s.syncFallback = readBool(e, "sync_fallback");
            if (!s.plc.isEmpty())
                c.stations.append(s);
        } else if (e.tagName() == QLatin1String("topic")) {
            PeerExchangeTopic t;
            t.publisher = e.attribute(QStringLiteral("pub"));
            t.periodMs = readInt(e, "per", 10, 1, 1000);
            t.address = e.attribute(QStringLiteral("a")).trimmed().toUpper();
            // A topic id has no default to fall back on. A missing or unreadable one becomes 0,
            // and the range check below then drops the topic, whereas a station with a bad id is
            // kept.
            t.topicId = e.attribute(QStringLiteral("id")).trimmed().toInt();
            if (!t.publisher.isEmpty() && t.topicId >= 1 && t.topicId <= 254 && !t.address.isEmpty())
                c.topics.append(t);
        }
    }
    std::stable_sort(c.topics.begin(), c.topics.end(), topicLess);
    *config = c;
    return true;
}

// Writes one complete element at the writer's current position; starting and ending the document
// is left to the caller.
void writePeerExchangeElement(QXmlStreamWriter &writer, const PeerExchangeConfig &c)
{
    writer.writeStartElement(QStringLiteral("peer_exchange"));
    writer.writeAttribute(QStringLiteral("enable"), flag(c.enabled));
    writer.writeAttribute(QStringLiteral("udp_port"), QString::number(c.udpPort));
    writer.writeAttribute(QStringLiteral("vlan"), QString::number(c.vlanId));
    writer.writeAttribute(QStringLiteral("vlan_tag"), flag(c.vlanTag));
    writer.writeAttribute(QStringLiteral("ttl"), QString::number(c.ttl));
    writer.writeAttribute(QStringLiteral("seq_reset"), QString::number(c.seqResetMs));
    // An empty key is left out altogether; reading the element back then gives an empty key again.
    if (!c.rootKey.isEmpty())
        writer.writeAttribute(QStringLiteral("root_key"), c.rootKey);
    writer.writeAttribute(QStringLiteral("sync_enable"), flag(c.syncEnabled));
    writer.writeAttribute(QStringLiteral("sync_master_plc"), c.syncMasterPlc);
    writer.writeAttribute(QStringLiteral("sync_period"), QString::number(c.syncPeriodMs));
    for (const PeerExchangeStation &s : c.stations) {
        writer.writeEmptyElement(QStringLiteral("station"));
        writer.writeAttribute(QStringLiteral("plc"), s.plc);
        writer.writeAttribute(QStringLiteral("id"), QString::number(s.stationId));
        writer.writeAttribute(QStringLiteral("data_pcp"), QString::number(s.dataPcp));
        writer.writeAttribute(QStringLiteral("join_sync"), flag(s.joinSync));
        writer.writeAttribute(QStringLiteral("publish_period"), QString::number(s.publishPeriodMs));
        writer.writeAttribute(QStringLiteral("sync_beats"), QString::number(s.syncBeats));
        writer.writeAttribute(QStringLiteral("sync_timeout"), QString::number(s.syncTimeoutMs));
        writer.writeAttribute(QStringLiteral("sync_fallback"), flag(s.syncFallback));
    }
    // The configuration is const, so a copy is sorted.
    QList<PeerExchangeTopic> topics = c.topics;
    std::stable_sort(topics.begin(), topics.end(), topicLess);
    for (const PeerExchangeTopic &t : topics) {
        // Entries without a publisher or with an id outside 1 to 254 are not stored. This covers a
        // topic whose id still has the struct's initial 0.
        if (t.publisher.isEmpty() || t.topicId < 1 || t.topicId > 254)
            continue;
        writer.writeEmptyElement(QStringLiteral("topic"));
        writer.writeAttribute(QStringLiteral("pub"), t.publisher);
        writer.writeAttribute(QStringLiteral("per"), QString::number(t.periodMs));
        writer.writeAttribute(QStringLiteral("a"), t.address);
        writer.writeAttribute(QStringLiteral("id"), QString::number(t.topicId));
    }
    writer.writeEndElement();
}

void appendPeerExchangeElement(QDomDocument *document, QDomNode &parent, const PeerExchangeConfig &config)
{
    if (!document)
        return;
    QString text;
    // The element is first written as text and parsed again, which saves a second list of
    // attributes that would have to be kept in step with the writer.
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(false);
    writePeerExchangeElement(writer, config);
    QDomDocument temporary;
    // If the text does not parse, the parent stays as it was and the caller is not told.
    if (!temporary.setContent(text) || temporary.documentElement().isNull())
        return;
    // A DOM node belongs to the document that made it, so it has to be imported before it is
    // appended; true brings the station and topic children along.
    parent.appendChild(document->importNode(temporary.documentElement(), true));
}

// Rebuilds the list from the given names. Stations whose PLC is gone disappear, and a renamed PLC
// counts as a new one with default settings, because the match is by exact name. Topics are left
// alone.
void syncPeerExchangeStations(PeerExchangeConfig *config, const QStringList &plcNames)
{
    if (!config)
        return;
    QList<PeerExchangeStation> stations;
    for (const QString &name : plcNames) {
        PeerExchangeStation station = defaultStation(name);
        const auto old = std::find_if(config->stations.cbegin(), config->stations.cend(),
                                      [&name](const PeerExchangeStation &s) { return s.plc == name; });
        if (old != config->stations.cend()) {
            // Old values are checked again, as they may have been set without passing through the
            // reader. An id outside 1 to 16 falls back to the one derived from the name.
            station.stationId = inRange(old->stationId, 1, 16, station.stationId);
            station.dataPcp = inRange(old->dataPcp, 0, 6, 4);
            station.publishPeriodMs = inRange(old->publishPeriodMs, 0, 1000, 0);
            station.syncBeats = inRange(old->syncBeats, 1, 1000, 1);
            station.syncTimeoutMs = inRange(old->syncTimeoutMs, 1, 60000, 500);
            station.joinSync = old->joinSync;
            station.syncFallback = old->syncFallback;
        }
        stations.append(station);
    }
    config->stations = stations;
    const bool masterPresent = std::any_of(stations.cbegin(), stations.cend(), [config](const PeerExchangeStation &s) {
        return s.plc == config->syncMasterPlc;
    });
    // Clearing comes before choosing, so a master that has vanished is replaced in the same call:
    // with master "PLC_1" and the names "PLC_0" and "PLC_2", "PLC_0" takes over. Without any
    // station the master stays empty.
    if (!config->syncMasterPlc.isEmpty() && !masterPresent)
        config->syncMasterPlc.clear();
    if (config->syncMasterPlc.isEmpty() && !stations.isEmpty())
        config->syncMasterPlc = stations.first().plc;
    // The switch follows the stations and overrides whatever was read from the file: it is on as
    // soon as one station joins, and off for an empty list.
    config->syncEnabled = std::any_of(stations.cbegin(), stations.cend(),
                                      [](const PeerExchangeStation &s) { return s.joinSync; });
}

QString withoutRootKey(const QString &projectText)
{
    // The pattern takes the white space before the attribute along and accepts both kinds of
    // quotes, so ttl="1" root_key="ab" sync_enable="0" becomes ttl="1" sync_enable="0". It matches
    // anywhere in the text, not just inside peer_exchange, and remove() deletes every match.
    static const QRegularExpression attribute(QStringLiteral("\\s+root_key\\s*=\\s*(\"[^\"]*\"|'[^']*')"));
    QString text = projectText;
    return text.remove(attribute);
}
