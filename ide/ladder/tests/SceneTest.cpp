/*
 * Drives a ladder scene through its calls and compares the outcome as text layouts, counts and
 * object identity, from grid queries and placement to undo, XML records, paste and painting. The
 * tests on ownership rest on one split: the network's cells own the elements, while a scene draws
 * them and keeps the drawing of a cell that was taken out, so that putting it back shows the same
 * one. Refusals come up as modal boxes, so a test that provokes one has to arrange the answer
 * before the call.
 */
#include "LadderFixture.h"

#include <frames/tests/ModalAnswerer.h>

#include <ladder/CC_Element.h>
#include <ladder/cells/CellKinds.h>
#include <ladder/Call_Element.h>
#include <ladder/Coil_Element.h>
#include <ladder/Contacts.h>
#include <ladder/FB_Element.h>
#include <ladder/doc/undo/LadderCommands.h>
#include <ladder/LadderNetwork.h>
#include <ladder/NetworkFragment.h>
#include <ladder/NetworkScene.h>
#include <ladder/SimpleCells.h>
#include <ladder/UserFunc_Element.h>

#include <foundation/widgets/ModernMessageBox.h>

#include <QApplication>
#include <QDomDocument>
#include <QTextBrowser>
#include <QTimer>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>

#include <functional>
#include <random>

namespace {

class Scene : public LadderFixture
{
};

} // namespace

TEST_F(Scene, NewSceneHasOneRowARailAndAHiddenCursor)
{
    EXPECT_EQ(scene->rowCount, 1);
    EXPECT_EQ(scene->railCells.size(), 1);
    EXPECT_FALSE(scene->cursorCell->isVisible());
    EXPECT_EQ(scene->cursorCell->col, 0);
    EXPECT_EQ(scene->cursorCell->row, 0);
    EXPECT_TRUE(scene->elementList.isEmpty());
    EXPECT_TRUE(scene->pointList.isEmpty());
    // With no output to end it the row reaches over 16 columns; GridQueries shows a coil in column
    // 5 cutting its row to 6.
    EXPECT_EQ(scene->rowExtent(0), 16);
}

TEST_F(Scene, GridQueries)
{
    auto *box = new InstructionCell(4, 0, 3);
    box->setInstruction(QStringLiteral("MOV"));
    auto *tall = new InstructionCell(8, 1, 2);
    tall->setInstruction(QStringLiteral("NOP"));
    tall->heightCells = 2;
    auto *link = new VerticalLinkCell(2, 1);
    put({box, tall, link, contact(2, 1), coil(5, 2)});
    // The box starts at column 4 and is 3 wide, so it covers columns 4 to 6 and column 7 is free.
    EXPECT_EQ(scene->elementAt(4, 0), box);
    EXPECT_EQ(scene->elementAt(6, 0), box);
    EXPECT_EQ(scene->elementAt(7, 0), nullptr);
    EXPECT_EQ(scene->elementAt(8, 1), tall);
    EXPECT_EQ(scene->elementAt(8, 2), nullptr) << "a two-row element is found in its top row only";
    EXPECT_EQ(scene->elementsAtCell(2, 1, {VLINE_TYPE}), QList<Element *>{link});
    // The link and a contact share this cell. elementAt passes over the link, although it was put
    // in first; links are asked for by type or with verticalLineAt.
    EXPECT_EQ(scene->elementAt(2, 1)->type, LD_TYPE);
    EXPECT_EQ(scene->rowExtent(2), 6);
    EXPECT_EQ(scene->rowExtent(1), 16) << "a NOP box is no output";
    EXPECT_EQ(scene->elementsOfType(0).size(), 5);
    EXPECT_EQ(scene->elementById(box->id), box);
}

struct PlaceCase
{
    const char *name;
    std::function<void(Scene &)> before;
    std::function<QList<Element *>()> cells;
    int anchorRow;
    int anchorCol;
    QStringList expected;  // the layout afterwards; empty: nothing placed
    int rowsAfter;
};

