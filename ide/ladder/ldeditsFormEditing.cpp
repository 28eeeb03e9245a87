/*
 * Turns the editor's commands (menu actions, palette picks and drops from the trees) into cells at
 * the cursor of the current network. A command checks that the network can be edited and that the
 * column and the call rules permit the cell, often asks for details in a dialog, then builds the
 * cell and hands it to insertCell of m_current. The call rules are kept as texts, where an empty
 * text means allowed, so one rule can be shown in a box or returned to a caller. Function and
 * function block calls meet in placeUserCall, while subprogram calls become a SubroutineCallCell.
 */
#include "ldeditsForm.h"

#include "Call_Element.h"
#include "CallBoxRules.h"
#include "Coil_Element.h"
#include "Contacts.h"
#include <ladder/cells/CellKinds.h>
#include <ladder/cells/Element.h>
#include "LDEditbaseForm.h"
#include "LDScene.h"
#include "LadderDialogs.h"
#include "SimpleCells.h"
#include "UserFunc_Element.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <frames/ProgramEditorFrame.h>
#include <plcmodel/PLCFun.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/SubsManager.h>
#include <plcmodel/ConstantSyntax.h>

#include <QDataStream>
#include <QDropEvent>
#include <QMimeData>
#include <QSet>
#include <QSignalBlocker>

#include <functional>

namespace {

void refuse(const QString &text)
{
    ModernMessageBox::information(nullptr, ldeditsForm::tr("Error"), text, QMessageBox::Ok);
}

} // namespace

// True also promises that m_current is not null; callers go on to use it without a further test.
bool ldeditsForm::isEditable() const
{
    return m_current && !m_current->ldScene()->isReadOnly() && !m_current->isEditingBlocked();
}

// Columns count from 0. Without a current network the result is false as well, so m_current may be
// used after a true result.
bool ldeditsForm::checkNotFirstColumn(bool report) const
{
    if (m_current && m_current->cursorColumn() != 0)
        return true;
    if (report)
        refuse(tr("The first column cannot be add FB /FC"));
    return false;
}

// An empty text means the call is allowed. The callee is tested before the host: a host of kind 2
// calling type 2 gets the "Only main" text, calling type 3 it gets the second text, and a host of
// kind 3 calling type 4 gets an empty one.
QString ldeditsForm::callNotAllowedText(int calleeType) const
{
    if (programKind() == 1)
        return QString();
    if (calleeType == 2 || calleeType == 5)
        return tr("Only main can call sub functions");
    if (programKind() == 2 || programKind() == 5)
        return tr("Sub modules and interrupt modules  cannot call anything");
    return QString();
}

bool ldeditsForm::checkCallAllowed(int calleeType, bool report) const
{
    const QString why = callNotAllowedText(calleeType);
    if (why.isEmpty())
        return true;
    if (report)
        refuse(why);
    return false;
}

// A host of kind 1 is never reported as part of a circle. Otherwise the callee closes one if it is
// the host itself, recognised by its full path, or if its own calls lead back to the host; the
// second search is made just for types 3 and 4.
bool ldeditsForm::isCallCycle(userfunbase *callee, bool report) const
{
    if (programKind() == 1 || !callee)
        return false;
    const QString own = hostFullPath();
    bool circular = callee->fullPath(true) == own;
    ProjectMag *project = projectMag();
    if (!circular && project && (callee->programType() == 3 || callee->programType() == 4))
        circular = project->callReaches(callee, qobject_cast<ProgramEditorFrame *>(m_hostFrame));
    if (circular && report)
        refuse(tr("models in a circle!"));
    return circular;
}

