// An ST function block called from the ladder Main program, built with the whole PLC.
#include "StFormsFixture.h"

#include <firmware/ConfigLoader.h>
#include <firmware/LocalBusConfig.h>
#include <firmware/RetainedImage.h>
#include <firmware/tests/FirmwareFixture.h>
#include <vm/core/Interpreter.h>
#include <vm/program/InstanceMemory.h>

#include <ladder/Contacts.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/UserFunc_Element.h>
#include <ladder/ldeditsForm.h>
#include <project/FBVarMonitorForm.h>

#include <QComboBox>
#include <QJsonObject>
#include <frames/tests/ModalAnswerer.h>
#include <QTest>
#include <project/ProjectToolPaths.h>
#include <project/SubsManager.h>
#include <st/forms/StEditVarForm.h>
#include <st/tests/reference/IecEvaluation.h>
#include <st/tests/reference/ReferenceGenerator.h>
#include <st/tests/reference/ReferenceShrinker.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/TypeTable.h>
#include <project/tests/UserStructureType.h>
#include <variables/panel/FBVarEditForm.h>
#include <variables/tables/FBVarTreeModel.h>

namespace {

class StProjectBuild : public StFormsTest
{
protected:
    void SetUp() override
    {
        registerLadderEditor();
        StFormsTest::SetUp();
    }
};

// FB1 (b := a * 2 + 1, 0 above 100, unless another body is given) called from the ladder Main
// with a on D0 and b on D1; the PLC is not built yet. Its declarations are read as the build
// reads them: refused ones when declared is false.
ProgramEditorFrame *placeFb1InMain(StFormsEnv &env, const QString &locals = QString(),
                                   const QString &body = QStringLiteral(
                                       "IF a > 100 THEN\n    b := 0;\nELSE\n    b := a * 2 + 1;\nEND_IF;"),
                                   bool declared = true)
{
    StEditor *fb = env.addBlock(3, QStringLiteral("FB1"));
    EXPECT_NE(fb, nullptr);
    if (!fb)
        return nullptr;
    fb->varEditForm()->setDeclarationText(
        QStringLiteral("VAR_INPUT\n    a : INT;\nEND_VAR\nVAR_OUTPUT\n    b : INT;\nEND_VAR") + locals);
    EXPECT_EQ(fb->varEditForm()->textForm()->parseDeclarations(true), declared);
    fb->editForm()->setTextSilently(body);
    ProgramEditorFrame *fbFrame = StFormsEnv::frameOf(fb);

    auto *ladder = dynamic_cast<ldeditsForm *>(env.plc->mainFrame()->editor());
    EXPECT_NE(ladder, nullptr);
    if (!ladder)
        return nullptr;
    auto *contact = new LdCell(0, 0);
    contact->setOperands({QStringLiteral("SM0")});
    auto *box = new CallBoxCell(0, 1, 0, 3, 2);
    box->userFunInfo->funpath = fbFrame->fullPath(true);
    box->userFunInfo->instname = QStringLiteral("fb1");
    box->rebuildPorts(fbFrame->variables());
    for (const PortPtr &pin : box->allPortItems())
        pin->Refvar = pin->name == QLatin1String("a") ? QStringLiteral("D0") : QStringLiteral("D1");
    LDEditbaseForm *network = ladder->networkList().at(0);
    EXPECT_TRUE(network->insertCell(contact));
    EXPECT_TRUE(network->insertCell(box));
    return fbFrame;
}

ProgramEditorFrame *buildFb1CalledFromMain(StFormsEnv &env)
{
    ProgramEditorFrame *fbFrame = placeFb1InMain(env);
    EXPECT_EQ(env.plc->convert(), QString()) << env.messages.join('\n').toStdString();
    return fbFrame;
}

TEST_F(StProjectBuild, FunctionBlockCalledFromLadderMainBuildsWithThePlc)
{
    ProgramEditorFrame *fbFrame = buildFb1CalledFromMain(*env);
    ASSERT_NE(fbFrame, nullptr);
    ASSERT_FALSE(HasFailure());
    EXPECT_FALSE(env->plc->codeWords.isEmpty());
    EXPECT_EQ(env->plc->fbBlockNames, (std::vector<QString>{fbFrame->fullPath(true)}));
    const QString il = env->plc->ilText;
    const int section = il.indexOf(QStringLiteral("FB1@") + fbFrame->fullPath(true));
    ASSERT_GE(section, 0) << QString(il).replace('\r', '\n').toStdString();
    EXPECT_TRUE(il.mid(section).contains(QStringLiteral("\rLD SM0\r")));
    // The jumps of the IF carry word offsets; no label of the block is left.
    EXPECT_FALSE(il.contains(QStringLiteral("_labels@")));
    EXPECT_TRUE(il.contains(QStringLiteral("JMPN ")) || il.contains(QStringLiteral("JMP "))) << il.toStdString();
    EXPECT_TRUE(il.contains(QStringLiteral("FB K1 K1 ")));
}

// A block past what the code words can hold is refused with the limit it met:
// 255 function block instances, and a jump's reach of 32767 code words.
TEST_F(StProjectBuild, ABlockPastTheCodeWordsLimitsIsRefusedNamingTheLimit)
{
    const struct
    {
        const char *what;
        QString locals;
        QString body;
        const char *limit;
        bool declared;
    } cases[] = {
        {"260 instances", [] {
             QString locals = QStringLiteral("\nVAR\n");
             for (int i = 1; i <= 260; ++i)
                 locals += QStringLiteral("    t%1 : FB2;\n").arg(i);
             return locals + QStringLiteral("END_VAR");
         }(),
         [] {
             QString body;
             for (int i = 1; i <= 260; ++i)
                 body += QStringLiteral("b := b + t%1.q;\n").arg(i);
             return body;
         }(),
         "Instance t256 is one too many: a block holds at most 255 function block instances", false},
        {"1500 branches", QString(),
         [] {
             QString body = QStringLiteral("IF a = 0 THEN\n    b := 0;\n");
             for (int i = 1; i < 1500; ++i)
                 body += QStringLiteral("ELSIF a = %1 THEN\n    b := %1;\n").arg(i);
             return body + QStringLiteral("END_IF;");
         }(),
         "(a jump reaches up to 32767 code words forward and 32768 back)", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        env.reset();
        env = std::make_unique<StFormsEnv>();
        StEditor *used = env->addBlock(3, QStringLiteral("FB2"));
        ASSERT_NE(used, nullptr);
        used->varEditForm()->setDeclarationText(QStringLiteral("VAR_OUTPUT\n    q : INT;\nEND_VAR"));
        ASSERT_TRUE(used->varEditForm()->textForm()->parseDeclarations(true));
        used->editForm()->setTextSilently(QStringLiteral("q := 1;"));
        ASSERT_NE(placeFb1InMain(*env, c.locals, c.body, c.declared), nullptr);
        env->messages.clear();
        EXPECT_NE(env->plc->convert(), QString());
        const QString shown = env->messages.join('\n');
        EXPECT_TRUE(shown.contains(QLatin1String(c.limit))) << shown.toStdString();
    }
}

// Blocks the assistant creates with content: the content goes through the
// block's own editor, or is refused by the frame when its shape does not fit.
TEST_F(StProjectBuild, AssistantContentReachesTheNewBlocksEditor)
{
    const QString noted = R"({"networks":[{"network":"Network_1","logic_st":"","note":"pump guard"}]})";
    const QString source = "FUNCTION Calc : INT\nVAR_INPUT\n    a : INT;\nEND_VAR\nCalc := a + 1;\nEND_FUNCTION";
    struct Case
    {
        QString path;
        QString content;
        QString error;  // empty: written
        QString shape;
    };
    const Case cases[] = {
        {"PLC1/FB/Ai/Guard", noted, "", "ld"},
        {"PLC1/FC/Calc", source, "", "st"},
        {"PLC1/FC/Wrong", noted, "content_shape_mismatch", "st"},
        {"PLC1/FB/Plain", "x := 1;", "", "st"},
        {"PLC1/IRQC/Tick", source, "irq_st_not_supported", "ld"},
        {"PLC1/IRQC/Tock", R"({"networks":[{"network":"Network_1","logic_st":"","note":"call FB1 here"}]})",
         "irq_call_forbidden", "ld"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const AiCreateResult result = env->project->createByPath({c.path, QString(), QString(), c.content});
        EXPECT_TRUE(result.created) << qPrintable(result.message);
        EXPECT_EQ(result.ok, c.error.isEmpty()) << qPrintable(result.message);
        EXPECT_EQ(result.contentWritten, c.error.isEmpty());
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.data.value("content_shape").toString(), c.shape);
    }

    auto frameAt = [&](SubsManager *manager, const QString &path) { return manager->findBlockByPath(path); };
    ProgramEditorFrame *guard = frameAt(env->plc->getFBs(), "PLC1/FB/Ai/Guard");
    ASSERT_NE(guard, nullptr);
    auto *ladder = dynamic_cast<ldeditsForm *>(guard->editor());
    ASSERT_NE(ladder, nullptr);
    EXPECT_TRUE(ladder->aiReadContent(nullptr, 1, 0).content.contains("pump guard"));
    const AiFrameWriteResult again = guard->aiWriteContent(noted, AiFrameContext());
    EXPECT_EQ(again.errorCode, "ladder_write_failed") << "nothing changes the second time";
    EXPECT_EQ(again.message, "no_logic_st_changes_detected");
    EXPECT_EQ(again.hint, "Read(path) for current content, then Write the full LD JSON");

    ProgramEditorFrame *calc = frameAt(env->plc->getFCs(), "PLC1/FC/Calc");
    ASSERT_NE(calc, nullptr);
    auto *st = dynamic_cast<StEditor *>(calc->editor());
    ASSERT_NE(st, nullptr);
    EXPECT_TRUE(st->fullSourceText().contains("Calc := a + 1;")) << st->fullSourceText().toStdString();
}

// The assistant's write or text replacement of an ST program whose text its document refuses (syntax errors in a
// text that is no whole PROGRAM), through the real frame and its ST editor: the block keeps its text, the model
// hears the parser's reason, and no box opens in front of the user, who made no write; a text it takes is written.
TEST_F(StProjectBuild, AnStTextTheDocumentRefusesIsToldToTheModelAndChangesNothing)
{
    StEditor *st = env->addBlock(1, QStringLiteral("Cycle"));
    ASSERT_NE(st, nullptr);
    st->editForm()->setTextSilently(QStringLiteral("x := x + 1;"));
    ProgramEditorFrame *calc = StFormsEnv::frameOf(st);
    ASSERT_NE(calc, nullptr);
    const QString before = st->fullSourceText();
    ASSERT_TRUE(before.contains("x := x + 1;")) << before.toStdString();
    ModalAnswerer boxes;
    struct Answer
    {
        bool ok;
        QString errorCode;
        QString message;
    };
    const struct {
        const char *road;
        std::function<Answer()> run;
    } roads[] = {
        {"write", [&] {
             const AiFrameWriteResult r = calc->aiWriteContent("x := x + ;\nIF THEN", AiFrameContext());
             return Answer{r.ok, r.errorCode, r.message};
         }},
        {"replace", [&] {
             const AiFramePatchResult r = calc->aiApplyContentPatch(
                 QJsonObject{{"old_string", "x := x + 1;"}, {"new_string", "x := x + ;"}}, AiFrameContext());
             return Answer{r.ok, r.errorCode, r.errorMessage};
         }},
    };
    for (const auto &road : roads) {
        SCOPED_TRACE(road.road);
        const Answer outcome = road.run();
        QCoreApplication::processEvents();
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.errorCode, "st_text_refused");
        EXPECT_TRUE(outcome.message.startsWith("The block was not changed: its ST document did not take the text.\n"))
            << outcome.message.toStdString();
        EXPECT_GT(outcome.message.size(), 70) << "the parser's reason follows";
        EXPECT_EQ(st->fullSourceText(), before);
    }
    EXPECT_EQ(boxes.dialogs, 0) << boxes.texts.join('\n').toStdString();
    const AiFrameWriteResult taken = calc->aiWriteContent("x := x + 2;", AiFrameContext());
    EXPECT_TRUE(taken.ok) << taken.message.toStdString();
    EXPECT_TRUE(st->fullSourceText().contains("x := x + 2;")) << st->fullSourceText().toStdString();
}

// An array of function block instances, of a block of the project or of the catalogue, is declared
// as the block's instances are, one instance an element, and its declaration comes back from the
// table as written; one of two dimensions, or past the block's 255 instances, is refused at its
// line; an element type that is nothing known keeps its message.
TEST_F(StProjectBuild, ArraysOfFunctionBlockInstancesAreDeclaredAsInstances)
{
    StEditor *part = env->addBlock(3, QStringLiteral("Part"));
    ASSERT_NE(part, nullptr);
    part->varEditForm()->setDeclarationText(QStringLiteral("VAR_INPUT\n    a : INT;\nEND_VAR"));
    ASSERT_TRUE(part->varEditForm()->textForm()->parseDeclarations(true));
    StEditor *fb = env->addBlock(3, QStringLiteral("FB2"));
    ASSERT_NE(fb, nullptr);
    fb->varEditForm()->setDeclarationText(QStringLiteral(
        "VAR\n    n : INT;\n    inner : ARRAY[0..2] OF Part;\n    t : ARRAY [ 1 .. 2 ] OF TON;\nEND_VAR"));
    ASSERT_TRUE(fb->varEditForm()->textForm()->parseDeclarations(true))
        << fb->varEditForm()->textForm()->refusal().toStdString();
    std::vector<PLC_VAR_PTR> variables;
    std::vector<ExtraVarEntry> instances;
    ASSERT_TRUE(fb->varEditForm()->textForm()->parsedDeclarations(variables, instances));
    ASSERT_EQ(instances.size(), 2u);
    EXPECT_EQ(instances[0].name + " : " + instances[0].typeText, "inner : ARRAY [0..2] OF Part");
    EXPECT_EQ(instances[1].name + " : " + instances[1].typeText, "t : ARRAY [1..2] OF TON");
    // Table and text: the table's text is the declaration read back.
    fb->varEditForm()->model()->setVariables(variables, QList<ExtraVarEntry>(instances.begin(), instances.end()));
    const QString table = buildVarDeclarationText(fb->varEditForm()->model()->pouVariables(),
                                                  fb->varEditForm()->model()->fbInstanceEntries());
    EXPECT_TRUE(table.contains("inner : ARRAY [0..2] OF Part;")) << table.toStdString();
    EXPECT_TRUE(table.contains("t : ARRAY [1..2] OF TON;")) << table.toStdString();
    // The table shows each array of instances as it shows an instance, its type among the known.
    FBVarTreeModel *model = fb->varEditForm()->model();
    QStringList known;
    for (int section = 0; section < model->rowCount(); ++section) {
        const QModelIndex parent = model->index(section, 0);
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex at = model->index(row, 0, parent);
            if (at.data().toString() == QLatin1String("inner") || at.data().toString() == QLatin1String("t"))
                known << at.data().toString() + (model->isKnownFbType(at) ? " known" : " unknown");
        }
    }
    EXPECT_EQ(known, QStringList({"inner known", "t known"}));

