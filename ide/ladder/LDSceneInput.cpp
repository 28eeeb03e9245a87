/*
 * Turns mouse, keyboard and menu input on a ladder network into cursor moves, selections and
 * edits. Presses move the cursor first, so the menu and the insert commands act on the place that
 * was clicked. Typed text goes from handleKey to typeInstruction, which opens an instruction line;
 * placeTypedEntry puts each accepted entry into the rung and decides whether another line follows.
 * While a network is monitored, a double click looks for an operand to force instead of editing.
 * Call boxes are never altered in place: a new box is built from the old one and swapped in with
 * replaceElement.
 */
#include "LDScene.h"

#include "CC_Element.h"
#include "CallBoxRules.h"
#include "Call_Element.h"
#include <ladder/cells/Element.h>
#include "FB_Element.h"
#include "LDEditbaseForm.h"
#include <ladder/doc/LDSceneOwner.h>
#include "LadderDialogs.h"
#include "LadderParams.h"
#include "SimpleCells.h"
#include "UserFunc_Element.h"
#include "ldeditsForm.h"
#include "CmdLineEdit.h"
#include "DialogCmdInput.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <frames/FrameHost.h>
#include <frames/ProgramEditorFrame.h>
#include <online/debug/BaseVarModifyDialog.h>
#include <plcmodel/TypeCompatibility.h>
#include <project/FBVarMonitorForm.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QPointer>
#include <QRubberBand>

#include <cmath>

#include <algorithm>

namespace {

QString trText(const char *text)
{
    return QCoreApplication::translate("LDScene", text);
}

bool isCallBox(const Element *e)
{
    return e->type == CALLFB_TYPE || e->type == USERFB_TYPE;
}

bool isLibraryBox(const Element *e)
{
    // A cell that is no CallBoxCell at all gives false, so callers need not test its type first.
    const auto *box = dynamic_cast<const CallBoxCell *>(e);
    return box && box->isLibraryCall();
}

void handKey(const QKeyEvent *key, QWidget *target)
{
    // Sends a copy built on the stack, because the original event is still on its way to another
    // widget. That is sound because sendEvent returns only after the target has handled it.
    QKeyEvent handed(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), ushort(key->count()));
    QCoreApplication::sendEvent(target, &handed);
}

// While a typed letter's instruction line is open inside the editor's window,
// the keys for the rest of that window, or for a window that has gone (a
// refusal's box as it closes), go into the line in the order they come, and
// the rest of the editor's window takes no clicks.
class TypingKeys : public QObject
{
public:
    TypingKeys(DialogCmdInput *dialog, QWidget *editorWindow)
        : QObject(dialog)
        , m_dialog(dialog)
        , m_editorWindow(editorWindow)
    {
        // The filter sits on the application, so it sees events for every widget, not just those
        // of one window. It comes off as soon as the dialog finishes, since the dialog, which owns
        // this object, is deleted only later.
        qApp->installEventFilter(this);
        connect(dialog, &QDialog::finished, this, [this] { qApp->removeEventFilter(this); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        // Has to come before the window test, because the line lies inside the editor's window. It
        // also lets through the copies that handKey sends to the line edit; without it they would
        // be caught and sent again without end.
        if (widget == m_dialog || m_dialog->isAncestorOf(widget))
            return false;
        QWidget *window = widget->window();
        // Other visible windows keep their events, so a message box that is open can still be
        // answered. A hidden window does not, and keys that still arrive for it go to the line.
        if (window != m_editorWindow && window->isVisible())
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            handKey(static_cast<QKeyEvent *>(event), m_dialog->lineEdit());
            return true;
        }
        case QEvent::ShortcutOverride:
            // The key is the line's, not a shortcut of the editor's window.
            event->accept();
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            // Clicks and wheel turns are swallowed only for the editor's window; for a window that
            // is hidden they take their normal course.
            return window == m_editorWindow;
        default:
            return false;
        }
    }

private:
    DialogCmdInput *m_dialog;
    QWidget *m_editorWindow;
};

} // namespace

// ---- Mouse

QPoint LDScene::toViewPoint(const QPointF &scenePos) const
{
    // Uses the first view. Without a view the scene position itself is rounded to whole numbers.
    return views().isEmpty() ? scenePos.toPoint() : views().first()->mapFromScene(scenePos);
}

void LDScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    const Qt::MouseButton button = event->button();
    // The cursor moves before anything else happens, for the right button too, so menu commands
    // that work at the cursor hit the clicked cell. The editor gets the press when there is one,
    // as it has to know which network was clicked.
    if (button == Qt::LeftButton || button == Qt::RightButton) {
        if (ldeditsForm *editor = programEditor())
            editor->onScenePress(networkForm(), event->scenePos());
        else
            moveCursor(cellRowAt(event->scenePos()), cellColumnAt(event->scenePos()));
    }
    // Ctrl with the left button starts a selection rectangle. The band is created once, as a child
    // of the first view, and used again for later drags; its origin is kept in view coordinates.
    if (button == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier) && !views().isEmpty()) {
        rubberBandOrigin = toViewPoint(event->scenePos());
        if (!rubberBand)
            rubberBand = new QRubberBand(QRubberBand::Rectangle, views().first());
        rubberBand->setGeometry(QRect(rubberBandOrigin, QSize()));
        rubberBand->show();
    }
    if (button != Qt::RightButton) {
        QGraphicsScene::mousePressEvent(event);
        return;
    }
    // A right press does not reach the base class, so the selection is settled here. The cursor's
    // own drawing and the rails count as empty ground. A cell that is already selected leaves the
    // selection alone, so the menu can act on several cells; any other cell becomes the only one
    // selected.
    Element *clicked = cellOf(itemAt(event->scenePos(), QTransform()));
    if (clicked == cursorCell || railCells.contains(clicked))
        clicked = nullptr;
    ElementItem *cell = drawingOf(clicked);
    if (!cell) {
        clearSelection();
    } else if (!cell->isSelected()) {
        clearSelection();
        cell->setSelected(true);
    }
    // A call box may show a menu for the pin under the mouse; the network's menu opens only when
    // it does not.
    auto *box = dynamic_cast<UserFunc_Element *>(cell);
    if (!box || !box->pinContextMenu(event))
        showContextMenu(event->screenPos());
    event->accept();
}

void LDScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (rubberBand && rubberBand->isVisible()) {
        // Letting go of Ctrl or of the button during the drag hides the band, and with that
        // cancels it: the release handler looks only at a visible band. The rectangle is
        // normalized, so dragging up or to the left works as well.
        if ((event->buttons() & Qt::LeftButton) && (event->modifiers() & Qt::ControlModifier))
            rubberBand->setGeometry(QRect(rubberBandOrigin, toViewPoint(event->scenePos())).normalized());
        else
            rubberBand->hide();
    }
    QGraphicsScene::mouseMoveEvent(event);
}

void LDScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (rubberBand && rubberBand->isVisible() && event->button() == Qt::LeftButton) {
        if ((event->modifiers() & Qt::ControlModifier) && !views().isEmpty()) {
            const QRectF area = views().first()->mapToScene(rubberBand->geometry()).boundingRect().normalized();
            // Anything of 10 scene units or less in either direction counts as a click and leaves
            // the selection alone. A larger area replaces the selection with the items it touches.
            if (area.width() > 10 && area.height() > 10) {
                QPainterPath path;
                path.addRect(area);
                setSelectionArea(path, QTransform());
            }
        }
        rubberBand->hide();
    }
    QGraphicsScene::mouseReleaseEvent(event);
}

void LDScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    ldeditsForm *editor = programEditor();
    // Forcing comes first while monitoring, except in a preview. When no operand lies under the
    // mouse, the event goes on to the base class below and nothing is edited.
    if (monitoring && !(editor && editor->isPreview()) && openForcePopup(event->scenePos(), event->screenPos()))
        return;
    if (monitoring || (editor && editor->isPreview())) {
        QGraphicsScene::mouseDoubleClickEvent(event);
        return;
    }
    if (locked)
        return;
    // The base class runs first, so that the loop works with the selection as this click leaves
    // it.
    QGraphicsScene::mouseDoubleClickEvent(event);
    for (Element *e : selectedElements()) {
        if (!drawingOf(e)->sceneBoundingRect().contains(event->scenePos()))
            continue;
        // A pin of a call box gets the double click before the box as a whole. The loop ends at
        // the first element that takes it, because an edit may have changed the cells the rest of
        // the list refers to.
        if (auto *box = dynamic_cast<UserFunc_Element *>(drawingOf(e))) {
            if (box->pinDoubleClick(event))
                return;
        }
        if (editElement(e)) {
            update();
            return;
        }
    }
}

