/*
 * Shows and edits a ladder program as a scrolled column of network widgets, with two tool bars
 * and, for some program kinds, a variable panel above. The LadderProgram owns the networks: edits
 * go to it, and its signals come back to slots here that keep m_networks, the layout, the
 * selection and the breakpoints in step. An insertion or removal is handled in two halves, as the
 * first leaves its findings in m_relabel and onNetworksRelabelled() finishes the work once the
 * labels have changed. Keys and wheel turns from the scenes pass through eventFilter(), which
 * moves the one current cell across networks. Clipboard, monitoring and variable calls are passed
 * on to the panel or to the networks.
 */
#include "ldeditsForm.h"

#include "Call_Element.h"
#include <ladder/cells/Element.h>
#include "LDEditbaseForm.h"
#include "LDScene.h"
#include <ladder/doc/LadderNetwork.h>
#include "LadderVarPanel.h"
#include "SimpleCells.h"

#include <app/StKeywordTables.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <foundation/xml/DomReader.h>
#include <frames/AiFrameAccess.h>
#include <frames/EditorCreatorRegistry.h>
#include <frames/FunTabForm.h>
#include <frames/ModalDialogsOnTop.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/VarPanelSplitter.h>
#include <frames/commands/LadderPanelCommands.h>
#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/PLCFun.h>
#include <plcmodel/TypeTable.h>
#include <plcmodel/userfunbase.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/UserVariableFrameLookup.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDomDocument>
#include <QGraphicsSceneWheelEvent>
#include <QMimeData>
#include <QComboBox>
#include <QGridLayout>
#include <QGraphicsView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QListView>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QFile>
#include <QToolBar>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {
// The cast gives null for a null frame or one of another class, and the program is then made
// without a host block.
userfunbase *hostBlock(QWidget *hostFrame)
{
    return qobject_cast<ProgramEditorFrame *>(hostFrame);
}
} // namespace

ldeditsForm::ldeditsForm(PLC_Project *plc, int programType, QWidget *hostFrame)
    : QWidget(hostFrame), m_hostFrame(hostFrame), m_plcProject(plc), m_projectMag(plc ? plc->project : nullptr),
      m_program(std::make_unique<LadderProgram>(m_projectMag, plc, programType, hostBlock(hostFrame)))
{
    setupEditor();
}

// Used when there is a project but no PLC: m_plcProject stays null, while the project still
// reaches the program.
ldeditsForm::ldeditsForm(ProjectMag *project, int programType, QWidget *hostFrame)
    : QWidget(hostFrame), m_hostFrame(hostFrame), m_plcProject(nullptr), m_projectMag(project),
      m_program(std::make_unique<LadderProgram>(project, nullptr, programType, hostBlock(hostFrame)))
{
    setupEditor();
}

ldeditsForm::~ldeditsForm()
{
    // The program goes first: the networks take their views along, and the
    // undo stack, which may outlive the editor (the frame owns it), drops its
    // steps before them.
    disconnect(m_program.get(), nullptr, this, nullptr);
    // The program's signals are cut by now, so its end calls no slot of this half-destroyed
    // editor. The list and the current network are emptied first because their widgets vanish with
    // the networks.
    m_networks.clear();
    m_current = nullptr;
    m_program.reset();
    if (m_editToolBar)
        m_editToolBar->deleteLater();
}

void ldeditsForm::setupEditor()
{
    ModalDialogsOnTop::install();
    // Connected before clearProgram() below, so that networks inserted from then on get their
    // widgets through onNetworkInserted().
    followProgram();
    // The frame reports the editor's breakpoints to its PLC.
    if (auto *frame = qobject_cast<ProgramEditorFrame *>(m_hostFrame))
        connect(this, &ldeditsForm::breakpointsChanged, frame, &ProgramEditorFrame::breakpointsChanged);
    setObjectName(QStringLiteral("LDEdit"));
    setWindowTitle(tr("Form"));
    resize(515, 400);
    setAcceptDrops(true);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto *splitter = new VarPanelSplitter(this);
    m_splitter = splitter;
    m_splitter->setObjectName(QStringLiteral("splitter"));
    grid->addWidget(m_splitter, 0, 0);
    m_scrollArea = new QScrollArea;
    m_scrollArea->setObjectName(QStringLiteral("scrollArea"));
    m_scrollArea->setWidgetResizable(true);
    m_scrollContents = new QWidget;
    m_scrollContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    m_networkLayout = new QVBoxLayout(m_scrollContents);
    m_networkLayout->setContentsMargins(0, 0, 0, 0);
    m_networkLayout->setSpacing(0);
    m_scrollArea->setWidget(m_scrollContents);

    // Only kinds 3 and 4 get a variable panel above the networks, with four pages for 3 and three
    // for 4. For other kinds m_varPanel stays unset and the splitter holds the networks alone.
    const int programType = programKind();
    if (programType == 3 || programType == 4) {
        const QList<int> kinds = programType == 3 ? QList<int>{0, 1, 2, 3} : QList<int>{0, 1, 2};
        if (IdeCommands::makeLadderVarPanel.isRegistered())
            m_panel = IdeCommands::makeLadderVarPanel(this, kinds, undoStack());
        if (m_panel) {
            m_varPanel = m_panel->panelWidget();
        } else {
            // Without a registered panel factory an empty widget takes the panel's place, so the
            // splitter still has two parts; m_panel stays null and has to be tested before use.
            m_varPanel = new QWidget;
            m_varPanel->setObjectName(QStringLiteral("FBVarEditForm"));
        }
        splitter->addPanelWidget(m_varPanel, 0);
        splitter->addPanelWidget(m_scrollArea, 1);
        connect(splitter, &VarPanelSplitter::varPanelToggleRequested, this, &ldeditsForm::togglePanel);
        connect(m_splitter, &QSplitter::splitterMoved, this, [this, splitter] {
            // The handler is for moves by the user: togglePanel() and its own setSizes() calls are
            // kept out by m_panelAdjusting.
            if (m_panelAdjusting || m_splitter->sizes().isEmpty())
                return;
            const int b = m_splitter->sizes().first();
            // A height of 8 or less counts as collapsed and does not overwrite the remembered one.
            // Dragged from 180 to 5, the panel is marked collapsed and m_panelHeight keeps the
            // last height above 8.
            if (b > 8)
                m_panelHeight = b;
            m_panelExpanded = b > 8;
            splitter->setPanelExpanded(m_panelExpanded);
        });
    } else {
        splitter->addPanelWidget(m_scrollArea, 0);
    }

    buildToolBars();
    // The filter sees the bar's events, so the scenes are refreshed while the user scrolls and
    // Ctrl with the wheel zooms there too.
    m_scrollArea->verticalScrollBar()->installEventFilter(this);
    clearProgram();
    // The box stands at its first entry, 200%, since it was filled. Connecting before choosing
    // 100% makes this change run comboBoxIndexChanged(), which brings the networks that already
    // exist to scale 1.0.
    connect(m_zoomBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ldeditsForm::comboBoxIndexChanged);
    m_zoomBox->setCurrentIndex(m_zoomBox->findText(QStringLiteral("100%")));
}

