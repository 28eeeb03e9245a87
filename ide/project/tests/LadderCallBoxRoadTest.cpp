// Random ladder programs calling ST blocks through call boxes whose pins are typed into the ladder editor and
// bound to constants, registers and, for the blocks' pointers, to registers and ADR of registers; built,
// started on the real QuorvantisSIM and read back against the generator's own evaluation of each call. A fixed
// set of seeds runs in the suite; QUORVANTIS_LADDER_SEEDS="first-last" runs others.
#include "OnlineTestSupport.h"
#include "ProjectFixture.h"

#include <ladder/UserFunc_Element.h>
#include <ladder/ldeditsForm.h>
#include <online/debug/tests/LadderNetworks.h>
#include <plcmodel/PLC_TypeKind.h>
#include <project/PLC_Project.h>

#include <QRandomGenerator>

#include <map>
#include <memory>
#include <string>

namespace {

// A term of a block's expression over its input A and the value P^ its pointer points at.
struct Term
{
    enum Operand { A, P, Constant } operand;
    int constant = 0;
    char op = '+'; // how it joins the terms before it
};

struct Expression
{
    std::vector<Term> terms;

    QString text() const
    {
        QString out;
        for (const Term &t : terms) {
            if (!out.isEmpty())
                out += QStringLiteral(" %1 ").arg(QLatin1Char(t.op));
            out += t.operand == Term::A ? QStringLiteral("A")
                   : t.operand == Term::P ? QStringLiteral("P^")
                                          : QString::number(t.constant);
        }
        return out;
    }
    // A sum of products, as ST binds '*' before '+' and '-'.
    qint64 value(qint64 a, qint64 p) const
    {
        qint64 sum = 0;
        qint64 product = 0;
        int sign = 1;
        for (size_t i = 0; i < terms.size(); ++i) {
            const Term &t = terms[i];
            const qint64 v = t.operand == Term::A ? a : t.operand == Term::P ? p : t.constant;
            if (i > 0 && t.op == '*') {
                product *= v;
                continue;
            }
            if (i > 0) {
                sum += sign * product;
                sign = t.op == '+' ? 1 : -1;
            }
            product = v;
        }
        return sum + sign * product;
    }
};

qint16 asInt(qint64 value)
{
    return qint16(quint16(quint64(value) & 0xFFFF));
}

// A block: R := result(A, P^); Q^ := written(A, P^).
struct Block
{
    QString name;
    Expression result;
    Expression written;
};

// How a pin is bound, as the user types it.
struct Binding
{
    QString typed;
    int sourceRegister = -1; // the register whose value or address it passes, -1 for a constant
    int constant = 0;
};

struct Call
{
    int block;
    Binding a;
    Binding p;
    Binding q; // its register is written through the pointer
    int r;     // the output's register
};

class Generator
{
public:
    explicit Generator(quint32 seed) : m_random(seed) {}

    int below(int n) { return int(m_random.bounded(quint32(n))); }

    Expression expression()
    {
        Expression e;
        const int n = 1 + below(3);
        for (int i = 0; i < n; ++i) {
            Term t;
            t.operand = Term::Operand(below(3));
            t.constant = below(10);
            t.op = "+-*"[below(3)];
            e.terms.push_back(t);
        }
        return e;
    }

    // A register for a value, or its address: typed bare or as ADR(register) for a pointer.
    Binding pointerTo(int reg)
    {
        return {below(2) ? QStringLiteral("D%1").arg(reg) : QStringLiteral("ADR(D%1)").arg(reg), reg};
    }
    Binding input(int reg)
    {
        if (below(3) == 0) {
            const int k = below(101);
            return {QStringLiteral("K%1").arg(k), -1, k};
        }
        return {QStringLiteral("D%1").arg(reg), reg};
    }

private:
    QRandomGenerator m_random;
};

QList<quint32> seedsToRun()
{
    const QString range = qEnvironmentVariable("QUORVANTIS_LADDER_SEEDS");
    QList<quint32> seeds;
    const QStringList ends = range.split(QLatin1Char('-'));
    if (ends.size() == 2) {
        for (quint32 s = ends[0].toUInt(); s <= ends[1].toUInt(); ++s)
            seeds << s;
        return seeds;
    }
    return {20270104u, 11u, 12u, 13u, 14u, 15u};
}

class LadderCallBoxRoad : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        registerLadderEditor();
        registerStEditor();
    }

    // The pins of the box at column 1 of network `network` typed in order, each with Return.
    static void typePins(LDScene *scene, const QStringList &texts)
    {
        const auto boxNow = [scene] { return dynamic_cast<CallBoxCell *>(scene->elementAt(1, 0)); };
        const auto drawn = [scene](CallBoxCell *box) {
            return box ? dynamic_cast<UserFunc_Element *>(scene->drawingOf(box)) : nullptr;
        };
        (void)painted(scene);
        ASSERT_NE(drawn(boxNow()), nullptr);
        for (int i = 0; i < texts.size(); ++i) {
            CallBoxCell *box = boxNow();
            const PortPtr pin = box->allPortItems().at(size_t(i));
            ASSERT_TRUE(drawn(box)->commitPinText(pin, texts.at(i))) << texts.at(i).toStdString();
            (void)painted(scene);
        }
    }
};

