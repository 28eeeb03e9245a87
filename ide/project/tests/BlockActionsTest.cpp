/*
 * Exercises what a user or the assistant can do to a program block: copy and paste, edit, protect,
 * lock, refresh, import and rename. The tests start from a new project with one PLC, PLC1, and a
 * recording host as main window, so the blocks opened and closed can be read back in order.
 * Handlers called without a block work on the tree's current item, so select() has to run first.
 * Dialogs open modally inside the handler, so a ModalAnswerer must be alive before the call; it
 * fills in the dialog and gathers the message texts. The blocks' editors are test editors whose
 * program, calls and call paths are plain fields.
 */
#include "ProjectFixture.h"

#include <app/ArchiveContainer.h>
#include <frames/BlockPassword.h>
#include <app/DigestHelpers.h>
#include <frames/FrameHost.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/tests/TestProgramEditor.h>
#include <project/AddsubfunDialog.h>
#include <project/PLC_Project.h>
#include <project/PasswordDialogs.h>
#include <project/ProgramBlockClipboard.h>
#include <project/ProjectTree.h>
#include <project/SubsManager.h>
#include <project/TreeItemData.h>

#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>

namespace {

// The tree is a snapshot made by select(), not a part of the project. A test that adds blocks
// after a select() has to select again before it relies on the tree.
class BlockActionsTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        // The clipboard folder lies in the runtime folder: one of this test's own.
        ASSERT_TRUE(runtime.isValid());
        // The environment belongs to the whole process, so the old value is kept for TearDown() to
        // put back; tests run later in the same process would otherwise get this test's folder.
        savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        ProjectFixture::SetUp();
        // The project gets a bare pointer. The host is a member of the fixture, so it stays valid
        // until after TearDown().
        project->mainWindow = &host;
        plc = addPlc(*project, QStringLiteral("PLC1"));
    }
    void TearDown() override
    {
        // The tree was built on the raw project pointer, so it has to go before the base class
        // tears the project down.
        tree.reset();
        ProjectFixture::TearDown();
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
    }
    // Makes a new tree with the block's item current. The old tree is destroyed only once the new
    // one is built and assigned, and tree items obtained earlier are invalid from then on.
    void select(ProgramEditorFrame *block)
    {
        tree = std::make_unique<ProjectTree>(project.get());
        tree->setCurrentItem(ProjectTree::findItemOfFrame(tree.get(), block));
    }
    void selectBranch(SubsManager *manager)
    {
        // The tree comes first: branchItem() is asked afterwards because setCurrentItem() needs an
        // item of this same tree.
        tree = std::make_unique<ProjectTree>(project.get());
        tree->setCurrentItem(manager->branchItem());
    }
    QString iconOf(ProgramEditorFrame *block)
    {
        return blockIconPath(block);
    }
    // Gives null when the frame's editor is of another class. The callers dereference the result
    // unchecked, so this is for blocks that carry a test editor.
    static TestProgramEditor *editorOf(ProgramEditorFrame *frame)
    {
        return dynamic_cast<TestProgramEditor *>(frame->editor());
    }
    // Missing parent folders are created. The content is on disk when this returns, because the
    // local QFile closes at the end of the scope. A failed ASSERT leaves only this helper: the
    // test is marked as failed but runs on.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that cannot be opened reads as an empty array and cannot be told from an empty file.
    // The checks on a prefix or on contained text fail for both.
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Replaces the system clipboard alone and leaves the files in the clipboard folder as they
    // are, so a test can pair any manifest with a block that was really copied.
    static void putManifest(const QByteArray &manifest)
    {
        auto *mime = new QMimeData;
        mime->setData("application/x-ambrel-subfun-clipboard", manifest);
        // The clipboard takes ownership of the mime object, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(mime);
    }

    // Deletes its folder when the fixture object is destroyed, which is after TearDown() has
    // restored the variable.
    QTemporaryDir runtime;
    QByteArray savedRuntime;
    // Lists the blocks in the order they were activated and closed. Tests read it with value(i),
    // which gives null past the end, so a missing entry fails the comparison instead of crashing.
    RecordingHost host;
    PLC_Project *plc = nullptr;
    std::unique_ptr<ProjectTree> tree;
};

} // namespace

