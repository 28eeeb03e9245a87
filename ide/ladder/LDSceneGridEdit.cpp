/*
 * Carries out the edits of one ladder network's grid: rows, columns, new elements, clipboard,
 * deletion and the cursor that follows them. Edits act on the selection or on cursorCell, build a
 * command object over m_cells and push it, so that undo can take them back. Elements put into a
 * rung go through shiftBlock, which opens a gap; outputs go through placeOutput, which clears the
 * way to the right instead. Throughout, a vertical link stored in row r joins row r to row r - 1,
 * so the link below a cell is looked up one row further down.
 */
#include "LDScene.h"

#include "CC_Element.h"
#include "Call_Element.h"
#include "Coil_Element.h"
#include "Contacts.h"
#include <ladder/cells/CellKinds.h>
#include <ladder/cells/Element.h>
#include "FB_Element.h"
#include <ladder/doc/LDSceneOwner.h>
#include <ladder/doc/undo/LadderCommands.h>
#include "LadderDialogs.h"
#include "LadderParams.h"
#include "SimpleCells.h"
#include "ldeditsForm.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <plcmodel/ComparisonMnemonics.h>
#include <plcmodel/OperandSyntax.h>
#include <plcmodel/PLC.h>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QSet>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// A free function has no tr() of the class, so the context is named by hand. It has to stay
// "LDScene" for these texts to be found among the translations of the class.
QString trText(const char *text)
{
    return QCoreApplication::translate("LDScene", text);
}

void showError(const QString &text)
{
    ModernMessageBox::information(nullptr, trText("Error"), text, QMessageBox::Ok);
}

} // namespace

// ---- Rows and columns

int LDScene::anchorRow() const
{
    // Takes the topmost row among the cursor and the selected cells: cells in rows 3 to 5 with the
    // cursor in row 4 give 3. Selected links are passed over, because their stored row is the
    // lower of the two rows they join.
    int row = cursorCell->row;
    for (const Element *e : selectedElements()) {
        if (e->type != VLINE_TYPE)
            row = std::min(row, int(e->row));
    }
    return row;
}

void LDScene::onInsertRow()
{
    if (isReadOnly())
        return;
    int count = 0;
    // A cancelled dialog and a count of 0 both leave before the push, so no step that changes
    // nothing lands on the undo stack.
    if (!LadderDialogs::runCount(this, trText("Insert row"), &count) || count == 0)
        return;
    pushCommand(new addLRows(anchorRow(), count, m_cells));
}

void LDScene::onAppendRow()
{
    if (isReadOnly())
        return;
    int count = 0;
    if (!LadderDialogs::runCount(this, trText("Add row"), &count))
        return;
    // The anchor is the topmost selected row, so with rows 3 to 5 selected the index handed over
    // is 4, not 6.
    pushCommand(new addLRows(anchorRow() + 1, count, m_cells));
}

void LDScene::onAppendLastRow()
{
    if (isReadOnly())
        return;
    int count = 0;
    if (!LadderDialogs::runCount(this, trText("Add rows"), &count))
        return;
    pushCommand(new addLRows(rowCount - 1, count, m_cells));
}

void LDScene::ondelrow()
{
    if (isReadOnly())
        return;
    QList<int> rows;
    const QList<Element *> selected = selectedElements();
    // Cells that share a row add it once. A selected link counts too, with the row it is stored
    // in, which differs from anchorRow.
    for (const Element *e : selected) {
        if (!rows.contains(e->row))
            rows << e->row;
    }
    if (selected.isEmpty())
        rows << cursorCell->row;
    pushCommand(new deletetRows(rows, m_cells));
}

void LDScene::onInsertFrontCol()
{
    int count = 0;
    if (!LadderDialogs::runCount(this, trText("Insert column"), &count) || count < 1)
        return;
    insertColumnsBefore(cursorCell->col, cursorCell->row, count);
}

void LDScene::onInsertBackCol()
{
    const Element *e = elementAt(cursorCell->col, cursorCell->row);
    // Nothing may follow an output in its rung, so no columns are opened behind one. The test
    // comes before the dialog, so the user is not asked for a count that cannot be used.
    if (!e || isOutputElement(e))
        return;
    int count = 0;
    if (!LadderDialogs::runCount(this, trText("Insert column"), &count) || count < 1)
        return;
    insertColumnsAfter(cursorCell->col, cursorCell->row, count);
}

