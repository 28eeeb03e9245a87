/*
 * Exercises a ladder program as a list of networks: undoable edits, compiling, saving and loading,
 * rebuilding from IL, finding called blocks, and the lifetime of the scenes that show networks.
 * Each test gets a fresh program on top of the base fixture's PLC and message capture. Edits made
 * through the program or through a network's scene meet in the same cells and on the same undo
 * stack. The program starts with a stack of its own; the fixture's separate stack takes part only
 * in tests that pass it to setUndoStack.
 */
#include "LadderFixture.h"

#include <ladder/CallBoxRules.h>
#include <ladder/Call_Element.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/LDScene.h>
#include <ladder/doc/undo/LadderCommands.h>
#include <ladder/LadderNetwork.h>
#include <ladder/LadderProgram.h>
#include <ladder/NetworkFragment.h>
#include <ladder/NetworkScene.h>
#include <ladder/UserFunc_Element.h>
#include <ladder/doc/LadderProjectLookup.h>

#include <plcmodel/BlockTable.h>
#include <plcmodel/PLCFun.h>
#include <plcmodel/userfunbase.h>

#include <PrintQt.h>

#include <QApplication>
#include <QDomDocument>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <map>
#include <random>

namespace {

// A program block of the fixture's PLC, without a frame.
class Block : public userfunbase
{
public:
    Block(PLC *plc, const QString &name, int programType, const QString &folder = QStringLiteral("QV110"))
        : userfunbase(name, folder, programType)
    {
        m_plc = plc;
    }
};

// A project that is not the IDE's: its user blocks in a table, and the
// catalogue blocks it makes when first asked for one.
class TableProject : public LadderProjectLookup
{
public:
    userfunbase *findFunctionBlock(const QString &name, bool alsoByPath) const override
    {
        return table.findFunctionBlock(name, alsoByPath);
    }
    userfunbase *findFunction(const QString &name, bool alsoByPath) const override
    {
        return table.findFunction(name, alsoByPath);
    }
    userfunbase *findProgramBlock(const QString &path) const override
    {
        // User blocks are searched first, so one of them wins over a catalogue block with the same
        // path. A catalogue block can be found here only after blockForInstruction has made it.
        if (userfunbase *block = table.findProgramBlock(path))
            return block;
        for (const auto &made : catalogue) {
            if (made.second->fullPath(true) == path)
                return made.second.get();
        }
        return nullptr;
    }
    QStringList blockPathsOfType(const QString &name, int type, PLC *plc) const override
    {
        return table.blockPathsOfType(name, type, plc);
    }
    QStringList fbFcPathsByName(const QString &name, PLC *plc) const override
    {
        // Function blocks (3) come before functions (4) in the joined list.
        return table.blockPathsOfType(name, 3, plc) + table.blockPathsOfType(name, 4, plc);
    }
    userfunbase *blockForInstruction(const PLCFun *definition, bool functionBlock, qint32) override
    {
        // Indexing the map adds an empty entry for a new name, which is then filled; later calls
        // return the same block. The key is the name alone, so functionBlock matters only on the
        // first call for a name. The map keeps ownership.
        std::unique_ptr<Block> &made = catalogue[definition->name()];
        if (!made)
            made = std::make_unique<Block>(nullptr, definition->name(), functionBlock ? 3 : 4,
                                           functionBlock ? QStringLiteral("INNER/FB") : QStringLiteral("INNER/FC"));
        return made.get();
    }

    BlockTable table;
    std::map<QString, std::unique_ptr<Block>> catalogue;
};

// A program of four empty networks, read, edited and compiled without any widget.
class Program : public LadderFixture
{
protected:
    void SetUp() override
    {
        LadderFixture::SetUp();
        // Widgets an earlier test left to deleteLater would be counted now and vanish during this
        // test, which would upset the comparison in TearDown.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        widgetsBefore = QApplication::allWidgets().size();
        block = std::make_unique<Block>(plc.get(), "Main", 1);
        program = std::make_unique<LadderProgram>(nullptr, nullptr, 1, block.get());
        program->reset();
    }
    void TearDown() override
    {
        // Counted while the program still lives, so that a widget it owns is noticed before its
        // destructor could remove it.
        EXPECT_EQ(QApplication::allWidgets().size(), widgetsBefore) << "the program made a widget";
        // The program holds a plain pointer to the block, and the block one to the PLC, so they go
        // in this order, with the base fixture last.
        program.reset();
        block.reset();
        LadderFixture::TearDown();
    }

    // Positions count from 1 like the labels, while the program's own list and methods count from
    // 0.
    LadderNetwork *net(int position) const { return program->networks().at(position - 1); }
    QStringList labels() const
    {
        QStringList all;
        for (const LadderNetwork *n : program->networks())
            all << n->label();
        return all;
    }
    static QStringList numbered(int count)
    {
        QStringList all;
        for (int i = 1; i <= count; ++i)
            all << QStringLiteral("Network_%1").arg(i);
        return all;
    }
    // A contact and a coil on the first row of a network, as one undo step.
    void rung(int position, const char *input, const char *output)
    {
        // Asking for the scene gives the network one if nothing shows it yet, so a test that needs
        // an unshown network cannot use this helper.
        LDScene *scene = sceneShowing(net(position));
        program->pushEdit(scene->makePlaceCommand({contact(0, 0, input), coil(1, 0, output)}, 0, 0));
    }

