#pragma once

#include "StFormHost.h"

#include <frames/BreakpointEntry.h>
#include <frames/AiFrameReadResult.h>
#include <frames/IProgramEditor.h>
#include <st/doc/StTextDocument.h>
#include <st/widget/StEditForm.h>

#include <QWidget>

#include <functional>
#include <list>
#include <set>
#include <memory>

class FBVarEditForm;
class Framebase;
class FBVarMonitorForm;
class QMenu;
class ProgramEditorFrame;
class QAction;
class QToolBar;
class QUndoStack;
class StEditFindReplaceBar;
class StEditForm;
class VarPanelSplitter;

// The program editor of a POU written in Structured Text: the variable panel (function blocks
// and functions) above the text form in a splitter, a toolbar and the block's .st file; it
// shows the block's text document, which the build compiles into IL.
class StEditor : public QWidget, public IProgramEditor, public StFormHost
{
    Q_OBJECT
public:
    explicit StEditor(ProgramEditorFrame *frame);
    ~StEditor() override;

    bool initialize(PLC_Project *plc, ProjectMag *project, int programType);
    StEditForm *editForm() const { return m_editForm; }
    void setLineAddressMap(const std::map<int, std::vector<int>> &map);
    VarPanelSplitter *splitter() const { return m_splitter; }
    QUndoStack *panelUndoStack() const { return m_panelUndoStack; }
    QAction *undoAction() const { return m_undoAction; }
    QAction *redoAction() const { return m_redoAction; }
    bool isPanelExpanded() const { return m_panelExpanded; }
    int panelHeight() const { return m_panelHeight; }
    void toggleVarPanel();
    void bindUndoRedoActions();
    // The calls of the text resolved into block paths; also refreshes callInfos.
    QList<BlockCall> resolveBlockCalls();
    StCompileDiagnostics compileDiagnostics(PLC_Project *plc);
    ProgramCompileDiagnostics aiCompileDiagnostics(PLC_Project *plc) override;
    StEditFindReplaceBar *findBar() const { return m_findBar; }
    // The form a toolbar command acts on.
    StEditForm *targetEditForm() const;

    // The AI assistant's access to the text.
    QString aiReadNetworks() const { return fullSourceText(); }
    AiFrameReadResult aiReadContent(PLC *plc, int start, int end) const;
    bool aiWriteContent(PLC *plc, const QString &kind, const QString &text, QString *errorCode, int *written,
                        QStringList *notes);
    bool aiApplyVariablesSt(const QString &text, QString *error);
    // The signature or type tool tip of a symbol; empty when it names nothing.
    QString symbolToolTipHtml(const QString &symbol, bool fromDeclarations);
    void showSymbolToolTip(const QString &symbol, const QPoint &pos, bool fromDeclarations);

    // Navigation and call monitors.
    void navigateToSymbol(const QString &symbol);
    QString symbolTypeName(const QString &name);
    QString choosePath(const QStringList &paths);
    // The pop-up of choosePath; the caller owns it.
    QMenu *buildPathMenu(const QStringList &paths);
    FBVarMonitorForm *openCallMonitorFrame(const QString &symbol);
    void showCallMonitor(const QString &symbol);
    QList<BreakpointEntry> stepIntoEntries(bool *intoCall);
    void insertDroppedBlockCall(const QString &fbPath);
    QList<PaletteBlock> paletteBlocks(int programType) const override;
    void insertPaletteBlock(const QString &path) override { insertDroppedBlockCall(path); }
    QWidget *paletteWidget() const override;
    void addFunctionBlockInstance(const QString &instanceName, const QString &functionName);
    void forwardModifyValue(const QString &symbol, const QByteArray &value);
    static QString monitorFrameName(const QString &blockName, bool functionBlock);

