/*
 * Turns IL lines into ladder fragments, each a group of cells with grid positions, an origin and a
 * cursor where the next cell goes. fragments() runs three steps: cellsFromIl makes a flat list of
 * cells, layoutCells places them and merges rungs at ANB and ORB, and joinBranches hangs the MRD
 * and MPP rungs below their MPS. Cells are raw pointers that pass from the flat list into a
 * fragment and between fragments, and a fragment deletes whatever it still holds. Merging
 * therefore empties the source before the source is deleted.
 */
#include "LadderIlImport.h"

#include "CallBoxCell.h"
#include "NetworkFragment.h"

#include <ladder/cells/CellKinds.h>
#include <ladder/cells/CompareCell.h>
#include <ladder/cells/InstructionCell.h>
#include <ladder/cells/OperandlessCells.h>
#include <ladder/cells/SubroutineCallCell.h>

#include <plcmodel/ComparisonMnemonics.h>
#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/ProjectLookup.h>
#include <plcmodel/userfunbase.h>

#include <QCoreApplication>

#include <algorithm>

// ---- IL branch points and fragments

MPSElement::MPSElement()
    : Element(0, 0, 1, 1)
{
    type = MPS_TYPE;
    cmd.mnemonic = QStringLiteral("MPS");
}

// Stands for both MRD and MPP: the mnemonic is MRD either way and only the text differs. `pair` is
// null when no MPS was open.
MPPElement::MPPElement(const QString &branchText, MPSElement *pair)
    : VerticalLinkCell(0, 0)
    , text(branchText)
    , mps(pair)
{
    type = MPP_TYPE;
    cmd.mnemonic = QStringLiteral("MRD");
}

// Cells that moved on through moveInto or takeCells have left these lists, so they are not deleted
// twice. takeCells leaves the pending MPS cells behind, and they end here.
NetworkFragment::~NetworkFragment()
{
    qDeleteAll(cells);
    qDeleteAll(pendingMps);
}

namespace {

// The kinds that do not advance the column: what follows such a cell in series goes below it, not
// beside it.
bool isBoxKind(const Element *e)
{
    return e && (e->type == FB_TYPE || e->type == COIL_TYPE || e->type == CALLFB_TYPE || e->type == USERFB_TYPE);
}

Element *vline(int col, int row)
{
    return new VerticalLinkCell(col, row);
}

Element *nopLine(int col, int row)
{
    auto *line = new LineCell(col, row, 1);
    line->setOperands({QStringLiteral("NOP")});
    return line;
}

} // namespace

// Parallel contacts ask for the same vertical several times; the set keeps one cell per position.
void NetworkFragment::addLink(int col, int row)
{
    if (links.contains({col, row}))
        return;
    links.insert({col, row});
    addCell(vline(col, row));
}

// Everything that holds a position moves together. A pending MPS left behind would make
// attachBranch use a stale column and row, and the link set is rebuilt because its entries are
// positions.
void NetworkFragment::shift(int dc, int dr)
{
    for (Element *e : cells + pendingMps)
        e->setGridPos(e->col + dc, e->row + dr);
    QSet<QPair<int, int>> moved;
    for (const QPair<int, int> &link : qAsConst(links))
        moved.insert({link.first + dc, link.second + dr});
    links = moved;
    originCol += dc;
    originRow += dr;
    cursorCol += dc;
    cursorRow += dr;
}

// Vertical links do not count as occupying a row, so they never push a parallel contact further
// down. An empty column gives 0, the same as one filled only in row 0.
int NetworkFragment::bottomRowInColumn(int col) const
{
    int bottom = 0;
    for (const Element *e : cells) {
        if (e->col == col && e->type != VLINE_TYPE && e->type != INVENT_TYPE)
            bottom = std::max(bottom, int(e->row));
    }
    return bottom;
}

// Looks at the row where each cell starts and ignores its height; a fragment without cells gives
// 0.
int NetworkFragment::maxRow() const
{
    int bottom = 0;
    for (const Element *e : cells)
        bottom = std::max(bottom, int(e->row));
    return bottom;
}

bool NetworkFragment::holdsMps(const Element *mps) const
{
    return mps && !pendingMps.isEmpty() && mps->type != MPP_TYPE
           && pendingMps.contains(const_cast<Element *>(mps));
}

