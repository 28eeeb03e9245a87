/*
 * Builds the context menus of the branch, its folders and its blocks, and carries out the items
 * that create, rename, delete, print, build or export. The slots work on the tree's current item
 * at the moment they run, not on the one the menu was built for. Folders have no object of their
 * own: a folder exists through the paths of its blocks or as an entry in m_emptyFolders, so folder
 * changes have to treat both. Paths in m_emptyFolders are relative to the branch, the keys of
 * m_blocks are full paths. Deletions all end in removeBlock(), which also deletes the frame.
 */
#include "SubsManager.h"
#include "AiChangeReviewEntry.h"

#include "AddsubfunDialog.h"
#include "FoldInputDlg.h"
#include "PLC_Project.h"
#include "ProgramBlockClipboard.h"
#include "ProjectMag.h"
#include "ProjectTree.h"
#include "TreeItemData.h"

#include <app/Global.h>
#include <app/WidgetHelpers.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <frames/FrameHost.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/commands/AiChatCommands.h>

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {


// An empty relative path means the branch itself and gives the bare prefix, without a slash at the
// end.
QString joinFolder(const QString &prefix, const QString &relative)
{
    return relative.isEmpty() ? prefix : prefix + QLatin1Char('/') + relative;
}

// True for the folder itself and everything below it. The added slash keeps similar names apart:
// "Pumps/Main" is in "Pumps", "Pumps2" is not.
bool isInFolder(const QString &folder, const QString &relative)
{
    return folder.compare(relative, Qt::CaseInsensitive) == 0
           || folder.startsWith(relative + QLatin1Char('/'), Qt::CaseInsensitive);
}

} // namespace

// With "New Fold" and "New Fold_1" taken, start 0 gives "New Fold_2". A start of 3 tries "New
// Fold_3" first and counts up from there.
QString defaultFolderName(const QStringList &takenNames, int start)
{
    int n = start;
    QString candidate = n == 0 ? QStringLiteral("New Fold") : QStringLiteral("New Fold_%1").arg(n);
    while (takenNames.contains(candidate))
        candidate = QStringLiteral("New Fold_%1").arg(++n);
    return candidate;
}

QStringList folderChildNames(const QTreeWidgetItem *item)
{
    QStringList names;
    // The item is tested in the loop condition, so a null item gives an empty list.
    for (int i = 0; item && i < item->childCount(); ++i) {
        const treeItemData *data = ProjectTree::itemData(item->child(i));
        if (data && data->kind == 4)
            names.append(item->child(i)->text(0));
    }
    return names;
}

// The item's own text is in the list too, as are the blocks beside a folder, not just other
// folders.
QStringList siblingNames(const QTreeWidgetItem *item)
{
    QStringList names;
    const QTreeWidgetItem *parent = item ? item->parent() : nullptr;
    for (int i = 0; parent && i < parent->childCount(); ++i)
        names.append(parent->child(i)->text(0));
    return names;
}

// Filters the list without shortening it. A folder with a block in it or anywhere below is left
// out of the result but stays in m_emptyFolders, so it is reported again once those blocks are
// gone.
QStringList SubsManager::emptyFolders() const
{
    QStringList folders;
    for (const QString &folder : m_emptyFolders) {
        bool used = false;
        for (const auto &entry : m_blocks)
            used = used || isInFolder(blockFolderOfPath(entry.first), folder);
        if (!used)
            folders.append(folder);
    }
    return folders;
}

bool SubsManager::addFolder(const QString &relativeFolder)
{
    // Drops empty parts, so "/A//B/" is stored as "A/B" and later comparisons need not care about
    // extra slashes.
    const QString folder = relativeFolder.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
    if (folder.isEmpty())
        return false;
    for (const QString &present : folderPaths()) {
        // folderPaths() gives paths with the prefix, so the candidate gets it as well. Case is
        // ignored as for blocks: "pumps" is refused beside "Pumps".
        if (present.compare(joinFolder(pathPrefix(), folder), Qt::CaseInsensitive) == 0)
            return false;
    }
    m_emptyFolders.append(folder);
    emit blocksChanged();
    return true;
}