    const QString many = [] {
        QString text = QStringLiteral("VAR\n    a : ARRAY[0..249] OF Part;\n");
        for (int i = 0; i < 3; ++i)
            text += QStringLiteral("    s%1 : Part;\n").arg(i);
        return text + QStringLiteral("    b : ARRAY[0..9] OF TON;\nEND_VAR");
    }();
    const struct
    {
        QString declarations;
        const char *refusal;
    } refused[] = {
        {"VAR\n    n : INT;\n    grid : ARRAY[0..1, 0..1] OF Part;\nEND_VAR",
         "Error: ARRAY [0..1, 0..1] OF Part: an array of function block instances takes one dimension with constant "
         "bounds from 0 up, such as ARRAY[0..3] OF Part line: 3"},
        {"VAR\n    big : ARRAY[0..300] OF TON;\nEND_VAR",
         "Error: Instance big[255] is one too many: a block holds at most 255 function block instances line: 2"},
        {"VAR\n    huge : ARRAY[0..999999999] OF Part;\nEND_VAR",
         "Error: Instance huge[255] is one too many: a block holds at most 255 function block instances line: 2"},
        {many, "Error: Instance b[2] is one too many: a block holds at most 255 function block instances line: 6"},
        {"VAR\n    w : ARRAY[0..1] OF Nothing;\nEND_VAR", "Error: Invalid array data type line: 2"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.refusal);
        fb->varEditForm()->setDeclarationText(c.declarations);
        EXPECT_FALSE(fb->varEditForm()->textForm()->parseDeclarations(true));
        EXPECT_EQ(fb->varEditForm()->textForm()->refusal().toStdString(), c.refusal);
    }
    // The build of a block declaring a billion instances fails with the reason, laying none out.
    ASSERT_NE(placeFb1InMain(*env, QStringLiteral("\nVAR\n    huge : ARRAY[0..999999999] OF TON;\nEND_VAR"),
                             QStringLiteral("b := a;"), false),
              nullptr);
    EXPECT_NE(env->plc->convert(), QString());
    EXPECT_TRUE(env->messages.join('\n').contains("Instance huge[255] is one too many")) << env->messages.join('\n').toStdString();
    EXPECT_TRUE(env->plc->fbInstances.size() <= 2u) << env->plc->fbInstances.size();
}