// Finds what a typed name would call, ignoring case and outer blanks. User blocks are searched
// before built-in definitions, so a user block hides a built-in function block or function of the
// same name.
userfunbase *ldeditsForm::callableBlockNamed(const QString &name) const
{
    ProjectMag *project = projectMag();
    const QString wanted = name.trimmed();
    // A plain instruction wins over a block with the same name: the result is null even if such a
    // block exists.
    if (!project || wanted.isEmpty() || findInstruction(wanted.toUpper(), InstructionFamily::Instruction))
        return nullptr;
    QList<SubsManager *> managers;
    if (plcProject())
        managers << plcProject()->getFBs() << plcProject()->getFCs();
    // The list order settles duplicates: the project's own blocks come before the global ones, and
    // in both groups function blocks come before functions.
    managers << project->globalFBs << project->globalFCs;
    for (SubsManager *manager : managers) {
        for (ProgramEditorFrame *block : manager ? manager->blockList() : QList<ProgramEditorFrame *>()) {
            if (block->name().compare(wanted, Qt::CaseInsensitive) == 0)
                return block;
        }
    }
    if (PLCFun *definition = findInstruction(wanted.toUpper(), InstructionFamily::FunctionBlock))
        return project->blockForInstruction(definition, true);
    if (PLCFun *definition = findInstruction(wanted.toUpper(), InstructionFamily::Function))
        return project->blockForInstruction(definition, false);
    return nullptr;
}

// Gives the first rule the call breaks as text and shows no box itself. An empty text means either
// that nothing forbids the call or that callee is null, so callers must tell these two apart.
QString ldeditsForm::userCallRefusal(userfunbase *callee, int column, const QStringList &operands) const
{
    if (!callee)
        return QString();
    if (column == 0)
        return tr("The first column cannot be add FB /FC");
    const QString why = callNotAllowedText(callee->programType());
    if (!why.isEmpty())
        return why;
    if (isCallCycle(callee, false))
        return tr("models in a circle!");
    const bool function = callee->programType() == 4;
    // One operand is too many for a function (1 > 0) but passes for a function block, where it is
    // the instance name; two are refused for both.
    if (operands.size() > (function ? 0 : 1))
        return function ? tr("A function call takes no operands: bind its pins on the box")
                        : tr("A function block call takes its instance name only: bind its pins on the box");
    // A function block without an operand gets past this test. The name is checked in upper case
    // but quoted in the message as it was typed.
    if (!function && !operands.isEmpty() && !isSymbolName(operands.first().toUpper()))
        return operands.first() + tr(": The name is invalid !");
    return QString();
}

// Builds the box without placing it in a network. Kind 1 has no instance, so a name passed along
// with it is dropped.
CallBoxCell *ldeditsForm::makeUserCallBox(userfunbase *block, int kind, const QString &instance, int col, int row)
{
    const QString name = kind == 1 ? QString() : instance;
    auto *box = new CallBoxCell(kind, col, row, 1, 1);
    box->userFunInfo->instname = name;
    box->userFunInfo->funpath = block->fullPath(true);
    // The box starts as 1 by 1 because its size depends on its pins. The ports must be rebuilt
    // from the block before the pins are read and measured.
    box->rebuildPorts(block);
    const std::vector<PortPtr> pins = box->allPortItems();
    box->widthCells = callBoxColumns(pins, name);
    box->heightCells = callBoxRows(pins);
    box->setGridPos(box->col, box->row);
    return box;
}

void ldeditsForm::openContactDialog(const QString &mnemonic)
{
    if (!isEditable())
        return;
    InstructionEntry entry;
    // What gets placed is the instruction the dialog returns, not the mnemonic passed in.
    // simplified() turns line breaks and runs of blanks in the comment into single spaces.
    if (LadderDialogs::runOperand(m_current->ldScene(), mnemonic, nullptr, &entry))
        placeContactOrCoil(entry.instruction, entry.operands, entry.comment.simplified());
}

