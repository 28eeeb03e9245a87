#pragma once

#include <plcmodel/PLC_DataType.h>
#include <plcmodel/PLC_Var.h>

#include <QTreeWidget>

class PLC;
class QLineEdit;
class QUndoStack;
class PLCConstValueEdit;

// The declaration table of variables and constants: one variable per
// top-level row, edited through cell widgets. Columns: 0 "Adder",
// 1 "Lable", 2 "Type", 3 "Inital Value", 4 "Nvm", 5 "Description".
class VarTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    enum Column { AddressColumn = 0, LabelColumn = 1, TypeColumn = 2, ValueColumn = 3, NvmColumn = 4,
                  CommentColumn = 5 };

    explicit VarTreeWidget(QWidget *parent = nullptr);

    void setUndoStack(QUndoStack *stack) { m_undoStack = stack; }
    QUndoStack *undoStack() const { return m_undoStack; }
    void setPlc(PLC *plc) { m_plc = plc; }
    PLC *plc() const { return m_plc; }

    void setLabelCell(int row, const QString &text);
    void setTypeCell(int row, const PLC_DataType &type);
    void setValueCell(int row, qint32 kind, const QString &text);
    void setCommentCell(int row, const QString &text);
    QString labelText(int row) const;
    QString valueText(int row) const;
    QString commentText(int row) const;
    QLineEdit *labelEdit(int row) const;
    PLCConstValueEdit *valueEdit(int row) const;
    QLineEdit *commentEdit(int row) const;
    PLC_DataType rowType(int row) const;

    // The row's variable as the PLC holds it; a child row answers with its
    // top-level row's; null when the PLC no longer holds it.
    PLC_VAR_PTR rowVar(int row) const;
    void setRowVar(int row, const PLC_VAR_PTR &var);
    void removeRowVar(int row);
    void removeRow(int row);
    void applyCommentEdit(int row);

    QTreeWidgetItem *insertEmptyRow(int row);
    void deleteRow(QTreeWidgetItem *item);
    void clearRow(QTreeWidgetItem *item);
    PLC_VAR_PTR rowVariable(QTreeWidgetItem *item) const;
    void showVariable(QTreeWidgetItem *item, const PLC_VAR_PTR &var);
    // The top-level row whose cell editors include the widget; -1 when none.
    int rowOfEditor(const QObject *editor) const;

public slots:
    void act_addrow(bool checked = false);
    void act_deleterow(bool checked = false);
    void onEditLableFinished();
    void onEditInitValFinished();
    void onUpdataVar();

private:
    QTreeWidgetItem *rowItem(int row) const { return topLevelItem(row); }
    void editRowVariable(int row, const std::function<void(const PLC_VAR_PTR &)> &change);

    QUndoStack *m_undoStack = nullptr;
    PLC *m_plc = nullptr;
};
