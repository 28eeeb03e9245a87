/*
 * Exercises the ways blocks and user types leave and enter a project: library files, structured
 * text files and the program sources archive. The tests share a fixture with two PLCs whose type
 * forms and editors are test doubles, so a test sets type texts and programs directly and reads
 * them back after a round trip. Typically blocks are made in PLC_1, written to a file in a
 * temporary folder, listed by python3 as an independent reader, and imported into PLC_2 or the
 * global managers. The dialogs are driven through their check boxes and buttons, with modal
 * messages answered and recorded. The type form factory must be in place before the base fixture's
 * set-up runs.
 */
#include "ProjectFixture.h"
#include "TestTypeFrames.h"

#include <app/FolderArchive.h>
#include <frames/BlockPassword.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/tests/ModalAnswerer.h>
#include <frames/tests/Screenshot.h>
#include <frames/tests/TestProgramEditor.h>
#include <frames/tests/UrlRecorder.h>
#include <project/LibraryDialogs.h>
#include <project/PLC_Project.h>
#include <project/ProjectLibrary.h>
#include <project/ProjectTree.h>
#include <project/SubsManager.h>
#include <project/UserTypeRegistration.h>
#include <plcmodel/TypeTable.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <PrintQt.h>

namespace {

// Walks down from parent one level per text, taking the first child whose column 0 equals it. The
// parent's own text is not compared, and an empty list returns the parent itself.
QTreeWidgetItem *findItem(QTreeWidgetItem *parent, const QStringList &texts)
{
    QTreeWidgetItem *item = parent;
    for (const QString &text : texts) {
        QTreeWidgetItem *next = nullptr;
        // Testing item here lets a step that found nothing carry null through the rest of the
        // path, so a missing branch gives null instead of a crash. A null parent is handled the
        // same way.
        for (int i = 0; item && i < item->childCount() && !next; ++i) {
            if (item->child(i)->text(0) == text)
                next = item->child(i);
        }
        item = next;
    }
    return item;
}

// Creates the parent folders first, so a test can name a path in a folder that does not exist yet.
// The ASSERT needs a void function and leaves only this helper when the file cannot be opened.
void writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// PLC_1 serves mainly as the source and PLC_2 as a target. Both live in one project, which is why
// imported copies meet names that are already taken.
class Libraries : public ProjectFixture
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp so that the project's type forms are TestTypeForm objects;
        // structs() and enums() cast to that class without a check.
        ProjectMag::setUserTypeFormFactory([](ProjectMag *, int mode) { return new TestTypeForm(mode); });
        ProjectFixture::SetUp();
        ASSERT_TRUE(work.isValid());
        plc1 = addPlc(*project, "PLC_1");
        plc2 = addPlc(*project, "PLC_2");
    }
    void TearDown() override
    {
        // The project goes before the factory and the types it works with. Types are registered
        // through a free function that is given no project, so they are removed separately here,
        // or they could reach the next test.
        project.reset();
        ProjectMag::setUserTypeFormFactory({});
        removeUserTypes();
        ProjectFixture::TearDown();
    }
    // The unchecked cast holds only because SetUp installed the factory that makes this class.
    TestTypeForm *structs() const { return static_cast<TestTypeForm *>(project->structForm); }
    TestTypeForm *enums() const { return static_cast<TestTypeForm *>(project->enumForm); }
    // A function block whose one variable has the type.
    ProgramEditorFrame *blockUsing(SubsManager *manager, const QString &name, const QString &typeName,
                                   const QString &folder = QString())
    {
        ProgramEditorFrame *block = addBlock(manager, name, 1, folder);
        // The program text set below is just a comment with the block's name, so the variable v in
        // the panel is the only thing that ties the block to the type.
        auto *editor = static_cast<TestProgramEditor *>(block->editor());
        editor->panel.push_back(std::make_shared<PLC_Var>(nullptr, "v", PLC_DataType::fromTableText(typeName)));
        editor->program = "(* " + name + " *)";
        return block;
    }
    QString libraryPath(const QString &name) const { return work.path() + "/" + name; }
    // The entry names of a library as python3's zipfile reads them.
    static QStringList zipEntries(const QString &path)
    {
        // python3's zipfile finds the directory from the end of the file, so bytes in front of the
        // zip data do not disturb it. The names come back sorted, which lets tests compare whole
        // lists. An archive without entries gives a list of one empty string.
        QProcess python;
        python.start("python3",
                     {"-c", "import sys, zipfile; print('\\n'.join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))", path});
        // A failed or timed-out run returns one entry holding python's error output, so the
        // comparison in the test fails with the reason in its message.
        if (!python.waitForFinished(30000) || python.exitCode() != 0)
            return {QStringLiteral("<python3: ") + QString::fromUtf8(python.readAllStandardError()) + ">"};
        return QString::fromUtf8(python.readAllStandardOutput()).trimmed().split('\n');
    }

    // Holds the files the tests write. As a fixture member it outlives TearDown, so the project is
    // gone before the folder is removed.
    QTemporaryDir work;
    PLC_Project *plc1 = nullptr;
    PLC_Project *plc2 = nullptr;
};

