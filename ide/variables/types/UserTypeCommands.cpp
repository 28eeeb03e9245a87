/*
 * Carries out and takes back the changes to type tabs and to the rows of their member tables. Row
 * commands work on a table model and then bring its page to the front; tab commands work on the
 * frame's tab widget, mostly through takeTabOut and putTabIn. Rows and tabs are remembered by
 * number, which holds because the undo stack replays its steps strictly in order. A page taken out
 * of the tabs stays with its command, whose destructor deletes it if it still has no parent.
 * Adding, deleting, replacing and locking a tab happen in the first redo, while the other commands
 * describe a change already made.
 */
#include "UserTypeCommands.h"

#include "TypeEditForm.h"
#include "UserTypeForm.h"
#include "UserTypeTreeModel.h"
#include "UserTypeTreeview.h"

#include <app/HorizontalTabWidget.h>

#include <QCoreApplication>

namespace {

const QMargins kPageMargins(10, 10, 0, 0);

// A model owns the items inserted into it, so the command keeps its own set and hands over copies;
// otherwise a second redo would insert items the model had deleted. Empty cells stay null to keep
// the columns in place.
QList<QStandardItem *> cloneRow(const QList<QStandardItem *> &row)
{
    QList<QStandardItem *> copy;
    for (QStandardItem *item : row)
        copy.append(item ? item->clone() : nullptr);
    return copy;
}

// Copies the row while it is still in the model. The caller owns the copies and has to delete
// them.
QList<QStandardItem *> cloneModelRow(const QStandardItemModel *model, int row)
{
    QList<QStandardItem *> copy;
    for (int c = 0; c < model->columnCount(); ++c) {
        QStandardItem *item = model->item(row, c);
        copy.append(item ? item->clone() : nullptr);
    }
    return copy;
}

void showPageOf(UserTypeTreeModel *model)
{
    if (model->page() && model->page()->frame())
        model->page()->frame()->showPage(model->page());
}

// A page out of every tab belongs to no widget; it goes with its command.
void dropLoosePage(TypeEditForm *page)
{
    if (page && !page->parent())
        page->deleteLater();
}

// The page of a removed tab stays alive for a later redo or undo; the last
// page becomes current when the removal left none.
TypeEditForm *takeTabOut(UserTypeForm *form, int index)
{
    QTabWidget *tabs = form->tabWidget();
    // Fetched before the removal, after which the index stands for another page or none.
    TypeEditForm *page = form->pageAt(index);
    removeTabPage(tabs, index, false);
    const int count = tabPageCount(tabs);
    if (count > 0 && (tabs->currentIndex() < 0 || tabs->currentIndex() >= count))
        tabs->setCurrentIndex(count - 1);
    return page;
}

// Works on with the index the insertion reports. refreshLockButton gives the tab a lock button if
// it has none and sets it to the page's state.
int putTabIn(UserTypeForm *form, int index, const QString &title, TypeEditForm *page)
{
    const int at = insertTabPage(form->tabWidget(), index, title, page, kPageMargins);
    form->refreshLockButton(at);
    form->tabWidget()->setCurrentIndex(at);
    return at;
}

} // namespace

GroupTypeCmds::GroupTypeCmds(const QList<QUndoCommand *> &children, UserTypeForm *form, QUndoCommand *parent)
    : GroupCmds(children, parent), m_form(form)
{
}

void GroupTypeCmds::redo()
{
    // The refresh is switched off while the children run, as some of them notify the project
    // themselves. It has to be on again before the one notification at the end.
    m_form->setTypeSyncEnabled(false);
    GroupCmds::redo();
    m_form->setTypeSyncEnabled(true);
    m_form->notifyTypesChanged();
}

void GroupTypeCmds::undo()
{
    m_form->setTypeSyncEnabled(false);
    GroupCmds::undo();
    m_form->setTypeSyncEnabled(true);
    m_form->notifyTypesChanged();
}

// Keeps row and column numbers and no QModelIndex, which would go stale when a row is removed and
// put back by other steps.
ModifyTypeTreeSingleItemCmd::ModifyTypeTreeSingleItemCmd(UserTypeTreeModel *model, const QModelIndex &index)
    : m_row(index.row()), m_column(index.column()), m_model(model)
{
}

void ModifyTypeTreeSingleItemCmd::captureOldValue()
{
    m_old = m_model->index(m_row, m_column).data(Qt::EditRole).toString();
}

