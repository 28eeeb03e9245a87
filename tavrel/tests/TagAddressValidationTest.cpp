/*
 * Checks tag addresses against a driver's register areas and compares the message and the address
 * fields left in the tag. Each table row becomes a tag through tagOf, is validated in place, and
 * is read back through fields as one text. A valid tag comes out with its parts and its address
 * brought into agreement, while a refused one must stay as it was. The second test covers tags
 * that are not checked at all and a schema without areas, which normalises but refuses none of its
 * cases.
 */
#include <tavrel/model/HmiTagAddressValidation.h>

#include "TestSchemas.h"

#include <PrintQt.h>

#include <gtest/gtest.h>

namespace {

HmiAddressSchema schemaDXW()
{
    HmiAddressSchema s;
    // D ends at 7999 and takes a bit, so D8000 is refused and a BOOL there needs a bit number. W
    // names BOOL among its types, yet a BOOL tag on W5 is refused because the area is a word.
    s.areas = {testArea("D", "word", 0, 7999, true), testArea("X", "bit", 0, -1, false),
               testArea("W", "word", 0, -1, false, 10, 16, {QStringLiteral("INT"), QStringLiteral("BOOL")})};
    return s;
}

struct AddressCase
{
    const char *what;
    const char *type;
    const char *addrType;
    const char *addrOffset;
    int addrBit;
    const char *address;
    const char *message; // empty: valid
    // Not read when a message is expected, so those rows hold a null pointer.
    const char *fields;  // addrType|addrOffset|addrBit|address after a valid check
};

QString fields(const HmiTag &t)
{
    return QStringLiteral("%1|%2|%3|%4").arg(t.addrType, t.addrOffset).arg(t.addrBit).arg(t.address);
}

HmiTag tagOf(const AddressCase &c)
{
    HmiTag t;
    t.id = QStringLiteral("T");
    t.type = QString::fromLatin1(c.type);
    // The connection is needed: a tag without one is passed over unchecked, and each expected
    // message would be missing.
    t.connectionId = QStringLiteral("PLC_0");
    t.addrType = QString::fromLatin1(c.addrType);
    t.addrOffset = QString::fromLatin1(c.addrOffset);
    t.addrBit = c.addrBit;
    t.address = QString::fromLatin1(c.address);
    return t;
}

} // namespace

TEST(TagAddressValidation, SchemaTable)
{
    // The tag's own parts go before what the text says: a set bit 5 beats the .2 in "100.2", and
    // an area typed as d keeps its spelling. An area taken from the address gets the schema's
    // spelling, so d100 becomes D100. An INT on D100.3 loses the bit, while a BOOL keeps it, up to
    // 15.
    const AddressCase cases[] = {
        {"word tag", "INT", "", "", -1, "D100", "", "D|100|-1|D100"},
        {"word tag drops a bit", "INT", "", "", -1, "D100.3", "", "D|100|-1|D100"},
        {"bool needs a bit", "BOOL", "", "", -1, "D100", "bit offset is required for area D", nullptr},
        {"bit past the width", "BOOL", "", "", -1, "D100.16", "bit offset must be 0..15", nullptr},
        {"last bit", "BOOL", "", "", -1, "D100.15", "", "D|100|15|D100.15"},
        {"above max", "INT", "", "", -1, "D8000", "offset above max for area D", nullptr},
        {"bad digits", "INT", "", "", -1, "D12A", "offset '12A' is invalid for radix 10", nullptr},
        {"unknown area", "INT", "", "", -1, "Q5", "unknown register area 'Q'", nullptr},
        {"no area letters", "INT", "", "", -1, "100", "address does not match driver areas", nullptr},
        {"area alone", "INT", "", "", -1, "D", "offset is required", nullptr},
        {"nothing at all", "INT", "", "", -1, "", "device address is required", nullptr},
        {"only an offset", "INT", "", "100", -1, "", "address does not match driver areas", nullptr},
        {"bool on a bit area", "BOOL", "", "", -1, "X7", "", "X|7|-1|X7"},
        {"int on a bit area", "INT", "", "", -1, "X7", "area X is not valid for type INT", nullptr},
        {"bool on a plain word area", "BOOL", "", "", -1, "W5", "area W is word; avoid BOOL", nullptr},
        {"own area spelling kept", "INT", "d", "100", -1, "", "", "d|100|-1|d100"},
        {"area from the address spelt as the schema", "INT", "", "", -1, "d100", "", "D|100|-1|D100"},
        {"own bit wins over the offset's", "BOOL", "D", "100.2", 5, "", "", "D|100|5|D100.5"},
        {"offset's bit when none is set", "BOOL", "D", "100.2", -1, "", "", "D|100|2|D100.2"},
        {"unknown own area", "INT", "Q", "1", -1, "", "unknown register area 'Q'", nullptr},
    };
    const HmiAddressSchema schema = schemaDXW();
    for (const AddressCase &c : cases) {
        SCOPED_TRACE(c.what);
        HmiTag tag = tagOf(c);
        const QString before = fields(tag);
        const QString message = hmiValidateTagAddress(&tag, schema);
        EXPECT_EQ(message, QString::fromLatin1(c.message));
        if (message.isEmpty())
            EXPECT_EQ(fields(tag), QString::fromLatin1(c.fields));
        else
            EXPECT_EQ(fields(tag), before) << "a failing tag stays exactly as it was";
    }
}

TEST(TagAddressValidation, UncheckedTagsAndSchemaWithoutAreas)
{
    const HmiAddressSchema schema = schemaDXW();
    HmiTag internal;
    internal.kind = QStringLiteral("Internal");
    internal.connectionId = QStringLiteral("PLC_0");
    // Q5.99 would fail against this schema, so an empty message proves the check was skipped. The
    // kind is matched without regard to case.
    internal.address = QStringLiteral("Q5.99");
    HmiTag unconnected;
    // A connection of spaces counts as none, and "100.2" is then not even split into offset and
    // bit.
    unconnected.connectionId = QStringLiteral("  ");
    unconnected.addrOffset = QStringLiteral("100.2");
    for (HmiTag *tag : {&internal, &unconnected}) {
        const QString before = fields(*tag);
        EXPECT_EQ(hmiValidateTagAddress(tag, schema), QString());
        EXPECT_EQ(fields(*tag), before);
    }
    EXPECT_EQ(hmiValidateTagAddress(nullptr, schema), "invalid tag");

    // With no areas an INT keeps its bit, unlike on D above. " 40001 " has no area letters to
    // split off, so it is trimmed and its parts stay empty.
    const AddressCase loose[] = {
        {"normalised", "INT", "d", "100.2", -1, "", "", "d|100|2|d100.2"},
        {"nothing still passes", "INT", "", "", -1, "", "", "||-1|"},
        {"unknown letters pass", "BOOL", "", "", -1, "Q5.3", "", "Q|5|3|Q5.3"},
        {"a text that does not split is kept", "INT", "", "", -1, " 40001 ", "", "||-1|40001"},
    };
    for (const AddressCase &c : loose) {
        SCOPED_TRACE(c.what);
        HmiTag tag = tagOf(c);
        EXPECT_EQ(hmiValidateTagAddress(&tag, HmiAddressSchema()), QString());
        EXPECT_EQ(fields(tag), QString::fromLatin1(c.fields));
    }
}
