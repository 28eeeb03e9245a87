#pragma once

#include <QColor>
#include <QPointer>

#include <project/build/ProgramBuild.h>
#include "PlcDebugger.h"
#include "RunControlResult.h"
#include "UnendedScanWatch.h"
#include "SubsManager.h"

#include <foundation/link/PLCRunState.h>
#include <online/link/MonitorWorker.h>
#include <online/link/PLCMonitorVariants.h>
#include <plcmodel/PLC.h>

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

class FBVarMonitorForm;
class Fieldbusplugins;
class PLC_MapService;
class PLC_PlCConnectService;
class PluginFramebase;
class RunningCommands;
struct FieldbusMapAllocatedBinding;
class Framebase;
class FrameHost;
class ILShowForm;
class PLCConnect;
class ProgramEditorFrame;
class PLCEthConnect;
class ProjectMag;
class QTreeWidgetItem;
class ShadowManager;
class ModbusNodeManager;
class QDomDocument;
class QDomElement;
class QXmlStreamWriter;
class ProjectTree;
class STParseAhead;
class QMenu;

// One PLC of the open project: the target model together with its frames,
// found by full path, its four program block managers, its links, the
// passwords the user typed for its device during this session and the results of its last build.
class PLC_Project : public PLC, public ProgramBuildResults
{
    Q_OBJECT
    Q_PROPERTY(SubsManager *SubPrograms READ getSubPrograms CONSTANT)
    Q_PROPERTY(SubsManager *FBs READ getFBs CONSTANT)
    Q_PROPERTY(SubsManager *FCs READ getFCs CONSTANT)
    Q_PROPERTY(SubsManager *Interrupts READ getInterrupts CONSTANT)

public:
    PLC_Project(ProjectMag *project, const QString &name, const QString &family, const QString &type,
                int productCode);
    ~PLC_Project() override;

    PLC_Project *projectPlc() const override { return const_cast<PLC_Project *>(this); }

    // The frame of a PLC's integrated HMI comes from the "hmi.makePlcFrame" command;
    // without it the PLC keeps a stand-in frame in its place.
    using FrameFactory = std::function<Framebase *(PLC_Project *)>;
    // The class that takes a standard frame's place (by frame name) in PLCs
    // made from now on; without one the frame is a stand-in that keeps its content.
    static void setStandardFrameFactory(const QString &frameName, FrameFactory factory);

    // Frames.
    void registerFrame(Framebase *frame);
    void unregisterFrame(Framebase *frame);
    Q_INVOKABLE Framebase *findFrameByFullPath(const QString &strPath) const;
    Q_INVOKABLE Framebase *findSimpleFrame(const QString &strFrameName) const;
    FBVarMonitorForm *fbMonitorFrame(const QString &name);
    QList<Framebase *> frames() const;
    // The frames in the order they were registered.
    QList<Framebase *> registrationOrder() const { return m_registrationOrder; }
    ProgramEditorFrame *mainFrame() const { return m_mainFrame; }
    // Its Main program's files could not be read at the open: they are never written, the frame is read-only.
    bool mainProgramUnread() const { return m_mainUnread; }
    ILShowForm *ilFrame() const { return m_ilFrame; }
    Framebase *hmiFrame() const { return m_hmiFrame; }

    // Program blocks and interrupts.
    SubsManager *getSubPrograms() const { return m_subPrograms; }
    SubsManager *getFBs() const { return m_fbs; }
    SubsManager *getFCs() const { return m_fcs; }
    SubsManager *getInterrupts() const { return m_interrupts; }
    // The manager of a block type (2 SUB, 3 FB, 4 FC, 5 IRQC); null for other types.
    SubsManager *blockManager(int type) const
    {
        return type == 2 ? m_subPrograms : type == 3 ? m_fbs : type == 4 ? m_fcs : type == 5 ? m_interrupts : nullptr;
    }
    ShadowManager *shadowManager() const { return m_shadowManager; }
    ShadowManager *ensureShadowManager();
    Q_INVOKABLE QList<Framebase *> getInqrFrames() const;
    // The PLC's own frames that go into monitor mode while it is online.
    QList<Framebase *> monitoredFrames() const;
    Q_INVOKABLE QStringList getInqrNames() const;
    quint16 irqIdOfName(const QString &name) const;
    QString irqNameOfId(quint16 id) const;
    Q_INVOKABLE short makeIrqID();
    Q_INVOKABLE ProgramEditorFrame *addinterruptsubld(const QString &cmd);