void LDScene::onDelVectLine()
{
    if (isReadOnly())
        return;
    const int c = cursorCell->col;
    const int r = cursorCell->row;
    // The link that hangs below the cursor's cell is stored in the row underneath, hence r + 1.
    Element *link = verticalLineAt(c, r + 1);
    if (!link)
        return;
    deleteVerticalLine(link);
    // When the links go on downwards, the cursor steps one row down and the next link is selected,
    // so repeating the action removes a chain link by link. The scene's signals are blocked
    // meanwhile, so listeners to the selection do not move the cursor a second time.
    if (Element *next = verticalLineAt(c, r + 2)) {
        const QSignalBlocker block(this);
        moveCursor(r + 1, c);
        clearSelection();
        drawingOf(next)->setSelected(true);
    }
    update();
}

void LDScene::deleteVerticalLine(Element *link)
{
    if (link && undoStack)
        undoStack->push(new delLDitem(link, m_cells));
}

void LDScene::deleteAtCursor()
{
    if (!undoStack)
        return;
    // Links stay, and each element found gets a command of its own, so undo brings them back one
    // at a time.
    for (Element *e : elementsAtCell(cursorCell->col, cursorCell->row)) {
        if (e->type != VLINE_TYPE)
            undoStack->push(new delLDitem(e, m_cells));
    }
}

bool LDScene::isLinkedUpwards(int row) const
{
    // Links at or beyond the row's extent do not count as joining the rows.
    const int extent = rowExtent(row);
    for (const Element *e : elementList) {
        if (e->type == VLINE_TYPE && e->row == row && e->col < extent)
            return true;
    }
    return false;
}

QPair<int, int> LDScene::rungBlock(int row) const
{
    // Grows the range up and down for as long as neighbouring rows are joined. The result is half
    // open: when the only link is stored in row 3, rungBlock(2) and rungBlock(3) both give {2, 4},
    // meaning rows 2 and 3.
    int first = row;
    while (first > 0 && isLinkedUpwards(first))
        --first;
    int end = row + 1;
    while (end < rowCount && isLinkedUpwards(end))
        ++end;
    return {first, end};
}

// Opens n columns at column c of the rung block of `row`: everything from c
// to the row's extent moves right, lines keep connected rows connected, and
// the element members put their new element into the gap. One undo step.
void LDScene::shiftBlock(int c, int row, int n, Element *element, bool after)
{
    // The whole block shifts and not just the one row, because parallel branches must stay lined
    // up with the links between them.
    const QPair<int, int> block = rungBlock(row);
    QList<Element *> moved;
    for (int i = block.first; i < block.second; ++i) {
        int b = c;
        while (b < rowExtent(i)) {
            // The two modes differ in which link stays put. Inserting before column c leaves a
            // link at c where it is and looks from c + 1 on; inserting after a cell has c one past
            // that cell, so a link at c already belongs to what moves.
            if (Element *link = verticalLineAt(after ? b : b + 1, i)) {
                if (!moved.contains(link))
                    moved << link;
            }
            if (Element *e = elementAt(b, i)) {
                // A box several rows high is met once in each of its rows and must be copied only
                // once.
                if (!moved.contains(e))
                    moved << e;
                b += std::max(1, int(e->widthCells));
            } else {
                ++b;
            }
        }
    }
    // In both modes this is the column of the cell the user pointed at, whose link stays in place
    // on the left of the gap.
    const int testColumn = after ? c - 1 : c;
    QSet<int> filledRows;
    QList<Element *> lines;
    // Only rows with something that began at column c get a gap to bridge. Plain line cells fill
    // it when there was a connection on the left: the rail at column 0, a link that stayed, or a
    // cell in column c - 1. For c = 3 and n = 2 the lines go to columns 3 and 4, and what stood at
    // 3 moves to 5.
    for (const Element *e : moved) {
        if (e->col != c)
            continue;
        const int f = e->row;
        // The row of the new element needs no lines, since the element itself fills the gap there.
        if (element && f == row)
            continue;
        const bool needed = c == 0 || verticalLineAt(testColumn, f) || (c > 0 && elementAt(c - 1, f));
        if (!needed || filledRows.contains(f))
            continue;
        // A link and a cell can both start at column c of one row, and the set keeps that row from
        // being filled twice.
        filledRows.insert(f);
        for (int k = 0; k < n; ++k)
            lines << new LineCell(c + k, f, 1);
    }
    // The position given here overrides the one the element was built with, so callers may create
    // it at the cursor and leave the final column to this method.
    if (element)
        element->setGridPos(c, row);
    QList<Element *> incoming;
    for (Element *e : moved) {
        Element *copy = nullptr;
        // The shift is made on copies. The originals keep their old positions and go to the
        // command as the cells to take out, so undo can put them back as they were.
        e->clone(&copy);
        copy->setGridPos(e->col + n, e->row);
        incoming << copy;
    }
    if (element)
        incoming << element;
    incoming << lines;
    pushCommand(new modfiyitems(moved, incoming, m_cells));
}

