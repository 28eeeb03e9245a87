/*
 * Holds the undo steps for rows and tabs of the variable and constant tables. Row commands keep a
 * row index and private copies of the variable, and writeVarRow or writeConstRow puts such a copy
 * back into the PLC and the table. Row commands and VarNewTabCmd are pushed after the change is
 * made, so m_skip lets the redo that the push triggers pass; closing, renaming and locking a tab
 * do their work in that redo. Indexes stay right only because the stack undoes and redoes steps
 * strictly in order.
 */
#include "VarDeclCommands.h"

#include "DefineVar_Form.h"
#include "VarTreeWidget.h"

#include <app/Global.h>
#include <app/HorizontalTabWidget.h>
#include <plcmodel/PLC.h>

#include <QCoreApplication>
#include <QTabWidget>

// Stores a copy, because the PLC's own object is later changed in place. Null leaves the state
// empty, which stands for a row without a variable.
void VarStateCmd::captureOldVar(const PLC_VAR_PTR &var)
{
    if (var)
        m_old = std::make_shared<PLC_Var>(*var);
}

void VarStateCmd::captureNewVar(const PLC_VAR_PTR &var)
{
    if (var)
        m_new = std::make_shared<PLC_Var>(*var);
}

// Gaining or losing the variable counts as a change; two copies are compared by content, and two
// empty states are equal.
bool VarStateCmd::varCmdChanged() const
{
    if (!m_old != !m_new)
        return true;
    return m_old && m_new && m_old != m_new && !(*m_old == *m_new);
}

namespace {

QTreeWidgetItem *reinsertedRow(VarTreeWidget *table, int row)
{
    return table->insertEmptyRow(row);
}

// Puts a saved variable into a top-level row: the PLC holds it again under
// its name and type, and the row shows it.
void writeVarRow(VarTreeWidget *table, int row, const PLC_VAR_PTR &saved)
{
    QTreeWidgetItem *item = table->topLevelItem(row);
    if (!item)
        return;
    if (!saved) {
        // takeChildren hands the child items over to the caller, so they are deleted here.
        qDeleteAll(item->takeChildren());
        table->clearRow(item);
        return;
    }
    PLC *plc = table->plc();
    if (!plc)
        return;
    // A variable declared by address is named by it, which is no symbol name.
    PLC_VAR_PTR target = table->rowVariable(item);
    // An undone edit overwrites the variable the row still holds; an undone delete finds none on
    // its new row and gets one by name and type.
    if (!target)
        target = plc->findOrAddVarOfKind(saved->name(), saved->dataType());
    if (!target)
        return;
    *target = *saved;
    table->showVariable(item, target);
}

// Constants are fetched by their value text, not by the row. Undoing a change from 5 to 6 fetches
// or adds the constant for 5, copies the saved state into it, and removes the one for 6 that the
// row still held.
void writeConstRow(DefineVar_Form *form, VarTreeWidget *table, int row, const PLC_VAR_PTR &saved)
{
    QTreeWidgetItem *item = table->topLevelItem(row);
    if (!item)
        return;
    if (!saved) {
        form->clearConstRow(table, row);
        return;
    }
    PLC *plc = table->plc();
    if (!plc)
        return;
    const PLC_VAR_PTR target = plc->findOrAddConstVar(saved->initialValueText());
    if (!target)
        return;
    *target = *saved;
    // The row's present constant must be read before showConst binds the row to the target.
    const PLC_VAR_PTR current = table->rowVariable(item);
    if (current && current != target)
        plc->removeVar(current);
    form->showConst(table, row, target);
}

void announceVariables()
{
    emit Global::instance()->sigBroadcastMsg(BroadcastVariablesChanged, QVariant());
}

// The page is fetched before the removal, since afterwards the index means another tab. The page
// stays alive, and the calling command is responsible for it until the tab returns.
QWidget *takeTabOut(QTabWidget *tabs, int index)
{
    QWidget *page = tabPageAt(tabs, index);
    removeTabPage(tabs, index, false);
    // Keeps the selection on a real page: if the last of three pages goes and index 2 is current,
    // index 1 is chosen.
    if (tabs->currentIndex() < 0 || tabs->currentIndex() >= tabPageCount(tabs))
        tabs->setCurrentIndex(tabPageCount(tabs) - 1);
    announceVariables();
    return page;
}

void putTabBack(QTabWidget *tabs, int index, const QString &title, QWidget *page, bool show)
{
    insertTabPage(tabs, index, title, page, QMargins(10, 10, 0, 0));
    if (show && page)
        page->show();
    tabs->setCurrentIndex(index);
    QObject *host = tabs->parentWidget();
    // A returning tab needs its lock button brought up to date; this applies only where the parent
    // widget handles tab locks.
    if (auto *lockHost = dynamic_cast<VarTabLockHost *>(host))
        lockHost->syncTabLockButton(index);
    announceVariables();
}

} // namespace

