// Ctrl+S in the main window on a project of many blocks: what reaches the
// disk, what a nearly full disk takes, and what a full one leaves.
#include <app/FolderOps.h>
#include <tavrel/tests/HmiProjectStoreTestAccess.h>
#include <main/MainWindow.h>
#include <foundation/files/FileBytes.h>
#include <foundation/files/tests/FileFaults.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/tests/ModalAnswerer.h>
#include <hmidesigner/HmiDesigner.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/ProjectSaveSwap.h>
#include <project/SubsManager.h>
#include <st/forms/StEditor.h>
#include <st/widget/StEditForm.h>

#include "IdeFixture.h"

#include <MissingPeer.h>
#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProgressDialog>
#include <QTimer>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <map>
#include <sys/stat.h>

namespace {

constexpr int kBlocks = 500;
constexpr int kEdited = 250;

// Every file below folder by its path there, with its inode: a file written anew has another one.
std::map<QString, quint64> fileInodes(const QString &folder)
{
    std::map<QString, quint64> inodes;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st;
        if (::stat(QFile::encodeName(path).constData(), &st) == 0)
            inodes[QDir(folder).relativeFilePath(path)] = st.st_ino;
    }
    return inodes;
}

QString blockName(int block)
{
    return QStringLiteral("Block%1").arg(block);
}

// The files of the blocks other than the edited one whose inode differs between the two listings.
QStringList rewrittenOtherBlockFiles(const std::map<QString, quint64> &before, const std::map<QString, quint64> &after)
{
    QStringList rewritten;
    for (const auto &[path, inode] : before) {
        const QString base = QFileInfo(path).completeBaseName();
        if (!base.startsWith(QLatin1String("Block")) || base == blockName(kEdited))
            continue;
        const auto now = after.find(path);
        if (now == after.end() || now->second != inode)
            rewritten.append(path);
    }
    return rewritten;
}

// Fills the disk with one file until only bytes are left.
bool leaveFree(const QString &folder, qint64 bytes)
{
    QFile filler(folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray chunk(1 << 16, 'f');
    QStorageInfo disk(folder);
    while (disk.bytesAvailable() > bytes + chunk.size()) {
        if (filler.write(chunk) != chunk.size() || !filler.flush())
            return false;
        disk.refresh();
    }
    return true;
}

QByteArray blockFileBytes(const QString &projectFolder)
{
    QDirIterator it(projectFolder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).completeBaseName() == blockName(kEdited) && !path.endsWith(QLatin1String(".info"))) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }
    }
    return QByteArray();
}

// A line typed at the end of the editor's body.
void typeLine(StEditor *editor, const QString &line)
{
    StEditForm *body = editor->editForm();
    body->setFocus();
    QTest::keyClick(body, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(body, Qt::Key_Return);
    QTest::keyClicks(body, line);
}

class ProjectSaveRoad : public IdeFixture
{
protected:
    // A new project of the window with PLC_0 and the ST block the tests edit, its editor active.
    StEditor *showWithEditedStBlock(MainWindow &window, const QString &folderName)
    {
        registerLadderEditor();
        registerStEditor();
        PLC_Project *plc = showWithNewPlc(window, folderName);
        SubsManager *fbs = plc ? plc->getFBs() : nullptr;
        ProgramEditorFrame *block = fbs ? fbs->newBlock(blockName(kEdited), fbs->pathPrefix(), 1, QString()) : nullptr;
        auto *editor = block ? dynamic_cast<StEditor *>(block->editor()) : nullptr;
        if (editor)
            window.activateFrame(block);
        return editor;
    }
};

} // namespace

