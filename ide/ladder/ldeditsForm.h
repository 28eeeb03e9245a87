#pragma once

#include <agent/BreakpointEntry.h>
#include <frames/IProgramEditor.h>
#include <frames/ProgramEditorReadResult.h>
#include <plcmodel/VarDeclarationText.h>
#include <st/BuildMessage.h>

#include <QColor>
#include <QHash>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QPointer>
#include <QWidget>

#include <memory>

class Element;
class LDEditbaseForm;
class LadderVarPanel;
class PLC;
class NetworkFragment;
class networkselectCtrl;
class PLCFun;
class PLC_Project;
class ProgramEditorFrame;
class QDropEvent;
class userfunbase;
class ProjectMag;
class userfunbase;
class QAction;
class QCheckBox;
class QComboBox;
class QDomElement;
class QJsonArray;
class QMenu;
class QScrollArea;
class QSplitter;
class QToolBar;
class QUndoStack;
class QVBoxLayout;
class UserFunc_Element;

// The compile messages of a program editor, for the frame and the AI assistant.
struct ProgramEditorDiagnostics
{
    bool ok = true;
    QStringList errors;
    QStringList warnings;
    QStringList notes;
    std::vector<BuildMessage> messages;
};

// One network of an AI change review: loaded read-only from its XML, labelled
// with its name and headed by its title on its colour.
struct ReviewNetwork
{
    QString name;
    QString xml;
    QString title;
    QColor colour;
};

// The editor of one ladder program block: a vertical list of networks, each
// an LDEditbaseForm with its own scene, sharing one undo stack.
class ldeditsForm : public QWidget, public IProgramEditor
{
    Q_OBJECT
public:
    ldeditsForm(PLC_Project *plc, int programType, QWidget *hostFrame);
    ldeditsForm(ProjectMag *project, int programType, QWidget *hostFrame);
    ~ldeditsForm() override;

    // IProgramEditor
    QWidget *widget() override { return this; }
    bool save(const QString &path, bool skipExcluded) override;
    void open(const QString &path) override;
    QString compile(bool *failed, PLC_Project *plc, int mode) override;
    QString compile(bool *failed, PLC *plc, int mode);
    bool hasLocation(int position) const override { return networkCanBreak(position); }
    void copy() override;
    void paste() override;
    void cut() override;
    void deleteItem() override;
    std::vector<PLC_VAR_PTR> variables() const override { return blockVariables(); }
    // The interface of a function block or function, as its variable panel holds it.
    void setVariables(const std::vector<PLC_VAR_PTR> &vars) override;
    std::vector<PLC_VAR_PTR> panelVariables() const override;
    bool hasVarPanel() const override { return m_varPanel != nullptr; }
    MonitorVarTable *monitorVarTable() override;
    int varPanelIndex() const override;
    void setVarPanelIndex(int index) override;
    QString variablesText() const override;
    int fcReturnType() const override;
    void setFcReturnType(int kind) override;
    void clear() override { clearProgram(); }
    void resetContent() override { newProgram(); }
    void gotoLocation(const QString &text) override;
    void setReadOnly(bool on) override;
    bool isReadOnly() const override { return m_readOnly; }
    void setToolsHidden(bool hide) override { setEditorToolsHidden(hide); }
    QList<QWidget *> toolBars() const override { return m_toolWidgets; }
    QWidget *paletteWidget() const override;
    void setUndoStack(QUndoStack *stack) override;
    QString locationText() const override;
    void setMonitor(bool on) override;
    // The panel's variables are read and shown like those of an ST block's panel;
    // while monitoring, so are the operands of the cells in view.
    void collectMonitorVars(std::vector<PLC_VAR_PTR> &vars) override;
    void refreshMonitorView(const std::vector<PLC_VAR_PTR> *values) override;

    ProgramEditorDiagnostics compileDiagnostics(PLC *plc);
    bool networkCanBreak(int position) const;

