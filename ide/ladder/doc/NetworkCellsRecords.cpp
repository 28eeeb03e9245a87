/*
 * Turns a network's cells into XML records and back. Writing sets the row count and the two
 * switches on the network node, then appends one record per cell in list order. Reading builds the
 * whole batch of cells first and checks it before the network changes, so a refused read frees the
 * batch and leaves the network as it was. Call boxes take a path of their own, because their pins
 * come from the called block or the library and only the operands come from the record.
 */
#include "NetworkCells.h"

#include "CallBoxCell.h"

#include <ladder/cells/CellKinds.h>
#include <ladder/cells/Element.h>
#include <ladder/cells/SubroutineCallCell.h>

#include <plcmodel/OperandSyntax.h>
#include <plcmodel/userfunbase.h>

#include <QCoreApplication>
#include <QDomDocument>

#include <algorithm>

namespace {

// A missing or non-numeric attribute reads as 0, so a record without a col stands in column 0
// instead of failing.
int intAttribute(const QDomElement &e, const char *name)
{
    return e.attribute(QLatin1String(name)).toInt();
}

void addTextChild(QDomDocument &document, QDomElement &parent, const char *name, const QString &text)
{
    QDomElement child = document.createElement(QLatin1String(name));
    child.appendChild(document.createTextNode(text));
    parent.appendChild(child);
}

// Cells the placement would refuse where a file put them.
// Far beyond any rung the editor or an import lays out: a damaged record's row or column would otherwise have the
// editor lay out rails and grid for hours.
constexpr int kMaxSavedRows = 65536;
// Positions count from 0, so row 65535 and column 1023 are the last ones accepted, while a saved
// row count may be 65536 itself.
constexpr int kMaxSavedColumns = 1024;

// Judges a cell by its position and type alone; overlaps with other cells are not looked at. One
// cell that fails makes read() refuse the whole network.
bool standsWhereSaved(const Element *e)
{
    if (e->col < 0 || e->row < 0 || e->row >= kMaxSavedRows || e->col >= kMaxSavedColumns)
        return false;
    // A vertical link is stored in the lower of the two rows it joins, so in row 0 it would have
    // no row above to reach.
    if (e->type == VLINE_TYPE && e->row == 0)
        return false;
    // These kinds may not stand in the first column, against the rail: a coil saved at column 0 is
    // refused, the same coil at column 1 passes.
    const bool railRefused = e->type == COIL_TYPE || e->type == USERFB_TYPE || e->type == INV_TYPE
                             || e->type == MEP_TYPE || e->type == MEF_TYPE;
    return !(e->col == 0 && railRefused);
}

// A call box takes its pins from the called block's interface with the
// stored operands by pin name. A box whose block cannot be found keeps its
// stored pins and stays unresolved, so a save writes it back unchanged.
Element *readCallBox(const QDomElement &record, const ProjectLookup *project, const NetworkCellsHost &host)
{
    const int kind = intAttribute(record, "funtype");
    // The 4 by 2 size is provisional; the size the host answers with replaces it once the pins are
    // settled.
    auto *box = new CallBoxCell(kind, intAttribute(record, "col"), intAttribute(record, "row"), 4, 2);
    box->userFunInfo->funpath = record.attribute(QStringLiteral("funpath"));
    box->userFunInfo->instname = record.attribute(QStringLiteral("instname"));
    box->selectedOverloadType = record.attribute(QStringLiteral("selectedOverloadType"));
    // Keeps a reference to each pin that was read, so its operand can still be given back after
    // the box's ports are rebuilt.
    std::vector<PortPtr> stored;
    for (QDomElement var = record.firstChildElement(QStringLiteral("Var")); !var.isNull();
         var = var.nextSiblingElement(QStringLiteral("Var"))) {
        auto pin = std::make_shared<userFuncPortItem>();
        pin->name = var.attribute(QStringLiteral("Name"));
        pin->Refvar = var.attribute(QStringLiteral("Refvar"), QStringLiteral("<??\?>"));
        pin->varattribute = var.attribute(QStringLiteral("varattribute")).toInt();
        stored.push_back(pin);
        box->addPin(pin);
    }
    // Library calls are not looked up in the project. A library call without a definition also
    // keeps its stored pins, but is not marked unresolved here.
    userfunbase *block = box->isLibraryCall() ? nullptr : box->calledBlock(project);
    if (block) {
        box->rebuildPorts(block->variables());
        box->restoreStoredPins(stored);
    } else if (!box->isLibraryCall()) {
        box->unresolved = true;
    } else if (const PLCFun *definition = box->libraryDefinition(nullptr)) {
        // The file holds no pin types: they come from the catalogue again.
        const QString overload = box->selectedOverloadType;
        box->rebuildLibraryPorts(definition);
        box->restoreStoredPins(stored);
        // Put back last, so the box ends with the overload the file named, whatever the two calls
        // above did to the selection.
        box->selectedOverloadType = overload;
    }
    // Measured only now, because the answer can depend on the final pins.
    const QSize size = host.callBoxCells(*box);
    box->widthCells = size.width();
    box->heightCells = size.height();
    box->setGridPos(box->col, box->row);
    for (QDomElement child = record.firstChildElement(QStringLiteral("comment")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("comment")))
        box->setComment(child.text().simplified());
    return box;
}

// Makes one cell that belongs to no network yet, or returns null when the record yields none. Call
// boxes and subroutine calls leave early, since their records name a callee instead of an
// instruction line. The other kinds are built from op_codes, where the first token is the
// instruction and the rest are its operands.
Element *readCell(const QDomElement &record, const ProjectLookup *project, const NetworkCellsHost &host)
{
    const int col = intAttribute(record, "col");
    const int row = intAttribute(record, "row");
    const int type = intAttribute(record, "type");
    QString comment;
    // With several comment children the last one wins; simplified() folds line breaks and runs of
    // blanks into single spaces.
    for (QDomElement child = record.firstChildElement(QStringLiteral("comment")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("comment")))
        comment = child.text().simplified();
    if (type == USERFB_TYPE)
        return readCallBox(record, project, host);
    if (type == CALLFB_TYPE) {
        // The cast relies on makeCellOfType answering CALLFB_TYPE with a SubroutineCallCell.
        auto *call = static_cast<SubroutineCallCell *>(makeCellOfType(CALLFB_TYPE, col, row));
        call->calleePath = record.attribute(QStringLiteral("funpath"));
        call->setComment(comment);
        return call;
    }
    QStringList tokens;
    bool hasCodes = false;
    for (QDomElement child = record.firstChildElement(QStringLiteral("op_codes")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("op_codes"))) {
        tokens = splitOperands(child.text());
        hasCodes = true;
    }
    const bool operandless = type == LINE_TYPE || type == VLINE_TYPE || type == INV_TYPE || type == MEP_TYPE
                             || type == MEF_TYPE;
    // Lines, links and modifiers need no op_codes; another kind without an instruction gives no
    // cell.
    if (!operandless && (!hasCodes || tokens.isEmpty()))
        return nullptr;
    const bool box = type == CC_TYPE || type == FB_TYPE;
    // A box is asked for as many columns wide as its line has tokens, instruction included: MOV,
    // D0 and D1 make it 3 wide.
    Element *cell = makeCellOfType(type, col, row, box ? int(tokens.size()) : 1);
    if (!cell)
        return nullptr;
    if (box)
        cell->setInstruction(tokens.first());
    // mid(1) skips the instruction; a line that holds nothing else gives an empty operand list.
    if (!operandless)
        cell->setOperands(tokens.mid(1));
    cell->setComment(comment);
    return cell;
}

} // namespace

