/*
 * Exercises call boxes end to end: their pins, the IL they write, their XML round trip, and what a
 * user does to them with mouse, keyboard and drag. A box is a document cell (`CallBoxCell`), while
 * hit rectangles, hover state and pin editors live on the drawing the scene keeps for it, so tests
 * go from cell to drawing through `drawn`. The rectangles are filled by painting, which is why
 * `paintNetwork` precedes simulated clicks. Edits to pins replace the cell and leave the old one
 * to undo, so a test fetches the current box from the scene after an edit. Modal dialogs and menus
 * block the call that opens them, so their answers are arranged beforehand.
 */
#include "EditorFixture.h"

#include <ladder/CallBoxRules.h>
#include <ladder/Contacts.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/LDScene.h>
#include <ladder/UserFunc_Element.h>
#include <ladder/UserFunc_VarEdit.h>

#include <project/FBVarMonitorForm.h>
#include <project/PLC_Project.h>
#include <project/SubsManager.h>

#include <frames/FrameHost.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/tests/ModalAnswerer.h>

#include <frames/tests/Screenshot.h>
#include <online/debug/BaseVarModifyDialog.h>
#include <plcmodel/PLCFun.h>

#include <QApplication>
#include <QDataStream>
#include <QLineEdit>
#include <QMessageBox>
#include <QDomDocument>
#include <QGraphicsView>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace K = PLC_TypeKind;

// Call boxes of the instruction catalogue's blocks (the installation's catalogue)
// in a network of the main program.
class LibraryCallBox : public EditorFixture
{
protected:
    // Builds a box at column 1, row 0 that the caller owns until a scene takes it. The steps
    // depend on each other: the path selects the definition, the definition supplies the pins, and
    // the pins must exist before operands can be assigned to them. The size is computed from the
    // finished pins, and the grid position is set again after it. Fewer operands than pins leave
    // the remaining pins unbound.
    CallBoxCell *libraryBox(int kind, const char *name, const QStringList &operands = {})
    {
        auto *cell = new CallBoxCell(kind, 1, 0, 1, 1);
        // Kind 0 leads to the FB folder and any other kind to FC, so kind 1 with "ABS" gives
        // "INNER/FC/ABS".
        cell->userFunInfo->funpath = QStringLiteral("INNER/%1/%2").arg(kind == 0 ? "FB" : "FC", name);
        cell->rebuildLibraryPorts(cell->libraryDefinition(nullptr));
        cell->setAllArgs(operands);
        const std::vector<PortPtr> pins = cell->allPortItems();
        cell->widthCells = callBoxColumns(pins, cell->functionName());
        cell->heightCells = callBoxRows(pins);
        cell->setGridPos(cell->col, cell->row);
        return cell;
    }
    LDScene *sc() const { return net(1)->ldScene(); }
    // The drawing network 1 shows of a call box.
    UserFunc_Element *drawn(CallBoxCell *cell) const { return dynamic_cast<UserFunc_Element *>(sc()->drawingOf(cell)); }
    // The box in network 1, checked once: its diagnostic codes.
    QList<int> check(CallBoxCell *cell)
    {
        // Dropping earlier messages makes the returned codes belong to this check alone, even when
        // a test has already caused diagnostics.
        messages.clear();
        // A box that a test has already inserted must not be added a second time, so this helper
        // works for new boxes and for boxes already in the network.
        if (!sc()->containsElement(cell))
            sc()->addElement(cell);
        cell->checkOperands(plc.get());
        QList<int> codes;
        for (const BuildMessage &m : messages)
            codes << m.code;
        return codes;
    }
    // Renders the scene into an image nobody looks at, for the side effect of painting: the
    // drawings set the rectangles that hover, press and drop tests aim at. It has to be repeated
    // after a change that moves or hides them, such as switching monitoring on.
    void paintNetwork()
    {
        QImage image(sc()->sceneRect().size().toSize(), QImage::Format_ARGB32);
        QPainter painter(&image);
        sc()->render(&painter);
    }
    // Delivers a left press straight to the scene, without a view, so the position must be in
    // scene coordinates; callers convert item rectangles with `mapToScene`. `sendEvent` is
    // synchronous: when the press opens a menu, this call returns after the menu has closed.
    void press(const QPointF &scenePos)
    {
        QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMousePress);
        event.setScenePos(scenePos);
        event.setButton(Qt::LeftButton);
        event.setButtons(Qt::LeftButton);
        QApplication::sendEvent(sc(), &event);
    }
    // The IL carries block ids in decimal, while the tables below give them in hexadecimal: 0x9168
    // becomes "37224", and the expected mnemonic reads "AND@(id:37224)".
    static QString code(quint16 value) { return QString::number(value); }
};

