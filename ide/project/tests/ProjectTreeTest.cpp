/*
 * Exercises the project tree widget against a project the fixture supplies: what its nodes carry,
 * how they follow edits to the project, and what its menus, drags, drops, buttons and renames do.
 * Blocks created before the tree is constructed are expected in it at once. Edits made through a
 * manager afterwards are polled for with settle, while a PLC added or removed later is taken in by
 * an explicit rebuild. After such changes the tests look an item up again by its frame instead of
 * trusting an earlier item pointer. The AI change set and the project's main window pointer are
 * shared state, so the tests that set them also reset them.
 */
#include "ProjectFixture.h"
#include <frames/tests/CommandWindow.h>
#include <frames/tests/ModalAnswerer.h>

#include <frames/tests/CurrentFrameWindow.h>
#include <frames/ProgramEditorFrame.h>
#include <project/PLC_Project.h>
#include <project/ProjectTree.h>
#include <project/SubsManager.h>
#include <project/TreeItemData.h>
#include <agent/base/AiChangeSet.h>

#include <QJsonArray>
#include <QJsonObject>

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

// Adds text snapshots of nodes and menus to the project fixture, so that a test can compare a
// whole level or menu, order included, in one expectation.
class ProjectTreeTest : public ProjectFixture
{
protected:
    // Lists column 0 of the direct children in tree order, without descending further. A null item
    // gives an empty list, so a missing node shows up as a failed comparison rather than a crash.
    static QStringList childTexts(const QTreeWidgetItem *item)
    {
        QStringList out;
        for (int i = 0; item && i < item->childCount(); ++i)
            out.append(item->child(i)->text(0));
        return out;
    }
    // Takes ownership of the menu and deletes it, so anything else to be checked on the menu, such
    // as its object name, must be read before this call. Separators become "-" so that their
    // position is compared too.
    static QStringList menuTexts(QMenu *menu)
    {
        QStringList out;
        for (QAction *action : menu->actions())
            out.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        delete menu;
        return out;
    }
    // Waits, bounded, for the tree to follow its managers.
    // processEvents returns at once when nothing is queued, so the budget is wall-clock time.
    static bool settle(const std::function<bool()> &done) { return QTest::qWaitFor(done, 10000); }
};

} // namespace

// Builds the tree over a project that already has a PLC and a block two folders deep, then checks
// the fixed nodes, their order and the lookups between items, frames and paths.
TEST_F(ProjectTreeTest, FixedNodesCarryTheirRecords)
{
    project->setFolder(temp.path() + QStringLiteral("/Line 4/"));
    addPlc(*project, QStringLiteral("PLC_0"));
    // The folder path starts with the manager's own prefix; the tree turns the rest into nested
    // nodes, here Motors and, inside it, Fast.
    ProgramEditorFrame *scale = addBlock(project->globalFBs, QStringLiteral("Scale"), 0,
                                         project->globalFBs->pathPrefix() + QStringLiteral("/Motors/Fast"));
    ProjectTree tree(project.get());
    EXPECT_EQ(tree.objectName(), QStringLiteral("ProjectTree"));
    QTreeWidgetItem *root = tree.rootItem();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->text(0), QStringLiteral("Line 4")) << "a trailing '/' is skipped";
    EXPECT_EQ(childTexts(root), QStringList({"Devices", "DTU", "Global SubFun", "Global Function Block(FB)",
                                             "Global Function(FC)", "Global Interrupt"}));
    // Kinds in the order of the six names above: 6 for Devices and DTU, 3 for the four global
    // block branches.
    const int kinds[] = {6, 6, 3, 3, 3, 3};
    for (int i = 0; i < root->childCount(); ++i)
        EXPECT_EQ(ProjectTree::itemData(root->child(i))->kind, kinds[i]) << i;
    EXPECT_EQ(ProjectTree::itemData(root)->kind, 0);
    EXPECT_TRUE(ProjectTree::itemData(root)->action);
    EXPECT_EQ(ProjectTree::plcItems(&tree).size(), 1);
    EXPECT_EQ(ProjectTree::itemPlc(ProjectTree::plcItems(&tree).first())->name, QStringLiteral("PLC_0"));

    QTreeWidgetItem *item = ProjectTree::findItemOfFrame(&tree, scale);
    ASSERT_TRUE(item);
    // itemPath joins the node texts from the root down to the block itself. itemFolderPath,
    // checked below, starts under the given branch and leaves the block's name out, so the same
    // item yields Motors/Fast.
    EXPECT_EQ(ProjectTree::itemPath(item), QStringLiteral("Line 4/Global Function Block(FB)/Motors/Fast/Scale"));
    EXPECT_EQ(ProjectTree::itemData(item->parent())->kind, 4);
    EXPECT_EQ(itemFolderPath(tree.branchOf(project->globalFBs), item), QStringLiteral("Motors/Fast"));
    EXPECT_EQ(ProjectTree::findItemOfFrame(&tree, nullptr), nullptr);
    EXPECT_EQ(ProjectTree::itemData(nullptr), nullptr);
    // No PLC is online here, so the run/stop and time columns stay hidden.
    EXPECT_TRUE(tree.isColumnHidden(1));
    EXPECT_TRUE(tree.isColumnHidden(2));
}

