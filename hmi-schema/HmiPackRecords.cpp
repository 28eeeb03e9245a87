/*
 * Reads connection and tag objects into records and takes device addresses such as "D100.3" apart
 * and together again. A tag's address passes through one of the two address functions: a text is
 * split to fill in the parts the file leaves out, and parts without a text are composed into one.
 * Older key names serve where the present ones give nothing, and several numbers are clamped on
 * the way in. The flags that tell whether a tag has limits are set on reading and decide what is
 * inserted on writing.
 */
#include "HmiPackRecords.h"

#include "HmiJsonRead.h"
#include "HmiSchema.h"

#include <QJsonArray>

#include <cmath>

namespace Hmi {

namespace {

bool has(const QJsonObject &object, const char *key)
{
    return object.contains(QLatin1String(key));
}

// The member's text, else the older key's.
QString textOr(const QJsonObject &object, const char *key, const char *older)
{
    const QString text = keyText(object, key);
    return text.isEmpty() ? keyText(object, older) : text;
}

bool numericType(const QString &type)
{
    // The match is exact and case-sensitive: "real" counts as no number, and readTagRecord then
    // clears the tag's limits, scaling and unit.
    return type == QLatin1String("INT") || type == QLatin1String("DINT") || type == QLatin1String("REAL");
}

// A limit is one where the file gives a number.
bool hasNumber(const QJsonObject &object, const char *key)
{
    // A text such as "5" or a null is no limit, whatever number keyDouble gives for the same key.
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isDouble() && std::isfinite(value.toDouble());
}

} // namespace

QString defaultLinkForDriver(const QString &driver)
{
    // Lower case comes first because the words compared below are all in lower case.
    const QString d = driver.trimmed().toLower();
    if (d.isEmpty() || d == QLatin1String("implicit") || d == QLatin1String("local"))
        return QStringLiteral("inproc");
    static const char *const serialWords[] = {"rtu", "ascii", "serial", "ppi", "hostlink",
                                              "cnet", "mewtocol", "spb", "program"};
    // A word counts anywhere in the name: "modbus-rtu" holds "rtu" and gives "rs485", "modbus-tcp"
    // holds none and gives "ethernet". A word added here must therefore not occur inside the name
    // of a network driver.
    for (const char *word : serialWords) {
        if (d.contains(QLatin1String(word)))
            return QStringLiteral("rs485");
    }
    return QStringLiteral("ethernet");
}

ConnectionRecord readConnectionRecord(const QJsonObject &object)
{
    const QJsonObject params = keyObject(object, "params");
    // Presence decides, not content: an empty "host" on the object itself still hides the one in
    // "params".
    const auto paramText = [&](const char *key) { return has(object, key) ? keyText(object, key) : keyText(params, key); };
    const auto paramInt = [&](const char *key, const char *older, int fallback) {
        if (has(object, key))
            return keyInt(object, key, fallback);
        // Within "params" the older name goes first: "unitId": 3 beside "station": 7 gives station
        // 3, unless the object itself has a "station". For the port both names are the same.
        return has(params, older) ? keyInt(params, older, fallback) : keyInt(params, key, fallback);
    };
    ConnectionRecord c;
    c.id = keyText(object, "id");
    c.description = keyText(object, "description");
    c.driver = keyText(object, "driver", QStringLiteral("implicit"));
    c.driverVersion = keyText(object, "driverVersion", QStringLiteral("1.0.0"));
    c.link = keyText(object, "link");
    // Needs the driver read above: an object with neither driver nor link gets "implicit" and from
    // it "inproc".
    if (c.link.isEmpty())
        c.link = defaultLinkForDriver(c.driver);
    c.interfaceName = keyText(object, "interfaceName");
    c.host = paramText("host");
    c.port = paramInt("port", "port", 502);
    c.serialPort = paramText("serialPort");
    c.baudRate = keyInt(object, "baudRate", 9600);
    // Values outside the serial frame go to the nearer bound: 9 data bits read as 8, and 0 stop
    // bits on the next line as 1.
    c.dataBits = qBound(5, keyInt(object, "dataBits", 8), 8);
    c.stopBits = qBound(1, keyInt(object, "stopBits", 1), 2);
    c.parity = keyText(object, "parity", QStringLiteral("none"));
    c.station = paramInt("station", "unitId", 1);
    c.timeoutMs = qMax(kConnectionMinTimeoutMs, keyInt(object, "timeoutMs", 1000));
    c.reconnectMs = qMax(kConnectionMinReconnectMs, keyInt(object, "reconnectMs", 3000));
    c.enabled = keyBool(object, "enabled", true);
    c.driverOptions = keyObject(object, "driverOptions");
    for (const QJsonValue &entry : keyArray(object, "maps")) {
        const QJsonObject m = entry.toObject();
        ConnectionMapEntry map{keyText(m, "tag"), keyText(m, "address"), keyText(m, "rw", QStringLiteral("rw"))};
        // An entry that is no object reads as an empty one and is dropped here too.
        if (!map.tag.isEmpty())
            c.maps.append(map);
    }
    return c;
}

// Each of the three outputs may be null, and none is written when the result is false.
bool splitDeviceAddress(const QString &address, int areaLength, const QString &joiner, QString *area,
                        QString *offset, int *bit)
{
    const QString text = address.trimmed();
    if (areaLength <= 0) {
        // "D100" stops at 1, which makes the area "D". "100" stops at 0 and "DB" at its end, so
        // both are refused.
        while (areaLength < text.size() && text.at(areaLength).isLetter())
            ++areaLength;
        if (areaLength == 0 || areaLength == text.size())
            return false;
    }
    QString rest = text.mid(areaLength);
    // The separator must go before the dot is searched: "D.100.3" leaves "100.3", whose dot marks
    // bit 3. With the first dot still there, the offset would come out empty.
    if (!joiner.isEmpty() && rest.startsWith(joiner, Qt::CaseSensitive))
        rest.remove(0, joiner.size());
    else if (rest.startsWith(QLatin1Char(':')) || rest.startsWith(QLatin1Char('.')))
        rest.remove(0, 1);
    int bitNumber = -1;
    const int dot = rest.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        bool ok = false;
        const int parsed = rest.mid(dot + 1).toInt(&ok, 10);
        // -1 stands for no bit. What follows the dot is cut from the offset even when it is no
        // decimal number.
        bitNumber = ok ? parsed : -1;
        rest.truncate(dot);
    }
    if (area)
        *area = text.left(areaLength);
    if (offset)
        *offset = rest;
    if (bit)
        *bit = bitNumber;
    return true;
}