void NetworkCells::write(QDomDocument &document, QDomElement &network) const
{
    // read() takes this count as a minimum, so empty rows at the bottom survive a save.
    network.setAttribute(QStringLiteral("linenumber"), rowCount);
    network.setAttribute(QStringLiteral("lock"), locked ? 1 : 0);
    network.setAttribute(QStringLiteral("UnBuild"), unbuilt ? 1 : 0);
    for (const Element *e : elements)
        writeCell(document, network, e);
}

// Chooses the shape of the record by the cell's class, while readCell chooses by the type number,
// so class and type must agree for a cell to come back as it was.
void NetworkCells::writeCell(QDomDocument &document, QDomElement &parent, const Element *e)
{
    QDomElement record = document.createElement(QStringLiteral("element"));
    record.setAttribute(QStringLiteral("type"), e->type);
    record.setAttribute(QStringLiteral("row"), e->row);
    record.setAttribute(QStringLiteral("col"), e->col);
    if (const auto *box = dynamic_cast<const CallBoxCell *>(e)) {
        record.setAttribute(QStringLiteral("funpath"), box->userFunInfo->funpath);
        record.setAttribute(QStringLiteral("instname"), box->userFunInfo->instname);
        record.setAttribute(QStringLiteral("funname"), box->functionName());
        record.setAttribute(QStringLiteral("funtype"), box->callKind);
        record.setAttribute(QStringLiteral("selectedOverloadType"), box->selectedOverloadType);
        for (const PortPtr &pin : box->allPortItems()) {
            QDomElement var = document.createElement(QStringLiteral("Var"));
            var.setAttribute(QStringLiteral("Name"), pin->name);
            var.setAttribute(QStringLiteral("Refvar"), pin->Refvar);
            var.setAttribute(QStringLiteral("varattribute"), pin->varattribute);
            record.appendChild(var);
        }
    } else if (const auto *call = dynamic_cast<const SubroutineCallCell *>(e)) {
        record.setAttribute(QStringLiteral("funpath"), call->calleePath);
        addTextChild(document, record, "comment", e->cmd.comment);
    } else {
        // readCell cuts this line up again with splitOperands, so the line must keep the
        // instruction first and the operands after it.
        addTextChild(document, record, "op_codes", e->instructionLine());
        addTextChild(document, record, "comment", e->cmd.comment);
    }
    parent.appendChild(record);
}