    // Network list.
    const QList<LDEditbaseForm *> &networkList() const { return m_networks; }
    LDEditbaseForm *currentNetwork() const { return m_current; }
    LDEditbaseForm *newNetworkWidget();
    void insertNetworkForm(LDEditbaseForm *network, int index, bool keepSelection);
    void deleteNetwork(LDEditbaseForm *network);
    // Held by an undo command; the last release deletes a network out of the list.
    void holdNetwork(LDEditbaseForm *network) { ++m_holds[network]; }
    void releaseNetwork(LDEditbaseForm *network);
    void replaceNetworkForm(LDEditbaseForm *incoming, LDEditbaseForm *old);
    void replaceAllNetworks(const QList<LDEditbaseForm *> &list);
    // Pushes the insertion of `count` empty networks before (or after) the current one.
    void insertNetworks(int count, bool after);
    void clearProgram();
    void newProgram();
    bool loadProgram(const QDomElement &root, QString *error = nullptr);
    QList<LDEditbaseForm *> networksFromProgramXml(const QDomElement &root);
    void selectNetworkCell(LDEditbaseForm *network, int row, int column, bool selectCell);
    // A press on a network makes it current with its cursor on the pressed cell.
    void onScenePress(LDEditbaseForm *network, const QPointF &scenePos);
    bool gotoNetwork(const QString &text, int row, int column);
    void gotoNetworkIndex(int position) { gotoNetwork(QString::number(position), 0, 0); }
    QList<Element *> elementsOfKind(int typeCode, bool skipExcluded = false) const;
    // The function block and function calls of the program: one entry per FB
    // instance (its call records merged), one per FC call box.
    QList<BlockCall> blockCalls() const override;
    QList<CallBoxSite> callBoxSites() const override;
    int replaceCallPath(const QString &oldPath, const QString &newPath) override;
    int callPathCount(const QString &path) const override;
    // The block calls resolved while the program compiles; empty otherwise.
    const QList<BlockCall> &compileBlockCalls() const { return m_compileBlockCalls; }
    // Whether an instruction box of the program names the label as its first
    // operand (a CJ into that network); excluded networks count too.
    bool isJumpTarget(const QString &label) const;
    // Whether calling the block from this program would close a circle: the
    // block is this program or reaches it through its calls. Never for the
    // main program. With showMessage the refusal is shown.
    bool isCallCycle(userfunbase *block, bool showMessage) const;

    // Breakpoints by network label; `line` of an entry is its network's position.
    const QMap<QString, BreakpointEntry> &breakpointMap() const { return m_breakpoints; }
    // Files (or drops) the network's entry without asking whether it counts as built.
    void setBreakpoint(LDEditbaseForm *network, bool on);
    void removeBreakpoints();
    // The network widget's breakpoint button was clicked.
    void onNetworkBreakpointToggled(LDEditbaseForm *network);
    void refileBreakpoints(const QList<QPair<LDEditbaseForm *, BreakpointEntry>> &pairs);

