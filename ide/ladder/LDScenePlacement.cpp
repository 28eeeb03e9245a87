#include "LDScene.h"

#include <ladder/cells/Element.h>
#include "LadderCommands.h"
#include "SimpleCells.h"

#include <foundation/widgets/ModernMessageBox.h>

#include <QCoreApplication>

namespace {

bool isModifier(const Element *e)
{
    return e->type == INV_TYPE || e->type == MEP_TYPE || e->type == MEF_TYPE;
}

bool claimsRowToTheRight(const Element *e)
{
    return e->type == FB_TYPE || e->type == COIL_TYPE || e->type == CALLFB_TYPE || e->type == USERFB_TYPE;
}

} // namespace

void LDScene::keepColumnsOf(const QList<Element *> &cells)
{
    for (const Element *e : cells)
        m_loadedColumns = std::max(m_loadedColumns, e->col + e->widthCells);
}

void LDScene::loadElements(const QList<Element *> &elements)
{
    const QList<Element *> old = elementList;
    for (Element *e : old)
        removeElement(e);
    // An imported rung longer than this installation's setting keeps all its cells, as a loaded one does.
    keepColumnsOf(elements);
    for (Element *e : elements) {
        const bool dropped = (e->type == VLINE_TYPE && e->col == 0) || e->type == INVENT_TYPE || e->type == MPP_TYPE
                             || e->type == MPS_TYPE;
        if (dropped)
            delete e;
        else
            placeElement(e);
    }
    update();
}

GroupCmds *LDScene::makePlaceCommand(QList<Element *> elements, int anchorRow, int anchorCol)
{
    if (elements.isEmpty())
        return nullptr;
    const int firstCol = elements.first()->col;
    const int firstRow = elements.first()->row;
    QList<Element *> accepted;
    int bottom = -1;
    for (int i = 0; i < elements.size(); ++i) {
        Element *e = elements.at(i);
        e->setGridPos(e->col + anchorCol - firstCol, e->row + anchorRow - firstRow);
        const bool abandon = e->col == 0 && (isModifier(e) || e->type == COIL_TYPE || e->type == USERFB_TYPE);
        if (abandon) {
            if (isModifier(e))
                ModernMessageBox::information(
                    nullptr, QCoreApplication::translate("LDScene", "Error"),
                    QCoreApplication::translate("LDScene", "The first column cannot contain logic modifier "
                                                           "instructions (INV, MEP, MEF)."),
                    QMessageBox::Ok, QMessageBox::Ok);
            for (int k = i; k < elements.size(); ++k)
                delete elements.at(k);
            qDeleteAll(accepted);
            return nullptr;
        }
        const bool dropped = (e->type == VLINE_TYPE && (e->col >= rowExtent(e->row) || e->row == 0)) || e->col < 0
                             || e->col >= columnLimit() || e->row < 0;
        if (dropped) {
            delete e;
            continue;
        }
        accepted << e;
        bottom = std::max(bottom, e->row + e->heightCells - 1);
    }
    if (accepted.isEmpty())
        return nullptr;
    QList<QUndoCommand *> children;
    if (bottom >= rowCount)
        children << new addLRows(rowCount, bottom - rowCount + 1, this);
    QList<Element *> displaced;
    for (Element *e : accepted)
        displaced << displacedElements(e);
    children << new modfiyitems(displaced, accepted, this);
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

QList<Element *> LDScene::displacedElements(Element *n) const
{
    if (n->type == VLINE_TYPE)
        return elementsAtCell(n->col, n->row, {VLINE_TYPE});
    const int c = n->col;
    const int d = claimsRowToTheRight(n) ? columnLimit() : n->col + n->widthCells - 1;
    const int e = n->row;
    const int g = n->row + n->heightCells - 1;
    QList<Element *> found;
    for (Element *v : elementsInRect(c + 1, d, e + 1, e + 1, {VLINE_TYPE}))
        found << v;
    for (Element *x : elementsInRect(c, d, e, g)) {
        if (x->type == VLINE_TYPE && x->col == c)
            continue;
        if (!found.contains(x))
            found << x;
    }
    return found;
}

void LDScene::replaceElement(Element *n, Element *o)
{
    QList<QUndoCommand *> children;
    if (n->heightCells > o->heightCells) {
        for (int i = o->row + o->heightCells; i < n->row + n->heightCells; ++i) {
            bool needsRoom = i == rowCount;
            for (const Element *x : elementList) {
                if (x != o && x->row == i && x->type != VLINE_TYPE && x->col + x->widthCells - 1 >= n->col)
                    needsRoom = true;
            }
            if (!needsRoom)
                continue;
            const int count = n->row + n->heightCells - i;
            children << new addLRows(i, count, this);
            if (verticalLineAt(n->col, i)) {
                QList<Element *> links;
                for (int k = 0; k < count; ++k)
                    links << new VerticalLinkCell(n->col, i + k);
                children << new addLDitems(links, this);
            }
            break;
        }
    }
    children << new modfiyitem(o, n, this);
    pushCommand(new GroupCmds(children));
}