    // Link and memory commands.
    void setConnection(int type, const QStringList &params);
    PLCConnect *configuredLink() const { return link; }
    int plcMemoryCommand(int type, PLCConnect *link);
    int notifyDownloadComplete(PLCConnect *link);
    // The link a memory command goes over: the active one while online.
    PLCConnect *memoryCommandLink() const { return online && activeLink ? activeLink : link; }

    // Run control over the given link, else the active one: PlcRun starts the
    // PLC; PlcPause (the user's stop) and PlcStop (before a download) stop it.
    RunControlResult runControl(PLCRunState state, PLCConnect *target = nullptr);
    static int readRunState(int &state, PLCConnect *target);
    bool confirmStopIfRunning(QWidget *parent, const QString &text);
    int applyAccessProtection(const QByteArray &settings);

    // Online session and monitoring.
    Q_INVOKABLE void openconnect();
    Q_INVOKABLE void closeconnect();
    void startMonitorThread();
    QList<Framebase *> rebuildMonitorRequest();
    void showRunStates();
    void setTreeOnline(bool on);
    void writeVariableValues(const std::vector<PLC_VAR_PTR> &variables);
    int checkProjectSync(bool &programInSync, bool &hardwareInSync);
    const PLCMonitorVariants &monitorRequest() const { return m_request; }
    // The monitor tick's clock in nanoseconds, never 0; the monotonic clock
    // unless a test sets its own (an empty function restores it).
    void setMonitorClock(std::function<qint64()> clock) { m_monitorClock = std::move(clock); }
    QThread *monitorThread() const { return m_monitorThread; }
    // The PLC node of the project tree, when the main window shows one.
    QTreeWidgetItem *plcTreeItem() const;
    // The main window of the project, as the frames reach it; null without one.
    FrameHost *frameHost() const;

    // Debugging: the breakpoint manager of this PLC comes from the "project.makeDebugger" command (none
    // without it). Modbus branches: the master and slave managers come from "project.makeModbusManager";
    // without it the Modbus settings are kept as read.
    static bool modbusFactoryInstalled();
    // Makes the side's manager (once); unless opening, asks for the first node's kind and adds it.
    ModbusNodeManager *addModbus(bool master, bool open);
    ModbusNodeManager *modbusManager(bool master) const { return master ? m_modbusMaster : m_modbusSlave; }
    // Called by a manager that removed its whole branch.
    void forgetModbusManager(ModbusNodeManager *manager);
    // "Modbus_Master" and "Modbus_Slave" of the present managers, and managers made from them.
    void saveModbusElements(QDomDocument *doc, QDomElement &parent);
    void loadModbusElements(const QDomElement &parent);
    PlcDebugger *debugger() const { return m_debugger.get(); }
    // Completes an editor's entry: PLC, program, frame path, frame and local step; false when it has no step.
    bool prepareProgramBreakpointEntry(ProgramEditorFrame *frame, BreakpointEntry &entry);
    // The block editor's steps: over (into) the targets its editor names, out to the block's caller.
    void stepTo(ProgramEditorFrame *frame, bool into);
    void stepOutOf(ProgramEditorFrame *frame);
    ProgramEditorFrame *mainProgramFrame() const { return m_mainFrame; }
    // The program block frames of the four block managers, in manager order.
    QList<ProgramEditorFrame *> programBlockFrames() const;

