/*
 * Applies and reverts edits of ladder cells and rows on an LDScene. SceneCommand's undo and redo
 * look at the read-only state and the skip record before they hand over to doUndo and doRedo of
 * the concrete command. The commands keep raw cell pointers and pass the same cells in and out of
 * the scene, so a cell must stay alive as long as a command can still run. GroupCmds runs several
 * commands as one step.
 */
#include "LadderCommands.h"

#include <ladder/cells/Element.h>
#include "LDScene.h"

SceneCommand::SceneCommand(LDScene *scene, QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_scene(scene)
{
}

void SceneCommand::undo()
{
    // The stack moves its index all the same; the redo that follows must
    // find the change still in place and leave it.
    if (m_scene->isReadOnly())
        m_skip.refuseUndo();
    else if (!m_skip.passUndo())
        doUndo();
}

// QUndoStack::push calls redo as well, so a new command first takes effect here.
void SceneCommand::redo()
{
    if (m_scene->isReadOnly())
        m_skip.refuseRedo();
    else if (!m_skip.passRedo())
        doRedo();
}

addLDitems::addLDitems(const QList<Element *> &elements, LDScene *scene, QUndoCommand *parent)
    : SceneCommand(scene, parent)
    , m_elements(elements)
{
}

void addLDitems::doRedo()
{
    scene()->addElements(m_elements);
}

void addLDitems::doUndo()
{
    scene()->removeElements(m_elements);
    scene()->update();
}

addLRows::addLRows(int firstRow, int count, LDScene *scene, QUndoCommand *parent)
    : SceneCommand(scene, parent)
    , m_first(firstRow)
    , m_count(count)
{
}

void addLRows::doRedo()
{
    scene()->insertEmptyRows(m_first, m_count);
}

void addLRows::doUndo()
{
    // With m_first 3 and m_count 2 this lists rows 3 and 4. The numbers fit because later edits
    // are undone first and no longer shift the rows.
    QList<int> rows;
    for (int i = 0; i < m_count; ++i)
        rows << m_first + i;
    scene()->removeRows(rows);
}

delLDitem::delLDitem(Element *element, LDScene *scene, QUndoCommand *parent)
    : SceneCommand(scene, parent)
    , m_element(element)
{
}

void delLDitem::doRedo()
{
    scene()->removeElement(m_element);
    scene()->update();
}

void delLDitem::doUndo()
{
    scene()->addElement(m_element);
}

delLDitems::delLDitems(const QList<Element *> &elements, LDScene *scene, QUndoCommand *parent)
    : SceneCommand(scene, parent)
    , m_elements(elements)
{
}

void delLDitems::doRedo()
{
    if (!active)
        return;
    scene()->removeElements(m_elements);
    scene()->update();
}

void delLDitems::doUndo()
{
    scene()->addElements(m_elements);
}

deletetRows::deletetRows(const QList<int> &rows, LDScene *scene, QUndoCommand *parent)
    : SceneCommand(scene, parent)
    , m_rows(rows)
{
}

void deletetRows::doRedo()
{
    // Each redo stores the removed cells afresh, so the undo after it puts back what this run took
    // out.
    m_removed = scene()->removeRows(m_rows);
}

void deletetRows::doUndo()
{
    scene()->insertRows(m_rows, m_removed);
}

modfiyitem::modfiyitem(Element *oldElement, Element *newElement, LDScene *scene, QUndoCommand *parent, int row)
    : SceneCommand(scene, parent)
    , m_new(newElement)
    , m_old(oldElement)
    , m_row(row)
{
    // The replacement takes over the id, so the cell keeps it whichever of the two is in the
    // scene.
    if (m_new && m_old)
        m_new->id = m_old->id;
}

void modfiyitem::doRedo()
{
    scene()->removeElement(m_old);
    scene()->addElement(m_new);
    scene()->update();
    // Emitted last, so listeners find the scene already changed.
    emit sigRedo(m_row);
}

void modfiyitem::doUndo()
{
    scene()->removeElement(m_new);
    scene()->addElement(m_old);
    scene()->update();
    emit sigUndo(m_row);
}

modfiyitems::modfiyitems(const QList<Element *> &oldElements, const QList<Element *> &newElements, LDScene *scene,
                         QUndoCommand *parent)
    : SceneCommand(scene, parent)
    , m_new(newElements)
    , m_old(oldElements)
{
}

void modfiyitems::doRedo()
{
    scene()->removeElements(m_old);
    scene()->addElements(m_new);
}

void modfiyitems::doUndo()
{
    scene()->removeElements(m_new);
    scene()->addElements(m_old);
}

GroupCmds::GroupCmds(const QList<QUndoCommand *> &children, QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_children(children)
{
}

GroupCmds::~GroupCmds()
{
    // The children are not Qt child commands of this one, so the base destructor does not free
    // them. A command that also had this group as its QUndoCommand parent would be deleted twice.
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
    // With children A, B, C the undo runs C, B, A, so each child meets the state its own redo
    // left.
    for (int i = m_children.size() - 1; i >= 0; --i)
        m_children.at(i)->undo();
}

bool commandTouchesReadOnlyScene(const QUndoCommand *command)
{
    if (const auto *scene = dynamic_cast<const SceneCommand *>(command))
        return scene->scene()->isReadOnly();
    // Groups can be nested, hence the recursion; the first read-only scene ends the search. A null
    // or other command counts as touching none.
    if (const auto *group = dynamic_cast<const GroupCmds *>(command)) {
        for (const QUndoCommand *child : group->children()) {
            if (commandTouchesReadOnlyScene(child))
                return true;
        }
    }
    return false;
}
