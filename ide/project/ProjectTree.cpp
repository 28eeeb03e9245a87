/*
 * Builds the project tree and turns its menus, renames and drags into calls on the project's
 * managers and frames. Each node carries a heap-allocated treeItemData record that says what it
 * stands for and which menu it opens; the record belongs to the node and must be deleted along
 * with it. When a manager reports changed blocks, a rebuild is queued that throws the nodes away
 * and creates them anew, so a node pointer must not be kept across a rebuild. Before nodes go,
 * forgetItems makes the managers drop their pointers to them. Columns 1 and 2 hold the run button
 * or status animation and the scan text, and stay hidden until a run button is shown.
 */
#include "ProjectTree.h"

#include <frames/commands/AiChatCommands.h>
#include <frames/commands/HmiFrameCommands.h>
#include <hardware/peerexchange/PeerExchangeSettingsDialog.h>

#include <agent/base/AiChangeSet.h>

#include "AddPlcDialog.h"
#include "HmiDevice.h"
#include "ModbusNodeManager.h"
#include "PLC_Project.h"
#include "PasswordDialogs.h"
#include "ProjectMag.h"
#include "ShadowManager.h"
#include "SubsManager.h"
#include "TreeItemData.h"

#include <agent/base/AiChangeSet.h>
#include <app/Global.h>
#include <app/WidgetHelpers.h>
#include <app/StatusBarManager.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <frames/FrameHost.h>
#include <frames/ProgramEditorFrame.h>
#include <online/link/PLCEthConnect.h>

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QFontMetrics>
#include <QDesktopServices>
#include <QDockWidget>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QMovie>
#include <QMouseEvent>
#include <QScrollBar>
#include <QUrl>

#include <utility>

namespace {

// The data under this format is the UTF-8 text of a frame's full path. dragData writes it and
// dropEvent reads it back, so both have to change together.
const char kDragFormat[] = "darg_project_tree";

// One branch of a block manager; addManagerBranch picks the entry whose type equals the manager's
// type().
struct BranchCaption
{
    int type;
    // Only marked for translation here. It is translated when the branch is built, under the
    // context "SubsManager", which must match the one in the QT_TRANSLATE_NOOP marks.
    const char *text;
    const char *icon;
};

// The global library's branch captions, in the order the branches stand.
const BranchCaption kGlobalBranches[] = {
    {2, QT_TRANSLATE_NOOP("SubsManager", "Global SubFun"), ":/ambrel/images/sublds.png"},
    {3, QT_TRANSLATE_NOOP("SubsManager", "Global Function Block(FB)"), ":/ambrel/images/sublds.png"},
    {4, QT_TRANSLATE_NOOP("SubsManager", "Global Function(FC)"), ":/ambrel/images/sublds.png"},
    {5, QT_TRANSLATE_NOOP("SubsManager", "Global Interrupt"), ":/ambrel/images/interrupt.png"},
};
// The captions for a manager that belongs to a PLC. The type numbers are those of the global
// table, so either table can be searched in the same way.
const BranchCaption kPlcBranches[] = {
    {2, QT_TRANSLATE_NOOP("SubsManager", "SubFun"), ":/ambrel/images/sublds.png"},
    {3, QT_TRANSLATE_NOOP("SubsManager", "Function Block(FB)"), ":/ambrel/images/sublds.png"},
    {4, QT_TRANSLATE_NOOP("SubsManager", "Function(FC)"), ":/ambrel/images/sublds.png"},
    {5, QT_TRANSLATE_NOOP("SubsManager", "Interrupt"), ":/ambrel/images/interrupt.png"},
};

// Appends a node before its children, so a list made this way names every parent ahead of what
// lies below it.
void appendPreOrder(QTreeWidgetItem *item, QList<QTreeWidgetItem *> &out)
{
    out.append(item);
    for (int i = 0; i < item->childCount(); ++i)
        appendPreOrder(item->child(i), out);
}

// The node stores its record as a bare pointer inside a QVariant, which Qt does not free. This
// must therefore run over a subtree before its nodes are deleted.
void deleteRecords(QTreeWidgetItem *item)
{
    for (int i = 0; i < item->childCount(); ++i)
        deleteRecords(item->child(i));
    delete ProjectTree::itemData(item);
    // Emptying the role leaves no dangling pointer behind: itemData then gives null, and a second
    // pass over the node deletes nothing.
    item->setData(0, Qt::UserRole, QVariant());
}

// The child folder of that name, created when missing.
QTreeWidgetItem *folderChild(QTreeWidgetItem *parent, const QString &name, const treeItemData &like)
{
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem *child = parent->child(i);
        const treeItemData *data = ProjectTree::itemData(child);
        // The comparison ignores case, so "Pumps" and "pumps" become one folder, spelled as it was
        // first met. A block that has the same caption is passed over because its kind is not 4.
        if (data && data->kind == 4 && child->text(0).compare(name, Qt::CaseInsensitive) == 0)
            return child;
    }
    auto *folder = new QTreeWidgetItem(parent);
    // Each folder gets its own copy of the record, since deleteRecords frees one per node; a
    // shared record would be freed twice.
    ProjectTree::setTreeItem(folder, name, new treeItemData(like),
                             QStringLiteral(":/ambrel/images/folder.png"));
    return folder;
}

} // namespace

// This overload takes the project from the PLC; a null PLC leaves the project null too.
treeItemData::treeItemData(int kind, std::function<void()> action, Framebase *frame, PLC_Project *plc)
    : kind(kind), action(std::move(action)), frame(frame), plc(plc), project(plc ? plc->project : nullptr)
{
}

