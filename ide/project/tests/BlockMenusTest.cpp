/*
 * Checks the project tree's context menus, the folder and block dialogs they open, and the shadows
 * through which a PLC refers to global interrupt programs. A test adds blocks, builds a tree with
 * select() so that an item is current, then creates a menu or calls a handler. Modal dialogs are
 * answered by a ModalAnswerer set up beforehand, and results are read from the managers, the
 * recording host or the test editors' call paths. Items belong to the tree they came from, so they
 * have to be fetched again after the next select().
 */
#include "ProjectFixture.h"
#include "UserStructureType.h"

#include <frames/FrameHost.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/tests/CommandWindow.h>
#include <frames/tests/Screenshot.h>
#include <frames/tests/TestProgramEditor.h>
#include <project/AddsubfunDialog.h>
#include <project/FoldInputDlg.h>
#include <project/ImportIqriDlg.h>
#include <project/ShadowManager.h>
#include <project/PLC_Project.h>
#include <project/ProjectToolPaths.h>
#include <project/ProjectTree.h>
#include <project/SubsManager.h>
#include <project/TreeItemData.h>

#include <QComboBox>
#include <QDomDocument>
#include <QJsonDocument>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

class BlockMenusTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        project->mainWindow = &host;
        plc = addPlc(*project, QStringLiteral("PLC1"));
    }
    void TearDown() override
    {
        // The tree holds the raw project pointer and must be gone before the base class takes the
        // project down.
        tree.reset();
        ProjectFixture::TearDown();
    }

    static QStringList menuTexts(QMenu *menu)
    {
        QStringList out;
        if (!menu)
            return {QStringLiteral("<none>")};
        for (QAction *action : menu->actions())
            out.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        delete menu;
        return out;
    }
    // The action still belongs to the menu, so the caller has to keep the menu alive while using
    // it. Unlike menuTexts(), this deletes nothing.
    static QAction *action(QMenu *menu, const QString &text)
    {
        for (QAction *entry : menu->actions()) {
            if (entry->text() == text)
                return entry;
        }
        return nullptr;
    }
    // A fresh tree with the item of a frame, or of a manager's branch, current.
    void select(SubsManager *manager, ProgramEditorFrame *block = nullptr, const QString &folder = QString())
    {
        tree = std::make_unique<ProjectTree>(project.get());
        QTreeWidgetItem *item = block ? ProjectTree::findItemOfFrame(tree.get(), block) : manager->branchItem();
        // The folder is given relative to the branch and walked one level at a time: "Motors/Axis"
        // looks for Motors among the branch's children, then for Axis below it. Names must match
        // exactly. If a part is missing, the item becomes null, the inner loop is skipped for the
        // rest and the check below fails.
        for (const QString &part : folder.split('/', Qt::SkipEmptyParts)) {
            QTreeWidgetItem *next = nullptr;
            for (int i = 0; item && i < item->childCount() && !next; ++i) {
                if (item->child(i)->text(0) == part)
                    next = item->child(i);
            }
            item = next;
        }
        ASSERT_TRUE(item);
        tree->setCurrentItem(item);
    }

    RecordingHost host;
    PLC_Project *plc = nullptr;
    std::unique_ptr<ProjectTree> tree;
};

} // namespace