// OUT becomes a coil. Other mnemonics go to makeContactElement, and one it does not know becomes
// an LdCell.
void ldeditsForm::placeContactOrCoil(const QString &mnemonic, const QStringList &operands, const QString &comment)
{
    if (!isEditable())
        return;
    // The position is taken before the insertion, because both the new cell and the next cursor
    // position are worked out from it.
    const int row = m_current->cursorRow();
    const int col = m_current->cursorColumn();
    Element *cell = nullptr;
    if (mnemonic == QLatin1String("OUT")) {
        // Refused before a cell is created, so there is nothing to free on this way out.
        if (col == 0) {
            refuse(tr("The first column cannot be add out instruction"));
            return;
        }
        cell = new CoilCell(col, row);
    } else {
        cell = makeContactElement(mnemonic, col, row);
        if (!cell)
            cell = new LdCell(col, row);
    }
    cell->setOperands(operands);
    const bool coil = cell->type == COIL_TYPE;
    if (!m_current->insertCell(cell))
        return;
    cell->setComment(comment);
    // A coil ends its row, so entry goes on at the start of the next one: after a coil at row 2,
    // column 9 the cursor goes to row 3, column 0. After a contact at row 2, column 3 it goes to
    // row 2, column 4.
    if (coil)
        selectNetworkCell(m_current, row + 1, 0, true);
    else
        selectNetworkCell(m_current, row, col + 1, true);
}

// Unlike openContactDialog, this leaves the placing to the scene, which also gets the comment
// unchanged.
void ldeditsForm::openInstructionDialog(const QString &text)
{
    if (!isEditable())
        return;
    LDScene *scene = m_current->ldScene();
    InstructionEntry entry;
    if (LadderDialogs::runInstruction(scene, text, nullptr, &entry, true))
        scene->enterInstruction(entry.instruction, entry.operands, entry.comment);
}

void ldeditsForm::addSubprogramCall()
{
    if (!isEditable() || !checkNotFirstColumn(true))
        return;
    // Tested before the dialog opens, so no path is asked for in vain. The outcome is the same as
    // that of checkCallAllowed for type 2.
    if (programKind() != 1) {
        refuse(tr("Only main can call sub functions"));
        return;
    }
    QString path;
    if (!LadderDialogs::runCall(m_current->ldScene(), QString(), QString(), &path))
        return;
    auto *call = new SubroutineCallCell(m_current->cursorColumn(), m_current->cursorRow(), 3);
    call->calleePath = path;
    m_current->insertCell(call);
}

// Tests just for a null block and an editable network. The column and call rules are left to the
// callers.
void ldeditsForm::placeUserCall(userfunbase *block, int kind, const QString &instance)
{
    if (!block || !isEditable())
        return;
    m_current->insertCell(makeUserCallBox(block, kind, instance, m_current->cursorColumn(), m_current->cursorRow()));
}

void ldeditsForm::addUserBlockCall(ProgramEditorFrame *block, const QString &instance)
{
    // Type 4 is drawn as kind 1, for which makeUserCallBox drops the instance; callers may
    // therefore pass a name for a function too.
    if (block)
        placeUserCall(block, block->programType() == 4 ? 1 : 0, instance);
}

// The tests run from left to right and stop at the first failure, so the user sees one message at
// most.
void ldeditsForm::placePaletteBlock(userfunbase *block, const QString &instance, int calleeType)
{
    if (checkNotFirstColumn(true) && checkCallAllowed(calleeType, true))
        placeUserCall(block, 0, instance);
}

void ldeditsForm::insertPaletteEntry(PLCFun *entry)
{
    // The isEditable test follows later, in openInstructionDialog or placeUserCall.
    if (!entry || !m_current || m_current->isLocked())
        return;
    if (entry->family() == 1) {
        openInstructionDialog(entry->name());
    } else if (entry->family() == 2) {
        // The lower-case block name serves as the instance name. Type 0 matches neither callee
        // type that callNotAllowedText singles out, so the host's kind alone decides.
        if (userfunbase *block = projectMag() ? projectMag()->blockForInstruction(entry, true) : nullptr)
            placePaletteBlock(block, block->name().toLower(), 0);
    } else if (entry->family() == 4) {
        userfunbase *block = projectMag() ? projectMag()->blockForInstruction(entry, false) : nullptr;
        if (block && checkNotFirstColumn(true) && checkCallAllowed(1, true))
            placeUserCall(block, 1, QString());
    }
}

