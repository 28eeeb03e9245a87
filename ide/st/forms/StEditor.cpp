/*
 * Hosts the text editor of one POU. initialize builds the body form for program types 1, 3 and 4,
 * adds a variable panel for 3 and 4, and joins both to the splitter, toolbar, find bar and undo
 * stacks. A program is shown by importing its text into the body form, then forcing a declaration
 * parse, then preparing the call outline. For a build, textDocument copies the current texts, call
 * entries and refusal into m_document, whose preparation hook is prepareCompile. Focus decides
 * whether undo and clipboard commands reach the panel or the body. The end registers the editor
 * for language type 1 and prepares the monitor's read-only copy.
 */
#include "StEditor.h"

#include "StBlockContent.h"
#include "StBlockCalls.h"

#include "StEditFindReplaceBar.h"

#include "PouText.h"
#include "StEditFBForm.h"
#include "StEditFCForm.h"
#include "StEditMainForm.h"
#include "StEditVarForm.h"
#include "StPouDiagnostics.h"
#include "StPouForm.h"

#include <foundation/files/FileFolder.h>
#include <app/StatusBarManager.h>
#include <app/WidgetHelpers.h>
#include <foundation/files/FileBytes.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <frames/EditorCreatorRegistry.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/VarPanelSplitter.h>
#include <ladder/cells/userFunInfo.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PLCFun.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <st/BuildMessage.h>
#include <variables/panel/FBVarEditForm.h>
#include <variables/tables/FBVarTreeView.h>

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Walks up from the widget itself, so an editor finds itself and a null widget, as when nothing
// has the focus, gives null.
StEditor *editorHolding(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *editor = qobject_cast<StEditor *>(w))
            return editor;
    }
    return nullptr;
}

// One application filter for every editor: the find keys go to the editor that holds the focus, and the editors
// the focus leaves or enters bind their undo actions again. A filter per editor would run every event of the
// program through each of a project's editors.
class StEditorKeyRouter : public QObject
{
public:
    // Does its work on the first call with an application present; later calls return at once, so
    // each editor can call it from initialize.
    static void install()
    {
        static StEditorKeyRouter *router = nullptr;
        if (router || !qApp)
            return;
        router = new StEditorKeyRouter(qApp);
        qApp->installEventFilter(router);
        QObject::connect(qApp, &QApplication::focusChanged, router, [](QWidget *old, QWidget *now) {
            for (QWidget *widget : {old, now}) {
                // Put off to the event loop, so the binding sees the focus after the change has
                // settled. With the editor as context, the call is dropped if the editor is
                // deleted first.
                if (StEditor *editor = editorHolding(widget))
                    QTimer::singleShot(0, editor, &StEditor::bindUndoRedoActions);
            }
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt sends ShortcutOverride before it matches shortcuts, so the bar sees a key ahead of an
        // action bound to the same keys. Both event types are QKeyEvents, which makes the cast
        // below valid.
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            StEditor *editor = editorHolding(QApplication::focusWidget());
            if (editor && editor->findBar() && editor->findBar()->handleEditorKey(static_cast<QKeyEvent *>(event), editor))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    using QObject::QObject;
};

} // namespace

namespace {

// Skips spaces, takes one sign and then digits up to the first other character: " 12, x" gives 12,
// "-4" gives -4, and text without a number gives 0.
int parseLeadingNumber(const QString &text)
{
    int i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    int sign = 1;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        sign = text.at(i) == QLatin1Char('-') ? -1 : 1;
        ++i;
    }
    int value = 0;
    while (i < text.size() && text.at(i).isDigit())
        value = value * 10 + text.at(i++).digitValue();
    return sign * value;
}

// A widget counts as inside itself, and a null widget is inside nothing.
bool isInside(const QWidget *widget, const QWidget *container)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (w == container)
            return true;
    return false;
}

// Gives the nearest form, starting with the widget itself, or null when there is none above it.
StEditForm *enclosingForm(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (auto *form = qobject_cast<StEditForm *>(w))
            return form;
    return nullptr;
}

} // namespace

// Creates no child widgets; the forms, splitter and toolbar wait for initialize. Without a frame
// the document gets program type 0.
StEditor::StEditor(ProgramEditorFrame *frame)
    : QWidget(frame), m_frame(frame), m_document(frame ? frame->programType() : 0)
{
}

StEditor::~StEditor()
{
    qApp->removeEventFilter(this);
    m_callEntries.clear();
}

