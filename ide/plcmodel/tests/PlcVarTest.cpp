#include <PrintQt.h>
#include <plcmodel/PLC_Var.h>
#include <plcmodel/TypeTable.h>

#include <QVariant>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace K = PLC_TypeKind;

namespace {

TEST(PlcVar, DefaultsAndTypedValues)
{
    const PLC_Var plain(QStringLiteral("v"));
    EXPECT_EQ(plain.kind(), PLC_VarKind::Unknown);
    EXPECT_EQ(plain.id(), -1);
    EXPECT_EQ(plain.typeKind(), K::Invalid);
    EXPECT_TRUE(plain.valueBytes().isEmpty());
    EXPECT_TRUE(plain.initialValueBytes().isEmpty());
    EXPECT_EQ(plain.period(), 10);
    EXPECT_EQ(plain.commTimeout(), 500);

    PLC_Var dint(nullptr, QStringLiteral("d"), K::Dint);
    EXPECT_EQ(dint.valueBytes(), QByteArray(4, '\0'));
    EXPECT_EQ(dint.initialValueBytes(), QByteArray(4, '\0'));
    dint.setValueBytes(QByteArray::fromHex("01020304"));
    dint.setDataType(PLC_DataType(K::Int));
    EXPECT_EQ(dint.valueBytes(), QByteArray::fromHex("0102"));
    EXPECT_EQ(dint.initialValueBytes().size(), 2);

    PLC_Var unknownKind(nullptr, QStringLiteral("u"), 200);
    EXPECT_EQ(unknownKind.typeKind(), K::Invalid);
    EXPECT_TRUE(unknownKind.valueBytes().isEmpty());
    unknownKind.setTypeKind(K::String);
    EXPECT_EQ(unknownKind.valueSize(), 128);
    EXPECT_EQ(unknownKind.initialValueBytes().size(), 128);

    PLC_Var constant(nullptr, QStringLiteral("c"), K::Const);
    EXPECT_TRUE(constant.valueBytes().isEmpty());
    constant.setAddress(QStringLiteral("D10"));
    EXPECT_TRUE(constant.areaLetters().isEmpty());
}

// Made with its type in one step or given it afterwards, the variable is the same; the value
// and the initial value start as the same bytes but are written apart.
TEST(PlcVar, MadeWithItsTypeOrGivenItAfterwards)
{
    const QList<PLC_DataType> types = {typeForKind(K::Int), typeForKind(K::Bool), typeForKind(K::String),
                                       typeForKind(K::Const), PLC_DataType::invalid(),
                                       PLC_DataType::fromDeclarationText(QStringLiteral("ARRAY[0..4] OF DINT"))};
    for (const PLC_DataType &type : types) {
        PLC_Var later(QStringLiteral("t"), PLC_VarKind::Temp);
        later.setDataType(type);
        PLC_Var once(QStringLiteral("t"), PLC_VarKind::Temp, type);
        EXPECT_TRUE(once == later) << type.toText().toStdString();
        EXPECT_EQ(once.kind(), PLC_VarKind::Temp);
        EXPECT_EQ(once.typeKind(), type.kind());
        EXPECT_EQ(later.typeKind(), type.kind());
        PLC_Var assigned(QStringLiteral("x"));
        assigned = once;
        EXPECT_EQ(assigned.typeKind(), type.kind());
        EXPECT_EQ(PLC_Var(once).typeKind(), type.kind());
        EXPECT_EQ(once.valueBytes(), QByteArray(qMax(0, type.byteSize()), '\0')) << type.toText().toStdString();
        EXPECT_EQ(once.initialValueBytes().isNull(), later.initialValueBytes().isNull()) << type.toText().toStdString();
        for (PLC_Var *var : {&once, &later}) {
            if (var->valueSize() == 0)
                continue;
            var->setValueBytes(QByteArray(var->valueSize(), '\x5a'));
            EXPECT_EQ(var->initialValueBytes(), QByteArray(var->valueSize(), '\0')) << type.toText().toStdString();
            var->setDataType(typeForKind(K::Dint));
            EXPECT_EQ(var->initialValueBytes(), QByteArray(4, '\0')) << type.toText().toStdString();
        }
    }
    // Fresh variables of one size start from the same zero bytes; a write reaches one alone.
    PLC_Var first(QStringLiteral("a"), PLC_VarKind::Temp, typeForKind(K::Dint));
    PLC_Var second(QStringLiteral("b"), PLC_VarKind::Temp, typeForKind(K::Dint));
    PLC_Var third(nullptr, QStringLiteral("c"), K::Dint);
    first.setValueBytes(QByteArray::fromHex("01020304"));
    second.setFirstValueByte('\x7f');
    third.setValueBit(1, 3);
    EXPECT_EQ(first.valueBytes(), QByteArray::fromHex("01020304"));
    EXPECT_EQ(second.valueBytes(), QByteArray::fromHex("7f000000"));
    EXPECT_EQ(third.valueBytes(), QByteArray::fromHex("08000000"));
    EXPECT_EQ(PLC_Var(QStringLiteral("d"), PLC_VarKind::Temp, typeForKind(K::Dint)).valueBytes(), QByteArray(4, '\0'));
}

TEST(PlcVar, AddressParts)
{
    const QList<std::tuple<qint32, const char *, const char *, qint32>> cases = {
        {K::Bool, "D10.3", "D", 10}, {K::Bool, "X10", "X", 8}, {K::Bool, "X17", "X", 15},
        {K::Int, "D100", "D", 100},  {K::Int, "Valve", "", 0}, {K::Int, "", "", 0},
        {K::Kn, "K4M10", "M", 10},   {K::Int, "D10Z2", "D", 10}, {K::Int, "GVL::D7", "D", 7},
        {K::Int, "K4M10", "K", 10},  {K::Kn, "D100", "", 0},    {K::Const, "D100", "", 0},
        // The compiler's temporaries give these parts straight away.
        {K::Bool, "SM812", "SM", 812}, {K::Int, "SD1000", "SD", 1000}, {K::Real, "SD1002", "SD", 1002}};
    // Twice, so that the second round meets every text after it was seen under another type.
    for (int round = 0; round < 2; ++round) {
        for (const auto &c : cases) {
            PLC_Var var(nullptr, QStringLiteral("v"), std::get<0>(c));
            var.setAddress(QString::fromUtf8(std::get<1>(c)));
            EXPECT_EQ(var.address(), QString::fromUtf8(std::get<1>(c)));
            EXPECT_EQ(var.areaLetters(), QString::fromUtf8(std::get<2>(c))) << std::get<1>(c) << round;
            EXPECT_EQ(var.addressNumber(), std::get<3>(c)) << std::get<1>(c) << round;
        }
    }
}

TEST(PlcVar, ValueSetters)
{
    PLC_Var var(nullptr, QStringLiteral("w"), K::Dint);
    var.setValueBytes(QByteArray::fromHex("aabbccddeeff"));
    EXPECT_EQ(var.valueBytes(), QByteArray::fromHex("aabbccdd"));
    var.setValueBytes(QByteArray::fromHex("11"));
    EXPECT_EQ(var.valueBytes(), QByteArray::fromHex("11bbccdd"));
    var.setValueBytesIfFits(QByteArray::fromHex("0000000000"));
    EXPECT_EQ(var.valueBytes(), QByteArray::fromHex("11bbccdd"));
    var.setFirstValueByte('\x22');
    var.setValueBit(1, 0);
    var.setValueBit(0, 9);
    var.setValueBit(1, 16);
    EXPECT_EQ(var.valueBytes(), QByteArray::fromHex("23b9ccdd"));
    var.setId(0x10005);
    EXPECT_EQ(var.idValueRecord(), QByteArray::fromHex("0005000423b9ccdd"));
}

TEST(PlcVar, CopyAndCompare)
{
    PLC_Var a(nullptr, QStringLiteral("a"), K::Int);
    a.setAddress(QStringLiteral("D5"));
    a.setComment(QStringLiteral("speed"));
    a.setId(3);
    a.addReference(QStringLiteral("Main"), QStringLiteral(" LD row:1 col:2"));
    a.addReference(QStringLiteral("Main"), QStringLiteral(" LD row:1 col:2"));
    EXPECT_EQ(a.references().size(), 1u);
    PLC_Var b(a);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(b.areaLetters(), QStringLiteral("D"));
    b.setExternalAccess(true);
    b.setPeriod(99);
    EXPECT_TRUE(a == b);
    b.setValueBytes(QByteArray::fromHex("0100"));
    EXPECT_FALSE(a == b);
    a = a;
    EXPECT_EQ(a.name(), QStringLiteral("a"));
    b.removeReference(QStringLiteral("Main"), QString());
    EXPECT_EQ(b.references().size(), 1u);
    b.removeReference(QStringLiteral("Main"), QStringLiteral(" LD row:1 col:2"));
    EXPECT_TRUE(b.references().empty());
}

TEST(PlcVar, KindNames)
{
    EXPECT_EQ(varKindFromName(QStringLiteral("Temp")), PLC_VarKind::Temp);
    EXPECT_EQ(varKindFromName(QStringLiteral("input")), PLC_VarKind::Unknown);
    EXPECT_EQ(varKindFromSectionName(QStringLiteral("IO")), PLC_VarKind::InOut);
    EXPECT_EQ(varKindFromSectionName(QStringLiteral("var")), PLC_VarKind::Static);
    EXPECT_EQ(varKindFromSectionName(QString()), PLC_VarKind::Unknown);
    EXPECT_EQ(varKindText(5), QStringLiteral("Unknown"));
    EXPECT_EQ(varKindText(7), QStringLiteral("Unknown"));
    EXPECT_EQ(varKindText(8), QStringLiteral("Function block FB"));
    EXPECT_EQ(varKindNames().size(), 6);
}

TEST(PlcVar, TravelsInVariants)
{
    const PLC_VAR_PTR var = std::make_shared<PLC_Var>(QStringLiteral("v"));
    EXPECT_EQ(QMetaType::type("PLC_VAR_PTR"), qMetaTypeId<PLC_VAR_PTR>());
    const QVariant list = QVariant::fromValue(std::vector<PLC_VAR_PTR>{var, var});
    EXPECT_TRUE(list.canConvert<QVariantList>());
    EXPECT_EQ(list.value<QSequentialIterable>().size(), 2);
}

TEST(BigEndian, Helpers)
{
    QByteArray bytes;
    appendBE16(bytes, 0x12345);
    appendBE32(bytes, 0x01020304u);
    EXPECT_EQ(bytes, QByteArray::fromHex("234501020304"));
    bool ok = true;
    EXPECT_EQ(readBE16(QByteArray::fromHex("ab"), &ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(readBE16(bytes, &ok), 0x2345);
    EXPECT_TRUE(ok);
}

// The monitor thread writes whole values while the GUI thread reads them and
// copies or compares variables: a reader must never see a half-written value.
TEST(PlcVarThreads, ValuesAreNeverTorn)
{
    auto var = std::make_shared<PLC_Var>(nullptr, QStringLiteral("v"), K::Lword);
    auto other = std::make_shared<PLC_Var>(nullptr, QStringLiteral("o"), K::Lword);
    const QByteArray patternA(8, '\x11');
    const QByteArray patternB(8, '\x22');
    std::atomic<bool> stop{false};
    std::thread monitor([&] {
        for (int i = 0; i < 20000; ++i) {
            var->setValueBytes(i % 2 ? patternA : patternB);
            *other = *var;
        }
        stop = true;
    });
    std::thread gui([&] {
        int checked = 0;
        while (!stop || checked < 1000) {
            const QByteArray value = var->valueBytes();
            if (value != patternA && value != patternB && value != QByteArray(8, '\0'))
                ADD_FAILURE() << value.toHex().constData();
            (void)(*var == *other);
            *var = *other;
            ++checked;
        }
    });
    monitor.join();
    gui.join();
}

} // namespace