    // Simulation on QuorvantisSIM.
    Q_INVOKABLE bool startVirUvuulation(QString *error = nullptr);
    // The HMI runtime of the integrated HMI against the running simulation.
    Q_INVOKABLE bool startHmiForSimulation(QString *error = nullptr);
    // The HMI's own checks refuse its simulation (the reason in error); true also without an HMI.
    bool hmiSimulationBlocked(QString *error) const;
    Q_INVOKABLE void stopHmiForSimulation();
    Q_INVOKABLE bool isHmiSimulationRunning() const;
    bool connectSimulationInstance();
    PLCConnect *simulationLink() const;

    // Transfer buffers of the download and upload dialogs.
    int prepareProgramDownload();
    // A download while running carries the values of the variables that stand where they stood (their
    // instance's path of names, block, name and type): the ones of the program being downloaded that
    // the program last downloaded did not have, which start from their initial values; empty while no
    // download is known. noteProgramDownloaded records a download that went through.
    QStringList variablesStartingAgain() const;
    void noteProgramDownloaded();
    int prepareArchiveDownload(bool projectArchive);
    int queryProgramFileSizes();
    int uploadProgCfg();
    int uploadAppCode();
    void applyUploadedProject();
    bool importUploadedArchive();
    // Takes over an unpacked upload: a project archive (with "PRJ/Project.xml")
    // through the configuration import, else the program sources. Installed
    // by the import code; the folder goes when the call returns.
    using UploadImporter = std::function<void(PLC_Project *plc, const QStringList &paths, const QString &folder,
                                              bool projectArchive)>;
    static void setUploadImporter(UploadImporter importer);
    void openUploadDialog(int mode);
    // The download dialog over the project's own link, which the dialog's rows then use;
    // true unless this PLC's program row failed.
    bool openDownloadDialog(int mode, bool hardwareRowsOnly, bool askStart);
    // The download dialog for that one frame, over this PLC's own connection.
    void openFrameDownloadDialog(Framebase *frame);

    // The download, upload, connection and access protection dialogs live in
    // libraries above this one and are reached through their commands
    // (frames/commands/OnlineDialogCommands.h).
    // 0 idle (not connected), 1 simulation, 2 online.
    int runtimeMode() const { return online ? (simulating ? 1 : 2) : 0; }
    // "Offline", "Error", "Run" or "Stop" with its colour, from the state the monitor last reported.
    void statusTextAndColor(QString *text, QColor *color) const;
    // The password digests live in memory only; they are wiped when the
    // project closes.
    void clearPasswordCaches();

    // Fieldbus plug-in frames and the services their plug-ins receive.
    PluginFramebase *createPluginFrame(const QString &key, QString *error = nullptr, bool *existed = nullptr);
    bool addPluginFrameByKey(const QString &key);
    bool removePluginFrame(Framebase *frame);
    // The plug-in node's "Delete": removes the frame once the user confirms; false when nothing was removed.
    bool deletePluginFrame(Framebase *frame);
    void bindPluginServices(Fieldbusplugins *plugin, QWidget *configWidget);
    // The plug-in node's menu (the caller owns it): "Download", "Scan Devices", the plug-in's own entries, "Delete".
    QMenu *createPluginNodeMenu(PluginFramebase *frame);
    // "Scan Devices" of a plug-in node: the plug-in scans over the PLC's link; false when it did not run.
    bool scanPluginDevices(PluginFramebase *frame);
    PLC_MapService *mapService();

    // Peer variables: rows of remoteVars whose local addresses the map
    // service reserves under the owner key of remoteOwnerKey.
    int addRemoteVariable(const QString &peer, const QString &text, int kind);
    bool assignRemoteAddress(int row, const PLC_DataType &type, const QString &preferred, QString *error);
    PLC_DataType remoteVariableType(const QString &peer, const QString &text) const;
    void reassignRemoteAddresses();
    void releaseRemoteAddress(int row);
    bool removeRemoteVariable(int row);
    // Runs a slot of the frame of that name when its class has one.
    void callFrameSlot(const QString &frameName, const char *slot);
    QList<FieldbusMapAllocatedBinding> fieldbusMapAllocations() const;

