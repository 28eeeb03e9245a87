/*
 * Runs the change review as a user meets it: a project is edited, a turn with its backup is
 * recorded, the review is asked for by path or through a tree menu, and the dialog or message box
 * that appears is inspected. ReviewFixture supplies these steps. Their order matters: a backup has
 * to be taken before the edit that the review should show, and the turn is recorded after it.
 * Program blocks are checked in a preview frame, user variable tabs in a table. Open reviews are
 * closed before a test asks for another, because openReview returns the first visible one it
 * finds.
 */
#include "ReviewFixture.h"

#include <agent/base/AiChangeSet.h>
#include <agent/review/AiChangeReviewDialog.h>
#include <agent/backup/reads/BackupArchiveReads.h>
#include <agent/backup/SessionSnapshot.h>
#include <app/FolderArchive.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/tests/ModalAnswerer.h>
#include <frames/tests/Screenshot.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/ldeditsForm.h>
#include <project/AiChangeReviewEntry.h>
#include <project/PLC_Project.h>
#include <project/ProjectTree.h>
#include <project/SubsManager.h>
#include <st/forms/StEditor.h>
#include <st/widget/StEditForm.h>
#include <app/HorizontalTabWidget.h>
#include <variables/frames/Var_formForm.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QTableWidget>
#include <QTextBlock>
#include <QToolBar>

namespace {

// ModalAnswerer reports a message box as title, bar and text, so the expected messages are built
// from this title plus "|".
const QString kTitle = QStringLiteral("Show AI Changes");

// The user variable frame with the AI read that its adapter gives it: the
// content is what the test sets.
QStringList menuTexts(QMenu *menu)
{
    // Takes over the menu and deletes it, so pass a newly created one and do not use it
    // afterwards. Separators come out as "-", and a null menu gives an empty list.
    QStringList out;
    for (QAction *action : menu ? menu->actions() : QList<QAction *>())
        out.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    delete menu;
    return out;
}

QStringList tableRows(QTableWidget *table)
{
    // Joins the cells of a row with bars, so a changed address reads Speed|at|D100|D104 and an
    // empty Before cell leaves two bars in a row.
    QStringList rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c)
            cells << table->item(r, c)->text();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // The folder is created first, since opening a file for writing does not create its parents.
    // The file is closed when the function returns, so the bytes are on disk before a caller packs
    // the folder. A failed open ends just this helper, not the calling test.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class ReviewDialog : public ReviewFixture
{
protected:
    ProgramEditorFrame *previewOf(QDialog *dialog) const
    {
        // Null for a null dialog and for one without a program frame inside; ladderOf and stOf
        // accept that null in turn.
        return dialog ? dialog->findChild<ProgramEditorFrame *>() : nullptr;
    }
};

TEST_F(ReviewDialog, AChangedLadderNetworkIsShownBeforeAndAfterInAReadOnlyPreview)
{
    ProgramEditorFrame *block = ladderBlock("Motor");
    ldeditsForm *editor = ladderOf(block);
    setRung(editor, 0, "X1", "Y1");
    setRung(editor, 1, "X2", "Y2");
    const QString backup = takeBackup();
    // The turn changes the second network's note and fills the third network.
    editor->networkList().at(1)->setNote(QStringLiteral("runs the conveyor"));
    // The third network already exists and was empty in the backup, so the review shows it as
    // changed, with a before and an after copy, and not as added.
    setRung(editor, 2, "X3", "Y3");
    recordTurn({"PLC_0/FB/Motor"}, backup);

    // A folder-like path reviews the first changed block below it.
    EXPECT_TRUE(reviewMessages(" PLC_0 ").isEmpty());
    // The dialog is modeless: it is still open after reviewMessages has returned and is looked up
    // among the top-level windows.
    QDialog *dialog = openReview();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Changes before this turn \u2014 PLC_0/fb/motor"));
    EXPECT_EQ(dialog->size(), QSize(960, 640));
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_FALSE(dialog->isModal());
    // Asking for the review also brings the live block to the front in the host window.
    EXPECT_EQ(host.activated, QList<Framebase *>{block});

    ProgramEditorFrame *preview = previewOf(dialog);
    ASSERT_TRUE(preview);
    // The preview has a path under a root of its own. The project lookup below finds nothing
    // there, so the preview cannot be mistaken for the live Motor block.
    EXPECT_EQ(preview->fullPath(true), "__ai_change_review__/PLC_0/fb/motor/Motor");
    EXPECT_EQ(project->findFrameByFullPath(preview->fullPath(true)), nullptr);
    EXPECT_TRUE(preview->isLocked());
    ldeditsForm *shown = ladderOf(preview);
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->variablePanel() && shown->variablePanel()->isVisible());
    QStringList labels;
    for (LDEditbaseForm *network : shown->networkList()) {
        labels << network->networkLabel();
        EXPECT_TRUE(network->isReviewReadOnly());
    }
    // Networks 1 and 4 are equal on both sides and are left out; the two changed ones give two
    // copies each.
    EXPECT_EQ(labels, QStringList({"__ai_before_Network_2", "__ai_after_Network_2", "__ai_before_Network_3",
                                   "__ai_after_Network_3"}));
    EXPECT_TRUE(shown->networkList().at(1)->note().contains("conveyor"));
    saveScreenshot(dialog, "screenshots/review", "ladder_changes");

