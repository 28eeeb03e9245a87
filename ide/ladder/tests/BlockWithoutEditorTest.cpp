/*
 * Takes a ladder block from its saved file through read, write and compile without opening an
 * editor for it. The fixture builds two rungs in the real editor, saves the project and passes the
 * file to writeAndCompileLadderBlock, whose result reports each stage: a read error, the write's
 * outcome, and the compiled IL. Tests compare the IL to see which networks changed. The number of
 * widgets is taken at the end of the preparation and compared in TearDown, so a test that makes
 * widgets of its own has to take it again.
 */
#include "DialogFixture.h"
#include "LadderBlockRoad.h"

#include <agent/ldbridge/LdSafeLadderBridge.h>

#include <ladder/LDEditbaseForm.h>
#include <ladder/LDScene.h>
#include <ladder/LadderUserVariables.h>
#include <ladder/ldeditsForm.h>

#include <frames/AiFrameAccess.h>
#include <frames/ProgramEditorFrame.h>
#include <project/SubsManager.h>

#include <PrintQt.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {
QString network(const char *name, const char *logic)
{
    // Both texts are put in by one call, so a percent sign in the logic is not taken for a place
    // marker. Nothing is escaped: a quote or backslash in either text would break the JSON.
    return QStringLiteral(R"({"networks":[{"network":"%1","logic_st":"%2"}]})")
        .arg(QLatin1String(name), QLatin1String(logic));
}

QStringList ilLines(const QString &il)
{
    return ladderIlLines(il);
}

QStringList namesOf(const std::vector<PLC_VAR_PTR> &variables)
{
    // Keeps the order of the variables, so the expected lists must be in the order of declaration.
    QStringList names;
    for (const PLC_VAR_PTR &var : variables)
        names << var->name();
    return names;
}

// A block's own variables kept as a list, where no panel keeps them.
class VariableList : public LadderVariableTarget
{
public:
    std::vector<PLC_VAR_PTR> variables() const override { return list; }
    // Replaces the whole list instead of adding to it and accepts anything, so a refusal in these
    // tests comes from elsewhere in the write.
    bool declare(const std::vector<PLC_VAR_PTR> &parsed, QString *) override
    {
        list = parsed;
        return true;
    }
    // Puts back the list as it was kept earlier, which is how a refused write gets rid of its
    // declarations.
    void restore(const std::vector<PLC_VAR_PTR> &kept) override { list = kept; }

    std::vector<PLC_VAR_PTR> list;
};
} // namespace

// The main program of Plc1 saved with its project (two rungs), its file then
// read, written and compiled by the program alone.
class BlockWithoutEditor : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        ldeditsForm *editor = mainEditor();
        ASSERT_NE(editor, nullptr);
        editor->setCollectErrors(true);
        QString note;
        ASSERT_TRUE(editor->networkList().at(0)->network()->rebuildFromIl({"LD X0", "OUT Y0"}, &note));
        ASSERT_TRUE(editor->networkList().at(1)->network()->rebuildFromIl({"LD X1", "OUT Y1"}, &note));
        // The folder has to be set before saving, since the program file is looked up in it right
        // after.
        project->setFolder(folder.path());
        ASSERT_TRUE(project->saveProject());
        file = QDir(folder.path()).filePath(plc1->mainFrame()->filePath());
        ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
        // Widgets already marked for deletion are destroyed before the count. Otherwise they could
        // vanish during the test and make the numbers differ.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        widgetsBefore = QApplication::allWidgets().size();
    }
    void TearDown() override
    {
        // Compared before the base TearDown, so that its clean-up cannot change the number.
        EXPECT_EQ(QApplication::allWidgets().size(), widgetsBefore) << "the road made a widget";
        DialogFixture::TearDown();
    }
    LadderBlockRoad run(const QString &content, const QString &path = QString())
    {
        // An empty path stands for the saved program file; cases with a damaged or missing file
        // pass their own.
        return writeAndCompileLadderBlock(project.get(), plc1, plc1->mainFrame(), path.isEmpty() ? file : path,
                                          content);
    }
    // A copy of the program file with one text replaced.
    QString damagedCopy(const QByteArray &from, const QByteArray &to)
    {
        QFile original(file);
        // The function returns a value, so it can only use EXPECT: the ASSERT macros need a void
        // function.
        EXPECT_TRUE(original.open(QIODevice::ReadOnly));
        QByteArray bytes = original.readAll();
        // Without this check a changed file format would give an undamaged copy, and the case
        // would fail with no hint why.
        EXPECT_TRUE(bytes.contains(from)) << from.constData();
        // Every occurrence is replaced, so with col="0" each cell that has this text is moved, not
        // just the first.
        bytes.replace(from, to);
        // The number keeps the copies apart. The table of cases makes all of them before the first
        // one is read.
        const QString path = folder.filePath(QStringLiteral("damaged%1.ld").arg(++damagedCopies));
        QFile copy(path);
        EXPECT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(bytes);
        return path;
    }

    QTemporaryDir folder;
    QString file;
    // The count that TearDown compares with.
    int widgetsBefore = 0;
    int damagedCopies = 0;
    ScopedLadderAiBridge bridge;
};

