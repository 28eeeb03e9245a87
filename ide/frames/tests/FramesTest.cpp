/*
 * Tests block frames from naming to disk: paths and titles, creation of editors per language,
 * checked variables, the debounced step request, save and load, and the step numbers of the
 * instruction listing. Most tests get a frame from newTestBlock(), plant content in the editor
 * that testEditor() returns, run one frame method and compare the result with files in a temporary
 * folder, signal spies or captured messages. For a round trip, a second frame is given only type,
 * folder and name, so whatever else it holds after loading came from the files. Settings, host
 * services and the instruction catalogue are shared by the process, so the tests that change them
 * put them back or clear them at the end.
 */
#include "ModalAnswerer.h"
#include "TestProgramEditor.h"

#include <frames/EditorCreatorRegistry.h>
#include <frames/BlockPassword.h>
#include <frames/ILShowForm.h>
#include <frames/ProgramEditorFrame.h>

#include <app/ArchiveContainer.h>
#include <app/BulidOutMessage.h>
#include <app/DigestHelpers.h>
#include <app/Global.h>
#include <app/PathHelpers.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PlcHostServices.h>
#include <plcmodel/InstructionCatalogue.h>

#include <MessageCapture.h>

#include <QAction>
#include <QToolBar>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
using namespace std::string_literals;

