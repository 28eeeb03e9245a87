#pragma once

#include <foundation/undo/UndoStepSkip.h>

#include <QList>
#include <QStandardItemModel>
#include <QString>
#include <QUndoCommand>

class ProjectMag;
class QDomElement;
class QIcon;
class QTreeView;
class QUndoStack;
class TypeEditForm;

// One row of a user type table, as rows leave and enter the table.
struct UserTypeMember
{
    QString name;
    QString type;     // declaration text; "INT" for enumerators
    QString comment;
    QString init;     // enumerator value text; not read for structures
    bool valid = true;
};

// The table of one user type page: one row per structure member or
// enumerator, four columns found by their titles.
class UserTypeTreeModel : public QStandardItemModel
{
    Q_OBJECT
public:
    // The four column titles shared by every user type table and format.
    static const QString &nameTitle();
    static const QString &typeTitle();
    static const QString &initTitle();
    static const QString &commentTitle();
    static QStringList titles();

    UserTypeTreeModel(ProjectMag *project, TypeEditForm *page, QTreeView *view, QObject *parent = nullptr);
    ~UserTypeTreeModel() override;

    void setUndoStack(QUndoStack *stack);
    QUndoStack *undoStack() const { return m_undoStack; }
    TypeEditForm *page() const { return m_page; }
    QTreeView *view() const { return m_view; }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    QList<QStandardItem *> newRowItems(const QString &typeText) const;
    void loadRows(const QList<UserTypeMember> &rows);
    bool collectRows(QList<UserTypeMember> &out, bool checkTypes) const;

    bool isNameUnique(const QString &name, int row) const;
    bool isTypeValid(const QString &typeText) const;
    bool isEnumValueValid(const QString &valueText, int row) const;
    bool isLocked() const;
    bool isEnumeration() const;
    bool isLoading() const { return m_loading; }
    void notifyPage();
    // Batch row changes notify once at their end.
    void raiseEditDepth() { ++m_editDepth; }
    void lowerEditDepth() { --m_editDepth; }

    // Clipboard and spreadsheet exchange.
    void copyRowsToClipboard(QList<int> rows, const QString &format) const;
    int pasteRows(int row, const QString &format);
    QList<QStandardItem *> rowItemsFromXml(const QDomElement &row) const;
    void exportToSpreadsheet();
    void importFromSpreadsheet();
    // The file steps of the exchange, without dialogs; false with the message.
    bool exportToSpreadsheetFile(const QString &path, QString *error) const;
    bool importFromSpreadsheetFile(const QString &path, QString *error, int *imported);
    // Columns the view shows, in model order.
    QList<int> visibleColumns() const;
    QString cellText(int row, const QString &title) const;

private:
    QStandardItem *cell(int row, const QString &title) const;
    void onRowsChanged();

    ProjectMag *m_project;
    TypeEditForm *m_page;
    QTreeView *m_view;
    QUndoStack *m_undoStack = nullptr;
    QIcon *m_errorIcon;
    int m_editDepth = 0;
    bool m_loading = false;
};

// A type's base name: pointer, reference and array prefixes and a string
// length removed.
QString typeBaseName(const QString &text);
// An optional minus sign and decimal digits, or H/h and hexadecimal digits.
bool isEnumValueText(const QString &text);

class UserTypeTreeImportCmd : public QUndoCommand
{
public:
    explicit UserTypeTreeImportCmd(UserTypeTreeModel *model);
    void setOldRows(const QList<UserTypeMember> &rows) { m_before = rows; }
    void setNewRows(const QList<UserTypeMember> &rows) { m_after = rows; }
    void undo() override;
    void redo() override;

private:
    UserTypeTreeModel *m_model;
    QList<UserTypeMember> m_before;
    QList<UserTypeMember> m_after;
    UndoStepSkip m_skip = UndoStepSkip::firstRedo();
};
