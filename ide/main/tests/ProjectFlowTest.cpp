/*
 * Drives the IDE's main window through what a user does with a project: creating, opening, saving,
 * moving, compiling, simulating and closing it, with the docks, palette, tree and menus that
 * follow. The tests put their projects into the fixture's folder and act through menu actions,
 * clicks, keys or slots. A modal dialog holds up the call that opens it, so a ModalAnswerer is set
 * up beforehand; it fills in or dismisses the dialog and keeps the texts for the checks. Settings,
 * URL handlers and the message singletons are shared by the process, which is why several tests
 * put back what they change.
 */
#include <app/Global.h>
#include <agent/chat/ChartPathTokens.h>
#include <main/MainWindow.h>
#include <app/StatusBarManager.h>
#include <main/PlcStatusCtrl.h>
#include <main/HistoryStack.h>
#include <main/InnerMainFarme.h>
#include <main/WelcomeForm.h>
#include <foundation/files/tests/FolderFiles.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/tests/CurrentFrameWindow.h>
#include <frames/tests/ModalAnswerer.h>
#include <frames/tests/TestProgramEditor.h>
#include <project/SubsManager.h>
#include <project/TreeItemData.h>
#include <plcmodel/InstructionCatalogue.h>
#include <plcmodel/PlcHostServices.h>
#include <online/device/ConnectDialog.h>
#include <online/link/PLCEthConnect.h>
#include <project/AddPlcDialog.h>
#include <project/AddsubfunDialog.h>
#include <project/HmiDevice.h>
#include <project/IdePlcServices.h>
#include <project/LibraryDialogs.h>
#include <project/NewProjectDialog.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/ProjectTree.h>
#include <project/tests/OnlineTestSupport.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <hmidesigner/HmiDesigner.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <variables/panel/FBVarEditForm.h>
#include <st/forms/StEditVarForm.h>
#include <st/forms/StEditor.h>

#include "IdeFixture.h"
#include "Screenshot.h"

#include <gtest/gtest.h>
#include <TestScreenshots.h>

#include <QAbstractItemView>
#include <QCompleter>
#include <QPointer>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QPushButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QDockWidget>
#include <QFile>
#include <QMenu>
#include <QTreeWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QWebEngineView>
#include <QLabel>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <csignal>
#include <QTimer>
#include <app/BulidOutMessage.h>
#include <app/BuildDockWidget.h>
#include <app/LocalHelpLauncher.h>
#include <app/buildMainwnd.h>
#include <QApplication>
#include <QClipboard>
#include <app/FolderArchive.h>
#include <frames/Framebase.h>
#include <ladder/Contacts.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/UserFunc_Element.h>
#include <ladder/ldeditsForm.h>
#include <st/forms/StEditor.h>
#include <st/widget/StEditForm.h>
#include <variables/panel/FBVarEditForm.h>
#include <variables/tables/FBVarTreeModel.h>
#include <ladder/CmdLineEdit.h>
#include <ladder/DialogCmdInput.h>
#include <ladder/LDScene.h>
#include <ladder/LadderParams.h>
#include <frames/FunForm.h>
#include <frames/FunTabForm.h>
#include <frames/FunTree.h>
#include <QAbstractItemView>
#include <QCompleter>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTabBar>
#include <QToolButton>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTreeWidgetItem>

namespace {

// Shared steps of the tests below. Every path is built from the fixture's box, so tests name their
// projects freely and still know where each one lies on disk.
class ProjectFlow : public IdeFixture
{
protected:
    // The result ends with a slash. Callers append names such as PRJ/Project.xml to it without a
    // separator and compare it as text with the folder the project reports, so a form without the
    // slash would break both.
    QString folder(const QString &name) const { return box.filePath(name) + QLatin1Char('/'); }
    // A new project in a fresh folder of that name; its folder.
    QString createIn(MainWindow &window, const QString &name) const
    {
        const QString path = folder(name);
        // EXPECT is used because a failing ASSERT returns without a value and so compiles only in
        // void functions. The path comes back even when the creation failed; a test that goes on
        // to use the project asserts window.project() first.
        EXPECT_TRUE(QDir().mkpath(path));
        EXPECT_TRUE(window.createProject(path));
        return path;
    }
    // A ladder function block of the open project's global manager.
    static ProgramEditorFrame *addGlobalFb(MainWindow &window, const QString &name)
    {
        SubsManager *fbs = window.project()->globalFBs;
        // The 0 makes a ladder block; the ST tests pass 1 in the same place. The result can be
        // null, which callers check before they use the frame.
        return fbs->newBlock(name, fbs->pathPrefix(), 0, QString());
    }
    // A new project's PLC_0, whose Main increments D300 on every scan, started with "Start simulation" from its
    // node; null with the reason in *why where it is not online.
    PLC_Project *startIncrementingSimulation(MainWindow &window, QString *why)
    {
        // The box has to be in Main before the start, as the simulator runs the program the
        // project holds at that moment. The && keeps writeAlwaysOnBox() from being called with a
        // null PLC.
        PLC_Project *plc = showWithNewPlc(window, QStringLiteral("Simulated"));
        if (!plc || !writeAlwaysOnBox(plc, QStringLiteral("INC"), {QStringLiteral("D300")})) {
            *why = QStringLiteral("no PLC with its Main");
            return nullptr;
        }
        // Set up before the entry is triggered, so that boxes shown during the start are met while
        // the trigger call is still running. Their texts then serve as the reason handed back in
        // *why.
        ModalAnswerer answerer;
        // Both conditions are needed: the menu entry can be found and triggered while the start
        // itself comes to nothing, and then only the online flag tells.
        if (!triggerPlcMenuEntry(plc, QStringLiteral("Start simulation")) || !plc->online) {
            *why = answerer.texts.join('\n');
            return nullptr;
        }
        return plc;
    }
};

// Fills the project dialog through its setters and accepts it.
void acceptProjectDialog(QWidget *modal, const QString &location, const QString &name, const QString &text = {})
{
    auto *dialog = qobject_cast<NewProjcetDialog *>(modal);
    if (!dialog) {
        // A window of another kind is closed and not left standing, since an open modal would hold
        // up the call that showed it, and the test with it.
        modal->close();
        return;
    }
    saveScreenshot(*dialog, QStringLiteral("new-project-dialog.png"));
    dialog->setFolder(location);
    // An empty name keeps the one the dialog already shows. Project Settings is accepted this way
    // with nothing but a new location.
    if (!name.isEmpty())
        dialog->setProjectName(name);
    if (!text.isEmpty())
        dialog->setDescription(text);
    // The OK button is clicked instead of calling accept(), so whatever the button's own handler
    // does is part of the test.
    dialog->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
}

bool holdsProject(const QString &folder)
{
    // The folder must end with a slash, as folder() gives it. The file's presence is what counts;
    // its content is not read.
    return QFile::exists(folder + QStringLiteral("PRJ/Project.xml"));
}

QStringList childTexts(QTreeWidgetItem *item)
{
    // A null item gives an empty list, since the loop tests the pointer before it asks for the
    // child count. A failed lookup then shows up as a wrong list and not as a crash.
    QStringList out;
    for (int i = 0; item && i < item->childCount(); ++i)
        out.append(item->child(i)->text(0));
    return out;
}

} // namespace

TEST_F(ProjectFlow, NewProjectIsWrittenAndShownInTheTree)
{
    MainWindow window;
    window.show();
    const QString path = createIn(window, QStringLiteral("Demo Project"));
    ASSERT_TRUE(window.project());
    EXPECT_TRUE(QFile::exists(path + QStringLiteral("PRJ/Project.xml")));
    ASSERT_TRUE(window.projectTreeOfProject());
    QTreeWidgetItem *root = window.projectTreeOfProject()->rootItem();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->text(0), QStringLiteral("Demo Project"));
    // The whole list is compared, so the order of the branches and their spelling count as well as
    // their presence.
    EXPECT_EQ(childTexts(root), QStringList({"Devices", "DTU", "Global SubFun", "Global Function Block(FB)",
                                             "Global Function(FC)", "Global Interrupt"}));
    EXPECT_FALSE(window.welcomeDock()->isVisible());
    EXPECT_EQ(window.findChild<QDockWidget *>(QStringLiteral("dockWidgettree"))->windowTitle(),
              QStringLiteral("Demo Project"));
    saveScreenshot(window, QStringLiteral("main-window-project.png"));

    {
        // Each answerer lives in a block of its own, so its texts hold the question of that one
        // close and its answer does not reach into the next.
        ModalAnswerer answerer(answerWith(QDialogButtonBox::Yes));
        EXPECT_TRUE(window.closeProject(true));
        EXPECT_EQ(answerer.texts, QStringList({"Project Close|Close the current project?"}));
    }
    EXPECT_FALSE(window.project());
    EXPECT_TRUE(window.welcomeDock()->isVisible()) << "the welcome page returns";

    ASSERT_TRUE(window.openProject(path));
    EXPECT_EQ(window.project()->folder, path);
    // Setting a field in memory is enough to get the other question. Nothing here tells the
    // project that it was changed, so the close has to find the difference by itself.
    window.project()->comment = QStringLiteral("changed");
    {
        ModalAnswerer answerer(answerWith(QDialogButtonBox::Cancel));
        EXPECT_FALSE(window.closeProject(true));
        EXPECT_EQ(answerer.texts,
                  QStringList({"Project Close|Do you need to save the current changes and close project?"}));
    }
    EXPECT_TRUE(window.project()) << "Cancel keeps the project open";
    {
        ModalAnswerer answerer(answerWith(QDialogButtonBox::No));
        EXPECT_TRUE(window.closeProject(true));
    }
}

namespace {

// The branch menu's New of a block manager in the project tree, its dialog given the name and the language; the
// block made.
bool newBlockThroughTheMenu(SubsManager *blocks, const QString &name, const QString &language)
{
    // Without a tree or a branch node there is no menu to open. The caller's EXPECT then names the
    // block that could not be made.
    if (!blocks->tree() || !blocks->branchItem())
        return false;
    blocks->tree()->setCurrentItem(blocks->branchItem());
    // The menu belongs to this function and owns the action found in it, so it has to stay alive
    // until trigger() has returned.
    const std::unique_ptr<QMenu> menu(blocks->createBranchMenu());
    QAction *entry = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text() == QLatin1String("New"))
            entry = action;
    }
    if (!entry)
        return false;
    bool chosen = false;
    ModalAnswerer answerer([&](QWidget *modal) {
        auto *dialog = qobject_cast<AddsubfunDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        dialog->lineEdit_name->setText(name);
        const int at = dialog->comboBox->findText(language);
        chosen = at >= 0;
        // A language the dialog does not offer leaves chosen false and the preset index in place.
        // OK is clicked all the same, so the dialog ends and trigger() returns; the function then
        // answers false.
        if (chosen)
            dialog->comboBox->setCurrentIndex(at);
        // The click is put off until this handler has returned, so the dialog does not end while
        // the handler still works on it. The dialog is also the timer's context object: if it is
        // destroyed first, the click is dropped.
        QTimer::singleShot(0, dialog, [dialog] { dialog->buttonBox->button(QDialogButtonBox::Ok)->click(); });
    });
    entry->trigger();
    // Three things make a success: the language was on offer, no box left a text behind, and the
    // block is found under the manager's prefix, a slash and the name.
    return chosen && answerer.texts.isEmpty() && blocks->findBlockByPath(blocks->pathPrefix() + QLatin1Char('/') + name);
}

} // namespace

// A project the IDE made itself through its own dialogs, with a PLC, the types it starts with and a block of every
// kind in every language its dialog offers, opens without an error on the status bar, in this IDE and in a new one.
TEST_F(ProjectFlow, AProjectTheIdeMadeOpensWithoutAnErrorOnTheStatusBar)
{
    // The editors and variable frames a user's IDE has.
    installBuildParts();
    QString path;
    {
        // This window goes at the end of the block, so the project is opened further down by
        // windows that did not make it and can rely only on what is on disk.
        MainWindow window;
        window.show();
        path = createIn(window, QStringLiteral("Made here"));
        addDeviceOfModel(window, "QV110", "PLC0");
        PLC_Project *plc = window.project()->plcs.front();
        // Each manager is paired with the languages to try, and a block is named by prefix and
        // language: Sub with LD gives SubLD, GFb with ST gives GFbST. That makes ten blocks, none
        // sharing a name with another.
        const struct
        {
            SubsManager *blocks;
            const char *prefix;
            QStringList languages;
        } kinds[] = {
            {plc->getSubPrograms(), "Sub", {"LD"}},
            {plc->getFBs(), "Fb", {"LD", "ST"}},
            {plc->getFCs(), "Fc", {"LD", "ST"}},
            {plc->getInterrupts(), "Irq", {"LD"}},
            {window.project()->globalFBs, "GFb", {"LD", "ST"}},
            {window.project()->globalFCs, "GFc", {"LD", "ST"}},
        };
        for (const auto &kind : kinds) {
            for (const QString &language : kind.languages) {
                const QString name = QLatin1String(kind.prefix) + language;
                EXPECT_TRUE(newBlockThroughTheMenu(kind.blocks, name, language)) << name.toStdString();
            }
        }
        // An empty list means the save had nothing to report. The project is then closed without a
        // question, so everything the next window sees must have been written here.
        EXPECT_EQ(saveWithCtrlS(window), QStringList());
        ASSERT_TRUE(window.closeProject(false));
    }
    for (int open = 0; open < 2; ++open) {
        // A new IDE each time.
        MainWindow window;
        window.show();
        QStringList shown;
        // Connected before the open, because the messages of interest arrive while it runs. The
        // lambda holds shown by reference and the status bar manager is a singleton that outlives
        // this round, so the connection has to be cut before shown goes out of scope.
        const QMetaObject::Connection noted = QObject::connect(StatusBarManager::instance(), &StatusBarManager::statusBarMessageChanged,
                                                      [&shown](const QString &text) { shown << text; });
        openThroughMenu(window, path);
        ASSERT_TRUE(window.project());
        // The open can go on working after the call has returned. A second of running event loop
        // lets late messages arrive before the type frames are shown.
        QTest::qWait(1000);
        // Each type frame shown, then saved with Ctrl+S for the next open.
        for (Framebase *types : {window.project()->enumForm, window.project()->structForm}) {
            FrameHost::of(&window)->activateFrame(types, QString());
            QTest::qWait(300);
        }
        EXPECT_EQ(saveWithCtrlS(window), QStringList());
        QTest::qWait(300);
        QObject::disconnect(noted);
        // Both spellings are looked for because contains() minds the case. The round is printed
        // with the text, so a failure of the first open can be told from one that the save of that
        // round brought about.
        for (const QString &text : shown)
            EXPECT_FALSE(text.contains("Error") || text.contains("error")) << open << ": " << text.toStdString();
        ASSERT_TRUE(window.closeProject(false));
    }
    uninstallBuildParts();
}

TEST_F(ProjectFlow, RecentListKeepsPathsAsGiven)
{
    QStringList ten;
    // The list starts with eleven paths, Project0 to Project10. Opening Project5 again moves it to
    // the front and leaves eleven. Opening a new one also gives eleven and not twelve, so the last
    // path has dropped out.
    for (int i = 0; i < 11; ++i)
        ten.append(QStringLiteral("/p/Project%1/").arg(i));
    const QStringList after = ProjectSession::recentProjectsAfterOpening(ten, QStringLiteral("/p/Project5/"));
    EXPECT_EQ(after.size(), 11);
    EXPECT_EQ(after.first(), QStringLiteral("/p/Project5/"));
    EXPECT_EQ(after.count(QStringLiteral("/p/Project5/")), 1);
    EXPECT_EQ(ProjectSession::recentProjectsAfterOpening(ten, QStringLiteral("/p/New/")).size(), 11);
    EXPECT_EQ(ProjectSession::recentProjectsAfterOpening({"/p/Demo/"}, QStringLiteral("/p/demo/")).size(), 2)
        << "folders differing in case are two folders";

    MainWindow window;
    const QString path = createIn(window, QStringLiteral("CamelCase"));
    ASSERT_TRUE(window.project());
    ASSERT_TRUE(window.recentProjectsMenu());
    const QList<QAction *> entries = window.recentProjectsMenu()->actions();
    ASSERT_EQ(entries.size(), 1);
    // The menu text is the entry's number, a blank and the path with its trailing slash. The
    // setting HIS_PROJECT holds the path in the same form without the number.
    EXPECT_EQ(entries.first()->text(), QStringLiteral("1 ") + path);
    EXPECT_EQ(Global::instance()->params.value(QStringLiteral("HIS_PROJECT")).toStringList(), QStringList{path});
    ModalAnswerer answerer(answerWith(QDialogButtonBox::Yes));
    EXPECT_TRUE(window.closeProject(true));
}