namespace {

// A file that cannot be opened reads as an empty string, so the result alone does not tell a
// missing file from an empty one.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// ASSERT_TRUE returns from the function it stands in, so this helper has to be void, and after a
// failure the calling test still goes on. The file is flushed and closed when the QFile goes out
// of scope, so the content is on disk once the helper returns.
void writeText(const QString &path, const QByteArray &bytes)
{
    // QFile::open() creates no folders, so the parent folders have to exist first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Makes an INT variable without an owner, or with reference set a reference to INT, the type that
// the variable check refuses for kinds 2 and 7.
PLC_VAR_PTR var(const QString &name, int kind, bool reference = false)
{
    const PLC_DataType type = reference ? PLC_DataType(PLC_TypeKind::Reference, PLC_DataType(PLC_TypeKind::Int))
                                        : PLC_DataType(PLC_TypeKind::Int);
    auto v = std::make_shared<PLC_Var>(nullptr, name, type);
    v->setKind(kind);
    return v;
}


// GoogleTest builds a new fixture and runs SetUp() before each test, whereas the creator registry
// is one shared instance that outlives them all.
class Frames : public ::testing::Test
{
protected:
    void SetUp() override { registerTestEditors(); }
};

TEST_F(Frames, PathsAndDisplayNames)
{
    Framebase global(nullptr);
    // A frame without a folder path reports GLOBAL.
    EXPECT_EQ(global.fullPath(false), "GLOBAL");
    // Empty segments collapse, so "A//B///C" gives "A/B/C". A trailing slash goes too: "A/" with
    // the name X gives "A/X", not "A//X".
    global.setFolderPath("A//B///C");
    EXPECT_EQ(global.fullPath(false), "A/B/C");
    global.setFolderPath("A/");
    global.setNameAndTitle("X", "Main");
    EXPECT_EQ(global.fullPath(true), "A/X");

    QTemporaryDir settings;
    Global_Param &params = Global::instance()->params;
    const QString savedPath = params.filePath();
    // From here the parameters belong to a file in the temporary folder, so the changes below stay
    // out of the user's own settings. The old value is put back before the old path, so that this
    // last write goes to the temporary file as well.
    params.setFilePath(settings.filePath("global_params.xml"));
    const QVariant saved = params.value("NAME_REMARK");
    global.setRemark("Pump");
    ASSERT_TRUE(params.setValue("NAME_REMARK", true).ok());
    // The display name is built from the title Main, not from the name X, with the remark in
    // brackets.
    EXPECT_EQ(global.displayName(), "Main(Pump)");
    // Spaces around the folder path are trimmed: " P1 " shows as "P1/".
    global.setFolderPath(" P1 ");
    EXPECT_EQ(global.displayPath(), "P1/Main(Pump)");
    // With an empty remark the brackets go as well, even though NAME_REMARK is still on.
    global.setRemark("");
    EXPECT_EQ(global.displayName(), "Main");
    ASSERT_TRUE(params.setValue("NAME_REMARK", false).ok());
    global.setRemark("Pump");
    EXPECT_EQ(global.displayName(), "Main");
    EXPECT_EQ(global.displayPath(), "P1/Main");
    EXPECT_TRUE(params.setValue("NAME_REMARK", saved).ok());
    params.setFilePath(savedPath);
}

TEST_F(Frames, EditorRegistryReplacesCreatorsAndLogsMissingLanguages)
{
    bool firstDeleted = false;
    EditorCreatorRegistry &registry = EditorCreatorRegistry::instance();
    // The callback runs when this creator is destroyed, which shows that registering another one
    // for the same language deletes the old one at once.
    registry.registerCreator(1, std::make_unique<TestEditorCreator>(1, [&] { firstDeleted = true; }));
    auto second = std::make_unique<TestEditorCreator>(1);
    // The registry takes over the creator, so only the raw pointer is left for reading its
    // counter. It stays valid because the null registration below does not remove the creator.
    TestEditorCreator *secondRaw = second.get();
    registry.registerCreator(1, std::move(second));
    EXPECT_TRUE(firstDeleted);
    registry.registerCreator(1, nullptr);  // ignored
    // The block has language 1, so its editor has to come from the second creator, whose counter
    // goes from 0 to 1.
    std::unique_ptr<ProgramEditorFrame> frame(newTestBlock(3, 1, "GLOBAL/FB", "F"));
    EXPECT_EQ(secondRaw->created, 1);
    EXPECT_EQ(frame->editor()->isTextBased(), 1);

    // The capture starts only now, so that the one message expected is that of the failed creation
    // for language 2.
    MessageCapture capture;
    EXPECT_EQ(registry.createEditor(2, frame.get()), nullptr);
    const QStringList logged = capture.texts();
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged.first(), "No creator found for language type: 2");

    // These are the values of a frame before a language is set or a file loaded: language 255,
    // interrupt id -1, the file ending .UNKNOWN and the return type 0xFFFF. Loading replaces them,
    // even where the file leaves an attribute out, as the info file test shows.
    ProgramEditorFrame fresh(nullptr, nullptr, 2);
    EXPECT_EQ(fresh.language(), 255);
    EXPECT_EQ(fresh.irqId, -1);
    EXPECT_TRUE(fresh.filePath().endsWith(".UNKNOWN"));
    EXPECT_EQ(fresh.fcReturnType(), 0xFFFF);
}

TEST_F(Frames, BlockVariablesAreOrderedAndReferenceOutputsRefused)
{
    std::unique_ptr<ProgramEditorFrame> fb(newTestBlock(3, 0, "GLOBAL/FB", "Motor"));
    PLC_VAR_PTR constant = var("K", 6);
    constant->setId(42);
    // The panel order differs from the expected order on purpose. The result goes by kind, 0 (B),
    // 2 (D), 1 (A), 4 (C), and numbers these from 0 to 3, while K of kind 6 comes last and keeps
    // its own id 42.
    testEditor(fb.get())->panel = {var("A", 1), var("B", 0), var("C", 4), constant, var("D", 2)};
    std::vector<PLC_VAR_PTR> vars = fb->variables();
    QStringList names;
    for (const auto &v : vars)
        names << v->name() + QString::number(v->id());
    EXPECT_EQ(names, QStringList({"B0", "D1", "A2", "C3", "K42"}));

    std::unique_ptr<ProgramEditorFrame> fc(newTestBlock(4, 0, "PLC1/FC", "Scale"));
    // In has a plain type and stays. Scale and Io are references, of kinds 7 and 2, so each is
    // left out and reported with a message of its own.
    testEditor(fc.get())->panel = {var("In", 0), var("Scale", 7, true), var("Io", 2, true)};
    // A spy records only what is emitted after it was made, so it has to exist before variables()
    // is called.
    QSignalSpy spy(BulidOutMessage::instance(), &BulidOutMessage::sendShowBuildInfo);
    vars = fc->variables();
    ASSERT_EQ(vars.size(), 1u);
    EXPECT_EQ(vars.front()->name(), "In");
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), "Global");
    EXPECT_EQ(spy.at(0).at(1).toString(), "PLC1/FC/Scale");
    EXPECT_EQ(spy.at(0).at(2).toString(), "Error: Pointer or reference type cannot be returned by output parameter Scale");
    EXPECT_EQ(spy.at(1).at(2).toString(), "Error: Pointer or reference type cannot be returned by IO parameter Io");
}

