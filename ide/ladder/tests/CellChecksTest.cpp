/*
 * Checks how ladder cells validate their operands against a PLC and turn them into instruction
 * text. A cell gets its instruction and operands, is added to the fixture's scene and is then
 * asked to checkOperands. On success the result is read from the cell's cmd, on failure from the
 * shared messages list, which is therefore cleared before a check whose messages matter. Numbers
 * given to jump labels and called subprograms are kept with the PLC, so cells checked one after
 * another influence each other.
 */
#include "LadderFixture.h"

#include <ladder/CC_Element.h>
#include <ladder/Call_Element.h>
#include <ladder/Coil_Element.h>
#include <ladder/Contacts.h>
#include <ladder/FB_Element.h>
#include <ladder/SimpleCells.h>

#include <app/Global.h>
#include <plcmodel/PLC_TypeKind.h>

#include <QSignalSpy>

#include <functional>

namespace K = PLC_TypeKind;

namespace {

class CellChecks : public LadderFixture
{
protected:
    void SetUp() override
    {
        // The base class has to run first, because addLocal and plc, used right after it, belong
        // to it.
        LadderFixture::SetUp();
        // Both variables are INT on purpose: the conversion cases need a source and a target of
        // one type, and the DSWAP case needs an operand narrower than the instruction takes.
        addLocal(QStringLiteral("a"), PLC_DataType(K::Int), 3);
        addLocal(QStringLiteral("b"), PLC_DataType(K::Int), 4);
        // A constant as the Define Variables frame keeps it: found by its value, named by its label.
        const PLC_VAR_PTR limit = plc->findOrAddConstVar(QStringLiteral("100"));
        limit->setInitialValueText(QStringLiteral("100"));
        // From here on an operand written "Limit" comes out as the value, so D0 and Limit give "D0
        // 100".
        limit->setName(QStringLiteral("Limit"));
    }

    // Builds a cell of class T and puts it on the scene. The trailing arguments go to the
    // constructor, column before row: a cell made with 1, 0 is reported as "row:0 col:1". The
    // returned pointer is for use until the cell is removed from the scene.
    template<class T, class... A>
    Element *box(const char *mnemonic, const QStringList &operands, A... args)
    {
        auto *cell = new T(args...);
        cell->setInstruction(QString::fromLatin1(mnemonic));
        cell->setOperands(operands);
        scene->addElement(cell);
        return cell;
    }
};

// One row of the table test. The cell is described by a function instead of a pointer, so it is
// built when its turn comes, after the previous cell has left the same position.
struct CheckCase
{
    const char *name;
    std::function<Element *()> make;
    bool ok;
    const char *commandText;  // on success
    int code;                 // on failure
    // It is compared with startsWith, so a row may stop before the network and position that end
    // the text. Successful rows leave it null, and it is not read for them.
    const char *message;      // the start of the first message on failure
};

} // namespace

