/*
 * Tests the rules behind call boxes: their size, which operands a pin accepts, the diagnostics of
 * a check, the IL of user calls, and how boxes survive cloning, saving, refreshing and undo. Most
 * tests create a block in the project with `addBlock`, build a box with hand-made pins using
 * `box`, and then run `check`, which places the box in network 1 and returns the codes it posted.
 * Since `box` takes its pins as given, a box can be made to disagree with its block on purpose.
 * Committing an operand or refreshing a box replaces the cell, so those tests ask the scene for
 * the current one. Tests that need neither scene nor drawing work on bare cells and a
 * `BlockTable`.
 */
#include "EditorFixture.h"

#include <ladder/CallBoxRules.h>
#include <ladder/Contacts.h>
#include <ladder/LDScene.h>
#include <ladder/SimpleCells.h>
#include <ladder/UserFunc_Element.h>
#include <ladder/UserFunc_VarEdit.h>
#include <ladder/ldeditsForm.h>

#include <frames/tests/ModalAnswerer.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

#include <plcmodel/BlockTable.h>
#include <plcmodel/userfunbase.h>
#include <project/SubsManager.h>

#include <QDomDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>

namespace K = PLC_TypeKind;

namespace {

// The kind decides the part a variable plays in the interface. In this file 0 is an input, 1 an
// output, 2 an in-out and 4 a local variable that is no pin.
PLC_VAR_PTR variable(const char *name, int kind, const PLC_DataType &type)
{
    auto var = std::make_shared<PLC_Var>(nullptr, QString::fromLatin1(name), type);
    var->setKind(kind);
    return var;
}

PortPtr pin(const char *name, int attribute, const std::vector<PLC_DataType> &types, const char *bound = "<??\?>")
{
    auto p = std::make_shared<userFuncPortItem>();
    p->name = QString::fromLatin1(name);
    p->varattribute = attribute;
    p->types = types;
    p->Refvar = QString::fromLatin1(bound);
    return p;
}

// The member values matter to the IL test, where "red" is written as 0. The name "Color" is the
// prefix in qualified operands such as "Color#RED".
PLC_DataType colour()
{
    return PLC_DataType(QStringLiteral("Color"), PLC_EnumValueList{{"RED", 0}, {"GREEN", 1}, {"Blue", 2}});
}

} // namespace

// Call boxes in a network of a program editor whose project holds the called blocks.
class CallBox : public EditorFixture
{
protected:
    // A global ladder block of the project with the given interface; its path.
    QString addBlock(const char *name, int programType, const std::vector<PLC_VAR_PTR> &vars)
    {
        // The program type picks the manager: the tests use 3 for blocks called with box kind 0
        // and 4 for those called with kind 1. The path returned is the block's own, so callers
        // need not know the prefix.
        SubsManager *manager = project->globalManager(programType);
        ProgramEditorFrame *block = manager->newBlock(QString::fromLatin1(name), manager->pathPrefix(), 0, QString());
        block->setVariables(vars);
        return block->fullPath(true);
    }

    // The drawing network 1 shows of a call box.
    UserFunc_Element *drawn(CallBoxCell *cell) const
    {
        return dynamic_cast<UserFunc_Element *>(net(1)->ldScene()->drawingOf(cell));
    }

    // The pins are not compared with the block at `path`, which may even be missing. The height of
    // 2 is provisional and is replaced by the one the pins need. The caller owns the box until it
    // is added to a scene.
    CallBoxCell *box(int kind, const QString &path, std::initializer_list<PortPtr> pins, int col = 1)
    {
        auto *cell = new CallBoxCell(kind, col, 0, 4, 2);
        cell->userFunInfo->funpath = path;
        for (const PortPtr &p : pins)
            cell->addPin(p);
        cell->heightCells = callBoxRows(cell->allPortItems());
        return cell;
    }

    // Codes of the diagnostics one check of the box posted.
    QList<int> check(CallBoxCell *cell)
    {
        // Messages of an earlier check would otherwise be counted with this one. The box is then
        // handed to the scene of network 1, since the check reports positions in a network.
        messages.clear();
        net(1)->ldScene()->addElement(cell);
        cell->checkOperands(plc.get());
        QList<int> codes;
        for (const BuildMessage &m : messages)
            codes << m.code;
        return codes;
    }
};

TEST(CallBoxGeometry, RowsAndColumnsFollowThePins)
{
    const PLC_DataType i(K::Int);
    const std::vector<PLC_VAR_PTR> vars = {variable("IN1", 0, i), variable("IN2", 0, i), variable("IN3", 0, i),
                                           variable("IO", 2, i),  variable("Q1", 1, i),  variable("Q2", 1, i),
                                           variable("RET", 7, i), variable("T", 4, i)};
    // The input side is the longer one: three inputs and the in-out make four pins, and one more
    // row gives 5. The local variable T adds no row.
    EXPECT_EQ(callBoxRows(vars), 5);
    EXPECT_EQ(callBoxColumns(vars, QStringLiteral("Mix")), 4);
    std::vector<PortPtr> pins;
    for (const PLC_VAR_PTR &v : vars)
        pins.push_back(CallBoxCell::pinFromVariable(v));
    // Sizes can be computed from a block's variables or from a box's pins, and both ways must
    // agree, or a box would change its height when it is rebuilt from its block.
    EXPECT_EQ(callBoxRows(pins), 5);

    // A long title widens the box to hold it and twice "En" beside the margins.
    const QString title(60, QLatin1Char('W'));
    QFont font;
    // The pixel size has to equal the one used by `callBoxColumns`; with another font the expected
    // width would be measured differently and the comparison would fail.
    font.setPixelSize(13);
    const QFontMetrics metrics(font);
    const int tw = metrics.horizontalAdvance(title) + 2 * metrics.horizontalAdvance(QStringLiteral("En"));
    // The division drops the remainder. If the title and the two "En" texts took 600 pixels, the
    // sum would be 199 + 600 + 80 = 879, and 879 / 80 gives 10 columns.
    EXPECT_EQ(callBoxColumns(vars, title), (2 * (80 + 20) - 1 + tw + 80) / 80);
    EXPECT_GT(callBoxColumns(vars, title), 4);
}