// Each record lives with its item: the actions' captures show when the records go.
TEST_F(ProjectTreeTest, RecordsBelongToTheirItemsAndGoWithThem)
{
    // A plain QTreeWidget is enough: the record helpers are static and need no ProjectTree.
    QTreeWidget tree;
    // Counts live records: this pointer is one reference and each captured copy adds one. Two of
    // the three records below capture it, hence 3 before the removal and 1 after it.
    auto alive = std::make_shared<int>(0);
    auto *folder = new QTreeWidgetItem(&tree);
    ProjectTree::setTreeItem(folder, "Folder", new treeItemData(4, [alive] {}, nullptr, static_cast<ProjectMag *>(nullptr)),
                             QString());
    auto *block = new QTreeWidgetItem(folder);
    ProjectTree::setTreeItem(block, "Block", new treeItemData(5, [alive] {}, nullptr, static_cast<PLC_Project *>(nullptr)),
                             QString());
    auto *group = new QTreeWidgetItem(block);
    ProjectTree::setTreeItem(group, "Group", new treeItemData(6, {}, nullptr, static_cast<PLC_Project *>(nullptr)), QString());
    // Left without a record on purpose: itemData must give null for it, and removing the subtree
    // must cope with a child that has none.
    auto *plain = new QTreeWidgetItem(group);
    // The item data holds a raw pointer, which a QVariant does not delete when it goes, so freeing
    // the record takes explicit work by the tree's code.
    EXPECT_STREQ(folder->data(0, Qt::UserRole).typeName(), "treeItemData*");
    EXPECT_EQ(ProjectTree::itemData(plain), nullptr);
    EXPECT_FALSE(ProjectTree::itemData(group)->action) << "a group without action shows no menu";
    EXPECT_EQ(alive.use_count(), 3);
    // Removing the top folder has to release the records of its descendants as well; the block's
    // capture sits one level down.
    ProjectTree::removeItem(&tree, folder);
    EXPECT_EQ(alive.use_count(), 1);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    // removeItem detaches the item but leaves it to the caller. Deleting it also deletes the child
    // items still under it.
    delete folder;
}

