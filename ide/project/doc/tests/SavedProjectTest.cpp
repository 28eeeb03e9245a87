// A saved project opened, built and changed by the assistant's writes to a ladder block, an HMI screen
// and an ST block, with no widget made at any step.
// The generated grammar first: Qt's keyword macros would break its declarations.
#include <st/tests/StCompileFixture.h>
#include <project/doc/SavedLadderWrite.h>
#include <project/doc/SavedProject.h>
#include <project/doc/SavedUserVarFrame.h>

#include <agent/ldbridge/LdSafeLadderBridge.h>
#include <app/FolderOps.h>
#include <foundation/files/FileBytes.h>
#include <app/Global.h>
#include <ladder/doc/LadderNetwork.h>
#include <ladder/LadderParams.h>
#include <foundation/files/tests/FileFaults.h>
#include <ladder/doc/LadderProgram.h>
#include <ladder/tests/LadderBlockRoad.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PLC_TypeKind.h>
#include <st/doc/StTextDocument.h>
#include <st/forms/PouText.h>
#include <tavrel/model/HmiScreenWrite.h>
#include <tavrel/store/HmiProjectStore.h>

#include <MissingPeer.h>
#include <PrintQt.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

const QString kFixture = QStringLiteral(QUORVANTIS_TEST_DATA_DIR "/saved-project");

QStringList pathsOf(const SavedPlc &plc)
{
    QStringList paths;
    for (const SavedBlock &block : plc.blocks)
        paths << block.path;
    return paths;
}

// The project's blocks built, each by path; a failed block fails the test.
std::map<QString, QString> builtIl(SavedPlc &plc)
{
    std::map<QString, QString> il;
    for (const BlockBuild &built : buildBlocks(plc)) {
        EXPECT_FALSE(built.failed) << built.path.toStdString();
        il[built.path] = built.il;
    }
    return il;
}

class SavedProjectRoad : public ::testing::Test
{
protected:
    // The installation's instruction catalogue and device descriptions, as the IDE loads them at start.
    static void SetUpTestSuite() { StCompile::loadCatalogue(); }
    static void TearDownTestSuite() { StCompile::clearCatalogue(); }
    void SetUp() override
    {
        ASSERT_TRUE(box.isValid());
        folder = box.filePath(QStringLiteral("project"));
        ASSERT_TRUE(copyFolderFiles(kFixture, folder));
        EXPECT_TRUE(QApplication::allWidgets().isEmpty());
    }
    void TearDown() override { EXPECT_TRUE(QApplication::allWidgets().isEmpty()) << "a step made a widget"; }

    QString open(SavedProject &project)
    {
        QString error;
        return project.open(folder, &stEditorTextServices(), &error) ? QString() : error;
    }

    // name=address of each row, tab by tab.
    static QStringList rowsOf(const SavedPlc &plc)
    {
        QStringList texts;
        for (const UserVarTab &tab : plc.userVariables) {
            for (const UserVarRow &row : tab.rows)
                texts << tab.title + ":" + row.name + "=" + row.address;
        }
        return texts;
    }
    // The folder opened, and the assistant's write to the main program of Plc1 declaring two user variables.
    void openAndDeclareTwo(SavedProject &project, SavedPlc *&opened)
    {
        ASSERT_EQ(open(project), QString());
        opened = project.plc(QStringLiteral("Plc1"));
        ASSERT_NE(opened, nullptr);
        SavedPlc &plc = *opened;
        ScopedLadderAiBridge bridge;
        LadderProgram *main = plc.block(QStringLiteral("Plc1/Main"))->ladder.get();
        ASSERT_NE(main, nullptr);
        SavedLadderWriteHost host(plc, *main);
        const ProgramEditorReadResult read = main->aiReadContent(plc.plc.get(), 1, 0);
        ASSERT_TRUE(read.ok);
        const LadderWriteResult written = main->applyAssistantWrite(
            plc.plc.get(), read.content,
            QStringLiteral(R"({"variables_st":"VAR Speed : INT; Lamp : BOOL; END_VAR",)"
                           R"("networks":[{"network":"Network_2","logic_st":"Lamp := X2;"}]})"),
            &host);
        ASSERT_TRUE(written.ok) << written.error.toStdString();
        ASSERT_EQ(plc.declaredUserVarRows.size(), 2u);
    }
    QString projectFile() const { return QDir(folder).filePath(QStringLiteral("PRJ/Project.xml")); }

