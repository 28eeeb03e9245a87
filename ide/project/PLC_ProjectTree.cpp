/*
 * Builds one PLC's branch of the project tree and the context menus of its nodes.
 * projectTreeAddPLC stores the tree and creates the nodes, whose treeItemData records tie them to
 * this PLC, to a frame where there is one, and to the action that opens a menu. Menus are built
 * anew when an action runs, so their entries follow the state of that moment: online or not, HMI
 * frame present, Modbus managers and plug-in frames already added. Function block monitors hang
 * below the "Var monitor" node and are found again by walking the tree from there, not through a
 * list of their own.
 */
#include "PLC_Project.h"

#include "AiChangeReviewEntry.h"
#include "FBVarMonitorForm.h"
#include "ModbusNodeManager.h"
#include "ModfiyPLCTypeDialog.h"
#include "PlcInfoDialog.h"
#include "PluginFramebase.h"
#include "ProjectMag.h"
#include "ProjectTree.h"
#include "TreeItemData.h"

#include <app/Global.h>
#include <app/WidgetHelpers.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <frames/FrameHost.h>
#include <frames/ILShowForm.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/commands/AiChatCommands.h>
#include <frames/commands/HardwareFrameCommands.h>
#include <frames/commands/HmiFrameCommands.h>
#include <hardware/pluginhost/FieldbusPluginManager.h>
#include <hardware/pluginapi/Fieldbusplugins.h>
#include <online/link/PLCConnect.h>

#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QTreeWidgetItem>

namespace {

// Turns a bare file name into a resource path: "ILEdit.png" becomes ":/ambrel/images/ILEdit.png".
QString treeIcon(const char *file)
{
    return QStringLiteral(":/ambrel/images/") + QLatin1String(file);
}


} // namespace

