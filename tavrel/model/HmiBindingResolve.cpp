/*
 * Resolves the text of a binding field and writes the tags and connections behind it.
 * hmiDecideBindInput changes nothing: it tries the text as a PLC variable, then as a tag id, then
 * as a device address, and reports the outcome as a kind. The two upsert functions write to the
 * caller's tag list, and hmiEnsurePlcConnection supplies a connection id of the sort they take.
 * Addresses are compared through hmiCanonicalDeviceAddress, so different spellings meet in one
 * form, and hmiApplyTagAddress stores that form in a tag. The two result structs number their
 * kinds separately: 3 is a failure for an upsert but a new non-bit address for a decision.
 */
#include "HmiBindingResolve.h"

#include "HmiTagAddressValidation.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("HmiBindingResolve", text);
}

bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The comparison is exact and case-sensitive, so callers bring the word to the case of the list
// first: upper for types, lower for area kinds and needs.
bool isOneOf(const QString &word, std::initializer_list<const char *> words)
{
    for (const char *w : words) {
        if (word == QLatin1String(w))
            return true;
    }
    return false;
}

QString normalType(const QString &type)
{
    return type.trimmed().toUpper();
}

bool typeIsBoolean(const QString &type)
{
    return isOneOf(normalType(type), {"BOOL", "BIT"});
}

bool typeIsNumeric(const QString &type)
{
    const QString t = normalType(type);
    return hmiTagTypeIsNumeric(t)
        || isOneOf(t, {"SINT", "USINT", "UINT", "UDINT", "LINT", "ULINT", "LREAL", "BYTE", "WORD", "DWORD", "LWORD"});
}

bool typeIsString(const QString &type)
{
    return normalType(type) == QLatin1String("STRING");
}

// A null area, as findArea gives for an unknown one, counts as not bit kind.
bool areaIsBitKind(const HmiAddressArea *area)
{
    return area && isOneOf(area->kind.trimmed().toLower(), {"bit", "bit_or_byte"});
}

// Text that does not parse under the schema is returned unchanged, so a stored address in a
// foreign form can still match by its plain spelling.
QString canonicalOrSelf(const QString &text, const HmiAddressSchema &schema)
{
    QString canonical;
    return hmiCanonicalDeviceAddress(text, schema, &canonical) ? canonical : text;
}

// Tags of another connection never hold the address. Any text that
// canonicalises to the address holds its offset's significant digits (only
// signs, prefixes, blanks and leading zeros come before them), so that cheap
// test spares canonicalising nearly every tag of a long list.
const HmiTag *findTagByAddress(const QVector<HmiTag> &tags, const QString &connectionId, const QString &canonical,
                               const HmiAddressSchema &schema)
{
    QString digits;
    // On failure the digits stay empty, and since a string contains the empty string, the quick
    // test below then lets each tag with an address through to the full comparison.
    if (!hmiCanonicalDeviceAddress(canonical, schema, nullptr, nullptr, &digits))
        digits.clear();
    // The sign goes because zeros may stand between it and the digits: a stored "-05" means -5 but
    // does not contain "-5", while it does contain "5".
    if (digits.startsWith(QLatin1Char('-')))
        digits.remove(0, 1);
    for (const HmiTag &tag : tags) {
        // An empty connection id on either side acts as a wildcard, so a tag not yet tied to a
        // connection can still be found.
        if (!connectionId.isEmpty() && !tag.connectionId.isEmpty() && !same(connectionId, tag.connectionId))
            continue;
        QString text = tag.address.trimmed();
        // A tag may hold its address just in the separate type, offset and bit fields; the text is
        // then rebuilt from them.
        if (text.isEmpty())
            text = Hmi::composeDeviceAddress(tag.addrType, tag.addrOffset, tag.addrBit, QString());
        if (text.isEmpty() || !text.contains(digits, Qt::CaseInsensitive))
            continue;
        if (same(canonicalOrSelf(text, schema), canonical))
            return &tag;
    }
    return nullptr;
}

// Builds an id that is free in the tag list and, where given, among the reserved names. Characters
// other than letters and digits become underscores, so "Motor.Speed[1]" gives "Motor_Speed_1_"; if
// that is taken, "Motor_Speed_1__2" is tried next, then 3 and so on. The fallback replaces an
// empty base, not one made up of punctuation.
QString makeTagId(const QString &base, const char *fallback, const QVector<HmiTag> &tags,
                  const QStringList *reserved)
{
    QString id = base;
    for (QChar &c : id) {
        if (!c.isLetter() && !c.isDigit())
            c = QLatin1Char('_');
    }
    if (id.isEmpty())
        id = QLatin1String(fallback);
    const auto taken = [&](const QString &candidate) {
        if (hmiIndexOfId(tags, candidate) >= 0)
            return true;
        if (reserved) {
            for (const QString &name : *reserved) {
                if (same(name.trimmed(), candidate))
                    return true;
            }
        }
        return false;
    };
    if (!taken(id))
        return id;
    for (int n = 2;; ++n) {
        const QString candidate = id + QLatin1Char('_') + QString::number(n);
        if (!taken(candidate))
            return candidate;
    }
}