TEST_F(Scene, PlacementTable)
{
    std::vector<std::function<void()>> arrange;
    // The cells move as a group to the anchor: contact and coil at columns 3 and 4 of row 2 land
    // at columns 0 and 1 of row 0. In the last case the link at column 2 is what meets anchor
    // column 1, so the contact goes from column 1 to column 0 although the link itself is dropped.
    const std::vector<PlaceCase> cases = {
        {"pasted cells land at the cursor", {}, [&] { return QList<Element *>{contact(3, 2), coil(4, 2)}; }, 0, 0,
         {"COIL_TYPE@1,0", "LD_TYPE@0,0"}, 1},
        {"two rows add a row", {}, [&] { return QList<Element *>{contact(0, 2), contact(0, 3, "X1")}; }, 0, 0,
         {"LD_TYPE@0,0", "LD_TYPE@0,1"}, 2},
        {"coil in column 0 places nothing", {}, [&] { return QList<Element *>{coil(0, 0)}; }, 0, 0, {}, 1},
        {"vertical line in row 0 is dropped", {},
         [&] { return QList<Element *>{new VerticalLinkCell(2, 0), contact(1, 0)}; }, 0, 1, {"LD_TYPE@0,0"}, 1},
    };
    for (const PlaceCase &c : cases) {
        SCOPED_TRACE(c.name);
        scene = std::make_unique<LDScene>(&owner, &stack);
        stack.clear();
        scene->placeElements(c.cells(), c.anchorRow, c.anchorCol);
        EXPECT_EQ(layout(), c.expected);
        EXPECT_EQ(scene->rowCount, c.rowsAfter);
    }
}

// An imported rung lands in its network as its cells placed one by one through the placement command would:
// generated rungs (a fixed seed), each loaded by one network and placed cell by cell into another, give the
// same cells, rows, rails, cursor, selection and refusals.
TEST_F(Scene, AnImportedRungLandsAsItsCellsPlacedOneByOneWould)
{
    // Plain numbers and not a cell, because the same rung is made twice and each network needs
    // cells of its own.
    struct Spec
    {
        int type, col, row, width, height;
    };
    const int kinds[] = {LD_TYPE, LDI_TYPE, COIL_TYPE, INV_TYPE, MEP_TYPE, LINE_TYPE, VLINE_TYPE, FB_TYPE, CC_TYPE};
    std::mt19937 random(11);
    // The seed fixes the generator's numbers, but the C++ standard leaves the distribution's
    // method open, so another standard library may give other rungs. The comparison doesn't depend
    // on particular ones.
    auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    auto make = [](const Spec &spec) {
        Element *cell = makeCellOfType(spec.type, spec.col, spec.row, spec.width);
        cell->heightCells = spec.height;
        return cell;
    };
    auto shown = [this](LadderNetwork &network) {
        const LDScene *scene = sceneShowing(&network);
        QStringList selected;
        for (const Element *e : scene->selectedElements())
            selected << QStringLiteral("%1@%2,%3").arg(elementTypeName(e->type)).arg(e->col).arg(e->row);
        // The drawings are counted from the scene's items and not from the cells, which brings out
        // a drawing left behind by a cell that went.
        const QList<QGraphicsItem *> items = scene->items();
        const auto drawings = std::count_if(items.begin(), items.end(), [](QGraphicsItem *item) {
            return dynamic_cast<ElementItem *>(item) != nullptr;
        });
        return QStringList{layout(scene).join(' '), QString::number(network.cells().rowCount),
                           QStringLiteral("%1 drawings").arg(drawings),
                           QString::number(scene->railCells.size()),
                           QStringLiteral("cursor %1,%2 %3")
                               .arg(scene->cursorCell->col)
                               .arg(scene->cursorCell->row)
                               .arg(scene->cursorCell->isVisible()),
                           selected.join(' ')};
    };
    int refusals = 0;
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        QList<Spec> rung;
        for (int i = pick(1, 12); i > 0; --i) {
            // The range ends at 8 because the list of kinds has nine entries; both have to change
            // together.
            const int type = kinds[pick(0, 8)];
            const bool box = type == FB_TYPE || type == CC_TYPE;
            // Columns run from -1 to 8 and about one row in twenty is -1, so some cells lie off
            // the grid. Inside braces C++ evaluates the calls from left to right, which fixes the
            // order of the draws.
            rung << Spec{type, pick(-1, 8), pick(0, 19) == 0 ? -1 : pick(0, 3), box ? pick(1, 3) : 0,
                         type == FB_TYPE ? pick(1, 2) : 1};
        }

        LadderNetwork loaded(nullptr);
        NetworkFragment fragment;
        for (const Spec &spec : rung)
            fragment.addCell(make(spec));
        ModalAnswerer loadAnswers;
        sceneShowing(&loaded);
        loaded.loadFragment(&fragment);

        LadderNetwork placed(nullptr);
        int lowest = 0;
        for (const Spec &spec : rung)
            lowest = std::max(lowest, spec.row);
        // Placing cell by cell is given its rows beforehand. A lowest row of 3 adds 3 rows below
        // the first, which makes 4; a rung that stays in row 0 adds none.
        if (lowest > 0)
            sceneShowing(&placed)->insertEmptyRows(placed.cells().rowCount, lowest);
        ModalAnswerer placeAnswers;
        for (const Spec &spec : rung) {
            Element *cell = make(spec);
            // The load leaves out a vertical line in column 0, so it is dropped here by hand; no
            // network has taken the cell yet, so it has to be deleted.
            if (cell->type == VLINE_TYPE && cell->col == 0)
                delete cell;
            else
                sceneShowing(&placed)->placeElement(cell);
        }

        EXPECT_EQ(shown(loaded), shown(placed));
        EXPECT_EQ(loadAnswers.texts, placeAnswers.texts);
        refusals += placeAnswers.texts.size();
        for (Element *e : loaded.cells().elements) {
            ASSERT_NE(sceneShowing(&loaded)->drawingOf(e), nullptr);
            EXPECT_EQ(sceneShowing(&loaded)->drawingOf(e)->scene(), sceneShowing(&loaded));
        }
    }
    // Guards the comparison of texts: with no refusal in any round it would have compared empty
    // lists.
    EXPECT_GT(refusals, 0) << "the rungs hold logic modifiers in the first column";
}