TEST_F(BlockActionsTest, ClipboardCopiesAndPastesUnderUniqueNames)
{
    SubsManager *subs = plc->getSubPrograms();
    ProgramEditorFrame *scale = addBlock(subs, "Scale");
    editorOf(scale)->program = "LD X0";
    ASSERT_TRUE(copyProgramBlock(project.get(), scale));
    // Shows that the variable set in SetUp() is in effect, so the test does not touch the user's
    // own clipboard folder.
    EXPECT_TRUE(programBlockClipboardFolder().startsWith(runtime.path()));
    // Type 2 is what the SUB branch holds and type 3 a function block: a copied block can go only
    // where its own type belongs.
    EXPECT_TRUE(canPasteProgramBlock(2));
    EXPECT_FALSE(canPasteProgramBlock(3));

    // One copy serves several pastes. Scale itself still exists, so the first paste becomes
    // Scale_1, which in turn pushes the second to Scale_2.
    ProgramEditorFrame *first = pasteProgramBlock(subs, subs->pathPrefix());
    ProgramEditorFrame *second = pasteProgramBlock(subs, subs->pathPrefix());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->name(), "Scale_1");
    EXPECT_EQ(second->name(), "Scale_2");
    EXPECT_EQ(editorOf(second)->program, "LD X0");
    // Index 1 is right only if exactly one block was activated before: the first paste. Copying
    // activates nothing.
    EXPECT_EQ(host.activated.value(1), second);

    // Another program took the system clipboard: the folder's manifest still serves.
    QGuiApplication::clipboard()->setText("ordinary text");
    EXPECT_TRUE(pasteProgramBlock(subs, subs->pathPrefix()));

    // A block of a type outside 2 to 5 is never copied; the clipboard stays.
    const QByteArray manifest = readFile(programBlockClipboardFolder() + "/manifest.xml");
    EXPECT_FALSE(copyProgramBlock(project.get(), plc->mainFrame()));
    EXPECT_EQ(readFile(programBlockClipboardFolder() + "/manifest.xml"), manifest);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "ordinary text");
}

