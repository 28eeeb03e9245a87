#pragma once

#include <ladder/doc/LadderProgram.h>

#include <frames/BreakpointEntry.h>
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

class CallBoxCell;
class Element;
class LDEditbaseForm;
class LadderNetwork;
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

// One network of an AI change review: loaded read-only from its XML, labelled
// with its name and headed by its title on its colour.
struct ReviewNetwork
{
    QString name;
    QString xml;
    QString title;
    QColor colour;
};

// The editor of one ladder program block: the view of its LadderProgram, a
// vertical list of networks, each shown by an LDEditbaseForm, with the tool
// bars, the variable panel of a function block or function, breakpoints and
// the step marker.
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
    // The build compiles the program the editor shows, with its unsaved edits.
    ProgramDocument *document() override { return m_program.get(); }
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

    // The program this editor shows.
    LadderProgram *program() const { return m_program.get(); }

    ProgramEditorDiagnostics compileDiagnostics(PLC *plc) { return m_program->compileDiagnostics(plc); }
    bool networkCanBreak(int position) const;

    // Network list: the views of the program's networks, in its order.
    const QList<LDEditbaseForm *> &networkList() const { return m_networks; }
    LDEditbaseForm *currentNetwork() const;
    // The view of a new network of the program, in no list yet.
    LDEditbaseForm *newNetworkWidget();
    // Puts the view's network into the program; keepSelection leaves the current network as it is.
    void insertNetworkForm(LDEditbaseForm *network, int index, bool keepSelection);
    // Pushes the insertion of `count` empty networks before (or after) the current one.
    void insertNetworks(int count, bool after);
    void clearProgram() { m_program->clear(); }
    void newProgram();
    bool loadProgram(const QDomElement &root, QString *error = nullptr);
    // After a read: no breakpoints, the first network's first cell selected.
    void showLoadedProgram();
    void selectNetworkCell(LDEditbaseForm *network, int row, int column, bool selectCell);
    // A press on a network makes it current with its cursor on the pressed cell.
    void onScenePress(LDEditbaseForm *network, const QPointF &scenePos);
    bool gotoNetwork(const QString &text, int row, int column);
    // Asks for a network's name or number and jumps there, the keys going to its view.
    void askAndGoToNetwork();
    void gotoNetworkIndex(int position) { gotoNetwork(QString::number(position), 0, 0); }
    QList<Element *> elementsOfKind(int typeCode, bool skipExcluded = false) const
    {
        return m_program->elementsOfKind(typeCode, skipExcluded);
    }
    QList<BlockCall> blockCalls() const override { return m_program->blockCalls(); }
    QList<CallBoxSite> callBoxSites() const override { return m_program->callBoxSites(); }
    int replaceCallPath(const QString &oldPath, const QString &newPath) override
    {
        return m_program->replaceCallPath(oldPath, newPath);
    }
    int callPathCount(const QString &path) const override { return m_program->callPathCount(path); }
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
    QStringList blocksCalledAtStepMarker() const override;
    void firstStepEntry(BreakpointEntry &entry) override { entry = firstBuiltNetworkEntry(); }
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
    static CallBoxCell *makeUserCallBox(userfunbase *block, int kind, const QString &instance, int col, int row);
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
    QString setProgramLines(const QStringList &lines) override;
    void appendProgramLines(const QStringList &lines) override;
    int filledProgramParts() const override;
    // The rungs of the lines; what cannot be read is reported as the editor reports errors.
    QList<NetworkFragment *> buildNetworksFromIl(const QStringList &lines);

    // Declares a variable the program does not know yet: a local of a
    // function block or function, else a global user variable of the PLC.
    // A text that is no name a variable can have is refused.
    bool declareVariable(const QString &name, const PLC_DataType &type, QString *error);
    // Whether a text can name a variable: an identifier (a letter or '_' first, then letters, digits and '_')
    // that is no device operand, constant or word of Structured Text.
    static bool isDeclarableName(const QString &name);
    // Whether the project has a block or a type of that name, or the program an instance of it:
    // such a name is never declared as a variable.
    bool namesBlockTypeOrInstance(const QString &name) const;
    // What a declaration makes: "local" in a function block or function, "global user" elsewhere.
    QString declarationScope() const;

    // AI assistant: reads of the program as "ld_ai_json", network by network.
    ProgramEditorReadResult aiReadContent(PLC *plc, int start, int end);
    QString aiReadNetworks(PLC *plc, int start, int end);
    LDEditbaseForm *findNetworkByLabel(const QString &label) const;
    // Appends the review networks; false when one's XML could not be read (it is skipped).
    bool loadReviewNetworks(const QList<ReviewNetwork> &networks);
    // The FB/FC instances the read declares in "variables_st".
    QList<ExtraVarEntry> instanceVarEntries() const { return m_program->instanceVarEntries(); }
    // The instances the block's variable panel declares; none without a panel.
    QList<ExtraVarEntry> panelInstanceEntries() const;
    const QList<ExtraVarEntry> &pendingInstanceDecls() const { return m_program->pendingInstances(); }
    // Applies a written "ld_ai_json" document as a whole or not at all.
    // A network rebuilt with a remark (a wiring to review) adds "[Network_N] remark" to warnings.
    bool aiWriteContent(PLC *plc, const QString &baseline, const QString &text, QString *error, int *changeCount,
                        QStringList *changedNames, QStringList *warnings = nullptr);
    // The program's declaring of "variables_st", into the editor's panel or the User variable frame.
    bool aiApplyVariablesSt(PLC *plc, const QString &text, QString *error);
    // The frame's write: the whole ladder read as the baseline, the editor's
    // error text sorted into the assistant's codes and hints.
    AiFrameWriteResult aiWriteFrameContent(const QString &content, const AiFrameContext &context) override;
    ProgramEditorReadResult aiReadLadder(PLC *plc, int start, int end) override { return aiReadContent(plc, start, end); }
    QString aiNetworkExport(PLC *plc, int start, int end) override { return aiReadNetworks(plc, start, end); }
    ProgramCompileDiagnostics aiCompileDiagnostics(PLC_Project *plc) override;

    // Network manager and printing.
    void ensureNetworkVisible(LDEditbaseForm *network);
    void showNetworkManager();
    void print() override;

    // Quiet error collection.
    void setCollectErrors(bool on) { m_collectErrors = on; }
    void clearCollectedErrors() { m_collectedErrors.clear(); }
    QStringList takeCollectedErrors();
    void reportError(const QString &text);

    // Context for the networks.
    QUndoStack *undoStack() const { return m_program->undoStack(); }
    PLC_Project *plcProject() const { return m_plcProject; }
    ProjectMag *projectMag() const { return m_projectMag; }
    PLC *targetPlc() const { return m_program->targetPlc(); }
    int programKind() const { return m_program->programType(); }
    std::vector<PLC_VAR_PTR> blockVariables() const { return m_program->blockVariables(); }
    QString hostFullPath() const { return m_program->blockPath(); }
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
    // The networks of an IL listing, in no list yet; none, with the user told, for an empty one.
    QList<LadderNetwork *> networksOfLines(const QStringList &lines);
    // What a change of the network list leaves for the relabelling that follows it.
    struct Relabel
    {
        QList<QPair<LDEditbaseForm *, BreakpointEntry>> breakpoints;
        LDEditbaseForm *select = nullptr;
        bool layout = false;
    };

    void setupEditor();
    void followProgram();
    LDEditbaseForm *viewOf(LadderNetwork *network);
    void onNetworkInserted(LadderNetwork *network, int index);
    void onNetworkRemoved(LadderNetwork *network);
    void onNetworksRelabelled();
    void onNetworksAboutToReset();
    void onNetworksReset();
    void onNetworksCleared();
    // The breakpoints with their networks, by the labels they have now; `changed`
    // is the network just inserted or removed, whose label is no position's.
    QList<QPair<LDEditbaseForm *, BreakpointEntry>> breakpointsByNetwork(const LDEditbaseForm *changed) const;
    QString callNotAllowedText(int calleeType) const;
    void placeModifier(const QString &mnemonic);
    void buildToolBars();
    void bindUndoActions();
    void connectNetwork(LDEditbaseForm *network);
    void disconnectNetwork(LDEditbaseForm *network);
    void sizeSplitter();

    QWidget *m_hostFrame = nullptr;
    // The PLC whose own block the editor shows, if any, and the project; the program's lookups go to the project.
    PLC_Project *m_plcProject;
    ProjectMag *m_projectMag;
    std::unique_ptr<LadderProgram> m_program;
    QList<LDEditbaseForm *> m_networks;
    // Inserted networks leave the current network and the layout as they are.
    bool m_quietInserts = false;
    bool m_resetting = false; // between networksAboutToReset and networksReset
    Relabel m_relabel;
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
    QPointer<LDEditbaseForm> m_current;
    bool m_monitoring = false;
    QList<QWidget *> m_toolWidgets;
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
    // A program file that did not read: never written over by a save.
    void keepDamagedFile(const QString &path);
    std::vector<PLC_VAR_PTR> m_panelVars;
    networkselectCtrl *m_networkManager = nullptr;
};

// Registers the ladder editor as the editor of language 0 (LD).
void registerLadderEditor();