// When the load refuses every cell of the rungs, the rows the rungs took are still the network's: the rails of
// the rows that went go, and the cursor that stood below them comes back onto the grid.
TEST_F(Scene, ARebuildWhoseCellsAreAllRefusedLeavesTheCursorOnTheGrid)
{
    // Rows 0 to 4 exist, and the cursor goes to row 4, column 1. The rung loaded next holds one
    // modifier in column 0, which takes a single row and is refused when the cells are shown, not
    // when they are loaded.
    put({contact(0, 0), coil(1, 0), contact(0, 4), coil(1, 4)});
    scene->moveCursor(4, 1);
    LoadedCells loaded;
    ASSERT_TRUE(scene->cells().loadRungs({{makeCellOfType(INV_TYPE, 0, 0)}}, &loaded));
    ModalAnswerer answers;
    scene->showLoadedCells(loaded);
    EXPECT_EQ(answers.texts,
              QStringList{"Error|The first column cannot contain logic modifier instructions (INV, MEP, MEF)."});
    EXPECT_TRUE(scene->elementList.isEmpty());
    EXPECT_EQ(scene->railCells.size(), 1);
    EXPECT_EQ(QPoint(scene->cursorCell->col, scene->cursorCell->row), QPoint(1, 0));
}

TEST_F(Scene, PlacedOutputsAndBoxesDisplaceWhatTheyCover)
{
    put({contact(5, 1), contact(7, 1), new VerticalLinkCell(6, 2), new VerticalLinkCell(5, 2), contact(3, 1)});
    // The coil takes the place of the contact at column 5 and ends its row, so the contact at
    // column 7 goes too, and with it the link at column 6 below. The link at column 5 still meets
    // the coil's left edge and stays.
    scene->placeElements({coil(5, 1)}, 1, 5);
    EXPECT_EQ(layout(), QStringList({"COIL_TYPE@5,1", "LD_TYPE@3,1", "VLINE_TYPE@5,2"}));

    scene = std::make_unique<LDScene>(&owner, &stack);
    put({new VerticalLinkCell(4, 1), new VerticalLinkCell(3, 1)});
    auto *box = new CompareCell(3, 0, 2);
    box->setInstruction(QStringLiteral("LD="));
    // The box covers columns 3 and 4. The link at column 4 would end in the middle of it and goes,
    // while the one at column 3 meets its left edge and stays.
    scene->placeElements({box}, 0, 3);
    EXPECT_EQ(layout(), QStringList({"CC_TYPE@3,0", "VLINE_TYPE@3,1"}));
}