TagDef readTagRecord(const QJsonObject &object)
{
    TagDef t;
    t.id = textOr(object, "id", "name").trimmed();
    t.type = keyText(object, "type", QStringLiteral("BOOL"));
    t.comment = keyText(object, "comment");
    if (t.comment.isEmpty())
        t.comment = keyText(object, "description");
    t.unit = keyText(object, "unit");
    t.rw = keyText(object, "rw", QStringLiteral("rw"));
    t.connectionId = textOr(object, "connectionId", "connection");
    t.addrType = keyText(object, "addrType").trimmed();
    t.addrOffset = keyText(object, "addrOffset").trimmed();
    t.addrBit = has(object, "addrBit") ? keyInt(object, "addrBit", -1) : -1;
    t.address = keyText(object, "address").trimmed();
    // Area, offset and bit follow the address text where it gives them, the address the parts where it is absent.
    if (!t.address.isEmpty()) {
        QString area, offset;
        int bit = -1;
        // Area and offset are taken as a pair, and only where the file names no area, so they
        // don't mix two sources. The bit is filled in on its own: "D100.3" gives bit 3 even when
        // area and offset came from their own members.
        if (splitDeviceAddress(t.address, 0, QString(), &area, &offset, &bit)) {
            if (t.addrType.isEmpty()) {
                t.addrType = area;
                t.addrOffset = offset;
            }
            if (t.addrBit < 0)
                t.addrBit = bit;
        }
    } else if (!t.addrType.isEmpty() || !t.addrOffset.isEmpty() || t.addrBit >= 0) {
        // Area "D", offset "100" and bit 3 give "D100.3"; a bit alone leaves the address empty.
        t.address = composeDeviceAddress(t.addrType, t.addrOffset, t.addrBit);
    }
    t.decimals = qBound(0, keyInt(object, "decimals", 0), 6);
    t.cycleMs = keyInt(object, "cycleMs", -1);
    // -1 marks a missing cycle. A "cycleMs" of 0 is not negative, so it does not fall back to
    // "pollMs" but is raised to 20 below.
    if (t.cycleMs < 0)
        t.cycleMs = keyInt(object, "pollMs", 200);
    t.cycleMs = qMax(kTagMinCycleMs, t.cycleMs);
    // The default hangs on the connection read above: 0 for a tag without one, 800 for a tag with
    // one.
    t.timeoutMs = keyInt(object, "timeoutMs", t.connectionId.isEmpty() ? 0 : 800);
    t.qualityVar = keyText(object, "qualityVar");
    // The conditional binds more loosely than ||, so either key being true gives 1, even where the
    // other is false.
    t.confirmWrite = keyBool(object, "confirmWrite", false) || keyBool(object, "confirm", false) ? 1 : 0;
    t.minLevel = keyInt(object, "minLevel", 0);
    t.scriptAccess = keyText(object, "scriptAccess", QStringLiteral("rw"));
    t.kind = keyText(object, "kind", QStringLiteral("plc"));
    if (t.kind.trimmed().isEmpty())
        t.kind = QStringLiteral("plc");
    t.scope = keyText(object, "scope", QStringLiteral("global"));
    if (t.scope.trimmed().isEmpty())
        t.scope = QStringLiteral("global");
    t.persist = keyBool(object, "persist", false);
    t.scanAlways = keyText(object, "scan").compare(QLatin1String("always"), Qt::CaseInsensitive) == 0;
    // Needs t.type read above. Without the key, t.init keeps the value TagDef starts with.
    if (has(object, "init"))
        t.init = tagInitFromJson(object.value(QLatin1String("init")), t.type);
    t.scaleEnabled = keyBool(object, "scaleEnabled", false);
    t.rawMin = keyDouble(object, "rawMin", 0);
    t.rawMax = keyDouble(object, "rawMax", 100);
    // t.min gets 0 and t.max 100 when the file has no limits, so the flags must be asked before
    // either number is used as one.
    t.hasMin = hasNumber(object, "min");
    t.min = keyDouble(object, "min", 0);
    t.hasMax = hasNumber(object, "max");
    t.max = keyDouble(object, "max", 100);
    // This must stay behind the reads above, since it overrides them: an INT with "decimals": 2
    // ends with 0, a REAL keeps its 2.
    if (numericType(t.type)) {
        if (t.type != QLatin1String("REAL"))
            t.decimals = 0;
    } else {
        // Limits, scaling, decimals and a unit mean nothing to a type that is no number.
        t.scaleEnabled = false;
        t.decimals = 0;
        t.unit.clear();
        t.hasMin = false;
        t.hasMax = false;
    }
    return t;
}