void ModifyTypeTreeSingleItemCmd::captureNewValue()
{
    m_new = m_model->index(m_row, m_column).data(Qt::EditRole).toString();
}

void ModifyTypeTreeSingleItemCmd::apply(const QString &text)
{
    m_model->setData(m_model->index(m_row, m_column), text, Qt::EditRole);
    showPageOf(m_model);
}

void ModifyTypeTreeSingleItemCmd::undo()
{
    apply(m_old);
}

void ModifyTypeTreeSingleItemCmd::redo()
{
    if (m_skip.passRedo())
        return;
    apply(m_new);
}

TypeNewRowCmd::TypeNewRowCmd(UserTypeTreeview *view, const QString &typeText, int row, QUndoCommand *parent)
    : QUndoCommand(parent), m_view(view), m_row(row), m_typeText(typeText)
{
}

void TypeNewRowCmd::undo()
{
    UserTypeTreeModel *model = m_view->typeModel();
    model->removeRow(m_row);
    showPageOf(model);
}

void TypeNewRowCmd::redo()
{
    if (m_skip.passRedo())
        return;
    UserTypeTreeModel *model = m_view->typeModel();
    // The row is built anew from its type text, not from a copy. Later edits of its cells are
    // steps of their own, which are undone before this one and redone after it.
    model->insertRow(m_row, model->newRowItems(m_typeText));
    showPageOf(model);
}

TypeInsertRowCmd::TypeInsertRowCmd(UserTypeTreeModel *model, int firstRow, int count)
    : m_firstRow(firstRow), m_model(model)
{
    // The rows are copied out of the model, so they must already be in the table when the command
    // is made.
    for (int i = 0; i < count; ++i)
        m_rows.append(cloneModelRow(model, firstRow + i));
}

TypeInsertRowCmd::~TypeInsertRowCmd()
{
    for (const QList<QStandardItem *> &row : m_rows)
        qDeleteAll(row);
}

void TypeInsertRowCmd::undo()
{
    m_model->raiseEditDepth();
    // From the last row up, so the numbers of the rows still to go do not shift: three rows from 3
    // on are removed as 5, 4, 3.
    for (int r = m_firstRow + m_rows.size() - 1; r >= m_firstRow; --r)
        m_model->removeRow(r);
    showPageOf(m_model);
    m_model->lowerEditDepth();
    // The page is told once, after the whole block, with the edit depth already lowered again.
    m_model->notifyPage();
}

void TypeInsertRowCmd::redo()
{
    if (m_skip.passRedo())
        return;
    m_model->raiseEditDepth();
    // In rising order each row lands on its old number, since the rows before it are already back.
    for (int i = 0; i < m_rows.size(); ++i)
        m_model->insertRow(m_firstRow + i, cloneRow(m_rows.at(i)));
    showPageOf(m_model);
    m_model->lowerEditDepth();
    m_model->notifyPage();
}

// Has to be made before the row is removed, because it copies the row from the model.
TypeRemoveRowCmd::TypeRemoveRowCmd(UserTypeTreeModel *model, int row)
    : m_row(cloneModelRow(model, row)), m_rowNumber(row), m_model(model)
{
}

TypeRemoveRowCmd::~TypeRemoveRowCmd()
{
    qDeleteAll(m_row);
}

void TypeRemoveRowCmd::undo()
{
    m_model->insertRow(m_rowNumber, cloneRow(m_row));
    showPageOf(m_model);
}

void TypeRemoveRowCmd::redo()
{
    if (m_skip.passRedo())
        return;
    m_model->removeRow(m_rowNumber);
    showPageOf(m_model);
}

// The title is read from the tab, so the tab must exist when the command is made.
TypeNewTabCmd::TypeNewTabCmd(UserTypeForm *form, int index, QUndoCommand *parent)
    : QUndoCommand(parent), m_title(form->tabWidget()->tabText(index)), m_index(index), m_form(form)
{
}

TypeNewTabCmd::~TypeNewTabCmd()
{
    dropLoosePage(m_page);
}

void TypeNewTabCmd::undo()
{
    // The page is held from here until redo puts it back or the command is deleted.
    m_page = takeTabOut(m_form, m_index);
}

void TypeNewTabCmd::redo()
{
    if (m_skip.passRedo())
        return;
    // A new tab was the last one when it was added, so it returns to the end of the pages.
    putTabIn(m_form, tabPageCount(m_form->tabWidget()), m_title, m_page);
    // The tab has the page again; the next undo fetches it anew from there.
    m_page = nullptr;
}

