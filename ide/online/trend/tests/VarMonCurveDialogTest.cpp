// The monitor's curve window: its curves, their limit, and the values it
// plots from the project's monitor broadcast.
#include <app/Global.h>
#include <frames/tests/ModalAnswerer.h>
#include <frames/tests/Screenshot.h>
#include <online/trend/VarMonCurveDialog.h>
#include <plcmodel/PLC_TypeKind.h>

#include <gtest/gtest.h>

#include <QtEndian>

namespace K = PLC_TypeKind;

namespace {

// Each call makes a new object with its name as its address, so two calls with equal arguments
// give equal variables that are not the same object.
PLC_VAR_PTR variable(const QString &name, const PLC_DataType &type)
{
    auto var = std::make_shared<PLC_Var>(nullptr, name, type);
    var->setAddress(name);
    return var;
}

// Speed comes first and takes bytes 0 to 3, On follows in byte 4. The broadcast test below builds
// its raw bytes in this layout.
PLC_DataType driveType()
{
    return PLC_DataType(QStringLiteral("Drive"),
                        {{QStringLiteral("Speed"), PLC_DataType(K::Real)}, {QStringLiteral("On"), PLC_DataType(K::Bool)}},
                        K::Struct, false);
}

void broadcast(const std::vector<PLC_VAR_PTR> &monitored)
{
    emit Global::instance()->sigBroadcastMsg(BroadcastMonitorValuesRefreshed, QVariant::fromValue(monitored));
}

// Gives the lowest `size` bytes, least significant first: -5 in 2 bytes is FB FF. The buffer holds
// four bytes, so size must not exceed 4.
QByteArray bytesOf(qint32 value, int size)
{
    char raw[4];
    qToLittleEndian(value, raw);
    return QByteArray(raw, size);
}

} // namespace

TEST(VarMonCurveDialog, OneCurvePerMemberUpToEight)
{
    VarMonCurveDialog window(2);
    EXPECT_EQ(window.windowTitle(), "Var Curve 3");
    const PLC_VAR_PTR drive = variable("D10", driveType());
    window.addVariables({drive}, {{"Speed"}});
    // Adding the same member a second time must not make a second curve.
    window.addVariables({drive}, {{"Speed"}});
    EXPECT_EQ(window.variables().size(), 1);
    // A member's curve is named after variable, member and type, while a plain variable such as
    // D107 below gives its name alone.
    EXPECT_EQ(window.plot()->curveName(0), "D10.Speed(REAL)");
    for (int i = 1; i < 8; ++i)
        window.addVariables({variable(QStringLiteral("D%1").arg(100 + i), PLC_DataType(K::Int))}, {{}});
    EXPECT_EQ(window.plot()->curveName(7), "D107");
    EXPECT_EQ(window.plot()->shownCurves().size(), 8);
    ModalAnswerer answerer;
    // The ninth curve is refused with a message box. The answerer is created first, because the
    // modal box would otherwise block the test.
    window.addVariables({variable("D200", PLC_DataType(K::Int))}, {{}});
    EXPECT_EQ(answerer.texts, QStringList({"Error|Exceeding the maximum monitoring quantity"}));
    EXPECT_EQ(window.variables().size(), 8);
}

TEST(VarMonCurveDialog, PlotsSignedAndUnsignedValuesAndMembers)
{
    // The type decides how equal bytes are read: FB FF is -5 as INT but 65531 as UINT, and four
    // bytes of FF are 4294967295 as UDINT.
    const struct
    {
        qint32 kind;
        QByteArray bytes;
        double plotted;
    } cases[] = {
        {K::Int, bytesOf(-5, 2), -5},       {K::Dint, bytesOf(-7, 4), -7},         {K::Sint, bytesOf(-3, 1), -3},
        {K::Uint, bytesOf(65531, 2), 65531}, {K::Udint, bytesOf(-1, 4), 4294967295.0}, {K::Bool, QByteArray(1, 1), 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VarMonCurveDialog::plottedValue(c.bytes, PLC_DataType(c.kind)), c.plotted) << c.kind;

    // The window takes its values from the equal variables of the broadcast.
    VarMonCurveDialog window(0);
    const PLC_VAR_PTR drive = variable("D10", driveType());
    const PLC_VAR_PTR count = variable("D20", PLC_DataType(K::Int));
    // The drive is listed twice, once per member, so curves 0, 1 and 2 are Speed, On and the
    // counter.
    window.addVariables({drive, drive, count}, {{"Speed"}, {"On"}, {}});
    ASSERT_EQ(window.plot()->shownCurves().size(), 3);
    EXPECT_TRUE(window.plot()->history(0).isEmpty());

    const PLC_VAR_PTR polledDrive = variable("D10", driveType());
    const float speed = 1.5f;
    QByteArray driveBytes(reinterpret_cast<const char *>(&speed), 4);
    // Four bytes of Speed and one of On make 5; zeros fill the rest up to the full size of the
    // structure.
    driveBytes += QByteArray(1, 1) + QByteArray(polledDrive->valueSize() - 5, '\0');
    polledDrive->setValueBytes(driveBytes);
    const PLC_VAR_PTR polledCount = variable("D20", PLC_DataType(K::Int));
    polledCount->setValueBytes(bytesOf(-5, 2));
    // This variable shares the name D20 but is a DINT, and it comes first in the broadcast. Curve
    // 2 must pass over it and take -5, not 99.
    const PLC_VAR_PTR otherType = variable("D20", PLC_DataType(K::Dint));
    otherType->setValueBytes(bytesOf(99, 4));
    broadcast({otherType, polledDrive, polledCount});
    ASSERT_EQ(window.plot()->history(0).size(), 1);
    EXPECT_EQ(window.plot()->history(0).last().value, 1.5);
    EXPECT_EQ(window.plot()->history(1).last().value, 1);
    EXPECT_EQ(window.plot()->history(2).last().value, -5);

    // Without broadcasts the curves stand still; other messages are no samples.
    emit Global::instance()->sigBroadcastMsg(BroadcastVariablesChanged, QVariant());
    EXPECT_EQ(window.plot()->history(2).size(), 1);
    window.resize(752, 633);
    saveScreenshot(&window, QStringLiteral("screenshots"), QStringLiteral("var-curve-window"));
}