TEST_F(BlockWithoutEditor, TheWriteReplacesTheNamedNetworksAndTheProgramCompiles)
{
    // Only Network_2 is named, so Network_1 must come through the compile unchanged, while the old
    // rung of Network_2 gives way to the new one.
    const LadderBlockRoad road = run(network("Network_2", "Y2 := X2 AND NOT X3;"));
    ASSERT_TRUE(road.readError.isEmpty()) << road.readError.toStdString();
    ASSERT_TRUE(road.write.ok) << road.write.error.toStdString();
    EXPECT_EQ(road.write.changedNetworks, QStringList{"Network_2"});
    EXPECT_EQ(road.write.changedUnits, 1);
    ASSERT_TRUE(road.compiled);
    EXPECT_EQ(ilLines(road.il), QStringList({"LD X0", "OUT Y0", "LD X2", "ANI X3", "OUT Y2"})) << road.il.toStdString();
    // The file and the editor keep what they had: the write went to the program read from the file.
    bool failed = false;
    // Compiles the program still open in the editor, which must show the old rung with X1 and Y1.
    EXPECT_EQ(ilLines(mainEditor()->compile(&failed, plc1, 0)),
              QStringList({"LD X0", "OUT Y0", "LD X1", "OUT Y1"}));
}

TEST_F(BlockWithoutEditor, ANetworkBeyondTheProgramIsAppended)
{
    const LadderBlockRoad road = run(network("Network_6", "Y6 := X6;"));
    ASSERT_TRUE(road.write.ok) << road.write.error.toStdString();
    ASSERT_TRUE(road.compiled);
    // The networks between 2 and 6 are empty and add no line, so the new rung follows directly on
    // Network_2.
    EXPECT_EQ(ilLines(road.il), QStringList({"LD X0", "OUT Y0", "LD X1", "OUT Y1", "LD X6", "OUT Y6"}));
}