TEST_F(BlockActionsTest, ClipboardManifestIsReadStrictly)
{
    ProgramEditorFrame *handler = addBlock(project->globalInterrupts, "Handler");
    ASSERT_TRUE(copyProgramBlock(project.get(), handler));
    const QString folder = programBlockClipboardFolder();
    QTemporaryDir outside;
    // A genuine block file is put outside the clipboard folder and made reachable through a link.
    // The path linked/Evil thus leads to a file that exists, and its refusal cannot be put down to
    // a missing file.
    writeFile(outside.path() + "/Evil.info", readFile(folder + "/GLOBAL/IRQC/Handler.info"));
    QFile::link(outside.path(), folder + "/linked");
    struct Case
    {
        const char *manifest;
        int type;  // 0: refused
    };
    // The first two rows show that the type is trimmed, read in any case and taken from the
    // attribute: "sub" gives 2 although the path lies under IRQC. The others break one rule each:
    // a type that is not copied, a foreign root element, an empty name, paths that leave the
    // folder by "..", from the root or through a link, a name holding a path, and text that is no
    // XML. "GLOBAL/../../Evil" begins with a valid part, so looking at the start of a path is not
    // enough.
    const Case cases[] = {
        {"<SubFunClip programType=\" irq \" name=\"Handler\" path=\"GLOBAL/IRQC/Handler\"/>", 5},
        {"<SubFunClip programType=\"sub\" name=\"Handler\" path=\"GLOBAL/IRQC/Handler\"/>", 2},
        {"<SubFunClip programType=\"MAIN\" name=\"Handler\" path=\"GLOBAL/IRQC/Handler\"/>", 0},
        {"<Other programType=\"IRQC\" name=\"Handler\" path=\"GLOBAL/IRQC/Handler\"/>", 0},
        {"<SubFunClip programType=\"IRQC\" name=\"\" path=\"GLOBAL/IRQC/Handler\"/>", 0},
        {"<SubFunClip programType=\"IRQC\" name=\"Evil\" path=\"../../Evil\"/>", 0},
        {"<SubFunClip programType=\"IRQC\" name=\"Evil\" path=\"GLOBAL/../../Evil\"/>", 0},
        {"<SubFunClip programType=\"IRQC\" name=\"Evil\" path=\"/tmp/Evil\"/>", 0},
        {"<SubFunClip programType=\"IRQC\" name=\"Evil\" path=\"linked/Evil\"/>", 0},
        {"<SubFunClip programType=\"IRQC\" name=\"../Evil\" path=\"GLOBAL/IRQC/Handler\"/>", 0},
        {"not xml", 0},
    };
    for (const Case &c : cases) {
        putManifest(c.manifest);
        // Starts at 0 because a refused read must also leave 0 here; the expected type thus serves
        // both checks.
        int type = 0;
        QString name, path;
        EXPECT_EQ(readProgramBlockClipboard(&type, &name, &path), c.type != 0) << c.manifest;
        EXPECT_EQ(type, c.type) << c.manifest;
    }
    // Pasting has to refuse by itself too, not just the reader. The one block left in the list is
    // Handler, the source of the copy.
    putManifest("<SubFunClip programType=\"IRQC\" name=\"Evil\" path=\"linked/Evil\"/>");
    EXPECT_FALSE(pasteProgramBlock(project->globalInterrupts, "GLOBAL/IRQC"));
    EXPECT_EQ(project->globalInterrupts->blockList().size(), 1);
}

// The clipboard may hold anything another program put there under the
// block's type: a manifest nested past the DOM parser's stack is refused.
TEST_F(BlockActionsTest, ADeeplyNestedClipboardManifestIsRefused)
{
    // As many elements are closed as opened, so the text is well-formed and its depth is what
    // counts. A parser that recurses once per level would need 100000 nested calls, and running
    // out of stack ends the process instead of failing a check.
    putManifest("<SubFunClip programType=\"sub\" name=\"Deep\" path=\"Deep\">" + QByteArray("<a>").repeated(100000)
                + QByteArray("</a>").repeated(100000) + "</SubFunClip>");
    int type = 0;
    QString name, path;
    EXPECT_FALSE(readProgramBlockClipboard(&type, &name, &path));
    EXPECT_EQ(type, 0);
    EXPECT_FALSE(pasteProgramBlock(plc->getSubPrograms(), plc->getSubPrograms()->pathPrefix()));
}

TEST_F(BlockActionsTest, PastedInterruptProgramTakesTheTargetPlcsFreeNumber)
{
    PLC_Project *other = addPlc(*project, "PLC2");
    // Interrupt numbers are counted per PLC. Tick's number comes from PLC1, where it means nothing
    // to PLC2; there, Own already holds one.
    ProgramEditorFrame *source = addBlock(plc->getInterrupts(), "Tick");
    addBlock(plc->getInterrupts(), "Tock");
    ProgramEditorFrame *own = addBlock(other->getInterrupts(), "Own");
    ASSERT_TRUE(copyProgramBlock(project.get(), source));
    ProgramEditorFrame *pasted = pasteProgramBlock(other->getInterrupts(), "PLC2/IRQC");
    ASSERT_TRUE(pasted);
    // The name is free in PLC2, so it gets no suffix: names, like numbers, are judged at the
    // target.
    EXPECT_EQ(pasted->fullPath(true), "PLC2/IRQC/Tick");
    EXPECT_NE(pasted->irqId, own->irqId);
    // If Own has number n, the pasted program takes n+1 and makeIrqID() now answers n+2; one less
    // is the pasted number again.
    EXPECT_EQ(pasted->irqId, other->makeIrqID() - 1) << "the smallest free number when it was pasted";
}