// Meant to run once, right after construction, as it makes a new layout and new forms on each
// call. An unsupported program type still returns true, but leaves m_editForm null, which the
// methods below test for.
bool StEditor::initialize(PLC_Project *plc, ProjectMag *project, int programType)
{
    m_plcProject = plc;
    m_project = project;
    m_document.setServices(&stEditorTextServices());
    m_document.setLookup(project);
    // The hooks capture this, which holds because m_document is a member and does not outlive the
    // editor.
    m_document.setPreparation([this](int mode) { return prepareCompile(mode); });
    m_document.setVariableSource([this] { return frameVariables(); });
    connect(&m_document, &StTextDocument::lineAddressesChanged, this, [this] {
        if (m_editForm)
            m_editForm->setLineAddressMap(m_document.lineAddresses(), m_document.passAddresses());
    });
    connect(&m_document, &StTextDocument::statusMessage, this,
            [](const QString &text) { emit StatusBarManager::instance()->statusBarMessageChanged(text, 10000); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new VarPanelSplitter(this);
    m_splitter->setAcceptDrops(false);
    m_panelUndoStack = new QUndoStack(this);
    // Program type 1 gets no panel, so m_varPanel stays null and code shared by the types has to
    // test it.
    if (programType == 3 || programType == 4) {
        m_varPanel = new FBVarEditForm(this, project, plc, varPanelKinds(programType), m_panelUndoStack, this);
    }
    if (programType == 1)
        m_editForm = new StEditMainForm(this, this);
    else if (programType == 3)
        m_editForm = new StEditFBForm(this, this);
    else if (programType == 4)
        m_editForm = new StEditFCForm(this, this);
    else
        qDebug() << "StEditor::initialize: programType not supported";
    if (m_editForm) {
        if (programType != 1)
            m_editForm->setOwner(this);
        m_editForm->setBreakpointGutterVisible(false);
        if (m_frame)
            connect(m_editForm, &StEditForm::breakpointsChanged, m_frame, &ProgramEditorFrame::breakpointsChanged);
        // The body has its own undo stack apart from the panel's, so undoing text does not take
        // back a change made in the panel. bindUndoRedoActions chooses between the two.
        m_textUndoStack = new QUndoStack(m_editForm);
        m_editForm->setUndoStack(m_textUndoStack);
    }
    if (m_varPanel && m_editForm) {
        StEditVarForm *declarations = m_varPanel->textForm();
        connect(declarations, &StEditForm::navigateToSymbolRequested, this,
                [this](const QString &symbol) { navigateToSymbol(symbol); });
        connect(declarations, &StEditForm::showToolTipRequested, this,
                [this](const QString &symbol, int, int, QPoint pos) { showSymbolToolTip(symbol, pos, true); });
        // A symbol picked in one form is highlighted in the other. highlightPickedSymbol must not
        // emit symbolPicked unconditionally, or the two forms would call each other without end.
        connect(declarations, &StEditForm::symbolPicked, m_editForm, &StEditForm::highlightPickedSymbol);
        connect(m_editForm, &StEditForm::symbolPicked, declarations, &StEditForm::highlightPickedSymbol);
        connect(m_editForm, &StEditForm::projectTreeDropped, this, &StEditor::insertDroppedBlockCall);
        connect(m_editForm, &StEditForm::navigateToSymbolRequested, this,
                [this](const QString &symbol) { navigateToSymbol(symbol); });
        connect(m_editForm, &StEditForm::functionBlockAdded, this, &StEditor::addFunctionBlockInstance);
        connect(m_editForm, &StEditForm::showToolTipRequested, this,
                [this](const QString &symbol, int, int, QPoint pos) { showSymbolToolTip(symbol, pos, false); });
        connect(m_editForm, &StEditForm::varModifyValueRequested, this, &StEditor::forwardModifyValue);
        connect(m_editForm, &StEditForm::addToMonitorRequested, this,
                [this](const QString &symbol) { showCallMonitor(symbol); }, Qt::DirectConnection);
        // The order of these two calls matters: the panel is index 0 and the body index 1 in the
        // sizes that layoutSplitterOnce, toggleVarPanel and onSplitterMoved work with.
        m_splitter->addPanelWidget(m_varPanel, false);
        m_splitter->addPanelWidget(m_editForm, true);
        connect(m_splitter, &VarPanelSplitter::varPanelToggleRequested, this, &StEditor::toggleVarPanel);
        connect(m_splitter, &QSplitter::splitterMoved, this, &StEditor::onSplitterMoved);
        m_varPanel->setAttribute(Qt::WA_NativeWindow, false);
        m_editForm->setAttribute(Qt::WA_NativeWindow, false);
        m_splitter->setPanelExpanded(m_panelExpanded);
    } else if (m_editForm) {
        m_splitter->addPanelWidget(m_editForm, false);
    }
    layout->addWidget(m_splitter);

    m_toolBar = new QToolBar(this);
    m_toolBar->setIconSize(QSize(24, 24));
    auto makeAction = [this](const QString &text, const char *icon, const QKeySequence &keys, const QString &tip) {
        auto *action = new QAction(resourceIcon(QString::fromLatin1(icon)), text, this);
        action->setShortcut(keys);
        action->setToolTip(tip);
        m_toolBar->addAction(action);
        return action;
    };
    QAction *format = makeAction(tr("Format Code"), ":/ambrel/images/ladder/align.svg", QKeySequence(QStringLiteral("Ctrl+Alt+F")),
                                 tr("Format ST Code (Ctrl+Alt+F)"));
    QAction *comment = makeAction(tr("Comment"), ":/ambrel/images/STComment.png", QKeySequence(QStringLiteral("Ctrl+/")),
                                  tr("Comment (Ctrl+/)"));
    QAction *uncomment = makeAction(tr("Uncomment"), ":/ambrel/images/Uncomment.png",
                                    QKeySequence(QStringLiteral("Ctrl+/")), tr("Uncomment (Ctrl+/)"));
    m_undoAction = makeAction(tr("Undo"), ":/ambrel/images/undo.png", QKeySequence::Undo, tr("Undo (Ctrl+Z)"));
    m_redoAction = makeAction(tr("Redo"), ":/ambrel/images/redo.png", QKeySequence::Redo, tr("Redo (Ctrl+Y)"));
    // Nothing to undo yet: disabled as made, the first binding of a project's hidden editors changes no
    // shortcut of the application's (each change looks through all of them).
    m_undoAction->setEnabled(false);
    m_redoAction->setEnabled(false);
    connect(format, &QAction::triggered, this, [this] {
        StEditForm *form = targetEditForm();
        if (form && !form->isReadOnly())
            form->formatCode();
    });
    connect(comment, &QAction::triggered, this, [this] {
        StEditForm *form = targetEditForm();
        if (form && !form->isReadOnly())
            form->commentSelection();
    });
    connect(uncomment, &QAction::triggered, this, [this] {
        StEditForm *form = targetEditForm();
        if (form && !form->isReadOnly())
            form->uncommentSelection();
    });
    m_findBar = new StEditFindReplaceBar(this, this);
    // The editors are given as functions and looked up when the bar asks, so a missing panel or
    // body simply yields null.
    m_findBar->setSearchEditors(
        [this]() -> QPlainTextEdit * { return m_varPanel ? m_varPanel->textForm() : nullptr; },
        [this]() -> QPlainTextEdit * { return m_editForm; });
    // A focused form counts only if it lies inside this editor; with the focus in another POU's
    // editor or in the toolbar, the body is the active one.
    m_findBar->setActiveEditorProvider([this]() -> QPlainTextEdit * {
        auto *focused = qobject_cast<StEditForm *>(QApplication::focusWidget());
        return focused && isAncestorOf(focused) ? focused : m_editForm;
    });
    // Both forms need the bar as event filter; the application-wide router below covers only the
    // key events.
    if (m_varPanel && m_varPanel->textForm())
        m_varPanel->textForm()->installEventFilter(m_findBar);
    if (m_editForm)
        m_editForm->installEventFilter(m_findBar);
    StEditorKeyRouter::install();
    // Runs from the event loop after initialize has returned, and also hands the panel's variables
    // to the body for the first time.
    QTimer::singleShot(0, this, &StEditor::bindUndoRedoActions);
    return true;
}

QList<int> StEditor::varPanelKinds(int programType)
{
    return programType == 3 ? QList<int>{0, 1, 2, 3, 8} : QList<int>{0, 1, 2};
}

QString StEditor::pouName() const
{
    return m_frame ? m_frame->name() : QString();
}

QString StEditor::blockPath() const
{
    return m_frame ? m_frame->fullPath(true) : QString();
}

int StEditor::hostProgramType() const
{
    return m_frame ? m_frame->programType() : 0;
}

// textDocument and resolveBlockCalls both take the name from here, so the document and the block
// calls agree on "Global" when the frame has no PLC.
QString StEditor::plcName() const
{
    return m_frame && m_frame->plc() ? m_frame->plc()->name : QStringLiteral("Global");
}

QString StEditor::declarationText() const
{
    return m_varPanel ? m_varPanel->declarationText() : QString(QLatin1String(""));
}

// The panel's current list, which goes to the body form. m_document is given frameVariables
// instead, which asks the frame.
std::vector<PLC_VAR_PTR> StEditor::panelVariables() const
{
    return m_varPanel ? m_varPanel->currentVars() : std::vector<PLC_VAR_PTR>();
}

std::vector<PLC_VAR_PTR> StEditor::frameVariables() const
{
    return m_frame ? m_frame->variables() : std::vector<PLC_VAR_PTR>();
}

// Kept here as well as in the panel, because textDocument passes it on to the document.
void StEditor::setReturnType(int kind)
{
    m_returnType = kind;
    if (m_varPanel)
        m_varPanel->returnType = kind;
}

// Picks the form a toolbar command acts on. The focus comes first, then the place of the mouse,
// and the body is the fallback, so the result is null only without a body form. With the focus in
// a table and the mouse over the body, the body is chosen.
StEditForm *StEditor::targetEditForm() const
{
    if (StEditForm *form = enclosingForm(QApplication::focusWidget()))
        return form;
    const QPoint local = mapFromGlobal(QCursor::pos());
    if (StEditForm *form = enclosingForm(childAt(local)))
        return form;
    // The panel's text form is taken only while it is shown; otherwise the search goes on with the
    // body.
    if (m_varPanel && m_varPanel->rect().contains(m_varPanel->mapFromGlobal(QCursor::pos()))) {
        const auto forms = m_varPanel->findChildren<StEditForm *>();
        if (!forms.isEmpty() && forms.first()->isVisible())
            return forms.first();
    }
    if (m_editForm && m_editForm->rect().contains(m_editForm->mapFromGlobal(QCursor::pos())))
        return m_editForm;
    if (StEditForm *form = enclosingForm(QApplication::widgetAt(QCursor::pos())))
        return form;
    return m_editForm;
}

// True also proves that m_varPanel is set, which the clipboard methods rely on when they use the
// panel without a test of their own.
bool StEditor::focusInsidePanel() const
{
    return m_varPanel && isInside(QApplication::focusWidget(), m_varPanel);
}

// Chooses the stack by focus: the panel's while the focus is inside it, otherwise the body's. The
// router queues this call when the focus leaves or enters an editor.
void StEditor::bindUndoRedoActions()
{
    if (!m_undoAction || !m_redoAction)
        return;
    QUndoStack *stack = nullptr;
    if (focusInsidePanel()) {
        stack = m_varPanel->undoStack();
    } else if (m_editForm) {
        stack = m_textUndoStack;
        // Refreshed with each binding outside the panel, so the body form learns of changed
        // variables when the user comes back from the panel.
        m_editForm->setVariables(panelVariables());
    }
    disconnect(m_undoAction, nullptr, nullptr, nullptr);
    disconnect(m_redoAction, nullptr, nullptr, nullptr);
    if (!stack) {
        m_undoAction->setEnabled(false);
        m_redoAction->setEnabled(false);
        return;
    }
    // The stack's signals report later changes only, so the present state has to be set by hand.
    m_undoAction->setEnabled(stack->canUndo());
    m_redoAction->setEnabled(stack->canRedo());
    connect(m_undoAction, &QAction::triggered, stack, &QUndoStack::undo);
    connect(m_redoAction, &QAction::triggered, stack, &QUndoStack::redo);
    connect(stack, &QUndoStack::canUndoChanged, m_undoAction, &QAction::setEnabled);
    connect(stack, &QUndoStack::canRedoChanged, m_redoAction, &QAction::setEnabled);
}


// ---- Splitter

void StEditor::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    layoutSplitterOnce();
}

void StEditor::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The bar floats over the editor, outside its layout, so a resize has to move it here. A
    // resize can also come before initialize has made the bar.
    if (m_findBar)
        m_findBar->updatePosition();
}