void PLC_Project::projectTreeAddPLC(ProjectTree *tree)
{
    // Stored before any node is made, because addFbMonitorNode, called further down, reads
    // m_projectTree and not the parameter.
    m_projectTree = tree;
    if (!tree || !tree->devicesItem())
        return;
    auto *plcNode = new QTreeWidgetItem(tree->devicesItem());
    ProjectTree::setTreeItem(plcNode, name, new treeItemData(1, [this] { showPlcNodeMenu(); }, nullptr, this),
                             treeIcon("PLCicon.png"));
    plcNode->setExpanded(true);

    // Makes one node for a frame. A null frame still gets its node, with whatever text is passed
    // in; titleOf supplies an empty text for that case. Without an action the record holds an
    // empty function.
    auto frameNode = [this](QTreeWidgetItem *parent, Framebase *frame, const QString &text, const char *icon,
                            std::function<void()> action = {}) {
        auto *item = new QTreeWidgetItem(parent);
        ProjectTree::setTreeItem(item, text, new treeItemData(5, std::move(action), frame, this), treeIcon(icon));
        return item;
    };
    auto titleOf = [](Framebase *frame) { return frame ? frame->title() : QString(); };

    Framebase *hardware = findSimpleFrame(QStringLiteral("Hardwareconfig"));
    // The hardware frame's class comes from a later library: its menu and node are reached by its commands.
    const bool hardwareFrame = hardware && IdeCommands::hardwareIsConfigFrame(hardware);
    // Both branches are spelled as std::function because the conditional operator needs one common
    // type. A frame that is not the config frame gets a node with an empty action.
    QTreeWidgetItem *hardwareNode = frameNode(plcNode, hardware, titleOf(hardware), "hardware.png",
                                              hardwareFrame ? std::function<void()>([hardware] {
                                                  IdeCommands::hardwareTreeMenu(hardware);
                                              })
                                                            : std::function<void()>());
    if (hardwareFrame)
        IdeCommands::hardwareAttachTreeItem(hardware, hardwareNode);
    if (m_hmiFrame) {
        // The local copy lets the lambda hold this frame's pointer itself. Using m_hmiFrame inside
        // would capture this and read the member when the action runs.
        Framebase *hmi = m_hmiFrame;
        QTreeWidgetItem *hmiNode = frameNode(plcNode, hmi, hmi->title(), "module.png",
                                             [hmi] { IdeCommands::hmiTreeMenu(hmi); });
        IdeCommands::hmiAttachTreeItem(hmi, hmiNode);
    }
    ensureShadowManager();
    QTreeWidgetItem *mainNode =
        frameNode(plcNode, m_mainFrame, QStringLiteral("Main"), "LDEdit.png", [this] { mainfromMenu(); });
    // m_subPrograms branches off the Main node; the other three managers become siblings of Main.
    tree->addManagerBranch(m_subPrograms, mainNode);
    for (SubsManager *manager : {m_fbs, m_fcs, m_interrupts})
        tree->addManagerBranch(manager, plcNode);
    // The node is made and hidden at once, so m_ilFrame has its place below Main without the user
    // seeing it.
    frameNode(mainNode, m_ilFrame, titleOf(m_ilFrame), "ILEdit.png")->setHidden(true);

    auto *variables = new QTreeWidgetItem(plcNode);
    ProjectTree::setTreeItem(variables, tr("Var form"), new treeItemData(6, {}, nullptr, this),
                             treeIcon("SET_VAR.png"));
    frameNode(variables, findSimpleFrame(QStringLiteral("Program variable")), tr("System variable"), "SYS_VAR.png");
    for (const char *frameName : {"User variable", "Remote Variables"}) {
        Framebase *frame = findSimpleFrame(QLatin1String(frameName));
        frameNode(variables, frame, titleOf(frame), "USER_VAR.png");
    }
    // Has to exist before the loop over the frames: addFbMonitorNode looks this node up by its
    // frame and adds nothing if it is not found.
    Framebase *monitor = findSimpleFrame(QStringLiteral("Var monitor"));
    frameNode(plcNode, monitor, titleOf(monitor), "module.png");
    for (Framebase *frame : frames()) {
        if (auto *fbMonitor = qobject_cast<FBVarMonitorForm *>(frame))
            addFbMonitorNode(fbMonitor);
    }
    for (ModbusNodeManager *manager : {m_modbusMaster, m_modbusSlave})
        if (manager)
            manager->attachToTree(plcNode);
    // Plug-in frames are picked out by class: the cast gives null for other frames, which are
    // skipped here.
    for (const auto &entry : framesByPath()) {
        auto *pluginFrame = qobject_cast<PluginFramebase *>(entry.second);
        if (!pluginFrame)
            continue;
        frameNode(plcNode, pluginFrame, pluginFrame->title(), "module.png",
                  [this, pluginFrame] { ProjectTree::runTreeMenu(createPluginNodeMenu(pluginFrame)); });
    }
}

// Adds an entry and connects it with the PLC as context object, so the connection ends when the
// PLC is destroyed and a late trigger cannot reach it.
template <typename Command>
static QAction *addSlotEntry(QMenu *menu, PLC_Project *plc, const QString &text, Command slot)
{
    QAction *action = menu->addAction(text);
    QObject::connect(action, &QAction::triggered, plc, slot);
    return action;
}