// The source keeps its origin and cursor, which the append and attach methods still read
// afterwards; deleting it is left to the caller.
void NetworkFragment::moveInto(NetworkFragment *target)
{
    target->cells << cells;
    target->pendingMps << pendingMps;
    target->links.unite(links);
    cells.clear();
    pendingMps.clear();
    links.clear();
}

QList<Element *> NetworkFragment::takeCells()
{
    QList<Element *> out = cells;
    cells.clear();
    return out;
}

void NetworkFragment::appendSeries(NetworkFragment *other)
{
    if (Element *last = lastCell(); isBoxKind(last)) {
        // After a box the series continues underneath: a last box in row 0 with height 2 gets
        // verticals in rows 1 and 2, and a cursor in row 0 moves to row 2.
        for (int i = 1; i <= last->heightCells; ++i)
            addCell(vline(last->col, last->row + i));
        cursorRow += last->heightCells;
    }
    // The shift carries the other fragment's own cursor along, so that cursor is already right for
    // the joined fragment.
    other->shift(cursorCol, cursorRow);
    other->moveInto(this);
    cursorCol = other->cursorCol;
    cursorRow = other->cursorRow;
}

void NetworkFragment::appendParallel(NetworkFragment *other)
{
    const int bottom = maxRow();
    // Both branches must end in the same column before they are closed. With cursors at columns 3
    // and 1, the other branch gets lines in columns 1 and 2.
    if (cursorCol < other->cursorCol) {
        for (int i = 0; i < other->cursorCol - cursorCol; ++i)
            addCell(new LineCell(cursorCol + i, cursorRow, 1));
        cursorCol = other->cursorCol;
    } else if (cursorCol > other->cursorCol) {
        for (int i = 0; i < cursorCol - other->cursorCol; ++i)
            other->addCell(new LineCell(other->cursorCol + i, other->cursorRow, 1));
    }
    // Closes the new branch on the right; its left vertical must already be there, and layoutCells
    // adds it before calling.
    other->addCell(vline(cursorCol, other->cursorRow));
    // With the origin in row 0 and the lowest cell in row 1, verticals go into row 1 on both sides
    // and the new branch lands in row 2.
    for (int i = 1; i <= bottom - originRow; ++i) {
        addCell(vline(originCol, originRow + i));
        addCell(vline(cursorCol, originRow + i));
    }
    other->shift(originCol, bottom + 1);
    other->moveInto(this);
}

void NetworkFragment::attachBranch(NetworkFragment *other, const Element *mps)
{
    // Measured before the branch moves in, since its cells would raise the result. For an MPS at
    // column 2, row 0 and a bottom of 1, the branch starts at column 2, row 2, and a vertical in
    // row 1 bridges the gap.
    const int bottom = maxRow();
    other->shift(mps->col, bottom + 1);
    other->moveInto(this);
    for (int i = 1; i <= bottom - mps->row; ++i)
        addCell(vline(mps->col, mps->row + i));
    cursorCol = mps->col;
    cursorRow = other->originRow;
}

// ---- Cells from IL lines

