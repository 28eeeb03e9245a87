#include "ldeditsForm.h"

#include "Call_Element.h"
#include "Element.h"
#include "LDEditbaseForm.h"
#include "LDScene.h"
#include "LadderCommands.h"
#include "LadderVarPanel.h"
#include "NetworkCommands.h"
#include "SimpleCells.h"
#include "UserFunc_Element.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <frames/AiFrameAccess.h>
#include <frames/EditorCreatorRegistry.h>
#include <frames/FunTabForm.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/VarPanelSplitter.h>
#include <plcmodel/PLCFun.h>
#include <plcmodel/userfunbase.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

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

ldeditsForm::ldeditsForm(PLC_Project *plc, int programType, QWidget *hostFrame)
    : QWidget(hostFrame), m_hostFrame(hostFrame), m_programType(programType),
      m_projectMag(plc ? plc->project : nullptr), m_plcProject(plc)
{
    setupEditor();
}

ldeditsForm::ldeditsForm(ProjectMag *project, int programType, QWidget *hostFrame)
    : QWidget(hostFrame), m_hostFrame(hostFrame), m_programType(programType), m_projectMag(project)
{
    setupEditor();
}

ldeditsForm::~ldeditsForm()
{
    // The undo stack may outlive the editor (the frame owns it): its commands
    // go first, deleting the networks out of the list that they hold.
    if (m_undoStack)
        m_undoStack->clear();
    const QList<LDEditbaseForm *> networks = m_networks;
    m_networks.clear();
    m_current = nullptr;
    qDeleteAll(networks);
    if (m_editToolBar)
        m_editToolBar->deleteLater();
}

void ldeditsForm::setupEditor()
{
    m_undoStack = new QUndoStack(this);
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

    if (m_programType == 3 || m_programType == 4) {
        const QList<int> kinds = m_programType == 3 ? QList<int>{0, 1, 2, 3} : QList<int>{0, 1, 2};
        if (ladderVarPanelFactory())
            m_panel = ladderVarPanelFactory()(this, kinds, m_undoStack);
        if (m_panel) {
            m_varPanel = m_panel->panelWidget();
        } else {
            m_varPanel = new QWidget;
            m_varPanel->setObjectName(QStringLiteral("FBVarEditForm"));
        }
        splitter->addPanelWidget(m_varPanel, 0);
        splitter->addPanelWidget(m_scrollArea, 1);
        connect(splitter, &VarPanelSplitter::varPanelToggleRequested, this, &ldeditsForm::togglePanel);
        connect(m_splitter, &QSplitter::splitterMoved, this, [this, splitter] {
            if (m_panelAdjusting || m_splitter->sizes().isEmpty())
                return;
            const int b = m_splitter->sizes().first();
            if (b > 8)
                m_panelHeight = b;
            m_panelExpanded = b > 8;
            splitter->setPanelExpanded(m_panelExpanded);
        });
    } else {
        splitter->addPanelWidget(m_scrollArea, 0);
    }

    buildToolBars();
    m_scrollArea->verticalScrollBar()->installEventFilter(this);
    clearProgram();
    connect(m_zoomBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ldeditsForm::comboBoxIndexChanged);
    m_zoomBox->setCurrentIndex(m_zoomBox->findText(QStringLiteral("100%")));
}

