/*
 * Builds small PLC projects and checks what the build, the configuration writer and the listing
 * import make of them. The PlcBuild fixture supplies one project with one PLC and a running list
 * of build messages; its helpers place ladder cells or scripted IL into blocks. A test then calls
 * convert or buildAll and compares the IL text, the block and instance numbers, the code size and
 * the messages. ProgCfg extends the fixture to test the XML written from those results, and
 * IlImport feeds lines or a CSV listing in and rebuilds from the networks that come out. Dialogs
 * are answered by a ModalAnswerer, which has to exist before the call that opens them.
 */
#include "ProjectFixture.h"

#include <QFileDialog>

#include <foundation/files/FileBytes.h>
#include <foundation/files/tests/FileFaults.h>
#include <ladder/Call_Element.h>
#include <ladder/Coil_Element.h>
#include <ladder/Contacts.h>
#include <ladder/FB_Element.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/UserFunc_Element.h>
#include <ladder/ldeditsForm.h>

#include <plcmodel/BuildMessage.h>
#include <plcmodel/PLCFun.h>
#include <frames/EditorCreatorRegistry.h>
#include <frames/ILShowForm.h>
#include <frames/ProgramEditorFrame.h>
#include <project/PLC_Project.h>
#include <plcmodel/PLC_TypeKind.h>
#include <project/ShadowManager.h>
#include <project/SubsManager.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QAbstractButton>
#include <QTextBrowser>
#include <QTextCursor>
#include <QRegularExpression>
#include <QUndoStack>

#include <functional>

namespace {

// A hardware configuration that assigns the named interrupt programs.
class InterruptAssignment : public Framebase
{
public:
    // The frame takes the same name that replaceHardwareFrame looks up, so it fills the place of
    // the configuration frame it replaces.
    InterruptAssignment(PLC *plc, const QStringList &names) : Framebase(plc), m_names(names)
    {
        setNameAndTitle(QStringLiteral("Hardwareconfig"), QStringLiteral("Hardwareconfig"));
    }
    QStringList interruptProgramNames() const override { return m_names; }
    // Gives no text of its own; the outcome travels through the error flag, which a test steers
    // with the failing member.
    QString compile(bool *error, PLC_Project *, int) override
    {
        *error = failing;
        return QString();
    }
    // Has to be set before convert runs, as compile reads it at that moment.
    bool failing = false;

private:
    QStringList m_names;
};

// A program editor whose IL and calls the test sets.
class ScriptedEditor : public QWidget, public IProgramEditor
{
public:
    QWidget *widget() override { return this; }
    // Hands out il unchanged and never reports an error, so lines such as "BOGUS D0" get past the
    // editor and reach the assembler.
    QString compile(bool *error, PLC_Project *, int) override
    {
        *error = false;
        return il;
    }
    // Independent of il: a test can declare a call without any matching line in the IL, and the
    // build still sees it.
    QList<BlockCall> blockCalls() const override { return calls; }

    QString il;
    QList<BlockCall> calls;
};

// Stands in for the editor of language 1. The number has to agree in three places: languageType,
// the registerCreator call in SetUp and the addBlock call in scripted.
class ScriptedCreator : public IEditorCreator
{
public:
    std::unique_ptr<IProgramEditor> createEditor(QWidget *) override { return std::make_unique<ScriptedEditor>(); }
    int languageType() const override { return 1; }
    QString name() const override { return QStringLiteral("Scripted"); }
    QString description() const override { return QString(); }
};

// Describes one call for ScriptedEditor::calls. Functions are passed with an empty instance name,
// function blocks with a real one.
BlockCall scriptedCall(const QString &path, bool fb, const char *instance)
{
    BlockCall call;
    call.instanceName = QString::fromLatin1(instance);
    // Each call gets its own shared info object. blockCalls returns a copy of the list, but the
    // copies point to this same object, so a number the build writes into it can be read back
    // through the test's own list.
    call.info = std::make_shared<userFunInfo>();
    call.info->funpath = path;
    call.info->isFB = fb;
    call.info->instname = call.instanceName;
    return call;
}

} // namespace

// PLCs whose programs are written in the real ladder editor.
class PlcBuild : public ProjectFixture
{
public:
    // Both creators are registered before the PLC is added, so that blocks find their editor by
    // language. The capture starts last, so messages from adding the PLC do not land in texts.
    // SetUp does not empty texts itself; tests that need a clean list clear it.
    void SetUp() override
    {
        ProjectFixture::SetUp();
        registerLadderEditor();
        EditorCreatorRegistry::instance().registerCreator(1, std::make_unique<ScriptedCreator>());
        plc = addPlc(*project, QStringLiteral("PLC_0"));
        capture = std::make_unique<BuildMessageCapture>(&texts, nullptr);
    }
    // The capture ends before the base fixture's teardown, so nothing reported there is added to
    // texts.
    void TearDown() override
    {
        capture.reset();
        ProjectFixture::TearDown();
    }

    // Gives null for a block in the scripted editor. The helpers use the result unchecked, so pass
    // ladder blocks only.
    static ldeditsForm *ladder(ProgramEditorFrame *frame) { return dynamic_cast<ldeditsForm *>(frame->editor()); }

    // Puts cells into a network (1-based) of a ladder program.
    static void rung(ProgramEditorFrame *frame, int network, const QList<Element *> &cells)
    {
        // The network has to exist already, since at() does not create one: network 1 is index 0.
        LDEditbaseForm *target = ladder(frame)->networkList().at(network - 1);
        // ASSERT_TRUE leaves only this function when a cell is refused; the test is marked as
        // failed but runs on with an incomplete rung.
        for (Element *cell : cells)
            ASSERT_TRUE(target->insertCell(cell));
    }
    static Element *contact(int col, const char *operand)
    {
        // The cell goes into the first row, so cells given to rung with rising columns form one
        // series.
        auto *cell = new LdCell(col, 0);
        cell->setOperands({QString::fromLatin1(operand)});
        return cell;
    }
    static Element *coil(int col, const char *operand)
    {
        auto *cell = new CoilCell(col, 0);
        cell->setOperands({QString::fromLatin1(operand)});
        return cell;
    }
    // A call without pins of a function block (kind 0) or function (kind 1).
    static Element *call(int kind, const QString &path, const char *instance, int col = 1)
    {
        auto *cell = new CallBoxCell(kind, col, 0, 3, 2);
        // The path is plain text here and is not looked up, which lets a test call a block that
        // does not exist.
        cell->userFunInfo->funpath = path;
        cell->userFunInfo->instname = QString::fromLatin1(instance);
        return cell;
    }
    // A ladder block of the PLC whose first network calls the given blocks in turn.
    ProgramEditorFrame *block(SubsManager *manager, const char *name, const QList<Element *> &calls = {})
    {
        ProgramEditorFrame *frame = addBlock(manager, QString::fromLatin1(name));
        // Each cell gets a network of its own behind a contact X0 in column 0, so the cells have
        // to sit in column 1 or later. Any cell will do: {coil(1, "Y1")} yields LD X0 and OUT Y1
        // in network 1.
        int network = 1;
        for (Element *cell : calls)
            rung(frame, network++, {contact(0, "X0"), cell});
        return frame;
    }
    // A block in the scripted editor (its language is the one of Structured Text).
    ScriptedEditor *scripted(SubsManager *manager, const char *name, const QString &il = QString())
    {
        // Language 1 selects ScriptedCreator, which is why the cast below finds a ScriptedEditor.
        // The frame keeps the editor; the returned pointer is borrowed.
        ProgramEditorFrame *frame = addBlock(manager, QString::fromLatin1(name), 1);
        auto *editor = dynamic_cast<ScriptedEditor *>(frame->editor());
        editor->il = il;
        return editor;
    }
    void replaceHardwareFrame(Framebase *frame)
    {
        // The PLC owns its registered frames.
        Framebase *old = plc->findSimpleFrame(QStringLiteral("Hardwareconfig"));
        // Unregistering comes before the delete, so the PLC never holds a pointer to a destroyed
        // frame. The new frame has the same name and belongs to the PLC from here on; callers must
        // not delete it.
        plc->unregisterFrame(old);
        delete old;
        plc->registerFrame(frame);
    }
    // Writes each instance as name, "@", index path and call chain. Index path {0, 1} with chain
    // {Main} under the name a1 becomes "a1@0,1 Main"; a deeper chain is joined with ">".
    static QStringList pathTexts(const std::vector<FunctionBlockCallPathPtr> &instances)
    {
        QStringList all;
        for (const auto &instance : instances) {
            QStringList numbers;
            for (quint16 n : instance->indexPath)
                numbers << QString::number(n);
            all << instance->instanceName + "@" + numbers.join(',') + " " + instance->callChain.join('>');
        }
        return all;
    }
    // Compiles Main anew instead of reading ilText, so it also works before a build and after an
    // undo. The error flag is dropped, so a test that cares about failure has to check it
    // elsewhere.
    QString mainIl() const
    {
        bool failed = false;
        return plc->mainFrame()->compile(&failed, plc, 0);
    }