    int widgetsBefore = 0;
    std::unique_ptr<Block> block;
    std::unique_ptr<LadderProgram> program;
};

} // namespace

TEST_F(Program, NetworkEditsAreUndoStepsAndLabelsFollowPositions)
{
    ASSERT_EQ(labels(), numbered(4));
    EXPECT_FALSE(program->isModified());
    QSignalSpy modified(program.get(), &LadderProgram::modifiedChanged);

    LadderNetwork *third = net(3);
    // Two networks go in at index 1, behind the first, so the one at position 3 moves to position
    // 5 and the labels run to Network_6.
    program->insertEmptyNetworks(1, 2);
    EXPECT_EQ(labels(), numbered(6));
    EXPECT_EQ(net(5), third);
    EXPECT_TRUE(program->isModified());
    program->deleteNetwork(third);
    EXPECT_EQ(labels(), numbered(5));
    EXPECT_FALSE(program->networks().contains(third));

    QUndoStack *stack = program->undoStack();
    stack->undo();
    // The pointer is compared, not the content: undoing a deletion must bring back the same
    // object, since other undo steps and scenes may refer to it.
    EXPECT_EQ(net(5), third);
    stack->undo();
    EXPECT_EQ(net(3), third);
    EXPECT_EQ(third->label(), QStringLiteral("Network_3"));
    EXPECT_EQ(labels(), numbered(4));
    EXPECT_FALSE(program->isModified());
    stack->redo();
    EXPECT_EQ(labels(), numbered(6));
    EXPECT_TRUE(program->isModified());
    // The signal marks changes of state, not edits: true at the insertion, nothing at the
    // deletion, false when undo reaches the start, true at the redo. Index 1 is therefore the
    // return to unmodified.
    ASSERT_EQ(modified.size(), 3);
    EXPECT_EQ(modified.at(1).at(0).toBool(), false);

    // Saving makes the state on the stack the unmodified one; a note takes no undo step.
    program->markSaved();
    EXPECT_FALSE(program->isModified());
    net(1)->setNote(QStringLiteral("pump"));
    // The stack still stands where markSaved left it, so the modified state has to come from this
    // call.
    program->markChanged();
    EXPECT_TRUE(program->isModified());
}

TEST_F(Program, CellsGoInAndOutThroughTheStack)
{
    rung(2, "X0", "Y0");
    ASSERT_EQ(layout(sceneShowing(net(2))), (QStringList{"COIL_TYPE@1,0", "LD_TYPE@0,0"}));
    EXPECT_TRUE(program->isModified());
    program->undoStack()->undo();
    EXPECT_TRUE(sceneShowing(net(2))->elementList.isEmpty());
    EXPECT_FALSE(program->isModified());
    program->undoStack()->redo();
    EXPECT_EQ(layout(sceneShowing(net(2))), (QStringList{"COIL_TYPE@1,0", "LD_TYPE@0,0"}));

    // A locked network takes no undo step; the stack moves on without applying it twice.
    net(2)->setLocked(true);
    // The stack steps back although the lock keeps the cells in place. The redo below then meets
    // cells that are already there and must leave two of them, not four.
    program->undoStack()->undo();
    EXPECT_EQ(sceneShowing(net(2))->elementList.size(), 2);
    net(2)->setLocked(false);
    program->undoStack()->redo();
    EXPECT_EQ(layout(sceneShowing(net(2))), (QStringList{"COIL_TYPE@1,0", "LD_TYPE@0,0"}));
}

