#pragma once

#include <hardware/rack/ModuleData.h>

#include <limits>

#include <QString>
#include <QWidget>

class IOmapButton;
class Module;
class ModuleFrame;
class PLC_Project;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;
class QFrame;
class QPushButton;

// The palette of the hardware frame: the family's extension modules and the
// PLC addresses of every module channel.
class hardwaretree : public QWidget
{
    Q_OBJECT
public:
    hardwaretree(PLC_Project *plc, Module *mainModule, QWidget *parent = nullptr);

    // Rows for the CPU (0) and the right slots up to lastSlot, then for the left slots -1 to -leftSlots: a module
    // on a left slot is listed with why it gets no I/O addresses.
    void createSlotRows(int lastSlot, int leftSlots = 0);
    void showModule(ModuleFrame *module);
    void clearSlot(ModuleFrame *module);
    void refreshMappings();
    void setCurrentTab(int index);
    void markCatalogForSide(bool slotSelected, bool leftSide);
    QString ioMapTableHtml() const;
    QString ioMapHeaderText(int column) const;
    QString ioMapTabTitle() const;

    // Lays out a whole slot again; false, with every unmapped variable left empty, when a block was refused.
    bool autoAllocateSlot(int slot);
    // Lays out one variable row; its old addresses and binding come back when that fails.
    bool autoAllocateRow(QTreeWidgetItem *row);
    // Makes the slot's "hardware" bindings equal its map lists; on an overlap with another
    // holder the bindings stay as they were and error says why.
    bool syncSlotBindings(ModuleFrame *module, QString *error = nullptr);
    // Maps single channels of the slot's module in the mapping dialog; the map service follows when it closes.
    void openMappingDialog(int slot);
    // What the context menu's "Auto allocate" does for a slot or variable row, with its warnings.
    void autoAllocateItem(QTreeWidgetItem *item);

    QTreeWidget *catalogTree() const { return m_catalog; }
    QTreeWidget *ioMapTree() const { return m_ioMap; }
    QTabWidget *tabs() const { return m_tabs; }
    QTreeWidgetItem *slotRow(int slot) const;
    // The slot number of a slot row; kNoSlot for none.
    int slotOf(const QTreeWidgetItem *row) const;
    static constexpr int kNoSlot = std::numeric_limits<int>::min();
    static QString mappingText(const PLC_Project *plc, const QStringList &mapList);
    static QString rangeText(const ModuleFrame *module);
    // Why the module's data, or part of it, reaches no operand of the program; empty when all of it does.
    static QString unmappedReason(const ModuleFrame *module);
    Module *mainModule() const { return m_mainModule; }

signals:
    void addSubmodDblClick(const QString &name);

public slots:
    void on_treeWidget_itemDoubleClicked(QTreeWidgetItem *item, int column);
    void on_treeWidget_currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void on_treeWidget_iomap_itemChanged(QTreeWidgetItem *item, int column);
    void onIoMapContextMenu(const QPoint &pos);
    void onIoMapDoubleClicked(QTreeWidgetItem *item, int column);

private:
    // The slot's button: the module's range, or that its data is not mapped and why.
    void showRange(int slot, const ModuleFrame *module);
    void loadCatalog();
    void showEntry(QTreeWidgetItem *entry);
    IOmapButton *buttonOf(int slot) const;
    // Next free input and output bit of the module's bit block; -1 for a refused block.
    QPair<int, int> bitBlock(ModuleFrame *module);
    // Allocates one block from the map service; -1 when refused or without a service.
    int grant(ModuleFrame *module, int area, int width, const QString &key);
    bool layOut(ModuleFrame *module, QTreeWidgetItem *slotItem, bool addRows);
    bool bindList(const QString &slot, const QString &key, const QStringList &mapList, QString *error);
    void warn(const QString &text);

    PLC_Project *m_plc;
    Module *m_mainModule;
    int m_lastSlot = -1;
    QTabWidget *m_tabs = nullptr;
    QTreeWidget *m_catalog = nullptr;
    QTextBrowser *m_description = nullptr;
    QFrame *m_iconFrame = nullptr;
    QPushButton *m_picture = nullptr;
    QTreeWidget *m_ioMap = nullptr;
};