TEST_F(Frames, StepPressesWithinTheDebounceTimeGiveOneRequest)
{
    std::unique_ptr<ProgramEditorFrame> frame(newTestBlock(3, 0, "GLOBAL/FB", "F"));
    ASSERT_NE(frame->stepAction(), nullptr);
    QSignalSpy spy(frame.get(), &ProgramEditorFrame::debugStepOverRequested);
    EXPECT_FALSE(frame->stepAction()->isEnabled());
    frame->setMonitor(true);
    EXPECT_TRUE(frame->toolBars().contains(static_cast<QWidget *>(frame->debugToolBar())));
    // The three presses follow each other without a return to the event loop, so they all fall
    // within one debounce time.
    for (int i = 0; i < 3; ++i)
        frame->stepAction()->trigger();
    // The request comes from the event loop, not from trigger() itself. The spy waits up to 2 s
    // for the first one, and the 50 ms after it give a second request the time to show up.
    EXPECT_TRUE(spy.wait(2000));
    QTest::qWait(50);
    EXPECT_EQ(spy.count(), 1);

    frame->setMonitor(false);
    EXPECT_FALSE(frame->stepAction()->isEnabled());
    EXPECT_FALSE(frame->toolBars().contains(static_cast<QWidget *>(frame->debugToolBar())));
    // The slot is called directly because a disabled QAction ignores trigger().
    frame->onDebugStepOverAction();
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(Frames, ProgramFilesAreTheProgramAndItsVariableFiles)
{
    QTemporaryDir base;
    const QString folder = base.filePath("P1/FB/");
    // Each file left out differs in one way that matters: Pump.info has another ending, PumpA.xml
    // merely starts with the name, and pump_var.st differs in case and belongs to another
    // language.
    for (const char *name : {"Pump.xml", "Pump_var.xml", "Pump.info", "PumpA.xml", "pump_var.st"})
        writeText(folder + name, "x");
    ProgramEditorFrame frame(nullptr, nullptr, 3);
    // Language 0 stores its program as .xml, which decides the ending that is looked for.
    frame.setLanguage(0);
    frame.setFolderPath("P1/FB");
    frame.setNameAndTitle("Pump", "Pump");
    QStringList files = frame.programFiles(base.path());
    for (QString &file : files)
        file = QFileInfo(file).fileName();
    // The order in which the files are found is not part of the check.
    files.sort();
    EXPECT_EQ(files, QStringList({"Pump.xml", "Pump_var.xml"}));
}

TEST_F(Frames, InfoFileDefaultsAndRoundTrip)
{
    QTemporaryDir base;
    // This info file names neither language nor interrupt id. Both load as 0, not as the 255 and
    // -1 of a new frame, and the value "true" does not count as locked. There is no program file
    // beside it, and loading still succeeds.
    writeText(base.filePath("GLOBAL/SUB/Old.info"), "<?xml version=\"1.0\"?><root comment=\"c\" locked=\"true\"/>");
    ProgramEditorFrame old(nullptr, nullptr, 2);
    old.setFolderPath("GLOBAL/SUB");
    old.setNameAndTitle("Old", "Old");
    ASSERT_TRUE(old.loadFromFile(base.path()));
    EXPECT_EQ(old.language(), 0);
    EXPECT_EQ(old.irqId, 0);
    EXPECT_EQ(old.comment, "c");
    EXPECT_FALSE(old.isLocked());

    // Language 1 stores its program as plain text in a .st file, so the saved body can be compared
    // directly.
    std::unique_ptr<ProgramEditorFrame> fc(newTestBlock(4, 1, "PLC1/FC/Math", "Scale"));
    fc->comment = "scales";
    fc->setFcReturnType(3);
    testEditor(fc.get())->program = "body";
    testEditor(fc.get())->panelIndex = 1;
    fc->setReadOnly(true);
    ASSERT_TRUE(fc->saveToFolder(base.path(), false));
    EXPECT_EQ(readText(base.filePath("PLC1/FC/Math/Scale.st")), "body");

    // The frame starts without a language. loadFromFile() takes it from the info file and creates
    // the matching editor, so testEditor(&back) can be used only after loading.
    ProgramEditorFrame back(nullptr, nullptr, 4);
    back.setFolderPath("PLC1/FC/Math");
    back.setNameAndTitle("Scale", "Scale");
    ASSERT_TRUE(back.loadFromFile(base.path()));
    EXPECT_EQ(back.language(), 1);
    EXPECT_EQ(back.comment, "scales");
    EXPECT_TRUE(back.isLocked());
    EXPECT_EQ(back.fcReturnType(), 3);
    EXPECT_EQ(testEditor(&back)->program, "body");
    EXPECT_EQ(testEditor(&back)->panelIndex, 1);
    EXPECT_TRUE(testEditor(&back)->readOnly);
}

TEST_F(Frames, ProtectedBlockRoundTripKeepsTheProjectFilesEnciphered)
{
    QTemporaryDir base;
    std::unique_ptr<ProgramEditorFrame> fb(newTestBlock(3, 0, "GLOBAL/FB", "Secret"));
    // The password is set through its MD5 digest, but checked further down with the plain text.
    // What the frame stores is a protected record, not the bare digest.
    setBlockPasswordDigest(*fb, md5Hex("abc123"));
    EXPECT_TRUE(isProtectedPasswordRecord(fb->passwordHash));
    fb->author = "Ada";
    fb->publish = "v2";
    fb->publishDate = QDate(2026, 5, 4);
    testEditor(fb.get())->program = "<networks/>";
    ASSERT_TRUE(fb->saveToFolder(base.path(), false));
    const QString program = base.filePath("GLOBAL/FB/Secret.xml");
    // Both files of a protected block are containers, the info file as well as the program.
    EXPECT_TRUE(isArchiveContainerFile(base.filePath("GLOBAL/FB/Secret.info")));
    EXPECT_TRUE(isArchiveContainerFile(program));
    EXPECT_FALSE(readText(program).contains("networks"));

    ProgramEditorFrame back(nullptr, nullptr, 3);
    back.setFolderPath("GLOBAL/FB");
    back.setNameAndTitle("Secret", "Secret");
    ASSERT_TRUE(back.loadFromFile(base.path()));
    EXPECT_EQ(back.author, "Ada");
    EXPECT_EQ(back.publish, "v2");
    EXPECT_EQ(back.publishDate, QDate(2026, 5, 4));
    EXPECT_TRUE(blockPasswordMatches(back, "abc123"));
    EXPECT_FALSE(blockPasswordMatches(back, "abc124"));
    EXPECT_TRUE(back.isPasswordProtected());
    EXPECT_EQ(testEditor(&back)->program, "<networks/>");
    // Loading deciphers into memory only.
    EXPECT_TRUE(isArchiveContainerFile(program));

    // Saving what was loaded enciphers it again without the password being entered once more.
    ASSERT_TRUE(back.saveToFolder(base.path(), false));
    EXPECT_TRUE(isArchiveContainerFile(program));
    // Clearing the publish information ends the protection too: the next save writes the program
    // as plain text over the container.
    back.clearPublishInfo();
    ASSERT_TRUE(back.saveToFolder(base.path(), false));
    EXPECT_EQ(readText(program), "<networks/>");
}

TEST_F(Frames, SaveFailsVisiblyWhenTheInfoFileCannotBeWritten)
{
    QTemporaryDir base;
    // A plain file named GLOBAL takes the place of the folder, so GLOBAL/SUB cannot be created and
    // the info file cannot be opened.
    writeText(base.filePath("GLOBAL"), "a file where the block folder should be");
    std::unique_ptr<ProgramEditorFrame> sub(newTestBlock(2, 0, "GLOBAL/SUB", "S"));
    // It has to live before the save: the error appears in a modal box, and the save would not
    // return until something closed it.
    ModalAnswerer answerer;
    EXPECT_FALSE(sub->saveToFolder(base.path(), false));
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_TRUE(answerer.texts.first().startsWith("File Open|Can't open: "));
    EXPECT_FALSE(QFile::exists(base.filePath("GLOBAL/SUB/S.xml")));
}

// A block path read from a file may name ".." parts: such a block is written nowhere, not outside the folder.
TEST_F(Frames, ABlockWhosePathLeadsOutOfTheFolderIsNotWritten)
{
    QTemporaryDir box;
    const QString base = box.filePath("project/.saving");
    ASSERT_TRUE(QDir().mkpath(base));
    // From project/.saving the path goes down two folders and up four: past FB and GLOBAL to
    // .saving, to project, then to the box itself. The block would land in X next to project, so
    // the listing of the box below would show it.
    std::unique_ptr<ProgramEditorFrame> fb(newTestBlock(3, 0, "GLOBAL/FB/../../../../X", "GMotor"));
    ModalAnswerer answerer;
    EXPECT_FALSE(fb->saveToFolder(base, false));
    EXPECT_EQ(answerer.texts, QStringList{"File Open|Can't open: " + base + "/GLOBAL/FB/../../../../X/GMotor.info"});
    EXPECT_EQ(QDir(box.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"project"});
}

TEST(IlListing, StepsFollowTheAssembledSizes)
{
    const QString listDir = QCoreApplication::applicationDirPath() + "/Devicelist/Eng";
    // An empty result means that the catalogue loaded without an error. It supplies the sizes from
    // which the steps are counted.
    ASSERT_TRUE(InstructionCatalogue::load(listDir, listDir).isEmpty());
    PlcHostServices::setDescriptionLocator([listDir](const QString &family, const QString &type) {
        return deviceDescriptionFile(family, type, listDir);
    });
    {
        // The inner scope destroys the form and the PLC before the host services are reset and the
        // catalogue is cleared, so neither outlives what it may still use.
        PLC plc(nullptr, "QV100", "QV110", 0x110);
        plc.name = "PLC1";
        ILShowForm form(&plc);
        EXPECT_EQ(form.name(), "IL");
        EXPECT_EQ(form.fullPath(true), "PLC1/IL");
        // LD M1000 starts at step 0 and takes two, ANB at 2 takes one, so OUT Y1 is at 3. The
        // network title, the empty line and the unknown BOGUS get no number and add no steps. The
        // outdated "(step: 9)" is replaced, not kept beside the new number.
        form.setIlLines({"//Network_1", "LD M1000", "", "ANB", "BOGUS D0", "OUT Y1 (step: 9)"});
        form.on_actionShowSteps_triggered();
        const QString once = form.text();
        EXPECT_EQ(once.toStdString(), "//Network_1\nLD M1000 (step: 0)\n\nANB (step: 2)\nBOGUS D0\nOUT Y1 (step: 3)"s);
        // A second run gives the same text, since the numbers already there are replaced.
        form.on_actionShowSteps_triggered();
        EXPECT_EQ(form.text(), once);
        form.on_actionclean_triggered();
        EXPECT_TRUE(form.text().isEmpty());
    }
    PlcHostServices::reset();
    InstructionCatalogue::clear();
}

} // namespace