// Adds, moves with a rename, and removes one block without ever calling rebuild, so the tree has
// to follow the manager by itself.
TEST_F(ProjectTreeTest, ItemsFollowTheManagers)
{
    ProjectTree tree(project.get());
    SubsManager *subs = project->globalSubs;
    ProgramEditorFrame *block = addBlock(subs, QStringLiteral("Init"));
    ASSERT_TRUE(settle([&] { return ProjectTree::findItemOfFrame(&tree, block) != nullptr; }));
    EXPECT_EQ(ProjectTree::findItemOfFrame(&tree, block)->parent(), tree.branchOf(subs));

    ASSERT_TRUE(subs->moveBlock(block, subs->pathPrefix() + QStringLiteral("/Boot"), QStringLiteral("Start"), subs,
                                QString()));
    // The item is looked up afresh on each poll, since a move may replace it. The null check
    // covers a moment in which the block has no item.
    ASSERT_TRUE(settle([&] {
        QTreeWidgetItem *item = ProjectTree::findItemOfFrame(&tree, block);
        return item && item->text(0) == QLatin1String("Start");
    }));
    EXPECT_EQ(ProjectTree::findItemOfFrame(&tree, block)->parent()->text(0), QStringLiteral("Boot"));

    subs->removeBlockOfFrame(block);
    // Zero children means that the Boot folder went too: emptied but left in place, it would still
    // count as a child of the branch.
    EXPECT_TRUE(settle([&] { return tree.branchOf(subs) && tree.branchOf(subs)->childCount() == 0; }));
}

// A PLC the project gains after the tree was built is followed like the ones it was built with.
TEST_F(ProjectTreeTest, ItemsFollowTheManagersOfAPlcAddedLater)
{
    ProjectTree tree(project.get());
    // The tree already exists, so the new PLC's managers are connected by the rebuild that
    // follows, not by the constructor.
    PLC_Project *plc = addPlc(*project, QStringLiteral("PLC_1"));
    tree.rebuild();
    ProgramEditorFrame *block = addBlock(plc->getFBs(), QStringLiteral("Pump"));
    ASSERT_TRUE(settle([&] { return ProjectTree::findItemOfFrame(&tree, block) != nullptr; }));
    EXPECT_TRUE(ProjectTree::itemPath(ProjectTree::findItemOfFrame(&tree, block)).contains(QStringLiteral("/PLC_1/")));
    tree.rebuild();  // wired again: still followed, once
    plc->getFBs()->removeBlockOfFrame(block);
    EXPECT_TRUE(settle([&] { return ProjectTree::findItemOfFrame(&tree, block) == nullptr; }));
}

// A PLC removed before the tree's next rebuild (an AI turn's restore, a removal) takes its managers with it: its
// branches name no manager any more, and the rebuild lets go of them without reaching for the gone ones.
TEST_F(ProjectTreeTest, APlcRemovedBeforeTheRebuildLeavesNoManagerBehind)
{
    PLC_Project *plc = addPlc(*project, QStringLiteral("PLC_1"));
    ProjectTree tree(project.get());
    // Kept across the removal: the branch item must stay valid until the rebuild, and is not
    // touched after it.
    const QTreeWidgetItem *branch = tree.branchOf(plc->getFBs());
    ASSERT_TRUE(branch);
    ASSERT_EQ(tree.managerOfBranch(branch), plc->getFBs());
    project->removePlc(plc);
    // Must be null rather than the old address, because the manager has been destroyed together
    // with its PLC.
    EXPECT_EQ(tree.managerOfBranch(branch), nullptr);
    tree.rebuild();
    EXPECT_FALSE(childTexts(tree.devicesItem()).contains(QStringLiteral("PLC_1")));
    EXPECT_TRUE(tree.branchOf(project->globalFBs));
}