    QTemporaryDir box;
    QString folder;
};

const QStringList kDeclaredRows{"User Variables 1:Speed=D100", "User Variables 1:Lamp=M100"};

} // namespace

TEST_F(SavedProjectRoad, OpensBuildsTakesTheThreeWritesAndBuildsAgain)
{
    SavedProject project;
    ASSERT_EQ(open(project), QString());
    ASSERT_EQ(project.plcs().size(), 2u);
    SavedPlc *plc = project.plc(QStringLiteral("Plc1"));
    ASSERT_NE(plc, nullptr);
    EXPECT_EQ(pathsOf(*plc), QStringList({"Plc1/Main", "Plc1/SUB/Motor", "Plc1/FB/FB1"}));
    EXPECT_EQ(plc->hmiFolder, QStringLiteral("Plc1/HMI"));
    EXPECT_EQ(plc->plc->type, QStringLiteral("QV110"));

    const std::map<QString, QString> before = builtIl(*plc);
    EXPECT_EQ(ladderIlLines(before.at("Plc1/Main")), QStringList({"LD X0", "OUT Y0", "LD X1", "OUT Y1"}));
    EXPECT_FALSE(before.at("Plc1/FB/FB1").isEmpty());
    EXPECT_TRUE(QApplication::allWidgets().isEmpty());

    // The ladder block: the assistant rewrites its second network.
    {
        ScopedLadderAiBridge bridge;
        LadderProgram *main = plc->block(QStringLiteral("Plc1/Main"))->ladder.get();
        ASSERT_NE(main, nullptr);
        const ProgramEditorReadResult read = main->aiReadContent(plc->plc.get(), 1, 0);
        ASSERT_TRUE(read.ok);
        const LadderWriteResult write = main->applyAssistantWrite(
            plc->plc.get(), read.content,
            QStringLiteral(R"({"networks":[{"network":"Network_2","logic_st":"Y2 := X2 AND NOT X3;"}]})"));
        ASSERT_TRUE(write.ok) << write.error.toStdString();
        EXPECT_EQ(write.changedNetworks, QStringList({"Network_2"}));
    }
    // The ST block: a whole POU with an output more.
    const QString pou = QStringLiteral("FUNCTION_BLOCK FB1\nVAR_INPUT\n    a : INT;\nEND_VAR\nVAR_OUTPUT\n"
                                       "    b : INT;\n    c : INT;\nEND_VAR\n\nb := a + 1;\nc := a * 3;\n"
                                       "END_FUNCTION_BLOCK\n");
    const StTextImport st = plc->block(QStringLiteral("Plc1/FB/FB1"))->text->applyWrite(pou);
    ASSERT_TRUE(st.refusal.isEmpty()) << st.refusal.toStdString();
    EXPECT_TRUE(st.changed);
    QString error;
    for (const QString &path : {QStringLiteral("Plc1/Main"), QStringLiteral("Plc1/FB/FB1")})
        ASSERT_TRUE(plc->block(path)->save(project.folder(), &error)) << error.toStdString();

    // The HMI screen: an upsert of a label into the listed screen, saved with the HMI.
    const QString hmiFolder = QDir(project.folder()).filePath(plc->hmiFolder);
    {
        HmiProjectStore store;
        ASSERT_TRUE(store.loadFromFolder(hmiFolder, &error)) << error.toStdString();
        const QJsonObject payload =
            QJsonDocument::fromJson(R"({"elements":[{"id":"BuildNote","type":"Label","x":40,"y":48,"w":120,"h":30,)"
                                    R"("props":{"text":"Built"}}]})")
                .object();
        const HmiScreenWriteOutcome written =
            hmiWriteScreen(&store, QStringLiteral("main"), QStringLiteral("page"), payload, true, plc->hmiFolder);
        ASSERT_TRUE(written.ok) << written.code.toStdString() << " " << written.message.toStdString();
        ASSERT_TRUE(store.saveToFolder(hmiFolder, &error, true)) << error.toStdString();
    }
    EXPECT_TRUE(QApplication::allWidgets().isEmpty());

    // Read again from the files the writes left: every write is there and the project builds with it.
    SavedProject reopened;
    ASSERT_EQ(open(reopened), QString());
    SavedPlc *again = reopened.plc(QStringLiteral("Plc1"));
    ASSERT_NE(again, nullptr);
    const std::map<QString, QString> after = builtIl(*again);
    EXPECT_EQ(ladderIlLines(after.at("Plc1/Main")), QStringList({"LD X0", "OUT Y0", "LD X2", "ANI X3", "OUT Y2"}));
    // The whole program as the IDE's build makes it: linked, assembled, no widget made.
    const ProgramBuild program = buildProgram(*again);
    EXPECT_EQ(program.failure, QString());
    EXPECT_EQ(program.ilText, after.at("Plc1/Main") + "FEND\r\rEND\r");
    EXPECT_FALSE(again->plc->codeWords.isEmpty());
    EXPECT_TRUE(QApplication::allWidgets().isEmpty());
    EXPECT_EQ(after.at("Plc1/SUB/Motor"), before.at("Plc1/SUB/Motor"));
    EXPECT_NE(after.at("Plc1/FB/FB1"), before.at("Plc1/FB/FB1"));
    EXPECT_EQ(again->block(QStringLiteral("Plc1/FB/FB1"))->text->fullSourceText(), pou);
    HmiProjectStore saved;
    ASSERT_TRUE(saved.loadFromFolder(hmiFolder, &error)) << error.toStdString();
    const HmiElement *note = saved.documents().value(QStringLiteral("main")).elementById(QStringLiteral("BuildNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->x, 40);
}

// The assistant's declarations of a saved main program land in its PLC's user variables, as rows of the
// declarations' tab and variables of the PLC, and the program builds with them; a refused write, by a name of
// another type or by a network that does not convert after the declarations, leaves both as they were.
TEST_F(SavedProjectRoad, AMainProgramsDeclarationsAreThePlcsUserVariablesUntilAWriteIsRefused)
{
    SavedProject project;
    ASSERT_EQ(open(project), QString());
    SavedPlc *plc = project.plc(QStringLiteral("Plc1"));
    ASSERT_NE(plc, nullptr);
    LadderProgram *main = plc->block(QStringLiteral("Plc1/Main"))->ladder.get();
    ASSERT_NE(main, nullptr);
    // name=address of each row, tab by tab.
    const auto rows = [plc] {
        QStringList texts;
        for (const UserVarTab &tab : plc->userVariables) {
            for (const UserVarRow &row : tab.rows)
                texts << tab.title + ":" + row.name + "=" + row.address;
        }
        return texts;
    };
    ScopedLadderAiBridge bridge;
    const auto write = [&](const char *variables, const char *logic) {
        SavedLadderWriteHost host(*plc, *main);
        const ProgramEditorReadResult read = main->aiReadContent(plc->plc.get(), 1, 0);
        EXPECT_TRUE(read.ok);
        return main->applyAssistantWrite(
            plc->plc.get(), read.content,
            QStringLiteral(R"({"variables_st":"%1","networks":[{"network":"Network_2","logic_st":"%2"}]})")
                .arg(QString::fromLatin1(variables), QString::fromLatin1(logic)),
            &host);
    };

    const LadderWriteResult declared = write("VAR Speed : INT; Lamp : BOOL; END_VAR", "Lamp := X2;");
    ASSERT_TRUE(declared.ok) << declared.error.toStdString();
    const QStringList landed{"User Variables 1:Speed=D100", "User Variables 1:Lamp=M100"};
    EXPECT_EQ(rows(), landed);
    ASSERT_NE(plc->plc->lookupVar(QStringLiteral("Lamp"), PLC_DataType(PLC_TypeKind::Bool)), nullptr);
    const ProgramBuild built = buildProgram(*plc);
    EXPECT_EQ(built.failure, QString());
    EXPECT_TRUE(built.ilText.contains("OUT M100")) << built.ilText.toStdString();

    const struct {
        const char *variables;
        const char *logic;
        const char *error;
    } refused[] = {
        {"VAR Extra : INT; Speed : BOOL; END_VAR", "Y2 := X2;",
         "variables_st_apply_failed: Variable 'Speed' already exists as INT, but the write requested BOOL."},
        {"VAR Extra : INT; END_VAR", "Nope(X5);", "rebuild_failed: Network_2"},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.variables);
        const std::vector<PLC_VAR_PTR> before = plc->plc->globalVars;
        const LadderWriteResult result = write(r.variables, r.logic);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.error.contains(QString::fromLatin1(r.error))) << result.error.toStdString();
        EXPECT_EQ(rows(), landed);
        EXPECT_EQ(plc->plc->globalVars, before);
        EXPECT_EQ(plc->plc->lookupVar(QStringLiteral("Extra"), PLC_DataType(PLC_TypeKind::Int)), nullptr);
    }
    EXPECT_TRUE(QApplication::allWidgets().isEmpty());
}

