/*
 * Declares the undo commands behind edits of variable rows and variable tabs. Commands derived
 * from VarStateCmd hold the variable as it was around an edit, so the caller captures the old
 * state, makes the change, captures the new state where there is one, and then pushes. Rows, and
 * tabs that are added, removed or renamed, are remembered by index, which stays valid because a
 * QUndoStack undoes and redoes in strict order. Locking goes through VarTabLockHost, so its
 * command needs no concrete frame type.
 */
#pragma once

#include <foundation/undo/UndoStepSkip.h>
#include <plcmodel/PLC_Var.h>

#include <QPointer>
#include <QString>
#include <QUndoCommand>

class DefineVar_Form;
class QTabWidget;
class QTreeWidgetItem;
class QWidget;
class VarTreeWidget;

// Undo commands of the declaration tables and of the variable tabs. Where a
// command has a skip flag, the change is made before the push and the
// first redo does nothing.

// Keeps copies of the variable of a row before and after a change.
class VarStateCmd : public QUndoCommand
{
public:
    using QUndoCommand::QUndoCommand;
    // Call this before the edit. VarTreeWidget passes the result of rowVariable, which is null for
    // a row that has no variable yet.
    void captureOldVar(const PLC_VAR_PTR &var);
    void captureNewVar(const PLC_VAR_PTR &var);
    // Meaningful only after both captures. recordModify pushes the command when this is true and
    // deletes it otherwise, so an edit that changed nothing leaves no undo step.
    bool varCmdChanged() const;

protected:
    PLC_VAR_PTR m_old;
    PLC_VAR_PTR m_new;
    UndoStepSkip m_skip = UndoStepSkip::firstRedo();
};

class VarNewRowCmd : public QUndoCommand
{
public:
    VarNewRowCmd(VarTreeWidget *table, int row, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    VarTreeWidget *m_table;
    // Index the new row takes. act_addrow passes the row count from before the insert, so a table
    // with 3 rows gives 3.
    int m_row;
    UndoStepSkip m_skip = UndoStepSkip::firstRedo();
};

class VarDelCmd : public VarStateCmd
{
public:
    VarDelCmd(VarTreeWidget *table, QTreeWidgetItem *item, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    VarTreeWidget *m_table;
    // An index and not the item, because deleteRow destroys the item before the command is pushed.
    int m_row;
};

class VarModifyCmd : public VarStateCmd
{
public:
    VarModifyCmd(VarTreeWidget *table, QTreeWidgetItem *item, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    VarTreeWidget *m_table;
    int m_row;
};

class VarConstNewRowCmd : public QUndoCommand
{
public:
    VarConstNewRowCmd(DefineVar_Form *form, VarTreeWidget *table, int row, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    DefineVar_Form *m_form;
    VarTreeWidget *m_table;
    int m_row;
    UndoStepSkip m_skip = UndoStepSkip::firstRedo();
};

class VarConstDelCmd : public VarStateCmd
{
public:
    VarConstDelCmd(DefineVar_Form *form, VarTreeWidget *table, QTreeWidgetItem *item, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    DefineVar_Form *m_form;
    VarTreeWidget *m_table;
    int m_row;
};

class VarConstModifyCmd : public VarStateCmd
{
public:
    VarConstModifyCmd(DefineVar_Form *form, VarTreeWidget *table, QTreeWidgetItem *item,
                      QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    VarTreeWidget *m_table;
    DefineVar_Form *m_form;
    int m_row;
};

class VarNewTabCmd : public QUndoCommand
{
public:
    VarNewTabCmd(QTabWidget *tabs, int index, QUndoCommand *parent = nullptr);
    ~VarNewTabCmd() override;
    void undo() override;
    void redo() override;

private:
    UndoStepSkip m_skip = UndoStepSkip::firstRedo();
    int m_index;
    QString m_title;
    QTabWidget *m_tabs;
    // QPointer becomes null when the page is destroyed elsewhere, for example together with its
    // tab widget.
    QPointer<QWidget> m_page;
};

class VarDelTabCmd : public QUndoCommand
{
public:
    VarDelTabCmd(QTabWidget *tabs, int index, QUndoCommand *parent = nullptr);
    ~VarDelTabCmd() override;
    void undo() override;
    void redo() override;

private:
    QString m_title;
    int m_index;
    QTabWidget *m_tabs;
    // QTabWidget::removeTab does not delete the page, so a removed page stays alive and can be
    // inserted again.
    QPointer<QWidget> m_page;
};

class VarRenameTabCmd : public QUndoCommand
{
public:
    // The new name comes before the old one. Both are QString, so swapped arguments still compile.
    VarRenameTabCmd(QTabWidget *tabs, int index, const QString &newName, const QString &oldName,
                    QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    QString m_oldName;
    QString m_newName;
    int m_index;
    QTabWidget *m_tabs;
};

// What a user variable frame offers its lock command: the lock state of
// the table of one tab, and applying it.
class VarTabLockHost
{
public:
    virtual ~VarTabLockHost() = default;
    virtual bool isVarLocked(QWidget *view) const = 0;
    virtual void applyVarLock(QWidget *view, bool lock) = 0;
    virtual void syncTabLockButton(int index) { Q_UNUSED(index) }
};

// Identifies the tab by its view, as the VarTabLockHost calls do, so the stored target does not
// depend on tab order.
class VarLockTabCmd : public QUndoCommand
{
public:
    VarLockTabCmd(VarTabLockHost *form, QWidget *view, bool lock, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    VarTabLockHost *m_form;
    QWidget *m_view;
    bool m_lock;
    bool m_previous;
};
