/*
 * Shows one network's grid cells as graphics items and keeps drawings, rails and cursor in step as
 * the cells change. The network's cells report edits through callbacks such as cellAdded() and
 * rowsRemoved(), which show or hide drawings and then tell ownerForm the new height. showCell()
 * and stopShowing() are the pair that put a cell's drawing in the scene and take it out. Cells
 * passed to the constructor outlive the scene, while rails, cursor and the drawings made here
 * belong to it.
 */
#include "LDScene.h"

#include "CellDrawings.h"

#include <ladder/cells/Element.h>
#include <ladder/doc/LDSceneOwner.h>
#include <ladder/doc/LadderProjectLookup.h>
#include <ladder/doc/undo/LadderCommands.h>
#include <ladder/doc/LadderNetwork.h>
#include "LadderParams.h"
#include <ladder/doc/LadderProgram.h>
#include <ladder/cells/Point.h>
#include "SimpleCells.h"
#include "UserFunc_Element.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <st/BuildMessage.h>

#include <QPainter>
#include <QUndoStack>

#include <algorithm>

// With no `cells` given, the scene creates and owns an empty set, so m_cells refers to something
// valid either way. `stack` may be null: edits then run without undo.
LDScene::LDScene(LDSceneOwner *owner, QUndoStack *stack, QObject *parent, NetworkCells *cells)
    : QGraphicsScene(parent)
    , OwnedCellsHost(owner)
    , m_ownCells(cells ? nullptr : std::make_unique<NetworkCells>())
    , m_cells(cells ? *cells : *m_ownCells)
    , undoStack(stack)
{
    m_cells.setHost(this);
    // A network's few dozen cells are found as fast without an index, and a
    // program of thousands of networks then keeps no index timer for each.
    setItemIndexMethod(QGraphicsScene::NoIndex);
    LadderParams::refresh();
    const LadderParams &p = LadderParams::current();
    // One cell high, to match the single rail of row 0 made next.
    setSceneRect(0, 0, p.maxColumns * p.cellWidth + p.border, p.cellHeight);
    auto *rail = new Erect_Element(0);
    railCells << rail;
    showCell(rail);
    cursorCell = new NCRect(0, 0);
    showCell(cursorCell);
    cursorCell->hide();
    connect(this, &QGraphicsScene::selectionChanged, this, &LDScene::sltSelectionChanged);
}

LDScene::~LDScene()
{
    if (dropTarget == this)
        dropTarget = nullptr;
    // The presented object must not keep a pointer to a scene that is going.
    if (m_presented)
        m_presented->setPresenter(nullptr);
    // The cells ask their owner for context while the scene goes.
    ownerForm = nullptr;
    // Rails are taken out of the scene and lose their host before they are deleted.
    for (Element *rail : railCells)
        stopShowing(rail);
    qDeleteAll(railCells);
    railCells.clear();
    // The cells are the network's and stay with it; only their drawings go.
    for (Element *e : elementList)
        stopShowing(e);
    stopShowing(cursorCell);
    delete cursorCell;
    cursorCell = nullptr;
    m_cells.setHost(nullptr);
    // The cells outlive the scene's maps, so their going must no longer reach them.
    for (auto it = m_madeDrawings.cbegin(); it != m_madeDrawings.cend(); ++it)
        disconnect(it.key(), nullptr, this, nullptr);
    // This map also holds drawings that stopShowing() took out of the scene, which clear() would
    // not reach.
    qDeleteAll(m_madeDrawings);
    m_madeDrawings.clear();
    clear();
}

QList<Element *> LDScene::selectedElements() const
{
    QList<Element *> found;
    for (QGraphicsItem *item : selectedItems()) {
        Element *e = cellOf(item);
        if (e && e->type != ERECT_TYPE)
            found << e;
    }
    return found;
}

ElementItem *LDScene::drawingOf(const Element *cell) const
{
    return m_drawings.value(cell);
}

// Null for an item that is no cell drawing, and for a drawing that is not the one registered for
// its cell now, such as one already taken out by stopShowing().
Element *LDScene::cellOf(QGraphicsItem *item) const
{
    auto *drawing = dynamic_cast<ElementItem *>(item);
    return drawing && drawingOf(drawing->cell()) == drawing ? drawing->cell() : nullptr;
}

