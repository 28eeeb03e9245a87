#pragma once

#include "RemoteDeviceCatalogue.h"

#include <dunmeretool/model/menubase.h>

#include <QObject>

class QPushButton;
class QTreeWidgetItem;
class TreeWidgetBase;

// The "IoutlinkConfig" page: the remote devices a module reaches over
// Ethernet, each with its sub-modules. Its share of the parameter block is
// one 33-byte record per device, each followed by one per sub-module; the
// share takes every byte it is handed.
class IOutlinkForm : public menubase
{
    Q_OBJECT
public:
    enum Column { Name, Slot, SubSlot, Address, InputLength, OutputLength, ScanPeriod, ColumnCount };
    static constexpr int RecordRole = Qt::UserRole + 1;
    static constexpr int RecordSize = 33;

    explicit IOutlinkForm(QWidget *parent = nullptr);
    ~IOutlinkForm() override;

    QByteArray parameterData() override;
    int setParameterData(const QByteArray &bytes) override;
    QList<moduleslot *> linkedDevices() override;

    void updateRowIcon(QTreeWidgetItem *row);
    bool rowDiffers(const moduleslot *record, const QTreeWidgetItem *row) const;
    void checkAddresses();
    int typeCodeOf(const QString &name) const { return catalogue.typeCodeOf(name); }
    static moduleslot *recordOf(const QTreeWidgetItem *row);

    TreeWidgetBase *treeWidget;
    QPushButton *pushButton;
    QPushButton *pushButton_3;
    RemoteDeviceCatalogue catalogue;
    QList<moduleslot *> records;

private:
    void show_menu();
    void delitem();
    void on_treeWidget_itemDoubleClicked(QTreeWidgetItem *item, int column);
    void editingfinishslot();
    void commitRows();
    void clearRecords();
    moduleslot *recordFromRow(const QTreeWidgetItem *row) const;
    QByteArray recordBytes(const QTreeWidgetItem *row, bool device) const;
    static moduleslot *recordFromBytes(const QByteArray &bytes);
};
