#pragma once

#include "RemoteDeviceCatalogue.h"

#include <dunmeretool/model/menubase.h>

#include <QObject>

class QLabel;
class QPushButton;
class QTimer;
class QTreeWidgetItem;
class TreeWidgetBase;

// The linked devices page ("IoutlinkConfig" in a catalogue's menu): the remote devices a module reaches over
// Ethernet, each with its sub-modules. Its share of the parameter block is
// one 33-byte record per device, each followed by one per sub-module. On a
// coupler the share ends where its sub-modules' parameters begin; elsewhere
// it takes every byte it is handed.
class IOutlinkForm : public menubase
{
    Q_OBJECT
public:
    static constexpr int RecordSize = 33;

    explicit IOutlinkForm(QWidget *parent = nullptr);
    ~IOutlinkForm() override;

    void retranslatePage(int language) override;

    QByteArray parameterData() override;
    int setParameterData(const QByteArray &bytes) override;
    // The bytes of the front of bytes that a page would take, read without a page.
    static int tableShare(const modulebase *entry, const QByteArray &bytes);
    QList<moduleslot *> linkedDevices() override;

    bool rowDiffers(const moduleslot *record, const QTreeWidgetItem *row) const;
    void checkAddresses();
    int typeCodeOf(const QString &name) const { return catalogue.typeCodeOf(name); }
    // Takes the composed list of the device list dialog into the rows, row by row.
    void mergeDevices(QList<moduleslot *> devices);

    TreeWidgetBase *treeWidget;
    QPushButton *pushButton;
    QPushButton *pushButton_3;
    // How many devices and sub-modules the list holds: a scan or a block may bring thousands.
    QLabel *label_count;
    RemoteDeviceCatalogue catalogue;

public slots:
    // Shows the device list dialog empty; its result is not taken.
    void additem(bool checked = false);
    // The scan's parameter replies and its next range carry nothing for this page.
    void getmoduleinfoPrm(const QByteArray &moduleinfo);
    void startnewscan(const QString &startPort);

private:
    void show_menu();
    void delitem();
    void on_treeWidget_itemDoubleClicked(QTreeWidgetItem *item, int column);
    void editingfinishslot();
    void on_pushButton_clicked();
    void on_pushButton_3_clicked();
    void loadDeviceList();
    void showCount();
    void commitRows();
    void clearRecords();
    QByteArray recordBytes(const QTreeWidgetItem *row, bool device) const;
    static moduleslot *recordFromBytes(const QByteArray &bytes);
    // Bytes at the end of the block that belong to the sub-modules of the coupler.
    static int submoduleShare(const modulebase &entry);

    // The rows' records as read from the block or committed, devices and
    // sub-modules; and those of rows a scan or the device list dialog added.
    // Both are kept until the rows are committed or replaced.
    QList<moduleslot *> records;
    QList<moduleslot *> madeRecords;
    // Counts once after a run of row changes rather than at each of thousands.
    QTimer *countTimer;
};