TEST(CallBoxCompatibility, LiteralsAndDevicesAgainstPinTypes)
{
    // Passed as the bound type, this means that no type is known for the operand. The rows with a
    // literal and a real bound type are refused even where the value fits, such as 5 on INT.
    const PLC_DataType none = PLC_DataType::invalid();
    const PLC_DataType boolean(K::Bool), integer(K::Int), byte(K::Byte), lreal(K::Lreal);
    PLC_DataType text(K::String);
    // With a byte size of 10, a literal of eight characters is accepted and one of nine is
    // refused.
    text.setByteSize(10);
    struct Case
    {
        const char *operand;
        PLC_DataType type;
        PLC_DataType bound;
        bool accepted;
    } cases[] = {
        {"true", boolean, none, true},     {"1", boolean, none, true},        {"X0", boolean, none, true},
        {"M100", boolean, none, true},     {"SM8", boolean, none, true},      {"T5", boolean, none, true},
        {"C3", boolean, none, true},       {"D100.3", boolean, none, true},   {"2", boolean, none, false},
        {"ON", boolean, none, false},      {"65535", integer, none, true},    {"16#FFFF", integer, none, true},
        {"65536", integer, none, false},   {"D100", integer, none, true},     {"5", integer, integer, false},
        {"16#FF", integer, integer, false}, {"255", byte, none, true},        {"256", byte, none, false},
        {"B5", byte, none, true},          {"D5", byte, none, false},         {"'abcdefgh'", text, none, true},
        {"'abcdefghi'", text, none, false}, {"1.5", lreal, none, false},      {"<??\?>", lreal, none, true},
        {"<??\?>", boolean, boolean, true},
    };
    // No network is passed, so the table is limited to operands that need no variable lookup. INT
    // takes literals up to 65535, also written as 16#FFFF, and refuses 65536; BYTE ends at 255.
    // BYTE takes the device B5 but not D5, BOOL takes "true" and 1 but neither 2 nor ON, and the
    // unbound marker is accepted whatever the bound type.
    for (const Case &c : cases)
        EXPECT_EQ(isOperandCompatible(nullptr, QString::fromLatin1(c.operand), c.type, c.bound), c.accepted)
            << c.operand << " on " << c.type.toText().toStdString();

    // The entry in lower case with blanks around it checks that the type name is recognised after
    // trimming and without regard to case.
    for (const char *t : {"AXIS_REF", " axis_ref ", "HSC_REF", "AXES_GROUP_REF"}) {
        PLC_DataType hw(K::Struct);
        hw.setName(QString::fromLatin1(t));
        EXPECT_EQ(isHardwareConfigType(hw), hw.toText().trimmed().toUpper().endsWith("REF")) << t;
    }
}

TEST_F(CallBox, VariablesOfTheBlockAndEnumerationsAgainstPinTypes)
{
    // The network must be fetched after this call, because opening a frame changes the editor that
    // `net` refers to.
    openFrame(3);
    const PLC_DataType speedType(K::Int);
    // A structure with one INT member, so that "motor.speed" is judged by the member's type: it
    // fits INT and is refused on BOOL.
    const PLC_DataType motorType(QStringLiteral("MotorT"), PLC_NamedTypeList{{"speed", speedType}}, K::Struct, true);
    frame->setVariables({variable("motor", 4, motorType), variable("level", 4, PLC_DataType(K::Lreal)),
                         variable("count", 4, PLC_DataType(K::Int))});
    LDEditbaseForm *network = net(1);
    const PLC_DataType none = PLC_DataType::invalid();
    // A reference needs something to refer to. The INT variable "count" is accepted, while the
    // literal 5 is refused although its value would fit an INT.
    PLC_DataType refInt(K::Reference, PLC_DataType(K::Int));
    struct Case
    {
        const char *operand;
        PLC_DataType type;
        bool accepted;
    } cases[] = {
        {"motor.speed", PLC_DataType(K::Int), true}, {"motor.speed", PLC_DataType(K::Bool), false},
        {"level", PLC_DataType(K::Lreal), true},     {"5", refInt, false},
        {"count", refInt, true},                     {"Color#RED", colour(), true},
        {"RED", colour(), false},
    };
    // The bare "RED" is refused here and "Color#RED" accepted. Completing a bare member name is
    // the job of `commitPinText`, which writes the qualified form before the operand is stored.
    for (const Case &c : cases)
        EXPECT_EQ(isOperandCompatible(network->network(), QString::fromLatin1(c.operand), c.type, none), c.accepted)
            << c.operand << " on " << c.type.toText().toStdString();
}

// The first row shows that a check goes on after a bad pin: the unbound input gives 3 and the
// output on X3 gives 5. A missing block ends the matter earlier, so the same two pins yield a
// single 2. A box that no longer matches its block, by a lacking pin or a pin without type, yields
// 1.
TEST_F(CallBox, PinChecksReportEveryBadPinWithItsCode)
{
    const PLC_DataType i(K::Int);
    const QString path = addBlock("Mixer", 3, {variable("IN", 0, i), variable("Q", 1, i)});
    struct Case
    {
        const char *name;
        // A function instead of a finished box, so that each box is created when its case runs and
        // goes straight to the scene that takes it.
        std::function<CallBoxCell *()> make;
        QList<int> codes;
    } cases[] = {
        {"unbound input and X output", [&] { return box(0, path, {pin("IN", 0, {i}), pin("Q", 1, {i}, "X3")}); },
         {3, 5}},
        {"constant output", [&] { return box(0, path, {pin("IN", 0, {i}, "D1"), pin("Q", 1, {i}, "100")}); }, {18}},
        {"no accepted type", [&] { return box(0, path, {pin("IN", 0, {}, "D1"), pin("Q", 1, {i}, "D2")}); }, {1}},
        {"deleted block", [&] { return box(0, "GLOBAL/FB/Gone", {pin("IN", 0, {i}), pin("Q", 1, {i}, "X3")}); }, {2}},
        {"changed block", [&] { return box(0, path, {pin("IN", 0, {i})}); }, {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(check(c.make()), c.codes) << messageTexts().join('\n').toStdString();
    }

    // In-outs and typeless inputs against a block that matches them.
    const QString valve = addBlock("Valve", 3, {variable("IN", 0, i), variable("IO", 2, i)});
    // An in-out is written as well as read, so a constant and an X device are refused alike, both
    // with code 6.
    for (const char *operand : {"100", "X3"})
        EXPECT_EQ(check(box(0, valve, {pin("IN", 0, {i}, "D1"), pin("IO", 2, {i}, operand)})),
                  QList<int>{6});
    // Against a block of the project, a pin without type is already reported as a changed block
    // (code 1). The INNER path lets the check get as far as the operand itself, which then gives
    // code 4.
    CallBoxCell *typeless = box(0, "INNER/lib/Any", {pin("IN", 0, {}, "D1")});
    // `value(0)` returns 0 for an empty list, so the test fails cleanly when nothing was reported.
    // Codes after the first are not compared.
    EXPECT_EQ(check(typeless).value(0), 4);

    // The text of code 3 names it, gives the reason and the repair hint.
    check(box(0, path, {pin("IN", 0, {i}), pin("Q", 1, {i}, "D2")}));
    ASSERT_EQ(messages.size(), 1u);
    const QString text = messages.front().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Error: param_not_defined at network Network_1 row 0 col 1 "
                                               "[USERFB_TYPE]: FB 'Mixer' port 'IN': port binding is empty or "
                                               "undefined \u2014 Bind the port to a valid variable; ReadLints may "
                                               "auto-create the binding.")))
        << text.toStdString();
}

