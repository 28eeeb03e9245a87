/*
 * Settles a tag's area, offset and bit from its separate fields or its address text, checks them
 * against the schema's areas and writes the agreed form back. All work is done on local copies
 * until the last check has passed, which is why an early return with a reason leaves the tag as it
 * was.
 */
#include "HmiTagAddressValidation.h"

namespace {

// Succeeds only if the whole text is a number in the given radix; any radix other than 16 or 8 is
// read as decimal. With radix 8, "17" gives 15 and "18" fails.
bool readOffset(const QString &text, int radix, qlonglong *value)
{
    bool ok = false;
    *value = text.toLongLong(&ok, radix == 16 ? 16 : (radix == 8 ? 8 : 10));
    return ok;
}

// Compares case-sensitively, so the caller lowers the word first.
bool isOneOf(const QString &word, std::initializer_list<const char *> words)
{
    for (const char *w : words) {
        if (word == QLatin1String(w))
            return true;
    }
    return false;
}

} // namespace

QString hmiValidateTagAddress(HmiTag *tag, const HmiAddressSchema &schema)
{
    if (!tag)
        return QStringLiteral("invalid tag");
    // Internal tags and tags without a connection have no device address to check, so they pass
    // without being normalised.
    if (tag->kind.compare(QLatin1String("internal"), Qt::CaseInsensitive) == 0 || tag->connectionId.trimmed().isEmpty())
        return QString();

    QString area = tag->addrType.trimmed();
    QString offset = tag->addrOffset.trimmed();
    int bit = tag->addrBit;
    QString text = tag->address.trimmed();
    const QString &joiner = schema.addressJoiner;

    // From here on an empty text means that neither the text nor the separate fields gave an
    // address.
    if (text.isEmpty() && (!area.isEmpty() || !offset.isEmpty() || bit >= 0))
        text = Hmi::composeDeviceAddress(area, offset, bit, joiner);

    // A given area makes the separate fields win over the text; the text is split only when no
    // area is given.
    if (!area.isEmpty() || text.isEmpty()) {
        const int dot = offset.indexOf(QLatin1Char('.'));
        if (dot >= 0) {
            bool ok = false;
            // The bit must be read before truncate cuts it off. Offset "12.3" with addrBit -1
            // becomes offset "12" and bit 3; an addrBit of 0 or more takes precedence over the
            // suffix.
            const int parsed = offset.mid(dot + 1).toInt(&ok, 10);
            offset.truncate(dot);
            if (tag->addrBit < 0 && ok)
                bit = parsed;
        }
    } else {
        QString splitArea, splitOffset;
        int splitBit = -1;
        if (hmiSplitDeviceAddress(text, schema, &splitArea, &splitOffset, &splitBit)) {
            area = splitArea;
            offset = splitOffset;
            if (tag->addrBit < 0)
                bit = splitBit;
        }
    }

    if (!schema.areas.isEmpty()) {
        if (text.isEmpty() && area.isEmpty())
            return QStringLiteral("device address is required");
        const HmiAddressArea *found = schema.findArea(area);
        if (!found) {
            if (!area.isEmpty())
                return QStringLiteral("unknown register area '%1'").arg(area);
            QString splitArea, splitOffset;
            int splitBit = -1;
            // The order matters: splitArea is looked up only after the split has succeeded.
            if (!hmiSplitDeviceAddress(text, schema, &splitArea, &splitOffset, &splitBit)
                || !(found = schema.findArea(splitArea)))
                return QStringLiteral("address does not match driver areas");
            area = splitArea;
            offset = splitOffset;
            if (bit < 0)
                bit = splitBit;
        }
        if (offset.isEmpty())
            return QStringLiteral("offset is required");
        if (!hmiAddressAreaMatchesTagType(*found, tag->type))
            return QStringLiteral("area %1 is not valid for type %2").arg(found->prefix, tag->type);
        qlonglong value = 0;
        if (!readOffset(offset, found->radix, &value))
            return QStringLiteral("offset '%1' is invalid for radix %2").arg(offset).arg(found->radix);
        if (value < found->minAddr)
            return QStringLiteral("offset below min for area %1").arg(found->prefix);
        // A negative maxAddr means the area has no upper limit; minAddr applies in either case.
        if (found->maxAddr >= 0 && value > found->maxAddr)
            return QStringLiteral("offset above max for area %1").arg(found->prefix);

        const bool isBool = tag->type.compare(QLatin1String("BOOL"), Qt::CaseInsensitive) == 0;
        const QString kind = found->kind.toLower();
        if (isBool && found->bitAddressing && isOneOf(kind, {"word", "byte", "dword"})) {
            // A width below 1 counts as 16, which allows bits 0 to 15.
            const int width = found->bitWidth < 1 ? 16 : found->bitWidth;
            if (bit < 0)
                return QStringLiteral("bit offset is required for area %1").arg(found->prefix);
            if (bit >= width)
                return QStringLiteral("bit offset must be 0..%1").arg(width - 1);
        } else if (isOneOf(kind, {"bit", "bit_or_byte"}) || !isBool) {
            // Clears a bit that has no meaning here, so that it does not end up in the composed
            // address: an INT tag with addrBit 3 is stored with -1.
            bit = -1;
        } else if (kind == QLatin1String("word") && !found->bitAddressing) {
            return QStringLiteral("area %1 is word; avoid BOOL").arg(found->prefix);
        }
    }

    // The tag is first written here, after every check, so no failure can leave it half updated.
    tag->addrType = area;
    tag->addrOffset = offset;
    tag->addrBit = bit;
    // Only a schema without areas gets here with a text that did not split
    // (40001): it stays as typed rather than being composed away.
    tag->address = area.isEmpty() && offset.isEmpty() ? text : Hmi::composeDeviceAddress(area, offset, bit, joiner);
    return QString();
}