TEST_F(CellChecks, ChecksWriteCommandTextsOrTheirMessages)
{
    // A comparison loses its LD but keeps the symbol, so "LDD>" with D0 and K10 gives "D> D0 K10".
    // The timer coil writes two of its three operands. A named constant is replaced by its value
    // on either side of a comparison or as a MOV source, but refused as a MOV target. "Limitless"
    // shows that a name must match as a whole, not just begin like "Limit". ANYTO with three
    // operands reports the count before the types, and ZRST wants both ends in one register area
    // and in one addressing mode.
    const CheckCase cases[] = {
        {"compare box", [&] { return box<CompareCell>("LDD>", {"D0", "K10"}, 1, 0, 3); }, true, "D> D0 K10", 0,
         nullptr},
        {"compare box with a named constant", [&] { return box<CompareCell>("LDD>", {"D0", "Limit"}, 1, 0, 3); }, true,
         "D> D0 100", 0, nullptr},
        {"compare box with a named constant first", [&] { return box<CompareCell>("LD=", {"Limit", "D2"}, 1, 0, 3); },
         true, "= 100 D2", 0, nullptr},
        {"compare box with an unknown name", [&] { return box<CompareCell>("LDD>", {"D0", "Limitless"}, 1, 0, 3); },
         false, nullptr, 10, "Error:Variable Limitless type mismatch or not found at:"},
        {"unknown instruction", [&] { return box<InstructionCell>("NOSUCH", {"D0"}, 1, 0, 2); }, false, nullptr, 9,
         "Error:Function is not exist  Network_1 row:0 col:1"},
        {"timer coil", [&] { return box<CoilCell>("OUT", {"T5", "K100", "M0"}, 1, 0); }, true, "T5 K100", 0,
         nullptr},
        {"counter coil without preset", [&] { return box<CoilCell>("OUT", {"C3"}, 1, 0); }, false, nullptr, 10,
         "Error:OUT T or OUT C  operands is less than 2  Network_1 row:0 col:1"},
        {"conversion of one type", [&] { return box<InstructionCell>("ANYTO", {"a", "b"}, 1, 0, 3); }, false, nullptr, 4,
         "Error:No type conversion for INT -> INT  Network_1 row:0 col:1"},
        {"conversion with three operands", [&] { return box<InstructionCell>("ANYTO", {"a", "b", "a"}, 1, 0, 4); }, false,
         nullptr, 10, "Error:Operands number mismatch  Network_1"},
        {"zone of two areas", [&] { return box<InstructionCell>("ZRST", {"M0", "D10"}, 1, 0, 3); }, false, nullptr, 10,
         "Error:ZRST operands must be the same PLC register type (M0, D10)"},
        {"zone of two addressing modes", [&] { return box<InstructionCell>("ZRST", {"D0.1", "D10"}, 1, 0, 3); }, false,
         nullptr, 10, "Error:Operands must use the same addressing mode"},
        {"zone of words", [&] { return box<InstructionCell>("ZRST", {"D0", "D10"}, 1, 0, 3); }, true, "D0 D10", 0,
         nullptr},
        {"jump", [&] { return box<InstructionCell>("CJ", {"P_start"}, 1, 0, 2); }, true, "P128", 0, nullptr},
        {"in-out given a widened type", [&] { return box<InstructionCell>("DSWAP", {"a"}, 1, 0, 2); }, false, nullptr, 4,
         "Error:Variable a type mismatch or not found at:  Network_1"},
        {"general instruction", [&] { return box<InstructionCell>("MOV", {"K5", "D3"}, 1, 0, 3); }, true, "K5 D3", 0,
         nullptr},
        {"literal source", [&] { return box<InstructionCell>("MOV", {"100", "D3"}, 1, 0, 3); }, true, "100 D3", 0,
         nullptr},
        {"named constant source", [&] { return box<InstructionCell>("MOV", {"Limit", "D3"}, 1, 0, 3); }, true,
         "100 D3", 0, nullptr},
        {"named constant target", [&] { return box<InstructionCell>("MOV", {"D3", "Limit"}, 1, 0, 3); }, false, nullptr,
         4, "Error:The constant Limit cannot be written by MOV  Network_1"},
        {"rising edge", [&] { return box<RisingEdgeCell>("", {}, 1, 0, 1); }, true, "MEP", 0, nullptr},
        {"falling edge", [&] { return box<FallingEdgeCell>("", {}, 1, 0, 1); }, true, "MEF", 0, nullptr},
        {"inversion", [&] { return box<InversionCell>("", {}, 1, 0, 1); }, true, "INV", 0, nullptr},
    };
    for (const CheckCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before the cell is made, so front() below is the first message of this case and
        // anything reported while building the cell counts too.
        messages.clear();
        Element *cell = c.make();
        const bool ok = cell->checkOperands(plc.get());
        // The collected messages are added to the failure text, which tells why a cell was refused
        // when it should have passed.
        EXPECT_EQ(ok, c.ok) << messageTexts().join(" | ").toStdString();
        if (c.ok) {
            EXPECT_EQ(cell->cmd.ilOperandText.toStdString(), c.commandText);
            EXPECT_TRUE(messages.empty()) << messageTexts().join(" | ").toStdString();
        } else {
            // An assertion instead of an expectation, because front() on an empty list is
            // undefined.
            ASSERT_FALSE(messages.empty());
            EXPECT_EQ(messages.front().code, c.code);
            EXPECT_TRUE(messages.front().text.startsWith(QString::fromLatin1(c.message)))
                << messages.front().text.toStdString();
        }
        // Edge and inversion cells take no operands; their whole text is in ilOperandText, with
        // nothing written before or after it.
        if (cell->type == MEP_TYPE || cell->type == MEF_TYPE || cell->type == INV_TYPE) {
            EXPECT_TRUE(cell->cmd.ilBefore.isEmpty());
            EXPECT_TRUE(cell->cmd.ilAfter.isEmpty());
        }
        // Most rows use column 1, row 0, so the cell must make room for the next one.
        scene->removeElement(cell);
    }
}