// One block of 500 edited and saved with Ctrl+S: its files are written, the
// other blocks' files stay as they are, so that a disk with room for the edit
// but not for a second copy of the project takes the save, and the project
// opened again shows the edit. On a disk too full for the next edit the save
// says it failed and the block's file keeps what the last save wrote.
TEST_F(ProjectSaveRoad, CtrlSWritesWhatChangedAndAFullDiskKeepsTheLastSave)
{
    SmallDisk disk(qint64(64) << 20);
    if (!disk.mounted())
        QUORVANTIS_MISSING_PEER("no tmpfs could be mounted here (mounting needs root)");
    registerLadderEditor();
    registerStEditor();
    MainWindow window;
    window.resize(1100, 760);
    window.show();
    const QString folder = disk.filePath(QStringLiteral("Blocks")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(window.createProject(folder));
    PLC_Project *plc =
        window.project()->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    ASSERT_TRUE(plc);
    SubsManager *fbs = plc->getFBs();
    for (int block = 0; block < kBlocks; ++block) {
        ProgramEditorFrame *frame = fbs->newBlock(blockName(block), fbs->pathPrefix(), 1, QString());
        ASSERT_TRUE(frame) << block;
        frame->setProgramLines({QStringLiteral("counter := counter + %1;").arg(block)});
    }
    QApplication::setActiveWindow(&window);
    ModalAnswerer answerer;
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(waitForBackgroundSave(window));
    ASSERT_EQ(answerer.texts, QStringList());
    const std::map<QString, quint64> saved = fileInodes(folder);
    ASSERT_GT(saved.size(), size_t(kBlocks));

    ProgramEditorFrame *edited = fbs->findBlockByPath(fbs->pathPrefix() + QLatin1Char('/') + blockName(kEdited));
    ASSERT_TRUE(edited);
    auto *editor = dynamic_cast<StEditor *>(edited->editor());
    ASSERT_TRUE(editor);
    window.activateFrame(edited);
    StEditForm *body = editor->editForm();
    body->setFocus();
    QTest::keyClick(body, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(body, Qt::Key_Return);
    QTest::keyClicks(body, QStringLiteral("D0 := 7;"));
    ASSERT_TRUE(leaveFree(disk.path(), 256 * 1024));
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(waitForBackgroundSave(window));
    EXPECT_EQ(answerer.texts, QStringList());
    const std::map<QString, quint64> resaved = fileInodes(folder);
    EXPECT_EQ(rewrittenOtherBlockFiles(saved, resaved), QStringList());
    const QByteArray onDisk = blockFileBytes(folder);
    EXPECT_TRUE(onDisk.contains("D0 := 7;")) << onDisk.toStdString();

    // An edit larger than what the disk has left.
    QString large;
    for (int line = 0; large.size() < 600 * 1024; ++line)
        large += QStringLiteral("D%1 := D%1 + 1;\n").arg(line % 8000);
    QApplication::clipboard()->setText(large);
    body->setFocus();
    QTest::keyClick(body, Qt::Key_V, Qt::ControlModifier);
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(waitForBackgroundSave(window));
    // The box names the file the disk took no more of, with the system's reason.
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_TRUE(answerer.texts.first().startsWith(QStringLiteral("Save Project|The project could not be saved. The "
                                                                 "project folder keeps its previous content.\nCannot "
                                                                 "write %1")
                                                      .arg(folder)))
        << answerer.texts.first().toStdString();
    EXPECT_TRUE(answerer.texts.first().endsWith(QStringLiteral(": No space left on device")))
        << answerer.texts.first().toStdString();
    EXPECT_EQ(blockFileBytes(folder), onDisk);
    EXPECT_EQ(rewrittenOtherBlockFiles(saved, fileInodes(folder)), QStringList());

    // Opened again, the project shows the block as the last good save wrote it.
    ASSERT_TRUE(window.closeProject(false));
    ASSERT_TRUE(window.openProject(folder));
    PLC_Project *reopened = window.project()->plcs.front();
    ProgramEditorFrame *read =
        reopened->getFBs()->findBlockByPath(reopened->getFBs()->pathPrefix() + QLatin1Char('/') + blockName(kEdited));
    auto *readEditor = read ? dynamic_cast<StEditor *>(read->editor()) : nullptr;
    ASSERT_TRUE(readEditor);
    EXPECT_TRUE(readEditor->fullSourceText().contains(QStringLiteral("D0 := 7;"))) << readEditor->fullSourceText().toStdString();
    EXPECT_TRUE(window.closeProject(false));
}

// A project another writer saved (a model without a window, as the tools and an older IDE write), opened in
// the window and saved with Ctrl+S without an edit: no file is written again, each reads as it was. Opened
// and saved again, the same.
TEST_F(ProjectSaveRoad, CtrlSOfAnUnchangedProjectRewritesNoFile)
{
    installBuildParts();
    const QString folder = box.filePath(QStringLiteral("written-elsewhere")) + QLatin1Char('/');
    {
        ProjectMag writer;
        writer.setFolder(folder);
        PLC_Project *plc = writer.addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
        SubsManager *fbs = plc->getFBs();
        for (int block = 0; block < 6; ++block) {
            ProgramEditorFrame *frame = fbs->newBlock(blockName(block), fbs->pathPrefix(), block % 2, QString());
            ASSERT_TRUE(frame);
            if (block % 2)
                frame->setProgramLines({QStringLiteral("FUNCTION_BLOCK %1").arg(blockName(block)),
                                        QStringLiteral("    counter%1 := counter%1 + 1;").arg(block),
                                        QStringLiteral("END_FUNCTION_BLOCK")});
        }
        ASSERT_TRUE(writer.saveProject());
    }
    // The first pass is held to the blocks' files (an HMI designer, where one is installed, gives an empty HMI
    // its first screen at the open), the second to every file.
    std::map<QString, quint64> written = fileInodes(folder);
    for (int pass = 0; pass < 2; ++pass) {
        MainWindow window;
        window.resize(1100, 760);
        ASSERT_EQ(openThroughMenu(window, folder), QStringList());
        EXPECT_EQ(saveWithCtrlS(window), QStringList());
        QStringList rewritten;
        const std::map<QString, quint64> saved = fileInodes(folder);
        for (const auto &[path, inode] : saved) {
            const auto before = written.find(path);
            if ((pass > 0 || path.startsWith(QLatin1String("PLC_0/FB/")))
                && (before == written.end() || before->second != inode))
                rewritten.append(path);
        }
        EXPECT_EQ(rewritten, QStringList()) << "pass " << pass;
        EXPECT_TRUE(window.closeProject(false));
        written = saved;
    }
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("PLC_0/FB/Block0_var.st")));
    uninstallBuildParts();
}

