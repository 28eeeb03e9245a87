/*
 * Keeps a network's cells as one flat list and answers grid questions by scanning it. Edits change
 * that list through add, remove, insertRows and removeRows, then tell the host what happened. A
 * check runs in a fixed order: old wiring dropped, rung checks, then wiring built anew. Wiring
 * means shared Point objects: two cells are joined when they hold the same Point pointer. Edits do
 * not update the points, so compile, which hands cells and points to LD_To_IL, relies on a check
 * made after the last edit.
 */
#include "NetworkCells.h"

#include "CallBoxCell.h"
#include "OwnedCellsHost.h"

#include <ladder/cells/Element.h>
#include <ladder/cells/Point.h>

#include <plcmodel/PLC.h>
#include <quillon/LD_To_IL.h>
#include <quillon/LdAiJsonExporter.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// Qt finds translations by context as well as text, so the context must stay the one the
// translation catalogue uses.
QString trText(const char *text)
{
    return QCoreApplication::translate("LDScene", text);
}

// Instructions that may stand in column 0 with nothing to their left; the predecessor check passes
// them over too. Case does not matter.
bool isStandaloneMnemonic(const QString &mnemonic)
{
    static const QStringList words = {"FOR", "NEXT", "EI", "LDI_", "DI", "SRET", "IRET", "FEND", "NOP", "END"};
    return words.contains(mnemonic.toUpper());
}

bool isContactKind(int type)
{
    return type == LD_TYPE || type == LDI_TYPE || type == LDP_TYPE || type == LDF_TYPE || type == CC_TYPE;
}

// Nothing may stand right of such a cell, so coveredBy extends its reach to the end of the row.
bool claimsRowToTheRight(const Element *e)
{
    return e->type == FB_TYPE || e->type == COIL_TYPE || e->type == CALLFB_TYPE || e->type == USERFB_TYPE;
}

int settingColumns = 16;

// Last resort of host(), so that grid queries and checks can run with neither a scene nor a
// network host. Operand PLC and monitoring keep the base class answers: none and false.
class UnshownCellsHost : public NetworkCellsHost
{
public:
    int columnSetting() const override { return ladderColumnSetting(); }
    void markCell(int, int) override {}
    void reportDiagnostic(int, const QString &, int, int, const Element *) override {}
    QSize callBoxCells(const CallBoxCell &box) const override { return QSize(box.widthCells, box.heightCells); }
};

} // namespace

int ladderColumnSetting()
{
    return settingColumns;
}

void setLadderColumnSetting(int columns)
{
    settingColumns = columns;
}

void NetworkCells::setHost(NetworkCellsHost *host)
{
    m_host = host;
    // A scene that stops showing the cells leaves them to their network.
    if (!host && m_networkHost) {
        for (Element *e : elements)
            takeIn(e);
    }
}

void NetworkCells::takeIn(Element *cell) const
{
    if (m_networkHost)
        cell->setHost(m_networkHost);
}

void NetworkCells::rebindOperands(const LoadedCells &loaded, PLC *plc)
{
    if (!plc)
        return;
    for (Element *e : loaded.takenOut)
        e->unbindOperands();
    for (Element *e : loaded.placed)
        e->bindOperands(plc);
}

NetworkCellsHost &NetworkCells::host() const
{
    static UnshownCellsHost unshown;
    if (m_host)
        return *m_host;
    return m_networkHost ? *m_networkHost : static_cast<NetworkCellsHost &>(unshown);
}

// add and remove keep a cell in only one of the two lists, so each cell is freed once.
NetworkCells::~NetworkCells()
{
    qDeleteAll(elements);
    qDeleteAll(m_takenOut);
    qDeleteAll(points);
}

bool NetworkCells::isOutputElement(const Element *cell)
{
    return cell->type == COIL_TYPE || cell->type == CALLFB_TYPE || cell->type == USERFB_TYPE
           || cell->type == FB_TYPE;
}

bool NetworkCells::isImportOnly(const Element *cell)
{
    return (cell->type == VLINE_TYPE && cell->col == 0) || cell->type == INVENT_TYPE || cell->type == MPP_TYPE
           || cell->type == MPS_TYPE;
}