// Drops presses that follow an accepted one too quickly. Only accepted presses set lastPressMs, so
// dropped ones don't prolong the wait: with an interval of 500, presses at 0, 300 and 600 ms pass,
// fail and pass.
void StopRunButton::mousePressEvent(QMouseEvent *event)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - lastPressMs < minPressIntervalMs) {
        // The base class never sees the press, so the button does not go down, and the release
        // that follows neither toggles it nor emits clicked.
        event->ignore();
        return;
    }
    lastPressMs = now;
    QPushButton::mousePressEvent(event);
}

ProjectTree::ProjectTree(ProjectMag *project, QWidget *parent) : QTreeWidget(parent), m_project(project)
{
    // The static runs the registration once per process, when the first tree is made; the cast to
    // void only keeps the variable from counting as unused.
    static const int registered = qRegisterMetaType<treeItemData *>("treeItemData*");
    (void)registered;
    ensureAppResources();
    setObjectName(QStringLiteral("ProjectTree"));
    setSortingEnabled(false);
    setColumnCount(3);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header()->setSectionResizeMode(1, QHeaderView::Fixed);
    header()->setSectionResizeMode(2, QHeaderView::Fixed);
    setColumnWidth(1, 30);
    setColumnWidth(2, 60);
    // The widths are set while the columns are about to be hidden; setRunStopButton sets them
    // again when it shows the columns.
    hideColumn(1);
    hideColumn(2);
    setHeaderHidden(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    connect(AiChangeSet::instance(), &AiChangeSet::changed, this, &ProjectTree::refreshAiChangeMarkers);
    rebuild();
}

// QTreeWidget would delete the nodes by itself but not their records, so the top-level nodes are
// taken out one by one through removeItem.
ProjectTree::~ProjectTree()
{
    // Must come before the loop: it compares the managers' pointers with the nodes that are still
    // in the tree.
    forgetItems();
    while (topLevelItemCount() > 0) {
        QTreeWidgetItem *item = topLevelItem(0);
        removeItem(this, item);
        delete item;
    }
}

// The last non-empty segment: "D:/work/line1/" gives "line1", and an empty folder gives an empty
// name. Only "/" separates.
QString ProjectTree::projectFolderName(const QString &folder)
{
    const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.last();
}

void ProjectTree::scheduleRebuild()
{
    // Later, so a menu action that changed a manager never loses its own node while it runs.
    if (m_rebuildPending)
        return;
    // Further calls before the queued one runs are absorbed into it. rebuild clears the flag at
    // its start, so a change reported while it is building queues another pass.
    m_rebuildPending = true;
    QMetaObject::invokeMethod(this, &ProjectTree::rebuild, Qt::QueuedConnection);
}

// Replaces all nodes: it notes which were expanded and which was current, deletes them, builds the
// new ones from the project and then restores that state. A direct call takes effect at once, so
// it suits callers that need no old node afterwards.
void ProjectTree::rebuild()
{
    m_rebuildPending = false;
    forgetItems();
    QStringList expanded;
    // Old and new nodes can only be matched by their caption path. A node whose caption changed,
    // and everything below it, therefore does not get its expansion or selection back.
    const QString current = itemPath(currentItem());
    for (QTreeWidgetItem *item : allItems(this)) {
        if (item->isExpanded())
            expanded.append(itemPath(item));
    }
    // removeItem frees the records and detaches the node but leaves the node itself to the caller,
    // hence the delete.
    while (topLevelItemCount() > 0) {
        QTreeWidgetItem *item = topLevelItem(0);
        removeItem(this, item);
        delete item;
    }
    m_branches.clear();
    m_root = nullptr;
    m_devices = nullptr;
    // Without a project the tree stays empty and rebuilt is not emitted.
    if (!m_project)
        return;

    m_root = new QTreeWidgetItem(this);
    setTreeItem(m_root, projectFolderName(m_project->folder),
                new treeItemData(0, [this] { popup(createProjectMenu()); }, nullptr, m_project),
                QStringLiteral(":/ambrel/images/project.png"));
    m_root->setToolTip(0, m_project->folder);
    m_devices = new QTreeWidgetItem(m_root);
    setTreeItem(m_devices, tr("Devices"),
                new treeItemData(6, [this] { popup(createDevicesMenu()); }, nullptr, m_project),
                QStringLiteral(":/ambrel/images/device.png"));
    // Every rebuild wires the managers, so a PLC the project gained since the last one is followed too.
    for (SubsManager *manager : allBlockManagers(m_project))
        connect(manager, &SubsManager::blocksChanged, this, &ProjectTree::scheduleRebuild, Qt::UniqueConnection);
    for (PLC_Project *plc : m_project->plcs)
        plc->projectTreeAddPLC(this);
    for (HmiDevice *device : m_project->hmiDevices) {
        if (device->frame) {
            device->attachToTree(this, m_devices);
            continue;
        }
        // A device without a frame gets a plain node with no frame and an empty action. An empty
        // std::function throws when called, so whoever runs a node's action has to test it first.
        device->treeItem = new QTreeWidgetItem(m_devices);
        setTreeItem(device->treeItem, device->treeCaption(), new treeItemData(2, {}, nullptr, m_project),
                    QStringLiteral(":/ambrel/images/module.png"));
    }
    auto *types = new QTreeWidgetItem(m_root);
    setTreeItem(types, tr("DTU"), new treeItemData(6, {}, nullptr, m_project), QStringLiteral(":/ambrel/images/DTU.png"));
    const std::pair<Framebase *, const char *> typeNodes[] = {{m_project->structForm, "STRUCT.png"},
                                                              {m_project->enumForm, "ENUM.png"}};
    // Either type frame may be null; its node is then left out while "DTU" still stands.
    for (const auto &[frame, icon] : typeNodes) {
        if (frame)
            setTreeItem(new QTreeWidgetItem(types), frame->title(),
                        new treeItemData(5, [this] { popup(createTypeMenu()); }, frame, m_project),
                        QStringLiteral(":/ambrel/images/") + QLatin1String(icon));
    }
    // The order of this list is the order of the branches under the root. A null manager is
    // skipped by addManagerBranch.
    for (SubsManager *manager : {m_project->globalSubs, m_project->globalFBs, m_project->globalFCs,
                                 m_project->globalInterrupts})
        addBranch(manager);

    // The root and "Devices" are opened at every rebuild, even if they had been collapsed; the
    // loop after this opens the nodes noted before.
    m_root->setExpanded(true);
    m_devices->setExpanded(true);
    for (QTreeWidgetItem *item : allItems(this)) {
        const QString path = itemPath(item);
        if (expanded.contains(path))
            item->setExpanded(true);
        if (!current.isEmpty() && path == current)
            setCurrentItem(item);
    }
    // The markers sit on the nodes themselves, so new nodes have to be marked afresh.
    refreshAiChangeMarkers();
    emit rebuilt();
}

// Runs after a rebuild and whenever the change set reports a change. Since nodes live on between
// rebuilds, it has to clear old marks as well as set new ones.
void ProjectTree::refreshAiChangeMarkers()
{
    const QString marker = tr("Changed by AI in the latest turn");
    const AiChangeSet *changes = AiChangeSet::instance();
    for (QTreeWidgetItem *item : allItems(this)) {
        const treeItemData *data = itemData(item);
        // Only nodes of kind 5 that have a frame can be marked; folders and branches above a
        // changed block keep their look.
        if (!data || data->kind != 5 || !data->frame)
            continue;
        if (changes->hasChangeAt(data->frame->fullPath(true))) {
            item->setBackground(0, QBrush(QColor(204, 222, 208)));
            item->setToolTip(0, marker);
        } else {
            item->setBackground(0, QBrush());
            // Only the marker's own tooltip goes with it.
            if (item->toolTip(0) == marker)
                item->setToolTip(0, QString());
        }
    }
}

// Call this while the nodes still exist. It does not empty m_branches, which rebuild does once the
// nodes are gone.
void ProjectTree::forgetItems()
{
    // The managers keep pointers to their nodes; none may outlive the node.
    // Another tree may have taken them over meanwhile: only this tree's own are let go.
    const QList<QTreeWidgetItem *> own = allItems(this);
    for (const auto &entry : m_branches) {
        // If another tree has called setBranchItem since, the manager's pointer differs from the
        // one noted here and is left alone.
        if (entry.first && entry.first->branchItem() == entry.second)
            entry.first->setBranchItem(nullptr);
    }
    if (m_project) {
        for (PLC_Project *plc : m_project->plcs) {
            if (plc->shadowManager() && own.contains(plc->shadowManager()->folderItem()))
                plc->shadowManager()->forgetTreeItems();
            // Asks for both kinds of Modbus manager; either may be null.
            for (bool master : {true, false}) {
                if (ModbusNodeManager *modbus = plc->modbusManager(master))
                    modbus->detachFromTree(this);
            }
        }
    }
}

void ProjectTree::addBranch(SubsManager *manager)
{
    addManagerBranch(manager, m_root);
}

// Creates the branch of one manager with its folders and blocks, and notes the pair for branchOf
// and managerOfBranch. Returns null and adds nothing if the manager or parent is null, or if the
// type is not one of 2 to 5.
QTreeWidgetItem *ProjectTree::addManagerBranch(SubsManager *manager, QTreeWidgetItem *parentItem)
{
    if (!manager || !parentItem)
        return nullptr;
    const BranchCaption *caption = nullptr;
    // A manager without a PLC is one of the global library, so plc() decides between the two
    // tables.
    for (const BranchCaption &entry : manager->plc() ? kPlcBranches : kGlobalBranches) {
        if (entry.type == manager->type())
            caption = &entry;
    }
    if (!caption)
        return nullptr;
    auto *branch = new QTreeWidgetItem(parentItem);
    // These menu actions hold the manager as a bare pointer inside the records, so a manager may
    // only be deleted after its nodes are gone.
    auto branchMenu = [manager] { manager->showBranchMenu(); };
    auto folderMenu = [manager] { manager->showFolderMenu(); };
    // Two lambdas have different types, which the conditional operator cannot join; wrapping both
    // in std::function gives them one.
    auto blockMenu = manager->type() == 5 ? std::function<void()>([manager] { manager->subInqrFunfromMenu(); })
                                          : std::function<void()>([manager] { manager->subFunfromMenu(); });
    // The pattern for every folder below the branch: kind 4 and the folder menu. The branch takes
    // a copy and changes only the kind and the action.
    const treeItemData like = manager->plc() ? treeItemData(4, folderMenu, nullptr, manager->plc())
                                             : treeItemData(4, folderMenu, nullptr, m_project);
    treeItemData *branchData = new treeItemData(like);
    branchData->kind = 3;
    branchData->action = branchMenu;
    setTreeItem(branch, QCoreApplication::translate("SubsManager", caption->text), branchData,
                QString::fromLatin1(caption->icon));
    // From here on the manager points at this tree and this node, replacing any tree it was shown
    // in before.
    manager->setTree(this);
    manager->setBranchItem(branch);
    // Finds or creates the node of a folder path, level by level: "Pumps/Valves" gives "Pumps"
    // under the branch and "Valves" under that, and a later "Pumps/Motors" reuses "Pumps". An
    // empty path gives the branch itself.
    auto folderItem = [&](const QString &folder) {
        QTreeWidgetItem *parent = branch;
        for (const QString &part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts))
            parent = folderChild(parent, part, like);
        return parent;
    };
    for (const auto &entry : manager->blocksByFolder()) {
        QTreeWidgetItem *parent = folderItem(entry.first);
        for (ProgramEditorFrame *block : entry.second) {
            auto *data = manager->plc() ? new treeItemData(5, blockMenu, block, manager->plc())
                                        : new treeItemData(5, blockMenu, block, m_project);
            setTreeItem(new QTreeWidgetItem(parent), block->displayName(), data, blockIconPath(block));
        }
    }
    // Folders are otherwise created only on the way to a block, so those without one have to be
    // added on their own.
    for (const QString &folder : manager->emptyFolders())
        folderItem(folder);
    // Only the interrupt branch of a PLC takes the shadow manager's nodes; the global interrupt
    // branch has no PLC.
    if (manager->type() == 5 && manager->plc() && manager->plc()->shadowManager())
        manager->plc()->shadowManager()->addTreeItems(branch);
    m_branches.append({manager, branch});
    return branch;
}

