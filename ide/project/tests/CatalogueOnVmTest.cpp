#include <plcmodel/InstructionCatalogue.h>

#include <plcmodel/PLC.h>
#include <plcmodel/PLCFun.h>
#include <app/PathHelpers.h>
#include <plcmodel/PlcHostServices.h>
#include <quillon/Quillon.h>
#include <quillon/codewords/FixedInstructions.h>

#include <vm/program/InstanceMemory.h>
#include <firmware/ProgramImage.h>
#include <vm/tests/VmFixture.h>
#include <vm/program/ProgramModel.h>
#include <vm/program/ProgramVariable.h>
#include <vm/core/Operands.h>
#include <vm/core/Interpreter.h>
#include <vm/core/OpcodeTable.h>
#include <vm/core/PlcInstanceContext.h>

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <map>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Every code position the interpreter starts an instruction at, in order.
class PositionRecorder : public VmBreakpointHook
{
public:
    PositionRecorder() { setActive(true); }
    void checkPosition(quint32 position) override { positions.append(int(position)); }
    void checkStepOut(quint32) override {}

    QVector<int> positions;
};

// The operation errors of a scan as "SM<n> code <c>" texts.
QString errorText(const TestHost &host)
{
    QStringList texts;
    for (const TestHost::Error &e : host.errors)
        texts << QStringLiteral("SM%1 code %2").arg(e.bit - 12352).arg(e.code);
    return texts.join("; ");
}

// A representative operand for parameter i of a catalogue entry: a device or
// register, or with `constants` a literal where the parameter takes one.
// Every parameter gets its own device so that outputs do not feed inputs.
QString operandFor(int kind, const QStringList &range, bool output, bool constants, int i)
{
    const bool typed = range.isEmpty();   // function block and function pins
    auto takes = [&](const char *token) { return typed || range.contains(QLatin1String(token)); };
    const bool literal = constants && !output;
    if (range.contains(QLatin1String("P")) || kind == PLC_TypeKind::POperand)
        return QStringLiteral("%L");
    if (kind == PLC_TypeKind::Bool) {
        if (literal && range.contains(QLatin1String("K")))
            return QStringLiteral("K1");
        for (const char *device : {"M", "Y", "S", "X", "SM"}) {
            if (takes(device))
                return QString::fromLatin1(device) + QString::number(device[0] == 'M' ? 200 + i : 10 + i);
        }
        if (range.contains(QLatin1String("Db")))
            return QStringLiteral("D%1.3").arg(50 + i);
    }
    if (literal) {
        if (kind == PLC_TypeKind::String && takes("Str"))
            return QStringLiteral("'ab'");
        if (kind == PLC_TypeKind::Real && takes("E"))
            return QStringLiteral("E1.5");
        if (kind == PLC_TypeKind::Time && (typed || takes("K")))
            return QStringLiteral("T#100ms");
        if (kind == PLC_TypeKind::Tod && (typed || range.contains(QLatin1String("TOD"))))
            return QStringLiteral("TOD#12:30:00");
        if (takes("K"))
            return QStringLiteral("K2");
        if (takes("H"))
            return QStringLiteral("H2");
    }
    if (takes("D"))
        return QStringLiteral("D%1").arg(100 + 10 * i);
    for (const char *group : {"KnM", "KnY", "KnS", "KnX"}) {
        if (range.contains(QLatin1String(group)))
            return QStringLiteral("K4%1%2").arg(QChar::fromLatin1(group[2])).arg(16 * i);
    }
    if (range.contains(QLatin1String("T")))
        return QStringLiteral("T%1").arg(5 + i);
    if (range.contains(QLatin1String("C")))
        return QStringLiteral("C%1").arg(5 + i);
    if (range.contains(QLatin1String("B")))
        return QStringLiteral("B%1").arg(100 + i);
    if (range.contains(QLatin1String("Str")))
        return QStringLiteral("'ab'");
    if (range.contains(QLatin1String("E")))
        return QStringLiteral("E1.5");
    if (range.contains(QLatin1String("K")) || range.contains(QLatin1String("H")))
        return QStringLiteral("K2");
    return range.value(0);
}

// A line to walk and, for a function block call, the members (kind, storage
// class) of the instance it names.
struct WalkLine
{
    QString text;
    QVector<QPair<int, int>> members;
};

