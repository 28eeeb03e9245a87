#pragma once

#include "VarStandardItem.h"

#include <plcmodel/PLC_DataType.h>
#include <plcmodel/PLC_Var.h>

#include <QDomDocument>
#include <QIcon>
#include <QPersistentModelIndex>
#include <QSet>
#include <QStandardItemModel>
#include <QVector>

class PLC_Project;
class ProjectMag;
class QTreeView;
class QUndoStack;

// The item model behind every variable table: one top-level row per
// variable, member and element rows below it. Columns are found by their
// header titles, never by position.
class VarTreeModel : public QStandardItemModel
{
    Q_OBJECT
public:
    VarTreeModel(QTreeView *view, PLC_Project *plc, ProjectMag *owner, QObject *parent = nullptr);
    ~VarTreeModel() override;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    virtual void setUndoStack(QUndoStack *stack);
    virtual QVector<QStandardItem *> makeExtraItems(const PLC_DataType &type, const QVector<QVariant> &values);
    // What the initial-value column of a new row, or of a row given a new type, holds.
    virtual QString defaultInitialText(const PLC_DataType &type) const;
    virtual PLC_DataType typeForAddress(const QString &addressText, const PLC_DataType &type) const;
    virtual QString keyColumnTitle() const;
    virtual QString nameColumnTitle() const;
    virtual void writeXml(QDomDocument &document, QDomNode &parent, const QString &tag);
    virtual void readXml(const QDomNode &node, const QString &tag);
    virtual void writeRowXml(QDomDocument &document, QDomElement &rowElement, const QModelIndex &row,
                             const QModelIndex &top);
    virtual QList<QStandardItem *> readRowXml(const QDomNode &rowNode, const PLC_DataType &type);
    virtual bool hasAddressTypeConflict(const QStandardItem *item) const;
    virtual void sortByColumn(int column, int order, bool pushToUndo);
    virtual bool isTopLevelRow(const QModelIndex &index) const;
    virtual bool isSectionRow(const QModelIndex &index) const;
    virtual void renameColumnTitle(const QString &oldTitle, const QString &newTitle);
    // Recomputes the variables a table with sections stands for, after a
    // section came or went; nothing in a table without sections.
    virtual void updateVariables() {}

    // Header labels from a list of titles (the derived tables do this in
    // their setUndoStack).
    void setColumnTitles(const QStringList &titles);
    // Tells the views that rows changed while the model's signals were blocked.
    void announceReset()
    {
        beginResetModel();
        endResetModel();
    }

    QString addressTitle;
    QString nameTitle;
    QString typeTitle;
    QString initValueTitle;
    QString valueTitle;
    QString showFormatTitle;
    QString descriptionTitle;
    QString nvmTitle;
    QString modifyEnableTitle;
    QStringList keyColumns;
    QStringList extraColumns;
    bool undoRedoRunning = false;
    QIcon addressErrorIcon;
    QIcon variableIcon;
    int sortColumn = -1;
    int sortOrder = 0;
    PLC_Project *plc = nullptr;
    ProjectMag *owner = nullptr;
    bool showMemberOffsets = true;
    bool editingEnabled = true;
    QTreeView *view = nullptr;
    QUndoStack *undoStack = nullptr;
    bool suppressUndo = false;
    QSet<QPersistentModelIndex> markedRows;
    // Problems met by the last readXml (data that was refused, not changed).
    QStringList readErrors;

private:
    bool changeRowType(const QModelIndex &index, const QVariant &value);
    QString memberAddressText(const QModelIndex &index) const;
};

// Row building.
int nodeCount(const PLC_DataType &type);
QList<QStandardItem *> buildRowTree(VarTreeModel *model, const QString &name, const QString &address,
                                    const PLC_DataType &type, const QByteArray &valueBytes,
                                    const QVector<QVector<QVariant>> &extraValues, int byteOffset,
                                    const PLC_DataType &parentType);
QList<QStandardItem *> newRowItems(VarTreeModel *model, const PLC_DataType &type);
void fillFromVariables(VarTreeModel *model, const QList<PLC_VAR_PTR> &variables,
                       QVector<QVector<QVector<QVariant>>> extraValues = {});
int showFormatAt(const VarTreeModel *model, qint32 kind, const QModelIndex &index);