QTreeWidgetItem *ProjectTree::branchOf(const SubsManager *manager) const
{
    for (const auto &entry : m_branches) {
        if (entry.first == manager)
            return entry.second;
    }
    return nullptr;
}

// Gives null for anything but a branch node, which dropBlock relies on while it climbs from the
// drop target.
SubsManager *ProjectTree::managerOfBranch(const QTreeWidgetItem *item) const
{
    for (const auto &entry : m_branches) {
        if (entry.second == item)
            return entry.first;
    }
    return nullptr;
}

// The node takes over the record, and deleteRecords frees it later. A null record or an empty icon
// path leaves what the node has; a record already there is not freed when a new one is set, so it
// must be deleted first.
void ProjectTree::setTreeItem(QTreeWidgetItem *item, const QString &text, treeItemData *data,
                              const QString &iconPath)
{
    if (!item)
        return;
    item->setText(0, text);
    if (data)
        item->setData(0, Qt::UserRole, QVariant::fromValue(data));
    if (!iconPath.isEmpty())
        item->setIcon(0, QIcon(iconPath));
}

// Null for a null node and for one without a record, so callers test the result. Column 1 uses the
// same role for the status, which is why the column matters here.
treeItemData *ProjectTree::itemData(const QTreeWidgetItem *item)
{
    return item ? item->data(0, Qt::UserRole).value<treeItemData *>() : nullptr;
}