TEST_F(LadderCallBoxRoad, RandomCallsReadAndWriteThroughTheirPinsAsTheGeneratorEvaluates)
{
    IdeSimulator sim;
    const QList<quint32> seeds = seedsToRun();
    int programs = 0;
    for (const quint32 seed : seeds) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " (QUORVANTIS_LADDER_SEEDS=\"first-last\" runs others)");
        Generator g(seed);
        const QString plcName = QStringLiteral("PLC_%1").arg(programs);
        PLC_Project *plc = addPlc(*project, plcName);
        StandInMainWindow window(project.get());
        std::vector<Block> blocks(size_t(1 + g.below(2)));
        std::vector<ProgramEditorFrame *> frames;
        for (size_t b = 0; b < blocks.size(); ++b) {
            blocks[b] = {QStringLiteral("Calc%1").arg(b), g.expression(), g.expression()};
            ProgramEditorFrame *frame = addBlock(plc->getFBs(), blocks[b].name, 1);
            ASSERT_NE(frame, nullptr);
            frames.push_back(frame);
            ASSERT_TRUE(writeStBlock(
                frame,
                QStringLiteral("VAR_INPUT\n    A : INT;\n    P : POINTER TO INT;\n    Q : POINTER TO INT;\nEND_VAR\n"
                               "VAR_OUTPUT\n    R : INT;\nEND_VAR"),
                QStringLiteral("R := %1;\nQ^ := %2;").arg(blocks[b].result.text(), blocks[b].written.text())));
        }
        // Sources D100.., results D200.., pointer targets D300..: no call reads what another writes.
        std::map<int, qint16> sources;
        std::vector<Call> calls;
        const int count = 1 + g.below(4);
        for (int c = 0; c < count; ++c) {
            Call call{g.below(int(blocks.size())), g.input(100 + 2 * c), g.pointerTo(101 + 2 * c),
                      g.pointerTo(300 + c), 200 + c};
            for (const Binding *b : {&call.a, &call.p})
                if (b->sourceRegister >= 0)
                    sources[b->sourceRegister] = qint16(g.below(601) - 300);
            calls.push_back(call);
        }
        ldeditsForm *main = ladderOf(plc->mainFrame());
        int network = 0;
        for (const auto &[reg, value] : sources)
            ASSERT_TRUE(rung(main, network++,
                             {cell<LdCell>({"SM0"}, nullptr, 0),
                              cell<InstructionCell>({QStringLiteral("K%1").arg(value), QStringLiteral("D%1").arg(reg)},
                                                    "MOV", 1, 3)}));
        for (const Call &call : calls) {
            ProgramEditorFrame *frame = frames[size_t(call.block)];
            auto *box = new CallBoxCell(0, 1, 0, 3, 3);
            box->userFunInfo->funpath = frame->fullPath(true);
            box->userFunInfo->instname = QStringLiteral("c%1").arg(network);
            box->rebuildPorts(frame->variables());
            ASSERT_TRUE(rung(main, network, {cell<LdCell>({"SM0"}, nullptr, 0), box}));
            typePins(main->networkList().at(network)->ldScene(),
                     {call.a.typed, call.p.typed, call.q.typed, QStringLiteral("D%1").arg(call.r)});
            ++network;
        }

        {
            ModalAnswerer answerer;
            QString error;
            ASSERT_TRUE(plc->startVirUvuulation(&error)) << (answerer.texts.join('\n') + error).toStdString();
        }
        std::map<int, qint16> expected;
        QStringList program;
        for (const Call &call : calls) {
            const Block &block = blocks[size_t(call.block)];
            const qint64 a = call.a.sourceRegister >= 0 ? sources[call.a.sourceRegister] : call.a.constant;
            const qint64 p = sources[call.p.sourceRegister];
            expected[call.r] = asInt(block.result.value(a, p));
            expected[call.q.sourceRegister] = asInt(block.written.value(a, p));
            program << QStringLiteral("%1(A := %2, P := %3, Q := %4, R => D%5): R := %6; Q^ := %7")
                           .arg(block.name, call.a.typed, call.p.typed, call.q.typed)
                           .arg(call.r)
                           .arg(block.result.text(), block.written.text());
        }
        std::map<int, PLC_VAR_PTR> read;
        std::vector<std::unique_ptr<WatchFrame>> watches;
        for (const auto &[reg, value] : expected) {
            read[reg] = reader(plc, QStringLiteral("D%1").arg(reg).toLatin1().constData(), PLC_TypeKind::Int);
            watches.push_back(std::make_unique<WatchFrame>(plc, read[reg]));
            window.open.append(watches.back().get());
        }
        const PLC_VAR_PTR errors = reader(plc, "SD67", PLC_TypeKind::Int);
        watches.push_back(std::make_unique<WatchFrame>(plc, errors));
        window.open.append(watches.back().get());
        const auto mismatches = [&] {
            QStringList out;
            for (const auto &[reg, value] : expected)
                if (wordValue(read[reg]) != value)
                    out << QStringLiteral("D%1 = %2, %3 due").arg(reg).arg(wordValue(read[reg])).arg(value);
            return out;
        };
        EXPECT_TRUE(waitUntil([&] { return mismatches().isEmpty(); }))
            << (mismatches() + program).join('\n').toStdString();
        EXPECT_EQ(wordValue(errors), 0);
        plc->onPLCCloseConnest(false);
        project->removePlc(plc);
        ++programs;
    }
    EXPECT_EQ(programs, seeds.size());
}