void ldeditsForm::buildToolBars()
{
    m_editToolBar = new QToolBar(this);
    m_editToolBar->setIconSize(QSize(24, 24));
    bindUndoActions();
    struct CellAction
    {
        const char *name, *icon, *text, *tip, *keys;
        void (ldeditsForm::*slot)();
    };
    const CellAction cellActions[] = {
        {"actionchangLD", "LD.png", "LD", "Add LD", "F5", &ldeditsForm::on_actionchangLD_triggered},
        {"actionaddcoil", "Coil.png", "addcoil", "Add Coil", "F7", &ldeditsForm::on_actionaddcoil_triggered},
        {"actionaddline", "add_wire.png", "addline", "Add Line", "F9", &ldeditsForm::on_actionaddline_triggered},
        {"actionaddfun", "add_fuc.png", "addfun", "Add Function", "F6", &ldeditsForm::on_actionaddfun_triggered},
        {"actionaddvline", "erect.png", "adderect", "Add Vertical Line", "Shift+F9",
         &ldeditsForm::on_actionaddvline_triggered},
        {"actiondelerect", "delerect.png", "delVline", "Del Vertical line", "Ctrl+F10",
         &ldeditsForm::on_actiondelerect_triggered},
        {"actionLDI", "LDI.png", "LDI", "Add LDI", "", &ldeditsForm::on_actionLDI_triggered},
        {"actionLDP", "LDP.png", "LDP", "Add LDP", "", &ldeditsForm::on_actionLDP_triggered},
        {"actionLDF", "LDF.png", "LDF", "Add LDF", "", &ldeditsForm::on_actionLDF_triggered},
        {"actionReverser", "reverser.png", "Reverser", "Reverse the calculation result", "",
         &ldeditsForm::on_actionReverser_triggered},
        {"actionRisingEdge", "rising.png", "RisingEdge", "Pulse the rising edge of the calculation result", "",
         &ldeditsForm::on_actionRisingEdge_triggered},
        {"actionFallingEdge", "failing.png", "FallingEdge", "", "", &ldeditsForm::on_actionFallingEdge_triggered},
        {"action_call", "add_call.png", "CALL", "Add Call Function", "", &ldeditsForm::on_action_call_triggered},
        {"actionAddUserFun", "FB.png", "AddUserFun", "Add FB", "", &ldeditsForm::on_actionAddUserFun_triggered},
        {"actionailgn", "align.png", "ailgn", "Current page alignment", "", &ldeditsForm::on_actionailgn_triggered},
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
        addAction(action);
    }

    m_viewToolBar = new QToolBar(this);
    m_viewToolBar->setIconSize(QSize(24, 24));
    QIcon labelIcon(QStringLiteral(":/ambrel/images/label_on.png"));
    labelIcon.addFile(QStringLiteral(":/ambrel/images/label_off.png"), QSize(), QIcon::Normal, QIcon::On);
    m_labelAction = new QAction(labelIcon, tr("LabelEnable"), this);
    m_labelAction->setObjectName(QStringLiteral("actionLabelEnable"));
    m_labelAction->setCheckable(true);
    m_labelAction->setToolTip(tr("Disable label show"));
    m_labelAction->setMenuRole(QAction::NoRole);
    connect(m_labelAction, &QAction::triggered, this, [this] {
        for (LDEditbaseForm *n : m_networks)
            n->ldScene()->update();
    });
    m_viewToolBar->addAction(m_labelAction);
    m_showNoteBox = new QCheckBox(tr("Show note"), this);
    connect(m_showNoteBox, &QCheckBox::stateChanged, this, [this](int state) {
        for (LDEditbaseForm *n : m_networks)
            n->ldScene()->setShowComments(state == Qt::Checked);
    });
    m_viewToolBar->addWidget(m_showNoteBox);
    auto *networks = new QAction(QIcon(QStringLiteral(":/ambrel/images/fold-2.png")), QString(), this);
    networks->setObjectName(QStringLiteral("actNetwork"));
    networks->setToolTip(tr("ShowNetwork"));
    connect(networks, &QAction::triggered, this, &ldeditsForm::on_actNetwork_triggered);
    m_viewToolBar->addAction(networks);
    auto *refresh = new QAction(QIcon::hasThemeIcon(QStringLiteral("view-refresh"))
                                    ? QIcon::fromTheme(QStringLiteral("view-refresh"))
                                    : QIcon(QStringLiteral(":/ambrel/images/refresh.png")),
                                tr("Refresh"), this);
    refresh->setObjectName(QStringLiteral("actionRefresh"));
    connect(refresh, &QAction::triggered, this, &ldeditsForm::refreshZoom);
    auto *smaller = new QAction(QIcon(QStringLiteral(":/ambrel/images/zoonin.png")), tr("Zoom out"), this);
    smaller->setObjectName(QStringLiteral("actionZoomIn"));
    smaller->setMenuRole(QAction::NoRole);
    connect(smaller, &QAction::triggered, this, &ldeditsForm::zoomIn);
    auto *larger = new QAction(QIcon(QStringLiteral(":/ambrel/images/zoonout.png")), tr("Zoom in"), this);
    larger->setObjectName(QStringLiteral("actionZoomOut"));
    larger->setMenuRole(QAction::NoRole);
    connect(larger, &QAction::triggered, this, &ldeditsForm::zoomOut);
    m_zoomBox = new QComboBox(this);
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

PLC *ldeditsForm::targetPlc() const
{
    if (m_plcProject)
        return m_plcProject;
    if (auto *frame = qobject_cast<ProgramEditorFrame *>(m_hostFrame))
        return static_cast<userfunbase *>(frame)->plc();
    return nullptr;
}

std::vector<PLC_VAR_PTR> ldeditsForm::blockVariables() const
{
    if (auto *frame = qobject_cast<ProgramEditorFrame *>(m_hostFrame))
        return frame->variables();
    return {};
}

QString ldeditsForm::hostFullPath() const
{
    if (auto *frame = qobject_cast<ProgramEditorFrame *>(m_hostFrame))
        return frame->fullPath(true);
    return QString();
}

bool ldeditsForm::labelsShown() const { return !m_labelAction->isChecked(); }

// The tool bar's Undo and Redo follow one stack for good: they are made anew
// in their places whenever the editor is given another stack.
void ldeditsForm::bindUndoActions()
{
    QAction *undo = m_undoStack->createUndoAction(this, tr("Undo"));
    undo->setIcon(QIcon(QStringLiteral(":/ambrel/images/undo.png")));
    undo->setShortcut(QKeySequence::Undo);
    QAction *redo = m_undoStack->createRedoAction(this, tr("Redo"));
    redo->setIcon(QIcon(QStringLiteral(":/ambrel/images/redo.png")));
    redo->setShortcut(QKeySequence::Redo);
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
    if (!stack || stack == m_undoStack)
        return;
    m_undoStack = stack;
    for (LDEditbaseForm *n : m_networks)
        n->ldScene()->undoStack = stack;
    if (m_panel)
        m_panel->setPanelUndoStack(stack);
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
    QStringList taken = m_collectedErrors;
    m_collectedErrors.clear();
    return taken;
}

void ldeditsForm::reportError(const QString &text)
{
    if (m_collectErrors)
        m_collectedErrors << text;
    else
        ModernMessageBox::warning(this, tr("Error"), text, QMessageBox::Ok);
}

// ---- Network list

LDEditbaseForm *ldeditsForm::newNetworkWidget()
{
    auto *network = new LDEditbaseForm(this);
    network->hide();
    return network;
}

void ldeditsForm::connectNetwork(LDEditbaseForm *network)
{
    connect(network, &LDEditbaseForm::onReplaceNet, this, &ldeditsForm::replaceNetworkOnClone, Qt::UniqueConnection);
    LDScene *scene = network->ldScene();
    connect(scene, &LDScene::onDelNet, this, &ldeditsForm::del_network, Qt::UniqueConnection);
    connect(scene, &LDScene::onInsertNet, this, &ldeditsForm::insertNet, Qt::UniqueConnection);
    connect(scene, &LDScene::onAppendNet, this, &ldeditsForm::appendNet, Qt::UniqueConnection);
    scene->installEventFilter(this);
}

void ldeditsForm::disconnectNetwork(LDEditbaseForm *network)
{
    disconnect(network, &LDEditbaseForm::onReplaceNet, this, &ldeditsForm::replaceNetworkOnClone);
    LDScene *scene = network->ldScene();
    disconnect(scene, &LDScene::onDelNet, this, &ldeditsForm::del_network);
    disconnect(scene, &LDScene::onInsertNet, this, &ldeditsForm::insertNet);
    disconnect(scene, &LDScene::onAppendNet, this, &ldeditsForm::appendNet);
}

// Labels follow the positions; each breakpoint stays with its network.
// `changed` is the network just inserted or removed: its label is not yet
// (or no longer) its position's, so it pairs with no breakpoint.
void ldeditsForm::renumber(LDEditbaseForm *changed)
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
    for (int i = 0; i < m_networks.size(); ++i)
        m_networks.at(i)->setNetworkLabel(QStringLiteral("Network_%1").arg(i + 1));
    const bool hadBreakpoints = !m_breakpoints.isEmpty();
    refileBreakpoints(pairs);
    if (hadBreakpoints)
        emit breakpointsChanged();
}

