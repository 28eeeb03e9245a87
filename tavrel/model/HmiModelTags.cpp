// The tag records, their scaling and quality.

#include "HmiModel.h"
#include "HmiModelJson.h"

#include <hmi-schema/script/ScriptAnalyzer.h>
#include <hmi-schema/script/ScriptRecords.h>

#include <cmath>

using namespace HmiModelJson;

namespace {

QJsonValue tagInitToJson(const QVariant &init)
{
    switch (init.type()) {
    case QVariant::Bool:
        return init.toBool();
    case QVariant::String:
        return init.toString();
    default: {
        const double d = init.toDouble();
        return std::isfinite(d) ? QJsonValue(d) : QJsonValue();
    }
    }
}

} // namespace

HmiTag HmiTag::fromJson(const QJsonObject &object)
{
    HmiTag t;
    t.id = keyText(object, "id").trimmed();
    if (t.id.isEmpty())
        t.id = keyText(object, "name").trimmed();
    t.type = keyText(object, "type", QStringLiteral("BOOL"));
    t.comment = keyText(object, "comment");
    if (t.comment.isEmpty())
        t.comment = keyText(object, "description");
    t.min = keyDouble(object, "min", 0);
    t.max = keyDouble(object, "max", 100);
    t.decimals = qBound(0, keyInt(object, "decimals", 0), 6);
    t.unit = keyText(object, "unit");
    t.scaleEnabled = keyBool(object, "scaleEnabled", false);
    t.rawMin = keyDouble(object, "rawMin", 0);
    t.rawMax = keyDouble(object, "rawMax", 100);
    t.cycleMs = qMax(20, keyInt(object, "cycleMs", 200));
    t.rw = keyText(object, "rw", QStringLiteral("rw"));
    t.qualityVar = keyText(object, "qualityVar");
    t.confirmWrite = keyBool(object, "confirmWrite", false);
    t.connectionId = keyText(object, "connectionId");
    t.addrType = keyText(object, "addrType").trimmed();
    t.addrOffset = keyText(object, "addrOffset").trimmed();
    t.addrBit = object.contains(QLatin1String("addrBit")) ? keyInt(object, "addrBit", -1) : -1;
    t.address = keyText(object, "address").trimmed();

    // Area, offset and bit follow the address text where it gives them.
    const HmiAddressSchema noSchema;
    if (!t.address.isEmpty() && t.addrType.isEmpty()) {
        QString area, offset;
        int bit = -1;
        if (hmiSplitDeviceAddress(t.address, noSchema, &area, &offset, &bit)) {
            t.addrType = area;
            t.addrOffset = offset;
            if (t.addrBit < 0)
                t.addrBit = bit;
        }
    } else if (!t.address.isEmpty() && t.addrBit < 0) {
        int bit = -1;
        if (hmiSplitDeviceAddress(t.address, noSchema, nullptr, nullptr, &bit) && bit >= 0)
            t.addrBit = bit;
    } else if (t.address.isEmpty() && (!t.addrType.isEmpty() || !t.addrOffset.isEmpty() || t.addrBit >= 0)) {
        t.address = hmiComposeDeviceAddress(t.addrType, t.addrOffset, t.addrBit, QString());
    }

    t.kind = keyText(object, "kind", QStringLiteral("plc"));
    if (t.kind.trimmed().isEmpty())
        t.kind = QStringLiteral("plc");
    t.scope = keyText(object, "scope", QStringLiteral("global"));
    if (t.scope.trimmed().isEmpty())
        t.scope = QStringLiteral("global");
    t.persist = keyBool(object, "persist", false);
    t.scanAlways = sameText(keyText(object, "scan"), QStringLiteral("always"));
    if (object.contains(QLatin1String("init")))
        t.init = Hmi::tagInitFromJson(object.value(QLatin1String("init")), t.type);
    t.scriptAccess = keyText(object, "scriptAccess", QStringLiteral("rw"));
    t.origin = keyText(object, "origin").trimmed();
    t.plcVarName = keyText(object, "plcVarName").trimmed();

    if (hmiTagTypeIsNumeric(t.type)) {
        if (t.type != QLatin1String("REAL"))
            t.decimals = 0;
    } else {
        t.scaleEnabled = false;
        t.decimals = 0;
        t.unit.clear();
    }
    return t;
}

Hmi::TagDef hmiScriptTagDef(const HmiTag &tag)
{
    Hmi::TagDef def;
    def.id = tag.id;
    def.kind = tag.kind;
    def.scope = tag.scope;
    def.persist = tag.persist;
    return def;
}

QString hmiTagIdRuleError(const HmiTag &tag)
{
    return Hmi::tagIdRuleError(hmiScriptTagDef(tag));
}

