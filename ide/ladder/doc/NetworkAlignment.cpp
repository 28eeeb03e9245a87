/*
 * Packs the cells of a network towards the top left without breaking its wiring.
 * alignNetworkCells() runs three passes in turn: the first lifts branches into free space above
 * them, the second moves elements and vertical links left over plain lines, the third raises
 * outputs into a free row. A pass makes one change and reports it, then is called again until it
 * finds nothing to do. Rows left empty are deleted afterwards. All steps edit the same
 * NetworkCells in place, so positions read before a change may be stale after it.
 */
#include "NetworkAlignment.h"

#include "NetworkCells.h"

#include <ladder/cells/Element.h>
#include <ladder/cells/OperandlessCells.h>

#include <algorithm>

namespace {

// Each pass changes one thing and starts again; a network of a few hundred
// cells settles long before this bound.
constexpr int maxPassSteps = 100000;

// An empty cell passes too, so callers use this to ask whether a cell may be overwritten.
bool onlyLinesAndLinks(const QList<Element *> &items, bool linksAllowed)
{
    return std::all_of(items.begin(), items.end(), [linksAllowed](const Element *e) {
        return e->type == LINE_TYPE || (linksAllowed && e->type == VLINE_TYPE);
    });
}

class Alignment
{
public:
    explicit Alignment(NetworkCells &cells) : c(cells) {}

    void run()
    {
        for (bool (Alignment::*pass)() : {&Alignment::passA, &Alignment::passB, &Alignment::passC}) {
            for (int step = 0; step < maxPassSteps && (this->*pass)(); ++step) {
            }
        }
    }

private:
    bool liftBranch(int col, int row);
    bool passA();
    bool shiftElementLeft(Element *e);
    bool shiftLinkChainLeft(int col, int row);
    bool passB();
    bool passC();