// The built program and its configuration loaded by the simulated PLC's firmware and scanned.
class StProjectRun : public FirmwareTest
{
protected:
    static void SetUpTestSuite()
    {
        StFormsEnv::loadCatalogue();
        registerLadderEditor();
    }
    static void TearDownTestSuite() { StFormsEnv::clearCatalogue(); }

    // The PLC's build loaded as the firmware loads a download, set running with SM0 on; false
    // when the configuration or the code is not taken.
    bool loadBuilt(const StFormsEnv &env)
    {
        storeFile("ProgCfg", env.plc->writeProgCfg().toUtf8());
        ConfigLoader loader(ctx.get());
        RetainedImage retained;
        LocalBusConfig localBus;
        loader.retained = &retained;
        loader.localBus = &localBus;
        if (!loader.parsingProgramConfig())
            return false;
        storeFile("APP", env.plc->codeWords);
        if (!reloadProgram(*ctx))
            return false;
        setState(*ctx, PlcRun);
        plcBitSet(Device::sm(0));
        return true;
    }
};

TEST_F(StProjectRun, FunctionBlockComputesItsOutputOnThePlc)
{
    StFormsEnv env;
    ASSERT_NE(buildFb1CalledFromMain(env), nullptr);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(loadBuilt(env)) << diagnosis().join('\n').toStdString();
    plcWriteU16(Device::dOffset(0), 5);
    vmRunScan(*ctx, ctx->programBegin);
    EXPECT_EQ(plcReadU16(Device::dOffset(1)), 11) << diagnosis().join('\n').toStdString();
    plcWriteU16(Device::dOffset(0), 500);
    vmRunScan(*ctx, ctx->programBegin);
    EXPECT_EQ(plcReadU16(Device::dOffset(1)), 0);
}