// A block moved or renamed in the project: the calls to it follow, and their drawings are drawn anew.
TEST_F(Program, TheCallsOfARenamedBlockFollowItAndAreDrawnAnew)
{
    const QString old = QStringLiteral("QV110/SUB/Pump");
    const QString renamed = QStringLiteral("QV110/SUB/Feed");
    LDScene *scene = sceneShowing(net(2));
    // Makes room for three cells below one another: the two calls on rows 0 and 1, and the box
    // from row 2 down.
    scene->insertEmptyRows(1, 5);
    auto *call = new SubroutineCallCell(1, 0, 3);
    call->calleePath = old;
    auto *other = new SubroutineCallCell(1, 1, 3);
    other->calleePath = QStringLiteral("QV110/SUB/Drain");
    auto *box = new CallBoxCell(0, 1, 2, 4, 2);
    box->userFunInfo->funpath = old;
    for (Element *cell : {static_cast<Element *>(call), static_cast<Element *>(other), static_cast<Element *>(box)})
        scene->addElement(cell);
    // The scene reports changes from the event loop. Running it here uses up the reports caused by
    // adding the cells, so the spy sees only what the renaming causes.
    QCoreApplication::processEvents();
    // The spy stores signal arguments as QVariant, which needs this type registered.
    qRegisterMetaType<QList<QRectF>>();
    QSignalSpy redrawn(scene, &QGraphicsScene::changed);

    // Two cells match, though they keep the path in different fields: calleePath for the call and
    // userFunInfo->funpath for the box. The call to Drain must not be counted.
    EXPECT_EQ(program->callPathCount(old), 2);
    EXPECT_EQ(program->replaceCallPath(old, renamed), 2);
    EXPECT_EQ(call->calleePath, renamed);
    EXPECT_EQ(box->userFunInfo->funpath, renamed);
    EXPECT_EQ(other->calleePath, QStringLiteral("QV110/SUB/Drain"));
    EXPECT_EQ(program->callPathCount(old), 0);
    EXPECT_TRUE(program->isModified());

    QCoreApplication::processEvents();
    QList<QRectF> areas;
    for (const QList<QVariant> &arguments : redrawn)
        areas << arguments.first().value<QList<QRectF>>();
    const auto drawnAgain = [&](const Element *cell) {
        // The middle of a drawing is tested instead of its whole rectangle, because a repainted
        // neighbour may touch its edge.
        const QPointF middle = scene->drawingOf(cell)->sceneBoundingRect().center();
        return std::any_of(areas.begin(), areas.end(), [&](const QRectF &r) { return r.contains(middle); });
    };
    EXPECT_TRUE(drawnAgain(call));
    EXPECT_TRUE(drawnAgain(box));
    EXPECT_FALSE(drawnAgain(other)) << "an unchanged call is not drawn again";
}

TEST_F(Program, CompileJoinsNetworksAndReportsTheFailingOne)
{
    rung(1, "X0", "Y0");
    rung(2, "X8", "Y1");   // no such input: X is octal
    bool failed = false;
    // One network that fails leaves the whole program without IL, even though Network_1 compiles.
    EXPECT_EQ(program->compile(&failed, plc.get(), 0), QString());
    EXPECT_TRUE(failed);
    const ProgramEditorDiagnostics diagnostics = program->compileDiagnostics(plc.get());
    ASSERT_FALSE(diagnostics.errors.isEmpty());
    ASSERT_FALSE(diagnostics.messages.empty());
    for (const BuildMessage &m : diagnostics.messages)
        EXPECT_EQ(m.network, QStringLiteral("Network_2")) << m.text.toStdString();

    net(2)->setExcluded(true);
    const QString header = QStringLiteral("/*********%1**********/\r");
    // An excluded network loses even its header, while the empty networks 3 and 4 keep theirs. The
    // flag still holds true from the first compile, so this also shows that a good build sets it
    // back to false.
    EXPECT_EQ(program->compile(&failed, plc.get(), 0),
              header.arg("Network_1") + "LD X0\rOUT Y0\r" + header.arg("Network_3") + header.arg("Network_4"));
    EXPECT_FALSE(failed);
    EXPECT_TRUE(program->compileDiagnostics(plc.get()).errors.isEmpty());
}

TEST_F(Program, RecordReadsBackWholeOrNotAtAll)
{
    rung(1, "X0", "Y0");
    net(2)->setNote(QStringLiteral("second"));
    net(3)->setExcluded(true);
    program->setShowNotes(true);
    QTemporaryDir dir;
    // The PLC folder does not exist in the fresh temporary directory, so writing has to create it.
    const QString path = dir.filePath(QStringLiteral("PLC/Main.xml"));
    ASSERT_TRUE(program->writeFile(path, false));
    // Writing the file counts as saving: the earlier rung, note and exclusion no longer make the
    // program modified.
    EXPECT_FALSE(program->isModified());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument saved;
    ASSERT_TRUE(saved.setContent(&file));
    const QDomElement record = saved.documentElement().firstChildElement(QStringLiteral("ldprogram"));
    EXPECT_EQ(record.attribute(QStringLiteral("show_note")), QStringLiteral("1"));
    // A second program on the same block, so that whatever it shows after loading can only have
    // come from the record.
    LadderProgram copy(nullptr, nullptr, 1, block.get());
    ASSERT_TRUE(copy.load(saved.documentElement()));
    ASSERT_EQ(copy.networks().size(), 4);
    EXPECT_EQ(layout(sceneShowing(copy.networks().at(0))), (QStringList{"COIL_TYPE@1,0", "LD_TYPE@0,0"}));
    EXPECT_EQ(copy.networks().at(1)->note(), QStringLiteral("second"));
    EXPECT_TRUE(copy.networks().at(2)->isExcluded());
    EXPECT_FALSE(copy.isModified());
    // Loading is not an edit; undo must not lead back to the networks from before the load.
    EXPECT_EQ(copy.undoStack()->count(), 0);

    // A record with a network that cannot be read (a coil on the rail) leaves the networks as they were.
    QDomDocument damaged;
    // The first network here is readable and the second is not, so a load that replaced networks
    // one at a time would already have lost one of the old ones.
    ASSERT_TRUE(damaged.setContent(QStringLiteral("<root><ldprogram><network network=\"Network_1\"/>"
                                                  "<network network=\"Network_2\"><element type=\"65546\" "
                                                  "row=\"0\" col=\"0\"><op_codes>OUT Y0</op_codes></element>"
                                                  "</network></ldprogram></root>")));
    const QList<LadderNetwork *> before = copy.networks();
    QString error;
    EXPECT_FALSE(copy.load(damaged.documentElement(), &error));
    EXPECT_FALSE(error.isEmpty());
    // Compares pointers: the same network objects must remain, not equal copies.
    EXPECT_EQ(copy.networks(), before);
}