// Three blocks separate the cases: one marked and later unmarked, one whose tooltip is replaced
// while marked, and one that is never marked.
TEST_F(ProjectTreeTest, AiChangeMarkersClearOnlyTheirOwnTooltip)
{
    ProgramEditorFrame *changed = addBlock(project->globalFCs, QStringLiteral("Clamp"));
    ProgramEditorFrame *noted = addBlock(project->globalFCs, QStringLiteral("Feed"));
    ProgramEditorFrame *quiet = addBlock(project->globalFCs, QStringLiteral("Idle"));
    ProjectTree tree(project.get());
    // Searches on each call, so it stays usable after the rebuild further down, which may replace
    // the items.
    const auto item = [&tree](ProgramEditorFrame *frame) { return ProjectTree::findItemOfFrame(&tree, frame); };
    const QString marker = QStringLiteral("Changed by AI in the latest turn");
    // Plays one AI turn by loading a session whose change records name the given paths. An empty
    // list stands for a turn that changed nothing.
    const auto turn = [](const QStringList &paths) {
        QJsonArray records;
        for (const QString &path : paths)
            records.append(QJsonObject{{QStringLiteral("path"), path}, {QStringLiteral("action"), QStringLiteral("modified")}});
        AiChangeSet::instance()->rebuildFromSessionData({}, QJsonObject{{QStringLiteral("changes"), records}});
    };
    // The upper-case path must still find its block, so paths are matched without regard to case.
    turn({changed->fullPath(true).toUpper(), noted->fullPath(true)});
    EXPECT_EQ(item(changed)->toolTip(0), marker);
    EXPECT_EQ(item(changed)->background(0).color(), QColor(204, 222, 208));
    EXPECT_EQ(item(quiet)->background(0).style(), Qt::NoBrush);
    // Replaces the marker text while the block is still marked. The next turn clears a tooltip
    // when it is the marker, so this one has to survive.
    item(noted)->setToolTip(0, QStringLiteral("a note of its own"));
    turn({});
    EXPECT_TRUE(item(changed)->toolTip(0).isEmpty());
    EXPECT_EQ(item(changed)->background(0).style(), Qt::NoBrush);
    EXPECT_EQ(item(noted)->toolTip(0), QStringLiteral("a note of its own"));
    turn({changed->fullPath(true)});
    tree.rebuild();
    EXPECT_EQ(item(changed)->toolTip(0), marker) << "a rebuilt tree keeps its markers";
    // The change set is one instance for the whole process, so clearing it also keeps these
    // markers out of later tests.
    AiChangeSet::instance()->clear();
    EXPECT_TRUE(item(changed)->toolTip(0).isEmpty());
}

// A block's drag carries its full path as UTF-8, the same form dropBlock takes. Nodes that stand
// for no frame give null, so no drag starts from them.
TEST_F(ProjectTreeTest, DragDataNamesOnlyFrames)
{
    ProgramEditorFrame *block = addBlock(project->globalFCs, QStringLiteral("Clamp"));
    ProjectTree tree(project.get());
    std::unique_ptr<QMimeData> data(ProjectTree::dragData(ProjectTree::findItemOfFrame(&tree, block)));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->formats(), QStringList{"darg_project_tree"}) << "no AI data while the AI chat is not shown";
    EXPECT_EQ(QString::fromUtf8(data->data(QStringLiteral("darg_project_tree"))), block->fullPath(true));
    EXPECT_EQ(ProjectTree::dragData(tree.devicesItem()), nullptr);
    EXPECT_EQ(ProjectTree::dragData(tree.rootItem()), nullptr);
}

// A block dragged from the tree goes into the editor that is current: the
// drag asks for the block's own editor only while no editor is shown.
TEST_F(ProjectTreeTest, DraggingABlockLeavesTheCurrentEditorCurrent)
{
    ProgramEditorFrame *motor = addBlock(project->globalFBs, QStringLiteral("Motor"));
    ProgramEditorFrame *shown = addBlock(project->globalFBs, QStringLiteral("Shown"));
    CurrentFrameWindow window;
    // The window is the tree's parent and becomes its owner, so the tree needs no delete.
    auto *tree = new ProjectTree(project.get(), &window);
    window.setCentralWidget(tree);
    window.resize(400, 600);
    window.show();
    QTreeWidgetItem *node = ProjectTree::findItemOfFrame(tree, motor);
    ASSERT_NE(node, nullptr);
    // An item under a collapsed parent has an empty visual rectangle, which would leave the drag
    // without a point to start from. Expanding the ancestors and scrolling to the node gives it a
    // real one.
    for (QTreeWidgetItem *up = node->parent(); up; up = up->parent())
        up->setExpanded(true);
    tree->scrollToItem(node);
    QList<Framebase *> asked;
    QObject::connect(tree, &ProjectTree::frameActivationRequested, tree, [&asked](Framebase *f) { asked << f; });
    auto drag = [tree, node] { dragFrom(tree->viewport(), tree->visualItemRect(node).center()); };
    window.current = shown;
    drag();
    EXPECT_TRUE(asked.isEmpty()) << "an editor is current: it stays";
    window.current = nullptr;
    drag();
    // Exactly one request: the first drag added nothing to the list.
    EXPECT_EQ(asked, QList<Framebase *>({motor}));
}