void ldeditsForm::buildToolBars()
{
    m_editToolBar = new QToolBar(this);
    m_editToolBar->setIconSize(QSize(24, 24));
    // Undo and Redo are added before the cell actions and so stand first in the bar.
    bindUndoActions();
    struct CellAction
    {
        const char *name, *icon, *text, *tip, *keys;
        void (ldeditsForm::*slot)();
    };
    // One row for each button: object name, picture, text, tool tip, keys and slot. An empty key
    // string means no shortcut. QT_TR_NOOP only marks a tip for translation; the tr() in the loop
    // looks it up.
    const CellAction cellActions[] = {
        {"actionchangLD", "LD.png", "LD", QT_TR_NOOP("Add LD"), "F5", &ldeditsForm::on_actionchangLD_triggered},
        {"actionaddcoil", "ladder/coil.svg", "addcoil", QT_TR_NOOP("Add Coil"), "F7", &ldeditsForm::on_actionaddcoil_triggered},
        {"actionaddline", "ladder/line.svg", "addline", QT_TR_NOOP("Add Line"), "F9", &ldeditsForm::on_actionaddline_triggered},
        {"actionaddfun", "ladder/function.svg", "addfun", QT_TR_NOOP("Add Function"), "F6", &ldeditsForm::on_actionaddfun_triggered},
        {"actionaddvline", "ladder/vline.svg", "adderect", QT_TR_NOOP("Add Vertical Line"), "Shift+F9",
         &ldeditsForm::on_actionaddvline_triggered},
        {"actiondelerect", "ladder/vline-delete.svg", "delVline", QT_TR_NOOP("Del Vertical line"), "Ctrl+F10",
         &ldeditsForm::on_actiondelerect_triggered},
        {"actionLDI", "ladder/ldi.svg", "LDI", QT_TR_NOOP("Add LDI"), "", &ldeditsForm::on_actionLDI_triggered},
        {"actionLDP", "ladder/ldp.svg", "LDP", QT_TR_NOOP("Add LDP"), "", &ldeditsForm::on_actionLDP_triggered},
        {"actionLDF", "ladder/ldf.svg", "LDF", QT_TR_NOOP("Add LDF"), "", &ldeditsForm::on_actionLDF_triggered},
        {"actionReverser", "ladder/invert.svg", "Reverser", QT_TR_NOOP("Reverse the calculation result"), "",
         &ldeditsForm::on_actionReverser_triggered},
        {"actionRisingEdge", "ladder/rising.svg", "RisingEdge", QT_TR_NOOP("Pulse the rising edge of the calculation result"), "",
         &ldeditsForm::on_actionRisingEdge_triggered},
        {"actionFallingEdge", "ladder/falling.svg", "FallingEdge", QT_TR_NOOP("Pulse the falling edge of the calculation result"), "", &ldeditsForm::on_actionFallingEdge_triggered},
        {"action_call", "ladder/call.svg", "CALL", QT_TR_NOOP("Add Call Function"), "", &ldeditsForm::on_action_call_triggered},
        {"actionAddUserFun", "ladder/block.svg", "AddUserFun", QT_TR_NOOP("Add FB"), "", &ldeditsForm::on_actionAddUserFun_triggered},
        {"actionailgn", "ladder/align.svg", "ailgn", QT_TR_NOOP("Current page alignment"), "", &ldeditsForm::on_actionailgn_triggered},
    };
    for (const CellAction &a : cellActions) {
        // An entry whose picture the installation lacks shows its text, not a blank button.
        const QString picture = QStringLiteral(":/ambrel/images/") + QLatin1String(a.icon);
        auto *action = new QAction(QFile::exists(picture) ? QIcon(picture) : QIcon(), tr(a.text), this);
        action->setObjectName(QLatin1String(a.name));
        if (*a.tip)
            action->setToolTip(tr(a.tip));
        if (*a.keys)
            action->setShortcut(QKeySequence(QLatin1String(a.keys)));
        // Their keys are the editor's own: the frame's debug keys share some of them.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, a.slot);
        m_editToolBar->addAction(action);
        // The action is added to the editor as well as to the bar. With a
        // WidgetWithChildrenShortcut its keys work only while the focus is inside a widget that
        // holds the action, and the focus is normally in a network, not in the bar.
        addAction(action);
    }

    m_viewToolBar = new QToolBar(this);
    m_viewToolBar->setIconSize(QSize(24, 24));
    QIcon labelIcon(QStringLiteral(":/ambrel/images/ladder/labels-shown.svg"));
    // The second picture belongs to the checked state, and checked means that the labels are
    // hidden.
    labelIcon.addFile(QStringLiteral(":/ambrel/images/ladder/labels-hidden.svg"), QSize(), QIcon::Normal, QIcon::On);
    m_labelAction = new QAction(labelIcon, tr("LabelEnable"), this);
    m_labelAction->setObjectName(QStringLiteral("actionLabelEnable"));
    m_labelAction->setCheckable(true);
    m_labelAction->setToolTip(tr("Disable label show"));
    m_labelAction->setMenuRole(QAction::NoRole);
    // Qt emits toggled before triggered, so on a click the program already knows the new setting
    // when the networks are redrawn. A change made in code reaches the program too, but does not
    // redraw.
    connect(m_labelAction, &QAction::toggled, m_program.get(), &LadderProgram::setLabelsHidden);
    connect(m_labelAction, &QAction::triggered, this, [this] {
        for (LDEditbaseForm *n : m_networks)
            n->refreshScene();
    });
    m_viewToolBar->addAction(m_labelAction);
    m_showNoteBox = new QCheckBox(tr("Show note"), this);
    // The program keeps the setting, and each scene on show is told directly so that the notes
    // change at once.
    connect(m_showNoteBox, &QCheckBox::stateChanged, this, [this](int state) {
        m_program->setShowNotes(state == Qt::Checked);
        for (LDEditbaseForm *n : m_networks)
            n->ldScene()->setShowComments(state == Qt::Checked);
    });
    m_viewToolBar->addWidget(m_showNoteBox);
    auto *networks = new QAction(QIcon(QStringLiteral(":/ambrel/images/ladder/networks.svg")), QString(), this);
    networks->setObjectName(QStringLiteral("actNetwork"));
    networks->setToolTip(tr("ShowNetwork"));
    connect(networks, &QAction::triggered, this, &ldeditsForm::on_actNetwork_triggered);
    m_viewToolBar->addAction(networks);
    auto *refresh = new QAction(QIcon::hasThemeIcon(QStringLiteral("view-refresh"))
                                    ? QIcon::fromTheme(QStringLiteral("view-refresh"))
                                    : QIcon(QStringLiteral(":/ambrel/images/ladder/refresh.svg")),
                                tr("Refresh"), this);
    refresh->setObjectName(QStringLiteral("actionRefresh"));
    connect(refresh, &QAction::triggered, this, &ldeditsForm::refreshZoom);
    auto *smaller = new QAction(QIcon(QStringLiteral(":/ambrel/images/ladder/zoom-out.svg")), tr("Zoom out"), this);
    smaller->setObjectName(QStringLiteral("actionZoomIn"));
    smaller->setMenuRole(QAction::NoRole);
    connect(smaller, &QAction::triggered, this, &ldeditsForm::zoomIn);
    auto *larger = new QAction(QIcon(QStringLiteral(":/ambrel/images/ladder/zoom-in.svg")), tr("Zoom in"), this);
    larger->setObjectName(QStringLiteral("actionZoomOut"));
    larger->setMenuRole(QAction::NoRole);
    connect(larger, &QAction::triggered, this, &ldeditsForm::zoomOut);
    m_zoomBox = new QComboBox(this);
    // Sixteen entries from 200% down to 50%, with 100% at index 10. Because they run downwards, a
    // higher index means a smaller picture, which stepZoom() relies on.
    for (int percent = 200; percent >= 50; percent -= 10)
        m_zoomBox->addItem(QStringLiteral("%1%").arg(percent));
    m_zoomBox->view()->setMinimumSize(60, 50);
    m_zoomBox->view()->setStyleSheet(QStringLiteral("QListView::item { height: 30px; }"));
    m_viewToolBar->addAction(refresh);
    m_viewToolBar->addAction(smaller);
    m_viewToolBar->addWidget(m_zoomBox);
    m_viewToolBar->addAction(larger);
    m_toolWidgets = {m_editToolBar, m_viewToolBar};
}