// Ctrl+S hands the disk to a worker: while the save syncs (held here at the first step of its swap) the window
// takes keys and timer ticks; an edit typed meanwhile is saved by the Ctrl+S pressed after it, which follows
// the first, and both reach the disk with no message.
TEST_F(ProjectSaveRoad, TheWindowAnswersWhileCtrlSSyncsAndTheNextCtrlSSavesTheEditMadeMeanwhile)
{
    MainWindow window;
    StEditor *editor = showWithEditedStBlock(window, QStringLiteral("answering"));
    ASSERT_TRUE(editor);
    SwapHold hold;
    ModalAnswerer answerer;
    typeLine(editor, QStringLiteral("D0 := 7;"));
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(hold.reached()) << "the save reached its swap";
    EXPECT_TRUE(window.project()->backgroundSaveRunning());
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(5);
    typeLine(editor, QStringLiteral("D1 := 8;"));
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    QTest::qWait(50);
    EXPECT_GT(ticks, 0) << "the window's timers run while the save syncs";
    EXPECT_TRUE(editor->fullSourceText().contains(QStringLiteral("D1 := 8;")));
    hold.release();
    ASSERT_TRUE(waitForBackgroundSave(window));
    EXPECT_EQ(answerer.texts, QStringList());
    EXPECT_EQ(hold.swaps(), 2) << "the second Ctrl+S saved after the first";
    const QByteArray onDisk = blockFileBytes(window.project()->folder);
    EXPECT_TRUE(onDisk.contains("D0 := 7;") && onDisk.contains("D1 := 8;")) << onDisk.toStdString();
    EXPECT_TRUE(window.closeProject(false));
}

// The window closed while the save Ctrl+S started still runs: it says that the save is finishing and keeps
// answering meanwhile, then closes with the save whole.
TEST_F(ProjectSaveRoad, ClosingTheWindowDuringCtrlSSaysTheSaveIsFinishingAndKeepsAnswering)
{
    MainWindow window;
    StEditor *editor = showWithEditedStBlock(window, QStringLiteral("closing"));
    ASSERT_TRUE(editor);
    const QString folder = window.project()->folder;
    SwapHold hold;
    typeLine(editor, QStringLiteral("D0 := 7;"));
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(hold.reached()) << "the save reached its swap";

    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(5);
    QString note;
    int ticksAtNote = -1;
    int ticksAtRelease = -1;
    ModalAnswerer answerer([&](QWidget *modal) {
        if (auto *progress = qobject_cast<QProgressDialog *>(modal)) {
            note = progress->windowTitle() + "|" + progress->labelText();
            ticksAtNote = ticks;
            // The save goes on a while with the note shown.
            QTimer::singleShot(200, [&] {
                ticksAtRelease = ticks;
                hold.release();
            });
            return;
        }
        answerWith(QDialogButtonBox::Yes)(modal);
    });
    EXPECT_TRUE(window.close());
    hold.release();
    EXPECT_EQ(note, "Project Close|The project is still being saved. It closes when the save has finished.");
    EXPECT_GT(ticksAtRelease, ticksAtNote) << "the window's timers ran while the save finished";
    EXPECT_EQ(answerer.texts, QStringList{"Project Close|Close the current project?"});
    EXPECT_EQ(window.project(), nullptr);
    EXPECT_TRUE(blockFileBytes(folder).contains("D0 := 7;"));
}

