/*
 * Checks how PLC data types are built, sized, printed, compared, parsed from declaration text,
 * stored as XML and split into members. Small builders at the top make the types, and two
 * table-driven suites share one case struct: one prints each type, the other writes it as XML,
 * parses that text again and compares the rebuilt type. Another table feeds declaration texts to
 * the parser and judges the result by its printed form, so the parsing checks lean on the printing
 * ones. The tests share no mutable state and can run in any order.
 */
#include <PrintQt.h>
#include <plcmodel/PLC_DataType.h>
#include <plcmodel/TypeTable.h>
#include <plcmodel/TypeText.h>

#include <QDomDocument>

#include <gtest/gtest.h>

namespace K = PLC_TypeKind;

namespace {

// The size is in bytes. 20 gives a type printed as STRING[20], while 128 is the standard size of a
// string (1024 bits) and prints as plain STRING.
PLC_DataType stringOf(int bytes)
{
    PLC_DataType type(K::String);
    type.setByteSize(bytes);
    return type;
}

// A refused text comes back as a type of kind Invalid, so a test that uses this for its set-up
// needs a text known to parse.
PLC_DataType parse(const char *text)
{
    return PLC_DataType::fromDeclarationText(QString::fromUtf8(text));
}

// The values are deliberately not the positions in the list: Red is 1 and Green is 2, so a lookup
// that returned the index 0 or 1 would fail the literal checks.
PLC_DataType colorEnum()
{
    return PLC_DataType(QStringLiteral("Color"), {{QStringLiteral("Red"), 1}, {QStringLiteral("Green"), 2}});
}

// The document goes through toString() and a second parse, so the type is rebuilt from XML text
// and not from the nodes just written. The reading constructor takes the parent of the DataType
// element, which is why it gets the document element, the counterpart of the root that writeXml()
// filled.
PLC_DataType roundTrip(const PLC_DataType &type)
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("root"));
    document.appendChild(root);
    PLC_DataType::writeXml(document, root, type);
    QDomDocument reread;
    reread.setContent(document.toString());
    return PLC_DataType(reread.documentElement());
}

TEST(DataType, ConstructorsGiveKindAndStandardSize)
{
    // A type built without arguments is a one-bit BOOL, not the invalid kind.
    EXPECT_EQ(PLC_DataType().kind(), K::Bool);
    EXPECT_EQ(PLC_DataType().bitSize(), 1);
    EXPECT_EQ(PLC_DataType(K::Dt).bitSize(), 32);
    EXPECT_EQ(PLC_DataType(K::String).bitSize(), 1024);
    // A kind number of 200 yields size 0; the constructor takes the number without failing.
    EXPECT_EQ(PLC_DataType(200).bitSize(), 0);
    EXPECT_EQ(PLC_DataType(K::Lreal).byteSize(), 8);
    EXPECT_EQ(PLC_DataType(K::Dint).wordCount(), 2);
    // These counts are fixed, so adding a kind to either table means changing them here. The size
    // table holds one row more than the name table.
    EXPECT_EQ(kindNameTable().size(), 29);
    EXPECT_EQ(kindSizeTable().size(), 30);
    EXPECT_EQ(colorEnum().bitSize(), 32);
}