// With no editor made, a saved project's ladder programs take the column setting the installation saved, as an
// editor drawing them would, and no scene shows their networks while they are read and built.
TEST_F(SavedProjectRoad, AProgramBuiltWithNoWindowTakesTheSavedColumnSettingAndMakesNoScene)
{
    Global_Param &params = Global::instance()->params;
    const QString installed = params.filePath();
    const QVariant before = params.value(QStringLiteral("LDEDIT_MAX_COL"));
    params.setFilePath(box.filePath(QStringLiteral("global_params.xml")));
    ASSERT_TRUE(params.setValue(QStringLiteral("LDEDIT_MAX_COL"), 24).ok());
    setLadderColumnSetting(16); // as before any editor read the settings

    SavedProject project;
    ASSERT_EQ(open(project), QString());
    SavedPlc *plc = project.plc(QStringLiteral("Plc1"));
    ASSERT_NE(plc, nullptr);
    builtIl(*plc);
    int networks = 0;
    for (const SavedBlock &block : plc->blocks) {
        if (!block.ladder)
            continue;
        for (const LadderNetwork *network : block.ladder->networks()) {
            SCOPED_TRACE((block.path + "#" + network->label()).toStdString());
            EXPECT_EQ(network->cells().columnLimit(), 24);
            EXPECT_EQ(network->presenter(), nullptr);
            ++networks;
        }
    }
    EXPECT_GT(networks, 0);

    EXPECT_TRUE(params.setValue(QStringLiteral("LDEDIT_MAX_COL"), before).ok());
    params.setFilePath(installed);
    LadderParams::refresh();
}

