#pragma once

#include <hardware/modbus/doc/ModbusCommandRules.h>

#include <QItemDelegate>
#include <QLineEdit>
#include <QStringList>

class IpAddressEdit;
class ModebusCommamdTableView;
class QAbstractItemView;

// The line edit of a command cell: whether its text counts as a value.
class ValivdLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit ValivdLineEdit(QWidget *parent = nullptr) : QLineEdit(parent) {}
    bool valid = true;
};

// The IP cell's four-part address entry, laid over the cell's line edit while the cell is edited (from the
// focus coming into the cell to its leaving). The line edit holds the value that the table's undo, files and
// spreadsheets read: a whole address is written into it, as a typed entry, only when the entry ends. Tab and
// Shift+Tab go on from the cell as from the table's other cells.
class IpCellEntry : public QObject
{
    Q_OBJECT
public:
    IpCellEntry(QLineEdit *holder, QAbstractItemView *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void open();
    void take();
    void closeUnlessFocused(QWidget *now);
    IpAddressEdit *madeEntry();

    QLineEdit *m_holder;
    QAbstractItemView *m_view;
    IpAddressEdit *m_entry = nullptr;
};

// Empty text: plain and not valid; acceptable to the validator: plain and
// valid; anything else red and not valid.
bool checkLineEditText(QLineEdit *edit);
void setLineEditRed(QLineEdit *edit, bool red);

// Every cell's delegate hands the editor's creation to the table, which wires
// it to the cell's checks; values never travel through the delegate.
class ModbusCellDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    ModbusCellDelegate(ModebusCommamdTableView *view, QObject *parent);
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *, const QModelIndex &) const override {}
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override {}
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override;

protected:
    bool eventFilter(QObject *editor, QEvent *event) override;

    ModebusCommamdTableView *m_view;
};

class ReadOnlyDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    using QItemDelegate::QItemDelegate;
    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override { return nullptr; }
};

#define QV_MODBUS_DELEGATE(Name)                                                                                   \
    class Name : public ModbusCellDelegate                                                                         \
    {                                                                                                              \
    public:                                                                                                        \
        using ModbusCellDelegate::ModbusCellDelegate;                                                              \
    };
QV_MODBUS_DELEGATE(IpAddressDelegate)
QV_MODBUS_DELEGATE(PortIdDelegate)
QV_MODBUS_DELEGATE(ComPortDelegate)
QV_MODBUS_DELEGATE(SlaveIdDelegate)
QV_MODBUS_DELEGATE(FunctionCodeDelegate)
QV_MODBUS_DELEGATE(SlaveRegDelegate)
QV_MODBUS_DELEGATE(QuantityDelegate)
QV_MODBUS_DELEGATE(TimeoutDelegate)
QV_MODBUS_DELEGATE(StatusDelegate)
QV_MODBUS_DELEGATE(TriggerTypeDelegate)
QV_MODBUS_DELEGATE(SwapBytesDelegate)
QV_MODBUS_DELEGATE(FormatDelegate)
#undef QV_MODBUS_DELEGATE

// The mapping and trigger cells' editors, whose rules the table's other roads ask by the delegate's name too.
class AddressDelegate : public ModbusCellDelegate, public ModbusMappingRules
{
public:
    using ModbusCellDelegate::ModbusCellDelegate;
};

class TriggerConditionDelegate : public ModbusCellDelegate, public ModbusTriggerRules
{
public:
    using ModbusCellDelegate::ModbusCellDelegate;
};