TEST_F(ProjectFlow, FolderDialogMarksProjectFolders)
{
    const QString archive = folder(QStringLiteral("A"));
    const QString plain = folder(QStringLiteral("B"));
    const QString tree = folder(QStringLiteral("C"));
    for (const QString &f : {archive, plain, tree + QStringLiteral("PRJ")})
        ASSERT_TRUE(QDir().mkpath(f));
    // Either of two files marks a project folder: prj.data at its top or PRJ/Project.xml below it.
    // Empty files will do, since the provider is asked only whether the folder holds a project.
    // Each temporary QFile closes its file at the end of its statement.
    QFile(archive + QStringLiteral("prj.data")).open(QIODevice::WriteOnly);
    QFile(tree + QStringLiteral("PRJ/Project.xml")).open(QIODevice::WriteOnly);
    EXPECT_TRUE(ProjectFolderIconProvider::holdsProject(QFileInfo(archive)));
    EXPECT_TRUE(ProjectFolderIconProvider::holdsProject(QFileInfo(tree)));
    EXPECT_FALSE(ProjectFolderIconProvider::holdsProject(QFileInfo(plain)));
    EXPECT_FALSE(ProjectFolderIconProvider::holdsProject(QFileInfo(QStringLiteral("/"))));

    // The dialog's path box opens a typed folder; a cancelled dialog gives nothing.
    MainWindow window;
    QString shown;
    QString chosen;
    {
        ModalAnswerer answerer([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            // Qt's own file dialog gives its path box the name lookInCombo. A native dialog has no
            // such child; the handler then closes it, shown stays empty and the comparison below
            // fails.
            auto *lookIn = dialog ? dialog->findChild<QComboBox *>(QStringLiteral("lookInCombo")) : nullptr;
            if (!lookIn || !lookIn->isEditable()) {
                modal->close();
                return;
            }
            // Blanks are typed on both sides, as a pasted path may carry them; the dialog is
            // expected to open the folder without them.
            lookIn->lineEdit()->setText(QStringLiteral("  ") + tree + QStringLiteral("  "));
            QTest::keyClick(lookIn->lineEdit(), Qt::Key_Return);
            // Return must open the folder and not accept the dialog, so the directory is read
            // here, before reject() ends it.
            shown = QDir(dialog->directory()).absolutePath();
            saveScreenshot(*dialog, QStringLiteral("open-project-dialog.png"));
            dialog->reject();
        });
        chosen = window.chooseProjectFolder();
    }
    EXPECT_EQ(shown, QDir(tree).absolutePath());
    EXPECT_TRUE(chosen.isEmpty());
}

TEST_F(ProjectFlow, NewProjectAndDeviceThroughTheDialogs)
{
    MainWindow window;
    window.show();
    {
        ModalAnswerer answerer([this](QWidget *modal) {
            // The location given is the parent folder. The dialog adds the name to it, so the
            // project lands in Press Line below the box.
            acceptProjectDialog(modal, box.path(), QStringLiteral("Press Line"), QStringLiteral("A#B&C"));
        });
        window.on_actionNFile_triggered();
    }
    const QString path = folder(QStringLiteral("Press Line"));
    ASSERT_TRUE(window.project());
    EXPECT_EQ(window.project()->folder, path);
    EXPECT_TRUE(holdsProject(path));
    // The description was entered as A#B&C: each of the two signs comes back as a blank, and the
    // letters stay.
    EXPECT_EQ(window.project()->comment, QStringLiteral("A B C"));

    {
        ModalAnswerer answerer([](QWidget *modal) {
            auto *dialog = qobject_cast<addPLCDialog *>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            QTreeWidget *list = dialog->deviceTree();
            ASSERT_GT(list->topLevelItemCount(), 0) << "the installed device list is read";
            // The first device of the first group is taken. The type expected below, QV110, holds
            // only while the installed list begins with it.
            list->setCurrentItem(list->topLevelItem(0)->child(0));
            saveScreenshot(*dialog, QStringLiteral("add-device-dialog.png"));
            // The slot is called by name through the meta object, which works whatever access the
            // class gives it.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        window.projectTreeOfProject()->addNewDevice();
    }
    ProjectTree *tree = window.projectTreeOfProject();
    EXPECT_EQ(childTexts(tree->devicesItem()), QStringList{"PLC_0"});
    ASSERT_EQ(window.project()->plcs.size(), 1u);
    EXPECT_EQ(window.project()->plcs.front()->type, QStringLiteral("QV110"));
    window.on_actionsaveproject_triggered();
    // The save goes on in the background after the action has returned. Reading the file before it
    // has ended could find the state without the new device.
    ASSERT_TRUE(waitForBackgroundSave(window));
    QFile saved(path + QStringLiteral("PRJ/Project.xml"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("PLC_0"));
    saveScreenshot(window, QStringLiteral("main-window-new-device.png"));
    ModalAnswerer answerer(answerWith(QDialogButtonBox::Yes));
    EXPECT_TRUE(window.closeProject(true));
}

TEST_F(ProjectFlow, SaveAsKeepsTheOldFolder)
{
    MainWindow window;
    const QString old = createIn(window, QStringLiteral("Demo"));
    ASSERT_TRUE(window.project());
    {
        ModalAnswerer answerer([this](QWidget *modal) { acceptProjectDialog(modal, box.path(), QStringLiteral("Copy")); });
        // The first argument picks the task: 2 is Save As, which leaves the old folder alone, and
        // 1 is Project Settings, which moves the project.
        EXPECT_TRUE(window.runProjectDialog(2, QStringLiteral("Save As Project")));
    }
    const QString copy = folder(QStringLiteral("Copy"));
    EXPECT_EQ(window.project()->folder, copy);
    EXPECT_TRUE(holdsProject(copy));
    EXPECT_TRUE(holdsProject(old)) << "save as keeps the old folder";
    EXPECT_EQ(window.projectTreeOfProject()->rootItem()->text(0), QStringLiteral("Copy"));
    EXPECT_EQ(window.findChild<QDockWidget *>(QStringLiteral("dockWidgettree"))->windowTitle(), QStringLiteral("Copy"));
    ModalAnswerer answerer(answerWith(QDialogButtonBox::Yes));
    EXPECT_TRUE(window.closeProject(true));
}

// Project Settings moves the project; the old folder goes only after a
// verified save, and never as a whole when it holds the new folder.
TEST_F(ProjectFlow, ProjectSettingsMovesOnlyAfterAVerifiedSave)
{
    // A plain file takes the name blocker, so no folder can be made below it. That makes
    // blocker/Demo a target whose save has to fail, whatever rights the test runs with.
    QFile(box.filePath(QStringLiteral("blocker"))).open(QIODevice::WriteOnly);
    // Demo/Inner lies inside the old folder: the old project has to go while the folder around the
    // new one stays. Demo is the place the project is in already, so it counts as moved and its
    // files must still be there. The case below the plain file leaves everything where it was.
    const struct
    {
        const char *target;  // below the test folder
        bool moved;
        bool oldKept;        // the old folder still holds its project
    } cases[] = {
        {"Moved", true, false},
        {"Demo/Inner", true, false},
        {"Demo", true, true},
        {"blocker/Demo", false, true},
    };
    for (const auto &c : cases) {
        const QString old = folder(QStringLiteral("Demo"));
        // Rounds use the same start folder and some leave things behind in it, such as the
        // untouched project of a failed move. Each one therefore begins with an empty Demo.
        QDir(old).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(old));
        MainWindow window;
        ASSERT_TRUE(window.createProject(old));
        QFile(old + QStringLiteral("notes.txt")).open(QIODevice::WriteOnly);
        const QString target = folder(QString::fromLatin1(c.target));
        QStringList texts;
        {
            ModalAnswerer answerer([&](QWidget *modal) {
                QString location = target;
                // The dialog gets the location without the slash that folder() adds. Here the
                // location is the project's folder itself and not its parent, and the empty name
                // in the next call leaves the name alone.
                location.chop(1);
                acceptProjectDialog(modal, location, QString());
            });
            EXPECT_EQ(window.runProjectDialog(1, QStringLiteral("Project Settings")), c.moved) << c.target;
            texts = answerer.texts;
        }
        // A failed move must leave the project pointing at the old folder. Otherwise the next save
        // would go to a place that could not be written.
        EXPECT_EQ(window.project()->folder, c.moved ? target : old) << c.target;
        EXPECT_EQ(holdsProject(target), c.moved) << c.target;
        EXPECT_EQ(holdsProject(old), c.oldKept) << c.target;
        if (!c.moved) {
            EXPECT_EQ(texts.size(), 1) << "a failed save is reported";
        }
        EXPECT_TRUE(window.closeProject(false));
        QDir(target).removeRecursively();
    }
}

TEST(NavigationHistory, VisitsBehaveLikeABrowserHistory)
{
    // Two entries are the same only when path and tab index both agree, which is why a0 and a1
    // exist beside a. An index of -1 means that no tab is recorded.
    const HistoryEntry a{"A", -1}, b{"B", -1}, c{"C", -1}, d{"D", -1}, a1{"A", 1}, a0{"A", 0};
    QStringList alive{"A", "B", "C", "D"};
    // The predicate reads alive through a reference, so taking a path off that list is all a step
    // has to do to delete a frame. The history learns of it only when it asks.
    const HistoryStack::Showable showable = [&](const HistoryEntry &e) { return alive.contains(e.path); };
    const auto paths = [](const HistoryStack &h) {
        QStringList out;
        for (const HistoryEntry &e : h.entries())
            out.append(e.path + (e.tabIndex >= 0 ? QString::number(e.tabIndex) : QString()));
        return out;
    };
    struct Step
    {
        char op;  // v visit, b backward, f forward, x delete the frame
        HistoryEntry entry;
    };
    // In the first case A, B and C bring the position to 2 and two steps back bring it to 0;
    // visiting D then drops B and C, leaving A and D at position 1. In the second, C is current
    // when B goes, so a single step back passes B, takes it out and lands on A at position 0.
    const struct
    {
        const char *name;
        QList<Step> steps;
        QStringList entries;
        int position;
    } cases[] = {
        {"a visit after going back drops the forward part",
         {{'v', a}, {'v', b}, {'v', c}, {'b', {}}, {'b', {}}, {'v', d}}, {"A", "D"}, 1},
        {"a deleted frame is skipped", {{'v', a}, {'v', b}, {'v', c}, {'x', b}, {'b', {}}}, {"A", "C"}, 0},
        {"revisiting the current entry adds nothing", {{'v', a}, {'v', a}}, {"A"}, 0},
        {"another tab is another entry", {{'v', a0}, {'v', a1}, {'v', a0}, {'v', a0}}, {"A0", "A1", "A0"}, 2},
        {"backward at the first entry does nothing", {{'v', a}, {'b', {}}, {'b', {}}}, {"A"}, 0},
        {"forward at the last entry does nothing", {{'v', a}, {'v', b}, {'f', {}}}, {"A", "B"}, 1},
        {"forward after backward", {{'v', a}, {'v', b}, {'b', {}}, {'f', {}}}, {"A", "B"}, 1},
    };
    for (const auto &c : cases) {
        // The list is filled up again for each case, since a case that deletes a frame shortens it
        // for good.
        alive = QStringList{"A", "B", "C", "D"};
        HistoryStack history;
        for (const Step &step : c.steps) {
            if (step.op == 'v')
                history.push(step.entry, showable);
            else if (step.op == 'b')
                history.backward(showable);
            else if (step.op == 'f')
                history.forward(showable);
            else
                alive.removeAll(step.entry.path);
        }
        EXPECT_EQ(paths(history), c.entries) << c.name;
        EXPECT_EQ(history.position(), c.position) << c.name;
    }

    // A vanished last entry: Backward shows the one before it, never past the end.
    HistoryStack history;
    alive = QStringList{"A", "B", "C"};
    for (const HistoryEntry &e : {a, b, c})
        history.push(e, showable);
    alive = QStringList{"A"};
    // C is current, and both C and B are gone by now. One call has to pass over the two and give
    // A; the pointer is checked before it is used.
    const HistoryEntry *shown = history.backward(showable);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->path, QStringLiteral("A"));
}

TEST_F(ProjectFlow, ActivatingFramesRecordsTheHistory)
{
    // Registered before the blocks are made, so that they come up with the light test editors in
    // place of the real ones.
    registerTestEditors();
    MainWindow window;
    const QString path = createIn(window, QStringLiteral("History"));
    ASSERT_TRUE(window.project());
    SubsManager *fbs = window.project()->globalFBs;
    QList<ProgramEditorFrame *> blocks;
    for (const char *name : {"A", "B", "C"})
        blocks.append(fbs->newBlock(QString::fromLatin1(name), fbs->pathPrefix(), 0, QString()));
    // newBlock() gives null for a block it could not make, so one count over the list covers all
    // three.
    ASSERT_EQ(blocks.count(nullptr), 0);
    // Creating the project may have recorded visits of its own, so the checks count from here and
    // not from zero.
    const int before = window.history().entries().size();
    window.activateFrame(blocks[0]);
    EXPECT_EQ(window.history().entries().size(), before + 1) << "one visit, one entry";
    window.activateFrame(blocks[0]);
    EXPECT_EQ(window.history().entries().size(), before + 1);
    EXPECT_EQ(window.innerWindow()->currentDock()->widget(), blocks[0]);
    EXPECT_FALSE(window.welcomeDock()->isVisible()) << "no welcome page while a frame is current";
    window.activateFrame(blocks[1]);
    window.activateFrame(blocks[2]);
    EXPECT_EQ(ProjectTree::itemData(window.projectTreeOfProject()->currentItem())->frame, blocks[2])
        << "the tree follows the shown frame";
    saveScreenshot(window, QStringLiteral("main-window-frames-open.png"));

    // The dock is closed first and the block removed after it. C is current and the visit of B is
    // still recorded, so Backward has to pass from C over B to A, and Forward from A over the same
    // gap to C.
    window.closeFrame(blocks[1]);
    fbs->removeBlockOfFrame(blocks[1]);
    window.findChild<QAction *>(QStringLiteral("actionBackward"))->trigger();
    EXPECT_EQ(window.innerWindow()->currentDock()->widget(), blocks[0]) << "the deleted frame is skipped";
    window.findChild<QAction *>(QStringLiteral("actionForward"))->trigger();
    EXPECT_EQ(window.innerWindow()->currentDock()->widget(), blocks[2]);

    // Any text in the hash makes the block a protected one. Its dock is closed first, so that
    // showing it again has to pass the check for protection and does not simply raise a dock
    // already there.
    blocks[0]->passwordHash = QStringLiteral("0123");
    window.closeFrame(blocks[0]);
    window.activateFrame(blocks[0]);
    EXPECT_FALSE(window.innerWindow()->hasFrameDock(blocks[0])) << "a protected block is not shown";
    EXPECT_TRUE(window.closeProject(false));
    EXPECT_TRUE(window.history().entries().isEmpty());
}

// A window deleted while its project is open (a test that stops early, a quit without a close
// event): the project and its frames go while the window they report to is whole.
TEST_F(ProjectFlow, AWindowDeletedWithItsProjectOpenLetsTheProjectGoFirst)
{
    registerTestEditors();
    // Held by pointer so that the window can be destroyed in the middle of the test, with the
    // checks still to come.
    auto window = std::make_unique<MainWindow>();
    window->show();
    createIn(*window, QStringLiteral("Left Open"));
    ASSERT_TRUE(window->project());
    PLC_Project *plc = window->project()->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"),
                                                 QStringLiteral("QV110"), 0x110);
    SubsManager *fbs = plc->getFBs();
    // A QPointer turns null when its object is destroyed. That is how the end of the test tells
    // whether a frame outlived its project, without touching freed memory.
    QList<QPointer<ProgramEditorFrame>> blocks;
    for (const char *name : {"A", "B", "C"}) {
        blocks.append(fbs->newBlock(QString::fromLatin1(name), fbs->pathPrefix(), 0, QString()));
        ASSERT_TRUE(blocks.last());
        window->activateFrame(blocks.last());
    }
    // The first block current: as its dock closes, the next one becomes current, which the window records.
    window->activateFrame(blocks.first());
    ASSERT_EQ(window->innerWindow()->frameDocks().size(), 3);
    // The spy keeps its own list of the signals it saw, so the count can be read after the window
    // is gone. One signal is right: none would mean the views were never told, two that the
    // project was let go twice.
    QSignalSpy released(&window->session(), &ProjectSession::aboutToClose);
    window.reset();
    EXPECT_EQ(released.count(), 1) << "the views were not released before the window went";
    for (const auto &block : blocks)
        EXPECT_FALSE(block) << "a frame outlived its project";
}