// Each network holds its cells with their rows, lock and build switch; its scene shows exactly those cells, with
// a rail for each row, and an edit through the scene is the network's.
TEST_F(Program, EachNetworkHoldsItsCellsAndItsSceneShowsThem)
{
    QString error;
    ASSERT_EQ(program->readFile(QStringLiteral(QUORVANTIS_TEST_DATA_DIR "/every-cell-kind.xml"), &error),
              LadderProgram::FileRead::Read)
        << error.toStdString();
    ASSERT_EQ(program->networks().size(), 4);
    const QList<int> cellCounts{11, 4, 2, 0};
    // A network without cells still has one row, and so one rail.
    const QList<int> rowCounts{2, 2, 4, 1};
    for (int i = 0; i < 4; ++i) {
        LadderNetwork *n = program->networks().at(i);
        LDScene *scene = sceneShowing(n);
        // The addresses are compared because scene and network must share one set of cells; with a
        // copy, edits on one side would be missing on the other.
        EXPECT_EQ(&scene->cells(), &n->cells());
        EXPECT_EQ(n->cells().elements.size(), cellCounts.at(i)) << n->label().toStdString();
        EXPECT_EQ(n->cells().rowCount, rowCounts.at(i)) << n->label().toStdString();
        EXPECT_EQ(scene->railCells.size(), rowCounts.at(i)) << n->label().toStdString();
        for (Element *cell : n->cells().elements) {
            ElementItem *drawing = scene->drawingOf(cell);
            ASSERT_NE(drawing, nullptr) << elementTypeName(cell->type).toStdString();
            EXPECT_EQ(drawing->scene(), scene);
        }
    }
    net(1)->setLocked(true);
    // Lock and exclusion are set on the network but stored with its cells, which is where the
    // scene finds that it is read-only.
    EXPECT_TRUE(net(1)->cells().locked);
    EXPECT_TRUE(sceneShowing(net(1))->isReadOnly());
    net(2)->setExcluded(true);
    EXPECT_TRUE(net(2)->cells().unbuilt);
    EXPECT_FALSE(net(2)->countsAsBuilt());
    rung(4, "X0", "Y0");
    EXPECT_EQ(net(4)->cells().elements.size(), 2);
    EXPECT_TRUE(net(4)->countsAsBuilt());
}

// A network's edits go on its program's undo stack, which its scene takes from the network: a stack the program
// is given reaches every network and its scene, a network placed later too; an import's load adds no step.
TEST_F(Program, ANetworksSceneEditsOnTheUndoStackTheNetworkTakesFromItsProgram)
{
    // Shown before the program is given its stack.
    for (LadderNetwork *n : program->networks())
        sceneShowing(n);
    program->setUndoStack(&stack);
    LadderNetwork *later = program->createNetwork();
    // This scene is made before its network joins the program, so it has to end up with the right
    // stack by way of the network.
    sceneShowing(later);
    program->insertNetwork(later, -1);
    for (LadderNetwork *n : program->networks()) {
        EXPECT_EQ(n->undoStack(), &stack);
        EXPECT_EQ(sceneShowing(n)->stack(), &stack);
    }
    // Counted after the insertion, so that a step from placing the network is not mistaken for one
    // from the load.
    const int steps = stack.count();
    NetworkFragment fragment;
    fragment.addCell(contact(0, 0));
    fragment.addCell(coil(1, 0));
    later->loadFragment(&fragment);
    EXPECT_EQ(stack.count(), steps);
    EXPECT_EQ(sceneShowing(later)->stack(), &stack);
    EXPECT_EQ(later->cells().elements.size(), 2);
    sceneShowing(net(1))->placeElements({contact(0, 0), coil(1, 0)}, 0, 0);
    // Contact and coil go in together as a single step, and the one undo below removes both.
    EXPECT_EQ(stack.count(), steps + 1);
    stack.undo();
    EXPECT_TRUE(net(1)->cells().elements.isEmpty());
}