    // Debugging (IProgramEditor): lines are network positions counted from 1.
    void clearStepMarker() override;
    void showStepMarker(int position) override { setStepNetwork(position); }
    int currentStepLine() const override { return m_stepNetwork; }
    bool showStepMarkerAt(const BreakpointEntry &entry, int step) override { return showStepAt(entry, step); }
    // The manager names breakpoints by their network positions.
    void removeBreakpoints(const std::set<int> &positions) override;
    void setBreakpointsEnabled(const std::set<int> &positions, bool on) override;
    void enableBreakpoints() override { enableAllBreakpoints(); }
    void disableBreakpoints() override { disableAllBreakpoints(); }
    void clearBreakpoints() override;
    void addBreakpoint(const BreakpointEntry &entry) override { setBreakpoint(entry); }
    QList<BreakpointEntry> stepOverEntries() override;
    QList<BreakpointEntry> stepIntoEntries() override { return stepOverEntries(); }
    void stepOutEntry(BreakpointEntry &entry) override { entry = firstBreakpointLocation(); }
    QList<BreakpointEntry> breakpointEntries() const override;
    bool resolveBreakpointEntry(BreakpointEntry &entry) override { return resolveBreakpoint(entry); }
    void prepareMonitorCopy(IProgramEditor *source) override;
    bool stepMarkerAtBlockEnd() const override;
    void bindMonitorOperands(const std::function<PLC_VAR_PTR(const QString &)> &resolve, bool bind) override;
    void setStepNetwork(int position);
    int stepNetwork() const { return m_stepNetwork; }
    bool showStepAt(const BreakpointEntry &entry, int step);
    void enableAllBreakpoints();
    void disableAllBreakpoints();
    void setAllBreakpointsEnabled(bool on);
    void setBreakpoint(const BreakpointEntry &entry);
    QList<BreakpointEntry> stepOverBreakpoints(bool *flag);
    BreakpointEntry firstBreakpointLocation() const { return firstBuiltNetworkEntry(); }
    BreakpointEntry firstBuiltNetworkEntry() const;
    QList<BreakpointEntry> nextStepBreakpoints();
    bool resolveBreakpoint(BreakpointEntry &entry) const;
    void ensureNetworkRectVisible(LDEditbaseForm *network, const QRect &rect);

    // Zoom.
    QList<int> zoomPercentages() const;
    QComboBox *zoomBox() const { return m_zoomBox; }
    void stepZoom(bool smaller);
    void zoomIn();
    void zoomOut();
    void refreshZoom();

    // Variable panel of function blocks and functions.
    QSplitter *splitter() const { return m_splitter; }
    QWidget *variablePanel() const { return m_varPanel; }
    // Null without the panel library (the panel's place stays empty then).
    LadderVarPanel *varEditForm() const { return m_panel; }
    int panelHeight() const { return m_panelHeight; }
    bool isPanelExpanded() const { return m_panelExpanded; }
    void togglePanel();

    // Editing at the current network's cursor.
    bool isEditable() const;
    bool checkNotFirstColumn(bool report) const;
    bool checkCallAllowed(int calleeType, bool report) const;
    // The user function block or function of this PLC or of the global library
    // (the PLC's own first), else the catalogue block of a library function
    // block or function, that a typed name calls; null for an instruction or an unknown name.
    userfunbase *callableBlockNamed(const QString &name) const;
    // Why a typed call of `callee` with these operands (an instance name for a
    // function block, none for a function) cannot stand in `column`; empty when it can.
    QString userCallRefusal(userfunbase *callee, int column, const QStringList &operands) const;
    // The call box of `block` at a cell, sized to its pins; a function's box has no instance.
    static UserFunc_Element *makeUserCallBox(userfunbase *block, int kind, const QString &instance, int col, int row);
    void openContactDialog(const QString &mnemonic);
    void placeContactOrCoil(const QString &mnemonic, const QStringList &operands, const QString &comment);
    void openInstructionDialog(const QString &text);
    void addSubprogramCall();
    void placeUserCall(userfunbase *block, int kind, const QString &instance);
    void addUserBlockCall(ProgramEditorFrame *block, const QString &instance);
    void placePaletteBlock(userfunbase *block, const QString &instance, int calleeType);
    void insertPaletteEntry(PLCFun *entry);
    QList<PaletteBlock> paletteBlocks(int programType) const override;
    void insertPaletteBlock(const QString &path) override;
    void dropProjectTreeItem(QDropEvent *event);
    // A sub-program, function block or function of the project, by its full path, called at the cursor.
    void placeProgramBlock(const QString &path);
    void dropFunctionTreeItem(QDropEvent *event);