    // The live block is what it was: the review reads, it never writes.
    EXPECT_EQ(editor->networkList().size(), 4);
    EXPECT_FALSE(editor->networkList().at(0)->isReviewReadOnly());
}

TEST_F(ReviewDialog, AChangedStBlockShowsItsLineDiffAndLineEndingsAloneShowNothing)
{
    ProgramEditorFrame *block = stBlock("Scale", "a := 1;\nb := 2;\nc := 3;");
    const QString backup = takeBackup();
    // The second line is changed and a fourth is added after the backup, so the diff has to show
    // one replaced line and one new line.
    stOf(block)->editForm()->setTextSilently("a := 1;\nb := 20;\nc := 3;\nd := 4;");
    recordTurn({"PLC_0/FB/Scale"}, backup);

    EXPECT_TRUE(reviewMessages("plc_0/fb/scale").isEmpty());
    QDialog *dialog = openReview();
    ASSERT_TRUE(dialog);
    StEditor *shown = stOf(previewOf(dialog));
    ASSERT_TRUE(shown);
    StEditForm *view = shown->editForm();
    EXPECT_TRUE(view->isReadOnly());
    const QStringList lines = view->toPlainText().split('\n');
    EXPECT_TRUE(lines.contains("  a := 1;")) << qPrintable(view->toPlainText());
    // Lines start with two spaces, a minus or a plus. A changed line appears as a removed and an
    // added one, and indexOf gives -1 if either is absent, hence the checks before the indexes are
    // used.
    const int removed = lines.indexOf("- b := 2;");
    const int added = lines.indexOf("+ b := 20;");
    ASSERT_GE(removed, 0);
    ASSERT_GE(added, 0);
    EXPECT_TRUE(lines.contains("+ d := 4;"));
    // A text block of the view is one line, so the block numbers collected here can be compared
    // with indexes into lines.
    QSet<int> marked;
    for (const QTextEdit::ExtraSelection &selection : view->extraSelections())
        marked.insert(selection.cursor.block().blockNumber());
    EXPECT_TRUE(marked.contains(removed) && marked.contains(added));
    EXPECT_FALSE(marked.contains(lines.indexOf("  a := 1;")));
    saveScreenshot(dialog, "screenshots/review", "st_changes");
    closeReviews();

    // Saved again with CR LF line ends: nothing differs.
    const QString crlf = temp.filePath("crlf");
    // This copy is saved after the edit, so it holds the same text as the live block and will
    // differ from it in line ends alone.
    ASSERT_TRUE(project->saveProjectFile(crlf));
    QFile file(crlf + "/PLC_0/FB/Scale.st");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll().replace("\n", "\r\n");
    // Closed here because writeFile opens the same path again for writing.
    file.close();
    writeFile(crlf + "/PLC_0/FB/Scale.st", text);
    ASSERT_TRUE(compressDirectory(crlf, temp.filePath("crlf.prj.data"), QString(), "{}"));
    recordTurn({"PLC_0/FB/Scale"}, temp.filePath("crlf.prj.data"));
    EXPECT_TRUE(reviewMessages("PLC_0/FB/Scale").isEmpty());
    ASSERT_TRUE(openReview());
    // The review opens without a message, but with no differing line its text is empty: equal
    // lines are not listed on their own.
    EXPECT_EQ(stOf(previewOf(openReview()))->editForm()->toPlainText(), QString());
}

