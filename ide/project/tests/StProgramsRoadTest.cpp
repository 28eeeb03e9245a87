// Structured Text blocks as users write them, typed into the real editors, built by the IDE's
// build and run by "Start simulation" on the real QuorvantisSIM: what the grammar refuses fails
// the build at the block's line, and what builds runs as written, its values read back from the
// simulated PLC.
#include "OnlineTestSupport.h"
#include "ProjectFixture.h"

#include <ladder/ldeditsForm.h>
#include <online/debug/tests/LadderNetworks.h>
#include <st/forms/StEditor.h>

#include <foundation/widgets/ModernMessageBox.h>
#include <frames/ProgramEditorFrame.h>
#include <plcmodel/BuildMessage.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/PLC_Var.h>
#include <project/PLC_Project.h>
#include <project/ProjectTree.h>

#include <PrintQt.h>

#include <map>

namespace {

// The D registers of the expected words watched online through the window, and those that hold another word.
class WatchedWords
{
public:
    WatchedWords(PLC_Project *plc, StandInMainWindow &window, const std::map<int, qint16> &expected)
        : m_expected(expected)
    {
        for (const auto &[reg, value] : expected) {
            PLC_VAR_PTR var = reader(plc, QStringLiteral("D%1").arg(reg).toLatin1().constData(), PLC_TypeKind::Int);
            m_read[reg] = var;
            m_watches.push_back(std::make_unique<WatchFrame>(plc, var));
            window.open.append(m_watches.back().get());
        }
    }
    QStringList mismatches() const
    {
        QStringList wrong;
        for (const auto &[reg, value] : m_expected) {
            if (wordValue(m_read.at(reg)) != value)
                wrong << QStringLiteral("D%1 = %2, not %3").arg(reg).arg(wordValue(m_read.at(reg))).arg(value);
        }
        return wrong;
    }

private:
    std::map<int, qint16> m_expected;
    std::map<int, PLC_VAR_PTR> m_read;
    std::vector<std::unique_ptr<WatchFrame>> m_watches;
};

// A function (returning INT) or function block of ST text.
struct StBlockText
{
    bool function;
    const char *name;
    const char *declarations;
    const char *body;
};

class StProgramsRoad : public ProjectFixture
{
protected:
    // Each block added to the PLC and typed into its editor.
    void addStBlocks(PLC_Project *plc, const std::vector<StBlockText> &blocks)
    {
        for (const StBlockText &b : blocks) {
            ProgramEditorFrame *frame =
                addBlock(b.function ? plc->getFCs() : plc->getFBs(), QString::fromLatin1(b.name), 1);
            ASSERT_TRUE(frame) << b.name;
            if (b.function)
                dynamic_cast<StEditor *>(frame->editor())->setReturnType(PLC_TypeKind::Int);
            ASSERT_TRUE(writeStBlock(frame, QString::fromLatin1(b.declarations), QString::fromLatin1(b.body)))
                << b.name;
        }
    }

    // The messages of a build that fails.
    static QString failedBuildMessages(PLC_Project *plc)
    {
        QStringList texts;
        BuildMessageCapture capture(&texts, nullptr);
        EXPECT_EQ(plc->convert(), QStringLiteral("Conversion failed"));
        return texts.join('\n');
    }

    void SetUp() override
    {
        ProjectFixture::SetUp();
        registerLadderEditor();
        registerStEditor();
    }