void ldeditsForm::insertNetworkForm(LDEditbaseForm *network, int index, bool keepSelection)
{
    if (!network || m_networks.contains(network))
        return;
    // The old labels pair the breakpoints with their networks before renumbering.
    if (index >= 0 && index < m_networks.size())
        m_networks.insert(index, network);
    else
        m_networks.append(network);
    connectNetwork(network);
    network->ldScene()->undoStack = m_undoStack;
    network->show();
    if (m_zoomBox && m_zoomBox->currentIndex() >= 0)
        network->setZoom(zoomPercentages().value(m_zoomBox->currentIndex(), 100) / 100.0);
    network->setBreakpointChecked(false);
    renumber(network);
    if (!keepSelection) {
        updateNetLayout();
        selectNetworkCell(network, 0, 0, true);
    }
}

void ldeditsForm::deleteNetwork(LDEditbaseForm *network)
{
    const int index = m_networks.indexOf(network);
    if (index < 0)
        return;
    LDEditbaseForm *next = nullptr;
    if (m_networks.size() > 1)
        next = index + 1 < m_networks.size() ? m_networks.at(index + 1) : m_networks.at(index - 1);
    m_networks.removeAll(network);
    disconnectNetwork(network);
    network->ldScene()->removeEventFilter(this);
    if (m_current == network)
        m_current = nullptr;
    updateNetLayout();
    network->hide();
    renumber(network);
    // The deleted network's breakpoint went with it; its old label may now be another network's.
    network->setBreakpointChecked(false);
    if (next)
        selectNetworkCell(next, 0, 0, true);
}