// One line per variant: registers, literals where allowed, and the pulse
// form; an overloaded block or function once per overload, by its number.
QVector<WalkLine> representativeLines(const PLCFun &entry)
{
    const bool block = entry.family() == InstructionFamily::FunctionBlock;
    QVector<const InstructionOverload *> overloads;
    for (const InstructionOverload &o : entry.overloads())
        overloads << &o;
    if (overloads.isEmpty())
        overloads << nullptr;

    QVector<WalkLine> lines;
    for (const InstructionOverload *overload : overloads) {
        auto kindOf = [&](int j) {
            QList<PLC_DataType> types = entry.paramTypes(j);
            if (overload) {
                for (const auto &pin : overload->pinTypes) {
                    if (pin.first == entry.param(j).name())
                        types = pin.second;
                }
            }
            return types.isEmpty() ? int(PLC_TypeKind::Bool) : types.first().kind();
        };
        // Blocks and functions by number, as the ST build path writes them:
        // several share their names with instructions or fixed mnemonics.
        const QString name = entry.family() == InstructionFamily::Instruction
            ? entry.name()
            : QStringLiteral("%1@(id:%2)").arg(entry.name()).arg(overload ? overload->code : entry.code());
        const QList<InstructionParam> params = entry.inputParams();
        QVector<QPair<int, int>> members;
        if (block && !entry.extensible()) {
            for (int j = 0; j < params.size(); ++j)
                members.append({kindOf(j), std::min(params.at(j).attribute(), 2)});
        }
        QStringList variants;
        for (const bool constants : {false, true}) {
            QStringList parts{name};
            if (block)
                parts << QStringLiteral("K1");
            if (entry.extensible() && entry.family() != InstructionFamily::Instruction) {
                // A count of inputs leads them; the destination follows.
                parts << QStringLiteral("K2");
                for (int j = 0; j < 2; ++j)
                    parts << operandFor(kindOf(0), params.value(0).rangeTokens(), false, constants, j);
                parts << operandFor(kindOf(0), {}, true, false, 2);
            } else {
                for (int j = 0; j < params.size(); ++j)
                    parts << operandFor(kindOf(j), params.at(j).rangeTokens(), params.at(j).attribute() != 0,
                                        constants, j);
            }
            variants << parts.join(' ');
            // Text operands through an index register take the words of plain ones.
            bool takesText = false;
            for (int j = 0; j < params.size(); ++j)
                takesText = takesText || kindOf(j) == PLC_TypeKind::String;
            if (!constants && takesText) {
                QStringList indexed = parts;
                for (int j = 1; j < indexed.size(); ++j) {
                    if (QRegularExpression(QStringLiteral("^D\\d+$")).match(indexed[j]).hasMatch())
                        indexed[j] += QStringLiteral("Z1");
                }
                variants << indexed.join(' ');
            }
            if (!constants && entry.pulse() && !overload) {
                parts[0] += QLatin1Char('P');
                variants << parts.join(' ');
            }
        }
        variants.removeDuplicates();
        for (const QString &text : variants)
            lines.append({text, members});
    }
    return lines;
}

// The fixed mnemonics in each operand form that runs without a program
// unit; the returns and program ends stop a scan and are left out (see
// scanEndLines).
const QStringList &fixedMnemonicLines()
{
    static const QStringList lines = [] {
        QStringList l;
        for (const char *contact : {"LD", "LDI", "AND", "ANI", "OR", "ORI", "LDP", "LDF", "ANDP", "ANDF", "ORP", "ORF"})
            for (const char *op : {"M10", "D10.F", "M10Z2", "X10V1", "*D20", "#1[3]"})
                l << QStringLiteral("%1 %2").arg(QLatin1String(contact), QLatin1String(op));
        for (const char *coil : {"OUT", "SET", "RST"})
            for (const char *op : {"M10", "Y7", "D10.F", "M10Z2", "*D20"})
                l << QStringLiteral("%1 %2").arg(QLatin1String(coil), QLatin1String(op));
        for (const char *pulse : {"PLS", "PLF"})
            for (const char *op : {"M10", "Y7", "M10Z2"})
                l << QStringLiteral("%1 %2").arg(QLatin1String(pulse), QLatin1String(op));
        l << "OUT T5 K100" << "OUT T5 D10" << "OUT C3 K10" << "OUT C3 D10" << "RST T5" << "RST C3" << "RST D300";
        for (const char *single : {"ANB", "ORB", "MPS", "MRD", "MPP", "INV", "NOP", "MEP", "MEF", "EI", "DI", "WDT"})
            l << QLatin1String(single);
        l << "JMP M10 K0" << "JMPN M10 K0" << "JMP D10.1 K0" << "JMPN *D20 K0";
        l << "LEA D10 D20 D30" << "ADR D10 D20" << "LDRB D10 D20" << "LDRSB D10 D20" << "ANYTO K5 K8 D10 D20";
        l << "FC K1 K0 K500 K500 K0 K0 K1 D10" << "FB K1 K1 K500 K500 K0 K0 K1 D10";
        l << "__STDFBCALL K1 K2" << "__FBCALL K1" << "MCR K0" << "MCR H3";
        return l;
    }();
    return lines;
}