    // Borrowed from the project. It has to be fetched again whenever the project is replaced or
    // the fixture is set up anew.
    PLC_Project *plc = nullptr;
    // One entry per message, in the order they came. Most start with a severity such as "Info:" or
    // "Error:", but some, like "build success, no error!", have none.
    QStringList texts;
    std::unique_ptr<BuildMessageCapture> capture;
};

TEST_F(PlcBuild, MainWithoutCallsGivesItsIlFendAndEnd)
{
    // One contact and one coil are the smallest rung that yields code.
    rung(plc->mainFrame(), 1, {contact(0, "X0"), coil(1, "Y0")});
    ASSERT_TRUE(project->buildAll()) << texts.join('\n').toStdString();
    const QString main = mainIl();
    EXPECT_TRUE(main.contains("LD X0\rOUT Y0\r"));
    // The IL separates lines with a carriage return. Without calls nothing stands between FEND and
    // END but one empty line.
    EXPECT_EQ(plc->ilText, main + "FEND\r\rEND\r");
    // The view shows the same text with line feeds, so the two can be compared after one
    // replacement.
    EXPECT_EQ(plc->ilFrame()->text(), QString(plc->ilText).replace('\r', '\n'));
    EXPECT_EQ(texts, (QStringList{"Info:Build end step: 6   FB number :0    FC number: 0", "build success, no error!"}));
    // codeWords is counted in bytes, two for each step: the 6 steps of the message above make 12.
    EXPECT_EQ(plc->codeWords.size(), 12);
}


// A project saved and opened again in a second project model, made while the
// first is still open, builds its instruction boxes; the instruction catalogue
// stays loaded until the last model goes.
TEST_F(PlcBuild, ASavedBoxBuildsInAProjectOpenedWhileTheFirstWasStillOpen)
{
    auto *box = new InstructionCell(1, 0, 3);
    box->setInstruction(QStringLiteral("MOV"));
    box->setOperands({QStringLiteral("K42"), QStringLiteral("D0")});
    rung(plc->mainFrame(), 1, {contact(0, "SM0"), box});
    // The box has to go through the files: the second model knows it only from what is saved here.
    ASSERT_TRUE(project->saveProject());

    // The pointer is cleared because it belongs to the model about to be replaced. On the next
    // line newProject() runs before the assignment lets go of the old model, so for a moment both
    // exist.
    plc = nullptr;
    project = newProject();
    ASSERT_TRUE(project->openProject(temp.path()));
    plc = project->findPlc(QStringLiteral("PLC_0"));
    ASSERT_NE(plc, nullptr);
    texts.clear();
    ASSERT_TRUE(project->buildAll()) << texts.join('\n').toStdString();
    EXPECT_TRUE(mainIl().contains("LD SM0\rMOV K42 D0\r")) << mainIl().toStdString();
    // One definition per name: the second model did not load the catalogue again.
    int movs = 0;
    // The comparison adds 1 for each match, so a catalogue loaded twice would show as 2.
    for (PLCFun *definition : instructionList(InstructionFamily::Instruction))
        movs += definition->name() == QLatin1String("MOV");
    EXPECT_EQ(movs, 1);
}


// Follows a tree of Main, two instances of A, and a call of F inside A, through numbering,
// messages and IL.
TEST_F(PlcBuild, CallTreeNumbersBlocksCallsAndInstances)
{
    ProgramEditorFrame *f = block(plc->getFCs(), "F");
    const QString fPath = f->fullPath(true);
    // The second call names a block that does not exist. It may do so only because its network is
    // excluded below.
    ProgramEditorFrame *a = block(plc->getFBs(), "A", {call(1, fPath, ""), call(0, "PLC_0/FB/Unused", "u")});
    a->editor()->widget();
    // Index 1 is A's second network. Excluded, it must add nothing to the call tree; if it
    // counted, the missing path would fail the build as the deleted_block case does.
    ladder(a)->networkList().at(1)->setExcluded(true);
    rung(plc->mainFrame(), 1, {contact(0, "X0"), call(0, a->fullPath(true), "a1")});
    rung(plc->mainFrame(), 2, {contact(0, "X1"), call(0, a->fullPath(true), "a2")});
    block(plc->getFBs(), "NeverCalled", {coil(1, "Y7")});

    ASSERT_EQ(plc->convert(), QString()) << texts.join('\n').toStdString();
    // The names list blocks, not instances: A is called twice and appears once.
    EXPECT_EQ(plc->fbBlockNames, (std::vector<QString>{"PLC_0/FB/A"}));
    EXPECT_EQ(plc->fcBlockNames, (std::vector<QString>{fPath}));
    // The path starts with 0 for Main and goes on with the instance's number below its caller, so
    // the two instances differ in the last index only.
    EXPECT_EQ(pathTexts(plc->fbInstances), (QStringList{"a1@0,1 Main", "a2@0,2 Main"}));
    ASSERT_EQ(plc->fcInstances.size(), 2u) << "one function call instance below each instance of A";
    // F is called once in A, but A exists twice. Below a1, whose path is 0,1, the call gets 0,1,1;
    // its chain names the instances passed through and not the block.
    EXPECT_EQ(plc->fcInstances[0]->indexPath, (std::vector<quint16>{0, 1, 1}));
    EXPECT_EQ(plc->fcInstances[0]->callChain, (QStringList{"Main", "a1"}));
    EXPECT_EQ(plc->fcInstances[1]->callChain, (QStringList{"Main", "a2"}));
    // The step count is derived from the code size at two bytes a step, so the check survives
    // changes to the generated code.
    EXPECT_EQ(texts.last(), "Info:Build end step: " + QString::number(plc->codeWords.size() / 2)
                                + "   FB number :1    FC number: 1");

    // Functions come before function blocks, each section closed by an empty line and FBRET;
    // the calls carry the numbers the build gave.
    const QString il = plc->ilText;
    const int fSection = il.indexOf("/*******************" + fPath + "******************/\rFC1@" + fPath + "\r");
    const int aSection = il.indexOf("/*******************PLC_0/FB/A******************/\rFB1@PLC_0/FB/A\r");
    // A section that is not found has index -1, which fails these comparisons too, as long as FEND
    // itself is there.
    EXPECT_GT(fSection, il.indexOf("FEND\r"));
    EXPECT_GT(aSection, fSection);
    // One closing for F and one for A.
    EXPECT_EQ(il.count("\r\rFBRET\r"), 2);
    // The first K is the block's number, the second the instance's index below its caller. X0
    // calls a1, hence K1 K1, and X1 calls a2 of the same block, hence K1 K2.
    EXPECT_TRUE(il.contains("LD X0\rFB K1 K1 ") && il.contains("LD X1\rFB K1 K2 ") && il.contains("FC K1 K1 "));
    // The block has a working rung, so its absence comes from nobody calling it.
    EXPECT_FALSE(il.contains("NeverCalled"));
    EXPECT_TRUE(il.endsWith("FBRET\r\rEND\r"));
}