void LDScene::showCell(Element *cell)
{
    ElementItem *drawing = m_madeDrawings.value(cell);
    if (!drawing) {
        drawing = makeDrawing(cell);
        // A cell can be its own drawing. It is then left out of m_madeDrawings, because the scene
        // deletes everything in that map and would delete the cell with it.
        if (drawing != dynamic_cast<ElementItem *>(cell)) {
            m_madeDrawings.insert(cell, drawing);
            // The cell is already being destroyed here, so its pointer serves only as a key.
            connect(cell, &QObject::destroyed, this, [this, cell] {
                m_drawings.remove(cell);
                delete m_madeDrawings.take(cell);
            });
        }
    } else {
        // A drawing kept from an earlier showing missed the moves and changes made while it was
        // out of m_drawings, so it catches up before it returns.
        drawing->followGrid();
        drawing->cellChanged();
    }
    m_drawings.insert(cell, drawing);
    cell->setHost(this);
    addItem(drawing);
    if (auto *box = dynamic_cast<UserFunc_Element *>(drawing); box && box->cell()->extensibleInputs)
        connect(box, &UserFunc_Element::sigExtendInputParamClick, this, &LDScene::onExtendInputParamClick,
                Qt::UniqueConnection);
}

// Does nothing for a cell that is not shown. A drawing made by the scene stays in m_madeDrawings,
// so an undo that brings the cell back reuses it.
void LDScene::stopShowing(Element *cell)
{
    ElementItem *drawing = m_drawings.take(cell);
    if (!drawing)
        return;
    if (auto *box = dynamic_cast<UserFunc_Element *>(drawing))
        disconnect(box, &UserFunc_Element::sigExtendInputParamClick, this, &LDScene::onExtendInputParamClick);
    removeItem(drawing);
    cell->setHost(nullptr);
}

int LDScene::cursorRow() const
{
    return cursorCell->row;
}

// Out-of-range positions go to the nearest cell: with 3 rows, row 5 and column -1 become row 2 and
// column 0. There must be at least one row. Note that moveTo() takes the column first.
void LDScene::moveCursor(int row, int col)
{
    cursorCell->moveTo(std::clamp(col, 0, columnLimit() - 1), std::clamp(row, 0, rowCount - 1));
}

void LDScene::setLocked(bool on)
{
    if (on == locked)
        return;
    locked = on;
    showLockChanged();
}

// Relies on each cell in elementList having a drawing.
void LDScene::showLockChanged()
{
    // A selection left over from editing would still offer its cut and delete entries.
    for (Element *e : elementList)
        drawingOf(e)->setSelected(false);
    update();
}

void LDScene::showCurrentCell(int row, int col, bool select)
{
    moveCursor(row, col);
    if (select)
        selectAtCursor();
}

void LDScene::setMonitoring(bool on)
{
    monitoring = on;
    for (Element *e : elementList)
        e->monitored = on;
    update();
}

void LDScene::setShowComments(bool on)
{
    showComments = on;
    update();
}

// The stack's index counts the commands applied, so the one to undo is at index - 1 and the one to
// redo at index. With 3 commands and index 2, undo checks command 1 and redo checks command 2. The
// canUndo() test comes first, so index - 1 is never negative.
bool LDScene::canUndo() const
{
    return undoStack && !isReadOnly() && undoStack->canUndo()
           && !commandTouchesReadOnlyCells(undoStack->command(undoStack->index() - 1));
}

bool LDScene::canRedo() const
{
    return undoStack && !isReadOnly() && undoStack->canRedo()
           && !commandTouchesReadOnlyCells(undoStack->command(undoStack->index()));
}

void LDScene::undo()
{
    if (canUndo())
        undoStack->undo();
}

void LDScene::redo()
{
    if (canRedo())
        undoStack->redo();
}

// ---- Showing the network's edits

void LDScene::cellAdded(Element *cell)
{
    showCell(cell);
    if (ownerForm)
        ownerForm->updateHeight(rowCount);
}

void LDScene::cellRemoved(Element *cell)
{
    stopShowing(cell);
    if (ownerForm)
        ownerForm->updateHeight(rowCount);
}

void LDScene::rowsInserted(const QList<int> &rows, const QList<Element *> &restored)
{
    showRails();
    int cursor = cursorCell->row;
    // The cursor stays on the cells it was on, and the order of rows matters: from row 2,
    // inserting {1, 3} gives 3, then 4, whereas {3, 1} would stop at 3.
    for (int r : rows) {
        if (cursor >= r)
            ++cursor;
    }
    for (Element *e : restored)
        showCell(e);
    if (!rows.isEmpty())
        moveCursorRow(cursor);
    if (ownerForm) {
        ownerForm->updateHeight(rowCount);
        ownerForm->setCurrentCell(cursorCell->row, cursorCell->col, true);
    }
    update();
}