HmiTag makeAutoTag(const QString &id, const QString &type, const QString &connectionId, const QString &origin)
{
    HmiTag tag;
    tag.id = id;
    tag.type = type;
    tag.connectionId = connectionId;
    tag.origin = origin;
    tag.kind = QStringLiteral("plc");
    return tag;
}

// An unstated type means BOOL, so an upsert without a type compares and creates as BOOL.
QString requestedType(const QString &type)
{
    const QString t = normalType(type);
    return t.isEmpty() ? QStringLiteral("BOOL") : t;
}

HmiUpsertResult failed(const QString &message)
{
    HmiUpsertResult r;
    // Upsert kinds: 0 an existing tag serves, 1 a tag was appended, 2 another tag is in the way, 3
    // failure with a message.
    r.kind = 3;
    r.message = message;
    return r;
}

HmiUpsertResult outcome(quint32 kind, const QString &tagId)
{
    HmiUpsertResult r;
    r.kind = kind;
    r.tagId = tagId;
    return r;
}

HmiUpsertResult inTheWay(const QString &message, const HmiTag &tag)
{
    HmiUpsertResult r;
    r.kind = 2;
    // The id and type are those of the blocking tag, not of the one that was asked for.
    r.tagId = tag.id;
    r.type = tag.type;
    r.message = message;
    return r;
}

// A limit of zero or less means no limit. With a limit of 100, a list of 99 still takes one more
// tag and a list of 100 does not.
bool limitReached(const QVector<HmiTag> &tags, int limit)
{
    return limit > 0 && tags.size() >= limit;
}

QString limitMessage(int limit)
{
    return tr("Variable count has reached the limit %1").arg(limit);
}

// Appends the tag once its address applies.
HmiUpsertResult appendWithAddress(QVector<HmiTag> *tags, HmiTag tag, const QString &canonical,
                                  const HmiAddressSchema &schema)
{
    QString error;
    // The tag is a by-value copy that joins the list after this succeeds, so a rejected address
    // leaves the list as it was.
    if (!hmiApplyTagAddress(&tag, canonical, schema, &error))
        return failed(error);
    tags->append(tag);
    return outcome(1, tag.id);
}

} // namespace

QString hmiTagOriginUser()
{
    return QStringLiteral("user");
}

QString hmiTagOriginAddr()
{
    return QStringLiteral("addr");
}

QString hmiTagOriginPlc()
{
    return QStringLiteral("plc");
}

bool hmiTagOriginIsAddr(const HmiTag &tag)
{
    return same(tag.origin, hmiTagOriginAddr());
}

bool hmiTagOriginIsPlc(const HmiTag &tag)
{
    return same(tag.origin, hmiTagOriginPlc());
}

// Tells generated tags from the rest; an origin of "user", an empty one or an unknown one counts
// as not automatic.
bool hmiTagOriginIsAuto(const HmiTag &tag)
{
    return hmiTagOriginIsAddr(tag) || hmiTagOriginIsPlc(tag);
}

// Lenient at both ends: an empty type fits any need, and a need outside the four words accepts any
// type. The needs widen in steps: "numeric" refuses STRING, "value" takes it but refuses BOOL, and
// "text" takes all three groups.
bool hmiTypeMatchesBindNeed(const QString &type, const QString &need)
{
    if (type.trimmed().isEmpty())
        return true;
    const QString n = need.trimmed().toLower();
    if (n == QLatin1String("bool"))
        return typeIsBoolean(type);
    if (n == QLatin1String("numeric"))
        return typeIsNumeric(type);
    if (n == QLatin1String("value"))
        return typeIsNumeric(type) || typeIsString(type);
    if (n == QLatin1String("text"))
        return typeIsBoolean(type) || typeIsNumeric(type) || typeIsString(type);
    return true;
}

