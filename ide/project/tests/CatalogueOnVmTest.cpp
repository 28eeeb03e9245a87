#include "InstructionCatalogue.h"

#include "PLC.h"
#include "PathHelpers.h"
#include "PlcHostServices.h"

#include <InstanceMemory.h>
#include <ProgramImage.h>
#include <core/Interpreter.h>
#include <core/PlcInstanceContext.h>

#include <QCoreApplication>

#include <cstring>
#include <gtest/gtest.h>

namespace {

// What the virtual machine needs of a firmware to run a scan; no system
// device is protected and nothing is timed.
class ScanHost : public VmHost
{
public:
    void operationError(VmContext &, quint16 errorBit, quint16 code, quint32) override
    {
        errors.append(QStringLiteral("SM%1 code %2").arg(errorBit - 12352).arg(code));
    }
    int systemBitFlags(quint16) const override { return -1; }
    int systemWordFlags(quint32) const override { return -1; }
    void copyOutputImages(VmContext &) override {}
    void timerCoilOn(int) override {}
    void timerCoilOff(int) override {}
    quint32 tickMs() const override { return 0; }

    QStringList errors;
};

// IL written against the installed catalogue, assembled for the installed
// model and run on the virtual machine: the catalogue's codes are the
// machine's opcodes.
class CatalogueOnVm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString listDir = QCoreApplication::applicationDirPath() + "/Devicelist/Eng";
        ASSERT_TRUE(InstructionCatalogue::load(listDir, listDir).isEmpty());
        PlcHostServices::setDescriptionLocator([listDir](const QString &family, const QString &type) {
            return deviceDescriptionFile(family, type, listDir);
        });
        plc = std::make_unique<PLC>(nullptr, "QV100", "QV110", 0x110);

        PlcInstanceContext::setCurrent(&instance);
        heapInit();
        vm = std::make_unique<VmContext>(instance, &host);
        vm->state = PlcRun;
    }

    void TearDown() override
    {
        releaseProgram(*vm);
        vm.reset();
        heapRelease(instance.memory);
        PlcInstanceContext::setCurrent(nullptr);
        plc.reset();
        PlcHostServices::reset();
        InstructionCatalogue::clear();
    }

    void run(const QStringList &il)
    {
        ASSERT_TRUE(plc->assemble(il.join('\r') + '\r')) << plc->assemblyErrors.toStdString();
        ASSERT_FALSE(plc->codeWords.isEmpty());
        std::memcpy(vm->programBufferA, plc->codeWords.constData(), size_t(plc->codeWords.size()));
        vm->setProgram(vm->programBufferA);
        scanProgramMarkers(*vm);  // the loader records the label markers
        vmRunScan(*vm, vm->programBegin);
        EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join("; ").toStdString();
    }

    static qint16 d(int n) { return qint16(plcReadU16(Device::dOffset(n))); }
    static qint32 d32(int n) { return qint32(plcReadU32(Device::dOffset(n))); }
    static float real(int n)
    {
        const quint32 bits = plcReadU32(Device::dOffset(n));
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    std::unique_ptr<PLC> plc;
    PlcInstanceContext instance;
    ScanHost host;
    std::unique_ptr<VmContext> vm;
};

} // namespace

TEST_F(CatalogueOnVm, MovesArithmeticAndComparisonsReachDeviceMemory)
{
    run({"LDI M100",
         "MOV K5 D0",
         "ADD D0 K3 D1",
         "SUB D1 K10 D2",
         "MUL D0 D1 D4",
         "DMOV K100000 D10",
         "DADD D10 K1 D12",
         "DEMOV E1.5 D20",
         "INC D6",
         "WAND H00FF K4660 D7",
         "CMPGT D1 D0 M1",
         "LD= D0 K5",
         "OUT M0",
         "LDD> D12 D10",
         "OUT M2",
         "FEND",
         "END"});
    EXPECT_EQ(d(0), 5);
    EXPECT_EQ(d(1), 8);
    EXPECT_EQ(d(2), -2);
    EXPECT_EQ(d32(4), 40);
    EXPECT_EQ(d32(10), 100000);
    EXPECT_EQ(d32(12), 100001);
    EXPECT_FLOAT_EQ(real(20), 1.5f);
    EXPECT_EQ(d(6), 1);
    EXPECT_EQ(d(7), 0x34);
    EXPECT_TRUE(plcBitTest(4352 + 1));
    EXPECT_TRUE(plcBitTest(4352 + 0));
    EXPECT_TRUE(plcBitTest(4352 + 2));
}

TEST_F(CatalogueOnVm, JumpsCallsLoopsAndBlockMovesReachDeviceMemory)
{
    run({"LDI M100",
         "MOV K9 D40",
         "MOV K9 D41",
         "MOV K9 D42",
         "BMOV D40 D50 K3",
         "ZRST D41 D42",
         "FOR K3",
         "INC D31",
         "NEXT",
         "CJ P2",
         "MOV K1 D32",
         "P2",
         "LDI M100",
         "CALL P1",
         "ZCP K10 K20 K15 M10",
         "FEND",
         "P1",
         "LDI M100",
         "MOV K7 D30",
         "SRET",
         "END"});
    EXPECT_EQ(d(40), 9);
    EXPECT_EQ(d(41), 0);
    EXPECT_EQ(d(42), 0);
    EXPECT_EQ(d(50), 9);
    EXPECT_EQ(d(52), 9);
    EXPECT_EQ(d(31), 3);
    EXPECT_EQ(d(32), 0);  // jumped over
    EXPECT_EQ(d(30), 7);
    EXPECT_FALSE(plcBitTest(4352 + 10));
    EXPECT_TRUE(plcBitTest(4352 + 11));  // 15 lies inside 10..20
    EXPECT_FALSE(plcBitTest(4352 + 12));
}