// Only inserts: a limit whose flag is off is not removed from an object that already holds one.
void writeTagLimits(QJsonObject *object, bool hasMin, double min, bool hasMax, double max)
{
    if (hasMin)
        object->insert(QLatin1String("min"), min);
    if (hasMax)
        object->insert(QLatin1String("max"), max);
}

QString composeDeviceAddress(const QString &area, const QString &offset, int bit, const QString &joiner)
{
    const QString a = area.trimmed();
    QString o = offset.trimmed();
    // A bit written in the offset gives way to the argument: "100.5" with bit 3 ends in ".3", and
    // with bit -1 has none.
    const int dot = o.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        o.truncate(dot);
    if (!joiner.isEmpty() && o.startsWith(joiner, Qt::CaseSensitive))
        o.remove(0, joiner.size());
    // An offset that already begins with the area is taken whole, in any letter case, so "D" and
    // "D100" give "D100" and not "DD100". The joiner is put in only between two parts that are
    // both there.
    QString base;
    if (a.isEmpty())
        base = o;
    else if (o.isEmpty())
        base = a;
    else if (o.startsWith(a, Qt::CaseInsensitive))
        base = o;
    else
        base = a + joiner + o;
    if (bit >= 0 && !base.isEmpty())
        base += QLatin1Char('.') + QString::number(bit);
    return base;
}

} // namespace Hmi