TEST_F(ReviewDialog, AUserVariableTableShowsAddedRemovedAndChangedFields)
{
    PLC_Project *plc1 = addPlc(*project, QStringLiteral("PLC_1"));
    auto *users = dynamic_cast<Var_formForm *>(plc1->findSimpleFrame(QStringLiteral("User variable")));
    ASSERT_TRUE(users);
    // The tab name is the last part of the path under which the table is recorded and reviewed.
    const QString tab = users->getTab()->tabText(users->getTab()->currentIndex());
    addUserVariable(users, "Speed", "D100", "", "set point");
    addUserVariable(users, "Old", "D102", "", "");
    const QString backup = takeBackup();
    // The turn's write through the table's one entry of AI writes.
    const QJsonArray written = QJsonDocument::fromJson(R"([
        {"name":"Speed","type":"INT","at":"D104","comment":"set point"},
        {"name":"Fresh","type":"BOOL","at":"M5"}])").array();
    // The rows written here leave out Old, and the review below lists it as removed: the write
    // replaces the content of the tab and does not merge into it. Speed keeps its comment and
    // moves from D100 to D104.
    ASSERT_TRUE(users->aiWriteUserVarRows(written, tab, true, true, "Write").ok);
    const QString path = "PLC_1/User variable/" + tab;
    recordTurn({path}, backup);

    // No sidecar: the tab is read from the backed-up project file.
    EXPECT_TRUE(reviewMessages(path).isEmpty());
    QDialog *dialog = openReview();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("JSON changes before this turn \u2014 ") + path);
    auto *table = dialog->findChild<QTableWidget *>();
    ASSERT_TRUE(table);
    QStringList headers;
    for (int c = 0; c < table->columnCount(); ++c)
        headers << table->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, QStringList({"Key", "Field", "Before", "After"}));
    // An added or removed variable takes one row with the whole variable as JSON on the side where
    // it exists. A changed one takes a row for the field that differs, so Speed shows its address
    // but not its equal comment. Empty comments are left out of the JSON, and Fresh, written
    // without an init value, has False.
    EXPECT_EQ(tableRows(table), QStringList({R"(Fresh|added||{"at":"M5","init":"False","name":"Fresh","type":"BOOL"})",
                                             R"(Old|removed|{"at":"D102","init":"0","name":"Old","type":"INT"}|)",
                                             "Speed|at|D100|D104"}));
    EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(table->selectionBehavior(), QAbstractItemView::SelectRows);
    saveScreenshot(dialog, "screenshots/review", "user_variable_changes");
    closeReviews();

    // A sidecar entry of the path is taken before the project file.
    writeFile(aiJsonSidecarPath(backup),
              QStringLiteral(R"({"schema_version":1,"kind":"ai_json_backup","frames":{"%1":{"content":
                  "{\"content_shape\":\"json\",\"content\":{\"vars\":[{\"name\":\"Speed\",\"type\":\"INT\",\"at\":\"D104\",\"init\":\"0\",\"comment\":\"old\"}]}}"}}})")
                  .arg(path)
                  .toUtf8());
    // The sidecar holds Speed alone, already at D104 but with the comment "old". The expected rows
    // therefore have a comment change, no address change and no removed Old; the last two would
    // appear if the project file had been read.
    EXPECT_TRUE(reviewMessages(path).isEmpty());
    ASSERT_TRUE(openReview());
    EXPECT_EQ(tableRows(openReview()->findChild<QTableWidget *>()),
              QStringList({R"(Fresh|added||{"at":"M5","init":"False","name":"Fresh","type":"BOOL"})",
                           "Speed|comment|old|set point"}));
    closeReviews();

    // A tab the backup does not hold was added by the turn: it is compared with nothing, its rows all new.
    QFile::remove(aiJsonSidecarPath(backup));
    const QString newTab = "PLC_1/User variable/Alarms";
    bool created = false;
    users->ensureUserVarTab("Alarms", &created);
    recordTurn({newTab}, backup);
    EXPECT_TRUE(reviewMessages(newTab).isEmpty());
    ASSERT_TRUE(openReview());
    // The new tab has no variables yet, so the table has no rows, but the review opens all the
    // same.
    EXPECT_EQ(tableRows(openReview()->findChild<QTableWidget *>()), QStringList());
    closeReviews();
}