TEST_F(SavedProjectRoad, ABlockThatFailsItsBuildIsNamedAndTheOthersStillBuild)
{
    SavedProject project;
    ASSERT_EQ(open(project), QString());
    SavedPlc *plc = project.plc(QStringLiteral("Plc1"));
    ASSERT_NE(plc, nullptr);
    plc->block(QStringLiteral("Plc1/FB/FB1"))->text->applyWrite(QStringLiteral("b := ;"));
    std::map<QString, bool> failed;
    for (const BlockBuild &built : buildBlocks(*plc))
        failed[built.path] = built.failed;
    const std::map<QString, bool> expected{{"Plc1/Main", false}, {"Plc1/SUB/Motor", false}, {"Plc1/FB/FB1", true}};
    EXPECT_EQ(failed, expected);
}

// What the open trusts, each at its worst: the project file, the paths it lists, the block files.
TEST_F(SavedProjectRoad, AFileThatCannotBeReadRefusesTheOpenAndSaysWhich)
{
    struct Case
    {
        const char *name;
        const char *file;
        const char *from; // with none, the file goes
        const char *to;   // with no from: the file's place becomes a folder
        const char *reason;
    };
    const Case cases[] = {
        {"no project file", "PRJ/Project.xml", nullptr, nullptr, "Can't open: "},
        {"a project file that is no XML", "PRJ/Project.xml", "<devices>", "<devices", "Open file format error: "},
        {"a block path out of the project", "PRJ/Project.xml", "Plc1/FB/FB1", "Plc1/../../FB1",
         "\"..\" is not a plain name"},
        {"an entry naming no block file", "PRJ/Project.xml", "<SubFun file=\"Plc1/FB/FB1\"/>", "<SubFun/>",
         "An entry of \"FBs\" in the project file names no block file."},
        {"a device without a plain name", "PRJ/Project.xml", "name=\"Plc2\"", "name=\"../Plc2\"",
         "A device of the project file has no plain name: \"../Plc2\"."},
        {"an HMI folder out of the project", "PRJ/Project.xml", "path=\"Plc1/HMI\"", "path=\"Plc1/../..\"",
         "\"..\" is not a plain name"},
        {"a global block path out of the project", "PRJ/Project.xml", "<Global_FBs/>",
         "<Global_FBs><SubFun file=\"GLOBAL/../../FB1\"/></Global_FBs>", "\"..\" is not a plain name"},
        {"a listed global block without its files", "PRJ/Project.xml", "<Global_FCs/>",
         "<Global_FCs><SubFun file=\"GLOBAL/FC/Gone\"/></Global_FCs>",
         "The block \"GLOBAL/FC/Gone\" could not be read: cannot open GLOBAL/FC/Gone.info."},
        {"a listed block without its files", "PRJ/Project.xml", "Plc1/SUB/Motor", "Plc1/SUB/Gone",
         "The block \"Plc1/SUB/Gone\" could not be read: cannot open Plc1/SUB/Gone.info."},
        {"an info file that is no XML", "Plc1/SUB/Motor.info", "<root", "<<root",
         "The block \"Plc1/SUB/Motor\" could not be read: cannot open Plc1/SUB/Motor.info."},
        {"a language no editor here reads", "Plc1/SUB/Motor.info", "Language=\"0\"", "Language=\"3\"",
         "The block \"Plc1/SUB/Motor\" is written in a language (3) read by its editor only."},
        {"a sub-program in ST", "Plc1/SUB/Motor.info", "Language=\"0\"", "Language=\"1\"",
         "The block \"Plc1/SUB/Motor\" is a sub-program or interrupt in ST, which no editor reads."},
        {"a damaged ladder file", "Plc1/Main.xml", "<", "", "The block \"Plc1/Main\" could not be read: "},
        {"an ST block without its program file", "Plc1/FB/FB1.st", nullptr, nullptr,
         "The block \"Plc1/FB/FB1\" could not be read: "},
        {"a user type file that is no regular file", "structType/User_Type.st", nullptr, "folder",
         "structType/User_Type.st could not be read: it is not a regular file."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        ASSERT_TRUE(copyFolderFiles(kFixture, folder));
        const QString path = QDir(folder).filePath(QString::fromLatin1(c.file));
        if (c.from) {
            QByteArray bytes;
            ASSERT_TRUE(readFileBytes(path, bytes));
            ASSERT_TRUE(bytes.contains(c.from));
            bytes.replace(c.from, c.to);
            ASSERT_TRUE(writeFileBytes(path, bytes));
        } else {
            ASSERT_TRUE(QFile::remove(path));
            if (c.to) {
                ASSERT_TRUE(QDir().mkpath(path));
            }
        }
        SavedProject project;
        const QString error = open(project);
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.reason))) << error.toStdString();
        EXPECT_TRUE(project.plcs().empty());
    }
}