TEST_F(LibraryCallBox, PinsChoicesAndExtensibilityComeFromTheDefinition)
{
    CallBoxCell *abs = libraryBox(1, "ABS");
    EXPECT_FALSE(abs->extensibleInputs);
    EXPECT_TRUE(abs->hasOverloads);
    // "Auto" stands in front of the overload names, so a block with four overloads offers five
    // choices.
    EXPECT_EQ(abs->overloadChoices, QStringList({"Auto", "ABS_SINT", "ABS_INT", "ABS_DINT", "ABS_REAL"}));
    ASSERT_EQ(abs->inputPins.size(), 1u);
    ASSERT_EQ(abs->outputPins.size(), 1u);
    // A pin accepts what every overload gives it, in overload order.
    std::vector<qint32> kinds;
    for (const PLC_DataType &t : abs->inputPins.front()->types)
        kinds.push_back(t.kind());
    EXPECT_EQ(kinds, (std::vector<qint32>{K::Sint, K::Int, K::Dint, K::Real}));
    delete abs;

    CallBoxCell *andBox = libraryBox(1, "AND");
    EXPECT_TRUE(andBox->extensibleInputs);
    EXPECT_EQ(andBox->inputArgs(), QStringList({"<??\?>", "<??\?>"}));
    EXPECT_EQ(andBox->syncStatus(), 0) << "a library box is never out of step";
    delete andBox;

    // A signature part after the last "?_" names the choice.
    PLCFun definition(QStringLiteral("Math"), QStringLiteral("ADD"), 0x9000, 3, InstructionFamily::Function, true);
    definition.addOverload(QStringLiteral("ADD?_INT"), 0x9001, {});
    definition.addOverload(QStringLiteral("ADD?_REAL"), 0x9002, {});
    // This box stays on the stack and never enters a scene, so no ownership is handed over. Its
    // pins and choices come from the definition passed in below, not from a lookup by path.
    CallBoxCell add(1, 1, 0, 4, 2);
    add.userFunInfo->funpath = QStringLiteral("INNER/FC/ADD");
    add.rebuildLibraryPorts(&definition);
    EXPECT_EQ(add.overloadChoices, QStringList({"Auto", "INT", "REAL"}));
}

