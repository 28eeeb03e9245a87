#pragma once

#include "AiFrameAccess.h"
#include "ProgramContent.h"
#include "ProgramDocument.h"
#include "ProgramEditorReadResult.h"
#include "CallBoxSite.h"

#include <frames/BreakpointEntry.h>
#include <plcmodel/InstructionLineChecks.h>
#include <plcmodel/PLC_Var.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <set>
#include <vector>

class PLC;
class PLCFun;
class PLC_Project;
class ProgramEditorFrame;
class ProjectMag;
class QUndoStack;
class QWidget;

// A program block of the project as the function palette lists it: under the
// group of its owner, by name and comment; `path` is its full path.
struct PaletteBlock
{
    QString group;
    QString name;
    QString comment;
    QString path;
};

// The variable panel of an instance monitor's block copy: the table in which
// values are entered and ticked for writing into the instance.
class MonitorVarTable
{
public:
    virtual ~MonitorVarTable() = default;
    virtual void enterMonitorMode() = 0;
    // Whether the table page (not the declaration text) is shown.
    virtual bool showsTablePage() const = 0;
    // The variables of vars with ticked "Modify Enable" rows, each holding the value composed
    // from its rows. fromSelection first ticks the selected rows that hold a value and takes
    // only those (none selected with a value: nothing).
    virtual std::vector<PLC_VAR_PTR> modifiedVariables(const std::vector<PLC_VAR_PTR> &vars, bool fromSelection) = 0;
    virtual void setAllModifyEnabled(bool on) = 0;
    // The variable of vars and the member path of the table's current row; false when there is none.
    virtual bool currentVariable(const std::vector<PLC_VAR_PTR> &vars, PLC_VAR_PTR *var, QStringList *path) const = 0;
};

// The program editor hosted by a program block frame. Editors inherit it
// beside QWidget; the frame owns the editor through this interface. Every
// operation an editor does not support keeps the neutral default.
class IProgramEditor
{
public:
    virtual ~IProgramEditor() = default;