TypeAddTabCmd::TypeAddTabCmd(UserTypeForm *form, TypeEditForm *page, const QString &title)
    : m_page(page), m_form(form), m_title(title)
{
}

TypeAddTabCmd::~TypeAddTabCmd()
{
    dropLoosePage(m_page);
}

void TypeAddTabCmd::redo()
{
    appendTabPage(m_form->tabWidget(), m_title, m_page, kPageMargins);
    // Looked up after the append and kept, as undo removes the tab by this number.
    m_index = indexOfTabPage(m_form->tabWidget(), m_page);
    m_form->refreshLockButton(m_index);
    m_form->tabWidget()->setCurrentIndex(m_index);
}

void TypeAddTabCmd::undo()
{
    takeTabOut(m_form, m_index);
}

TypeDelTabCmd::TypeDelTabCmd(UserTypeForm *form, int index, QUndoCommand *parent)
    : QUndoCommand(parent), m_title(form->tabWidget()->tabText(index)), m_index(index), m_form(form)
{
}

TypeDelTabCmd::~TypeDelTabCmd()
{
    dropLoosePage(m_page);
}

void TypeDelTabCmd::redo()
{
    m_page = takeTabOut(m_form, m_index);
    // Comes after the removal because the project collects its types from the tabs.
    m_form->notifyTypesChanged();
}

void TypeDelTabCmd::undo()
{
    // The page goes back to its old place under its old title; a page does not know its own name.
    putTabIn(m_form, m_index, m_title, m_page);
    m_form->notifyTypesChanged();
    m_page = nullptr;
}

// The page to be replaced is taken down here, while it is still in its tab.
TypeReplaceTabCmd::TypeReplaceTabCmd(UserTypeForm *form, TypeEditForm *newPage, int index)
    : m_newPage(newPage), m_oldPage(form->pageAt(index)), m_index(index), m_form(form)
{
}

TypeReplaceTabCmd::~TypeReplaceTabCmd()
{
    dropLoosePage(m_newPage);
    dropLoosePage(m_oldPage);
}

void TypeReplaceTabCmd::exchange(TypeEditForm *page)
{
    // Read before the removal, as the title goes with the tab. The exchange itself notifies
    // nobody; GroupTypeCmds does so after the whole batch.
    const QString text = m_form->tabWidget()->tabText(m_index);
    removeTabPage(m_form->tabWidget(), m_index, false);
    putTabIn(m_form, m_index, text, page);
}

void TypeReplaceTabCmd::redo()
{
    exchange(m_newPage);
}

void TypeReplaceTabCmd::undo()
{
    exchange(m_oldPage);
}

TypeRenameTabCmd::TypeRenameTabCmd(UserTypeForm *form, int index, const QString &newName, const QString &oldName,
                                   QUndoCommand *parent)
    : QUndoCommand(parent), m_oldName(oldName), m_newName(newName), m_index(index), m_form(form)
{
}

void TypeRenameTabCmd::apply(const QString &name)
{
    // The text is set before updateType, since types are registered under the text of their tabs.
    m_form->tabWidget()->setTabText(m_index, name);
    if (TypeEditForm *page = m_form->pageAt(m_index))
        page->updateType();
}

void TypeRenameTabCmd::undo()
{
    apply(m_oldName);
}

void TypeRenameTabCmd::redo()
{
    if (m_skip.passRedo())
        return;
    apply(m_newName);
}

// The earlier state is noted here and undo restores it, so locking a page that was already locked
// does not unlock it on undo.
TypeLockTabCmd::TypeLockTabCmd(UserTypeForm *form, TypeEditForm *page, bool lock, QUndoCommand *parent)
    : QUndoCommand(parent), m_form(form), m_page(page), m_lock(lock), m_previous(page && page->isLocked())
{
    setText(lock ? QCoreApplication::translate("UserTypeForm", "Lock this type")
                 : QCoreApplication::translate("UserTypeForm", "Unlock this type"));
}

void TypeLockTabCmd::redo()
{
    // The page is held by a QPointer, which turns null if the page has been deleted in the
    // meantime.
    if (m_form && m_page)
        m_form->setTypeLocked(m_page, m_lock);
}

void TypeLockTabCmd::undo()
{
    if (m_form && m_page)
        m_form->setTypeLocked(m_page, m_previous);
}