// The function block Part (input a, output b and the further outputs given) with its body.
bool addPart(StFormsEnv &env, const QString &outputs, const QString &body)
{
    StEditor *part = env.addBlock(3, QStringLiteral("Part"));
    if (!part)
        return false;
    part->varEditForm()->setDeclarationText(
        QStringLiteral("VAR_INPUT\n    a : INT;\nEND_VAR\nVAR_OUTPUT\n    b : INT;\n%1END_VAR").arg(outputs));
    if (!part->varEditForm()->textForm()->parseDeclarations(true))
        return false;
    part->editForm()->setTextSilently(body);
    return true;
}

// An array of instances in FB1's VAR holds an instance an element: each called by a variable index
// in a FOR and by a constant index (one twice a scan), its outputs read by both, an array of a
// catalogue block (R_TRIG, from 1 up) with its output bound in the call: trig[2] sees its edge by a
// constant index first, so a variable index naming it again gives no edge, one naming trig[3] one.
// Scan 2 names index 7, outside both arrays: no call, the operand error 6706, and b := parts[i].b
// keeps b.
TEST_F(StProjectRun, ArraysOfFunctionBlockInstancesHoldAnInstanceAnElement)
{
    StFormsEnv env;
    ASSERT_TRUE(addPart(env, QStringLiteral("    calls : INT;\n"), QStringLiteral("calls := calls + 1;\nb := a * 2;")));
    ProgramEditorFrame *fb1 = nullptr;
    ASSERT_NE(fb1 = placeFb1InMain(env,
                             QStringLiteral("\nVAR\n    parts : ARRAY[0..3] OF Part;\n    trig : ARRAY[1..3] OF R_TRIG;\n"
                                            "    i : INT;\n    s : INT;\n    q : BOOL;\nEND_VAR"),
                             QStringLiteral("FOR i := 0 TO 3 DO\n    parts[i](a := a + i);\nEND_FOR;\n"
                                            "parts[2](a := 100);\n"
                                            "D10 := parts[0].b; D11 := parts[1].b; D12 := parts[2].b; D13 := parts[3].b;\n"
                                            "D14 := parts[2].calls; D15 := parts[3].calls;\n"
                                            "s := 0;\nFOR i := 0 TO 3 DO\n    s := s + parts[i].calls * 10 + parts[i].b;\n"
                                            "END_FOR;\nD16 := s;\n"
                                            "trig[2](CLK := TRUE);\n"
                                            "i := D2;\nq := FALSE;\ntrig[i](CLK := TRUE, Q => q);\nD17 := BOOL_TO_INT(q);\n"
                                            "i := D3;\nq := FALSE;\ntrig[i](CLK := TRUE, Q => q);\nD18 := BOOL_TO_INT(q);\n"
                                            "i := D2;\nb := parts[i].b;")),
              nullptr);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(env.plc->convert(), QString()) << env.messages.join('\n').toStdString();
    ASSERT_TRUE(loadBuilt(env)) << diagnosis().join('\n').toStdString();
    const QString il = QString(env.plc->ilText).replace('\r', '\n');
    plcWriteU16(Device::dOffset(0), 5);
    const struct
    {
        int index;     // D2
        int fresh;     // D3
        int due[9];    // D10 to D18
        int b;         // D1
        int error;     // SD67
    } scans[] = {
        {2, 3, {10, 12, 200, 16, 2, 1, 20 + 22 + 220 + 26, 0, 1}, 200, 0},
        {7, 7, {10, 12, 200, 16, 4, 2, 30 + 32 + 240 + 36, 0, 0}, 200, 6706},
    };
    for (const auto &scan : scans) {
        SCOPED_TRACE(scan.index);
        plcWriteU16(Device::dOffset(2), quint16(scan.index));
        plcWriteU16(Device::dOffset(3), quint16(scan.fresh));
        plcWriteU16(Device::sdOffset(Device::SD_ErrorCode), 0);
        vmRunScan(*ctx, ctx->programBegin);
        for (int r = 0; r < 9; ++r)
            EXPECT_EQ(qint16(plcReadU16(Device::dOffset(10 + r))), scan.due[r]) << "D" << 10 + r << "\n" << il.toStdString();
        EXPECT_EQ(qint16(plcReadU16(Device::dOffset(1))), scan.b);
        EXPECT_EQ(plcReadU16(Device::sdOffset(Device::SD_ErrorCode)), scan.error);
    }
    // Each element is an instance of its own in the program configuration, numbered in its order.
    const QString progCfg = env.plc->writeProgCfg();
    for (const char *element : {"parts[0]\" Path=\"0,1,1", "parts[3]\" Path=\"0,1,4", "trig[3]\" Path=\"0,1,7"})
        EXPECT_TRUE(progCfg.contains(QLatin1String(element))) << element << "\n" << progCfg.toStdString();
    // The instance monitor lists the elements as it lists a block's single instances, each by its
    // call path; the path chosen with the keys is the one monitored.
    auto *fb1Editor = dynamic_cast<StEditor *>(fb1->editor());
    FBVarMonitorForm *monitor = fb1Editor->openCallMonitorFrame(QStringLiteral("parts[1]"));
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(fb1Editor->openCallMonitorFrame(QStringLiteral("parts")), monitor) << "the array's name opens it too";
    EXPECT_EQ(fb1Editor->openCallMonitorFrame(QStringLiteral("part")), nullptr);
    EXPECT_EQ(monitor->name(), QStringLiteral("Part(FBMonitor)"));
    QStringList listed;
    for (int i = 0; i < monitor->callPathBox()->count(); ++i)
        listed << monitor->callPathBox()->itemText(i);
    EXPECT_EQ(listed.join(" | ").toStdString(),
              "Main > fb1 > parts[0] | Main > fb1 > parts[1] | Main > fb1 > parts[2] | Main > fb1 > parts[3]");
    QTest::keyClick(monitor->callPathBox(), Qt::Key_Down);
    QTest::keyClick(monitor->callPathBox(), Qt::Key_Down);
    EXPECT_EQ(monitor->callPathText(), QStringLiteral("Main > fb1 > parts[2]"));
    EXPECT_EQ(monitor->currentCallPathIds(), (std::vector<quint16>{0, 1, 3}));
}

