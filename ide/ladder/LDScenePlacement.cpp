/*
 * Places cells into a ladder network through undo commands and brings the view up to date after a
 * load. Placement shifts a list so that its first element lands on an anchor, drops or refuses
 * what does not fit, and packs row growth and the cell swap into one GroupCmds. Replacing a cell
 * with a taller one works alike. Rows come before cells in the group, so the cells land on rows
 * that exist.
 */
#include "LDScene.h"

#include <ladder/cells/Element.h>
#include <ladder/doc/LDSceneOwner.h>
#include <ladder/doc/undo/LadderCommands.h>
#include "SimpleCells.h"

#include <foundation/widgets/ModernMessageBox.h>

#include <QCoreApplication>

namespace {

void tellModifierRefusedInFirstColumn()
{
    ModernMessageBox::information(nullptr, QCoreApplication::translate("LDScene", "Error"),
                                  QCoreApplication::translate("LDScene", "The first column cannot contain logic "
                                                                         "modifier instructions (INV, MEP, MEF)."),
                                  QMessageBox::Ok, QMessageBox::Ok);
}

} // namespace

void LDScene::showLoadedCells(const LoadedCells &loaded)
{
    // Taken before showRails(), while railCells still reflects the old grid, so the test further
    // down can tell whether the row count changed.
    const int shownRows = railCells.size();
    for (Element *e : loaded.takenOut)
        stopShowing(e);
    // A rebuild may leave fewer rows: their rails go and the cursor stays on the grid.
    showRails();
    if (cursorCell->row >= rowCount)
        moveCursorRow(rowCount - 1);
    for (Element *e : loaded.placed) {
        showCell(e);
        e->monitored = monitoring;
    }
    for (int i = 0; i < loaded.refusedModifiers; ++i)
        tellModifierRefusedInFirstColumn();
    if (ownerForm && (rowCount != shownRows || !loaded.placed.isEmpty())) {
        ownerForm->updateHeight(rowCount);
        const Element *last = loaded.placed.isEmpty() ? cursorCell : loaded.placed.last();
        ownerForm->setCurrentCell(last->row, last->col, true);
    }
    update();
}

// Takes over the elements: they end up in the returned command or are deleted here.
GroupCmds *LDScene::makePlaceCommand(QList<Element *> elements, int anchorRow, int anchorCol)
{
    if (elements.isEmpty())
        return nullptr;
    // Read before the loop because setGridPos also moves the first element. With that element at
    // row 2 and an anchor at row 5, a cell at row 3 goes to row 6.
    const int firstCol = elements.first()->col;
    const int firstRow = elements.first()->row;
    QList<Element *> accepted;
    int bottom = -1;
    for (int i = 0; i < elements.size(); ++i) {
        Element *e = elements.at(i);
        e->setGridPos(e->col + anchorCol - firstCol, e->row + anchorRow - firstRow);
        if (NetworkCells::refusedInFirstColumn(e)) {
            if (NetworkCells::isLogicModifier(e))
                tellModifierRefusedInFirstColumn();
            // Elements before i are either in accepted or already deleted, so these two steps free
            // each one once.
            for (int k = i; k < elements.size(); ++k)
                delete elements.at(k);
            qDeleteAll(accepted);
            return nullptr;
        }
        if (m_cells.fallsOffGrid(e)) {
            delete e;
            continue;
        }
        accepted << e;
        // A cell at row 4 with height 2 reaches row 5; with rowCount 5 that makes one added row.
        bottom = std::max(bottom, e->row + e->heightCells - 1);
    }
    if (accepted.isEmpty())
        return nullptr;
    QList<QUndoCommand *> children;
    if (bottom >= rowCount)
        children << new addLRows(rowCount, bottom - rowCount + 1, m_cells);
    QList<Element *> displaced;
    for (Element *e : accepted)
        displaced << m_cells.coveredBy(e);
    children << new modfiyitems(displaced, accepted, m_cells);
    return new GroupCmds(children);
}

bool LDScene::placeElements(const QList<Element *> &elements, int anchorRow, int anchorCol)
{
    GroupCmds *group = makePlaceCommand(elements, anchorRow, anchorCol);
    if (!group)
        return false;
    pushCommand(group);
    return true;
}

bool LDScene::placeElement(Element *element)
{
    return placeElements({element}, element->row, element->col);
}

void LDScene::replaceElement(Element *n, Element *o)
{
    QList<QUndoCommand *> children;
    if (n->heightCells > o->heightCells) {
        // Finds the first row that is occupied or past the end and inserts the remaining height
        // there. Going from height 1 to 3 at row 2 checks rows 3 and 4; an obstacle at row 4 needs
        // one new row.
        for (int i = o->row + o->heightCells; i < n->row + n->heightCells; ++i) {
            bool needsRoom = i == rowCount;
            for (const Element *x : elementList) {
                if (x != o && x->row == i && x->type != VLINE_TYPE && x->col + x->widthCells - 1 >= n->col)
                    needsRoom = true;
            }
            if (!needsRoom)
                continue;
            const int count = n->row + n->heightCells - i;
            children << new addLRows(i, count, m_cells);
            // Inserted rows would interrupt a vertical line here, so links bridge them.
            if (verticalLineAt(n->col, i)) {
                QList<Element *> links;
                for (int k = 0; k < count; ++k)
                    links << new VerticalLinkCell(n->col, i + k);
                children << new addLDitems(links, m_cells);
            }
            break;
        }
    }
    children << new modfiyitem(o, n, m_cells);
    pushCommand(new GroupCmds(children));
}
