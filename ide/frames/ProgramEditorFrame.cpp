/*
 * Hosts one program block's editor and puts off building it until a call needs the real widget.
 * While m_deferredLoad is set, reads such as compiling, variables and source text go to a
 * ProgramContent read from the stored program bytes, and editor() turns the pending load into a
 * built editor. The lock and monitoring states are kept in the frame, so they can change before an
 * editor exists and are applied once it is built. Block variables are sorted and numbered here,
 * and debug steps pass through single-shot timers before their signals go out.
 */
#include "ProgramEditorFrame.h"

#include "EditorCreatorRegistry.h"
#include "PolishOnFirstShow.h"

#include <agent/base/AiOutcome.h>
#include <app/BulidOutMessage.h>
#include <app/WidgetHelpers.h>
#include <plcmodel/PLC.h>

#include <QAction>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <QVBoxLayout>

#include <exception>

namespace {
constexpr int kDebounceMs = 200;
// Compared with dataType().kind(), while kConstantKind below is compared with the variable's own
// kind(); the two numberings must not be mixed.
constexpr int kReferenceKind = 37;
constexpr int kConstantKind = 6;
} // namespace

ProgramEditorFrame::ProgramEditorFrame(PLC *plc, ProjectMag *projectMag, int programType, QWidget *parent)
    : Framebase(plc, parent), userfunbase(QString(), QString(), programType)
{
    m_plc = plc;
    m_projectMag = projectMag;
    setStoredAsWorkspaceFrame(false);
    m_runTimer = makeDebounceTimer(&ProgramEditorFrame::onDebugStepRunAction);
    m_stepOverTimer = makeDebounceTimer(&ProgramEditorFrame::onDebugStepOverAction);
    m_stepIntoTimer = makeDebounceTimer(&ProgramEditorFrame::onDebugStepIntoAction);
    m_stepOutTimer = makeDebounceTimer(&ProgramEditorFrame::onDebugStepOutAction);
    // A block's editor out of view takes its style when first shown.
    PolishOnFirstShow::holdBackWhileHidden(this);
}

ProgramEditorFrame::~ProgramEditorFrame() = default;

// The timer is a child of the frame and goes with it. Starting it again while it runs restarts the
// interval, so triggers at 0 ms and 150 ms call the slot once, at about 350 ms.
QTimer *ProgramEditorFrame::makeDebounceTimer(void (ProgramEditorFrame::*slot)())
{
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(kDebounceMs);
    connect(timer, &QTimer::timeout, this, slot);
    return timer;
}

PLC_Project *ProgramEditorFrame::plcProject() const
{
    return m_plc ? m_plc->projectPlc() : nullptr;
}

// A null PLC detaches the block but leaves m_projectMag at its last project.
void ProgramEditorFrame::setOwnerPlc(PLC *plc)
{
    m_plc = plc;
    Framebase::setOwnerPlc(plc);
    if (plc)
        m_projectMag = plc->project;
}

// Goes through editor(), so asking for the widget builds an editor that was put off.
QWidget *ProgramEditorFrame::editorWidget() const
{
    return editor() ? editor()->widget() : nullptr;
}

void ProgramEditorFrame::initializeEditor()
{
    // Must come first: editor() builds whenever a load is pending, so a call to it during the
    // setup below would start a second build.
    dropDeferredLoad();
    auto *stack = new QUndoStack(this);
    // QUndoStack accepts a limit only while it is empty, so it is set before the editor can push
    // commands.
    stack->setUndoLimit(100);
    setUndoStack(stack);
    try {
        // The old editor is destroyed before the new one is created, so a failed creation leaves
        // the frame with none.
        m_editor.reset();
        m_editor = EditorCreatorRegistry::instance().createEditor(m_language, this);
        if (!m_editor) {
            qWarning() << "Failed to create editor for language type:" << m_language;
            return;
        }
        // The layout outlives a replaced editor and is reused on a second call.
        if (!layout()) {
            auto *box = new QVBoxLayout(this);
            box->setContentsMargins(0, 0, 0, 0);
        }
        if (QWidget *view = m_editor->widget()) {
            createDebugToolBar();
            // This replaces the whole list, including a debug bar added earlier;
            // updateDebugActions() puts that bar back when monitoring is set again.
            m_toolBars = m_editor->toolBars();
            layout()->addWidget(view);
        }
        m_editor->setUndoStack(stack);
    } catch (const std::exception &e) {
        qWarning() << "Exception in ProgramEditorFrame::initializeEditor:" << e.what();
    }
}