    // The block Calc of the declarations and body, called in Main's second network, started on
    // the simulated PLC: the D registers come to hold their expected values, and no operation
    // fails on the way (or the PLC's error word comes to hold `errorCode`, the step relays S0 to
    // S15 staying off).
    void expectCalcComputes(PLC_Project *plc, StandInMainWindow &window, const QString &declarations,
                            const QString &body, const std::map<int, qint16> &expected, int errorCode = 0)
    {
        ProgramEditorFrame *calc = addBlock(plc->getFBs(), QStringLiteral("Calc"), 1);
        ASSERT_TRUE(calc);
        ASSERT_TRUE(writeStFunctionBlockCalledFromMain(calc, plc->mainFrame(), 1, body, declarations));
        QStringList build;
        BuildMessageCapture capture(&build, nullptr);
        ModalAnswerer answerer;
        QString error;
        ASSERT_TRUE(plc->startVirUvuulation(&error)) << (answerer.texts + build).join("\n").toStdString();
        const WatchedWords words(plc, window, expected);
        const PLC_VAR_PTR code = reader(plc, "SD67", PLC_TypeKind::Int);
        WatchFrame watchCode(plc, code);
        window.open.append(&watchCode);
        std::vector<PLC_VAR_PTR> steps;
        std::vector<std::unique_ptr<WatchFrame>> watchSteps;
        for (int step = 0; errorCode != 0 && step < 16; ++step) {
            steps.push_back(reader(plc, QStringLiteral("S%1").arg(step).toLatin1().constData(), PLC_TypeKind::Bool));
            watchSteps.push_back(std::make_unique<WatchFrame>(plc, steps.back()));
            window.open.append(watchSteps.back().get());
        }
        EXPECT_TRUE(waitUntil([&] { return words.mismatches().isEmpty() && wordOf(code) == errorCode; }))
            << words.mismatches().join(", ").toStdString();
        EXPECT_EQ(wordOf(code), errorCode);
        for (size_t step = 0; step < steps.size(); ++step)
            EXPECT_FALSE(bitOn(steps[step])) << "S" << step;
        window.open.clear();
        plc->onPLCCloseConnest(false);
    }
};

// Text nested past the grammar's depth is refused by the build, which names the block's line and
// fails; "Start simulation" then asks before it runs an empty program.
TEST_F(StProgramsRoad, TextNestedPastTheGrammarsDepthFailsTheBuildAtItsLine)
{
    PLC_Project *plc = addPlc(*project, QStringLiteral("PLC_0"));
    ProgramEditorFrame *deep = addBlock(plc->getFBs(), QStringLiteral("Deep"), 1);
    ASSERT_TRUE(deep);
    ASSERT_TRUE(writeStFunctionBlockCalledFromMain(deep, plc->mainFrame(), 0, QStringLiteral("b := a;")));
    struct Case
    {
        const char *name;
        QString nest;
        const char *reason;
    };
    const char *const tooDeep = "nesting deeper than 1000 levels";
    const Case cases[] = {
        {"1001 brackets", QStringLiteral("b := ") + QString("(").repeated(1001) + "a" + QString(")").repeated(1001)
                              + ";", tooDeep},
        {"5000 IF", QString("IF a > 0 THEN ").repeated(5000) + "b := 1; " + QString("END_IF; ").repeated(5000),
         tooDeep},
        {"1001 CASE", QString("CASE a OF 1: ").repeated(1001) + "b := 1; " + QString("END_CASE; ").repeated(1001),
         tooDeep},
        {"10000 FOR", QString("FOR b := 1 TO 2 DO ").repeated(10000) + "a := 1; " + QString("END_FOR; ").repeated(10000),
         tooDeep},
        // Within the grammar's depth, but past the PLC's temporaries.
        {"999 IF", QString("IF a > 0 THEN ").repeated(999) + "b := 1; " + QString("END_IF; ").repeated(999),
         "nested IF, CASE, FOR, WHILE or REPEAT statements, each holding its temporaries; nest them less deeply"},
        {"800 CASE", QString("CASE a OF 1: ").repeated(800) + "b := 1; " + QString("END_CASE; ").repeated(800),
         "nested IF, CASE, FOR, WHILE or REPEAT statements, each holding its temporaries; nest them less deeply"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeStBlock(deep, kFb1Declarations, QStringLiteral("b := 0;\n") + c.nest));
        QStringList texts;
        {
            BuildMessageCapture capture(&texts, nullptr);
            EXPECT_EQ(plc->convert(), QStringLiteral("Conversion failed"));
        }
        const QString all = texts.join('\n');
        EXPECT_TRUE(all.contains(QString::fromLatin1(c.reason))) << all.toStdString();
        EXPECT_TRUE(all.contains(QStringLiteral(" Program Edit line:2"))) << all.toStdString();
        EXPECT_FALSE(all.contains(QStringLiteral("Build end step"))) << all.toStdString();
    }

    ModalAnswerer answerer([](QWidget *modal) {
        if (auto *box = qobject_cast<ModernMessageBox *>(modal))
            clickBoxButton(box, QMessageBox::No, QStringLiteral("Close"));
    });
    QString error;
    EXPECT_FALSE(plc->startVirUvuulation(&error));
    // One box, titled as an error, with the build's reason.
    ASSERT_EQ(answerer.texts.size(), 1) << answerer.texts.join('\n').toStdString();
    EXPECT_TRUE(answerer.texts.first().startsWith("Simulation error|The build failed, so the simulation was not started:\n"))
        << answerer.texts.first().toStdString();
    EXPECT_TRUE(answerer.texts.first().contains(QString::fromLatin1(std::end(cases)[-1].reason)))
        << answerer.texts.first().toStdString();
    EXPECT_FALSE(plc->online);
}

// One block with a variable index of every integer type, loops to the ends of their types, a
// REAL constant with an exponent, a label and its GOTO, and calls of a function of the same PLC, positional and named: the
// simulated PLC computes what the text says.
TEST_F(StProgramsRoad, IndexesLoopsLabelsAndFunctionCallsRunAsWritten)
{
    IdeSimulator sim;
    PLC_Project *plc = addPlc(*project, QStringLiteral("PLC_0"));
    StandInMainWindow window(project.get());
    ASSERT_TRUE(writeMoveToD0(plc));

    ProgramEditorFrame *add1 = addBlock(plc->getFCs(), QStringLiteral("Add1"), 1);
    ASSERT_TRUE(add1);
    auto *function = dynamic_cast<StEditor *>(add1->editor());
    ASSERT_TRUE(function);
    function->setReturnType(PLC_TypeKind::Int);
    ASSERT_TRUE(writeStBlock(add1, QStringLiteral("VAR_INPUT\n    x : INT;\nEND_VAR"), QStringLiteral("Add1 := x + 1;")));

    // Results go to D100 on: for index type n, D(100 + n) is the element written through the
    // index and read back by its number, D(120 + n) the element written by its number and read
    // through the index, D(140 + n) the last element, which nothing writes.
    const QStringList indexTypes = {"SINT", "USINT", "BYTE", "INT", "UINT", "WORD", "DINT", "UDINT", "DWORD"};
    QString declarations = kFb1Declarations + QStringLiteral("\nVAR\n    arr : ARRAY[0..10] OF INT;\n"
                                                              "    low : ARRAY[1..10] OF INT;\n"
                                                              "    count : INT;\n    n : INT;\n"
                                                              "    wide : DINT;\n    rr : REAL;\n");
    QString body;
    std::map<int, qint16> expected;
    for (int t = 0; t < indexTypes.size(); ++t) {
        const QString k = QStringLiteral("idx%1").arg(t);
        declarations += QStringLiteral("    %1 : %2;\n").arg(k, indexTypes.at(t));
        body += QStringLiteral("%1 := 3; arr[%1] := %2; D%3 := arr[3]; arr[3] := 0;\n").arg(k).arg(300 + t).arg(100 + t);
        body += QStringLiteral("arr[5] := %1; %2 := 5; D%3 := arr[%2]; arr[5] := 0;\n").arg(500 + t).arg(k).arg(120 + t);
        body += QStringLiteral("D%1 := arr[10];\n").arg(140 + t);
        expected[100 + t] = qint16(300 + t);
        expected[120 + t] = qint16(500 + t);
        expected[140 + t] = 0;
    }
    declarations += QStringLiteral("END_VAR");
    body += QStringLiteral("idx6 := 4; low[idx6] := 44; D160 := low[4];\n");
    expected[160] = 44;
    // Loops up to the largest and down to the smallest value of their types; the guards only stop
    // a loop that would run on.
    body += QStringLiteral("D170 := 0; FOR count := 32760 TO 32767 DO D170 := D170 + 1; "
                           "IF D170 > 100 THEN EXIT; END_IF; END_FOR;\n"
                           "D171 := 0; FOR count := -32760 TO -32768 BY -1 DO D171 := D171 + 1; "
                           "IF D171 > 100 THEN EXIT; END_IF; END_FOR;\n"
                           "D172 := 0; FOR wide := 2147483640 TO 2147483647 BY 2 DO D172 := D172 + 1; "
                           "IF D172 > 100 THEN EXIT; END_IF; END_FOR;\n"
                           "n := 5; D173 := 0; FOR count := 1 TO n DO n := 10; D173 := D173 + 1; END_FOR;\n");
    expected[170] = 8;
    expected[171] = 9;
    expected[172] = 4;
    expected[173] = 5;
    // A REAL constant in the exponent form.
    body += QStringLiteral("rr := 2.0; rr := rr + -1.0E38; D176 := 0; IF rr < -9.0E37 THEN D176 := 1; END_IF;\n");
    expected[176] = 1;
    // A label of the text and the GOTO that jumps back to it.
    body += QStringLiteral("D175 := 0;\nagain:\nD175 := D175 + 1; IF D175 < 3 THEN GOTO again; END_IF;\n");
    expected[175] = 3;
    body += QStringLiteral("D180 := Add1(5); D181 := Add1(x := a); b := Add1(Add1(a));");
    expected[180] = 6;
    expected[181] = 43;
    expected[1] = 44;

    ProgramEditorFrame *calc = addBlock(plc->getFBs(), QStringLiteral("Calc"), 1);
    ASSERT_TRUE(calc);
    ASSERT_TRUE(writeStFunctionBlockCalledFromMain(calc, plc->mainFrame(), 1, body, declarations));

    QStringList build;
    BuildMessageCapture capture(&build, nullptr);
    ModalAnswerer answerer;
    QString error;
    ASSERT_TRUE(plc->startVirUvuulation(&error)) << (answerer.texts + build).join("\n").toStdString();
    EXPECT_EQ(answerer.texts, QStringList({"Waiting|Waiting for configuration simulation"}));
    EXPECT_TRUE(build.join('\n').startsWith(QStringLiteral("Info:Build end step: "))) << build.join('\n').toStdString();

    const WatchedWords words(plc, window, expected);
    const auto mismatches = [&words] { return words.mismatches(); };
    StopRunButton *button = ProjectTree::runStopButton(window.tree, plc->plcTreeItem());
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(waitUntil([&] { return button->isChecked() && mismatches().isEmpty(); }))
        << mismatches().join(", ").toStdString();
    window.open.clear();
    plc->onPLCCloseConnest(false);
}

} // namespace