TEST_F(BlockActionsTest, EditRenamesAndMovesBlocksWithTheirCallers)
{
    ProgramEditorFrame *motor = addBlock(plc->getFBs(), "Motor", 0, "PLC1/FB/Pumps");
    ProgramEditorFrame *lift = addBlock(plc->getSubPrograms(), "Lift");
    // Motorx begins with the whole path of Motor. An update that replaced matching text instead of
    // complete paths would turn it into Drivex.
    editorOf(plc->mainFrame())->callPaths = QStringList{"PLC1/FB/Pumps/Motor", "PLC1/SUB/Lift", "PLC1/FB/Pumps/Motorx"};

    select(motor);
    {
        // The handler does not return until its dialog is closed, so this function runs in the
        // middle of the call and has to click OK itself.
        ModalAnswerer answerer([](QWidget *modal) {
            if (auto *dialog = qobject_cast<AddsubfunDialog *>(modal)) {
                EXPECT_EQ(dialog->comboBox_pos->currentText(), "PLC1/FB/Pumps");
                dialog->lineEdit_name->setText("Drive");
                dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
            }
        });
        plc->getFBs()->subfunSettingTriggered();
    }
    EXPECT_EQ(motor->fullPath(true), "PLC1/FB/Pumps/Drive");
    EXPECT_EQ(host.closed.value(0), motor);

    // Called on the manager that holds the block now, with the branch it shall go to. The frame
    // object stays the same through the move, so the pointer can be looked up in the global
    // library afterwards, while the PLC's list must be empty.
    ASSERT_TRUE(plc->getSubPrograms()->changeBlock(lift, "GLOBAL/SUB", "Lift", "moved", 0));
    EXPECT_EQ(lift->fullPath(true), "GLOBAL/SUB/Lift");
    EXPECT_EQ(project->globalSubs->findBlockByPath("GLOBAL/SUB/Lift"), lift);
    EXPECT_TRUE(plc->getSubPrograms()->blockList().isEmpty());
    // Both changes show in the one caller: the rename inside PLC1 and the move to the global
    // library.
    EXPECT_EQ(editorOf(plc->mainFrame())->callPaths,
              QStringList({"PLC1/FB/Pumps/Drive", "GLOBAL/SUB/Lift", "PLC1/FB/Pumps/Motorx"}));
}