// Tries the refused drops first and checks that they left the block alone, then moves it into a
// folder, back to the branch, and into the folder again before saving.
TEST_F(ProjectTreeTest, DropsMoveBlocksWithinTheirType)
{
    SubsManager *fbs = project->globalFBs;
    ProgramEditorFrame *scale = addBlock(fbs, QStringLiteral("Scale"));
    ProgramEditorFrame *anchor = addBlock(fbs, QStringLiteral("Anchor"), 0, fbs->pathPrefix() + QStringLiteral("/Motors"));
    addBlock(project->globalFCs, QStringLiteral("Clamp"));
    ProjectTree tree(project.get());

    const QString path = scale->fullPath(true);
    QTreeWidgetItem *fcBranch = tree.branchOf(project->globalFCs);
    EXPECT_FALSE(tree.dropBlock(path, fcBranch));
    EXPECT_FALSE(tree.dropBlock(path, fcBranch->child(0))) << "a function block never lands among functions";
    EXPECT_FALSE(tree.dropBlock(path, tree.devicesItem()));
    // A path that resolves to no block is refused even though the target branch would accept
    // function blocks.
    EXPECT_FALSE(tree.dropBlock(QStringLiteral("GLOBAL/FB/Missing"), tree.branchOf(fbs)));
    EXPECT_EQ(scale->fullPath(true), path);

    // Dropping on a block means its folder: Anchor lies in Motors, so Scale becomes Motors/Scale.
    // Dropping on the branch itself, as below, puts the block at the top level.
    ASSERT_TRUE(tree.dropBlock(path, ProjectTree::findItemOfFrame(&tree, anchor)));
    EXPECT_EQ(scale->fullPath(true), fbs->pathPrefix() + QStringLiteral("/Motors/Scale"));
    EXPECT_EQ(fbs->findBlockByPath(fbs->pathPrefix() + QStringLiteral("/Motors/Scale")), scale);
    // Brings the nodes in line with the move at once instead of waiting for the event loop, before
    // the next drop picks its target.
    tree.rebuild();
    ASSERT_TRUE(tree.dropBlock(scale->fullPath(true), tree.branchOf(fbs)));
    EXPECT_EQ(scale->fullPath(true), fbs->pathPrefix() + QStringLiteral("/Scale"));

    // The move reaches the saved project.
    ASSERT_TRUE(tree.dropBlock(scale->fullPath(true), ProjectTree::findItemOfFrame(&tree, anchor)));
    ASSERT_TRUE(project->saveProject());
    // A second project object reads the files back, so the result cannot come from the state in
    // memory. The old path must be gone as well, or the block would have been saved twice.
    auto reopened = newProject();
    ASSERT_TRUE(reopened->openProject(project->folder));
    EXPECT_TRUE(reopened->globalFBs->findBlockByPath(fbs->pathPrefix() + QStringLiteral("/Motors/Scale")));
    EXPECT_FALSE(reopened->globalFBs->findBlockByPath(fbs->pathPrefix() + QStringLiteral("/Scale")));
}

