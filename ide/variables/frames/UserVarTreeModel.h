#pragma once

#include <variables/doc/UserVarTable.h>
#include <variables/tables/VarTreeModel.h>

class UserVarTreeView;

// One table of a PLC's user variables. Every top-level row with a name, no
// device operand as name and a valid type stays registered as a global
// variable of the PLC, so programs see a variable as soon as it is typed.
class UserVarTreeModel : public VarTreeModel
{
    Q_OBJECT
public:
    UserVarTreeModel(QTreeView *view, PLC_Project *plc, ProjectMag *owner, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void setUndoStack(QUndoStack *stack) override;
    QVector<QStandardItem *> makeExtraItems(const PLC_DataType &type, const QVector<QVariant> &values) override;
    PLC_DataType typeForAddress(const QString &addressText, const PLC_DataType &type) const override;
    QString keyColumnTitle() const override;
    QString nameColumnTitle() const override;
    void readXml(const QDomNode &node, const QString &tag) override;
    void writeXml(QDomDocument &document, QDomNode &parent, const QString &tag) override;
    void writeRowXml(QDomDocument &document, QDomElement &rowElement, const QModelIndex &row,
                     const QModelIndex &top) override;
    QList<QStandardItem *> readRowXml(const QDomNode &rowNode, const PLC_DataType &type) override;
    void renameColumnTitle(const QString &oldTitle, const QString &newTitle) override;

    bool isValidUserVarName(const QString &name, const QModelIndex &index) const;
    void registerRowVariable(const QModelIndex &index);
    void unregisterRowVariable(const QModelIndex &index);
    void unregisterAllRowVariables();
    // The name, trimmed, when the row stands for a variable; else empty.
    QString rowVariableName(const QModelIndex &top) const;
    // The top-level row's cells as the PLC's variables and the audit read them.
    UserVarRow rowData(const QModelIndex &top) const;
    // A row below top (or top itself) as the frame saves it, with its members' rows.
    UserVarSavedRow savedRow(const QModelIndex &row, const QModelIndex &top) const;
    // A variable's row made from its saved form, as a new row of its type is made.
    void appendSavedRow(const UserVarSavedRow &row);

    QString externalAccessTitle;
    QString userAddressTitle;

private:
    bool locked() const;
    UserVarRowCells rowCells(const QModelIndex &row, const QModelIndex &top) const;
    void onRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void onRowsInserted(const QModelIndex &parent, int first, int last);

    int m_editDepth = 0;
};