// Builds the PLC node's menu for the state at the time of the call. Online, the function returns
// early with a short list: disconnect, the resets and perhaps the HMI screen entries. Offline it
// offers the full list, ending with what can still be added to the PLC.
QMenu *PLC_Project::createPlcNodeMenu()
{
    QMenu *menu = ProjectTree::newTreeMenu();
    auto add = [&](const QString &text, auto slot) {
        QAction *action = addSlotEntry(menu, this, text, slot);
        setActionCheckIcon(action, false);
        return action;
    };
    if (online) {
        add(tr("DisConnect"), &PLC_Project::onPLCCloseConnest);
        // The HMI screen entries need HMI support, an HMI frame and an active link of kind 3. The
        // null test on activeLink has to stand before the call on it.
        if (supportsHmi && m_hmiFrame && activeLink && activeLink->connectionKind() == 3) {
            add(tr("Open HMI screen"), &PLC_Project::onOpenHmiScreen);
            add(tr("Close HMI screen"), &PLC_Project::onCloseHmiScreen);
        }
        add(tr("Reset Warm"), &PLC_Project::onPLCResetWarm);
        add(tr("Reset Cold"), &PLC_Project::onPLCResetCold);
        return menu;
    }
    add(tr("Build"), &PLC_Project::onPLCBulid);
    add(tr("Download To Device"), &PLC_Project::onPLCDown);
    add(tr("Upload From Device"), &PLC_Project::onPLCUpload);
    add(tr("Connect"), &PLC_Project::onPLCDebug);
    add(tr("Clear Device"), &PLC_Project::onPLCClean);
    add(tr("Start simulation"), &PLC_Project::onVIRUvuulation);
    // Offline there is no link to look at, so HMI support and the frame decide alone.
    if (supportsHmi && m_hmiFrame)
        add(tr("Start PLC and HMI simulation"), &PLC_Project::onStartPlcAndHmiSimulation);
    add(tr("Communication settings"), &PLC_Project::onPLCSetting);
    add(tr("Device info"), &PLC_Project::onPLCShowInfo);
    add(tr("Access protection"), &PLC_Project::onPLCAccessProtection);
    add(tr("Change Device type"), &PLC_Project::onPLCModfiyType);
    add(tr("Delete"), &PLC_Project::onPLCDelete);
    menu->addSeparator();

    // The setting decides the mark on "Show Label" and whether "Modify Label" is offered at all. A
    // value that was never stored reads as false.
    const bool remark = Global::instance()->params.value(QStringLiteral("NAME_REMARK")).toBool();
    QAction *showLabel = menu->addAction(tr("Show Label"));
    setActionCheckIcon(showLabel, remark);
    ProjectTree *tree = m_projectTree;
    connect(showLabel, &QAction::triggered, this, [tree] {
        if (tree)
            tree->toggleNameRemark();
    });
    if (remark) {
        QAction *modify = menu->addAction(tr("Modify Label"));
        setActionCheckIcon(modify, false);
        connect(modify, &QAction::triggered, this, [tree] {
            if (tree)
                tree->startRename();
        });
    }
    menu->addSeparator();
    // A PLC holds at most one master and one slave from this menu: each entry is offered while its
    // pointer is null.
    if (!m_modbusMaster)
        add(tr("Add modbus master"), &PLC_Project::Addmodbusmaster_triggered);
    if (!m_modbusSlave)
        add(tr("Add modbus slave"), &PLC_Project::Addmodbusslave_triggered);

    const QStringList keys = FieldbusPluginManager::instance().pluginKeys();
    if (!keys.isEmpty())
        menu->addSeparator();
    for (const QString &key : keys) {
        Fieldbusplugins *plugin = FieldbusPluginManager::instance().plugin(key);
        // A PLC holds one frame of each plug-in: once it is there, its entry would do nothing.
        if (plugin && qobject_cast<PluginFramebase *>(findFrameByFullPath(pluginFramePath(name, plugin->pluginKey()))))
            continue;
        // A key without a plug-in object skips the test above and is listed under the key itself.
        // So is a plug-in whose text is blank: "  " trims to an empty string and the key takes its
        // place.
        QString text = plugin ? plugin->addActionText().trimmed() : QString();
        if (text.isEmpty())
            text = key;
        QAction *action = menu->addAction(text);
        setActionCheckIcon(action, false);
        // The key is captured by value, since the loop's reference is gone by the time the entry
        // is triggered.
        connect(action, &QAction::triggered, this, [this, key] { addPluginFrameByKey(key); });
    }
    return menu;
}