PLC_Project *ProjectTree::itemPlc(const QTreeWidgetItem *item)
{
    const treeItemData *data = itemData(item);
    return data ? data->plc : nullptr;
}

// Returns a copied list, parents first, so a caller may change node texts, marks or expansion
// while going through it. A null tree gives an empty list.
QList<QTreeWidgetItem *> ProjectTree::allItems(const QTreeWidget *tree)
{
    QList<QTreeWidgetItem *> out;
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i)
        appendPreOrder(tree->topLevelItem(i), out);
    return out;
}

QTreeWidgetItem *ProjectTree::findItemOfFrame(const QTreeWidget *tree, const Framebase *frame)
{
    // Needed because folders, branches and other nodes have a null frame; a search for null would
    // return the first of them.
    if (!frame)
        return nullptr;
    for (QTreeWidgetItem *item : allItems(tree)) {
        const treeItemData *data = itemData(item);
        if (data && data->frame == frame)
            return item;
    }
    return nullptr;
}

// The captions from the top node down, such as "line1/Devices/PLC1". These are the texts on
// display, not the project path that fullPath gives, and must not be used to look up a frame.
QString ProjectTree::itemPath(const QTreeWidgetItem *item)
{
    QStringList texts;
    for (; item; item = item->parent())
        texts.prepend(item->text(0));
    return texts.join(QLatin1Char('/'));
}

QList<QTreeWidgetItem *> ProjectTree::plcItems(const ProjectTree *tree)
{
    QList<QTreeWidgetItem *> out;
    QTreeWidgetItem *devices = tree ? tree->devicesItem() : nullptr;
    for (int i = 0; devices && i < devices->childCount(); ++i) {
        const treeItemData *data = itemData(devices->child(i));
        // A PLC's own node is a direct child of "Devices" that has a PLC and no frame; the HMI
        // nodes built here carry no PLC.
        if (data && data->plc && !data->frame)
            out.append(devices->child(i));
    }
    return out;
}

// The global managers first, then those of each PLC in project order. Nulls are left out, so
// callers can use every entry untested.
QList<SubsManager *> ProjectTree::allBlockManagers(const ProjectMag *project)
{
    QList<SubsManager *> out;
    if (!project)
        return out;
    for (SubsManager *manager :
         {project->globalSubs, project->globalFBs, project->globalFCs, project->globalInterrupts}) {
        if (manager)
            out.append(manager);
    }
    for (const PLC_Project *plc : project->plcs) {
        for (SubsManager *manager : {plc->getSubPrograms(), plc->getFBs(), plc->getFCs(), plc->getInterrupts()}) {
            if (manager)
                out.append(manager);
        }
    }
    return out;
}