namespace {

// The bound variable and operand of a monitored cell under a scene position;
// false when the position holds no operand that can be forced.
bool forceTargetAt(Element *e, const ElementItem *drawing, const QPointF &scenePos, PLC_VAR_PTR *var,
                   QString *operand)
{
    // The tests below are made in the drawing's own coordinates. The two results may already be
    // written when the answer is false, as with a constant on a pin, so a caller may use them only
    // after true.
    const QPointF at = drawing->mapFromScene(scenePos);
    if (const auto *box = dynamic_cast<const UserFunc_Element *>(drawing)) {
        for (const PortPtr &pin : box->cell()->allPortItems()) {
            const int attribute = pin->varattribute;
            // Pins with any other attribute are skipped and cannot be forced from here.
            if (attribute != 0 && attribute != 1 && attribute != 2 && attribute != 7)
                continue;
            const QRectF area = box->operandRectOf(pin);
            if (area.isNull())
                return false;
            // The bindings are keyed by the address of the pin object, so the lookup has to use
            // the cell's own pins; a copy of a pin would not be found.
            const auto bound = box->cell()->pinBindings.find(pin.get());
            if (bound == box->cell()->pinBindings.end() || !area.contains(at))
                continue;
            *var = bound->second;
            *operand = pin->Refvar;
            return *var && !isConstantOperand(*var, *operand);
        }
        return false;
    }
    const QStringList texts = e->operands();
    // The bound variables can be fewer than the operand texts, so only the indices both lists have
    // are used.
    const int count = std::min(int(texts.size()), int(e->boundVars.size()));
    const bool compareBox = dynamic_cast<CompareCell *>(e) != nullptr;
    const bool instructionBox = dynamic_cast<InstructionCell *>(e) != nullptr;
    if (!compareBox && !instructionBox) {
        // Contacts, coils and the other one-operand cells force their first operand anywhere in the cell.
        if (count < 1 || !e->boundVars.front() || !drawing->rect().contains(at))
            return false;
        *var = e->boundVars.front();
        *operand = texts.first();
        return !isConstantOperand(*var, *operand);
    }
    // A box's operands stand in columns one cell wide after its head.
    const LadderParams &p = LadderParams::current();
    const QRectF cell = drawing->rect();
    for (int i = 0; i < count; ++i) {
        const PLC_VAR_PTR &bound = e->boundVars.at(size_t(i));
        if (!bound || isConstantOperand(bound, texts.at(i)))
            continue;
        // Operand i starts i + 1 cells to the right, moved on by half of fbRectHeight. With a cell
        // width of 100, a fbRectHeight of 20 and the box at x = 0, the first operand covers 110 to
        // 210 and the second 210 to 310.
        const qreal left = cell.x() + p.cellWidth * (i + 1) + p.fbRectHeight / 2.0;
        if (QRectF(left, cell.y(), p.cellWidth, cell.height()).contains(at)) {
            *var = bound;
            *operand = texts.at(i);
            return true;
        }
    }
    return false;
}

} // namespace

bool LDScene::openForcePopup(const QPointF &scenePos, const QPoint &screenPos)
{
    // Drawings can overlap, so a cell under the mouse that has nothing to force does not end the
    // search. Once a popup has been shown the answer is true, whatever the user did in it, and the
    // double click counts as handled.
    for (Element *cell : elementList) {
        const ElementItem *e = drawingOf(cell);
        if (!e->sceneBoundingRect().contains(scenePos))
            continue;
        PLC_VAR_PTR var;
        QString operand;
        if (!forceTargetAt(cell, e, scenePos, &var, &operand))
            continue;
        // A cell just scrolled into view joins the monitored set at the next
        // collection; its write must not wait for that.
        ldeditsForm *editor = programEditor();
        if (PLC_Project *plc = editor ? editor->plcProject() : nullptr)
            plc->rebuildMonitorRequest();
        // The popup opens at the cell, in the editor's window: a double click the scene
        // gets from its view carries its screen position, one made by code need not.
        QGraphicsView *view = views().isEmpty() ? nullptr : views().first();
        const QPoint at = view ? view->viewport()->mapToGlobal(view->mapFromScene(scenePos)) : screenPos;
        // The popup lives on the stack, which works because exec returns only after it has closed.
        RegForcewidget popup(var, operand, view ? view->window() : nullptr);
        popup.move(at);
        popup.exec();
        return true;
    }
    return false;
}

void LDScene::pressAt(const QPoint &globalPos)
{
    // Builds a plain left press from a screen position and runs it through mousePressEvent, so it
    // moves the cursor and selects just as a real click does. No modifier is set, so it cannot
    // start a selection rectangle. No release follows from here.
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    const QPointF scenePos = views().isEmpty()
                                 ? QPointF(globalPos)
                                 : views().first()->mapToScene(views().first()->viewport()->mapFromGlobal(globalPos));
    press.setScenePos(scenePos);
    press.setScreenPos(globalPos);
    press.setButton(Qt::LeftButton);
    press.setButtons(Qt::LeftButton);
    press.setModifiers(Qt::NoModifier);
    mousePressEvent(&press);
}