// Gives the splitter its first sizes. The flag is set only after a pass with a real height, so
// later shows keep the sizes the user has chosen.
void StEditor::layoutSplitterOnce()
{
    if (m_splitterLaidOut || !m_splitter)
        return;
    m_splitter->setOrientation(Qt::Vertical);
    // A minimum of 1 rather than 0: Qt reads 0 as "use the size hint", which would keep the
    // panel from being made small.
    if (m_varPanel)
        m_varPanel->setMinimumHeight(1);
    if (m_editForm)
        m_editForm->setMinimumHeight(1);
    const int h = m_splitter->height();
    // A splitter not laid out yet has no height to divide, so the work is tried again from the
    // event loop.
    if (h <= 0) {
        QTimer::singleShot(0, this, &StEditor::layoutSplitterOnce);
        return;
    }
    if (m_varPanel && m_editForm) {
        const int w = m_splitter->handleWidth();
        // The panel gets a quarter but at least 60. With a height of 800 and a handle of 6 this
        // makes 200 and 594; with a height of 200 it makes 60 and 134.
        const int top = std::max(h / 4, 60);
        const int bottom = std::max(h - top - w, w + 1);
        m_splitter->setSizes({top, bottom});
        m_panelExpanded = top > 8;
        m_splitter->setPanelExpanded(m_panelExpanded);
    }
    m_splitterLaidOut = true;
}