// What the save of the declarations trusts of the project file, each at its worst: the declared rows land where
// the IDE's open reads them, every other byte kept, or the save is refused with its reason and the file and the
// rows still to save stay as they were.
TEST_F(SavedProjectRoad, DeclaredVariablesGoWhereTheOpenReadsThemOrTheSaveSaysWhyNot)
{
    const QByteArray frame = R"(<workspace_frame name="Plc1/User variable"><user_var_tab locked="0" )"
                             R"(tab_name="User Variables 1"><Var_formForm/></user_var_tab></workspace_frame>)";
    struct Case
    {
        const char *name;
        QByteArray from; // in the project file after the open; none keeps it
        QByteArray to;
        const char *refusal; // none: the rows are saved
    };
    const Case cases[] = {
        {"the frame as the IDE saved it", {}, {}, nullptr},
        {"text of other scripts before the device", "<comment></comment>", "<comment>Grüße ☃ 水 😀</comment>", nullptr},
        {"the frame under the PLC's former name", "name=\"Plc1/User variable\"", "name=\"Old/User variable\"", nullptr},
        {"no frame: one goes at the device's end", frame, "", nullptr},
        {"two frames: the last is the one read", frame,
         frame + R"(<workspace_frame name="Plc1/User variable"><user_var_tab locked="1" tab_name="Kept">)"
                 R"(<Var_formForm/></user_var_tab></workspace_frame>)",
         nullptr},
        {"no device of the PLC", "name=\"Plc1\"", "name=\"Plc9\"", "it has no device \"Plc1\""},
        {"a device of one empty tag", "<devices>", "<devices><device name=\"Plc1\"/>",
         "its device \"Plc1\" is an empty element"},
        {"no XML", "</devices>", "</device>", "(line 1)"},
        {"bytes that are no UTF-8", "<comment></comment>", "<comment>\xff</comment>", "it is not UTF-8 text"},
        {"another encoding", "encoding=\"UTF-8\"", "encoding=\"ISO-8859-1\"", "it is written in ISO-8859-1, not UTF-8"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        ASSERT_TRUE(copyFolderFiles(kFixture, folder));
        SavedProject project;
        SavedPlc *plc = nullptr;
        ASSERT_NO_FATAL_FAILURE(openAndDeclareTwo(project, plc));
        QByteArray before;
        ASSERT_TRUE(readFileBytes(projectFile(), before));
        if (!c.from.isEmpty()) {
            ASSERT_TRUE(before.contains(c.from));
            before.replace(before.indexOf(c.from), c.from.size(), c.to);
            ASSERT_TRUE(writeFileBytes(projectFile(), before));
        }
        QString error;
        const bool saved = saveDeclaredUserVariables(project.folder(), *plc, &error);
        QByteArray after;
        ASSERT_TRUE(readFileBytes(projectFile(), after));
        if (c.refusal) {
            EXPECT_FALSE(saved);
            EXPECT_TRUE(error.startsWith("The user variables of Plc1 could not be written into PRJ/Project.xml: "))
                << error.toStdString();
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.refusal))) << error.toStdString();
            EXPECT_EQ(after, before);
            EXPECT_EQ(plc->declaredUserVarRows.size(), 2u);
            continue;
        }
        ASSERT_TRUE(saved) << error.toStdString();
        EXPECT_TRUE(plc->declaredUserVarRows.empty());
        // One stretch changed, where the rows went in: of the file before, at most the slash of an empty list.
        int head = 0;
        while (head < before.size() && head < after.size() && before[head] == after[head])
            ++head;
        int tail = 0;
        while (tail < before.size() - head && tail < after.size() - head
               && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
            ++tail;
        EXPECT_LE(before.size() - head - tail, 1) << before.mid(head, before.size() - head - tail).toStdString();
        EXPECT_TRUE(after.mid(head, after.size() - head - tail).contains(R"(<LabelColumnCommentID value="Lamp"/>)"));
        // Saved twice, the rows are there once.
        ASSERT_TRUE(saveDeclaredUserVariables(project.folder(), *plc, &error));
        QByteArray again;
        ASSERT_TRUE(readFileBytes(projectFile(), again));
        EXPECT_EQ(again, after);
        SavedProject reopened;
        ASSERT_EQ(open(reopened), QString());
        SavedPlc *read = reopened.plc(QStringLiteral("Plc1"));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(rowsOf(*read), kDeclaredRows);
        EXPECT_NE(read->plc->lookupVar(QStringLiteral("Lamp"), PLC_DataType(PLC_TypeKind::Bool)), nullptr);
    }
}