// Members of every width read and written through a variable index: a BOOL, a BYTE, a DINT and a
// REAL output read, an input written before the call; each element keeps its own.
TEST_F(StProjectRun, MembersOfEveryWidthAreReachedThroughAVariableIndex)
{
    StFormsEnv env;
    ASSERT_TRUE(addPart(env, QStringLiteral("    bo : BOOL;\n    bt : BYTE;\n    di : DINT;\n    re : REAL;\n"),
                        QStringLiteral("b := a;\nbo := a > 1;\nbt := INT_TO_BYTE(a * 3);\n"
                                       "di := INT_TO_DINT(a) * 100000;\nre := INT_TO_REAL(a) / 4.0;")));
    ASSERT_NE(placeFb1InMain(env, QStringLiteral("\nVAR\n    parts : ARRAY[0..2] OF Part;\n    i : INT;\nEND_VAR"),
                             QStringLiteral("FOR i := 0 TO 2 DO\n    parts[i].a := i + 1;\n    parts[i]();\nEND_FOR;\n"
                                            "i := D2;\nD50 := BOOL_TO_INT(parts[i].bo);\nD51 := BYTE_TO_INT(parts[i].bt);\n"
                                            "D52 := DINT_TO_INT(parts[i].di / 1000);\nD53 := REAL_TO_INT(parts[i].re * 100.0);\n"
                                            "D54 := parts[i].b;\nb := a;")),
              nullptr);
    ASSERT_EQ(env.plc->convert(), QString()) << env.messages.join('\n').toStdString();
    ASSERT_TRUE(loadBuilt(env)) << diagnosis().join('\n').toStdString();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        plcWriteU16(Device::dOffset(2), quint16(i));
        vmRunScan(*ctx, ctx->programBegin);
        const int a = i + 1;
        EXPECT_EQ(plcReadU16(Device::dOffset(50)), a > 1 ? 1 : 0);
        EXPECT_EQ(plcReadU16(Device::dOffset(51)), a * 3);
        EXPECT_EQ(plcReadU16(Device::dOffset(52)), a * 100);
        EXPECT_EQ(plcReadU16(Device::dOffset(53)), a * 25);
        EXPECT_EQ(plcReadU16(Device::dOffset(54)), a);
    }
}

// Arrays of catalogue blocks (SR, CTU) called in a FOR, their members read by name through a
// constant and a variable index: each element holds its own latch and count, a counter's count
// in the width its call names. Three scans with D2 setting, D3 resetting, D4 choosing an element
// and D5 the count input.
TEST_F(StProjectRun, MembersOfCatalogueBlockElementsAreReadByName)
{
    StFormsEnv env;
    ASSERT_NE(placeFb1InMain(env, QStringLiteral("\nVAR\n    latches : ARRAY[0..2] OF SR;\n    counters : ARRAY[0..2] OF CTU;\n"
                                                 "    i : INT;\nEND_VAR"),
                             QStringLiteral("FOR i := 0 TO 2 DO\n    latches[i](S1 := i = D2, R := i = D3);\n"
                                            "    counters[i](CU := D5 <> 0 AND i <= D2, R := FALSE, PV := 2);\nEND_FOR;\n"
                                            "D20 := BOOL_TO_INT(latches[0].Q1) + BOOL_TO_INT(latches[1].Q1) * 10 "
                                            "+ BOOL_TO_INT(latches[2].Q1) * 100;\n"
                                            "i := D4;\nD21 := BOOL_TO_INT(latches[i].Q1);\nD22 := counters[i].CV;\n"
                                            "D23 := BOOL_TO_INT(counters[i].Q);\nD24 := counters[2].CV;\nb := a;")),
              nullptr);
    ASSERT_EQ(env.plc->convert(), QString()) << env.messages.join('\n').toStdString();
    ASSERT_TRUE(loadBuilt(env)) << diagnosis().join('\n').toStdString();
    const QString il = QString(env.plc->ilText).replace('\r', '\n');
    const struct
    {
        int set, reset, chosen, count;  // D2 to D5
        int due[5];                     // D20 to D24
    } scans[] = {
        {1, 9, 1, 1, {10, 1, 1, 0, 0}},
        {2, 1, 2, 0, {100, 1, 0, 0, 0}},
        {9, 9, 0, 1, {100, 0, 2, 1, 1}},
    };
    int scanNumber = 0;
    for (const auto &scan : scans) {
        SCOPED_TRACE(++scanNumber);
        for (const auto &[reg, value] : {std::pair{2, scan.set}, {3, scan.reset}, {4, scan.chosen}, {5, scan.count}})
            plcWriteU16(Device::dOffset(reg), quint16(value));
        vmRunScan(*ctx, ctx->programBegin);
        for (int r = 0; r < 5; ++r)
            EXPECT_EQ(qint16(plcReadU16(Device::dOffset(20 + r))), scan.due[r]) << "D" << 20 + r << "\n" << il.toStdString();
        EXPECT_EQ(plcReadU16(Device::sdOffset(Device::SD_ErrorCode)), 0);
    }
}