TEST_F(ReviewDialog, EachRefusalIsOneMessageBoxWithOnlyOk)
{
    ProgramEditorFrame *motor = ladderBlock("Motor");
    setRung(ladderOf(motor), 0, "X1", "Y1");
    const QString backup = takeBackup();
    // Created after the backup, so the archive has no file for Pump.
    ladderBlock("Pump");
    const QString tab = dynamic_cast<Var_formForm *>(plc->findSimpleFrame(QStringLiteral("User variable")))
                            ->getTab()
                            ->tabText(0);

    {
        // The two calls, both without a project and the second also without a host window, bring
        // up one box in total. They bypass reviewMessages, which would put the fixture's project
        // in place of a null one. The block ends the answerer before reviewMessages creates its
        // own.
        ModalAnswerer answerer;
        AiChangeReviewDialog::showForPath(&host, nullptr, "PLC_0/FB/Motor");
        AiChangeReviewDialog::showForPath(nullptr, nullptr, "PLC_0/FB/Motor");
        EXPECT_EQ(answerer.texts, QStringList{kTitle + "|Please open a project first."});
    }

    recordTurn({"PLC_0/FB/Motor", "PLC_0/FB/Pump", "PLC_0/User variable/" + tab}, backup);
    const struct
    {
        QString path;
        QString message;
    } cases[] = {
        {"PLC_0/FB/NoSuchBlock", "This path does not support AI change review."},
        {"", "This path does not support AI change review."},
        {"PLC_0/Main", "No AI changes are recorded for this path in the latest turn."},
    };
    // An unknown or empty path is refused as not reviewable, whereas PLC_0/Main is a reviewable
    // place that the turn recorded above does not name. reviewMessages clears boxButtons at its
    // start, so one list with OK means exactly one box for this path.
    for (const auto &c : cases) {
        EXPECT_EQ(reviewMessages(c.path), QStringList{kTitle + "|" + c.message}) << qPrintable(c.path);
        EXPECT_EQ(boxButtons, QList<QStringList>{{"OK"}}) << qPrintable(c.path);
    }
    // A block the backup does not hold was added by the turn: no refusal, the review shows all of it as new.
    EXPECT_TRUE(reviewMessages("PLC_0/FB/Pump").isEmpty());
    QDialog *added = openReview();
    ASSERT_TRUE(added);
    EXPECT_FALSE(ladderOf(previewOf(added))->networkList().isEmpty());
    closeReviews();

    // The backup file vanishes after the turn: the reader says so.
    QFile::rename(backup, backup + ".moved");
    // The turn was recorded while the file existed, so the review knows a backup path and fails
    // only on reading it. Recording the turn again with the file gone leads to the other message
    // below.
    EXPECT_EQ(reviewMessages("PLC_0/FB/Motor"), QStringList{kTitle + "|No project backup archive found at the given path"});
    // No user message named an existing backup when the turn ended.
    recordTurn({"PLC_0/FB/Motor"}, backup);
    EXPECT_TRUE(AiChangeSet::instance()->hasChangeAt("PLC_0/FB/Motor"));
    EXPECT_EQ(reviewMessages("PLC_0/FB/Motor"),
              QStringList{kTitle + "|The turn backup archive is missing, so before/after comparison is unavailable."});
    EXPECT_FALSE(openReview());

    // A backed-up ladder file that is not well-formed XML opens the dialog with an empty preview.
    const QString broken = temp.filePath("broken");
    writeFile(broken + "/PLC_0/FB/Motor.xml", "<root><ldprogram><network");
    ASSERT_TRUE(compressDirectory(broken, temp.filePath("broken.prj.data"), QString(), "{}"));
    recordTurn({"PLC_0/FB/Motor"}, temp.filePath("broken.prj.data"));
    EXPECT_TRUE(reviewMessages("PLC_0/FB/Motor").isEmpty());
    ASSERT_TRUE(openReview());
    // An unreadable file is not treated like a missing one: Motor still has its live networks, yet
    // they are not shown as added, as those of Pump were.
    EXPECT_TRUE(ladderOf(previewOf(openReview()))->networkList().isEmpty());
}