// May build the editor despite being const, so any caller can trigger a full load. Code that only
// needs to pass on a state tests m_editor instead. The result is null when no editor was created
// or it has been released.
IProgramEditor *ProgramEditorFrame::editor() const
{
    if (m_deferredLoad)
        const_cast<ProgramEditorFrame *>(this)->buildDeferredEditor();
    return m_editor.get();
}

ProgramDocument *ProgramEditorFrame::document() const
{
    if (ProgramContent *content = deferredContent())
        return content->document();
    return editor() ? editor()->document() : nullptr;
}

// Reads the stored program on first use and keeps the result until the load changes. Null means
// that nothing is put off or that the content could not be had; callers then fall back to
// editor(), which builds a pending one.
ProgramContent *ProgramEditorFrame::deferredContent() const
{
    if (!m_deferredLoad)
        return nullptr;
    if (!m_deferredContent)
        m_deferredContent = EditorCreatorRegistry::instance().readContent(
            m_language, m_deferredLoad->program, m_deferredLoad->fcReturn, const_cast<ProgramEditorFrame *>(this));
    return m_deferredContent.get();
}

// Requires a pending load. The old content is destroyed here, so a pointer obtained from
// deferredContent() earlier is dead after this call and has to be fetched again.
void ProgramEditorFrame::changeDeferredProgram(const QByteArray &program, int fcReturn)
{
    m_deferredLoad->program = program;
    m_deferredLoad->fcReturn = fcReturn;
    m_deferredContent.reset();
    (void)deferredContent();
}

// The content is derived from the load, so both are cleared together.
void ProgramEditorFrame::dropDeferredLoad()
{
    m_deferredLoad.reset();
    m_deferredContent.reset();
}

void ProgramEditorFrame::buildDeferredEditor()
{
    // Copied because initializeEditor() drops m_deferredLoad before the values are used.
    const DeferredLoad load = *m_deferredLoad;
    initializeEditor();
    if (!m_editor)
        return;
    m_editor->openProgram(load.program);
    // Comes after openProgram() so that the stored return type wins over one taken from the
    // program text.
    applyInfo(load.fcReturn, load.varIndex);
    // Monitoring may have been switched on while there was no editor. Going through setMonitor()
    // also updates the debug actions, which exist only since the tool bar was created.
    if (m_monitoring)
        setMonitor(true);
}

// Needs a built editor. Only program type 4 has a return type to set, and the lock is applied here
// because setReadOnly() merely records it while the editor is missing.
void ProgramEditorFrame::applyInfo(int fcReturn, int varIndex)
{
    if (programType() == 4)
        m_editor->setFcReturnType(fcReturn);
    if (m_editor->hasVarPanel())
        m_editor->setVarPanelIndex(varIndex);
    m_editor->setReadOnly(m_locked);
}

QList<QWidget *> ProgramEditorFrame::toolBars() const
{
    // Called for its effect: building the editor is what fills m_toolBars.
    editor();
    return Framebase::toolBars();
}

void ProgramEditorFrame::setVisible(bool visible)
{
    // The frame shows its block's editor.
    if (visible)
        editor();
    Framebase::setVisible(visible);
}

// A given plc takes precedence over the block's own project. With neither, nothing is compiled:
// the result is empty and *error is set, if the caller passed a flag. The content path keeps a
// build from creating an editor for each block.
QString ProgramEditorFrame::compile(bool *error, PLC_Project *plc, int mode)
{
    PLC_Project *target = plc ? plc : plcProject();
    if (ProgramContent *content = target ? deferredContent() : nullptr)
        return content->compile(error, target, mode);
    if (!editor() || !target) {
        if (error)
            *error = true;
        return QString();
    }
    return editor()->compile(error, target, mode);
}

// Both transfers return -1 when there is no editor.
int ProgramEditorFrame::uploadFromDevice() { return editor() ? editor()->uploadFromDevice() : -1; }
int ProgramEditorFrame::downloadToDevice() { return editor() ? editor()->downloadToDevice() : -1; }