void LDScene::rowsRemoved(const QList<int> &rows, const QList<Element *> &taken)
{
    for (Element *e : taken)
        stopShowing(e);
    showRails();
    // Rows removed above the cursor pull it up, and the result is held within the rows left:
    // removing the last of 5 rows with the cursor on it leaves it on row 3.
    const int cursor =
        std::max(0, std::min(cursorCell->row - NetworkCells::rowsAbove(rows, cursorCell->row), rowCount - 1));
    moveCursorRow(cursor);
    if (ownerForm) {
        ownerForm->updateHeight(rowCount);
        ownerForm->setCurrentCell(cursor, cursorCell->col, true);
    }
    update();
}

// Keeps one rail per row by adding or dropping at the end, so a rail's list index is its row.
// rowCount must already hold the new count.
void LDScene::showRails()
{
    while (railCells.size() < rowCount) {
        auto *rail = new Erect_Element(railCells.size());
        railCells << rail;
        showCell(rail);
    }
    while (railCells.size() > rowCount) {
        Element *rail = railCells.takeLast();
        stopShowing(rail);
        delete rail;
    }
}

// Keeps the column and puts back the visibility read before the move, so a hidden cursor stays
// hidden.
void LDScene::moveCursorRow(int row)
{
    const bool visible = cursorCell->isVisible();
    cursorCell->moveTo(cursorCell->col, row);
    cursorCell->setVisible(visible);
}

// A plain move touches only this scene's cursor. A selecting move goes through ownerForm, and does
// nothing without one.
void LDScene::cursorTo(int row, int col, bool select)
{
    if (!select)
        moveCursor(row, col);
    else if (ownerForm)
        ownerForm->setCurrentCell(row, col, true);
}

void LDScene::redraw()
{
    update();
}

// Takes ownership of the command, which may be gone on return. Pushing runs its redo() once, so
// without a stack it is run here by hand and deleted.
void LDScene::pushCommand(QUndoCommand *command)
{
    if (!command)
        return;
    if (undoStack) {
        undoStack->push(command);
    } else {
        command->redo();
        delete command;
    }
}

// ---- Context for the cells

LDEditbaseForm *LDScene::networkForm() const
{
    return ownerForm ? ownerForm->networkWidget() : nullptr;
}

ldeditsForm *LDScene::programEditor() const
{
    return ownerForm ? ownerForm->editorForm() : nullptr;
}

PLC *LDScene::plc() const
{
    return ownerForm ? ownerForm->plc() : nullptr;
}

void LDScene::cellChanged(const Element *cell)
{
    if (ElementItem *drawing = drawingOf(cell))
        drawing->cellChanged();
}

void LDScene::cellMoved(const Element *cell)
{
    if (ElementItem *drawing = drawingOf(cell))
        drawing->followGrid();
}

// Only asks and emits; whoever receives onDelNet does the removal. An empty network goes without a
// question, and No is the default answer.
void LDScene::delnetwork()
{
    if (isReadOnly())
        return;
    if (!elementList.isEmpty()
        && ModernMessageBox::question(nullptr, tr("Delete Network"), tr("Network is not NULL are you sure delete it?"),
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return;
    emit onDelNet();
}

// ---- Painting

void LDScene::drawBackground(QPainter *painter, const QRectF &rect)
{
    // One snapshot of the drawing settings serves every cell of this repaint.
    LadderParams::refresh();
    // The background is painted before the items, so the refreshed settings are in place for the
    // first cell.
    QGraphicsScene::drawBackground(painter, rect);
}

void LDScene::drawForeground(QPainter *painter, const QRectF &rect)
{
    QGraphicsScene::drawForeground(painter, rect);
    if ((ownerForm && ownerForm->isReviewCopy()) || !unbuilt)
        return;
    const QPixmap picture(QStringLiteral(":/ambrel/images/unbuild.png"));
    if (!picture.isNull())
        painter->drawPixmap(int(rect.center().x() - picture.width() / 2.0),
                            int(rect.center().y() - picture.height() / 2.0), picture);
    // Painted last, so the translucent grey covers the picture too, and still marks the network
    // when the picture cannot be loaded.
    painter->fillRect(rect, QColor(200, 200, 200, 64));
}