void LDScene::insertColumnsBefore(int col, int row, int count)
{
    shiftBlock(col, row, count, nullptr, false);
}

void LDScene::insertColumnsAfter(int col, int row, int count)
{
    shiftBlock(col + 1, row, count, nullptr, true);
}

void LDScene::insertElementBefore(int col, int row, Element *element)
{
    // The gap is as wide as the element, and at least one column, so a width of 0 still makes
    // room. A null element does nothing.
    if (element)
        shiftBlock(col, row, std::max(1, int(element->widthCells)), element, false);
}

void LDScene::insertElementAfter(int col, int row, Element *element)
{
    if (element)
        shiftBlock(col + 1, row, std::max(1, int(element->widthCells)), element, true);
}

// ---- Element insertion

void LDScene::insertContact(bool front)
{
    if (!front) {
        const Element *e = elementAt(cursorCell->col, cursorCell->row);
        if (!e || isOutputElement(e))
            return;
    }
    InstructionEntry entry;
    if (!LadderDialogs::runOperand(this, QStringLiteral("LD"), nullptr, &entry))
        return;
    // The cell is looked up again, since the pointer from the check above does not outlive that
    // block. The front case has not been checked yet, and an empty cell ends it here.
    Element *e = elementAt(cursorCell->col, cursorCell->row);
    if (!e)
        return;
    // For insertion at the back this is the last column the cell covers: a cell at column 2 that
    // is 3 wide gives 4, and insertElementAfter then opens the gap at 5.
    const int column = front ? e->col : e->col + e->widthCells - 1;
    const int row = e->row;
    if (entry.instruction == QLatin1String("OUT")) {
        auto *coil = new CoilCell(column, row);
        coil->setOperands(entry.operands);
        coil->setComment(entry.comment);
        placeElement(coil);
        return;
    }
    Element *contact = makeContactElement(entry.instruction, column, row);
    // A mnemonic that makes no contact element falls back to a plain LD contact, which still takes
    // the operands and the comment.
    if (!contact)
        contact = new LdCell(column, row);
    contact->setOperands(entry.operands);
    contact->setComment(entry.comment);
    if (front)
        insertElementBefore(column, row, contact);
    else
        insertElementAfter(column, row, contact);
}

void LDScene::insertFrontItems()
{
    insertContact(true);
}

void LDScene::oninsertBackItems()
{
    insertContact(false);
}

void LDScene::onInsertFunItems()
{
    InstructionEntry entry;
    if (LadderDialogs::runInstruction(this, QString(), nullptr, &entry))
        insertInstruction(entry.instruction, entry.operands);
}