    // IL import: every IL line one cell, the blocks joined as the IL says, one network per rung.
    void setProgramLines(const QStringList &lines) override;
    QList<NetworkFragment *> buildNetworksFromIl(const QStringList &lines);
    QList<Element *> cellsFromIl(const QStringList &lines);
    QList<NetworkFragment *> layoutCells(const QList<Element *> &cells);
    void callBoxFromIl(int kind, const QStringList &tokens, QList<Element *> &cells);

    // Declares a variable the program does not know yet: a local of a
    // function block or function, else a global user variable of the PLC.
    bool declareVariable(const QString &name, const PLC_DataType &type, QString *error);

    // AI assistant: reads of the program as "ld_ai_json", network by network.
    ProgramEditorReadResult aiReadContent(PLC *plc, int start, int end);
    QString aiReadNetworks(PLC *plc, int start, int end);
    QString exportNetworksAiJson(bool *failed, PLC *plc, const QString &label, int index);
    QString exportAllNetworksAiJson(bool *failed, PLC *plc);
    QString exportOneNetworkAiJson(LDEditbaseForm *network, bool *failed, PLC *plc);
    QString wrapNetworksAiJson(const QJsonArray &networks) const;
    LDEditbaseForm *findNetworkByLabel(const QString &label) const;
    // Appends the review networks; false when one's XML could not be read (it is skipped).
    bool loadReviewNetworks(const QList<ReviewNetwork> &networks);
    QString networkSkeletonAiJson(int start, int end) const;
    QJsonObject networksLayoutJson(int start, int end) const;
    // The FB/FC instances the read declares in "variables_st".
    QList<ExtraVarEntry> instanceVarEntries() const;
    QList<ExtraVarEntry> callBoxInstanceEntries() const;
    // The instances the block's variable panel declares; none without a panel.
    QList<ExtraVarEntry> panelInstanceEntries() const;
    const QList<ExtraVarEntry> &pendingInstanceDecls() const { return m_pendingInstanceDecls; }
    // Applies a written "ld_ai_json" document as a whole or not at all.
    bool aiWriteContent(PLC *plc, const QString &baseline, const QString &text, QString *error, int *changeCount,
                        QStringList *changedNames);
    bool aiApplyVariablesSt(PLC *plc, const QString &text, QString *error);
    // The frame's write: the whole ladder read as the baseline, the editor's
    // error text sorted into the assistant's codes and hints.
    AiFrameWriteResult aiWriteFrameContent(const QString &content, const AiFrameContext &context) override;
    void prunePendingInstanceDecls();

    // Network manager and printing.
    void ensureNetworkVisible(LDEditbaseForm *network);
    void showNetworkManager();
    void print() override;

    // Quiet error collection.
    void setCollectErrors(bool on) { m_collectErrors = on; }
    bool collectsErrors() const { return m_collectErrors; }
    void clearCollectedErrors() { m_collectedErrors.clear(); }
    QStringList takeCollectedErrors();
    void reportError(const QString &text);