// ---- Context

bool ldeditsForm::labelsShown() const { return !m_labelAction->isChecked(); }

// The tool bar's Undo and Redo follow one stack for good: they are made anew
// in their places whenever the editor is given another stack.
void ldeditsForm::bindUndoActions()
{
    QAction *undo = undoStack()->createUndoAction(this, tr("Undo"));
    undo->setIcon(QIcon(QStringLiteral(":/ambrel/images/undo.png")));
    undo->setShortcut(QKeySequence::Undo);
    QAction *redo = undoStack()->createRedoAction(this, tr("Redo"));
    redo->setIcon(QIcon(QStringLiteral(":/ambrel/images/redo.png")));
    redo->setShortcut(QKeySequence::Redo);
    // On a later call the old actions mark the places, so the new ones are inserted before them
    // and the old ones deleted only afterwards. On the first call there is nothing to replace and
    // both are appended.
    if (m_undoAction) {
        m_editToolBar->insertAction(m_undoAction, undo);
        m_editToolBar->insertAction(m_redoAction, redo);
        delete m_undoAction;
        delete m_redoAction;
    } else {
        m_editToolBar->addAction(undo);
        m_editToolBar->addAction(redo);
    }
    m_undoAction = undo;
    m_redoAction = redo;
}

void ldeditsForm::setUndoStack(QUndoStack *stack)
{
    // No stack, or the one already in use, changes nothing, so the tool bar actions are not remade
    // without need.
    if (!stack || stack == undoStack())
        return;
    m_program->setUndoStack(stack);
    if (m_panel)
        m_panel->setPanelUndoStack(stack);
    // The actions come last, since bindUndoActions() makes them from undoStack() and the program
    // must have taken the new stack by then.
    if (m_editToolBar)
        bindUndoActions();
}

void ldeditsForm::setReadOnly(bool on)
{
    m_readOnly = on;
    for (LDEditbaseForm *n : m_networks)
        n->setLocked(on);
    if (m_panel)
        m_panel->setPanelReadOnly(on);
}

void ldeditsForm::setEditorToolsHidden(bool hide)
{
    for (QWidget *w : m_toolWidgets)
        w->setHidden(hide);
    for (LDEditbaseForm *n : m_networks)
        n->setEditButtonsHidden(hide);
}

QStringList ldeditsForm::takeCollectedErrors()
{
    // Taking the list empties it, so each collected error is handed out once.
    QStringList taken = m_collectedErrors;
    m_collectedErrors.clear();
    return taken;
}

// Collects the text while m_collectErrors is set, so that a caller can fetch it with
// takeCollectedErrors(); otherwise a message box shows it and waits for the user.
void ldeditsForm::reportError(const QString &text)
{
    if (m_collectErrors)
        m_collectedErrors << text;
    else
        ModernMessageBox::warning(this, tr("Error"), text, QMessageBox::Ok);
}

// ---- Network list

LDEditbaseForm *ldeditsForm::currentNetwork() const { return m_current; }

LDEditbaseForm *ldeditsForm::newNetworkWidget()
{
    auto *network = new LDEditbaseForm(this);
    // An explicitly hidden child does not appear when its parent is shown, so the widget stays out
    // of sight until it has a place in the list.
    network->hide();
    return network;
}

// A network can come here again after it was taken out and put back, and the unique connections
// keep a signal from then running its slot twice. The event filter brings the scene's keys and
// wheel turns to eventFilter().
void ldeditsForm::connectNetwork(LDEditbaseForm *network)
{
    connect(network, &LDEditbaseForm::onReplaceNet, this, &ldeditsForm::replaceNetworkOnClone, Qt::UniqueConnection);
    LDScene *scene = network->ldScene();
    connect(scene, &LDScene::onDelNet, this, &ldeditsForm::del_network, Qt::UniqueConnection);
    connect(scene, &LDScene::onInsertNet, this, &ldeditsForm::insertNet, Qt::UniqueConnection);
    connect(scene, &LDScene::onAppendNet, this, &ldeditsForm::appendNet, Qt::UniqueConnection);
    scene->installEventFilter(this);
}

// Takes back the connections of connectNetwork() but not the event filter, which
// onNetworkRemoved() removes itself.
void ldeditsForm::disconnectNetwork(LDEditbaseForm *network)
{
    disconnect(network, &LDEditbaseForm::onReplaceNet, this, &ldeditsForm::replaceNetworkOnClone);
    LDScene *scene = network->ldScene();
    disconnect(scene, &LDScene::onDelNet, this, &ldeditsForm::del_network);
    disconnect(scene, &LDScene::onInsertNet, this, &ldeditsForm::insertNet);
    disconnect(scene, &LDScene::onAppendNet, this, &ldeditsForm::appendNet);
}

void ldeditsForm::followProgram()
{
    LadderProgram *program = m_program.get();
    connect(program, &LadderProgram::networkInserted, this, &ldeditsForm::onNetworkInserted);
    connect(program, &LadderProgram::networkRemoved, this, &ldeditsForm::onNetworkRemoved);
    connect(program, &LadderProgram::networksRelabelled, this, &ldeditsForm::onNetworksRelabelled);
    connect(program, &LadderProgram::networkReplaced, this,
            [this](LadderNetwork *incoming) { selectNetworkCell(viewOf(incoming), 0, 0, true); });
    connect(program, &LadderProgram::networksAboutToReset, this, &ldeditsForm::onNetworksAboutToReset);
    connect(program, &LadderProgram::networksReset, this, &ldeditsForm::onNetworksReset);
    connect(program, &LadderProgram::networksCleared, this, &ldeditsForm::onNetworksCleared);
    // The panel's instances.
    program->setDeclaredInstances([this] { return panelInstanceEntries(); });
}

// A network keeps its widget while it is out of the list, so one that comes back is shown with the
// same widget; only a network without a view gets a new, hidden one.
LDEditbaseForm *ldeditsForm::viewOf(LadderNetwork *network)
{
    if (LadderNetworkView *view = network->view())
        return view->networkWidget();
    auto *widget = new LDEditbaseForm(this, network);
    widget->hide();
    return widget;
}

