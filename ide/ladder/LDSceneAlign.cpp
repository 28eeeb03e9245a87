#include "LDScene.h"

#include <ladder/cells/Element.h>
#include "LadderCommands.h"
#include "SimpleCells.h"

#include <algorithm>

// The alignment compacts a network in place; the Align action records the
// layout before and after it as one undo step (doAilgn).

namespace {

// Each pass changes one thing and starts again; a network of a few hundred
// cells settles long before this bound.
constexpr int maxPassSteps = 100000;

bool onlyLinesAndLinks(const QList<Element *> &items, bool linksAllowed)
{
    return std::all_of(items.begin(), items.end(), [linksAllowed](const Element *e) {
        return e->type == LINE_TYPE || (linksAllowed && e->type == VLINE_TYPE);
    });
}

} // namespace

void LDScene::removeEmptyRows()
{
    if (rowCount == 1)
        return;
    QList<int> empty;
    for (int r = 0; r < rowCount; ++r) {
        if (elementsInRect(0, rowExtent(r), r, r).isEmpty())
            empty << r;
    }
    if (empty.size() == rowCount)
        empty.removeFirst();
    if (!empty.isEmpty())
        removeRows(empty);
}

bool LDScene::liftBranch(int c, int d)
{
    if (d >= rowCount)
        return false;
    Element *v = verticalLineAt(c, d);
    QList<Element *> collected;
    for (int b = c - 1; b >= 0;) {
        Element *e = elementAt(b, d);
        if (!e)
            break;
        collected << e;
        if (Element *link = verticalLineAt(e->col, d)) {
            collected << link;
            break;
        }
        b = e->col - 1;
    }
    for (const Element *e : collected) {
        if (e->type == VLINE_TYPE)
            continue;
        for (int k = e->col; k < e->col + e->widthCells; ++k) {
            if (elementAt(k, d - 1))
                return false;
        }
    }
    bool changed = false;
    for (Element *e : collected) {
        const int col = e->col;
        const bool link = e->type == VLINE_TYPE;
        if (!link) {
            e->setGridPos(col, d - 1);
            changed = true;
        }
        const QList<Element *> below = elementsAtCell(col, d + 1);
        if (below.isEmpty()) {
            if (link) {
                removeElement(e);
                changed = true;
            }
        } else if (!verticalLineAt(col, d + 1)) {
            addElement(new VerticalLinkCell(col, link ? d + 1 : d));
            changed = true;
        }
    }
    if (v && !elementAt(c, d) && !(c > 0 && elementAt(c - 1, d)) && !verticalLineAt(c, d + 1)) {
        removeElement(v);
        changed = true;
    }
    return changed;
}

bool LDScene::alignPassA()
{
    for (int r = 1; r < rowCount; ++r) {
        for (int c = 0; c < rowExtent(r); ++c) {
            if (verticalLineAt(c, r) && !(c > 0 && elementAt(c - 1, r)) && verticalLineAt(c, r + 1)
                && liftBranch(c, r + 1))
                return true;
        }
    }
    return false;
}

bool LDScene::shiftElementLeft(Element *e)
{
    const int a = e->col;
    const int r = e->row;
    if (a <= 0 || e->type == LINE_TYPE)
        return false;
    if (!onlyLinesAndLinks(elementsAtCell(a - 1, r), true) || verticalLineAt(a, r + 1))
        return false;
    clearCell(a - 1, r);
    e->setGridPos(a - 1, r);
    if (isOutputElement(e)) {
        moveCursor(r, a - 1);
    } else {
        addElement(new LineCell(a, r, 1));
        moveCursor(r, a);
    }
    return true;
}

bool LDScene::shiftLinkChainLeft(int a, int row)
{
    int top = row;
    while (top > 1 && verticalLineAt(a, top - 1))
        --top;
    QList<Element *> chain;
    for (int b = top; Element *link = verticalLineAt(a, b); ++b)
        chain << link;
    for (const Element *link : chain) {
        const QList<Element *> left = elementsAtCell(a - 1, link->row);
        const bool leftFree = std::none_of(left.begin(), left.end(), [](const Element *e) {
            return e->type != LINE_TYPE && e->type != VLINE_TYPE;
        });
        if (!leftFree || !onlyLinesAndLinks(elementsAtCell(a - 1, link->row - 1), true))
            return false;
    }
    for (Element *link : chain) {
        const int b = link->row;
        if (elementAt(a, b - 1) && !elementAt(a - 1, b - 1))
            addElement(new LineCell(a - 1, b - 1, 1));
        clearCell(a - 1, b);
        if (Element *old = verticalLineAt(a - 1, b))
            removeElement(old);
        link->setGridPos(a - 1, b);
        if (!elementAt(a, b) && elementAt(a + 1, b))
            addElement(new LineCell(a, b, 1));
    }
    return !chain.isEmpty();
}