    // Build: the PLC's programs joined into one IL text and assembled, from the documents its editors show.
    // Empty on success, else the failure text.
    Q_INVOKABLE QString convert();
    // While a build runs, the parses its text blocks queued ahead; null otherwise.
    STParseAhead *parseAhead() const { return m_parseAhead; }
    // The last build's call paths: whether one holds this very call site; the paths of the
    // site's block (in the site's list); the first call site of the path with these callers
    // (" > " between them) and instance name, FB paths first.
    bool hasCallPath(const std::shared_ptr<userFunInfo> &site) const;
    std::vector<FunctionBlockCallPathPtr> callPathsOf(const std::shared_ptr<userFunInfo> &site) const;
    std::shared_ptr<userFunInfo> callerBlockInfo(const QString &callers, const QString &instanceName) const;
    // The function block or function section of these blocks as the build joins it.
    QString blockSectionText(const std::vector<QString> &paths, bool *error);
    // The program configuration of the last build.
    QString writeProgCfg();

    // The PLC's branch of the project tree and its node menus (the caller owns a created menu).
    void projectTreeAddPLC(ProjectTree *tree);
    QMenu *createPlcNodeMenu();
    QMenu *createMainNodeMenu();
    // Function-block monitor frames under the Var monitor node: "Refresh", "Refresh all", "Delete", "Go to code".
    QMenu *createFbMonitorMenu();
    // Every function-block monitor frame resolves its instance again and its node shows whether it did.
    void refreshFbMonitorFrames();
    // The same after the project's blocks were read again from disk: a frame
    // whose block is gone closes, the others stay, marked as they resolved.
    void refreshFbMonitorFramesClosingOrphans();
    void showFbMonitorMenu();
    void removeFbMonitorFrame(QTreeWidgetItem *item);
    void showPlcNodeMenu();
    void mainfromMenu();
    ProjectTree *projectTree() const;

    // Takes an unpacked program sources upload back: changed or new blocks, and the configuration.
    void importUploadedBlocks(const QStringList &paths, const QString &folder);
    void importUploadedConfig(const QString &folder);

    // Imports IL lines into the Main program and new sub-programs, after the
    // user's decisions on unsupported and faulty instructions.
    Q_INVOKABLE void import(QStringList &lines);

    // Download items: device files "ProgCfg", "APP" and "APPCode".
    int downloadProgCfg();
    int downloadApp(PLCConnect *target);
    int downloadAppCode(PLCConnect *target);
    // The project archive a download sends: the project file and what this PLC's editors write. It leaves
    // out all the project folder only keeps: the user's files, what the open could not read (an unreadable
    // block, an HMI shown read-only), the other devices' folders and the automatic backups.
    bool buildProjectArchive(QByteArray &buffer);
    bool buildSourcesArchive(QByteArray &buffer);
    int checkDeviceIdentity(PLCConnect *target);
    int checkDeviceIdentity() { return checkDeviceIdentity(activeLink); }

    // The project file.
    // A problem of the HMI's save is put into hmiProblem (beside the log) for the project's save to tell.
    Q_INVOKABLE bool save(QDomDocument *domdoc, QDomElement *domnod, const QString &fold, QString *hmiProblem = nullptr);
    Q_INVOKABLE QStringList open(QDomElement &domnod);

    PLCConnect *activeLink = nullptr;  // not owned
    QByteArray uploadedProgCfg;
    QByteArray uploadedArchive;
    QByteArray readPasswordCache;
    QByteArray writePasswordCache;
    QByteArray controlPasswordCache;
    bool online = false;
    bool simulating = false;     // the connection goes to the simulator
    bool reportedRunning = false;
    bool reportedError = false;
    int monitorRefreshInterval = 200;
    int monitorTimerId = -1;
    int simulationPort = 47890;
    // Filled by the download preparation, read by the download items.
    QByteArray progCfgData;
    QByteArray archiveData;