TEST(CallBoxDiagnostics, NamesHintsAndLayout)
{
    // Names exist for particular codes; 0 and 19 fall back to "unknown".
    EXPECT_EQ(ldDiagnosticCodeName(3), QStringLiteral("param_not_defined"));
    EXPECT_EQ(ldDiagnosticCodeName(2), QStringLiteral("call_site_source_missing"));
    EXPECT_EQ(ldDiagnosticCodeName(18), QStringLiteral("param_output_constant"));
    EXPECT_EQ(ldDiagnosticCodeName(19), QStringLiteral("unknown"));
    EXPECT_EQ(ldDiagnosticCodeName(0), QStringLiteral("unknown"));
    // With an empty network name the whole location is left out, although row 1 and column 3 are
    // passed. The repair hint after the dash belongs to the code, so code 0 in the next call has
    // none and its text ends with the message.
    EXPECT_EQ(formatElementDiagnostic(4, QString(), 1, 3, "USERFB_TYPE", "m", "error"),
              QStringLiteral("Error: param_type_error [USERFB_TYPE]: m \u2014 Change the bound variable or literal to "
                             "match the port data type."));
    EXPECT_EQ(formatElementDiagnostic(0, "Network_2", 1, 3, "USERFB_TYPE", "FB 'Mixer' port 'Done': output", "warning"),
              QStringLiteral("Warning: unknown at network Network_2 row 1 col 3 [USERFB_TYPE]: FB 'Mixer' port "
                             "'Done': output"));
}

TEST_F(CallBox, UserCallsWriteTheirIl)
{
    // A block without variables and a box without pins are in step with each other, so the call is
    // valid.
    CallBoxCell *fb = box(0, addBlock("Empty", 3, {}), {});
    EXPECT_TRUE(check(fb).isEmpty()) << messageTexts().join('\n').toStdString();
    EXPECT_EQ(fb->cmd.mnemonic, QStringLiteral("FB"));
    ASSERT_EQ(fb->cmd.operands.size(), 7);
    // The last of these operands is K0 for a box without pins. In the function call below the same
    // position, index 6, holds K2 for its two pins, and the pins' operands follow it.
    EXPECT_EQ(fb->cmd.operands.mid(4), (QStringList{"K0", "K0", "K0"}));

    const PLC_DataType i(K::Int);
    const QString scale = addBlock("Scale", 4, {variable("C", 0, colour()), variable("Q", 1, i)});
    CallBoxCell *fc = box(1, scale, {pin("C", 0, {colour()}, "red"), pin("Q", 1, {i}, "D7")});
    // Both numbers are set by hand here, and they come out as the first two operands: block number
    // 2 as K2 and call index 3 as K3. The call index is also the suffix of the title.
    fc->userFunInfo->callIndex = 3;
    fc->userFunInfo->blockNumber = 2;
    const QList<int> codes = check(fc);
    EXPECT_TRUE(codes.isEmpty()) << messageTexts().join('\n').toStdString();
    EXPECT_EQ(fc->titleSuffix, QStringLiteral("K3"));
    EXPECT_EQ(fc->cmd.mnemonic, QStringLiteral("FC"));
    EXPECT_EQ(fc->cmd.operands.mid(0, 2), (QStringList{"K2", "K3"}));
    EXPECT_EQ(fc->cmd.operands.mid(6), (QStringList{"K2", "0", "D7"})) << "the enumeration member as its value";
}

// An output bound to a temporary register below the saved limit is redirected to a fresh
// temporary, and a move after the call copies the result back. An in-out also needs a move before
// the call. A bit operand in that range is refused with an error.
TEST_F(CallBox, WriteBackSpillsSavedTemporaries)
{
    plc->mainStart = 0;
    plc->mainEnd = 100;
    plc->resetTempAllocation();
    // Taking twelve registers from 0 makes SD12 the next free one, and the expected names in the
    // table rest on that.
    ASSERT_EQ(plc->allocTempRegisters(12), 0);
    CallBoxCell cell(0, 1, 0, 4, 2);
    struct Case
    {
        const char *operand;
        PLC_DataType type;
        bool inOut;
        bool ok;
        const char *after;
        QStringList before;
        QStringList lines;
    } cases[] = {
        {"SD5", PLC_DataType(K::Int), false, true, "SD12", {}, {"MOV SD12 SD5"}},
        {"SD5", PLC_DataType(K::Int), true, true, "SD13", {"MOV SD5 SD13"}, {"MOV SD13 SD5"}},
        {"SD5", PLC_DataType(K::Dint), false, true, "SD14", {}, {"DMOV SD14 SD5"}},
        {"SD15", PLC_DataType(K::Int), false, true, "SD15", {}, {}},
        {"D5", PLC_DataType(K::Int), false, true, "D5", {}, {}},
        {"SM3", PLC_DataType(K::Bool), false, false, "SM3", {}, {}},
    };
    // The cases share one allocator, so their order matters: the first takes SD12, the second SD13
    // and the DINT SD14. With the limit of 10 passed here, SD5 is redirected and SD15 is left
    // alone; D5 is no temporary and stays as it is.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.operand);
        QString operand = QString::fromLatin1(c.operand);
        QStringList before, after;
        QString error;
        EXPECT_EQ(cell.writeBackOperand(plc.get(), operand, c.type, 10, 10, c.inOut, &before, &after, &error), c.ok);
        EXPECT_EQ(operand, QString::fromLatin1(c.after));
        EXPECT_EQ(before, c.before);
        EXPECT_EQ(after, c.lines);
        EXPECT_EQ(error.contains(QLatin1String("saved temporary range")), !c.ok);
    }
}