namespace {

// A stand-in for the python that runs fontTools, first on PATH while it lives: its probe passes, and a
// subset waits until the gate is opened (30 s at most), then copies the font whole and notes it is done.
class HeldFontTool
{
public:
    HeldFontTool()
        : m_path(qgetenv("PATH"))
    {
        QFile script(m_box.filePath(QStringLiteral("python")));
        const QByteArray gate = QFile::encodeName(this->gate());
        if (!script.open(QIODevice::WriteOnly)
            || script.write("#!/bin/sh\n[ \"$1\" = -c ] && exit 0\n"
                            "touch '" + gate + ".started'\n"
                            "i=0; while [ ! -e '" + gate + "' ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done\n"
                            "for a; do case \"$a\" in --output-file=*) out=\"${a#--output-file=}\";; esac; done\n"
                            "cp \"$3\" \"$out\" && touch '" + gate + ".done'\n")
                   < 0)
            return;
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("PATH", QFile::encodeName(m_box.path()) + ':' + m_path);
    }
    ~HeldFontTool() { qputenv("PATH", m_path); }
    void open() { QFile(gate()).open(QIODevice::WriteOnly); }
    void close()
    {
        for (const QString &mark : {gate(), gate() + QStringLiteral(".started"), gate() + QStringLiteral(".done")})
            QFile::remove(mark);
    }
    // Until a subset was started (bounded).
    bool started() const
    {
        for (int i = 0; i < 2000 && !QFile::exists(gate() + QStringLiteral(".started")); ++i)
            QTest::qWait(10);
        return QFile::exists(gate() + QStringLiteral(".started"));
    }
    bool done() const { return QFile::exists(gate() + QStringLiteral(".done")); }

private:
    QString gate() const { return m_box.filePath(QStringLiteral("gate")); }

    QTemporaryDir m_box;
    QByteArray m_path;
};

// A text of the HMI with a character none of its texts had: its save packs a new subset of the UI font.
void writeNewCharacter(HmiManagerFrame *hmi)
{
    HmiAlarmDef alarm;
    alarm.id = QStringLiteral("Note%1").arg(hmi->store.alarms().size());
    alarm.message = QString(QChar(0x4E00 + 41 * (hmi->store.alarms().size() + 1)));
    hmiTestContent(hmi->store).alarms.append(alarm);
}

// Every file below folder by its path there, with its bytes.
std::map<QString, QByteArray> fileBytes(const QString &folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files[QDir(folder).relativeFilePath(file.fileName())] = file.readAll();
    }
    return files;
}

} // namespace

// Ctrl+S of a PLC with an HMI whose texts gained a character: the save's worker packs the HMI with its UI
// font (fontTools held here), so Ctrl+S returns and the window answers while it runs; a second Ctrl+S
// meanwhile follows the first; the folder then holds what the save on the window's own thread writes, byte
// for byte; closing during such a save says it is finishing and closes with the font written.
TEST_F(ProjectSaveRoad, CtrlSOfAnHmiPacksItsFontOnTheSavesWorkerAndWritesWhatASaveInPlaceWrites)
{
    installHmiDesigner();
    registerLadderEditor();
    registerStEditor();
    HeldFontTool tool;
    MainWindow window;
    PLC_Project *plc = showWithNewPlc(window, QStringLiteral("hmi-font"));
    ASSERT_TRUE(plc);
    auto *hmi = qobject_cast<HmiManagerFrame *>(plc->hmiFrame());
    ASSERT_TRUE(hmi);
    bool created = false;
    hmi->ensureScreenEditorObject(QStringLiteral("Screen0"), &created, QStringLiteral("page"));
    writeNewCharacter(hmi);
    const QString folder = window.project()->folder;
    {
    ModalAnswerer answerer;
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(tool.started()) << "the save subsets the UI font";
    EXPECT_FALSE(tool.done()) << "Ctrl+S returned before the font was packed";
    EXPECT_TRUE(window.project()->backgroundSaveRunning());
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(5);
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    QTest::qWait(50);
    EXPECT_GT(ticks, 0) << "the window's timers run while the font is packed";
    tool.open();
    ASSERT_TRUE(waitForBackgroundSave(window));
    EXPECT_TRUE(tool.done());
    EXPECT_EQ(answerer.texts, QStringList());
    const std::map<QString, QByteArray> saved = fileBytes(folder);
    for (const char *file : {"PLC_0/HMI/fonts/ui.ttf", "PLC_0/HMI/fonts/manifest.json", "PLC_0/HMI/screens/Screen0.json",
                             "PLC_0/HMI/index.json", "PLC_0/Main.xml", "PRJ/Project.xml"})
        EXPECT_EQ(saved.count(QString::fromLatin1(file)), 1u) << file;
    EXPECT_TRUE(saved.count(QStringLiteral("PLC_0/HMI/alarms.json"))
                && QString::fromUtf8(saved.at(QStringLiteral("PLC_0/HMI/alarms.json"))).contains(QChar(0x4E00 + 41)));
    ASSERT_TRUE(window.project()->saveProject());
    EXPECT_TRUE(saved == fileBytes(folder)) << "the worker's save and the save in place write the same files";
    }

    tool.close();
    writeNewCharacter(hmi);
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(tool.started());
    QString note;
    ModalAnswerer closing([&](QWidget *modal) {
        if (auto *progress = qobject_cast<QProgressDialog *>(modal)) {
            note = progress->labelText();
            tool.open();
            return;
        }
        answerWith(QDialogButtonBox::Yes)(modal);
    });
    EXPECT_TRUE(window.close());
    tool.open();
    EXPECT_EQ(note, "The project is still being saved. It closes when the save has finished.");
    EXPECT_EQ(window.project(), nullptr);
    EXPECT_TRUE(tool.done());
    QFile alarms(folder + QStringLiteral("/PLC_0/HMI/alarms.json"));
    ASSERT_TRUE(alarms.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(alarms.readAll()).contains(QChar(0x4E00 + 41 * 2)));
}

