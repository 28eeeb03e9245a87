#pragma once

#include "VarStandardItem.h"

#include <plcmodel/PLC_DataType.h>
#include <plcmodel/PLC_Var.h>

#include <QAbstractItemModel>
#include <QList>
#include <QVector>

class QStandardItem;
class QUndoCommand;
class QTreeView;
class VarTreeModel;
class VarTreeView;

// Columns and rows, found by header title.
int findHeaderColumn(const QAbstractItemModel *model, const QString &title);
QString headerText(const QAbstractItemModel *model, int column);
// Every column sized to its contents (at least 120 pixels), the last one
// stretched, then all resizable by the user.
void fitViewColumns(QTreeView *view);
QVariant cellDataByHeader(const QAbstractItemModel *model, const QModelIndex &index, const QString &title, int role);
QModelIndex cellIndexByHeader(const QAbstractItemModel *model, const QModelIndex &index, const QString &title);
PLC_DataType varTypeAt(const QAbstractItemModel *model, const QModelIndex &index);
int typeKindAt(const QAbstractItemModel *model, const QModelIndex &index);
QModelIndex topLevelRowOf(const VarTreeModel *model, const QModelIndex &index);
QModelIndex topLevelIndexOf(const QModelIndex &index);
QModelIndex sectionRowOf(const VarTreeModel *model, const QModelIndex &index);
bool hasSectionRows(const VarTreeModel *model);
void insertModelRow(VarTreeModel *model, int row, const QList<QStandardItem *> &items, const QModelIndex &parent);
QString memberPathText(const VarTreeModel *model, const QModelIndex &index);
bool rowVariable(const VarTreeModel *model, PLC_VAR_PTR &variable, QStringList &memberKeys, const QModelIndex &index);
void setColumnForAllRows(VarTreeModel *model, quint8 value, const QString &title);
void refreshRowType(VarTreeModel *model, const QModelIndex &index);
// A type text of the tables parsed into a type; the invalid type when it names none.
PLC_DataType parseTypeText(const QString &text);
// Gives the row the operand's own type (BOOL for a bit, INT for a register)
// when the text is an operand its type does not fit; records no undo step of
// its own.
void fitTypeToOperand(VarTreeModel *model, const QModelIndex &index, const QString &text);

// Row operations.
QList<int> rowPath(const QModelIndex &index);
void sortInTableOrder(QList<QModelIndex> &indexes);
QVector<QModelIndex> selectedEditableCells(const VarTreeModel *model, const QModelIndex &current);
QList<QModelIndex> orderedVariableRows(const VarTreeView *view);
void copyRowsToClipboard(VarTreeModel *model, QList<QModelIndex> rows, const QString &format);
QStandardItem *cloneItemTree(const QStandardItem *item);
QList<QStandardItem *> cloneRowItems(const QModelIndex &index);
QList<QStandardItem *> cloneItems(const QList<QStandardItem *> &items);
void collectRows(const VarTreeModel *model, const QModelIndex &parent, QList<QModelIndex> &list, int column,
                 bool leavesOnly);
void markChangedRows(VarTreeModel *model, const QList<QModelIndex> &indexes, bool withMembers);
void clearMarkedRows(VarTreeModel *model);
bool isMarkedRow(const VarTreeModel *model, const QModelIndex &index);
bool splitAddress(const QString &text, QString &area, qint64 &number);
bool canAutoNumber(const VarTreeModel *model);
bool autoNumberSelectedRows(VarTreeModel *model);
bool autoNumberAddresses(VarTreeModel *model, const QModelIndex &current, const QString &text, bool adjustType);
bool batchEditRows(VarTreeModel *model, const QModelIndex &current, const QVariant &value, bool withMembers,
                   bool adjustType);
// One command pushed alone, several as one step with the group text.
void pushCommands(VarTreeModel *model, QList<QUndoCommand *> commands, const QString &groupText);
bool batchEditCells(VarTreeModel *model, const QModelIndex &current, const QVariant &value, bool withMembers);

// Row XML.
QStringList namePath(const VarTreeModel *model, const QModelIndex &row, const QModelIndex &top);
void writeNestedRowXml(VarTreeModel *model, QDomDocument &document, QDomNode &parent, const QModelIndex &row,
                       const QModelIndex &top, bool withType);
QList<QStandardItem *> readRowTree(VarTreeModel *model, const QDomNode &rowNode, PLC_DataType type);
void pasteRowsFromClipboard(VarTreeModel *model, int row, const QString &format, const QModelIndex &parent);
// Reads one "ValueColumnId" text; false with a message for a number outside
// 0 to 255 or a part that is no number.
bool parseValueBytesText(const QString &text, ValueBytes &bytes, QString *error);
// The "ValueColumnId" text of the bytes: their numbers, comma separated.
QString valueBytesText(const ValueBytes &bytes);