TEST_F(CallBox, TypedOperandsCommitRefuseOrQualify)
{
    const PLC_DataType i(K::Int);
    const QString mixer = addBlock("Mixer", 3, {variable("IN", 0, i), variable("C", 0, colour())});
    CallBoxCell *cell = box(0, mixer, {pin("IN", 0, {i}), pin("C", 0, {colour()})});
    LDScene *scene = net(1)->ldScene();
    scene->addElement(cell);
    // `value(0)` gives null when the scene holds no call box, and the cast passes that on, so a
    // lost box shows up as a null pointer.
    auto current = [&] {
        return dynamic_cast<CallBoxCell *>(scene->elementsOfType(USERFB_TYPE).value(0));
    };

    // The typed text is normalised before it is stored, "d100" to "D100", and the commit puts a
    // new cell in the scene. The next commit therefore has to go through `current()`, as the old
    // cell has left it.
    EXPECT_TRUE(drawn(cell)->commitPinText(cell->inputPins[0], QStringLiteral("d100")));
    EXPECT_EQ(current()->inputPins[0]->Refvar, QStringLiteral("D100"));
    EXPECT_EQ(cell->inputPins[0]->Refvar, QStringLiteral("<??\?>")) << "the old cell is kept for undo";
    CallBoxCell *edited = current();
    // Shows the completion of a bare member name: "red" is found without regard to case and stored
    // as "Color#RED".
    EXPECT_TRUE(drawn(edited)->commitPinText(edited->inputPins[1], QStringLiteral("red")));
    EXPECT_EQ(current()->inputPins[1]->Refvar, QStringLiteral("Color#RED"));

    // An operand that fits no type is refused with a message and changes nothing.
    edited = current();
    const int steps = editor->undoStack()->count();
    QString refusal;
    // 70000 is above 65535, the highest literal an INT pin takes. The same text goes to the
    // caller's string and to the editor's collected errors.
    EXPECT_FALSE(drawn(edited)->commitPinText(edited->inputPins[0], QStringLiteral("70000"), &refusal));
    EXPECT_EQ(current(), edited);
    EXPECT_EQ(edited->inputPins[0]->Refvar, QStringLiteral("D100"));
    EXPECT_EQ(editor->undoStack()->count(), steps);
    EXPECT_FALSE(refusal.isEmpty());
    EXPECT_EQ(editor->takeCollectedErrors(), QStringList{refusal});

    // Two commits made two undo steps and the refused one made none, so two undos lead back to the
    // very first cell object.
    editor->undoStack()->undo();
    editor->undoStack()->undo();
    EXPECT_EQ(current(), cell);
}

TEST_F(CallBox, CloneOwnsItsPinsAndSharesTheCallRecord)
{
    const PLC_DataType i(K::Int);
    CallBoxCell *cell = box(0, "GLOBAL/FB/Mixer", {pin("IN", 0, {i}, "D1")});
    cell->extensibleInputs = true;
    Element *copy = nullptr;
    cell->clone(&copy);
    auto *twin = static_cast<CallBoxCell *>(copy);
    // The twin's pins are its own, so this change must not reach the original. The call record is
    // the opposite case: both boxes point to the same object, and a change of the instance name
    // through one would show in the other.
    twin->inputPins[0]->Refvar = QStringLiteral("D9");
    EXPECT_EQ(cell->inputPins[0]->Refvar, QStringLiteral("D1"));
    EXPECT_EQ(twin->userFunInfo, cell->userFunInfo);

    // The pin menu of an extensible input and its signals.
    UserFunc_Element drawing(cell);
    EXPECT_EQ(drawing.pinMenuEntries(cell->inputPins[0]),
              (QStringList{"Delete", "Insert front", "Insert back", "Properties"}));
    QList<QList<QVariant>> emitted;
    // The signal hands the name over as a non-const reference, so the lambda takes it that way and
    // copies it into the list at once.
    QObject::connect(&drawing, &UserFunc_Element::sigExtendInputParamClick,
                     [&](QString &name, bool add, bool upDown) { emitted.append({name, add, upDown}); });
    for (const char *entry : {"Insert front", "Insert back", "Delete"})
        drawing.triggerPinMenu(cell->inputPins[0], QString::fromLatin1(entry));
    // The first flag tells adding from deleting and the second tells front from back: "Insert
    // front" gives true and true, "Insert back" true and false, "Delete" false and false.
    EXPECT_EQ(emitted, (QList<QList<QVariant>>{{"IN", true, true}, {"IN", true, false}, {"IN", false, false}}));
    auto *output = new CallBoxCell(0, 1, 0, 4, 2);
    output->addPin(pin("Q", 1, {i}));
    EXPECT_EQ(UserFunc_Element(output).pinMenuEntries(output->outputPins[0]), QStringList{"Properties"});
    delete output;
    delete twin;
    delete cell;
}

