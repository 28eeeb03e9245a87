#pragma once

#include <frames/Framebase.h>
#include <hardware/doc/HardwareBuildChecks.h>
#include <hardware/doc/HardwarePins.h>
#include <hardware/rack/ModuleFrame.h>

#include <QByteArray>
#include <QDomDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class HSCForm;
class HSPulseForm;
class InterruptConfigForm;
class QComboBox;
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
    // Read by name by the sub-frames, which live below this frame's library.
    Q_PROPERTY(bool monitoring READ isMonitoring)
public:
    explicit Hardwareconfig(PLC_Project *plc, QWidget *parent = nullptr);
    ~Hardwareconfig() override;

    void setMonitor(bool enable) override;
    void collectMonitorVars(std::vector<PLC_VAR_PTR> &vars) override;
    void refreshMonitorView(const std::vector<PLC_VAR_PTR> *values = nullptr) override;
    // Reports the pin findings; the hardware never stops a build and gives no code.
    QString compile(bool *error, PLC_Project *plc, int mode) override;
    // The assistant reads the rack as JSON and writes demands through the hardware operations.
    AiFrameCapabilities aiCapabilities() const override;
    AiFrameReadResult aiReadContent(int startUnit, int endUnit, const AiFrameContext &context) override;
    AiFrameWriteResult aiWriteContent(const QString &content, const AiFrameContext &context) override;
    AiFramePatchResult aiApplyContentPatch(const QJsonObject &patchArgs, const AiFrameContext &context) override;
    AiFrameDeleteResult aiDeleteFrame(ProjectMag *project) override;
    AiFrameLintResult aiCollectDiagnostics(ProjectMag *project, bool doBuild, const AiFrameContext &context) override;
    QStringList interruptProgramNames() const override { return referencedHandlerPrograms(); }
    // Every I/O block with an address: its first and last channel address.
    QList<IoMapEntry> ioMapEntries() const override;
    // The handler programs the counters and the enabled interrupt rows name.
    QStringList referencedHandlerPrograms() const;
    // What the build checks of the axes, counters and interrupt rows, as their pages hold it.
    HardwareBuildSettings buildSettings() const;

    // The section "HARD": root "Hdconfig", one element per line, UTF-8.
    QByteArray buildDownloadData();
    // The same bytes for the project's comparison with the PLC; writes nothing.
    Q_INVOKABLE QByteArray configData() { return buildDownloadData(); }
    int prepareDownloadData() override;
    int downloadToDevice() override;
    int queryDeviceFile() override;
    int uploadFromDevice() override;
    void applyUploadedData() override;
    // Why an uploaded "HARD" cannot be taken over; empty when it can.
    static QString uploadProblem(const QByteArray &bytes);
    // The readers of an upload, applied in this order to an emptied frame.
    void applyUploadedModules(const QByteArray &bytes);
    void applyUploadedSubFrames(const QByteArray &bytes);
    void applyUploadedInterrupts(const QByteArray &bytes);
    // The local copy of the last download, in the project's folder of this PLC; empty without a project folder.
    QString localCopyPath() const;
    // Installs the modules of a local-bus scan reply from slot 1 on; false when no entry names a known module.
    bool applyScanReply(const QByteArray &reply);
    void open(QDomElement &domnode) override;
    void save(QDomDocument *domdoc, QDomElement *element) override;
    void copy() override { oncopyItems(); }
    void paste() override { onpasteItems(); }
    // The window's Delete (its Del key) on the selected module.
    void deleteItem() override { ondel(); }
    QWidget *paletteWidget() const override;
    void print() override;
    // The print page's title and body, built anew from the rack.
    QString printTitle() const;
    QString printBody() const;

    void clearSubModules();
    Q_INVOKABLE void hardwareItemMenu();
    Q_INVOKABLE void attachTreeItem(QTreeWidgetItem *item);
    // The hardware node's menu, not yet shown; the caller owns it.
    QMenu *createHardwareItemMenu();
    // The menu a press on the current frame opens, not yet shown; null when it opens none.
    QMenu *createSlotMenu(Qt::MouseButton button);

    Module *cpuModule() const { return m_cpuModule; }
    hardwaretree *hardwareTree() const { return m_hardwareTree; }
    ModuleFrame *currentSlot() const { return m_currentSlot; }
    bool isMonitoring() const { return m_monitoring; }
    QTabWidget *rackTabs() const { return m_rackTabs; }
    // The parameter pages, the CPU's in them unless a module was selected before.
    QTabWidget *pageTabs();
    // The sub-frames' menus, not yet shown; null when they offer nothing.
    QMenu *createPulseGroupMenu();
    QMenu *createCounterGroupMenu();
    QMenu *createPulseItemMenu();
    QMenu *createCounterItemMenu();
    QMenu *createInterruptItemMenu();
    Q_INVOKABLE void pulseGroupMenu();
    Q_INVOKABLE void counterGroupMenu();
    Q_INVOKABLE void pulseItemMenu();
    Q_INVOKABLE void counterItemMenu();
    Q_INVOKABLE void interruptItemMenu();

    QList<HSPulseForm *> axisFrames() const;
    QList<HSCForm *> counterFrames() const;
    InterruptConfigForm *interruptFrame() const;
    void pasteSubFrame();
    void ensurePulseGroupItem();
    void ensureCounterGroupItem();
    void removeAllPulseAndCounterFrames();
    void removeInterruptFrame();
    void clearHardwareItems(bool deleteFrames);
    // The pin warnings of each axis and counter that shares a pin with another, the frames in their order; the
    // selectors that share a pin are shown red and every list shows red the pins others hold.
    std::vector<std::pair<Framebase *, QStringList>> checkPins();
    QMap<Framebase *, QStringList> checkPinUsage();
    // An axis's or counter's frame with its pin selectors' boxes: all of them, and those that take part.
    struct PinBoxes
    {
        Framebase *frame;
        QList<QComboBox *> all;
        QList<QComboBox *> selectors;
    };
    // The axes, then the counters, with the pin selectors their pages hold; shown gets their boxes.
    std::vector<PinUser> pinUsers(std::vector<PinBoxes> *shown = nullptr) const;
    // A new axis's or counter's selectors move off pins another one uses, to the first free one.
    void moveToFreePins(const QList<QComboBox *> &fresh);
    // The tree item the sub-frame menus act on; the project tree's current item unless set.
    void setMenuItem(QTreeWidgetItem *item) { m_menuItem = item; }

    // What a mouse press on the rack frame under a point of the rack view does.
    void pressFrame(ModuleFrame *frame, Qt::MouseButton button);

    // Read-only JSON views of the rack for the AI assistant, and the changes it
    // makes the way the user's own edits do; errOut may be null.
    int maxSlots() const;
    QString moduleNameAtSlot(int slot) const;
    QString plcName() const;
    QJsonArray ioChannelRows() const;
    QJsonObject slotLayoutJson() const;
    QJsonObject slotLayoutDetailJson() const;
    bool addModuleAtSlot(int slot, const QString &module, QString *errOut);
    bool removeSubModuleAtSlot(int slot, QString *errOut);
    // checkOnly answers whether the call would succeed and stores nothing.
    bool setChannelParams(int slot, int channel, const QJsonObject &params, QString *errOut,
                          const QString &group = QString(), bool checkOnly = false);
    // The extension slotList a Write's slotList array names, with the module for each.
    bool slotMapFromWriteSlots(const QJsonArray &slotList, QMap<int, QString> *map, QString *error) const;
    bool checkModulesInFamily(const QMap<int, QString> &map, QString *error) const;
    // All removals, then all installs; the first refusal stops the work and names its slot.
    bool applySlotModules(const QMap<int, QString> &plan, int *failedSlot, QString *message);
    // Whether one more axis (or counter) frame may serve that 1-based channel; false names why in errorCode.
    bool checkSubFrameChannel(bool axis, int channel, QString *errorCode) const;
    HSPulseForm *findAxisFrame(int channel) const;
    HSCForm *findHscFrame(int channel) const;
    // The channel's frame, made within the CPU's capacity when it does not exist yet.
    HSPulseForm *axisFrameFor(int channel, const QString &label, QString *error);
    HSCForm *hscFrameFor(int channel, const QString &label, QString *error);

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
    HSPulseForm *addHighPulseConfig(const QString &strName, const QString &strLabel);
    HSCForm *addHSConfig(const QString &strName, const QString &strLabel);
    void newHighPulseConfigTriggered(bool checked);
    void newHscConfigTriggered(bool checked);
    InterruptConfigForm *newInterrupt();
    bool isActNewHighPulseConfigEnable();
    bool isActNewHscConfigEnable();
    void deleteHighPulseForm(bool checked);
    void deleteHscForm(bool checked);
    void batchDeleteHighPulseForms(bool checked);
    bool removeHighPulseFormSilently(HSPulseForm *frame, QString *errOut);
    bool removeHscFormSilently(HSCForm *frame, QString *errOut);
    void runPinCheck() { checkPinUsage(); }

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setCurrent(ModuleFrame *frame);
    // The CPU's pages go into the page tabs at the frame's first show or the first read of the tabs: a built
    // page taken into a tab is re-styled whole, which a project's open need not wait for.
    void showCpuPagesOnce();
    bool hasCpuModule() const;
    QJsonObject slotEntry(int slot, bool detailed, const QMap<int, int> &installedIndex) const;
    // The CPU, then the installed modules in slot order; empty without a CPU.
    QList<const ModuleFrame *> cpuAndModules() const;
    bool sideAllowed(const QString &name, bool left);
    // Installs at the current empty slot and moves on to the next slot.
    ModuleFrame *installAtCurrent(const QString &name);
    void reportCatalogProblem(const ModuleFrame *module);
    // A build output line, each text once.
    void reportOnce(const QString &text);
    void reportSkippedModules(const QDomElement &module);
    void reportToBuild(const QString &text);
    void layOutUploadedMaps(ModuleFrame *module, const QDomElement &element);
    // The catalogue name of a scan entry's ident text; empty when none matches.
    QString scannedModuleName(const QString &ident) const;
    void afterSubModuleShown(ModuleFrame *module);
    void fileSubFrame(Framebase *frame);
    void closeSubFrame(Framebase *frame);
    QTreeWidgetItem *newFrameItem(Framebase *frame, const char *icon, void (Hardwareconfig::*menu)());
    QTreeWidgetItem *itemOf(const Framebase *frame) const;
    QTreeWidgetItem *menuItem() const;
    void sortGroup(QTreeWidgetItem *group);
    void detachGroup(QTreeWidgetItem *&group);
    int groupChannelCount(const char *group) const;
    void resetChannel(const char *group, int channel);
    bool refusesRemoval(const QString &typeName, const QString &varName) const;
    void refreshAxisPages();
    QString firstFreeName(const QString &prefix, const QStringList &taken) const;
    void execMenu(QMenu *menu);
    // What tells the axes from the counters where both are handled alike.
    struct SubFrameKind
    {
        QTreeWidgetItem **group;
        bool *groupFlag;
        const char *groupName;
        const char *refType;
        QString notFound;
        QString referenced;
        std::function<bool(Framebase *)> contains;
        std::function<void(Framebase *)> forget;
        std::function<bool()> empty;
    };
    SubFrameKind axisKind();
    SubFrameKind counterKind();
    bool removeSubFrame(const SubFrameKind &kind, Framebase *frame, int channel, QString *errOut);
    void deleteCurrentSubFrame(bool axis);
    // The parent of a question: the frame, or the window in use while the frame is not shown.
    QWidget *dialogParent();
    QMenu *createSubFrameItemMenu(bool axis);

    // The module's I/O operands that the program's blocks read or write.
    QStringList operandsInUse(const ModuleFrame *module) const;
    bool monitorsSimulation() const;
    // The state a module shows for the state its status byte reports.
    int shownState(int reported) const;

    PLC_Project *m_plc;
    QSplitter *m_splitter = nullptr;
    QTabWidget *m_rackTabs = nullptr;
    QTabWidget *m_pageTabs = nullptr;
    bool m_cpuPagesPending = true;
    hardwaretree *m_hardwareTree = nullptr;
    Module *m_cpuModule = nullptr;
    QPointer<ModuleFrame> m_currentSlot;
    bool m_monitoring = false;
    QList<HSPulseForm *> m_axes;
    QList<HSCForm *> m_counters;
    InterruptConfigForm *m_interrupt = nullptr;
    QTreeWidgetItem *m_menuItem = nullptr;
    bool m_pulseGroup = false;   // the group exists, with or without an item
    bool m_counterGroup = false;
    QSet<QString> m_reported;
};