// Frees the records of the node and all below it and detaches the node, but does not delete it:
// that stays with the caller. The tree is used only for a top-level node.
void ProjectTree::removeItem(QTreeWidget *tree, QTreeWidgetItem *item)
{
    if (!item)
        return;
    deleteRecords(item);
    if (QTreeWidgetItem *parent = item->parent())
        parent->removeChild(item);
    else if (tree)
        tree->takeTopLevelItem(tree->indexOfTopLevelItem(item));
}

// Joins the folder nodes between the branch and the item, the item included if it is a folder. A
// block at "Pumps/Valves/FB1" gives "Pumps/Valves", as its kind is not 4. The result is empty both
// for the branch itself and for an item that is not below it.
QString itemFolderPath(const QTreeWidgetItem *branch, const QTreeWidgetItem *item)
{
    QStringList parts;
    for (; item && item != branch; item = item->parent()) {
        const treeItemData *data = ProjectTree::itemData(item);
        if (data && data->kind == 4)
            parts.prepend(item->text(0));
    }
    return item == branch ? parts.join(QLatin1Char('/')) : QString();
}

// Column 1 may hold a status label instead, in which case the cast gives null.
StopRunButton *ProjectTree::runStopButton(const ProjectTree *tree, QTreeWidgetItem *item)
{
    return tree && item ? dynamic_cast<StopRunButton *>(tree->itemWidget(item, 1)) : nullptr;
}

void ProjectTree::setRunStopButton(ProjectTree *tree, QTreeWidgetItem *item, bool show)
{
    if (!tree || !item)
        return;
    if (StopRunButton *old = runStopButton(tree, item)) {
        tree->removeItemWidget(item, 1);
        // removeItemWidget only schedules the widget for deletion; this ends the old button now,
        // before a new one takes its cell.
        delete old;
    }
    if (show) {
        tree->showColumn(1);
        tree->showColumn(2);
        auto *button = new StopRunButton(tree);
        button->setFixedSize(25, 25);
        button->setFlat(true);
        button->setCheckable(true);
        QIcon icon;
        // Unchecked shows the run icon and checked the stop icon. The click passes on the state
        // after the toggle, so true comes from a press on "run".
        icon.addFile(QStringLiteral(":/ambrel/images/run.png"), QSize(), QIcon::Normal, QIcon::Off);
        icon.addFile(QStringLiteral(":/ambrel/images/stop.png"), QSize(), QIcon::Normal, QIcon::On);
        button->setIcon(icon);
        button->setStyleSheet(QStringLiteral("QPushButton {border: none;background: transparent;}"
                                             "QPushButton:hover {  background: rgba(255, 0, 0, 150);}"));
        button->setIconSize(QSize(24, 24));
        item->setText(1, QString());
        tree->setItemWidget(item, 1, button);
        // A starting text until setScanText puts a real one in its place.
        item->setText(2, QStringLiteral("  0ms  "));
        tree->setColumnWidth(1, 30);
        tree->setColumnWidth(2, 60);
        tree->resizeColumnToContents(0);
        fitDockWidth(tree, nullptr, true);
        // The connection ends with the button, so the captured node is not used after its button
        // is gone.
        connect(button, &QPushButton::clicked, tree,
                [tree, item](bool checked) { emit tree->sigProgramRunStopClicked(item, checked); });
        tree->doItemsLayout();
        tree->viewport()->update();
        return;
    }
    item->setSizeHint(1, QSize());
    item->setSizeHint(2, QSize());
    item->setText(1, QString());
    item->setText(2, QString());
    // The two columns are shared by all rows, so they stay as long as some PLC is online. A PLC
    // going offline must have its online flag cleared before this call, or it keeps the columns
    // open itself.
    if (tree->project()) {
        for (const PLC_Project *plc : tree->project()->plcs) {
            if (plc->online)
                return;
        }
    }
    tree->hideColumn(1);
    tree->hideColumn(2);
    tree->resizeColumnToContents(0);
    fitDockWidth(tree, nullptr, false);
}

// Widens the column if the text needs it and never narrows it, so changing values don't make it
// jump. At a width of 60, a text of 55 pixels needs 67 and widens the column, while one of 40
// needs 52 and does not.
void ProjectTree::setScanText(QTreeWidgetItem *item, const QString &text)
{
    if (!item || item->text(2) == text)
        return;
    item->setText(2, text);
    auto *tree = qobject_cast<ProjectTree *>(item->treeWidget());
    if (!tree)
        return;
    constexpr int kCellMargins = 12;  // the text margins of a cell, both sides
    const int needed = QFontMetrics(item->font(2)).horizontalAdvance(text) + kCellMargins;
    if (tree->columnWidth(2) < needed) {
        tree->setColumnWidth(2, needed);
        fitDockWidth(tree, nullptr, true);
    }
}