TEST_F(ReviewDialog, TheTreeMenusOfferTheReviewOnlyForAChangedReviewableItemWithABackup)
{
    ProgramEditorFrame *motor = ladderBlock("Motor");
    const QString backup = takeBackup();
    ProjectTree tree(project.get());
    auto blockMenu = [&] {
        // createBlockMenu takes no block, so Motor is made the current item of the tree before
        // each menu is built.
        tree.setCurrentItem(ProjectTree::findItemOfFrame(&tree, motor));
        return menuTexts(plc->getFBs()->createBlockMenu());
    };
    auto offered = [](const QStringList &texts) { return texts.contains("Show AI Changes"); };

    // No turn is recorded yet, so neither the block menu nor the PLC menu has the entry.
    EXPECT_FALSE(offered(blockMenu()));
    EXPECT_FALSE(offered(menuTexts(plc->createMainNodeMenu())));

    recordTurn({"PLC_0/FB/Motor", "PLC_0/Main"}, backup);
    const QStringList block = blockMenu();
    // Compares the whole tail after Read Only, which pins down the separators around the entry as
    // well as its place.
    EXPECT_EQ(block.mid(block.indexOf("Read Only") + 1), QStringList({"-", "Show AI Changes", "-", "Add to Current AI"}));
    EXPECT_EQ(menuTexts(plc->createMainNodeMenu()).mid(0, 5),
              QStringList({"-", "Show AI Changes", "-", "Add to Current AI", "-"}));
    plc->online = true;
    // While the PLC is online its menu shrinks to the two AI entries, and the review stays among
    // them.
    EXPECT_EQ(menuTexts(plc->createMainNodeMenu()), QStringList({"-", "Show AI Changes", "-", "Add to Current AI"}));
    plc->online = false;

    // Another block changed: not this one. No backup known: no entry.
    recordTurn({"PLC_0/FB/Other"}, backup);
    EXPECT_FALSE(offered(blockMenu()));
    recordTurn({"PLC_0/FB/Motor"}, temp.filePath("missing.prj.data"));
    EXPECT_FALSE(offered(blockMenu()));
    // Without the review installed the menus cannot offer it.
    recordTurn({"PLC_0/FB/Motor"}, backup);
    AiChangeReviewDialog::unregisterCommands();
    EXPECT_FALSE(offered(blockMenu()));
    // Registered again for the step below, which needs the entry to be back in the menu.
    AiChangeReviewDialog::registerCommands();

    // The entry opens the review of the block.
    tree.setCurrentItem(ProjectTree::findItemOfFrame(&tree, motor));
    // This menu is kept, not passed to menuTexts, because its action has to be triggered while the
    // menu is alive.
    std::unique_ptr<QMenu> menu(plc->getFBs()->createBlockMenu());
    for (QAction *action : menu->actions())
        if (action->text() == "Show AI Changes")
            action->trigger();
    EXPECT_TRUE(openReview());
}

TEST_F(ReviewDialog, AProtectedProjectsTurnBackupIsReviewedWithTheProjectPassword)
{
    ProgramEditorFrame *block = stBlock("Scale", "a := 1;\nb := 2;");
    // Set before the snapshot, which is taken from the project itself, so that the archive is
    // protected with it. takeBackup would not do here: it packs a saved folder without handing
    // over the project.
    project->password = "plant-secret";
    ProjectTree tree(project.get());
    const QString backup = temp.filePath("protected.prj.data");
    ASSERT_TRUE(snapshotToArchive(project.get(), backup));
    stOf(block)->editForm()->setTextSilently("a := 1;\nb := 20;");
    recordTurn({"PLC_0/FB/Scale"}, backup);

    tree.setCurrentItem(ProjectTree::findItemOfFrame(&tree, block));
    std::unique_ptr<QMenu> menu(plc->getFBs()->createBlockMenu());
    for (QAction *action : menu->actions())
        if (action->text() == "Show AI Changes")
            action->trigger();
    // Opened through the menu, the review reads the protected archive with the password that the
    // project holds; nobody is asked for it.
    QDialog *dialog = openReview();
    ASSERT_TRUE(dialog);
    const QStringList lines = stOf(previewOf(dialog))->editForm()->toPlainText().split('\n');
    EXPECT_TRUE(lines.contains("- b := 2;")) << qPrintable(lines.join('|'));
    EXPECT_TRUE(lines.contains("+ b := 20;"));
    closeReviews();

    // Without the password the archive cannot be read.
    project->password.clear();
    // One message box instead of a review; its wording is left open here.
    EXPECT_EQ(reviewMessages("PLC_0/FB/Scale").size(), 1);
    project->password = "plant-secret";
}