// The same tree is asked for its menu before and after a password is set, so the menu must read
// the password each time it is created.
TEST_F(ProjectTreeTest, DecryptIsOfferedOnlyWithAPassword)
{
    ProjectTree tree(project.get());
    const QStringList plain = {"Project settings", "Multi-device data sharing", "Change password/encrypt", "-",
                               "Open folder in File Explorer"};
    EXPECT_EQ(menuTexts(tree.createProjectMenu()), plain);
    project->password = QStringLiteral("abc123");
    QStringList locked = plain;
    // Index 3 places the entry after the password item and before the separator. The label ends in
    // an invisible zero-width non-joiner, which the exact comparison requires.
    locked.insert(3, QStringLiteral("Decrypt\u200c"));
    EXPECT_EQ(menuTexts(tree.createProjectMenu()), locked);
    QMenu *devices = tree.createDevicesMenu();
    EXPECT_EQ(devices->objectName(), QStringLiteral("blackmenu"));
    EXPECT_EQ(menuTexts(devices), QStringList{"Add Device"});
}

// Covers the button's whole life: shown for an online PLC, pressed at different intervals, and
// removed together with its columns once the PLC is offline.
TEST_F(ProjectTreeTest, RunStopButtonTakesOnePressPerInterval)
{
    PLC_Project *plc = addPlc(*project, QStringLiteral("PLC_0"));
    ProjectTree tree(project.get());
    tree.show();
    QTreeWidgetItem *item = ProjectTree::plcItems(&tree).first();
    // Set before the button is asked for, and cleared before it is removed: column visibility
    // depends on whether a PLC is online.
    plc->online = true;
    ProjectTree::setRunStopButton(&tree, item, true);
    EXPECT_FALSE(tree.isColumnHidden(1));
    EXPECT_EQ(item->text(2), QStringLiteral("  0ms  "));
    StopRunButton *button = ProjectTree::runStopButton(&tree, item);
    ASSERT_TRUE(button);
    QList<bool> emitted;
    QObject::connect(&tree, &ProjectTree::sigProgramRunStopClicked,
                     [&](QTreeWidgetItem *from, bool checked) {
                         EXPECT_EQ(from, item);
                         emitted.append(checked);
                     });
    // Time since the previous press and whether the new one counts. The button goes on at 100000
    // ms, ignores the press at 500 ms and goes off at 900 ms, which gives the signals true, false.
    const struct
    {
        qint64 sinceLastMs;
        bool toggles;
    } presses[] = {{100000, true}, {500, false}, {900, true}};
    bool checked = false;
    for (const auto &press : presses) {
        // Moves the last press into the past instead of sleeping. Time that passes before the
        // click only lengthens the interval, so the limit is tested with a wide margin on both
        // sides.
        button->lastPressMs = QDateTime::currentMSecsSinceEpoch() - press.sinceLastMs;
        QTest::mouseClick(button, Qt::LeftButton);
        if (press.toggles)
            checked = !checked;
        EXPECT_EQ(button->isChecked(), checked) << press.sinceLastMs;
    }
    EXPECT_EQ(emitted, QList<bool>({true, false}));

    plc->online = false;
    ProjectTree::setRunStopButton(&tree, item, false);
    EXPECT_FALSE(ProjectTree::runStopButton(&tree, item));
    EXPECT_TRUE(tree.isColumnHidden(1)) << "no PLC online: the columns go";
}

// Changing from one status to another must keep the widget in column 1, compared here by address,
// so that repeated updates do not pile up labels. StatusNone takes it away.
TEST_F(ProjectTreeTest, StatusAnimationSwapsInOneLabel)
{
    ProjectTree tree(project.get());
    QTreeWidgetItem *item = tree.devicesItem();
    ProjectTree::setItemStatus(item, ProjectTree::StatusGreen);
    QWidget *label = tree.itemWidget(item, 1);
    ASSERT_TRUE(label);
    ProjectTree::setItemStatus(item, ProjectTree::StatusRed);
    EXPECT_EQ(tree.itemWidget(item, 1), label);
    EXPECT_EQ(ProjectTree::itemStatus(item), ProjectTree::StatusRed);
    ProjectTree::setItemStatus(item, ProjectTree::StatusNone);
    EXPECT_FALSE(tree.itemWidget(item, 1));
}