// Builds the menu of the Main node. Path and window are read once here and copied into the AI
// handler, which therefore does not touch m_mainFrame when it runs.
QMenu *PLC_Project::createMainNodeMenu()
{
    QMenu *menu = ProjectTree::newTreeMenu();
    const QString path = m_mainFrame ? m_mainFrame->fullPath(true).trimmed() : QString();
    QWidget *window = project ? project->mainWindow : nullptr;
    addShowAiChangesEntry(menu, tr("Show AI Changes"), project, path);
    menu->addSeparator();
    QAction *ai = menu->addAction(tr("Add to Current AI"));
    // The path is empty when there is no main frame. Disabling the entry then, or when there is no
    // window, means the handler runs with both at hand.
    ai->setEnabled(!path.isEmpty() && window);
    connect(ai, &QAction::triggered, this, [window, path] {
        IdeCommands::insertAiPaths(window, QStringList{path});
    });
    // Importing, deleting and downloading are left out while online.
    if (!online) {
        menu->addSeparator();
        QAction *import = menu->addAction(tr("Import CSV File"));
        connect(import, &QAction::triggered, this, &PLC_Project::importTriggered);
        addSlotEntry(menu, this, tr("Delele"), &PLC_Project::onDeleteMain);
        addSlotEntry(menu, this, tr("Download application code"), &PLC_Project::onDownOnlyApp);
    }
    return menu;
}

// The dialog lives on the stack and exec() blocks until it is closed, so nothing has to be freed.
// Without a project it opens with no parent window.
void PLC_Project::onPLCShowInfo(bool)
{
    plcinfo_Dialog dialog(this, project ? project->mainWindow : nullptr);
    dialog.exec();
}

void PLC_Project::onPLCModfiyType(bool)
{
    ModfiyPLCTypeDialog dialog(this, project ? project->mainWindow : nullptr);
    dialog.exec();
}