// A network rebuilt from IL shows what its cells then are, whatever rows it had: a rail for each row and no more,
// a drawing for each cell and none for the cells that went, the cursor on the last cell that came. The rebuild
// adds no undo step; a refused one changes nothing.
TEST_F(Program, ARebuildFromIlShowsTheCellsAndTheRowsItLeaves)
{
    program->setUndoStack(&stack);
    // The fixed seed repeats the same sequence of rungs on each run. The distribution is left to
    // the standard library, so another library may fail in a different round.
    std::mt19937 random(5);
    auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    auto operand = [&pick](const char *word, char area) {
        // Numbers stop at 7 because X addresses are octal; X8 would not be a valid operand.
        return QStringLiteral("%1 %2%3").arg(QLatin1String(word)).arg(QLatin1Char(area)).arg(pick(0, 7));
    };
    // Hides the fixture's rung inside this test and returns IL lines instead of placing cells. The
    // first two shapes run along one line; the other two branch, through MPS and MPP or through
    // OR, so the number of rows varies.
    auto rung = [&]() -> QStringList {
        switch (pick(0, 3)) {
        case 0:
            return {operand("LD", 'X'), operand("OUT", 'Y')};
        case 1:
            return {operand("LD", 'X'), operand("ANI", 'X'), operand("OUT", 'Y')};
        case 2:
            return {operand("LD", 'X'), "MPS", operand("AND", 'X'), operand("OUT", 'Y'), "MPP", operand("OUT", 'Y')};
        default:
            return {operand("LD", 'X'), operand("OR", 'X'), operand("OUT", 'Y')};
        }
    };
    auto drawings = [](const LDScene *scene) {
        const QList<QGraphicsItem *> items = scene->items();
        return std::count_if(items.begin(), items.end(),
                             [](QGraphicsItem *item) { return dynamic_cast<ElementItem *>(item) != nullptr; });
    };
    // Count the rounds in which the network shrank or grew. Without the checks after the loop, the
    // test could pass without meeting one of these cases.
    int fewerRows = 0;
    int moreRows = 0;
    for (int round = 0; round < 80; ++round) {
        SCOPED_TRACE(round);
        // The four networks take turns, twenty rounds each, so from the fifth round on a rebuild
        // meets cells left by an earlier one.
        LadderNetwork *network = net(1 + round % 4);
        LDScene *scene = sceneShowing(network);
        // A reference to the network's own cells: after the rebuild it shows the new state, which
        // is why the old row count and the old cells are noted beforehand.
        const NetworkCells &cells = network->cells();
        // The cursor may stand on a row that the rebuild takes away, so it must not keep pointing
        // there.
        network->setCurrentCell(pick(0, cells.rowCount - 1), pick(0, 5), pick(0, 1) == 1);
        QStringList il;
        for (int i = pick(1, 4); i > 0; --i)
            il += rung();
        // QPointer turns null when a cell is deleted, so the check below looks only at old cells
        // that still exist.
        QList<QPointer<Element>> before;
        for (Element *e : cells.elements)
            before << e;
        const int rowsBefore = cells.rowCount;
        const int steps = stack.count();
        QString message;
        ASSERT_TRUE(network->rebuildFromIl(il, &message)) << message.toStdString();
        EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        EXPECT_EQ(stack.count(), steps);
        fewerRows += cells.rowCount < rowsBefore;
        moreRows += cells.rowCount > rowsBefore;

        // Stops the test on a mismatch, since the loop below uses the row count as an index into
        // the rails.
        ASSERT_EQ(scene->railCells.size(), cells.rowCount);
        for (int row = 0; row < cells.rowCount; ++row)
            EXPECT_EQ(scene->railCells.at(row)->row, row);
        for (Element *e : cells.elements) {
            ASSERT_NE(scene->drawingOf(e), nullptr);
            EXPECT_EQ(scene->drawingOf(e)->scene(), scene);
        }
        for (const QPointer<Element> &e : before) {
            if (e) {
                EXPECT_EQ(scene->drawingOf(e), nullptr) << "a cell that went is no longer drawn";
            }
        }
        // For LD and OUT on a single row this is 2 cells, 1 rail and 1 cursor, 4 in all. A drawing
        // left behind raises the count even when no cell leads to it any more.
        EXPECT_EQ(drawings(scene), cells.elements.size() + scene->railCells.size() + 1) << "the cells, rails, cursor";
        const Element *last = cells.elements.last();
        EXPECT_EQ(QPoint(scene->cursorCell->col, scene->cursorCell->row), QPoint(last->col, last->row));
    }
    EXPECT_GT(fewerRows, 0);
    EXPECT_GT(moreRows, 0);

    // Refusals: a locked network, IL the import cannot read, IL that gives no cell.
    LadderNetwork *network = net(1);
    const QStringList cellsBefore = layout(sceneShowing(network));
    const int rowsBefore = network->cells().rowCount;
    QString message;
    network->setLocked(true);
    EXPECT_FALSE(network->rebuildFromIl({"LD X0", "OUT Y0"}, &message));
    EXPECT_EQ(message, QStringLiteral("Current network is read-only"));
    network->setLocked(false);
    // Cleared so that the text expected next cannot be left over from the refusal before.
    message.clear();
    // The first line can be read and the second cannot; the refusal must come before the first has
    // changed anything.
    EXPECT_FALSE(network->rebuildFromIl({"LD X0", "FB Nothing X0 Y0"}, &message));
    EXPECT_EQ(message, QStringLiteral("unknown FB command"));
    // Both lines are accepted as IL but produce no cell, which gets a different message from the
    // unreadable line.
    EXPECT_FALSE(network->rebuildFromIl({"MPS", "MPP"}, &message));
    EXPECT_EQ(message, QStringLiteral("Failed to build ladder from generated IL"));
    // Checked once after all three refusals: cells, rows and rails must be as the last round of
    // the loop left them.
    EXPECT_EQ(layout(sceneShowing(network)), cellsBefore);
    EXPECT_EQ(network->cells().rowCount, rowsBefore);
    EXPECT_EQ(sceneShowing(network)->railCells.size(), rowsBefore);
}