TEST_F(BlockActionsTest, PasswordsProtectAndReleaseBlocks)
{
    SubsManager *fbs = plc->getFBs();
    ProgramEditorFrame *motor = addBlock(fbs, "Motor");
    select(motor);
    // Goes through the password dialog once and returns the messages shown: first those raised
    // while it was open, then those from outside it. An empty list means that the change went
    // through without a word.
    auto encrypt = [&](const QString &old, const QString &next) {
        QStringList texts;
        ModalAnswerer answerer([&](QWidget *modal) {
            if (!qobject_cast<encryptDialog *>(modal))
                return;
            ModalAnswerer inner;  // answers the dialog's own warnings
            modal->findChild<QLineEdit *>("lineEditOldPassword")->setText(old);
            modal->findChild<QLineEdit *>("lineEditInput")->setText(next);
            modal->findChild<QLineEdit *>("lineEditInputAgain")->setText(next);
            modal->findChild<QLineEdit *>("lineEditAuthor")->setText("Ada");
            modal->findChild<QLineEdit *>("lineEditVersionDesc")->setText("v2");
            modal->findChild<QPushButton *>("btnOK")->click();
            texts = inner.texts;
            // A refused entry leaves the dialog open. Unless it is cancelled here, On_Encrypted()
            // never returns and the test hangs.
            if (modal->isVisible())
                modal->findChild<QPushButton *>("btnCanncel")->click();
        });
        fbs->On_Encrypted();
        return texts + answerer.texts;
    };
    EXPECT_TRUE(encrypt("", "abc123").isEmpty());
    EXPECT_TRUE(motor->isPasswordProtected());
    EXPECT_EQ(host.closed.value(0), motor);
    EXPECT_EQ(iconOf(motor), ":/ambrel/images/LockLDEdit.png");
    // The test has not saved anything itself, so a file on disk means that On_Encrypted() did.
    const QByteArray info = readFile(project->folder + "/PLC1/FB/Motor.info");
    ASSERT_TRUE(info.startsWith("REVERIVAR1")) << "the project was saved with the block protected";
    const ArchiveContainerParts parts = parseArchiveContainer(info);
    const QJsonObject meta = QJsonDocument::fromJson(parts.metadata).object();
    EXPECT_EQ(meta.value("author").toString(), "Ada");
    // The version description typed into the dialog is stored under "publish".
    EXPECT_EQ(meta.value("publish").toString(), "v2");
    EXPECT_TRUE(meta.contains("date"));
    // The key is called md5, but its value has to be a protected record. The next check searches
    // the whole file, so the plain digest may not turn up in another field either.
    EXPECT_TRUE(isProtectedPasswordRecord(meta.value("md5").toString()));
    EXPECT_FALSE(info.contains(md5Hex("abc123").toUtf8())) << "no plain digest of the password";

    // A wrong old password must change nothing: the block still opens with abc123, not with xyz.
    EXPECT_EQ(encrypt("wrong", "xyz"), QStringList{"Warning|The old password is incorrect!"});
    EXPECT_TRUE(blockPasswordMatches(*motor, "abc123"));

    motor->setReadOnly(true);
    EXPECT_EQ(iconOf(motor), ":/ambrel/images/LockLDEdit.png") << "the lock wins over read-only";

    // One function serves both windows in turn: it enters the password and accepts, and closes the
    // warning that may follow. The warning's text remains in the returned list.
    auto decrypt = [&](const QString &password) {
        ModalAnswerer answerer([&](QWidget *modal) {
            if (auto *dialog = qobject_cast<unEncryptDlg *>(modal)) {
                dialog->findChild<QLineEdit *>("lineEditInput")->setText(password);
                dialog->accept();
            } else {
                modal->close();
            }
        });
        fbs->On_UnEncrypted();
        return answerer.texts;
    };
    EXPECT_EQ(decrypt("nope"), QStringList{"Warning|Password error!"});
    EXPECT_TRUE(motor->isPasswordProtected());
    EXPECT_TRUE(decrypt("abc123").isEmpty());
    EXPECT_FALSE(motor->isPasswordProtected());
    // Index 0: neither protecting the block nor the failed attempt has activated it, the
    // successful release is the first to do so.
    EXPECT_EQ(host.activated.value(0), motor);
    // The read-only flag set above outlived the decryption. It has to be cleared before the plain
    // icon can show.
    motor->setReadOnly(false);
    EXPECT_EQ(iconOf(motor), ":/ambrel/images/LDEdit.png");
}