// The save of a write is the project file's declarations, then the program file, each replaced whole or not at
// all. A full disk at the first keeps both files and the rows to save; a save cut short after the first leaves a
// project whose program declares nothing its file lacks, and builds.
TEST_F(SavedProjectRoad, TheSaveOfAWriteOnAFullDiskKeepsTheFilesAndACutAfterTheDeclarationsBuilds)
{
    SmallDisk disk(1024 * 1024);
    if (!disk.mounted())
        QUORVANTIS_MISSING_PEER("no tmpfs could be mounted here (mounting needs root)");
    folder = disk.filePath(QStringLiteral("project"));
    ASSERT_TRUE(copyFolderFiles(kFixture, folder));
    SavedProject project;
    SavedPlc *plc = nullptr;
    ASSERT_NO_FATAL_FAILURE(openAndDeclareTwo(project, plc));
    SavedBlock &main = *plc->block(QStringLiteral("Plc1/Main"));
    const QString mainFile = QDir(folder).filePath(main.programFile);
    QByteArray project0;
    QByteArray main0;
    ASSERT_TRUE(readFileBytes(projectFile(), project0));
    ASSERT_TRUE(readFileBytes(mainFile, main0));
    {
        // The disk filled up to less than the project file needs.
        QFile filler(disk.filePath(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        ASSERT_LT(QStorageInfo(folder).bytesAvailable(), project0.size());
        QString error;
        EXPECT_FALSE(saveLadderWrite(project.folder(), *plc, main, &error));
        EXPECT_TRUE(error.startsWith("The user variables of Plc1 could not be written into PRJ/Project.xml: "))
            << error.toStdString();
        QByteArray now;
        ASSERT_TRUE(readFileBytes(projectFile(), now));
        EXPECT_EQ(now, project0);
        ASSERT_TRUE(readFileBytes(mainFile, now));
        EXPECT_EQ(now, main0);
        EXPECT_EQ(plc->declaredUserVarRows.size(), 2u);
        EXPECT_EQ(QDir(QDir(folder).filePath(QStringLiteral("PRJ"))).entryList(QDir::Files | QDir::Hidden),
                  QStringList({"Project.xml"}));
        ASSERT_TRUE(QFile::remove(filler.fileName()));
    }
    // Cut short after the project file: the old program, the new declarations.
    QString error;
    ASSERT_TRUE(saveDeclaredUserVariables(project.folder(), *plc, &error)) << error.toStdString();
    {
        SavedProject cut;
        ASSERT_EQ(open(cut), QString());
        SavedPlc *read = cut.plc(QStringLiteral("Plc1"));
        EXPECT_EQ(rowsOf(*read), kDeclaredRows);
        const ProgramBuild built = buildProgram(*read);
        EXPECT_EQ(built.failure, QString());
        EXPECT_TRUE(built.ilText.contains("OUT Y1")) << built.ilText.toStdString();
    }
    // Whole: the program that uses them.
    ASSERT_TRUE(saveLadderWrite(project.folder(), *plc, main, &error)) << error.toStdString();
    SavedProject whole;
    ASSERT_EQ(open(whole), QString());
    const ProgramBuild built = buildProgram(*whole.plc(QStringLiteral("Plc1")));
    EXPECT_EQ(built.failure, QString());
    EXPECT_TRUE(built.ilText.contains("OUT M100")) << built.ilText.toStdString();
}

// The assistant's declarations of a saved ladder function block replace its own variables, as in its panel; a
// write refused after them leaves the variables and the files as they were. The block's save writes its panel's
// files first: a full disk there keeps every file and the variables to save, and the folder opened again holds
// the block as written, its panel on its table or on its text page.
TEST_F(SavedProjectRoad, AFunctionBlocksDeclarationsAreItsOwnVariablesAndItsSaveWritesThemFirst)
{
    for (const bool textPage : {false, true}) {
        SCOPED_TRACE(textPage ? "the panel on its text page" : "the panel on its table");
        QDir(folder).removeRecursively();
        ASSERT_TRUE(copyFolderFiles(kFixture, folder));
        // A ladder function block of its own, made of the sub-program's files; on the text page, its panel's text
        // declaring one input.
        const QDir plcFolder(QDir(folder).filePath(QStringLiteral("Plc1")));
        for (const char *suffix : {".info", ".xml"})
            ASSERT_TRUE(QFile::copy(plcFolder.filePath(QStringLiteral("SUB/Motor") + suffix),
                                    plcFolder.filePath(QStringLiteral("FB/Pump") + suffix)));
        QByteArray listed;
        ASSERT_TRUE(readFileBytes(projectFile(), listed));
        listed.replace(R"(<SubFun file="Plc1/FB/FB1"/>)", R"(<SubFun file="Plc1/FB/FB1"/><SubFun file="Plc1/FB/Pump"/>)");
        ASSERT_TRUE(writeFileBytes(projectFile(), listed));
        if (textPage) {
            const QString info = plcFolder.filePath(QStringLiteral("FB/Pump.info"));
            QByteArray bytes;
            ASSERT_TRUE(readFileBytes(info, bytes));
            ASSERT_TRUE(writeFileBytes(info, bytes.replace(R"(Language="0")", R"(Language="0" varIndex="1")")));
            ASSERT_TRUE(writeFileBytes(plcFolder.filePath(QStringLiteral("FB/Pump_var.xml")), "<root/>"));
            ASSERT_TRUE(writeFileBytes(plcFolder.filePath(QStringLiteral("FB/Pump_var.st")),
                                       "VAR_INPUT\n    old : INT;\nEND_VAR\n"));
        }
        const QStringList initial = textPage ? QStringList{"old"} : QStringList();
        SavedProject project;
        ASSERT_EQ(open(project), QString());
        SavedPlc *plc = project.plc(QStringLiteral("Plc1"));
        SavedBlock *pump = plc->block(QStringLiteral("Plc1/FB/Pump"));
        ASSERT_NE(pump, nullptr);
        const auto names = [pump] {
            QStringList own;
            for (const PLC_VAR_PTR &var : pump->ownVariables())
                own << var->name();
            return own;
        };
        ASSERT_EQ(names(), initial);
        ScopedLadderAiBridge bridge;
        const auto write = [&](const char *logic) {
            SavedLadderWriteHost host(*plc, *pump->ladder);
            const ProgramEditorReadResult read = pump->ladder->aiReadContent(plc->plc.get(), 1, 0);
            EXPECT_TRUE(read.ok);
            return pump->ladder->applyAssistantWrite(
                plc->plc.get(), read.content,
                QStringLiteral(R"({"variables_st":"VAR_INPUT run : BOOL; END_VAR VAR_OUTPUT lamp : BOOL; END_VAR",)"
                               R"("networks":[{"network":"Network_1","logic_st":"%1"}]})")
                    .arg(QString::fromLatin1(logic)),
                &host);
        };
        const LadderWriteResult refused = write("Nope(X5);");
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(names(), initial);
        EXPECT_FALSE(pump->ownVariablesChanged);
        const LadderWriteResult written = write("lamp := run AND X1;");
        ASSERT_TRUE(written.ok) << written.error.toStdString();
        EXPECT_EQ(names(), QStringList({"run", "lamp"}));
        EXPECT_TRUE(pump->ownVariablesChanged);
        const std::map<QString, QString> built = builtIl(*plc);
        EXPECT_EQ(ladderIlLines(built.at("Plc1/FB/Pump")), QStringList({"LD #0", "AND X1", "OUT #1"}));

        const QString table = plcFolder.filePath(QStringLiteral("FB/Pump_var.xml"));
        const QString program = plcFolder.filePath(QStringLiteral("FB/Pump.xml"));
        QByteArray program0;
        ASSERT_TRUE(readFileBytes(program, program0));
        // The panel's table cannot be written: a full disk, or a folder in its place; the program file is not reached.
        for (const bool full : {true, false}) {
            SCOPED_TRACE(full ? "a full disk" : "a folder in the table's place");
            if (!full) {
                (void)QFile::remove(table);
                ASSERT_TRUE(QDir().mkpath(table));
            }
            QString error;
            {
                std::optional<FileSizeLimit> limit;
                if (full)
                    limit.emplace(64);
                EXPECT_FALSE(saveLadderWrite(project.folder(), *plc, *pump, &error));
            }
            EXPECT_TRUE(error.contains("Pump_var.xml")) << error.toStdString();
            EXPECT_EQ(QFileInfo(table).isDir(), !full);
            QByteArray kept;
            if (full) {
                EXPECT_EQ(readFileBytes(table, kept), textPage);
                EXPECT_EQ(kept, textPage ? QByteArray("<root/>") : QByteArray());
            }
            QByteArray now;
            ASSERT_TRUE(readFileBytes(program, now));
            EXPECT_EQ(now, program0);
            EXPECT_TRUE(pump->ownVariablesChanged);
        }
        ASSERT_TRUE(QDir(table).removeRecursively());
        QString error;
        ASSERT_TRUE(saveLadderWrite(project.folder(), *plc, *pump, &error)) << error.toStdString();
        EXPECT_FALSE(pump->ownVariablesChanged);

        SavedProject reopened;
        ASSERT_EQ(open(reopened), QString());
        SavedPlc *again = reopened.plc(QStringLiteral("Plc1"));
        QStringList own;
        for (const PLC_VAR_PTR &var : again->block(QStringLiteral("Plc1/FB/Pump"))->ownVariables())
            own << var->name();
        EXPECT_EQ(own, QStringList({"run", "lamp"}));
        EXPECT_EQ(builtIl(*again).at("Plc1/FB/Pump"), built.at("Plc1/FB/Pump"));
        QByteArray text;
        ASSERT_TRUE(readFileBytes(plcFolder.filePath(QStringLiteral("FB/Pump_var.st")), text));
        EXPECT_TRUE(text.contains("run : BOOL;")) << text.toStdString();
    }
}