bool LDScene::alignPassB()
{
    for (int r = 0; r < rowCount; ++r) {
        for (int b = 1; b < rowExtent(r);) {
            if (verticalLineAt(b, r)) {
                if (shiftLinkChainLeft(b, r))
                    return true;
            } else if (Element *e = elementAt(b, r)) {
                if (e->col == b && shiftElementLeft(e))
                    return true;
                b = e->col + std::max(1, int(e->widthCells));
                continue;
            }
            ++b;
        }
    }
    return false;
}

bool LDScene::alignPassC()
{
    for (int r = 1; r < rowCount; ++r) {
        for (int j = 0; j < rowExtent(r); ++j) {
            const QList<Element *> above = elementsAtCell(j, r - 1);
            const bool aboveTaken = std::any_of(above.begin(), above.end(),
                                                [](const Element *e) { return e->type != VLINE_TYPE; });
            Element *o = elementAt(j, r);
            if (o && o->col == j && isOutputElement(o) && verticalLineAt(j, r) && !aboveTaken) {
                o->setGridPos(j, r - 1);
                Element *link = verticalLineAt(j, r);
                if (elementsAtCell(j, r + 1).isEmpty() && (j == 0 || elementsAtCell(j - 1, r).isEmpty()))
                    removeElement(link);
                return true;
            }
            if (aboveTaken)
                break;
        }
    }
    return false;
}

void LDScene::alignNetwork()
{
    if (elementList.isEmpty())
        return;
    for (bool (LDScene::*pass)() : {&LDScene::alignPassA, &LDScene::alignPassB, &LDScene::alignPassC}) {
        for (int step = 0; step < maxPassSteps && (this->*pass)(); ++step) {
        }
    }
    removeEmptyRows();
    update();
}

void LDScene::cloneInto(LDScene *&holder) const
{
    if (holder)
        return;
    auto *copy = new LDScene(ownerForm, undoStack);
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

// ---- The Align action's undo step

doAilgn::doAilgn(LDScene *scene, QUndoCommand *parent)
    : SceneCommand(scene, parent)
{
}

doAilgn::~doAilgn()
{
    qDeleteAll(m_before);
    qDeleteAll(m_after);
}

QList<Element *> doAilgn::snapshot() const
{
    QList<Element *> copies;
    for (Element *e : scene()->elementList) {
        Element *copy = nullptr;
        e->clone(&copy);
        if (copy)
            copies << copy;
    }
    return copies;
}

// Puts copies of a recorded layout in place of the network's cells; the cells
// it replaces stay in the scene's removed list.
void doAilgn::restore(const QList<Element *> &cells, int rows)
{
    LDScene *s = scene();
    const QList<Element *> current = s->elementList;
    for (Element *e : current)
        s->removeElement(e);
    if (s->rowCount < rows) {
        s->insertEmptyRows(s->rowCount, rows - s->rowCount);
    } else if (s->rowCount > rows) {
        QList<int> extra;
        for (int r = rows; r < s->rowCount; ++r)
            extra << r;
        s->removeRows(extra);
    }
    for (Element *e : cells) {
        Element *copy = nullptr;
        e->clone(&copy);
        if (copy)
            s->addElement(copy);
    }
    s->update();
}

void doAilgn::doRedo()
{
    if (m_recorded) {
        restore(m_after, m_afterRows);
        return;
    }
    m_before = snapshot();
    m_beforeRows = scene()->rowCount;
    scene()->alignNetwork();
    m_after = snapshot();
    m_afterRows = scene()->rowCount;
    m_recorded = true;
}

void doAilgn::doUndo()
{
    if (m_recorded)
        restore(m_before, m_beforeRows);
}