void StEditor::toggleVarPanel()
{
    if (!m_splitter || !m_varPanel)
        return;
    const QList<int> sizes = m_splitter->sizes();
    // value() gives 0 for a missing entry; if both come to 0, the splitter's own height stands in
    // for the sum.
    int total = sizes.value(1, 0) + sizes.value(0, 0);
    if (total <= 0)
        total = m_splitter->height();
    if (total <= 0)
        return;
    const int w = m_splitter->handleWidth();
    // onSplitterMoved returns early while this is set, so a move reported during the toggle
    // neither overwrites the remembered height nor flips the state. The event loop clears it
    // afterwards.
    m_togglingPanel = true;
    QList<int> next;
    if (m_panelExpanded) {
        // Remembered for the next expansion, at least 60, so a panel dragged very small comes back
        // at a usable height.
        m_panelHeight = std::max(sizes.isEmpty() ? 200 : sizes.first(), 60);
        m_varPanel->setFixedHeight(0);
        next = {0, std::max(total - w, w + 1)};
        m_panelExpanded = false;
    } else {
        // Lifts both bounds that setFixedHeight(0) set on collapsing; with the maximum still at 0,
        // setSizes could give the panel no room.
        m_varPanel->setMinimumHeight(1);
        m_varPanel->setMaximumHeight(16777215);
        m_varPanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        // Restores the remembered height but tries to leave the body 60. With a remembered 200 and
        // a handle of 6, a total of 600 gives 200, while a total of 150 gives only 84.
        const int top = std::max(std::min(total - w - 60, m_panelHeight), 60);
        next = {top, std::max(total - top - w, w + 1)};
        m_panelExpanded = true;
    }
    m_splitter->setSizes(next);
    m_splitter->setPanelExpanded(m_panelExpanded);
    QTimer::singleShot(0, this, [this] { m_togglingPanel = false; });
}