void LadderIlImport::callBoxFromIl(int kind, const QStringList &tokens, QList<Element *> &cells)
{
    const QString word = kind == 0 ? QStringLiteral("FB") : QStringLiteral("FC");
    // The tokens are the mnemonic, block name, instance name, argument count and then the
    // arguments; fewer than three, or no project, is reported as an unknown command and adds no
    // cell.
    userfunbase *block = tokens.size() >= 3 && m_project ? m_project->findProgramBlock(tokens.at(1)) : nullptr;
    if (!block) {
        m_errors << QCoreApplication::translate("ldeditsForm", "unknown %1 command").arg(word);
        return;
    }
    const std::vector<PLC_VAR_PTR> vars = block->variables();
    auto *box = new CallBoxCell(kind, 0, 0, m_columns(vars, tokens.at(2)), callBoxRows(vars));
    box->userFunInfo->instname = tokens.at(2);
    box->userFunInfo->funpath = block->fullPath(true);
    box->rebuildPorts(vars);
    if (tokens.size() > 3 && parseKHConstant(tokens.at(3)) != 0) {
        const std::vector<PLC_VAR_PTR> &own = m_ownVariables;
        QStringList args = tokens.mid(4);
        for (int i = 0; i < args.size(); ++i) {
            QString &arg = args[i];
            // One of the program's own variable names is kept as it is, before any other reading
            // is tried.
            const bool ownName = std::any_of(own.begin(), own.end(), [&](const PLC_VAR_PTR &v) {
                return v && v->name() == arg;
            });
            if (ownName)
                continue;
            bool isNumber = false;
            const int n = arg.startsWith(QLatin1Char('#')) ? arg.mid(1).toInt(&isNumber) : -1;
            // The index counts from 0, so "#2" takes the name of the third own variable; an index
            // past the end falls through to the next test.
            if (isNumber && n >= 0 && size_t(n) < own.size()) {
                // Otherwise arguments pair with the interface variables by position, and a number
                // given for an enum becomes its literal.
                arg = own[size_t(n)]->name();
            } else if (size_t(i) < vars.size() && vars[size_t(i)]->dataType().kind() == PLC_TypeKind::Enum) {
                arg = vars[size_t(i)]->dataType().enumLiteral(qint32(parseKHConstant(arg)));
            }
        }
        box->setAllArgs(args);
    }
    cells << box;
}

QList<Element *> LadderIlImport::cellsFromIl(const QStringList &lines)
{
    QList<Element *> cells;
    // Works as a stack: MRD reads the innermost open MPS and leaves it open, MPP takes it off, so
    // nested branches pair correctly.
    QList<MPSElement *> branches;
    struct Prefix
    {
        const char *start;
        const char *stored;
        int type;
    };
    // Matched by prefix in this order, so the longer LDI, LDP and LDF must precede LD, and
    // likewise for AND and OR. Whatever follows the prefix is dropped, because the stored mnemonic
    // is set instead.
    static const Prefix contacts[] = {
        {"LDI", "LDI", LDI_TYPE},  {"LDP", "LDP", LDP_TYPE},   {"LDF", "LDF", LDF_TYPE}, {"LD", "LD", LD_TYPE},
        {"ANI", "ANI", LDI_TYPE},  {"ANDP", "ANDP", LDP_TYPE}, {"ANDF", "ANDF", LDF_TYPE}, {"AND", "AND", LD_TYPE},
        {"ORI", "ORI", LDI_TYPE},  {"ORF", "ORF", LDF_TYPE},   {"ORP", "ORP", LDP_TYPE}, {"OR", "OR", LD_TYPE},
        {"OUT", "OUT", COIL_TYPE},
    };
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        const QStringList tokens = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString m = tokens.first();
        const QStringList operands = tokens.mid(1);
        Element *cell = nullptr;
        // Must come before the prefix table, where "ORB" would match "OR". The cell is only a
        // marker that layoutCells consumes and deletes.
        if (m == QLatin1String("ANB") || m == QLatin1String("ORB")) {
            cell = new Element(0, 0, 1, 1);
            cell->setInstruction(m);
        } else if (m == QLatin1String("INV") || m == QLatin1String("MEP") || m == QLatin1String("MEF")) {
            cell = makeLogicModifierElement(m, 0, 0);
            cell->setInstruction(m);
        } else if (isComparisonMnemonic(m.toUpper())) {
            // The width is one column per token, so "LD= D0 K5" takes three.
            cell = new CompareCell(0, 0, int(tokens.size()));
            cell->setInstruction(m);
            cell->setOperands(operands);
        } else if (m == QLatin1String("MPS")) {
            auto *mps = new MPSElement;
            branches << mps;
            cell = mps;
        } else if (m == QLatin1String("MRD")) {
            cell = new MPPElement(QStringLiteral("MRD"), branches.isEmpty() ? nullptr : branches.last());
        } else if (m == QLatin1String("MPP")) {
            cell = new MPPElement(QStringLiteral("MRP"), branches.isEmpty() ? nullptr : branches.takeLast());
        } else if (m == QLatin1String("NOP")) {
            cell = new LineCell(0, 0, 1);
            cell->setInstruction(m);
        }
        if (!cell) {
            for (const Prefix &p : contacts) {
                if (!m.startsWith(QLatin1String(p.start)))
                    continue;
                cell = makeCellOfType(p.type, 0, 0);
                cell->setInstruction(QLatin1String(p.stored));
                if (!operands.isEmpty())
                    cell->setOperands(operands);
                break;
            }
        }
        // callBoxFromIl appends its own cell, or none on error, so the common append at the end of
        // the loop is skipped.
        if (!cell && (m.contains(QLatin1String("FB")) || m.contains(QLatin1String("FC")))) {
            callBoxFromIl(m.contains(QLatin1String("FB")) ? 0 : 1, tokens, cells);
            continue;
        }
        if (!cell && m == QLatin1String("CALL")) {
            auto *call = new SubroutineCallCell(0, 0, 3);
            // The importer names a subprogram it has made by the block's path.
            if (operands.size() == 1 && operands.first().contains(QLatin1Char('/')))
                call->calleePath = operands.first();
            else
                call->setOperands(operands);
            cell = call;
        }
        if (!cell) {
            QStringList kept = operands;
            // Of four or more operands only the third and fourth are kept, and the cell's width
            // follows from those two.
            if (m.startsWith(QLatin1String("ANYTO"), Qt::CaseInsensitive) && operands.size() >= 4)
                kept = QStringList{operands.at(2), operands.at(3)};
            cell = new InstructionCell(0, 0, int(kept.size()) + 1);
            cell->setInstruction(m);
            cell->setOperands(kept);
        }
        cells << cell;
    }
    return cells;
}