TEST_F(Scene, ModifierInColumnZeroIsRefusedWithAMessage)
{
    // The information box is shown modally; answer it from the event loop.
    bool shown = false;
    // Armed before the call, because placeElements doesn't return while the box is open.
    QTimer::singleShot(0, [&shown] {
        auto *box = qobject_cast<ModernMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        const auto *text = box->findChild<QTextBrowser *>();
        shown = text
                && text->toPlainText()
                       == QStringLiteral("The first column cannot contain logic modifier instructions (INV, MEP, MEF).");
        // Closing the box lets placeElements return; without it the test would hang.
        box->accept();
    });
    EXPECT_FALSE(scene->placeElements({new InversionCell(0, 0, 1)}, 0, 0));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(scene->elementList.isEmpty());
}

TEST_F(Scene, RemovingAndInsertingRowsAreInverses)
{
    scene->insertEmptyRows(1, 4);
    put({contact(0, 0), contact(0, 1), contact(0, 2), new VerticalLinkCell(1, 2), contact(0, 3), contact(0, 4)});
    const QStringList before = layout();
    // Rows 0, 2 and 4 stay and close up to 0, 1 and 2, so the link of row 2 is found in row 1
    // afterwards.
    const QList<Element *> removed = scene->removeRows({1, 3});
    EXPECT_EQ(removed.size(), 2);
    EXPECT_EQ(scene->rowCount, 3);
    EXPECT_EQ(scene->railCells.size(), 3);
    EXPECT_EQ(scene->verticalLineAt(1, 1)->type, VLINE_TYPE);
    // The row numbers are those from before the removal, and the cells handed back are the ones
    // removeRows gave out.
    scene->insertRows({1, 3}, removed);
    EXPECT_EQ(layout(), before);
    EXPECT_EQ(scene->rowCount, 5);

    const QList<Element *> top = scene->removeRows({0, 1});
    EXPECT_EQ(top.size(), 3) << "the link of row 2 would land in row 0";
}

// The scene draws and hosts a cell while it shows it: the roads that take a cell out and put it back.
TEST_F(Scene, ACellAnswersFromTheSceneOnlyWhileTheSceneShowsIt)
{
    ASSERT_EQ(scene->cellOf(scene->drawingOf(scene->cursorCell)), scene->cursorCell);
    ASSERT_EQ(scene->cellOf(scene->drawingOf(scene->railCells.first())), scene->railCells.first());
    struct Road
    {
        const char *name;
        std::function<void(Element *)> out;
        std::function<void(Element *)> back;
    };
    // The second road names the row and not the cell, which works because the cell is alone in row
    // 1.
    const Road roads[] = {
        {"remove and add", [&](Element *e) { scene->removeElement(e); }, [&](Element *e) { scene->addElement(e); }},
        {"remove and insert its row", [&](Element *) { scene->removeRows({1}); },
         [&](Element *e) { scene->insertRows({1}, {e}); }},
    };
    scene->insertEmptyRows(1, 1);
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        Element *cell = contact(0, 1);
        put({cell});
        ElementItem *drawing = scene->drawingOf(cell);
        ASSERT_NE(drawing, nullptr);
        EXPECT_EQ(drawing->scene(), scene.get());
        EXPECT_EQ(scene->cellOf(drawing), cell);
        EXPECT_EQ(cell->networkLabel(), QStringLiteral("Network_1"));
        // From here the drawing is out of the scene but still alive, since putting the cell back
        // has to bring the very same one. That is why its pointer can still be used.
        road.out(cell);
        EXPECT_EQ(scene->drawingOf(cell), nullptr);
        EXPECT_EQ(scene->cellOf(drawing), nullptr);
        EXPECT_EQ(drawing->scene(), nullptr);
        EXPECT_TRUE(cell->networkLabel().isEmpty());
        road.back(cell);
        EXPECT_EQ(scene->drawingOf(cell), drawing);
        EXPECT_EQ(cell->networkLabel(), QStringLiteral("Network_1"));
        scene->removeElement(cell);
    }
    // A cell the scene never showed has no drawing there.
    std::unique_ptr<Element> unshown(contact(2, 0));
    EXPECT_EQ(scene->drawingOf(unshown.get()), nullptr);
}

