#pragma once

#include <QPointer>
#include <QList>
#include <QString>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <map>

class EipDeviceItem;
class Fieldbusplugins;
class QCheckBox;
class QGroupBox;
class QToolButton;
struct EipEdsParam;
class QLabel;
class IpAddressEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class EipConnection;
class QTreeWidget;
class QTreeWidgetItem;

// Routes a user edit of a device setting: (device, the edit, its undo text).
using EipChangeRecorder = std::function<void(EipDeviceItem *, std::function<void()>, const QString &)>;

// The one look of the pages' trees.
QString eipTreeStyleSheet();

// Runs an edit of a live device through the recorder, or at once when none is installed.
void eipApplyDeviceChange(EipDeviceItem *device, const EipChangeRecorder &recorder, std::function<void()> change,
                          const QString &text);

// The device pages of the bus editor; their content is filled in by the pages themselves.
class EipGeneralPage : public QWidget
{
    Q_OBJECT
public:
    explicit EipGeneralPage(QWidget *parent);
    void setDevice(EipDeviceItem *device);
    EipDeviceItem *device() const;
    EipChangeRecorder changeRecorder;

    IpAddressEdit *ipEdit = nullptr;
    QRadioButton *compatibleRadio = nullptr;
    QRadioButton *strictRadio = nullptr;
    QCheckBox *keyChecks[5] = {};
    QLineEdit *keyEdits[5] = {};
    QPushButton *restoreButton = nullptr;

signals:
    void deviceIpEdited(EipDeviceItem *device);

public slots:
    void onIpChanged();
    void applyKeyingToDevice();
    void onRestoreKeyingDefaults();

private:
    void loadKeying();
    void setKeyingEnabled(bool enabled);
    QPointer<EipDeviceItem> m_device;
    bool m_updating = false;
};

// Spin box editors within each cell's range for the number columns of the connection list.
class ConnectionsEditDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

// The row of one data set tree the page keeps for pasting.
struct EipDataSetClipboard
{
    bool hasData = false;
    qint32 deviceUniqueId = -1;
    QString name;
    QString dataType;
    QString bitLength;
    QString help;
};

// Column 1 of a data set tree: always drawn as a combo box of the IEC type names.
class DataSetDataTypeDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

class EipConnectionPage : public QWidget
{
    Q_OBJECT
public:
    enum Roles { ConnectionIndexRole = Qt::UserRole, RangeMinRole = Qt::UserRole + 90,
                 RangeMaxRole = Qt::UserRole + 91, SizeLockedRole = Qt::UserRole + 92 };
    explicit EipConnectionPage(QWidget *parent);
    void setDevice(EipDeviceItem *device);
    EipDeviceItem *device() const;
    int currentDataTab() const;
    void setCurrentDataTab(int index);
    int currentConnectionRow() const;
    void selectConnectionRow(int row);
    void reloadConnections();
    EipChangeRecorder changeRecorder;

    QTreeWidget *connectionList = nullptr;
    QPushButton *addButton = nullptr;
    QPushButton *deleteButton = nullptr;
    QPushButton *editButton = nullptr;
    QTabWidget *dataTabs = nullptr;

