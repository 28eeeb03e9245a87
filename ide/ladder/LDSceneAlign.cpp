/*
 * Drops empty rows through the network's cells, and copies the scene cell by cell into an empty
 * holder, which then owns nothing of the source.
 */
#include "LDScene.h"

#include <ladder/cells/Element.h>
#include <ladder/doc/NetworkAlignment.h>

void LDScene::removeEmptyRows()
{
    ::removeEmptyRows(m_cells);
}

void LDScene::cloneInto(LDScene *&holder) const
{
    if (holder)
        return;
    auto *copy = new LDScene(ownerForm, undoStack);
    // A network of 4 rows inserts 3 after row 0.
    if (rowCount > 1)
        copy->insertEmptyRows(1, rowCount - 1);
    for (Element *e : elementList) {
        Element *cell = nullptr;
        e->clone(&cell);
        if (cell)
            copy->addElement(cell);
    }
    copy->unbuilt = unbuilt;
    copy->setShowComments(showComments);
    copy->setLocked(locked);
    copy->setMonitoring(monitoring);
    holder = copy;
}