// The fixed instructions that end a scan or a block.
const QStringList &scanEndLines()
{
    static const QStringList lines{"END", "FEND", "SRET", "FBRET", "IRET", "RET"};
    return lines;
}

// Codes the interpreter loop runs itself, without the opcode table.
bool runByLoop(quint16 code)
{
    return CodeWord::isDirectContact(code) || CodeWord::isTimerCoil(code) || CodeWord::isCounterCoil(code)
        || CodeWord::isBlockOperation(code);
}

// The opcode table's entry of a code, compact codes included; nullptr when
// the table does not list it.
const OpcodeEntry *tableEntry(quint16 code)
{
    return OpcodeTable::isCompactCode(code) ? &OpcodeTable::instance().compact(code) : opcodeLookup(code);
}

bool hasHandler(quint16 code)
{
    const OpcodeEntry *op = tableEntry(code);
    return runByLoop(code) || (op && op->handler);
}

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
        EXPECT_TRUE(host.errors.empty()) << errorText(host).toStdString();
    }

    // Where the virtual machine lands after one line: the line is written
    // twice, disabled (accumulator off) and enabled, each followed by a jump
    // label, and the positions the interpreter starts instructions at are
    // recorded. "%L" in the line stands for the label that follows it.
    struct Walk
    {
        int assemblerWords = 0;
        int disabledWords = -1;   // -1: the virtual machine never got past it
        int enabledWords = -1;
        bool markersFound = false;   // the loader's marker scan found both labels
        QString errors;
    };

    Walk walk(const QString &line, const QVector<QPair<int, int>> &members = {})
    {
        QStringList il{"LD M100"};
        for (int pass = 1; pass <= 2; ++pass) {
            il << QString(line).replace(QLatin1String("%L"), QStringLiteral("P%1").arg(pass))
               << QStringLiteral("P%1").arg(pass);
            if (pass == 1)
                il << "LDI M100";
        }
        il << "FEND" << "END";

        Walk result;
        if (!plc->assemble(il.join('\r') + '\r')) {
            result.errors = plc->assemblyErrors;
            return result;
        }
        const int fixedWords = 2 + 1 + 2 + 1 + 1 + 1;
        result.assemblerWords = (plc->codeWords.size() / 2 - fixedWords) / 2;

        releaseProgram(*vm);
        vm = std::make_unique<VmContext>(instance, &host);
        vm->state = PlcRun;
        std::memset(instance.memory, 0, Device::kImageSize);
        if (!members.isEmpty()) {
            // The instance K1 of the main program that a block call names.
            FbDefinition *type = defineFbType(*vm, "T", 1);
            for (const auto &m : members) {
                const int bits = m.first == PLC_TypeKind::Bool ? 1 : vmTypeBits(m.first);
                type->members.append(internVarDescriptor(m.first, quint32(bits), false, m.second, nullptr, false));
            }
            addPouNode(*vm, createPouNode(createFbInstanceRecord(*vm, 1, 1), {1}));
        }
        auto *recorder = new PositionRecorder;
        vm->breakpointEngine.reset(recorder);
        host.errors.clear();
        std::memcpy(vm->programBufferA, plc->codeWords.constData(), size_t(plc->codeWords.size()));
        vm->setProgram(vm->programBufferA);
        scanProgramMarkers(*vm);
        vmRunScan(*vm, vm->programBegin);
        result.errors = errorText(host);

        const QVector<int> &seen = recorder->positions;
        auto landing = [&](int start) {
            const int i = seen.indexOf(start);
            return i >= 0 && i + 1 < seen.size() ? seen.at(i + 1) - start : -1;
        };
        const int first = 2;
        const int second = first + result.assemblerWords + 1 + 2;
        result.disabledWords = landing(first);
        result.enabledWords = landing(second);
        // A jump taken lands on the word after the label's marker.
        if (line.contains(QLatin1String("%L")) && result.enabledWords == result.assemblerWords + 1)
            result.enabledWords = result.assemblerWords;
        result.markersFound = vm->labelEntries[1] == vm->programBegin + first + result.assemblerWords
            && vm->labelEntries[2] == vm->programBegin + second + result.assemblerWords;
        return result;
    }

    // One line assembled alone, read back by the decoder and measured by the
    // machine the way its loader steps over instructions. "%L" stands for a
    // label operand.
    struct RoundTrip
    {
        QVector<quint16> words;
        int machineWords = 0;
        QString problem;   // empty when the decoder gives the words back
    };

    RoundTrip roundTrip(const QString &text)
    {
        RoundTrip r;
        const QString line = QString(text).replace(QLatin1String("%L"), QStringLiteral("P1"));
        if (!plc->assemble(line + '\r')) {
            r.problem = "refused: " + plc->assemblyErrors;
            return r;
        }
        const QByteArray code = plc->codeWords;
        for (int i = 0; i + 1 < code.size(); i += 2)
            r.words.append(quint16(quint8(code.at(i)) | quint8(code.at(i + 1)) << 8));
        if (r.words.isEmpty()) {
            r.problem = "no code words";
            return r;
        }
        QStringList decoded;
        const Quillon decoder(plc.get(), code, decoded);
        if (!decoder.errorText().isEmpty() || decoded.size() != 1) {
            r.problem = QStringLiteral("decoded to [%1] %2").arg(decoded.join(" | "), decoder.errorText());
            return r;
        }
        if (!plc->assemble(decoded.first() + '\r') || plc->codeWords != code) {
            r.problem = QStringLiteral("decoded as \"%1\", which assembles to other words").arg(decoded.first());
            return r;
        }
        std::copy(r.words.begin(), r.words.end(), vm->programBufferA);
        vm->programBufferA[r.words.size()] = CodeWord::End;
        vm->setProgram(vm->programBufferA);
        r.machineWords = vmInstructionWords(*vm, vm->programBegin);
        return r;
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
    TestHost host;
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

TEST_F(CatalogueOnVm, MasterControlResetKeepsTheFollowingInstructionsAligned)
{
    // MC with its condition off gates the comparison inside the range; after
    // MCR the comparison and the moves behind it run again.
    run({"LD M100",
         "MC K0",
         "LD= K1 K1",
         "OUT M0",
         "MCR K0",
         "LD= K1 K1",
         "OUT M1",
         "MOV K5 D0",
         "FEND",
         "END"});
    EXPECT_FALSE(plcBitTest(4352 + 0));
    EXPECT_TRUE(plcBitTest(4352 + 1));
    EXPECT_EQ(d(0), 5);
    EXPECT_EQ(vm->inMasterControl, 0);

    // The level is one bare word, and it reads back as the line it came from.
    ASSERT_TRUE(plc->assemble("MCR H3\r"));
    EXPECT_EQ(plc->codeWords, QByteArray::fromHex("0b000300"));
    QStringList lines;
    Quillon(plc.get(), plc->codeWords, lines);
    EXPECT_EQ(lines, QStringList{"MCR K3"});
    for (const char *refused : {"MCR D10", "MCR", "MCR K-1"})
        EXPECT_FALSE(plc->assemble(QString::fromLatin1(refused) + '\r')) << refused;
}

// The addresses the monitor reads are where the machine keeps the values:
// timer and counter values in 32-bit cells, B registers one byte each.
TEST_F(CatalogueOnVm, MonitorAddressesReadWhatTheMachineWrote)
{
    run({"LDI M100",
         "MOV K1234 T3",
         "MOV K-5 C2",
         "MOV K255 D20",
         "MOV K7 B5",
         "MOV K9 B6",
         "FEND",
         "END"});
    EXPECT_EQ(plc->wordAddress("CV_T", 3), Device::kTimerValueBytes + 4 * 3);
    EXPECT_EQ(plc->wordAddress("CV_C", 2), Device::kCounterValueBytes + 4 * 2);
    EXPECT_EQ(plc->wordAddress("T", 255), Device::kTimerPresetBytes + 4 * 255);
    EXPECT_EQ(plc->wordAddress("B", 5), Device::kDataBytes + 5);
    EXPECT_EQ(plcReadU16(plc->wordAddress("CV_T", 3)), 1234);
    EXPECT_EQ(qint16(plcReadU16(plc->wordAddress("CV_C", 2))), -5);
    EXPECT_EQ(plcReadU16(plc->wordAddress("D", 20)), 255);
    EXPECT_EQ(plcReadU8(plc->wordAddress("B", 5)), 7);
    EXPECT_EQ(plcReadU8(plc->wordAddress("B", 6)), 9);

    // A preset written by a timer coil lies where the set value is read.
    run({"LDI M100", "OUT T4 K300", "FEND", "END"});
    EXPECT_EQ(plcReadU16(plc->wordAddress("T", 4)), 300);
}

// The assembler and the virtual machine agree on the length of every
// instruction: after each line, disabled and enabled, the machine starts the
// next instruction exactly where the assembler put it. Codes the machine has
// no handler for yet are listed and left out.
TEST_F(CatalogueOnVm, EveryInstructionLengthAgreesWithTheMachine)
{
    QVector<WalkLine> lines;
    for (const QString &text : fixedMnemonicLines())
        lines.append({text, {}});
    QStringList notOffered;
    for (const quint32 family : {InstructionFamily::Instruction, InstructionFamily::FunctionBlock,
                                 InstructionFamily::Function}) {
        const std::list<PLCFun *> offered = plc->instructionList(int(family));
        for (const PLCFun *entry : instructionList(family)) {
            // The assembler's own form of this entry is in the fixed table.
            if (entry->name() == QLatin1String("ANYTO"))
                continue;
            if (std::find(offered.begin(), offered.end(), entry) == offered.end())
                notOffered << entry->name();
            else
                lines << representativeLines(*entry);
        }
    }

    QStringList withoutHandler;
    QStringList refused;
    int walked = 0;
    for (const WalkLine &walkLine : lines) {
        const QString &line = walkLine.text;
        const Walk w = walk(line, walkLine.members);
        if (w.assemblerWords == 0 && !w.errors.isEmpty()) {
            refused << line + ": " + w.errors;
            continue;
        }
        const quint16 code = quint16(quint8(plc->codeWords.at(4)) | quint8(plc->codeWords.at(5)) << 8);
        // The decoder reads every line back to its words.
        const RoundTrip trip = roundTrip(line);
        EXPECT_TRUE(trip.problem.isEmpty()) << line.toStdString() << ": " << trip.problem.toStdString();
        // Contacts, timer and counter coils and the stack words are run by
        // the interpreter loop itself.
        if (!hasHandler(code)) {
            withoutHandler << QStringLiteral("%1 (%2)").arg(line.section(' ', 0, 0)).arg(code, 4, 16, QChar('0'));
            continue;
        }
        ++walked;
        // The loader finds the labels by stepping over instructions too.
        EXPECT_TRUE(w.markersFound) << line.toStdString() << ": the marker scan misses the label after it";
        EXPECT_EQ(trip.machineWords, w.assemblerWords)
            << line.toStdString() << ": the loader steps " << trip.machineWords << " words";
        EXPECT_EQ(w.disabledWords, w.assemblerWords)
            << line.toStdString() << ": assembler " << w.assemblerWords << " words, machine skips "
            << w.disabledWords << " when disabled " << w.errors.toStdString();
        // Refused operands (no block instance, zero lengths) must not
        // misalign either.
        EXPECT_EQ(w.enabledWords, w.assemblerWords)
            << line.toStdString() << ": assembler " << w.assemblerWords << " words, machine steps "
            << w.enabledWords << " when enabled " << w.errors.toStdString();
    }
    withoutHandler.removeDuplicates();
    EXPECT_TRUE(refused.isEmpty()) << refused.join('\n').toStdString();
    EXPECT_GT(walked, 0);
    std::printf("walked %d lines\nno handler yet: %s\nnot offered by the model: %s\n", walked,
                qPrintable(withoutHandler.join(", ")), qPrintable(notOffered.join(", ")));
}

// Every fixed row of the instruction set is walked: one of the lines above, or
// a return or program end, starts with its code; the decoder gives its words
// back, and the machine steps over exactly those words. A fixed instruction
// the machine has no handler for is listed where its length differs.
TEST_F(CatalogueOnVm, EveryFixedRowAssemblesDecodesAndKeepsItsLengthOnTheMachine)
{
    std::map<const CodeWord::FixedInstruction *, int> walked;
    QStringList withoutHandler;
    for (const QStringList *lines : {&fixedMnemonicLines(), &scanEndLines()}) {
        for (const QString &line : *lines) {
            const RoundTrip r = roundTrip(line);
            if (!r.problem.isEmpty()) {
                ADD_FAILURE() << line.toStdString() << ": " << r.problem.toStdString();
                continue;
            }
            const CodeWord::FixedInstruction *row = CodeWord::fixedInstruction(r.words.first());
            ASSERT_NE(row, nullptr) << line.toStdString() << " starts with no fixed code";
            EXPECT_EQ(QString::fromLatin1(row->mnemonic), line.section(' ', 0, 0)) << line.toStdString();
            ++walked[row];
            if (r.machineWords != r.words.size() && !hasHandler(r.words.first())) {
                withoutHandler << line.section(' ', 0, 0);
                continue;
            }
            EXPECT_EQ(r.machineWords, r.words.size())
                << line.toStdString() << ": assembler " << r.words.size() << " words, the machine steps "
                << r.machineWords;
        }
    }
    for (const CodeWord::FixedInstruction &row : CodeWord::kFixedInstructions) {
        EXPECT_TRUE(walked.count(&row)) << row.mnemonic << " " << std::hex << row.code << ": no line walks this row";
        if (!row.pulseCode)
            continue;
        // The pulse form is the catalogue's: its P name gives that code, and
        // the machine runs it on a rising edge with the normal form's length.
        const RoundTrip pulse = roundTrip(QLatin1String(row.mnemonic) + QLatin1Char('P'));
        ASSERT_TRUE(pulse.problem.isEmpty()) << row.mnemonic << "P: " << pulse.problem.toStdString();
        EXPECT_EQ(pulse.words.first(), row.pulseCode) << row.mnemonic;
        const OpcodeEntry *normal = tableEntry(row.code);
        const OpcodeEntry *onEdge = tableEntry(row.pulseCode);
        ASSERT_TRUE(normal && onEdge && onEdge->handler) << row.mnemonic << "P has no handler";
        EXPECT_EQ(onEdge->traits.form, ExecForm::Pulse) << row.mnemonic;
        EXPECT_EQ(onEdge->traits.skipBy, normal->traits.skipBy) << row.mnemonic;
        EXPECT_EQ(onEdge->traits.skipCount, normal->traits.skipCount) << row.mnemonic;
    }
    withoutHandler.removeDuplicates();
    std::printf("fixed rows without handler: %s\n", qPrintable(withoutHandler.join(", ")));
}

// The highest block numbers the assembler accepts are the last slots of the
// machine's entry tables.
TEST_F(CatalogueOnVm, TheLastBlockNumbersReachTheEntryTables)
{
    run({"LDI M100", "FEND", "FB256@lib/FB/last", "FBRET", "FC256@lib/FC/last", "FBRET", "END"});
    ASSERT_NE(vm->fbEntries[CodeWord::BlockNumberMax], nullptr);
    ASSERT_NE(vm->fcEntries[CodeWord::BlockNumberMax], nullptr);
    EXPECT_EQ(*vm->fbEntries[CodeWord::BlockNumberMax], CodeWord::HeaderFbBase + CodeWord::BlockNumberMax);
    EXPECT_EQ(*vm->fcEntries[CodeWord::BlockNumberMax], CodeWord::HeaderFcBase + CodeWord::BlockNumberMax);
    EXPECT_FALSE(plc->assemble("FEND\rFB257@lib/FB/beyond\rFBRET\rEND\r"));
    EXPECT_FALSE(plc->assemble("FEND\rFC257@lib/FC/beyond\rFBRET\rEND\r"));
}
