#include <quillon/IL_compiled.h>
#include "TestCatalogue.h"

#include <vm/core/OpcodeTable.h>
#include <firmware/ProgramImage.h>
#include <vm/tests/VmFixture.h>

#include <QStringList>

// IL assembled by the library and run on the simulator's virtual machine:
// the words the assembler writes are the words the machine executes.
class AssembledOnVm : public VmFixture
{
protected:
    std::map<QString, stepmap> assembleAndLoad(const QStringList &il, PLC *plc = nullptr)
    {
        QByteArray code;
        IL_compiled assembler(plc ? plc : catalogue.plc(), il.join(QLatin1Char('\r')), code, false);
        EXPECT_TRUE(assembler.succeeded()) << assembler.errorText().toStdString();
        Asm::Words words;
        for (int i = 0; i + 1 < code.size(); i += 2)
            words.push_back(quint16(quint8(code.at(i)) | quint8(code.at(i + 1)) << 8));
        load(words);
        return assembler.getStepMap();
    }

    void run(const QStringList &il, int scans = 1)
    {
        assembleAndLoad(il);
        scan(scans);
        expectNoError();
    }

    // The jumps below run only on the machine's conditional skips.
    static bool machineHasJumps()
    {
        for (const quint16 opcode : {0x0424, 0x0426}) {
            const OpcodeEntry *entry = opcodeLookup(opcode);
            if (!entry || !entry->handler)
                return false;
        }
        return true;
    }

    TestCatalogue catalogue;
};

TEST_F(AssembledOnVm, ResetOfADataRegisterClearsThatRegister)
{
    setD(300, 77);
    setD(150, 55);
    setBit(Asm::X(0), true);
    run({QStringLiteral("LD X0"), QStringLiteral("RST D300"), QStringLiteral("END")});
    EXPECT_EQ(d(300), 0);
    EXPECT_EQ(d(150), 55);
}

TEST_F(AssembledOnVm, ForwardJumpSkipsTheWordsItCounts)
{
    ASSERT_TRUE(machineHasJumps()) << "the machine's conditional skips 0x0424 and 0x0426 have no handler";
    setBit(Asm::X(1), true);
    setBit(Asm::X(0), true);
    // JMP takes five words; K2 skips OUT Y0 and its bit address.
    const QStringList program = {QStringLiteral("LD X1"), QStringLiteral("JMP X0 K2"), QStringLiteral("OUT Y0"),
                                 QStringLiteral("OUT Y1"), QStringLiteral("END")};
    run(program);
    EXPECT_FALSE(bit(Asm::Y(0)));
    EXPECT_TRUE(bit(Asm::Y(1)));

    setBit(Asm::X(0), false);
    run(program);
    EXPECT_TRUE(bit(Asm::Y(0)));
}

TEST_F(AssembledOnVm, BackwardJumpLoopsUntilTheConditionFalls)
{
    ASSERT_TRUE(machineHasJumps()) << "the machine's conditional skips 0x0424 and 0x0426 have no handler";
    setBit(Asm::X(1), true);
    // Steps: LD 0, ADD 2, LD< 9, OUT 14, JMP 16-20, END 21; back to ADD is
    // 2 - 21 = -19 words from the end of the jump.
    run({QStringLiteral("LD X1"), QStringLiteral("ADD D0 K1 D0"), QStringLiteral("LD< D0 K5"),
         QStringLiteral("OUT M0"), QStringLiteral("JMP M0 K-19"), QStringLiteral("END")});
    EXPECT_EQ(d(0), 5);
    EXPECT_FALSE(bit(Asm::M(0)));
}

TEST_F(AssembledOnVm, LabelMarkerChangesNothing)
{
    setBit(Asm::X(0), true);
    run({QStringLiteral("LD X0"), QStringLiteral("P5"), QStringLiteral("OUT Y0"), QStringLiteral("END")});
    EXPECT_TRUE(bit(Asm::Y(0)));
}