// Compile (F4) builds every PLC of the project and shows what each reported.
TEST_F(ProjectFlow, CompileBuildsEveryPlc)
{
    registerLadderEditor();
    MainWindow window;
    window.show();
    createIn(window, QStringLiteral("Compile"));
    ProjectMag *project = window.project();
    ASSERT_TRUE(project);
    PLC_Project *first = project->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    PLC_Project *second = project->addPlc(QStringLiteral("PLC_1"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    // A report carries three values: the PLC's name or Global, the path of the block concerned,
    // and the text. The loop below reads the first and the third.
    QSignalSpy reports(BulidOutMessage::instance(), &BulidOutMessage::sendShowBuildInfo);
    QAction *compile = window.findChild<QAction *>(QStringLiteral("actionChangle"));
    ASSERT_TRUE(compile);
    EXPECT_TRUE(compile->isEnabled());
    compile->trigger();
    // Code words exist only after a build has succeeded; the ST test below finds them empty after
    // a failed one.
    EXPECT_FALSE(first->codeWords.isEmpty());
    EXPECT_FALSE(second->codeWords.isEmpty());
    QStringList successes;
    for (const QList<QVariant> &report : reports) {
        if (report.at(2).toString() == QStringLiteral("build success, no error!"))
            successes << report.at(0).toString();
    }
    EXPECT_EQ(successes, (QStringList{"PLC_0", "PLC_1"}));
    EXPECT_TRUE(window.findChild<QDockWidget *>(QStringLiteral("dockWidgetBuild"))->isVisible());
    EXPECT_TRUE(window.closeProject(false));
}

// Every message text of the build output, column by column.
QStringList buildOutputTexts(QTreeWidget *tree)
{
    QStringList texts;
    // The tree has two levels, a group for each PLC and one child for each message. Only the
    // children are read, so the names of the groups are not in the result.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        for (int c = 0; c < tree->topLevelItem(i)->childCount(); ++c) {
            QTreeWidgetItem *item = tree->topLevelItem(i)->child(c);
            for (int column = 0; column < tree->columnCount(); ++column)
                texts << item->text(column);
        }
    }
    return texts;
}

// An ST function block typed into its editor and built with the Compile entry: a name declared
// nowhere fails the build with the place declarations go; device operands, the PLC's globals
// and a VAR section typed into the text build into code words, the section moved to the panel.
TEST_F(ProjectFlow, StBlockTypedIntoItsEditorBuildsWithDevicesGlobalsAndTypedDeclarations)
{
    registerLadderEditor();
    registerStEditor();
    // The installed catalogue, as the IDE loads it at start: ST calls its instructions.
    ASSERT_EQ(loadInstalledCatalogue(), QStringList());
    // The catalogue is shared by the process, so it is emptied on every way out of the test, a
    // failed ASSERT included. Declared before the window, this object is destroyed after it, and
    // the window never has to work with an emptied catalogue.
    struct CatalogueCleared
    {
        ~CatalogueCleared() { InstructionCatalogue::clear(); }
    } cleared;
    MainWindow window;
    window.resize(1100, 760);
    window.show();
    createIn(window, QStringLiteral("StBuild"));
    PLC_Project *plc =
        window.project()->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    ASSERT_TRUE(plc && plc->mainFrame());
    // A global variable placed at M10. The mended text names it, and the check of the generated
    // code further down looks for M10 in its place.
    auto ready = std::make_shared<PLC_Var>(QStringLiteral("Ready"), 3);
    ready->setTypeKind(1);
    ready->setAddress(QStringLiteral("M10"));
    plc->globalVars.push_back(ready);
    // The 1 makes an ST block, so the cast to StEditor on the next lines can succeed; with 0 the
    // block would get the ladder editor.
    ProgramEditorFrame *fb = plc->getFBs()->newBlock(QStringLiteral("Counter"), QString(), 1, QString());
    ASSERT_TRUE(fb);
    auto *editor = dynamic_cast<StEditor *>(fb->editor());
    ASSERT_TRUE(editor);

    // The ladder Main calls the block once a scan.
    auto *ladder = dynamic_cast<ldeditsForm *>(plc->mainFrame()->editor());
    ASSERT_TRUE(ladder);
    // Contact and call box stand side by side in row 0 of the first network, the contact in column
    // 0 and the box in column 1. The box is tied to the block by its full path and gets its ports
    // from the block's variables.
    auto *contact = new LdCell(0, 0);
    contact->setOperands({QStringLiteral("SM0")});
    auto *box = new CallBoxCell(0, 1, 0, 3, 2);
    box->userFunInfo->funpath = fb->fullPath(true);
    box->userFunInfo->instname = QStringLiteral("counter1");
    box->rebuildPorts(fb->variables());
    ASSERT_TRUE(ladder->networkList().at(0)->insertCell(contact));
    ASSERT_TRUE(ladder->networkList().at(0)->insertCell(box));

    window.activateFrame(fb);
    // A widget holds the keyboard focus only while its window is the active one, so the window is
    // made active before the editor is given the focus.
    QApplication::setActiveWindow(&window);
    StEditForm *body = editor->editForm();
    body->setFocus();
    // The name Redy in the last line is declared nowhere, so the first build has to stop on it.
    // The line is otherwise correct, and the second build differs only in that one name.
    const QStringList lines = {QStringLiteral("VAR"), QStringLiteral("n : INT;"), QStringLiteral("END_VAR"),
                               QStringLiteral("IF X1 THEN D0 := D0 + 1; n := n + 1; END_IF;"),
                               QStringLiteral("Y0 := X1 AND Redy;")};
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(body, Qt::Key_Return);
        QTest::keyClicks(body, lines.at(i));
    }
    // The completion list opens after a delay. It is stopped and hidden here, as it could
    // otherwise come up later, take the keys meant for the editor or cover part of the screenshot.
    body->completionDelayTimer()->stop();
    body->codeCompleter()->popup()->hide();

    QAction *compile = window.findChild<QAction *>(QStringLiteral("actionChangle"));
    ASSERT_TRUE(compile);
    compile->trigger();
    auto *build = window.findChild<BuildDockWidget *>(QStringLiteral("dockWidgetBuild"));
    ASSERT_TRUE(build && build->isVisible());
    QTreeWidget *tree = build->mainWnd()->treeWidget();
    QTest::qWait(150);  // the columns are fitted 100 ms after the first show
    saveScreenshot(window, QStringLiteral("st-build-undeclared-name.png"));
    const QString hint = QStringLiteral("Error: Variable Redy not found: declare it in the block's variable panel or "
                                        "in the PLC's user variable table, or write a device address such as X0 or "
                                        "D0 Program Edit line:2");
    EXPECT_TRUE(buildOutputTexts(tree).contains(hint)) << buildOutputTexts(tree).join('\n').toStdString();
    EXPECT_TRUE(plc->codeWords.isEmpty());
    // The typed section is in the panel now; the body keeps the statements.
    EXPECT_EQ(body->toPlainText(), lines.at(3) + QLatin1Char('\n') + lines.at(4));
    // Only the typed n is in the panel. Ready belongs to the PLC, so it must not be copied into
    // the block's own variables.
    ASSERT_EQ(editor->varEditForm()->model()->pouVariables().size(), 1u);
    EXPECT_EQ(editor->varEditForm()->model()->pouVariables().front()->name(), QStringLiteral("n"));

    // The name mended: Backspace over "Redy;" at the end of the text and the right one typed.
    QTest::keyClick(body, Qt::Key_End, Qt::ControlModifier);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(body, Qt::Key_Backspace);
    QTest::keyClicks(body, QStringLiteral("Ready;"));
    body->completionDelayTimer()->stop();
    body->codeCompleter()->popup()->hide();
    // A new spy sees only the second build's reports, so the error of the first cannot get into
    // the texts checked below.
    QSignalSpy reports(BulidOutMessage::instance(), &BulidOutMessage::sendShowBuildInfo);
    compile->trigger();
    QStringList texts;
    for (const QList<QVariant> &report : reports)
        texts << report.at(2).toString();
    EXPECT_TRUE(texts.contains(QStringLiteral("build success, no error!"))) << texts.join('\n').toStdString();
    EXPECT_FALSE(plc->codeWords.isEmpty());
    // The generated text separates its lines with carriage returns. They become line feeds here,
    // so the searches below can pin an instruction to the start of a line and Y0 to the end of
    // one.
    const QString il = QString(plc->ilText).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The condition on X1 becomes a jump that passes over the statements when X1 is off. In the
    // AND, Ready has been replaced by its address M10.
    EXPECT_TRUE(il.contains(QStringLiteral("\nJMPN X1 "))) << il.toStdString();
    EXPECT_TRUE(il.contains(QStringLiteral("\nAND@")) && il.contains(QStringLiteral(" X1 M10 "))) << il.toStdString();
    EXPECT_TRUE(il.contains(QStringLiteral(" Y0\n"))) << il.toStdString();
    QTest::qWait(150);
    saveScreenshot(window, QStringLiteral("st-build-success.png"));
    EXPECT_TRUE(window.closeProject(false));
}

// The Online menu's Download, Upload and Connect open their dialogs for the
// project; the transfers run over each PLC's own connection only while the
// dialog is open, and Connect acts on the PLCs the dialog returns.
TEST_F(ProjectFlow, OnlineMenuOpensTheProjectsTransferAndConnectDialogs)
{
    MainWindow window;
    createIn(window, QStringLiteral("Online"));
    ProjectMag *project = window.project();
    PLC_Project *plc = project->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    plc->link = new PLCEthConnect(QStringLiteral("127.0.0.1"), 1);  // nothing listens there
    QStringList seen;
    bool linkWhileOpen = false;
    bool acceptConnect = false;
    ModalAnswerer answerer([&](QWidget *modal) {
        seen << QString::fromLatin1(modal->metaObject()->className());
        // Read inside the handler, because the dialog is gone by the time trigger() returns, and
        // the checks after it expect the link to be released again.
        linkWhileOpen = plc->activeLink && plc->activeLink == plc->configuredLink();
        auto *dialog = qobject_cast<QDialog *>(modal);
        // The flag is read at each dialog through a reference. One answerer can thus cancel the
        // connect list the first time and accept it the second.
        if (acceptConnect && qobject_cast<ConnectDialog *>(modal))
            dialog->accept();
        else if (dialog)
            dialog->reject();
        else
            modal->close();
    });
    // Clears what the last action left behind, so the checks after a trigger speak of that trigger
    // alone.
    auto trigger = [&](const char *name) {
        seen.clear();
        linkWhileOpen = false;
        window.findChild<QAction *>(QLatin1String(name))->trigger();
    };

    trigger("actiondown");
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first(), QStringLiteral("DownDialog"));
    EXPECT_TRUE(linkWhileOpen);
    EXPECT_FALSE(plc->activeLink);

    trigger("actionuplode");
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first(), QStringLiteral("UploadDialog"));
    EXPECT_TRUE(linkWhileOpen);
    EXPECT_FALSE(plc->activeLink);

    trigger("actionconnect");
    EXPECT_EQ(seen, QStringList{"ConnectDialog"}) << "a cancelled list connects nothing";
    acceptConnect = true;
    QAction *connect = window.findChild<QAction *>(QStringLiteral("actionconnect"));
    // Triggering a checkable action flips its tick, and the cancelled attempt may have left it on.
    // With the tick taken off, the next trigger asks for a connection again and not for its end.
    connect->setChecked(false);
    trigger("actionconnect");
    // The first dialog is the list itself. A second one shows that a connection was tried, since
    // the address answers nothing and the failure has to be reported.
    ASSERT_GE(seen.size(), 2) << "the ticked PLC is connected for debugging";
    EXPECT_EQ(seen.first(), QStringLiteral("ConnectDialog"));
    EXPECT_FALSE(plc->online) << "nothing answers on its address";
    EXPECT_TRUE(window.closeProject(false));
}