TEST_F(BlockMenusTest, MenusFollowTypeContentAndOnlineState)
{
    SubsManager *subs = plc->getSubPrograms();
    select(subs);
    EXPECT_EQ(menuTexts(subs->createBranchMenu()), QStringList({"New", "-", "Paste"}));

    ProgramEditorFrame *motor = addBlock(plc->getFBs(), "Motor");
    select(plc->getFBs());
    EXPECT_EQ(menuTexts(plc->getFBs()->createBranchMenu()),
              QStringList({"New", "New Folder", "-", "Export to library", "Batch Delete", "-", "Paste"}));
    // The entry belongs to a PLC's branch alone; the global branch is where such programs are
    // taken from.
    EXPECT_TRUE(menuTexts(plc->getInterrupts()->createBranchMenu()).contains("Import from global"));
    EXPECT_FALSE(menuTexts(project->globalInterrupts->createBranchMenu()).contains("Import from global"));

    select(plc->getFBs(), motor);
    const QStringList offline = menuTexts(plc->getFBs()->createBlockMenu());
    EXPECT_EQ(offline, QStringList({"Import CSV File", "Refresh", "Open Containing Folder", "Export to library", "Edit",
                                    "Copy", "Paste", "Delete", "Copy Name", "Print", "Change Password/Encrypt",
                                    "Decrypt", "Build", "Read Only", "-", "Add to Current AI"}));

    // While the PLC is online its branch offers no menu at all, and a block's menu shrinks to
    // entries that leave the block unchanged: Edit, Delete, Paste, Build and Read Only are among
    // those that go.
    plc->online = true;
    EXPECT_EQ(menuTexts(plc->getFBs()->createBranchMenu()), QStringList{"<none>"});
    EXPECT_EQ(menuTexts(project->globalFBs->createFolderMenu()), QStringList{"<none>"});
    EXPECT_EQ(menuTexts(plc->getFBs()->createBlockMenu()),
              QStringList({"Open Containing Folder", "Export to library", "Copy Name", "Print", "-",
                           "Add to Current AI"}));
    plc->online = false;
}

// A block's "Add to Current AI" hands its path to the main window's chat.
TEST_F(BlockMenusTest, AddToCurrentAiSendsTheBlockPathToTheChat)
{
    CommandWindow window;
    project->mainWindow = &window;
    ProgramEditorFrame *motor = addBlock(plc->getFBs(), "Motor");
    select(plc->getFBs(), motor);
    std::unique_ptr<QMenu> menu(plc->getFBs()->createBlockMenu());
    QAction *add = action(menu.get(), "Add to Current AI");
    ASSERT_TRUE(add);
    add->trigger();
    // The window is local to this test, so the project is pointed back at the host before the
    // window is destroyed; TearDown() would otherwise meet a dangling pointer.
    project->mainWindow = &host;
    // Exactly one command with one argument, the block's full path.
    EXPECT_EQ(window.received, QList<QStringList>{{motor->fullPath(true)}});
}