// Ties each breakpoint to a widget instead of a label, because the label is about to change. The
// changed network is left out, so its breakpoint, and one whose label fits no network, is dropped
// from the result.
QList<QPair<LDEditbaseForm *, BreakpointEntry>> ldeditsForm::breakpointsByNetwork(const LDEditbaseForm *changed) const
{
    QList<QPair<LDEditbaseForm *, BreakpointEntry>> pairs;
    for (auto it = m_breakpoints.cbegin(); it != m_breakpoints.cend(); ++it) {
        for (LDEditbaseForm *n : m_networks) {
            if (n != changed && n->networkLabel() == it.key()) {
                pairs.append({n, it.value()});
                break;
            }
        }
    }
    return pairs;
}

// The labels still are the old ones here: each breakpoint is paired with its
// network now and refiled under the new label when they follow.
void ldeditsForm::onNetworkInserted(LadderNetwork *network, int index)
{
    LDEditbaseForm *view = viewOf(network);
    // The index comes from the program, and m_networks has to keep the same order: positions found
    // here are handed back to the program.
    m_networks.insert(index, view);
    connectNetwork(view);
    view->show();
    // A new network takes the zoom the box shows, as comboBoxIndexChanged() reaches only those in
    // the list when the zoom changes.
    if (m_zoomBox && m_zoomBox->currentIndex() >= 0)
        view->setZoom(zoomPercentages().value(m_zoomBox->currentIndex(), 100) / 100.0);
    view->setBreakpointChecked(false);
    // Kept for onNetworksRelabelled(): the breakpoints by widget, the network to select, and the
    // order to lay out the list. If a network's label goes from Network_2 to Network_3, its
    // breakpoint follows it. A quiet insert leaves the selection empty, and then neither selection
    // nor layout happens there.
    m_relabel = {breakpointsByNetwork(view), m_quietInserts ? nullptr : view, true};
    // Each new view posts its layout and geometry events, and Qt compares every
    // post with all those still waiting: thousands of networks set at once (an
    // imported listing) would take time with the square of their number.
    if (m_resetting && m_networks.size() % 256 == 0)
        QCoreApplication::sendPostedEvents();
}

void ldeditsForm::onNetworkRemoved(LadderNetwork *network)
{
    LDEditbaseForm *view = network->view() ? network->view()->networkWidget() : nullptr;
    const int index = m_networks.indexOf(view);
    // A network that was never shown, or has left the list already, needs nothing more.
    if (index < 0)
        return;
    LDEditbaseForm *next = nullptr;
    // The neighbour is picked before the list shrinks: the following network, or the one before
    // when the last goes. Of three networks, removing index 0 selects the one at 1, and removing
    // index 2 also selects the one at 1.
    if (m_networks.size() > 1)
        next = index + 1 < m_networks.size() ? m_networks.at(index + 1) : m_networks.at(index - 1);
    m_networks.removeAt(index);
    disconnectNetwork(view);
    view->ldScene()->removeEventFilter(this);
    if (m_current == view)
        m_current = nullptr;
    // The list is laid out here at once, which is why the record made below asks for no second
    // layout.
    updateNetLayout();
    view->hide();
    // The removed network's breakpoint went with it; its old label may now be another network's.
    view->setBreakpointChecked(false);
    m_relabel = {breakpointsByNetwork(view), next, false};
}

void ldeditsForm::onNetworksRelabelled()
{
    // The record is emptied as it is read, so a later relabelling without an insertion or removal
    // does not move the selection again.
    const Relabel relabel = std::exchange(m_relabel, Relabel());
    // Asked before refiling: when the only breakpoint went with its network, the list is empty
    // afterwards and the change must still be reported.
    const bool hadBreakpoints = !m_breakpoints.isEmpty();
    refileBreakpoints(relabel.breakpoints);
    if (hadBreakpoints)
        emit breakpointsChanged();
    if (!relabel.select)
        return;
    if (relabel.layout)
        updateNetLayout();
    selectNetworkCell(relabel.select, 0, 0, true);
}

void ldeditsForm::onNetworksAboutToReset()
{
    // Until onNetworksReset() clears it, the flag tells onNetworkInserted() that many networks may
    // arrive in a row.
    m_resetting = true;
    m_current = nullptr;
    // Breakpoints and the current network refer to the old list, so they are let go before it is
    // emptied.
    removeBreakpoints();
    for (LDEditbaseForm *n : m_networks) {
        disconnectNetwork(n);
        n->hide();
    }
    m_networks.clear();
}

void ldeditsForm::onNetworksReset()
{
    m_resetting = false;
    if (!m_networks.isEmpty())
        selectNetworkCell(m_networks.first(), 0, 0, true);
    // The scroll position is left over from the old program; the new one starts at its top.
    m_scrollArea->verticalScrollBar()->setValue(0);
}

// The views go with their networks.
void ldeditsForm::onNetworksCleared()
{
    m_breakpoints.clear();
    m_current = nullptr;
    // The drop target is shared by all scenes and could still point into a network that is going
    // away.
    LDScene::dropTarget = nullptr;
    for (LDEditbaseForm *n : m_networks)
        n->hide();
    m_networks.clear();
}

void ldeditsForm::insertNetworkForm(LDEditbaseForm *network, int index, bool keepSelection)
{
    if (!network)
        return;
    // The former value comes back on return, and an insertion made while things are already quiet
    // stays quiet even without keepSelection.
    const QScopedValueRollback<bool> quiet(m_quietInserts, m_quietInserts || keepSelection);
    m_program->insertNetwork(network->network(), index);
}

void ldeditsForm::insertNetworks(int count, bool after)
{
    if (count <= 0 || !m_current)
        return;
    int index = m_networks.indexOf(m_current);
    if (index < 0)
        return;
    // With the current network at index 2, inserting before it uses index 2 and inserting after it
    // uses index 3.
    m_program->insertEmptyNetworks(after ? index + 1 : index, count);
}

namespace {
int askNetworkCount(QWidget *parent)
{
    bool ok = false;
    const int count = QInputDialog::getInt(parent, ldeditsForm::tr("Network Count"),
                                           ldeditsForm::tr("Number of networks:"), 1, 1, 300, 1, &ok,
                                           Qt::Dialog | Qt::WindowCloseButtonHint);
    // Cancel gives 0, which insertNetworks() ignores; an accepted count lies between 1 and 300.
    return ok ? count : 0;
}
} // namespace

void ldeditsForm::insertNet()
{
    // Tested before the question, so the user is not asked for a count that could not be used.
    if (!m_current || m_current->ldScene()->isReadOnly())
        return;
    insertNetworks(askNetworkCount(this), false);
}

void ldeditsForm::appendNet()
{
    if (!m_current || m_current->ldScene()->isReadOnly())
        return;
    insertNetworks(askNetworkCount(this), true);
}

void ldeditsForm::del_network()
{
    // The last remaining network cannot be deleted, as the editor keeps at least one; this also
    // ensures that a neighbour exists for the selection below.
    if (m_networks.size() < 2 || !m_current || m_current->ldScene()->isReadOnly())
        return;
    const int index = m_networks.indexOf(m_current);
    if (index < 0)
        return;
    // Found before the deletion, because index no longer fits the list afterwards.
    LDEditbaseForm *next = index + 1 < m_networks.size() ? m_networks.at(index + 1) : m_networks.at(index - 1);
    m_program->deleteNetwork(m_current->network());
    selectNetworkCell(next, 0, 0, true);
}