// No is the default button, so pressing Enter alone keeps the device. Without a project the
// condition is already true and the question is not shown.
void PLC_Project::onPLCDelete(bool)
{
    if (!project
        || ModernMessageBox::question(project->mainWindow, tr("Confirm deletion"),
                                      tr("Are you sure you want to delete the Device?"),
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return;
    // The PLC's node record runs the menu this came from: the PLC and its
    // node go once the menu has returned.
    ProjectMag *owner = project;
    // Two guards cover the time until the queued call runs: the QPointer turns null if the PLC is
    // destroyed first, and owner, as context object, takes the call with it if it goes first.
    QPointer<PLC_Project> self(this);
    QMetaObject::invokeMethod(owner, [owner, self] {
        if (self)
            owner->removePlc(self);
    }, Qt::QueuedConnection);
}

// The main frame object is kept: a confirmed deletion calls resetContent() on it, and m_mainFrame
// stays valid. The frame is then activated if there is a frame host. A null main frame ends the
// function before the question.
void PLC_Project::onDeleteMain(bool)
{
    QWidget *window = project ? project->mainWindow : nullptr;
    if (!m_mainFrame
        || ModernMessageBox::question(window, tr("Confirm deletion"),
                                      tr("Are you sure you want to delete the main program ?"),
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return;
    m_mainFrame->resetContent();
    if (FrameHost *host = frameHost())
        host->activateFrame(m_mainFrame);
}

void PLC_Project::showPlcNodeMenu()
{
    ProjectTree::runTreeMenu(createPlcNodeMenu());
}

void PLC_Project::mainfromMenu()
{
    ProjectTree::runTreeMenu(createMainNodeMenu());
}

ProjectTree *PLC_Project::projectTree() const
{
    return m_projectTree;
}

// Adds the node of one function block monitor below "Var monitor". It does nothing for a null
// frame, without a tree or that parent node, or if the frame already has a node, so repeated calls
// make no duplicates.
void PLC_Project::addFbMonitorNode(FBVarMonitorForm *frame)
{
    ProjectTree *tree = m_projectTree;
    QTreeWidgetItem *monitorNode =
        tree ? ProjectTree::findItemOfFrame(tree, findSimpleFrame(QStringLiteral("Var monitor"))) : nullptr;
    // A non-null monitorNode implies a non-null tree, so the last lookup is reached with a valid
    // tree.
    if (!frame || !monitorNode || ProjectTree::findItemOfFrame(tree, frame))
        return;
    auto *item = new QTreeWidgetItem(monitorNode);
    ProjectTree::setTreeItem(item, frame->name(), new treeItemData(5, [this] { showFbMonitorMenu(); }, frame, this),
                             treeIcon("LDMon.png"));
}

// A frame whose instance is gone stays in place, marked.
void PLC_Project::markFbMonitorItem(QTreeWidgetItem *item, bool resolved)
{
    // Colour and icon are set in both states, so a monitor whose instance is found again loses its
    // mark.
    item->setForeground(0, resolved ? QColor(Qt::black) : QColor(184, 134, 11));
    item->setIcon(0, QIcon(treeIcon(resolved ? "LDMon.png" : "LDMonLost.png")));
}

// Collects, depth first, the nodes from "Var monitor" downwards whose frame is an
// FBVarMonitorForm. The list is separate from the tree, so a caller may take nodes out of the tree
// while going through it. It is empty when there is no tree or no such node.
QList<QTreeWidgetItem *> PLC_Project::fbMonitorItems() const
{
    QTreeWidgetItem *monitorNode = m_projectTree ? ProjectTree::findItemOfFrame(
                                                       m_projectTree, findSimpleFrame(QStringLiteral("Var monitor")))
                                                 : nullptr;
    QList<QTreeWidgetItem *> items;
    // The lambda needs a named std::function to call itself. It captures that variable by
    // reference and so must not be used after this function returns.
    std::function<void(QTreeWidgetItem *)> visit = [&visit, &items](QTreeWidgetItem *item) {
        treeItemData *data = ProjectTree::itemData(item);
        if (data && qobject_cast<FBVarMonitorForm *>(data->frame))
            items.append(item);
        for (int i = 0; i < item->childCount(); ++i)
            visit(item->child(i));
    };
    if (monitorNode)
        visit(monitorNode);
    return items;
}

namespace {

// For items from fbMonitorItems() only: that function has already checked the record and the
// frame's class, and nothing is tested again here.
FBVarMonitorForm *fbMonitorOf(QTreeWidgetItem *item)
{
    return qobject_cast<FBVarMonitorForm *>(ProjectTree::itemData(item)->frame);
}

} // namespace

// Reloads the call paths of the monitors in the tree and marks each node by the result. No monitor
// is closed, however the reload turns out.
void PLC_Project::refreshFbMonitorFrames()
{
    for (QTreeWidgetItem *item : fbMonitorItems())
        markFbMonitorItem(item, fbMonitorOf(item)->reloadCallPaths());
}

// Like refreshFbMonitorFrames, but closes monitors whose block is gone. A monitor counts as such
// when it has a pouPath() but no sourceFrame(). If the path is empty, or the source frame exists
// while the reload fails, the node stays and is marked.
void PLC_Project::refreshFbMonitorFramesClosingOrphans()
{
    QList<QTreeWidgetItem *> orphans;
    for (QTreeWidgetItem *item : fbMonitorItems()) {
        FBVarMonitorForm *monitor = fbMonitorOf(item);
        const bool resolved = monitor->reloadCallPaths();
        // A block that is there but not called (yet) keeps its monitor, as "Refresh all" does.
        if (!monitor->sourceFrame() && !monitor->pouPath().isEmpty())
            orphans.append(item);
        else
            markFbMonitorItem(item, resolved);
    }
    // Removal starts after the last reload. removeFbMonitorFrame queues the deletion of the node,
    // so the remaining pointers in the list stay valid through this loop, even if one orphan sits
    // below another.
    for (QTreeWidgetItem *item : orphans)
        removeFbMonitorFrame(item);
}

// The handlers look up the tree's current item when they are triggered, not when the menu is
// built. The menu therefore works on the right monitor as long as the node it was opened for is
// the current one.
QMenu *PLC_Project::createFbMonitorMenu()
{
    QMenu *menu = ProjectTree::newTreeMenu();
    auto currentMonitor = [this]() -> FBVarMonitorForm * {
        QTreeWidgetItem *item = m_projectTree ? m_projectTree->currentItem() : nullptr;
        treeItemData *data = item ? ProjectTree::itemData(item) : nullptr;
        return data ? qobject_cast<FBVarMonitorForm *>(data->frame) : nullptr;
    };
    connect(menu->addAction(tr("Refresh")), &QAction::triggered, this, [this, currentMonitor] {
        FBVarMonitorForm *monitor = currentMonitor();
        QTreeWidgetItem *item = m_projectTree ? m_projectTree->currentItem() : nullptr;
        if (!monitor || !item)
            return;
        // A successful reload clears the mark and ends here without a question. On failure the
        // user decides, with Yes as the default; answering No leaves the node's look unchanged.
        if (monitor->reloadCallPaths()) {
            markFbMonitorItem(item, true);
            return;
        }
        const QString text = QStringLiteral("%1 %2").arg(
            monitor->name(),
            tr("has not been called or the instance name has been modified, Is it necessary to delete monitoring?"));
        if (ModernMessageBox::question(nullptr, tr("Request"), text, QMessageBox::Yes | QMessageBox::No,
                                       QMessageBox::Yes) == QMessageBox::Yes)
            removeFbMonitorFrame(item);
    });
    connect(menu->addAction(tr("Refresh all")), &QAction::triggered, this, [this] { refreshFbMonitorFrames(); });
    connect(menu->addAction(tr("Delete")), &QAction::triggered, this, [this] {
        removeFbMonitorFrame(m_projectTree ? m_projectTree->currentItem() : nullptr);
    });
    menu->addSeparator();
    connect(menu->addAction(tr("Go to code")), &QAction::triggered, this, [this, currentMonitor] {
        FBVarMonitorForm *monitor = currentMonitor();
        const QString path = monitor ? monitor->pouPath() : QString();
        FrameHost *host = frameHost();
        // The condition groups as (path.isEmpty() || !host), since ?: binds more weakly than ||.
        // No monitor, an empty path or no host gives a null frame, and the entry does nothing.
        if (Framebase *code = path.isEmpty() || !host ? nullptr : project->findFrameByFullPath(path))
            host->activateFrame(code);
    });
    return menu;
}

void PLC_Project::showFbMonitorMenu()
{
    ProjectTree::runTreeMenu(createFbMonitorMenu());
}

// Takes one monitor down in a fixed order: registration, resources, host frame, tree node, and the
// object last. A null item or a node with another kind of frame is ignored, so the menu can pass
// the current item unchecked.
void PLC_Project::removeFbMonitorFrame(QTreeWidgetItem *item)
{
    treeItemData *data = item ? ProjectTree::itemData(item) : nullptr;
    auto *monitor = data ? qobject_cast<FBVarMonitorForm *>(data->frame) : nullptr;
    if (!monitor)
        return;
    unregisterFrame(monitor);
    monitor->releaseResources();
    if (FrameHost *host = frameHost())
        host->closeFrame(monitor);
    // A node without a parent stays where it is. The node's record runs the
    // menu that may have called this, so it is deleted after the menu is done.
    if (QTreeWidgetItem *parent = item->parent()) {
        // The node leaves the tree at once, so walks such as fbMonitorItems() no longer meet it;
        // the item itself lives on until the queued call.
        parent->removeChild(item);
        QMetaObject::invokeMethod(this, [item] {
            ProjectTree::removeItem(nullptr, item);
            delete item;
        }, Qt::QueuedConnection);
    }
    // Deferred as well, so a function of the frame that is still on the call stack can return
    // before the object goes.
    monitor->deleteLater();
}