// Arrays nested in the instances of an array: FB1's outers[0] and outers[1] each hold parts[0..2]
// of their own, called by a variable index in a FOR; each element of each reaches its own values.
TEST_F(StProjectRun, ArraysOfInstancesNestInsideTheElementsOfAnArray)
{
    StFormsEnv env;
    ASSERT_TRUE(addPart(env, QString(), QStringLiteral("b := a;")));
    StEditor *outer = env.addBlock(3, QStringLiteral("Outer"));
    ASSERT_NE(outer, nullptr);
    outer->varEditForm()->setDeclarationText(QStringLiteral(
        "VAR_INPUT\n    a : INT;\nEND_VAR\nVAR_OUTPUT\n    b : INT;\nEND_VAR\n"
        "VAR\n    parts : ARRAY[0..2] OF Part;\n    i : INT;\nEND_VAR"));
    ASSERT_TRUE(outer->varEditForm()->textForm()->parseDeclarations(true));
    outer->editForm()->setTextSilently(QStringLiteral(
        "FOR i := 0 TO 2 DO\n    parts[i](a := a + i);\nEND_FOR;\nb := parts[0].b + parts[1].b * 10 + parts[2].b * 100;"));
    ASSERT_NE(placeFb1InMain(env, QStringLiteral("\nVAR\n    outers : ARRAY[0..1] OF Outer;\n    j : INT;\nEND_VAR"),
                             QStringLiteral("outers[0](a := 1);\nj := 1;\nouters[j](a := 5);\n"
                                            "D40 := outers[0].b;\nD41 := outers[j].b;\nb := a;")),
              nullptr);
    ASSERT_EQ(env.plc->convert(), QString()) << env.messages.join('\n').toStdString();
    ASSERT_TRUE(loadBuilt(env)) << diagnosis().join('\n').toStdString();
    vmRunScan(*ctx, ctx->programBegin);
    EXPECT_EQ(plcReadU16(Device::dOffset(40)), 1 + 2 * 10 + 3 * 100);
    EXPECT_EQ(plcReadU16(Device::dOffset(41)), 5 + 6 * 10 + 7 * 100);
    const QString progCfg = env.plc->writeProgCfg();
    for (const char *element : {"outers[1]\" Path=\"0,1,2", "parts[2]\" Path=\"0,1,2,3"})
        EXPECT_TRUE(progCfg.contains(QLatin1String(element))) << element << "\n" << progCfg.toStdString();
}

// Indexes of every integer type at their ends and just past the array call nothing and report the
// operand error; the one inside calls its element once, as do the passes of a FOR inside the array.
// What the index holds is any value of its type.
TEST_F(StProjectRun, IndexesOfEveryIntegerTypeOutsideAnInstanceArrayCallNothing)
{
    StFormsEnv env;
    ASSERT_TRUE(addPart(env, QStringLiteral("    calls : INT;\n"), QStringLiteral("calls := calls + 1;")));
    const struct
    {
        const char *type;
        const char *value;
    } outside[] = {{"SINT", "-1"},          {"SINT", "-128"},  {"INT", "-32768"},   {"INT", "32767"},
                   {"INT", "4"},            {"DINT", "-2147483648"}, {"DINT", "2147483647"}, {"UDINT", "4294967295"},
                   {"USINT", "255"},        {"WORD", "16#FFFF"}, {"BYTE", "16#04"},  {"UINT", "65535"}};
    QString locals = QStringLiteral("\nVAR\n    parts : ARRAY[0..3] OF Part;\n    n : INT;\n");
    QString body;
    int k = 0;
    for (const auto &o : outside) {
        locals += QStringLiteral("    i%1 : %2;\n").arg(k).arg(QLatin1String(o.type));
        body += QStringLiteral("i%1 := %2;\nparts[i%1](a := 1);\nn := 9;\nn := parts[i%1].calls;\nD%3 := n;\n")
                    .arg(k)
                    .arg(QLatin1String(o.value))
                    .arg(30 + k);
        ++k;
    }
    // A FOR whose range passes the array's end: the passes past it call nothing.
    body += QStringLiteral("i0 := 3;\nparts[i0](a := 1);\nFOR n := 2 TO 5 DO\n    parts[n](a := 1);\nEND_FOR;\n"
                           "D20 := parts[0].calls + parts[1].calls;\nD21 := parts[3].calls;\nD22 := parts[2].calls;\n");
    ASSERT_NE(placeFb1InMain(env, locals + QStringLiteral("END_VAR"), body), nullptr);
    ASSERT_EQ(env.plc->convert(), QString()) << env.messages.join('\n').toStdString();
    ASSERT_TRUE(loadBuilt(env)) << diagnosis().join('\n').toStdString();
    plcWriteU16(Device::sdOffset(Device::SD_ErrorCode), 0);
    vmRunScan(*ctx, ctx->programBegin);
    for (int n = 0; n < k; ++n)
        EXPECT_EQ(plcReadU16(Device::dOffset(30 + n)), 9) << outside[n].type << " " << outside[n].value;
    EXPECT_EQ(plcReadU16(Device::dOffset(20)), 0);
    EXPECT_EQ(plcReadU16(Device::dOffset(21)), 2);
    EXPECT_EQ(plcReadU16(Device::dOffset(22)), 1);
    EXPECT_EQ(plcReadU16(Device::sdOffset(Device::SD_ErrorCode)), 6706);
}