void ldeditsForm::replaceNetworkOnClone()
{
    if (!m_current)
        return;
    const QMimeData *data = QApplication::clipboard()->mimeData();
    // Only data copied as a whole network under this format is taken; anything else on the
    // clipboard leaves the current network alone.
    if (!data || !data->hasFormat(QStringLiteral("LDEIDT_CLONE")))
        return;
    QDomDocument document;
    if (!setBoundedDomContent(document, data->data(QStringLiteral("LDEIDT_CLONE"))))
        return;
    const QDomElement network = document.documentElement().firstChildElement();
    // The network must be the very first node under the root. Text or a comment in front of it
    // makes the two lookups differ, and the data is refused.
    if (network.isNull() || network.tagName() != QLatin1String("network")
        || document.documentElement().firstChild().toElement() != network)
        return;
    LadderNetwork *incoming = m_program->createNetwork();
    QString error;
    // The data is read into a network of its own, so a failure discards only that one and the
    // current network stays as it was.
    if (!incoming->read(network, &error)) {
        m_program->discardNetwork(incoming);
        reportError(error);
        return;
    }
    m_program->replaceNetworkAt(m_networks.indexOf(m_current), incoming);
}

void ldeditsForm::newProgram()
{
    {
        // While the program resets, inserted networks are neither selected nor laid out one by
        // one; both are done once, after the block.
        const QScopedValueRollback<bool> quiet(m_quietInserts, true);
        m_program->reset();
    }
    updateNetLayout();
    // last() needs a filled list, so this relies on reset() leaving at least one network.
    selectNetworkCell(m_networks.last(), 0, 0, true);
}

void ldeditsForm::updateNetLayout()
{
    // While suspended the layout is not built at all; the next showEvent() lifts this and builds
    // it once.
    if (m_layoutSuspended)
        return;
    // Each network shown into a visible list lays out the whole list again: many new ones are shown
    // with the list hidden, so that it is laid out once. Not while the keyboard is in it, whose focus
    // hiding would move.
    const QWidget *focus = QApplication::focusWidget();
    // The layout also counts the spacer at its end, hence the minus one. With 5 networks and a
    // layout of 3 items, 2 networks are in place and 3 are new, so the list is hidden; a single
    // new network is simply added.
    const bool relayOnce = m_scrollContents->isVisible() && !(focus && m_scrollContents->isAncestorOf(focus))
                           && m_networks.size() - (m_networkLayout->count() - 1) > 1;
    if (relayOnce)
        m_scrollContents->hide();
    // Deleting a layout item leaves its widget alive, so the networks can be added again below in
    // their present order.
    while (QLayoutItem *item = m_networkLayout->takeAt(0))
        delete item;
    for (LDEditbaseForm *n : m_networks) {
        m_networkLayout->addWidget(n);
        // onNetworkInserted() has called show() on its widget already, but networks brought in
        // another way become visible here, under the hidden list.
        if (relayOnce)
            n->show();
    }
    // The stretching spacer takes up the spare height, so a few networks stay at the top instead
    // of spreading out.
    m_networkLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    if (relayOnce)
        m_scrollContents->show();
}

void ldeditsForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_layoutSuspended) {
        m_layoutSuspended = false;
        updateNetLayout();
    }
    // The heights are shared out once; later shows keep what the user has set.
    if (!m_splitterSized)
        sizeSplitter();
}

// ---- Selection and navigation

void ldeditsForm::selectNetworkCell(LDEditbaseForm *network, int row, int column, bool selectCell)
{
    // A network open for review only cannot become current, and the previous selection stays
    // untouched.
    if (network && network->isReviewReadOnly())
        return;
    m_current = network;
    for (LDEditbaseForm *n : m_networks) {
        LDScene *scene = n->ldScene();
        if (n == network)
            continue;
        // There is one cell cursor for the whole editor, so the other networks lose their
        // selection and hide theirs. A null network does this for all of them and leaves no
        // current one.
        scene->clearSelection();
        if (scene->cursorCell)
            scene->cursorCell->hide();
        n->refreshScene();
    }
    if (!network)
        return;
    LDScene *scene = network->ldScene();
    // The keys follow the cursor into another network: they reach only the
    // scene of the view that has the focus.
    // Asked for only then: a network's view is made when first needed.
    QWidget *focused = QApplication::focusWidget();
    if (focused && qobject_cast<QGraphicsView *>(focused) && isAncestorOf(focused) && focused != network->view())
        network->view()->setFocus();
    scene->setFocus();
    // The cursor moves first, since selectAtCursor() works from its new place.
    scene->moveCursor(row, column);
    if (selectCell)
        scene->selectAtCursor();
}

void ldeditsForm::onScenePress(LDEditbaseForm *network, const QPointF &scenePos)
{
    if (!network || !m_networks.contains(network))
        return;
    // A press moves the cursor but selects no cell.
    selectNetworkCell(network, LDScene::cellRowAt(scenePos), LDScene::cellColumnAt(scenePos), false);
}

// Takes a position or a label. With 5 networks, 3 means the third one, while 7 is out of range and
// is compared with the labels instead, regardless of case. A hidden target counts as not found,
// and then the error is collected or shown and the selection stays.
bool ldeditsForm::gotoNetwork(const QString &text, int row, int column)
{
    if (text.isEmpty())
        return false;
    LDEditbaseForm *target = nullptr;
    bool isNumber = false;
    const int n = text.toInt(&isNumber);
    if (isNumber && n >= 1 && n <= m_networks.size()) {
        target = m_networks.at(n - 1);
    } else {
        for (LDEditbaseForm *net : m_networks) {
            if (net->networkLabel().compare(text, Qt::CaseInsensitive) == 0) {
                target = net;
                break;
            }
        }
    }
    if (target && !target->isHidden()) {
        selectNetworkCell(target, row, column, true);
        m_scrollArea->ensureWidgetVisible(target, 0, 0);
        return true;
    }
    if (m_collectErrors)
        m_collectedErrors << tr("Network not found");
    else
        ModernMessageBox::warning(this, tr("Error"), tr("Network not found"), QMessageBox::Ok);
    return false;
}

void ldeditsForm::askAndGoToNetwork()
{
    bool ok = false;
    const QString text = QInputDialog::getText(this, tr("Go to Network"), tr("Enter the network name or index:"),
                                               QLineEdit::Normal, QString(), &ok);
    // The question's window is gone while its own keeps no focus yet: the jump names the view that takes the keys.
    if (ok && gotoNetwork(text, 0, 0) && m_current)
        m_current->view()->setFocus(Qt::ShortcutFocusReason);
}