namespace {

// Makes a drawing class into a plain function pointer, so the table of kinds can hold the class to
// expect. A class derived from it passes too.
template<class Drawing>
bool drawnAs(const ElementItem *drawing)
{
    return dynamic_cast<const Drawing *>(drawing) != nullptr;
}

} // namespace

// The scene draws each kind of cell with its kind's drawing; the drawing follows
// the cell's moves and, kept while the scene holds the cell, comes back selected
// with it on an undo.
TEST_F(Scene, EachKindIsDrawnByItsDrawingThatFollowsTheCellThroughUndoAndRedo)
{
    struct Kind
    {
        int type;
        bool (*drawn)(const ElementItem *);
    };
    const Kind kinds[] = {
        {LD_TYPE, drawnAs<LD_Element>},         {LDI_TYPE, drawnAs<LDI_Element>},
        {LDP_TYPE, drawnAs<LDP_Element>},       {LDF_TYPE, drawnAs<LDF_Element>},
        {COIL_TYPE, drawnAs<Coil_Element>},     {MEP_TYPE, drawnAs<rising_element>},
        {MEF_TYPE, drawnAs<falling_element>},   {INV_TYPE, drawnAs<reverser_element>},
        {LINE_TYPE, drawnAs<line_element>},     {VLINE_TYPE, drawnAs<Vline_element>},
        {CC_TYPE, drawnAs<CC_Element>},         {FB_TYPE, drawnAs<FB_Element>},
        {CALLFB_TYPE, drawnAs<Call_Element>},   {USERFB_TYPE, drawnAs<UserFunc_Element>},
    };
    scene->insertEmptyRows(1, 1);
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(elementTypeName(kind.type).toStdString());
        Element *cell = kind.type == USERFB_TYPE ? new CallBoxCell(0, 1, 1, 4, 1) : makeCellOfType(kind.type, 1, 1);
        ASSERT_NE(cell, nullptr);
        put({cell});
        ElementItem *drawing = scene->drawingOf(cell);
        ASSERT_NE(drawing, nullptr);
        EXPECT_TRUE(kind.drawn(drawing));
        EXPECT_EQ(drawing->cell(), cell);

        // The cell is moved by itself, with no call to the scene. The second check rules out that
        // both rectangles agree because neither moved: column 6 starts beyond 480.
        cell->setGridPos(6, 1);
        EXPECT_DOUBLE_EQ(drawing->rect().left(), cell->gridRect().left());
        EXPECT_GT(drawing->rect().left(), 6 * 80.0);

        drawing->setSelected(true);
        // Pushing a command on a QUndoStack runs its redo, so the cell is out at once. The drawing
        // was selected before that, and the undo has to bring the selection back with it.
        scene->pushCommand(new delLDitem(cell, scene->cells()));
        EXPECT_EQ(scene->drawingOf(cell), nullptr);
        stack.undo();
        EXPECT_EQ(scene->drawingOf(cell), drawing);
        EXPECT_TRUE(drawing->isSelected());
        stack.redo();
        EXPECT_EQ(scene->drawingOf(cell), nullptr);
        stack.undo();
        EXPECT_EQ(scene->drawingOf(cell), drawing);
        // The next kind is put at the same cell, so this one has to leave it.
        scene->removeElement(cell);
    }
    // The cells the scene still holds go with it, and their drawings with them.
    stack.clear();
}