// Two call boxes with one instance name call one instance: both carry its numbers.
TEST_F(PlcBuild, BoxesOfOneInstanceCallItWithItsNumbers)
{
    ProgramEditorFrame *a = block(plc->getFBs(), "A");
    rung(plc->mainFrame(), 1, {contact(0, "X0"), call(0, a->fullPath(true), "a1")});
    rung(plc->mainFrame(), 2, {contact(0, "X1"), call(0, a->fullPath(true), "a1")});
    ASSERT_EQ(plc->convert(), QString()) << texts.join('\n').toStdString();
    // Two boxes but one instance: the second box must not open an index 0,2.
    EXPECT_EQ(pathTexts(plc->fbInstances), (QStringList{"a1@0,1 Main"}));
    // The leading carriage return ties each match to the start of a line, so the count is one for
    // each box.
    EXPECT_EQ(plc->ilText.count("\rFB K1 K1 "), 2) << plc->ilText.toStdString();
    EXPECT_FALSE(plc->ilText.contains("FB K0 K0")) << plc->ilText.toStdString();
}

// A path below INNER needs no block in the project. It takes a number like any other function but
// gets no section in the IL.
TEST_F(PlcBuild, BuiltInFunctionsAreNumberedWithoutCode)
{
    ScriptedEditor *u = scripted(plc->getFCs(), "U", "LD SM0\rOUT Y3\r");
    ScriptedEditor *s = scripted(plc->getFBs(), "S", "LD SM0\rOUT Y2\r");
    const QString uPath = "PLC_0/FC/U";
    // The order matters: LIMIT is met first and takes number 1, so U has to become 2, both in its
    // header and in the call's info.
    s->calls = {scriptedCall("INNER/FC/LIMIT", false, ""), scriptedCall(uPath, false, "")};
    (void)u;
    rung(plc->mainFrame(), 1, {contact(0, "X0"), call(0, "PLC_0/FB/S", "s1")});

    ASSERT_EQ(plc->convert(), QString()) << texts.join('\n').toStdString();
    EXPECT_EQ(plc->fcBlockNames, (std::vector<QString>{"INNER/FC/LIMIT", uPath}));
    // Read through the shared info object, which proves that the build wrote the number back to
    // the caller's side.
    EXPECT_EQ(s->calls[1].info->blockNumber, 2);
    EXPECT_TRUE(plc->ilText.contains("\rFC2@" + uPath + "\rLD SM0\rOUT Y3\r\rFBRET\r"));
    EXPECT_FALSE(plc->ilText.contains("INNER"));
}

// Checks the order after FEND: subprograms sorted by path, then the interrupt programs that the
// hardware configuration names.
TEST_F(PlcBuild, SubProgramsFollowTheirPathsAndUsedInterruptsAreCompiled)
{
    ProgramEditorFrame *zeta = block(plc->getSubPrograms(), "Zeta", {coil(1, "Y1")});
    ProgramEditorFrame *alpha = block(plc->getSubPrograms(), "Alpha", {coil(1, "Y2")});
    // Zeta is called in network 1 and Alpha in network 2, so numbering by call and sorting by path
    // give opposite orders, which tells the two rules apart.
    for (auto [network, callee] : {std::pair{1, zeta}, std::pair{2, alpha}}) {
        auto *cell = new SubroutineCallCell(1, 0);
        cell->calleePath = callee->fullPath(true);
        rung(plc->mainFrame(), network, {contact(0, "X0"), cell});
    }
    ProgramEditorFrame *tick = block(plc->getInterrupts(), "Tick", {coil(1, "Y4")});
    // The number becomes the label of the section, here I20.
    tick->irqId = 20;
    ProgramEditorFrame *idle = block(plc->getInterrupts(), "Idle", {coil(1, "Y5")});
    idle->irqId = 21;
    // Names Tick alone. Idle has code and a number as well, so the assignment is what decides
    // whether an interrupt program is compiled.
    auto *hardware = new InterruptAssignment(plc, {"Tick"});
    replaceHardwareFrame(hardware);

    ASSERT_EQ(plc->convert(), QString()) << texts.join('\n').toStdString();
    const QString il = plc->ilText;
    // Zeta got P1 first, yet Alpha comes first.
    const int alphaAt = il.indexOf("P2@PLC_0/SUB/Alpha\r");
    const int zetaAt = il.indexOf("P1@PLC_0/SUB/Zeta\r");
    // Checked on its own because a missing Alpha would be -1, and the next comparison would then
    // pass for any Zeta that is found.
    ASSERT_GE(alphaAt, 0);
    EXPECT_GT(zetaAt, alphaAt);
    EXPECT_EQ(il.count("SRET\r"), 2);
    const int tickAt = il.indexOf("\rI20@PLC_0/IRQC/Tick\r");
    EXPECT_GT(tickAt, zetaAt);
    EXPECT_GT(il.indexOf("OUT Y4\r"), tickAt);
    EXPECT_TRUE(il.endsWith("\rIRET\r\rEND\r"));
    EXPECT_FALSE(il.contains("Idle"));
    EXPECT_EQ(plc->usedInterruptPrograms, QStringList{"PLC_0/IRQC/Tick"});
    EXPECT_GE(plc->blockStartStep("PLC_0/IRQC/Tick"), 0) << "the assembler took the interrupt header";
}