TEST_F(LibraryCallBox, CallsWriteTheirIlByOverload)
{
    struct Case
    {
        const char *name;
        int kind;
        const char *block;
        QStringList operands;
        const char *overload;
        QString mnemonic;     // empty: the check fails
        const char *operandText;
        QList<int> codes;
    };
    // The first operand starting with K has two meanings here. For AND, whose inputs can be
    // extended, it is the number of inputs (K2 for D0 and D1), and ABS with its fixed input has
    // none. For the function block it is the call index, K3. Code 0 for the unbound output does
    // not stop the IL from being written, whereas code 7 for an unknown overload does, so that row
    // has no mnemonic.
    const Case cases[] = {
        {"words pick the WORD overload", 1, "AND", {"D0", "D1", "D2"}, "", "AND@(id:" + code(0x9168) + ")",
         " K2 D0 D1 D2", {}},
        {"bits pick the BOOL overload", 1, "AND", {"M0", "M1", "M2"}, "Auto", "AND@(id:" + code(0x916B) + ")",
         " K2 M0 M1 M2", {}},
        {"a chosen overload in any case", 1, "ABS", {"D0", "D2"}, "abs_dint", "ABS@(id:" + code(0x9102) + ")",
         " D0 D2", {}},
        {"an unknown overload", 1, "ABS", {"D0", "D2"}, "ABS_TIME", QString(), "", {7}},
        {"an unbound output gives 0", 1, "ABS", {"D0"}, "", "ABS@(id:" + code(0x9101) + ")", " D0 0", {0}},
        {"a function block carries its call index", 0, "R_TRIG", {"M0", "M1"}, "", "R_TRIG@(id:" + code(0x8310) + ")",
         " K3 M0 M1", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CallBoxCell *cell = libraryBox(c.kind, c.block, c.operands);
        cell->selectedOverloadType = QString::fromLatin1(c.overload);
        // The index is given to every case, but of these operand texts just the function block's
        // shows it: AND still begins with K2 and ABS with its input.
        cell->userFunInfo->callIndex = 3;
        EXPECT_EQ(check(cell), c.codes) << messageTexts().join('\n').toStdString();
        if (!c.mnemonic.isEmpty()) {
            EXPECT_EQ(cell->cmd.mnemonic, c.mnemonic);
            EXPECT_EQ(cell->cmd.ilOperandText, QString::fromLatin1(c.operandText));
            EXPECT_TRUE(cell->titleSuffix.isEmpty());
        }
        // Each case builds its box at column 1, row 0, so the previous one has to leave the scene
        // first.
        sc()->removeElement(cell);
    }
}

TEST_F(LibraryCallBox, AReadBackBoxKeepsItsInputsTypesAndOverload)
{
    CallBoxCell *cell = libraryBox(1, "AND", {"D0", "D1"});
    // A third input, as the add-input control makes it.
    auto extra = std::make_shared<userFuncPortItem>(*cell->inputPins.back());
    // The new pin is a copy of the last input, so it keeps that pin's accepted types and
    // direction; the name and operand must then be replaced, or two pins would share them.
    extra->name = QStringLiteral("IN3");
    extra->Refvar = QStringLiteral("D5");
    std::vector<PortPtr> pins = cell->allPortItems();
    // `allPortItems` lists the inputs before the outputs. With two inputs, index 2 is the place
    // just behind them, so the order becomes two old inputs, the new input, then the output.
    pins.insert(pins.begin() + 2, extra);
    // The pin list taken above holds shared pointers, so clearing the cell does not destroy the
    // pins that are added back in their new order.
    cell->clearPins();
    for (const PortPtr &p : pins)
        cell->addPin(p);
    cell->outputPins.front()->Refvar = QStringLiteral("D2");
    cell->selectedOverloadType = QStringLiteral("AND_WORD");

    QDomDocument document;
    QDomElement network = document.createElement(QStringLiteral("network"));
    NetworkCells::writeCell(document, network, cell);
    // The source cell is gone before anything is read, so the values checked below can come from
    // the XML and the catalogue but not from the old object.
    delete cell;
    const QList<Element *> read = sc()->cells().readCells(network, sc()->projectLookup());
    ASSERT_EQ(read.size(), 1);
    auto *box = dynamic_cast<CallBoxCell *>(read.first());
    ASSERT_NE(box, nullptr);
    // The box belongs to the test until it enters the scene, and this pointer frees it if the test
    // is left early.
    std::unique_ptr<Element> owned(box);
    EXPECT_EQ(box->inputArgs(), QStringList({"D0", "D1", "D5"}));
    EXPECT_EQ(box->outputArgs(), QStringList({"D2"}));
    EXPECT_EQ(box->selectedOverloadType, QStringLiteral("AND_WORD"));
    EXPECT_TRUE(box->extensibleInputs);
    EXPECT_EQ(box->overloadChoices.size(), 5);
    // A pin that came back without types would fail the operand check below, so the types have to
    // be restored along with names and operands.
    for (const PortPtr &p : box->allPortItems())
        EXPECT_FALSE(p->types.empty()) << p->name.toStdString();
    // Ownership must be given up before the scene takes the box, otherwise it would be deleted at
    // the end of the test while the scene still holds it.
    owned.release();
    sc()->addElement(box);
    EXPECT_TRUE(check(box).isEmpty()) << messageTexts().join('\n').toStdString();
    // K3 counts the extended inputs D0, D1 and D5, and the output D2 follows them. Had the third
    // input been lost on reading, the text would start with K2.
    EXPECT_EQ(box->cmd.ilOperandText, QStringLiteral(" K3 D0 D1 D5 D2"));
}

TEST_F(LibraryCallBox, OverloadSelectorAddInputControlAndHover)
{
    net(1)->insertCell(contact(0, 0, "X0"));
    CallBoxCell *cell = libraryBox(1, "AND", {"D0", "D1", "D2"});
    ASSERT_TRUE(net(1)->insertCell(cell));
    paintNetwork();
    // Both rectangles are filled by the paint above. They are in the drawing's own coordinates:
    // `updateHover` takes them as they are, while `press` needs them mapped to the scene.
    ASSERT_FALSE(drawn(cell)->overloadSelectorRect.isEmpty());
    ASSERT_FALSE(drawn(cell)->extendButtonRect.isEmpty());

    // Hovering the selector, a pin name and the control, then nothing.
    EXPECT_TRUE(drawn(cell)->updateHover(drawn(cell)->overloadSelectorRect.center()));
    EXPECT_TRUE(drawn(cell)->overloadSelectorHovered);
    // Keeping the shared pointer lets the test look up the pin's rectangle, which is keyed by the
    // raw pointer, and compare the hovered pin by identity.
    const PortPtr in2 = cell->inputPins.back();
    // `updateHover` returns true when the hover state changed and a repaint is due. Moving from
    // the selector to a pin name must also clear the selector's flag, because one thing is hovered
    // at a time.
    EXPECT_TRUE(drawn(cell)->updateHover(drawn(cell)->pinNameRects[in2.get()].center()));
    EXPECT_EQ(drawn(cell)->hoveredPin, in2);
    EXPECT_FALSE(drawn(cell)->overloadSelectorHovered);
    EXPECT_FALSE(drawn(cell)->updateHover(drawn(cell)->pinNameRects[in2.get()].center())) << "no change, no repaint";
    EXPECT_TRUE(drawn(cell)->updateHover(drawn(cell)->extendButtonRect.center()));
    EXPECT_TRUE(drawn(cell)->extendButtonHovered);
    // The window is shown while the add-input control is still hovered, so the screenshot captures
    // that state.
    frame->resize(900, 500);
    frame->show();
    saveScreenshot(net(1), QStringLiteral("ladder-screenshots"), QStringLiteral("library-call-box"));
    EXPECT_TRUE(drawn(cell)->updateHover(QPointF(-50, -50)));
    EXPECT_FALSE(drawn(cell)->extendButtonHovered || drawn(cell)->overloadSelectorHovered || drawn(cell)->hoveredPin);

    // The control adds an input behind the last one, as one undo step.
    press(drawn(cell)->mapToScene(drawn(cell)->extendButtonRect.center()));
    auto *grown = dynamic_cast<CallBoxCell *>(sc()->elementAt(1, 0));
    ASSERT_NE(grown, nullptr);
    ASSERT_NE(grown, cell);
    EXPECT_EQ(grown->inputArgs(), QStringList({"D0", "D1", "<??\?>"}));
    EXPECT_EQ(grown->inputPins.back()->name, QStringLiteral("IN3"));
    sc()->onundo();
    EXPECT_EQ(sc()->elementAt(1, 0), cell);

    // The selector's menu lists the choices; the choice is kept without an undo step.
    paintNetwork();
    const int steps = sc()->stack()->count();
    QStringList shown;
    // The timer must be armed before the press, because the menu's own event loop runs inside it.
    // The callback then picks AND_BOOL and confirms with Return. If no menu is up, it leaves
    // `shown` empty and the comparison with the choices fails.
    QTimer::singleShot(0, [&shown] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *a : menu->actions()) {
            shown << a->text();
            if (a->text() == QLatin1String("AND_BOOL"))
                menu->setActiveAction(a);
        }
        QTest::keyClick(menu, Qt::Key_Return);
    });
    press(drawn(cell)->mapToScene(drawn(cell)->overloadSelectorRect.center()));
    EXPECT_EQ(shown, cell->overloadChoices);
    EXPECT_EQ(cell->selectedOverloadType, QStringLiteral("AND_BOOL"));
    // An unchanged count shows that the choice was written into the existing cell, unlike the
    // add-input press above, which pushed a replacement.
    EXPECT_EQ(sc()->stack()->count(), steps);

    // While monitored the box has no selector and no hover.
    sc()->setMonitoring(true);
    // The selector's rectangle becomes empty when the box is painted in the monitoring state, so
    // the paint has to come after the switch.
    paintNetwork();
    EXPECT_TRUE(drawn(cell)->overloadSelectorRect.isEmpty());
    drawn(cell)->updateHover(drawn(cell)->pinNameRects[in2.get()].center());
    EXPECT_EQ(drawn(cell)->hoveredPin, nullptr);
    sc()->setMonitoring(false);
}