TEST_F(CellChecks, CompareBoxTakesTheTypeOfItsComparison)
{
    // The type is settled by setInstruction alone: this cell has no operands and is not on a
    // scene. The extra D in "LDD>" makes the comparison 32 bits wide, while "LD=" stays at 16.
    CompareCell box(1, 0, 3);
    box.setInstruction(QStringLiteral("LDD>"));
    EXPECT_EQ(box.cmd.operandType.kind(), K::Dword);
    box.setInstruction(QStringLiteral("LD="));
    EXPECT_EQ(box.cmd.operandType.kind(), K::Word);
}

TEST_F(CellChecks, JumpLabelsShareOnePointerEach)
{
    // The three jumps stand in different rows, so they are on the scene together. Two of them
    // share the label "loop" and must get the same pointer; "done" must get another one.
    Element *first = box<InstructionCell>("CJ", {"loop"}, 1, 0, 2);
    Element *again = box<InstructionCell>("CJ", {"loop"}, 1, 1, 2);
    Element *other = box<InstructionCell>("CJ", {"done"}, 1, 2, 2);
    ASSERT_TRUE(first->checkOperands(plc.get()) && again->checkOperands(plc.get()) && other->checkOperands(plc.get()));
    EXPECT_EQ(first->cmd.ilOperandText, again->cmd.ilOperandText);
    EXPECT_NE(first->cmd.ilOperandText, other->cmd.ilOperandText);
    EXPECT_TRUE(other->cmd.ilOperandText.startsWith(QLatin1Char('P')));
}

TEST_F(CellChecks, CallBoxesNumberTheirSubprograms)
{
    // A call cell names its target in calleePath instead of in the operands, so box() does not fit
    // here. checkOperands later fills the operands with the pointer.
    auto call = [&](const QString &path) {
        auto *cell = new SubroutineCallCell(1, 0, 3);
        cell->calleePath = path;
        scene->addElement(cell);
        return cell;
    };
    SubroutineCallCell *motor = call(QStringLiteral("QV110/SUB/Motor"));
    SubroutineCallCell *same = call(QStringLiteral("QV110/SUB/Motor"));
    ASSERT_TRUE(motor->checkOperands(plc.get())) << messageTexts().join(" | ").toStdString();
    ASSERT_TRUE(same->checkOperands(plc.get()));
    // The pointer belongs to the path, so a second call of the same subprogram reuses it. The
    // shown function name is the last part of the path.
    EXPECT_EQ(motor->cmd.operands, same->cmd.operands);
    EXPECT_EQ(motor->functionName(), QStringLiteral("Motor"));

    plc->subroutinePointers.clear();
    // Takes the numbers 1 to 62. The next call is expected to get P64 and not P63, so 63 is passed
    // over when numbers are given out.
    for (int n = 1; n <= 62; ++n)
        plc->subroutinePointers[QStringLiteral("s%1").arg(n)] = n;
    SubroutineCallCell *next = call(QStringLiteral("QV110/SUB/Next"));
    ASSERT_TRUE(next->checkOperands(plc.get()));
    EXPECT_EQ(next->cmd.operands, QStringList{QStringLiteral("P64")});

    // With 128 in use the next call is refused, although numbers such as 65 are still free. New
    // numbers therefore follow the highest one taken and do not fill gaps.
    plc->subroutinePointers[QStringLiteral("last")] = 128;
    messages.clear();
    SubroutineCallCell *full = call(QStringLiteral("QV110/SUB/Full"));
    EXPECT_FALSE(full->checkOperands(plc.get()));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.front().code, 11);
    EXPECT_EQ(messages.front().fixDisposition, 1);
    EXPECT_TRUE(messages.front().text.startsWith(QStringLiteral("Error:The subroutine cannot be called.")));
}