    // Context for the networks.
    QUndoStack *undoStack() const { return m_undoStack; }
    PLC_Project *plcProject() const { return m_plcProject; }
    ProjectMag *projectMag() const { return m_projectMag; }
    PLC *targetPlc() const;
    int programKind() const { return m_programType; }
    std::vector<PLC_VAR_PTR> blockVariables() const;
    QString hostFullPath() const;
    bool labelsShown() const;
    bool isPreview() const { return m_previewMode; }
    void setEditorToolsHidden(bool hide);
    // A damaged program file stays on disk until the user lets a save replace it.
    bool isFileDamaged() const { return !m_damagedPath.isEmpty(); }
    void aboutToShowNetworkMenu(QMenu *menu) { emit networkMenuShown(menu); }

signals:
    void breakpointsChanged();
    void networkMenuShown(QMenu *menu);

public slots:
    void insertNet();
    void appendNet();
    void del_network();
    void replaceNetworkOnClone();
    void updateNetLayout();
    void comboBoxIndexChanged(int index);
    void on_actionchangLD_triggered();
    void on_actionLDI_triggered();
    void on_actionLDP_triggered();
    void on_actionLDF_triggered();
    void on_actionaddcoil_triggered();
    void on_actionaddfun_triggered();
    void on_actionaddline_triggered();
    void on_actionaddvline_triggered();
    void on_actiondelerect_triggered();
    void on_action_call_triggered();
    void on_actionAddUserFun_triggered();
    void on_actionReverser_triggered();
    void on_actionRisingEdge_triggered();
    void on_actionFallingEdge_triggered();
    // Whether the whole page should be aligned like a network's own button is open: it does nothing.
    void on_actionailgn_triggered() {}
    void on_actNetwork_triggered() { showNetworkManager(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setupEditor();
    QString callNotAllowedText(int calleeType) const;
    ProjectMag *owningProject() const;
    void placeModifier(const QString &mnemonic);
    void buildToolBars();
    void bindUndoActions();
    void renumber(LDEditbaseForm *changed);
    void connectNetwork(LDEditbaseForm *network);
    void disconnectNetwork(LDEditbaseForm *network);
    void sizeSplitter();
    bool writeFile(const QString &path, bool skipExcluded);
    QString exportRangeAiJson(PLC *plc, int start, int end, bool *failed, bool *merged);
    QString variablesStText() const;

    QWidget *m_hostFrame = nullptr;
    QList<LDEditbaseForm *> m_networks;
    int m_programType = 1;
    QToolBar *m_editToolBar = nullptr;
    QToolBar *m_viewToolBar = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QCheckBox *m_showNoteBox = nullptr;
    QAction *m_labelAction = nullptr;
    QAction *m_undoAction = nullptr;
    QAction *m_redoAction = nullptr;
    QWidget *m_varPanel = nullptr;
    LadderVarPanel *m_panel = nullptr;
    // A function's return type while there is no panel to hold it.
    int m_returnType = 0xffff;
    ProjectMag *m_projectMag = nullptr;
    PLC_Project *m_plcProject = nullptr;
    LDEditbaseForm *m_current = nullptr;
    bool m_monitoring = false;
    QList<QWidget *> m_toolWidgets;
    QUndoStack *m_undoStack = nullptr;
    bool m_previewMode = false;
    bool m_readOnly = false;
    bool m_splitterSized = false;
    bool m_collectErrors = false;
    QStringList m_collectedErrors;
    QSplitter *m_splitter = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    QWidget *m_scrollContents = nullptr;
    QVBoxLayout *m_networkLayout = nullptr;
    bool m_panelExpanded = true;
    bool m_panelAdjusting = false;
    int m_panelHeight = 200;
    bool m_layoutSuspended = true;
    QMap<QString, BreakpointEntry> m_breakpoints;
    int m_stepNetwork = -1;
    QString m_damagedPath;
    QHash<LDEditbaseForm *, int> m_holds;
    std::vector<PLC_VAR_PTR> m_panelVars;
    QList<BlockCall> m_compileBlockCalls;
    // Filled once per compile; empty and not valid otherwise.
    QSet<QString> m_jumpTargets;
    bool m_jumpTargetsValid = false;
    QList<ExtraVarEntry> m_pendingInstanceDecls;
    // Call records of instances declared without a call box, by upper-case name.
    mutable QHash<QString, std::shared_ptr<userFunInfo>> m_instanceInfoCache;
    networkselectCtrl *m_networkManager = nullptr;
};

// A collected message text that reads as a warning ("Warning..." in any case, "警告...").
bool isWarningText(const QString &text);

// The block calls of a program whose called block exists in the project,
// one per instance name (compared ignoring case).
QList<BlockCall> collectBlockCalls(ProjectMag *project, const ldeditsForm *editor);

// Registers the ladder editor as the editor of language 0 (LD).
void registerLadderEditor();
