/*
 * Declares the undo steps for user type frames: one group for batches, four commands for table
 * rows and six for tabs. A frame or table creates them and pushes them on the frame's stack, which
 * calls redo at once; the skip flag lets that first call pass where the change is already made.
 * Commands hold plain pointers to the frame, view or model, which must therefore outlive the
 * stack's contents, and QPointers to pages, which may be deleted earlier.
 */
#pragma once

#include <foundation/undo/UndoStepSkip.h>
#include <ladder/doc/undo/LadderCommands.h>

#include <QList>
#include <QPointer>
#include <QString>
#include <QUndoCommand>

class QStandardItem;
class TypeEditForm;
class UserTypeForm;
class UserTypeTreeModel;
class UserTypeTreeview;

// The undo commands of the user type frames. Where a command has a skip
// flag, its creator made the change already and the first redo does nothing.

// A batch of tab commands during which the project rebuilds its types once.
class GroupTypeCmds : public GroupCmds
{
public:
    GroupTypeCmds(const QList<QUndoCommand *> &children, UserTypeForm *form, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    UserTypeForm *m_form;
};

// One changed cell. captureOldValue is called before the edit and captureNewValue after it;
// hasChange then tells whether the command is worth pushing.
class ModifyTypeTreeSingleItemCmd : public QUndoCommand
{
public:
    ModifyTypeTreeSingleItemCmd(UserTypeTreeModel *model, const QModelIndex &index);
    void captureOldValue();
    void captureNewValue();
    bool hasChange() const { return m_old != m_new; }
    void undo() override;
    void redo() override;

private:
    void apply(const QString &text);
    QString m_old;
    QString m_new;
    int m_row;
    int m_column;
    UserTypeTreeModel *m_model;
    UndoStepSkip m_skip = UndoStepSkip::firstRedo();
};

// One new row, kept only as its number and type text. Undo removes it and redo builds a fresh one.
class TypeNewRowCmd : public QUndoCommand
{
public:
    TypeNewRowCmd(UserTypeTreeview *view, const QString &typeText, int row, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    UserTypeTreeview *m_view;
    int m_row;
    UndoStepSkip m_skip = UndoStepSkip::firstRedo();
    QString m_typeText;
};

// A block of neighbouring rows that is already in the table, kept as copies for redo.
class TypeInsertRowCmd : public QUndoCommand
{
public:
    TypeInsertRowCmd(UserTypeTreeModel *model, int firstRow, int count);
    ~TypeInsertRowCmd() override;
    void undo() override;
    void redo() override;

private:
    // Owned by this command; the model is given clones. Its size is also the number of rows undo
    // removes.
    QList<QList<QStandardItem *>> m_rows;
    int m_firstRow;
    UserTypeTreeModel *m_model;
    UndoStepSkip m_skip = UndoStepSkip::firstRedo();
};

class TypeRemoveRowCmd : public QUndoCommand
{
public:
    TypeRemoveRowCmd(UserTypeTreeModel *model, int row);
    ~TypeRemoveRowCmd() override;
    void undo() override;
    void redo() override;

private:
    // Owned copy of the removed row, cell by cell, with null for an empty cell.
    QList<QStandardItem *> m_row;
    int m_rowNumber;
    UserTypeTreeModel *m_model;
    UndoStepSkip m_skip = UndoStepSkip::firstRedo();
};

class TypeNewTabCmd : public QUndoCommand
{
public:
    TypeNewTabCmd(UserTypeForm *form, int index, QUndoCommand *parent = nullptr);
    ~TypeNewTabCmd() override;
    void undo() override;
    void redo() override;

private:
    UndoStepSkip m_skip = UndoStepSkip::firstRedo();
    QString m_title;
    int m_index;
    UserTypeForm *m_form;
    // Set only between undo and the next redo, while the tab is out of the frame.
    QPointer<TypeEditForm> m_page;
};

// Adds a page that was prepared outside the tabs. It has no skip flag, so pushing it is what shows
// the page.
class TypeAddTabCmd : public QUndoCommand
{
public:
    TypeAddTabCmd(UserTypeForm *form, TypeEditForm *page, const QString &title);
    ~TypeAddTabCmd() override;
    void undo() override;
    void redo() override;

private:
    QPointer<TypeEditForm> m_page;
    UserTypeForm *m_form;
    // Stays -1 until the first redo has placed the page.
    int m_index = -1;
    QString m_title;
};

// Pushing it removes the tab; the page lives on here with its content, so undo brings back the
// same widget.
class TypeDelTabCmd : public QUndoCommand
{
public:
    TypeDelTabCmd(UserTypeForm *form, int index, QUndoCommand *parent = nullptr);
    ~TypeDelTabCmd() override;
    void undo() override;
    void redo() override;

private:
    QString m_title;
    int m_index;
    UserTypeForm *m_form;
    QPointer<TypeEditForm> m_page;
};

// Puts another page into an existing tab under the same title. Both pages are held throughout, and
// the one out of the tabs has no parent.
class TypeReplaceTabCmd : public QUndoCommand
{
public:
    TypeReplaceTabCmd(UserTypeForm *form, TypeEditForm *newPage, int index);
    ~TypeReplaceTabCmd() override;
    void undo() override;
    void redo() override;

private:
    void exchange(TypeEditForm *page);
    QPointer<TypeEditForm> m_newPage;
    QPointer<TypeEditForm> m_oldPage;
    int m_index;
    UserTypeForm *m_form;
};

// The tab already shows the new name when this is pushed, so the old one has to be passed in.
class TypeRenameTabCmd : public QUndoCommand
{
public:
    TypeRenameTabCmd(UserTypeForm *form, int index, const QString &newName, const QString &oldName,
                     QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    void apply(const QString &name);
    QString m_oldName;
    QString m_newName;
    UndoStepSkip m_skip = UndoStepSkip::firstRedo();
    int m_index;
    UserTypeForm *m_form;
};

class TypeLockTabCmd : public QUndoCommand
{
public:
    TypeLockTabCmd(UserTypeForm *form, TypeEditForm *page, bool lock, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    UserTypeForm *m_form;
    QPointer<TypeEditForm> m_page;
    bool m_lock;
    bool m_previous;
};