// Changes the last part of the path and carries the rest along for blocks and empty folders below
// it. The new name may not hold a slash, which would turn a rename into a move to another level.
bool SubsManager::renameFolder(const QString &relativeFolder, const QString &newName)
{
    QStringList parts = relativeFolder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty() || newName.trimmed().isEmpty() || newName.contains(QLatin1Char('/')))
        return false;
    const QString old = parts.join(QLatin1Char('/'));
    parts.last() = newName;
    const QString renamed = parts.join(QLatin1Char('/'));
    // Collected first, because the loop below erases and inserts map entries, which would upset a
    // walk over the same map.
    QList<ProgramEditorFrame *> moved;
    for (const auto &entry : m_blocks) {
        if (isInFolder(blockFolderOfPath(entry.first), old))
            moved.append(entry.second);
    }
    ProjectMag *project = projectMag();
    for (ProgramEditorFrame *frame : moved) {
        const QString oldPath = frame->fullPath(true);
        const QString folder = blockFolderOfPath(oldPath);
        // The key has to go while it still matches the frame; after setFolderPath() the frame
        // reports another path.
        m_blocks.erase(oldPath);
        // Keeps what follows the renamed part. With "A/B" renamed to "A/C", a block in "A/B/X" has
        // mid(3) = "/X" and goes to "A/C/X"; one directly in "A/B" has an empty rest.
        frame->setFolderPath(joinFolder(pathPrefix(), renamed + folder.mid(old.size())));
        m_blocks.emplace(frame->fullPath(true), frame);
        // Done for each block, since every one of them has a new path its callers must follow.
        if (project)
            project->replaceCallPaths(oldPath, frame->fullPath(true));
    }
    // Empty folders have no block to carry their new path, so their entries are rewritten by the
    // same rule.
    for (QString &folder : m_emptyFolders) {
        if (isInFolder(folder, old))
            folder = renamed + folder.mid(old.size());
    }
    // Sent once after all moves, so that listeners do not see a half renamed folder.
    emit blocksChanged();
    notifyInterruptsChanged();
    return true;
}

// Returns the number of blocks, so 0 is also the answer for an empty folder that was deleted.
int SubsManager::deleteFolder(const QString &relativeFolder)
{
    const QString folder = relativeFolder.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
    if (folder.isEmpty())
        return 0;
    // removeBlock() erases from m_blocks, so the blocks are gathered before the first one goes.
    // Afterwards these pointers are dead and just the size of the list may be used.
    QList<ProgramEditorFrame *> doomed;
    for (const auto &entry : m_blocks) {
        if (isInFolder(blockFolderOfPath(entry.first), folder))
            doomed.append(entry.second);
    }
    for (ProgramEditorFrame *frame : doomed)
        removeBlock(frame);
    // Runs backwards, so that removing an entry does not shift those still to be looked at.
    for (int i = m_emptyFolders.size() - 1; i >= 0; --i) {
        if (isInFolder(m_emptyFolders.at(i), folder))
            m_emptyFolders.removeAt(i);
    }
    // removeBlock() has signalled for each block, but a folder without blocks would vanish
    // unannounced without this.
    emit blocksChanged();
    repaintCurrentFrame();
    return doomed.size();
}

QWidget *SubsManager::mainWindow() const
{
    ProjectMag *project = projectMag();
    return project ? project->mainWindow : nullptr;
}

void SubsManager::closeTab(ProgramEditorFrame *frame) const
{
    if (FrameHost *host = FrameHost::of(mainWindow()))
        host->closeFrame(frame);
}

// Used after renames and deletions, when the frame in front may show calls of the changed block.
void SubsManager::repaintCurrentFrame() const
{
    FrameHost *host = FrameHost::of(mainWindow());
    if (Framebase *frame = host ? host->currentFrame() : nullptr)
        frame->update();
}

// Finds the block by its pointer, not its path, so a frame of another manager is left alone and
// gives false. After true the frame is deleted and the caller's pointer must not be used again.
bool SubsManager::removeBlock(ProgramEditorFrame *frame)
{
    for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it) {
        if (it->second != frame)
            continue;
        m_blocks.erase(it);
        closeTab(frame);
        // Sent when the block is out of the map but the frame still exists, so a directly
        // connected listener can let go of tree items that point to it.
        emit blocksChanged();
        frame->releaseResources();
        delete frame;
        notifyInterruptsChanged();
        return true;
    }
    return false;
}

