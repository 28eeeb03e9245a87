#pragma once

#include <frames/Framebase.h>
#include <hardware/rack/ModuleFrame.h>

#include <QByteArray>
#include <QDomDocument>
#include <QPointer>
#include <QSet>

#include <memory>
#include <vector>

class hardwaretree;
class Module;
class PLC_Project;
class QMenu;
class QSplitter;
class QTabWidget;
class QTreeWidgetItem;

// The hardware of one PLC: its CPU with the rack of extension modules, the
// module catalogue and I/O map beside it, and the selected module's parameters.
class Hardwareconfig : public Framebase
{
    Q_OBJECT
public:
    explicit Hardwareconfig(PLC_Project *plc, QWidget *parent = nullptr);
    ~Hardwareconfig() override;

    void setMonitor(bool enable) override;
    void open(QDomElement &domnode) override;
    void save(QDomDocument *domdoc, QDomElement *element) override;
    void copy() override { oncopyItems(); }
    void paste() override { onpasteItems(); }
    QWidget *paletteWidget() const override;

    void clearSubModules();
    Q_INVOKABLE void hardwareItemMenu();
    Q_INVOKABLE void attachTreeItem(QTreeWidgetItem *item) { hardwareItem = item; }
    // The hardware node's menu, not yet shown; the caller owns it.
    QMenu *createHardwareItemMenu();
    // The menu a press on the current frame opens, not yet shown; null when it opens none.
    QMenu *createSlotMenu(Qt::MouseButton button);

    Module *cpuModule() const { return m_cpuModule; }
    hardwaretree *hardwareTree() const { return m_hardwareTree; }
    ModuleFrame *currentSlot() const { return m_currentSlot; }
    bool isMonitoring() const { return m_monitoring; }
    QTabWidget *rackTabs() const { return m_rackTabs; }
    QTabWidget *pageTabs() const { return m_pageTabs; }
    // What a mouse press on the rack frame under a point of the rack view does.
    void pressFrame(ModuleFrame *frame, Qt::MouseButton button);

    QTreeWidgetItem *hardwareItem = nullptr;
    QTreeWidgetItem *pulseGroupItem = nullptr;
    QTreeWidgetItem *interruptItem = nullptr;
    QTreeWidgetItem *counterGroupItem = nullptr;
    std::vector<PLC_VAR_PTR> monitorVars;
    QByteArray downloadData;
    QByteArray uploadData;

public slots:
    void addSubModule(const QString &name);
    void oncopyItems();
    void onpasteItems();
    void ondel();
    void ondefultconfig();
    void onShowProps();
    void hardwareScanTriggered(bool checked);
    void hardwareDownloadTriggered(bool checked);
    void hardwareUploadTriggered(bool checked);
    void hardwarePrintTriggered(bool checked);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setCurrent(ModuleFrame *frame);
    bool sideAllowed(const QString &name, bool left);
    // Installs at the current empty slot and moves on to the next slot.
    ModuleFrame *installAtCurrent(const QString &name);
    void reportCatalogProblem(const ModuleFrame *module);
    void afterSubModuleShown(ModuleFrame *module);

    PLC_Project *m_plc;
    QSplitter *m_splitter = nullptr;
    QTabWidget *m_rackTabs = nullptr;
    QTabWidget *m_pageTabs = nullptr;
    hardwaretree *m_hardwareTree = nullptr;
    Module *m_cpuModule = nullptr;
    QPointer<ModuleFrame> m_currentSlot;
    bool m_monitoring = false;
    QDomDocument m_kept; // the parts of the stored element this frame does not build yet
    QSet<QString> m_reported;
};