namespace {

// Declarations the reader refuses fail the build with the reader's reason, not with a "not
// found" at every use of what they declare.
TEST_F(StProgramsRoad, RefusedDeclarationsFailTheBuildWithTheirReason)
{
    QString many = kFb1Declarations + QStringLiteral("\nVAR\n");
    for (int n = 0; n < 1000; ++n)
        many += QStringLiteral("    v%1 : INT;\n").arg(n);
    many += QStringLiteral("END_VAR");
    QString timers = kFb1Declarations + QStringLiteral("\nVAR\n");
    for (int n = 0; n < 256; ++n)
        timers += QStringLiteral("    t%1 : TON;\n").arg(n);
    timers += QStringLiteral("END_VAR");
    struct Case
    {
        const char *name;
        QString declarations;
        QString reason;
    };
    const Case cases[] = {
        {"256 instances", timers,
         QStringLiteral("Instance t255 is one too many: a block holds at most 255 function block instances")},
        {"1002 variables", many, QStringLiteral("Variable v998 is one too many: a block declares at most 1000 variables")},
        {"STRING[255]", kFb1Declarations + QStringLiteral("\nVAR\n    s : STRING[255];\nEND_VAR"),
         QStringLiteral("STRING length must be between 1 and")},
        {"70000 elements", kFb1Declarations + QStringLiteral("\nVAR\n    big : ARRAY[0..69999] OF BOOL;\nEND_VAR"),
         QStringLiteral("has more than")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PLC_Project *plc = addPlc(*project, QStringLiteral("PLC_%1").arg(int(&c - cases)));
        ProgramEditorFrame *block = addBlock(plc->getFBs(), QStringLiteral("Many"), 1);
        ASSERT_TRUE(block);
        ASSERT_TRUE(writeStFunctionBlockCalledFromMain(block, plc->mainFrame(), 0, QStringLiteral("b := a;")));
        auto *editor = dynamic_cast<StEditor *>(block->editor());
        ASSERT_TRUE(editor);
        editor->varEditForm()->setDeclarationText(c.declarations);
        editor->editForm()->setTextSilently(QStringLiteral("b := a;\nv998 := 1; s := 'x'; big[1] := TRUE;"));
        QStringList texts;
        {
            BuildMessageCapture capture(&texts, nullptr);
            EXPECT_EQ(plc->convert(), QStringLiteral("Conversion failed"));
        }
        const QString all = texts.join('\n');
        EXPECT_TRUE(all.contains(c.reason)) << all.toStdString();
        EXPECT_FALSE(all.contains(QStringLiteral("not found"))) << all.toStdString();
        project->removePlc(plc);
    }
}

// What no operator or constant of the PLC can take is said once, in the terms of the text.
TEST_F(StProgramsRoad, OperandsThePlcCannotTakeAreNamedOnce)
{
    PLC_Project *plc = addPlc(*project, QStringLiteral("PLC_0"));
    ProgramEditorFrame *block = addBlock(plc->getFBs(), QStringLiteral("Wide"), 1);
    ASSERT_TRUE(block);
    const QString declarations = kFb1Declarations + QStringLiteral("\nVAR\n    l : LINT;\n    lr : LREAL;\n"
                                                                   "    t : TIME;\nEND_VAR");
    ASSERT_TRUE(writeStFunctionBlockCalledFromMain(block, plc->mainFrame(), 0, QStringLiteral("b := a;"), declarations));
    const std::pair<const char *, const char *> cases[] = {
        {"l := l + 1;", "The operator ADD has no 64-bit form: l is LINT; compute in DINT, UDINT or REAL"},
        {"lr := lr * 2.0;", "The operator MUL has no 64-bit form: lr is LREAL; compute in DINT, UDINT or REAL"},
        {"t := T#-1ms;", "TIME constant T#-1ms is negative: the PLC takes TIME constants from T#0ms up"},
    };
    for (const auto &[code, message] : cases) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(writeStBlock(block, declarations, QStringLiteral("b := a;\n") + QString::fromLatin1(code)));
        QStringList texts;
        {
            BuildMessageCapture capture(&texts, nullptr);
            EXPECT_EQ(plc->convert(), QStringLiteral("Conversion failed"));
        }
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_EQ(texts.first(), QStringLiteral("Error: %1 Program Edit line:2").arg(QString::fromLatin1(message)))
            << texts.join('\n').toStdString();
        EXPECT_LE(texts.size(), 3) << texts.join('\n').toStdString();
    }
}

// A chain of branches longer than a jump reaches is one message at the statement's line, not
// one a jump of the chain.
TEST_F(StProgramsRoad, AChainPastTheJumpsReachIsNamedOnceAtItsLine)
{
    PLC_Project *plc = addPlc(*project, QStringLiteral("PLC_0"));
    ProgramEditorFrame *block = addBlock(plc->getFBs(), QStringLiteral("Chain"), 1);
    ASSERT_TRUE(block);
    QString body = QStringLiteral("b := 0;\nIF a = 0 THEN\n    b := 0;\n");
    for (int i = 1; i < 1500; ++i)
        body += QStringLiteral("ELSIF a = %1 THEN\n    b := %1;\n").arg(i);
    body += QStringLiteral("END_IF;");
    ASSERT_TRUE(writeStFunctionBlockCalledFromMain(block, plc->mainFrame(), 0, body));
    QStringList texts;
    {
        BuildMessageCapture capture(&texts, nullptr);
        EXPECT_EQ(plc->convert(), QStringLiteral("Conversion failed"));
    }
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.size(), 2) << texts.mid(0, 5).join('\n').toStdString();
    // The first branch's jump to the end of the chain is the first too long.
    EXPECT_TRUE(texts.first().startsWith(QStringLiteral("Error: A jump of "))) << texts.first().toStdString();
    EXPECT_TRUE(texts.first().endsWith(QStringLiteral(" code words is past the machine's reach (a jump reaches up to "
                                                      "32767 code words forward and 32768 back): split the statement "
                                                      "into smaller ones Program Edit line:3")))
        << texts.first().toStdString();
}

// A label placed twice fails the build at the line of its second place; a function called with a
// bracketed negative constant for a DINT input and with a named one computes with it.
TEST_F(StProgramsRoad, LabelsAndBracketedConstantsOfCalls)
{
    IdeSimulator sim;
    PLC_Project *plc = addPlc(*project, QStringLiteral("PLC_0"));
    StandInMainWindow window(project.get());
    ProgramEditorFrame *half = addBlock(plc->getFCs(), QStringLiteral("Half"), 1);
    ASSERT_TRUE(half);
    auto *function = dynamic_cast<StEditor *>(half->editor());
    ASSERT_TRUE(function);
    function->setReturnType(PLC_TypeKind::Int);
    ASSERT_TRUE(writeStBlock(half, QStringLiteral("VAR_INPUT\n    k : DINT;\nEND_VAR"),
                             QStringLiteral("Half := DINT_TO_INT(k / 1000000);")));
    ProgramEditorFrame *calc = addBlock(plc->getFBs(), QStringLiteral("Calc"), 1);
    ASSERT_TRUE(calc);
    ASSERT_TRUE(writeStFunctionBlockCalledFromMain(calc, plc->mainFrame(), 0,
                                                   QStringLiteral("b := a;\nagain:\nb := 1;\nagain:\nb := 2;")));
    QStringList texts;
    {
        BuildMessageCapture capture(&texts, nullptr);
        EXPECT_EQ(plc->convert(), QStringLiteral("Conversion failed"));
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("Error: Label again is placed more than once Program Edit line:4")))
        << texts.join('\n').toStdString();

    ProgramEditorFrame *scale = addBlock(plc->getFBs(), QStringLiteral("Scale"), 1);
    ASSERT_TRUE(scale);
    ASSERT_TRUE(writeStBlock(scale, QStringLiteral("VAR_INPUT\n    k : DINT;\nEND_VAR\nVAR_OUTPUT\n    q : INT;\nEND_VAR"),
                             QStringLiteral("q := DINT_TO_INT(k / 1000000);")));
    ASSERT_TRUE(writeStBlock(calc, kFb1Declarations + QStringLiteral("\nVAR\n    s : Scale;\nEND_VAR"),
                             QStringLiteral("b := a;\nD200 := Half(k := (-2147483645));\nD201 := Half((-7000000));\n"
                                            "s(k := (-2147483645));\nD202 := s.q;\ns(k := (-(5000000)));\n"
                                            "D203 := s.q;")));
    QStringList build;
    BuildMessageCapture capture(&build, nullptr);
    ModalAnswerer answerer;
    QString error;
    ASSERT_TRUE(plc->startVirUvuulation(&error)) << (answerer.texts + build).join("\n").toStdString();
    const PLC_VAR_PTR first = reader(plc, "D200", PLC_TypeKind::Int);
    const PLC_VAR_PTR second = reader(plc, "D201", PLC_TypeKind::Int);
    const PLC_VAR_PTR third = reader(plc, "D202", PLC_TypeKind::Int);
    const PLC_VAR_PTR fourth = reader(plc, "D203", PLC_TypeKind::Int);
    WatchFrame watchFirst(plc, first), watchSecond(plc, second), watchThird(plc, third), watchFourth(plc, fourth);
    window.open = {&watchFirst, &watchSecond, &watchThird, &watchFourth};
    EXPECT_TRUE(waitUntil([&] {
        return wordValue(first) == -2147 && wordValue(second) == -7 && wordValue(third) == -2147
               && wordValue(fourth) == -5;
    })) << wordValue(first) << " " << wordValue(second) << " " << wordValue(third) << " " << wordValue(fourth) << "\n"
        << build.join('\n').toStdString();
    window.open.clear();
    plc->onPLCCloseConnest(false);
}