// Sets the dock to the width the columns need; with growOnly a dock that is already wide enough is
// left alone. If no dock is given, the nearest one above the tree is used.
void ProjectTree::fitDockWidth(ProjectTree *tree, QDockWidget *dock, bool growOnly)
{
    if (!tree)
        return;
    if (!dock) {
        for (QWidget *widget = tree; widget && !dock; widget = widget->parentWidget())
            dock = qobject_cast<QDockWidget *>(widget);
    }
    if (!dock)
        return;
    // A floating dock is its own window, so the cast fails and its size is left to the user.
    auto *window = qobject_cast<QMainWindow *>(dock->window());
    if (!window)
        return;
    // Hidden columns add nothing to the header's length. Room for the scroll bar is counted even
    // while it is not shown, so its appearance does not cover a column.
    const int needed = tree->header()->length() + 2 * tree->frameWidth()
                       + tree->verticalScrollBar()->sizeHint().width();
    // What the dock needs around the tree. With a header of 300, a frame of 1 and a bar of 17,
    // needed is 319; a dock of 260 around a tree of 250 adds 10, so the target is 329.
    const int extra = qMax(0, dock->width() - tree->width());
    const int target = needed + extra;
    if (target <= 0)
        return;
    if (growOnly ? dock->width() < target : dock->width() != target)
        window->resizeDocks({dock}, {target}, Qt::Horizontal);
}

// Shows a status as an animation in column 1. An unchanged status returns early, so the running
// movie is not restarted. The cell holds a single widget, so a new label takes the place of a run
// button there.
void ProjectTree::setItemStatus(QTreeWidgetItem *item, ItemStatus status)
{
    if (!item || !item->treeWidget() || itemStatus(item) == status)
        return;
    QTreeWidget *tree = item->treeWidget();
    // Kept in column 1 because the same role in column 0 holds the record pointer. This is a plain
    // number and needs no freeing.
    item->setData(1, Qt::UserRole, QVariant::fromValue<quint8>(status));
    auto *label = qobject_cast<QLabel *>(tree->itemWidget(item, 1));
    if (status == StatusNone) {
        if (label) {
            tree->removeItemWidget(item, 1);  // deletes the label and its movie
        }
        return;
    }
    if (!label) {
        label = new QLabel;
        // The label is the movie's parent, so the movie goes with it.
        label->setMovie(new QMovie(label));
        tree->setItemWidget(item, 1, label);
    }
    QMovie *movie = label->movie();
    // One movie serves both colours and is stopped before its file is exchanged.
    movie->stop();
    movie->setFileName(status == StatusGreen ? QStringLiteral(":/ambrel/images/loadgreen.gif")
                                             : QStringLiteral(":/ambrel/images/loadred.gif"));
    // In percent: the animation runs at half speed.
    movie->setSpeed(50);
    if (movie->isValid())
        movie->start();
}

ProjectTree::ItemStatus ProjectTree::itemStatus(const QTreeWidgetItem *item)
{
    return item ? static_cast<ItemStatus>(item->data(1, Qt::UserRole).value<quint8>()) : StatusNone;
}

// The main window if the project has one, otherwise the tree. The cast is needed because a dialog
// takes a non-const parent.
QWidget *ProjectTree::dialogParent() const
{
    return m_project && m_project->mainWindow ? m_project->mainWindow : const_cast<ProjectTree *>(this);
}

void ProjectTree::popup(QMenu *menu)
{
    runTreeMenu(menu);
}

QMenu *ProjectTree::newTreeMenu()
{
    auto *menu = new QMenu;
    menu->setObjectName(QStringLiteral("blackmenu"));
    return menu;
}

// Takes over the menu: exec blocks until it closes, the chosen action has run by then, and the
// menu is deleted. Callers must not use it afterwards.
void ProjectTree::runTreeMenu(QMenu *menu)
{
    if (!menu)
        return;
    menu->exec(QCursor::pos());
    delete menu;
}

// Built anew for each popup, so the "Decrypt" entry follows whether the project has a password at
// that moment.
QMenu *ProjectTree::createProjectMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("blackmenu"));
    connect(menu->addAction(tr("Project settings")), &QAction::triggered, this, &ProjectTree::projectSet);
    connect(menu->addAction(tr("Multi-device data sharing")), &QAction::triggered, this,
            &ProjectTree::peerExchangeSettings);
    connect(menu->addAction(tr("Change password/encrypt")), &QAction::triggered, this,
            &ProjectTree::projectEncrypt);
    if (m_project && !m_project->password.isEmpty()) {
        // The zero-width non-joiner keeps this a translation key apart from the dialog title.
        connect(menu->addAction(tr("Decrypt\u200c")), &QAction::triggered, this, &ProjectTree::projectDecrypt);
    }
    menu->addSeparator();
    connect(menu->addAction(tr("Open folder in File Explorer")), &QAction::triggered, this,
            &ProjectTree::openProjectFolder);
    return menu;
}

QMenu *ProjectTree::createDevicesMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("blackmenu"));
    connect(menu->addAction(tr("Add Device")), &QAction::triggered, this, &ProjectTree::addNewDevice);
    return menu;
}

QMenu *ProjectTree::createTypeMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("blackmenu"));
    connect(menu->addAction(tr("Export to library")), &QAction::triggered, this, [this] {
        if (m_project)
            m_project->exportLibrary(currentItem());
    });
    menu->addSeparator();
    const treeItemData *data = itemData(currentItem());
    const QString path = data && data->frame ? data->frame->fullPath(true).trimmed() : QString();
    QAction *ai = menu->addAction(tr("Add to Current AI"));
    // Disabled rather than left out when the node has no path or there is no main window to take
    // it.
    ai->setEnabled(!path.isEmpty() && m_project && m_project->mainWindow);
    connect(ai, &QAction::triggered, this, &ProjectTree::addCurrentToAi);
    return menu;
}

// Reads the current node again and repeats the menu's conditions, since the slot can also be
// called without the menu.
void ProjectTree::addCurrentToAi(bool)
{
    const treeItemData *data = itemData(currentItem());
    const QString path = data && data->frame ? data->frame->fullPath(true).trimmed() : QString();
    if (!path.isEmpty() && m_project && m_project->mainWindow)
        IdeCommands::insertAiPaths(m_project->mainWindow, QStringList{path});
}