int LDScene::cellColumnAt(const QPointF &scenePos)
{
    const LadderParams &p = LadderParams::current();
    // Rounds down and not towards zero. With a border of 20 and cells 100 wide, x = 119 gives
    // column 0, x = 120 gives 1, and x = 10, left of the grid, gives -1, where a bare int cast
    // would give 0. The result is not limited to the grid, so callers must expect values outside
    // it.
    return int(std::floor((scenePos.x() - p.border) / p.cellWidth));
}

int LDScene::cellRowAt(const QPointF &scenePos)
{
    const LadderParams &p = LadderParams::current();
    return int(std::floor((scenePos.y() - p.border) / p.cellHeight));
}

// ---- Keys

bool LDScene::handleKey(QKeyEvent *event)
{
    // True means the key was used up. Qt reports the main Return key as Key_Return, so only the
    // keypad's Enter is turned away here, and Return goes on to typeInstruction.
    if (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape)
        return false;
    if (event->type() == QEvent::KeyPress && event->key() == Qt::Key_A
        && (QApplication::keyboardModifiers() & Qt::ControlModifier)) {
        onSelectAll();
        return true;
    }
    if (event->type() == QEvent::KeyPress && (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)) {
        // No read-only test is needed before this call, as ondelitem makes its own.
        ondelitem();
        return true;
    }
    if (event->key() == Qt::Key_F11) {
        // F11 acts only on a single selected call box. In any other case it falls through to the
        // text tests below.
        const QList<Element *> selected = selectedElements();
        if (selected.size() == 1 && isCallBox(selected.first())) {
            openCallTarget(selected.first());
            return true;
        }
    }
    // Shift only changes the letter's case: a shifted letter is typed text too.
    if ((event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) != Qt::NoModifier || isReadOnly())
        return false;
    return typeInstruction(event);
}

bool LDScene::typeInstruction(QKeyEvent *event)
{
    // Keys without text, such as arrows, and bare digits do not open the line. A letter becomes
    // the start of the instruction; any other character opens the line empty.
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    if (digits.match(text).hasMatch())
        return false;
    static const QRegularExpression letter(QStringLiteral("^[a-zA-Z].*"));
    QString preset = letter.match(text).hasMatch() ? text : QString();
    // Counts the entries placed since this key. The count gives the answer of the modal loop and
    // limits the chain of dialogs that typingDialogFinished opens.
    m_typedEntries = 0;
    // The path without waiting is taken only for a letter and only when no instruction runner is
    // set. With a runner, or with an empty preset, the modal loop below does the work. This path
    // answers true at once, before anything has been placed.
    if (!preset.isEmpty() && !LadderDialogs::hasInstructionRunner()) {
        // A typed letter opens the dialog without waiting for it: the next
        // keys, typed while it comes up, still reach the network and are
        // handed on to it.
        openTypingDialog(preset);
        return true;
    }
    ldeditsForm *editor = programEditor();
    // The editor's event filter is off while the modal loop runs. Each way out of the loop has to
    // reach the matching installEventFilter below, so the loop ends with break and not with a
    // return.
    if (editor)
        removeEventFilter(editor);
    // One pass for each instruction, until the user cancels or placeTypedEntry asks for no more.
    // The guard is only an upper limit: 12 columns allow 52 passes.
    for (int guard = 0; guard < LadderParams::current().maxColumns * 4 + 4; ++guard) {
        InstructionEntry entry;
        if (!LadderDialogs::runInstruction(this, preset, nullptr, &entry, true) || !placeTypedEntry(entry))
            break;
        // The typed letter belongs to the first line only; the following ones open empty.
        preset.clear();
    }
    if (editor)
        installEventFilter(editor);
    return m_typedEntries > 0;
}

DialogCmdInput *LDScene::typingDialog() const
{
    // openTypingDialog stores a DialogCmdInput here, and the cast depends on that.
    return static_cast<DialogCmdInput *>(m_typingDialog.data());
}