// An index into an array of instances that names no element is refused at its line: a constant
// past the bounds, two indexes, none, an index of no integer type, an index given a single
// instance or an element.
TEST_F(StProjectRun, IndexesNamingNoElementOfAnInstanceArrayAreRefusedAtTheirLine)
{
    const struct
    {
        const char *body;
        const char *refusal;
    } cases[] = {
        {"parts[4](a := 1);", "Array index 4 is out of the bounds [0..3] Program Edit line:2"},
        {"b := parts[1, 2].b;", "parts is an array of function block instances of one dimension: name one element, "
                                "such as parts[0] Program Edit line:2"},
        {"b := parts.b;", "parts is an array of function block instances of one dimension: name one element, such as "
                          "parts[0] Program Edit line:2"},
        {"parts(a := 1);", "parts is an array of function block instances of one dimension: name one element, such "
                           "as parts[0] Program Edit line:2"},
        {"r := 1.5;\nparts[r](a := 1);",
         "Array index r is of type REAL: an index must be an integer of at most 32 bits Program Edit line:3"},
        {"b := one[1].b;", "one takes no index: it is a function block instance Program Edit line:2"},
        {"one[1](a := 1);", "one takes no index: it is a function block instance Program Edit line:2"},
        {"b := parts[1][2].b;", "takes no index: it is a function block instance Program Edit line:2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        StFormsEnv env;
        ASSERT_TRUE(addPart(env, QString(), QStringLiteral("b := a;")));
        ASSERT_NE(placeFb1InMain(env,
                                 QStringLiteral("\nVAR\n    parts : ARRAY[0..3] OF Part;\n    one : Part;\n"
                                                "    r : REAL;\nEND_VAR"),
                                 QStringLiteral("b := a;\n") + QLatin1String(c.body)),
                  nullptr);
        EXPECT_NE(env.plc->convert(), QString());
        const QString shown = env.messages.join('\n');
        EXPECT_TRUE(shown.contains(QLatin1String(c.refusal))) << shown.toStdString();
    }
}

// The reference's random programs as blocks of their own, their variables spread over the block's
// inputs, outputs, in-outs, locals and temporaries, with the functions they pass pointers to: a
// function block whose instance FB1 calls twice a scan (a single instance beside its twin, each
// counting its own calls), or a function whose result FB1 keeps. Built with the whole PLC from the
// ladder Main, loaded by the firmware on a cleared PLC and scanned once: the checks count the
// values that hold, and an index outside its array raises the operand error. The first program
// that differs is shrunk to the smallest that still does. QuorvantisSIM's road runs a few of the
// same; ST_REFERENCE_BLOCK_PROGRAMS and ST_REFERENCE_BLOCK_SEED (the first seed) ask for others.
class ReferenceAsBlocks : public StProjectRun
{
protected:
    // What differs after one scan of the program as a block; empty when all agree.
    QStringList differences(const ReferenceProgram &program, bool function)
    {
        const std::optional<ReferenceBlock> called = program.asBlock(QStringLiteral("Part"), function, 200);
        if (!called)
            return {QStringLiteral("the reference gives the calls no result")};
        const ReferenceBlock &block = *called;
        const UserStructureType members({{kInnerType, block.innerMembers}, {kMembersType, block.members}});
        StFormsEnv env;
        // A block of the kind with the declarations and body, or null.
        auto written = [&env](int kind, const QString &name, const QString &declarations, const QString &body,
                              bool function, const QString &result = QStringLiteral("INT")) -> StEditor * {
            StEditor *editor = env.addBlock(kind, name);
            if (!editor)
                return nullptr;
            if (function)
                editor->setReturnType(findTypeByName(result).kind());
            editor->varEditForm()->setDeclarationText(declarations);
            if (!editor->varEditForm()->textForm()->parseDeclarations(true))
                return nullptr;
            editor->editForm()->setTextSilently(body);
            return editor;
        };
        if (!written(function ? 4 : 3, QStringLiteral("Part"), block.declarations, block.body, function))
            return {QStringLiteral("no block")};
        for (const ReferenceFunction &f : program.functions()) {
            if (!written(4, f.name, f.declarations, f.body, true, iec::name(f.result)))
                return {QStringLiteral("no function ") + f.name};
        }
        // The calls inside a block Wrap, of which FB1 calls two instances: each calls its own.
        QString callerLocals = block.callerLocals;
        QString callerBody = block.callerBody;
        if (block.wrapped) {
            if (!written(3, QStringLiteral("Wrap"), QStringLiteral("VAR\n") + callerLocals + QStringLiteral("END_VAR"),
                         callerBody, false))
                return {QStringLiteral("no wrapping block")};
            callerLocals = QStringLiteral("    w1 : Wrap;\n    w2 : Wrap;\n");
            callerBody = QStringLiteral("w1();\nw2();\n");
        }
        if (!placeFb1InMain(env, QStringLiteral("\nVAR\n") + callerLocals + QStringLiteral("END_VAR"),
                            QStringLiteral("b := a;\n") + callerBody))
            return {QStringLiteral("no call")};
        if (env.plc->convert() != QString())
            return QStringList{QStringLiteral("the build refuses the program")} + env.messages;
        // Each program starts on a cleared PLC, as one downloaded alone does: nothing the program
        // before it left in the registers and temporaries is there to be read.
        plcClearMemory();
        if (!loadBuilt(env))
            return QStringList{QStringLiteral("not loaded")} + diagnosis();
        for (int reg = 200; reg <= 203; ++reg)
            plcWriteU16(Device::dOffset(reg), 0);
        plcWriteU16(Device::sdOffset(Device::SD_ErrorCode), 0);
        vmRunScan(*ctx, ctx->programBegin);
        const int held = qint16(plcReadU16(Device::dOffset(200)));
        const int last = qint16(plcReadU16(Device::dOffset(201)));
        const int result = qint16(plcReadU16(Device::dOffset(202)));
        const int twinCalls = qint16(plcReadU16(Device::dOffset(203)));
        const int error = plcReadU16(Device::sdOffset(Device::SD_ErrorCode));
        const int dueError = block.operandErrors > 0 ? block.errorCode : 0;
        // Calls not made leave the checks' registers as they were set.
        const int dueHeld = block.called ? block.checked.size() : 0;
        QStringList differ;
        if (held != dueHeld || last != (block.called ? -1 : 0))
            differ << QStringLiteral("%1 of %2 values hold; not %3").arg(held).arg(dueHeld)
                          .arg(block.checked.value(last));
        if (function && result != dueHeld)
            differ << QStringLiteral("the function's result is %1, not %2").arg(result).arg(dueHeld);
        // Each of the two instances counted its own calls alone.
        if (block.twinCounted && block.called && twinCalls != 0)
            differ << QStringLiteral("the instance's calls less twice its twin's are %1, not 0").arg(twinCalls);
        if (error != dueError)
            differ << QStringLiteral("SD67 = %1, not %2").arg(error).arg(dueError);
        return differ;
    }
};

TEST_F(ReferenceAsBlocks, ComputeWhatTheReferenceDoes)
{
    const quint64 programs = qEnvironmentVariableIsSet("ST_REFERENCE_BLOCK_PROGRAMS")
                                 ? quint64(qEnvironmentVariableIntValue("ST_REFERENCE_BLOCK_PROGRAMS"))
                                 : 40;
    const quint64 first =
        qEnvironmentVariableIsSet("ST_REFERENCE_BLOCK_SEED") ? qgetenv("ST_REFERENCE_BLOCK_SEED").toULongLong() : 1;
    std::vector<quint64> seeds;
    for (quint64 seed = first; seed < first + programs; ++seed)
        seeds.push_back(seed);
    // In the suite also seeds that found faults: one after another (1402871, 1403127 each after the
    // program before it), a check of a REAL below the smallest normal one, and quotients after a
    // read outside an array, which that read stops first.
    if (!qEnvironmentVariableIsSet("ST_REFERENCE_BLOCK_SEED"))
        seeds.insert(seeds.end(), {1402870, 1402871, 1403126, 1403127, 2027011771, 827656432, 827657875, 246926596});
    int failed = 0;
    for (const quint64 seed : seeds) {
        const ReferenceProgram program = ReferenceGenerator(seed).generate(16);
        const bool function = seed % 2 == 0;
        if (!program.asBlock(QStringLiteral("Part"), function, 200))
            continue; // a second call reaches what the first left open
        const QStringList differ = differences(program, function);
        if (differ.isEmpty())
            continue;
        ADD_FAILURE() << "seed " << seed << ": " << differ.mid(0, 3).join("; ").toStdString();
        if (failed++ == 0) {
            const ReferenceProgram smallest = ReferenceShrinker::shrink(
                program, [&](const ReferenceProgram &p) {
                    return p.asBlock(QStringLiteral("Part"), function, 200) && !differences(p, function).isEmpty();
                });
            ADD_FAILURE() << "seed " << seed << ": the smallest failing program:\n"
                          << smallest.localDeclarations().toStdString()
                          << smallest.body().toStdString() << "\n"
                          << differences(smallest, function).join('\n').toStdString();
        }
    }
    EXPECT_EQ(failed, 0) << failed << " of " << seeds.size() << " programs differ";
}

// Two PLCs of one project each with a function block Part and a function Twice of their own:
// FB1 of the second PLC holds an instance of Part and calls Twice, and the second PLC's build
// and run take the second PLC's blocks, their bodies and their members.
TEST_F(StProjectRun, EachPlcBuildsItsOwnBlocksOfAName)
{
    StFormsEnv env;
    const auto addBlocks = [&env](const char *inputs, const char *partBody, const char *twiceBody) {
        StEditor *part = env.addBlock(3, QStringLiteral("Part"));
        StEditor *twice = env.addBlock(4, QStringLiteral("Twice"));
        ASSERT_TRUE(part && twice);
        part->varEditForm()->setDeclarationText(QStringLiteral("VAR_INPUT\n%1END_VAR\nVAR_OUTPUT\n    b : INT;\nEND_VAR")
                                                    .arg(QLatin1String(inputs)));
        EXPECT_TRUE(part->varEditForm()->textForm()->parseDeclarations(true));
        part->editForm()->setTextSilently(QString::fromLatin1(partBody));
        twice->editForm()->importText(QStringLiteral("FUNCTION Twice : INT\nVAR_INPUT x : INT; END_VAR\n%1\nEND_FUNCTION")
                                          .arg(QLatin1String(twiceBody)));
    };
    addBlocks("    z : INT;\n    a : INT;\n", "b := a + z + 1;", "Twice := x + 1000;");
    env.plc = env.project->addPlc(QStringLiteral("PLC2"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    ASSERT_NE(env.plc, nullptr);
    addBlocks("    a : INT;\n", "b := a * 3;", "Twice := x * 2;");
    ASSERT_NE(placeFb1InMain(env, QStringLiteral("\nVAR\n    inner : Part;\nEND_VAR"),
                             QStringLiteral("inner(a := a);\nb := inner.b + Twice(a);")),
              nullptr);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(env.plc->convert(), QString()) << env.messages.join('\n').toStdString();
    ASSERT_TRUE(loadBuilt(env)) << diagnosis().join('\n').toStdString();
    plcWriteU16(Device::dOffset(0), 5);
    vmRunScan(*ctx, ctx->programBegin);
    EXPECT_EQ(plcReadU16(Device::dOffset(1)), 25) << QString(env.plc->ilText).replace('\r', '\n').toStdString();
}

} // namespace