void ProjectTree::addNewDevice(bool) { addDevice(2); }
void ProjectTree::addNewPLC(bool) { addDevice(0); }
void ProjectTree::addNewHMI(bool) { addDevice(1); }

// The mode only sets up the dialog; whether a PLC or an HMI device is created follows from the
// dialog's answer. Cancelling changes nothing.
void ProjectTree::addDevice(int mode)
{
    if (!m_project)
        return;
    addPLCDialog dialog(m_project, mode, nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (dialog.isHmiDevice()) {
        auto *device = new HmiDevice(m_project, dialog.deviceName(), dialog.deviceFamily(), dialog.deviceType(),
                                     dialog.productCode());
        device->label = dialog.deviceLabel();
        device->comment = dialog.deviceComment();
        m_project->appendHmiDevice(device);
        rebuild();
        if (device->frame) {
            // An empty address stands for this computer.
            const QString host = dialog.hostAddress().isEmpty() ? QStringLiteral("127.0.0.1") : dialog.hostAddress();
            IdeCommands::hmiStartNewDevice(device->frame, host, dialog.runtimePort());
        }
        emit devicesChanged();
        return;
    } else {
        PLC_Project *plc = m_project->addPlc(dialog.deviceName(), dialog.deviceFamily(), dialog.deviceType(),
                                             static_cast<int>(dialog.productCode()));
        // The link that came with the new PLC is freed before the pointer is overwritten with the
        // one set up in the dialog.
        delete plc->link;
        plc->link = dialog.createLink();
        plc->label = dialog.deviceLabel();
        plc->comment = dialog.deviceComment();
    }
    // Comes after the link, label and comment are set, so the nodes are built from a finished PLC.
    rebuild();
    emit devicesChanged();
}

// Puts the bare remark or label in place of the caption, so that only this text is edited, and
// opens the editor. closeEditor takes up the result.
void ProjectTree::startRename()
{
    QTreeWidgetItem *item = currentItem();
    const treeItemData *data = itemData(item);
    if (!item || !data)
        return;
    if (data->frame)
        item->setText(0, data->frame->remark());
    else if (plcItems(this).contains(item) && data->plc)
        item->setText(0, data->plc->label);
    // Editable only for this one edit; otherwise a double click could open the editor at any time.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    editItem(item, 0);
}

// Runs both when an edit is confirmed and when it is cancelled. After a cancel the node still
// shows the text startRename put there, which is written back unchanged, and the rebuild restores
// the caption.
void ProjectTree::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTreeWidgetItem *item = currentItem();
    const treeItemData *data = itemData(item);
    if (!item || !data) {
        QTreeWidget::closeEditor(editor, hint);
        return;
    }
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    QTreeWidget::closeEditor(editor, hint);
    if (data->frame)
        data->frame->onModyfiyTreeName(item);
    else if (plcItems(this).contains(item) && data->plc)
        data->plc->label = item->text(0);
    else
        return;
    // Queued because Qt is still closing the editor of this node; deleting the node now would pull
    // it away underneath.
    scheduleRebuild();
}

void ProjectTree::toggleNameRemark()
{
    Global_Param &params = Global::instance()->params;
    (void)params.setValue(QStringLiteral("NAME_REMARK"), !params.value(QStringLiteral("NAME_REMARK")).toBool());
    rebuild();
}

void ProjectTree::projectSet(bool)
{
    if (m_project)
        emit projectSettingsRequested();
}

void ProjectTree::peerExchangeSettings(bool)
{
    if (!m_project)
        return;
    // Declared before the dialog, which holds a pointer to it, so it is destroyed after the
    // dialog. The project is saved only if the dialog is accepted.
    PeerExchangeProject view = m_project->peerExchangeProject();
    PeerExchangeSettingsDialog dialog(&view, dialogParent());
    dialog.setModal(true);
    dialog.raise();
    dialog.activateWindow();
    if (dialog.exec() == QDialog::Accepted)
        m_project->saveProject();
}

// The new values go into the project first, because the save works from the project, and the old
// ones are kept for a failed save. No message appears if the password was empty before and after.
void ProjectTree::projectEncrypt(bool)
{
    if (!m_project)
        return;
    encryptDialog dialog(m_project->password, false, dialogParent(), m_project->author, m_project->publish);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A protection whose save failed (and said why) is not the project's: its folder is as it was.
    const QString password = std::exchange(m_project->password, dialog.password);
    const QString author = std::exchange(m_project->author, dialog.author().trimmed());
    const QString publish = std::exchange(m_project->publish, dialog.versionDescription().trimmed());
    const QDate date = std::exchange(m_project->date, dialog.encryptDate());
    // Written on the save's worker as Ctrl+S is: the window stays drawn, its input dropped meanwhile.
    if (!m_project->saveProjectOnWorker()) {
        // All four go back together, so that password, author, description and date still belong
        // to the same saved state.
        m_project->password = password;
        m_project->author = author;
        m_project->publish = publish;
        m_project->date = date;
        return;
    }
    // An empty password takes a protection away (or leaves the project unprotected).
    if (!m_project->password.isEmpty())
        emit StatusBarManager::instance()->statusBarMessageChanged(tr("The project is protected with its password now."), 5000);
    else if (!password.isEmpty())
        emit StatusBarManager::instance()->statusBarMessageChanged(tr("The project's password protection was taken away."), 5000);
}