void LDScene::openTypingDialog(const QString &preset)
{
    DialogCmdInput *dialog = LadderDialogs::makeInstructionDialog(this, preset, nullptr, true);
    m_typingDialog = dialog;
    // Nothing waits for this dialog; the work goes on in typingDialogFinished. The dialog is also
    // tied to the scene's end, so a line that is still open does not outlive the network it would
    // write to.
    connect(dialog, &QDialog::finished, this, &LDScene::typingDialogFinished);
    connect(this, &QObject::destroyed, dialog, &QObject::deleteLater);
    QWidget *window = typingWindow();
    // Without a view there is no window to open the line in, so it appears as an ordinary dialog
    // and no keys are redirected to it.
    if (!window) {
        dialog->show();
        return;
    }
    // The line opens inside the editor's window, so the window manager never
    // moves the focus while a rung is typed: every key the window system sends
    // reaches the window that holds the line, in the order typed.
    connect(dialog, &DialogCmdInput::aboutToClose, this, [this] {
        // Before the line hides, so that no other widget of the window takes the keys typed on.
        if (!views().isEmpty())
            views().first()->setFocus();
    });
    // Owned by the dialog, which deletes it along with itself, so the pointer is not kept.
    new TypingKeys(dialog, window);
    QGraphicsView *view = views().first();
    // Puts the line just under the cursor's cell. The point goes from the scene to the viewport
    // and from there to the window, because the line is placed in the window's coordinates.
    const QPointF below = cursorCell ? cursorCell->sceneBoundingRect().bottomLeft() : QPointF();
    dialog->showInside(window, view->viewport()->mapTo(window, view->mapFromScene(below)));
}

QWidget *LDScene::typingWindow() const
{
    const QList<QGraphicsView *> shown = views();
    return shown.isEmpty() ? nullptr : shown.first()->window();
}

void LDScene::typingDialogFinished(int result)
{
    DialogCmdInput *dialog = typingDialog();
    // Cleared before anything else, because openTypingDialog below stores the next dialog in the
    // same member.
    m_typingDialog = nullptr;
    if (!dialog)
        return;
    // This runs inside the dialog's own finished signal, so the dialog must not be deleted on the
    // spot. deleteLater waits for the event loop, which is why the entry can still be read from it
    // below.
    dialog->deleteLater();
    InstructionEntry entry;
    if (result == QDialog::Accepted) {
        LadderDialogs::readInstructionEntry(*dialog, &entry);
        // The same limit as the guard in typeInstruction, kept here with a counter because each
        // line is a new dialog and not a pass of a loop. On success the next line opens at the
        // cell placeTypedEntry moved the cursor to.
        if (placeTypedEntry(entry) && m_typedEntries < LadderParams::current().maxColumns * 4 + 4) {
            openTypingDialog(QString());
            return;
        }
    }
    // The typing ends: the keys go to the editor's view again.
    if (!views().isEmpty())
        views().first()->setFocus();
}

bool LDScene::placeTypedEntry(const InstructionEntry &entry)
{
    // The answer is whether another line should open, not whether the entry was placed: an entry
    // that went in but was not confirmed with Enter is counted and still gives false.
    const EntryResult placed = enterInstruction(entry.instruction, entry.operands, entry.comment);
    if (!placed.ok)
        return false;
    ++m_typedEntries;
    if (!entry.acceptedByEnter)
        return false;
    const int f = placed.nextColumn;
    const int g = placed.row;
    // The rung is full when the next column lies at or past the limit.
    if (f >= columnLimit())
        return false;
    for (const Element *e : elementList) {
        // Boxes can be several rows high, so an element belongs to the row when any of its rows
        // matches. A height of 0 counts as 1, and so does a width of 0 below.
        const bool inRow = g >= e->row && g < e->row + std::max(1, int(e->heightCells));
        if (!inRow)
            continue;
        // An output at or left of the next column has closed the rung, so typing stops there.
        if (isOutputElement(e) && e->col <= f)
            return false;
        // The next column must be free. An element at column 4 that is 3 wide covers 4 to 6, so
        // typing stops for column 6 and goes on at 7. Links do not take up a cell.
        if (e->type != VLINE_TYPE && e->col <= f && f < e->col + std::max(1, int(e->widthCells)))
            return false;
    }
    // The cursor has to move now, because the next entry is placed at the cursor.
    if (ownerForm)
        ownerForm->setCurrentCell(g, f, true);
    else
        moveCursor(g, f);
    return true;
}

// ---- Context menu