// Renames through the real inline editor, which changes the label shown in the tree and leaves the
// PLC's name as it was.
TEST_F(ProjectTreeTest, RenamingAPlcNodeSetsItsLabel)
{
    PLC_Project *plc = addPlc(*project, QStringLiteral("PLC_0"));
    plc->label = QStringLiteral("Press");
    ProjectTree tree(project.get());
    tree.show();
    QTreeWidgetItem *item = ProjectTree::plcItems(&tree).first();
    // startRename takes no item and works on the current one.
    tree.setCurrentItem(item);
    tree.startRename();
    auto *editor = tree.findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), QStringLiteral("Press")) << "the editor starts with the label, not the name";
    editor->setText(QStringLiteral("Press 2"));
    QTest::keyClick(editor, Qt::Key_Return);  // the delegate commits from the event loop
    EXPECT_TRUE(settle([&] { return plc->label == QLatin1String("Press 2"); }));
    EXPECT_EQ(plc->name, QStringLiteral("PLC_0"));
    // The item must not stay editable after the rename, or the view's own edit triggers could open
    // an editor without startRename.
    EXPECT_FALSE(item->flags() & Qt::ItemIsEditable);
}

// The global type nodes under DTU open their frames and run their menu for the current node.
TEST_F(ProjectTreeTest, TypeNodesExportToTheLibraryAndFeedTheAiChat)
{
    ProjectTree tree(project.get());
    // DTU is the second of the root's fixed children; its two children are the struct form and
    // then the enum form.
    QTreeWidgetItem *dtu = tree.rootItem()->child(1);
    ASSERT_EQ(dtu->text(0), QStringLiteral("DTU"));
    ASSERT_EQ(dtu->childCount(), 2);
    const Framebase *frames[] = {project->structForm, project->enumForm};
    for (int i = 0; i < 2; ++i) {
        const treeItemData *data = ProjectTree::itemData(dtu->child(i));
        EXPECT_EQ(dtu->child(i)->text(0), frames[i]->title());
        EXPECT_EQ(data->kind, 5);
        EXPECT_EQ(data->frame, frames[i]);
        EXPECT_TRUE(data->action);
    }

    // Creates a new menu per call, because its actions act on the node that is current. A disabled
    // or missing entry is silently skipped, so the expectations after the call have to show that
    // it ran.
    auto trigger = [&](const QString &text) {
        QMenu *menu = tree.createTypeMenu();
        EXPECT_EQ(menu->objectName(), QStringLiteral("blackmenu"));
        for (QAction *action : menu->actions()) {
            if (action->text() == text && action->isEnabled())
                action->trigger();
        }
        delete menu;
    };
    tree.setCurrentItem(dtu->child(1));
    EXPECT_EQ(menuTexts(tree.createTypeMenu()), (QStringList{"Export to library", "-", "Add to Current AI"}));
    QMenu *menu = tree.createTypeMenu();
    EXPECT_FALSE(menu->actions().last()->isEnabled()) << "no main window to take the path";
    delete menu;

    CommandWindow chat;
    // Enables the AI entry, which was disabled while this pointer was null. The window is a local
    // that the project does not own, so the pointer is reset at the end, before the window goes
    // out of scope.
    project->mainWindow = &chat;
    QStringList seen;
    // Closes the export dialog as it opens and notes its class; a modal dialog left open would
    // block the test.
    ModalAnswerer answerer([&](QWidget *modal) {
        seen << QString::fromLatin1(modal->metaObject()->className());
        modal->close();
    });
    trigger("Export to library");
    EXPECT_EQ(seen, QStringList{"ExportToLibDlg"});
    trigger("Add to Current AI");
    tree.setCurrentItem(dtu->child(0));
    trigger("Add to Current AI");
    // Lets queued deliveries reach the window before the comparison.
    QCoreApplication::processEvents();
    // Two separate deliveries of one path each, in trigger order: the enum node was current first,
    // then the struct node.
    EXPECT_EQ(chat.received, (QList<QStringList>{{project->enumForm->fullPath(true)},
                                                 {project->structForm->fullPath(true)}}));
    project->mainWindow = nullptr;
}