    int accessLevel = 0;
    bool requirePwdForRunStop = false;
    bool requirePwdForResetWarm = false;
    bool requirePwdForClearMemory = false;
    bool requirePwdForSetClock = false;
    bool requirePwdForModifyIp = false;
    bool requirePwdForResetFactory = false;

    // How long one memory command waits for its answer.
    static int memoryCommandTimeoutMs;
    // How long a simulation's start waits for its instance to take the link's connection.
    static int instanceConnectWaitMs;

signals:
    void stopMonitorThread();
    void updataMonitorBuf(QVariant Variants);
    void signalUpdataMonitorBuf();
    void modfiyVarsValue(QVariant Variants, int varNum);
    void modfiyBreakpoints(QVariant Variants);
    void setStepOverBreakpoints(QVariant Variants);
    void sigStepRunPLC();
    void modbusAdded(bool bMaster);
    void frameAdded(Framebase *frame);
    // A build ended with code: the tables derived from it follow.
    void programBuilt();

public slots:
    // "Access protection" of the PLC menu, offered while the PLC is offline.
    void onPLCAccessProtection(bool checked = false);
    void onPLCDown(bool checked = false);
    void onDownOnlyApp(bool checked = false);
    void onPLCUpload(bool checked = false);
    void onPLCClean(bool checked = false);
    void onPLCResetWarm(bool checked = false);
    void onPLCResetCold(bool checked = false);
    void onPLCSetting(bool checked = false);
    void onPLCBulid(bool checked = false);
    void onPLCShowInfo(bool checked = false);
    void onPLCModfiyType(bool checked = false);
    // Asks, then removes this PLC from the project on the next turn of the event loop.
    void onPLCDelete(bool checked = false);
    void onDeleteMain(bool checked = false);
    void onPLCDebug(bool checked = false);
    void onPLCCloseConnest(bool checked = false);
    void onVIRUvuulation(bool checked = false);
    void onOpenHmiScreen(bool checked = false);
    void onCloseHmiScreen(bool checked = false);
    void onStartPlcAndHmiSimulation(bool checked = false);
    void onMonitorFinished();
    // The simulated PLC fell silent or answers again: the simulation ends only once it is gone.
    void onSimulationAnswering(bool answering);
    void onRunStopClicked(QTreeWidgetItem *item, bool checked);
    // "Import CSV File": asks for a listing and imports it.
    void importTriggered();
    void attachProgramEditorFrameDebug(ProgramEditorFrame *frame);
    void onProgramEditorBreakpointsChanged();
    void onProgramEditorStepOver();
    void onProgramEditorStepRun();
    void onProgramEditorStepInto();
    void onProgramEditorStepOut();
    void onModfiyFBMonitorName(bool) {}
    void Addmodbusmaster_triggered();
    void Addmodbusslave_triggered();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void addFbMonitorNode(FBVarMonitorForm *frame);
    static void markFbMonitorItem(QTreeWidgetItem *item, bool resolved);
    // The tree items of the function-block monitor frames under the Var monitor node.
    QList<QTreeWidgetItem *> fbMonitorItems() const;
    Framebase *addStandardFrame(const QString &name, const QString &title);
    void resetWithConfirmation(int command, const QString &title, const QString &text);
    bool failSimulation(QWidget *progress, const QString &text);
    // The simulation's steps from the link to the running program, told on the progress box; the failure's text.
    QString loadSimulationInstance(QWidget *progress);
    // The co-simulation's HMI started from the menu and its web page opened at
    // the port its runtime got; a failure is shown.
    void showHmiForSimulation();
    bool runBuild();
    int memoryCommandTry(int type, PLCConnect *target, const QByteArray &password);
    // The project's, counting the commands its close waits for; none without a project.
    RunningCommands *runningCommands() const;

    // The frames by the paths they show now, first registered first; a frame's path changes with what it shows.
    std::map<QString, Framebase *, CaseInsensitiveLess> framesByPath() const;
    Framebase *registeredFrameAt(const QString &path) const;