// Pointers passed to a function and a function block, to a block's own local (a one-byte one in
// the upper byte of its word too, and an in-out bound to one), to an array and to a D register,
// read and written through; a double NOT of a literal past DINT; a REAL without a point, a DATE
// and an element of a constant array: the simulated PLC computes what the text says.
TEST_F(StProgramsRoad, PointersWideNotsAndLiteralFormsRunAsWritten)
{
    IdeSimulator sim;
    PLC_Project *plc = addPlc(*project, QStringLiteral("PLC_0"));
    StandInMainWindow window(project.get());
    ASSERT_TRUE(writeMoveToD0(plc));

    ProgramEditorFrame *deref = addBlock(plc->getFCs(), QStringLiteral("Deref"), 1);
    ASSERT_TRUE(deref);
    auto *function = dynamic_cast<StEditor *>(deref->editor());
    ASSERT_TRUE(function);
    function->setReturnType(PLC_TypeKind::Real);
    ASSERT_TRUE(writeStBlock(deref, QStringLiteral("VAR_INPUT\n    pt : POINTER TO REAL;\nEND_VAR\nVAR\n"
                                                   "    q : POINTER TO REAL;\nEND_VAR"),
                             QStringLiteral("q := pt;\nDeref := q^;\npt^ := pt^ * 2.0;")));
    ProgramEditorFrame *scale = addBlock(plc->getFBs(), QStringLiteral("ScaleAll"), 1);
    ASSERT_TRUE(scale);
    ASSERT_TRUE(writeStBlock(scale, QStringLiteral("VAR_INPUT\n    pa : POINTER TO ARRAY[0..3] OF INT;\n"
                                                   "    pd : POINTER TO INT;\nEND_VAR\nVAR\n    i : INT;\nEND_VAR"),
                             QStringLiteral("FOR i := 0 TO 3 DO\n    pa^[i] := pa^[i] * 3;\nEND_FOR;\n"
                                            "pd^ := pd^ + 1;")));
    // One-byte values after a BOOL lie in the upper byte of their word: a pointer to them, and an
    // in-out bound to one, starts there.
    ProgramEditorFrame *bytes = addBlock(plc->getFBs(), QStringLiteral("ByteRead"), 1);
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(writeStBlock(bytes, QStringLiteral("VAR_IN_OUT\n    io : USINT;\nEND_VAR\nVAR\n    g : BOOL;\n"
                                                   "    b0 : USINT;\nEND_VAR\nVAR_TEMP\n    q : POINTER TO USINT;\nEND_VAR"),
                             QStringLiteral("b0 := 5;\nq := ADR(b0);\nio := q^ + io;")));
    const QString declarations = kFb1Declarations + QStringLiteral(
        "\nVAR\n    x : REAL;\n    r : REAL;\n    v : ARRAY[0..3] OF INT;\n    s : ScaleAll;\n    ui : UINT;\n"
        "    w : WORD;\n    day : DATE;\n    rb : ByteRead;\n    flag : BOOL;\n    ub : USINT;\n"
        "    pu : POINTER TO USINT;\nEND_VAR\nVAR CONSTANT\n    SQUARES : ARRAY[0..3] OF INT := [0, 1, 4, 9];\n"
        "END_VAR");
    const QString body = QStringLiteral(
        "b := a;\nx := 2.5;\nr := Deref(pt := ADR(x));\nD200 := REAL_TO_INT(r * 10.0);\n"
        "D201 := REAL_TO_INT(x * 10.0);\n"
        "v[0] := 1; v[1] := 2; v[2] := 3; v[3] := 4; D210 := 41;\n"
        "s(pa := ADR(v), pd := ADR(D210));\nD202 := v[0] + v[1] + v[2] + v[3];\n"
        "ui := SHR(NOT (NOT 16#FFFFFFFE), 16);\nD203 := UINT_TO_INT(ui - 65000);\n"
        "w := SHR(NOT (NOT 16#FFFF0000), 16);\nD204 := WORD_TO_INT(w AND 16#7FFF);\n"
        "r := 2E3;\nD205 := REAL_TO_INT(r);\nday := D#1970-01-03;\nD206 := 0;\nIF day > D#1970-01-02 AND day < D#1970-01-04 THEN\n    D206 := 2;\nEND_IF;\n"
        "D207 := SQUARES[3];\nub := 2;\nrb(io := ub);\nD208 := USINT_TO_INT(ub);\npu := ADR(ub);\n"
        "pu^ := pu^ + 10;\nD209 := USINT_TO_INT(ub);");
    const std::map<int, qint16> expected = {{200, 25}, {201, 50}, {202, 30}, {210, 42}, {203, 535},
                                            {204, 0x7FFF}, {205, 2000}, {206, 2}, {207, 9},
                                            {208, 7},    {209, 17}};
    // Every scan starts its values afresh, so each scan leaves the same ones.
    expectCalcComputes(plc, window, declarations, body, expected);
}