// Compares frame pointers over the leaves of the branch, so it does not depend on item texts. Null
// without a branch or when no leaf carries the frame.
QTreeWidgetItem *SubsManager::itemOfFrame(const ProgramEditorFrame *frame) const
{
    if (!m_branchItem || !frame)
        return nullptr;
    QList<QTreeWidgetItem *> leaves;
    collectLeafItems(m_branchItem, leaves);
    for (QTreeWidgetItem *leaf : leaves) {
        const treeItemData *data = ProjectTree::itemData(leaf);
        if (data && data->frame == frame)
            return leaf;
    }
    return nullptr;
}

void SubsManager::removeBlockItem(QTreeWidgetItem *item)
{
    const treeItemData *data = ProjectTree::itemData(item);
    // An item whose frame is not a program block gives null from the cast, and nothing is removed.
    if (auto *frame = data ? qobject_cast<ProgramEditorFrame *>(data->frame) : nullptr)
        removeBlock(frame);
}

void SubsManager::removeFolder(QTreeWidgetItem *item)
{
    if (!item || !m_branchItem)
        return;
    // If the path comes out empty, deleteFolder() does nothing, which keeps a whole branch from
    // being cleared this way.
    deleteFolder(itemFolderPath(m_branchItem, item));
}

QString SubsManager::currentFolderPath() const
{
    QTreeWidgetItem *item = m_tree ? m_tree->currentItem() : nullptr;
    const treeItemData *data = ProjectTree::itemData(item);
    // A block item (kind 5) stands for the folder it lies in, so new and pasted blocks go beside
    // it.
    if (data && data->kind == 5)
        item = item->parent();
    return joinFolder(pathPrefix(), m_branchItem ? itemFolderPath(m_branchItem, item) : QString());
}

// Null without a tree, without a current item's data, or when the item is no block. The block
// slots rely on this as their single check.
ProgramEditorFrame *SubsManager::currentBlock() const
{
    const treeItemData *data = m_tree ? ProjectTree::itemData(m_tree->currentItem()) : nullptr;
    return data && data->kind == 5 ? qobject_cast<ProgramEditorFrame *>(data->frame) : nullptr;
}

QMenu *SubsManager::createBranchMenu()
{
    // Changes to the block tree are offered while all PLCs are offline, and just for the four
    // block types 2 to 5.
    if (!allPlcsOffline() || m_type < 2 || m_type > 5)
        return nullptr;
    QMenu *menu = ProjectTree::newTreeMenu();
    connect(menu->addAction(tr("New")), &QAction::triggered, this, &SubsManager::addSubLd);
    // FBs and FCs (3 and 4) can be put in folders; the folder menu keeps to the same rule.
    if (m_type == 3 || m_type == 4)
        connect(menu->addAction(tr("New Folder")), &QAction::triggered, this, &SubsManager::addNewFold);
    // Offered for the interrupts of a PLC, not for those of the global library. The action is tied
    // straight to a signal, so the work is done by whoever listens to sigAddShadow.
    if (m_type == 5 && m_plc)
        connect(menu->addAction(tr("Import from global")), &QAction::triggered, this, &SubsManager::sigAddShadow);
    // Without blocks there is nothing to export or to choose from.
    if (!m_blocks.empty()) {
        menu->addSeparator();
        connect(menu->addAction(tr("Export to library")), &QAction::triggered, this, &SubsManager::on_Exportlibrary);
        connect(menu->addAction(tr("Batch Delete")), &QAction::triggered, this, &SubsManager::batchDeleteTriggered);
    }
    addPasteAction(menu, true);
    return menu;
}

QMenu *SubsManager::createFolderMenu()
{
    if (!allPlcsOffline())
        return nullptr;
    QMenu *menu = ProjectTree::newTreeMenu();
    connect(menu->addAction(tr("New")), &QAction::triggered, this, &SubsManager::addSubLd);
    if (m_type != 2 && m_type != 5)
        connect(menu->addAction(tr("New Folder")), &QAction::triggered, this, &SubsManager::addNewFold);
    connect(menu->addAction(tr("Rename")), &QAction::triggered, this, &SubsManager::renameFold);
    connect(menu->addAction(tr("Delete")), &QAction::triggered, this, &SubsManager::deleteFold);
    menu->addSeparator();
    connect(menu->addAction(tr("Export to library")), &QAction::triggered, this, &SubsManager::on_Exportlibrary);
    addPasteAction(menu, true);
    return menu;
}