// ---- Layout

QList<NetworkFragment *> LadderIlImport::layoutCells(const QList<Element *> &cells)
{
    // Compared exactly, not by prefix; each of these mnemonics opens a new fragment.
    static const QStringList loads = {"LD",   "LDI",   "LDP",   "LDF",   "LD=",    "LDD=",  "LD>",   "LDD>",
                                      "LD<",  "LDD<",  "LD>=",  "LDD>=", "LD<=",   "LDD<=", "LD<>",  "LDD<>",
                                      "FLDD=", "FLDD>", "FLDD<", "FLDD>=", "FLDD<=", "FLDD<>"};
    QList<NetworkFragment *> result;
    NetworkFragment *r = nullptr;
    // The working cursor of `r`, copied into the fragment at the end of each pass so that a later
    // merge finds it there.
    int col = 0;
    int row = 0;
    auto startFragment = [&] {
        r = new NetworkFragment;
        result << r;
    };
    for (Element *c : cells) {
        const QString m = c->instruction();
        if (loads.contains(m)) {
            startFragment();
            r->addCell(c);
            c->setGridPos(0, 0);
            col = c->widthCells;
            row = 0;
        } else if (c->type == MPP_TYPE) {
            // Position 0, 0 is provisional: joinBranches later moves the whole fragment below its
            // MPS, and the vertical added here continues the link coming down from it.
            col = 0;
            row = 0;
            startFragment();
            r->addCell(c);
            c->setGridPos(0, 0);
            r->addCell(vline(0, 0));
        } else if (m == QLatin1String("ORB") || m == QLatin1String("ANB")) {
            delete c;
            // With fewer than two fragments there is nothing to join, and the cursor stays where
            // it was.
            if (result.size() < 2)
                continue;
            // ANB and ORB join the newest fragment to the one before it, which then becomes
            // current again and can be joined in turn.
            NetworkFragment *s = result.at(result.indexOf(r) - 1);
            if (m == QLatin1String("ORB")) {
                r->addCell(vline(r->originCol, r->cells.isEmpty() ? 0 : r->cells.first()->row));
                r->cursorCol = col;
                r->cursorRow = row;
                s->appendParallel(r);
                col = s->cursorCol;
            } else {
                s->appendSeries(r);
                col = s->cursorCol;
                row = s->cursorRow;
            }
            result.removeAll(r);
            // Its cells already belong to `s`, so only the emptied fragment goes.
            delete r;
            r = s;
        } else {
            if (!r)
                startFragment();
            // An MPS takes no room: it records where later branches attach and leaves the cursor
            // alone.
            if (c->type == MPS_TYPE) {
                r->addPendingMps(c);
                c->setGridPos(col, row);
            } else if (m.startsWith(QLatin1String("OR"))) {
                // The contact goes below the lowest occupied row between the origin and the cursor
                // column. For LD then OR with one-column contacts, it lands in row 1 with
                // verticals in row 1 at columns 0 and 1.
                int top = r->bottomRowInColumn(r->originCol);
                for (int i = 1; i <= col - r->originCol; ++i)
                    top = std::max(top, r->bottomRowInColumn(r->originCol + i));
                r->addCell(c);
                c->setGridPos(r->originCol, top + 1);
                for (int i = 1; i <= c->row - r->originRow; ++i)
                    r->addLink(c->col, r->originRow + i);
                // A shorter branch is filled up in its own row: with the cursor at column 3 and a
                // one-column contact at column 0, lines go into columns 1 and 2.
                if (col > c->col + c->widthCells) {
                    for (int i = 0; i <= col - c->col - c->widthCells - 1; ++i)
                        r->addCell(nopLine(c->widthCells + r->originCol + i, c->row));
                } else {
                    // A wider branch lengthens the current row instead: a three-column comparison
                    // against a cursor at column 1 adds lines in columns 1 and 2, and the cursor
                    // ends at 3.
                    while (col < c->col + c->widthCells)
                        r->addCell(nopLine(col++, row));
                }
                for (int i = 1; i <= c->row - row; ++i)
                    r->addLink(col, row + i);
            } else {
                // FOR and NEXT start in column 0 of the next row and get no vertical from a
                // preceding box.
                const bool loop = m == QLatin1String("NEXT") || m == QLatin1String("FOR");
                if (Element *last = r->lastCell(); isBoxKind(last) && !loop) {
                    for (int i = 1; i <= last->heightCells; ++i)
                        r->addCell(vline(last->col, last->row + i));
                    row += last->heightCells;
                }
                if (loop) {
                    col = 0;
                    row += 1;
                }
                r->addCell(c);
                c->setGridPos(col, row);
                // The column stays put after a box, so a following box stacks below it in the same
                // column.
                if (!isBoxKind(c))
                    col += c->widthCells;
            }
        }
        if (r) {
            r->cursorCol = col;
            r->cursorRow = row;
        }
    }
    return result;
}