void StEditor::onSplitterMoved()
{
    if (m_togglingPanel || !m_varPanel)
        return;
    const QList<int> sizes = m_splitter->sizes();
    const int s = sizes.value(0, 0);
    // A panel of 8 or less counts as collapsed and its height is not remembered. Dragged through
    // 40 down to 5, it keeps 40, and the next toggle raises that to 60.
    if (s > 8)
        m_panelHeight = s;
    if ((s > 8) != m_panelExpanded) {
        m_panelExpanded = s > 8;
        m_splitter->setPanelExpanded(m_panelExpanded);
    }
    m_splitter->setPanelExpanded(m_panelExpanded);
}

QWidget *StEditor::varPanelSplitter()
{
    return m_splitter;
}

// ---- Files

void StEditor::open(const QString &path)
{
    if (!m_editForm)
        return;
    QString text;
    // A file that cannot be read returns before showProgram, so the text shown so far stays.
    if (!readPouFile(path, &text)) {
        ModernMessageBox::warning(nullptr, tr("File Open"), tr("Can't open: %1").arg(path),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        return;
    }
    showProgram(text);
}

void StEditor::openProgram(const QByteArray &bytes)
{
    if (m_editForm)
        showProgram(pouFileText(bytes));
}

// The caller has to make sure that m_editForm exists. A refused import is reported in a message
// box, and the steps after it still run.
void StEditor::showProgram(const QString &text)
{
    const QString refusal = m_editForm->importText(text);
    if (!refusal.isEmpty())
        ModernMessageBox::critical(nullptr, QCoreApplication::translate("StEditMainForm", "Import Failed"),
                                   QCoreApplication::translate("StEditMainForm", "ERR:\n%1").arg(refusal),
                                   QMessageBox::Ok);
    // Forced, so the declarations are read now rather than after the text form's parse delay.
    if (m_varPanel)
        m_varPanel->textForm()->parseDeclarations(true);
    m_editForm->prepareCallOutline();
}

// A refusal of the typed declarations does not stop the save: the result is dropped and the source
// text is written anyway. False comes back only after the user has seen the warning.
bool StEditor::save(const QString &path, bool)
{
    (void)takeTypedDeclarations();
    (void)makeDirForFile(path);
    // Written whole or not at all: a failed write keeps the POU that is on disk.
    if (writeFileBytes(path, pouFileBytes(fullSourceText())))
        return true;
    ModernMessageBox::warning(nullptr, tr("File Open"), tr("Can't open: %1").arg(path),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    return false;
}

// An empty result means no refusal was given, which is also the answer when the body is not a
// StPouForm.
QString StEditor::takeTypedDeclarations()
{
    QString refusal;
    if (auto *form = qobject_cast<StPouForm *>(m_editForm))
        (void)form->takeTypedDeclarations(&refusal);
    return refusal;
}

QString StEditor::fullSourceText() const
{
    return m_editForm ? m_editForm->fullSourceText() : QString();
}

int StEditor::bodyStartLine() const
{
    return m_editForm ? m_editForm->lineOffset() + 1 : 1;
}

// ---- Build

ProgramDocument *StEditor::document()
{
    return m_editForm ? textDocument() : nullptr;
}

// m_document does not follow the forms by itself; each call copies the present texts, return type,
// call entries and refusal into it. The returned pointer is to the editor's own member, so it
// stays the editor's, and its content is as fresh as the last call.
StTextDocument *StEditor::textDocument() const
{
    m_document.setBlock(plcName(), blockPath(), pouName());
    m_document.setReturnType(m_returnType);
    m_document.setText(declarationText(), m_editForm ? m_editForm->toPlainText() : QString());
    m_document.setCallInfos(m_callEntries);
    m_document.setDeclarationRefusal(m_varPanel ? m_varPanel->textForm()->refusal() : QString());
    return &m_document;
}

QString StEditor::prepareCompile(int mode)
{
    // Has to come before textDocument below, which passes m_callEntries on. In other modes the
    // document gets the entries already there.
    if (mode == 1)
        (void)resolveBlockCalls();
    // A refusal skips the forced parse but not the refresh of the document, and goes back to the
    // caller as the result.
    const QString refusal = takeTypedDeclarations();
    if (refusal.isEmpty() && m_varPanel)
        m_varPanel->textForm()->parseDeclarations(true);
    (void)textDocument();
    return refusal;
}

QString StEditor::compile(bool *error, PLC_Project *plc, int mode)
{
    // Without a form there is nothing to compile, which counts as an empty result and not as an
    // error.
    if (!m_editForm) {
        if (error)
            *error = false;
        return QString();
    }
    // No texts are copied here; that is left to the preparation hook, as prepareCompile ends with
    // textDocument.
    return m_document.compile({plc, plc ? plc->parseAhead() : nullptr, mode}, error);
}

// Const to the caller, yet each call resolves the calls anew and replaces m_callEntries, which
// textDocument later hands on.
QList<BlockCall> StEditor::blockCalls() const
{
    return const_cast<StEditor *>(this)->resolveBlockCalls();
}

QList<BlockCall> StEditor::resolveBlockCalls()
{
    // Emptied before the test, so a call without a form leaves no entries of an earlier one
    // behind.
    m_callEntries.clear();
    if (!m_editForm)
        return {};
    m_editForm->prepareMonitorCalls(m_project);
    return stBlockCalls(m_project, m_plcProject, m_editForm->monitorFbInstanceList(),
                        m_editForm->monitorFunctionCallList(), plcName(), blockPath(), m_callEntries);
}

StCompileDiagnostics StEditor::compileDiagnostics(PLC_Project *plc)
{
    StCompileDiagnostics result;
    // Not being ready differs from not being supported: the early return keeps this true and adds
    // a message, while the form's own result replaces the whole structure later.
    result.supported = true;
    if (!m_editForm || !plc) {
        result.messages << tr("ST editor or PLC is not ready for compile diagnostics");
        return result;
    }
    if (m_varPanel)
        m_varPanel->textForm()->parseDeclarations(true);
    plc->resetTempAllocation();
    (void)resolveBlockCalls();
    result = m_editForm->compileDiagnostics(plc);
    if (!result.supported)
        result.messages << tr("ST code editor does not support compile diagnostics");
    return result;
}

void StEditor::setLineAddressMap(const std::map<int, std::vector<int>> &map)
{
    if (m_editForm)
        m_editForm->setLineAddressMap(map);
}

// ---- Monitoring, clipboard and the rest of the frame's operations

void StEditor::setMonitor(bool on)
{
    m_monitoring = on;
    if (m_varPanel)
        m_varPanel->setMonitor(on);
    if (m_editForm)
        m_editForm->setMonitorMode(on);
}

void StEditor::collectMonitorVars(std::vector<PLC_VAR_PTR> &vars)
{
    if (!m_varPanel)
        return;
    const std::vector<PLC_VAR_PTR> own = m_varPanel->currentVars();
    // Appends without clearing, so a caller can gather several editors into one list.
    vars.insert(vars.end(), own.begin(), own.end());
}

void StEditor::refreshMonitorView(const std::vector<PLC_VAR_PTR> *values)
{
    if (!values)
        return;
    if (m_varPanel)
        m_varPanel->setMonitorValues(*values);
    if (m_editForm)
        m_editForm->refreshMonitorValues(*values);
}

void StEditor::copy()
{
    if (focusInsidePanel())
        m_varPanel->copy();
    else if (m_editForm)
        m_editForm->copyWithReference();
}

void StEditor::cut()
{
    if (focusInsidePanel())
        m_varPanel->cut();
    else if (m_editForm)
        m_editForm->cutWithReference();
}

void StEditor::paste()
{
    if (focusInsidePanel())
        m_varPanel->paste();
    else if (m_editForm)
        m_editForm->pasteFromClipboard();
}

void StEditor::deleteItem()
{
    // There is no branch for the body: with the focus outside the panel nothing is deleted here.
    if (focusInsidePanel())
        m_varPanel->deleteItem();
}

void StEditor::clear()
{
    if (m_editForm)
        m_editForm->clear();
    if (m_varPanel)
        m_varPanel->clearVars();
}

void StEditor::gotoLocation(const QString &text)
{
    // Messages carry the marker in the language of whoever wrote them (the code generator, the
    // syntax listener, a saved build log), so both the translated and the source wording count.
    const auto lineAfter = [&text](const char *marker) {
        for (const QString &each : {tr(marker), QString::fromLatin1(marker)}) {
            const int at = text.indexOf(each);
            if (at >= 0)
                return std::max(parseLeadingNumber(text.mid(at + each.size())), 1);
        }
        return 0;
    };
    // The variable marker is tried first and ends the search even without a panel, so such a
    // message does not move the body's cursor. QT_TR_NOOP lets the translation tools find the
    // text, since tr() gets it through a variable.
    if (const int line = lineAfter(QT_TR_NOOP(" Variable Edit line:"))) {
        if (m_varPanel)
            m_varPanel->textForm()->gotoLine(line);
        return;
    }
    const int line = lineAfter(QT_TR_NOOP(" Program Edit line:"));
    if (line && m_editForm)
        m_editForm->gotoLine(line);
}

void StEditor::setReadOnly(bool on)
{
    if (m_editForm)
        m_editForm->setEditorReadOnly(on);
    if (m_varPanel)
        m_varPanel->setReadOnly(on);
}

bool StEditor::isReadOnly() const
{
    return m_editForm && m_editForm->isReadOnly();
}

void StEditor::setToolsHidden(bool hide)
{
    if (m_toolBar)
        m_toolBar->setVisible(!hide);
}

// Returns the reason of a refusal, empty when the text was taken. Unlike showProgram, it opens no
// message box itself and forces no declaration parse.
QString StEditor::setProgramLines(const QStringList &lines)
{
    if (!m_editForm)
        return tr("the editor is not ready");
    return m_editForm->importText(lines.join(QLatin1Char('\n')));
}

QList<QWidget *> StEditor::toolBars() const
{
    return m_toolBar ? QList<QWidget *>{m_toolBar} : QList<QWidget *>();
}

int StEditor::varPanelIndex() const
{
    return m_varPanel ? m_varPanel->editMode() : 0;
}

void StEditor::setVarPanelIndex(int index)
{
    if (!m_varPanel)
        return;
    // Has to happen before the switch, so the table shows what was typed as text.
    if (index == 0)
        m_varPanel->syncTableFromText();
    m_varPanel->setEditMode(index);
}

QString StEditor::locationText() const
{
    if (!m_editForm)
        return QString(QLatin1String(""));
    QString kind;
    switch (hostProgramType()) {
    case 1: kind = QStringLiteral("MAIN"); break;
    case 3: kind = QStringLiteral("FB"); break;
    case 4: kind = QStringLiteral("FC"); break;
    case 7: kind = QStringLiteral("VAR"); break;
    case 8: kind = QStringLiteral("DTU"); break;
    default: kind = QStringLiteral("ST"); break;
    }
    // The position is that of the body form, counted from 1: the start of the third line of an FB
    // called Pump reads "FB: Pump row: 3, col: 1".
    const QTextCursor cursor = m_editForm->textCursor();
    return QStringLiteral("%1: %2 row: %3, col: %4")
        .arg(kind, pouName())
        .arg(cursor.blockNumber() + 1)
        .arg(cursor.positionInBlock() + 1);
}

void StEditor::clearStepMarker()
{
    if (m_editForm)
        m_editForm->clearExecutionLine();
}

void StEditor::showStepMarker(int line)
{
    if (m_editForm)
        m_editForm->setExecutionLine(line);
}

int StEditor::currentStepLine() const
{
    return m_editForm ? m_editForm->currentExecutionLine() : -1;
}

bool StEditor::showStepMarkerAt(const BreakpointEntry &context, int localStep)
{
    // The two steps are added: local step 3 with a context step of 40 is looked up as 43.
    return m_editForm && m_editForm->showExecutionAddress(localStep + context.localStep);
}

// The gutter changes line by line without a report each; the frame reports
// the result once, so the PLC's list follows the panel's request.
void StEditor::changeBreakpointsQuietly(const std::function<void(StEditForm *)> &change)
{
    if (!m_editForm)
        return;
    // Keeps the form's breakpointsChanged from reaching the frame for each line. The former state
    // is put back later, so signals a caller had already blocked stay blocked.
    const bool blocked = m_editForm->blockSignals(true);
    change(m_editForm);
    m_editForm->blockSignals(blocked);
    m_editForm->refreshBreakpointGutter();
    if (m_frame)
        emit m_frame->breakpointsChanged();
}

void StEditor::removeBreakpoints(const std::set<int> &lines)
{
    changeBreakpointsQuietly([&lines](StEditForm *form) {
        for (int line : lines)
            form->removeBreakpoint(line);
    });
}

void StEditor::setBreakpointsEnabled(const std::set<int> &lines, bool enabled)
{
    changeBreakpointsQuietly([&lines, enabled](StEditForm *form) {
        for (int line : lines)
            form->setBreakpointEnabled(line, enabled);
    });
}

void StEditor::enableBreakpoints()
{
    changeBreakpointsQuietly([](StEditForm *form) { form->enableAllBreakpoints(); });
}

void StEditor::disableBreakpoints()
{
    changeBreakpointsQuietly([](StEditForm *form) { form->disableAllBreakpoints(); });
}

void StEditor::clearBreakpoints()
{
    changeBreakpointsQuietly([](StEditForm *form) { form->clearBreakpoints(); });
}

void StEditor::addBreakpoint(const BreakpointEntry &entry)
{
    if (m_editForm)
        m_editForm->setBreakpoint(entry);
}

QList<BreakpointEntry> StEditor::stepOverEntries()
{
    return m_editForm ? m_editForm->stepOverEntries() : QList<BreakpointEntry>();
}

void StEditor::stepOutEntry(BreakpointEntry &entry)
{
    // Overwrites the whole entry; without a form the caller gets a default one.
    entry = m_editForm ? m_editForm->firstBreakpointEntry() : BreakpointEntry();
}

QList<BreakpointEntry> StEditor::breakpointEntries() const
{
    return m_editForm ? m_editForm->breakpoints() : QList<BreakpointEntry>();
}

// Fills in the local step of an entry. On false the entry is left as it came, so the caller may
// still use its line.
bool StEditor::resolveBreakpointEntry(BreakpointEntry &entry)
{
    if (!m_editForm || entry.line < 0)
        return false;
    // The end of the program has no lookup by line; it resolves to step 0, whatever the line says.
    if (entry.atProgramEnd) {
        entry.localStep = 0;
        return true;
    }
    const int step = m_editForm->codeAddressForLine(entry.line);
    if (step < 0)
        return false;
    entry.localStep = step;
    return true;
}

// ---- Registration

namespace {
// Makes editors and program contents for language type 1. createEditor needs a ProgramEditorFrame
// as parent, since the editor takes its project, PLC and program type from it, and gives null for
// another parent.
class STEditorCreator : public IEditorCreator
{
public:
    std::unique_ptr<IProgramEditor> createEditor(QWidget *parent) override
    {
        auto *frame = qobject_cast<ProgramEditorFrame *>(parent);
        if (!frame)
            return nullptr;
        // The frame is also the Qt parent. When the unique_ptr deletes the editor first, Qt takes
        // it off the frame's list of children, so it is not deleted twice.
        auto editor = std::make_unique<StEditor>(frame);
        editor->initialize(frame->plcProject(), frame->projectMag(), frame->programType());
        return editor;
    }
    std::unique_ptr<ProgramContent> readContent(const QByteArray &program, int fcReturn, ProgramEditorFrame *frame) override
    {
        return std::make_unique<StBlockContent>(program, fcReturn, frame);
    }
    int languageType() const override { return 1; }
    QString name() const override { return StEditor::tr("ST Editor"); }
    QString description() const override { return StEditor::tr("structured text editor"); }
};
} // namespace

void registerStEditor()
{
    // The key has to match what languageType returns.
    EditorCreatorRegistry::instance().registerCreator(1, std::make_unique<STEditorCreator>());
}

// ---- the monitor frame's copy

void StEditor::prepareMonitorCopy(IProgramEditor *source)
{
    auto *real = dynamic_cast<StEditor *>(source);
    // Needs the body form of both editors; with one of them missing the copy stays unprepared.
    if (!real || !real->m_editForm || !m_editForm)
        return;
    // A copy of the map, as the entry added below must not show up in the editor it came from.
    std::map<int, std::vector<int>> lines = real->m_editForm->lineAddressMap();
    m_callEntries = real->m_callEntries;
    QTextDocument *document = m_editForm->document();
    // Adds a blank line unless the text already ends with one, so the marker for the block's end
    // has a line of its own. This must come before blockCount is read.
    if (!document->lastBlock().text().trimmed().isEmpty()) {
        QTextCursor end(document);
        end.movePosition(QTextCursor::End);
        end.insertBlock();
    }
    // The blank last line carries the block's last step, so a step can stand on the block's end.
    const int last = document->blockCount();
    const auto atLast = lines.find(last);
    if (!lines.empty() && (atLast == lines.end() || atLast->second.empty())) {
        auto below = lines.lower_bound(last);
        while (below != lines.begin()) {
            --below;
            if (!below->second.empty()) {
                lines[last].push_back(*std::max_element(below->second.begin(), below->second.end()));
                break;
            }
        }
    }
    m_editForm->setLineAddressMap(lines, real->m_editForm->passAddresses());
    m_editForm->setBreakpointGutterVisible(true);
    m_editForm->setEditorReadOnly(true);
    if (m_frame) {
        // UniqueConnection keeps a second preparation of the same copy from reporting each request
        // twice.
        connect(m_editForm, &StEditForm::addConditionalBreakpointRequested, m_frame,
                &ProgramEditorFrame::conditionalBreakpointRequested, Qt::UniqueConnection);
        if (m_varPanel && m_varPanel->tableView())
            connect(m_varPanel->tableView(), &FBVarTreeView::sigToggleModifySelect, m_frame,
                    &ProgramEditorFrame::modifySelectionRequested, Qt::UniqueConnection);
    }
}

MonitorVarTable *StEditor::monitorVarTable()
{
    // Null for program type 1, which has no panel.
    return m_varPanel;
}

bool StEditor::stepMarkerAtBlockEnd() const
{
    if (!m_editForm)
        return false;
    const int line = m_editForm->currentExecutionLine();
    const QTextDocument *document = m_editForm->document();
    return line > 0 && line == document->blockCount()
           && document->findBlockByNumber(line - 1).text().trimmed().isEmpty();
}

ProgramCompileDiagnostics StEditor::aiCompileDiagnostics(PLC_Project *plc)
{
    return programDiagnostics(compileDiagnostics(plc));
}