namespace {

const char kKillFolder[] = "QUORVANTIS_TEST_SAVE_FOLDER";
const char kKillStep[] = "QUORVANTIS_TEST_SAVE_KILL_STEP";

// The entries of the project folder the IDE's saves name with a leading ".qv-".
QStringList saveLeftovers(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral(".qv-*")}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The child below run on folder, killed at step; false when it saved to the end. Its private copies go into
// a runtime folder beside folder.
bool killSaveAt(const QString &folder, int step)
{
    const QString runtime = folder + QStringLiteral("-runtime");
    EXPECT_TRUE(QDir().mkpath(runtime));
    QProcessEnvironment env;
    env.insert(QString::fromLatin1(kKillFolder), folder + QLatin1Char('/'));
    env.insert(QString::fromLatin1(kKillStep), QString::number(step));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    return childTestKilled(QStringLiteral("ProjectSaveRoad.DISABLED_ChildSavesAnEditAndIsKilledAtAStep"), env,
                           QString::number(step));
}

} // namespace

// Run as a child by the test below: opens the project, adds a block to the PLC and one to the global
// library and presses Ctrl+S, killed at the step of the save's swap it is told.
TEST_F(ProjectSaveRoad, DISABLED_ChildSavesAnEditAndIsKilledAtAStep)
{
    const QString folder = qEnvironmentVariable(kKillFolder);
    const int killStep = qEnvironmentVariableIntValue(kKillStep);
    ASSERT_FALSE(folder.isEmpty());
    registerLadderEditor();
    registerStEditor();
    ProjectSaveSwap::setStepHook([killStep](int step) {
        if (step == killStep)
            ::raise(SIGKILL);
    });
    MainWindow window;
    window.show();
    ASSERT_EQ(openThroughMenu(window, folder), QStringList());
    ProjectMag *project = window.project();
    ASSERT_TRUE(project);
    SubsManager *fbs = project->plcs.front()->getFBs();
    ASSERT_TRUE(fbs->newBlock(QStringLiteral("Added"), fbs->pathPrefix(), 1, QString()));
    ASSERT_TRUE(project->globalFBs->newBlock(QStringLiteral("GAdded"), project->globalFBs->pathPrefix(), 1, QString()));
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    ProjectSaveSwap::setStepHook({});
}