VarNewRowCmd::VarNewRowCmd(VarTreeWidget *table, int row, QUndoCommand *parent)
    : QUndoCommand(parent), m_table(table), m_row(row)
{
}

void VarNewRowCmd::redo()
{
    // QUndoStack::push calls redo at once, but the row is already in the table; without this skip
    // it would be inserted twice.
    if (m_skip.passRedo())
        return;
    m_table->insertEmptyRow(m_row);
}

void VarNewRowCmd::undo()
{
    m_table->deleteRow(m_table->topLevelItem(m_row));
}

VarDelCmd::VarDelCmd(VarTreeWidget *table, QTreeWidgetItem *item, QUndoCommand *parent)
    : VarStateCmd(parent), m_table(table), m_row(table->indexOfTopLevelItem(item))
{
}

void VarDelCmd::redo()
{
    if (m_skip.passRedo())
        return;
    if (QTreeWidgetItem *item = m_table->topLevelItem(m_row)) {
        // The variable goes first: once the row is deleted, the same index means the row below it.
        m_table->removeRowVar(m_row);
        m_table->deleteRow(item);
    }
}

void VarDelCmd::undo()
{
    reinsertedRow(m_table, m_row);
    writeVarRow(m_table, m_row, m_old);
}

VarModifyCmd::VarModifyCmd(VarTreeWidget *table, QTreeWidgetItem *item, QUndoCommand *parent)
    : VarStateCmd(parent), m_table(table), m_row(table->indexOfTopLevelItem(item))
{
}

void VarModifyCmd::redo()
{
    if (m_skip.passRedo())
        return;
    // Writes the state after the edit; an empty state clears the row instead.
    writeVarRow(m_table, m_row, m_new);
}

void VarModifyCmd::undo()
{
    writeVarRow(m_table, m_row, m_old);
}

VarConstNewRowCmd::VarConstNewRowCmd(DefineVar_Form *form, VarTreeWidget *table, int row, QUndoCommand *parent)
    : QUndoCommand(parent), m_form(form), m_table(table), m_row(row)
{
}

void VarConstNewRowCmd::redo()
{
    if (m_skip.passRedo())
        return;
    // Inserting through the form also sets the constant type and the form's signal wiring.
    m_form->insertEmptyRow(m_table, m_row);
}

void VarConstNewRowCmd::undo()
{
    m_table->deleteRow(m_table->topLevelItem(m_row));
}

VarConstDelCmd::VarConstDelCmd(DefineVar_Form *form, VarTreeWidget *table, QTreeWidgetItem *item,
                               QUndoCommand *parent)
    : VarStateCmd(parent), m_form(form), m_table(table), m_row(table->indexOfTopLevelItem(item))
{
}

void VarConstDelCmd::redo()
{
    if (m_skip.passRedo())
        return;
    if (m_table->topLevelItem(m_row))
        m_table->removeRow(m_row);
}