bool NetworkCells::isLogicModifier(const Element *cell)
{
    return cell->type == INV_TYPE || cell->type == MEP_TYPE || cell->type == MEF_TYPE;
}

bool NetworkCells::refusedInFirstColumn(const Element *cell)
{
    return cell->col == 0 && (isLogicModifier(cell) || cell->type == COIL_TYPE || cell->type == USERFB_TYPE);
}

// One past the rightmost output whose height covers this row, or the whole column limit when there
// is none. With a coil in column 10 the result is 11, so the checks scan columns 0 to 10. A NOP
// does not end a row.
int NetworkCells::rowExtent(int row) const
{
    int last = -1;
    for (const Element *e : elements) {
        const bool output = e->type == COIL_TYPE || e->type == CALLFB_TYPE || e->type == USERFB_TYPE
                            || (e->type == FB_TYPE && e->cmd.mnemonic.compare(QLatin1String("NOP"), Qt::CaseInsensitive) != 0);
        if (output && row >= e->row && row < e->row + e->heightCells)
            last = std::max(last, e->col);
    }
    return last >= 0 ? last + 1 : columnLimit();
}

// A wide cell is found from any of its columns, but a tall one only from its first row. Use
// elementsAtCell to find a box from its lower rows too.
Element *NetworkCells::elementAt(int col, int row) const
{
    for (Element *e : elements) {
        if (e->type != VLINE_TYPE && e->row == row && col >= e->col && col < e->col + e->widthCells)
            return e;
    }
    return nullptr;
}

Element *NetworkCells::verticalLineAt(int col, int row) const
{
    for (Element *e : elements) {
        if (e->type == VLINE_TYPE && e->row == row && e->col == col)
            return e;
    }
    return nullptr;
}

// Bounds are inclusive, and a cell counts when any part of it overlaps the rectangle. A width or
// height below 1 is taken as 1. An empty `kinds` accepts every type.
QList<Element *> NetworkCells::elementsInRect(int col1, int col2, int row1, int row2, const QList<int> &kinds) const
{
    QList<Element *> found;
    for (Element *e : elements) {
        const int lastCol = e->col + std::max(1, e->widthCells) - 1;
        const int lastRow = e->row + std::max(1, e->heightCells) - 1;
        if (lastCol < col1 || e->col > col2 || lastRow < row1 || e->row > row2)
            continue;
        if (!kinds.isEmpty() && !kinds.contains(e->type))
            continue;
        found << e;
    }
    return found;
}

QList<Element *> NetworkCells::elementsAtCell(int col, int row, const QList<int> &kinds) const
{
    return elementsInRect(col, col, row, row, kinds);
}

Element *NetworkCells::elementById(int id) const
{
    for (Element *e : elements) {
        if (e->id == id)
            return e;
    }
    return nullptr;
}

QList<Element *> NetworkCells::elementsOfType(int code) const
{
    if (code < NC_TYPE)
        return elements;
    QList<Element *> found;
    for (Element *e : elements) {
        if (e->type == code)
            found << e;
    }
    return found;
}

// For a vertical link the answer depends on the outputs already in its row: a link in column 12 is
// refused once a coil stands in column 10, as the extent is then 11, but accepted before that.
bool NetworkCells::fallsOffGrid(const Element *e) const
{
    return (e->type == VLINE_TYPE && (e->col >= rowExtent(e->row) || e->row == 0)) || e->col < 0
           || e->col >= columnLimit() || e->row < 0;
}

