// The tag records, their scaling and quality.

#include "HmiModel.h"
#include "HmiModelJson.h"

#include <hmi-schema/script/ScriptAnalyzer.h>
#include <hmi-schema/script/ScriptRecords.h>

#include <cmath>

using namespace HmiModelJson;

namespace {

// Keeps bools and strings in their type and writes everything else as a double. Infinity and
// not-a-number give null, which toJson takes as a sign to leave the key out.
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

// Copies the schema's tag record member by member, so a member added to both records needs its own
// line here or it is lost on loading.
HmiTag HmiTag::fromJson(const QJsonObject &object)
{
    const Hmi::TagDef read = Hmi::readTagRecord(object);
    HmiTag t;
    t.id = read.id;
    t.type = read.type;
    t.comment = read.comment;
    t.min = read.min;
    t.max = read.max;
    t.hasMin = read.hasMin;
    t.hasMax = read.hasMax;
    t.decimals = read.decimals;
    t.unit = read.unit;
    t.scaleEnabled = read.scaleEnabled;
    t.rawMin = read.rawMin;
    t.rawMax = read.rawMax;
    t.cycleMs = read.cycleMs;
    t.rw = read.rw;
    t.qualityVar = read.qualityVar;
    t.confirmWrite = read.confirmWrite != 0;
    t.connectionId = read.connectionId;
    t.addrType = read.addrType;
    t.addrOffset = read.addrOffset;
    t.addrBit = read.addrBit;
    t.address = read.address;
    t.kind = read.kind;
    t.scope = read.scope;
    t.persist = read.persist;
    t.scanAlways = read.scanAlways;
    t.init = read.init;
    t.scriptAccess = read.scriptAccess;
    // The object itself is asked because the record alone does not show whether the key was
    // written. -1 marks a missing key, and toJson writes values from 0 up, so a stated 0 survives
    // a load and save.
    t.timeoutMs = object.contains(QLatin1String("timeoutMs")) ? read.timeoutMs : -1;
    t.minLevel = read.minLevel;
    t.origin = keyText(object, "origin").trimmed();
    t.plcVarName = keyText(object, "plcVarName").trimmed();
    return t;
}

// Carries over just the four members set here; the others keep their defaults, so the result is no
// full copy of the tag.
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

// Leaves out members that are empty or at their default, while id, type and kind are written in
// every case.
QJsonObject HmiTag::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("id"), id);
    o.insert(QLatin1String("type"), type.isEmpty() ? QStringLiteral("BOOL") : type);
    if (!comment.isEmpty())
        o.insert(QLatin1String("comment"), comment);
    // Limits, decimals, unit and scaling are written for numeric types alone, so a tag changed
    // from INT to BOOL loses them on the next save.
    if (hmiTagTypeIsNumeric(type)) {
        Hmi::writeTagLimits(&o, hasMin, min, hasMax, max);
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
    // Bit 0 is a real bit, so a negative number is what stands for no bit.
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
    // An invalid variant means no initial value. One that holds false or 0 is valid and is
    // written.
    if (init.isValid()) {
        const QJsonValue v = tagInitToJson(init);
        if (!v.isNull())
            o.insert(QLatin1String("init"), v);
    }
    if (!scriptAccess.isEmpty() && scriptAccess != QLatin1String("rw"))
        o.insert(QLatin1String("scriptAccess"), scriptAccess);
    if (timeoutMs >= 0)
        o.insert(QLatin1String("timeoutMs"), timeoutMs);
    if (minLevel != 0)
        o.insert(QLatin1String("minLevel"), minLevel);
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

// The pointer leads into the given vector and holds only while that vector lives unchanged.
const HmiTag *hmiFindTag(const QVector<HmiTag> &tags, const QString &id)
{
    const int i = indexOfIdIn(tags, id);
    return i < 0 ? nullptr : &tags.at(i);
}

int hmiIndexOfId(const QVector<HmiTag> &tags, const QString &id)
{
    return indexOfIdIn(tags, id);
}

// The match is exact, case included: "int" or an empty type is not numeric, and the scaling below
// then passes values through.
bool hmiTagTypeIsNumeric(const QString &type)
{
    return type == QLatin1String("INT") || type == QLatin1String("DINT") || type == QLatin1String("REAL");
}

// Maps the raw range onto min to max in a straight line. With raw 0 to 1000 and limits 20 to 100,
// raw 250 gives 80 * 250 / 1000 + 20 = 40. Values outside the raw range are carried on along the
// line, not cut off.
double hmiTagRawToEng(const HmiTag &tag, double raw)
{
    if (!tag.scaleEnabled || !hmiTagTypeIsNumeric(tag.type))
        return raw;
    const double span = tag.rawMax - tag.rawMin;
    // A raw range without width would divide by zero, so the lower limit is returned for any raw
    // value.
    if (std::fabs(span) <= 1e-12)
        return tag.min;
    return (tag.max - tag.min) * (raw - tag.rawMin) / span + tag.min;
}

// The inverse of hmiTagRawToEng, with the same condition for scaling so that both pass a value
// through or neither does. With the same ranges, 40 gives 1000 * 20 / 80 + 0 = 250.
double hmiTagEngToRaw(const HmiTag &tag, double eng)
{
    if (!tag.scaleEnabled || !hmiTagTypeIsNumeric(tag.type))
        return eng;
    const double span = tag.max - tag.min;
    // Here the divisor is the width between the limits, so it is that range which must not be
    // empty.
    if (std::fabs(span) <= 1e-12)
        return tag.rawMin;
    return (tag.rawMax - tag.rawMin) * (eng - tag.min) / span + tag.rawMin;
}

// Quality counts as good unless a value says otherwise: no quality variable, no table and a
// variable without a value yet all give true. Of the values, just "0", false, bad and timeout mean
// bad, so "2" or an empty text is good.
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