QJsonObject HmiTag::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("id"), id);
    o.insert(QLatin1String("type"), type.isEmpty() ? QStringLiteral("BOOL") : type);
    if (!comment.isEmpty())
        o.insert(QLatin1String("comment"), comment);
    if (hmiTagTypeIsNumeric(type)) {
        o.insert(QLatin1String("min"), min);
        o.insert(QLatin1String("max"), max);
        if (decimals > 0)
            o.insert(QLatin1String("decimals"), decimals);
        if (!unit.isEmpty())
            o.insert(QLatin1String("unit"), unit);
        if (scaleEnabled) {
            o.insert(QLatin1String("scaleEnabled"), true);
            o.insert(QLatin1String("rawMin"), rawMin);
            o.insert(QLatin1String("rawMax"), rawMax);
        }
    }
    if (cycleMs != 200)
        o.insert(QLatin1String("cycleMs"), cycleMs);
    if (!rw.isEmpty() && rw != QLatin1String("rw"))
        o.insert(QLatin1String("rw"), rw);
    if (!qualityVar.isEmpty())
        o.insert(QLatin1String("qualityVar"), qualityVar);
    if (confirmWrite)
        o.insert(QLatin1String("confirmWrite"), true);
    if (!connectionId.isEmpty())
        o.insert(QLatin1String("connectionId"), connectionId);
    if (!addrType.isEmpty())
        o.insert(QLatin1String("addrType"), addrType);
    if (!addrOffset.isEmpty())
        o.insert(QLatin1String("addrOffset"), addrOffset);
    if (addrBit >= 0)
        o.insert(QLatin1String("addrBit"), addrBit);
    if (!address.isEmpty())
        o.insert(QLatin1String("address"), address);
    const QString trimmedKind = kind.trimmed();
    o.insert(QLatin1String("kind"), trimmedKind.isEmpty() ? QStringLiteral("plc") : trimmedKind);
    if (!scope.isEmpty() && scope != QLatin1String("global"))
        o.insert(QLatin1String("scope"), scope);
    if (persist)
        o.insert(QLatin1String("persist"), true);
    if (scanAlways)
        o.insert(QLatin1String("scan"), QStringLiteral("always"));
    if (init.isValid()) {
        const QJsonValue v = tagInitToJson(init);
        if (!v.isNull())
            o.insert(QLatin1String("init"), v);
    }
    if (!scriptAccess.isEmpty() && scriptAccess != QLatin1String("rw"))
        o.insert(QLatin1String("scriptAccess"), scriptAccess);
    if (!origin.isEmpty() && !sameText(origin, QStringLiteral("user")))
        o.insert(QLatin1String("origin"), origin);
    if (!plcVarName.isEmpty())
        o.insert(QLatin1String("plcVarName"), plcVarName);
    return o;
}

QVector<HmiTag> hmiTagsFromJson(const QJsonValue &value)
{
    return readIdList<HmiTag>(value, QLatin1String("tags"));
}

QJsonArray hmiTagsToJson(const QVector<HmiTag> &tags)
{
    return writeList(tags);
}

const HmiTag *hmiFindTag(const QVector<HmiTag> &tags, const QString &id)
{
    const int i = indexOfIdIn(tags, id);
    return i < 0 ? nullptr : &tags.at(i);
}

int hmiIndexOfId(const QVector<HmiTag> &tags, const QString &id)
{
    return indexOfIdIn(tags, id);
}

bool hmiTagTypeIsNumeric(const QString &type)
{
    return type == QLatin1String("INT") || type == QLatin1String("DINT") || type == QLatin1String("REAL");
}

double hmiTagRawToEng(const HmiTag &tag, double raw)
{
    if (!tag.scaleEnabled || !hmiTagTypeIsNumeric(tag.type))
        return raw;
    const double span = tag.rawMax - tag.rawMin;
    if (std::fabs(span) <= 1e-12)
        return tag.min;
    return (tag.max - tag.min) * (raw - tag.rawMin) / span + tag.min;
}

double hmiTagEngToRaw(const HmiTag &tag, double eng)
{
    if (!tag.scaleEnabled || !hmiTagTypeIsNumeric(tag.type))
        return eng;
    const double span = tag.max - tag.min;
    if (std::fabs(span) <= 1e-12)
        return tag.rawMin;
    return (tag.rawMax - tag.rawMin) * (eng - tag.min) / span + tag.rawMin;
}

bool hmiQualityIsGood(const QHash<QString, QString> *values, const QString &qualityVar)
{
    if (qualityVar.isEmpty() || !values)
        return true;
    const auto it = values->constFind(qualityVar);
    if (it == values->constEnd())
        return true;
    const QString &text = it.value();
    return !(text == QLatin1String("0") || sameText(text, QStringLiteral("false"))
             || sameText(text, QStringLiteral("bad")) || sameText(text, QStringLiteral("timeout")));
}