QList<NetworkFragment *> LadderIlImport::joinBranches(QList<NetworkFragment *> fragments)
{
    for (int i = 0; i < fragments.size();) {
        NetworkFragment *q = fragments.at(i);
        // Only the first MRD or MPP cell counts; a fragment without one, or without a paired MPS,
        // stays a rung of its own.
        const auto branch = std::find_if(q->cells.begin(), q->cells.end(),
                                         [](const Element *e) { return e->type == MPP_TYPE; });
        auto *point = branch == q->cells.end() ? nullptr : dynamic_cast<MPPElement *>(*branch);
        if (!point || !point->mps) {
            ++i;
            continue;
        }
        const auto holder = std::find_if(fragments.begin(), fragments.end(),
                                         [&](const NetworkFragment *p) { return p->holdsMps(point->mps); });
        // The pending MPS cells of `q` move along, so a nested branch further on finds its point
        // in the merged fragment.
        if (holder != fragments.end() && *holder != q)
            (*holder)->attachBranch(q, point->mps);
        // `i` is not advanced, because the next fragment has moved into this index.
        fragments.removeAt(i);
        delete q;
    }
    return fragments;
}

LadderIlImport::LadderIlImport(const ProjectLookup *project, std::vector<PLC_VAR_PTR> ownVariables,
                               CallBoxColumns columns)
    : m_project(project)
    , m_ownVariables(std::move(ownVariables))
    , m_columns(std::move(columns))
{
}

// Errors are those of the latest call only. With `keepOnError` true, the lines that failed are
// simply absent from the result.
QList<NetworkFragment *> LadderIlImport::fragments(const QStringList &lines, bool keepOnError)
{
    m_errors.clear();
    const QList<Element *> cells = cellsFromIl(lines);
    if (!keepOnError && !m_errors.isEmpty()) {
        // The cells are not in any fragment yet, so nothing else would delete them.
        qDeleteAll(cells);
        return {};
    }
    return joinBranches(layoutCells(cells));
}