// Unlike the branch and folder menus this one opens with a PLC online as well, then without the
// items that change the block.
QMenu *SubsManager::createBlockMenu(bool interruptMenu)
{
    ProgramEditorFrame *block = currentBlock();
    if (!block)
        return nullptr;
    QMenu *menu = ProjectTree::newTreeMenu();
    addCommonBlockItems(menu, block, allPlcsOffline(), interruptMenu);
    return menu;
}

void SubsManager::showBranchMenu() { ProjectTree::runTreeMenu(createBranchMenu()); }
void SubsManager::showFolderMenu() { ProjectTree::runTreeMenu(createFolderMenu()); }
void SubsManager::subFunfromMenu() { ProjectTree::runTreeMenu(createBlockMenu(false)); }
void SubsManager::subInqrFunfromMenu() { ProjectTree::runTreeMenu(createBlockMenu(true)); }

void SubsManager::addSubLd()
{
    if (!m_tree || !m_tree->currentItem())
        return;
    AddsubfunDialog dialog(projectMag(), m_type, nullptr, currentFolderPath(), 255, QString(), QString(), false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog lets the user pick the folder, so the new block may belong to another manager
    // than the one whose menu was opened.
    SubsManager *target = dialog.targetManager();
    if (!target)
        return;
    ProgramEditorFrame *frame =
        target->newBlock(dialog.blockName(), dialog.folderPath(), dialog.blockLanguage(), dialog.blockDescription());
    // newBlock() gives null for a name that is taken, and then no tab is opened.
    if (!frame)
        return;
    if (m_type == 4)
        frame->setFcReturnType(dialog.returnType());
    if (FrameHost *host = FrameHost::of(mainWindow()))
        host->activateFrame(frame, QString());
}

void SubsManager::addNewFold(bool)
{
    QTreeWidgetItem *item = m_tree ? m_tree->currentItem() : nullptr;
    if (!item || !m_branchItem)
        return;
    // Proposal and duplicate check look at the folders directly below the current item, since the
    // same name may be used at another level.
    const QStringList taken = folderChildNames(item);
    FoldInputDlg dialog(defaultFolderName(taken, 0), taken);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString parent = itemFolderPath(m_branchItem, item);
    // At the branch the parent path is empty and the name stands alone; a slash in front would be
    // an empty part.
    addFolder(parent.isEmpty() ? dialog.folderName() : parent + QLatin1Char('/') + dialog.folderName());
}

void SubsManager::renameFold(bool)
{
    QTreeWidgetItem *item = m_tree ? m_tree->currentItem() : nullptr;
    if (!item || !m_branchItem)
        return;
    FoldInputDlg dialog(item->text(0), siblingNames(item));
    // An unchanged name ends here, before any block is moved or caller rewritten. The comparison
    // respects case, so "pumps" to "Pumps" does go through.
    if (dialog.exec() != QDialog::Accepted || dialog.folderName() == item->text(0))
        return;
    renameFolder(itemFolderPath(m_branchItem, item), dialog.folderName());
}

void SubsManager::deleteFold(bool)
{
    QTreeWidgetItem *item = m_tree ? m_tree->currentItem() : nullptr;
    if (!item)
        return;
    if (ModernMessageBox::question(mainWindow(), tr("Delete"),
                                   tr("Are you sure you want to delete the folder ? \n The folder and its contents "
                                      "will be deleted"),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != QMessageBox::Yes)
        return;
    removeFolder(item);
}

// Shows the blocks of the branch as a list with check boxes, asks once more with the number
// chosen, and then removes them one by one. Cancelling either dialog deletes nothing.
void SubsManager::batchDeleteTriggered(bool)
{
    if (!m_branchItem)
        return;
    QList<QTreeWidgetItem *> leaves;
    collectLeafItems(m_branchItem, leaves);
    if (leaves.isEmpty())
        return;
    // Lives on the stack and owns its widgets, so they are gone on every return. The check marks
    // have to be read before this method ends.
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("BatchDeleteDialog"));
    dialog.setWindowTitle(tr("Batch Delete"));
    dialog.setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/sublds.png")));
    dialog.setMinimumSize(400, 350);
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *layout = new QVBoxLayout(&dialog);
    auto *row = new QHBoxLayout;
    auto *selectAll = new QPushButton(tr("Select All"), &dialog);
    auto *deselectAll = new QPushButton(tr("Deselect All"), &dialog);
    row->addWidget(selectAll);
    row->addWidget(deselectAll);
    row->addStretch();
    layout->addLayout(row);
    auto *list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("listWidget"));
    // Marking is done by the check boxes alone; a highlighted row would look like a second kind of
    // choice.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    for (QTreeWidgetItem *leaf : leaves) {
        const treeItemData *data = ProjectTree::itemData(leaf);
        auto *block = data ? qobject_cast<ProgramEditorFrame *>(data->frame) : nullptr;
        // A leaf need not be a block, so those without one get no entry.
        if (!block)
            continue;
        auto *entry = new QListWidgetItem(block->fullPath(true), list);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(Qt::Unchecked);
        // The pointer travels as void*, so it has to be cast back below to exactly
        // ProgramEditorFrame*, the type it was stored from.
        entry->setData(Qt::UserRole, QVariant::fromValue(static_cast<void *>(block)));
        const QString comment = block->comment.trimmed();
        entry->setToolTip(comment.isEmpty() ? block->fullPath(true)
                                            : tr("Path: %1\nDescription: %2").arg(block->fullPath(true), comment));
    }
    auto checkAll = [list](Qt::CheckState state) {
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(state);
    };
    connect(selectAll, &QPushButton::clicked, &dialog, [checkAll] { checkAll(Qt::Checked); });
    connect(deselectAll, &QPushButton::clicked, &dialog, [checkAll] { checkAll(Qt::Unchecked); });
    if (dialog.exec() != QDialog::Accepted)
        return;
    QList<ProgramEditorFrame *> chosen;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked)
            chosen.append(static_cast<ProgramEditorFrame *>(list->item(i)->data(Qt::UserRole).value<void *>()));
    }
    if (chosen.isEmpty())
        return;
    if (ModernMessageBox::question(mainWindow(), tr("Batch Delete"),
                                   tr("Do you really want to delete %1 selected items?").arg(chosen.size()),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != QMessageBox::Yes)
        return;
    for (ProgramEditorFrame *block : chosen)
        removeBlock(block);
    repaintCurrentFrame();
}