TEST_F(Libraries, ExportDialogChecksTheTypesBlocksUse)
{
    TypeDefinitionMap map;
    // Recipe has a member of type Mode, so a block that uses Recipe needs both types, while a
    // block that uses Mode needs only that one.
    map["Mode"] = {"Mode", true, {{{"Run", "", "", "0"}, {"Stop", "", "", "1"}}}};
    map["Recipe"] = {"Recipe", false, {{{"mode", "Mode", "", ""}, {"count", "INT", "", ""}}}};
    ASSERT_TRUE(registerTypeDefinitions(map).isEmpty());
    structs()->types = {{"Recipe", ""}};
    // Spare is used by neither block; it shows that checking blocks leaves unrelated types alone.
    enums()->types = {{"Mode", ""}, {"Spare", ""}};
    ProgramEditorFrame *a = blockUsing(plc1->getFBs(), "A", "Recipe", "PLC_1/FB/Motors/A");
    ProgramEditorFrame *b = blockUsing(plc1->getFBs(), "B", "Mode", "PLC_1/FB/Motors/B");
    // A's variable names only Recipe. Mode is found through Recipe's member, and the INT member
    // adds nothing.
    EXPECT_EQ(ExportToLibDlg::typeDependencies(a), qMakePair(QStringList{"Recipe"}, QStringList{"Mode"}));

    ExportToLibDlg dialog(project.get(), {}, {}, {});
    QTreeWidgetItem *all = dialog.tree()->topLevelItem(0);
    QTreeWidgetItem *motors = findItem(all, {"PLC_1", "Function Block(FB)", "Motors"});
    ASSERT_NE(motors, nullptr);
    EXPECT_EQ(motors->childCount(), 2) << "Motors/A and Motors/B share their first part";
    // The Interrupt branch must be there exactly when the PLC has an interrupt manager.
    EXPECT_EQ(findItem(all, {"PLC_1", "Interrupt"}) != nullptr, plc1->getInterrupts() != nullptr);
    // The folder given to each block ends in the block's own name, so the first "A" is the folder
    // and the second the block inside it.
    QTreeWidgetItem *itemA = findItem(motors, {"A", "A"});
    QTreeWidgetItem *itemB = findItem(motors, {"B", "B"});
    ASSERT_TRUE(itemA && itemB);
    QTreeWidgetItem *recipe = dialog.structBranch()->child(0);
    QTreeWidgetItem *mode = findItem(dialog.enumBranch(), {"Mode"});
    QTreeWidgetItem *spare = findItem(dialog.enumBranch(), {"Spare"});
    // One digit each for Recipe, Mode and Spare, in that order: "110" means that the first two are
    // checked.
    auto states = [&] {
        return QString("%1%2%3").arg(recipe->checkState(0) == Qt::Checked).arg(mode->checkState(0) == Qt::Checked)
            .arg(spare->checkState(0) == Qt::Checked);
    };
    EXPECT_EQ(states(), "000");
    itemA->setCheckState(0, Qt::Checked);
    EXPECT_EQ(states(), "110") << "the structure and its enumeration member";
    itemB->setCheckState(0, Qt::Checked);
    // With A and B both checked, Mode is needed twice. Unchecking A drops Recipe but must keep
    // Mode, so the state goes from "110" to "010"; clearing types without looking at the other
    // checked blocks would give "000".
    itemA->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(states(), "010") << "B still uses Mode";
    itemB->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(states(), "000");

    // Accepting needs a choice and a file.
    {
        // Each click gets a fresh answerer, so its texts hold only that click's messages, written
        // as title, bar, message.
        ModalAnswerer answerer;
        dialog.findChild<QPushButton *>("btnOK")->click();
        EXPECT_EQ(answerer.texts, QStringList{"Tip|No functional block has been selected"});
    }
    // The choice of blocks is checked before the file, so with A chosen the next click gets as far
    // as the missing file.
    itemA->setCheckState(0, Qt::Checked);
    {
        ModalAnswerer answerer;
        dialog.findChild<QPushButton *>("btnOK")->click();
        EXPECT_EQ(answerer.texts, QStringList{"Tip|Please select the library file for export"});
    }
    dialog.setFilePath(libraryPath("motors"));
    // A path without the extension gains it. The next check shows that an extension in other
    // letter case counts as present and is left as typed.
    EXPECT_EQ(dialog.filePath(), libraryPath("motors.QvLib"));
    EXPECT_EQ(ExportToLibDlg::withLibraryExtension("x/lib.qvlib"), "x/lib.qvlib");
    dialog.show();
    saveScreenshot(&dialog, "library-screenshots", "export-library");
    dialog.findChild<QPushButton *>("btnOK")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Accepting fills the result fields: the chosen block, and the types its check brought in,
    // though no type was checked by hand.
    EXPECT_EQ(dialog.selectedBlocks, QList<ProgramEditorFrame *>{a});
    EXPECT_EQ(dialog.structNames, QStringList{"Recipe"});
    EXPECT_EQ(dialog.enumNames, QStringList{"Mode"});

    // Preselection: the blocks below a current folder item, the types of a type form.
    ExportToLibDlg preselected(project.get(), {b}, {}, {"Spare"});
    QTreeWidgetItem *all2 = preselected.tree()->topLevelItem(0);
    EXPECT_EQ(findItem(all2, {"PLC_1", "Function Block(FB)", "Motors", "B", "B"})->checkState(0), Qt::Checked);
    // Mode was not passed to the constructor; it is checked because the preselected B uses it.
    // Spare is checked because it was passed by name.
    EXPECT_EQ(findItem(preselected.enumBranch(), {"Mode"})->checkState(0), Qt::Checked);
    EXPECT_EQ(findItem(preselected.enumBranch(), {"Spare"})->checkState(0), Qt::Checked);
}