// Lists the blocks of type 3 or 4 that may be called from here, the project's own first and then
// the global ones. Another type, or no open project manager, gives an empty list.
QList<PaletteBlock> ldeditsForm::paletteBlocks(int programType) const
{
    ProjectMag *project = projectMag();
    if (!project || (programType != 3 && programType != 4))
        return {};
    QList<QPair<QString, SubsManager *>> owners;
    if (plcProject())
        owners.append({plcProject()->name, programType == 3 ? plcProject()->getFBs() : plcProject()->getFCs()});
    owners.append({tr("Global"), project->globalManager(programType)});
    QList<PaletteBlock> blocks;
    for (const auto &[group, manager] : owners) {
        for (ProgramEditorFrame *block : manager ? manager->blockList() : QList<ProgramEditorFrame *>()) {
            // The editor's own block and the blocks that call it cannot be called from here.
            if (!isCallCycle(block, false))
                blocks.append({group, block->name(), block->comment, block->fullPath(true)});
        }
    }
    return blocks;
}

void ldeditsForm::insertPaletteBlock(const QString &path)
{
    placeProgramBlock(path);
}

// The dragged data is the block's path in UTF-8, so a drop takes the same way as
// insertPaletteBlock.
void ldeditsForm::dropProjectTreeItem(QDropEvent *event)
{
    if (event && event->mimeData()->hasFormat(QStringLiteral("darg_project_tree")))
        placeProgramBlock(QString::fromUtf8(event->mimeData()->data(QStringLiteral("darg_project_tree"))));
}

void ldeditsForm::placeProgramBlock(const QString &path)
{
    if (path.isEmpty() || !projectMag())
        return;
    auto *block = dynamic_cast<ProgramEditorFrame *>(projectMag()->findProgramBlock(path));
    if (!block || !isEditable())
        return;
    const int t = block->programType();
    // Types outside 2 to 4 are ignored without a message. After that the first broken rule is
    // reported and the rest are skipped: type 2 dropped into a host of kind 3 gives the "Only
    // main" text, and no circle is searched for.
    if (t < 2 || t > 4 || !checkCallAllowed(t, true) || isCallCycle(block, true) || !checkNotFirstColumn(true))
        return;
    if (t == 2) {
        auto *call = new SubroutineCallCell(m_current->cursorColumn(), m_current->cursorRow(), 3);
        call->calleePath = block->fullPath(true);
        m_current->insertCell(call);
    } else {
        addUserBlockCall(block, block->name());
    }
}

void ldeditsForm::dropFunctionTreeItem(QDropEvent *event)
{
    if (!event || !event->mimeData()->hasFormat(QStringLiteral("darg_funtion_tree")))
        return;
    QDataStream stream(event->mimeData()->data(QStringLiteral("darg_funtion_tree")));
    QString name;
    int family = 0;
    // QDataStream stores no field names, so the order and types read here must match what the drag
    // source wrote: the name, then the family as int.
    stream >> name >> family;
    PLCFun *entry = findInstruction(name, quint32(family));
    if (!entry)
        return;
    insertPaletteEntry(entry);
    // Reached for any entry that was found, even if the user cancels the dialog and no cell is
    // placed.
    event->acceptProposedAction();
}

void ldeditsForm::on_actionchangLD_triggered() { openContactDialog(QStringLiteral("LD")); }
void ldeditsForm::on_actionLDI_triggered() { openContactDialog(QStringLiteral("LDI")); }
void ldeditsForm::on_actionLDP_triggered() { openContactDialog(QStringLiteral("LDP")); }
void ldeditsForm::on_actionLDF_triggered() { openContactDialog(QStringLiteral("LDF")); }