void LDScene::insertInstruction(const QString &mnemonic, const QStringList &operands)
{
    const int col = cursorCell->col;
    const int row = cursorCell->row;
    // The kinds are tried in a fixed order, and the first that accepts the upper-case mnemonic
    // wins. Contacts, edge modifiers and comparisons go in behind the cursor's cell and push the
    // rest right; OUT, CALL and the remaining instructions are outputs and start at the cursor's
    // own column.
    const QString m = mnemonic.toUpper();
    if (Element *contact = makeContactElement(m, col, row)) {
        contact->setOperands(operands);
        insertElementAfter(col, row, contact);
        return;
    }
    if (m == QLatin1String("OUT")) {
        if (col == 0) {
            showError(trText("The first column cannot be inserted out"));
            return;
        }
        auto *coil = new CoilCell(col, row);
        coil->setOperands(operands);
        placeOutput(col, row, coil);
        return;
    }
    if (m == QLatin1String("CALL")) {
        if (col == 0) {
            showError(trText("The first column cannot be inserted call instruction"));
            return;
        }
        // Only program type 1 may hold a CALL. Without an ownerForm there is no type to test, and
        // the call is let through.
        if (ownerForm && ownerForm->programType() != 1) {
            showError(trText("Functional modules cannot call sub functions"));
            return;
        }
        QString path;
        if (!LadderDialogs::runCall(this, QString(), QString(), &path))
            return;
        auto *call = new SubroutineCallCell(col, row, 3);
        call->calleePath = path;
        placeOutput(col, row, call);
        if (ElementItem *drawing = drawingOf(call))
            drawing->setSelected(true);
        return;
    }
    if (isEdgeModifierMnemonic(m)) {
        if (col == 0) {
            refuseLogicModifierAtColumnZero(m);
            return;
        }
        if (Element *e = makeLogicModifierElement(m, col, row))
            insertElementAfter(col, row, e);
        return;
    }
    if (isComparisonMnemonic(m)) {
        // One column for the head and one for each operand, so two operands make a box three
        // columns wide. forceTargetAt relies on the same layout to find an operand under the
        // mouse.
        auto *box = new CompareCell(col, row, int(operands.size()) + 1);
        box->setOperands(operands);
        box->setInstruction(m);
        insertElementAfter(col, row, box);
        return;
    }
    if (col == 0 && !isUnconditionalMnemonic(m)) {
        showError(trText("The first column cannot be inserted with function instruction"));
        return;
    }
    PLC *target = plc();
    if (!target)
        return;
    const LadderProgram *program = ladderProgram();
    const QList<BlockCall> calls = program ? collectBlockCalls(program->project(), program) : QList<BlockCall>();
    // The whole line is checked: the mnemonic alone fails the operand count of every box with operands.
    QStringList errors;
    if (!target->checkInstruction((QStringList{m} + operands).join(QLatin1Char(' ')), errors, pouVars(), calls))
        return;
    auto *box = new InstructionCell(col, row, int(operands.size()) + 1);
    box->setOperands(operands);
    box->setInstruction(m);
    placeOutput(col, row, box);
}

void LDScene::placeOutput(int col, int row, Element *element)
{
    // Walks right from the cursor and collects what the new output replaces, together with the
    // links that hang below the columns it passes. The walk ends at an empty cell, at a cell that
    // holds only a link, or at a line cell, which stays.
    QList<Element *> removal;
    const int limit = LadderParams::current().maxColumns;
    int b = col;
    while (b < limit) {
        if (Element *link = verticalLineAt(b, row + 1))
            removal << link;
        const QList<Element *> here = elementsAtCell(b, row);
        if (here.isEmpty() || (here.size() == 1 && here.first()->type == VLINE_TYPE))
            break;
        int step = 1;
        bool stop = false;
        for (Element *e : here) {
            if (e->type == VLINE_TYPE)
                continue;
            if (e->type == LINE_TYPE) {
                stop = true;
                break;
            }
            removal << e;
            // Steps over the full width of what was found: a box 3 wide met at column 4 continues
            // the walk at column 7.
            step = std::max(step, int(e->widthCells));
        }
        if (stop)
            break;
        b += step;
    }
    QList<Element *> unique;
    for (Element *e : removal) {
        if (unique.isEmpty() || unique.last() != e)
            unique << e;
    }
    // Removal and placement are one command, so a single undo restores the old end of the rung.
    pushCommand(new modfiyitems(unique, {element}, m_cells));
}

// ---- Selection, clipboard and deletion

void LDScene::onSelectAll()
{
    // Works on a copy of the list, because each setSelected can set off selection handlers while
    // the loop is running.
    const QList<Element *> all = elementList;
    for (Element *e : all)
        drawingOf(e)->setSelected(true);
}

QList<Element *> LDScene::oncopyItems()
{
    const QList<Element *> cells = selectedElements();
    // An empty selection leaves the clipboard as it was. Otherwise the clipboard takes ownership
    // of the new mime data.
    if (!cells.isEmpty())
        QApplication::clipboard()->setMimeData(elementsToMimeData(cells));
    return cells;
}

void LDScene::oncutItems()
{
    // Deletes exactly the list that was copied, so what leaves the network is what a paste can
    // bring back.
    const QList<Element *> cells = oncopyItems();
    if (!cells.isEmpty())
        pushCommand(new delLDitems(cells, m_cells));
}

void LDScene::onpasteItems()
{
    if (ldeditsForm *editor = programEditor())
        editor->paste();
    else
        pasteFromClipboard();
}

void LDScene::onCopyAll()
{
    if (!elementList.isEmpty())
        QApplication::clipboard()->setMimeData(elementsToMimeData(elementList));
}

