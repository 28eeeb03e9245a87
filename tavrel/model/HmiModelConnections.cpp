// The PLC connections, their endpoints and their maps to the tags.

#include "HmiModel.h"
#include "HmiModelJson.h"

#include <QHash>

using namespace HmiModelJson;

// Converts PLC connections to and from JSON, finds connections that reach the same endpoint, and
// carries addresses between the maps of the connections and the fields of the tags. One function
// fills tags that have no address from the maps; the other goes the opposite way and replaces the
// maps with lists built from the tags. Both join the two sides by lowered ids, so letter case does
// not matter. They change only the list passed by pointer and do nothing when it is null.
HmiConnection HmiConnection::fromJson(const QJsonObject &object)
{
    HmiConnection c;
    static_cast<Hmi::ConnectionRecord &>(c) = Hmi::readConnectionRecord(object);
    return c;
}

QJsonObject HmiConnection::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("id"), id);
    if (!description.isEmpty())
        o.insert(QLatin1String("description"), description);
    o.insert(QLatin1String("driver"), driver.isEmpty() ? QStringLiteral("implicit") : driver);
    if (!driverVersion.isEmpty())
        o.insert(QLatin1String("driverVersion"), driverVersion);
    // An empty link is resolved from the driver and written out resolved, so after a save and a
    // load the link is explicit and no longer follows a change of driver.
    const QString writtenLink = link.isEmpty() ? Hmi::defaultLinkForDriver(driver) : link;
    o.insert(QLatin1String("link"), writtenLink);
    if (!interfaceName.isEmpty())
        o.insert(QLatin1String("interfaceName"), interfaceName);
    if (!host.isEmpty())
        o.insert(QLatin1String("host"), host);
    if (port > 0)
        o.insert(QLatin1String("port"), port);
    if (!serialPort.isEmpty())
        o.insert(QLatin1String("serialPort"), serialPort);
    // A serial link has its baud rate written in every case, with 9600 for a rate of zero or less.
    // On other links a rate appears only if it is positive and not 9600.
    const bool serial = writtenLink == QLatin1String("rs232") || writtenLink == QLatin1String("rs485");
    if (serial)
        o.insert(QLatin1String("baudRate"), baudRate > 0 ? baudRate : 9600);
    else if (baudRate > 0 && baudRate != 9600)
        o.insert(QLatin1String("baudRate"), baudRate);
    // From here on a field is left out when it holds its default. The values compared here must
    // agree with the defaults used on reading, or a saved connection would come back changed.
    if (dataBits != 8)
        o.insert(QLatin1String("dataBits"), dataBits);
    if (stopBits != 1)
        o.insert(QLatin1String("stopBits"), stopBits);
    if (!parity.isEmpty() && parity != QLatin1String("none"))
        o.insert(QLatin1String("parity"), parity);
    if (station != 1)
        o.insert(QLatin1String("station"), station);
    if (timeoutMs != 1000)
        o.insert(QLatin1String("timeoutMs"), timeoutMs);
    if (reconnectMs != 3000)
        o.insert(QLatin1String("reconnectMs"), reconnectMs);
    if (!enabled)
        o.insert(QLatin1String("enabled"), false);
    if (!driverOptions.isEmpty())
        o.insert(QLatin1String("driverOptions"), driverOptions);
    if (!maps.isEmpty()) {
        QJsonArray array;
        for (const HmiConnectionMap &m : maps) {
            QJsonObject entry;
            entry.insert(QLatin1String("tag"), m.tag);
            entry.insert(QLatin1String("address"), m.address);
            if (!m.rw.isEmpty() && m.rw != QLatin1String("rw"))
                entry.insert(QLatin1String("rw"), m.rw);
            array.append(entry);
        }
        o.insert(QLatin1String("maps"), array);
    }
    return o;
}

QVector<HmiConnection> hmiConnectionsFromJson(const QJsonValue &value)
{
    return readIdList<HmiConnection>(value, QLatin1String("connections"));
}

QJsonArray hmiConnectionsToJson(const QVector<HmiConnection> &connections)
{
    return writeList(connections);
}

int hmiIndexOfId(const QVector<HmiConnection> &connections, const QString &id)
{
    return indexOfIdIn(connections, id);
}

namespace {

QString effectiveLink(const HmiConnection &c)
{
    return c.link.isEmpty() ? Hmi::defaultLinkForDriver(c.driver) : c.link;
}

// The interface name stands in when no serial port is set, so a port named in either field is
// recognized as the same one.
QString serialPortName(const HmiConnection &c)
{
    return c.serialPort.isEmpty() ? c.interfaceName : c.serialPort;
}

} // namespace