// A user function block's call box in network 1, painted so that its pins have their rectangles.
class UserCallBoxEditing : public LibraryCallBox
{
protected:
    // Creates a function block Mixer and a matching box for it in network 1. The pin indexes used
    // by the tests follow its interface: 0 is IN1 (INT), 1 is MODE (the enumeration Color) and 2
    // is the output Q (BOOL). In the lambda, kind 0 makes an input and kind 1 an output.
    CallBoxCell *placeMixer()
    {
        auto var = [](const char *name, int kind, const PLC_DataType &type) {
            auto v = std::make_shared<PLC_Var>(nullptr, QString::fromLatin1(name), type);
            v->setKind(kind);
            return v;
        };
        const PLC_DataType colour(QStringLiteral("Color"), PLC_EnumValueList{{"RED", 0}, {"GREEN", 1}});
        SubsManager *manager = project->globalManager(3);
        ProgramEditorFrame *mixer = manager->newBlock(QStringLiteral("Mixer"), manager->pathPrefix(), 0, QString());
        mixer->setVariables({var("IN1", 0, PLC_DataType(K::Int)), var("MODE", 0, colour),
                             var("Q", 1, PLC_DataType(K::Bool))});
        net(1)->insertCell(contact(0, 0, "X0"));
        auto *cell = new CallBoxCell(0, 1, 0, 4, 4);
        // The path is taken from the block just created, so the box resolves to it in the project.
        cell->userFunInfo->funpath = mixer->fullPath(true);
        cell->userFunInfo->instname = QStringLiteral("mix1");
        cell->rebuildPorts(mixer);
        // The row count depends on the pins, so it can be computed only after `rebuildPorts`, and
        // it must be right before the box is inserted at its place in the grid.
        cell->heightCells = callBoxRows(cell->allPortItems());
        cell->setGridPos(1, 0);
        EXPECT_TRUE(net(1)->insertCell(cell));
        paintNetwork();
        return cell;
    }
    // Reads whatever box stands at the fixed position now, since an edit replaces the cell. It
    // returns null when no call box is there.
    CallBoxCell *boxNow() const
    {
        return dynamic_cast<CallBoxCell *>(sc()->elementAt(1, 0));
    }
    // `pin` counts through inputs and then outputs, and `at` throws for an index out of range. The
    // result is in scene coordinates; a mouse or drag event needs a further `mapFromScene`.
    QPointF operandAt(CallBoxCell *cell, size_t pin) const
    {
        return drawn(cell)->mapToScene(drawn(cell)->operandRectOf(cell->allPortItems().at(pin)).center());
    }
};

