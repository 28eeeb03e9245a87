/*
 * Turns typed instructions and edit dialogs into ladder cells. A mnemonic and its operands pass
 * through buildInstructionCells, which makes the cells without touching the grid; the main cell
 * then takes its operands, and only after that are the cells placed. entryRefusal runs the same
 * steps and deletes the cells, so a check and an entry refuse by the same rules. Editing an
 * existing cell makes a new cell and swaps it in by a command, except that a change of comment
 * alone is written to the cell directly.
 */
#include "LDScene.h"

#include "CC_Element.h"
#include "CallBoxRules.h"
#include <ladder/cells/CellKinds.h>
#include "Call_Element.h"
#include "Coil_Element.h"
#include "Contacts.h"
#include <ladder/cells/Element.h>
#include "FB_Element.h"
#include <ladder/doc/LDSceneOwner.h>
#include <ladder/doc/undo/LadderCommands.h>
#include "LadderDialogs.h"
#include "LadderParams.h"
#include "SimpleCells.h"
#include "UserFunc_Element.h"
#include "ldeditsForm.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <frames/ProgramEditorFrame.h>
#include <plcmodel/ComparisonMnemonics.h>
#include <plcmodel/OperandSyntax.h>
#include <plcmodel/userfunbase.h>
#include <project/ProjectMag.h>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QSignalBlocker>

#include <algorithm>