TEST_F(ProjectFlow, StatusLabelFollowsTheTickedPlc)
{
    MainWindow window;
    EXPECT_TRUE(window.plcStatusLabel()->text().isEmpty()) << "no project, no status";
    const QString path = createIn(window, QStringLiteral("Status"));
    ASSERT_TRUE(window.project());
    EXPECT_TRUE(window.plcStatusLabel()->text().isEmpty()) << "a project without PLCs";
    ProjectMag *project = window.project();
    PLC_Project *first = project->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    PLC_Project *second = project->addPlc(QStringLiteral("PLC_1"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    window.refreshPlcStatus();
    EXPECT_EQ(window.plcStatusLabel()->text(), QStringLiteral("   PLC_0 : Offline   "));
    window.setStatusPlc(second);
    // The two flags are set by hand in place of a running device. The label takes them up when
    // refreshPlcStatus() is called, so they have to be set before it.
    second->online = true;
    second->reportedRunning = true;
    window.refreshPlcStatus();
    EXPECT_EQ(window.plcStatusLabel()->text(), QStringLiteral("   PLC_1 : Run   "));
    EXPECT_EQ(window.plcStatusLabel()->styleSheet(), QStringLiteral("color: #008000;"));
    // The label was reporting on this very PLC. After the removal the window must no longer hold
    // on to it, and the test does not use second again either.
    project->removePlc(second);
    window.refreshPlcStatus();
    EXPECT_EQ(window.plcStatusLabel()->text(), QStringLiteral("   PLC_0 : Offline   ")) << "falls back to the first";

    // Download with every PLC busy shows the box and nothing else.
    first->online = true;
    {
        ModalAnswerer answerer;
        window.findChild<QAction *>(QStringLiteral("actiondown"))->trigger();
        EXPECT_EQ(answerer.texts, QStringList({"Download|No PLC is available for download. Please stop simulation "
                                               "or disconnect online mode first."}));
        EXPECT_EQ(answerer.dialogs, 1);
    }
    // Put back before the close, so the project is closed as one without any connection.
    first->online = false;
    EXPECT_TRUE(window.closeProject(false));
    EXPECT_TRUE(window.plcStatusLabel()->text().isEmpty());
}

// "Start simulation" from the PLC's node on the real simulator: from its end on, while the window's timer
// ticks and the monitor's first readings come in, the window's status label says Run, never Stop.
TEST_F(ProjectFlow, TheStatusLabelSaysRunFromTheStartOfTheSimulationOn)
{
    installBuildParts();
    // Declared before the window and therefore destroyed after it, so the simulator's setup is
    // still there while the window and its PLC are taken down, even when an ASSERT ends the test
    // early.
    IdeSimulator sim;
    MainWindow window;
    QString why;
    PLC_Project *plc = startIncrementingSimulation(window, &why);
    ASSERT_TRUE(plc) << why.toStdString();
    // Past the monitor's first readings: five of its periods.
    QStringList labels;
    QElapsedTimer watched;
    watched.start();
    // The label is read about every 5 ms while the event loop runs in between, so a short change
    // to another state is likely to be caught. With the repeats removed, a label that held still
    // leaves a single entry.
    while (watched.elapsed() < 5 * plc->monitorRefreshInterval) {
        labels << window.plcStatusLabel()->text();
        QTest::qWait(5);
    }
    labels.removeDuplicates();
    EXPECT_EQ(labels.join('|').toStdString(), "   PLC_0 : Run   ");
    // The simulation is ended by the test itself, so the close that follows deals with a PLC that
    // is offline.
    plc->onPLCCloseConnest(false);
    EXPECT_TRUE(window.closeProject(false));
    uninstallBuildParts();
}

// The simulator held (stopped) while the window shows its PLC: the status label and the message window say the PLC
// is not answering, and the label says Run again once the simulator is let go.
TEST_F(ProjectFlow, TheStatusLabelSaysNotAnsweringWhileTheSimulatorIsHeldAndRunOnceLetGo)
{
    installBuildParts();
    IdeSimulator sim;
    MainWindow window;
    QString why;
    PLC_Project *plc = startIncrementingSimulation(window, &why);
    ASSERT_TRUE(plc) << why.toStdString();
    // Taken while the simulator is known to run. The signals below go to this one process, and the
    // check on isKnown() keeps them from being sent to an id that was never found.
    const ProcessIdentity simulator = simulatorOfTheIde();
    ASSERT_TRUE(simulator.isKnown());
    const auto label = [&window] { return window.plcStatusLabel()->text().trimmed(); };
    ASSERT_TRUE(waitUntil([&] { return label() == "PLC_0 : Run"; })) << label().toStdString();
    // The tree is looked up and read anew on each call, so messages that arrived in the meantime
    // are included. Column 2 holds the text; the iterator passes over the group rows too, whose
    // entry in that column is added as it stands.
    const auto messages = [&window] {
        QStringList lines;
        QTreeWidget *output = window.findChild<BuildDockWidget *>(QStringLiteral("dockWidgetBuild"))->mainWnd()->treeWidget();
        for (QTreeWidgetItemIterator it(output); *it; ++it)
            lines << (*it)->text(2);
        return lines;
    };
    // The message window's line of the text, behind the lead word of its kind.
    const auto shows = [&messages](const QString &text) {
        const QStringList lines = messages();
        return std::any_of(lines.begin(), lines.end(), [&text](const QString &line) { return line.endsWith(text); });
    };

    // SIGSTOP can be neither caught nor ignored. The process stays alive with its connections open
    // but answers nothing, which is the state under test; ending it would close the connections
    // and look like a lost PLC.
    ASSERT_EQ(::kill(pid_t(simulator.pid), SIGSTOP), 0);
    // The wait is a long one, because the IDE has to let its own requests run out before it can
    // call the PLC silent.
    EXPECT_TRUE(waitUntil([&] { return label() == "PLC_0 : Not answering"; }, 30000)) << label().toStdString();
    EXPECT_TRUE(shows("The simulated PLC \"PLC_0\" is not answering; the IDE waits for it while its simulator holds it."))
        << messages().join('|').toStdString();
    saveScreenshot(window, QStringLiteral("simulation-not-answering.png"));
    // The same process runs on from where it stood, so the IDE has to pick up the old connection.
    // That the PLC is still online is checked after the label has changed back.
    ASSERT_EQ(::kill(pid_t(simulator.pid), SIGCONT), 0);
    EXPECT_TRUE(waitUntil([&] { return label() == "PLC_0 : Run"; }, 30000)) << label().toStdString();
    EXPECT_TRUE(plc->online);
    EXPECT_TRUE(shows("The simulated PLC \"PLC_0\" answers again.")) << messages().join('|').toStdString();
    // A silent PLC refused nothing: every variable is monitored as before.
    EXPECT_EQ(messages().filter("Online monitoring:"), QStringList()) << messages().join('|').toStdString();
    plc->onPLCCloseConnest(false);
    EXPECT_TRUE(window.closeProject(false));
    uninstallBuildParts();
}

// The window's close (the window manager's, File > Exit) while "Start simulation" waits, on the simulator's start
// or on the steps of the "Waiting" box: the start goes to its end, the window then closes with its usual question,
// the project saved as answered and its simulator instance ended. File > Close Project and File > Open (their
// clicks are dropped meanwhile; reached here through their actions) say why the project stays open, and the
// start ends as it would have.
TEST_F(ProjectFlow, AWindowClosedWhileTheSimulationStartsClosesOnceTheStartHasEnded)
{
    installBuildParts();
    IdeSimulator sim;
    // The box is looked for among the application's top-level windows, as the test has no pointer
    // to it. Hidden ones do not count, since a closed box can still exist for a while.
    const auto waitingBoxShown = [] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::any_of(windows.cbegin(), windows.cend(), [](const QWidget *window) {
            return window->isVisible() && window->windowTitle() == QLatin1String("Waiting");
        });
    };
    const QString closeNote = QStringLiteral("Project Close|The PLC is still being started or given a command. The "
                                             "window closes when that has finished.");
    const QString stays = QStringLiteral("Project Close|The PLC is still being started or given a command. Close the "
                                         "project when that has finished.");
    // A case whose due is always true asks on the first tick of the timer, while the simulator is
    // still starting; the others wait until the box is up. Both waits inside the start are thus
    // interrupted, each by the window manager and by a menu entry.
    const struct
    {
        const char *name;
        std::function<bool()> due;  // when the close is asked for
        const char *action;         // the File menu's entry, none for the window manager's close
        bool windowCloses;
    } cases[] = {
        {"window manager, starting the simulator", [] { return true; }, nullptr, true},
        {"window manager, waiting for the configuration", waitingBoxShown, nullptr, true},
        {"File > Exit, waiting for the configuration", waitingBoxShown, "actionExit", true},
        {"File > Close Project, starting the simulator", [] { return true; }, "actionClosePrj", false},
        {"File > Open, waiting for the configuration", waitingBoxShown, "actionopenprojcet", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow window;
        PLC_Project *plc = showWithNewPlc(window, QString::fromLatin1(c.name).remove(QLatin1Char('>')));
        ASSERT_TRUE(plc);
        const QString folder = window.project()->folder;
        ASSERT_TRUE(writeAlwaysOnBox(plc, QStringLiteral("INC"), {QStringLiteral("D300")}));
        // plc itself is left dangling once the window has closed its project. Handlers that may
        // run that late ask this guarded pointer instead.
        QPointer<PLC_Project> started(plc);
        bool closeAsked = false;
        // Begins as true, so a close that was never asked for fails the check further down and
        // does not pass for one asked before the PLC was online.
        bool onlineAtClose = true;
        // Starting the simulation does not return until the start has ended, but it runs event
        // loops while it waits. This timer ticks inside them, which is how the close can come in
        // the middle of the start.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, &window, [&] {
            // The timer goes on ticking after the request, so the flag keeps it to a single one.
            if (closeAsked || !c.due())
                return;
            closeAsked = true;
            onlineAtClose = started && started->online;
            if (c.action) {
                window.findChild<QAction *>(QString::fromLatin1(c.action))->trigger();
                return;
            }
            // As the window manager sends it.
            QCloseEvent close;
            QCoreApplication::sendEvent(window.windowHandle(), &close);
        });
        closer.start(10);
        QStringList notes;
        QList<QPointer<QProgressDialog>> seenNotes;  // a note left up is met again as the waits' loops nest
        bool onlineAtQuestion = false;
        int instancePort = 0;
        // The modals are told apart by kind. The note that the close is waiting is written down
        // once and left standing, and the start's own box is left alone too. Other message boxes
        // are answered with Yes, and anything else is closed.
        ModalAnswerer answerer([&](QWidget *modal) {
            if (auto *note = qobject_cast<QProgressDialog *>(modal)) {
                if (!seenNotes.contains(note)) {
                    seenNotes << note;
                    notes << note->windowTitle() + QLatin1Char('|') + note->labelText();
                }
                return;
            }
            if (auto *box = qobject_cast<ModernMessageBox *>(modal)) {
                if (box->windowTitle() == QLatin1String("Waiting"))
                    return;  // the start's own progress
                // State and port are taken while the question is showing, because the Yes that
                // follows lets the project go and its PLC with it.
                if (box->windowTitle() == QLatin1String("Project Close") && started) {
                    onlineAtQuestion = started->online;
                    instancePort = started->simulationPort;
                }
                answerWith(QDialogButtonBox::Yes)(modal);
                return;
            }
            modal->close();
        });
        // The call returns only after the start has ended, so the request to close falls inside
        // it. That is why the flags can be checked right after it.
        EXPECT_TRUE(triggerPlcMenuEntry(plc, QStringLiteral("Start simulation")));
        EXPECT_TRUE(closeAsked);
        EXPECT_FALSE(onlineAtClose);
        const auto boxes = [&answerer] {
            // The pattern drops every text that begins with the Waiting title, by a negative
            // lookahead at the start of the text. What is left are the boxes a user has to answer.
            return answerer.texts.filter(QRegularExpression(QStringLiteral("^(?!Waiting\\|)"))).join('\n').toStdString();
        };
        // In these cases the project is still there and plc may be used directly. In the others it
        // can be gone already, and the code below reads only values that were copied before.
        if (!c.windowCloses) {
            EXPECT_EQ(boxes(), stays.toStdString());
            EXPECT_TRUE(notes.isEmpty());
            ASSERT_EQ(window.project(), plc->project);
            EXPECT_TRUE(plc->online) << "the start went on to its end";
            EXPECT_TRUE(window.isVisible());
            plc->onPLCCloseConnest(false);
            EXPECT_TRUE(window.closeProject(false));
            continue;
        }
        // The window closes from the event loop some time after the start has ended. A project
        // that is gone is the sign that the whole close went through.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.project(); }, 30000)) << answerer.texts.join('\n').toStdString();
        closer.stop();
        EXPECT_TRUE(onlineAtQuestion) << "the start ended before the close asked";
        EXPECT_FALSE(window.isVisible());
        // The build saved the edit: the usual question of an unchanged project.
        EXPECT_EQ(boxes(), "Project Close|Close the current project?");
        EXPECT_EQ(notes.join('\n').toStdString(), closeNote.toStdString());
        bool saved = false;
        // D300 is the operand written into Main. All files of the folder are searched for it, so
        // the check does not depend on which of them holds the program.
        QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext() && !saved) {
            QFile file(files.next());
            saved = file.open(QIODevice::ReadOnly) && file.readAll().contains("D300");
        }
        EXPECT_TRUE(saved);
        // The simulator's instance ended with the project.
        ASSERT_GT(instancePort, 0);
        // An instance that has ended no longer listens on its port. Its end can take a moment
        // after the close, hence the wait.
        EXPECT_TRUE(waitUntil([&] { return !HmiManagerFrame::isLocalPortListening(quint16(instancePort)); }, 10000));
    }
    uninstallBuildParts();
}

TEST_F(ProjectFlow, StatusPopupListsThePlcsAndPicksTheOneTheBarReportsOn)
{
    MainWindow window;
    createIn(window, QStringLiteral("Popup"));
    ProjectMag *project = window.project();
    ASSERT_TRUE(project);
    project->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    PLC_Project *second = project->addPlc(QStringLiteral("PLC_1"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    second->online = true;
    window.refreshPlcStatus();
    // An Enter event sent by hand stands in for the mouse moving onto the label. The popup is
    // looked up only after it.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(window.plcStatusLabel(), &enter);
    auto *popup = window.findChild<PlcStatusCtrl *>();
    ASSERT_TRUE(popup);
    auto *list = popup->findChild<QListWidget *>(QStringLiteral("listWidget"));
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("PLC_0 : Offline"));
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
    const QFontMetrics metrics(list->font());
    const int widest = std::max(metrics.horizontalAdvance(list->item(0)->text()),
                                metrics.horizontalAdvance(list->item(1)->text()));
    // The popup fits its list: the widest text plus 40 across, and for each of the two rows the
    // font's height plus 6. With a height of 14 that makes (14 + 6) * 2 = 40 down.
    EXPECT_EQ(popup->size(), QSize(widest + 40, (metrics.height() + 6) * 2));

    // The signal is emitted with the row's item, as a click on it would do. Ticking one row has to
    // take the tick off the other, as the status bar reports on one PLC at a time.
    emit list->itemClicked(list->item(1));
    EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(window.statusPlc(), second);
    const QString shown = window.plcStatusLabel()->text();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("   PLC_1 : "))) << shown.toStdString();
    emit list->itemClicked(list->item(1));
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked) << "the ticked PLC stays ticked";
    EXPECT_EQ(window.statusPlc(), second);
    popup->hide();
    EXPECT_TRUE(window.closeProject(false));
}

TEST_F(ProjectFlow, PaletteStaysHiddenAfterResetViewUntilAskedFor)
{
    MainWindow window;
    window.show();
    const QString path = createIn(window, QStringLiteral("Palette"));
    ASSERT_TRUE(window.project());
    auto *palette = window.findChild<QDockWidget *>(QStringLiteral("dockWidgetfunctiong"));
    // The label gives the dock something to show. Without any content, a hidden dock would not
    // prove that Reset View was what hid it.
    palette->setWidget(new QLabel(QStringLiteral("palette")));
    window.findChild<QAction *>(QStringLiteral("actionResetWnd"))->trigger();
    EXPECT_FALSE(palette->isVisible());
    EXPECT_FALSE(window.paletteWanted());
    // The entry switches the palette: this trigger shows it and the next one hides it again.
    window.findChild<QAction *>(QStringLiteral("actionAPI"))->trigger();
    EXPECT_TRUE(palette->isVisible());
    window.findChild<QAction *>(QStringLiteral("actionAPI"))->trigger();
    EXPECT_FALSE(palette->isVisible());
    EXPECT_TRUE(window.closeProject(false));
}

namespace {

// Records the addresses handed to the system's URL handler.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // setUrlHandler() calls this by its name, so it has to stay a slot that takes one QUrl, and
    // the class needs Q_OBJECT and the moc file included further down.
    void record(const QUrl &url) { urls.append(url); }
};

} // namespace

TEST_F(ProjectFlow, WelcomePageSettingLinksAndRecentProjects)
{
    Global_Param &params = Global::instance()->params;
    // In English: under Chinese the page's Chinese edition is shown instead.
    struct Language
    {
        Global_Param &params;
        // Read when the object is made, which is before the setting is changed below. The
        // destructor writes it back on every way out of the test.
        QVariant before = params.value(QStringLiteral("LANGUAGE"));
        ~Language() { (void)params.setValue(QStringLiteral("LANGUAGE"), before); }
    } english{params};
    ASSERT_TRUE(params.setValue(QStringLiteral("LANGUAGE"), 0).ok());
    QCoreApplication::setOrganizationDomain(QStringLiteral("tessor.example"));
    {
        MainWindow window;
        ASSERT_TRUE(window.welcomePage());
        EXPECT_EQ(window.welcomePage()->requestedUrl(),
                  QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + QStringLiteral("/welcome/index.html")));
        // The page is really loaded and drawn only when screenshots are wanted, as this can take
        // up to ten seconds. The address asked for has been checked by then.
        if (!QuorvantisTest::screenshotFolder().isEmpty()) {
            window.resize(1100, 600);
            window.show();
            QSignalSpy loaded(window.welcomePage()->webView(), &QWebEngineView::loadFinished);
            loaded.wait(10000);
            // The end of loading does not mean the page has been painted. Some rounds of events
            // give the view time for it before the picture is taken.
            for (int i = 0; i < 20; ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            saveScreenshot(window, QStringLiteral("welcome-page-default.png"));
        }
    }
    // Both settings give way to the built-in page, a blank one and one below the organization
    // domain set above, there written with capitals. The replacement is also stored, so the
    // settings file is read back to find it.
    for (const char *setting : {"   ", "https://www.TESSOR.example/news"}) {
        ASSERT_TRUE(params.setValue(QStringLiteral("WELCOME_URL"), QString::fromLatin1(setting)).ok());
        MainWindow window;
        EXPECT_EQ(window.welcomePage()->requestedUrl(), QUrl(QStringLiteral("qrc:/ambrel/welcome/index.html")));
        QFile file(params.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().contains("qrc:/ambrel/welcome/index.html")) << setting;
    }

    UrlRecorder recorder;
    // A handler for https catches what would go to the system's browser, so the test can count the
    // addresses and no browser opens.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "record");
    const QUrl site(QStringLiteral("https://example.org/manual"));
    EXPECT_FALSE(WelcomeForm::acceptNavigation(site, QWebEnginePage::NavigationTypeLinkClicked));
    EXPECT_FALSE(WelcomeForm::acceptNavigation(site, QWebEnginePage::NavigationTypeOther));
    EXPECT_TRUE(WelcomeForm::acceptNavigation(QUrl(QStringLiteral("qrc:/ambrel/welcome/next.html")),
                                              QWebEnginePage::NavigationTypeLinkClicked));
    // The recorder is a local object, so the scheme goes back to the system before it is
    // destroyed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(recorder.urls, QList<QUrl>{site}) << "only the clicked link goes to the browser";

    // A recent entry stored with backslashes and a trailing separator.
    const QString path = folder(QStringLiteral("Recent"));
    {
        MainWindow window;
        createIn(window, QStringLiteral("Recent"));
        EXPECT_TRUE(window.closeProject(false));
    }
    // The entry is written as an older list might hold it. The page has to turn the backslashes
    // round and drop the last separator for display, while the project still opens under the
    // folder with its slash.
    QString stored = path;
    stored.replace(QLatin1Char('/'), QLatin1Char('\\'));
    ASSERT_TRUE(params.setValue(QStringLiteral("HIS_PROJECT"), QStringList{stored}).ok());
    MainWindow window;
    QListWidget *recent = window.welcomePage()->recentList();
    ASSERT_EQ(recent->count(), 1);
    QString listed = path;
    listed.chop(1);
    // The project's name first, then the folder it lies in; the whole path in the tooltip.
    EXPECT_EQ(recent->item(0)->text(), QFileInfo(listed).fileName() + QStringLiteral(" \u2014 ") + QFileInfo(listed).path());
    EXPECT_EQ(recent->item(0)->toolTip(), listed);
    EXPECT_EQ(window.welcomePage()->basicList()->count(), 2);
    saveScreenshot(window, QStringLiteral("welcome-page.png"));
    window.welcomePage()->on_recentList_itemClicked(recent->item(0));
    ASSERT_TRUE(window.project());
    EXPECT_EQ(window.project()->folder, path);
    EXPECT_TRUE(window.closeProject(false));
}