TEST_F(AssembledOnVm, ProgramImageFindsTheBlocksWhereTheStepMapPutsThem)
{
    const auto map = assembleAndLoad({QStringLiteral("LD X0"), QStringLiteral("OUT Y0"), QStringLiteral("FEND"),
                                      QStringLiteral("P5@PLC_1/SUB/Init"), QStringLiteral("SRET"),
                                      QStringLiteral("FB2@PLC_1/FB/Motor"), QStringLiteral("FBRET"),
                                      QStringLiteral("FC3@PLC_1/FC/Scale"), QStringLiteral("FBRET"),
                                      QStringLiteral("I20@PLC_1/IRQC/Tick"), QStringLiteral("LD X1"),
                                      QStringLiteral("OUT Y1"), QStringLiteral("IRET"), QStringLiteral("END")});
    scanProgramMarkers(*ctx);
    auto step = [this](const quint16 *entry) { return entry ? int(entry - ctx->programBegin) : -1; };
    // Label, FB and FC entries point at their header word, the interrupt
    // entry at the block's first instruction.
    EXPECT_EQ(step(ctx->labelEntries[5]), map.at(QStringLiteral("PLC_1/SUB/Init")).start - 1);
    EXPECT_EQ(step(ctx->fbEntries[2]), map.at(QStringLiteral("PLC_1/FB/Motor")).start - 1);
    EXPECT_EQ(step(ctx->fcEntries[3]), map.at(QStringLiteral("PLC_1/FC/Scale")).start - 1);
    EXPECT_EQ(step(ctx->interruptEntries[4]), map.at(QStringLiteral("PLC_1/IRQC/Tick")).start);
}

// The last X, Y and B of the installed model assemble within its device description and run.
struct LastDeviceCase
{
    const char *name;
    QStringList il;
    std::vector<quint16> bitsBefore;                 // set before the scan
    std::vector<std::pair<int, quint16>> wordsBefore;  // D registers
    std::vector<std::pair<quint16, bool>> bitsAfter;
    std::vector<std::pair<int, quint16>> wordsAfter;   // D8000 is SD0
};

void PrintTo(const LastDeviceCase &c, std::ostream *os) { *os << c.name; }

class LastDevicesOnVm : public AssembledOnVm, public ::testing::WithParamInterface<LastDeviceCase>
{
protected:
    TestCatalogue installed{TestCatalogue::InstalledModel{}};
};

TEST_P(LastDevicesOnVm, RunOnTheMachine)
{
    const LastDeviceCase &c = GetParam();
    for (const quint16 address : c.bitsBefore)
        setBit(address, true);
    for (const auto &[n, value] : c.wordsBefore)
        setD(n, value);
    assembleAndLoad(c.il, installed.plc());
    ASSERT_FALSE(HasFailure());
    scan();
    expectNoError();
    for (const auto &[address, on] : c.bitsAfter)
        EXPECT_EQ(bit(address), on) << "bit " << address;
    for (const auto &[n, value] : c.wordsAfter)
        EXPECT_EQ(d(n), value) << "D" << n;
}

INSTANTIATE_TEST_SUITE_P(
    InstalledModel, LastDevicesOnVm,
    ::testing::Values(
        LastDeviceCase{"last_x_drives_last_y", {"LD X1777", "OUT Y1777", "END"}, {Asm::X(01777)}, {},
                       {{Asm::Y(01777), true}, {Asm::Y(0777), false}}, {}},
        LastDeviceCase{"last_y_set_and_read", {"LD SM0", "SET Y1777", "LD Y1777", "OUT M0", "END"},
                       {Asm::SM(0)}, {}, {{Asm::Y(01777), true}, {Asm::M(0), true}}, {}},
        LastDeviceCase{"bit_group_ending_at_the_last_x", {"LD SM0", "MOV K4X1760 D1", "END"},
                       {Asm::SM(0), Asm::X(01760), Asm::X(01777)}, {}, {}, {{1, 0x8001}}},
        LastDeviceCase{"indexed_last_x", {"LD SM0", "MOV K7 Z0", "LD X1770Z0", "OUT Y1770", "END"},
                       {Asm::SM(0), Asm::X(01777)}, {}, {{Asm::Y(01770), true}}, {}},
        LastDeviceCase{"last_b_written_and_read_as_a_byte",
                       {"LD SM0", "ANYTO K8 K2 K42 B15999", "ANYTO K2 K8 B15999 D0", "END"}, {Asm::SM(0)},
                       {{7999, 0x0011}}, {}, {{0, 42}, {7999, 0x2A11}, {8000, 0}}}),
    [](const ::testing::TestParamInfo<LastDeviceCase> &info) { return std::string(info.param.name); });