void LDScene::fillContextMenu(QMenu *menu, const QPointF &scenePos)
{
    // Reset each time the menu is filled, so that the call box commands do not act on the box of
    // an earlier menu. It is set only to a call box that is both selected and under the mouse; the
    // right press has made that selection by then.
    contextElement = nullptr;
    const QList<Element *> selected = selectedElements();
    const bool editable = !isReadOnly();
    LDEditbaseForm *form = networkForm();
    const bool reviewCopy = ownerForm && ownerForm->isReviewCopy();
    for (Element *e : selected) {
        if (isCallBox(e) && drawingOf(e)->sceneBoundingRect().contains(scenePos)) {
            contextElement = e;
            break;
        }
    }
    // Accepts only slots without arguments that return nothing. oncopyItems returns a list, which
    // is why Copy is connected by hand further down.
    auto add = [&](const QString &text, const QKeySequence &keys, void (LDScene::*slot)()) {
        QAction *action = menu->addAction(text);
        if (!keys.isEmpty())
            action->setShortcut(keys);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    if (contextElement) {
        // A library box has no program block that could be opened, so the jump to its definition
        // is left out.
        const bool library = isLibraryBox(contextElement);
        if (!reviewCopy && editable && !library)
            add(trText("Go to Definition"), QKeySequence(QStringLiteral("F11")), &LDScene::ongotoDefine);
        if (!reviewCopy && editable)
            add(trText("Update from Definition"), {}, &LDScene::onupdataDefine);
        if (!reviewCopy && !library && !unbuilt)
            add(trText("Add to monitor table"), {}, &LDScene::onUserFBAddMonitor);
        menu->addSeparator();
    }
    if (editable) {
        // These commands work at the cursor, so they are offered only while at most one element is
        // selected.
        if (selected.size() < 2) {
            add(trText("Insert LD at front"), QKeySequence(QStringLiteral("Ctrl+L")), &LDScene::insertFrontItems);
            add(trText("Insert LD at back"), {}, &LDScene::oninsertBackItems);
            add(trText("Insert function"), QKeySequence(QStringLiteral("Ctrl+F")), &LDScene::onInsertFunItems);
            add(trText("insert column at front"), {}, &LDScene::onInsertFrontCol);
            add(trText("insert column at back"), {}, &LDScene::onInsertBackCol);
        }
        if (selected.size() == 1)
            add(trText("Edit item"), QKeySequence(QStringLiteral("Ctrl+E")), &LDScene::onedititem);
        if (!selected.isEmpty())
            add(trText("Delete item"), QKeySequence::Delete, &LDScene::ondelitem);
        add(trText("Delete vertical line"), {}, &LDScene::onDelVectLine);
        menu->addSeparator();
        add(trText("Insert on current row"), QKeySequence(QStringLiteral("Ctrl+i")), &LDScene::onInsertRow);
        add(trText("Append on current row "), {}, &LDScene::onAppendRow);
        add(trText("Append on last row "), {}, &LDScene::onAppendLastRow);
        // The last remaining row cannot be deleted from the menu, so rowCount does not reach 0
        // this way.
        if (rowCount > 1)
            add(trText("Delete row"), {}, &LDScene::ondelrow);
        menu->addSeparator();
    }
    if (editable && !selected.isEmpty()) {
        if (!menu->actions().isEmpty())
            menu->addSeparator();
        add(trText("Cut"), QKeySequence::Cut, &LDScene::oncutItems);
    }
    // Copying changes nothing in the network, so it is offered for read-only networks too.
    if (!selected.isEmpty()) {
        QAction *copy = menu->addAction(trText("Copy"));
        copy->setShortcut(QKeySequence::Copy);
        connect(copy, &QAction::triggered, this, [this] { oncopyItems(); });
    }
    if (editable) {
        add(trText("Paste"), QKeySequence::Paste, &LDScene::onpasteItems);
        menu->addSeparator();
        add(trText("Undo"), QKeySequence::Undo, &LDScene::onundo);
        add(trText("Redo"), QKeySequence::Redo, &LDScene::onredo);
    }
    // New networks need a form to be placed next to, and a review copy does not take them.
    if (editable && form && !reviewCopy) {
        if (!menu->actions().isEmpty())
            menu->addSeparator();
        add(trText("Insert network"), insertNetworkKeys(), &LDScene::insertnetwork);
        add(trText("Append network"), appendNetworkKeys(), &LDScene::appendnetwork);
    }
    if (editable)
        add(trText("Delete network"), deleteNetworkKeys(), &LDScene::delnetwork);
    add(trText("Go to network"), QKeySequence(QStringLiteral("Ctrl+G")), &LDScene::ongotoNetwork);
    if (!menu->actions().isEmpty())
        menu->addSeparator();
    add(trText("Select All"), QKeySequence::SelectAll, &LDScene::onSelectAll);
    add(trText("Copy All"), {}, &LDScene::onCopyAll);
    if (editable)
        add(trText("Clear"), QKeySequence(QStringLiteral("Ctrl+D")), &LDScene::onClear);
}

void LDScene::showContextMenu(const QPoint &globalPos)
{
    QPointF scenePos = globalPos;
    if (!views().isEmpty()) {
        QGraphicsView *view = views().first();
        // Goes back from the screen to the scene, so fillContextMenu can tell which call box lies
        // under the mouse. Without a view the global position is used as it is.
        scenePos = view->mapToScene(view->viewport()->mapFromGlobal(globalPos));
    }
    // The menu lives on the stack: exec blocks until it closes, and the chosen command starts
    // while it still exists.
    QMenu menu;
    menu.setObjectName(QStringLiteral("blackmenu"));
    fillContextMenu(&menu, scenePos);
    menu.exec(globalPos);
}

// ---- Call boxes and navigation

void LDScene::openCallTarget(Element *cell)
{
    ldeditsForm *editor = programEditor();
    ProjectMag *project = editor ? editor->projectMag() : nullptr;
    if (!cell || !project)
        return;
    QString path;
    // Both kinds of call lead to a path. A library call and any other cell stop here without a
    // message.
    if (auto *box = dynamic_cast<CallBoxCell *>(cell)) {
        if (box->isLibraryCall())
            return;
        path = box->userFunInfo->funpath;
    } else if (auto *call = dynamic_cast<SubroutineCallCell *>(cell)) {
        path = call->calleePath;
    } else {
        return;
    }
    // The cast gives null both when no block has that path and when the block is not shown in an
    // editor frame, and in either case nothing happens.
    auto *frame = dynamic_cast<ProgramEditorFrame *>(project->findProgramBlock(path));
    if (!frame)
        return;
    if (FrameHost *host = FrameHost::of(editor->window()))
        host->activateFrame(frame, QString());
}

void LDScene::ongotoDefine()
{
    if (contextElement)
        openCallTarget(contextElement);
}

bool LDScene::refreshCallBox(Element *element, ProjectMag *project)
{
    auto *old = dynamic_cast<CallBoxCell *>(element);
    // A status of 0 means there is nothing to bring up to date, so the box is left alone and no
    // edit is made. True is returned only when a new box has taken the old one's place.
    if (!old || !project || old->isLibraryCall() || old->callSiteStatus(project) == 0)
        return false;
    userfunbase *block = project->findProgramBlock(old->userFunInfo->funpath);
    if (!block)
        return false;
    const std::vector<PLC_VAR_PTR> vars = block->variables();
    // Sized from the block's present variables and not from the old box, since pins may have been
    // added or dropped. It keeps the old row and column.
    auto *box = new CallBoxCell(old->callKind, old->col, old->row, callBoxColumns(vars, old->functionName()),
                                     callBoxRows(vars));
    // A copy of the call's data and not a shared pointer, so that later changes to the new box do
    // not reach the old one.
    box->userFunInfo = std::make_shared<userFunInfo>(*old->userFunInfo);
    // The pins must exist before the stored operands can be handed back to them, so this order
    // matters. The swap comes last, when the box is complete.
    box->rebuildPorts(vars);
    // Every pin whose name the block still has keeps its operand.
    box->restoreStoredPins(old->allPortItems());
    replaceElement(box, old);
    return true;
}

void LDScene::onupdataDefine()
{
    ldeditsForm *editor = programEditor();
    ProjectMag *project = editor ? editor->projectMag() : nullptr;
    if (!project || !editor->plcProject())
        return;
    // Works on the whole selection, not just the box under the mouse. Library boxes and call boxes
    // of the other type are passed over.
    for (Element *e : selectedElements()) {
        if (e->type == USERFB_TYPE && !isLibraryBox(e))
            refreshCallBox(e, project);
    }
    // A box changed to its definition may drop the instance a monitor watches.
    editor->plcProject()->refreshFbMonitorFrames();
}

void LDScene::onUserFBAddMonitor()
{
    auto *box = dynamic_cast<CallBoxCell *>(contextElement);
    ldeditsForm *editor = programEditor();
    PLC_Project *plc = editor ? editor->plcProject() : nullptr;
    if (!box || !plc)
        return;
    // Only a call site that the last build numbered has an instance to monitor.
    if (!plc->hasCallPath(box->userFunInfo)) {
        ModernMessageBox::critical(nullptr, trText("Adding FC/FB monitoring failed"),
                                   trText("The FC/FB is not defined, not called, or not compiled. Please perform a "
                                          "compilation"),
                                   QMessageBox::Ok);
        return;
    }
    // The frame is named after the function and not the instance: for a function called Motor with
    // callKind 0 it is "Motor(FBMonitor)". Which call is shown is decided by openCallPath below.
    const QString name = (box->callKind == 0 ? QStringLiteral("%1(FBMonitor)") : QStringLiteral("%1(FCMonitor)"))
                             .arg(box->functionName());
    if (FBVarMonitorForm *frame = plc->fbMonitorFrame(name))
        frame->openCallPath(box->userFunInfo);
}

void LDScene::onExtendInputParamClick(QString &currentVarName, bool isAdd, bool isUpDown)
{
    // Works only as a slot of a call box's drawing. In a direct call sender() gives null, and the
    // method returns without doing anything.
    auto *drawing = dynamic_cast<UserFunc_Element *>(sender());
    CallBoxCell *old = drawing ? drawing->cell() : nullptr;
    if (!old)
        return;
    ldeditsForm *editor = programEditor();
    // A box of the project's own can be rebuilt only while its block still exists; a library box
    // needs no such lookup.
    if (!old->isLibraryCall() && !(editor && editor->projectMag()
                                   && editor->projectMag()->findProgramBlock(old->userFunInfo->funpath)))
        return;
    std::vector<PortPtr> pins;
    // The pins are copied one by one, because the renumbering below changes names and must not
    // touch the box that is being replaced.
    for (const PortPtr &p : old->inputPins)
        pins.push_back(std::make_shared<userFuncPortItem>(*p));
    auto found = std::find_if(pins.begin(), pins.end(), [&](const PortPtr &p) { return p->name == currentVarName; });
    if (found == pins.end())
        return;
    QString base = currentVarName;
    // Cuts the number off the pin's name, so "IN2" gives "IN", the common part of the pins to be
    // renumbered.
    while (!base.isEmpty() && base.back().isDigit())
        base.chop(1);
    if (isAdd) {
        auto pin = std::make_shared<userFuncPortItem>(**found);
        // The new pin is a copy of its neighbour, but with the operand of a fresh pin, so the
        // neighbour's operand does not appear twice.
        pin->Refvar = userFuncPortItem().Refvar;
        // With isUpDown set, the pin goes in before the chosen one, otherwise after it. Both
        // insert and erase can invalidate found, so it must not be used after this branch.
        pins.insert(isUpDown ? found : found + 1, pin);
    } else {
        const auto inputs = std::count_if(pins.begin(), pins.end(), [](const PortPtr &p) { return p->varattribute == 0; });
        // At least three inputs must be there before one is removed, so two always remain.
        if (inputs < 3)
            return;
        pins.erase(found);
    }
    static const QRegularExpression numbered(QStringLiteral("^\\d*$"));
    int k = 1;
    for (const PortPtr &p : pins) {
        // Numbers the series again from 1 in its new order. Adding a pin after IN2 to IN1, IN2,
        // IN3 gives IN1 to IN4, with the old IN3 now IN4; removing IN2 turns IN3 into IN2. Input
        // pins whose names do not consist of the base and digits keep their names.
        if (p->varattribute == 0 && p->name.startsWith(base) && numbered.match(p->name.mid(base.size())).hasMatch())
            p->name = base + QString::number(k++);
    }
    // Inputs, then in-out pins, then outputs. The size of the new box is worked out from the full
    // list, so it has to be complete before the box is made.
    std::vector<PortPtr> all = pins;
    for (const PortPtr &p : old->inOutPins)
        all.push_back(std::make_shared<userFuncPortItem>(*p));
    for (const PortPtr &p : old->outputPins)
        all.push_back(std::make_shared<userFuncPortItem>(*p));
    auto *box = new CallBoxCell(old->callKind, old->col, old->row, callBoxColumns(all, old->functionName()),
                                     callBoxRows(all));
    box->userFunInfo = std::make_shared<userFunInfo>(*old->userFunInfo);
    // The constructor knows nothing of these settings, so each has to be carried over by hand; a
    // setting missed here would be lost with every pin added or removed.
    box->selectedOverloadType = old->selectedOverloadType;
    box->hasOverloads = old->hasOverloads;
    box->overloadChoices = old->overloadChoices;
    box->extensibleInputs = old->extensibleInputs;
    box->cmd = old->cmd;
    for (const PortPtr &p : all)
        box->addPin(p);
    replaceElement(box, old);
}

void LDScene::ongotoNetwork()
{
    if (ldeditsForm *editor = programEditor())
        editor->askAndGoToNetwork();
}