TEST_F(ProjectFlow, WindowMenuFollowsTheProjectAndTheDocks)
{
    MainWindow window;
    window.show();
    QMenu *windowMenu = window.findChild<QMenu *>(QStringLiteral("menu_3"));
    ASSERT_TRUE(windowMenu);
    const auto action = [&](const char *name) { return window.findChild<QAction *>(QLatin1String(name)); };
    // The menu brings its entries up to date when it is about to show. The signal is therefore
    // emitted before each look at them, or they would still have the state of the last time.
    emit windowMenu->aboutToShow();
    for (const char *name : {"actionFindMenu", "actionbuildForm", "actionprojcet", "actionResetWnd"})
        EXPECT_FALSE(action(name)->isEnabled()) << name << " without a project";
    createIn(window, QStringLiteral("Menus"));
    emit windowMenu->aboutToShow();
    EXPECT_TRUE(action("actionprojcet")->isEnabled());
    EXPECT_TRUE(action("actionprojcet")->isChecked()) << "the tree dock is shown";
    EXPECT_FALSE(action("actionbuildForm")->isChecked());
    action("actionbuildForm")->trigger();
    emit windowMenu->aboutToShow();
    EXPECT_TRUE(action("actionbuildForm")->isChecked());
    EXPECT_TRUE(window.closeProject(false));
}

namespace {

// A frame that reports what the window asks of it.
class RecordingFrame : public Framebase
{
public:
    // No parent is given, so the tests can make these frames on the stack. The window must then
    // not delete them, only show and release them.
    explicit RecordingFrame(const QString &name) : Framebase(nullptr), m_name(name) {}
    QWidget *paletteWidget() const override { return palette; }
    QString displayName() const override { return m_name; }
    QString cursorPositionText() const override { return m_name + QStringLiteral(" cursor"); }
    void copy() override { calls.append(QStringLiteral("copy")); }
    void cut() override { calls.append(QStringLiteral("cut")); }
    void paste() override { calls.append(QStringLiteral("paste")); }
    void print() override { calls.append(QStringLiteral("print")); }
    void deleteItem() override { calls.append(QStringLiteral("delete")); }
    // Gaining and losing the place of the current frame goes into the same list as the operations.
    // Tests clear the list where older entries would spoil a comparison.
    void onActive(bool active) override { calls.append(active ? QStringLiteral("active") : QStringLiteral("inactive")); }

    QWidget *palette = nullptr;
    QStringList calls;

private:
    QString m_name;
};

QStringList bottomDockNames(QMainWindow &window)
{
    QStringList names;
    // Only direct children are asked for, so docks inside the inner window do not count. Sorting
    // makes the result independent of the order in which the docks were made.
    for (QDockWidget *dock : window.findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (window.dockWidgetArea(dock) == Qt::BottomDockWidgetArea)
            names.append(dock->objectName());
    }
    names.sort();
    return names;
}

} // namespace

TEST_F(ProjectFlow, BottomDocksLiveWithTheProject)
{
    MainWindow window;
    window.show();
    EXPECT_TRUE(bottomDockNames(window).isEmpty());
    const QString path = createIn(window, QStringLiteral("Docks"));
    const QStringList names = {"dockBreakpoint", "dockRefDetails", "dockWidgetBuild", "dockWidgetFind"};
    EXPECT_EQ(bottomDockNames(window), names);
    auto *find = window.findChild<QDockWidget *>(QStringLiteral("dockWidgetFind"));
    auto *build = window.findChild<QDockWidget *>(QStringLiteral("dockWidgetBuild"));
    EXPECT_FALSE(find->isVisible());
    for (QDockWidget *dock : window.findChildren<QDockWidget *>()) {
        if (window.dockWidgetArea(dock) == Qt::BottomDockWidgetArea)
            dock->show();
    }
    // All bottom docks are shown before their tabs are looked at, here and again after the open. A
    // created project's find dock has no neighbours in its tab group; an opened one's has three,
    // the rest of the four.
    EXPECT_TRUE(window.tabifiedDockWidgets(find).isEmpty()) << "a new project's docks are not tabbed";
    find->hide();
    build->hide();
    EXPECT_TRUE(window.paletteDock()->isVisible() || !window.paletteDock()->widget())
        << "a new project shows the palette dock when it has something";

    QAction *editFind = window.findChild<QAction *>(QStringLiteral("actionfind"));
    QAction *windowFind = window.findChild<QAction *>(QStringLiteral("actionFindMenu"));
    editFind->trigger();
    EXPECT_TRUE(find->isVisible());
    editFind->trigger();
    EXPECT_TRUE(find->isVisible()) << "Edit > Find/Replace never hides it";
    windowFind->trigger();
    EXPECT_FALSE(find->isVisible());
    windowFind->trigger();
    EXPECT_TRUE(find->isVisible());

    // The signal a build sends for each message is emitted by hand, so the dock can be checked
    // without building anything.
    emit BulidOutMessage::instance()->sendShowBuildInfo(QStringLiteral("PLC_0"), QString(),
                                                         QStringLiteral("Error: x"));
    EXPECT_TRUE(build->isVisible()) << "build messages show the build dock";

    ASSERT_TRUE(window.closeProject(false));
    // Carries out the deleteLater() calls still pending, which would otherwise wait for an event
    // loop. The docks are looked for right after this and must be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(bottomDockNames(window).isEmpty());
    editFind->trigger();  // no project, no dock: nothing happens

    ASSERT_TRUE(window.openProject(path));
    EXPECT_EQ(bottomDockNames(window), names);
    // The earlier pointers went stale with the docks of the closed project, so each one is looked
    // up again.
    find = window.findChild<QDockWidget *>(QStringLiteral("dockWidgetFind"));
    build = window.findChild<QDockWidget *>(QStringLiteral("dockWidgetBuild"));
    auto *details = window.findChild<QDockWidget *>(QStringLiteral("dockRefDetails"));
    auto *breakpoints = window.findChild<QDockWidget *>(QStringLiteral("dockBreakpoint"));
    for (QDockWidget *dock : {find, build, details, breakpoints})
        dock->show();
    EXPECT_EQ(window.tabifiedDockWidgets(find).size(), 3) << "an opened project's docks share one tab group";
    EXPECT_EQ(find->allowedAreas(), Qt::NoDockWidgetArea);
    EXPECT_FALSE(window.paletteDock()->isVisible()) << "opening hides the palette dock";
    EXPECT_TRUE(window.closeProject(false));
}

TEST_F(ProjectFlow, CurrentFrameBringsItsPaletteAndToolBars)
{
    MainWindow window;
    window.show();
    createIn(window, QStringLiteral("Frames"));
    RecordingFrame a(QStringLiteral("A")), b(QStringLiteral("B"));
    // The label has no parent at first. The palette dock holds it while its frame is current and
    // hands it back to the frame afterwards, so in the end it is deleted along with the frame.
    auto *paletteOfA = new QLabel(QStringLiteral("palette of A"));
    a.palette = paletteOfA;
    QWidget owner;
    auto *barOfA = new QToolBar(QStringLiteral("bar of A"), &owner);
    // The property names the widget that the bar is to return to. The window takes the bar over
    // while its frame is current, and the check after the change of frames finds owner as its
    // parent again.
    barOfA->setProperty("hmiOwner", QVariant::fromValue<QObject *>(&owner));
    a.setToolBars({barOfA});

    window.activateFrame(&a);
    EXPECT_EQ(window.currentFrame(), &a);
    EXPECT_EQ(window.paletteDock()->widget(), paletteOfA);
    EXPECT_TRUE(window.paletteDock()->isVisible());
    EXPECT_EQ(window.frameToolBars(), QList<QToolBar *>({barOfA}));
    EXPECT_EQ(barOfA->parentWidget(), &window);
    EXPECT_TRUE(barOfA->isVisible());
    EXPECT_EQ(window.cursorTextLabel()->text(), QStringLiteral("A cursor"));
    saveScreenshot(window, QStringLiteral("main-window-frame-palette.png"));

    // Emptied so that the last entry after each trigger comes from that operation and not from the
    // activation before it.
    a.calls.clear();
    const char *operations[][2] = {{"actioncopy", "copy"}, {"actioncut", "cut"}, {"actionpaste", "paste"},
                                   {"actionPrint", "print"}, {"actionactionDel", "delete"}};
    for (const auto &op : operations) {
        window.findChild<QAction *>(QLatin1String(op[0]))->trigger();
        // value() gives an empty string for an index outside the list, so an operation that never
        // reached the frame fails the comparison and does not read past the end.
        EXPECT_EQ(a.calls.value(a.calls.size() - 1), QLatin1String(op[1])) << op[0];
    }

    window.activateFrame(&b);
    // The frame that loses its place is told, and so is the one that takes it; an editor may have
    // to stop or start work of its own on either.
    EXPECT_TRUE(a.calls.contains(QStringLiteral("inactive")));
    EXPECT_TRUE(b.calls.contains(QStringLiteral("active")));
    EXPECT_EQ(window.paletteDock()->widget(), nullptr) << "B has no palette";
    EXPECT_FALSE(window.paletteDock()->isVisible());
    EXPECT_TRUE(window.frameToolBars().isEmpty());
    EXPECT_EQ(barOfA->parentWidget(), &owner) << "the tool bar goes back to its owner";
    EXPECT_FALSE(barOfA->isVisible());

    // Closed by its own button, the palette stays away until asked for.
    window.activateFrame(&a);
    ASSERT_TRUE(window.paletteDock()->isVisible());
    window.paletteDock()->close();
    // Leaving A and coming back is what brought its palette up before. After the user has closed
    // the dock, the same steps must leave it closed.
    window.activateFrame(&b);
    window.activateFrame(&a);
    EXPECT_FALSE(window.paletteDock()->isVisible());
    window.findChild<QAction *>(QStringLiteral("actionAPI"))->trigger();
    EXPECT_TRUE(window.paletteDock()->isVisible());

    // Reset View docks the frames anew, keeps the current one and hides the palette.
    window.findChild<QDockWidget *>(QStringLiteral("dockWidgettree"))->setFloating(true);
    window.findChild<QAction *>(QStringLiteral("actionResetWnd"))->trigger();
    EXPECT_EQ(window.innerWindow()->frameDocks().size(), 2);
    EXPECT_EQ(window.currentFrame(), &a);
    EXPECT_FALSE(window.findChild<QDockWidget *>(QStringLiteral("dockWidgettree"))->isFloating());
    EXPECT_FALSE(window.paletteDock()->isVisible());
    auto *find = window.findChild<QDockWidget *>(QStringLiteral("dockWidgetFind"));
    EXPECT_FALSE(find->isVisible());
    for (const char *name : {"dockWidgetFind", "dockWidgetBuild", "dockBreakpoint", "dockRefDetails"})
        window.findChild<QDockWidget *>(QLatin1String(name))->show();
    EXPECT_EQ(window.tabifiedDockWidgets(find).size(), 3) << "the bottom docks share one tab group again";

    // Emptied so that the close can be checked for exactly one call, with no second one when the
    // next frame takes over.
    a.calls.clear();
    window.closeFrame(&a);
    EXPECT_EQ(a.calls, QStringList({"inactive"})) << "the closed frame hears it is no longer current";
    EXPECT_EQ(window.currentFrame(), &b);
    EXPECT_EQ(window.paletteDock()->widget(), nullptr);
    EXPECT_EQ(paletteOfA->parentWidget(), &a) << "the palette goes back to its frame";
    EXPECT_TRUE(window.closeProject(false));
    EXPECT_TRUE(window.frameToolBars().isEmpty());
}

TEST_F(ProjectFlow, AutoBackupTimerFollowsTheSettings)
{
    Global_Param &params = Global::instance()->params;
    MainWindow window;
    const QString path = createIn(window, QStringLiteral("Backup"));
    EXPECT_FALSE(window.autoBackupTimer()->isActive()) << "a new project does not start it";
    ASSERT_TRUE(window.closeProject(false));
    const struct
    {
        bool enabled;
        int minutes;
        bool active;
        int interval;
    } cases[] = {{true, 15, true, 900000}, {true, 0, true, 60000}, {true, 1440, true, 86400000}, {false, 15, false, 0}};
    for (const auto &c : cases) {
        (void)params.setValue(QStringLiteral("AUTO_BACKUP_ENABLED"), c.enabled);
        (void)params.setValue(QStringLiteral("AUTO_BACKUP_INTERVAL_MIN"), c.minutes);
        // The settings take effect when a project is opened, which is why each case writes them
        // while none is open.
        ASSERT_TRUE(window.openProject(path));
        EXPECT_EQ(window.autoBackupTimer()->isActive(), c.active) << c.minutes;
        if (c.active) {
            EXPECT_EQ(window.autoBackupTimer()->interval(), c.interval) << c.minutes;
        }
        ASSERT_TRUE(window.closeProject(false));
        EXPECT_FALSE(window.autoBackupTimer()->isActive());
    }
}

TEST_F(ProjectFlow, TreeTextsAndDockTitlesFollowTheFrames)
{
    registerTestEditors();
    MainWindow window;
    createIn(window, QStringLiteral("Texts"));
    SubsManager *fbs = window.project()->globalFBs;
    ProgramEditorFrame *block = fbs->newBlock(QStringLiteral("Motor"), fbs->pathPrefix(), 0, QString());
    ASSERT_TRUE(block);
    window.activateFrame(block);
    QDockWidget *dock = window.innerWindow()->dockOfFrame(block);
    ASSERT_TRUE(dock);
    EXPECT_EQ(dock->windowTitle(), window.frameDockTitle(block));
    PLC_Project *plc = window.project()->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    // The nodes are built with the names as they are now. The two renames below go straight to the
    // objects, so the tree and the dock show them only after refreshTreeTexts().
    window.projectTreeOfProject()->rebuild();
    plc->name = QStringLiteral("Press");
    block->setNameAndTitle(QStringLiteral("Pump"), block->title());
    window.refreshTreeTexts();
    QTreeWidgetItem *item = ProjectTree::findItemOfFrame(window.projectTreeOfProject(), block);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(0), block->displayName());
    // The title is the frame's display name followed by the scope in brackets, in the spelling the
    // window uses for global blocks.
    EXPECT_EQ(dock->windowTitle(), block->displayName() + QStringLiteral("[Globel]"));
    EXPECT_TRUE(childTexts(window.projectTreeOfProject()->devicesItem()).contains(QStringLiteral("Press")));
    EXPECT_TRUE(window.closeProject(false));
}

// The Project menu's Export Library preselects the blocks below the project tree's current node.
TEST_F(ProjectFlow, ExportLibraryPreselectsTheTreesCurrentBlock)
{
    registerTestEditors();
    MainWindow window;
    createIn(window, QStringLiteral("Library"));
    ProgramEditorFrame *motor = addGlobalFb(window, QStringLiteral("Motor"));
    ASSERT_TRUE(motor && addGlobalFb(window, QStringLiteral("Pump")));
    ProjectTree *tree = window.projectTreeOfProject();
    // Adding the two blocks leaves a rebuild of the tree pending. It is carried out now, so that
    // the node made current below is not replaced before the dialog asks for it.
    tree->flushRebuild();
    tree->setCurrentItem(ProjectTree::findItemOfFrame(tree, motor));
    ASSERT_TRUE(tree->currentItem());
    QStringList checked;
    ModalAnswerer answerer([&](QWidget *modal) {
        if (auto *dialog = qobject_cast<ExportToLibDlg *>(modal)) {
            for (QTreeWidgetItem *item : dialog->tree()->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive)) {
                // Only leaves are collected. A group may be ticked because of what it holds, and
                // its name would then stand in the list beside the block's.
                if (item->childCount() == 0 && item->checkState(0) == Qt::Checked)
                    checked << item->text(0);
            }
        }
        // The dialog is closed without exporting: what it had ticked when it opened is all the
        // test wants to know.
        modal->close();
    });
    window.findChild<QAction *>(QStringLiteral("actionExportLib"))->trigger();
    EXPECT_EQ(answerer.dialogs, 1);
    EXPECT_EQ(checked, QStringList{"Motor"});
    EXPECT_TRUE(window.closeProject(false));
}

