#include <plcmodel/InstructionCatalogue.h>

#include <plcmodel/PLC.h>
#include <plcmodel/PLCFun.h>
#include <app/PathHelpers.h>
#include <plcmodel/PlcHostServices.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// The installation as the programs in bin/ see it: the build links the
// device list folder beside them.
class InstalledPlc : public ::testing::Test
{
protected:
    void SetUp() override
    {
        listDir = QCoreApplication::applicationDirPath() + "/Devicelist/Eng";
        ASSERT_TRUE(InstructionCatalogue::load(listDir, listDir).isEmpty());
        PlcHostServices::setDescriptionLocator([this](const QString &family, const QString &type) {
            return deviceDescriptionFile(family, type, listDir);
        });
        PlcHostServices::setNotifier([this](const QString &, const QString &text) { notices.append(text); });
    }

    void TearDown() override
    {
        PlcHostServices::reset();
        InstructionCatalogue::clear();
    }

    QString listDir;
    QStringList notices;
};

} // namespace

TEST_F(InstalledPlc, ModelIsBuiltFromItsDeviceDescription)
{
    PLC plc(nullptr, "QV100", "QV110", 0x110);
    EXPECT_TRUE(notices.isEmpty()) << notices.join("; ").toStdString();
    EXPECT_EQ(plc.xLength(), 1024);
    EXPECT_EQ(plc.mLength(), 8000);
    EXPECT_EQ(plc.dLength(), 8000);
    EXPECT_EQ(plc.sdLength(), 2240);
    EXPECT_EQ(plc.tLength(), 256);
    EXPECT_EQ(plc.mainStart, 500);
    EXPECT_EQ(plc.intEnd, 1000);
    EXPECT_EQ(plc.beginId, 2);
    EXPECT_EQ(plc.mapMStart, 5000);
    EXPECT_TRUE(plc.supportsHmi);
    EXPECT_FALSE(plc.protocols.isEmpty());
    EXPECT_FALSE(plc.serialPorts().isEmpty());
    EXPECT_EQ(plc.systemVars.size(), 10u);

    // The device runs everything the catalogue holds.
    EXPECT_EQ(plc.instructions.size(), size_t(instructionList(InstructionFamily::Instruction).size()));
    EXPECT_EQ(plc.functionBlocks.size(), size_t(instructionList(InstructionFamily::FunctionBlock).size()));
    EXPECT_EQ(plc.functions.size(), size_t(instructionList(InstructionFamily::Function).size()));

    // Addresses agree with the controller's memory image: SM0 is bit 12352,
    // D0 lies at byte 6144, Z0 is SD28 and timer presets are keyed from 2048.
    EXPECT_EQ(plc.varBitAddress(plc.runVar), 12352);
    EXPECT_EQ(plc.wordAddress("D", 0), 6144);
    EXPECT_EQ(plc.wordAddress("Z", 0), 22144 + 56);
    EXPECT_EQ(plc.bitAddress("X", 8), 1032);
    EXPECT_EQ(plc.bitAddress("T", 1), 3585);
    EXPECT_EQ(plc.wordAddress("T", 3), 2060);
    EXPECT_EQ(plc.bitAddress("C", 0), 4096);
}
