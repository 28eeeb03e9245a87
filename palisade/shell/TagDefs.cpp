#include "TagDefs.h"

#include "PackJson.h"
#include "RuntimeLog.h"

#include <hmi-schema/HmiJsonRead.h>
#include <hmi-schema/HmiSchema.h>
#include <hmi-schema/HmiTagTypes.h>

#include <cfloat>
#include <cmath>

namespace Hmi {

namespace {

bool has(const QJsonObject &o, const char *key)
{
    return o.contains(QLatin1String(key));
}

QJsonObject readObject(const QString &path, bool &ok)
{
    QJsonValue document;
    ok = readJsonFile(path, document) && document.isObject();
    return document.toObject();
}

// Halves towards positive infinity: 2.5 gives 3, -2.5 gives -2.
double nearest(double x)
{
    return std::floor(x + 0.5);
}

void normaliseAddress(TagDef &t)
{
    if (!t.address.isEmpty() && !t.addrType.isEmpty()) {
        const int dot = t.address.lastIndexOf(QLatin1Char('.'));
        if (t.addrBit < 0 && dot > 0) {
            bool ok = false;
            const int bit = t.address.mid(dot + 1).toInt(&ok, 10);
            if (ok)
                t.addrBit = bit;
        }
    } else if (!t.address.isEmpty()) {
        int letters = 0;
        while (letters < t.address.size() && t.address.at(letters).isLetter())
            ++letters;
        if (letters > 0 && letters < t.address.size()) {
            t.addrType = t.address.left(letters);
            QString rest = t.address.mid(letters);
            const int dot = rest.indexOf(QLatin1Char('.'));
            if (dot >= 0) {
                bool ok = false;
                const int bit = rest.mid(dot + 1).toInt(&ok, 10);
                if (ok && t.addrBit < 0)
                    t.addrBit = bit;
                rest = rest.left(dot);
            }
            t.addrOffset = rest;
        }
    } else if (!t.addrType.isEmpty() || !t.addrOffset.isEmpty() || t.addrBit >= 0) {
        t.address = t.addrType + t.addrOffset;
        if (t.addrBit >= 0)
            t.address += QLatin1Char('.') + QString::number(t.addrBit);
    }
}

TagDef readTag(const QJsonObject &o)
{
    TagDef t;
    t.id = keyText(o, "id");
    t.type = keyText(o, "type", QStringLiteral("BOOL"));
    t.comment = keyText(o, "comment");
    t.unit = keyText(o, "unit");
    t.rw = keyText(o, "rw", QStringLiteral("rw"));
    t.connectionId = keyText(o, "connectionId");
    if (t.connectionId.isEmpty())
        t.connectionId = keyText(o, "connection");
    t.addrType = keyText(o, "addrType").trimmed();
    t.addrOffset = keyText(o, "addrOffset").trimmed();
    t.addrBit = has(o, "addrBit") ? keyInt(o, "addrBit", -1) : -1;
    t.address = keyText(o, "address").trimmed();
    normaliseAddress(t);
    t.decimals = qBound(0, keyInt(o, "decimals", 0), 6);
    t.cycleMs = keyInt(o, "cycleMs", -1);
    if (t.cycleMs < 0)
        t.cycleMs = keyInt(o, "pollMs", 200);
    t.cycleMs = qMax(20, t.cycleMs);
    if (has(o, "timeoutMs"))
        t.timeoutMs = keyInt(o, "timeoutMs", 800);
    else
        t.timeoutMs = t.connectionId.isEmpty() ? 0 : 800;
    t.qualityVar = keyText(o, "qualityVar");
    t.confirmWrite = (jsonBool(o.value(QLatin1String("confirmWrite")), false)
                      || jsonBool(o.value(QLatin1String("confirm")), false)) ? 1 : 0;
    t.minLevel = keyInt(o, "minLevel", 0);
    t.scriptAccess = keyText(o, "scriptAccess", QStringLiteral("rw"));
    if (isScriptDenied(t.type, t.scriptAccess))
        t.scriptAccess = QStringLiteral("deny");
    t.kind = keyText(o, "kind", QStringLiteral("plc"));
    if (t.kind.trimmed().isEmpty())
        t.kind = QStringLiteral("plc");
    t.scope = keyText(o, "scope", QStringLiteral("global"));
    if (t.scope.trimmed().isEmpty())
        t.scope = QStringLiteral("global");
    t.persist = jsonBool(o.value(QLatin1String("persist")), false);
    t.scanAlways = keyText(o, "scan").compare(QLatin1String("always"), Qt::CaseInsensitive) == 0;
    t.init = readTagInit(o, t.type);
    t.scaleEnabled = jsonBool(o.value(QLatin1String("scaleEnabled")), false);
    t.rawMin = jsonDouble(o.value(QLatin1String("rawMin")), 0);
    t.rawMax = jsonDouble(o.value(QLatin1String("rawMax")), 100);
    if (has(o, "min")) {
        t.hasMin = true;
        t.min = jsonDouble(o.value(QLatin1String("min")), 0);
    }
    if (has(o, "max")) {
        t.hasMax = true;
        t.max = jsonDouble(o.value(QLatin1String("max")), 0);
    }
    // A numeric tag without min or max is bounded by its type alone (coerceTagWrite).
    if (isNumericTagType(t.type)) {
        if (t.type == QLatin1String("INT") || t.type == QLatin1String("DINT"))
            t.decimals = 0;
    } else {
        t.scaleEnabled = false;
        t.decimals = 0;
        t.unit.clear();
        t.hasMin = false;
        t.hasMax = false;
    }
    return t;
}

QString derivedLink(const QString &driver)
{
    const QString d = driver.toLower();
    if (d == QLatin1String("implicit") || d == QLatin1String("local"))
        return QStringLiteral("inproc");
    for (const char *serial : {"rtu", "serial", "ascii", "hostlink"}) {
        if (d.contains(QLatin1String(serial)))
            return QStringLiteral("rs485");
    }
    return QStringLiteral("ethernet");
}

ConnectionDef readConnection(const QJsonObject &o)
{
    ConnectionDef c;
    c.id = keyText(o, "id");
    c.driver = keyText(o, "driver", QStringLiteral("implicit"));
    c.driverVersion = keyText(o, "driverVersion", QStringLiteral("1.0.0"));
    c.link = keyText(o, "link");
    if (c.link.isEmpty())
        c.link = derivedLink(c.driver);
    c.interfaceName = keyText(o, "interfaceName");
    const QJsonObject params = o.value(QLatin1String("params")).toObject();
    c.host = keyText(o, "host");
    if (c.host.isEmpty())
        c.host = keyText(params, "host");
    c.port = keyInt(o, "port", -1);
    if (c.port < 0)
        c.port = keyInt(params, "port", 502);
    c.serialPort = keyText(o, "serialPort");
    if (c.serialPort.isEmpty())
        c.serialPort = keyText(params, "serialPort");
    c.baudRate = keyInt(o, "baudRate", 9600);
    c.dataBits = keyInt(o, "dataBits", 8);
    c.stopBits = keyInt(o, "stopBits", 1);
    c.parity = keyText(o, "parity", QStringLiteral("none"));
    c.station = keyInt(o, "station", -1);
    if (c.station < 0)
        c.station = keyInt(params, "unitId", 1);
    if (c.station < 0)
        c.station = keyInt(params, "station", 1);
    c.timeoutMs = keyInt(o, "timeoutMs", 1000);
    c.reconnectMs = keyInt(o, "reconnectMs", 3000);
    c.enabled = jsonBool(o.value(QLatin1String("enabled")), true);
    c.driverOptions = o.value(QLatin1String("driverOptions")).toObject();
    c.quality = c.driver == QLatin1String("implicit") ? QStringLiteral("good") : QStringLiteral("uncertain");
    const QJsonArray maps = o.value(QLatin1String("maps")).toArray();
    for (const QJsonValue &value : maps) {
        const QJsonObject m = value.toObject();
        ConnectionMapEntry entry{keyText(m, "tag"), keyText(m, "address"), keyText(m, "rw", QStringLiteral("rw"))};
        if (!entry.tag.isEmpty())
            c.maps.append(entry);
    }
    return c;
}

struct NumberRange
{
    double low;
    double high;
    bool whole;
};

// The values a numeric type holds; false for a type that is not numeric.
bool typeRange(const QString &type, NumberRange *range)
{
    constexpr double kInt64 = 9223372036854775808.0;
    switch (tagTypeGroup(type)) {
    case TagTypeGroup::Int16: *range = {-32768, 32767, true}; return true;
    case TagTypeGroup::UInt16: *range = {0, 65535, true}; return true;
    case TagTypeGroup::Int32: *range = {-2147483648.0, 2147483647.0, true}; return true;
    case TagTypeGroup::UInt32: *range = {0, 4294967295.0, true}; return true;
    case TagTypeGroup::Float32: *range = {-double(FLT_MAX), double(FLT_MAX), false}; return true;
    case TagTypeGroup::Float64: *range = {-DBL_MAX, DBL_MAX, false}; return true;
    // The last doubles below 2^63 and 2^64: the largest 64-bit values a double can carry.
    case TagTypeGroup::Int64: *range = {-kInt64, std::nextafter(kInt64, 0.0), true}; return true;
    case TagTypeGroup::UInt64: *range = {0, std::nextafter(2 * kInt64, 0.0), true}; return true;
    default: return false;
    }
}

// The number a value stands for: a text only when all of it is one.
bool numberOf(const QVariant &value, double *x)
{
    bool ok = false;
    switch (value.userType()) {
    case QMetaType::Bool:
        *x = value.toBool() ? 1 : 0;
        return true;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        *x = value.toString().trimmed().toDouble(&ok);
        break;
    default:
        *x = value.toDouble(&ok);
        break;
    }
    return ok && !std::isnan(*x);
}

bool boolWord(const QString &text, bool *on)
{
    const QString s = text.trimmed().toLower();
    *on = s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("on");
    return *on || s == QLatin1String("0") || s == QLatin1String("false") || s == QLatin1String("off");
}

QString refused(const char *status, const QString &reason, QString *error)
{
    if (error)
        *error = reason;
    return QLatin1String(status);
}

// The exact check of a write from outside: the value is stored as it came, or refused.
QString exactTagWrite(const TagDef &t, const QVariant &value, QVariant *out, QString *error)
{
    NumberRange range{};
    if (typeRange(t.type, &range)) {
        double x = 0;
        // A boolean is no number: true into a counter is a client's mistake, not 1.
        if (value.userType() == QMetaType::Bool || !numberOf(value, &x))
            return refused("type", QStringLiteral("not a number"), error);
        if (range.whole && std::floor(x) != x && std::isfinite(x))
            return refused("type", QStringLiteral("not a whole number"), error);
        if (x < range.low || x > range.high)
            return refused("range", outOfRangeReason(range.low, range.high), error);
        const double low = t.hasMin ? qMax(t.min, range.low) : range.low;
        const double high = t.hasMax ? qMin(t.max, range.high) : range.high;
        if (x < low || x > high)
            return refused("range", outOfRangeReason(low, high), error);
        // The runtime keeps INT, DINT and REAL values as doubles; other types as they came.
        const bool asNumber = isNumericTagType(t.type) || value.userType() == QMetaType::QString
                              || value.userType() == QMetaType::QByteArray;
        if (out)
            *out = asNumber ? QVariant(x) : value;
        return QString();
    }
    if (tagTypeGroup(t.type) == TagTypeGroup::Bool) {
        // true or false, or the numbers 0 and 1 (as numbers or texts); 0.5, 2 or "on" are refused,
        // never guessed.
        bool on = false;
        if (value.userType() == QMetaType::Bool) {
            on = value.toBool();
        } else if (value.userType() == QMetaType::QString || value.userType() == QMetaType::QByteArray) {
            const QString word = value.toString().trimmed().toLower();
            on = word == QLatin1String("true") || word == QLatin1String("1");
            if (!on && word != QLatin1String("false") && word != QLatin1String("0"))
                return refused("type", QStringLiteral("not a boolean"), error);
        } else {
            double x = 0;
            if (!numberOf(value, &x) || (x != 0 && x != 1))
                return refused("type", QStringLiteral("not a boolean"), error);
            on = x == 1;
        }
        if (out)
            *out = on;
        return QString();
    }
    if (out)
        *out = t.type == QLatin1String("STRING") ? QVariant(value.toString()) : value;
    return QString();
}

} // namespace

QString outOfRangeReason(double low, double high)
{
    return QStringLiteral("out of range (%1 to %2)").arg(QString::number(low, 'g', 10), QString::number(high, 'g', 10));
}

bool isNumericTagType(const QString &type)
{
    return type == QLatin1String("INT") || type == QLatin1String("DINT") || type == QLatin1String("REAL");
}

bool is64BitTagType(const QString &type)
{
    return tagTypeIsWideNumeric(type);
}

bool isScriptDenied(const QString &type, const QString &scriptAccess)
{
    return tagTypeIsScriptDenied(type, scriptAccess);
}

QVariant readTagInit(const QJsonObject &tag, const QString &type)
{
    if (!tag.contains(QLatin1String("init")))
        return QVariant();
    return tagInitFromJson(tag.value(QLatin1String("init")), type);
}

bool loadTagsJson(TagTable &tags, const QString &path)
{
    tags.clear();
    bool ok = false;
    const QJsonObject file = readObject(path, ok);
    if (!ok)
        return false;
    const QJsonArray entries = file.value(QLatin1String("tags")).toArray();
    for (const QJsonValue &value : entries) {
        const TagDef t = readTag(value.toObject());
        if (!t.id.isEmpty())
            tags.insert(t.id, t);
    }
    logInfo(QStringLiteral("tags.json count=%1").arg(tags.size()));
    return true;
}

const TagDef &tagDefOf(const TagTable &tags, const QString &id)
{
    static const TagDef unknown;
    const auto it = tags.constFind(id);
    return it == tags.constEnd() ? unknown : *it;
}

void putTagDef(TagTable &tags, const TagDef &def)
{
    if (!isValidId(def.id))
        return;
    TagDef t = def;
    if (isScriptDenied(t.type, t.scriptAccess))
        t.scriptAccess = QStringLiteral("deny");
    tags.insert(t.id, t);
}

QString coerceTagWrite(const TagTable &tags, const QString &id, const QVariant &value, QVariant *out, QString *error,
                       TagWriteCheck check)
{
    const auto it = tags.constFind(id);
    if (it == tags.constEnd() || it->id.isEmpty()) {
        if (out)
            *out = value;
        return QString();
    }
    const TagDef &t = *it;
    if (t.rw == QLatin1String("r")) {
        if (error)
            *error = QStringLiteral("tag is read-only");
        return QStringLiteral("readonly");
    }
    if (check == TagWriteCheck::Exact)
        return exactTagWrite(t, value, out, error);
    QVariant result = value;
    if (t.type == QLatin1String("BOOL")) {
        if (value.type() == QVariant::Bool) {
            result = value.toBool();
        } else if (value.type() == QVariant::String) {
            bool on = false;
            boolWord(value.toString(), &on);
            result = on;
        } else {
            result = value.toDouble() != 0;
        }
    } else if (t.type == QLatin1String("STRING")) {
        result = value.toString();
    } else if (isNumericTagType(t.type)) {
        double x = value.toDouble();
        if (std::isnan(x))
            x = 0;
        if (t.hasMin)
            x = qMax(x, t.min);
        if (t.hasMax)
            x = qMin(x, t.max);
        // Beyond its type a value would wrap on the way to the PLC.
        NumberRange range{};
        if (typeRange(t.type, &range))
            x = qBound(range.low, x, range.high);
        if (t.type == QLatin1String("REAL")) {
            const double scale = std::pow(10.0, t.decimals);
            x = nearest(x * scale) / scale;
        } else {
            x = nearest(x);
        }
        result = x;
    }
    if (out)
        *out = result;
    return QString();
}

bool loadConnectionsJson(ConnectionTable &connections, const QString &path)
{
    connections.clear();
    bool ok = false;
    const QJsonObject file = readObject(path, ok);
    if (!ok)
        return false;
    const QJsonArray entries = file.value(QLatin1String("connections")).toArray();
    for (const QJsonValue &value : entries) {
        const ConnectionDef c = readConnection(value.toObject());
        if (!c.id.isEmpty())
            connections.insert(c.id, c);
    }
    logInfo(QStringLiteral("connections.json count=%1").arg(connections.size()));
    return true;
}

ConnectionDef connectionOf(const ConnectionTable &connections, const QString &id)
{
    return connections.value(id);
}

bool isConnectionEnabled(const ConnectionTable &connections, const QString &id)
{
    const auto it = connections.constFind(id);
    return it == connections.constEnd() || it->enabled;
}

void setConnectionQuality(ConnectionTable &connections, const QString &id, const QString &quality)
{
    const auto it = connections.find(id);
    if (it != connections.end())
        it->quality = quality;
}

void setConnectionError(ConnectionTable &connections, const QString &id, const QString &text)
{
    const auto it = connections.find(id);
    if (it != connections.end())
        it->error = text;
}

QStringList connectionTagIds(const ConnectionTable &connections, const QString &id)
{
    QStringList out;
    const auto it = connections.constFind(id);
    if (it == connections.constEnd())
        return out;
    for (const ConnectionMapEntry &m : it->maps)
        out.append(m.tag);
    return out;
}

QJsonArray connectionsJson(const ConnectionTable &connections)
{
    QJsonArray out;
    for (auto it = connections.cbegin(); it != connections.cend(); ++it) {
        out.append(QJsonObject{{QStringLiteral("id"), it->id},
                               {QStringLiteral("driver"), it->driver},
                               {QStringLiteral("quality"), it->quality},
                               {QStringLiteral("host"), it->host},
                               {QStringLiteral("port"), it->port},
                               {QStringLiteral("station"), it->station},
                               {QStringLiteral("enabled"), it->enabled},
                               {QStringLiteral("error"), it->error}});
    }
    return out;
}

} // namespace Hmi