TEST_F(Libraries, ATypesOnlyLibraryHoldsOnlyTheTypeFolders)
{
    // Unused is in the form but not in the list of names to write, so it must not appear among the
    // entries.
    structs()->types = {{"Recipe", "TYPE\nRecipe : STRUCT\n  x : INT;\nEND_STRUCT\nEND_TYPE\n"}, {"Unused", "x"}};
    enums()->types = {{"Mode", "TYPE\nMode : (Run, Stop);\nEND_TYPE\n"}};
    const QString path = libraryPath("types.QvLib");
    QString error;
    ASSERT_TRUE(project->writeLibrary({}, {"Recipe"}, {"Mode"}, path, &error)) << qPrintable(error);

    // An independent reader: the zip payload behind the container's header.
    EXPECT_EQ(zipEntries(path), QStringList({"enumType/Mode.st", "structType/Recipe.st"}));

    // Emptied so that the types found after the import can only have come from the file.
    structs()->types.clear();
    enums()->types.clear();
    project->importLibraryFiles({path}, "PLC_2");
    EXPECT_EQ(structs()->types.value("Recipe"), "TYPE\nRecipe : STRUCT\n  x : INT;\nEND_STRUCT\nEND_TYPE\n");
    EXPECT_EQ(enums()->visibleTypeNames(), QStringList{"Mode"});
    EXPECT_TRUE(plc2->getFBs()->blockList().isEmpty());

    // A block that cannot be written fails the export and leaves no file.
    ProgramEditorFrame *block = addBlock(plc1->getFBs(), "Motor", 1);
    // A plain file stands where the library's parent folder would have to be, so the library
    // cannot be created at that path.
    writeText(libraryPath("plain.txt"), "a file, not a folder");
    const QString blocked = libraryPath("plain.txt/x.QvLib");
    ModalAnswerer answerer;
    EXPECT_FALSE(project->writeLibrary({block}, {}, {}, blocked, &error));
    EXPECT_EQ(error, "Failed to write the library file " + blocked);
    EXPECT_FALSE(QFile::exists(blocked));
}

