/*
 * Changes the cells and rows of one network through undo commands. The stack calls undo() and
 * redo() of CellsCommand, which first check for read-only cells and only then hand over to the
 * doUndo() and doRedo() of the concrete command. Most commands keep plain Element pointers and put
 * the very same objects in and out of the network, while doAilgn works with clones it owns.
 * GroupCmds runs several commands as one step, and the two functions at the end serve callers that
 * must know about read-only cells or empty a network.
 */
#include "LadderCommands.h"

#include <ladder/cells/Element.h>
#include <ladder/doc/NetworkAlignment.h>

#include <QUndoStack>

CellsCommand::CellsCommand(NetworkCells &cells, QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_cells(cells)
{
}

void CellsCommand::undo()
{
    // The stack moves its index all the same; the redo that follows must
    // find the change still in place and leave it.
    if (m_cells.isReadOnly())
        m_skip.refuseUndo();
    else if (!m_skip.passUndo())
        doUndo();
}

void CellsCommand::redo()
{
    // A redo refused here is noted, so that the undo which follows does not take back a change
    // that was never made.
    if (m_cells.isReadOnly())
        m_skip.refuseRedo();
    else if (!m_skip.passRedo())
        doRedo();
}

addLDitems::addLDitems(const QList<Element *> &elements, NetworkCells &cells, QUndoCommand *parent)
    : CellsCommand(cells, parent)
    , m_elements(elements)
{
}

void addLDitems::doRedo()
{
    cells().addCells(m_elements);
}

void addLDitems::doUndo()
{
    cells().removeCells(m_elements);
    cells().redraw();
}

addLRows::addLRows(int firstRow, int count, NetworkCells &cells, QUndoCommand *parent)
    : CellsCommand(cells, parent)
    , m_first(firstRow)
    , m_count(count)
{
}

void addLRows::doRedo()
{
    cells().insertEmptyRows(m_first, m_count);
}

void addLRows::doUndo()
{
    // First row 3 and count 2 name rows 3 and 4, the ones doRedo() inserted.
    QList<int> rows;
    for (int i = 0; i < m_count; ++i)
        rows << m_first + i;
    cells().deleteRows(rows);
}

delLDitem::delLDitem(Element *element, NetworkCells &cells, QUndoCommand *parent)
    : CellsCommand(cells, parent)
    , m_element(element)
{
}

void delLDitem::doRedo()
{
    cells().removeCell(m_element);
    cells().redraw();
}

void delLDitem::doUndo()
{
    cells().addCell(m_element);
}

delLDitems::delLDitems(const QList<Element *> &elements, NetworkCells &cells, QUndoCommand *parent)
    : CellsCommand(cells, parent)
    , m_elements(elements)
{
}

void delLDitems::doRedo()
{
    if (!active)
        return;
    cells().removeCells(m_elements);
    cells().redraw();
}

void delLDitems::doUndo()
{
    cells().addCells(m_elements);
}

deletetRows::deletetRows(const QList<int> &rows, NetworkCells &cells, QUndoCommand *parent)
    : CellsCommand(cells, parent)
    , m_rows(rows)
{
}

void deletetRows::doRedo()
{
    // Each redo records anew what the deletion took, because doUndo() needs both the row numbers
    // and their cells.
    m_taken = cells().deleteRows(m_rows);
}

void deletetRows::doUndo()
{
    cells().restoreRows(m_taken.rows, m_taken.cells);
}

modfiyitem::modfiyitem(Element *oldElement, Element *newElement, NetworkCells &cells, QUndoCommand *parent,
                       int row)
    : CellsCommand(cells, parent)
    , m_new(newElement)
    , m_old(oldElement)
    , m_row(row)
{
    // The new element takes over the old one's id, so the replacement keeps the same identity in
    // the network.
    if (m_new && m_old)
        m_new->id = m_old->id;
}

void modfiyitem::doRedo()
{
    cells().removeCell(m_old);
    cells().addCell(m_new);
    cells().redraw();
    // Sent last, so a directly connected slot finds the new element in place.
    emit sigRedo(m_row);
}

void modfiyitem::doUndo()
{
    cells().removeCell(m_new);
    cells().addCell(m_old);
    cells().redraw();
    emit sigUndo(m_row);
}

modfiyitems::modfiyitems(const QList<Element *> &oldElements, const QList<Element *> &newElements,
                         NetworkCells &cells, QUndoCommand *parent)
    : CellsCommand(cells, parent)
    , m_new(newElements)
    , m_old(oldElements)
{
}

void modfiyitems::doRedo()
{
    cells().removeCells(m_old);
    cells().addCells(m_new);
}

void modfiyitems::doUndo()
{
    cells().removeCells(m_new);
    cells().addCells(m_old);
}

doAilgn::doAilgn(NetworkCells &cells, QUndoCommand *parent)
    : CellsCommand(cells, parent)
{
}

doAilgn::~doAilgn()
{
    // Both lists hold clones from snapshot(); restore() gives the network further copies, so
    // nobody else deletes these.
    qDeleteAll(m_before);
    qDeleteAll(m_after);
}

QList<Element *> doAilgn::snapshot() const
{
    QList<Element *> copies;
    for (Element *e : cells().elements) {
        Element *copy = nullptr;
        e->clone(&copy);
        if (copy)
            copies << copy;
    }
    return copies;
}

// Puts copies of a recorded layout in place of the network's cells; the cells
// it replaces stay the network's, taken out.
void doAilgn::restore(const QList<Element *> &layout, int rows)
{
    NetworkCells &c = cells();
    // The cells go first, so the rows cut off below hold none of them. With 3 recorded rows and 5
    // now, rows 3 and 4 are deleted; the other way round, two rows are inserted at 3.
    c.removeCells(c.elements);
    if (c.rowCount < rows) {
        c.insertEmptyRows(c.rowCount, rows - c.rowCount);
    } else if (c.rowCount > rows) {
        QList<int> extra;
        for (int r = rows; r < c.rowCount; ++r)
            extra << r;
        c.deleteRows(extra);
    }
    for (Element *e : layout) {
        // A fresh copy each time: the network gets it, and the recorded layout stays usable for
        // the next undo or redo.
        Element *copy = nullptr;
        e->clone(&copy);
        if (copy)
            c.addCell(copy);
    }
    c.redraw();
}

void doAilgn::doRedo()
{
    // Only the first redo aligns; later ones put the recorded result back.
    if (m_recorded) {
        restore(m_after, m_afterRows);
        return;
    }
    m_before = snapshot();
    m_beforeRows = cells().rowCount;
    alignNetworkCells(cells());
    m_after = snapshot();
    m_afterRows = cells().rowCount;
    m_recorded = true;
}

void doAilgn::doUndo()
{
    if (m_recorded)
        restore(m_before, m_beforeRows);
}

GroupCmds::GroupCmds(const QList<QUndoCommand *> &children, QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_children(children)
{
}

GroupCmds::~GroupCmds()
{
    for (QUndoCommand *child : m_children)
        delete child;
    m_children.clear();
}

void GroupCmds::redo()
{
    for (QUndoCommand *child : m_children)
        child->redo();
}

void GroupCmds::undo()
{
    // Backwards, since a later child may build on what an earlier one did.
    for (int i = m_children.size() - 1; i >= 0; --i)
        m_children.at(i)->undo();
}

bool commandTouchesReadOnlyCells(const QUndoCommand *command)
{
    if (const auto *edit = dynamic_cast<const CellsCommand *>(command))
        return edit->cells().isReadOnly();
    // Groups may hold groups, so the search recurses; a command of another kind counts as touching
    // no cells.
    if (const auto *group = dynamic_cast<const GroupCmds *>(command)) {
        for (const QUndoCommand *child : group->children()) {
            if (commandTouchesReadOnlyCells(child))
                return true;
        }
    }
    return false;
}

bool clearNetworkCells(NetworkCells &cells, QUndoStack *stack)
{
    if (cells.isReadOnly())
        return false;
    if (cells.elements.isEmpty())
        return true;
    // push() runs redo() at once, which takes the cells out.
    if (stack)
        stack->push(new delLDitems(cells.elements, cells));
    else
        cells.removeCells(cells.elements);
    cells.redraw();
    return true;
}