TEST_F(BlockMenusTest, FolderNamesAndLookups)
{
    struct Case
    {
        QStringList taken;
        int start;
        QString expected;
    };
    // From 0 the bare name is tried first, then _1, _2 and so on. A start above 0 skips the bare
    // name: with 3, New Fold_3 is taken and New Fold_4 is the answer. The comparison minds case
    // here, so "new fold" does not occupy "New Fold".
    const Case cases[] = {
        {{}, 0, "New Fold"},
        {{"New Fold"}, 0, "New Fold_1"},
        {{"New Fold", "New Fold_1"}, 0, "New Fold_2"},
        {{"new fold"}, 0, "New Fold"},
        {{"New Fold_3"}, 3, "New Fold_4"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(defaultFolderName(c.taken, c.start), c.expected) << c.taken.join(',').toStdString();

    SubsManager *fbs = plc->getFBs();
    // Adding the block also creates its folder, which the next lines build on.
    addBlock(fbs, "Pump", 0, "PLC1/FB/Motors");
    EXPECT_FALSE(fbs->addFolder("motors")) << "the present folder is found whatever its case";
    ASSERT_TRUE(fbs->addFolder("Motors/Axis"));
    EXPECT_EQ(fbs->folderPaths(), QStringList({"PLC1/FB", "PLC1/FB/Motors", "PLC1/FB/Motors/Axis"}));

    // New Folder in a folder holding New Fold and New Fold_1 proposes New Fold_2.
    ASSERT_TRUE(fbs->addFolder("Motors/New Fold"));
    ASSERT_TRUE(fbs->addFolder("Motors/New Fold_1"));
    select(fbs, nullptr, "Motors");
    QString proposed;
    {
        ModalAnswerer answerer([&](QWidget *modal) {
            if (auto *dialog = qobject_cast<FoldInputDlg *>(modal)) {
                proposed = dialog->lineEdit->text();
                dialog->pushButtonOK->click();
            }
        });
        // Numbering looks at the current folder's own subfolders. Motors must be the current item,
        // since the branch itself holds no New Fold and would give the bare name.
        fbs->addNewFold();
    }
    EXPECT_EQ(proposed, "New Fold_2");
    EXPECT_TRUE(fbs->folderPaths().contains("PLC1/FB/Motors/New Fold_2"));

    // An empty folder lives until the project is closed.
    ASSERT_TRUE(project->saveProject());
    // A second project object reads the saved files, so nothing kept in memory can help. Motors
    // returns because Pump lies in it; Axis and the three New Fold folders are empty and do not.
    auto reopened = newProject();
    ASSERT_TRUE(reopened->openProject(project->folder));
    EXPECT_EQ(reopened->findPlc("PLC1")->getFBs()->folderPaths(), QStringList({"PLC1/FB", "PLC1/FB/Motors"}));
}

TEST_F(BlockMenusTest, FolderRenameMovesBlocksAndTheirCallers)
{
    SubsManager *fbs = plc->getFBs();
    ProgramEditorFrame *fb1 = addBlock(fbs, "FB1", 0, "PLC1/FB/Motors");
    ProgramEditorFrame *inner = addBlock(fbs, "FB2", 0, "PLC1/FB/Motors/Axis");
    // Main calls the same block twice, and both entries have to follow. The third path lies
    // outside Motors and must stay as it is.
    testEditor(plc->mainFrame())->callPaths = QStringList{"PLC1/FB/Motors/FB1", "PLC1/FB/Motors/FB1", "PLC1/FB/Other"};
    // This caller sits in the global library and calls a block in a subfolder, so the rename has
    // to search beyond the PLC and carry the remaining path along.
    ProgramEditorFrame *caller = addBlock(project->globalSubs, "Caller");
    testEditor(caller)->callPaths = QStringList{"PLC1/FB/Motors/Axis/FB2"};

    select(fbs, nullptr, "Motors");
    QStringList refused;
    {
        ModalAnswerer answerer([&](QWidget *modal) {
            auto *dialog = qobject_cast<FoldInputDlg *>(modal);
            if (!dialog)
                return;
            {
                ModalAnswerer inner;  // the outer one does not run again while it waits here
                dialog->pushButtonOK->click();  // the unchanged name is taken
                // The texts are copied out because the inner answerer ends with this scope. The
                // dialog is still open after the refusal, so the second name can be entered in it.
                refused = inner.texts;
            }
            dialog->lineEdit->setText("Drives");
            dialog->pushButtonOK->click();
        });
        fbs->renameFold();
    }
    EXPECT_EQ(refused, QStringList{"Error|Existing function names!"});
    EXPECT_EQ(fb1->fullPath(true), "PLC1/FB/Drives/FB1");
    EXPECT_EQ(inner->fullPath(true), "PLC1/FB/Drives/Axis/FB2");
    // The manager's lookup has to change together with the blocks: the new path leads to the same
    // frame, and the old one to nothing.
    EXPECT_EQ(fbs->findBlockByPath("PLC1/FB/Drives/FB1"), fb1);
    EXPECT_FALSE(fbs->findBlockByPath("PLC1/FB/Motors/FB1"));
    EXPECT_EQ(testEditor(plc->mainFrame())->callPaths,
              QStringList({"PLC1/FB/Drives/FB1", "PLC1/FB/Drives/FB1", "PLC1/FB/Other"}));
    EXPECT_EQ(testEditor(caller)->callPaths, QStringList{"PLC1/FB/Drives/Axis/FB2"});
}

TEST_F(BlockMenusTest, DeletingAFolderDeletesItsSubfoldersAndClosesTabs)
{
    SubsManager *fbs = plc->getFBs();
    ProgramEditorFrame *a = addBlock(fbs, "A", 0, "PLC1/FB/Motors");
    ProgramEditorFrame *b = addBlock(fbs, "B", 0, "PLC1/FB/Motors/Axis");
    // MotorsX begins with the name of the deleted folder. Deleting by a plain text prefix would
    // take this block along.
    ProgramEditorFrame *kept = addBlock(fbs, "C", 0, "PLC1/FB/MotorsX");
    select(fbs, nullptr, "Motors");
    QStringList asked;
    {
        ModalAnswerer answerer(answerWith(QDialogButtonBox::Yes));
        fbs->deleteFold();
        asked = answerer.texts;
    }
    EXPECT_EQ(asked, QStringList{"Delete|Are you sure you want to delete the folder ? \n The folder and its contents "
                                 "will be deleted"});
    // The blocks are deleted by now. The two pointers are only compared with the recorded
    // addresses and must not be dereferenced.
    EXPECT_TRUE(host.closed.contains(a));
    EXPECT_TRUE(host.closed.contains(b));
    EXPECT_EQ(fbs->blockList(), QList<ProgramEditorFrame *>{kept});
    EXPECT_EQ(fbs->folderPaths(), QStringList({"PLC1/FB", "PLC1/FB/MotorsX"}));
}

TEST_F(BlockMenusTest, BatchDeleteListsBlocksWithTheirDescriptions)
{
    SubsManager *fbs = project->globalFBs;
    ProgramEditorFrame *pump = addBlock(fbs, "Pump", 0, "GLOBAL/FB/Motors");
    // The surrounding blanks are there on purpose: the tooltip is expected to show the description
    // trimmed.
    pump->comment = "  Pump control ";
    ProgramEditorFrame *valve = addBlock(fbs, "Valve");
    select(fbs);
    QStringList rows, tips, asked;
    {
        // Two dialogs come one after the other. The first is known by its list widget; anything
        // else is taken for the confirmation and answered with Yes.
        ModalAnswerer answerer([&](QWidget *modal) {
            if (auto *list = modal->findChild<QListWidget *>("listWidget")) {
                for (int i = 0; i < list->count(); ++i) {
                    rows.append(list->item(i)->text());
                    tips.append(list->item(i)->toolTip());
                }
                // Row 1 is Pump. Blocks directly in the branch are listed before those in folders,
                // so Valve comes first although it was added later.
                list->item(1)->setCheckState(Qt::Checked);
                saveScreenshot(modal, "screenshots", "batch_delete_dialog");
                modal->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            } else {
                answerWith(QDialogButtonBox::Yes)(modal);
            }
        });
        fbs->batchDeleteTriggered();
        asked = answerer.texts;
    }
    EXPECT_EQ(rows, QStringList({"GLOBAL/FB/Valve", "GLOBAL/FB/Motors/Pump"}));
    // Valve has no description, so its tooltip is the bare path without the labels.
    EXPECT_EQ(tips, QStringList({"GLOBAL/FB/Valve", "Path: GLOBAL/FB/Motors/Pump\nDescription: Pump control"}));
    EXPECT_EQ(asked, QStringList{"Batch Delete|Do you really want to delete 1 selected items?"});
    EXPECT_EQ(fbs->blockList(), QList<ProgramEditorFrame *>{valve});
    EXPECT_TRUE(host.closed.contains(pump));
}

TEST_F(BlockMenusTest, BlockDialogProposesAndRefusesNames)
{
    addBlock(plc->getFBs(), "FB_0");
    ProgramEditorFrame *motor = addBlock(project->globalFBs, "Motor");
    addBlock(project->globalFBs, "Drive");
    {
        // A null block means that a new one is to be created. FB_0 exists in PLC1 only, yet the
        // proposal for the global library is FB_1: names are compared across the whole project.
        AddsubfunDialog dialog(project.get(), 3, nullptr, "GLOBAL/FB", 255, QString(), QString(), false);
        EXPECT_EQ(dialog.lineEdit_name->text(), "FB_1");
        EXPECT_EQ(dialog.windowTitle(), "Create new function block");
        EXPECT_EQ(dialog.comboBox->count(), 2);
        EXPECT_EQ(dialog.comboBox_pos->currentText(), "GLOBAL/FB");
        EXPECT_FALSE(dialog.comboBox_retrunType->isEnabled());
        saveScreenshot(&dialog, "screenshots", "block_dialog");
        // "fb_0" and "motor" differ from existing blocks in case alone, one in the PLC and one in
        // the library. The other two are refused although no block bears them. A refusal leaves
        // the dialog's result at Rejected, so one dialog serves all four.
        for (const char *name : {"fb_0", "INT_TO_REAL", "Any_To_Any", "motor"}) {
            ModalAnswerer answerer;
            dialog.lineEdit_name->setText(name);
            dialog.accept();
            EXPECT_EQ(answerer.texts, QStringList{"Error|Existing function names!"}) << name;
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
        }
        // What can be typed: a letter first, then letters, digits and "_", 19 at most.
        struct Typed
        {
            const char *keys;
            const char *shown;
        };
        const Typed typed[] = {{"9abc", "abc"}, {"_x", "x"}, {"Abcdefghij_123456789XYZ", "Abcdefghij_12345678"}};
        for (const Typed &t : typed) {
            dialog.lineEdit_name->clear();
            // Real key events are sent because the limits apply to typing. In "9abc" the digit is
            // dropped and the rest goes in. In the long name ten letters, the underscore and eight
            // digits make 19, and the remaining keys have no effect.
            QTest::keyClicks(dialog.lineEdit_name, t.keys);
            EXPECT_EQ(dialog.lineEdit_name->text(), t.shown) << t.keys;
        }
    }
    // Subprograms and interrupt programs can be written in one language only, while the function
    // block dialog above offered two.
    for (int type : {2, 5}) {
        AddsubfunDialog dialog(project.get(), type, nullptr, "PLC1/" + QString(type == 2 ? "SUB" : "IRQC"), 255,
                               QString(), QString(), false);
        EXPECT_EQ(dialog.comboBox->count(), 1);
        EXPECT_EQ(dialog.comboBox->itemText(0), "LD");
    }
    {
        AddsubfunDialog dialog(project.get(), 3, motor, "GLOBAL/FB", 0, QString(), QString(), false);
        EXPECT_EQ(dialog.windowTitle(), "Modify function block");
        // A new block called "motor" was refused above. Here the dialog edits Motor itself, and
        // its own name in another case is no conflict.
        dialog.lineEdit_name->setText("MOTOR");
        ModalAnswerer answerer;
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(answerer.texts.isEmpty());
    }
    {
        // A structure is no return type (the function keeps its return type's kind alone): it is not
        // offered, and the list tells where a structure goes instead; its elementary types are.
        const UserStructureType pair(QStringLiteral("Pair"), {{"a", "INT"}, {"b", "REAL"}});
        // The structure is declared first, so it exists while the dialog fills its list and its
        // absence there is a choice of the dialog.
        AddsubfunDialog dialog(project.get(), 4, nullptr, "GLOBAL/FC", 255, QString(), QString(), false);
        EXPECT_TRUE(dialog.comboBox_retrunType->isEnabled());
        // A code that the list does not hold selects Void, and returnType() then answers 0xFFFF,
        // not the code that was set.
        dialog.setReturnType(0x7777);
        EXPECT_EQ(dialog.comboBox_retrunType->currentText(), "Void");
        EXPECT_EQ(dialog.returnType(), 0xFFFF);
        EXPECT_EQ(dialog.comboBox_retrunType->findText("Pair"), -1);
        EXPECT_GE(dialog.comboBox_retrunType->findText("REAL"), 0);
        EXPECT_TRUE(dialog.comboBox_retrunType->toolTip().contains("return a structure or an array through a "
                                                                   "VAR_OUTPUT or a VAR_IN_OUT"));
    }
}

TEST_F(BlockMenusTest, FolderDialogSimplifiesAndRefusesBlankNames)
{
    FoldInputDlg dialog("New Fold", {"Taken"});
    EXPECT_EQ(dialog.windowTitle(), "Folder name");
    EXPECT_EQ(dialog.lineEdit->maxLength(), 30);
    saveScreenshot(&dialog, "screenshots", "folder_name_dialog");
    struct Case
    {
        const char *text;
        const char *message;
        bool accepted;
    };
    // A raw string: the quotes and the backslash stand for themselves and must match the message
    // character by character.
    const char *notPlain = R"(Error|The folder name may not contain "/", "\", ".." or start with ".".)";
    // An empty message means that no window may appear. The three path-like names share one text,
    // as a folder name becomes part of a path and must stay a single part of it.
    const Case cases[] = {{"   ", "Error|Empty names!", false},
                          {"Taken", "Error|Existing function names!", false},
                          {"../../Elsewhere", notPlain, false},
                          {"A/B", notPlain, false},
                          {".hidden", notPlain, false},
                          {"  Motor   Axis ", "", true}};
    for (const Case &c : cases) {
        ModalAnswerer answerer;
        // The same dialog is used for all rows, so the result is reset; an earlier outcome could
        // otherwise pass for the current one.
        dialog.setResult(QDialog::Rejected);
        dialog.lineEdit->setText(c.text);
        dialog.pushButtonOK->click();
        EXPECT_EQ(answerer.texts.join(';'), c.message) << c.text;
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.text;
    }
    // The ends are trimmed and inner runs of blanks become one, which makes "Motor Axis" of the
    // last entry.
    EXPECT_EQ(dialog.folderName(), "Motor Axis");
}

TEST_F(BlockMenusTest, NewAsksTheDialogAndOpensTheBlock)
{
    SubsManager *fcs = project->globalFCs;
    ASSERT_TRUE(fcs->addFolder("Math"));
    select(fcs, nullptr, "Math");
    {
        ModalAnswerer answerer([](QWidget *modal) {
            if (auto *dialog = qobject_cast<AddsubfunDialog *>(modal)) {
                EXPECT_EQ(dialog->comboBox_pos->currentText(), "GLOBAL/FC/Math");
                dialog->comboBox_retrunType->setCurrentIndex(dialog->comboBox_retrunType->findText("INT"));
                dialog->plainTextEdit->setPlainText("scales");
                dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
            }
        });
        // The name field is not touched, so the block gets the proposed name. FC_0 is the first
        // free one and lands in Math, the folder that was current.
        fcs->addSubLd();
    }
    auto *created = fcs->findBlockByPath("GLOBAL/FC/Math/FC_0");
    ASSERT_TRUE(created);
    EXPECT_EQ(created->comment, "scales");
    // 0xFFFF is what the dialog reports for Void, so any other value shows that the choice of INT
    // reached the block.
    EXPECT_NE(created->fcReturnType(), 0xFFFF);
    EXPECT_EQ(host.activated.value(0), created);
}

TEST_F(BlockMenusTest, InterruptShadowsNumberShowAndStoreThemselves)
{
    // The names are chosen for the import below: IRQ_A gets a shadow beforehand, IRQ_C has a
    // namesake in the PLC, and IRQ_B meets only "irq_b", which differs in case and does not hide
    // it.
    ProgramEditorFrame *irqA = addBlock(project->globalInterrupts, "IRQ_A");
    ProgramEditorFrame *irqB = addBlock(project->globalInterrupts, "IRQ_B");
    addBlock(project->globalInterrupts, "IRQ_C");
    ProgramEditorFrame *own = addBlock(plc->getInterrupts(), "Own");
    addBlock(plc->getInterrupts(), "IRQ_C");
    addBlock(plc->getInterrupts(), "irq_b");
    ShadowManager *shadows = plc->ensureShadowManager();
    ASSERT_TRUE(shadows->addShadow(irqA->fullPath(true)));

    // The import offers what is neither referenced nor hidden by an own program of that exact name.
    QStringList offered;
    {
        ModalAnswerer answerer([&](QWidget *modal) {
            auto *dialog = qobject_cast<ImportIqriDlg *>(modal);
            if (!dialog)
                return;
            QTreeWidgetItem *root = dialog->treeWidget->topLevelItem(0);
            saveScreenshot(dialog, "screenshots", "interrupt_import_dialog");
            for (int i = 0; i < root->childCount(); ++i) {
                offered.append(root->child(i)->text(0));
                root->child(i)->setCheckState(0, Qt::Checked);
            }
            dialog->btnOK->click();
        });
        // The dialog runs within this emit, so the offered names and the new shadow can be read on
        // the next lines.
        emit plc->getInterrupts()->sigAddShadow(false);
    }
    EXPECT_EQ(offered, QStringList{"IRQ_B"});
    ASSERT_EQ(shadows->shadows().size(), 2);
    Shadow *a = shadows->shadows().at(0);
    Shadow *b = shadows->shadows().at(1);
    // Shadows and the PLC's own interrupt programs share one range of numbers, so a shadow may
    // clash neither with another shadow nor with Own.
    EXPECT_NE(a->irqId(), b->irqId());
    EXPECT_NE(a->irqId(), own->irqId);
    // The shadow has a path of its own below the PLC, while its target remains the global block
    // itself and is not copied.
    EXPECT_EQ(b->fullPath(true), "PLC1/IRQC_SHANDOW/IRQ_B");
    EXPECT_EQ(b->targetBlock(), irqB);

    select(plc->getInterrupts());
    QTreeWidgetItem *branch = plc->getInterrupts()->branchItem();
    ASSERT_TRUE(branch);
    EXPECT_EQ(branch->child(0)->text(0), "Import from gloabl");
    EXPECT_EQ(branch->child(0)->childCount(), 2);
    EXPECT_EQ(ShadowManager::shadowIconPath(a), ":/ambrel/images/Quote.png");

    // Pasting into the shadow folder does nothing; its menu and the shadows' menu follow the online state.
    EXPECT_EQ(menuTexts(shadows->createFolderMenu()), QStringList{"Import from gloabel"});
    EXPECT_EQ(menuTexts(shadows->createShadowMenu()), QStringList{"Delete"});
    plc->online = true;
    EXPECT_EQ(menuTexts(shadows->createShadowMenu()), QStringList{"<none>"});
    plc->online = false;

    // Stored numbers come back as they were; an element without a path is ignored.
    const qint16 secondId = b->irqId();
    QDomDocument document;
    QDomElement element = document.createElement("Shadow");
    shadows->save(&document, element);
    // Only the first number is altered. Reading back 42 there and the old number in the second
    // shows that stored numbers are kept and not handed out anew.
    element.firstChildElement().setAttribute("IrqId", 42);
    element.appendChild(document.createElement("shadow_Item"));
    shadows->open(element);
    // Three elements were read, one of them without a path, and the earlier shadows were replaced
    // instead of added to: 2, not 3 or 4.
    ASSERT_EQ(shadows->shadows().size(), 2);
    EXPECT_EQ(shadows->shadows().at(0)->irqId(), 42);
    EXPECT_EQ(shadows->shadows().at(1)->irqId(), secondId);
    EXPECT_EQ(shadows->shadows().at(1)->targetBlock(), irqB);

    // The folder goes with the last shadow.
    ASSERT_TRUE(shadows->removeShadowByPath("PLC1/IRQC_SHANDOW/IRQ_A"));
    // The path is gone after the first removal, so a repeated call reports false. Removal by
    // target returns a count instead, here 1 for IRQ_B.
    EXPECT_FALSE(shadows->removeShadowByPath("PLC1/IRQC_SHANDOW/IRQ_A"));
    EXPECT_EQ(shadows->removeShadowsByTarget(irqB->fullPath(true)), 1);
    // The tree has to be built anew, as the old one was made while shadows still existed.
    select(plc->getInterrupts());
    for (int i = 0; i < plc->getInterrupts()->branchItem()->childCount(); ++i)
        EXPECT_NE(plc->getInterrupts()->branchItem()->child(i)->text(0), "Import from gloabl");
}

TEST_F(BlockMenusTest, AFullInterruptRangeGivesMinusOne)
{
    ProgramEditorFrame *global = addBlock(project->globalInterrupts, "Tick");
    ShadowManager *shadows = plc->ensureShadowManager();
    Shadow *shadow = nullptr;
    // Shadows of the same program can be added repeatedly, each taking a number, until none is
    // left and -1 is given. The limit of 1000 only keeps the loop finite; if the range had not run
    // out by then, the check below fails.
    for (int i = 0; i < 1000; ++i) {
        shadow = shadows->addShadow(global->fullPath(true));
        if (shadow->irqId() == -1)
            break;
    }
    ASSERT_EQ(shadow->irqId(), -1);
    QDomDocument document;
    QDomElement element = document.createElement("Shadow");
    shadows->save(&document, element);
    // The shadow without a number was added last and is therefore the last child. It is saved all
    // the same, with -1 as its text.
    EXPECT_EQ(element.lastChildElement().attribute("IrqId"), "-1");
}

TEST_F(BlockMenusTest, AConnectedPlcMonitorsItsOwnCopyOfTheGlobalProgram)
{
    ProgramEditorFrame *global = addBlock(project->globalInterrupts, "Tick");
    Shadow *shadow = plc->ensureShadowManager()->addShadow(global->fullPath(true));
    // Monitoring is tied to a PLC, and a global program has none of its own. The shadow therefore
    // opens a copy owned by its PLC, and targetFrame() leads to that copy while monitoring is on.
    shadow->setMonitor(true);
    ProgramEditorFrame *copy = shadow->monitorCopy();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, global);
    EXPECT_EQ(copy->ownerPlc(), plc);
    EXPECT_TRUE(copy->isMonitoring());
    EXPECT_FALSE(global->isMonitoring());
    EXPECT_EQ(host.activated.value(0), copy);
    EXPECT_EQ(shadow->targetFrame(), copy);

    shadow->setMonitor(false);
    EXPECT_FALSE(shadow->monitorCopy());
    // After the switch-off the copy serves as an address to compare with and nothing more. Its tab
    // is closed and the global program is shown in its place.
    EXPECT_EQ(host.closed.value(0), copy);
    EXPECT_EQ(host.activated.value(1), global);
}

TEST_F(BlockMenusTest, TheAssistantReadsAndDeletesInterruptShadows)
{
    ProgramEditorFrame *irq = addBlock(project->globalInterrupts, "IRQ_A");
    ShadowManager *shadows = plc->ensureShadowManager();
    Shadow *shadow = shadows->addShadow(irq->fullPath(true));
    ASSERT_TRUE(shadow);

    const AiFrameReadResult read = shadow->aiReadContent(1, 0, {});
    // Both sides are compared as JSON objects, so the order of the keys does not matter. Reading a
    // shadow gives data about the reference, not the text of the program behind it.
    EXPECT_EQ(QJsonDocument::fromJson(read.content.toUtf8()).object(),
              (QJsonObject{{"path", "PLC1/IRQC_SHANDOW/IRQ_A"},
                           {"plc", "PLC1"},
                           {"src_path", irq->fullPath(true)},
                           {"irq_id", shadow->irqId()},
                           {"name", shadow->title()}}));
    EXPECT_EQ(read.metadata["content_shape"], "metadata");
    // Without a PLC the "plc" key is left out altogether, and deletion reports that the path
    // cannot be resolved.
    Shadow loose(nullptr, irq->fullPath(true), 3);
    EXPECT_FALSE(QJsonDocument::fromJson(loose.aiReadContent(1, 0, {}).content.toUtf8()).object().contains("plc"));
    EXPECT_EQ(loose.aiDeleteFrame(nullptr).errorCode, "path_not_found");
    // A shadow only refers to a program, so both ways of writing are refused; a change has to be
    // made in the global program.
    EXPECT_EQ(shadow->aiWriteContent("x", {}).errorCode, "not_writable");
    EXPECT_EQ(shadow->aiApplyContentPatch({}, {}).errorCode, "not_writable");

    // A shadow the manager does not list is not found by its path.
    Shadow unlisted(plc, "GLOBAL/IRQC/Gone", 7);
    const AiFrameDeleteResult missing = unlisted.aiDeleteFrame(project.get());
    EXPECT_EQ(missing.errorCode, "not_found");
    EXPECT_EQ(missing.errorMessage, "IRQ shadow not found: " + unlisted.fullPath(true));

    select(plc->getInterrupts());
    QTreeWidgetItem *branch = plc->getInterrupts()->branchItem();
    ASSERT_TRUE(branch);
    // Counted while the shadow folder is still there, for the comparison after the deletion.
    const int children = branch->childCount();
    ToolPathTarget target;
    // An empty string means that the path was resolved; otherwise the text would say why not. The
    // target then holds the shadow as a frame, and deletion goes through that general type.
    ASSERT_EQ(project->resolveToolPath("PLC1/IRQC_SHANDOW/IRQ_A", target), QString());
    ASSERT_EQ(target.frame, shadow);
    const AiFrameDeleteResult deleted = target.frame->aiDeleteFrame(project.get());
    EXPECT_TRUE(deleted.ok && deleted.deleted);
    // The shadow has left the manager, so neither the pointer nor target.frame may be used from
    // here on.
    EXPECT_TRUE(shadows->shadows().isEmpty());
    // The last shadow takes its folder with it.
    select(plc->getInterrupts());
    // The branch is fetched again because select() has replaced the tree that the old pointer
    // belonged to.
    branch = plc->getInterrupts()->branchItem();
    ASSERT_TRUE(branch);
    EXPECT_EQ(branch->childCount(), children - 1);
    for (int i = 0; i < branch->childCount(); ++i)
        EXPECT_NE(branch->child(i)->text(0), "Import from gloabl");
}