void ldeditsForm::releaseNetwork(LDEditbaseForm *network)
{
    auto it = m_holds.find(network);
    if (it == m_holds.end() || --it.value() > 0)
        return;
    m_holds.erase(it);
    if (!m_networks.contains(network)) {
        if (m_current == network)
            m_current = nullptr;
        delete network;
    }
}

void ldeditsForm::replaceNetworkForm(LDEditbaseForm *incoming, LDEditbaseForm *old)
{
    const int index = m_networks.indexOf(old);
    if (index < 0)
        return;
    insertNetworkForm(incoming, index, false);
    deleteNetwork(old);
    selectNetworkCell(incoming, 0, 0, true);
}

void ldeditsForm::replaceAllNetworks(const QList<LDEditbaseForm *> &list)
{
    m_current = nullptr;
    removeBreakpoints();
    for (LDEditbaseForm *n : m_networks) {
        disconnectNetwork(n);
        n->hide();
    }
    m_networks.clear();
    for (LDEditbaseForm *n : list)
        insertNetworkForm(n, -1, false);
    if (!m_networks.isEmpty())
        selectNetworkCell(m_networks.first(), 0, 0, true);
    m_scrollArea->verticalScrollBar()->setValue(0);
}

void ldeditsForm::insertNetworks(int count, bool after)
{
    if (count <= 0 || !m_current)
        return;
    int index = m_networks.indexOf(m_current);
    if (index < 0)
        return;
    if (after)
        ++index;
    QList<QUndoCommand *> commands;
    for (int i = 0; i < count; ++i)
        commands << new NewNetwork(this, newNetworkWidget(), index + i);
    if (commands.size() == 1) {
        m_undoStack->push(commands.first());
    } else {
        auto *group = new GroupCmds(commands);
        group->setText(tr("Insert Networks"));
        m_undoStack->push(group);
    }
}

namespace {
int askNetworkCount(QWidget *parent)
{
    bool ok = false;
    const int count = QInputDialog::getInt(parent, ldeditsForm::tr("Network Count"),
                                           ldeditsForm::tr("Number of networks:"), 1, 1, 300, 1, &ok,
                                           Qt::Dialog | Qt::WindowCloseButtonHint);
    return ok ? count : 0;
}
} // namespace

void ldeditsForm::insertNet()
{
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
    if (m_networks.size() < 2 || !m_current || m_current->ldScene()->isReadOnly())
        return;
    const int index = m_networks.indexOf(m_current);
    if (index < 0)
        return;
    LDEditbaseForm *next = index + 1 < m_networks.size() ? m_networks.at(index + 1) : m_networks.at(index - 1);
    m_undoStack->push(new DelNetwork(this, m_current));
    selectNetworkCell(next, 0, 0, true);
}

void ldeditsForm::replaceNetworkOnClone()
{
    if (!m_current)
        return;
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(QStringLiteral("LDEIDT_CLONE")))
        return;
    QDomDocument document;
    if (!document.setContent(data->data(QStringLiteral("LDEIDT_CLONE"))))
        return;
    const QDomElement network = document.documentElement().firstChildElement();
    if (network.isNull() || network.tagName() != QLatin1String("network")
        || document.documentElement().firstChild().toElement() != network)
        return;
    LDEditbaseForm *widget = newNetworkWidget();
    QString error;
    if (!widget->loadXml(network, true, &error)) {
        delete widget;
        reportError(error);
        return;
    }
    m_undoStack->push(new ReplaceNetwork(this, widget, m_networks.indexOf(m_current)));
}

void ldeditsForm::clearProgram()
{
    m_breakpoints.clear();
    m_current = nullptr;
    LDScene::dropTarget = nullptr;
    for (LDEditbaseForm *n : m_networks) {
        n->hide();
        n->deleteLater();
    }
    m_networks.clear();
    m_instanceInfoCache.clear();
}

void ldeditsForm::newProgram()
{
    clearProgram();
    m_undoStack->clear();
    for (int i = 0; i < 4; ++i)
        insertNetworkForm(newNetworkWidget(), -1, true);
    updateNetLayout();
    selectNetworkCell(m_networks.last(), 0, 0, true);
}

void ldeditsForm::updateNetLayout()
{
    if (m_layoutSuspended)
        return;
    while (QLayoutItem *item = m_networkLayout->takeAt(0))
        delete item;
    for (LDEditbaseForm *n : m_networks)
        m_networkLayout->addWidget(n);
    m_networkLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

void ldeditsForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_layoutSuspended) {
        m_layoutSuspended = false;
        updateNetLayout();
    }
    if (!m_splitterSized)
        sizeSplitter();
}

// ---- Selection and navigation