TEST_F(Libraries, ABlockExportedFromItsMenuLandsInTheLibraryFile)
{
    ProgramEditorFrame *drive = addBlock(plc1->getFBs(), "Drive", 1, "PLC_1/FB/Motors");
    static_cast<TestProgramEditor *>(drive->editor())->program = "FUNCTION_BLOCK Drive\nEND_FUNCTION_BLOCK";
    addBlock(plc1->getFBs(), "Pump", 1, "PLC_1/FB/Motors");
    ProjectTree tree(project.get());
    // The menu is asked for without naming a block, so the tree's current item is what singles out
    // Drive from Pump in the same folder.
    tree.setCurrentItem(ProjectTree::findItemOfFrame(&tree, drive));
    const QString path = libraryPath("menu.QvLib");
    UrlRecorder folders;
    QStringList preselected;
    // Runs while the triggered action is still inside its modal dialog. Other modal windows are
    // closed so that the test cannot hang, and the dialog count checked later reveals them.
    ModalAnswerer answerer([&](QWidget *modal) {
        auto *dialog = qobject_cast<ExportToLibDlg *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        for (QTreeWidgetItemIterator it(dialog->tree(), QTreeWidgetItemIterator::Checked); *it; ++it) {
            // Folders above a block can be checked too, so only items without children are
            // collected.
            if ((*it)->childCount() == 0)
                preselected << (*it)->text(0);
        }
        dialog->setFilePath(path);
        dialog->findChild<QPushButton *>("btnOK")->click();
    });
    std::unique_ptr<QMenu> menu(plc1->getFBs()->createBlockMenu());
    ASSERT_TRUE(menu);
    QAction *entry = nullptr;
    for (QAction *action : menu->actions())
        entry = action->text() == "Export to library" ? action : entry;
    ASSERT_NE(entry, nullptr);
    entry->trigger();

    EXPECT_EQ(answerer.dialogs, 1);
    EXPECT_EQ(preselected, QStringList{"Drive"}) << "only the block of the menu is checked";
    const QStringList entries = zipEntries(path);
    EXPECT_FALSE(entries.filter("Drive").isEmpty()) << qPrintable(entries.join(','));
    EXPECT_TRUE(entries.filter("Pump").isEmpty()) << qPrintable(entries.join(','));
    // After the export the folder that holds the file is opened, not the file itself; the recorder
    // catches the request.
    EXPECT_EQ(folders.urls, QList<QUrl>{QUrl::fromLocalFile(work.path())});

    // The file's content is the block's: it comes back in another PLC.
    project->importLibraryFiles({path}, "PLC_2");
    // The PLC part of the path becomes the target's, the folders below it stay, and Drive becomes
    // Drive_1 because PLC_1 still has a Drive.
    ProgramEditorFrame *copy = plc2->getFBs()->findBlockByPath("PLC_2/FB/Motors/Drive_1");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<TestProgramEditor *>(copy->editor())->program, "FUNCTION_BLOCK Drive\nEND_FUNCTION_BLOCK");
}