void ProgramEditorFrame::releaseResources()
{
    // Dropped before the editor goes, so that a later editor() call returns null instead of
    // building a new one.
    dropDeferredLoad();
    // Moving the editor out first makes m_editor null while the editor is being destroyed, so
    // calls back into the frame during that time find no half-destroyed object.
    std::unique_ptr<IProgramEditor> editor = std::move(m_editor);
    editor.reset();
}

void ProgramEditorFrame::setMonitor(bool on)
{
    m_monitoring = on;
    updateDebugActions();
    // An editor not built yet takes the state when it is.
    if (m_editor)
        m_editor->setMonitor(on);
}

// The first editor() call may build the editor; the second just returns it.
void ProgramEditorFrame::copy() { if (editor()) editor()->copy(); }
void ProgramEditorFrame::paste() { if (editor()) editor()->paste(); }
void ProgramEditorFrame::cut() { if (editor()) editor()->cut(); }
void ProgramEditorFrame::print() { if (editor()) editor()->print(); }
void ProgramEditorFrame::deleteItem() { if (editor()) editor()->deleteItem(); }

void ProgramEditorFrame::refreshMonitorView(const std::vector<PLC_VAR_PTR> *values)
{
    if (editor())
        editor()->refreshMonitorView(values);
}

void ProgramEditorFrame::collectMonitorVars(std::vector<PLC_VAR_PTR> &vars)
{
    if (editor())
        editor()->collectMonitorVars(vars);
}

void ProgramEditorFrame::showFrame(const QString &text)
{
    if (editor())
        editor()->gotoLocation(text);
}

void ProgramEditorFrame::setNameAndTitle(const QString &name, const QString &)
{
    const bool renamed = name != m_name;
    // Set before programFile() is called, since that writes the block's name as it stands at that
    // moment.
    m_name = name;
    // The program file of a block put off names it as its editor writes it.
    if (ProgramContent *content = renamed ? deferredContent() : nullptr)
        changeDeferredProgram(content->programFile(), m_deferredLoad->fcReturn);
}

QWidget *ProgramEditorFrame::paletteWidget() const
{
    return editor() ? editor()->paletteWidget() : nullptr;
}

// For types 1, 2 and 5 the PLC's global variables are the source; other types use the block's own.
// This is more than a read: interfaceOrder() renumbers the variables and may send build messages
// on each call. panelVariables() gives the block's list without either.
std::vector<PLC_VAR_PTR> ProgramEditorFrame::variables() const
{
    std::vector<PLC_VAR_PTR> source;
    const int type = programType();
    if (type == 1 || type == 2 || type == 5) {
        if (m_plc)
            source = m_plc->globalVars;
    } else if (ProgramContent *content = deferredContent()) {
        source = content->variables();
    } else if (editor()) {
        source = editor()->panelVariables();
    }
    const QString blockPath = m_name.isEmpty() ? m_folderPath : m_folderPath + QLatin1Char('/') + m_name;
    return interfaceOrder(source, m_plc ? m_plc->name : QStringLiteral("Global"), blockPath);
}

// Groups the variables as inputs, in-outs, outputs, then the rest, keeping the source order within
// each group. Ids are then given from 0 in that order, skipping constants. Kinds 1, 0, 6, 2 come
// out as 0, 2, 1, 6, with ids 0, 1 and 2 for the first three and the constant's id left untouched.
std::vector<PLC_VAR_PTR> ProgramEditorFrame::interfaceOrder(const std::vector<PLC_VAR_PTR> &source,
                                                            const QString &plcName, const QString &blockPath)
{
    std::vector<PLC_VAR_PTR> inputs, inOuts, outputs, others;
    // A refused variable is reported and left out of the result, so it gets no new id.
    auto refuse = [&](const char *text, const PLC_VAR_PTR &var) {
        const QString message = QStringLiteral("Error: ") + tr(text) + QLatin1Char(' ') + var->name();
        emit BulidOutMessage::instance()->sendShowBuildInfo(plcName, blockPath, message);
    };
    for (const PLC_VAR_PTR &var : source) {
        // Null entries are dropped here, which lets the numbering loop below dereference without a
        // check.
        if (!var)
            continue;
        const bool reference = var->dataType().kind() == kReferenceKind;
        switch (var->kind()) {
        case 0:
            inputs.push_back(var);
            break;
        case 2:
            if (reference)
                refuse("Pointer or reference type cannot be returned by IO parameter", var);
            else
                inOuts.push_back(var);
            break;
        case 1:
        case 7:
            if (reference)
                refuse("Pointer or reference type cannot be returned by output parameter", var);
            else
                outputs.push_back(var);
            break;
        default:
            others.push_back(var);
            break;
        }
    }
    std::vector<PLC_VAR_PTR> result = inputs;
    result.insert(result.end(), inOuts.begin(), inOuts.end());
    result.insert(result.end(), outputs.begin(), outputs.end());
    result.insert(result.end(), others.begin(), others.end());
    int index = 0;
    for (const PLC_VAR_PTR &var : result) {
        // A constant keeps its place in the list but uses up no number, so the ids of the
        // variables around it stay consecutive.
        if (var->kind() != kConstantKind)
            var->setId(index++);
    }
    return result;
}