TEST_F(BlockActionsTest, LegacyDigestBlocksStillOpenAndDecrypt)
{
    ProgramEditorFrame *old = addBlock(plc->getFBs(), "Old");
    old->passwordHash = md5Hex("abc123");  // as older projects stored it
    EXPECT_TRUE(blockPasswordMatches(*old, "abc123"));
    // The dialog is not run modally here: clicking OK sets its result directly. It must recognise
    // the bare digest just as blockPasswordMatches() does, or owners of such blocks could not get
    // past it.
    encryptDialog dialog(old->passwordHash, true, nullptr, QString(), QString());
    dialog.findChild<QLineEdit *>("lineEditOldPassword")->setText("abc123");
    dialog.findChild<QPushButton *>("btnOK")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(BlockActionsTest, ReadOnlyIsWrittenAtOnce)
{
    ProgramEditorFrame *block = addBlock(project->globalFCs, "Clamp");
    select(block);
    // No save follows in the test, so the attribute found in the file was written by the handler
    // itself.
    project->globalFCs->subfunReadOnlyTriggered(true);
    EXPECT_TRUE(readFile(project->folder + "/GLOBAL/FC/Clamp.info").contains("locked=\"1\""));
    // A null icon has the cache key 0, so this only asks that the item shows some icon; which one
    // is checked by path below.
    EXPECT_EQ(tree->currentItem()->icon(0).cacheKey() != 0, true);
    EXPECT_EQ(iconOf(block), ":/ambrel/images/LDReadonly.png");
}

TEST_F(BlockActionsTest, RefreshComparesWithTheSavedFile)
{
    SubsManager *fbs = plc->getFBs();
    ProgramEditorFrame *block = addBlock(fbs, "Motor");
    editorOf(block)->program = "LD X0";
    select(block);
    {
        ModalAnswerer answerer;
        fbs->subfunRefreshTriggered();
        EXPECT_EQ(answerer.texts.join(';'),
                  "Refresh|The saved file does not exist:\n" + QDir::cleanPath(project->folder) + "/PLC1/FB/Motor.xml");
    }
    ASSERT_TRUE(block->saveToFolder(project->folder, false));
    {
        ModalAnswerer answerer;
        fbs->subfunRefreshTriggered();
        EXPECT_TRUE(answerer.texts.isEmpty()) << "equal content reloads without a question";
        // The count covers the test so far: the refresh that found no file activated nothing, this
        // one activated the block.
        EXPECT_EQ(host.activated.size(), 1);
    }
    writeFile(project->folder + "/PLC1/FB/Motor.xml", "LD X1");
    // The order matters. After No the editor still holds LD X0 against LD X1 in the file, so there
    // is a difference left to ask about; with Yes first, the second round would find equal content
    // and ask nothing.
    for (auto answer : {QDialogButtonBox::No, QDialogButtonBox::Yes}) {
        ModalAnswerer answerer(answerWith(answer));
        fbs->subfunRefreshTriggered();
        EXPECT_EQ(answerer.texts.size(), 1);
        EXPECT_EQ(editorOf(block)->program, answer == QDialogButtonBox::Yes ? "LD X1" : "LD X0");
    }
}

TEST_F(BlockActionsTest, RefreshInAProtectedProjectLeavesOnlyTheArchive)
{
    ProgramEditorFrame *block = addBlock(plc->getFBs(), "Motor");
    editorOf(block)->program = "LD X0";
    project->password = "secret1";
    ASSERT_TRUE(project->saveProject());
    ASSERT_EQ(QDir(project->folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"prj.data"});
    select(block);
    // The archive stays saved under secret1, only the project's password changes. The second round
    // therefore cannot open it and must say so. In both rounds nothing unpacked may remain beside
    // prj.data, on failure no less than on success.
    for (const char *password : {"secret1", "wrong"}) {
        project->password = password;
        ModalAnswerer answerer;
        plc->getFBs()->subfunRefreshTriggered();
        EXPECT_EQ(answerer.texts.isEmpty(), QByteArray(password) == "secret1") << answerer.texts.join(';').toStdString();
        EXPECT_EQ(QDir(project->folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"prj.data"});
    }
}

TEST_F(BlockActionsTest, ImportsTurnFilesIntoProgramLines)
{
    ProgramEditorFrame *ld = addBlock(plc->getSubPrograms(), "Seq");
    const QString csv = temp.path() + "/list.csv";
    // Three heading lines are skipped, then the third and fourth tab-separated fields count. Row 6
    // has no instruction, so its K10 joins the row before: MOV D0 K10. Row 7 has no fourth field
    // and gives no line. Quotes are dropped. M8000 becomes SM000 and D8013 becomes SD013, also
    // where a field holds two operands, while M100 stays as it is.
    writeFile(csv, "h1\nh2\nh3\n"
                   "1\t0\tLD\tX0\n"
                   "2\t1\t\"OUT\"\t\"Y0\"\n"
                   "3\t2\tLD\tM8000\n"
                   "4\t3\tOUT\tM100\n"
                   "5\t4\tMOV\tD0\n"
                   "6\t5\t\tK10\n"
                   "7\t6\tSKIPPED\n"
                   "8\t7\tMOV\tD8013 D1\n");
    ASSERT_TRUE(plc->getSubPrograms()->importCsvFile(ld, csv));
    EXPECT_EQ(csvInstructionLines(QString(readFile(csv)).split(QLatin1Char(0x0a))),
              QStringList({"LD X0", "OUT Y0", "LD SM000", "OUT M100", "MOV D0 K10", "MOV SD013 D1"}));
    EXPECT_EQ(host.activated.value(0), ld);

    ProgramEditorFrame *global = addBlock(project->globalSubs, "Shared");
    {
        ModalAnswerer answerer;
        // The same file was just imported into a PLC's block, so the refusal is due to the global
        // library and not to the content.
        EXPECT_FALSE(project->globalSubs->importCsvFile(global, csv));
        EXPECT_EQ(answerer.texts.size(), 1) << "the global library's refusal is reported";
    }
    ProgramEditorFrame *st = addBlock(plc->getFBs(), "Calc", 1);
    const QString empty = temp.path() + "/empty.st";
    writeFile(empty, "");
    {
        ModalAnswerer answerer;
        EXPECT_FALSE(plc->getFBs()->importTextFile(st, empty));
        EXPECT_EQ(answerer.texts, QStringList{"Information|The selected file contains no content."});
    }
}

TEST_F(BlockActionsTest, AiRenameAnswersWithCodedResults)
{
    SubsManager *fbs = plc->getFBs();
    ProgramEditorFrame *motor = addBlock(fbs, "Motor");
    addBlock(fbs, "Pump");
    ProgramEditorFrame *sub = addBlock(plc->getSubPrograms(), "Lift");
    ProgramEditorFrame *irq = addBlock(plc->getInterrupts(), "Tick");
    // Main calls Motor twice, which lets the count of references below differ from the count of
    // files.
    editorOf(plc->mainFrame())->callPaths = QStringList{"PLC1/FB/Motor", "PLC1/FB/Motor"};
    select(motor);

    struct Refusal
    {
        SubsManager *manager;
        ProgramEditorFrame *frame;
        const char *name;
        const char *code;
        const char *message;
    };
    // A blank name is reported as missing, not as invalid. "pUMP" collides with Pump whatever the
    // case, and the message repeats the spelling asked for. Hoist and Tock are valid and free, so
    // the block's type alone refuses them. A null frame is answered with a code too and must not
    // be dereferenced.
    const Refusal refusals[] = {
        {fbs, motor, "2Motor", "invalid_name", "Module name must be an ASCII identifier starting with a letter"},
        {fbs, motor, "Motor-1", "invalid_name", "Module name must be an ASCII identifier starting with a letter"},
        {fbs, motor, "Mot\u00f6r", "invalid_name", "Module name must be an ASCII identifier starting with a letter"},
        {fbs, motor, "  ", "missing_required_params", "new_name must not be empty"},
        {fbs, motor, "TON", "stdlib_name_reserved", "TON is a built-in standard library name"},
        {fbs, motor, "pUMP", "name_conflict", "A module named pUMP already exists at PLC1/FB"},
        {plc->getSubPrograms(), sub, "Hoist", "ai_rename_not_supported",
         "Only FB and FC modules can be renamed via Rename tool"},
        {plc->getInterrupts(), irq, "Tock", "ai_rename_not_supported",
         "Only FB and FC modules can be renamed via Rename tool"},
        {fbs, plc->mainFrame(), "Main2", "ai_rename_not_supported", "Main program cannot be renamed"},
        {fbs, nullptr, "Drive", "frame_not_found", "Program module not found"},
    };
    for (const Refusal &r : refusals) {
        const AiFrameRenameResult result = r.manager->aiRenameBlock(r.frame, QString::fromUtf8(r.name));
        EXPECT_FALSE(result.ok) << r.name;
        EXPECT_EQ(result.errorCode, r.code) << r.name;
        EXPECT_EQ(result.message, r.message) << r.name;
    }
    // One check after the loop is enough: had any refused name been applied, the path would
    // differ.
    EXPECT_EQ(motor->fullPath(true), "PLC1/FB/Motor");

    // A name that differs only in case is the block's own. The answer is success, marked as
    // unchanged, and the old spelling stays.
    const AiFrameRenameResult same = fbs->aiRenameBlock(motor, "motor");
    EXPECT_TRUE(same.ok);
    EXPECT_TRUE(same.details.value("unchanged").toBool());
    EXPECT_EQ(motor->name(), "Motor");

    // Ladder callers only: they follow, nothing to confirm.
    const AiFrameRenameResult ladder = fbs->aiRenameBlock(motor, "Drive");
    ASSERT_TRUE(ladder.ok) << ladder.message.toStdString();
    EXPECT_EQ(ladder.oldPath, "PLC1/FB/Motor");
    EXPECT_EQ(ladder.newPath, "PLC1/FB/Drive");
    // References are counted, not files: two calls in Main make 2, while affected_files has a
    // single entry.
    EXPECT_EQ(ladder.details.value("ld_refs_updated").toInt(), 2);
    EXPECT_FALSE(ladder.details.value("requires_user_confirm").toBool());
    // The key is left out when there is nothing to ask, so a reader has to test for its presence.
    EXPECT_FALSE(ladder.details.contains("next_required"));
    const QJsonArray files = ladder.details.value("affected_files").toArray();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files.at(0).toObject().value("path").toString(), "PLC1/Main");
    EXPECT_TRUE(files.at(0).toObject().value("ld_updated").toBool());
    EXPECT_EQ(editorOf(plc->mainFrame())->callPaths, QStringList({"PLC1/FB/Drive", "PLC1/FB/Drive"}));
    EXPECT_EQ(fbs->findBlockByPath("PLC1/FB/Drive"), motor);

    // A Structured Text caller is left to the user.
    ProgramEditorFrame *calc = addBlock(plc->getFCs(), "Calc", 1);
    editorOf(calc)->program = "d1 : Drive;";
    // The test editor does not parse its program text, so the call is entered by hand. Without it
    // the rename would have no way to see that Calc uses the block.
    BlockCall call;  // what the Structured Text editor reports of that declaration
    call.instanceName = "d1";
    call.block = motor;
    editorOf(calc)->calls = {call};
    select(motor);
    const AiFrameRenameResult st = fbs->aiRenameBlock(motor, "Axis");
    ASSERT_TRUE(st.ok);
    EXPECT_TRUE(st.details.value("requires_user_confirm").toBool());
    EXPECT_EQ(st.details.value("next_required").toString(), "ask_user");
    // The hint quotes the old name, since that is the text the user still has to replace.
    EXPECT_TRUE(st.hint.contains("\"Drive\"")) << st.hint.toStdString();
    // Main calls the block as well and may be listed beside Calc, so the loop accepts the flag on
    // any entry and does not depend on their order.
    bool stPending = false;
    for (const QJsonValue &file : st.details.value("affected_files").toArray())
        stPending = stPending || file.toObject().value("st_pending").toBool();
    EXPECT_TRUE(stPending);
    EXPECT_EQ(editorOf(calc)->program, "d1 : Drive;") << "Structured Text is not rewritten";
}