// Every kind a type can name has its own row of traits, and the integers' traits give IEC's
// ranges: a kind added to the names without a row would read as Invalid everywhere.
TEST(DataType, EveryNamedKindHasItsTraits)
{
    // The kinds come from the name table itself, so a newly named kind is checked without touching
    // this loop. The width is held in two places, the traits row and the standard size, and both
    // must agree.
    for (auto it = kindNameTable().begin(); it != kindNameTable().end(); ++it) {
        EXPECT_EQ(K::traits(it.key()).kind, it.key()) << it.value().toStdString();
        EXPECT_EQ(K::traits(it.key()).bits, kindStandardBits(it.key())) << it.value().toStdString();
    }
    struct Range
    {
        qint32 kind;
        bool isSigned;
        int bits;
    };
    // Each row states sign and width separately, because a signed and an unsigned kind of one
    // width differ only in the sign: SINT and USINT are both 8 bits.
    const Range integers[] = {{K::Sint, true, 8},   {K::Usint, false, 8},  {K::Int, true, 16},
                              {K::Uint, false, 16}, {K::Dint, true, 32},   {K::Udint, false, 32},
                              {K::Lint, true, 64},  {K::Ulint, false, 64}};
    for (const Range &r : integers) {
        EXPECT_TRUE(K::traits(r.kind).integer) << kindName(r.kind).toStdString();
        EXPECT_EQ(K::isSignedInteger(r.kind), r.isSigned) << kindName(r.kind).toStdString();
        EXPECT_EQ(K::isUnsignedInteger(r.kind), !r.isSigned) << kindName(r.kind).toStdString();
        EXPECT_EQ(K::traits(r.kind).bits, r.bits) << kindName(r.kind).toStdString();
    }
    // BYTE to LWORD have integer widths but are bit strings, so neither sign test may claim them.
    // The same goes for BOOL, the reals, TIME and STRING.
    for (const qint32 kind : {K::Bool, K::Byte, K::Word, K::Dword, K::Lword, K::Real, K::Lreal, K::Time, K::String})
        EXPECT_FALSE(K::isSignedInteger(kind) || K::isUnsignedInteger(kind)) << kindName(kind).toStdString();
    // An unknown number gets the Invalid row, so callers can read traits of any kind number they
    // meet, for example one from a damaged file.
    EXPECT_EQ(K::traits(12345).kind, qint32(K::Invalid));
}

// One row of the printing and the XML suites. The XML suite compares types and leaves text empty.
// name becomes the last part of the test name, where GoogleTest accepts only letters, digits and
// underscores, and it must be unique within a suite.
struct TextCase
{
    const char *name;
    PLC_DataType type;
    const char *text;
};

class DataTypeText : public ::testing::TestWithParam<TextCase> {};

TEST_P(DataTypeText, ToText)
{
    EXPECT_EQ(GetParam().type.toText(), QString::fromUtf8(GetParam().text));
}