// "Show Label" of the PLC node and a manager's rebuild keep the main window's labels: remarks come and go
// with the setting instead of falling back to the plain titles.
TEST_F(ProjectFlow, ShowLabelAndRebuildsKeepTheFramesDisplayNames)
{
    registerTestEditors();
    Global_Param &params = Global::instance()->params;
    // The value found here is written back in the last line, since the setting belongs to the
    // process and not to this window.
    const QVariant savedRemark = params.value(QStringLiteral("NAME_REMARK"));
    ASSERT_TRUE(params.setValue(QStringLiteral("NAME_REMARK"), false).ok());
    MainWindow window;
    createIn(window, QStringLiteral("Labels"));
    PLC_Project *plc = window.project()->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"),
                                                QStringLiteral("QV110"), 0x110);
    plc->label = QStringLiteral("Press");
    auto *panel = new HmiDevice(window.project(), QStringLiteral("HMI_1"), QStringLiteral("QP"),
                                QStringLiteral("QP700"), 0x700);
    panel->label = QStringLiteral("Door");
    window.project()->appendHmiDevice(panel);
    ProjectTree *tree = window.projectTreeOfProject();
    tree->rebuild();
    SubsManager *fbs = plc->getFBs();
    Framebase *hardware = plc->findSimpleFrame(QStringLiteral("Hardwareconfig"));
    ASSERT_TRUE(hardware);
    hardware->setRemark(QStringLiteral("rack A"));
    tree->rebuild();
    auto hardwareText = [&] {
        // The node is looked up on every call, as a rebuild puts new items in place of the old
        // ones and a kept pointer would no longer be valid.
        QTreeWidgetItem *item = ProjectTree::findItemOfFrame(tree, hardware);
        return item ? item->text(0) : QStringLiteral("<no node>");
    };
    // The device nodes, in the order Devices holds them: the PLC, then the HMI device.
    auto deviceTexts = [&] {
        QStringList texts;
        for (int i = 0; tree->devicesItem() && i < tree->devicesItem()->childCount(); ++i)
            texts.append(tree->devicesItem()->child(i)->text(0));
        return texts;
    };
    EXPECT_EQ(deviceTexts(), QStringList({"PLC_0", "HMI_1"}));
    auto showLabel = [&] {
        // The menu is made anew for each use and deleted afterwards. Triggering the entry flips
        // the setting, so the first call shows the labels and the second hides them.
        QMenu *menu = plc->createPlcNodeMenu();
        for (QAction *action : menu->actions()) {
            if (action->text() == QLatin1String("Show Label"))
                action->trigger();
        }
        delete menu;
    };
    EXPECT_EQ(hardwareText(), hardware->title());
    showLabel();
    EXPECT_TRUE(params.value(QStringLiteral("NAME_REMARK")).toBool());
    // The remark follows the title in round brackets without a blank, just as the device labels
    // do: PLC_0 with the label Press reads PLC_0(Press).
    EXPECT_EQ(hardwareText(), hardware->title() + QStringLiteral("(rack A)"));
    EXPECT_EQ(deviceTexts(), QStringList({"PLC_0(Press)", "HMI_1(Door)"})) << "the devices show their labels";
    tree->setMinimumWidth(440);
    tree->resize(440, 420);
    tree->expandAll();
    saveScreenshot(*tree, QStringLiteral("tree-labels.png"));
    ASSERT_TRUE(fbs->newBlock(QStringLiteral("Pump"), fbs->pathPrefix(), 0, QString()));
    tree->rebuild();
    EXPECT_EQ(hardwareText(), hardware->title() + QStringLiteral("(rack A)")) << "a rebuild keeps the labels";
    EXPECT_EQ(deviceTexts(), QStringList({"PLC_0(Press)", "HMI_1(Door)"}));
    // Labels changed since the nodes were built show with the next relabel.
    plc->label = QStringLiteral("Press 2");
    panel->label = QStringLiteral("Gate");
    window.refreshTreeTexts();
    EXPECT_EQ(deviceTexts(), QStringList({"PLC_0(Press 2)", "HMI_1(Gate)"}));
    showLabel();
    EXPECT_EQ(hardwareText(), hardware->title());
    EXPECT_EQ(deviceTexts(), QStringList({"PLC_0", "HMI_1"}));
    EXPECT_TRUE(window.closeProject(false));
    ASSERT_TRUE(params.setValue(QStringLiteral("NAME_REMARK"), savedRemark).ok());
}

// A PLC configuration taken from an upload replaces the PLC of that name, in the tree too.
TEST_F(ProjectFlow, AnUploadedConfigurationReplacesThePlcsNode)
{
    registerTestEditors();
    MainWindow window;
    createIn(window, QStringLiteral("Upload"));
    PLC_Project *plc = window.project()->addPlc(QStringLiteral("PLC_1"), QStringLiteral("QV100"),
                                                QStringLiteral("QV110"), 0x110);
    ProjectTree *tree = window.projectTreeOfProject();
    tree->rebuild();
    QByteArray archive;
    // The PLC's own archive plays the part of the upload. It is written to a file and unpacked
    // into a folder, which is what the import reads.
    ASSERT_TRUE(plc->buildProjectArchive(archive));
    QTemporaryDir upload;
    QFile file(upload.filePath(QStringLiteral("upload.bin")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(archive);
    file.close();
    const QString unpacked = upload.filePath(QStringLiteral("files"));
    ASSERT_TRUE(QDir().mkpath(unpacked));
    ASSERT_FALSE(extractArchiveFiles(file.fileName(), unpacked).isEmpty());
    {
        // A PLC of that name is already there, so the import asks, and Overwrite lets the uploaded
        // one take its place. The old pointer is not used from here on; the PLC is found again by
        // its name.
        ModalAnswerer answerer(clickButton(QStringLiteral("Overwrite")));
        window.project()->importPlcConfiguration(unpacked);
    }
    PLC_Project *imported = window.project()->findPlc(QStringLiteral("PLC_1"));
    ASSERT_TRUE(imported);
    // The tree follows some time after the import. Exactly one PLC node must remain, and it must
    // stand for the new object: an old node left over or a second one beside it keeps the
    // condition false.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<QTreeWidgetItem *> nodes = ProjectTree::plcItems(tree);
            return nodes.size() == 1 && ProjectTree::itemPlc(nodes.first()) == imported;
        },
        10000));
    SubsManager *fbs = imported->getFBs();
    ProgramEditorFrame *block = fbs->newBlock(QStringLiteral("Pump"), fbs->pathPrefix(), 0, QString());
    ASSERT_TRUE(block);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ProjectTree::findItemOfFrame(tree, block) != nullptr; }, 10000))
        << "the imported PLC's blocks are followed";
    EXPECT_TRUE(window.closeProject(false));
}


TEST_F(ProjectFlow, FramePathsReachTheAiChatOfTheOpenProject)
{
    MainWindow window;
    window.show();
    createIn(window, QStringLiteral("Chat"));
    ASSERT_TRUE(window.project());
    EXPECT_FALSE(window.isAiChatVisible());
    // Paths that are blank or null are dropped. With none left the call answers false and must not
    // have made a chat window on the way.
    EXPECT_FALSE(window.insertFramePathsToCurrentAi({QStringLiteral("  "), QString()}));
    EXPECT_FALSE(window.findChild<QPlainTextEdit *>(QStringLiteral("ChartSessionComposer")))
        << "blank paths open no chat";

    // Called by name, as the editors and plug-ins do.
    bool taken = false;
    // A direct call is needed to get the return value back. Of the four paths three remain: the
    // blanks around the first are cut off, its repetition is dropped, and plc_1 stays because case
    // counts.
    ASSERT_TRUE(QMetaObject::invokeMethod(&window, "insertFramePathsToCurrentAi", Qt::DirectConnection,
                                          Q_RETURN_ARG(bool, taken),
                                          Q_ARG(QStringList, QStringList({" PLC_1/HMI/users ", "PLC_1/HMI/settings",
                                                                          "PLC_1/HMI/users", "plc_1/HMI/users"}))));
    EXPECT_TRUE(taken);
    bool shown = false;
    ASSERT_TRUE(QMetaObject::invokeMethod(&window, "isAiChatVisible", Qt::DirectConnection,
                                          Q_RETURN_ARG(bool, shown)));
    EXPECT_TRUE(shown);
    // The window just opened: the paths wait for the chat its list, read on a worker, makes current, and then for
    // its session pane's history.
    ASSERT_TRUE(listedAiChat(window));
    auto *composer = window.findChild<QPlainTextEdit *>(QStringLiteral("ChartSessionComposer"));
    ASSERT_TRUE(composer);
    // Waits for at most 200 times 10 ms, about two seconds, and ends as soon as the paths have
    // come in. If they never do, the comparison below fails and the test does not hang.
    for (int wait = 0; wait < 200 && composer->toPlainText().isEmpty(); ++wait)
        QTest::qWait(10);
    EXPECT_EQ(composer->toPlainText(),
              QStringLiteral("[@PLC_1/HMI/users] [@PLC_1/HMI/settings] [@plc_1/HMI/users]"));
    EXPECT_EQ(composer->window()->windowTitle(), QStringLiteral("chat"));

    // The PLC node's "Add to Current AI" goes through the same slot.
    PLC_Project *plc = window.project()->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"),
                                                 QStringLiteral("QV110"), 0);
    ASSERT_TRUE(plc);
    // The menu belongs to the test and owns the action found in it, so it is kept until after the
    // trigger.
    std::unique_ptr<QMenu> menu(plc->createMainNodeMenu());
    QAction *add = nullptr;
    for (QAction *entry : menu->actions())
        if (entry->text() == QStringLiteral("Add to Current AI"))
            add = entry;
    ASSERT_TRUE(add);
    ASSERT_TRUE(add->isEnabled());
    add->trigger();
    const QStringList tokens = pathTokensIn(composer->toPlainText());
    // The three paths from before are still there, and the PLC's own has been added after them.
    ASSERT_EQ(tokens.size(), 4) << composer->toPlainText().toStdString();
    EXPECT_TRUE(tokens.last().startsWith(QStringLiteral("PLC_0"))) << tokens.last().toStdString();

    // Closing the chat only hides it; closing the project ends it without a question.
    composer->window()->close();
    EXPECT_FALSE(window.isAiChatVisible());
    EXPECT_TRUE(window.closeProject(false));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window.findChild<QPlainTextEdit *>(QStringLiteral("ChartSessionComposer")));
    EXPECT_FALSE(window.isAiChatVisible());
}

// Closing compares a fresh save with the project folder: the answer decides
// whether the change is written, dropped, or the project stays open.
TEST_F(ProjectFlow, CloseQuestionSavesDiscardsOrKeepsTheProject)
{
    const QString asked = QStringLiteral("Project Close|Close the current project?");
    const QString askedToSave = QStringLiteral("Project Close|Do you need to save the current changes and close project?");
    // The same answer does different things. No keeps an unchanged project open, but closes a
    // changed one and drops the change; only Cancel keeps a changed one open. The question asked
    // tells the user which of the two cases it is.
    const struct
    {
        const char *name;
        bool changed;
        QDialogButtonBox::StandardButton answer;
        bool closes;
        const char *storedComment;  // the description a later open finds
    } cases[] = {
        {"unchanged, No keeps it open", false, QDialogButtonBox::No, false, "kept"},
        {"unchanged, Yes closes", false, QDialogButtonBox::Yes, true, "kept"},
        {"changed, Yes saves", true, QDialogButtonBox::Yes, true, "edited"},
        {"changed, No drops the change", true, QDialogButtonBox::No, true, "kept"},
        {"changed, Cancel keeps it open", true, QDialogButtonBox::Cancel, false, "kept"},
    };
    // Switched on before any project is opened, so that a reopened one must have a running timer
    // and its absence would show.
    ASSERT_TRUE(Global::instance()->params.setValue(QStringLiteral("AUTO_BACKUP_ENABLED"), true).ok());
    MainWindow window;
    window.show();
    const QString path = createIn(window, QStringLiteral("Closing"));
    window.project()->comment = QStringLiteral("kept");
    ASSERT_TRUE(window.project()->saveProject());
    // The first case stays on the project just created, which has no timer. The second closes and
    // reopens it, so from the third case on the timer is expected to run.
    bool reopened = false;
    for (const auto &c : cases) {
        ASSERT_EQ(window.project()->comment, QStringLiteral("kept")) << c.name;
        if (c.changed)
            window.project()->comment = QStringLiteral("edited");
        // A created project has no backup timer yet; a reopened one has.
        const bool backups = window.autoBackupTimer()->isActive();
        EXPECT_EQ(backups, reopened) << c.name;
        {
            ModalAnswerer answerer(answerWith(c.answer));
            EXPECT_EQ(window.closeProject(true), c.closes) << c.name;
            EXPECT_EQ(answerer.texts, QStringList{c.changed ? askedToSave : asked}) << c.name;
        }
        EXPECT_EQ(window.project() == nullptr, c.closes) << c.name;
        if (window.project()) {
            EXPECT_EQ(window.autoBackupTimer()->isActive(), backups) << c.name << ": backups go on while it stays open";
            // The project stays open for the next case, so its comment is set back in memory to
            // what is on disk and counts as unchanged again.
            window.project()->comment = QStringLiteral("kept");
            continue;
        }
        ASSERT_TRUE(window.openProject(path)) << c.name;
        reopened = true;
        EXPECT_EQ(window.project()->comment, QString::fromLatin1(c.storedComment)) << c.name;
        // Only the case that saved the change gets here with another text. The old one is stored
        // again, since every case begins with kept on disk and in memory.
        if (window.project()->comment != QStringLiteral("kept")) {
            window.project()->comment = QStringLiteral("kept");
            ASSERT_TRUE(window.project()->saveProject());
        }
    }
    ModalAnswerer answerer(answerWith(QDialogButtonBox::Yes));
    EXPECT_TRUE(window.closeProject(true));
}