void ProjectTree::projectDecrypt(bool)
{
    if (!m_project)
        return;
    unEncryptDlg dialog(dialogParent());
    dialog.setMetaInfo(m_project->author, m_project->publish, m_project->date);
    // A wrong password shows a warning and the same dialog again; only cancelling or the right
    // password ends the loop.
    while (dialog.exec() == QDialog::Accepted) {
        if (dialog.password().trimmed() == m_project->password) {
            // Cleared before saving, as the save works from the project, and put back if the save
            // fails.
            const QString password = std::exchange(m_project->password, QString());
            if (!m_project->saveProjectOnWorker()) {
                m_project->password = password;
                return;
            }
            emit StatusBarManager::instance()->statusBarMessageChanged(tr("The project's password protection was taken away."), 5000);
            return;
        }
        ModernMessageBox::warning(dialogParent(), tr("Warning"), tr("The password is incorrect!"));
    }
}

void ProjectTree::openProjectFolder(bool)
{
    if (m_project)
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_project->folder));
}

// Null for a node without a frame, which makes folders, branches and the root undraggable. The
// caller owns the result until it is handed to a QDrag.
QMimeData *ProjectTree::dragData(const QTreeWidgetItem *item)
{
    const treeItemData *data = itemData(item);
    if (!data || !data->frame)
        return nullptr;
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(kDragFormat), data->frame->fullPath(true).toUtf8());
    return mime;
}

void ProjectTree::mousePressEvent(QMouseEvent *event)
{
    QTreeWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        pressPos = event->pos();
}

// While the left button is down the base class is not called, so Qt's own item drag and selection
// by dragging do not start beside this one.
void ProjectTree::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QTreeWidget::mouseMoveEvent(event);
        return;
    }
    // Counts horizontal plus vertical distance: with a start distance of 10, a move of 6 and 3 is
    // still a click, and one of 6 and 4 starts the drag.
    if ((event->pos() - pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    // The node where the button went down, since the pointer may have reached the next row by now.
    QTreeWidgetItem *item = itemAt(pressPos);
    if (!item)
        return;
    QMimeData *mime = dragData(item);
    if (!mime)
        return;
    // The drag goes to the editor that is open: it is left current, so that
    // the dragged block can be dropped into it.
    const FrameHost *host = FrameHost::of(window());
    treeItemData *data = itemData(item);
    // With no frame open, or no host at all, the dragged block's own frame is asked for instead.
    if (data && !(host && host->currentFrame()))
        emit frameActivationRequested(data->frame);
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(item->icon(0).pixmap(32, 32));
    // Blocks until the drop is over. A drop can lead to a rebuild, so the node must not be used
    // after this.
    drag->exec(Qt::CopyAction | Qt::MoveAction);
}

// Only the format is checked here; whether the target suits the block is decided in dropBlock.
void ProjectTree::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(kDragFormat)))
        event->acceptProposedAction();
    else
        QTreeWidget::dragEnterEvent(event);
}

// Accepted without the base class, which would judge by the node under the pointer; without
// acceptance here no drop would arrive.
void ProjectTree::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(kDragFormat)))
        event->acceptProposedAction();
    else
        QTreeWidget::dragMoveEvent(event);
}

void ProjectTree::dropEvent(QDropEvent *event)
{
    const QString format = QString::fromLatin1(kDragFormat);
    if (!event->mimeData()->hasFormat(format)) {
        QTreeWidget::dropEvent(event);
        return;
    }
    const QString path = QString::fromUtf8(event->mimeData()->data(format)).trimmed();
    // Ignoring the event tells the source that the drop was refused.
    if (dropBlock(path, itemAt(event->pos())))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Moves a block to the branch or folder it was dropped on and returns whether that worked. The
// nodes are not touched here; they follow at the next rebuild.
bool ProjectTree::dropBlock(const QString &path, QTreeWidgetItem *target)
{
    if (!m_project || !target)
        return false;
    auto *block = dynamic_cast<ProgramEditorFrame *>(m_project->findFrameByFullPath(path));
    // Refuses a path that leads to no program block, or to one that this tree does not show.
    if (!block || !findItemOfFrame(this, block))
        return false;
    SubsManager *source = m_project->managerForPath(path);
    SubsManager *targetManager = nullptr;
    QTreeWidgetItem *branch = nullptr;
    // Climbs from the target to the nearest branch. Both variables are set in the same pass, so
    // branch is the node of targetManager when the loop ends with one.
    for (QTreeWidgetItem *item = target; item && !targetManager; item = item->parent()) {
        targetManager = managerOfBranch(item);
        branch = item;
    }
    const treeItemData *data = itemData(target);
    // The types must agree: a function block cannot go among functions, but it can go from a PLC
    // to the global function blocks or to another PLC.
    if (!source || !targetManager || source->type() != targetManager->type() || !data)
        return false;
    // A drop on a block means the folder that block is in; a drop on a folder or branch means that
    // node itself.
    const QTreeWidgetItem *folderItem = data->kind == 5 && target->parent() ? target->parent() : target;
    const QString folder = itemFolderPath(branch, folderItem);
    // For the folder "Pumps/Valves" this is the manager's prefix followed by "/Pumps/Valves"; for
    // a drop on the branch it is the prefix alone, without a trailing "/".
    const QString destination = targetManager->pathPrefix() + (folder.isEmpty() ? QString() : QLatin1Char('/') + folder);
    return source->moveBlock(block, destination, block->name(), targetManager, block->comment);
}