TEST_F(Program, UndoStepsHoldTheNetworksTheyMoveOutOfTheList)
{
    const QList<LadderNetwork *> original = program->networks();
    QPointer<LadderNetwork> old = net(2);
    LadderNetwork *incoming = program->createNetwork();
    // Index 1 is the second network, net(2).
    program->replaceNetworkAt(1, incoming);
    EXPECT_EQ(net(2), incoming);
    EXPECT_EQ(incoming->label(), QStringLiteral("Network_2"));
    LadderNetwork *a = program->createNetwork();
    LadderNetwork *b = program->createNetwork();
    program->importNetworks({a, b});
    // An import replaces the whole list, so all four networks leave it and only the undo step can
    // bring them back.
    EXPECT_EQ(program->networks(), (QList<LadderNetwork *>{a, b}));
    program->undoStack()->undo();
    program->undoStack()->undo();
    EXPECT_EQ(program->networks(), original);

    // Dropping the steps that hold them deletes the networks out of the list.
    QPointer<LadderNetwork> gone = incoming;
    program->undoStack()->clear();
    EXPECT_TRUE(gone.isNull());
    // This network was also moved out by a step, but undo has put it back in the list, so clearing
    // the stack must not delete it.
    EXPECT_FALSE(old.isNull());
    EXPECT_EQ(program->networks(), original);
}

TEST_F(Program, CallBoxPinsAreCheckedAgainstTheVariablesOfItsBlock)
{
    Block motor(plc.get(), "Motor", 3);
    auto level = std::make_shared<PLC_Var>(plc.get(), QStringLiteral("level"), PLC_DataType(PLC_TypeKind::Lreal));
    level->setId(1);
    level->setKind(4);
    motor.setVariables({level});
    // The program belongs to the Motor block, so the operand level can be found among that block's
    // variables. The test adds no global variable of that name to the PLC.
    LadderProgram fb(nullptr, nullptr, 3, &motor);
    fb.reset();
    struct Case
    {
        const char *operand;
        bool accepted;
    } cases[] = {{"level", true}, {"nowhere", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.operand);
        auto *box = new CallBoxCell(0, 1, 0, 4, 2);
        box->userFunInfo->funpath = QStringLiteral("QV110/FB/Scale");
        auto in = std::make_shared<userFuncPortItem>();
        in->name = QStringLiteral("IN");
        in->types = {PLC_DataType(PLC_TypeKind::Lreal)};
        in->Refvar = QString::fromLatin1(c.operand);
        box->addPin(in);
        // The height follows from the pins, so it is worked out after the pin is added and before
        // the box takes its place in the grid.
        box->heightCells = callBoxRows(box->allPortItems());
        sceneShowing(fb.networks().first())->addElement(box);
        // The capture goes on collecting across cases; without this, messages from one case would
        // count against the next.
        messages.clear();
        box->checkOperands(plc.get());
        EXPECT_EQ(messages.empty(), c.accepted) << messageTexts().join('\n').toStdString();
        // Frees the cells for the next case's box, which goes to the same position.
        sceneShowing(fb.networks().first())->removeElement(box);
    }
}

