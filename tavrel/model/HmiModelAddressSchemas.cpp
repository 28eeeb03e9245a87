// The address schemas of the PLC families: loading, splitting and composing device addresses.

#include "HmiModel.h"
#include "HmiModelJson.h"

#include <QFile>
#include <QJsonDocument>

using namespace HmiModelJson;

namespace {

// Turns a JSON schema file into a list of address areas, and uses that list to split device
// addresses and to judge which tag types an area can hold. Loading passes each array entry through
// a reader that refuses entries without a prefix; a failed load shows only as a schema without
// areas, which is what the validity test looks at. Splitting picks the longest prefix that fits
// and leaves the cutting to a shared Hmi routine. The functions share no state beyond the schema
// handed to them.
int defaultBitWidth(const QString &kind)
{
    const QString k = kind.toLower();
    if (k == QLatin1String("byte"))
        return 8;
    if (k == QLatin1String("dword") || k == QLatin1String("dint"))
        return 32;
    return 16;
}

bool readAddressArea(const QJsonObject &o, HmiAddressArea *area)
{
    // An entry with neither a prefix nor an alias is refused, and the caller then discards the
    // area.
    area->prefix = keyText(o, "prefix").trimmed();
    if (area->prefix.isEmpty())
        area->prefix = keyText(o, "alias").trimmed();
    if (area->prefix.isEmpty())
        return false;
    area->name = keyText(o, "name").trimmed();
    if (area->name.isEmpty())
        area->name = area->prefix;
    area->kind = keyText(o, "kind").trimmed();
    const int radix = keyInt(o, "radix", 10);
    area->radix = (radix == 8 || radix == 10 || radix == 16) ? radix : 10;
    // The longer key wins over the short one: min 5 with minAddr 10 gives 10, min 5 alone gives 5.
    // The upper bound works the same way and stays -1 when neither key is there.
    area->minAddr = keyInt(o, "min", 0);
    area->minAddr = keyInt(o, "minAddr", area->minAddr);
    area->maxAddr = keyInt(o, "max", -1);
    area->maxAddr = keyInt(o, "maxAddr", area->maxAddr);
    area->bitAddressing = keyBool(o, "bitAddressing", false);
    const int bitWidth = keyInt(o, "bitWidth", 0);
    // A width below 1 counts as not given, so the kind decides: dword gives 32, byte 8 and an
    // unknown kind 16.
    area->bitWidth = bitWidth >= 1 ? bitWidth : defaultBitWidth(area->kind);
    area->note = keyText(o, "note");
    area->dataTypes = keyTrimmedTexts(o, "dataTypes");
    return true;
}

} // namespace

// The result points into the areas list, so it holds only while the schema lives and that list is
// unchanged. Among equal prefixes the first one is returned.
const HmiAddressArea *HmiAddressSchema::findArea(const QString &area) const
{
    const QString wanted = area.trimmed();
    if (wanted.isEmpty())
        return nullptr;
    for (const HmiAddressArea &a : areas) {
        if (sameText(a.prefix, wanted))
            return &a;
    }
    return nullptr;
}

bool HmiAddressSchema::isValid() const
{
    return !areas.isEmpty();
}

HmiAddressSchema hmiLoadAddressSchema(const QString &path)
{
    HmiAddressSchema schema;
    if (path.isEmpty())
        return schema;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return schema;
    QByteArray data = file.readAll();
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    const QJsonDocument doc = QJsonDocument::fromJson(data);
    if (!doc.isObject())
        return schema;
    const QJsonObject o = doc.object();
    schema.family = keyText(o, "family");
    schema.series = keyText(o, "series");
    schema.description = keyText(o, "description");
    schema.addressJoiner = keyText(o, "addressJoiner");
    schema.syntax = keyTrimmedTexts(o, "syntax");
    // The two keys are not merged: areas is read only when devices is missing or empty.
    QJsonArray areas = keyArray(o, "devices");
    if (areas.isEmpty())
        areas = keyArray(o, "areas");
    if (schema.addressJoiner.isEmpty() && sameText(schema.family, QStringLiteral("modbus")))
        schema.addressJoiner = QStringLiteral(":");
    for (const QJsonValue &entry : areas) {
        HmiAddressArea area;
        if (readAddressArea(entry.toObject(), &area))
            schema.areas.append(area);
    }
    return schema;
}

bool hmiSplitDeviceAddress(const QString &address, const HmiAddressSchema &schema, QString *area,
                           QString *offset, int *bit)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return false;
    const HmiAddressArea *best = nullptr;
    for (const HmiAddressArea &a : schema.areas) {
        if (a.prefix.isEmpty() || !text.startsWith(a.prefix, Qt::CaseInsensitive))
            continue;
        // Areas D and DB both fit the text DB10, and the longer DB must win, or the B would be
        // taken as part of the offset. On equal length the earlier area stays.
        if (!best || a.prefix.size() > best->prefix.size())
            best = &a;
    }
    if (!Hmi::splitDeviceAddress(text, best ? best->prefix.size() : 0, schema.addressJoiner, area, offset, bit))
        return false;
    // The area as the schema spells it.
    if (best && area)
        *area = best->prefix;
    return true;
}

// A dataTypes list takes precedence over the kind; the rules by kind below apply only to an area
// without such a list.
bool hmiAddressAreaMatchesTagType(const HmiAddressArea &area, const QString &tagType)
{
    const QString type = tagType.trimmed().toUpper();
    const QString kind = area.kind.trimmed().toLower();
    const bool isBool = type == QLatin1String("BOOL");
    const bool isString = type == QLatin1String("STRING");
    const bool bitCapableUnit = area.bitAddressing
        && (kind == QLatin1String("word") || kind == QLatin1String("byte") || kind == QLatin1String("dword"));
    if (!area.dataTypes.isEmpty()) {
        for (const QString &entry : area.dataTypes) {
            const QString accepted = entry.trimmed().toUpper();
            if (accepted == type || (isBool && accepted == QLatin1String("BIT")))
                return true;
        }
        // A BOOL that the list does not name still fits when single bits of a word, byte or dword
        // can be addressed.
        return isBool && bitCapableUnit;
    }
    if (kind == QLatin1String("bit"))
        return isBool;
    if (kind == QLatin1String("bit_or_byte"))
        return !isString;
    // A word area takes STRING as well, which byte and dword areas refuse.
    if (kind == QLatin1String("word"))
        return isBool ? area.bitAddressing : true;
    if (kind == QLatin1String("byte") || kind == QLatin1String("dword"))
        return isBool ? area.bitAddressing : !isString;
    if (kind == QLatin1String("string"))
        return isString;
    if (kind == QLatin1String("db"))
        return !isBool;
    if (kind == QLatin1String("timer") || kind == QLatin1String("counter") || kind.isEmpty())
        return !isBool && !isString;
    // A kind not handled above matches no type, so such an area needs a dataTypes list to be
    // usable.
    return false;
}