TEST_F(Libraries, BlocksComeBackInTheTargetsManagers)
{
    ProgramEditorFrame *drive = addBlock(plc1->getFBs(), "Drive", 1, "PLC_1/FB/Motors/Axes");
    static_cast<TestProgramEditor *>(drive->editor())->program = "FUNCTION_BLOCK Drive\nEND_FUNCTION_BLOCK";
    ProgramEditorFrame *secret = addBlock(plc1->getFBs(), "Secret", 1, "PLC_1/FB/Motors");
    // Only the digest is set, and the imported copy must carry the same one, so protection
    // survives the round trip without the password being entered.
    setBlockPasswordDigest(*secret, QCryptographicHash::hash("abc", QCryptographicHash::Md5).toHex());
    ProgramEditorFrame *calc = addBlock(plc1->getFCs(), "Calc", 1);
    const QString first = libraryPath("first.QvLib");
    ASSERT_TRUE(project->writeLibrary({drive, secret, calc}, {}, {}, first));

    project->importLibraryFiles({first}, "PLC_2");
    // Block names are the project's own: the copies of PLC_1's blocks take "_1".
    ProgramEditorFrame *copied = plc2->getFBs()->findBlockByPath("PLC_2/FB/Motors/Axes/Drive_1");
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(static_cast<TestProgramEditor *>(copied->editor())->program, "FUNCTION_BLOCK Drive\nEND_FUNCTION_BLOCK");
    EXPECT_NE(plc2->getFCs()->findBlockByPath("PLC_2/FC/Calc_1"), nullptr);
    ProgramEditorFrame *protectedCopy = plc2->getFBs()->findBlockByPath("PLC_2/FB/Motors/Secret_1");
    ASSERT_NE(protectedCopy, nullptr);
    EXPECT_TRUE(protectedCopy->isPasswordProtected());
    EXPECT_EQ(protectedCopy->passwordHash, secret->passwordHash);
    // The import also writes the new block into the project's folder on disk, under its new name.
    EXPECT_TRUE(QFile::exists(project->folder + "PLC_2/FB/Motors/Axes/Drive_1.info"));

    // Once more into the same target, then into the global managers, two files in order.
    const QString second = libraryPath("second.QvLib");
    ASSERT_TRUE(project->writeLibrary({calc}, {}, {}, second));
    // Calc and Calc_1 exist by now, so the first file's Calc becomes Calc_2 and the second file's
    // becomes Calc_3. Reading the files in the order given keeps this numbering predictable.
    project->importLibraryFiles({first, second}, "GLOBAL");
    EXPECT_NE(project->globalFBs->findBlockByPath("GLOBAL/FB/Motors/Axes/Drive_2"), nullptr)
        << qPrintable(project->globalFBs->pathsOfName("Drive_2").join(","));
    EXPECT_NE(project->globalFCs->findBlockByPath("GLOBAL/FC/Calc_2"), nullptr);
    EXPECT_NE(project->globalFCs->findBlockByPath("GLOBAL/FC/Calc_3"), nullptr);

    // A file that is no library imports nothing.
    const QString junk = libraryPath("junk.QvLib");
    writeText(junk, "not a library");
    // The count is compared because PLC_2 already holds blocks from the earlier import.
    const int before = plc2->getFBs()->blockList().size();
    project->importLibraryFiles({junk}, "PLC_2");
    EXPECT_EQ(plc2->getFBs()->blockList().size(), before);
}

TEST_F(Libraries, ImportDialogKeepsExactlyOneTarget)
{
    ImportToLibDlg dialog(project.get());
    QTreeWidgetItem *top = dialog.targetTree()->topLevelItem(0);
    // The global target and the two PLCs: child 0 is GLOBAL and child 2 is PLC_2.
    ASSERT_EQ(top->childCount(), 3);
    EXPECT_EQ(dialog.selectedTarget(), "GLOBAL");
    top->child(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(dialog.selectedTarget(), "GLOBAL") << "the only checked target checks itself again";
    // Checking another target takes the check off the previous one, so the choice moves without
    // ever being empty.
    top->child(2)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(dialog.selectedTarget(), "PLC_2");
    EXPECT_EQ(top->child(0)->checkState(0), Qt::Unchecked);
    {
        ModalAnswerer answerer;
        dialog.findChild<QPushButton *>("btnOK")->click();
        EXPECT_EQ(answerer.texts, QStringList{"Import Function|Please select an import file."});
    }
    dialog.setChosenFiles({"/a/one.QvLib", "/a/two.QvLib"});
    dialog.show();
    saveScreenshot(&dialog, "library-screenshots", "import-library");
    dialog.findChild<QPushButton *>("btnOK")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.selectedFiles(), QStringList({"/a/one.QvLib", "/a/two.QvLib"}));

    ImportStDlg st(project.get());
    EXPECT_EQ(st.windowTitle(), "Import Structured Text");
    st.setChosenFiles({"/a/Motors.st"});
    EXPECT_EQ(st.filePath(), "/a/Motors.st");
}

TEST(StComments, AreStrippedAcrossLines)
{
    // Each case gives the state before the line, the line, the code left over, and the state after
    // it. The state is what carries an open comment to the next line. Blanks around a removed
    // comment stay, and the last case pins that a comment opener inside quotes still opens a
    // comment.
    const std::tuple<bool, QString, QString, bool> cases[] = {
        {false, "a := 1; // note", "a := 1; ", false},
        {false, "x (* c *) y", "x  y", false},
        {false, "x (* open", "x ", true},
        {true, "still *) FUNCTION F : INT", " FUNCTION F : INT", false},
        {true, "nothing here", "", true},
        {false, "s := '(*'; t", "s := '", true},
    };
    for (const auto &[inside, line, code, after] : cases) {
        // A copy, since stripStComments updates the flag in place and the table is const.
        bool flag = inside;
        EXPECT_EQ(stripStComments(flag, line), code) << qPrintable(line);
        EXPECT_EQ(flag, after) << qPrintable(line);
    }
}