namespace {

void clickItem(QListWidget *list, QListWidgetItem *item)
{
    // A list receives the mouse on its viewport, and visualItemRect() gives the row in the
    // viewport's coordinates. The row has to be laid out and in view for the click to meet it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
}

QListWidgetItem *itemWithText(QListWidget *list, const QString &text)
{
    // The whole text has to match, case included, and the first hit is taken. An entry that is not
    // there gives null.
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

// The welcome page's entries and the File menu's recent projects, clicked as a user does.
// Two recent projects side by side in one deep folder: the welcome page's recent list shows each by its name
// first and cuts the folder's path in the middle at the panel's edge, so the two shown differ; the tooltip holds
// the whole path, and a click opens the project named.
TEST_F(ProjectFlow, TheRecentListShowsEachProjectByItsNameFirst)
{
    const QString deep = QStringLiteral("plants/north-site/line-3/controllers/press-section/releases");
    QStringList paths;
    // Each project is made in a window of its own and closed again, so Press B is the one opened
    // last and heads the recent list.
    for (const char *name : {"Press A", "Press B"}) {
        MainWindow window;
        paths.append(createIn(window, deep + QLatin1Char('/') + QLatin1String(name)));
        ASSERT_TRUE(window.project()->saveProject());
        EXPECT_TRUE(window.closeProject(false));
    }
    MainWindow window;
    window.resize(1280, 800);
    window.show();
    QCoreApplication::processEvents();
    QListWidget *recent = window.welcomePage()->recentList();
    ASSERT_EQ(recent->count(), 2);
    EXPECT_EQ(recent->textElideMode(), Qt::ElideMiddle);
    QStringList shown;
    for (int row = 0; row < recent->count(); ++row) {
        QListWidgetItem *item = recent->item(row);
        // The list runs from the latest to the oldest: row 0 is Press B, which is paths.at(1), and
        // row 1 is Press A, which is paths.at(0). The click on row 1 at the end therefore opens
        // paths.at(0).
        QString path = paths.at(1 - row);
        path.chop(1);
        EXPECT_TRUE(item->text().startsWith(QFileInfo(path).fileName() + QStringLiteral(" \u2014 "))) << item->text().toStdString();
        EXPECT_EQ(item->toolTip(), path);
        // The text is cut here with the list's own font and the width of the row, which gives what
        // a user sees on screen. The full texts differ in any case; it is the cut ones that must.
        shown.append(recent->fontMetrics().elidedText(item->text(), Qt::ElideMiddle, recent->visualItemRect(item).width()));
    }
    EXPECT_NE(shown.at(0), shown.at(1)) << shown.join(QStringLiteral(" | ")).toStdString();
    saveScreenshot(window, QStringLiteral("welcome-page-recent-names.png"));
    QTest::mouseClick(recent->viewport(), Qt::LeftButton, Qt::NoModifier, recent->visualItemRect(recent->item(1)).center());
    ASSERT_TRUE(window.project());
    EXPECT_EQ(window.project()->folder, paths.at(0));
    EXPECT_TRUE(window.closeProject(false));
}

TEST_F(ProjectFlow, WelcomeEntriesAndRecentProjectsOpenWhatTheyName)
{
    MainWindow window;
    window.resize(1100, 650);
    window.show();
    // The pending events are worked off so that the page is laid out before a row's place is used
    // for a click.
    QCoreApplication::processEvents();

    // "Open Project..." asks for the folder; cancelling opens nothing.
    QStringList titles;
    {
        ModalAnswerer answerer([&titles](QWidget *modal) {
            titles.append(modal->windowTitle());
            modal->close();
        });
        QListWidget *basic = window.welcomePage()->basicList();
        clickItem(basic, itemWithText(basic, QStringLiteral("Open Project...")));
    }
    EXPECT_EQ(titles, QStringList{"Open Project Directory"});
    EXPECT_FALSE(window.project());

    // "New Project..." runs the project dialog and creates what it names.
    {
        ModalAnswerer answerer([this](QWidget *modal) {
            acceptProjectDialog(modal, box.path(), QStringLiteral("From Welcome"));
        });
        QListWidget *basic = window.welcomePage()->basicList();
        QListWidgetItem *entry = itemWithText(basic, QStringLiteral("New Project..."));
        clickItem(basic, entry);
        // The entries work like buttons, so the clicked one is not left highlighted after its
        // dialog has ended.
        EXPECT_FALSE(entry->isSelected());
    }
    const QString path = folder(QStringLiteral("From Welcome"));
    ASSERT_TRUE(window.project());
    EXPECT_EQ(window.project()->folder, path);
    EXPECT_TRUE(window.closeProject(false));

    // The File menu's recent entry opens its folder.
    ASSERT_TRUE(window.recentProjectsMenu());
    const QList<QAction *> recent = window.recentProjectsMenu()->actions();
    ASSERT_EQ(recent.size(), 1);
    EXPECT_EQ(recent.first()->text(), QStringLiteral("1 ") + path);
    recent.first()->trigger();
    // The project may be opened after the trigger has returned. The loop gives it up to fifty
    // rounds of events and ends as soon as the project is there.
    for (int i = 0; i < 50 && !window.project(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(window.project());
    EXPECT_EQ(window.project()->folder, path);
    EXPECT_TRUE(window.closeProject(false));

    // The welcome page built after the close lists it, and a click on it opens it.
    ASSERT_TRUE(window.welcomePage());
    QCoreApplication::processEvents();
    QListWidget *recentList = window.welcomePage()->recentList();
    ASSERT_EQ(recentList->count(), 1);
    saveScreenshot(window, QStringLiteral("welcome-page-recent.png"));
    clickItem(recentList, recentList->item(0));
    ASSERT_TRUE(window.project());
    EXPECT_EQ(window.project()->folder, path);
    EXPECT_TRUE(window.closeProject(false));

    // A recent project removed meanwhile is still listed; opening it says so and leaves the page as it was.
    ASSERT_TRUE(QDir(path).removeRecursively());
    QCoreApplication::processEvents();
    // The close may have put a new welcome page in place, so the list is asked for again and the
    // old pointer is not used.
    recentList = window.welcomePage()->recentList();
    ASSERT_EQ(recentList->count(), 1);
    {
        ModalAnswerer answerer;
        clickItem(recentList, recentList->item(0));
        EXPECT_EQ(answerer.texts, QStringList{"Error|The project folder " + path + " is not there: it was moved or removed."});
    }
    EXPECT_FALSE(window.project());
    ASSERT_TRUE(window.welcomeDock());
    EXPECT_TRUE(window.welcomeDock()->isVisible());
}

// A build message double-clicked in the build output opens the frame it names;
// the tool bar's filter and clear buttons and the copy key act on the same tree.
TEST_F(ProjectFlow, BuildOutputLeadsToTheMessagesFrame)
{
    registerLadderEditor();
    MainWindow window;
    window.resize(1100, 700);
    window.show();
    createIn(window, QStringLiteral("Messages"));
    PLC_Project *plc =
        window.project()->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    ASSERT_TRUE(plc && plc->mainFrame());
    ProgramEditorFrame *fb = addGlobalFb(window, QStringLiteral("Pump"));
    ASSERT_TRUE(fb);
    // The two reports make the two groups that the rest of the test counts on: row 0 is PLC_0 with
    // its error, row 1 is Global with its warning.
    emit BulidOutMessage::instance()->sendShowBuildInfo(QStringLiteral("PLC_0"), plc->mainFrame()->fullPath(true),
                                                         QStringLiteral("Error: missing operand"));
    emit BulidOutMessage::instance()->sendShowBuildInfo(QStringLiteral("Global"), fb->fullPath(true),
                                                         QStringLiteral("Warning: unused variable"));
    auto *build = window.findChild<BuildDockWidget *>(QStringLiteral("dockWidgetBuild"));
    ASSERT_TRUE(build);
    ASSERT_TRUE(build->isVisible());
    buildMainwnd *output = build->mainWnd();
    QTreeWidget *tree = output->treeWidget();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QTest::qWait(150);  // the columns are fitted 100 ms after the first show
    saveScreenshot(*build, QStringLiteral("build-output.png"));

    // A click, then the double click as the window system delivers it (no second press).
    const auto doubleClick = [tree](QTreeWidgetItem *item) {
        const QPoint at = tree->visualItemRect(item).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QMouseEvent twice(QEvent::MouseButtonDblClick, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &twice);
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    };
    // Row 1 comes first and row 0 after it, so each double click has to change the current frame
    // and none passes because the right one was already shown.
    doubleClick(tree->topLevelItem(1)->child(0));
    EXPECT_EQ(window.currentFrame(), fb);
    doubleClick(tree->topLevelItem(0)->child(0));
    EXPECT_EQ(window.currentFrame(), plc->mainFrame());
    doubleClick(tree->topLevelItem(1));  // a PLC row names no frame
    EXPECT_EQ(window.currentFrame(), plc->mainFrame());

    // The copy key of the tree copies the selected message.
    tree->clearSelection();
    tree->topLevelItem(1)->child(0)->setSelected(true);
    // A known text goes in first. If the copy key did nothing, the clipboard would still say
    // before and not something left by an earlier test.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QApplication::setActiveWindow(&window);
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
    // The copied line holds the block's path and the message with a tab between them, so it can be
    // pasted into a table.
    EXPECT_EQ(QApplication::clipboard()->text(), fb->fullPath(true) + QStringLiteral("\tWarning: unused variable"));

    // The filter only hides rows and does not take them out, so the same indexes hold and the
    // second click brings the warning back.
    QTest::mouseClick(output->warningFilterButton(), Qt::LeftButton);
    EXPECT_TRUE(tree->topLevelItem(1)->child(0)->isHidden());
    EXPECT_FALSE(tree->topLevelItem(0)->child(0)->isHidden());
    QTest::mouseClick(output->warningFilterButton(), Qt::LeftButton);
    EXPECT_FALSE(tree->topLevelItem(1)->child(0)->isHidden());
    QTest::mouseClick(output->clearButton(), Qt::LeftButton);
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    // The count on the button is part of what is cleared; it had counted one error before.
    EXPECT_EQ(output->errorFilterButton()->text(), QStringLiteral("Error: 0"));
    EXPECT_TRUE(window.closeProject(false));
}

// The Help menu's entries, clicked, open the installed manuals of the chosen language; a manual not installed
// is named with the place its home page is looked for, as built (no manual ships) and where a site installed one.
TEST_F(ProjectFlow, HelpMenuOpensTheInstalledManuals)
{
    const QString root = box.filePath(QStringLiteral("documentation"));
    const QString home = root + QStringLiteral("/ENG/Software_Manual/Home_Page.html");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(home).path()));
    {
        QFile page(home);
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<html><body>Manual</body></html>");
    }
    GlobalParamItem *language = Global::instance()->params.item(QStringLiteral("LANGUAGE"));
    const QVariant savedLanguage = language->value;
    // Set on the item itself and put back at the end of the test. With 0 the manuals are looked
    // for below ENG, and with 1 below CN, as the expected paths show.
    language->value = 0;

    MainWindow window;
    UrlRecorder opened;
    // Manuals are opened as file addresses, so this handler catches them and the test can see
    // which page was asked for without a browser coming up.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "record");
    QStringList texts;
    const auto click = [&](const char *entry) {
        // The launcher warns in the platform's message box.
        ModalAnswerer answerer([&texts](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                texts.append(box->windowTitle() + QLatin1Char('|') + box->text());
            modal->close();
        });
        // The answerer lives only as long as one click, while the texts add up across clicks. The
        // test clears them where it begins a new question.
        EXPECT_TRUE(clickMenuEntry(window, QStringLiteral("Help"), QLatin1String(entry))) << entry;
    };
    const auto notInstalled = [](const QString &page) {
        return QStringList{QStringLiteral("Help|No manual is installed. Its home page is looked for at:\n") + page
                           + QStringLiteral("\nA manual installed there opens from the Help menu.")};
    };
    const QString shipped = QCoreApplication::applicationDirPath() + QStringLiteral("/documentation");
    click("Help Document");
    click("Hardware Manual");
    EXPECT_EQ(texts, notInstalled(shipped + QStringLiteral("/ENG/Software_Manual/Home_Page.html"))
                         + notInstalled(shipped + QStringLiteral("/ENG/Hardware_Manual/Home_Page.html")));
    EXPECT_TRUE(opened.urls.isEmpty());

    LocalHelpLauncher::setDocumentationRoot(root);
    texts.clear();
    click("Help Document");
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(home)});
    EXPECT_TRUE(texts.isEmpty());

    click("Hardware Manual");
    // Still the one address from the click before: a manual that is not installed opens nothing
    // and only brings up the message.
    EXPECT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(texts, notInstalled(root + QStringLiteral("/ENG/Hardware_Manual/Home_Page.html")));

    language->value = 1;
    texts.clear();
    click("Help Document");
    EXPECT_EQ(texts, notInstalled(root + QStringLiteral("/CN/Software_Manual/Home_Page.html")));
    // The handler's object is local to the test, so the scheme is given back before the end.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    language->value = savedLanguage;
    LocalHelpLauncher::setDocumentationRoot(QString());
}

// "Save project before build" decides whether Compile writes the project first.
TEST_F(ProjectFlow, CompileSavesTheProjectFirstOnlyWhenTheSettingSaysSo)
{
    Global_Param &params = Global::instance()->params;
    const QVariant saved = params.value(QStringLiteral("SAVE_ON_BUILD"));
    MainWindow window;
    const QString path = createIn(window, QStringLiteral("Save On Build"));
    window.project()->comment = QStringLiteral("first");
    ASSERT_TRUE(window.project()->saveProject());
    // The order counts. With false the build must leave first on disk for the check. With true it
    // then overwrites that with compiled, so the other order would leave nothing to tell the cases
    // apart.
    for (const bool saveFirst : {false, true}) {
        ASSERT_TRUE(params.setValue(QStringLiteral("SAVE_ON_BUILD"), saveFirst).ok());
        window.project()->comment = QStringLiteral("compiled");
        window.findChild<QAction *>(QStringLiteral("actionChangle"))->trigger();
        // Closed without a question and without saving, so the text found after the open can only
        // have been written by the build.
        ASSERT_TRUE(window.closeProject(false));
        ASSERT_TRUE(window.openProject(path));
        EXPECT_EQ(window.project()->comment, saveFirst ? QStringLiteral("compiled") : QStringLiteral("first"))
            << saveFirst;
    }
    (void)params.setValue(QStringLiteral("SAVE_ON_BUILD"), saved);
    EXPECT_TRUE(window.closeProject(false));
}

#include "ProjectFlowTest.moc"