// Reads places such as "Network_3 row: 5,col: 2", which leads to the label Network_3, row 4 and
// column 1, because the text counts from 1 and the cells from 0. A row or column that is not given
// becomes 0, and a text without a network name is ignored.
void ldeditsForm::gotoLocation(const QString &text)
{
    if (text.isEmpty())
        return;
    const QRegularExpression name(QStringLiteral("Network_\\d+"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch found = name.match(text);
    if (!found.hasMatch())
        return;
    auto number = [&](const QString &keys) {
        const QRegularExpression pattern(QStringLiteral("(?:%1)\\s*[:=]\\s*(-?\\d+)").arg(keys),
                                         QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = pattern.match(text);
        return m.hasMatch() ? m.captured(1).toInt() - 1 : 0;
    };
    // Locations come in English or, from the variable reference list, in Chinese.
    gotoNetwork(found.captured(0), number(QString::fromUtf8("row|行")), number(QString::fromUtf8("col|列")));
}

QString ldeditsForm::locationText() const
{
    // Without a current network that is in the list and not under review there is no place to
    // tell, and the text is empty.
    if (!m_current || !m_networks.contains(m_current) || !m_current->ldScene() || m_current->isReviewReadOnly())
        return QString();
    return QStringLiteral("LD: %1 row: %2,col: %3")
        .arg(m_current->networkLabel())
        .arg(m_current->cursorRow())
        .arg(m_current->cursorColumn());
}

bool ldeditsForm::eventFilter(QObject *watched, QEvent *event)
{
    // The wheel arrives in two forms, from the scroll bar as a widget event and from a scene as a
    // scene event, and each has its own way of giving the turn. With Ctrl held a negative turn
    // makes the picture smaller, and the event is consumed so that nothing scrolls as well.
    if (event->type() == QEvent::Wheel || event->type() == QEvent::GraphicsSceneWheel) {
        const bool ctrl = QApplication::keyboardModifiers() & Qt::ControlModifier;
        if (ctrl) {
            int delta = 0;
            if (event->type() == QEvent::Wheel)
                delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
            else
                delta = static_cast<QGraphicsSceneWheelEvent *>(event)->delta();
            stepZoom(delta < 0);
            return true;
        }
    }
    // Whatever event the bar gets, the scenes are redrawn and the bar still handles the event
    // itself.
    if (watched == m_scrollArea->verticalScrollBar()) {
        for (LDEditbaseForm *n : m_networks)
            n->refreshScene();
        return false;
    }
    if (event->type() == QEvent::KeyPress && m_current) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The scene has the first say on a key; only what it leaves is used for moving and for the
        // network commands below.
        if (watched == m_current->ldScene() && m_current->ldScene()->handleKey(key))
            return true;
        // Keys of the number pad carry a modifier of their own; without dropping it, an arrow
        // pressed there would fail the test for no modifiers further down.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const int row = m_current->cursorRow();
        const int column = m_current->cursorColumn();
        const int index = m_networks.indexOf(m_current);
        // Walks from start in the direction of step and skips hidden networks; null means the end
        // was reached without finding one.
        auto visibleFrom = [&](int start, int step) -> LDEditbaseForm * {
            for (int i = start; i >= 0 && i < m_networks.size(); i += step) {
                if (!m_networks.at(i)->isHidden())
                    return m_networks.at(i);
            }
            return nullptr;
        };
        const QKeySequence pressed(int(mods) | key->key());
        if (pressed == LDScene::deleteNetworkKeys()) {
            // As from the menu: a network that holds cells is deleted only when the user says so.
            m_current->ldScene()->delnetwork();
            return true;
        }
        if (pressed == LDScene::insertNetworkKeys() || pressed == LDScene::appendNetworkKeys()) {
            pressed == LDScene::insertNetworkKeys() ? insertNet() : appendNet();
            return true;
        }
        if (mods == Qt::ControlModifier && key->key() == Qt::Key_G) {
            askAndGoToNetwork();
            return true;
        }
        // Other combinations go on to the scene unhandled.
        if (mods != Qt::NoModifier)
            return false;
        switch (key->key()) {
        case Qt::Key_Home:
            selectNetworkCell(m_networks.first(), 0, 0, true);
            return true;
        case Qt::Key_End:
            selectNetworkCell(m_networks.last(), 0, 0, true);
            return true;
        case Qt::Key_Left:
            // At column 0 the key does nothing but is still consumed, so the view does not scroll
            // instead.
            if (column > 0)
                selectNetworkCell(m_current, row, column - 1, true);
            return true;
        case Qt::Key_Right:
            selectNetworkCell(m_current, row, column + 1, true);
            return true;
        case Qt::Key_Up:
            // Within a network the row goes down by one. From row 0 the cursor goes to row 0 of
            // the nearest visible network above in the same column, and at the first one it stays.
            if (row > 0)
                selectNetworkCell(m_current, row - 1, column, true);
            else if (LDEditbaseForm *prev = visibleFrom(index - 1, -1))
                selectNetworkCell(prev, 0, column, true);
            return true;
        case Qt::Key_Down:
            // After the last row the cursor enters row 0 of the next visible network and keeps its
            // column.
            if (row + 1 < m_current->rowCount())
                selectNetworkCell(m_current, row + 1, column, true);
            else if (LDEditbaseForm *next = visibleFrom(index + 1, 1))
                selectNetworkCell(next, 0, column, true);
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool ldeditsForm::networkCanBreak(int position) const
{
    // Positions count from 1 here, the list from 0.
    if (position < 1 || position > m_networks.size())
        return false;
    return m_networks.at(position - 1)->network()->countsAsBuilt();
}

// ---- Zoom

QList<int> ldeditsForm::zoomPercentages() const
{
    // The box texts are the only source of the steps: "150%" becomes 150, at the same index as its
    // entry.
    QList<int> values;
    for (int i = 0; i < m_zoomBox->count(); ++i)
        values << m_zoomBox->itemText(i).remove(QLatin1Char('%')).toInt();
    return values;
}

void ldeditsForm::comboBoxIndexChanged(int index)
{
    // An index without an entry, such as -1 for an empty choice, falls back to 100%.
    const double scale = zoomPercentages().value(index, 100) / 100.0;
    for (LDEditbaseForm *n : m_networks)
        n->setZoom(scale);
}

void ldeditsForm::stepZoom(bool smaller)
{
    // From 100% at index 10, smaller leads to index 11, which is 90%. At either end of the list
    // the step is dropped. Setting the index is enough, as the box's signal applies the scale.
    const int index = m_zoomBox->currentIndex() + (smaller ? 1 : -1);
    if (index >= 0 && index < m_zoomBox->count())
        m_zoomBox->setCurrentIndex(index);
}

// This one goes to the next smaller percentage and zoomOut() to the next larger, as the texts of
// the buttons connected to them say.
void ldeditsForm::zoomIn() { stepZoom(true); }
void ldeditsForm::zoomOut() { stepZoom(false); }
void ldeditsForm::refreshZoom() { m_zoomBox->setCurrentIndex(m_zoomBox->findText(QStringLiteral("100%"))); }

// Appends to vars and leaves what is already there. The panel's variables are added even when
// monitoring is off; those of the cells only while it is on.
void ldeditsForm::collectMonitorVars(std::vector<PLC_VAR_PTR> &vars)
{
    if (m_panel) {
        const std::vector<PLC_VAR_PTR> own = m_panel->panelVars();
        vars.insert(vars.end(), own.begin(), own.end());
    }
    if (!m_monitoring)
        return;
    // Only what the user sees is read: the link's frame holds a few dozen words.
    QList<Element *> cells;
    // The viewport's own coordinates start at 0, and each network is mapped into them below, so
    // the two rectangles can be compared.
    const QRect viewport = m_scrollArea ? QRect(QPoint(0, 0), m_scrollArea->viewport()->size()) : QRect();
    for (LDEditbaseForm *network : m_networks) {
        if (network->isExcluded() || network->isFolded())
            continue;
        // A network that is not in the scrolled list has no place in the viewport to test, so it
        // is not ruled out here.
        if (m_scrollContents && m_scrollContents->isAncestorOf(network)) {
            const QRect at(network->mapTo(m_scrollArea->viewport(), QPoint(0, 0)), network->size());
            if (!at.intersects(viewport))
                continue;
        }
        network->visibleMonitorCells(cells);
    }
    for (const Element *cell : cells) {
        for (const PLC_VAR_PTR &var : cell->boundVars) {
            // A block's own interface variables are read by its instance's call path.
            if (var && var->dataType().isValid() && (var->kind() == PLC_VarKind::Unknown || var->isPeer()))
                vars.push_back(var);
        }
    }
}

void ldeditsForm::refreshMonitorView(const std::vector<PLC_VAR_PTR> *values)
{
    // A null pointer means no new values: the panel keeps its own and only the networks are
    // redrawn.
    if (m_panel && values)
        m_panel->setPanelMonitorValues(*values);
    if (!m_monitoring)
        return;
    for (LDEditbaseForm *network : m_networks) {
        // Excluded and folded networks are passed over here as in collectMonitorVars(), which
        // reads no values for them.
        if (!network->isExcluded() && !network->isFolded())
            network->refreshScene();
    }
}

// ---- Variable panel

void ldeditsForm::sizeSplitter()
{
    if (!m_varPanel)
        return;
    const int h = m_splitter->height();
    // Before the first layout the height is 0, so the sizing is put off until the event loop runs
    // again. The flag is tested once more then, because another call may have sized it meanwhile.
    if (h <= 0) {
        QTimer::singleShot(0, this, [this] {
            if (!m_splitterSized)
                sizeSplitter();
        });
        return;
    }
    // The panel gets a quarter of the height but at least 60. With a height of 400 and a handle of
    // 5 that is 100 above and 295 below; with a height of 200 the panel gets 60.
    const int top = std::max(h / 4, 60);
    const int bottom = std::max(h - top - m_splitter->handleWidth(), m_splitter->handleWidth() + 1);
    m_splitter->setSizes({top, bottom});
    m_splitterSized = true;
    m_panelExpanded = top > 8;
    static_cast<VarPanelSplitter *>(m_splitter)->setPanelExpanded(m_panelExpanded);
}

void ldeditsForm::togglePanel()
{
    if (!m_varPanel)
        return;
    const QList<int> sizes = m_splitter->sizes();
    int total = 0;
    for (int s : sizes)
        total += s;
    const int w = m_splitter->handleWidth();
    // The sizes leave the handle out; the splitter's height holds it.
    if (total == 0)
        total = m_splitter->height() - w;
    if (total <= 0)
        return;
    // setSizes() and refresh() may report moves of their own; without the flag the splitterMoved
    // handler would take them for the user's. It is cleared through the event loop, so moves
    // reported before then are ignored too.
    m_panelAdjusting = true;
    if (m_panelExpanded) {
        // The height is remembered for the next opening, never below 60, before the panel is
        // closed.
        m_panelHeight = sizes.isEmpty() ? 200 : std::max(sizes.first(), 60);
        m_varPanel->setFixedHeight(0);
        m_splitter->refresh();
        m_splitter->setSizes({0, std::max(total, w + 1)});
        m_panelExpanded = false;
    } else {
        // Closing fixed the height at 0, which set both limits; both must be lifted or the panel
        // could not open again.
        m_varPanel->setMinimumHeight(0);
        m_varPanel->setMaximumHeight(16777215);
        m_varPanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        // The panel's new limits apply before its size is set.
        m_splitter->refresh();
        // The networks keep at least 60 when there is room. With 500 in all, a remembered 480
        // becomes 440; with only 100 in all the result is 40, which the next lines raise to 60 for
        // the panel.
        int top = std::min(m_panelHeight, total - 60);
        if (top <= 60)
            top = 60;
        m_splitter->setSizes({top, std::max(total - top, w + 1)});
        m_panelExpanded = true;
    }
    static_cast<VarPanelSplitter *>(m_splitter)->setPanelExpanded(m_panelExpanded);
    QTimer::singleShot(0, this, [this] { m_panelAdjusting = false; });
}

// ---- Clipboard

namespace {
bool focusInside(const QWidget *panel)
{
    const QWidget *focus = QApplication::focusWidget();
    return panel && focus && (focus == panel || panel->isAncestorOf(focus));
}
} // namespace

void ldeditsForm::copy()
{
    if (focusInside(m_varPanel)) {
        if (m_panel)
            m_panel->panelCopy();
    } else if (m_current) {
        m_current->copySelection();
    }
}

void ldeditsForm::cut()
{
    if (focusInside(m_varPanel)) {
        if (m_panel)
            m_panel->panelCut();
    } else if (m_current) {
        m_current->cutSelection();
    }
}

void ldeditsForm::deleteItem()
{
    if (focusInside(m_varPanel)) {
        if (m_panel)
            m_panel->panelDelete();
    } else if (m_current) {
        m_current->deleteSelection();
    }
}

void ldeditsForm::paste()
{
    // Whole networks on the clipboard are pasted as networks even when the focus is in the panel;
    // the focus is asked only for other data.
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (data && data->hasFormat(QStringLiteral("Ai-ldeditsFormEdit"))) {
        QDomDocument document;
        if (!setBoundedDomContent(document, data->data(QStringLiteral("Ai-ldeditsFormEdit"))))
            return;
        // Without a current network the pasted ones go to the end of the list.
        const int index = m_current ? m_networks.indexOf(m_current) : m_networks.size();
        QStringList errors;
        const QList<LadderNetwork *> networks = m_program->readNetworks(document.documentElement(), &errors);
        // Errors are reported but do not stop the paste: the networks that readNetworks() returned
        // still go in.
        for (const QString &error : errors)
            reportError(error);
        m_program->pasteNetworks(index, networks);
        return;
    }
    if (focusInside(m_varPanel)) {
        if (m_panel)
            m_panel->panelPaste();
        return;
    }
    if (m_current)
        m_current->paste();
}

// ---- Monitoring

void ldeditsForm::setMonitor(bool on)
{
    m_monitoring = on;
    // Only the edit bar is disabled, so zoom, labels and refresh stay usable while monitoring.
    m_editToolBar->setEnabled(!on);
    if (m_panel)
        m_panel->setPanelMonitor(on);
    for (LDEditbaseForm *n : m_networks)
        n->setMonitorMode(on);
}

// ---- Variable panel

void ldeditsForm::setVariables(const std::vector<PLC_VAR_PTR> &vars)
{
    // The panel takes variables and extra entries together, so its present extras are handed back
    // to keep them. Without a panel the list is stored here, and panelVariables() returns it from
    // there.
    if (m_panel)
        m_panel->setPanelVars(vars, m_panel->panelExtraEntries());
    else
        m_panelVars = vars;
}

std::vector<PLC_VAR_PTR> ldeditsForm::panelVariables() const
{
    return m_panel ? m_panel->panelVars() : m_panelVars;
}

int ldeditsForm::varPanelIndex() const
{
    return m_panel ? m_panel->panelPage() : 0;
}

void ldeditsForm::setVarPanelIndex(int index)
{
    if (m_panel)
        m_panel->setPanelPage(index);
}

QString ldeditsForm::variablesText() const
{
    return m_panel ? m_panel->panelDeclarationText() : QString();
}

int ldeditsForm::fcReturnType() const
{
    return m_panel ? m_panel->panelReturnType() : m_returnType;
}

void ldeditsForm::setFcReturnType(int kind)
{
    // Ladder functions were stored with 0 before they had a panel: no return value.
    if (kind == 0)
        kind = 0xffff;
    // Stored here as well as in the panel, because fcReturnType() answers from this field when
    // there is no panel.
    m_returnType = kind;
    if (m_panel)
        m_panel->setPanelReturnType(kind);
}

// ---- Compile

QString ldeditsForm::compile(bool *failed, PLC_Project *plc, int mode)
{
    // The cast picks the overload for a PLC; without it the call would come back to this function
    // without end.
    return compile(failed, static_cast<PLC *>(plc), mode);
}

QString ldeditsForm::compile(bool *failed, PLC *plc, int mode)
{
    return m_program->compile(failed, plc, mode);
}

bool ldeditsForm::isDeclarableName(const QString &name)
{
    // "Motor_1" gets through the character tests and "1Motor" does not; after them the name must
    // also differ from the listed keywords, whatever its case.
    if (name.isEmpty() || name.front().isDigit() || !isSymbolName(name))
        return false;
    if (!std::all_of(name.begin(), name.end(), [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }))
        return false;
    for (const QStringList *words : {&stProgramKeywords, &stFunctionBlockKeywords, &stFunctionKeywords,
                                     &stTypeDeclKeywords, &stDataTypeNames, &stVarKeywords, &stOperatorWords}) {
        if (words->contains(name, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

// A variable must not share its name with a data type, with a block found in the project, or with
// a block instance called in this program. The calls are collected last, only when the two lookups
// have found nothing.
bool ldeditsForm::namesBlockTypeOrInstance(const QString &name) const
{
    if (findTypeByName(name).isValid())
        return true;
    if (m_projectMag && !m_projectMag->fbFcPathsByName(name, nullptr).isEmpty())
        return true;
    const QList<BlockCall> calls = collectBlockCalls(m_projectMag, m_program.get());
    return std::any_of(calls.begin(), calls.end(), [&name](const BlockCall &call) {
        return call.instanceName.compare(name, Qt::CaseInsensitive) == 0;
    });
}

QString ldeditsForm::declarationScope() const
{
    // The same division as in declareVariable(): kinds 3 and 4 declare in their own panel, the
    // others among the user variables.
    return programKind() == 3 || programKind() == 4 ? tr("local") : tr("global user");
}

// Declares a variable where this kind of program keeps them, and counts one that exists with the
// same type as success. On false the reason is in error, if the caller passed one, except for a
// program kind that neither branch handles, where error stays as it was.
bool ldeditsForm::declareVariable(const QString &name, const PLC_DataType &type, QString *error)
{
    // Stores the text if asked for and returns false, so a failing branch can end in one
    // statement.
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!isDeclarableName(name) || namesBlockTypeOrInstance(name))
        return fail(QCoreApplication::translate("UserFunc_Element", "'%1' is no name a variable can have").arg(name));
    // 1: declared with this type already; -1: declared with another (error set); 0: not declared.
    auto existing = [&](const std::vector<PLC_VAR_PTR> &vars) {
        for (const PLC_VAR_PTR &var : vars) {
            if (!var || var->name().compare(name, Qt::CaseInsensitive) != 0)
                continue;
            if (var->dataType().kind() == type.kind())
                return 1;
            fail(QCoreApplication::translate("UserFunc_Element", "Variable '%1' already exists with a different type")
                     .arg(name));
            return -1;
        }
        return 0;
    };
    if (programKind() == 3 || programKind() == 4) {
        // This list is looked at first with the exact spelling, while the check on the panel's own
        // variables below ignores case.
        for (const PLC_VAR_PTR &var : blockVariables()) {
            if (var && var->name() == name && var->dataType().kind() == type.kind())
                return true;
        }
        if (!m_varPanel)
            return fail(QCoreApplication::translate("UserFunc_Element", "Local variable editor is not available"));
        std::vector<PLC_VAR_PTR> own = panelVariables();
        // A function's return variable is the panel's own; it is not handed back.
        own.erase(std::remove_if(own.begin(), own.end(), [](const PLC_VAR_PTR &v) { return v && v->kind() == 7; }),
                  own.end());
        // Only 0 goes on to declare the variable; 1 returns true, and -1 returns false with the
        // error already set.
        if (const int known = existing(own))
            return known > 0;
        auto var = std::make_shared<PLC_Var>(targetPlc(), name, type);
        var->setKind(programKind() == 3 ? 3 : 4);
        // setVariables() replaces the whole list, so the new variable is added to a copy of the
        // present ones.
        own.push_back(var);
        setVariables(own);
        return true;
    }
    if (programKind() == 1 || programKind() == 2 || programKind() == 5 || programKind() == 6) {
        // The cast gives null when there is no target or it is a PLC of another class, and then no
        // user variables can be reached.
        auto *plc = dynamic_cast<PLC_Project *>(targetPlc());
        if (!plc)
            return fail(QCoreApplication::translate("UserFunc_Element", "PLC project is not available"));
        UserVarTabAccess *userVars = userVariableFrame<UserVarTabAccess>(plc);
        if (!userVars)
            return fail(QCoreApplication::translate("UserFunc_Element", "User variable form is not available"));
        QString message;
        // The form decides about the name: 1 ends as success without adding anything, 2 fails with
        // its message, and any other answer goes on to the append.
        switch (userVars->checkParsedUserVarConflict(name, type, &message)) {
        case 1:
            return true;
        case 2:
            return fail(message);
        default:
            break;
        }
        QString appendError;
        const bool appended =
            userVars->appendParsedUserVarsForMainProgram({std::make_shared<PLC_Var>(plc, name, type)}, &appendError);
        if (!appended)
            fail(appendError);
        return appended;
    }
    return false;
}

// ---- Registration

namespace {
class LDEditorCreator : public IEditorCreator
{
public:
    std::unique_ptr<IProgramEditor> createEditor(QWidget *parent) override
    {
        // The editor lives only inside a ProgramEditorFrame; for another parent no editor is made
        // and the caller gets null.
        auto *frame = qobject_cast<ProgramEditorFrame *>(parent);
        if (!frame)
            return nullptr;
        if (PLC_Project *plc = frame->plcProject())
            return std::make_unique<ldeditsForm>(plc, frame->programType(), frame);
        // Without a PLC the project itself is taken from the frame, asked through its userfunbase
        // part, and the second constructor is used.
        return std::make_unique<ldeditsForm>(static_cast<userfunbase *>(frame)->projectMag(), frame->programType(), frame);
    }
    int languageType() const override { return 0; }
    QString name() const override { return ldeditsForm::tr("LD Editor"); }
    QString description() const override { return ldeditsForm::tr("Ladder diagram programming language editor"); }
};
} // namespace

void registerLadderEditor()
{
    // The key 0 is the number languageType() returns, and the two have to stay equal.
    EditorCreatorRegistry::instance().registerCreator(0, std::make_unique<LDEditorCreator>());
}

QWidget *ldeditsForm::paletteWidget() const
{
    ProjectMag *project = projectMag();
    // Without a project there is no function palette, so callers must expect null.
    return project ? FunTabForm::forProject(project) : nullptr;
}