void ldeditsForm::on_actionaddcoil_triggered()
{
    if (!isEditable())
        return;
    // Asked before the dialog opens, so the user does not fill it in for nothing;
    // placeContactOrCoil tests the column again for OUT.
    if (m_current->cursorColumn() == 0) {
        refuse(tr("The first column cannot be add out instruction"));
        return;
    }
    openContactDialog(QStringLiteral("COIL"));
}

void ldeditsForm::on_actionaddfun_triggered() { openInstructionDialog(QString()); }

void ldeditsForm::on_actionaddline_triggered()
{
    if (!isEditable())
        return;
    LDScene *scene = m_current->ldScene();
    m_current->insertCell(new LineCell(m_current->cursorColumn(), m_current->cursorRow(), 1));
    const int row = m_current->cursorRow();
    const int col = m_current->cursorColumn();
    // The cursor steps right just onto an empty cell inside the row. With an extent of 10 it moves
    // from column 8 to 9, but stays at 9, since 9 + 1 equals the extent.
    if (col + 1 != scene->rowExtent(row) && scene->elementsAtCell(col + 1, row).isEmpty())
        scene->moveCursor(row, std::min(col + 1, scene->rowExtent(row) - 1));
}

// The link is put into the row below the cursor, at the cursor's column. Where it does not fit,
// the command ends without a message.
void ldeditsForm::on_actionaddvline_triggered()
{
    if (!isEditable())
        return;
    LDScene *scene = m_current->ldScene();
    const int row = m_current->cursorRow();
    const int col = m_current->cursorColumn();
    if (col == 0 || col >= scene->rowExtent(row + 1))
        return;
    for (const Element *e : scene->elementsAtCell(col, row + 1)) {
        // Leaves the cell alone if it already has a link, or if an element that starts further
        // left reaches over it, such as one that starts at column 3 when the cursor is at 4. An
        // element that starts at this very column is no obstacle.
        if (e->type == VLINE_TYPE || e->col < col)
            return;
    }
    auto *link = new VerticalLinkCell(col, row + 1);
    if (!m_current->insertCell(link))
        return;
    // Keeps the scene's signals quiet until the method returns, so listeners do not hear of the
    // cursor move or the changes of selection.
    const QSignalBlocker block(scene);
    scene->moveCursor(row + 1, col);
    // Must come before the link is selected, or it would take that selection away again.
    scene->clearSelection();
    scene->drawingOf(link)->setSelected(true);
}

void ldeditsForm::on_actiondelerect_triggered()
{
    if (isEditable())
        m_current->ldScene()->onDelVectLine();
}

void ldeditsForm::on_action_call_triggered() { addSubprogramCall(); }

void ldeditsForm::on_actionAddUserFun_triggered()
{
    // The callee is not known until the dialog closes, so both types it could have are tested
    // first. The circle test needs the chosen block and has to wait.
    if (!isEditable() || !checkNotFirstColumn(true) || !checkCallAllowed(3, true) || !checkCallAllowed(4, true))
        return;
    FunctionChoice choice;
    if (LadderDialogs::runFunction(m_current->ldScene(), nullptr, QString(), QString(), QString(), &choice)
        && !isCallCycle(choice.block, true))
        addUserBlockCall(choice.block, choice.instance);
}

void ldeditsForm::placeModifier(const QString &mnemonic)
{
    if (!isEditable())
        return;
    if (m_current->cursorColumn() == 0) {
        // The scene words this refusal, as it is given the mnemonic.
        m_current->ldScene()->refuseLogicModifierAtColumnZero(mnemonic);
        return;
    }
    m_current->insertCell(makeLogicModifierElement(mnemonic, m_current->cursorColumn(), m_current->cursorRow()));
}

void ldeditsForm::on_actionReverser_triggered() { placeModifier(QStringLiteral("INV")); }
void ldeditsForm::on_actionRisingEdge_triggered() { placeModifier(QStringLiteral("MEP")); }
void ldeditsForm::on_actionFallingEdge_triggered() { placeModifier(QStringLiteral("MEF")); }