void ldeditsForm::selectNetworkCell(LDEditbaseForm *network, int row, int column, bool selectCell)
{
    if (network && network->isReviewReadOnly())
        return;
    m_current = network;
    for (LDEditbaseForm *n : m_networks) {
        LDScene *scene = n->ldScene();
        if (n == network)
            continue;
        scene->clearSelection();
        if (scene->cursorCell)
            scene->cursorCell->hide();
        scene->update();
    }
    if (!network)
        return;
    LDScene *scene = network->ldScene();
    scene->setFocus();
    scene->moveCursor(row, column);
    if (selectCell)
        scene->selectAtCursor();
}

void ldeditsForm::onScenePress(LDEditbaseForm *network, const QPointF &scenePos)
{
    if (!network || !m_networks.contains(network))
        return;
    selectNetworkCell(network, LDScene::cellRowAt(scenePos), LDScene::cellColumnAt(scenePos), false);
}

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

void ldeditsForm::gotoLocation(const QString &text)
{
    if (text.isEmpty())
        return;
    const QRegularExpression name(QStringLiteral("Network_\\d+"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch found = name.match(text);
    if (!found.hasMatch())
        return;
    auto number = [&](const char *key) {
        const QRegularExpression pattern(QStringLiteral("(?:%1)\\s*[:=]\\s*(-?\\d+)").arg(QLatin1String(key)),
                                         QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = pattern.match(text);
        return m.hasMatch() ? m.captured(1).toInt() - 1 : 0;
    };
    gotoNetwork(found.captured(0), number("row"), number("col"));
}

QString ldeditsForm::locationText() const
{
    if (!m_current || !m_networks.contains(m_current) || !m_current->ldScene() || m_current->isReviewReadOnly())
        return QString();
    return QStringLiteral("LD: %1 row: %2,col: %3")
        .arg(m_current->networkLabel())
        .arg(m_current->cursorRow())
        .arg(m_current->cursorColumn());
}

QList<Element *> ldeditsForm::elementsOfKind(int typeCode, bool skipExcluded) const
{
    QList<Element *> cells;
    for (LDEditbaseForm *n : m_networks) {
        if (!skipExcluded || !n->isExcluded())
            cells += n->ldScene()->elementsOfType(typeCode);
    }
    return cells;
}

bool ldeditsForm::isJumpTarget(const QString &label) const
{
    if (m_jumpTargetsValid)
        return m_jumpTargets.contains(label);
    for (Element *cell : elementsOfKind(FB_TYPE)) {
        if (!cell->operands().isEmpty() && cell->operands().first() == label)
            return true;
    }
    return false;
}

int ldeditsForm::callPathCount(const QString &path) const
{
    int count = 0;
    for (Element *cell : elementsOfKind(USERFB_TYPE, true)) {
        auto *box = dynamic_cast<UserFunc_Element *>(cell);
        count += box && box->userFunInfo && box->userFunInfo->funpath == path ? 1 : 0;
    }
    for (Element *cell : elementsOfKind(CALLFB_TYPE, true)) {
        auto *call = dynamic_cast<Call_Element *>(cell);
        count += call && call->calleePath == path ? 1 : 0;
    }
    return count;
}

int ldeditsForm::replaceCallPath(const QString &oldPath, const QString &newPath)
{
    int count = 0;
    for (Element *cell : elementsOfKind(USERFB_TYPE)) {
        auto *box = dynamic_cast<UserFunc_Element *>(cell);
        if (box && box->userFunInfo && box->userFunInfo->funpath == oldPath) {
            box->userFunInfo->funpath = newPath;
            box->update();
            ++count;
        }
    }
    for (Element *cell : elementsOfKind(CALLFB_TYPE)) {
        auto *call = dynamic_cast<Call_Element *>(cell);
        if (call && call->calleePath == oldPath) {
            call->calleePath = newPath;
            call->update();
            ++count;
        }
    }
    return count;
}

QList<BlockCall> ldeditsForm::blockCalls() const
{
    QList<BlockCall> calls;
    for (Element *cell : elementsOfKind(USERFB_TYPE, true)) {
        auto *box = dynamic_cast<UserFunc_Element *>(cell);
        if (!box)
            continue;
        const QString path = box->userFunInfo->funpath;
        userfunbase *block = m_projectMag ? m_projectMag->findProgramBlock(path) : nullptr;
        if (box->callKind == 1) {
            if (path.startsWith(QLatin1String("INNER")))
                continue;
            // Each function call gets a name of its own call site.
            box->userFunInfo->instname = tr(" %1 row:%2 col:%3").arg(box->networkLabel()).arg(box->row).arg(box->col);
        } else {
            auto same = std::find_if(calls.begin(), calls.end(), [&](const BlockCall &c) {
                return c.instanceName == box->userFunInfo->instname && c.info && c.info->funpath == path;
            });
            if (same != calls.end()) {
                same->sharedSites.push_back(box->userFunInfo);
                continue;
            }
        }
        BlockCall call;
        call.instanceName = box->userFunInfo->instname;
        call.block = block;
        call.info = box->userFunInfo;
        call.instanceId = box->userFunInfo->callIndex;
        if (block)
            call.members = block->variables();
        calls << call;
    }
    // Instances declared without a call box get a call record of their own,
    // kept by name so that every query hands out the same one.
    for (const ExtraVarEntry &entry : instanceVarEntries()) {
        const QString name = entry.name.trimmed();
        const bool called = std::any_of(calls.begin(), calls.end(), [&name](const BlockCall &c) {
            return c.instanceName.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (called || !m_projectMag)
            continue;
        const QString type = entry.typeText.trimmed();
        QStringList paths = m_projectMag->blockPathsOfType(type, 3, m_plcProject);
        if (paths.isEmpty()) {
            if (PLCFun *definition = findInstruction(type, InstructionFamily::FunctionBlock))
                if (userfunbase *builtIn = m_projectMag->blockForInstruction(definition, true))
                    paths << builtIn->fullPath(true);
        }
        if (paths.size() != 1)
            continue;
        std::shared_ptr<userFunInfo> &info = m_instanceInfoCache[name.toUpper()];
        if (!info) {
            info = std::make_shared<userFunInfo>();
            info->funpath = paths.first();
            info->instname = name;
            info->isFB = true;
        }
        BlockCall call;
        call.instanceName = name;
        call.block = m_projectMag->findProgramBlock(info->funpath);
        call.info = info;
        call.instanceId = info->callIndex;
        if (call.block)
            call.members = call.block->variables();
        calls << call;
    }
    return calls;
}

QList<CallBoxSite> ldeditsForm::callBoxSites() const
{
    QList<CallBoxSite> sites;
    for (Element *cell : elementsOfKind(USERFB_TYPE, true)) {
        auto *box = dynamic_cast<UserFunc_Element *>(cell);
        if (!box || !box->userFunInfo)
            continue;
        CallBoxSite site;
        site.calledPath = box->userFunInfo->funpath;
        site.functionBlock = box->callKind != 1;
        site.instance = site.functionBlock ? box->userFunInfo->instname : QString();
        site.syncStatus = box->syncStatus();
        site.network = box->networkLabel();
        site.row = box->row;
        site.col = box->col;
        sites << site;
    }
    return sites;
}

QList<BlockCall> collectBlockCalls(ProjectMag *project, const ldeditsForm *editor)
{
    QList<BlockCall> collected;
    if (!project || !editor)
        return collected;
    const auto named = [&collected](const QString &name) {
        return std::find_if(collected.begin(), collected.end(), [&name](const BlockCall &c) {
            return c.instanceName.compare(name, Qt::CaseInsensitive) == 0;
        });
    };
    // One entry per instance name; a later one only supplies a missing call record.
    const auto add = [&](BlockCall call) {
        if (!call.block || call.instanceName.trimmed().isEmpty())
            return;
        auto same = named(call.instanceName);
        if (same == collected.end()) {
            call.members = call.block->variables();
            collected << call;
        } else if (!same->info && call.info) {
            same->info = call.info;
            same->instanceId = call.info->callIndex;
        }
    };
    for (BlockCall call : editor->blockCalls()) {
        call.block = project->findProgramBlock(call.info ? call.info->funpath : QString());
        if (call.info && !call.info->isFB)
            call.info = nullptr;
        add(call);
    }
    // Declared instances without a call box still resolve their members.
    for (const ExtraVarEntry &entry : editor->instanceVarEntries()) {
        const QString type = entry.typeText.trimmed();
        if (type.isEmpty())
            continue;
        BlockCall call;
        call.instanceName = entry.name.trimmed();
        const QStringList paths = project->fbFcPathsByName(type, editor->plcProject());
        if (paths.size() == 1)
            call.block = project->findProgramBlock(paths.first());
        else if (PLCFun *definition = findInstruction(type, InstructionFamily::FunctionBlock))
            call.block = project->blockForInstruction(definition, true);
        const auto same = named(call.instanceName);
        if (same != collected.end())
            call.info = same->info;
        add(call);
    }
    return collected;
}

bool ldeditsForm::eventFilter(QObject *watched, QEvent *event)
{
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
    if (watched == m_scrollArea->verticalScrollBar()) {
        for (LDEditbaseForm *n : m_networks)
            n->ldScene()->update();
        return false;
    }
    if (event->type() == QEvent::KeyPress && m_current) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == m_current->ldScene() && m_current->ldScene()->handleKey(key))
            return true;
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const int row = m_current->cursorRow();
        const int column = m_current->cursorColumn();
        const int index = m_networks.indexOf(m_current);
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
            bool ok = false;
            const QString text = QInputDialog::getText(this, tr("Go to Network"),
                                                       tr("Enter the network name or index:"), QLineEdit::Normal,
                                                       QString(), &ok);
            if (ok)
                gotoNetwork(text, 0, 0);
            return true;
        }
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
            if (column > 0)
                selectNetworkCell(m_current, row, column - 1, true);
            return true;
        case Qt::Key_Right:
            selectNetworkCell(m_current, row, column + 1, true);
            return true;
        case Qt::Key_Up:
            if (row > 0)
                selectNetworkCell(m_current, row - 1, column, true);
            else if (LDEditbaseForm *prev = visibleFrom(index - 1, -1))
                selectNetworkCell(prev, 0, column, true);
            return true;
        case Qt::Key_Down:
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
    if (position < 1 || position > m_networks.size())
        return false;
    const LDScene *scene = m_networks.at(position - 1)->ldScene();
    return scene && !scene->unbuilt && !scene->elementList.isEmpty();
}

// ---- Zoom

QList<int> ldeditsForm::zoomPercentages() const
{
    QList<int> values;
    for (int i = 0; i < m_zoomBox->count(); ++i)
        values << m_zoomBox->itemText(i).remove(QLatin1Char('%')).toInt();
    return values;
}

void ldeditsForm::comboBoxIndexChanged(int index)
{
    const double scale = zoomPercentages().value(index, 100) / 100.0;
    for (LDEditbaseForm *n : m_networks)
        n->setZoom(scale);
}

void ldeditsForm::stepZoom(bool smaller)
{
    const int index = m_zoomBox->currentIndex() + (smaller ? 1 : -1);
    if (index >= 0 && index < m_zoomBox->count())
        m_zoomBox->setCurrentIndex(index);
}

void ldeditsForm::zoomIn() { stepZoom(true); }
void ldeditsForm::zoomOut() { stepZoom(false); }
void ldeditsForm::refreshZoom() { m_zoomBox->setCurrentIndex(m_zoomBox->findText(QStringLiteral("100%"))); }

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
    const QRect viewport = m_scrollArea ? QRect(QPoint(0, 0), m_scrollArea->viewport()->size()) : QRect();
    for (LDEditbaseForm *network : m_networks) {
        if (network->isExcluded() || network->isFolded())
            continue;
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
    if (m_panel && values)
        m_panel->setPanelMonitorValues(*values);
    if (!m_monitoring)
        return;
    for (LDEditbaseForm *network : m_networks) {
        if (!network->isExcluded() && !network->isFolded())
            network->ldScene()->update();
    }
}

// ---- Variable panel

void ldeditsForm::sizeSplitter()
{
    if (!m_varPanel)
        return;
    const int h = m_splitter->height();
    if (h <= 0) {
        QTimer::singleShot(0, this, [this] {
            if (!m_splitterSized)
                sizeSplitter();
        });
        return;
    }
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
    m_panelAdjusting = true;
    if (m_panelExpanded) {
        m_panelHeight = sizes.isEmpty() ? 200 : std::max(sizes.first(), 60);
        m_varPanel->setFixedHeight(0);
        m_splitter->refresh();
        m_splitter->setSizes({0, std::max(total, w + 1)});
        m_panelExpanded = false;
    } else {
        m_varPanel->setMinimumHeight(0);
        m_varPanel->setMaximumHeight(16777215);
        m_varPanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        // The panel's new limits apply before its size is set.
        m_splitter->refresh();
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
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (data && data->hasFormat(QStringLiteral("Ai-ldeditsFormEdit"))) {
        QDomDocument document;
        if (!document.setContent(data->data(QStringLiteral("Ai-ldeditsFormEdit"))))
            return;
        const int index = m_current ? m_networks.indexOf(m_current) : m_networks.size();
        const QList<LDEditbaseForm *> networks = networksFromProgramXml(document.documentElement());
        if (!networks.isEmpty())
            m_undoStack->push(new ImportNetworkByIndex(this, networks, index));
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
    m_editToolBar->setEnabled(!on);
    if (m_panel)
        m_panel->setPanelMonitor(on);
    for (LDEditbaseForm *n : m_networks)
        n->setMonitorMode(on);
}

// ---- Variable panel

void ldeditsForm::setVariables(const std::vector<PLC_VAR_PTR> &vars)
{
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
    m_returnType = kind;
    if (m_panel)
        m_panel->setPanelReturnType(kind);
}

// ---- Compile

QString ldeditsForm::compile(bool *failed, PLC_Project *plc, int mode)
{
    return compile(failed, static_cast<PLC *>(plc), mode);
}

QString ldeditsForm::compile(bool *failed, PLC *plc, int mode)
{
    bool anyFailed = false;
    QString result;
    // The cells resolve members of FB instances through these while they compile.
    m_compileBlockCalls = collectBlockCalls(m_projectMag, this);
    m_jumpTargets.clear();
    for (Element *cell : elementsOfKind(FB_TYPE)) {
        if (!cell->operands().isEmpty())
            m_jumpTargets.insert(cell->operands().first());
    }
    m_jumpTargetsValid = true;
    struct Release
    {
        ldeditsForm *editor;
        ~Release()
        {
            editor->m_compileBlockCalls.clear();
            editor->m_jumpTargets.clear();
            editor->m_jumpTargetsValid = false;
        }
    } release{this};
    for (LDEditbaseForm *n : m_networks) {
        if (n->isExcluded())
            continue;
        if (n->hasRungErrors()) {
            anyFailed = true;
            continue;
        }
        bool networkFailed = false;
        const QString il = n->compileNetwork(plc, mode, &networkFailed);
        if (networkFailed) {
            anyFailed = true;
            continue;
        }
        result += QStringLiteral("/*********%1**********/\r").arg(n->networkLabel()) + il;
    }
    if (failed)
        *failed = anyFailed;
    return anyFailed ? QString() : result;
}

ProgramEditorDiagnostics ldeditsForm::compileDiagnostics(PLC *plc)
{
    ProgramEditorDiagnostics result;
    if (!plc) {
        result.errors << tr("PLC is not ready for compile diagnostics");
        return result;
    }
    QStringList texts;
    std::vector<BuildMessage> messages;
    bool failed = false;
    {
        const BuildMessageCapture capture(&texts, &messages);
        compile(&failed, plc, 0);
    }
    if (failed && texts.isEmpty() && messages.empty())
        texts << tr("Ladder compile failed without detailed diagnostics. Open the LD editor and verify network links, "
                    "FOR/NEXT pairing, and output placement.");
    std::stable_sort(messages.begin(), messages.end(), [](const BuildMessage &a, const BuildMessage &b) {
        if (a.row != b.row)
            return a.row < b.row;
        return a.column < b.column;
    });
    if (!messages.empty()) {
        for (const BuildMessage &m : messages) {
            if (m.text.isEmpty())
                continue;
            if (m.severity == QLatin1String("warning"))
                result.warnings << m.text;
            else if (m.severity == QLatin1String("error"))
                result.errors << m.text;
        }
    } else {
        for (const QString &raw : texts) {
            const QString text = raw.trimmed();
            if (text.isEmpty())
                continue;
            if (isWarningText(text))
                result.warnings << text;
            else
                result.errors << text;
        }
    }
    result.messages = messages;
    return result;
}

bool isWarningText(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.toLower().startsWith(QLatin1String("warn")) || trimmed.startsWith(QStringLiteral("警告"));
}

bool ldeditsForm::declareVariable(const QString &name, const PLC_DataType &type, QString *error)
{
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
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
    if (m_programType == 3 || m_programType == 4) {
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
        if (const int known = existing(own))
            return known > 0;
        auto var = std::make_shared<PLC_Var>(targetPlc(), name, type);
        var->setKind(m_programType == 3 ? 3 : 4);
        own.push_back(var);
        setVariables(own);
        return true;
    }
    if (m_programType == 1 || m_programType == 2 || m_programType == 5 || m_programType == 6) {
        auto *plc = dynamic_cast<PLC_Project *>(targetPlc());
        if (!plc)
            return fail(QCoreApplication::translate("UserFunc_Element", "PLC project is not available"));
        auto *userVars = dynamic_cast<UserVarTabAccess *>(plc->findSimpleFrame(QStringLiteral("User variable")));
        if (!userVars)
            return fail(QCoreApplication::translate("UserFunc_Element", "User variable form is not available"));
        QString message;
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
        auto *frame = qobject_cast<ProgramEditorFrame *>(parent);
        if (!frame)
            return nullptr;
        if (PLC_Project *plc = frame->plcProject())
            return std::make_unique<ldeditsForm>(plc, frame->programType(), frame);
        return std::make_unique<ldeditsForm>(static_cast<userfunbase *>(frame)->projectMag(), frame->programType(), frame);
    }
    int languageType() const override { return 0; }
    QString name() const override { return ldeditsForm::tr("LD Editor"); }
    QString description() const override { return ldeditsForm::tr("Ladder diagram programming language editor"); }
};
} // namespace

namespace {
LadderVarPanelFactory &panelFactory()
{
    static LadderVarPanelFactory factory;
    return factory;
}
} // namespace

void setLadderVarPanelFactory(const LadderVarPanelFactory &factory)
{
    panelFactory() = factory;
}

const LadderVarPanelFactory &ladderVarPanelFactory()
{
    return panelFactory();
}

void registerLadderEditor()
{
    EditorCreatorRegistry::instance().registerCreator(0, std::make_unique<LDEditorCreator>());
}

QWidget *ldeditsForm::paletteWidget() const
{
    ProjectMag *project = m_projectMag ? m_projectMag : (m_plcProject ? m_plcProject->project : nullptr);
    return project ? FunTabForm::forProject(project) : nullptr;
}