// A pointer is one value wherever it lives: held in a variable and given to a function (called
// with no ADR anywhere, or with one elsewhere too), to a block's input, through an instance to a
// function and on through another instance, as an output (written through from outside too) and
// an in-out; a block's pointer, in VAR
// or VAR_OUTPUT, to its own SINT, USINT and last INT, to a VAR_TEMP declared last and inside a
// nested instance to that instance's last INT; a value read through a block's pointer input given to
// a function, and a result written through a pointer, then another call of the same function. Read
// and written through, on the simulated PLC, with no operation error.
TEST_F(StProgramsRoad, APointerIsOneValueInEveryPlaceAndCall)
{
    IdeSimulator sim;
    PLC_Project *plc = addPlc(*project, QStringLiteral("PLC_0"));
    StandInMainWindow window(project.get());
    ASSERT_TRUE(writeMoveToD0(plc));
    addStBlocks(plc, {
        {true, "Rd", "VAR_INPUT\n    pt : POINTER TO INT;\nEND_VAR", "Rd := pt^;"},
        {true, "Wr", "VAR_INPUT\n    pt : POINTER TO INT;\n    v : INT;\nEND_VAR", "pt^ := v;\nWr := v;"},
        {true, "Sum3", "VAR_INPUT\n    pt : POINTER TO ARRAY[0..2] OF INT;\nEND_VAR\nVAR\n    i : INT;\nEND_VAR",
         "Sum3 := 0;\nFOR i := 0 TO 2 DO\n    Sum3 := Sum3 + pt^[i];\nEND_FOR;"},
        {true, "Bump", "VAR_IN_OUT\n    pt : POINTER TO INT;\nEND_VAR", "pt^ := pt^ + 1;\nBump := pt^;"},
        {false, "Take", "VAR_INPUT\n    pin : POINTER TO INT;\nEND_VAR\nVAR_OUTPUT\n    v : INT;\nEND_VAR",
         "v := pin^;\npin^ := pin^ + 1000;"},
        {false, "OwnBytes",
         "VAR_OUTPUT\n    qs : POINTER TO SINT;\n    r1 : INT;\n    r2 : INT;\n    r3 : INT;\n    r4 : INT;\n"
         "    r5 : INT;\n    r6 : INT;\nEND_VAR\nVAR\n    g : BOOL;\n    s : SINT;\n    qu : POINTER TO USINT;\n"
         "    u : USINT;\n    qi : POINTER TO INT;\n    i : INT;\nEND_VAR",
         "s := -5; u := 200; i := 1234;\nqs := ADR(s); qu := ADR(u); qi := ADR(i);\n"
         "r1 := SINT_TO_INT(qs^); r3 := USINT_TO_INT(qu^); r5 := qi^;\nqs^ := 7; qu^ := 9; qi^ := 99;\n"
         "r2 := SINT_TO_INT(s); r4 := USINT_TO_INT(u); r6 := i;"},
        {false, "OwnTemp", "VAR_OUTPUT\n    r1 : INT;\n    r2 : INT;\nEND_VAR\nVAR\n    q : POINTER TO INT;\nEND_VAR\n"
                           "VAR_TEMP\n    t : INT;\nEND_VAR",
         "t := 55; q := ADR(t);\nr1 := q^;\nq^ := 66;\nr2 := t;"},
        {false, "Inner", "VAR_OUTPUT\n    o : INT;\n    w : INT;\nEND_VAR\nVAR\n    q : POINTER TO INT;\n    g : BOOL;\n"
                         "    last : INT;\nEND_VAR",
         "last := 31; q := ADR(last);\no := q^;\nq^ := 40;\nw := last;"},
        {false, "Outer", "VAR_OUTPUT\n    v : INT;\n    w : INT;\nEND_VAR\nVAR\n    n1 : Inner;\nEND_VAR",
         "n1();\nv := n1.o; w := n1.w;"},
        {false, "Pass", "VAR_INPUT\n    pin : POINTER TO INT;\nEND_VAR\nVAR_OUTPUT\n    g1 : INT;\n    g2 : INT;\n"
                        "    g3 : INT;\nEND_VAR\nVAR\n    z : INT;\n    own : INT;\nEND_VAR",
         "g1 := Rd(pt := pin);\ng2 := pin^;\nz := Wr(pt := ADR(own), v := pin^);\ng3 := own;\n"
         "z := Wr(pt := pin, v := 321);"},
        {false, "Relay", "VAR_INPUT\n    pin : POINTER TO INT;\nEND_VAR\nVAR_OUTPUT\n    g : INT;\nEND_VAR\nVAR\n"
                         "    mine : POINTER TO INT;\n    ps : Pass;\nEND_VAR",
         "mine := pin;\nps(pin := mine);\ng := ps.g1;"},
        {false, "Give", "VAR_OUTPUT\n    po : POINTER TO INT;\nEND_VAR\nVAR\n    mine : INT;\nEND_VAR",
         "mine := 88;\npo := ADR(mine);"},
        // A result written through a pointer to the in-out's element, then another call of the function.
        {false, "Fill", "VAR_IN_OUT\n    arr : ARRAY[0..2] OF INT;\nEND_VAR\nVAR\n    q : POINTER TO INT;\n"
                        "    q2 : POINTER TO INT;\n    a1 : INT;\n    a2 : INT;\nEND_VAR",
         "a1 := 5; a2 := 0; q := ADR(a1); q2 := ADR(a2);\narr[1] := Rd(pt := q);\na2 := Rd(pt := q2);"},
    });
    ASSERT_FALSE(HasFatalFailure());
    const QString declarations = kFb1Declarations + QStringLiteral(
        "\nVAR\n    cnt : INT;\n    x : INT;\n    p : POINTER TO INT;\n    arr : ARRAY[0..2] OF INT;\n"
        "    pa : POINTER TO ARRAY[0..2] OF INT;\n    t1 : Take;\n    o1 : OwnBytes;\n    o2 : OwnTemp;\n"
        "    ou : Outer;\n    n : INT;\n    ps : Pass;\n    y : INT;\n    pp : POINTER TO INT;\n    rl : Relay;\n"
        "    gv : Give;\n    pg : POINTER TO INT;\n    fl : Fill;\n    a3 : ARRAY[0..2] OF INT;\nEND_VAR");
    const QString body = QStringLiteral(
        "b := a;\ncnt := cnt + 1;\n"
        "x := 11; p := ADR(x);\nD200 := Rd(pt := p);\nD201 := Wr(pt := p, v := 21);\nD202 := x;\n"
        "arr[0] := 10; arr[1] := 5; arr[2] := -3; pa := ADR(arr);\nD203 := Sum3(pt := pa);\n"
        "D204 := Sum3(pt := ADR(arr));\n"
        "x := 30;\nt1(pin := p);\nD205 := t1.v;\nD206 := x;\n"
        "o1();\nD207 := o1.r1; D208 := o1.r2; D209 := o1.r3; D210 := o1.r4; D211 := o1.r5; D212 := o1.r6;\n"
        "D213 := SINT_TO_INT(o1.qs^);\n"
        "o2();\nD214 := o2.r1; D215 := o2.r2;\nou();\nD216 := ou.v; D217 := ou.w;\n"
        "n := 123;\nps(pin := ADR(n));\nD218 := ps.g1; D219 := ps.g2; D220 := n;\n"
        "y := 77; pp := ADR(y);\nrl(pin := pp);\nD221 := rl.g; D222 := y;\n"
        "gv(po => pg);\nD223 := pg^;\nD224 := Rd(pt := gv.po);\ngv.po^ := 44;\nD227 := pg^;\n"
        "x := 5;\nD225 := Bump(pt := p);\nD226 := x;\nD228 := ps.g3;\nfl(arr := a3);\nD229 := a3[1];");
    const std::map<int, qint16> expected = {
        {200, 11}, {201, 21},  {202, 21},  {203, 12}, {204, 12}, {205, 30}, {206, 1030}, {207, -5},
        {208, 7},  {209, 200}, {210, 9},   {211, 1234}, {212, 99}, {213, 7}, {214, 55}, {215, 66},
        {216, 31}, {217, 40},  {218, 123}, {219, 123}, {220, 321}, {221, 77}, {222, 321}, {223, 88},
        {224, 88}, {225, 6},   {226, 6},   {227, 44},  {228, 123}, {229, 5}};
    expectCalcComputes(plc, window, declarations, body, expected);
}

// A pointer sum counts its offset in bytes, as SIZEOF does: p + SIZEOF(T) is the next T, forward
// and back, the offset first or second, by a constant or a variable of any integer type, over INT, DINT, REAL and one-byte
// elements (the odd byte of a word too); read and written through on the simulated PLC.
TEST_F(StProgramsRoad, APointerSumCountsItsOffsetInBytes)
{
    IdeSimulator sim;
    PLC_Project *plc = addPlc(*project, QStringLiteral("PLC_0"));
    StandInMainWindow window(project.get());
    ASSERT_TRUE(writeMoveToD0(plc));
    const QString declarations = kFb1Declarations + QStringLiteral(
        "\nVAR\n    ai : ARRAY[0..4] OF INT;\n    ad : ARRAY[0..2] OF DINT;\n    ar : ARRAY[0..2] OF REAL;\n"
        "    ab : ARRAY[0..3] OF SINT;\n    p : POINTER TO INT;\n    pd : POINTER TO DINT;\n"
        "    pr : POINTER TO REAL;\n    ps : POINTER TO SINT;\n    q : POINTER TO INT;\n    qs : POINTER TO SINT;\n"
        "    k : USINT;\n    j : DINT;\nEND_VAR");
    const QString body = QStringLiteral(
        "b := a;\nai[0] := 10; ai[1] := 11; ai[2] := 12; ai[3] := 13; ai[4] := 14;\n"
        "ad[0] := 100000; ad[1] := 200000; ad[2] := 300000;\nar[0] := 1.5; ar[1] := 2.5; ar[2] := 3.5;\n"
        "ab[0] := -1; ab[1] := -2; ab[2] := -3; ab[3] := -4;\n"
        "p := ADR(ai[0]);\nq := p + SIZEOF(ai[0]); D200 := q^;\nq := p + 4; D201 := q^;\n"
        "k := 3; q := p + k * 2; D202 := q^;\n"
        "p := ADR(ai[4]);\nq := p - 2; D203 := q^;\nj := 8; p := p - j;\nD204 := p^;\nq := 2 + p; q^ := 99;\n"
        "D205 := ai[1];\npd := ADR(ad[0]);\npd := pd + SIZEOF(DINT); D206 := DINT_TO_INT(pd^ / 1000);\n"
        "pr := ADR(ar[0]);\npr := pr + 2 * SIZEOF(REAL); D207 := REAL_TO_INT(pr^ * 10.0);\n"
        "ps := ADR(ab[0]);\nqs := ps + 1; D208 := SINT_TO_INT(qs^);\nqs := ps + 2; D209 := SINT_TO_INT(qs^);\n"
        "qs := ps + 3; qs^ := 7;\nD210 := SINT_TO_INT(ab[3]);\nD211 := SINT_TO_INT(ab[2]);");
    const std::map<int, qint16> expected = {{200, 11}, {201, 12}, {202, 13}, {203, 13}, {204, 10}, {205, 99},
                                            {206, 200}, {207, 35}, {208, -2}, {209, -3}, {210, 7},  {211, -3}};
    expectCalcComputes(plc, window, declarations, body, expected);
}