// A program in a project other than the IDE's finds the blocks of its call
// boxes, of the instances declared beside them and of a catalogue block
// through that project alone.
TEST_F(Program, TheBlocksItCallsAreFoundInTheProjectItBelongsTo)
{
    // The entry for TON below depends on the loaded catalogue knowing it as a function block;
    // stopping here tells that apart from a failed lookup.
    ASSERT_NE(findInstruction(QStringLiteral("TON"), InstructionFamily::FunctionBlock), nullptr);
    TableProject project;
    // The table takes ownership and hands back a plain pointer, valid as long as the project
    // lives.
    userfunbase *motor = project.table.addBlock(std::make_unique<Block>(plc.get(), QStringLiteral("Motor"), 3));
    LadderProgram called(&project, plc.get(), 1, block.get());
    called.reset();
    auto *box = new CallBoxCell(0, 1, 0, 4, 2);
    box->userFunInfo->funpath = motor->fullPath(true);
    box->userFunInfo->instname = QStringLiteral("m1");
    sceneShowing(called.networks().first())->addElement(box);
    // Each entry gives a block name and then an instance name. Motor is in the project's table,
    // TON only in the catalogue, and Nowhere in neither.
    called.setDeclaredInstances([] {
        return QList<ExtraVarEntry>{{QString(), QStringLiteral("Motor"), QStringLiteral("m2")},
                                    {QString(), QStringLiteral("TON"), QStringLiteral("t1")},
                                    {QString(), QStringLiteral("Nowhere"), QStringLiteral("lost")}};
    });
    const auto named = [](const QList<BlockCall> &calls) {
        QStringList all;
        for (const BlockCall &c : calls)
            all << QStringLiteral("%1:%2").arg(c.instanceName, c.block ? c.block->fullPath(true) : QStringLiteral("-"));
        return all;
    };
    // The call box comes first, then the declared instances in their order. The unknown block is
    // left out altogether instead of appearing as "lost:-". The INNER/FB path shows that TON was
    // made by this project's blockForInstruction.
    const QStringList expected{"m1:QV110/Motor", "m2:QV110/Motor", "t1:INNER/FB/TON"};
    EXPECT_EQ(named(called.blockCalls()), expected);
    EXPECT_EQ(named(collectBlockCalls(&project, &called)), expected);
}