void LDScene::ondelitem()
{
    if (isReadOnly())
        return;
    QList<Element *> list = selectedElements();
    // Without a selection the cursor's cell is deleted, but not its links, which have a menu
    // command of their own.
    if (list.isEmpty()) {
        for (Element *e : elementsInRect(cursorCell->col, cursorCell->col, cursorCell->row, cursorCell->row)) {
            if (e->type != VLINE_TYPE)
                list << e;
        }
    }
    // The loop below appends to list, so it has to run over this separate copy. A link stored at
    // the same row and column as a deleted cell goes with it.
    const QList<Element *> chosen = list;
    for (const Element *e : chosen) {
        if (e->type == VLINE_TYPE)
            continue;
        for (Element *v : elementList) {
            if (v->type == VLINE_TYPE && v->row == e->row && v->col == e->col && !list.contains(v))
                list << v;
        }
    }
    int b = 0;
    int c = 0;
    if (!list.isEmpty()) {
        // Finds the top left corner of everything deleted; the cursor's new place is worked out
        // from it.
        b = list.first()->row;
        c = list.first()->col;
        for (const Element *e : list) {
            b = std::min(b, int(e->row));
            c = std::min(c, int(e->col));
        }
    }
    pushCommand(new delLDitems(list, m_cells));
    if (list.isEmpty())
        return;
    auto current = [this](int row, int col) {
        if (ownerForm)
            ownerForm->setCurrentCell(row, col, true);
        else
            moveCursor(row, col);
    };
    // Moves only cursorCell and leaves ownerForm out. The inner max matters, because std::clamp
    // needs an upper bound no lower than the lower one, and an empty row has extent 0. For the
    // same reason rowCount must be at least 1.
    auto clampedCursor = [this](int row, int col) {
        row = std::clamp(row, 0, rowCount - 1);
        col = std::clamp(col, 0, std::max(0, rowExtent(row) - 1));
        cursorCell->moveTo(col, row);
    };
    // Places the cursor by what is left around the gap: first the cell on the left, then a link
    // below, then a link above. These lookups must follow the push, since they ask about the grid
    // after the deletion.
    if (c > 0 && elementAt(c - 1, b)) {
        current(b, c - 1);
    } else if (verticalLineAt(c, b + 1)) {
        current(b + 1, c);
        clampedCursor(b, c);
    } else if (verticalLineAt(c, b - 1)) {
        current(b - 1, c);
        clampedCursor(b - 2, c);
    } else if (list.size() == 1 && list.first()->type == VLINE_TYPE) {
        current(b, c);
    } else {
        current(b, std::max(0, c - 1));
    }
}

bool LDScene::clearNetwork()
{
    return clearNetworkCells(m_cells, undoStack);
}

void LDScene::onClear()
{
    if (isReadOnly())
        return;
    // No is the default button, so pressing Enter by habit does not clear the network.
    if (ModernMessageBox::question(nullptr, trText("Confirm clear"),
                                   trText("Are you sure you want to clear all elements in the current network?"),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    pushCommand(new delLDitems(elementList, m_cells));
    update();
}

void LDScene::onedititem()
{
    if (isReadOnly())
        return;
    const QList<Element *> selected = selectedElements();
    if (!selected.isEmpty() && editElement(selected.first()))
        update();
}

void LDScene::onundo()
{
    if (!isReadOnly() && undoStack)
        undoStack->undo();
}

void LDScene::onredo()
{
    if (!isReadOnly() && undoStack)
        undoStack->redo();
}

void LDScene::sltSelectionChanged()
{
    const QSignalBlocker block(this);
    const QList<Element *> selected = selectedElements();
    if (selected.isEmpty())
        return;
    const Element *p = selected.first();
    int row = p->row;
    // Puts the cursor on the upper of the two joined rows, which is where onDelVectLine expects it
    // in order to find this link.
    if (p->type == VLINE_TYPE)
        row = p->row - 1;
    else if (p->type == FB_TYPE && cursorCell->row >= p->row && cursorCell->row < p->row + p->heightCells)
        row = cursorCell->row;
    row = std::clamp(row, 0, rowCount - 1);
    const int col = std::clamp(int(p->col), 0, std::max(0, rowExtent(row) - 1));
    cursorCell->moveTo(col, row);
}

void LDScene::selectAtCursor()
{
    const QSignalBlocker block(this);
    clearSelection();
    Element *chosen = nullptr;
    // Any other cell wins over a link; the first link is taken only when the cursor's cell holds
    // nothing else.
    for (Element *e : elementsAtCell(cursorCell->col, cursorCell->row)) {
        if (e->type != VLINE_TYPE) {
            chosen = e;
            break;
        }
        if (!chosen)
            chosen = e;
    }
    if (chosen)
        drawingOf(chosen)->setSelected(true);
}