QStringList hmiWordTypeChoices(const QString &need)
{
    QStringList choices{QStringLiteral("INT"),   QStringLiteral("DINT"), QStringLiteral("UINT"),
                        QStringLiteral("UDINT"), QStringLiteral("REAL"), QStringLiteral("LREAL")};
    const QString n = need.trimmed().toLower();
    // STRING is offered just where a text can be shown; "numeric" gets the six number types alone.
    if (n.isEmpty() || isOneOf(n, {"value", "text", "any"}))
        choices.append(QStringLiteral("STRING"));
    return choices;
}

// Splits the text, checks the area, offset and bit against the schema, then composes the parts
// anew. In an area of radix 16, offset "00ff" is read as 255, checked against the bounds as that
// number and written back as "FF", so case and leading zeros no longer matter.
bool hmiCanonicalDeviceAddress(const QString &text, const HmiAddressSchema &schema, QString *canonical, QString *area,
                               QString *offset, int *bit, QString *error)
{
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    QString areaText, offsetText;
    int bitNumber = -1;
    if (!hmiSplitDeviceAddress(text, schema, &areaText, &offsetText, &bitNumber))
        return fail(tr("Cannot parse address %1").arg(text.trimmed()));
    const HmiAddressArea *found = schema.findArea(areaText);
    // A schema without areas accepts any area text, with a decimal offset and no bounds; once
    // areas are listed, an unknown one is an error.
    if (!schema.areas.isEmpty() && !found)
        return fail(tr("Unknown register area %1").arg(areaText));
    const int radix = found ? found->radix : 10;
    const int base = radix == 16 ? 16 : (radix == 8 ? 8 : 10);
    bool ok = false;
    const qlonglong value = offsetText.toLongLong(&ok, base);
    if (!ok)
        return fail(tr("Offset %1 is not valid for radix %2").arg(offsetText).arg(radix));
    if (found) {
        if (value < found->minAddr)
            return fail(tr("Offset is below the lower bound of %1").arg(found->prefix));
        // A negative maxAddr means the area has no upper bound.
        if (found->maxAddr >= 0 && value > found->maxAddr)
            return fail(tr("Offset is above the upper bound of %1").arg(found->prefix));
    }
    if (areaIsBitKind(found)) {
        // In a bit-kind area the bit part is dropped, so it appears neither in the canonical text
        // nor in the bit output, which is -1. A caller must therefore look at the area kind too,
        // as hmiDecideBindInput does, to recognise a bit point.
        bitNumber = -1;
    } else if (bitNumber >= 0) {
        if (!found || !found->bitAddressing)
            return fail(tr("Area %1 does not support bit addresses").arg(areaText));
        // A width that is not set counts as 16, which allows bits 0 to 15.
        const int width = found->bitWidth > 0 ? found->bitWidth : 16;
        if (bitNumber >= width)
            return fail(tr("Bit number must be in 0..%1").arg(width - 1));
    }
    // The schema's own prefix replaces the typed spelling of the area, so that equal addresses
    // compose to equal text.
    if (found)
        areaText = found->prefix;
    offsetText = base == 16 ? QString::number(value, 16).toUpper() : QString::number(value, base);
    if (canonical)
        *canonical = Hmi::composeDeviceAddress(areaText, offsetText, bitNumber, schema.addressJoiner);
    if (area)
        *area = areaText;
    if (offset)
        *offset = offsetText;
    if (bit)
        *bit = bitNumber;
    return true;
}

bool hmiApplyTagAddress(HmiTag *tag, const QString &address, const HmiAddressSchema &schema, QString *error)
{
    QString canonical, area, offset, message;
    int bit = -1;
    if (!tag)
        return false;
    if (!hmiCanonicalDeviceAddress(address, schema, &canonical, &area, &offset, &bit, &message)) {
        if (error)
            *error = message.isEmpty() ? tr("Invalid address %1").arg(address) : message;
        return false;
    }
    // Validation gets a pointer to this copy, not to the caller's tag, so the caller's record
    // changes at the final assignment or not at all.
    HmiTag changed = *tag;
    changed.addrType = area;
    changed.addrOffset = offset;
    changed.addrBit = bit;
    changed.address = canonical;
    message = hmiValidateTagAddress(&changed, schema);
    // An empty message from the validator means that the address is accepted.
    if (!message.isEmpty()) {
        if (error)
            *error = message;
        return false;
    }
    *tag = changed;
    return true;
}