// Link, driver and station must all agree before the host or port is looked at. Stations 1 and 2
// on one host are therefore separate endpoints.
bool hmiConnectionsShareEndpoint(const HmiConnection &a, const HmiConnection &b)
{
    const QString linkA = effectiveLink(a);
    if (!sameText(linkA, effectiveLink(b)) || !sameText(a.driver, b.driver) || a.station != b.station)
        return false;
    if (linkA == QLatin1String("ethernet"))
        return sameText(a.host, b.host) && a.port == b.port;
    if (linkA == QLatin1String("rs232") || linkA == QLatin1String("rs485")) {
        const QString portA = serialPortName(a);
        // Two serial connections without a port name do not count as a clash, since nothing says
        // that they use the same port.
        return !portA.isEmpty() && sameText(portA, serialPortName(b));
    }
    return false;
}

QString hmiFindDuplicateEndpointId(const QVector<HmiConnection> &connections, const HmiConnection &connection)
{
    for (const HmiConnection &other : connections) {
        // Entries with the id of the checked connection are skipped, so an edited connection can
        // be tested against a list that still holds its stored form.
        if (sameText(other.id, connection.id))
            continue;
        if (hmiConnectionsShareEndpoint(connection, other))
            return other.id;
    }
    return QString();
}

// Fills gaps only: a tag that already has an address or an area type is left alone, so a second
// call does not overwrite what the first one filled in.
void hmiApplyConnectionMapsToTags(const QVector<HmiConnection> &connections, QVector<HmiTag> *tags)
{
    if (!tags)
        return;
    QHash<QString, QString> addressByTag;
    QHash<QString, QString> firstConnectionByTag;
    for (const HmiConnection &c : connections) {
        for (const HmiConnectionMap &m : c.maps) {
            if (m.tag.isEmpty())
                continue;
            // Lowered here and again for the tag id below, so a map for Motor1 finds the tag
            // motor1.
            const QString key = m.tag.toLower();
            if (!firstConnectionByTag.contains(key))
                firstConnectionByTag.insert(key, c.id);
            if (!m.address.trimmed().isEmpty())
                addressByTag.insert(key, m.address);
        }
    }
    if (addressByTag.isEmpty())
        return;
    // No schema is known here, so the split runs without area prefixes and without a joiner, and
    // the area stays as the shared routine cuts it.
    const HmiAddressSchema noSchema;
    for (HmiTag &tag : *tags) {
        if (!tag.address.trimmed().isEmpty() || !tag.addrType.trimmed().isEmpty())
            continue;
        const QString key = tag.id.toLower();
        const auto it = addressByTag.constFind(key);
        if (it == addressByTag.constEnd())
            continue;
        tag.address = it.value().trimmed();
        QString area, offset;
        int bit = -1;
        // When the split fails, the tag keeps the full address text and its separate area, offset
        // and bit fields stay as they were.
        if (hmiSplitDeviceAddress(tag.address, noSchema, &area, &offset, &bit)) {
            tag.addrType = area;
            tag.addrOffset = offset;
            tag.addrBit = bit;
        }
        // A connection already chosen for the tag is kept.
        if (tag.connectionId.isEmpty())
            tag.connectionId = firstConnectionByTag.value(key);
    }
}

// Tags without an id or a connection, internal tags and tags without any address give no map. The
// others keep the order of the tag list within their connection.
void hmiRebuildConnectionMapsFromTags(const QVector<HmiTag> &tags, QVector<HmiConnection> *connections)
{
    if (!connections)
        return;
    QHash<QString, QVector<HmiConnectionMap>> groups;
    for (const HmiTag &tag : tags) {
        if (tag.id.isEmpty() || tag.connectionId.trimmed().isEmpty()
            || sameText(tag.kind, QStringLiteral("internal")))
            continue;
        // The address text has priority; the separate parts are composed only when it is blank.
        QString address = tag.address.trimmed();
        if (address.isEmpty())
            address = Hmi::composeDeviceAddress(tag.addrType, tag.addrOffset, tag.addrBit, QString());
        if (address.isEmpty())
            continue;
        groups[tag.connectionId.toLower()].append(
            HmiConnectionMap{tag.id, address, tag.rw.isEmpty() ? QStringLiteral("rw") : tag.rw});
    }
    // The maps are replaced, not merged. A connection that no tag names gets an empty list, which
    // clears its old maps, and a group whose connection does not exist is dropped.
    for (HmiConnection &c : *connections)
        c.maps = groups.value(c.id.toLower());
}