// The call box's document cell, with no drawing and no scene: its pins against the block a project
// lookup finds by path, and its clone.
TEST(CallBoxCellData, TheCalledBlockDecidesWhetherTheCallIsInSync)
{
    const PLC_DataType i(K::Int);
    const PLC_DataType b(K::Bool);
    BlockTable blocks;
    auto mixer = std::make_unique<userfunbase>(QStringLiteral("Mixer"), QStringLiteral("PLC1/FB"), 3);
    mixer->setVariables({variable("Speed", 0, i), variable("Done", 1, b)});
    // The table takes the block over and returns a plain pointer to it. The path is read from
    // there, because the local unique pointer is empty after the move.
    const QString path = blocks.addBlock(std::move(mixer))->fullPath();
    const std::string missing = "PLC1/FB/Missing";

    struct Case
    {
        const char *what;
        std::string path;
        std::vector<PortPtr> pins;
        // 0 means that box and block agree, 1 that no block is found under the path, and 2 that
        // the pins differ from the block's interface in name, direction, type or number.
        int status;
    };
    const Case cases[] = {
        {"the block's interface", path.toStdString(), {pin("Speed", 0, {i}), pin("Done", 1, {b})}, 0},
        {"a pin renamed", path.toStdString(), {pin("Rate", 0, {i}), pin("Done", 1, {b})}, 2},
        {"a pin of another direction", path.toStdString(), {pin("Speed", 2, {i}), pin("Done", 1, {b})}, 2},
        {"a pin of another type", path.toStdString(), {pin("Speed", 0, {b}), pin("Done", 1, {b})}, 2},
        {"a pin without a type", path.toStdString(), {pin("Speed", 0, {}), pin("Done", 1, {b})}, 2},
        {"a pin less", path.toStdString(), {pin("Speed", 0, {i})}, 2},
        {"a pin more", path.toStdString(), {pin("Speed", 0, {i}), pin("Done", 1, {b}), pin("Extra", 0, {i})}, 2},
        {"no pins", path.toStdString(), {}, 2},
        {"a block the project lacks", missing, {pin("Speed", 0, {i}), pin("Done", 1, {b})}, 1},
        {"an empty path", "", {pin("Speed", 0, {i}), pin("Done", 1, {b})}, 1},
    };
    // A fresh cell per case keeps pins of the previous case out. `calledBlock` and the status must
    // tell the same story: a block is found exactly when the status is not 1. Without any lookup
    // the result is 1 even for a matching box.
    for (const Case &c : cases) {
        CallBoxCell cell(0, 1, 0, 4, 3);
        cell.userFunInfo->funpath = QString::fromStdString(c.path);
        for (const PortPtr &p : c.pins)
            cell.addPin(p);
        EXPECT_EQ(cell.callSiteStatus(&blocks), c.status) << c.what;
        EXPECT_EQ(cell.calledBlock(&blocks) != nullptr, c.status != 1) << c.what;
        EXPECT_EQ(cell.callSiteStatus(nullptr), 1) << c.what;
        // Outside a scene there is no project to compare with: the box keeps its state.
        EXPECT_EQ(cell.syncStatus(), 0) << c.what;
    }

    CallBoxCell cell(0, 1, 0, 4, 3);
    cell.userFunInfo->funpath = path;
    cell.userFunInfo->instname = QStringLiteral("mixer1");
    // The pins come from the block itself, so the operands set next go to its pins in order: D10
    // to the input Speed and M3 to the output Done.
    cell.rebuildPorts(blocks.findProgramBlock(path));
    cell.setAllArgs({QStringLiteral("D10"), QStringLiteral("M3")});
    Element *copy = nullptr;
    cell.clone(&copy);
    const std::unique_ptr<Element> owned(copy);
    auto *twin = dynamic_cast<CallBoxCell *>(copy);
    ASSERT_NE(twin, nullptr);
    // The clone of a document cell must be a document cell again and no drawing item, so that it
    // can be made without a scene.
    EXPECT_EQ(dynamic_cast<ElementItem *>(copy), nullptr);
    EXPECT_EQ(twin->type, USERFB_TYPE);
    EXPECT_EQ(twin->userFunInfo, cell.userFunInfo);
    EXPECT_EQ(twin->callSiteStatus(&blocks), 0);
    // Changing the twin's input must leave D10 in the original, as each cell has its own pins
    // although the call record is shared.
    twin->inputPins.at(0)->Refvar = QStringLiteral("D11");
    EXPECT_EQ(cell.inputArgsText(), QStringLiteral("D10"));
    EXPECT_EQ(cell.outputArgsText(), QStringLiteral("M3"));
    EXPECT_EQ(twin->outputArgsText(), QStringLiteral("M3"));
}

// A box whose block is missing is kept with its pins and saved back unchanged.
TEST_F(CallBox, UnresolvedBoxSurvivesASaveAndReportsTheMissingBlock)
{
    const PLC_DataType i(K::Int);
    net(1)->insertCell(contact(0, 0, "X0"));
    CallBoxCell *cell = box(0, "GLOBAL/FB/Gone", {pin("IN", 0, {i}, "D1"), pin("Q", 1, {i}, "D2")});
    cell->userFunInfo->instname = QStringLiteral("gone1");
    ASSERT_TRUE(net(1)->insertCell(cell));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Main.xml"));
    editor->save(path, false);
    // Opening a new frame gives an empty editor, so what is found below can only have come from
    // the saved file.
    openFrame(1);
    editor->open(path);
    ASSERT_TRUE(editor->takeCollectedErrors().isEmpty());
    const QList<Element *> boxes = net(1)->ldScene()->elementsOfType(USERFB_TYPE);
    ASSERT_EQ(boxes.size(), 1);
    auto *read = static_cast<CallBoxCell *>(boxes.first());
    // The box is read although its block cannot be found. The flag marks that state, while
    // instance name and operands come from the file.
    EXPECT_TRUE(read->unresolved);
    EXPECT_EQ(read->userFunInfo->instname, QStringLiteral("gone1"));
    EXPECT_EQ(read->inputArgsText(), QStringLiteral("D1"));
    EXPECT_EQ(read->outputArgsText(), QStringLiteral("D2"));
    EXPECT_EQ(check(read), QList<int>{2});

    const QString again = dir.filePath(QStringLiteral("Again.xml"));
    editor->save(again, false);
    QFile first(path), second(again);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
    // The second file must equal the first byte for byte, so neither reading an unresolved box nor
    // checking it may alter what is saved.
    EXPECT_EQ(first.readAll().toStdString(), second.readAll().toStdString());
}