// Decision kinds: 0 empty input, 1 bind to the existing name, 2 a free bit address that suits a
// BOOL tag, 3 another free address whose type is still open, 4 the address belongs to a tag of
// unsuitable type, 5 the target does not fit the need, 6 the text is no valid address. The order
// of the tests matters: a name that also reads as an address is taken as the name.
HmiBindDecision hmiDecideBindInput(const QString &input, const QStringList &plcVarNames, const QVector<HmiTag> &tags,
                                   const QString &connectionId, const HmiAddressSchema &schema, const QString &need)
{
    HmiBindDecision d;
    const QString text = input.trimmed();
    if (text.isEmpty()) {
        d.kind = 0;
        return d;
    }
    for (const QString &name : plcVarNames) {
        // PLC variables are matched by name alone, with no check against the need, since the list
        // carries no types. The result keeps the list's spelling, not the typed one.
        if (same(name, text)) {
            d.kind = 1;
            d.name = name;
            return d;
        }
    }
    if (const HmiTag *tag = hmiFindTag(tags, text)) {
        if (hmiTypeMatchesBindNeed(tag->type, need)) {
            d.kind = 1;
            d.name = tag->id;
        } else {
            d.kind = 5;
            d.existingId = tag->id;
            d.existingType = tag->type;
            d.message = tr("Type %2 of variable %1 cannot be used for this binding").arg(tag->id, tag->type);
        }
        return d;
    }
    QString canonical, area, error;
    int bit = -1;
    if (!hmiCanonicalDeviceAddress(text, schema, &canonical, &area, nullptr, &bit, &error)) {
        d.kind = 6;
        d.message = error;
        return d;
    }
    // From here on the decision carries the canonical address, also when it ends in a refusal.
    d.address = canonical;
    const HmiAddressArea *found = schema.findArea(area);
    const bool bitAddress = areaIsBitKind(found) || bit >= 0;
    if (const HmiTag *tag = findTagByAddress(tags, connectionId, canonical, schema)) {
        d.existingId = tag->id;
        d.existingType = tag->type;
        // A bit point needs a boolean tag even where the need would accept more: an INT tag on a
        // bit address is refused for "text". A tag with an empty type passes the first test but
        // fails this second one.
        if (!hmiTypeMatchesBindNeed(tag->type, need) || (bitAddress && !typeIsBoolean(tag->type))) {
            d.kind = 4;
            d.message = tr("Address %1 is already used by variable %2 (%3)").arg(canonical, tag->id, tag->type);
        } else {
            d.kind = 1;
            d.name = tag->id;
        }
        return d;
    }
    if (bitAddress) {
        // BOOL fails the needs "numeric" and "value", so a bit point is turned down for those and
        // offered for "bool", "text" or an unstated need.
        if (hmiTypeMatchesBindNeed(QStringLiteral("BOOL"), need)) {
            d.kind = 2;
            d.name = canonical;
            d.type = QStringLiteral("BOOL");
        } else {
            d.kind = 5;
            d.message = tr("Address %1 is a bit point and cannot be bound to a numeric value").arg(canonical);
        }
        return d;
    }
    const QString areaKind = found ? found->kind.trimmed().toLower() : QString();
    if (isOneOf(areaKind, {"word", "byte", "dword", "db"}) && need.trimmed().toLower() == QLatin1String("bool")) {
        d.kind = 5;
        // Both %1 markers take the same argument, so an address MW10 yields the hint MW10.0.
        d.message = tr("Word address %1 cannot be used as a boolean; use a bit address such as %1.0").arg(canonical);
        return d;
    }
    // The name stays empty here. INT is a starting proposal and also the first entry of
    // hmiWordTypeChoices.
    d.kind = 3;
    d.type = QStringLiteral("INT");
    return d;
}

// Finds the PLC's connection or appends one, and returns its id. A blank name becomes "PLC_0" and
// a blank driver "implicit"; with no list, the resolved name is returned and nothing is stored.
QString hmiEnsurePlcConnection(QVector<HmiConnection> *connections, const QString &plcName, const QString &driver)
{
    QString name = plcName.trimmed();
    if (name.isEmpty())
        name = QStringLiteral("PLC_0");
    QString wanted = driver.trimmed().toLower();
    if (wanted.isEmpty())
        wanted = QStringLiteral("implicit");
    if (!connections)
        return name;
    const QLatin1String plcNameKey("plcName");
    for (HmiConnection &c : *connections) {
        const QString option = c.driverOptions.value(plcNameKey).toString().trimmed();
        // The first connection whose id or plcName option equals the name wins. The returned id
        // can thus differ from the name: a connection "Line1" with plcName "PLC_0" answers a
        // request for "plc_0" with "Line1".
        if (!same(c.id, name) && !same(option, name))
            continue;
        const QString own = c.driver.trimmed().toLower();
        // An existing connection changes in one case: a request for "local" upgrades a driver that
        // is blank or "implicit". A driver chosen otherwise is kept, and an "implicit" request
        // never alters what it finds.
        if (wanted == QLatin1String("local") && (own.isEmpty() || own == QLatin1String("implicit"))) {
            c.driver = QStringLiteral("local");
            c.link = QStringLiteral("inproc");
            if (option.isEmpty())
                c.driverOptions.insert(plcNameKey, name);
        }
        return c.id;
    }
    HmiConnection c;
    c.id = name;
    c.driver = wanted;
    c.link = Hmi::defaultLinkForDriver(wanted);
    c.driverOptions.insert(plcNameKey, name);
    connections->append(c);
    return name;
}