// Every failure leaves no code, says why in the build output and "Conversion failed" in the IL view.
TEST_F(PlcBuild, FailuresLeaveNoCode)
{
    struct Case
    {
        const char *name;
        std::function<void(PlcBuild &)> make;
        QStringList messages;  // the tail of the build output
        // What convert returns. An empty string stands for success everywhere in these tests.
        QString result = QStringLiteral("Conversion failed");
        // What the IL view shows afterwards. An empty string here means that the view is not
        // compared.
        QString view = QStringLiteral("Conversion failed");
    };
    // A chain of function blocks below Main, each calling the next.
    auto chain = [](int levels) {
        // levels is captured by value because the returned function outlives the call of chain.
        return [levels](PlcBuild &t) {
            QString next;
            // Built from the innermost block outwards, so next names a block that already exists.
            // With two levels, L2 is made without calls, L1 then calls L2, and Main calls L1 as
            // "top".
            for (int i = levels; i >= 1; --i) {
                const QByteArray name = "L" + QByteArray::number(i);
                ScriptedEditor *level = t.scripted(t.plc->getFBs(), name.constData(), "LD SM0\rOUT Y0\r");
                if (!next.isEmpty())
                    level->calls = {scriptedCall(next, true, "inner")};
                next = "PLC_0/FB/" + QString::fromLatin1(name);
            }
            rung(t.plc->mainFrame(), 1, {contact(0, "X0"), call(0, next, "top")});
        };
    };
    // The first case lies just beyond the depth limit: 64 nested blocks against 63. The matching
    // success with 63 follows after the loop.
    const Case cases[] = {
        {"call_depth_64", chain(64), {"Error:Function block call depth exceeds the limit of 63."}},
        {"recursion",
         [](PlcBuild &t) {
             // A calls itself. The message names the blocks on the cycle, "A > A", and not the
             // instances a1 and again.
             ScriptedEditor *a = t.scripted(t.plc->getFBs(), "A", "LD SM0\r");
             a->calls = {scriptedCall("PLC_0/FB/A", true, "again")};
             rung(t.plc->mainFrame(), 1, {contact(0, "X0"), call(0, "PLC_0/FB/A", "a1")});
         },
         {"Error:Recursive function block or function call is not allowed: A > A"}},
        {"deleted_block",
         [](PlcBuild &t) {
             ScriptedEditor *a = t.scripted(t.plc->getFBs(), "A", "LD SM0\r");
             // No block Gone is ever created; to the build this looks the same as one deleted
             // after the call was placed.
             a->calls = {scriptedCall("PLC_0/FB/Gone", true, "g1")};
             rung(t.plc->mainFrame(), 1, {contact(0, "X0"), call(0, "PLC_0/FB/A", "a1")});
         },
         {"Can't find the PLC_0/FB/Gone library? Is it undefined",
          "Info:Conversion failed and NO Program code generated"}},
        {"assembler_refuses_a_line",
         [](PlcBuild &t) {
             // The editor and the call tree accept this block, so the failure comes from the
             // assembler, when the IL text already exists. The view is therefore left uncompared.
             t.scripted(t.plc->getFBs(), "A", "LD SM0\rBOGUS D0\r");
             rung(t.plc->mainFrame(), 1, {contact(0, "X0"), call(0, "PLC_0/FB/A", "a1")});
         },
         {"Error:line 13: Unknown instruction BOGUS", "Info:Conversion failed and NO Program code generated"},
         QStringLiteral("Conversion failed"),
         QString()},
        {"hardware_conversion",
         [](PlcBuild &t) {
             auto *hardware = new InterruptAssignment(t.plc, {});
             // The failure is set before the frame goes in. In this case the returned text and the
             // view both carry the hardware message in place of the usual one.
             hardware->failing = true;
             t.replaceHardwareFrame(hardware);
         },
         {"Error:Hardwareconfig conversion failed and End build"},
         QStringLiteral("Error:Hardwareconfig conversion failed"),
         QStringLiteral("Error:Hardwareconfig conversion failed")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a project without the blocks of the last one, so the fixture is cycled
        // by hand. The framework's own final TearDown pairs with the last SetUp made here.
        TearDown();
        SetUp();
        // Goes into network 2 because the cases place their own call in network 1. Main thus
        // always holds valid code that a failed build must not keep.
        rung(plc->mainFrame(), 2, {contact(0, "X5"), coil(1, "Y5")});
        c.make(*this);
        // Leftover code from an earlier build: without it, an empty codeWords would not show that
        // the failure cleared it.
        plc->codeWords = QByteArray(4, '\1');
        EXPECT_EQ(plc->convert(), c.result);
        EXPECT_TRUE(plc->codeWords.isEmpty());
        // Guards the next line, whose start index would be negative if there were fewer messages
        // than expected.
        ASSERT_GE(texts.size(), c.messages.size());
        EXPECT_EQ(texts.mid(texts.size() - c.messages.size()), c.messages) << texts.join('\n').toStdString();
        if (!c.view.isEmpty()) {
            EXPECT_EQ(plc->ilFrame()->text(), c.view);
        }
    }

    // A fresh project for the limit itself: 63 levels still build, and each one is a block of its
    // own.
    TearDown();
    SetUp();
    chain(63)(*this);
    EXPECT_EQ(plc->convert(), QString()) << texts.join('\n').toStdString();
    EXPECT_EQ(plc->fbBlockNames.size(), 63u);
}

namespace {

// An empty initial text leaves the variable without one, which is not the same as "0": Plain below
// sets "0" explicitly.
PLC_VAR_PTR globalVar(PLC *plc, const char *name, qint32 kind, const char *address, const char *initial, bool nvm,
                      bool external)
{
    auto var = std::make_shared<PLC_Var>(plc, QString::fromLatin1(name), PLC_DataType(kind));
    var->setAddress(QString::fromLatin1(address));
    if (*initial) {
        EXPECT_TRUE(var->setInitialValueText(QString::fromLatin1(initial))) << name;
    }
    var->setNvm(nvm);
    var->setExternalAccess(external);
    return var;
}

// The type is fixed to Int, so every entry shows Type 8 and Len 16 in the XML and only kind, id
// and initial value differ. The variable has no owning PLC.
PLC_VAR_PTR blockVar(const char *name, int kind, int id, const char *initial = "")
{
    auto var = std::make_shared<PLC_Var>(nullptr, QString::fromLatin1(name), PLC_DataType(PLC_TypeKind::Int));
    var->setKind(kind);
    var->setId(id);
    if (*initial) {
        EXPECT_TRUE(var->setInitialValueText(QString::fromLatin1(initial)));
    }
    return var;
}

// Makes a call path as the build would leave it. Block number 0 means no call site at all, and the
// writer then has no number to give.
FunctionBlockCallPathPtr instance(const char *name, std::vector<quint16> path, int blockNumber)
{
    auto made = std::make_shared<FunctionBlockCallPath>();
    made->instanceName = QString::fromLatin1(name);
    made->indexPath = std::move(path);
    if (blockNumber > 0) {
        made->callSites.push_back(std::make_shared<userFunInfo>());
        made->callSites.back()->blockNumber = blockNumber;
    }
    return made;
}

// A configuration frame that the download carries as its section.
class SectionFrame : public Framebase
{
public:
    // The section name doubles as the frame's name, so two frames of one PLC stay distinct. Being
    // downloadable makes the frame a candidate for the Config element; an empty section name keeps
    // it out.
    SectionFrame(PLC *plc, const QString &section) : Framebase(plc), m_section(section)
    {
        setNameAndTitle(section, section);
        setDownloadable(true);
    }
    QString protocolName() const override { return m_section; }

private:
    QString m_section;
};

const char *const kDeclaration = "<?xml version=\"1.0\"?>";

} // namespace

// The program configuration written from the build's results; its copy goes to the PLC's folder of the
// project, never to the working folder.
class ProgCfg : public PlcBuild
{
protected:
    // Moves the process into an empty temporary folder, so a copy written to a relative path would
    // land there and be noticed in TearDown.
    void SetUp() override
    {
        PlcBuild::SetUp();
        ASSERT_TRUE(working.isValid());
        m_savedFolder = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(working.path()));
    }
    void TearDown() override
    {
        // The current folder belongs to the whole process, so it is restored first; later tests
        // must not run in a folder that is removed with this fixture.
        QDir::setCurrent(m_savedFolder);
        // Checked here so that every ProgCfg test proves that the working folder stayed empty.
        EXPECT_EQ(QDir(working.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        PlcBuild::TearDown();
    }
    QString copyPath() const { return temp.filePath(QStringLiteral("PLC_0/ProgCfg.xml")); }

    QTemporaryDir working;

private:
    QString m_savedFolder;
};

TEST_F(ProgCfg, WithoutCallsConfigMainAndPeerExchangeOnly)
{
    rung(plc->mainFrame(), 1, {contact(0, "X0"), coil(1, "Y0")});
    ASSERT_EQ(plc->convert(), QString());
    const QString text = plc->writeProgCfg();
    // With no calls and no qualifying globals the elements stay empty, and there is no instance
    // list at all.
    EXPECT_EQ(text, QString(kDeclaration) + "<ProgCfg><Config/><MAIN/><PS v=\"1\" en=\"0\" st=\"1\"/></ProgCfg>\n");
    QFile copy(copyPath());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The copy has to match the returned text byte for byte in UTF-8.
    EXPECT_EQ(copy.readAll(), text.toUtf8());
    EXPECT_TRUE(texts.filter("Warning").isEmpty());
}

TEST_F(ProgCfg, AProtectedProjectKeepsNoCopyInTheClear)
{
    // The password withholds the file only: the text is still returned in full.
    project->password = QStringLiteral("s3cret-pass");
    EXPECT_TRUE(plc->writeProgCfg().startsWith(kDeclaration));
    EXPECT_FALSE(QFile::exists(copyPath()));
}

// An unsaved project's folder is a placeholder that names no folder here ("d:/Temp Project"): nothing goes
// to the working folder under it, nor next to a folder named without its last separator.
TEST_F(ProgCfg, AProjectWithoutAFolderOfItsOwnKeepsNoCopy)
{
    // Both names are relative on a system without drive letters, so a careless write would create
    // them in the working folder. TearDown would then find the entry.
    for (const QString &folder : {QStringLiteral("d:/Temp Project"), QStringLiteral("Temp Project/")}) {
        SCOPED_TRACE(folder.toStdString());
        project->folder = folder;
        EXPECT_TRUE(plc->writeProgCfg().startsWith(kDeclaration));
        EXPECT_TRUE(texts.filter("Warning").isEmpty());
    }
    // The path has no separator at its end. Joining it blindly with "PLC_0" would name a folder
    // beside the project's instead of one inside it.
    project->folder = temp.path();
    EXPECT_TRUE(plc->writeProgCfg().startsWith(kDeclaration));
    EXPECT_TRUE(QFile::exists(copyPath())) << "a folder without its last separator";
}

TEST_F(ProgCfg, GlobalsSectionsInstancesAndBlocks)
{
    namespace K = PLC_TypeKind;
    // Each variable shows one rule. Plain is left out, having value 0 and no flag. Kept, Shared
    // and Start are written for being retained, external, or preset to other than zero. SM_Run and
    // SDClock are left out despite their flags, with ordinary addresses but names that start with
    // SM and SD. NoAddress has nothing to be written under.
    plc->globalVars = {
        globalVar(plc, "Plain", K::Int, "D100", "0", false, false),
        globalVar(plc, "Kept", K::Int, "D100", "0", true, false),
        globalVar(plc, "Shared", K::Bool, "M20", "", false, true),
        globalVar(plc, "Start", K::Int, "D7", "10", false, false),
        globalVar(plc, "SM_Run", K::Bool, "M21", "", true, true),
        globalVar(plc, "SDClock", K::Int, "D9", "5", true, false),
        globalVar(plc, "NoAddress", K::Int, "", "5", true, false),
    };
    // Registered with MBMASTER first, while the Config element is expected to list HARD first.
    plc->registerFrame(new SectionFrame(plc, "MBMASTER"));
    plc->registerFrame(new SectionFrame(plc, "HARD"));
    plc->registerFrame(new SectionFrame(plc, QString())); // downloadable, but no section of its own

    ProgramEditorFrame *u = addBlock(plc->getFCs(), "U");
    // K, of kind 6, is not written, and the ids close up behind it: U has id 2 here but Id 1 in
    // the XML. The initial value 3 of IN is expected as "03,00", low byte first.
    u->setVariables({blockVar("IN", 0, 0, "3"), blockVar("K", 6, 1, "4"), blockVar("U", 7, 2)});
    ProgramEditorFrame *m = addBlock(plc->getFBs(), "Motor");
    m->setVariables({blockVar("Speed", 0, 0), blockVar("Run", 1, 1)});
    // The build's results are filled in by hand, without convert, so the writer can be given
    // combinations that a real build would not produce.
    plc->fbBlockNames = {m->fullPath(true)};
    // The Id of a block is its place in this list, counted from 1. LIMIT holds place 1 without an
    // FC element of its own, so U is written with Id 2.
    plc->fcBlockNames = {"INNER/FC/LIMIT", u->fullPath(true)};
    plc->fbInstances = {instance("m1", {0, 12, 200}, 1)};
    // Count is 5, one block instance plus these four, but "nowhere" has an empty path and gets no
    // Inst line. "unnumbered" has no call site and is written with Id -1. Path numbers are
    // hexadecimal: 0,12,200 above becomes 0,c,c8.
    plc->fcInstances = {instance("lim", {0, 1}, 1), instance("u1", {0, 2}, 2), instance("nowhere", {}, 2),
                        instance("unnumbered", {0, 3}, 0)};

    const QString text = plc->writeProgCfg();
    const QString expected = QString(kDeclaration)
        + "<ProgCfg><Config><HARD/><MBMASTER/></Config><MAIN>"
          "<Var Name=\"D100\" Type=\"8\" Len=\"16\" Nvm=\"true\" ExternAccess=\"false\"><DefV Value=\"00,00\"/></Var>"
          "<Var Name=\"M20\" Type=\"1\" Len=\"1\" Nvm=\"false\" ExternAccess=\"true\"><DefV Value=\"00\"/></Var>"
          "<Var Name=\"D7\" Type=\"8\" Len=\"16\" Nvm=\"false\" ExternAccess=\"false\"><DefV Value=\"0a,00\"/></Var>"
          "</MAIN><FBInstS Count=\"5\">"
          "<Inst Id=\"1\" FB=\"true\" Name=\"m1\" Path=\"0,c,c8\"/>"
          "<Inst Id=\"1\" FB=\"false\" Name=\"lim\" Path=\"0,1\"/>"
          "<Inst Id=\"2\" FB=\"false\" Name=\"u1\" Path=\"0,2\"/>"
          "<Inst Id=\"-1\" FB=\"false\" Name=\"unnumbered\" Path=\"0,3\"/></FBInstS>"
          "<FB Name=\"Motor\" Id=\"1\">"
          "<Var Name=\"Speed\" Id=\"0\" Nvm=\"false\" Attr=\"0\" Type=\"8\" Len=\"16\"/>"
          "<Var Name=\"Run\" Id=\"1\" Nvm=\"false\" Attr=\"1\" Type=\"8\" Len=\"16\"/></FB>"
          "<FC Name=\"U\" Id=\"2\">"
          "<Var Name=\"IN\" Id=\"0\" Nvm=\"false\" Attr=\"0\" Type=\"8\" Len=\"16\"><DefV Id=\"0\" Value=\"03,00\"/></Var>"
          "<Var Name=\"U\" Id=\"1\" Nvm=\"false\" Attr=\"1\" Type=\"8\" Len=\"16\"/></FC>"
          "<PS v=\"1\" en=\"0\" st=\"1\"/></ProgCfg>\n";
    EXPECT_EQ(text.toStdString(), expected.toStdString());
    // Has to stop the test when it fails, since value() would give a null pointer for a missing
    // key on the next line.
    ASSERT_TRUE(plc->sectionBits.contains("MBMASTER"));
    EXPECT_EQ(plc->sectionBits.value("MBMASTER")->address(), "SM80");
    // Being a section is not enough to get a bit: HARD is in the Config element too.
    EXPECT_FALSE(plc->sectionBits.contains("HARD"));
}

TEST_F(ProgCfg, BlockDeletedAfterTheBuildIsLeftOutWithAMessage)
{
    ProgramEditorFrame *kept = addBlock(plc->getFBs(), "Kept");
    // The missing block stands first on purpose. Kept still has to be written with Id 2, because
    // the calls in the IL already carry that number.
    plc->fbBlockNames = {"PLC_0/FB/Deleted", kept->fullPath(true)};
    ModalAnswerer answerer;
    const QString text = plc->writeProgCfg();
    // The answerer records a dialog as title, "|" and text.
    EXPECT_EQ(answerer.texts, QStringList{"Open function block fail|Can't find the PLC_0/FB/Deleted library? Is it undefined"});
    EXPECT_TRUE(text.contains("<FB Name=\"Kept\" Id=\"2\"/>"));
    EXPECT_FALSE(text.contains("Deleted"));
}

TEST_F(ProgCfg, CopyThatCannotBeWrittenIsReported)
{
    const QString copy = copyPath();
    // The writer's folder has to exist beforehand, since the cases put an obstacle into it before
    // the first write.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).path()));
    struct Case
    {
        const char *name;
        // Prepares the obstacle, runs the writer, removes the obstacle and returns the text, so
        // the cases do not disturb each other.
        std::function<QString()> write;
        const char *reason;
    };
    const Case cases[] = {
        {"a folder in its place",
         [&] {
             EXPECT_TRUE(QDir().mkdir(copy));
             const QString text = plc->writeProgCfg();
             // The folder has to go, or the next case could not create its file at this path.
             QDir(copy).removeRecursively();
             return text;
         },
         "Filename refers to a directory"},
        {"a full disk",
         [&] {
             // The old content is 8 bytes and fits the limit of 16, whereas the XML declaration
             // alone has 21 characters. The limit lasts until the lambda returns, after the writer
             // has finished.
             EXPECT_TRUE(writeFileBytes(copy, "previous"));
             FileSizeLimit full(16);
             return plc->writeProgCfg();
         },
         "File too large"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case so that the count below covers one write.
        texts.clear();
        EXPECT_TRUE(c.write().startsWith(kDeclaration));
        ASSERT_EQ(texts.size(), 1);
        EXPECT_EQ(texts.first(), QStringLiteral("Warning:The program configuration copy %1 could not be written: %2")
                                     .arg(QDir::toNativeSeparators(copy), QLatin1String(c.reason)))
            << texts.first().toStdString();
    }
    // The failed write in the last case must have left the earlier copy whole, not cut off at the
    // limit.
    QFile kept(copy);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("previous"));
}

TEST(CsvProgram, ListingRowsBecomeIlLines)
{
    // Three heading lines, then tab-separated rows. A row without a step carries a further operand
    // of the row above, so MOV with D8010 and then D800 becomes one line. The row with too few
    // columns is skipped, and quotes around an operand are dropped.
    const QByteArray listing = "\"Program\"\r\n\"PLC_0\"\r\n\"Step\tNote\tInstruction\tI/O\"\r\n"
                               "0\t\tLD\tM8002\r\n"
                               "1\t\tMOV\tD8010\r\n"
                               "\t\t\tD800\r\n"
                               "3\tshort row\r\n"
                               "4\t\tOUT\t\"M800\"\r\n"
                               "5\t\tEND\t\r\n";
    // M8002 becomes SM002 and D8010 becomes SD010, while the three-digit D800 and M800 keep their
    // names.
    const QStringList expected{"LD SM002", "MOV SD010 D800", "OUT M800", "END"};
    EXPECT_EQ(csvProgramLines(listing), expected);
    EXPECT_EQ(csvProgramLines("\xEF\xBB\xBF" + listing), expected);
    // The same listing in UTF-16 behind its byte order mark. utf16() gives code units in the
    // machine's own order, so this mark fits a little-endian machine; each unit takes two bytes.
    QByteArray utf16("\xFF\xFE");
    const QString text = QString::fromUtf8(listing);
    utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    EXPECT_EQ(csvProgramLines(utf16), expected);
    // Text without the listing's columns yields no lines rather than an error.
    EXPECT_TRUE(csvProgramLines("a\nb\nc\n").isEmpty());
}

namespace {

// Keeps the order of blockList, so tests can check the order as well as the names.
QStringList blockNames(SubsManager *manager)
{
    QStringList names;
    for (ProgramEditorFrame *block : manager->blockList())
        names << block->name();
    return names;
}

} // namespace

using IlImport = PlcBuild;

TEST_F(IlImport, SubProgramsByLabelAndTheIlViewShowsTheLines)
{
    // P3 stands before P1 in the listing, yet the blocks are expected as SubFun_1 and SubFun_3:
    // the label's number gives the name, not the position.
    QStringList lines{"LD X0", "NOP", "OUT Y0", "", "FEND", "P3", "LD X1", "OUT Y1", "SRET",
                      "P1", "LD X2", "OUT Y2", "SRET", "END"};
    ModalAnswerer answerer;
    plc->import(lines);
    EXPECT_EQ(answerer.dialogs, 0) << answerer.texts.join('\n').toStdString();
    EXPECT_EQ(blockNames(plc->getSubPrograms()), (QStringList{"SubFun_1", "SubFun_3"}));
    EXPECT_FALSE(plc->ilFrame()->text().contains("\n\n")) << "empty lines are dropped";
    // NOP stays in the view, while Main's IL below goes straight from LD X0 to OUT Y0.
    EXPECT_TRUE(plc->ilFrame()->text().startsWith("LD X0\nNOP\nOUT Y0\nFEND\nP3"));
    // The ladder editor took the lines as networks.
    EXPECT_TRUE(mainIl().contains("LD X0\rOUT Y0\r")) << mainIl().toStdString();
    // Starts as true so that the check below proves compile set it.
    bool failed = true;
    EXPECT_TRUE(plc->getSubPrograms()->findBlockByPath("PLC_0/SUB/SubFun_3")->compile(&failed, plc, 0).contains(
        "LD X1\rOUT Y1\r"));
    EXPECT_FALSE(failed);
}

// A listing with more contacts in series than the editor's columns is laid out
// whole, the rung as wide as it needs, and the build takes every contact.
TEST_F(IlImport, ARungLongerThanTheColumnsIsKeptWholeAndBuilds)
{
    // Each count includes the opening LD: 15 contacts are LD X0 followed by AND M1 to AND M14.
    for (const int contacts : {15, 16, 24}) {
        SCOPED_TRACE(contacts);
        QStringList lines{"LD X0"};
        for (int i = 1; i < contacts; ++i)
            lines << QStringLiteral("AND M%1").arg(i);
        lines << "OUT Y0";
        // Joined before the X1 lines are added, so it holds just the long rung. Finding it in one
        // piece shows that no contact was lost and no network break was put in between.
        const QString series = lines.join(QLatin1Char('\r')) + QLatin1Char('\r');
        lines << "LD X1" << "OUT Y1";
        // Main is emptied each time, because an import over existing networks would open a
        // question.
        ladder(plc->mainFrame())->newProgram();
        ModalAnswerer answerer;
        plc->import(lines);
        EXPECT_EQ(answerer.dialogs, 0) << answerer.texts.join('\n').toStdString();
        texts.clear();
        EXPECT_EQ(plc->convert(), QString()) << texts.join('\n').toStdString();
        const QString built = mainIl();
        EXPECT_TRUE(built.contains(series)) << built.toStdString();
        EXPECT_TRUE(built.contains("LD X1\rOUT Y1\r")) << built.toStdString();
    }
}

// "Import CSV File": the open tabs close, the listing is chosen in a dialog titled for it, it becomes Main's
// program and Main is shown.
TEST_F(IlImport, TheCsvEntryClosesTheTabsImportsTheListingAndShowsMain)
{
    // The host is local to the test, so the project's pointer to it is cleared at the end, before
    // the host goes out of scope.
    RecordingHost host;
    project->mainWindow = &host;
    const QString file = temp.filePath("listing.csv");
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("\"Program\"\r\n\"PLC_0\"\r\n\"Step\tNote\tInstruction\tI/O\"\r\n"
              "0\t\tLD\tX0\r\n1\t\tOUT\tY0\r\n2\t\tEND\t\r\n");
    csv.close();
    QString asked;
    // Accepts the file dialog and closes whatever else might open, so an unexpected box cannot
    // block the test.
    ModalAnswerer answerer([&](QWidget *modal) {
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            asked = dialog->windowTitle();
            acceptFile(dialog, file);
        } else {
            modal->close();
        }
    });
    plc->importTriggered();
    EXPECT_EQ(asked, QStringLiteral("Open IL listing"));
    EXPECT_EQ(host.allClosed, 1);
    EXPECT_EQ(host.current, static_cast<Framebase *>(plc->mainFrame()));
    // The listing's END ends the program, which the build writes itself: the import builds.
    EXPECT_EQ(plc->ilFrame()->text(), QStringLiteral("LD X0\nOUT Y0\nEND"));
    EXPECT_EQ(plc->convert(), QString()) << texts.join('\n').toStdString();
    // The listing has its own END, but the built text holds a single one, after the FEND that the
    // build adds.
    EXPECT_EQ(plc->ilText, QStringLiteral("/*********Network_1**********/\rLD X0\rOUT Y0\rFEND\r\rEND\r"));
    project->mainWindow = nullptr;
}

// A listing's unsupported instructions are named in red as the file spells them: markup in a name is shown as
// written.
TEST_F(IlImport, UnsupportedNamesShowAsTheListingSpellsThem)
{
    const QString bold = QStringLiteral("<b>ZAP</b>");
    // Contains an entity as well as tags: "&amp;" has to appear as those five characters and not
    // as a lone "&".
    const QString planted = QStringLiteral("R&amp;D<br><h1>X</h1>");
    const QString file = temp.filePath("listing.csv");
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("\"Program\"\r\n\"PLC_0\"\r\n\"Step\tNote\tInstruction\tI/O\"\r\n0\t\tLD\tX0\r\n1\t\t" + bold.toUtf8()
              + "\tK1\r\n2\t\t" + planted.toUtf8() + "\t\r\n3\t\tOUT\tY0\r\n");
    csv.close();
    QString shown;
    QColor nameColour;
    ModalAnswerer answerer([&](QWidget *modal) {
        // The file dialog comes first and is dealt with here; the box that names the instructions
        // arrives in a later call.
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            acceptFile(dialog, file);
            return;
        }
        if (auto *text = modal->findChild<QTextBrowser *>()) {
            shown = text->toPlainText();
            QTextCursor cursor(text->document());
            // charFormat describes the character before the cursor, so one position past the start
            // reads the first character of the name.
            cursor.setPosition(shown.indexOf(bold) + 1);
            nameColour = cursor.charFormat().foreground().color();
        }
        // Declining ends the import; the text and colour have been taken from the box by then.
        clickButton("No")(modal);
    });
    plc->importTriggered();
    EXPECT_TRUE(shown.startsWith("The following instructions are not supported for import: " + bold + "\n" + planted
                                 + "\n"))
        << shown.toStdString();
    EXPECT_EQ(nameColour, QColor(Qt::red));
}