// The cells are the network's: a scene that showed them goes with its drawings and leaves the cells, a cell taken
// out for an undo among them, to the network; another scene shows them again; the network frees them all.
TEST_F(Scene, TheNetworksCellsStayWithItWhenTheSceneThatShowedThemGoes)
{
    auto cells = std::make_unique<NetworkCells>();
    auto first = std::make_unique<LDScene>(&owner, nullptr, nullptr, cells.get());
    first->insertEmptyRows(1, 1);
    auto *box = new CallBoxCell(0, 1, 1, 4, 1);
    const QList<Element *> kept{contact(0, 0), coil(5, 0), box};
    Element *taken = contact(0, 1);
    first->addElements(kept);
    first->addElement(taken);
    // A QPointer turns null when its QObject is destroyed, which lets the test ask about objects
    // it doesn't own after they may have gone.
    QPointer<UserFunc_Element> boxDrawing = dynamic_cast<UserFunc_Element *>(first->drawingOf(box));
    ASSERT_FALSE(boxDrawing.isNull());
    first->removeElement(taken);
    QList<QPointer<Element>> all;
    // The cell taken out is watched as well, although it is no longer among the network's
    // elements.
    for (Element *e : kept + QList<Element *>{taken})
        all << e;

    first.reset();
    EXPECT_TRUE(boxDrawing.isNull()) << "the scene's drawings go with it";
    EXPECT_EQ(cells->elements, kept);
    EXPECT_EQ(cells->rowCount, 2);
    for (const QPointer<Element> &cell : all) {
        ASSERT_FALSE(cell.isNull());
        EXPECT_TRUE(cell->networkLabel().isEmpty()) << "a cell asks no scene that went";
    }

    auto again = std::make_unique<LDScene>(&owner, nullptr, nullptr, cells.get());
    again->showLoadedCells({cells->elements, {}, 0});
    EXPECT_EQ(again->railCells.size(), 2);
    for (Element *e : kept) {
        ASSERT_NE(again->drawingOf(e), nullptr);
        EXPECT_EQ(again->drawingOf(e)->scene(), again.get());
        EXPECT_EQ(e->networkLabel(), QStringLiteral("Network_1"));
    }
    EXPECT_EQ(again->drawingOf(taken), nullptr);
    again.reset();

    // Frees the removed cell too, which the element list no longer holds.
    cells.reset();
    for (const QPointer<Element> &cell : all)
        EXPECT_TRUE(cell.isNull());
}

// ---- Records

TEST_F(Scene, NetworkRecordRoundTrip)
{
    scene->insertEmptyRows(1, 2);
    auto *compare = new CompareCell(0, 0, 3);
    compare->setInstruction(QStringLiteral("LD="));
    compare->setOperands({QStringLiteral("D0"), QStringLiteral("K10")});
    auto *call = new SubroutineCallCell(3, 1, 3);
    call->calleePath = QStringLiteral("QV110/SUB/Motor");
    call->setComment(QStringLiteral("start the motor"));
    auto *quoted = new InstructionCell(1, 2, 3);
    quoted->setInstruction(QStringLiteral("MOV"));
    // An operand in quotes with a blank inside: it has to come back as one operand and not be
    // split at the blank.
    quoted->setOperands({QStringLiteral("\"a b\""), QStringLiteral("D1")});
    put({compare, contact(0, 1), call, contact(0, 2), quoted});
    scene->setLocked(true);

    QDomDocument document;
    QDomElement network = document.createElement(QStringLiteral("network"));
    document.appendChild(network);
    scene->cells().write(document, network);
    EXPECT_EQ(network.attribute(QStringLiteral("linenumber")), QStringLiteral("3"));
    EXPECT_EQ(network.attribute(QStringLiteral("lock")), QStringLiteral("1"));

    LDScene read(&owner, nullptr);
    // A new scene has one row, so a record of 3 lines needs 2 more before it is read.
    read.insertEmptyRows(1, network.attribute(QStringLiteral("linenumber")).toInt() - 1);
    QString error;
    ASSERT_TRUE(read.readNetwork(network, &error)) << error.toStdString();
    EXPECT_EQ(read.rowCount, 3);
    EXPECT_TRUE(read.locked);
    Element *cc = read.elementAt(0, 0);
    ASSERT_TRUE(cc);
    EXPECT_EQ(cc->type, CC_TYPE);
    EXPECT_EQ(cc->widthCells, 3);
    EXPECT_EQ(cc->cmd.mnemonic, QStringLiteral("LD="));
    EXPECT_EQ(cc->cmd.operands, QStringList({"D0", "K10"}));
    auto *callBack = dynamic_cast<SubroutineCallCell *>(read.elementAt(3, 1));
    ASSERT_TRUE(callBack);
    EXPECT_EQ(callBack->calleePath, QStringLiteral("QV110/SUB/Motor"));
    EXPECT_EQ(callBack->cmd.comment, QStringLiteral("start the motor"));
    EXPECT_EQ(read.elementAt(1, 2)->cmd.operands, QStringList({"\"a b\"", "D1"}));
}