// The block is asked for before the question and is a dead pointer after removeBlock(); the
// repaint concerns whatever frame is in front then.
void SubsManager::SubfunDeleteTriggered(bool)
{
    ProgramEditorFrame *block = currentBlock();
    if (!block)
        return;
    if (ModernMessageBox::question(mainWindow(), tr("Delete"), tr("Do you really want to delete?"),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != QMessageBox::Yes)
        return;
    removeBlock(block);
    repaintCurrentFrame();
}

// Goes by the item's frame and not by currentBlock(), so items with another kind of frame print
// too.
void SubsManager::SubfunPrintTriggered(bool)
{
    const treeItemData *data = m_tree ? ProjectTree::itemData(m_tree->currentItem()) : nullptr;
    if (data && data->frame)
        data->frame->print();
}

void SubsManager::subfunCopyNameTriggered(bool)
{
    QTreeWidgetItem *item = m_tree ? m_tree->currentItem() : nullptr;
    if (item && !item->text(0).isEmpty())
        QGuiApplication::clipboard()->setText(item->text(0));
}

// Opens the directory that holds the block's program file. When that file is not on disk, as in a
// project packed in prj.data, the project folder is opened instead.
void SubsManager::subfunOpenFolderTriggered(bool)
{
    ProgramEditorFrame *block = currentBlock();
    ProjectMag *project = projectMag();
    if (!block || !project || project->folder.isEmpty())
        return;
    QString path = project->folder;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += block->filePath();
    // Repeated because a single pass turns "///" into "//".
    while (path.contains(QStringLiteral("//")))
        path.replace(QStringLiteral("//"), QStringLiteral("/"));
    const QFileInfo file(path);
    QDesktopServices::openUrl(QUrl::fromLocalFile(file.exists() ? file.absolutePath()
                                                                : QDir(project->folder).absolutePath()));
}

void SubsManager::on_Exportlibrary(bool)
{
    // The branch, folder and block menus share this slot; the current item passed on tells how
    // much is to be exported.
    if (ProjectMag *project = projectMag())
        project->exportLibrary(m_tree ? m_tree->currentItem() : nullptr);
}

void SubsManager::subfunBulidTriggered(bool)
{
    ProgramEditorFrame *block = currentBlock();
    // A block is compiled against a PLC, so nothing happens for the global library, whose manager
    // has none.
    if (!block || !m_plc)
        return;
    bool error = false;
    block->compile(&error, m_plc, 1);
    if (error)
        ModernMessageBox::warning(mainWindow(), tr("Error"), tr("Conversion failed"));
}

// Adds the block's path, not its text. The conditions repeat those that enable the menu item: a
// path that is not blank and a main window.
void SubsManager::addCurrentBlockToAi(bool)
{
    const treeItemData *data = m_tree ? ProjectTree::itemData(m_tree->currentItem()) : nullptr;
    QWidget *window = mainWindow();
    const QString path = data && data->frame ? data->frame->fullPath(true).trimmed() : QString();
    if (!path.isEmpty() && window)
        IdeCommands::insertAiPaths(window, QStringList{path});
}

// Items that change or reload the block need offline to be true. Opening the folder, export,
// copying the name, printing and the AI items are there with a PLC online too.
void SubsManager::addCommonBlockItems(QMenu *menu, ProgramEditorFrame *block, bool offline, bool interruptMenu)
{
    if (offline) {
        // Both import items call one slot, which looks at the language again to choose the file
        // type. Other languages get no import item.
        if (block->language() == 0)
            connect(menu->addAction(tr("Import CSV File")), &QAction::triggered, this,
                    &SubsManager::subfunImportTriggered);
        else if (block->language() == 1)
            connect(menu->addAction(tr("Import Text File")), &QAction::triggered, this,
                    &SubsManager::subfunImportTriggered);
        connect(menu->addAction(tr("Refresh")), &QAction::triggered, this, &SubsManager::subfunRefreshTriggered);
    }
    connect(menu->addAction(tr("Open Containing Folder")), &QAction::triggered, this,
            &SubsManager::subfunOpenFolderTriggered);
    connect(menu->addAction(tr("Export to library")), &QAction::triggered, this, &SubsManager::on_Exportlibrary);
    if (offline) {
        connect(menu->addAction(tr("Edit")), &QAction::triggered, this, &SubsManager::subfunSettingTriggered);
        connect(menu->addAction(tr("Copy")), &QAction::triggered, this, &SubsManager::subfunCopyTriggered);
        QAction *paste = menu->addAction(tr("Paste"));
        // Decided when the menu is built, by whether the copied block fits this manager's type.
        paste->setEnabled(canPasteProgramBlock(m_type));
        connect(paste, &QAction::triggered, this, &SubsManager::subfunPasteTriggered);
        connect(menu->addAction(tr("Delete")), &QAction::triggered, this, &SubsManager::SubfunDeleteTriggered);
    }
    connect(menu->addAction(tr("Copy Name")), &QAction::triggered, this, &SubsManager::subfunCopyNameTriggered);
    connect(menu->addAction(tr("Print")), &QAction::triggered, this, &SubsManager::SubfunPrintTriggered);
    if (offline) {
        connect(menu->addAction(tr("Change Password/Encrypt")), &QAction::triggered, this, &SubsManager::On_Encrypted);
        connect(menu->addAction(tr("Decrypt")), &QAction::triggered, this, &SubsManager::On_UnEncrypted);
        // A library manager has no PLC, so there the item shows up just in the interrupt menu.
        if (m_plc || interruptMenu)
            connect(menu->addAction(tr("Build")), &QAction::triggered, this, &SubsManager::subfunBulidTriggered);
        QAction *readOnly = menu->addAction(tr("Read Only"));
        readOnly->setCheckable(true);
        // Setting the mark from code emits toggled() but not triggered(), so the slot, which saves
        // the block, runs on the user's click alone.
        readOnly->setChecked(block->isLocked());
        connect(readOnly, &QAction::triggered, this, &SubsManager::subfunReadOnlyTriggered);
    }
    addShowAiChangesEntry(menu, tr("Show AI Changes"), projectMag(), block->fullPath(true));
    menu->addSeparator();
    QAction *ai = menu->addAction(tr("Add to Current AI"));
    ai->setEnabled(!block->fullPath(true).trimmed().isEmpty() && mainWindow());
    connect(ai, &QAction::triggered, this, &SubsManager::addCurrentBlockToAi);
}

// Keeps the item visible but grey when nothing suitable was copied, so the menu has the same
// layout each time.
void SubsManager::addPasteAction(QMenu *menu, bool separator)
{
    if (separator)
        menu->addSeparator();
    QAction *paste = menu->addAction(tr("Paste"));
    paste->setEnabled(allPlcsOffline() && canPasteProgramBlock(m_type));
    connect(paste, &QAction::triggered, this, &SubsManager::subfunPasteTriggered);
}