// What the road trusts, at its worst: the file, the document and what it declares.
TEST_F(BlockWithoutEditor, ARefusedWriteOrADamagedFileChangesNothingAndSaysWhy)
{
    // A case sets one of the two error fields and leaves the other null. readError decides which
    // checks run: with it the case ends at the read, without it the write must be the stage that
    // refuses.
    struct Case
    {
        const char *what;
        QString content;
        QString path;
        const char *readError;  // the start of the read's reason, when the file is refused
        const char *writeError; // the start of the write's error word
    };
    // Valid content, so in the cases that use it only the file can be the reason for the refusal.
    const QString good = network("Network_2", "Y2 := X2;");
    const Case cases[] = {
        {"no file", good, folder.filePath(QStringLiteral("missing.ld")), "cannot open", nullptr},
        {"a folder", good, folder.path(), "cannot open", nullptr},
        {"not well-formed", good, damagedCopy("</ldprogram>", "<"), "The program file", nullptr},
        {"a cell that cannot stand where it was saved", good, damagedCopy("col=\"0\"", "col=\"-3\""), "Network ",
         nullptr},
        {"no JSON", QStringLiteral("{not json"), QString(), nullptr, "invalid_ld_ai_json"},
        {"no logic", QStringLiteral(R"({"networks":[],"note":"a note of no network"})"), QString(), nullptr,
         "no_network_logic_st_in_content"},
        {"a bad network name", network("Pump", "Y2 := X2;"), QString(), nullptr, "invalid_network_name"},
        {"past the last network there may be", network("Network_301", "Y2 := X2;"), QString(), nullptr,
         "network_index_out_of_range"},
        {"logic that is no LD-Safe ST", network("Network_2", "Y2 := ;"), QString(), nullptr,
         "ld_safe_precheck_failed"},
        {"declarations without an editor",
         QStringLiteral(R"({"variables_st":"VAR Speed : INT; END_VAR","networks":[{"network":"Network_2","logic_st":"Y2 := X2;"}]})"),
         QString(), nullptr, "variables_st_apply_failed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const LadderBlockRoad road = run(c.content, c.path);
        if (c.readError) {
            // Only the start is compared, as the rest of the message may depend on the file and
            // the system.
            EXPECT_TRUE(road.readError.startsWith(QLatin1String(c.readError))) << road.readError.toStdString();
            EXPECT_FALSE(road.readError.isEmpty());
            continue;
        }
        ASSERT_TRUE(road.readError.isEmpty()) << road.readError.toStdString();
        EXPECT_FALSE(road.write.ok);
        EXPECT_TRUE(road.write.error.startsWith(QLatin1String(c.writeError))) << road.write.error.toStdString();
        EXPECT_TRUE(road.write.changedNetworks.isEmpty());
        // A refused write does not stop the road: the program read from the file is still
        // compiled, and its IL must show both original rungs.
        ASSERT_TRUE(road.compiled);
        EXPECT_EQ(ilLines(road.il), QStringList({"LD X0", "OUT Y0", "LD X1", "OUT Y1"}));
    }
}

// Given neither a PLC nor a block, the program has no PLC to write or compile for: both refuse.
TEST_F(BlockWithoutEditor, NoPlcIsRefused)
{
    // The file itself is fine, so the read succeeds; the refusal first appears in the write, and
    // the compile then leaves no IL.
    const LadderBlockRoad road =
        writeAndCompileLadderBlock(project.get(), nullptr, nullptr, file, network("Network_2", "Y2 := X2;"));
    EXPECT_TRUE(road.readError.isEmpty()) << road.readError.toStdString();
    EXPECT_FALSE(road.write.ok);
    EXPECT_TRUE(road.write.error.startsWith(QLatin1String("export_network_failed"))) << road.write.error.toStdString();
    EXPECT_FALSE(road.compiled);
    EXPECT_TRUE(road.il.isEmpty());
}

// The declarations of "variables_st" go where the block keeps its variables: a main program's to the PLC's
// User variable frame, a function block's to its own; a refused write takes them back; a sub-program keeps none.
TEST_F(BlockWithoutEditor, DeclarationsLandWhereTheBlockKeepsItsVariables)
{
    SubsManager *fbs = plc1->getFBs();
    // Made before the project is saved, so that the function block has a file of its own to be
    // read from.
    ProgramEditorFrame *motor = fbs->newBlock(QStringLiteral("Motor_Drive"), fbs->pathPrefix(), 0, QString());
    ASSERT_NE(motor, nullptr);
    ProgramEditorFrame *sub = plc1->getSubPrograms()->blocks().first();
    ASSERT_TRUE(project->saveProject());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Counted again because the new block belongs to the preparation; what it made must not be
    // blamed on the road.
    widgetsBefore = QApplication::allWidgets().size();
    auto *frame = dynamic_cast<UserVarTabAccess *>(plc1->findSimpleFrame(QStringLiteral("User variable")));
    ASSERT_NE(frame, nullptr);

    enum Block { Main, FunctionBlock, SubProgram };
    struct Case
    {
        const char *what;
        Block block;
        const char *variables;
        const char *logic;
        const char *error;          // the write's error, when refused
        // This grows from case to case because they all write to the same PLC: Speed and Ready
        // from the first case are still expected in the last. The order of the table therefore
        // matters.
        QStringList user;    // the PLC's user variables after the write, of those the writes declare
        // Starts empty in each case, unlike the user variables, since the list is made anew.
        QStringList own;     // the block's own variables after the write
        QStringList pending; // the instances no call box holds
    };
    const QStringList declared{"Speed", "Ready", "Level", "Pump", "Flow", "Start", "Count", "Other"};
    // The compile adds the operands it binds to the PLC's variables; these are the declared ones.
    const auto declaredUserVariables = [&] {
        // Picks the declared names out of globalVars in the order they stand there.
        QStringList names;
        for (const QString &name : namesOf(plc1->globalVars))
            if (declared.contains(name))
                names << name;
        return names;
    };
    ASSERT_TRUE(declaredUserVariables().isEmpty());
    // Pump is an instance of Motor_Drive that the logic never calls, so it is expected among the
    // pending instances, while Level from the same text becomes a user variable. The two cases
    // with Nope get past their declarations and fail in the rebuild, so Flow and the second Count
    // must be gone afterwards.
    const Case cases[] = {
        {"a main program's variables", Main, "VAR Speed : INT; Ready : BOOL; END_VAR", "Y2 := X2;", nullptr,
         {"Speed", "Ready"}, {}, {}},
        {"a main program's instance", Main, "VAR Pump : Motor_Drive; Level : INT; END_VAR", "Y2 := X2;", nullptr,
         {"Speed", "Ready", "Level"}, {}, {"Pump"}},
        {"a function block's own", FunctionBlock, "VAR_INPUT Start : BOOL; END_VAR VAR Count : INT; END_VAR",
         "Y1 := X1;", nullptr, {"Speed", "Ready", "Level"}, {"Start", "Count"}, {}},
        {"a main program's write refused after its declarations", Main, "VAR Flow : INT; END_VAR", "Nope(X5);",
         "rebuild_failed: Network_2", {"Speed", "Ready", "Level"}, {}, {}},
        {"a function block's write refused after its declarations", FunctionBlock, "VAR Count : INT; END_VAR",
         "Nope(X5);", "rebuild_failed: Network_2", {"Speed", "Ready", "Level"}, {}, {}},
        {"a sub-program's", SubProgram, "VAR Other : INT; END_VAR", "Y2 := X2;",
         "variables_st_apply_failed: variables_st is not supported for this program type; declare variables in "
         "User variable (MAIN/IRQC) or module vars (FB/FC)",
         {"Speed", "Ready", "Level"}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Only the function block cases may fill this list. For the others it has to stay empty,
        // which shows that declarations went to the right target.
        VariableList own;
        UserVariableFrame user(plc1);
        // The frame decides where declarations belong, so it has to match the file that is read.
        ProgramEditorFrame *frameOfBlock = c.block == Main ? plc1->mainFrame() : c.block == SubProgram ? sub : motor;
        const QString blockFile = QDir(folder.path()).filePath(frameOfBlock->filePath());
        const QString content =
            QStringLiteral(R"({"variables_st":"%1","networks":[{"network":"Network_2","logic_st":"%2"}]})")
                .arg(QLatin1String(c.variables), QLatin1String(c.logic));
        const LadderBlockRoad road =
            writeAndCompileLadderBlock(project.get(), plc1, frameOfBlock, blockFile, content, {&user, &own});
        ASSERT_TRUE(road.readError.isEmpty()) << road.readError.toStdString();
        if (c.error) {
            EXPECT_FALSE(road.write.ok);
            EXPECT_TRUE(road.write.error.startsWith(QLatin1String(c.error))) << road.write.error.toStdString();
        } else {
            EXPECT_TRUE(road.write.ok) << road.write.error.toStdString();
            EXPECT_EQ(road.write.changedNetworks, QStringList{"Network_2"});
        }
        EXPECT_EQ(declaredUserVariables(), c.user);
        EXPECT_EQ(namesOf(own.list), c.own);
        QStringList pending;
        for (const ExtraVarEntry &entry : road.pendingInstances)
            pending << entry.name;
        EXPECT_EQ(pending, c.pending);
    }
    // The frame holds a row for each variable the writes declared, and none for those a refusal took back.
    QString message;
    // The variables are asked for as INT. Speed and Level exist with that type and give 1, Ready
    // exists as BOOL and gives 2, and a name without a row gives 0.
    for (const char *name : {"Speed", "Ready", "Level"})
        EXPECT_EQ(frame->checkParsedUserVarConflict(QLatin1String(name), PLC_DataType(PLC_TypeKind::Int), &message),
                  name == QLatin1String("Ready") ? 2 : 1)
            << name;
    // Flow was declared by a write that was then refused, so 0 shows that the frame lost its row
    // as well, not only the PLC's list.
    EXPECT_EQ(frame->checkParsedUserVarConflict(QStringLiteral("Flow"), PLC_DataType(PLC_TypeKind::Int), &message), 0);
}