    // The frames this project owns, each known by itself.
    QList<Framebase *> m_registrationOrder;
    ProgramEditorFrame *m_mainFrame = nullptr;
    bool m_mainUnread = false;
    STParseAhead *m_parseAhead = nullptr;
    ILShowForm *m_ilFrame = nullptr;
    Framebase *m_hmiFrame = nullptr;
    SubsManager *m_subPrograms = nullptr;
    SubsManager *m_fbs = nullptr;
    SubsManager *m_fcs = nullptr;
    SubsManager *m_interrupts = nullptr;
    ShadowManager *m_shadowManager = nullptr;
    // The Modbus settings as read, written back until their managers exist.
    QDomDocument *m_keptModbus = nullptr;
    ModbusNodeManager *m_modbusMaster = nullptr;
    ModbusNodeManager *m_modbusSlave = nullptr;
    PLC_MapService *m_mapService = nullptr;
    QPointer<ProjectTree> m_projectTree;
    PLC_PlCConnectService *m_connectService = nullptr;

    std::unique_ptr<PlcDebugger> m_debugger;
    PLCEthConnect *m_simulationLink = nullptr;
    // The thread and its worker delete themselves when the online thread ends,
    // the worker on that thread: the GUI thread holds only the connections from it.
    QPointer<QThread> m_monitorThread;
    QList<QMetaObject::Connection> m_workerConnections;
    qint64 m_lastRebuildNs = 0;
    std::function<qint64()> m_monitorClock;
    // The variables by their place as the PLC carries them, with the text naming each; arrays and
    // structures are not carried.
    struct VariablePlace
    {
        QString text;
        bool carried = true;
    };
    std::map<QString, VariablePlace> variablePlaces() const;
    std::map<QString, VariablePlace> m_placesSent;
    std::map<QString, VariablePlace> m_placesRunning;
    QByteArray m_progCfgRunning;  // the configuration of those: one sent again is not loaded again
    bool m_placesKnown = false;
    UnendedScanWatch m_scanWatch;
    // While the simulated PLC is silent: whether its simulator or instance has gone is asked again each tick.
    bool m_notAnswering = false;
    int m_goneWatchId = -1;
    // Ends the simulation with its reason once its simulator or its instance is gone; false while both are there.
    bool endSimulationIfGone();
    QList<QPointer<ProgramEditorFrame>> m_libraryBlocksInMonitor;  // while online
    PLCMonitorVariants m_request;
    QMutex m_requestMutex;
};

// The fields of a device's information answer ("TYPE:...#ID:...#..."): the
// first value after each key; the ID read as hexadecimal, -1 without one.
struct DeviceIdentity
{
    QString type;
    qint64 id = -1;
    QString commax;
    QString mac;
    QString ip;
    QString mask;
    QString gateway;
    QString softwareVersion;
    QString hardwareVersion;
};
DeviceIdentity parseDeviceIdentity(const QByteArray &answer);

// Run control over a link from any thread: directly in the link's thread,
// else by a blocking queued call; 2 without a link.
int runPlcOnLink(PLCConnect *link, int state, const QByteArray &password);
// A configuration frame's section to the PLC over the dialog's link, else the
// project's own: 2 without a link, 128 for an empty section, 3 when connecting
// throws, else the link's file transfer result.
int downloadConfigSection(PLC_Project *plc, const QString &section, const QByteArray &data);
// The upload import: a project archive through the configuration import,
// else the program sources and the configuration.
void importUploadedFiles(PLC_Project *plc, const QStringList &paths, const QString &folder, bool projectArchive);

// The IL lines of a CSV program listing (three header lines, tab-separated
// columns: instruction in the third, operand in the fourth).
QStringList csvProgramLines(const QByteArray &content);

// The canonical path of a plug-in frame: the normalised PLC name,
// "/plugins/", the trimmed key, "/" and the key again.
QString pluginFramePath(const QString &plcName, const QString &key);