namespace {

QString trText(const char *text)
{
    // These helpers are free functions without tr(), so they look texts up in the scene's own
    // context.
    return QCoreApplication::translate("LDScene", text);
}

void showError(const QString &text)
{
    ModernMessageBox::information(nullptr, trText("Error"), text, QMessageBox::Ok);
}

// The count of a VLINE, HLINE or LINE form; 0 when the text is no line form.
int lineFormCount(const QString &mnemonic, QString *word)
{
    // The count runs from 1 to 99 without a leading zero: "vline3" gives 3, "LINE" gives 1,
    // "LINE0" is no line form. "HLINE60" does match, so that callers can refuse it as too long
    // instead of taking it for an instruction.
    static const QRegularExpression pattern(QStringLiteral("^(VLINE|HLINE|LINE)((50|[1-9][0-9]?))?$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(mnemonic);
    if (!m.hasMatch())
        return 0;
    *word = m.captured(1).toUpper();
    return m.captured(2).isEmpty() ? 1 : m.captured(2).toInt();
}

// The contact kind of a load, series or parallel mnemonic; 0 for any other text.
int contactType(const QString &m)
{
    // Matches upper case only, so makeContactElement and buildInstructionCells convert first. LD,
    // AND and OR share one kind: what makes a contact parallel is the vertical links added beside
    // it, not the cell.
    if (m == QLatin1String("LD") || m == QLatin1String("AND") || m == QLatin1String("OR"))
        return LD_TYPE;
    if (m == QLatin1String("LDI") || m == QLatin1String("ANI") || m == QLatin1String("ORI"))
        return LDI_TYPE;
    if (m == QLatin1String("LDP") || m == QLatin1String("ANDP") || m == QLatin1String("ORP"))
        return LDP_TYPE;
    if (m == QLatin1String("LDF") || m == QLatin1String("ANDF") || m == QLatin1String("ORF"))
        return LDF_TYPE;
    return 0;
}

Element *makeContact(int type, int col, int row)
{
    // Kind 0 falls back to a plain LD contact, which editElement relies on when it passes
    // contactType's result unchecked.
    return makeCellOfType(type ? type : LD_TYPE, col, row);
}

} // namespace

Element *makeContactElement(const QString &mnemonic, int col, int row)
{
    const int type = contactType(mnemonic.toUpper());
    return type ? makeContact(type, col, row) : nullptr;
}

namespace {

bool isOrForm(const QString &m)
{
    return m == QLatin1String("OR") || m == QLatin1String("ORI") || m == QLatin1String("ORP")
           || m == QLatin1String("ORF");
}

QString logicModifierColumnZeroText(const QString &mnemonic)
{
    const QString m = mnemonic.toUpper();
    if (m == QLatin1String("INV"))
        return trText("The first column cannot be add reverser instruction");
    if (m == QLatin1String("MEP"))
        return trText("The first column cannot be add ising instruction");
    if (m == QLatin1String("MEF"))
        return trText("The first column cannot be add Falling instruction");
    return trText("The first column cannot contain logic modifier instructions (INV, MEP, MEF).");
}

} // namespace

// Does not look at the column itself: it shows the message and always returns true, so the caller
// tests for column 0 first.
bool LDScene::refuseLogicModifierAtColumnZero(const QString &mnemonic)
{
    showError(logicModifierColumnZeroText(mnemonic));
    return true;
}

// Gives one missing link at a time, the left side first. At column 2 the first call gives a link
// at 2; once that is in the grid the next gives one at 3, and then null. The caller owns the new
// link.
Element *LDScene::orBranchLink(int c, int r) const
{
    if (!verticalLineAt(c, r))
        return new VerticalLinkCell(c, r);
    if (!verticalLineAt(c + 1, r))
        return new VerticalLinkCell(c + 1, r);
    return nullptr;
}

// Adds both sides at once, where missing: replacing a cell has no second entry that could close
// the branch.
void LDScene::addOrBranchLinks(int c, int r, QList<Element *> &cells) const
{
    if (!verticalLineAt(c, r))
        cells << new VerticalLinkCell(c, r);
    if (!verticalLineAt(c + 1, r))
        cells << new VerticalLinkCell(c + 1, r);
}

// Makes the new cells for one instruction and puts them in `cells`, which the caller must place or
// delete; `main` is the one that takes operands and comment. On false, `refusal` holds the text to
// show, or stays empty when the user cancelled a dialog. The branches run in order, so a built-in
// mnemonic wins over a user block of the same name.
bool LDScene::buildInstructionCells(const QString &mnemonic, const QStringList &operands, int c, int r,
                                    CellBuild build, QList<Element *> &cells, Element *&main, QString *refusal)
{
    const QString m = mnemonic.toUpper();
    const bool inPlace = build == CellBuild::InPlace;
    main = nullptr;
    auto refuse = [refusal](const QString &text) {
        *refusal = text;
        return false;
    };
    if (const int type = contactType(m)) {
        // An OR form branches off the row above, and row 0 has none.
        if (isOrForm(m) && r == 0)
            return refuse(trText("The editing position is incorrect."));
        main = makeContact(type, c, r);
        cells << main;
        if (isOrForm(m)) {
            if (inPlace)
                addOrBranchLinks(c, r, cells);
            else if (Element *link = orBranchLink(c, r))
                cells << link;
        }
        return true;
    }
    ldeditsForm *editor = programEditor();
    userfunbase *callee = nullptr;
    if (m == QLatin1String("OUT")) {
        if (c == 0)
            return refuse(trText("The first column cannot be inserted out instruction"));
        main = new CoilCell(c, r);
    } else if (m == QLatin1String("CALL")) {
        if (c == 0)
            return refuse(trText("The first column cannot be inserted call instruction"));
        // The check before the dialog closes does not open the target dialog.
        if (build == CellBuild::Check)
            return true;
        QString path;
        // Cancelled: the refusal stays empty, so the caller shows no message.
        if (!LadderDialogs::runCall(this, QString(), QString(), &path))
            return false;
        auto *call = new SubroutineCallCell(c, r, 3);
        call->calleePath = path;
        main = call;
    } else if (isComparisonMnemonic(m)) {
        main = new CompareCell(c, r, int(operands.size()) + 1);
        // Set here, so that the cell knows its instruction before the callers hand it the
        // operands.
        main->setInstruction(m);
    } else if (isEdgeModifierMnemonic(m)) {
        if (c == 0)
            return refuse(logicModifierColumnZeroText(m));
        main = makeLogicModifierElement(m, c, r);
    } else if (editor && (callee = editor->callableBlockNamed(m))) {
        // Looked up only with a program editor; without one the name falls through to the plain
        // instruction below.
        const QString why = editor->userCallRefusal(callee, c, operands);
        if (!why.isEmpty())
            return refuse(why);
        const int kind = callee->programType() == 4 ? 1 : 0;
        // Like a block taken from the palette, a function block named alone gets its name in lower case.
        const QString instance = operands.isEmpty() ? callee->name().toLower() : operands.first();
        main = ldeditsForm::makeUserCallBox(callee, kind, instance, c, r);
    } else {
        // Only instructions that need no condition before them may stand in the first column.
        if (c == 0 && !isUnconditionalMnemonic(m))
            return refuse(inPlace ? trText("The first column cannot be inserted with function instruction")
                                  : trText("The first column cannot be inserted funciton instruction"));
        main = new InstructionCell(c, r, int(operands.size()) + 1);
        main->setInstruction(m);
    }
    cells << main;
    return true;
}

namespace {

// Gives the main cell its operands; false when it refuses them. A call box
// took its instance name when it was made.
bool takeOperands(Element *main, const QStringList &operands)
{
    return main->type == USERFB_TYPE || main->setOperands(operands);
}

QString operandRefusalText()
{
    return trText("Variable input range error");
}

// Gives the main cell its operands; refused operands delete every new cell.
bool acceptOperands(QList<Element *> &cells, Element *main, const QStringList &operands)
{
    if (takeOperands(main, operands))
        return true;
    // `main` is one of these cells and is gone as well, so callers must return at once.
    qDeleteAll(cells);
    cells.clear();
    ModernMessageBox::critical(nullptr, trText("Create failed"), operandRefusalText(), QMessageBox::Ok);
    return false;
}

} // namespace

QString LDScene::entryRefusal(const QString &mnemonic, const QStringList &operands, const Element *replaced)
{
    // Without a cell to replace, the entry is judged at the cursor.
    const int c = replaced ? replaced->col : cursorCell->col;
    const int r = replaced ? replaced->row : cursorCell->row;
    QString word;
    if (const int count = lineFormCount(mnemonic, &word))
        return !replaced && count > 50 ? trText("too much line count.") : QString();
    QList<Element *> cells;
    Element *main = nullptr;
    QString refusal;
    // `main` is null for a CALL, whose target is not chosen during a check, so its operands are
    // not tested.
    if (buildInstructionCells(mnemonic, operands, c, r, CellBuild::Check, cells, main, &refusal) && main
        && !takeOperands(main, operands))
        refusal = operandRefusalText();
    qDeleteAll(cells);
    return refusal;
}

// Enters a line at the cursor. On each failure `ok` stays false and nextColumn remains the
// cursor's column, so the caller does not move on.
LDScene::EntryResult LDScene::enterInstruction(const QString &mnemonic, const QStringList &operands,
                                               const QString &comment)
{
    EntryResult result;
    const int c = cursorCell->col;
    const int r = cursorCell->row;
    result.row = r;
    result.nextColumn = c;
    QList<Element *> cells;
    QString word;
    if (const int count = lineFormCount(mnemonic, &word)) {
        if (count > 50) {
            showError(trText("too much line count."));
            return result;
        }
        const bool vertical = word == QLatin1String("VLINE");
        // From column 2, row 1, VLINE3 fills rows 1 to 3 of column 2, and HLINE3 fills columns 2
        // to 4 of row 1.
        for (int k = 0; k < count; ++k) {
            if (vertical)
                cells << new VerticalLinkCell(c, r + k);
            else
                cells << new LineCell(c + k, r, 1);
        }
        int next = c;
        for (const Element *e : cells)
            next = std::max(next, vertical ? e->col : e->col + e->widthCells);
        if (!placeElements(cells, vertical ? r + 1 : r, c))
            return result;
        result.ok = true;
        result.nextColumn = next;
        return result;
    }
    Element *main = nullptr;
    QString refusal;
    if (!buildInstructionCells(mnemonic, operands, c, r, CellBuild::AtCursor, cells, main, &refusal)) {
        if (!refusal.isEmpty())
            showError(refusal);
        return result;
    }
    if (!acceptOperands(cells, main, operands))
        return result;
    // The next column is the furthest right edge of the new cells. A vertical link counts only by
    // its column: a contact one cell wide at column 3 with a link at 3 gives 4.
    int next = c;
    for (const Element *e : cells)
        next = std::max(next, e->type == VLINE_TYPE ? e->col : e->col + e->widthCells);
    if (!placeElements(cells, r, c))
        return result;
    // Placement has taken the cells over, so `main` is used only once it is found in the grid.
    if (!elementList.contains(main))
        return result;
    main->setComment(comment);
    drawingOf(main)->update();
    result.ok = true;
    // Read back from the cell, as its row after placement is the one that counts.
    result.row = main->row;
    result.nextColumn = next;
    return result;
}

// `old` only supplies the position, copied before any dialog or placement runs; the new cells are
// placed there with both branch links for an OR form.
void LDScene::replaceWithInstruction(Element *old, const QString &mnemonic, const QStringList &operands,
                                     const QString &comment)
{
    if (!old)
        return;
    const int c = old->col;
    const int r = old->row;
    QList<Element *> cells;
    Element *main = nullptr;
    QString refusal;
    if (!buildInstructionCells(mnemonic, operands, c, r, CellBuild::InPlace, cells, main, &refusal)) {
        if (!refusal.isEmpty())
            showError(refusal);
        return;
    }
    if (!acceptOperands(cells, main, operands))
        return;
    if (placeElements(cells, r, c) && elementList.contains(main))
        main->setComment(comment);
}

// False means the cell was not edited: read-only, a cancelled operand or instruction dialog, a
// refusal or a kind without an editor. A subroutine call returns true even when its dialog was
// cancelled or the target stayed the same.
bool LDScene::editElement(Element *e)
{
    if (!e || isReadOnly())
        return false;
    InstructionEntry entry;
    switch (e->type) {
    case LD_TYPE:
    case LDI_TYPE:
    case LDP_TYPE:
    case LDF_TYPE:
    case COIL_TYPE: {
        if (!LadderDialogs::runOperand(this, QString(), e, &entry))
            return false;
        // A cell without an instruction text counts as LD, so leaving it at LD in the dialog is no
        // change.
        const QString current = e->instruction().isEmpty() ? QStringLiteral("LD") : e->instruction();
        if (entry.instruction == current && entry.operands == e->operands()) {
            e->setComment(entry.comment);
            drawingOf(e)->update();
            return true;
        }
        Element *cell = nullptr;
        if (entry.instruction == QLatin1String("OUT"))
            cell = new CoilCell(e->col, e->row);
        else
            cell = makeContact(contactType(entry.instruction), e->col, e->row);
        // Tested before any command holds the new cell, so a refusal can delete it and leave the
        // old one in the grid.
        if (!cell->setOperands(entry.operands)) {
            ModernMessageBox::warning(nullptr, trText("Warning"), trText("Command error"), QMessageBox::Ok);
            delete cell;
            return false;
        }
        cell->setComment(entry.comment);
        pushCommand(new modfiyitem(e, cell, m_cells));
        return true;
    }
    case CC_TYPE:
    case FB_TYPE: {
        if (!LadderDialogs::runInstruction(this, QString(), e, &entry, true))
            return false;
        // The cell's text is raised to upper case, so that a difference in case alone does not
        // rebuild it.
        if (entry.instruction == e->instruction().toUpper() && entry.operands == e->operands()) {
            e->setComment(entry.comment);
            drawingOf(e)->update();
            return true;
        }
        replaceWithInstruction(e, entry.instruction, entry.operands, entry.comment);
        return true;
    }
    case CALLFB_TYPE: {
        // Only a program of type 1 may call subroutines; a scene without an owner is not
        // restricted.
        if (ownerForm && ownerForm->programType() != 1) {
            showError(trText("Functional modules cannot call sub functions"));
            return false;
        }
        auto *call = static_cast<SubroutineCallCell *>(e);
        QString path;
        if (LadderDialogs::runCall(this, call->functionName(), call->calleePath, &path) && path != call->calleePath) {
            // The path is changed on a clone, so the command can bring back the old cell with its
            // old target.
            Element *copy = nullptr;
            call->clone(&copy);
            static_cast<SubroutineCallCell *>(copy)->calleePath = path;
            pushCommand(new modfiyitem(e, copy, m_cells));
            // The copy has a drawing of its own, which must be selected anew.
            if (ElementItem *shown = drawingOf(copy))
                shown->setSelected(true);
        }
        return true;
    }
    case USERFB_TYPE:
        return editCallBox(static_cast<CallBoxCell *>(e));
    default:
        return false;
    }
}

bool LDScene::editCallBox(CallBoxCell *box)
{
    if (box->isLibraryCall())
        return false;
    // Without an owner the kind counts as 1, which may call blocks.
    const int kind = ownerForm ? ownerForm->programType() : 1;
    if (kind == 2 || kind == 5) {
        showError(trText("Sub modules and interrupt modules  cannot call FB/FC functions"));
        return false;
    }
    ldeditsForm *editor = programEditor();
    userfunbase *current = box->calledBlock(editor ? editor->projectMag() : nullptr);
    FunctionChoice choice;
    // A cancelled dialog, no chosen block, or a choice that would make the calls run in a circle
    // leaves the box as it is.
    if (!LadderDialogs::runFunction(this, current, box->userFunInfo->instname, box->inputArgsText(),
                                    box->outputArgsText(), &choice)
        || !choice.block || (editor && editor->isCallCycle(choice.block, true)))
        return false;
    const QString path = choice.block->fullPath(true);
    const bool function = choice.block->programType() == 4;
    // A function keeps no instance, so its name is empty in the comparison below and in the new
    // box.
    const QString instance = function ? QString() : choice.instance;
    if (instance == box->userFunInfo->instname && path == box->userFunInfo->funpath)
        return false;
    const std::vector<PLC_VAR_PTR> vars = choice.block->variables();
    // The box is sized from the chosen block's variables, so another block may make it larger or
    // smaller.
    auto *edited = new CallBoxCell(function ? 1 : 0, box->col, box->row, callBoxColumns(vars, choice.block->name()),
                                        callBoxRows(vars));
    edited->userFunInfo->instname = instance;
    edited->userFunInfo->funpath = path;
    // The pins are built before the operand texts are set, since the texts are spread over them.
    edited->rebuildPorts(vars);
    // The operands stay with the pins in order, whichever block is called now.
    edited->setInputArgsText(box->inputArgsText());
    edited->setOutputArgsText(box->outputArgsText());
    replaceElement(edited, box);
    return true;
}