// The rows pin exact spellings, including letter case. A string shows its length only when that
// differs from the standard 128 bytes, a pointer or array prints its element type after it, and an
// enumeration prints just its name. An array without members prints as ARRAY, while one whose only
// member is invalid still prints the brackets, with nothing in them.
INSTANTIATE_TEST_SUITE_P(Types, DataTypeText, ::testing::Values(
    TextCase{"int", PLC_DataType(K::Int), "INT"},
    TextCase{"string128", stringOf(128), "STRING"},
    TextCase{"string20", stringOf(20), "STRING[20]"},
    TextCase{"const", PLC_DataType(K::Const), "Const"},
    TextCase{"invalid", PLC_DataType(K::Invalid), "INVILD"},
    TextCase{"wildcard", PLC_DataType(K::Wildcard), ""},
    TextCase{"bcd", PLC_DataType(K::Bcd), "BCd"},
    TextCase{"bare_pointer", PLC_DataType(K::Pointer), "POINTER"},
    TextCase{"pointer", PLC_DataType(K::Pointer, PLC_DataType(K::Int)), "POINTER TO INT"},
    TextCase{"reference", PLC_DataType(K::Reference, colorEnum()), "REFERENCE TO Color"},
    TextCase{"enum", colorEnum(), "Color"},
    TextCase{"bare_array", PLC_DataType(QString(), {}, K::Array, true), "ARRAY"},
    TextCase{"array2d", parse("ARRAY[1..10,0..3] OF INT"), "ARRAY[1..10,0..3] OF INT"},
    TextCase{"array_negative_read", makeArrayType(QStringLiteral("0..2"), stringOf(20)), "ARRAY[0..2] OF STRING[20]"},
    TextCase{"damaged_array", PLC_DataType(QString(), {{QStringLiteral("ARRAY0"), PLC_DataType(K::Invalid)}},
                                           K::Array, true), "ARRAY[] OF "}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DataType, CompoundSizesFollowTheMemberLayout)
{
    // Ten BOOLs from makeArrayType() take one bit each, and 10 bits round up to a 16-bit word. The
    // list built below passes false as its last argument and counts a whole byte for each BOOL: 10
    // * 8 = 80.
    const PLC_DataType boolArray = makeArrayType(QStringLiteral("0..9"), PLC_DataType(K::Bool));
    EXPECT_EQ(boolArray.bitSize(), 16);
    PLC_NamedTypeList bools;
    for (int i = 0; i < 10; ++i)
        bools.append({QStringLiteral("ARRAY%1").arg(i), PLC_DataType(K::Bool)});
    EXPECT_EQ(PLC_DataType(QString(), bools, K::Array, false).bitSize(), 80);
    EXPECT_EQ(parse("ARRAY[1..3] OF INT").bitSize(), 48);
    // The INT starts on a word boundary, so the BOOL before it fills a word, and the trailing BOOL
    // is padded to one as well: 16 + 16 + 16 = 48 bits.
    const PLC_DataType s(QStringLiteral("S"), {{QStringLiteral("a"), PLC_DataType(K::Bool)},
                                               {QStringLiteral("b"), PLC_DataType(K::Int)},
                                               {QStringLiteral("c"), PLC_DataType(K::Bool)}}, K::Struct, true);
    EXPECT_EQ(s.bitSize(), 48);
    EXPECT_EQ(findTypeByName(QStringLiteral("T_32Bit")).bitSize(), 80);
    // A negative lower bound is refused for the whole type, even though -2..3 would describe six
    // elements.
    EXPECT_EQ(parse("ARRAY[-2..3] OF INT").kind(), K::Invalid);
    const PLC_DataType bounded = makeArrayType(QStringLiteral("2..5"), PLC_DataType(K::Int));
    EXPECT_EQ(bounded.arrayLowerBound(), 2);
    EXPECT_EQ(bounded.arrayUpperBound(), 5);
}

TEST(DataType, EqualityIgnoresCommentsButNotStructNames)
{
    PLC_DataType a(K::Int);
    PLC_DataType b(K::Int);
    a.setComment(QStringLiteral("one"));
    EXPECT_TRUE(a.equals(b));
    // Both structs use the same member list, so only the type name can make them unequal.
    const PLC_NamedTypeList members = {{QStringLiteral("x"), PLC_DataType(K::Int)}};
    EXPECT_FALSE(PLC_DataType(QStringLiteral("A"), members, K::Struct, true)
                     .equals(PLC_DataType(QStringLiteral("B"), members, K::Struct, true)));
    EXPECT_TRUE(stringOf(20).differs(stringOf(21)));
    EXPECT_TRUE(PLC_DataType(K::Bool) < PLC_DataType(K::Int));
    // Arrays of one element type but different lengths are equivalent in the order.
    const PLC_DataType shortArray = parse("ARRAY[0..1] OF INT");
    const PLC_DataType longArray = parse("ARRAY[0..5] OF INT");
    // Neither is less than the other, so an ordered map or set that uses this operator would keep
    // a single entry for both, although their lengths differ.
    EXPECT_FALSE(shortArray < longArray);
    EXPECT_FALSE(longArray < shortArray);
}

TEST(DataType, EnumerationLiterals)
{
    const PLC_DataType color = colorEnum();
    bool ok = false;
    // Lookup by value ignores letter case in the type name as well as in the literal, so color#red
    // finds Red. Success is told by ok, since a returned number alone could also be a real value.
    EXPECT_EQ(color.enumValue(QStringLiteral("color#red"), &ok), 1);
    EXPECT_TRUE(ok);
    color.enumValue(QStringLiteral("Color#Blue"), &ok);
    EXPECT_FALSE(ok);
    // Unlike enumValue(), this test is case-sensitive: only the exact declared spelling counts as
    // a literal.
    EXPECT_FALSE(color.isEnumLiteral(QStringLiteral("color#red")));
    EXPECT_TRUE(color.isEnumLiteral(QStringLiteral("Color#Red")));
    // Here the bare member name is enough, without the Color# prefix, and case is ignored again.
    EXPECT_EQ(color.enumValueText(QStringLiteral("GREEN")), QStringLiteral("2"));
    EXPECT_EQ(color.enumLiteral(2), QStringLiteral("Color#Green"));
    EXPECT_TRUE(color.enumLiteral(7).isEmpty());
}

class DataTypeXml : public ::testing::TestWithParam<TextCase> {};

TEST_P(DataTypeXml, RoundTripGivesAnEqualType)
{
    const PLC_DataType back = roundTrip(GetParam().type);
    EXPECT_TRUE(back.equals(GetParam().type)) << back.toText().toStdString();
    // equals() ignores comments, so a comment lost in the XML would go unnoticed without this
    // separate check.
    EXPECT_EQ(back.comment(), GetParam().type.comment());
}

// The type is taken by value, so the comment is set on a copy and the caller's type stays as it
// was.
static PLC_DataType commented(PLC_DataType type, const char *comment)
{
    type.setComment(QString::fromUtf8(comment));
    return type;
}

INSTANTIATE_TEST_SUITE_P(Types, DataTypeXml, ::testing::Values(
    TextCase{"int", commented(PLC_DataType(K::Int), "counter"), ""},
    TextCase{"enum", colorEnum(), ""},
    TextCase{"pointer", PLC_DataType(K::Pointer, PLC_DataType(K::Real)), ""},
    TextCase{"bare_reference", PLC_DataType(K::Reference), ""},
    TextCase{"array2d", parse("ARRAY[1..2,0..1] OF DINT"), ""},
    TextCase{"timer", findTypeByName(QStringLiteral("T_32Bit")), ""},
    TextCase{"struct_member_comment",
             PLC_DataType(QStringLiteral("S"), {{QStringLiteral("v"), commented(PLC_DataType(K::Word), "raw")}},
                          K::Struct, true), ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DataTypeXmlRead, DamagedOrShortFormsReadSafely)
{
    // The XML form does not carry the string length: a STRING[20] reads back with the standard
    // size and prints as STRING.
    EXPECT_EQ(roundTrip(stringOf(20)).toText(), QStringLiteral("STRING"));
    QDomDocument document;
    document.setContent(QStringLiteral("<r><DataType name='x'/></r>"));
    // A DataType element without a baseType reads as Const, while a parent without any DataType
    // child reads as Invalid.
    EXPECT_EQ(PLC_DataType(document.documentElement()).kind(), K::Const);
    document.setContent(QStringLiteral("<r><other/></r>"));
    EXPECT_EQ(PLC_DataType(document.documentElement()).kind(), K::Invalid);
    // 36 is a pointer, but its child is text where a subType element belongs, so the result is
    // Invalid and not a bare pointer.
    document.setContent(QStringLiteral("<r><DataType baseType='36'>text</DataType></r>"));
    EXPECT_EQ(PLC_DataType(document.documentElement()).kind(), K::Invalid);
    // An invalid element does not spoil the array around it: the outer kind survives the round
    // trip.
    const PLC_DataType damaged = roundTrip(PLC_DataType(QString(), {{QStringLiteral("ARRAY0"), PLC_DataType(K::Invalid)}},
                                                        K::Array, true));
    EXPECT_EQ(damaged.kind(), K::Array);
}

TEST(DataTypeXmlRead, DeepNestingIsRefusedNotFollowed)
{
    // Builds 5000 pointers nested in one another around one plain type. Following each level by
    // recursion could exhaust the stack.
    QString xml;
    for (int i = 0; i < 5000; ++i)
        xml += QStringLiteral("<DataType baseType='36'><subType>");
    xml += QStringLiteral("<DataType baseType='8'/>");
    for (int i = 0; i < 5000; ++i)
        xml += QStringLiteral("</subType></DataType>");
    QDomDocument document;
    ASSERT_TRUE(document.setContent(QStringLiteral("<r>") + xml + QStringLiteral("</r>")));
    // The outer levels are kept and the chain ends in an Invalid type where reading stops, so the
    // type at the bottom is never reached.
    const PLC_DataType deep(document.documentElement());
    EXPECT_EQ(deep.kind(), K::Pointer);
    EXPECT_EQ(PLC_DataType::innermostElementType(deep, true).kind(), K::Invalid);
    EXPECT_EQ(parse("POINTER TO POINTER TO INT").toText(), QStringLiteral("POINTER TO POINTER TO INT"));
    // The text parser differs from the XML reader here: too deep a nesting makes the whole type
    // invalid, with no outer pointers left.
    EXPECT_FALSE(PLC_DataType::fromDeclarationText(QStringLiteral("POINTER TO ").repeated(20000) + "INT").isValid());
}

TEST(DataTypeXmlRead, ElementsOutOfOrderCutNoBytes)
{
    QDomDocument document;
    ASSERT_TRUE(document.setContent(QStringLiteral(
        "<r><DataType baseType='127'><subType name='ARRAY5'><DataType baseType='8'/></subType>"
        "<subType name='ARRAY2'><DataType baseType='8'/></subType></DataType></r>")));
    // The higher index comes first. ARRAY5 is found at the start of the value, while ARRAY2,
    // listed after it with a lower index, has no usable place: reading it gives no bytes, and
    // writing to it returns the value unchanged.
    const PLC_DataType damaged(document.documentElement());
    const QByteArray value = QByteArray::fromHex("01000200");
    EXPECT_TRUE(subValue(value, damaged, {QStringLiteral("ARRAY2")}).bytes.isEmpty());
    EXPECT_EQ(withSubValue(value, damaged, {QStringLiteral("ARRAY2")}, QByteArray::fromHex("ffff")), value);
    EXPECT_EQ(subValue(value, damaged, {QStringLiteral("ARRAY5")}).bytes.toHex(), QByteArray("0100"));
}

TEST(DataType, MemberPathsAndLeaves)
{
    const PLC_DataType inner(QStringLiteral("In"), {{QStringLiteral("b"), PLC_DataType(K::Int)}}, K::Struct, true);
    const PLC_DataType element(QStringLiteral("E"), {{QStringLiteral("x"), PLC_DataType(K::Bool)}}, K::Struct, true);
    const PLC_DataType outer(QStringLiteral("Out"),
                             {{QStringLiteral("a"), inner},
                              {QStringLiteral("arr"), makeArrayType(QStringLiteral("1..2"), element)}},
                             K::Struct, true);
    // Paths count array elements from 0 whatever the declared bounds are: 1..2 gives arr[0] and
    // arr[1]. Structs and arrays appear themselves as well as their members.
    const QStringList paths = collectMemberPaths(outer).keys();
    EXPECT_EQ(paths, (QStringList{"a", "a.b", "arr", "arr[0]", "arr[0].x", "arr[1]", "arr[1].x"}));
    // Only the ends of the paths count as leaves: a.b, arr[0].x and arr[1].x, in member order. A
    // struct without members therefore has none.
    const QList<PLC_DataType> leaves = collectLeafTypes(outer);
    ASSERT_EQ(leaves.size(), 3);
    EXPECT_EQ(leaves.at(0).kind(), K::Int);
    EXPECT_EQ(leaves.at(2).kind(), K::Bool);
    EXPECT_TRUE(collectLeafTypes(PLC_DataType(QStringLiteral("E"), {}, K::Struct, true)).isEmpty());
    EXPECT_EQ(elementTypeOf(PLC_DataType(K::Pointer, PLC_DataType(K::Int))).kind(), K::Int);
    EXPECT_EQ(elementTypeOf(PLC_DataType(QString(), {}, K::Array, true)).kind(), K::Invalid);
}

struct DeclCase
{
    const char *text;
    const char *expectedText;  // nullptr: the invalid type
};

class DeclarationText : public ::testing::TestWithParam<DeclCase> {};

TEST_P(DeclarationText, ParsesTypeText)
{
    const PLC_DataType type = PLC_DataType::fromDeclarationText(QString::fromUtf8(GetParam().text));
    // The invalid type has a printed text of its own, so a refusal is judged by the kind and not
    // by the text.
    if (!GetParam().expectedText)
        EXPECT_EQ(type.kind(), K::Invalid) << type.toText().toStdString();
    else
        EXPECT_EQ(type.toText(), QString::fromUtf8(GetParam().expectedText));
}

// Keywords match in any letter case, and string lengths may stand in either bracket form but must
// lie in 1..128. Arrays may hold at most 65536 elements: 256 * 256 just fits, 257 * 256 does not.
// 4294967296 is 2^32, which would wrap to 0 in 32 bits and pass for a short array. A DINT array of
// 65536 elements has an allowed count but needs 262144 bytes, over the memory limit.
INSTANTIATE_TEST_SUITE_P(Texts, DeclarationText, ::testing::Values(
    DeclCase{"int", "INT"},
    DeclCase{"  Pointer to array[1..3] of string(20) ", "POINTER TO ARRAY[1..3] OF STRING[20]"},
    DeclCase{"array[0..1,0..2] of int", "ARRAY[0..1,0..2] OF INT"},
    DeclCase{"ARRAY[] OF INT", "INT"},
    DeclCase{"ARRAY[-1..3] OF INT", nullptr},
    DeclCase{"ARRAY[3..1] OF INT", nullptr},
    DeclCase{"ARRAY[0..3 OF INT", nullptr},
    DeclCase{"STRING(128)", "STRING"},
    DeclCase{"STRING[80]", "STRING[80]"},
    DeclCase{"STRING(0)", nullptr},
    DeclCase{"STRING(129)", nullptr},
    DeclCase{"STRING()", nullptr},
    DeclCase{"POINTER TO NoSuchType", nullptr},
    DeclCase{"ARRAY[0..2000000000] OF INT", nullptr},
    DeclCase{"ARRAY[0..99999999999999999999] OF INT", nullptr},
    DeclCase{"ARRAY[0..4294967296] OF INT", nullptr},
    DeclCase{"ARRAY[0..255,0..255] OF INT", "ARRAY[0..255,0..255] OF INT"},
    DeclCase{"ARRAY[0..256,0..255] OF INT", nullptr},
    DeclCase{"ARRAY[0..65535] OF DINT", nullptr},
    DeclCase{"ARRAY[0..65535] OF ARRAY[0..65535] OF INT", nullptr}));

TEST(DeclarationText, OversizedArrayIsRefusedWithAMessage)
{
    QString error;
    EXPECT_FALSE(makeArrayType(QStringLiteral("0..2000000000"), PLC_DataType(K::Int), &error).isValid());
    EXPECT_EQ(error, QStringLiteral("Array [0..2000000000] has more than 65536 elements"));
    error.clear();
    // This bound does not fit a 32-bit integer, so it is reported as a bad bound before any
    // elements are counted.
    EXPECT_FALSE(PLC_DataType::fromDeclarationText(QStringLiteral("ARRAY[0..99999999999] OF INT"), &error).isValid());
    EXPECT_EQ(error, QStringLiteral("Invalid array bounds '0..99999999999'"));
    // The inner array is valid by itself: 65536 INTs take exactly 131072 bytes. Two of them need
    // 262144, so the limit must apply to the total size and not just to the count of 2.
    EXPECT_FALSE(makeArrayType(QStringLiteral("1..2"), makeArrayType(QStringLiteral("0..65535"), PLC_DataType(K::Int)),
                               &error).isValid());
    EXPECT_EQ(error, QStringLiteral("Array [1..2] needs 262144 bytes; at most 131072 bytes fit in the PLC memory"));
}

TEST(DeclarationText, HelpersOnTypeTexts)
{
    // Empty parts are dropped and the rest trimmed. A comma inside brackets does not split, so the
    // array below stays one part.
    EXPECT_EQ(splitTopLevelCommas(QStringLiteral(" , INT,, REAL ,")), (QStringList{"INT", "REAL"}));
    EXPECT_EQ(splitTopLevelCommas(QStringLiteral("ARRAY[0..1, 0..3] OF INT, REAL")).size(), 2);
    EXPECT_EQ(baseTypeName(QStringLiteral("POINTER TO ARRAY[0..3] OF STRING(20)")), QStringLiteral("STRING"));
    EXPECT_EQ(arrayBoundsText(parse("ARRAY[1..10,0..3] OF INT")), QStringLiteral("1..10,0..3"));
    EXPECT_TRUE(arrayBoundsText(PLC_DataType(K::Int)).isEmpty());
    const PLC_DataType strings = parse("ARRAY[0..3] OF STRING(20)");
    // With false the innermost string has the standard 128 bytes; with true it keeps its declared
    // 20.
    EXPECT_EQ(PLC_DataType::innermostElementType(strings, false).byteSize(), 128);
    EXPECT_EQ(PLC_DataType::innermostElementType(strings, true).byteSize(), 20);
}

} // namespace