// A BOOL is packed into one bit and SIZEOF(BOOL) is 1: a pointer to one moves by BOOLs, so p + SIZEOF(a[0])
// is the next element of a BOOL array, in the block and through a function's pointer input; pointers compare
// with each other and with 0; a pointer to BOOL moved by the bytes of a wider SIZEOF is refused at its line.
TEST_F(StProgramsRoad, APointerToBoolStepsByItsElements)
{
    IdeSimulator sim;
    PLC_Project *plc = addPlc(*project, QStringLiteral("PLC_0"));
    StandInMainWindow window(project.get());
    ASSERT_TRUE(writeMoveToD0(plc));
    addStBlocks(plc, {{true, "CountTrue",
                       "VAR_INPUT\n    q : POINTER TO BOOL;\n    n : INT;\nEND_VAR\nVAR\n    i : INT;\nEND_VAR",
                       "CountTrue := 0;\nFOR i := 1 TO n DO\n    IF q^ THEN\n        CountTrue := CountTrue + 1;\n"
                       "    END_IF;\n    q := q + SIZEOF(q^);\nEND_FOR;"}});
    ASSERT_FALSE(HasFatalFailure());
    const QString declarations = kFb1Declarations + QStringLiteral(
        "\nVAR\n    bits : ARRAY[0..15] OF BOOL;\n    p : POINTER TO BOOL;\n    q : POINTER TO BOOL;\n"
        "    unset : POINTER TO BOOL;\nEND_VAR");
    const QString body = QStringLiteral(
        "b := a;\nbits[0] := TRUE; bits[1] := TRUE; bits[2] := TRUE; bits[3] := FALSE; bits[8] := FALSE;\n"
        "p := ADR(bits[0]);\nq := p + 1 * SIZEOF(bits[0]);\nD200 := BOOL_TO_INT(q = ADR(bits[1]));\n"
        "bits[1] := FALSE; D201 := BOOL_TO_INT(NOT q^); bits[1] := TRUE;\n"
        "q := q + 2 * SIZEOF(BOOL); q^ := TRUE; D202 := BOOL_TO_INT(bits[3] AND NOT bits[10]);\nq^ := FALSE;\n"
        "D203 := CountTrue(q := ADR(bits[0]), n := 4);\nD204 := CountTrue(p, 16);\n"
        "q := p + 15; q := q - SIZEOF(bits[0]); q^ := TRUE; D205 := BOOL_TO_INT(bits[14]); bits[14] := FALSE;\n"
        "D206 := DINT_TO_INT(SIZEOF(bits));\nD207 := BOOL_TO_INT(q > p AND p <> 0 AND NOT (q <= p));\n"
        "D208 := BOOL_TO_INT(unset = 0 AND unset < p);");
    const std::map<int, qint16> expected = {{200, 1}, {201, 1}, {202, 1}, {203, 3}, {204, 3},
                                            {205, 1}, {206, 2}, {207, 1}, {208, 1}};
    expectCalcComputes(plc, window, declarations, body, expected);

    PLC_Project *refused = addPlc(*project, QStringLiteral("PLC_1"));
    ProgramEditorFrame *calc = addBlock(refused->getFBs(), QStringLiteral("Calc"), 1);
    ASSERT_TRUE(calc);
    ASSERT_TRUE(writeStFunctionBlockCalledFromMain(calc, refused->mainFrame(), 0,
                                                   QStringLiteral("b := a;\np := ADR(bits[0]);\nq := p + SIZEOF(bits);"),
                                                   declarations));
    const QString all = failedBuildMessages(refused);
    EXPECT_TRUE(all.contains(QStringLiteral("SIZEOF(bits) counts the 2 bytes of ARRAY[0..15] OF BOOL")))
        << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral(" Program Edit line:3"))) << all.toStdString();
}

// A pointer to a relay reaches that relay, whichever bit of its word it is: read and written through,
// given to a function's pointer input, compared, and moved by BOOLs by a constant and by a variable;
// M, Y and S alike, on the simulated PLC.
TEST_F(StProgramsRoad, APointerToARelayReachesThatRelay)
{
    IdeSimulator sim;
    PLC_Project *plc = addPlc(*project, QStringLiteral("PLC_0"));
    StandInMainWindow window(project.get());
    ASSERT_TRUE(writeMoveToD0(plc));
    addStBlocks(plc, {{true, "SetBit", "VAR_INPUT\n    q : POINTER TO BOOL;\nEND_VAR", "q^ := TRUE;\nSetBit := 1;"}});
    ASSERT_FALSE(HasFatalFailure());
    const QString declarations = kFb1Declarations + QStringLiteral(
        "\nVAR\n    p : POINTER TO BOOL;\n    i : INT;\nEND_VAR");
    const QString body = QStringLiteral(
        "b := a;\nM96 := FALSE; M100 := TRUE;\np := ADR(M100); D200 := BOOL_TO_INT(p^);\n"
        "M101 := FALSE; p := ADR(M101); p^ := TRUE;\nD201 := BOOL_TO_INT(M101) + 2 * BOOL_TO_INT(M96);\n"
        "M200 := FALSE; M205 := FALSE; D202 := SetBit(q := ADR(M205));\n"
        "D203 := BOOL_TO_INT(M205) + 2 * BOOL_TO_INT(M200);\nD204 := 5 + BOOL_TO_INT(ADR(M100) = ADR(M103));\n"
        "i := 7; p := ADR(M100) + i; p^ := TRUE;\nD205 := BOOL_TO_INT(M107) + 2 * BOOL_TO_INT(M156);\n"
        "p := ADR(M110) - 3; D206 := BOOL_TO_INT(p = ADR(M107) AND p > ADR(M106));\n"
        "p := ADR(Y5); p^ := TRUE; D207 := BOOL_TO_INT(Y5) + 2 * BOOL_TO_INT(Y0);\n"
        "p := ADR(S21); p^ := TRUE; D208 := BOOL_TO_INT(S21) + 2 * BOOL_TO_INT(S16);");
    const std::map<int, qint16> expected = {{200, 1}, {201, 1}, {202, 1}, {203, 1}, {204, 5},
                                            {205, 1}, {206, 1}, {207, 1}, {208, 1}};
    expectCalcComputes(plc, window, declarations, body, expected);
}

