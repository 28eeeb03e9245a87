// A saved project opened, built and changed by the assistant's writes to a ladder block, an HMI screen
// and an ST block, with no widget made at any step.
// The generated grammar first: Qt's keyword macros would break its declarations.
#include <st/tests/StCompileFixture.h>
#include <project/doc/SavedLadderWrite.h>
#include <project/doc/SavedProject.h>

#include <agent/ldbridge/LdSafeLadderBridge.h>
#include <app/FolderOps.h>
#include <foundation/files/FileBytes.h>
#include <app/Global.h>
#include <ladder/LadderNetwork.h>
#include <ladder/LadderParams.h>
#include <ladder/LadderProgram.h>
#include <ladder/tests/LadderBlockRoad.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PLC_TypeKind.h>
#include <st/doc/StTextDocument.h>
#include <st/forms/PouText.h>
#include <tavrel/model/HmiScreenWrite.h>
#include <tavrel/store/HmiProjectStore.h>

#include <PrintQt.h>

#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

    QTemporaryDir box;
    QString folder;
};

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
    const HmiElement *note = saved.documents.value(QStringLiteral("main")).elementById(QStringLiteral("BuildNote"));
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