TEST_F(Libraries, StructuredTextFilesBecomeBlocks)
{
    // Occupies the name, so the block Taken in the file has to come in as Taken_1.
    addBlock(plc1->getFBs(), "Taken", 1);
    const QString path = work.path() + "/Motors.st";
    const QStringList lines = {
        "TYPE Point : STRUCT x : INT; END_STRUCT END_TYPE",
        "VAR_GLOBAL g : INT; END_VAR",
        "function_block A",
        "  VAR x : INT; END_VAR",
        "  FUNCTION Inner : INT",
        "  END_FUNCTION",
        "END_FUNCTION_BLOCK",
        "(* FUNCTION_BLOCK Hidden",
        "   END_FUNCTION_BLOCK *)",
        "// FUNCTION_BLOCK Skipped",
        "END_FUNCTION_BLOCK",
        "Function F : INT",
        "  F := 1;",
        "End_Function",
        "(* a",
        "b *) FUNCTION_BLOCK Taken",
        "END_FUNCTION_BLOCK",
        "FUNCTION G : INT",
        "FUNCTION Fake : FUNCTION_BLOCK_REF",
        "END_FUNCTION",
        "PROGRAM Main",
        "END_PROGRAM",
        "FUNCTION_BLOCK Open",
        "  x := 1;",
    };
    writeText(path, lines.join('\n').toUtf8());
    QString message;
    QString title;
    // The five are A, Inner, F, Taken and G. Keywords count in any letter case, and so does the
    // target name: "Global" ends up under GLOBAL. The folder Motors comes from the file's base
    // name.
    EXPECT_EQ(project->importStructuredTextFile(path, "Global", &message, &title), 5) << qPrintable(message);

    auto linesOf = [](ProgramEditorFrame *frame) {
        return frame ? static_cast<TestProgramEditor *>(frame->editor())->program : QString("<none>");
    };
    ProgramEditorFrame *a = project->globalFBs->findBlockByPath("GLOBAL/FB/Motors/A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->language(), 1);
    EXPECT_EQ(linesOf(a), lines.mid(2, 5).join('\n'));
    EXPECT_EQ(linesOf(project->globalFCs->findBlockByPath("GLOBAL/FC/Motors/Inner")), lines.mid(4, 2).join('\n'));
    EXPECT_EQ(linesOf(project->globalFCs->findBlockByPath("GLOBAL/FC/Motors/F")), lines.mid(11, 3).join('\n'));
    // The block keeps its source lines whole, so the text begins with the comment's tail "b *)"
    // although the keyword was found behind it.
    EXPECT_EQ(linesOf(project->globalFBs->findBlockByPath("GLOBAL/FB/Motors/Taken_1")), lines.mid(15, 2).join('\n'));
    // G takes three lines, including the one that names Fake; the single END_FUNCTION closes G,
    // and Fake yields no block.
    EXPECT_EQ(linesOf(project->globalFCs->findBlockByPath("GLOBAL/FC/Motors/G")), lines.mid(17, 3).join('\n'));
    for (const char *absent : {"GLOBAL/FB/Motors/Hidden", "GLOBAL/FB/Motors/Skipped", "GLOBAL/FB/Motors/Open",
                               "GLOBAL/FC/Motors/Fake", "GLOBAL/FB/Motors/Point"})
        EXPECT_EQ(project->findProgramBlock(absent), nullptr) << absent;

    // This name has nothing before its extension, so there is no base name to make a folder from
    // and Plain lands directly under FB.
    const QString bare = work.path() + "/.st";
    writeText(bare, "FUNCTION_BLOCK Plain\nEND_FUNCTION_BLOCK\n");
    EXPECT_EQ(project->importStructuredTextFile(bare, "PLC_2", &message, &title), 1);
    EXPECT_NE(plc2->getFBs()->findBlockByPath("PLC_2/FB/Plain"), nullptr);

    // Each refused import returns 0 and explains itself through title and message. The first case
    // uses a file that imports well elsewhere, so only the unknown PLC can be the cause.
    const std::tuple<QString, QString, QString, QString> refusals[] = {
        {path, "PLC_7", "Error", "Import target PLC not found: PLC_7"},
        {work.path() + "/none.st", "GLOBAL", "Error", "Failed to open file: " + work.path() + "/none.st"},
        {bare + "blank", "GLOBAL", "Information", "The selected file contains no content."},
        {bare + "plain", "GLOBAL", "Information", "No FUNCTION or FUNCTION_BLOCK blocks were found in the file."},
    };
    // Appending to the bare path names two further files, which must be written before the loop
    // reads them.
    writeText(bare + "blank", "  \n\n");
    writeText(bare + "plain", "PROGRAM P\nEND_PROGRAM\nFUNCTION_BLOCK Unended\n");
    for (const auto &[file, target, expectedTitle, expectedMessage] : refusals) {
        // Cleared so that a message left by the previous case cannot pass for this one's.
        message.clear();
        EXPECT_EQ(project->importStructuredTextFile(file, target, &message, &title), 0) << qPrintable(file);
        EXPECT_EQ(title, expectedTitle) << qPrintable(file);
        EXPECT_EQ(message, expectedMessage) << qPrintable(file);
    }
}

} // namespace