// An in-out given a literal, a named constant or an expression of any type takes its value through a
// temporary of its own type, which the callee reads and changes, the constant keeping its value: in
// functions by name and by position and in a block's instance; no operation fails.
TEST_F(StProgramsRoad, AnInOutGivenALiteralOrAConstantTakesItsValue)
{
    IdeSimulator sim;
    PLC_Project *plc = addPlc(*project, QStringLiteral("PLC_0"));
    StandInMainWindow window(project.get());
    ASSERT_TRUE(writeMoveToD0(plc));
    addStBlocks(plc, {
        {true, "IncI", "VAR_IN_OUT\n    v : INT;\nEND_VAR", "v := v + 1;\nIncI := v;"},
        {true, "IsOn", "VAR_IN_OUT\n    f : BOOL;\nEND_VAR", "IsOn := BOOL_TO_INT(f);\nf := NOT f;"},
        {true, "Twice", "VAR_IN_OUT\n    r : REAL;\nEND_VAR", "r := r * 2.0;\nTwice := REAL_TO_INT(r * 10.0);"},
        {true, "LenS", "VAR_IN_OUT\n    s : STRING[10];\nEND_VAR", "LenS := LEN(s);\ns := 'abcdefghi';"},
        {true, "MsT", "VAR_IN_OUT\n    t : TIME;\nEND_VAR", "MsT := DINT_TO_INT(TIME_TO_DINT(t));"},
        {true, "WordOf", "VAR_IN_OUT\n    w : WORD;\nEND_VAR", "WordOf := WORD_TO_INT(w);\nw := 0;"},
        {true, "Kilo", "VAR_IN_OUT\n    d : DINT;\nEND_VAR", "Kilo := DINT_TO_INT(d / 1000);"},
        {true, "Small", "VAR_IN_OUT\n    u : USINT;\nEND_VAR", "Small := USINT_TO_INT(u);"},
        {false, "Acc", "VAR_IN_OUT\n    v : INT;\nEND_VAR\nVAR_OUTPUT\n    o : INT;\nEND_VAR", "v := v + 2;\no := v;"},
    });
    ASSERT_FALSE(HasFatalFailure());
    const QString declarations = kFb1Declarations + QStringLiteral(
        "\nVAR CONSTANT\n    SEVEN : INT := 7;\nEND_VAR\nVAR\n    a1 : Acc;\n    k : INT;\nEND_VAR");
    const QString body = QStringLiteral(
        "b := a;\nD200 := IncI(v := 5);\nD201 := IncI(SEVEN);\nk := 3; D202 := IncI(v := k + 1); D203 := k;\n"
        "D204 := IsOn(f := TRUE);\nD205 := IsOn(FALSE);\nD206 := Twice(r := 2.5);\nD207 := LenS(s := 'abc');\n"
        "D208 := MsT(T#1s500ms);\nD209 := WordOf(w := 16#10);\nD210 := Kilo(100000);\nD211 := Small(200);\n"
        "a1(v := 5); D212 := a1.o;\na1(SEVEN); D213 := a1.o;\nD214 := SEVEN;\n"
        "D215 := LEN(DELETE(IN := 'ABC', L := 1, P := 3));\nD216 := FIND(REPLACE('ABC', 'xy', 1, 3), 'Bxy');");
    const std::map<int, qint16> expected = {{200, 6},    {201, 8},  {202, 5},   {203, 3}, {204, 1}, {205, 0},
                                            {206, 50},   {207, 3},  {208, 1500}, {209, 16}, {210, 100},
                                            {211, 200},  {212, 7},  {213, 9},   {214, 7}, {215, 2}, {216, 2}};
    expectCalcComputes(plc, window, declarations, body, expected);
}

// A pointer nothing has set, or set back to none with p := 0, is 0, as comparing with 0 tells: a
// write through it is an operation error the PLC reports in its error word, and lands nowhere
// (the step relays at address 0 stay off); a read through it leaves its target as it was.
TEST_F(StProgramsRoad, AWriteThroughAPointerNothingSetIsAnOperationError)
{
    IdeSimulator sim;
    PLC_Project *plc = addPlc(*project, QStringLiteral("PLC_0"));
    StandInMainWindow window(project.get());
    ASSERT_TRUE(writeMoveToD0(plc));
    const QString declarations = kFb1Declarations + QStringLiteral(
        "\nVAR\n    w : POINTER TO INT;\n    q : POINTER TO INT;\n    pb : POINTER TO BOOL;\n    v : INT;\nEND_VAR");
    const QString body = QStringLiteral(
        "b := a;\nD200 := BOOL_TO_INT(w = 0);\nq := ADR(D220); q^ := 4; D201 := q^;\nq := 0; D202 := BOOL_TO_INT(q = 0);\n"
        "w^ := 77;\nv := 3; v := w^; D203 := v;\npb := 0; pb^ := TRUE;\nD204 := 9;");
    expectCalcComputes(plc, window, declarations, body, {{200, 1}, {201, 4}, {202, 1}, {203, 3}, {204, 9}}, 6706);
}

// A constant beside a pointer is named as the text writes it; a TIME constant refused as an argument is
// the call's only message.
TEST_F(StProgramsRoad, RefusedConstantsAreNamedAsWritten)
{
    PLC_Project *plc = addPlc(*project, QStringLiteral("PLC_0"));
    addStBlocks(plc, {{true, "Wait", "VAR_INPUT\n    t : TIME;\n    n : INT;\nEND_VAR", "Wait := n;"}});
    ASSERT_FALSE(HasFatalFailure());
    ProgramEditorFrame *calc = addBlock(plc->getFBs(), QStringLiteral("Calc"), 1);
    ASSERT_TRUE(calc);
    ASSERT_TRUE(writeStFunctionBlockCalledFromMain(
        calc, plc->mainFrame(), 0, QStringLiteral("b := a;\nIF p > -1 THEN\n    b := 1;\nEND_IF;\nb := Wait(T#-5s, 2);"),
        kFb1Declarations + QStringLiteral("\nVAR\n    p : POINTER TO INT;\nEND_VAR")));
    const QString all = failedBuildMessages(plc);
    EXPECT_TRUE(all.contains(QStringLiteral("the value of a pointer nothing has set: -1 is neither"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("K-1"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("TIME constant T#-5s is negative"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral(" Program Edit line:5"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("Argument count mismatch"))) << all.toStdString();
}

// A literal given to a user function's or block's input, by name or by position, reaches it, an octal one
// and IEC's escaped apostrophe too: a STRING literal through a temporary of the input's length, which the
// call reads. One longer than the input holds is refused at its line, not by the assembler, as is a STRING
// variable longer than the input.
TEST_F(StProgramsRoad, LiteralsAreArgumentsOfUserFunctionsAndBlocks)
{
    IdeSimulator sim;
    PLC_Project *plc = addPlc(*project, QStringLiteral("PLC_0"));
    StandInMainWindow window(project.get());
    ASSERT_TRUE(writeMoveToD0(plc));
    const StBlockText ln = {true, "Ln", "VAR_INPUT\n    sf : STRING[5];\nEND_VAR", "Ln := LEN(sf);"};
    addStBlocks(plc, {
        ln,
        {true, "Ln128", "VAR_INPUT\n    sf : STRING[128];\n    k : INT;\nEND_VAR", "Ln128 := LEN(sf) * k;"},
        {true, "Mixed", "VAR_INPUT\n    r : REAL;\n    t : TIME;\n    w : WORD;\n    ok : BOOL;\nEND_VAR",
         "Mixed := REAL_TO_INT(r * 10.0) + DINT_TO_INT(TIME_TO_DINT(t) / 100) + WORD_TO_INT(w) + BOOL_TO_INT(ok);"},
        {false, "L1", "VAR_INPUT\n    sf : STRING[5];\nEND_VAR\nVAR_OUTPUT\n    n : INT;\n    first : INT;\nEND_VAR",
         "n := LEN(sf);\nfirst := FIND(sf, 'b');"},
    });
    ASSERT_FALSE(HasFatalFailure());
    const QString declarations = kFb1Declarations + QStringLiteral("\nVAR\n    l1 : L1;\nEND_VAR");
    const QString body = QStringLiteral(
        "b := a;\nD200 := Ln(sf := 'abc');\nD201 := Ln('abcd');\nD202 := Ln128('xyz', 2);\nD203 := Ln(sf := '');\n"
        "l1(sf := 'ab');\nD204 := l1.n; D205 := l1.first;\nl1('cab');\nD206 := l1.n; D207 := l1.first;\n"
        "D208 := Mixed(r := 2.5, t := T#1s500ms, w := 16#10, ok := TRUE);\nD209 := Mixed(0.5, T#200ms, 16#1, FALSE);\n"
        "D210 := Ln128('a', 8#17) + 8#1_0;\nD211 := Ln('a  b');\nD212 := Ln128(sf := 'x::y', k := 1);\n"
        "D213 := Ln('$'');\nD214 := Ln(sf := 'it$'s');\nD215 := FIND('it$'s', '$'');");
    const std::map<int, qint16> expected = {{200, 3}, {201, 4},  {202, 6}, {203, 0},  {204, 2}, {205, 2},
                                            {206, 3}, {207, 3},  {208, 57}, {209, 8}, {210, 23}, {211, 4},
                                            {212, 4}, {213, 1},  {214, 4}, {215, 3}};
    expectCalcComputes(plc, window, declarations, body, expected);

    PLC_Project *refused = addPlc(*project, QStringLiteral("PLC_1"));
    addStBlocks(refused, {ln});
    ASSERT_FALSE(HasFatalFailure());
    ProgramEditorFrame *calc = addBlock(refused->getFBs(), QStringLiteral("Calc"), 1);
    ASSERT_TRUE(calc);
    ASSERT_TRUE(writeStFunctionBlockCalledFromMain(
        calc, refused->mainFrame(), 0,
        QStringLiteral("b := a;\nD200 := Ln(sf := 'abcdef');\nlong := 'abcdefghij';\nD201 := Ln(long);"),
        kFb1Declarations + QStringLiteral("\nVAR\n    long : STRING[16];\nEND_VAR")));
    const QString all = failedBuildMessages(refused);
    // A STRING variable longer than the input would fill it without the 0 that ends its text.
    EXPECT_TRUE(all.contains(QStringLiteral("Source STRING length 16 exceeds target STRING length 5 Program Edit "
                                            "line:4")))
        << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral(" Program Edit line:2"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Error: STRING constant 'abcdef' has 6 characters, which a STRING[5] cannot "
                                            "hold: it holds at most 4")))
        << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("Invalid operand"))) << all.toStdString();
}