TEST_F(CellChecks, ContactsRefuseOperandsTheirDeviceCannotTake)
{
    // D0 is a word where a contact needs a bit, X8 is no valid number because inputs count in
    // octal, and "nosuch" is neither a register nor a variable.
    for (const char *operand : {"D0", "X8", "nosuch"}) {
        SCOPED_TRACE(operand);
        messages.clear();
        auto *contact = new LdCell(0, 0);
        contact->setOperands({QString::fromLatin1(operand)});
        scene->addElement(contact);
        EXPECT_FALSE(contact->checkOperands(plc.get()));
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.front().code, 10);
        scene->removeElement(contact);
    }
}

TEST_F(CellChecks, CellsTakeTheLastNumbersOfTheDevice)
{
    // Inputs and outputs are numbered in octal: X1777 is 1*512 + 7*64 + 7*8 + 7 = 1023, the last
    // of 1024, and X2000 is 1024, one too many.
    const std::pair<std::function<Element *()>, bool> cases[] = {
        {[&] { return box<LdCell>("LD", {"X1777"}, 0, 0); }, true},
        {[&] { return box<LdCell>("LD", {"X2000"}, 0, 0); }, false},
        {[&] { return box<CoilCell>("OUT", {"Y1777"}, 1, 0); }, true},
    };
    for (const auto &[make, ok] : cases) {
        messages.clear();
        Element *cell = make();
        SCOPED_TRACE(cell->instructionLine().toStdString());
        EXPECT_EQ(cell->checkOperands(plc.get()), ok);
        // Checks both directions at once: an accepted cell must leave no message, and a refused
        // one must leave at least one.
        EXPECT_EQ(messages.empty(), ok) << (messages.empty() ? std::string() : messages.front().text.toStdString());
        scene->removeElement(cell);
    }
}

TEST_F(CellChecks, DisplayLineShowsTheComparisonSymbol)
{
    CompareCell box(1, 0, 3);
    box.setInstruction(QStringLiteral("LDD>"));
    box.setOperands({QStringLiteral("D0"), QStringLiteral("K10")});
    // The two texts differ in the mnemonic alone: the display line shortens "LDD>" to "D>", while
    // the instruction line keeps what was set.
    EXPECT_EQ(box.displayLine(), QStringLiteral("D> D0 K10"));
    EXPECT_EQ(box.instructionLine(), QStringLiteral("LDD> D0 K10"));
}

TEST_F(CellChecks, CursorMovesAreSilentWhileAProgramLoads)
{
    // The spy listens at the shared Global object, so a broadcast sent there from any place would
    // be counted.
    QSignalSpy broadcasts(Global::instance(), &Global::sigBroadcastMsg);
    {
        // The blocker works for as long as it lives, so the inner braces mark the end of the
        // loading phase.
        CursorMoveBlocker loading;
        scene->moveCursor(0, 3);
        EXPECT_TRUE(broadcasts.isEmpty());
    }
    // Exactly one signal is expected, so the move made under the blocker is dropped and not sent
    // later. The target column differs from the earlier one, which makes this a real move.
    scene->moveCursor(0, 4);
    ASSERT_EQ(broadcasts.size(), 1);
    EXPECT_EQ(broadcasts.front().front().value<BroadcastMsg>(), BroadcastCursorPositionChanged);
}