// The program sources archive shares the library's type folders: what the
// built blocks use travels with them and an upload brings it back.
TEST_F(Libraries, TheSourcesArchiveCarriesTheTypesItsBlocksUse)
{
    TypeDefinitionMap map;
    // Recipe needs Mode, Other is used only by a block left out of the build, and Spare is used by
    // no block, so just Recipe and Mode should travel.
    map["Mode"] = {"Mode", true, {{{"Run", "", "", "0"}, {"Stop", "", "", "1"}}}};
    map["Spare"] = {"Spare", true, {{{"A", "", "", "0"}}}};
    map["Recipe"] = {"Recipe", false, {{{"mode", "Mode", "", ""}, {"count", "INT", "", ""}}}};
    map["Other"] = {"Other", false, {{{"x", "INT", "", ""}}}};
    ASSERT_TRUE(registerTypeDefinitions(map).isEmpty());
    const QString recipe = "TYPE\nRecipe : STRUCT\n  mode : Mode;\n  count : INT;\nEND_STRUCT\nEND_TYPE\n";
    structs()->types = {{"Recipe", recipe}, {"Other", "x"}};
    enums()->types = {{"Mode", "TYPE\nMode : (Run, Stop);\nEND_TYPE\n"}, {"Spare", "y"}};
    ProgramEditorFrame *used = blockUsing(plc1->getFBs(), "Mixer", "Recipe");
    blockUsing(plc1->getFBs(), "Idle", "Other");
    // The list of built blocks decides what is archived. Idle is in the PLC but not in the list,
    // so it stays out together with its type Other.
    plc1->fbBlockNames = {used->fullPath(true)};

    QByteArray archive;
    ASSERT_TRUE(plc1->buildSourcesArchive(archive));
    const QString path = libraryPath("sources.zip");
    {
        // The inner scope closes the file, so all its bytes are written before python3 and the
        // extraction open it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(archive);
    }
    const QStringList entries = zipEntries(path);
    EXPECT_TRUE(entries.contains("structType/Recipe.st") && entries.contains("enumType/Mode.st"))
        << entries.join(' ').toStdString();
    EXPECT_FALSE(entries.join(' ').contains("Other") || entries.join(' ').contains("Spare") || entries.join(' ').contains("Idle"))
        << entries.join(' ').toStdString();

    // With both forms emptied, the types checked at the end can only come from the unpacked
    // archive.
    structs()->types.clear();
    enums()->types.clear();
    QTemporaryDir unpacked;
    const QStringList files = extractArchiveFiles(path, unpacked.path());
    ASSERT_FALSE(files.isEmpty());
    importUploadedFiles(plc1, files, unpacked.path(), false);
    // The text must match to the character, so the archive carries the declaration as it was
    // written.
    EXPECT_EQ(structs()->types.value("Recipe"), recipe);
    EXPECT_EQ(enums()->visibleTypeNames(), QStringList{"Mode"});
}