// A program read with nothing showing its networks: no scene is made, and the networks read, bind, check,
// compile, report and write as the same program does once every network is shown.
TEST_F(Program, ANetworkNothingShowsWorksAsAShownOneWithNoScene)
{
    QFile file(QStringLiteral(QUORVANTIS_TEST_DATA_DIR "/every-cell-kind.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument record;
    ASSERT_TRUE(record.setContent(&file));
    // Beside every kind of cell: a rung with an operand no PLC has, one that fails its check, and one with a
    // call box whose pins its block sets.
    QDomDocument extra;
    ASSERT_TRUE(extra.setContent(QStringLiteral(
        "<ldprogram><network network='Network_5' linenumber='1'>"
        "<element type='65540' row='0' col='0'><op_codes>LD X8</op_codes></element>"
        "<element type='65546' row='0' col='1'><op_codes>OUT Y1</op_codes></element></network>"
        "<network network='Network_6' linenumber='1'>"
        "<element type='65540' row='0' col='2'><op_codes>LD X0</op_codes></element></network>"
        "<network network='Network_7' linenumber='2'>"
        "<element type='65540' row='0' col='0'><op_codes>LD X0</op_codes></element>"
        "<element type='65548' row='0' col='1' funtype='0' funpath='QV110/Dosing' instname='dose1'>"
        "<Var Name='PRESET_OF_THE_DOSE' Refvar='D7' varattribute='0'/></element></network></ldprogram>")));
    QDomElement programRecord = record.documentElement().firstChildElement(QStringLiteral("ldprogram"));
    // importNode makes a deep copy that belongs to the other document, so the loop can go on
    // walking the source, whose nodes stay where they are.
    for (QDomElement n = extra.documentElement().firstChildElement(); !n.isNull(); n = n.nextSiblingElement())
        programRecord.appendChild(record.importNode(n, true));

    // Declared before both programs, which look up blocks through it, so it is destroyed after
    // them.
    TableProject project;
    auto dosing = std::make_unique<Block>(plc.get(), QStringLiteral("Dosing"), 3);
    auto preset = std::make_shared<PLC_Var>(plc.get(), QStringLiteral("PRESET_OF_THE_DOSE"), PLC_DataType(PLC_TypeKind::Int));
    preset->setKind(0);
    dosing->setVariables({preset});
    project.table.addBlock(std::move(dosing));
    LadderProgram unshown(&project, nullptr, 1, block.get());
    LadderProgram shown(&project, nullptr, 1, block.get());
    ASSERT_TRUE(unshown.load(record.documentElement()));
    ASSERT_TRUE(shown.load(record.documentElement()));
    ASSERT_EQ(unshown.networks().size(), 7);
    // The one difference between the two programs: each network of this one gets a scene after the
    // same load.
    for (LadderNetwork *n : shown.networks())
        ASSERT_NE(sceneShowing(n), nullptr);

    // Writes each cell as one line with its position as column,row, its size, the number of bound
    // variables and its owner, so that a difference between the programs shows up as text.
    const auto cellsOf = [](const LadderProgram &p) {
        QStringList all;
        for (const LadderNetwork *n : p.networks()) {
            for (const Element *e : n->cells().elements)
                all << QStringLiteral("%1 %2@%3,%4 %5x%6 bound %7 in %8 of %9")
                           .arg(n->label(), elementTypeName(e->type))
                           .arg(e->col)
                           .arg(e->row)
                           .arg(e->widthCells)
                           .arg(e->heightCells)
                           .arg(int(e->boundVars.size()))
                           .arg(e->networkLabel(), e->ladderProgram() == &p ? QStringLiteral("its program")
                                                                            : QStringLiteral("another"));
        }
        return all;
    };
    const auto report = [this](LadderProgram &p) {
        // Each report starts with no messages, otherwise the second program's would contain the
        // first one's as well.
        messages.clear();
        bool failed = false;
        // Items in a braced list are evaluated from left to right, so compile has set the flag
        // before the second item reads it. As ordinary function arguments they would have no such
        // order.
        QStringList all{p.compile(&failed, plc.get(), 0), failed ? QStringLiteral("failed") : QStringLiteral("built")};
        // Here the position is row,column, the other way round from cellsOf.
        for (const BuildMessage &m : p.compileDiagnostics(plc.get()).messages)
            all << QStringLiteral("%1 %2,%3 %4").arg(m.network).arg(m.row).arg(m.column).arg(m.text);
        all << messageTexts();
        return all;
    };
    const QStringList unshownCells = cellsOf(unshown);
    EXPECT_EQ(unshownCells, cellsOf(shown));
    // The record gives the box no width, so the 5 has to come from the pin names even though there
    // is no scene to measure for.
    EXPECT_EQ(unshownCells.filter(QStringLiteral("USERFB_TYPE@1,0 5x2")).size(), 1)
        << "the box takes the width its pin names need:\n" << unshownCells.join('\n').toStdString();
    const QStringList unshownReport = report(unshown);
    EXPECT_EQ(unshownReport, report(shown));
    // The cells' own reports and the rung check's reach the build messages.
    EXPECT_EQ(unshownReport.filter(QStringLiteral("Network_5 0,0 Error: Operand 'X8'")).size(), 1)
        << unshownReport.join('\n').toStdString();
    // The message fields count from 0 and the text from 1: the contact at row 0, column 2 is
    // reported as row 1 col 3.
    EXPECT_EQ(unshownReport.filter(QStringLiteral("Network_6 0,2 Error at network Network_6 row 1 col 3")).size(), 1)
        << unshownReport.join('\n').toStdString();
    EXPECT_EQ(unshown.toDocument(false).toString(), shown.toDocument(false).toString());

    // What a network changes on itself reaches no scene either.
    unshown.networks().at(0)->setLocked(true);
    unshown.networks().at(1)->setExcluded(true);
    unshown.networks().at(2)->setCurrentCell(1, 1, true);
    unshown.setUndoStack(&stack);
    NetworkFragment fragment;
    fragment.addCell(contact(0, 0));
    fragment.addCell(coil(1, 0));
    unshown.networks().at(3)->loadFragment(&fragment);
    EXPECT_TRUE(unshown.networks().at(0)->isReadOnly());
    EXPECT_EQ(unshown.networks().at(3)->cells().elements.size(), 2);
    for (const LadderNetwork *n : unshown.networks())
        EXPECT_EQ(n->presenter(), nullptr) << n->label().toStdString();
}

// The scene that shows a network presents it while both live: its widget deletes it when it goes, and a
// network that goes first takes its scene along. The cells then answer from their network again.
TEST_F(Program, AScenePresentsItsNetworkUntilItsWidgetOrTheNetworkGoes)
{
    rung(1, "X0", "Y0");
    LadderNetwork *network = net(1);
    ASSERT_EQ(network->presenter(), sceneShowing(network));
    // The step on the stack was made by the scene deleted next, so it is dropped first.
    program->undoStack()->clear();
    delete sceneShowing(network);
    // Deleting a scene directly must also clear the network's pointer to it.
    EXPECT_EQ(network->presenter(), nullptr);

    auto *form = new LDEditbaseForm(nullptr, network);
    QPointer<LDScene> scene = form->ldScene();
    ASSERT_FALSE(scene.isNull());
    EXPECT_EQ(network->presenter(), scene.data());
    EXPECT_EQ(sceneShowing(network), scene.data());
    // The cells were placed through the scene that is gone; the new one draws them from the
    // network.
    EXPECT_EQ(layout(scene), (QStringList{"COIL_TYPE@1,0", "LD_TYPE@0,0"}));
    for (const Element *e : network->cells().elements)
        EXPECT_NE(scene->drawingOf(e), nullptr);
    delete form;
    EXPECT_TRUE(scene.isNull());
    EXPECT_EQ(network->presenter(), nullptr);
    ASSERT_EQ(program->networks().first(), network) << "the network is its program's";
    // With no scene left, each cell must still find its label and program through the network.
    for (const Element *e : network->cells().elements) {
        EXPECT_EQ(e->networkLabel(), QStringLiteral("Network_1"));
        EXPECT_EQ(e->ladderProgram(), program.get());
    }

    scene = sceneShowing(network);
    // The first network now has a scene without a widget and the second one a scene inside a
    // widget, so both kinds are tried when the program goes.
    form = new LDEditbaseForm(nullptr, net(2));
    QPointer<LDEditbaseForm> widget = form;
    QPointer<LDScene> second = form->ldScene();
    // Takes networks, scenes and the widget along at once. The form must not be deleted here
    // again, and the widget count in TearDown comes out even.
    program.reset();
    EXPECT_TRUE(scene.isNull());
    EXPECT_TRUE(second.isNull());
    EXPECT_TRUE(widget.isNull());
}