// In a ladder function block a BOOL element or member of the block's own values is a contact's
// bit and runs as written; as a coil's it is refused by the build at its network and cell, not
// by the assembler with an IL line.
TEST_F(StProgramsRoad, ABoolElementOfALadderBlocksValuesIsAContactAndNoCoil)
{
    IdeSimulator sim;
    PLC_Project *plc = addPlc(*project, QStringLiteral("PLC_0"));
    StandInMainWindow window(project.get());
    ProgramEditorFrame *gate = addBlock(plc->getFBs(), QStringLiteral("Gate"), 0);
    ASSERT_TRUE(gate);
    // The block's values as its variable panel holds them: a, b and a BOOL array whose last
    // element starts on.
    std::vector<PLC_VAR_PTR> values;
    const std::tuple<const char *, int, PLC_DataType> declared[] = {
        {"a", PLC_VarKind::Input, PLC_DataType(PLC_TypeKind::Int)},
        {"b", PLC_VarKind::Output, PLC_DataType(PLC_TypeKind::Int)},
        {"barr", PLC_VarKind::Static, PLC_DataType::arrayOf(PLC_DataType(PLC_TypeKind::Bool), 0, 15)}};
    for (const auto &[name, kind, type] : declared) {
        auto v = std::make_shared<PLC_Var>(nullptr, QString::fromLatin1(name), type);
        v->setKind(kind);
        v->setId(int(values.size()));
        values.push_back(v);
    }
    ASSERT_TRUE(values.back()->setInitialValueList(QStringLiteral("FALSE, ").repeated(15) + QStringLiteral("TRUE")));
    gate->setVariables(values);
    ASSERT_TRUE(rung(ladderOf(gate), 0, {cell<LdCell>({QStringLiteral("barr[15]")}, nullptr, 0),
                                         cell<CoilCell>({QStringLiteral("M100")}, nullptr, 1)}));
    ASSERT_TRUE(rung(ladderOf(gate), 1, {cell<LdiCell>({QStringLiteral("barr[0]")}, nullptr, 0),
                                         cell<CoilCell>({QStringLiteral("M101")}, nullptr, 1)}));
    auto *contact = new LdCell(0, 0);
    contact->setOperands({QStringLiteral("SM0")});
    auto *box = new CallBoxCell(0, 1, 0, 3, 2);
    box->userFunInfo->funpath = gate->fullPath(true);
    box->userFunInfo->instname = QStringLiteral("g1");
    box->rebuildPorts(gate->variables());
    for (const PortPtr &pin : box->allPortItems())
        pin->Refvar = pin->name == QLatin1String("a") ? QStringLiteral("D0") : QStringLiteral("D1");
    LDEditbaseForm *form = ladderOf(plc->mainFrame())->networkList().at(0);
    ASSERT_TRUE(form->insertCell(contact));
    ASSERT_TRUE(form->insertCell(box));

    {
        QStringList build;
        BuildMessageCapture capture(&build, nullptr);
        ModalAnswerer answerer;
        QString error;
        ASSERT_TRUE(plc->startVirUvuulation(&error)) << (answerer.texts + build).join("\n").toStdString();
        const PLC_VAR_PTR set = reader(plc, "M100", PLC_TypeKind::Bool);
        const PLC_VAR_PTR notSet = reader(plc, "M101", PLC_TypeKind::Bool);
        WatchFrame watchSet(plc, set), watchNotSet(plc, notSet);
        window.open = {&watchSet, &watchNotSet};
        EXPECT_TRUE(waitUntil([&] { return bitOn(set) && bitOn(notSet); })) << bitOn(set) << " " << bitOn(notSet);
        window.open.clear();
        plc->onPLCCloseConnest(false);
    }

    ASSERT_TRUE(rung(ladderOf(gate), 2, {cell<LdCell>({QStringLiteral("SM0")}, nullptr, 0),
                                         cell<CoilCell>({QStringLiteral("barr[3]")}, nullptr, 1)}));
    QStringList texts;
    {
        BuildMessageCapture capture(&texts, nullptr);
        EXPECT_EQ(plc->convert(), QStringLiteral("Conversion failed"));
    }
    const QString all = texts.join('\n');
    EXPECT_TRUE(all.contains(QStringLiteral("Operand 'barr[3]': a coil cannot write a BOOL element or member of the "
                                            "local variable 'barr'")))
        << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("row:0 col:1"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("Invalid operand"))) << all.toStdString();
}

// A function refused for one variable too many is named once: its callers add nothing to it.
TEST_F(StProgramsRoad, AFunctionRefusedForItsVariablesIsNamedOnce)
{
    PLC_Project *plc = addPlc(*project, QStringLiteral("PLC_0"));
    ProgramEditorFrame *many = addBlock(plc->getFCs(), QStringLiteral("Many"), 1);
    ASSERT_TRUE(many);
    auto *function = dynamic_cast<StEditor *>(many->editor());
    ASSERT_TRUE(function);
    function->setReturnType(PLC_TypeKind::Int);
    QString declarations = QStringLiteral("VAR_INPUT\n    x : INT;\nEND_VAR\nVAR\n");
    for (int n = 0; n < 1000; ++n)
        declarations += QStringLiteral("    v%1 : INT;\n").arg(n);
    declarations += QStringLiteral("END_VAR");
    function->varEditForm()->setDeclarationText(declarations);
    function->editForm()->setTextSilently(QStringLiteral("Many := x + 1;"));
    ProgramEditorFrame *calc = addBlock(plc->getFBs(), QStringLiteral("Calc"), 1);
    ASSERT_TRUE(calc);
    ASSERT_TRUE(writeStFunctionBlockCalledFromMain(calc, plc->mainFrame(), 0, QStringLiteral("b := Many(a);")));
    QStringList texts;
    {
        BuildMessageCapture capture(&texts, nullptr);
        EXPECT_EQ(plc->convert(), QStringLiteral("Conversion failed"));
    }
    const QStringList errors = texts.filter(QStringLiteral("Error"));
    ASSERT_FALSE(errors.isEmpty()) << texts.join('\n').toStdString();
    EXPECT_TRUE(errors.first().contains(QStringLiteral("Variable v998 is one too many: a block declares at most")))
        << texts.join('\n').toStdString();
    EXPECT_EQ(errors.size(), 1) << texts.join('\n').toStdString();
}

} // namespace
