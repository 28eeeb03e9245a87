#pragma once

#include <QDialog>
#include <QList>
#include <QMap>

class CatalogInfoForm;
class QDialogButtonBox;
class QTreeWidget;
class QTreeWidgetItem;
class TreeWidgetBase;
class moduleslot;

// Composes a linked device list from the device catalogue: the list on the
// left, 33 rows at least so that there is room for new devices; the
// catalogue's devices, the sub-modules of the clicked one and its picture on
// the right.
class IOlinkDevicelistDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int TableRows = 33;

    explicit IOlinkDevicelistDialog(QWidget *parent = nullptr);
    ~IOlinkDevicelistDialog() override;

    // The devices to start from; the dialog owns them from here on.
    void setDevices(const QList<moduleslot *> &devices);
    // The catalogue stays its owner's and must outlive the dialog.
    void setCatalog(const QMap<QString, moduleslot *> &catalog);
    // The named device rows as new records, owned by the caller.
    QList<moduleslot *> devices() const;
    void checkAddresses();

    TreeWidgetBase *treeWidget;
    QTreeWidget *treeWidgetsrc;
    QTreeWidget *treeWidget_sub;
    CatalogInfoForm *widget_info;
    QDialogButtonBox *buttonBox;

private:
    void on_treeWidgetsrc_itemClicked(QTreeWidgetItem *item);
    void on_treeWidgetsrc_itemDoubleClicked(QTreeWidgetItem *item);
    void on_treeWidget_sub_itemDoubleClicked(QTreeWidgetItem *item);
    void on_treeWidget_itemClicked(QTreeWidgetItem *item);
    void on_treeWidget_itemDoubleClicked(QTreeWidgetItem *item, int column);
    void TableWidgetItemEditingFinishSlot();
    void showmenu();
    void delitem();
    void showSubmodules(const QList<moduleslot *> &list);
    void fillCatalogTree();
    // The current table row, or null after telling the user to choose one.
    QTreeWidgetItem *chosenRow();

    QMap<QString, moduleslot *> catalog;
    QList<moduleslot *> given;
};