// The cells come back in record order and belong to the caller, who must place or delete them.
QList<Element *> NetworkCells::readCells(const QDomElement &node, const ProjectLookup *project) const
{
    QList<Element *> cells;
    for (QDomElement record = node.firstChildElement(QStringLiteral("element")); !record.isNull();
         record = record.nextSiblingElement(QStringLiteral("element"))) {
        if (Element *cell = readCell(record, project, host()))
            cells << cell;
    }
    return cells;
}

// Adds to what the network holds instead of replacing it: the cells are appended and the row count
// only grows. The two switches are overwritten. error may be null.
bool NetworkCells::read(const QDomElement &network, const ProjectLookup *project, QString *error)
{
    QList<Element *> cells = readCells(network, project);
    for (const Element *e : cells) {
        if (standsWhereSaved(e))
            continue;
        // The message counts from 1. Widening to qint64 before the addition lets a damaged row of
        // 2147483647 show as 2147483648 instead of overflowing int.
        if (error)
            *error = QCoreApplication::translate("LDScene", "Network %1: the %2 cell at row %3, column %4 cannot "
                                                            "stand where it was saved; the program is not opened "
                                                            "so that nothing of it is lost.")
                         .arg(network.attribute(QStringLiteral("network")), elementTypeName(e->type))
                         .arg(qint64(e->row) + 1)
                         .arg(qint64(e->col) + 1);
        // None of the batch has joined the network yet, so the cells that passed the check are
        // freed too.
        qDeleteAll(cells);
        return false;
    }
    // A missing count reads as 0 and, like a negative one, loses to the current rowCount in the
    // maximum below.
    const int savedRows = network.attribute(QStringLiteral("linenumber")).toInt();
    if (savedRows > kMaxSavedRows) {
        if (error)
            *error = QCoreApplication::translate("LDScene", "Network %1 claims %2 rows, more than a network can hold; "
                                                            "the program is not opened so that nothing of it is lost.")
                         .arg(network.attribute(QStringLiteral("network")))
                         .arg(savedRows);
        qDeleteAll(cells);
        return false;
    }
    rowCount = std::max(rowCount, savedRows);
    // Cells may reach below the saved count: a box at row 4 that is 3 high takes rows 4 to 6, so
    // at least 7 rows are needed.
    for (const Element *e : cells)
        rowCount = std::max(rowCount, e->row + e->heightCells);
    // The whole batch is in the list before takeIn sees its first cell.
    elements << cells;
    for (Element *e : cells)
        takeIn(e);
    // A network saved with more columns than this installation's setting keeps them all.
    keepColumnsOf(elements);
    // A nonzero number means on; a missing or unreadable value means off.
    locked = network.attribute(QStringLiteral("lock"), QStringLiteral("0")).toUInt() != 0;
    unbuilt = network.attribute(QStringLiteral("UnBuild"), QStringLiteral("0")).toUInt() != 0;
    return true;
}