QList<BlockCall> ProgramEditorFrame::blockCalls() const
{
    if (ProgramContent *content = deferredContent())
        return content->blockCalls();
    return editor() ? editor()->blockCalls() : QList<BlockCall>();
}

QString ProgramEditorFrame::languageExtension(int language)
{
    switch (language) {
    case 0: return QStringLiteral(".xml");
    case 1: return QStringLiteral(".st");
    case 2: return QStringLiteral(".lt");
    case 3: return QStringLiteral(".FB");
    case 4: return QStringLiteral(".SF");
    default: return QStringLiteral(".UNKNOWN");
    }
}

QString ProgramEditorFrame::filePath() const
{
    return collapsePath(fullPath(true) + languageExtension(m_language));
}

QString ProgramEditorFrame::locationText() const
{
    return editor() ? editor()->locationText() : QString(QLatin1String(""));
}

void ProgramEditorFrame::setReadOnly(bool on)
{
    m_locked = on;
    // Tests m_editor rather than editor(), so locking a block does not build its editor;
    // applyInfo() passes m_locked on later.
    if (m_editor)
        m_editor->setReadOnly(on);
}

void ProgramEditorFrame::setEditorToolsHidden(bool hide) { if (editor()) editor()->setToolsHidden(hide); }
// Returns an empty string on success from the content path, otherwise what the editor answers or a
// message that there is none. A text the content does not take falls through to editor(), which
// builds the editor and lets it decide.
QString ProgramEditorFrame::setProgramLines(const QStringList &lines)
{
    // A text its editor takes whole changes the content of a block put off; its editor, built later, shows it.
    if (ProgramContent *content = deferredContent()) {
        const ProgramImport imported = content->importText(lines.join(QLatin1Char('\n')));
        if (imported.taken) {
            // Only type 4 takes the return type found in the text; other types keep the stored
            // value.
            changeDeferredProgram(imported.program, programType() == 4 ? imported.returnType : m_deferredLoad->fcReturn);
            return QString();
        }
    }
    return editor() ? editor()->setProgramLines(lines) : tr("the block has no editor");
}
// This call and the ones below it up to showStepMarker() have no counterpart in ProgramContent, so
// they build an editor that was put off.
void ProgramEditorFrame::appendProgramLines(const QStringList &lines) { if (editor()) editor()->appendProgramLines(lines); }
int ProgramEditorFrame::filledProgramParts() const { return editor() ? editor()->filledProgramParts() : 0; }
void ProgramEditorFrame::setVariables(const std::vector<PLC_VAR_PTR> &vars) { if (editor()) editor()->setVariables(vars); }
void ProgramEditorFrame::resetContent() { if (editor()) editor()->resetContent(); }
void ProgramEditorFrame::clearStepMarker() { if (editor()) editor()->clearStepMarker(); }
void ProgramEditorFrame::showStepMarker(int line) { if (editor()) editor()->showStepMarker(line); }

// 0xFFFF is the answer for any program type other than 4, and for a type 4 block without an
// editor.
int ProgramEditorFrame::fcReturnType() const
{
    if (programType() != 4)
        return 0xFFFF;
    if (m_deferredLoad)
        return m_deferredLoad->fcReturn;
    return editor() ? editor()->fcReturnType() : 0xFFFF;
}