// Checks the decision first through `canDropOperand`, then the same decision through real drag
// events. Dropping an operand the pin already has is refused, and so is an empty text on an
// unbound pin, as neither would change anything. A bare member name is matched without regard to
// case, so "green" fits Color, but "green.x" does not.
TEST_F(UserCallBoxEditing, AVariableDroppedOnAnOperandBindsWhereAPinTakesIt)
{
    CallBoxCell *cell = placeMixer();
    struct Case
    {
        const char *name;
        size_t pin;
        const char *text;
        bool taken;
    } cases[] = {
        {"a word register on an INT input", 0, "D5", true},
        {"a bit on the BOOL output", 2, "M3", true},
        {"a word register on the BOOL output", 2, "D5", false},
        {"the operand the pin already has", 0, "<??\?>", false},
        {"an empty text counts as unbound", 0, "", false},
        {"a bare member of the pin's enumeration", 1, "green", true},
        {"a member path is never a member name", 1, "green.x", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(drawn(cell)->canDropOperand(operandAt(cell, c.pin), QString::fromLatin1(c.text)), c.taken);
    }
    // D5 would suit the INT input, so the refusal here is due to the position alone: the point
    // lies left of and above the drawing's origin, on no operand.
    EXPECT_FALSE(drawn(cell)->canDropOperand(drawn(cell)->mapToScene(QPointF(-5, -5)), QStringLiteral("D5")));

    // Through the network view: the drag is taken only over a pin that takes it, the drop is one undo step.
    auto *view = qobject_cast<IdeGraphicView *>(net(1)->view());
    ASSERT_NE(view, nullptr);
    // Packs the name the way the variable tree's drag data is read: a `QString` written by
    // `QDataStream` under this exact format key. The caller keeps the returned object alive,
    // because the drag events below hold a bare pointer to it.
    auto dragged = [](const QString &name) {
        auto *data = new QMimeData;
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << name;
        data->setData(QStringLiteral("darg_fb_var_tree"), bytes);
        return std::unique_ptr<QMimeData>(data);
    };
    // Events go to the viewport, so the point is converted from scene to view coordinates. Pin 1
    // is the enumeration input: D5 is refused there and "green" is taken.
    const QPoint over = view->mapFromScene(operandAt(cell, 1));
    const auto green = dragged(QStringLiteral("green"));
    const auto d5 = dragged(QStringLiteral("D5"));
    // Moves and drops go to the widget that took the drag's entry.
    QDragEnterEvent refused(over, Qt::CopyAction, d5.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &refused);
    EXPECT_FALSE(refused.isAccepted());
    QDragEnterEvent enter(over, Qt::CopyAction, green.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDragMoveEvent move(over, Qt::CopyAction, green.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(over, Qt::CopyAction, green.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The drop replaced the box and completed the member name to "Color#GREEN", while IN1 stayed
    // unbound. One undo must bring back the very same cell with both inputs unbound.
    ASSERT_NE(boxNow(), cell);
    EXPECT_EQ(boxNow()->inputArgs(), QStringList({"<??\?>", "Color#GREEN"}));
    sc()->onundo();
    EXPECT_EQ(boxNow(), cell);
    EXPECT_EQ(cell->inputArgs(), QStringList({"<??\?>", "<??\?>"}));

    // A locked network takes no variable.
    sc()->setLocked(true);
    QDragEnterEvent locked(over, Qt::CopyAction, green.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &locked);
    EXPECT_FALSE(locked.isAccepted());
    sc()->setLocked(false);
}

// Return commits the operand and opens the editor of the next pin. When the commit replaces the
// box, that editor belongs to the new box's drawing, so the test has to switch from `cell` to
// `edited`.
TEST_F(UserCallBoxEditing, ReturnInThePinEditorMovesToTheNextPin)
{
    CallBoxCell *cell = placeMixer();
    drawn(cell)->openPinEditor(drawn(cell)->operandRectOf(cell->inputPins[0]), cell->inputPins[0]);
    ASSERT_NE(drawn(cell)->pinEditor(), nullptr);
    drawn(cell)->pinEditor()->lineEdit()->setText(QStringLiteral("d7"));
    QTest::keyClick(drawn(cell)->pinEditor()->lineEdit(), Qt::Key_Return);

    // The edit replaced the box; its editor stands on the second pin.
    CallBoxCell *edited = boxNow();
    ASSERT_NE(edited, cell);
    EXPECT_EQ(edited->inputPins[0]->Refvar, QStringLiteral("D7"));
    ASSERT_NE(drawn(edited)->pinEditor(), nullptr);
    EXPECT_EQ(drawn(edited)->pinEditor()->pin(), edited->inputPins[1]);

    // An unchanged operand makes no undo step and moves on; after the last pin nothing opens.
    const int steps = sc()->stack()->count();
    // Escape closes the editor that Return had opened by itself, so the steps below start from one
    // opened on purpose on the second pin.
    QTest::keyClick(drawn(edited)->pinEditor()->lineEdit(), Qt::Key_Escape);
    paintNetwork();
    drawn(edited)->openPinEditor(drawn(edited)->operandRectOf(edited->inputPins[1]), edited->inputPins[1]);
    // This is the operand the pin already has. The count must stay the same and the box must
    // remain the same object, yet the editor still goes on to the output pin.
    drawn(edited)->pinEditor()->lineEdit()->setText(QStringLiteral("<??\?>"));
    QTest::keyClick(drawn(edited)->pinEditor()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(sc()->stack()->count(), steps);
    EXPECT_EQ(boxNow(), edited);
    ASSERT_NE(drawn(edited)->pinEditor(), nullptr);
    EXPECT_EQ(drawn(edited)->pinEditor()->pin(), edited->outputPins[0]);
    QTest::keyClick(drawn(edited)->pinEditor()->lineEdit(), Qt::Key_Return);
    // Q is the last pin, so Return closes its editor without a successor. Both lookups are
    // checked, through the scene and through the known cell.
    EXPECT_EQ(drawn(boxNow())->pinEditor(), nullptr);
    EXPECT_EQ(drawn(edited)->pinEditor(), nullptr);
}

// Pin editors opened with the mouse and left open while the user goes on to a dialog: the dialog's Return is
// its default button's, and the pin editor still there takes the editor window's Return.
TEST_F(UserCallBoxEditing, APinEditorLeftOpenLeavesADialogsReturnToTheDialog)
{
    CallBoxCell *cell = placeMixer();
    QGraphicsView *view = net(1)->view();
    // Keyboard focus and double clicks are delivered to a real window here, so it must be shown
    // and exposed first.
    view->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    // Pin 1 is opened first and pin 0 second, so the editor that stays open is the one on the INT
    // input, which D7 fits.
    for (size_t pin : {size_t(1), size_t(0)}) {
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->mapFromScene(operandAt(cell, pin)));
        ASSERT_NE(drawn(cell)->pinEditor(), nullptr) << pin;
        EXPECT_EQ(drawn(cell)->pinEditor()->pin(), cell->allPortItems().at(pin));
    }
    // Widgets released with `deleteLater` remain in `allWidgets` until the deferred deletion is
    // delivered, so it is forced before the editors are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int editors = 0;
    for (QWidget *widget : QApplication::allWidgets())
        editors += qobject_cast<UserFunc_VarEdit *>(widget) ? 1 : 0;
    EXPECT_EQ(editors, 1) << "the editor of the first pin went when the second opened";
    // The text is typed but not confirmed. It has to survive both dialogs and be committed by the
    // Return at the end.
    drawn(cell)->pinEditor()->lineEdit()->setText(QStringLiteral("d7"));

    for (int round = 0; round < 2; ++round) {
        QMessageBox question(QMessageBox::Question, QStringLiteral("Close"), QStringLiteral("Save?"),
                             QMessageBox::Yes | QMessageBox::No, view->window());
        question.setDefaultButton(QMessageBox::Yes);
        // The key press is queued before `exec` starts its event loop. Using the question as
        // context object drops a pending timer together with the dialog at the end of each round.
        QTimer::singleShot(0, &question, [&question] {
            QApplication::setActiveWindow(&question);
            QTest::keyClick(question.focusWidget() ? question.focusWidget() : &question, Qt::Key_Return);
        });
        // Guards against a hang: if the Return went to the pin editor, nothing would close the
        // question. Rejecting it after three seconds makes `exec` return something other than Yes,
        // and the test fails instead.
        QTimer::singleShot(3000, &question, &QMessageBox::reject);
        EXPECT_EQ(question.exec(), QMessageBox::Yes) << round;
    }
    ASSERT_NE(drawn(cell)->pinEditor(), nullptr) << "the dialogs left the pin editor as it was";
    QTest::keyClick(view->viewport(), Qt::Key_Return);
    EXPECT_EQ(boxNow()->inputPins[0]->Refvar, QStringLiteral("D7"));
}

// The same menu action runs twice on one box. First no call path names the box, so an error is
// shown and no frame opens; then a path is added by hand in the form a build leaves it, and the
// monitor opens. A separate project is created here, so the fixture's own network is not involved.
TEST_F(UserCallBoxEditing, AddToMonitorTableNeedsABuildThatCallsTheBlock)
{
    ProjectMag manager;
    PLC_Project *plcProject =
        manager.addPlc(QStringLiteral("PLC1"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    ASSERT_NE(plcProject, nullptr);
    auto *mainEditor = dynamic_cast<ldeditsForm *>(plcProject->mainFrame()->editor());
    ASSERT_NE(mainEditor, nullptr);
    ProgramEditorFrame *motor =
        plcProject->getFBs()->newBlock(QStringLiteral("Motor"), plcProject->getFBs()->pathPrefix(), 0, QString());
    ASSERT_NE(motor, nullptr);
    LDEditbaseForm *network = mainEditor->networkList().first();
    network->insertCell(contact(0, 0, "X0"));
    auto *cell = new CallBoxCell(0, 1, 0, 4, 1);
    cell->userFunInfo->funpath = motor->fullPath(true);
    cell->userFunInfo->instname = QStringLiteral("motor1");
    ASSERT_TRUE(network->insertCell(cell));
    // Stands in for a right click: the monitor action works on the element the context menu was
    // opened on.
    network->ldScene()->contextElement = cell;
    const QString frameName = QStringLiteral("Motor(FBMonitor)");
    {
        ModalAnswerer answerer;
        network->ldScene()->onUserFBAddMonitor();
        EXPECT_EQ(answerer.texts, QStringList({"Adding FC/FB monitoring failed|The FC/FB is not defined, not "
                                               "called, or not compiled. Please perform a compilation"}));
    }
    EXPECT_EQ(plcProject->findSimpleFrame(frameName), nullptr);

    // The build numbers the box's call site in one of its call paths.
    auto path = std::make_shared<FunctionBlockCallPath>();
    path->blockPath = motor->fullPath(true);
    path->callChain = QStringList{QStringLiteral("Main")};
    path->indexPath = {0, 1};
    path->instanceName = QStringLiteral("motor1");
    // The path lists the box's own call record, the same shared object and not an equal copy. That
    // links this box to the call path.
    path->callSites.push_back(cell->userFunInfo);
    plcProject->fbInstances.push_back(path);
    ModalAnswerer answerer;
    network->ldScene()->onUserFBAddMonitor();
    EXPECT_TRUE(answerer.texts.isEmpty());
    auto *monitor = qobject_cast<FBVarMonitorForm *>(plcProject->findSimpleFrame(frameName));
    ASSERT_NE(monitor, nullptr);
    // The text joins the call chain and the instance name with " > ": the chain {"Main"} and
    // "motor1" give "Main > motor1". The index path {0, 1} does not appear in it.
    EXPECT_EQ(monitor->callPathText(), QStringLiteral("Main > motor1"));
    EXPECT_TRUE(monitor->isMonitoring());
}

TEST_F(UserCallBoxEditing, AMonitoredDoubleClickForcesThePinUnderThePointer)
{
    CallBoxCell *cell = placeMixer();
    cell->allPortItems().at(0)->Refvar = QStringLiteral("D5");
    cell->allPortItems().at(2)->Refvar = QStringLiteral("M3");
    // The operands were written straight into the pins, past the editor, so they have to be bound
    // to the PLC before monitoring can use them.
    cell->bindOperands(sc()->plc());
    sc()->setMonitoring(true);
    paintNetwork();
    // Returns the operand shown by the force dialog opened at a point, or an empty string when no
    // such dialog appears. The answerer must exist before `openForcePopup`, because the dialog is
    // modal; its callback reads the text and closes the dialog so that the call can return.
    auto forcedAt = [&](const QPointF &at) {
        QString operand;
        ModalAnswerer answerer([&operand](QWidget *dialog) {
            if (auto *popup = dynamic_cast<BaseVarModifyDialog *>(dialog))
                operand = popup->operandText();
            dialog->close();
        });
        sc()->openForcePopup(at, QPoint(10, 10));
        return operand;
    };
    EXPECT_EQ(forcedAt(operandAt(cell, 0)), QStringLiteral("D5"));
    EXPECT_EQ(forcedAt(operandAt(cell, 2)), QStringLiteral("M3"));
    EXPECT_EQ(forcedAt(operandAt(cell, 1)), QString()) << "an unbound pin";
    sc()->setMonitoring(false);
}

namespace {

// A main window stand-in that records which frame it was asked to show.
class ShowingHost : public QWidget, public FrameHost
{
public:
    void activateFrame(Framebase *f, const QString &) override { shown << f; }
    void closeFrame(Framebase *) override {}
    void removeFrameToolBar(QToolBar *) override {}
    QList<Framebase *> shown;
};

} // namespace

TEST_F(UserCallBoxEditing, F11AndGoToDefinitionOpenTheCalledBlock)
{
    CallBoxCell *cell = placeMixer();
    auto *mixer = dynamic_cast<ProgramEditorFrame *>(project->findProgramBlock(cell->userFunInfo->funpath));
    ASSERT_NE(mixer, nullptr);
    ShowingHost host;
    frame->setParent(&host);
    host.resize(900, 500);
    host.show();
    host.activateWindow();
    // Key events go to the active window, so the test waits for it before sending F11.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    QGraphicsView *view = net(1)->view();

    // F11 acts on a lone selected call box only; on a contact it opens nothing.
    auto clickOn = [&](Element *e) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->mapFromScene(sc()->drawingOf(e)->sceneBoundingRect().center()));
        // An ASSERT inside a lambda leaves just the lambda. The failure is recorded, but the test
        // continues with the next step.
        ASSERT_EQ(sc()->selectedElements(), QList<Element *>({e}));
    };
    clickOn(sc()->elementAt(0, 0));
    QTest::keyClick(view, Qt::Key_F11);
    EXPECT_TRUE(host.shown.isEmpty());
    clickOn(cell);
    QTest::keyClick(view, Qt::Key_F11);
    EXPECT_EQ(host.shown, QList<Framebase *>({mixer}));

    // The menu entry goes to the box the menu was opened on.
    QMenu menu;
    // The menu is filled for a scene position, and its entry acts on the box found there.
    sc()->fillContextMenu(&menu, drawn(cell)->sceneBoundingRect().center());
    QAction *go = nullptr;
    for (QAction *a : menu.actions()) {
        if (a->text() == QLatin1String("Go to Definition"))
            go = a;
    }
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->shortcut(), QKeySequence(QStringLiteral("F11")));
    go->trigger();
    EXPECT_EQ(host.shown, QList<Framebase *>({mixer, mixer}));
    host.hide();
    // The host is a local widget and would delete its children when it goes out of scope. Taking
    // the frame out first leaves it to the fixture.
    frame->setParent(nullptr);
}