QString hmiEnsureImplicitConnection(QVector<HmiConnection> *connections, const QString &plcName)
{
    return hmiEnsurePlcConnection(connections, plcName, QStringLiteral("implicit"));
}

QString hmiEnsureLocalConnection(QVector<HmiConnection> *connections, const QString &plcName)
{
    return hmiEnsurePlcConnection(connections, plcName, QStringLiteral("local"));
}

HmiUpsertResult hmiUpsertAddressTag(QVector<HmiTag> *tags, const QString &connectionId, const QString &address,
                                    const QString &type, const HmiAddressSchema &schema, int limit)
{
    if (!tags)
        return failed(tr("No tag table"));
    QString canonical, error;
    if (!hmiCanonicalDeviceAddress(address, schema, &canonical, nullptr, nullptr, nullptr, &error))
        return failed(error);
    const QString wanted = requestedType(type);
    // The search comes before the limit test, so a full list can still reuse a tag. The tag found
    // may have any origin; a differing type is reported as a conflict and the tag is not retyped.
    if (const HmiTag *tag = findTagByAddress(*tags, connectionId, canonical, schema)) {
        if (same(tag->type, wanted))
            return outcome(0, tag->id);
        return inTheWay(tr("Address %1 is already used by variable %2 (%3)").arg(canonical, tag->id, tag->type),
                        *tag);
    }
    if (limitReached(*tags, limit))
        return failed(limitMessage(limit));
    const QString id = makeTagId(canonical, "Addr", *tags, nullptr);
    return appendWithAddress(tags, makeAutoTag(id, wanted, connectionId, hmiTagOriginAddr()), canonical, schema);
}

// The PLC path is the key here, not the address: when a member moves to a new address or
// connection, its tag is refreshed in place and keeps its id, so references by that id still hold.
HmiUpsertResult hmiUpsertPlcPathTag(QVector<HmiTag> *tags, const QString &connectionId, const QString &address,
                                    const QString &type, const QString &plcPath, const QString &comment,
                                    const HmiAddressSchema &schema, int limit, const QStringList &reservedNames)
{
    if (!tags)
        return failed(tr("No tag table"));
    const QString path = plcPath.trimmed();
    if (path.isEmpty())
        return failed(tr("PLC path is empty"));
    QString canonical, error;
    if (!hmiCanonicalDeviceAddress(address, schema, &canonical, nullptr, nullptr, nullptr, &error))
        return failed(error);
    const QString wanted = requestedType(type);
    for (HmiTag &tag : *tags) {
        if (!same(tag.plcVarName.trimmed(), path))
            continue;
        // A tag with this path but another origin is reported instead of overwritten, because the
        // refresh below would replace its comment, connection and address.
        if (!hmiTagOriginIsPlc(tag))
            return inTheWay(tr("Variable %1 is already used by %2").arg(path, tag.id), tag);
        if (!same(tag.type, wanted))
            return inTheWay(tr("Path %1 is already used by variable %2 (%3)").arg(path, tag.id, tag.type), tag);
        // The refresh lands only whole: a failing address keeps the tag as it was.
        HmiTag refreshed = tag;
        refreshed.comment = comment;
        refreshed.connectionId = connectionId;
        refreshed.origin = hmiTagOriginPlc();
        refreshed.kind = QStringLiteral("plc");
        refreshed.plcVarName = path;
        if (!hmiApplyTagAddress(&refreshed, canonical, schema, &error))
            return failed(error);
        tag = refreshed;
        return outcome(0, tag.id);
    }
    if (limitReached(*tags, limit))
        return failed(limitMessage(limit));
    // The reserved names keep the new id clear of names that are not in the tag list;
    // hmiUpsertAddressTag passes none.
    HmiTag tag = makeAutoTag(makeTagId(path, "PlcVar", *tags, &reservedNames), wanted, connectionId,
                             hmiTagOriginPlc());
    tag.comment = comment;
    tag.plcVarName = path;
    return appendWithAddress(tags, tag, canonical, schema);
}
