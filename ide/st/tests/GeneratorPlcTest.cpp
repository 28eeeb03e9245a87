#include <st/ILCodeGenerator.h>

#include <st/BuildMessage.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PlcHostServices.h>

#include <gtest/gtest.h>

namespace {

// A PLC without a device description keeps the default temporary ranges:
// main program 500..799, interrupts 800..999.
class GeneratorWithPlc : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlcHostServices::setDescriptionLocator([](const QString &, const QString &) { return QString(); });
        PlcHostServices::setNotifier([](const QString &, const QString &) {});
        plc = std::make_unique<PLC>(nullptr, "Fam", "None", 1);
        plc->name = "PLC_1";
        plc->resetTempAllocation();
    }
    void TearDown() override { PlcHostServices::reset(); }

    std::unique_ptr<PLC> plc;
    QStringList shown;
    BuildMessageCapture capture{&shown, nullptr};
};

TEST_F(GeneratorWithPlc, TemporariesComeFromThePlcsRange)
{
    ILCodeGenerator generator(nullptr, plc.get(), "PLC_1/Main", 0, true);
    EXPECT_EQ(generator.allocTempFlag(1)->address(), "SM500");
    EXPECT_EQ(generator.allocTempOfKind(PLC_TypeKind::Int, 1)->address(), "SD500");
    for (int n = 501; n < 800; ++n)
        ASSERT_TRUE(generator.allocTempFlag(1)) << n;
    EXPECT_FALSE(generator.allocTempFlag(1));
    EXPECT_EQ(shown.join('|').toStdString(),
              "Error: Temporary flag register allocation out of range Program Edit line:1");
    generator.releaseTemps();
    EXPECT_EQ(generator.allocTempFlag(2)->address(), "SM500");

    plc->setInterruptContext(true);
    plc->resetTempAllocation();
    EXPECT_EQ(generator.allocTempOfKind(PLC_TypeKind::Dint, 3)->address(), "SD800");
    plc->setInterruptContext(false);
}

TEST_F(GeneratorWithPlc, CallFrameLineReportsTheTemporariesInUse)
{
    ILCodeGenerator generator(nullptr, plc.get(), "PLC_1/Main", 0, true);
    TempFrameMark mark;
    mark.active = true;
    mark.wordMark = plc->tempCursor();
    mark.flagMark = plc->tempFlagCursor();
    for (int i = 0; i < 4; ++i)
        generator.allocTempOfKind(PLC_TypeKind::Int, 1);
    generator.allocTempFlag(1);
    EXPECT_EQ(generator.callFrameLine("FB", 5, 2, mark, 0), "FB K5 K2 K500 K500 K4 K1 K0");
    EXPECT_EQ(mark.wordsUsed, 4);
    EXPECT_EQ(mark.flagsUsed, 1);
}

TEST_F(GeneratorWithPlc, BlocksMayNotTakeTheAddressOfTemporaries)
{
    ILCodeGenerator block(nullptr, plc.get(), "PLC_1/FBs/Motor", 0, true);
    block.programType = 3;
    EXPECT_FALSE(block.emitAddressOf("SD500", "SD900", 4));
    EXPECT_TRUE(block.emitAddressOf("SD800", "SD900", 4));
    EXPECT_TRUE(block.emitAddressOf("D0", "SD900", 4));
    EXPECT_EQ(block.ilText(), "ADR SD800 SD900\rADR D0 SD900");
    EXPECT_EQ(block.errors().join('|').toStdString(),
              "Error: In function PLC_1/FBs/Motor, taking the address of temporary storage SD500 is not allowed "
              "under SP-relative execution; use a named variable or non-temporary storage. line: 4");

    ILCodeGenerator program(nullptr, plc.get(), "PLC_1/Main", 0, true);
    program.programType = 1;
    EXPECT_TRUE(program.emitAddressOf("SD500", "SD900", 4));
}

} // namespace