// Ctrl+S killed at each step of its swap: the folder opens at once with either the project as it was or as
// the save wrote it (the open completes the save and says so), and no leftover of the save stays in it.
TEST_F(ProjectSaveRoad, ASaveKilledAtEachStepOfItsSwapLeavesAWholeProject)
{
    registerLadderEditor();
    registerStEditor();
    const QString original = box.filePath(QStringLiteral("original"));
    ASSERT_TRUE(saveMotorProject(original));
    int kills = 0;
    bool finished = false;
    for (int step = 0; step < 40 && !finished; ++step) {
        const QString folder = box.filePath(QStringLiteral("killed-%1").arg(step));
        ASSERT_TRUE(copyFolderFiles(original, folder));
        const bool killed = killSaveAt(folder, step);
        ASSERT_FALSE(::testing::Test::HasFailure()) << step;
        finished = !killed;
        kills += killed ? 1 : 0;

        MainWindow window;
        const QStringList told = openThroughMenu(window, folder);
        ASSERT_TRUE(window.project()) << "killed at step " << step;
        // Before the journal the folder holds the old project, from it on the new one.
        const bool saved = !killed || step > 0;
        const QStringList completed{"Open Project|The last save of this project was interrupted; it was completed now."};
        EXPECT_EQ(told, killed && saved ? completed : QStringList()) << "killed at step " << step;
        ProjectMag *project = window.project();
        EXPECT_EQ(project->plcs.front()->getFBs()->findBlockByPath(QStringLiteral("PLC_0/FB/Added")) != nullptr, saved)
            << "killed at step " << step;
        EXPECT_EQ(project->globalFBs->findBlockByPath(QStringLiteral("GLOBAL/FB/GAdded")) != nullptr, saved)
            << "killed at step " << step;
        EXPECT_TRUE(project->plcs.front()->getFBs()->findBlockByPath(QStringLiteral("PLC_0/FB/PMotor")));
        EXPECT_TRUE(project->globalFBs->findBlockByPath(QStringLiteral("GLOBAL/FB/GMotor")));
        EXPECT_EQ(saveLeftovers(folder), QStringList()) << "killed at step " << step;
        EXPECT_TRUE(window.closeProject(false));
    }
    EXPECT_TRUE(finished);
    // The journal, each of the renames of at least the project file's and the two block folders, the end.
    EXPECT_GE(kills, 8);
}

// Ctrl+S killed once its journal is written, the project file then fixed by hand, the folder copied with
// cp -a taking its hard links apart, its entries first and the save's hidden folders last (as
// "cp -a --no-preserve=links * .qv-* there" does): the copy's change times are all newer than the fix, and
// File > Open of the copy still leaves the hand fix in place and names the save's folders it kept.
TEST_F(ProjectSaveRoad, AStaleJournalInACopiedFolderLeavesAHandFixInPlace)
{
    registerLadderEditor();
    registerStEditor();
    const QString folder = box.filePath(QStringLiteral("killed"));
    ASSERT_TRUE(saveMotorProject(folder));
    ASSERT_TRUE(killSaveAt(folder, 1));
    ASSERT_EQ(saveLeftovers(folder).size(), 2) << "the aside folder with its journal and the staged copy";
    const QString projectFile = QStringLiteral("/PRJ/Project.xml");
    QFile fixed(folder + projectFile);
    ASSERT_TRUE(fixed.open(QIODevice::Append));
    ASSERT_GT(fixed.write("<!-- fixed by hand -->\n"), 0);
    fixed.close();
    QByteArray handFixed;
    ASSERT_TRUE(readFileBytes(folder + projectFile, handFixed));

    const QString copy = box.filePath(QStringLiteral("copied"));
    ASSERT_TRUE(QDir().mkpath(copy));
    QStringList arguments{QStringLiteral("-a"), QStringLiteral("--no-preserve=links")};
    const QDir::Filters all = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System;
    for (const QString &name : QDir(folder).entryList(all) + QDir(folder).entryList({QStringLiteral(".qv-*")}, all | QDir::Hidden))
        arguments.append(folder + QLatin1Char('/') + name);
    arguments.append(copy);
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), arguments), 0);

    MainWindow window;
    const QStringList told = openThroughMenu(window, copy + QLatin1Char('/'));
    ASSERT_TRUE(window.project());
    QByteArray opened;
    EXPECT_TRUE(readFileBytes(copy + projectFile, opened));
    EXPECT_EQ(opened, handFixed);
    ASSERT_EQ(told.size(), 1) << told.join(" | ").toStdString();
    EXPECT_TRUE(told.first().contains(QLatin1String("they were kept as they are"))) << told.first().toStdString();
    for (const QString &name : saveLeftovers(copy))
        EXPECT_TRUE(told.first().contains(name)) << name.toStdString();
    EXPECT_FALSE(window.project()->plcs.front()->getFBs()->findBlockByPath(QStringLiteral("PLC_0/FB/Added")));
    EXPECT_TRUE(window.closeProject(false));
}