    // Data sets: index 0 the output (O->T), 1 the input (T->O).
    struct DataSetPane
    {
        QGroupBox *group = nullptr;
        QTreeWidget *tree = nullptr;
        QToolButton *buttons[6] = {};
        EipDataSetClipboard clipboard;
    };
    enum DataSetButton { DataSetAdd, DataSetDelete, DataSetCopy, DataSetPaste, DataSetUp, DataSetDown };
    DataSetPane dataSets[2];
    QTreeWidget *dataSetTree(bool output) const { return dataSets[output ? 0 : 1].tree; }
    void showCurrentDataSets();
    void setDataSetTitles();
    static void fillDataSetTree(QTreeWidget *tree, const EipEdsParam *description, int sizeBytes);
    static void fitDataSetToSize(QTreeWidget *tree, int sizeBytes, const EipEdsParam *description,
                                 const QString &prefix);
    void commitDataSet(bool output);
    void applySizeChange(const QList<EipConnection> &list, int row, int sizeBytes, bool output, bool wasCurrent);
    void updatePasteButtons();
    void addDataSetRow(bool output);
    void deleteDataSetRow(bool output);
    void copyDataSetRow(bool output);
    void pasteDataSetRow(bool output);
    void moveDataSetRow(bool output, int step);
    void onDataSetItemChanged(bool output, QTreeWidgetItem *item, int column);
    // The context menu of the tree at pos (viewport coordinates); the caller runs and deletes it.
    QMenu *dataSetMenuAt(bool output, const QPoint &pos);

public slots:
    void onAddConnectionClicked();
    void onDeleteConnectionClicked();
    void onEditConnectionClicked();
    void onConnectionSelectionChanged();
    void onConnectionsItemChanged(QTreeWidgetItem *item, int column);

private:
    void addConnectionRow(int index, const QStringList &displayNames);
    void fillRow(QTreeWidgetItem *row);
    void syncConnectionRow(QTreeWidgetItem *row, int templateIndex);
    void fillTypeBoxes(QTreeWidgetItem *row);
    void onTypeChanged(QTreeWidgetItem *row, bool output);
    void onConnectionPointChanged(QTreeWidgetItem *row, bool output);
    void commitConnections(const QList<EipConnection> &list, bool followMapping, const QString &text, int mode);
    void applyHeader();
    void setupDataSets(QWidget *tab);
    // The description of one direction of the current connection, resolved into buffer where needed.
    const EipEdsParam *currentDataSetDescription(const EipConnection &c, bool output, EipEdsParam *buffer) const;
    int rowOf(const QTreeWidgetItem *row) const;
    QPointer<EipDeviceItem> m_device;
    bool m_loading = false;
    bool m_directCommit = false;
    bool m_columnsFitted = false;
};

// Only the address of a member row is edited in place.
class IoMapItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

class EipIoMappingPage : public QWidget
{
    Q_OBJECT
public:
    explicit EipIoMappingPage(QWidget *parent);
    void setPlugin(Fieldbusplugins *plugin);
    void setDevice(EipDeviceItem *device, bool assignAddresses);
    bool showsDevice(EipDeviceItem *device) const;
    void refresh();
    bool applyAddress(QTreeWidgetItem *row, const QString &text, bool force);
    bool autoFill(QTreeWidgetItem *row);
    QString committedAddress(const QTreeWidgetItem *row) const;
    QTreeWidget *mappingTree() const { return m_tree; }
    // The address menu of the row at pos (tree viewport coordinates), or null where none opens.
    QMenu *addressMenuAt(const QPoint &pos);
    EipChangeRecorder changeRecorder;

public slots:
    void onMappingItemChanged(QTreeWidgetItem *item, int column);
    void onMappingTreeContextMenu(const QPoint &pos);
    void onAddressMenuCopy();
    void onAddressMenuPaste();
    void onAddressMenuAutoFill();
    void onAddressMenuClear();

private:
    void commitRow(QTreeWidgetItem *row, const QString &address);
    Fieldbusplugins *m_plugin = nullptr;
    QPointer<EipDeviceItem> m_device;
    QTreeWidget *m_tree = nullptr;
    QTreeWidgetItem *m_menuRow = nullptr;
};

// The [Device] section of an EDS file: lower-cased keys to their values.
using EipEdsDeviceMap = std::map<QString, QString>;

class EipInformationPage : public QWidget
{
    Q_OBJECT
public:
    explicit EipInformationPage(QWidget *parent);
    void setDevice(EipDeviceItem *device);
    void clear();
    // Device name, vendor, class, type, ID, version, model, description, configuration version.
    QLabel *labels[9] = {};
    // Empty, with *readable false, when the file cannot be opened.
    static EipEdsDeviceMap readEdsDeviceSection(const QString &path, bool *readable = nullptr);
    static QString firstEdsValue(const EipEdsDeviceMap &map, const QStringList &keys);

private:
    QPointer<EipDeviceItem> m_device;
};