void VarConstDelCmd::undo()
{
    // The row must exist again before the constant is written into it. A row deleted without a
    // constant comes back blank.
    m_form->insertEmptyRow(m_table, m_row);
    writeConstRow(m_form, m_table, m_row, m_old);
}

VarConstModifyCmd::VarConstModifyCmd(DefineVar_Form *form, VarTreeWidget *table, QTreeWidgetItem *item,
                                     QUndoCommand *parent)
    : VarStateCmd(parent), m_table(table), m_form(form), m_row(table->indexOfTopLevelItem(item))
{
}

void VarConstModifyCmd::redo()
{
    if (m_skip.passRedo())
        return;
    writeConstRow(m_form, m_table, m_row, m_new);
}

void VarConstModifyCmd::undo()
{
    writeConstRow(m_form, m_table, m_row, m_old);
}

// The tab must already be in place, because its title is read here for a later redo.
VarNewTabCmd::VarNewTabCmd(QTabWidget *tabs, int index, QUndoCommand *parent)
    : QUndoCommand(parent), m_index(index), m_title(tabs->tabText(index)), m_tabs(tabs)
{
}

VarNewTabCmd::~VarNewTabCmd()
{
    // The command holds the page only while the tab is undone; at other times m_page is null and
    // the page is left alone.
    if (m_page)
        m_page->deleteLater();
}

void VarNewTabCmd::redo()
{
    if (m_skip.passRedo())
        return;
    putTabBack(m_tabs, m_index, m_title, m_page, false);
    m_page = nullptr;
}

void VarNewTabCmd::undo()
{
    m_page = takeTabOut(m_tabs, m_index);
}

VarDelTabCmd::VarDelTabCmd(QTabWidget *tabs, int index, QUndoCommand *parent)
    : QUndoCommand(parent), m_title(tabs->tabText(index)), m_index(index), m_tabs(tabs)
{
}

VarDelTabCmd::~VarDelTabCmd()
{
    if (m_page)
        m_page->deleteLater();
}

void VarDelTabCmd::redo()
{
    // There is no skip here, as closeTab leaves the removal to the push.
    m_page = takeTabOut(m_tabs, m_index);
}

void VarDelTabCmd::undo()
{
    putTabBack(m_tabs, m_index, m_title, m_page, true);
    m_page = nullptr;
}

VarRenameTabCmd::VarRenameTabCmd(QTabWidget *tabs, int index, const QString &newName, const QString &oldName,
                                 QUndoCommand *parent)
    : QUndoCommand(parent), m_oldName(oldName), m_newName(newName), m_index(index), m_tabs(tabs)
{
}

void VarRenameTabCmd::redo()
{
    // Setting a name that the tab already shows changes nothing, so the redo from the push needs
    // no skip.
    m_tabs->setTabText(m_index, m_newName);
}

void VarRenameTabCmd::undo()
{
    m_tabs->setTabText(m_index, m_oldName);
}

// Keeps the view itself rather than an index, so the step still finds it if tabs have moved. The
// earlier state is read before redo changes it: locking a tab that is already locked leaves it
// locked after undo.
VarLockTabCmd::VarLockTabCmd(VarTabLockHost *form, QWidget *view, bool lock, QUndoCommand *parent)
    : QUndoCommand(parent), m_form(form), m_view(view), m_lock(lock),
      m_previous(form && view ? form->isVarLocked(view) : false)
{
    setText(lock ? QCoreApplication::translate("Var_formForm", "Lock this tab")
                 : QCoreApplication::translate("Var_formForm", "Unlock this tab"));
}

void VarLockTabCmd::redo()
{
    if (m_form && m_view)
        m_form->applyVarLock(m_view, m_lock);
}

void VarLockTabCmd::undo()
{
    if (m_form && m_view)
        m_form->applyVarLock(m_view, m_previous);
}