    virtual int isTextBased() const { return 0; }
    virtual QWidget *widget() = 0;
    // False when the program was not written; the editor has told the user why.
    virtual bool save(const QString &path, bool omitUnbuilt)
    {
        (void)path;
        (void)omitUnbuilt;
        return true;
    }
    virtual void open(const QString &path) { (void)path; }
    // The program file's bytes the project's load read, for an editor made after it (only ST editors are).
    virtual void openProgram(const QByteArray &bytes) { (void)bytes; }
    // The content the editor shows, as the build compiles it, with the editor's unsaved edits;
    // null for an editor whose content the build still reaches through compile().
    virtual ProgramDocument *document() { return nullptr; }
    virtual QString compile(bool *error, PLC_Project *plc, int mode)
    {
        (void)plc;
        (void)mode;
        if (error)
            *error = false;
        return QString();
    }
    virtual int uploadFromDevice() { return 0; }
    virtual int downloadToDevice() { return 0; }
    virtual QString fullSourceText() const { return QString(); }
    virtual int bodyStartLine() const { return 1; }
    virtual bool hasLocation(int index) const { (void)index; return false; }
    virtual void setMonitor(bool on) { (void)on; }
    virtual void collectMonitorVars(std::vector<PLC_VAR_PTR> &vars) { (void)vars; }
    virtual void refreshMonitorView(const std::vector<PLC_VAR_PTR> *values) { (void)values; }
    virtual QWidget *varPanelSplitter() { return nullptr; }
    virtual void setVariables(const std::vector<PLC_VAR_PTR> &vars) { (void)vars; }
    virtual void copy() {}
    virtual void paste() {}
    virtual void cut() {}
    virtual void deleteItem() {}
    virtual void print() {}
    virtual std::vector<PLC_VAR_PTR> variables() const { return {}; }
    // The variable panel's current variables (a function's RETURN variable included).
    virtual std::vector<PLC_VAR_PTR> panelVariables() const { return {}; }
    virtual QList<BlockCall> blockCalls() const { return {}; }
    virtual void clear() {}
    virtual void resetContent() { clear(); }
    virtual void gotoLocation(const QString &text) { (void)text; }
    virtual void setReadOnly(bool on) { (void)on; }
    virtual bool isReadOnly() const { return false; }
    virtual void setToolsHidden(bool hide) { (void)hide; }
    // Takes the text as the program; the reason it was not taken (the document left as it was), empty when it was.
    virtual QString setProgramLines(const QStringList &lines) { (void)lines; return QString(); }
    // The program's parts that hold something (the networks with cells), and the lines added after them.
    virtual int filledProgramParts() const { return 0; }
    virtual void appendProgramLines(const QStringList &lines) { (void)lines; }
    virtual QList<QWidget *> toolBars() const { return {}; }
    virtual QWidget *paletteWidget() const { return nullptr; }
    // Puts a palette entry (instruction, function block or function) in at the cursor.
    virtual void insertPaletteEntry(PLCFun *entry) { (void)entry; }
    // The project's function blocks (3) or functions (4) this editor may call, for the palette,
    // and the call of one of them by its full path at the cursor.
    virtual QList<PaletteBlock> paletteBlocks(int programType) const { (void)programType; return {}; }
    virtual void insertPaletteBlock(const QString &path) { (void)path; }
    // Whether the editor has a variable panel, its current page and the page to show.
    virtual bool hasVarPanel() const { return false; }
    virtual int varPanelIndex() const { return 0; }
    virtual void setVarPanelIndex(int index) { (void)index; }
    virtual MonitorVarTable *monitorVarTable() { return nullptr; }
    virtual void setUndoStack(QUndoStack *stack) { (void)stack; }
    virtual QString variablesText() const { return QString(); }
    virtual QString locationText() const { return QString(); }
    virtual void setFcReturnType(int kind) { (void)kind; }
    virtual int fcReturnType() const { return 0; }
    // Debugging. Lines are ST text lines or ladder network positions, 1-based.
    // The marker shows where the PLC halted.
    virtual void clearStepMarker() {}
    virtual void showStepMarker(int line) { (void)line; }
    virtual int currentStepLine() const { return -1; }
    // Marks the position whose compiled steps hold localStep of the context's program.
    virtual bool showStepMarkerAt(const BreakpointEntry &context, int localStep)
    {
        (void)context;
        (void)localStep;
        return false;
    }
    virtual void removeBreakpoints(const std::set<int> &lines) { (void)lines; }
    virtual void setBreakpointsEnabled(const std::set<int> &lines, bool enabled)
    {
        (void)lines;
        (void)enabled;
    }
    virtual void enableBreakpoints() {}
    virtual void disableBreakpoints() {}
    virtual void clearBreakpoints() {}
    virtual void addBreakpoint(const BreakpointEntry &entry) { (void)entry; }
    virtual QList<BreakpointEntry> stepIntoEntries() { return stepOverEntries(); }
    // The full paths of the blocks that the position the marker shows calls.
    virtual QStringList blocksCalledAtStepMarker() const { return {}; }
    // Fills the entry of the program's first position with compiled steps; its line stays 0 or less without one.
    virtual void firstStepEntry(BreakpointEntry &entry) { entry.line = -1; }
    // Fills the entry a step out of the program continues at; its line stays 0 or less when there is none.
    virtual void stepOutEntry(BreakpointEntry &entry) { entry.line = -1; }
    virtual QList<BreakpointEntry> stepOverEntries() { return {}; }
    virtual QList<BreakpointEntry> breakpointEntries() const { return {}; }
    // Fills the entry's local step from its line; false when the line has no compiled step.
    virtual bool resolveBreakpointEntry(BreakpointEntry &entry) { (void)entry; return false; }
    // The instance monitor's copy of a block, readied from the real block's editor: a ladder
    // copy ends with an empty network, an ST copy with a blank line that carries the last step.
    virtual void prepareMonitorCopy(IProgramEditor *source) { (void)source; }
    // The step marker stands on that empty end of a monitor copy.
    virtual bool stepMarkerAtBlockEnd() const { return false; }
    // Binds each cell operand for which resolve gives a variable to it (bind), or clears that
    // binding (not bind); operands resolve leaves null keep theirs.
    virtual void bindMonitorOperands(const std::function<PLC_VAR_PTR(const QString &operand)> &resolve, bool bind)
    {
        (void)resolve;
        (void)bind;
    }
    // The call boxes of user blocks in the networks that are built.
    virtual QList<CallBoxSite> callBoxSites() const { return {}; }
    // The AI assistant's write of LD AI JSON into a ladder block, after the
    // frame has checked the content's shape; editors without one refuse.
    virtual AiFrameWriteResult aiWriteFrameContent(const QString &content, const AiFrameContext &context)
    {
        (void)content;
        (void)context;
        AiFrameWriteResult result;
        result.errorCode = QStringLiteral("write_not_supported");
        result.message = QStringLiteral("This editor does not take content from the AI assistant");
        return result;
    }
    // The assistant's reads of a ladder block: networks as LD AI JSON, and the
    // network export with its elements; other editors read nothing here.
    virtual ProgramEditorReadResult aiReadLadder(PLC *plc, int start, int end)
    {
        (void)plc;
        (void)start;
        (void)end;
        ProgramEditorReadResult result;
        result.errorCode = QStringLiteral("body_read_not_supported");
        return result;
    }
    // The whole content as the assistant's lint sees it: the source text, or the ladder's network export.
    virtual QString aiNetworkExport(PLC *plc, int start, int end)
    {
        (void)plc;
        (void)start;
        (void)end;
        return fullSourceText();
    }
    // The block compiled against the PLC for the assistant's build lint.
    virtual ProgramCompileDiagnostics aiCompileDiagnostics(PLC_Project *plc)
    {
        (void)plc;
        return ProgramCompileDiagnostics();
    }
    // The number of call boxes that call the path (exact).
    virtual int callPathCount(const QString &path) const
    {
        (void)path;
        return 0;
    }
    // Gives every call box that calls oldPath (exact) the path newPath; the number changed.
    virtual int replaceCallPath(const QString &oldPath, const QString &newPath)
    {
        (void)oldPath;
        (void)newPath;
        return 0;
    }
};

// A factory of the editor of one language, registered at program start.
class IEditorCreator
{
public:
    virtual ~IEditorCreator() = default;
    virtual std::unique_ptr<IProgramEditor> createEditor(QWidget *frame) = 0;
    // The block's content from the program file's bytes a load read, for the readers of a block whose editor is
    // not built; null for a language whose editor is never put off.
    virtual std::unique_ptr<ProgramContent> readContent(const QByteArray &program, int fcReturn, ProgramEditorFrame *frame)
    {
        (void)program;
        (void)fcReturn;
        (void)frame;
        return nullptr;
    }
    virtual int languageType() const = 0;
    virtual QString name() const = 0;
    virtual QString description() const = 0;
};