// File > New Project: a name typed before the folder is chosen with "..." stays;
// the program's own proposal follows the chosen folder.
TEST_F(ProjectFlow, NewProjectKeepsTheTypedNameWhenTheFolderIsChosen)
{
    const QString chosen = folder(QStringLiteral("Chosen"));
    ASSERT_TRUE(QDir().mkpath(chosen + QStringLiteral("Temp Project")));
    // A file inside makes the folder Temp Project a used one. The proposal then has to move on to
    // the next free name, Temp Project(1).
    QFile taken(chosen + QStringLiteral("Temp Project/file"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    const struct
    {
        const char *name;
        QString typed;
        QString expectedName;
    } cases[] = {
        {"typed name", QStringLiteral("Press Line"), QStringLiteral("Press Line")},
        {"proposal", QString(), QStringLiteral("Temp Project(1)")},
    };
    for (const auto &c : cases) {
        MainWindow window;
        window.show();
        QAction *newProject = menuEntry(window, QStringLiteral("File"), QStringLiteral("New Project"));
        ASSERT_TRUE(newProject) << c.name;
        QString shownAfterChoice;
        // The project dialog is met twice: first before the folder is chosen, then again once the
        // folder dialog has closed. The counter tells the two apart.
        int step = 0;
        ModalAnswerer answerer([&](QWidget *modal) {
            if (auto *files = qobject_cast<QFileDialog *>(modal)) {
                files->setDirectory(chosen);
                // QFileDialog declares accept() as protected while QDialog has it public. The cast
                // makes the call possible, and as the function is virtual, the file dialog's own
                // version still runs.
                static_cast<QDialog *>(files)->accept();
                return;
            }
            auto *dialog = qobject_cast<NewProjcetDialog *>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            if (step++ == 0) {
                if (!c.typed.isEmpty()) {
                    dialog->nameField()->selectAll();
                    QTest::keyClicks(dialog->nameField(), c.typed);
                }
                // The folder dialog opens once this handler has returned.
                QPushButton *browse = dialog->findChild<QPushButton *>(QStringLiteral("btnSelectFold"));
                QTimer::singleShot(0, browse, [browse] { QTest::mouseClick(browse, Qt::LeftButton); });
                return;
            }
            // This is the state a user finds after choosing the folder. It is noted before OK,
            // which could not show any more whether the name had been replaced in the field.
            shownAfterChoice = dialog->nameField()->text();
            saveScreenshot(*dialog, QStringLiteral("new-project-after-folder-%1.png").arg(step));
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        newProject->trigger();
        EXPECT_EQ(shownAfterChoice, c.expectedName) << c.name;
        ASSERT_TRUE(window.project()) << c.name;
        EXPECT_EQ(window.project()->folder, chosen + c.expectedName + QLatin1Char('/')) << c.name;
        EXPECT_TRUE(window.closeProject(false));
    }
}

// A saved project opened again and closed through File > Close Project is not taken for a changed one, whatever
// the IDE did by itself since the open (the designer shown for an HMI of no screens; a shown editor,
// a simulation started and stopped): the close asks only whether to close and writes nothing. An edit made after
// the open is asked about.
TEST_F(ProjectFlow, AnUneditedProjectClosesWithoutTheSaveQuestion)
{
    installBuildParts();
    installHmiDesigner();
    IdeSimulator sim;
    const auto hmiOf = [](MainWindow &window) {
        PLC_Project *plc = window.project()->findPlc(QStringLiteral("PLC_0"));
        return plc ? qobject_cast<HmiManagerFrame *>(plc->hmiFrame()) : nullptr;
    };
    const auto addScreen = [](HmiManagerFrame *hmi, const QString &id) {
        bool created = false;
        // An editor coming back is not enough, as one can also belong to a screen that was there
        // before. Only created tells that this call made the screen.
        return hmi && hmi->ensureScreenEditorObject(id, &created, QStringLiteral("page")) && created;
    };
    // Gives back a step to be run later, after the project is open. The id is therefore copied
    // into the inner lambda, while hmiOf is held by reference and lives as long as the test does.
    const auto showScreen = [&hmiOf](const QString &id) {
        return [&hmiOf, id](MainWindow &window) {
            HmiManagerFrame *hmi = hmiOf(window);
            ASSERT_TRUE(hmi);
            window.activateFrame(hmi);
            ASSERT_TRUE(hmi->openEditorForScreen(id));
            QTest::qWait(50);
        };
    };
    const QString saveQuestion = QStringLiteral("Project Close|Do you need to save the current changes and close project?");
    const QString closeQuestion = QStringLiteral("Project Close|Close the current project?");
    struct Case {
        const char *name;
        bool withPlc;
        QStringList screens;
        std::function<void(MainWindow &)> afterOpen;
        bool edited;
    };
    const std::vector<Case> cases = {
        {"a project of no PLC", false, {}, {}, false},
        {"an HMI of no screens", true, {}, {}, false},
        {"an HMI of no screens, its designer shown", true, {},
         [&hmiOf](MainWindow &window) {
             HmiManagerFrame *hmi = hmiOf(window);
             ASSERT_TRUE(hmi);
             window.activateFrame(hmi);
             EXPECT_TRUE(hmi->openEditors().isEmpty()) << "a saved HMI of no screens opens with none";
             QTest::qWait(50);
         },
         false},
        {"an HMI of screens", true, {QStringLiteral("Main"), QStringLiteral("Other")}, {}, false},
        {"an HMI of screens, one shown", true, {QStringLiteral("Main")}, showScreen(QStringLiteral("Main")), false},
        {"after Start simulation and its stop", true, {QStringLiteral("Main")},
         [](MainWindow &window) {
             PLC_Project *plc = window.project()->findPlc(QStringLiteral("PLC_0"));
             ModalAnswerer answerer;
             ASSERT_TRUE(triggerPlcMenuEntry(plc, QStringLiteral("Start simulation")));
             ASSERT_TRUE(plc->online) << answerer.texts.join('\n').toStdString();
             plc->onPLCCloseConnest(false);
         },
         false},
        {"a screen added after the open", true, {QStringLiteral("Main")},
         [&hmiOf, &addScreen](MainWindow &window) { ASSERT_TRUE(addScreen(hmiOf(window), QStringLiteral("Later"))); },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow window;
        window.resize(1280, 800);
        window.show();
        QApplication::setActiveWindow(&window);
        // The case's name becomes the folder's name, with everything but letters taken out so that
        // commas and blanks do not get into the path.
        const QString path = createIn(window, QString::fromLatin1(c.name).remove(QRegularExpression("[^a-zA-Z]")));
        ASSERT_TRUE(addGlobalFb(window, QStringLiteral("Pump")));
        if (c.withPlc) {
            PLC_Project *plc = window.project()->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"),
                                                        QStringLiteral("QV110"), 0x110);
            ASSERT_TRUE(plc && plc->mainFrame());
            // The project gets content of several kinds: a ladder network, an ST block with
            // declarations and text, and screens where the case asks for them. Each is something
            // that a later save could write in another form and so pass for an edit.
            ASSERT_TRUE(writeAlwaysOnBox(plc, QStringLiteral("INC"), {QStringLiteral("D300")}));
            ProgramEditorFrame *st =
                plc->getFBs()->newBlock(QStringLiteral("Mixer"), plc->getFBs()->pathPrefix(), 1, QString());
            auto *stEditor = st ? dynamic_cast<StEditor *>(st->editor()) : nullptr;
            ASSERT_TRUE(stEditor);
            stEditor->varEditForm()->setDeclarationText(QStringLiteral("VAR_INPUT\n    a : INT;\nEND_VAR"));
            ASSERT_TRUE(stEditor->varEditForm()->textForm()->parseDeclarations(true));
            stEditor->editForm()->setTextSilently(QStringLiteral("IF a > 1 THEN\n    a := 0;\nEND_IF;\n"));
            window.activateFrame(st);
            window.activateFrame(plc->mainFrame());
            for (const QString &screen : c.screens)
                ASSERT_TRUE(addScreen(hmiOf(window), screen)) << screen.toStdString();
        }
        ASSERT_TRUE(window.project()->saveProject());
        ASSERT_TRUE(window.closeProject(false));

        // The second round opens what the first close left behind. If that close had changed
        // anything in the folder, it would come to light here.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(window.openProject(path)) << round;
            if (c.afterOpen)
                c.afterOpen(window);
            // An ASSERT that fails inside afterOpen leaves only that lambda. The test has to ask
            // for it here and stop by itself, or it would go on with a project in an unknown
            // state.
            if (::testing::Test::HasFatalFailure())
                return;
            // Taken after the open and the case's own step, right before the close. What is
            // compared at the end is thus only what the close itself writes.
            const std::map<QString, QByteArray> before = folderFiles(path);
            QAction *close = menuEntry(window, QStringLiteral("File"), QStringLiteral("Close Project"));
            ASSERT_TRUE(close);
            // An edit is closed without its save: the folder stays as it was in every case.
            ModalAnswerer answerer(answerWith(c.edited ? QDialogButtonBox::No : QDialogButtonBox::Yes));
            close->trigger();
            EXPECT_EQ(answerer.texts, QStringList{c.edited ? saveQuestion : closeQuestion}) << round;
            EXPECT_FALSE(window.project()) << round;
            // The comparison covers names and contents of all files, so a file rewritten with the
            // same bytes passes and one added or dropped does not.
            EXPECT_TRUE(folderFiles(path) == before) << round;
        }
    }
    uninstallBuildParts();
}

namespace {

// The cells of a network as "TYPE@col,row".
QStringList networkCells(LDEditbaseForm *network)
{
    QStringList all;
    for (const Element *e : network->ldScene()->elementList)
        all << QStringLiteral("%1@%2,%3").arg(elementTypeName(e->type)).arg(e->col).arg(e->row);
    // Sorted, so that the expected list does not depend on the order in which the elements were
    // put into the scene.
    all.sort();
    return all;
}

// Drags data over a network's view and drops it on the cell (col, row), as a drag from a tree ends.
void dropOnCell(LDEditbaseForm *network, QMimeData *data, int col, int row)
{
    QGraphicsView *view = network->view();
    const LadderParams &p = LadderParams::current();
    // The middle of a cell lies at the border plus the cell's size times its index and a half.
    // With a border of 10 and cells 80 wide, column 1 gives 10 + 80 * 1.5 = 130. The point is then
    // turned from scene into view coordinates.
    const QPoint at = view->mapFromScene(QPointF(p.border + p.cellWidth * (col + 0.5), p.border + p.cellHeight * (row + 0.5)));
    // The three events go out in the order of a real drag, since the view and its scene follow the
    // drag from its entry on and the drop builds on that. The data stays the caller's and has to
    // live through all of them.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &drop);
}

CallBoxCell *callBoxAt(LDEditbaseForm *network, int col, int row)
{
    // Null for an empty cell as well as for an element of another kind, so a single check covers
    // both.
    return dynamic_cast<CallBoxCell *>(network->ldScene()->elementAt(col, row));
}

} // namespace

// A user function block is called from the ladder by every road the IDE
// shows: its typed name in the instruction dialog, the palette's FB page
// (double click and drag), and a drag from the project tree, which leaves the
// ladder current; the build then calls the block from each place.
TEST_F(ProjectFlow, AUserFunctionBlockIsPlacedFromTheLadderByEveryRoad)
{
    registerLadderEditor();
    MainWindow window;
    window.resize(1400, 900);
    window.show();
    createIn(window, QStringLiteral("UserFb"));
    ProjectMag *project = window.project();
    ASSERT_TRUE(project);
    PLC_Project *plc = project->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    SubsManager *fbs = plc->getFBs();
    ProgramEditorFrame *motor = fbs->newBlock(QStringLiteral("Motor"), fbs->pathPrefix(), 0, QString());
    // The palette shows this text in brackets behind the block's name, which the check on the FB
    // page relies on.
    motor->comment = QStringLiteral("drives the belt");
    ProgramEditorFrame *main = plc->mainFrame();
    window.activateFrame(main);
    ASSERT_EQ(window.currentFrame(), main);
    auto *ladder = dynamic_cast<ldeditsForm *>(main->editor());
    ASSERT_NE(ladder, nullptr);
    ASSERT_GE(ladder->networkList().size(), 4);
    // The ladder's edit tool bar shows every entry, "Add FB" among them, not only its first.
    QCoreApplication::processEvents();
    saveScreenshot(window, QStringLiteral("ladder-window.png"));
    auto *editBar = qobject_cast<QToolBar *>(ladder->toolBars().value(0));
    ASSERT_NE(editBar, nullptr);
    for (QAction *action : editBar->actions()) {
        // Entries that do not fit into a tool bar are moved to its extension and their buttons
        // hidden. A visible button therefore means that the entry can be reached at once.
        auto *button = qobject_cast<QToolButton *>(editBar->widgetForAction(action));
        ASSERT_NE(button, nullptr) << action->toolTip().toStdString();
        EXPECT_TRUE(button->isVisible()) << action->toolTip().toStdString();
        const QIcon shown = button->icon();
        EXPECT_TRUE(!shown.pixmap(24, 24).isNull() || !button->text().isEmpty())
            << "neither a picture nor a text: " << action->toolTip().toStdString();
    }
    // Networks are counted from 1 here and from 0 in the list, hence the subtraction. The list is
    // asked on every call, so no pointer to a network is kept.
    auto network = [ladder](int position) { return ladder->networkList().at(position - 1); };
    for (int n = 1; n <= 4; ++n) {
        auto *contact = new LdCell(0, 0);
        // The contacts get X0 to X3, one for each network. They fill column 0, which leaves column
        // 1 for the call.
        contact->setOperands({QStringLiteral("X%1").arg(n - 1)});
        ASSERT_TRUE(network(n)->insertCell(contact));
    }

    // Typed: Return on the cell opens the instruction dialog, the block's name and instance go in.
    ladder->selectNetworkCell(network(1), 0, 1, true);
    {
        ModalAnswerer answerer([](QWidget *w) {
            auto *dialog = qobject_cast<DialogCmdInput *>(w);
            if (!dialog) {
                w->close();
                return;
            }
            QTimer::singleShot(0, dialog, [dialog] {
                // The block is found although its name is typed in lower case. The word after the
                // blank becomes the name of the instance, which is checked below.
                QTest::keyClicks(dialog->lineEdit(), QStringLiteral("motor belt1"));
                // The list of proposals is hidden first, so that Return reaches the line and
                // accepts the dialog instead of picking a proposal.
                dialog->lineEdit()->completer()->popup()->hide();
                QTest::keyClick(dialog->lineEdit(), Qt::Key_Return);
            });
        });
        QTest::keyClick(network(1)->view(), Qt::Key_Return);
        EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join('\n').toStdString();
    }
    ASSERT_NE(callBoxAt(network(1), 1, 0), nullptr);
    EXPECT_EQ(callBoxAt(network(1), 1, 0)->userFunInfo->instname, QStringLiteral("belt1"));

    // The palette's FB page lists the PLC's blocks above the library's.
    auto *palette = qobject_cast<FunTabForm *>(window.paletteDock()->widget());
    ASSERT_NE(palette, nullptr);
    // Page 1 of the palette holds the function blocks and page 2 the functions. The click goes to
    // the tab itself, so the page changes the way a user changes it.
    QTest::mouseClick(palette->tabBar(), Qt::LeftButton, Qt::NoModifier, palette->tabBar()->tabRect(1).center());
    ASSERT_EQ(palette->currentWidget(), palette->fbForm);
    QTreeWidget *fbTree = palette->fbForm->funTree();
    QTreeWidgetItem *group = fbTree->topLevelItem(0);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->text(0), QStringLiteral("PLC_0"));
    ASSERT_EQ(group->childCount(), 1);
    QTreeWidgetItem *entry = group->child(0);
    EXPECT_EQ(entry->text(0), QStringLiteral("Motor (drives the belt)"));
    group->setExpanded(true);
    fbTree->scrollToItem(entry);
    const QString shots = QuorvantisTest::screenshotFolder();
    if (!shots.isEmpty())
        palette->grab().save(QDir(shots).filePath(QStringLiteral("palette-user-blocks.png")));

    // A double click puts the call in at the cursor; a drag of the entry drops it where it ends.
    ladder->selectNetworkCell(network(2), 0, 1, true);
    const QPoint onEntry = fbTree->visualItemRect(entry).center();
    // Press, release and double click follow each other as the window system sends them. The
    // double click alone would lack the selection of the entry that the first click makes.
    QTest::mousePress(fbTree->viewport(), Qt::LeftButton, Qt::NoModifier, onEntry);
    QTest::mouseRelease(fbTree->viewport(), Qt::LeftButton, Qt::NoModifier, onEntry);
    QTest::mouseDClick(fbTree->viewport(), Qt::LeftButton, Qt::NoModifier, onEntry);
    ASSERT_NE(callBoxAt(network(2), 1, 0), nullptr);
    EXPECT_EQ(callBoxAt(network(2), 1, 0)->userFunInfo->funpath, motor->fullPath(true));
    // The caller owns the data made for the drag. The pointer keeps it until after the drop and
    // then deletes it.
    std::unique_ptr<QMimeData> paletteDrag(FunTree::mimeDataOf(entry));
    ASSERT_TRUE(paletteDrag);
    dropOnCell(network(3), paletteDrag.get(), 1, 0);
    ASSERT_NE(callBoxAt(network(3), 1, 0), nullptr);

    // Pressing and dragging the block's tree node leaves the ladder current, and the drop calls it there.
    ProjectTree *tree = window.projectTreeOfProject();
    tree->rebuild();
    QTreeWidgetItem *node = ProjectTree::findItemOfFrame(tree, motor);
    ASSERT_NE(node, nullptr);
    tree->scrollToItem(node);
    dragFrom(tree->viewport(), tree->visualItemRect(node).center());
    EXPECT_EQ(window.currentFrame(), main) << "the drag does not switch to the block's editor";
    // The node's data is dropped by hand on the last network, because dragFrom() only carries out
    // the press and the movement away from the tree.
    std::unique_ptr<QMimeData> treeDrag(ProjectTree::dragData(node));
    dropOnCell(network(4), treeDrag.get(), 1, 0);
    ASSERT_NE(callBoxAt(network(4), 1, 0), nullptr);
    // The entries read type, column and row: the contact in column 0 and the call in column 1. All
    // four networks must look alike, whatever road the block came by.
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(networkCells(network(n)), QStringList({"LD_TYPE@0,0", "USERFB_TYPE@1,0"})) << n;
    if (!shots.isEmpty())
        ladder->grab().save(QDir(shots).filePath(QStringLiteral("ladder-user-fb-calls.png")));

    // The build calls the block from all four places.
    QSignalSpy reports(BulidOutMessage::instance(), &BulidOutMessage::sendShowBuildInfo);
    window.findChild<QAction *>(QStringLiteral("actionChangle"))->trigger();
    QStringList said;
    for (const QList<QVariant> &report : reports)
        said << report.at(2).toString();
    EXPECT_TRUE(said.contains(QStringLiteral("build success, no error!"))) << said.join('\n').toStdString();
    const QString il = plc->ilText;
    // The block itself appears under its number and path, and each call refers to it by that
    // number. Four calls therefore mean that every network reached the build.
    EXPECT_TRUE(il.contains(QStringLiteral("\rFB1@PLC_0/FB/Motor\r"))) << il.toStdString();
    EXPECT_EQ(il.count(QStringLiteral("FB K1 K")), 4) << il.toStdString();
    EXPECT_TRUE(window.closeProject(false));
}

// The palette of an ST block lists the project's blocks it may call, not itself,
// and a double click on one writes its call at the text cursor.
TEST_F(ProjectFlow, TheStEditorsPaletteListsTheProjectsBlocksAndCallsThem)
{
    registerLadderEditor();
    registerStEditor();
    MainWindow window;
    window.resize(1400, 900);
    window.show();
    createIn(window, QStringLiteral("StPalette"));
    ProjectMag *project = window.project();
    ASSERT_TRUE(project);
    PLC_Project *plc = project->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    // The 1 makes both blocks ST ones. Station is the block being edited; Scale is a function, so
    // it has to turn up on the other page of the palette.
    ProgramEditorFrame *station = plc->getFBs()->newBlock(QStringLiteral("Station"), plc->getFBs()->pathPrefix(), 1, QString());
    ProgramEditorFrame *scale = plc->getFCs()->newBlock(QStringLiteral("Scale"), plc->getFCs()->pathPrefix(), 1, QString());
    ASSERT_TRUE(station && scale);
    scale->comment = QStringLiteral("raw to units");
    window.activateFrame(station);
    ASSERT_EQ(window.currentFrame(), station);
    auto *st = dynamic_cast<StEditor *>(station->editor());
    ASSERT_NE(st, nullptr);

    auto *palette = qobject_cast<FunTabForm *>(window.paletteDock()->widget());
    ASSERT_NE(palette, nullptr);
    // Entries below another one are given two blanks in front. The search for Station with these
    // blanks thus looks for a block in a group and not for a heading of that name.
    const auto entriesOf = [](QTreeWidget *tree) {
        QStringList texts;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            texts << ((*it)->parent() ? QStringLiteral("  ") : QString()) + (*it)->text(0);
        return texts;
    };
    // The FB page: the block being edited cannot call itself, so the PLC's group is absent.
    QTest::mouseClick(palette->tabBar(), Qt::LeftButton, Qt::NoModifier, palette->tabBar()->tabRect(1).center());
    ASSERT_EQ(palette->currentWidget(), palette->fbForm);
    EXPECT_FALSE(entriesOf(palette->fbForm->funTree()).contains(QStringLiteral("  Station")))
        << entriesOf(palette->fbForm->funTree()).join('|').toStdString();
    // The FC page lists Scale under its PLC.
    QTest::mouseClick(palette->tabBar(), Qt::LeftButton, Qt::NoModifier, palette->tabBar()->tabRect(2).center());
    ASSERT_EQ(palette->currentWidget(), palette->fcForm);
    QTreeWidget *fcTree = palette->fcForm->funTree();
    QTreeWidgetItem *group = fcTree->topLevelItem(0);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->text(0), QStringLiteral("PLC_0"));
    ASSERT_EQ(group->childCount(), 1);
    QTreeWidgetItem *entry = group->child(0);
    EXPECT_EQ(entry->text(0), QStringLiteral("Scale (raw to units)"));
    group->setExpanded(true);
    fcTree->scrollToItem(entry);
    saveScreenshot(*palette, QStringLiteral("st-palette-user-blocks.png"));

    StEditForm *body = st->editForm();
    body->setFocus();
    // Puts the text cursor at the end of the body, where the call will be written, whatever the
    // body contains to begin with.
    QTest::keyClick(body, Qt::Key_End, Qt::ControlModifier);
    const QPoint onEntry = fcTree->visualItemRect(entry).center();
    QTest::mouseClick(fcTree->viewport(), Qt::LeftButton, Qt::NoModifier, onEntry);
    QTest::mouseDClick(fcTree->viewport(), Qt::LeftButton, Qt::NoModifier, onEntry);
    // Only the name and the opening bracket are checked, so the test does not fix how the
    // arguments behind them are laid out.
    EXPECT_TRUE(body->toPlainText().contains(QStringLiteral("Scale("))) << body->toPlainText().toStdString();
    EXPECT_TRUE(window.closeProject(false));
}