// A vertical link replaces only another link on the same cell. Other cells replace what lies in
// their rectangle, except the link at their own left edge, which still joins them to the row
// above.
QList<Element *> NetworkCells::coveredBy(const Element *n) const
{
    if (n->type == VLINE_TYPE)
        return elementsAtCell(n->col, n->row, {VLINE_TYPE});
    const int c = n->col;
    const int d = claimsRowToTheRight(n) ? columnLimit() : n->col + n->widthCells - 1;
    const int e = n->row;
    const int g = n->row + n->heightCells - 1;
    QList<Element *> found;
    // A link belongs to the lower of the two rows it joins, so links in the next row hang from
    // this one. Those right of the cell's first column would lose what they hang from and go as
    // well.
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

int NetworkCells::columnLimit() const
{
    return std::max(host().columnSetting(), m_loadedColumns);
}

// The limit only grows. With a setting of 16, a cell of width 1 in column 19 raises it to 20 for
// this network.
void NetworkCells::keepColumnsOf(const QList<Element *> &cells)
{
    for (const Element *e : cells)
        m_loadedColumns = std::max(m_loadedColumns, e->col + e->widthCells);
}

bool NetworkCells::add(Element *cell)
{
    if (elements.contains(cell))
        return false;
    // A cell brought back by an undo leaves the taken-out list, or the destructor would free it
    // twice.
    m_takenOut.removeAll(cell);
    elements << cell;
    takeIn(cell);
    return true;
}

void NetworkCells::remove(Element *cell)
{
    if (elements.removeAll(cell) > 0)
        m_takenOut << cell;
}

// Ascending order matters because each row number counts the rows inserted before it. With rows 1
// and 3, a cell in row 2 moves to 3 and then to 4.
void NetworkCells::insertRows(QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    for (int r : rows) {
        for (Element *e : elements) {
            if (e->row >= r)
                e->setGridPos(e->col, e->row + 1);
        }
    }
    rowCount += rows.size();
}

int NetworkCells::rowsAbove(const QList<int> &rows, int row)
{
    return int(std::count_if(rows.begin(), rows.end(), [row](int r) { return r < row; }));
}

// `rows` must hold no duplicates, because its size is subtracted from rowCount. A tall cell goes
// only when its first row is among them.
QList<Element *> NetworkCells::removeRows(const QList<int> &rows)
{
    QList<Element *> taken;
    for (Element *e : elements) {
        const bool inRow = rows.contains(e->row);
        // A link needs a row above it. When row 0 is deleted, a link in row 1 would land in row 0,
        // so it is taken out too.
        const bool linkToTop = e->type == VLINE_TYPE && e->row - rowsAbove(rows, e->row) <= 0;
        if (inRow || linkToTop)
            taken << e;
    }
    for (Element *e : taken)
        remove(e);
    // Runs after the removal, so the cells taken out keep their old positions and restoreRows can
    // put them back unchanged.
    for (Element *e : elements)
        e->setGridPos(e->col, e->row - rowsAbove(rows, e->row));
    rowCount = std::max(1, rowCount - int(rows.size()));
    return taken;
}

bool NetworkCells::isReadOnly() const
{
    return locked || host().isMonitored();
}

// The cell is already in the list when the host hears of it, and the cursor moves last, once the
// cell is monitored and bound as the host asks.
bool NetworkCells::addCell(Element *cell)
{
    if (!cell || !add(cell))
        return false;
    NetworkCellsHost &shown = host();
    shown.cellAdded(cell);
    cell->monitored = shown.isMonitored();
    if (PLC *plc = shown.operandPlc())
        cell->bindOperands(plc);
    shown.cursorTo(cell->row, cell->col, true);
    return true;
}

void NetworkCells::removeCell(Element *cell)
{
    if (!cell || !elements.contains(cell))
        return;
    if (host().operandPlc())
        cell->unbindOperands();
    remove(cell);
    host().cellRemoved(cell);
}

void NetworkCells::addCells(QList<Element *> cells)
{
    for (Element *e : cells)
        addCell(e);
}

void NetworkCells::removeCells(QList<Element *> cells)
{
    for (Element *e : cells)
        removeCell(e);
}

void NetworkCells::clearCell(int col, int row)
{
    // The query returns a list of its own, so removing cells inside the loop does not disturb the
    // iteration.
    for (Element *e : elementsAtCell(col, row)) {
        if (e->type != VLINE_TYPE)
            removeCell(e);
    }
}

// Consecutive numbers give a solid block: for first 1 and count 2, a cell in row 1 moves to 2 and
// then to 3, leaving rows 1 and 2 empty.
void NetworkCells::insertEmptyRows(int first, int count)
{
    QList<int> rows;
    for (int i = 0; i < count; ++i)
        rows << first + i;
    restoreRows(rows, {});
}

// Reverses deleteRows. The rows go in before the cells, which still carry their old positions and
// must not be shifted. After rows 1 and 3 were deleted, a cell moved from row 4 to 2 goes back
// through 3 to 4.
void NetworkCells::restoreRows(QList<int> rows, const QList<Element *> &cells)
{
    std::sort(rows.begin(), rows.end());
    insertRows(rows);
    QList<Element *> restored;
    for (Element *e : cells) {
        if (add(e))
            restored << e;
    }
    host().rowsInserted(rows, restored);
}

// Rows outside the network and duplicates are dropped first. In a network of one row, deleting row
// 0 returns an empty row list together with the cells it emptied, so an empty `rows` does not mean
// that nothing was taken.
TakenRows NetworkCells::deleteRows(const QList<int> &rows)
{
    TakenRows taken;
    for (int r : rows) {
        if (r >= 0 && r < rowCount && !taken.rows.contains(r))
            taken.rows << r;
    }
    if (taken.rows.isEmpty())
        return taken;
    std::sort(taken.rows.begin(), taken.rows.end());
    // The first row stays so that an undo puts back as many rows as there were.
    const bool everyRow = taken.rows.size() == rowCount;
    if (everyRow)
        taken.rows.removeFirst();
    taken.cells = removeRows(taken.rows);
    if (everyRow) {
        // Only row 0 is left at this point. The copy is needed because remove changes `elements`
        // during the loop.
        const QList<Element *> firstRow = elements;
        for (Element *e : firstRow)
            remove(e);
        taken.cells << firstRow;
    }
    host().rowsRemoved(taken.rows, taken.cells);
    return taken;
}

void NetworkCells::leaveCursorAt(int row, int col)
{
    host().cursorTo(row, col, false);
}

void NetworkCells::redraw()
{
    host().redraw();
}

// The order of `cells` matters: a later cell displaces an earlier one it covers, and whether a
// vertical link fits depends on the outputs placed before it.
LoadedCells NetworkCells::load(const QList<Element *> &cells)
{
    LoadedCells loaded;
    loaded.takenOut = elements;
    for (Element *e : loaded.takenOut)
        remove(e);
    // An imported rung longer than this installation's setting keeps all its cells, as a read one does.
    keepColumnsOf(cells);
    for (Element *e : cells) {
        if (refusedInFirstColumn(e) && isLogicModifier(e))
            ++loaded.refusedModifiers;
        if (isImportOnly(e) || refusedInFirstColumn(e) || fallsOffGrid(e)) {
            delete e;
            continue;
        }
        QList<int> below;
        // With one row in the network, a cell in row 2 that is two rows high appends rows 1, 2 and
        // 3, which makes rowCount 4.
        for (int row = rowCount; row < e->row + e->heightCells; ++row)
            below << row;
        insertRows(below);
        // Must run before add, or the cell would find itself among those it covers. A displaced
        // cell of this same load moves from `placed` to `takenOut`, so no cell is reported in
        // both.
        for (Element *covered : coveredBy(e)) {
            remove(covered);
            loaded.placed.removeAll(covered);
            loaded.takenOut << covered;
        }
        add(e);
        loaded.placed << e;
    }
    return loaded;
}

bool NetworkCells::loadRungs(const QList<QList<Element *>> &rungs, LoadedCells *loaded)
{
    // Each rung starts two rows below the last row the one before takes, so that rungs never share a row.
    QList<Element *> cells;
    int start = 0;
    int rows = 0;
    for (const QList<Element *> &rung : rungs) {
        int last = -1;
        for (Element *e : rung) {
            if (isImportOnly(e)) {
                delete e;
                continue;
            }
            e->setGridPos(e->col, start + e->row);
            last = std::max(last, int(e->row + e->heightCells - 1));
            cells << e;
        }
        // A rung ending in row 1 gives rows = 2 and start = 3, leaving row 2 blank. A rung holding
        // only markers takes no space.
        if (last >= 0) {
            rows = last + 1;
            start = last + 2;
        }
    }
    if (cells.isEmpty())
        return false;
    const QList<Element *> old = elements;
    for (Element *e : old)
        remove(e);
    QList<int> changedRows;
    // The grid is empty by now, so only the row count changes: from 5 rows to 3 removes rows 3 and
    // 4, from 2 to 5 adds 2, 3 and 4.
    for (int row = std::min(rows, rowCount); row < std::max(rows, rowCount); ++row)
        changedRows << row;
    if (rows > rowCount)
        insertRows(changedRows);
    else
        removeRows(changedRows);
    *loaded = load(cells);
    // load saw an already emptied network, so the former cells are put in front of those displaced
    // during the load.
    loaded->takenOut = old + loaded->takenOut;
    return true;
}

Point *NetworkCells::newPoint(int col, int row)
{
    // Point takes the row first, unlike the column-first order used here.
    auto *point = new Point(row, col);
    points << point;
    return point;
}

// Cells refer to points without owning them, so their pointers are cleared together with the
// points. Needed before buildWiring, which reuses an end point it finds already set.
void NetworkCells::resetWiring()
{
    qDeleteAll(points);
    points.clear();
    for (Element *e : elements) {
        e->startPoint = nullptr;
        e->endPoint = nullptr;
    }
}

// Gives the cell `e` and the vertical link `v` of one grid position their points; either may be
// null. Relies on the row above and the cells to the left being done already. A missing neighbour
// marks the position and returns false.
bool NetworkCells::assignCellPoints(Element *e, Element *v)
{
    auto failAt = [this](int col, int row) {
        host().markCell(col, row);
        return false;
    };
    auto firstAbove = [this](int col, int row) -> Element * {
        const QList<Element *> items = elementsAtCell(col, row - 1);
        return items.isEmpty() ? nullptr : items.first();
    };
    if (v && e) {
        // In column 0 each row gets its own rail point.
        if (e->col == 0) {
            e->startPoint = newPoint(0, e->row);
            return true;
        }
        Element *x = firstAbove(e->col, e->row);
        if (!x)
            return failAt(e->col, e->row);
        // The link makes this the same node as the start of the cell above, so the cell, the link
        // and the end of the left neighbour all take that point.
        e->startPoint = x->startPoint;
        v->startPoint = v->endPoint = x->startPoint;
        // A horizontal line has no logic, so both its ends are one point until a right neighbour
        // changes its end.
        if (e->type == LINE_TYPE)
            e->endPoint = e->startPoint;
        if (Element *left = elementAt(e->col - 1, e->row))
            left->endPoint = e->startPoint;
        return true;
    }
    if (v) {
        if (v->col == 0)
            return true;
        Element *x = firstAbove(v->col, v->row);
        if (!x)
            return failAt(v->col, v->row);
        v->startPoint = v->endPoint = x->startPoint;
        if (Element *left = elementAt(v->col - 1, v->row))
            left->endPoint = x->startPoint;
        return true;
    }
    if (e) {
        if (e->col == 0) {
            e->startPoint = newPoint(0, e->row);
        } else {
            Element *left = elementAt(e->col - 1, e->row);
            if (!left)
                return failAt(e->col, e->row);
            if (!left->endPoint)
                left->endPoint = newPoint(e->col, e->row);
            e->startPoint = left->endPoint;
        }
        if (e->type == LINE_TYPE)
            e->endPoint = e->startPoint;
    }
    return true;
}

// Goes row by row from the left, the order assignCellPoints needs, then merges points that wires
// join. False when a neighbour is missing or a contact is shorted.
bool NetworkCells::buildWiring()
{
    for (int i = 0; i < rowCount; ++i) {
        const int extent = rowExtent(i);
        for (int c = 0; c < extent;) {
            Element *v = verticalLineAt(c, i);
            Element *e = elementAt(c, i);
            if (e && e->row != i)
                e = nullptr;
            if (!assignCellPoints(e, v))
                return false;
            c += e ? std::max(1, e->widthCells) : 1;
        }
    }
    // A wire can end up with two points: a line starts as P to P, then its right neighbour, joined
    // to the row above, sets its end to Q. P and Q are one node, so every use of P becomes Q.
    for (int kind : {LINE_TYPE, VLINE_TYPE}) {
        for (Element *link : elements) {
            if (link->type != kind || link->startPoint == link->endPoint || !link->startPoint || !link->endPoint)
                continue;
            Point *from = link->startPoint;
            Point *to = link->endPoint;
            for (Element *other : elements) {
                if (other == link)
                    continue;
                if (other->endPoint == from)
                    other->endPoint = to;
                if (other->startPoint == from)
                    other->startPoint = to;
            }
            // By now no cell but the link itself refers to the old point, and the list must drop
            // it before it is freed.
            points.removeAll(from);
            delete from;
            link->startPoint = to;
        }
    }
    // After merging, a contact with the same point on both sides is bridged by wire. The loop goes
    // on, so every such contact is reported.
    bool sound = true;
    for (Element *e : elements) {
        if (isContactKind(e->type) && e->startPoint && e->startPoint == e->endPoint) {
            host().reportDiagnostic(13, trText("Contact has identical input and output wire points (logic bypass)."), e->row,
                             e->col, e);
            sound = false;
        }
    }
    return sound;
}

// Returns true when a fault is found, the opposite of buildWiring, and stops at the first one.
bool NetworkCells::checkConnections()
{
    // Without `countTallBoxes`, a USERFB_TYPE box counts only in its first row, so a rung cannot
    // continue into its lower rows.
    auto itemAt = [this](int col, int row, bool countTallBoxes) {
        for (Element *x : elementsAtCell(col, row)) {
            if (countTallBoxes || x->type != USERFB_TYPE || x->row == row)
                return true;
        }
        return false;
    };
    for (int i = 0; i < rowCount; ++i) {
        const Element *previous = nullptr;
        const int extent = rowExtent(i);
        for (int j = 0; j < extent;) {
            Element *v = verticalLineAt(j, i);
            Element *e = elementAt(j, i);
            if (!e && v) {
                if (j == 0) {
                    host().reportDiagnostic(12, trText("Vertical line at column 0 is not connected to the power rail."), i, j, v);
                    return true;
                }
                if (v->col > 0 && v->row > 0 && !itemAt(v->col, v->row - 1, true)) {
                    host().reportDiagnostic(14, trText("Vertical branch has no component directly above it."), i, j, v);
                    host().markCell(v->col, v->row - 1);
                    return true;
                }
                ++j;
                previous = nullptr;
                continue;
            }
            if (!e) {
                ++j;
                previous = nullptr;
                continue;
            }
            // After a gap a cell needs a vertical link at its own column. A row whose first cell
            // stands in column 2 without one is reported here.
            if (!v && !previous && j > 0) {
                host().reportDiagnostic(12, trText("Rung cell has no left connection and no vertical branch."), i, j, nullptr);
                return true;
            }
            if (isOutputElement(e)) {
                if (j > 0) {
                    if (!itemAt(j - 1, i, true) && !v) {
                        host().reportDiagnostic(12, trText("Output/FB has no left connection on the rung."), i, j, e);
                        return true;
                    }
                } else if (!isStandaloneMnemonic(e->cmd.mnemonic)) {
                    host().reportDiagnostic(12, trText("Output/FB at column 0 is not connected to the power rail."), i, j, e);
                    return true;
                }
            } else {
                if (j > 0 && !itemAt(j - 1, i, true) && !v) {
                    host().reportDiagnostic(12, trText("Contact/instruction has no left connection on the rung."), i, j, e);
                    return true;
                }
                // A vertical link counts as continuation, which lets a parallel branch close: a
                // contact at column 0 of row 1 passes when a link stands at column 1 of that row.
                if (!itemAt(j + e->widthCells, i, false)) {
                    host().reportDiagnostic(12, trText("Element has no continuation to the right on the rung."), i, j, e);
                    return true;
                }
            }
            j += std::max(1, e->widthCells);
            previous = e;
        }
    }
    return false;
}

// Walks left over plain lines until it meets another kind of cell, which gives a path. At a gap it
// climbs the link at the gap's right edge and goes on in the row above. Reaching the rail over
// wire alone means no path. Each climb lowers the row by one, so the recursion ends.
bool NetworkCells::lacksPredecessorPath(int col, int row) const
{
    if (row < 0 || col == 0)
        return true;
    for (int k = col - 1; k >= 0; --k) {
        if (Element *x = elementAt(k, row)) {
            if (x->type != LINE_TYPE)
                return false;
            continue;
        }
        Element *v = verticalLineAt(k + 1, row);
        Element *y = elementAt(k + 1, row - 1);
        if (!v)
            return true;
        if (y && isOutputElement(y))
            return false;
        // For a coil at column 3 of row 1 with a link there and nothing to its left, this looks
        // left from column 3 of row 0, and a contact at column 2 there is a path.
        return lacksPredecessorPath(k + 1, row - 1);
    }
    return true;
}

bool NetworkCells::checkOutputPredecessors()
{
    for (int i = 0; i < rowCount; ++i) {
        // This `e` is a column: that of the rightmost output, or the last column when the row has
        // none. Rows under a tall output are skipped, as elementAt finds it only in its first row.
        const int e = rowExtent(i) - 1;
        Element *x = elementAt(e, i);
        if (!x || !isOutputElement(x) || (x->type == FB_TYPE && isStandaloneMnemonic(x->cmd.mnemonic)))
            continue;
        if (e > 0) {
            if (lacksPredecessorPath(e, i)) {
                host().reportDiagnostic(17, trText("Output element has no valid LD predecessor path on the rung."), i, e, x);
                return true;
            }
        } else {
            host().reportDiagnostic(17, trText("Output element at column 0 has no valid LD predecessor on the rung."), i, e, x);
            return true;
        }
    }
    return false;
}

// The old points go first, so after a failed rung check none are left and compile returns an empty
// string.
bool NetworkCells::checkNetwork()
{
    resetWiring();
    if (checkConnections() || checkOutputPredecessors())
        return false;
    return buildWiring();
}

// Sorts `elements` itself, so later users of the list, compile among them, get the cells by row
// and then column. A failing cell does not end the loop; the rest are still checked.
bool NetworkCells::checkOperands(PLC *target, int programType)
{
    if (target) {
        target->setInterruptContext(programType == 5 || programType == 6);
        target->resetTempAllocation();
    }
    std::stable_sort(elements.begin(), elements.end(), [](const Element *a, const Element *b) {
        return a->row != b->row ? a->row < b->row : a->col < b->col;
    });
    bool sound = true;
    for (Element *e : elements) {
        if (e->type == LINE_TYPE || e->type == VLINE_TYPE)
            continue;
        if (!e->checkOperands(target))
            sound = false;
    }
    return sound;
}

QString NetworkCells::compile(bool *error, PLC *target, int mode, int programType)
{
    // This early return leaves `*error` as it was, so the caller must set it beforehand.
    if (mode != 0 || elements.isEmpty() || points.isEmpty())
        return QString();
    const bool sound = checkOperands(target, programType);
    if (error)
        *error = !sound;
    if (!sound)
        return QString();
    LD_To_IL compiler(elements, points, target);
    return compiler.compile();
}

// Rebuilds the wiring without the rung checks, so it replaces the points of an earlier check. An
// empty network is no error and yields a record with empty logic. On success `*error` is not
// written here.
QString NetworkCells::aiJson(bool *error, PLC *target, const QString &label)
{
    if (elements.isEmpty()) {
        if (error)
            *error = false;
        const QJsonObject empty{{QStringLiteral("network"), label},
                                {QStringLiteral("logic_st"), QString()},
                                {QStringLiteral("elements"), QJsonArray()}};
        return QString::fromUtf8(QJsonDocument(empty).toJson(QJsonDocument::Indented));
    }
    resetWiring();
    if (!buildWiring()) {
        if (error)
            *error = true;
        return QString();
    }
    return LdAiJsonExporter::exportFromLDAsJson(elements, points, target, label, true, {});
}