    NetworkCells &c;
};

// Moves the elements left of column `col` in row `d` up one row, walking left until a gap or a
// vertical link ends the branch. Returns whether anything changed.
bool Alignment::liftBranch(int col, int d)
{
    if (d >= c.rowCount)
        return false;
    Element *v = c.verticalLineAt(col, d);
    QList<Element *> collected;
    for (int b = col - 1; b >= 0;) {
        Element *e = c.elementAt(b, d);
        if (!e)
            break;
        collected << e;
        if (Element *link = c.verticalLineAt(e->col, d)) {
            collected << link;
            break;
        }
        b = e->col - 1;
    }
    // The full width of each element must be free above: one at column 2 with width 2 needs
    // columns 2 and 3. This is settled before the first move, so a refused lift leaves the cells
    // untouched.
    for (const Element *e : collected) {
        if (e->type == VLINE_TYPE)
            continue;
        for (int k = e->col; k < e->col + e->widthCells; ++k) {
            if (c.elementAt(k, d - 1))
                return false;
        }
    }
    bool changed = false;
    for (Element *e : collected) {
        const int at = e->col;
        const bool link = e->type == VLINE_TYPE;
        if (!link) {
            e->setGridPos(at, d - 1);
            changed = true;
        }
        const QList<Element *> below = c.elementsAtCell(at, d + 1);
        if (below.isEmpty()) {
            if (link) {
                c.removeCell(e);
                changed = true;
            }
        } else if (!c.verticalLineAt(at, d + 1)) {
            c.addCell(new VerticalLinkCell(at, link ? d + 1 : d));
            changed = true;
        }
    }
    // Tested after the moves, when the lifted cells have left the row. The right-hand link stays
    // while something in this row still meets it or a link continues below.
    if (v && !c.elementAt(col, d) && !(col > 0 && c.elementAt(col - 1, d)) && !c.verticalLineAt(col, d + 1)) {
        c.removeCell(v);
        changed = true;
    }
    return changed;
}

// Looks for a link with nothing to its left that continues into the next row. With links at column
// 3 in rows 1 and 2 and a contact at column 2 of row 2, the contact moves to row 1.
bool Alignment::passA()
{
    for (int r = 1; r < c.rowCount; ++r) {
        for (int col = 0; col < c.rowExtent(r); ++col) {
            if (c.verticalLineAt(col, r) && !(col > 0 && c.elementAt(col - 1, r)) && c.verticalLineAt(col, r + 1)
                && liftBranch(col, r + 1))
                return true;
        }
    }
    return false;
}

bool Alignment::shiftElementLeft(Element *e)
{
    const int a = e->col;
    const int r = e->row;
    // Lines never move by themselves. As an element trades places with a line, moving lines too
    // would swap the pair back and forth.
    if (a <= 0 || e->type == LINE_TYPE)
        return false;
    if (!onlyLinesAndLinks(c.elementsAtCell(a - 1, r), true) || c.verticalLineAt(a, r + 1))
        return false;
    c.clearCell(a - 1, r);
    e->setGridPos(a - 1, r);
    if (NetworkCells::isOutputElement(e)) {
        c.leaveCursorAt(r, a - 1);
    } else {
        // Fills the cell just left so the rung stays connected: a one-cell contact at column 4
        // goes to 3 and a line takes 4. An output needs none.
        c.addCell(new LineCell(a, r, 1));
        c.leaveCursorAt(r, a);
    }
    return true;
}

bool Alignment::shiftLinkChainLeft(int a, int row)
{
    // Any link of the chain may be passed in; the climb finds its top so that the whole chain
    // moves together or not at all.
    int top = row;
    while (top > 1 && c.verticalLineAt(a, top - 1))
        --top;
    QList<Element *> chain;
    for (int b = top; Element *link = c.verticalLineAt(a, b); ++b)
        chain << link;
    for (const Element *link : chain) {
        const QList<Element *> left = c.elementsAtCell(a - 1, link->row);
        const bool leftFree = std::none_of(left.begin(), left.end(), [](const Element *e) {
            return e->type != LINE_TYPE && e->type != VLINE_TYPE;
        });
        if (!leftFree || !onlyLinesAndLinks(c.elementsAtCell(a - 1, link->row - 1), true))
            return false;
    }
    for (Element *link : chain) {
        const int b = link->row;
        // Closes the gaps the move would open. For a link going from column 5 to 4 in row 2, row 1
        // gets a line at column 4 if it ended at 5, and row 2 gets one at column 5 if it continues
        // at 6.
        if (c.elementAt(a, b - 1) && !c.elementAt(a - 1, b - 1))
            c.addCell(new LineCell(a - 1, b - 1, 1));
        c.clearCell(a - 1, b);
        if (Element *old = c.verticalLineAt(a - 1, b))
            c.removeCell(old);
        link->setGridPos(a - 1, b);
        if (!c.elementAt(a, b) && c.elementAt(a + 1, b))
            c.addCell(new LineCell(a, b, 1));
    }
    return !chain.isEmpty();
}

bool Alignment::passB()
{
    for (int r = 0; r < c.rowCount; ++r) {
        for (int b = 1; b < c.rowExtent(r);) {
            // A link is tried before an element in the same cell, and that element waits until the
            // link has gone.
            if (c.verticalLineAt(b, r)) {
                if (shiftLinkChainLeft(b, r))
                    return true;
            } else if (Element *e = c.elementAt(b, r)) {
                if (e->col == b && shiftElementLeft(e))
                    return true;
                // Steps past the whole element; the minimum of 1 keeps the scan advancing even at
                // width 0.
                b = e->col + std::max(1, int(e->widthCells));
                continue;
            }
            ++b;
        }
    }
    return false;
}

bool Alignment::passC()
{
    for (int r = 1; r < c.rowCount; ++r) {
        for (int j = 0; j < c.rowExtent(r); ++j) {
            const QList<Element *> above = c.elementsAtCell(j, r - 1);
            const bool aboveTaken = std::any_of(above.begin(), above.end(),
                                                [](const Element *e) { return e->type != VLINE_TYPE; });
            Element *o = c.elementAt(j, r);
            if (o && o->col == j && NetworkCells::isOutputElement(o) && c.verticalLineAt(j, r) && !aboveTaken) {
                o->setGridPos(j, r - 1);
                Element *link = c.verticalLineAt(j, r);
                if (c.elementsAtCell(j, r + 1).isEmpty() && (j == 0 || c.elementsAtCell(j - 1, r).isEmpty()))
                    c.removeCell(link);
                return true;
            }
            // Ends the row at the first occupied cell above, so an output rises only if the row
            // above holds nothing but links from column 0 up to its own.
            if (aboveTaken)
                break;
        }
    }
    return false;
}

} // namespace

void removeEmptyRows(NetworkCells &cells)
{
    if (cells.rowCount == 1)
        return;
    QList<int> empty;
    for (int r = 0; r < cells.rowCount; ++r) {
        if (cells.elementsInRect(0, cells.rowExtent(r), r, r).isEmpty())
            empty << r;
    }
    // At least one row must remain: three empty rows lose only the last two.
    if (empty.size() == cells.rowCount)
        empty.removeFirst();
    if (!empty.isEmpty())
        cells.deleteRows(empty);
}

void alignNetworkCells(NetworkCells &cells)
{
    if (cells.elements.isEmpty())
        return;
    Alignment(cells).run();
    removeEmptyRows(cells);
    cells.redraw();
}