void ProgramEditorFrame::setFcReturnType(int kind)
{
    if (programType() != 4)
        return;
    if (!m_deferredLoad) {
        if (editor())
            editor()->setFcReturnType(kind);
        return;
    }
    // The return type is the info file's, which the content takes after its text's; the text's header then
    // names it as the editor writes it.
    if (kind == m_deferredLoad->fcReturn)
        return;
    // Two passes are needed: the first reads the old text again with the new return type, the
    // second stores the program file written from that content. The content is fetched anew in
    // between because the first pass replaced it. If it cannot be read, the new type is kept with
    // the old text.
    changeDeferredProgram(m_deferredLoad->program, kind);
    if (ProgramContent *content = deferredContent())
        changeDeferredProgram(content->programFile(), kind);
}

QString ProgramEditorFrame::sourceText() const
{
    if (ProgramContent *content = deferredContent())
        return content->sourceText();
    return editor() ? editor()->fullSourceText() : QString();
}

int ProgramEditorFrame::bodyStartLine() const
{
    if (ProgramContent *content = deferredContent())
        return content->bodyStartLine();
    return editor() ? editor()->bodyStartLine() : 1;
}

std::vector<PLC_VAR_PTR> ProgramEditorFrame::panelVariables() const
{
    if (ProgramContent *content = deferredContent())
        return content->variables();
    return editor() ? editor()->panelVariables() : std::vector<PLC_VAR_PTR>();
}

ProgramCompileDiagnostics ProgramEditorFrame::compileDiagnostics()
{
    PLC_Project *plc = plcProject();
    // The content is used only when there is a project to check against; otherwise the call goes
    // to the editor.
    if (ProgramContent *content = plc ? deferredContent() : nullptr)
        return content->compileDiagnostics(plc);
    return editor() ? editor()->aiCompileDiagnostics(plc) : ProgramCompileDiagnostics();
}

// Has a value only while the block is put off and its content can be read; it never builds the
// editor.
std::optional<ProgramEditorFrame::PutOffText> ProgramEditorFrame::putOffText() const
{
    if (ProgramContent *content = deferredContent())
        return PutOffText{content->bodyText(), content->declarationText(), m_deferredLoad->varIndex};
    return std::nullopt;
}

// Matches the exact name, case included, and the data type's kind; the first match in interface
// order wins. It searches variables(), so a lookup also renumbers them, and refused references are
// not found.
PLC_VAR_PTR ProgramEditorFrame::findVariable(const QString &name, int typeKind) const
{
    for (const PLC_VAR_PTR &var : variables()) {
        if (var->name() == name && var->dataType().kind() == typeKind)
            return var;
    }
    return nullptr;
}