// A pin's text is taken as ST takes it: ADR( ) and a device in any case. A name that is an instance, a
// block or a type is no name to declare: typed into a pin it is refused with its reason and no question,
// and the project gains no variable of that name. The call then reads and writes through the pointer.
TEST_F(LadderCallBoxRoad, PinTextsAreTakenAsStTakesThemAndNamesOfBlocksAreNeverDeclared)
{
    IdeSimulator sim;
    PLC_Project *plc = addPlc(*project, QStringLiteral("PLC_0"));
    StandInMainWindow window(project.get());
    ProgramEditorFrame *top = addBlock(plc->getFBs(), QStringLiteral("Top"), 1);
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(writeStBlock(top,
                             QStringLiteral("VAR_INPUT\n    A : INT;\n    P : POINTER TO INT;\nEND_VAR\n"
                                            "VAR_OUTPUT\n    R : INT;\nEND_VAR"),
                             QStringLiteral("R := P^ + A;\nP^ := 77;")));
    ldeditsForm *main = ladderOf(plc->mainFrame());
    ASSERT_TRUE(rung(main, 0, {cell<LdCell>({"SM0"}, nullptr, 0),
                               cell<InstructionCell>({QStringLiteral("K43"), QStringLiteral("D310")}, "MOV", 1, 3)}));
    auto *box = new CallBoxCell(0, 1, 0, 3, 3);
    box->userFunInfo->funpath = top->fullPath(true);
    box->userFunInfo->instname = QStringLiteral("top1");
    box->rebuildPorts(top->variables());
    ASSERT_TRUE(rung(main, 1, {cell<LdCell>({"SM0"}, nullptr, 0), box}));
    LDScene *scene = main->networkList().at(1)->ldScene();
    (void)painted(scene);
    const auto boxNow = [scene] { return dynamic_cast<CallBoxCell *>(scene->elementAt(1, 0)); };
    const auto drawnBox = [&] { return dynamic_cast<UserFunc_Element *>(scene->drawingOf(boxNow())); };
    ASSERT_NE(drawnBox(), nullptr);
    for (const char *name : {"top1", "Top", "TOP1", "top"}) {
        SCOPED_TRACE(name);
        ModalAnswerer answerer(answerWith(QDialogButtonBox::Yes));
        QString refusal;
        EXPECT_FALSE(drawnBox()->commitPinText(boxNow()->allPortItems().at(0), QString::fromLatin1(name), &refusal));
        EXPECT_TRUE(answerer.texts.filter(QStringLiteral("Declare variable")).isEmpty())
            << answerer.texts.join('\n').toStdString();
        EXPECT_TRUE(refusal.contains(QStringLiteral("does not fit the INT port 'A'"))) << refusal.toStdString();
        (void)painted(scene);
    }
    typePins(scene, {QStringLiteral("2"), QStringLiteral("adr(d310)"), QStringLiteral("D200")});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(boxNow()->allPortItems().at(1)->Refvar, QStringLiteral("ADR(D310)"));
    {
        ModalAnswerer answerer;
        QString error;
        ASSERT_TRUE(plc->startVirUvuulation(&error)) << (answerer.texts.join('\n') + error).toStdString();
    }
    const PLC_VAR_PTR result = reader(plc, "D200", PLC_TypeKind::Int);
    const PLC_VAR_PTR written = reader(plc, "D310", PLC_TypeKind::Int);
    WatchFrame watchResult(plc, result), watchWritten(plc, written);
    window.open = {&watchResult, &watchWritten};
    // Each scan's MOV gives D310 43 before the call reads it and writes 77.
    EXPECT_TRUE(waitUntil([&] { return wordValue(result) == 45 && wordValue(written) == 77; }))
        << wordValue(result) << " " << wordValue(written);
    window.open.clear();
    plc->onPLCCloseConnest(false);
}

} // namespace