// A listing imported over a Main that holds networks replaces them, goes after
// them or changes nothing, as the user answers; a replacement says what it
// replaced and that Undo gives it back, and Undo does.
TEST_F(IlImport, AMainThatHoldsNetworksIsReplacedOnlyWhenTheUserSaysSo)
{
    const QString asked = "Import CSV File|Main holds 2 networks. Replace them with the listing, or add the listing "
                          "after them?";
    const QString told = "Import CSV File|Main's 2 networks were replaced by the listing's. Undo (Ctrl+Z) in Main "
                         "gives them back.";
    struct Case
    {
        const char *answer;
        QStringList boxes;
        QStringList mainHolds; // in order
        QStringList mainLacks;
        int subPrograms;
    };
    // Replace has to stay last, because the undo after the loop takes back the step that the last
    // case left in Main.
    const Case cases[] = {
        {"Cancel", {asked}, {"LD X5\rOUT Y5\r", "LD X6\rOUT Y6\r"}, {"LD X0\r"}, 0},
        {"Append", {asked}, {"LD X5\rOUT Y5\r", "LD X6\rOUT Y6\r", "LD X0\rOUT Y0\r"}, {}, 1},
        {"Replace", {asked, told}, {"LD X0\rOUT Y0\r"}, {"LD X5\r", "LD X6\r"}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        ladder(plc->mainFrame())->newProgram();
        rung(plc->mainFrame(), 1, {contact(0, "X5"), coil(1, "Y5")});
        rung(plc->mainFrame(), 2, {contact(0, "X6"), coil(1, "Y6")});
        // Walks over a copy, since removeBlock changes the manager's list during the loop. Without
        // the clearing, blocks of the previous case would be counted.
        for (ProgramEditorFrame *old : QList<ProgramEditorFrame *>(plc->getSubPrograms()->blocks()))
            plc->getSubPrograms()->removeBlock(old);
        QStringList lines{"LD X0", "OUT Y0", "FEND", "P1", "LD X1", "OUT Y1", "SRET"};
        ModalAnswerer answerer(clickButton(QString::fromLatin1(c.answer)));
        plc->import(lines);
        EXPECT_EQ(answerer.texts, c.boxes);
        const QString main = mainIl();
        // Each part is searched from where the last one was found, so the parts have to come in
        // the given order. A part that is missing gives -1, and the maximum keeps the position
        // from moving back.
        int at = 0;
        for (const QString &part : c.mainHolds) {
            const int found = main.indexOf(part, at);
            EXPECT_GE(found, 0) << part.toStdString() << " in order in " << main.toStdString();
            at = std::max(at, found);
        }
        for (const QString &part : c.mainLacks)
            EXPECT_FALSE(main.contains(part)) << part.toStdString() << " in " << main.toStdString();
        // Cancel must not bring in P1 either, hence 0 subprograms in that case.
        EXPECT_EQ(blockNames(plc->getSubPrograms()).size(), c.subPrograms);
    }
    // The replacement is one step of Main's undo.
    plc->mainFrame()->undoStack()->undo();
    EXPECT_TRUE(mainIl().contains("LD X5\rOUT Y5\r")) << mainIl().toStdString();
    EXPECT_FALSE(mainIl().contains("LD X0\r")) << mainIl().toStdString();

    // An empty Main takes the listing without a question.
    ladder(plc->mainFrame())->newProgram();
    QStringList lines{"LD X0", "OUT Y0"};
    ModalAnswerer answerer;
    plc->import(lines);
    EXPECT_EQ(answerer.texts, QStringList());
    EXPECT_TRUE(mainIl().contains("LD X0\rOUT Y0\r"));
}

TEST_F(IlImport, UserDecidesOnUnsupportedAndFaultyLines)
{
    {
        QStringList empty;
        ModalAnswerer answerer;
        plc->import(empty);
        EXPECT_EQ(answerer.texts, QStringList{"Import Failed|The imported file is empty or formatted incorrectly"});
    }
    // Holds one unknown instruction twice, and NOP, which must not be reported as unsupported.
    QStringList unsupported{"LD X0", "ZAP K1", "ZAP K2", "NOP", "P1", "LD X1", "SRET"};
    {
        ModalAnswerer answerer(clickButton("No"));
        plc->import(unsupported);
        ASSERT_EQ(answerer.texts.size(), 1);
        EXPECT_TRUE(answerer.texts.first().contains("ZAP")) << answerer.texts.first().toStdString();
        EXPECT_FALSE(answerer.texts.first().contains("NOP"));
        EXPECT_TRUE(blockNames(plc->getSubPrograms()).isEmpty()) << "No imports nothing";
    }
    {
        // Yes drops the unsupported lines and imports the rest, so P1 arrives as SubFun_1. It is
        // still there in the last check of this test.
        ModalAnswerer answerer(clickButton("Yes"));
        plc->import(unsupported);
        EXPECT_EQ(blockNames(plc->getSubPrograms()), QStringList{"SubFun_1"});
    }

    QStringList faulty{"LD X5", "OUT Y5"};
    // Twelve faulty lines, Q0 to Q11, exceed what the box lists: it shows ten, up to Q9, and sums
    // up the other two as "2 more".
    for (int i = 0; i < 12; ++i)
        faulty << QStringLiteral("LD Q%1").arg(i);
    faulty << "P2" << "LD X0" << "SRET";
    for (const char *choice : {"Exit", "Delete and Continue"}) {
        ladder(plc->mainFrame())->newProgram();
        ModalAnswerer answerer(clickButton(QString::fromLatin1(choice)));
        // The second round has to start from the full list, whatever the first import did to its
        // argument.
        QStringList copy = faulty;
        plc->import(copy);
        ASSERT_EQ(answerer.texts.size(), 1) << choice;
        const QString text = answerer.texts.first();
        EXPECT_TRUE(text.startsWith("Import Failed|The following instructions have errors:\nLD Q0 (")) << text.toStdString();
        EXPECT_TRUE(text.contains("LD Q9 (") && !text.contains("LD Q10 (")) << text.toStdString();
        EXPECT_TRUE(text.contains("\n... and 2 more ...\n\nWhat would you like to do?"));
    }
    EXPECT_EQ(blockNames(plc->getSubPrograms()), (QStringList{"SubFun_1", "SubFun_2"})) << "only the second import ran";
}


// A CALL of a subprogram the listing does not hold fails the build with the pointer it names.
TEST_F(IlImport, ACallOfAMissingSubprogramNamesIt)
{
    ModalAnswerer answerer;
    // The listing has no P5 section, so the call has nothing to point to. The import goes through,
    // and the build is where it fails.
    QStringList lines{"LD X0", "CALL P5", "LD X1", "OUT Y1"};
    plc->import(lines);
    EXPECT_EQ(plc->convert(), QStringLiteral("Conversion failed"));
    const QString all = texts.join('\n');
    EXPECT_TRUE(all.contains(QStringLiteral("CALL P5"))) << all.toStdString() << "\n" << answerer.texts.join('\n').toStdString();
    // Two blanks in a row would mean that a message was built around an empty path and did not say
    // what is missing.
    EXPECT_FALSE(all.contains(QStringLiteral("the  library"))) << all.toStdString();
}

// A CALL of a subprogram the listing holds, from Main and from another subprogram, builds into
// calls of the imported blocks.
TEST_F(IlImport, CallsOfImportedSubprogramsBuild)
{
    ModalAnswerer answerer;
    // P3 calls P1 before the listing has reached P1, so a call has to find its block regardless of
    // the order of the sections.
    QStringList lines{"LD X0", "CALL P3", "FEND", "P3", "LD X1", "CALL P1", "SRET", "P1", "LD X2", "OUT Y2", "SRET"};
    plc->import(lines);
    EXPECT_EQ(answerer.dialogs, 0) << answerer.texts.join('\n').toStdString();
    EXPECT_EQ(plc->convert(), QString()) << texts.join('\n').toStdString();
    // One pointer for each imported subprogram, including P1, which Main reaches only through P3.
    EXPECT_EQ(plc->subroutinePointers.size(), 2u);
    // Matched without a number, because the build hands out its own pointers and they need not
    // equal the listing's.
    EXPECT_TRUE(plc->ilText.contains(QStringLiteral("CALL P"))) << plc->ilText.toStdString();
}