TEST_F(Scene, ElementRecordsAreReadByTheirTypeCode)
{
    QDomDocument document;
    // The first record has the code of a plain contact but an LDI text: the code decides the type,
    // and the text gives the operand. The second, a contact without op_codes, yields no cell,
    // which leaves two.
    ASSERT_TRUE(document.setContent(QStringLiteral(
        "<network><element type='65540' row='0' col='0'><op_codes>LDI X3</op_codes></element>"
        "<element type='65540' row='0' col='1'/>"
        "<element type='65546' row='0' col='2'><op_codes>OUT Y1</op_codes><comment>  lamp   on </comment></element>"
        "</network>")));
    LDScene read(&owner, nullptr);
    ASSERT_TRUE(read.readNetwork(document.documentElement()));
    ASSERT_EQ(read.elementList.size(), 2);
    EXPECT_EQ(read.elementAt(0, 0)->type, LD_TYPE);
    EXPECT_EQ(read.elementAt(0, 0)->cmd.operands, QStringList{QStringLiteral("X3")});
    EXPECT_EQ(read.elementAt(2, 0)->cmd.comment, QStringLiteral("lamp on"));
}

TEST_F(Scene, LoadingKeepsCellsBeyondTheColumnSettingAndRefusesMisplacedOnes)
{
    QDomDocument document;
    ASSERT_TRUE(document.setContent(QStringLiteral(
        "<network><element type='65540' row='0' col='0'><op_codes>LD X0</op_codes></element>"
        "<element type='65538' row='0' col='1'/>"
        "<element type='65546' row='0' col='20'><op_codes>OUT Y0</op_codes></element></network>")));
    LDScene wide(&owner, nullptr);
    ASSERT_TRUE(wide.readNetwork(document.documentElement()));
    EXPECT_EQ(wide.elementList.size(), 3) << "nothing saved is dropped";
    // The coil in column 20 lifts the limit to 21, one past the last column in use.
    EXPECT_EQ(wide.columnLimit(), 21);
    QDomDocument written;
    QDomElement again = written.createElement(QStringLiteral("network"));
    wide.cells().write(written, again);
    EXPECT_EQ(again.elementsByTagName(QStringLiteral("element")).size(), 3);

    // The coil in column 0 refuses the whole network, so the contact isn't kept either. The error
    // counts from 1: row 1, column 0 of the record reads as row 2, column 1.
    ASSERT_TRUE(document.setContent(QStringLiteral(
        "<network network='Network_2'><element type='65540' row='0' col='1'><op_codes>LD X0</op_codes></element>"
        "<element type='65546' row='1' col='0'><op_codes>OUT Y0</op_codes></element></network>")));
    LDScene refused(&owner, nullptr);
    QString error;
    EXPECT_FALSE(refused.readNetwork(document.documentElement(), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Network Network_2: the COIL_TYPE cell at row 2, column 1")))
        << error.toStdString();
    EXPECT_TRUE(refused.elementList.isEmpty());
}

TEST_F(Scene, PasteLandsAtTheCursorAndNeverOnALockedNetwork)
{
    std::unique_ptr<QMimeData> data(scene->elementsToMimeData({new VerticalLinkCell(3, 1), contact(3, 1)}));
    EXPECT_EQ(data->formats(), QStringList{QStringLiteral("DRAG_MOVE")});
    EXPECT_TRUE(QString::fromUtf8(data->data("DRAG_MOVE")).startsWith(QStringLiteral("<?xml version=\"1.0\"")));
    scene->insertEmptyRows(1, 2);
    // The row comes first: the cursor is in row 0, column 2. The cells land in row 1, where the
    // link has a row above it to join.
    scene->moveCursor(0, 2);
    scene->pushCommand(scene->makePasteCommand(data.get()));
    EXPECT_EQ(layout(), QStringList({"LD_TYPE@2,1", "VLINE_TYPE@2,1"})) << "one row below the cursor";

    scene->setLocked(true);
    // A locked network gives no command, so a caller has to test for null before pushing.
    EXPECT_EQ(scene->makePasteCommand(data.get()), nullptr);
}

TEST_F(Scene, TallerReplacementOpensRowsAndContinuesTheBranch)
{
    scene->insertEmptyRows(1, 1);
    auto *call = new SubroutineCallCell(2, 0, 3);
    put({contact(0, 0), call, contact(4, 1, "X4"), new VerticalLinkCell(2, 1)});
    auto *tall = new InstructionCell(2, 0, 3);
    tall->setInstruction(QStringLiteral("MOV"));
    tall->heightCells = 3;
    const QStringList before = layout();
    // The new cell comes first, the old one second. The replacement is three rows high, so two
    // rows open below its first: the contact goes from row 1 to row 3, and links in column 2 keep
    // its branch joined to row 0.
    scene->replaceElement(tall, call);
    EXPECT_EQ(scene->rowCount, 4);
    EXPECT_EQ(scene->elementAt(2, 0), tall);
    EXPECT_EQ(scene->elementAt(4, 3)->type, LD_TYPE) << "the contact of row 1 moved below the new rows";
    for (int row = 1; row <= 3; ++row)
        EXPECT_TRUE(scene->verticalLineAt(2, row)) << "row " << row;
    // One undo takes back the rows, the links and the replacement together.
    stack.undo();
    EXPECT_EQ(layout(), before);
    EXPECT_EQ(scene->rowCount, 2);
}

TEST_F(Scene, UnbuiltNetworkIsGreyedAndALockedOneIsNot)
{
    put({contact(0, 0), coil(1, 0)});
    // Renders the scene onto white at its own size, so a pixel outside the drawings stays white
    // unless the scene covers it.
    auto paintedAt = [this](int x, int y) {
        QImage image(400, 100, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        scene->render(&painter, QRectF(0, 0, 400, 100), QRectF(0, 0, 400, 100));
        painter.end();
        return image.pixelColor(x, y);
    };
    scene->locked = true;
    // A lock by itself leaves the pixel white, so the change after unbuilt is set comes from that
    // flag. The lock is still on then and doesn't hold the grey back.
    EXPECT_EQ(paintedAt(300, 80), QColor(Qt::white));
    scene->unbuilt = true;
    const QColor grey = paintedAt(300, 80);
    EXPECT_LT(grey.red(), 255);
    EXPECT_EQ(grey.red(), grey.blue());
}

TEST_F(Scene, DeletingAnEmptyNetworkAsksNothing)
{
    QSignalSpy deleted(scene.get(), &LDScene::onDelNet);
    scene->setLocked(true);
    // The lock stops the deletion before the signal. Once unlocked, the empty network emits it at
    // once; nothing here answers a box, so a question would block the test.
    scene->delnetwork();
    EXPECT_TRUE(deleted.isEmpty());
    scene->setLocked(false);
    scene->delnetwork();
    EXPECT_EQ(deleted.size(), 1);
}