void ProgramEditorFrame::createDebugToolBar()
{
    // The bar belongs to the frame, not the editor, so initializing the editor again keeps the
    // existing one and its actions.
    if (m_debugToolBar)
        return;
    m_debugToolBar = new QToolBar(tr("Debug"), this);
    m_debugToolBar->setObjectName(QStringLiteral("ProgramEditorDebugToolBar"));
    m_debugToolBar->setIconSize(QSize(24, 24));
    m_debugToolBar->setFixedHeight(34);
    auto add = [this](const char *text, const char *shortcut, const char *tip, const char *icon,
                      void (ProgramEditorFrame::*slot)()) {
        QAction *action = m_debugToolBar->addAction(resourceIcon(QString::fromLatin1(icon)), tr(text));
        action->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
        action->setToolTip(tr(tip));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    // Each action starts a debounce timer instead of requesting the step directly, so a held or
    // repeated key gives one request.
    m_stepAction = add("Step", "F10", "Step (F10)", ":/ambrel/images/step.png",
                       &ProgramEditorFrame::onStepOverActionDebounced);
    m_stepIntoAction = add("Step Into", "F11", "Step Into (F11)", ":/ambrel/images/stepover.png",
                           &ProgramEditorFrame::onStepIntoActionDebounced);
    m_stepOutAction = add("Step Out", "Shift+F11", "Step Out (Shift+F11)", ":/ambrel/images/stepout.png",
                          &ProgramEditorFrame::onStepOutActionDebounced);
    m_goOnAction = add("Go on", "F5", "Go on (F5)", ":/ambrel/images/stepRUN.png",
                       &ProgramEditorFrame::onRunActionDebounced);
    // The actions start disabled; updateDebugActions() enables them once monitoring is on.
    for (QAction *action : m_debugToolBar->actions())
        action->setEnabled(false);
    m_debugToolBar->setHidden(true);
}

void ProgramEditorFrame::updateDebugActions()
{
    const bool enabled = m_monitoring;
    for (QAction *action : {m_stepAction, m_stepIntoAction, m_stepOutAction, m_goOnAction}) {
        // The actions are null until createDebugToolBar() has run, which monitoring can precede
        // while the editor is put off.
        if (action)
            action->setEnabled(enabled);
    }
    if (!m_debugToolBar)
        return;
    // Only the direct parent is checked, by class name, which spares this code the form's header.
    // Inside such a form the debug bar is kept out of m_toolBars.
    const bool insideMonitor = parentWidget() && parentWidget()->inherits("FBVarMonitorForm");
    if (enabled && !insideMonitor) {
        // Monitoring can be switched on twice in a row, so the check keeps the bar from being
        // listed twice.
        if (!m_toolBars.contains(m_debugToolBar))
            m_toolBars.append(m_debugToolBar);
    } else {
        m_toolBars.removeAll(m_debugToolBar);
    }
    m_debugToolBar->setHidden(true);
}

void ProgramEditorFrame::onVarChanged() { update(); }

void ProgramEditorFrame::emitStepRequest(void (ProgramEditorFrame::*request)())
{
    // Checked when the timer fires, not when the action was triggered: monitoring may have ended
    // during the delay, and the request is then dropped.
    if (m_monitoring && editor())
        emit(this->*request)();
}

void ProgramEditorFrame::onDebugStepOverAction() { emitStepRequest(&ProgramEditorFrame::debugStepOverRequested); }
void ProgramEditorFrame::onDebugStepRunAction() { emitStepRequest(&ProgramEditorFrame::debugStepRunRequested); }
void ProgramEditorFrame::onDebugStepIntoAction() { emitStepRequest(&ProgramEditorFrame::debugStepIntoRequested); }
void ProgramEditorFrame::onDebugStepOutAction() { emitStepRequest(&ProgramEditorFrame::debugStepOutRequested); }

void ProgramEditorFrame::onStepOverActionDebounced() { m_stepOverTimer->start(); }
void ProgramEditorFrame::onRunActionDebounced() { m_runTimer->start(); }
void ProgramEditorFrame::onStepIntoActionDebounced() { m_stepIntoTimer->start(); }
void ProgramEditorFrame::onStepOutActionDebounced() { m_stepOutTimer->start(); }

// Lists the block's files on disk under baseFolder, as absolute paths in no particular order,
// without the info file. The result is empty when the folder does not exist.
QStringList ProgramEditorFrame::programFiles(const QString &baseFolder) const
{
    QString base = baseFolder;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QString infoPath = QDir::cleanPath(base + fullPath(true) + QStringLiteral(".info"));
    const QString program = filePath();
    if (program.isEmpty())
        return {};
    const QFileInfo programInfo(QDir::cleanPath(base + program));
    const QDir folder = programInfo.dir();
    if (!folder.exists())
        return {};
    // Cuts only the last suffix, so a block name containing dots stays whole: "a.b.st" gives
    // "a.b".
    const QString baseName = programInfo.completeBaseName();
    QStringList result;
    for (const QFileInfo &entry : folder.entryInfoList(QDir::Files, QDir::NoSort)) {
        if (entry.fileName().endsWith(QStringLiteral(".info"), Qt::CaseInsensitive))
            continue;
        const QString path = QDir::cleanPath(entry.absoluteFilePath());
        if (path.compare(QFileInfo(infoPath).absoluteFilePath(), Qt::CaseInsensitive) == 0)
            continue;
        // Takes the base name with any extension, plus files starting with the base name and
        // "_var.". For a block "Main", Main.st, Main.xml and Main_var.xml match, while Main2.st
        // does not. The comparison is case-sensitive.
        if ((entry.completeBaseName() == baseName || entry.fileName().startsWith(baseName + QStringLiteral("_var.")))
            && !result.contains(path))
            result.append(path);
    }
    return result;
}

// Gives the path relative to the base folder, as programFiles() builds it, and an empty string for
// a null frame.
QString infoFileName(const ProgramEditorFrame *frame)
{
    return frame ? frame->fullPath(true) + QStringLiteral(".info") : QString();
}

