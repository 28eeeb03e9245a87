/*
 * Declares the member table view, its column editors and the function that carries their edits to
 * the undo stack. Set a UserTypeTreeModel on the view before calling installDelegates(), which
 * matches editors to columns by title. The view keeps no data of its own: model, page and lock
 * state are looked up on each call, and without a suitable model the row operations do nothing.
 */
#pragma once

#include <variables/tables/VarBaseDelegate.h>

#include <QList>
#include <QTreeView>

class QKeyEvent;
class QMenu;
class TypeEditForm;
class UserTypeTreeModel;

// The member table of one user type page.
class UserTypeTreeview : public QTreeView
{
    Q_OBJECT
public:
    explicit UserTypeTreeview(QWidget *parent = nullptr);
    ~UserTypeTreeview() override;

    void installDelegates();
    UserTypeTreeModel *typeModel() const;
    TypeEditForm *page() const;
    bool isLocked() const;
    QList<int> selectedRows() const;

    void appendRow();
    void insertRow();
    // Takes rows in any order; duplicates and rows outside the table are ignored.
    void deleteRows(QList<int> rows);
    void copyRows(const QList<int> &rows);
    void cutRows(const QList<int> &rows);
    void pasteRows();
    void addToCurrentAi();
    QMenu *createContextMenu();
    bool isShortcutHandled(QKeyEvent *event) const;

    // Copy, paste and the paste check must use this same name, or copied rows would not be found
    // again.
    static QString clipboardFormat() { return QStringLiteral("UserTypeTreeModel"); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    // Unlike the public row operations, this does not check the model or the lock.
    void insertNewRow(int row, const QString &typeText);
    bool clipboardHasRows() const;
};

// The column editors of the user type tables; each commits one undo step
// when its editor finishes. A line edit shows the cell's text.
class UserTypeCellDelegate : public VarBaseDelegate
{
    Q_OBJECT
public:
    using VarBaseDelegate::VarBaseDelegate;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
public slots:
    // Connect it to a signal of the editor itself; it identifies the editor through sender().
    void commitAndCloseEditor();
};

class DefTypeNameColumnDelegate : public UserTypeCellDelegate
{
    Q_OBJECT
public:
    using UserTypeCellDelegate::UserTypeCellDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

// Uses a TypeDefineCtrl instead of a line edit, so it must replace setEditorData() as well.
class UserTypeColumnDelegate : public UserTypeCellDelegate
{
    Q_OBJECT
public:
    using UserTypeCellDelegate::UserTypeCellDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

class DefTypeCommentColumnDelegate : public UserTypeCellDelegate
{
    Q_OBJECT
public:
    using UserTypeCellDelegate::UserTypeCellDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

// Shares the comment column's line edit and differs only in how the text is checked and committed.
class DefTypeInitValueColumnDelegate : public DefTypeCommentColumnDelegate
{
    Q_OBJECT
public:
    using DefTypeCommentColumnDelegate::DefTypeCommentColumnDelegate;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

// Records one cell's new text as an undo step on the model's stack; with
// always set also when the text is unchanged.
void commitTypeCellText(QAbstractItemModel *model, const QModelIndex &index, const QString &text, bool always);
