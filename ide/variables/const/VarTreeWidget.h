#pragma once

#include <plcmodel/PLC_DataType.h>
#include <plcmodel/PLC_Var.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

class PLC;
class QUndoStack;
class PLCConstValueEdit;

// The variables a label may name: the PLC's system variables, then its global ones.
std::vector<PLC_VAR_PTR> symbolVariables(const PLC *plc);

// The line edit of the address, label and description cells: borderless,
// without a context menu (right presses are swallowed). It keeps the
// placeholder it hides while the address of a constant row is disabled.
class CellLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CellLineEdit(QWidget *parent = nullptr);
    QString savedPlaceholder;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The combo box of the type and Nvm cells; the cells are known by its class.
class NoDropComBox : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
};

// The declaration table of variables and constants: one variable per
// top-level row, edited through cell widgets. Columns: 0 "Adder",
// 1 "Lable", 2 "Type", 3 "Inital Value", 4 "Nvm", 5 "Description".
// With the address column shown a row is declared by its device address;
// with it hidden, by its label.
class VarTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    enum Column { AddressColumn = 0, LabelColumn = 1, TypeColumn = 2, ValueColumn = 3, NvmColumn = 4,
                  CommentColumn = 5 };
    static constexpr qint32 NoKind = 0xffff;
    static constexpr int CellHeight = 24;

    explicit VarTreeWidget(QWidget *parent = nullptr);

    void setUndoStack(QUndoStack *stack) { m_undoStack = stack; }
    QUndoStack *undoStack() const { return m_undoStack; }
    void setPlc(PLC *plc) { m_plc = plc; }
    PLC *plc() const { return m_plc; }

    // Cells by row number, as the constant tables use them.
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

    // Cells by item: each is created once and shown without signals.
    void setAddressCell(QTreeWidgetItem *item, const QString &text);
    void setLabelCell(QTreeWidgetItem *item, const QString &text);
    // The types a row of the kind may take (all of them for NoKind, none current).
    void setTypeCell(QTreeWidgetItem *item, qint32 kind);
    void setFixedTypeCell(QTreeWidgetItem *item, const PLC_DataType &type);
    virtual void setInitValueCell(QTreeWidgetItem *item, qint32 kind, const QString &text);
    void setNvmCell(QTreeWidgetItem *item, bool flag);
    void setDescriptionCell(QTreeWidgetItem *item, const QString &text);
    CellLineEdit *addressEdit(QTreeWidgetItem *item) const;
    CellLineEdit *labelEdit(QTreeWidgetItem *item) const;
    NoDropComBox *typeBox(QTreeWidgetItem *item) const;
    PLCConstValueEdit *valueEdit(QTreeWidgetItem *item) const;
    NoDropComBox *nvmBox(QTreeWidgetItem *item) const;
    CellLineEdit *descriptionEdit(QTreeWidgetItem *item) const;
    QString addressText(QTreeWidgetItem *item) const;
    QString labelText(QTreeWidgetItem *item) const;
    QString initValueText(QTreeWidgetItem *item) const;
    QString descriptionText(QTreeWidgetItem *item) const;
    // The type cell's current kind; NoKind without a type cell.
    virtual qint32 typeKindOf(QTreeWidgetItem *item) const;
    virtual QString typeTextOf(QTreeWidgetItem *item) const;

    // The row's variable as the PLC holds it; a child row answers with its
    // top-level row's; null when the PLC no longer holds it.
    PLC_VAR_PTR rowVar(int row) const;
    void setRowVar(int row, const PLC_VAR_PTR &var);
    PLC_VAR_PTR varOf(QTreeWidgetItem *item) const { return rowVariable(item); }
    void bindVar(QTreeWidgetItem *item, const PLC_VAR_PTR &var);
    void removeRowVar(int row);
    void removeRow(int row);
    void applyCommentEdit(int row);
    void releaseRowVar(QTreeWidgetItem *item);
    void takeDescription(QTreeWidgetItem *item);

    QTreeWidgetItem *insertEmptyRow(int row);
    void resetRow(QTreeWidgetItem *item);
    void deleteRow(QTreeWidgetItem *item);
    void clearRow(QTreeWidgetItem *item);
    PLC_VAR_PTR rowVariable(QTreeWidgetItem *item) const;
    void showVariable(QTreeWidgetItem *item, const PLC_VAR_PTR &var);
    void refreshRow(QTreeWidgetItem *item);
    void rebuildRowFromVar(QTreeWidgetItem *item, const PLC_VAR_PTR &var);
    // Writes the cells of the current row into its variable.
    void syncRowToVar();
    // The top-level row whose cell editors include the widget; -1 when none.
    int rowOfEditor(const QObject *editor) const;

    // The address of a row as typed into its cell (the address column shown).
    void applyAddress(QTreeWidgetItem *item, const QString &typed);
    // The label of a row as typed into its cell (the address column hidden);
    // false when it was refused with a message.
    bool applyLabel(QTreeWidgetItem *item, const QString &typed);

public slots:
    virtual void act_copy(bool checked = false);
    virtual void act_cut(bool checked = false);
    virtual void act_paste(bool checked = false);
    virtual void act_deleterow(bool checked = false);
    virtual void act_addrow(bool checked = false);
    void onAddVarFinished();
    void onAddVarEdited(const QString &text);
    void onUpdataVar();
    void onEditLableFinished();
    void onEditLable(const QString &text);
    void onEditInitValFinished();
    void showtypecom_IndexChanged(int index);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QTreeWidgetItem *rowItem(int row) const { return topLevelItem(row); }
    static QTreeWidgetItem *topOf(QTreeWidgetItem *item);
    QTreeWidgetItem *itemOfEditor(const QObject *editor) const;
    void editRowVariable(int row, const std::function<void(const PLC_VAR_PTR &)> &change);
    // Records the change of the row's variable that the step makes.
    void recordModify(QTreeWidgetItem *item, const std::function<void()> &step);
    void setupTimerCounterRow(QTreeWidgetItem *item, const QString &address, PLC_VAR_PTR var);
    void bindAddressedVar(QTreeWidgetItem *item, const PLC_VAR_PTR &var, qint32 kind);
    void setAddressEnabled(QTreeWidgetItem *item, bool enabled);
    NoDropComBox *ensureTypeBox(QTreeWidgetItem *item);
    void removeChildRows(QTreeWidgetItem *item);
    void removeCell(QTreeWidgetItem *item, int column);
    bool isOtherSymbolName(const PLC_VAR_PTR &var, const QString &name) const;

    QUndoStack *m_undoStack = nullptr;
    PLC *m_plc = nullptr;
};