TEST_F(CallBox, FreshInputsTakeTheirInitialValueAndStoredOperandsWinOnReading)
{
    const PLC_DataType i(K::Int);
    PLC_VAR_PTR preset = variable("PRESET", 0, i), plain = variable("PLAIN", 0, i), limit = variable("LIMIT", 1, i);
    ASSERT_TRUE(preset->setInitialValueText(QStringLiteral("10")));
    ASSERT_TRUE(limit->setInitialValueText(QStringLiteral("5")));
    const QString path = addBlock("Dosing", 3, {preset, plain, limit});

    net(1)->insertCell(contact(0, 0, "X0"));
    CallBoxCell *cell = box(0, path, {});
    cell->userFunInfo->instname = QStringLiteral("dose1");
    // New pins are made from the block's variables: PRESET starts with its initial value 10 and
    // PLAIN, which has none, starts unbound.
    cell->rebuildPorts(project->findProgramBlock(path));
    EXPECT_EQ(cell->inputArgsText(), QStringLiteral("10,<??\?>")); // an output never takes its initial value
    EXPECT_EQ(cell->outputArgsText(), QStringLiteral("<??\?>"));

    // The text is split at the commas and assigned in pin order, D7 to PRESET and D8 to PLAIN. D7
    // replaces the initial value, and reading the file back must keep it instead of returning to
    // 10.
    cell->setInputArgsText(QStringLiteral("D7,D8"));
    cell->heightCells = callBoxRows(cell->allPortItems());
    ASSERT_TRUE(net(1)->insertCell(cell));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Main.xml"));
    editor->save(file, false);
    openFrame(1);
    editor->open(file);
    const QList<Element *> boxes = net(1)->ldScene()->elementsOfType(USERFB_TYPE);
    ASSERT_EQ(boxes.size(), 1);
    auto *read = static_cast<CallBoxCell *>(boxes.first());
    EXPECT_FALSE(read->unresolved) << "the program's project finds the block";
    EXPECT_EQ(read->inputArgsText(), QStringLiteral("D7,D8"));

    // A refresh after the block gained an input keeps the operands by name; the new pin starts from its value.
    PLC_VAR_PTR rate = variable("RATE", 0, i);
    ASSERT_TRUE(rate->setInitialValueText(QStringLiteral("3")));
    // RATE is put between the two old inputs on purpose. If operands were kept by position, D8
    // would move to RATE and PLAIN would lose it; kept by name, the result is D7, 3, D8.
    static_cast<ProgramEditorFrame *>(project->findProgramBlock(path))->setVariables({preset, rate, plain, limit});
    ASSERT_TRUE(net(1)->ldScene()->refreshCallBox(read, project.get()));
    // The refresh can put a new cell in the box's place, so the pointer has to be fetched again
    // before it is used.
    read = static_cast<CallBoxCell *>(net(1)->ldScene()->elementsOfType(USERFB_TYPE).first());
    EXPECT_EQ(read->inputArgsText(), QStringLiteral("D7,3,D8"));
}

TEST_F(CallBox, TallerBoxOpensRowsAndContinuesTheBranch)
{
    const PLC_DataType i(K::Int);
    LDScene *scene = net(1)->ldScene();
    // Gives the network a second row for the branch, so it has two rows before the replacement.
    scene->insertEmptyRows(1, 1);
    CallBoxCell *small = box(0, "GLOBAL/FB/A", {}, 2);
    small->heightCells = 1;
    // The small box stands at column 2 in row 0. Below it, in row 1, are the contact X4 at column
    // 4 and the vertical link at column 2 that forms the branch.
    for (Element *e : QList<Element *>{contact(0, 0), small, contact(4, 1, "X4"), new VerticalLinkCell(2, 1)})
        scene->addElement(e);
    CallBoxCell *tall = box(0, "GLOBAL/FB/B", {pin("A", 0, {i}), pin("B", 0, {i})}, 2);
    ASSERT_EQ(tall->heightCells, 3);
    scene->replaceElement(tall, small);
    // The new box is two rows taller than the old one, 3 against 1, so two rows are opened and the
    // count goes from 2 to 4. The contact X4 moves from row 1 to row 3, and the vertical line is
    // extended so that the branch still reaches it.
    EXPECT_EQ(scene->rowCount, 4);
    EXPECT_EQ(scene->elementAt(2, 0), tall);
    EXPECT_EQ(scene->elementAt(4, 3)->type, LD_TYPE);
    for (int row = 1; row <= 3; ++row)
        EXPECT_TRUE(scene->verticalLineAt(2, row)) << "row " << row;
    // Opened rows, moved contact and added line pieces belong to the replacement's single undo
    // step, so one undo restores two rows and the old box.
    editor->undoStack()->undo();
    EXPECT_EQ(scene->rowCount, 2);
    EXPECT_EQ(scene->elementAt(2, 0), small);
}

TEST_F(CallBox, BlockCallsOnePerInstanceAndOnePerFunctionCall)
{
    const PLC_DataType i(K::Int);
    const QString motor = addBlock("Motor", 3, {variable("IN", 0, i)});
    const QString scale = addBlock("Scale", 4, {variable("IN", 0, i)});
    auto fbBox = [&](const char *instance, int col, int row) {
        CallBoxCell *cell = box(0, motor, {pin("IN", 0, {i}, "D1")}, col);
        cell->row = row;
        cell->userFunInfo->instname = QString::fromLatin1(instance);
        return cell;
    };
    // The same instance m1 is called in networks 1 and 2, and network 2 also calls M1, which
    // differs in case alone. Network 4 is excluded, so its instance must not appear at all.
    net(1)->ldScene()->addElement(fbBox("m1", 1, 0));
    net(2)->ldScene()->addElement(fbBox("m1", 1, 0));
    net(2)->ldScene()->addElement(fbBox("M1", 6, 0));
    net(3)->ldScene()->addElement(fbBox("m2", 1, 0));
    net(4)->ldScene()->addElement(fbBox("hidden", 1, 0));
    net(4)->setExcluded(true);
    CallBoxCell *fc = box(1, scale, {pin("IN", 0, {i}, "D1")}, 5);
    fc->row = 2;
    net(3)->ldScene()->addElement(fc);
    // The block of this box does not exist and it has no instance name. The editor still lists the
    // call, with an empty name, while `collectBlockCalls` leaves it out.
    net(3)->ldScene()->addElement(box(0, "GLOBAL/FB/Gone", {}, 9));

    QStringList names;
    for (const BlockCall &c : editor->blockCalls())
        names << c.instanceName;
    // The editor merges equal instance names but keeps "m1" and "M1" apart, and lists the calls in
    // network order. A function has no instance, so its place serves as the name, leading blank
    // included; the name is also written into the call record, as the next check shows.
    EXPECT_EQ(names, (QStringList{"m1", "M1", "m2", " Network_3 row:2 col:5", ""}));
    EXPECT_EQ(fc->userFunInfo->instname, QStringLiteral(" Network_3 row:2 col:5"));

    QStringList collected;
    for (const BlockCall &c : collectBlockCalls(project.get(), editor->program())) {
        collected << c.instanceName;
        EXPECT_NE(c.block, nullptr);
    }
    // This list is stricter than the editor's: M1 is dropped as the same instance as m1, and calls
    // without a block are left out, so each entry has a block to work with.
    EXPECT_EQ(collected, (QStringList{"m1", "m2", " Network_3 row:2 col:5"}));
    EXPECT_TRUE(collectBlockCalls(nullptr, editor->program()).isEmpty());
}