    // IProgramEditor
    int isTextBased() const override { return 1; }
    QWidget *widget() override { return this; }
    bool save(const QString &path, bool omitUnbuilt) override;
    void open(const QString &path) override;
    void openProgram(const QByteArray &bytes) override;
    ProgramDocument *document() override;
    QString compile(bool *error, PLC_Project *plc, int mode) override;
    int uploadFromDevice() override { return -1; }
    int downloadToDevice() override { return -1; }
    QString fullSourceText() const override;
    int bodyStartLine() const override;
    void setMonitor(bool on) override;
    void collectMonitorVars(std::vector<PLC_VAR_PTR> &vars) override;
    void refreshMonitorView(const std::vector<PLC_VAR_PTR> *values) override;
    QWidget *varPanelSplitter() override;
    void copy() override;
    void paste() override;
    void cut() override;
    void deleteItem() override;
    std::vector<PLC_VAR_PTR> panelVariables() const override;
    QList<BlockCall> blockCalls() const override;
    void clear() override;
    void gotoLocation(const QString &text) override;
    void setReadOnly(bool on) override;
    bool isReadOnly() const override;
    void setToolsHidden(bool hide) override;
    QString setProgramLines(const QStringList &lines) override;
    QList<QWidget *> toolBars() const override;
    bool hasVarPanel() const override { return m_varPanel != nullptr; }
    int varPanelIndex() const override;
    void setVarPanelIndex(int index) override;
    MonitorVarTable *monitorVarTable() override;
    QString variablesText() const override { return declarationText(); }
    QString locationText() const override;
    void setFcReturnType(int kind) override { setReturnType(kind); }
    int fcReturnType() const override { return m_returnType; }
    void clearStepMarker() override;
    void showStepMarker(int line) override;
    int currentStepLine() const override;
    bool showStepMarkerAt(const BreakpointEntry &context, int localStep) override;
    void removeBreakpoints(const std::set<int> &lines) override;
    void setBreakpointsEnabled(const std::set<int> &lines, bool enabled) override;
    void enableBreakpoints() override;
    void disableBreakpoints() override;
    void clearBreakpoints() override;
    void addBreakpoint(const BreakpointEntry &entry) override;
    QList<BreakpointEntry> stepOverEntries() override;
    QList<BreakpointEntry> stepIntoEntries() override { return stepIntoEntries(nullptr); }
    QStringList blocksCalledAtStepMarker() const override;
    void firstStepEntry(BreakpointEntry &entry) override;
    void stepOutEntry(BreakpointEntry &entry) override;
    QList<BreakpointEntry> breakpointEntries() const override;
    bool resolveBreakpointEntry(BreakpointEntry &entry) override;
    void prepareMonitorCopy(IProgramEditor *source) override;
    bool stepMarkerAtBlockEnd() const override;

    // StFormHost
    bool hostIsTextBased() const override { return true; }
    // The sections of the variable panel of a function block (3) and of a function (4).
    static QList<int> varPanelKinds(int programType);
    QString pouName() const override;
    QString blockPath() const override;
    ProjectMag *hostProjectMag() const override { return m_project; }
    int hostProgramType() const override;
    QString declarationText() const override;
    std::vector<PLC_VAR_PTR> hostPanelVariables() const override { return panelVariables(); }
    std::vector<PLC_VAR_PTR> frameVariables() const override;
    FBVarEditForm *varEditForm() const override { return m_varPanel; }
    StEditForm *bodyForm() const override { return m_editForm; }
    std::list<std::shared_ptr<userFunInfo>> callInfos() const override { return m_callEntries; }
    int returnType() const override { return m_returnType; }
    void setReturnType(int kind) override;
    void setHostProgramLines(const QStringList &lines) override { setProgramLines(lines); }
    StTextDocument *textDocument() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showProgram(const QString &text);
    // VAR sections typed into the body go to the variable panel, where reopening would put them;
    // the reason when they had to stay.
    QString takeTypedDeclarations();
    void changeBreakpointsQuietly(const std::function<void(StEditForm *)> &change);
    void layoutSplitterOnce();
    void onSplitterMoved();
    bool focusInsidePanel() const;
    void activate(Framebase *frame, const QString &info);
    QString plcName() const;
    // The editor's steps before each compile of its document: the calls resolved (mode 1), the VAR
    // sections typed into the body taken into the panel, the declarations read; the refusal of those taken.
    QString prepareCompile(int mode);

    ProgramEditorFrame *m_frame;
    int m_returnType = 0xffff;
    VarPanelSplitter *m_splitter = nullptr;
    FBVarEditForm *m_varPanel = nullptr;
    StEditForm *m_editForm = nullptr;
    QUndoStack *m_panelUndoStack = nullptr;
    QUndoStack *m_textUndoStack = nullptr;
    QAction *m_undoAction = nullptr;
    QAction *m_redoAction = nullptr;
    QToolBar *m_toolBar = nullptr;
    StEditFindReplaceBar *m_findBar = nullptr;
    bool m_splitterLaidOut = false;
    bool m_panelExpanded = true;
    bool m_togglingPanel = false;
    int m_panelHeight = 200;
    ProjectMag *m_project = nullptr;
    PLC_Project *m_plcProject = nullptr;
    std::list<std::shared_ptr<userFunInfo>> m_callEntries;
    bool m_monitoring = false;
    // What the forms show, kept current with them whenever it is read.
    mutable StTextDocument m_document;
};

// Registers the editor of language 1 (Structured Text) with the program block frames.
void registerStEditor();