// A name the program does not know is declared where the program keeps its variables, once the user says yes to
// the question; a no, or a text that is no name (an expression, a keyword, a blank), declares nothing.
TEST_F(CallBox, UndeclaredOperandsAreDeclaredWhereTheProgramKeepsThemWhenTheUserSaysSo)
{
    const PLC_DataType i(K::Int);
    PLC_DataType axis(K::Struct);
    axis.setName(QStringLiteral("AXIS_REF"));
    // A template for the refusal of a text that is no name; the rows fill in the operand. It is
    // the normalised operand, which is why "2nd" appears as "2ND".
    const QString notFitting = QStringLiteral("'%1' does not fit the INT port 'P'; the port keeps '<??\?>'.");
    struct Case
    {
        int programType;
        const char *typed;
        std::vector<PLC_DataType> types;
        QDialogButtonBox::StandardButton answer;
        bool committed;
        QString message;
        // An empty message together with "not committed" is the answer No: refusing the question
        // is no error. For the axis type and for texts that are no names nothing is asked, so the
        // answer given in those rows is never used.
        QStringList asked;
    } cases[] = {
        {4, "Speed", {i}, QDialogButtonBox::Yes, true, {},
         {"Declare variable|'Speed' is not declared. Declare it as a new local variable of type INT?"}},
        {4, "Speed", {i}, QDialogButtonBox::No, false, {},
         {"Declare variable|'Speed' is not declared. Declare it as a new local variable of type INT?"}},
        // A main program keeps its variables in the user variable table of its PLC project; a bare PLC has none.
        {1, "Speed", {i}, QDialogButtonBox::Yes, false, "Failed to declare variable 'Speed': PLC project is not available",
         {"Declare variable|'Speed' is not declared. Declare it as a new global user variable of type INT?"}},
        {4, "Level", {PLC_DataType(K::Real)}, QDialogButtonBox::Yes, false,
         "Failed to declare variable 'Level': Variable 'Level' already exists with a different type",
         {"Declare variable|'Level' is not declared. Declare it as a new local variable of type REAL?"}},
        {4, "Drive", {axis}, QDialogButtonBox::Yes, false, "AXIS_REF, HSC_REF, and AXES_GROUP_REF variables can only "
                                                           "be defined in hardware configuration.", {}},
        {1, "ADR(D100)", {i}, QDialogButtonBox::Yes, false, notFitting.arg("ADR(D100)"), {}},
        {4, "Speed + 1", {i}, QDialogButtonBox::Yes, false, notFitting.arg("Speed + 1"), {}},
        {4, "IF", {i}, QDialogButtonBox::Yes, false, notFitting.arg("IF"), {}},
        {4, "2nd", {i}, QDialogButtonBox::Yes, false, notFitting.arg("2ND"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        openFrame(c.programType);
        // A BOOL variable LEVEL exists before each case. "Level" with a REAL pin therefore
        // collides with it, in spite of the different case, and the declaration fails after the
        // user has agreed.
        frame->setVariables({variable("LEVEL", 4, PLC_DataType(K::Bool))});
        CallBoxCell *cell = box(0, "GLOBAL/FB/Any", {pin("P", 0, c.types)});
        LDScene *scene = net(1)->ldScene();
        scene->addElement(cell);
        // The answerer must be in place before the commit, because the question is modal and
        // blocks `commitPinText` until it is answered.
        ModalAnswerer answerer(answerWith(c.answer));
        EXPECT_EQ(drawn(cell)->commitPinText(cell->inputPins[0], QString::fromLatin1(c.typed)), c.committed);
        EXPECT_EQ(answerer.texts, c.asked);
        // A successful commit replaces the cell, so the operand is read from the box now in the
        // scene. After a refusal that is still the old box with its unbound pin.
        auto *now = static_cast<CallBoxCell *>(scene->elementsOfType(USERFB_TYPE).value(0));
        EXPECT_EQ(now->inputPins[0]->Refvar, c.committed ? QString::fromLatin1(c.typed) : QStringLiteral("<??\?>"));
        const QStringList errors = editor->takeCollectedErrors();
        EXPECT_EQ(errors, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        if (c.programType == 4) {
            const std::vector<PLC_VAR_PTR> vars = editor->panelVariables();
            // LEVEL is there from the start, so a declaration makes two variables and a refusal
            // leaves one. The new variable is appended at the end.
            ASSERT_EQ(vars.size(), c.committed ? 2u : 1u);
            if (c.committed) {
                EXPECT_EQ(vars.back()->name(), QStringLiteral("Speed"));
                EXPECT_EQ(vars.back()->kind(), 4) << "a Temp variable of the function";
                EXPECT_EQ(vars.back()->dataType().kind(), K::Int);
            }
        }
    }
    // The rule holds where every road declares, also without the question.
    QString error;
    openFrame(4);
    // Declaring directly, without a pin or a question, must obey the same rule for names, so no
    // caller can bring in a variable that could not be written as an operand.
    EXPECT_FALSE(editor->declareVariable(QStringLiteral("ADR(D100)"), i, &error));
    EXPECT_EQ(error, QStringLiteral("'ADR(D100)' is no name a variable can have"));
    for (const char *name : {"Speed_2", "_x", "Pumpe\u00c4"})
        EXPECT_TRUE(ldeditsForm::isDeclarableName(QString::fromUtf8(name))) << name;
    // Each entry breaks the rule in its own way: an empty text, member, index and pointer paths,
    // names of devices and constants, keywords, type and instruction names, a leading digit, a
    // blank, and a call.
    for (const char *name : {"", "a.b", "a[1]", "p^", "D100", "K5", "TRUE", "VAR", "INT", "AND", "1a", "a b", "ADR(x)"})
        EXPECT_FALSE(ldeditsForm::isDeclarableName(QString::fromUtf8(name))) << name;
}

TEST_F(CallBox, PinEditorKeysMoveThePopupAndEndTheEdit)
{
    const PLC_DataType i(K::Int);
    PortPtr p = pin("Speed", 0, {i});
    UserFunc_VarEdit edit(net(1), p);
    // An unbound pin is shown as an empty field with the type as placeholder, so the user need not
    // delete the marker before typing.
    EXPECT_TRUE(edit.lineEdit()->text().isEmpty());
    EXPECT_EQ(edit.lineEdit()->placeholderText(), QStringLiteral("INT"));
    ASSERT_NE(edit.popup(), nullptr);
    QListWidget *popup = edit.popup();
    for (int n = 0; n < 25; ++n)
        popup->addItem(QStringLiteral("V%1").arg(n));
    popup->show();
    // The key goes straight to the line edit, so neither focus nor a visible window is needed; the
    // editor has to pass navigation keys on to the popup.
    auto press = [&](Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(edit.lineEdit(), &event);
    };
    struct Case
    {
        int from;
        Qt::Key key;
        // The popup has rows 0 to 24. A page is ten rows: 14 goes to 24, but 15 stays, as 25 does
        // not exist. Upwards, 11 goes to 1 and 10 stays. The arrow keys stop at the ends and do
        // not wrap around.
        int to;
    } cases[] = {{15, Qt::Key_PageDown, 15}, {14, Qt::Key_PageDown, 24}, {10, Qt::Key_PageUp, 10},
                 {11, Qt::Key_PageUp, 1},    {0, Qt::Key_Up, 0},          {24, Qt::Key_Down, 24},
                 {5, Qt::Key_End, 24},       {5, Qt::Key_Home, 0}};
    for (const Case &c : cases) {
        popup->setCurrentRow(c.from);
        press(c.key);
        EXPECT_EQ(popup->currentRow(), c.to) << c.from << " key " << c.key;
    }
    QSignalSpy ended(&edit, &UserFunc_VarEdit::focusLost);
    edit.lineEdit()->setText(QStringLiteral("D7"));
    // The popup is shown again after the text was set, so that the first Escape finds it open.
    popup->show();
    // Escape works in two stages. With the popup open it closes just the popup, and the edit goes
    // on without a signal. The second one ends the edit, marks it as cancelled and puts back the
    // pin's operand, here the unbound marker, in place of D7.
    press(Qt::Key_Escape);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(ended.count(), 0);
    press(Qt::Key_Escape);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(edit.isCancelled());
    EXPECT_EQ(edit.lineEdit()->text(), QStringLiteral("<??\?>"));
}

// A pointer input of a block called from a ladder function: a register, ADR of one, or a variable of the pointed
// type passes its address; a pointer variable passes itself; what points elsewhere is refused at its cell.
TEST_F(CallBox, APointerInputIsGivenItsOperandsAddressOrRefusedAtItsCell)
{
    const PLC_DataType pointer = PLC_DataType::fromDeclarationText(QStringLiteral("POINTER TO INT"));
    // The table below makes sense only for a real pointer type, so the test stops here if the
    // declaration text was not understood.
    ASSERT_EQ(pointer.kind(), K::Pointer);
    const QString path = addBlock("Scale", 3, {variable("PRAW", 0, pointer)});
    struct Case
    {
        const char *bound;
        QString before;  // the IL before the call, "%1" the temporary it fills
        QString operand; // the call's operand, "%1" that temporary
        QString refusal;
    } cases[] = {
        {"D100", "ADR D100 %1", "%1", {}},
        {"ADR(D100)", "ADR D100 %1", "%1", {}},
        {"adr( D100 )", "ADR D100 %1", "%1", {}},
        {"LEVEL", "ADR #0 %1", "%1", {}},
        {"PTR", {}, "#1", {}},
        {"ADR(PTR)", {}, {}, "FB 'Scale' port 'PRAW': bound value type does not match the port"},
        {"RATE", {}, {}, "FB 'Scale' port 'PRAW': bound value type does not match the port"},
        {"ADR(K5)", {}, {}, "FB 'Scale' port 'PRAW': bound value type does not match the port"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bound);
        openFrame(4);
        // The order of the variables matters: the expected operands #0 and #1 follow from LEVEL
        // and PTR being declared first.
        frame->setVariables({variable("LEVEL", 4, PLC_DataType(K::Int)), variable("PTR", 4, pointer),
                             variable("RATE", 4, PLC_DataType(K::Real))});
        CallBoxCell *cell = box(0, path, {pin("PRAW", 0, {pointer}, c.bound)});
        check(cell);
        QStringList refusals;
        for (const BuildMessage &m : messages) {
            refusals << m.text;
            // The position is checked along with the text, since a refusal must lead the user to
            // the box in network 1, column 1.
            EXPECT_EQ(m.network, QStringLiteral("Network_1"));
            EXPECT_EQ(m.column, 1);
        }
        if (!c.refusal.isEmpty()) {
            ASSERT_EQ(refusals.size(), 1);
            EXPECT_TRUE(refusals.first().contains(c.refusal)) << refusals.first().toStdString();
            // A refused operand leaves no IL worth comparing, so the case ends with its message.
            continue;
        }
        EXPECT_TRUE(refusals.isEmpty()) << refusals.join('\n').toStdString();
        // The number of the temporary is not fixed by the test, so it is read from the last word
        // of the line before the call. If that line is "ADR D100 SD12", the temporary is SD12, and
        // the call's last operand must be the same register.
        const QString temp = cell->cmd.ilBefore.isEmpty() ? QString() : cell->cmd.ilBefore.first().section(' ', -1);
        EXPECT_EQ(cell->cmd.ilBefore, c.before.isEmpty() ? QStringList() : QStringList{c.before.arg(temp)});
        EXPECT_EQ(cell->cmd.operands.last(), c.operand.arg(temp));
    }
}
