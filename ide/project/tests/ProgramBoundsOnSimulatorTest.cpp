// Programs that ask more of the simulated PLC than it holds, taken through the
// IDE's build and "Start simulation" on the real QuorvantisSIM: an index past
// its array, code and data larger than the PLC, more function block instances
// than a block holds.
#include "OnlineTestSupport.h"
#include "ProjectFixture.h"

#include <online/debug/tests/LadderNetworks.h>

#include <foundation/widgets/ModernMessageBox.h>
#include <frames/ProgramEditorFrame.h>
#include <plcmodel/BuildMessage.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/PLC_Var.h>
#include <project/PLC_Project.h>

#include <QFile>

#include <PrintQt.h>

namespace {

QByteArray textOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ProgramBoundsOnSimulator : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        registerLadderEditor();
        registerStEditor();
    }
    void TearDown() override
    {
        window.reset();
        sim.reset();
        ProjectFixture::TearDown();
    }

    // The real simulator, its log in `log`, and the main window the PLCs report to.
    bool simulated()
    {
        sim = std::make_unique<IdeSimulator>();
        log = temp.filePath(QStringLiteral("sim.log"));
        window = std::make_unique<StandInMainWindow>(project.get());
        return sim->simulator.installed && sim->simulator.keepLog(log);
    }

    // "Start simulation" of the PLC: build, download, run; the texts of every
    // box it showed and the build's lines in `shown`.
    bool start(PLC_Project *plc, QStringList *shown)
    {
        BuildMessageCapture capture(shown, nullptr);
        ModalAnswerer answerer;
        QString error;
        const bool started = plc->startVirUvuulation(&error);
        *shown << answerer.texts;
        if (!error.isEmpty())
            *shown << error;
        return started;
    }

    std::unique_ptr<IdeSimulator> sim;
    QString log;
    std::unique_ptr<StandInMainWindow> window;
};

} // namespace

// FOR k := 11 TO 8000 DO arr[k] := -1 in a block of PLC_0, beside PLC_1 in
// the same simulator: both PLCs run on, PLC_0 reports the operand error and
// the array behind arr keeps its values.
TEST_F(ProgramBoundsOnSimulator, AnIndexPastItsArrayIsAnOperandErrorAndTheSimulatorRunsOn)
{
    ASSERT_TRUE(simulated());
    PLC_Project *plc0 = addPlc(*project, QStringLiteral("PLC_0"));
    PLC_Project *plc1 = addPlc(*project, QStringLiteral("PLC_1"));
    ProgramEditorFrame *fill = addBlock(plc0->getFBs(), QStringLiteral("Fill"), 1);
    ASSERT_TRUE(fill);
    // b = behind[3] + 100 + a: 100 + a while nothing wrote behind arr.
    ASSERT_TRUE(writeStFunctionBlockCalledFromMain(
        fill, plc0->mainFrame(), 0,
        QStringLiteral("FOR k := 11 TO 8000 DO\n    arr[k] := -1;\nEND_FOR;\nb := behind[3] + 100 + a;"),
        kFb1Declarations
            + QStringLiteral("\nVAR\n    arr : ARRAY[0..10] OF INT;\n    behind : ARRAY[0..10] OF INT;\n"
                             "    k : INT;\nEND_VAR")));
    ASSERT_TRUE(writeMoveToD0(plc1, 42));

    QStringList shown;
    ASSERT_TRUE(start(plc0, &shown)) << shown.join('\n').toStdString();
    ASSERT_TRUE(start(plc1, &shown)) << shown.join('\n').toStdString();

    const PLC_VAR_PTR b = reader(plc0, "D1", PLC_TypeKind::Int);
    const PLC_VAR_PTR errorBit = reader(plc0, "SM67", PLC_TypeKind::Bool);
    const PLC_VAR_PTR errorCode = reader(plc0, "SD67", PLC_TypeKind::Int);
    const PLC_VAR_PTR running0 = reader(plc0, "SM0", PLC_TypeKind::Bool);
    const PLC_VAR_PTR moved = reader(plc1, "D0", PLC_TypeKind::Int);
    WatchFrame watchB(plc0, b), watchBit(plc0, errorBit), watchCode(plc0, errorCode), watchRun(plc0, running0),
        watchMoved(plc1, moved);
    window->open = {&watchB, &watchBit, &watchCode, &watchRun, &watchMoved};
    EXPECT_TRUE(waitUntil([&] {
        return bitOn(errorBit) && wordOf(errorCode) == 6706 && bitOn(running0) && wordOf(b) == 100
               && wordOf(moved) == 42;
    })) << "SM67 " << bitOn(errorBit) << ", SD67 " << wordOf(errorCode) << ", SM0 " << bitOn(running0) << ", D1 "
        << wordOf(b) << ", PLC_1 D0 " << wordOf(moved) << "\n"
        << textOf(log).right(3000).toStdString();

    // Both stay online and go on answering.
    EXPECT_TRUE(plc0->online);
    EXPECT_TRUE(plc1->online);
    plc0->onPLCCloseConnest(false);
    plc1->onPLCCloseConnest(false);
}

// A program past the code buffer of the QV110 (25,603 code words): the build
// refuses it naming both sizes; built for a description that does not name
// the buffer, the simulated PLC refuses the file and the start says so.
TEST_F(ProgramBoundsOnSimulator, CodeLargerThanTheCodeBufferIsRefusedByTheBuildAndByThePlc)
{
    ASSERT_TRUE(simulated());
    PLC_Project *plc = addPlc(*project, QStringLiteral("PLC_0"));
    ASSERT_EQ(plc->codeWordCapacity, 25603);
    ProgramEditorFrame *block = addBlock(plc->getFBs(), QStringLiteral("Long"), 1);
    ASSERT_TRUE(block);
    ASSERT_TRUE(writeStFunctionBlockCalledFromMain(block, plc->mainFrame(), 0,
                                                   QStringLiteral("b := b + a;\n").repeated(5000)));

    QStringList build;
    {
        BuildMessageCapture capture(&build, nullptr);
        EXPECT_EQ(plc->convert(), QStringLiteral("Conversion failed"));
    }
    const QStringList refusals = build.filter(QStringLiteral("Error:The program takes "));
    ASSERT_EQ(refusals.size(), 1) << build.join('\n').toStdString();
    EXPECT_TRUE(refusals.first().endsWith(QStringLiteral(" code words; the PLC's code buffer holds 25603.")))
        << refusals.first().toStdString();
    EXPECT_TRUE(plc->codeWords.isEmpty());

    plc->codeWordCapacity = 0;
    ModalAnswerer answerer([](QWidget *modal) {
        if (auto *box = qobject_cast<ModernMessageBox *>(modal))
            clickBoxButton(box, QMessageBox::No, QStringLiteral("Close"));
    });
    QString error;
    EXPECT_FALSE(plc->startVirUvuulation(&error));
    EXPECT_EQ(answerer.texts, QStringList({"Waiting|Waiting for configuration simulation",
                                           "Waiting|Simulation error:Don't load program code file"}));
    EXPECT_FALSE(plc->online);
}

// Data past the variable area of the QV110 (98,304 bytes): the build lays the
// blocks' data out as the PLC does and refuses it naming both sizes; built for a description
// that does not name the area, the PLC fails every scan with the operand
// error, which its log names once and not once a scan.
TEST_F(ProgramBoundsOnSimulator, DataLargerThanTheVariableAreaIsRefusedAndItsErrorIsNotLoggedEveryScan)
{
    ASSERT_TRUE(simulated());
    PLC_Project *plc = addPlc(*project, QStringLiteral("PLC_0"));
    ASSERT_EQ(plc->variableAreaBytes, 98304);
    ProgramEditorFrame *block = addBlock(plc->getFBs(), QStringLiteral("Large"), 1);
    ASSERT_TRUE(block);
    ASSERT_TRUE(writeStFunctionBlockCalledFromMain(
        block, plc->mainFrame(), 0, QStringLiteral("big[a] := a;\nb := big[a] + 1;"),
        kFb1Declarations + QStringLiteral("\nVAR\n    big : ARRAY[0..60000] OF INT;\nEND_VAR")));
    // The pools (29,280 bytes) hold a and b; big takes 120,008 bytes and a head of 32. D10 counts the scans.
    ASSERT_TRUE(rung(ladderOf(plc->mainFrame()), 1,
                     {cell<LdCell>({"SM0"}, nullptr, 0), cell<InstructionCell>({"D10"}, "INC", 1, 3)}));

    QStringList build;
    {
        BuildMessageCapture capture(&build, nullptr);
        EXPECT_EQ(plc->convert(), QStringLiteral("Conversion failed"));
    }
    EXPECT_TRUE(build.contains(
        QStringLiteral("Error:The blocks' data takes 149320 bytes; the PLC's variable area holds 98304.")))
        << build.join('\n').toStdString();

    plc->variableAreaBytes = 0;
    QStringList shown;
    ASSERT_TRUE(start(plc, &shown)) << shown.join('\n').toStdString();
    const PLC_VAR_PTR scans = reader(plc, "D10", PLC_TypeKind::Int);
    const PLC_VAR_PTR errorCode = reader(plc, "SD67", PLC_TypeKind::Int);
    WatchFrame watchScans(plc, scans), watchCode(plc, errorCode);
    window->open = {&watchScans, &watchCode};
    ASSERT_TRUE(waitUntil([&] { return wordOf(errorCode) == 6706 && wordOf(scans) >= 300; }))
        << "SD67 " << wordOf(errorCode) << ", D10 " << wordOf(scans);
    plc->onPLCCloseConnest(false);
    const QByteArray lines = textOf(log);
    EXPECT_EQ(lines.count("6706: Operation_Error"), 1) << lines.right(2000).toStdString();
}

namespace {

// `count` boxes of `block`, one a network of the ladder program from its second network on:
// instance i<n> takes D0 into a and puts b into D(1000 + n).
bool placeInstances(ProgramEditorFrame *caller, ProgramEditorFrame *block, int count)
{
    for (int n = 1; n <= count; ++n) {
        auto *box = new CallBoxCell(0, 1, 0, 3, 2);
        box->userFunInfo->funpath = block->fullPath(true);
        box->userFunInfo->instname = QStringLiteral("i%1").arg(n);
        box->rebuildPorts(block->variables());
        for (const PortPtr &pin : box->allPortItems())
            pin->Refvar = pin->name == QLatin1String("a") ? QStringLiteral("D0") : QStringLiteral("D%1").arg(1000 + n);
        if (!rung(ladderOf(caller), n, {cell<LdCell>({"SM0"}, nullptr, 0), box}))
            return false;
    }
    return true;
}

} // namespace

// Boxes of function block instances in a ladder program, Main or a ladder block called from Main:
// the 256th fails the build at its network, naming the limit of 255 instances a block holds; 255
// build and run.
TEST_F(ProgramBoundsOnSimulator, ALadderProgramHoldsAtMost255FunctionBlockInstances)
{
    ASSERT_TRUE(simulated());
    struct Case
    {
        const char *name;
        bool inBlock;
        int instances;
    };
    const Case cases[] = {
        {"256 in Main", false, 256}, {"256 in a ladder block", true, 256}, {"255 in Main", false, 255}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PLC_Project *plc = addPlc(*project, QStringLiteral("PLC_%1").arg(int(&c - cases)));
        ASSERT_TRUE(writeMoveToD0(plc));
        ProgramEditorFrame *twice = addBlock(plc->getFBs(), QStringLiteral("Twice"), 1);
        ASSERT_TRUE(twice);
        ASSERT_TRUE(writeStBlock(twice, kFb1Declarations, QStringLiteral("b := a * 2 + 1;")));
        ProgramEditorFrame *caller = plc->mainFrame();
        if (c.inBlock) {
            caller = addBlock(plc->getFBs(), QStringLiteral("Many"));
            ASSERT_TRUE(caller);
            auto *box = new CallBoxCell(0, 1, 0, 3, 2);
            box->userFunInfo->funpath = caller->fullPath(true);
            box->userFunInfo->instname = QStringLiteral("many");
            ASSERT_TRUE(rung(ladderOf(plc->mainFrame()), 1, {cell<LdCell>({"SM0"}, nullptr, 0), box}));
        }
        ASSERT_TRUE(placeInstances(caller, twice, c.instances));

        if (c.instances > 255) {
            // As the build output shows it: the block, the network and the instance.
            QStringList reported;
            setBuildOutput([&reported](const QString &, const QString &path, const QString &text) {
                reported << path + QLatin1Char('|') + text;
            });
            EXPECT_EQ(plc->convert(), QStringLiteral("Conversion failed"));
            setBuildOutput({});
            EXPECT_EQ(reported.filter(QStringLiteral("one too many")),
                      QStringList(caller->fullPath(true)
                                  + QStringLiteral("|Error: subroutine_call_limit at network Network_257 row 0 col 1 "
                                                   "[USERFB_TYPE]: Instance i256 is one too many: a block holds at "
                                                   "most 255 function block instances")))
                << reported.join('\n').toStdString();
            EXPECT_TRUE(reported.filter(QStringLiteral("Build end step")).isEmpty())
                << reported.join('\n').toStdString();
            EXPECT_TRUE(plc->codeWords.isEmpty());
            continue;
        }
        QStringList shown;
        ASSERT_TRUE(start(plc, &shown)) << shown.join('\n').toStdString();
        // The instance numbered last runs: b = 42 * 2 + 1.
        const PLC_VAR_PTR last = reader(plc, "D1255", PLC_TypeKind::Int);
        WatchFrame watch(plc, last);
        window->open = {&watch};
        EXPECT_TRUE(waitUntil([&] { return wordOf(last) == 85; })) << "D1255 " << wordOf(last);
        window->open.clear();
        plc->onPLCCloseConnest(false);
    }
}

namespace {

// The statics v1 .. v<count> of INT.
QString intStatics(int count)
{
    QString text = QStringLiteral("\nVAR\n");
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("    v%1 : INT;\n").arg(i);
    return text + QStringLiteral("END_VAR");
}

} // namespace

// Data at the edge of what the PLC's variable area holds as its heap lays it
// out (pools of small blocks, a head of 32 bytes before each value of the
// region, an instance's scalars together in one value): what the build
// accepts runs, its last value written and read back, with no operand error;
// one value or instance past it is refused naming the bytes it takes.
TEST_F(ProgramBoundsOnSimulator, DataTheBuildAcceptsFitsTheVariableAreaAndOneValueMoreIsRefused)
{
    ASSERT_TRUE(simulated());
    struct Case
    {
        const char *name;
        QString statics;  // beside a and b
        QString last;     // the value the body writes with a + n and reads back into b
        int instances;
        qint64 refusedBytes;  // 0: builds and runs
    };
    const QString array = QStringLiteral("\nVAR\n    arr : ARRAY[0..%1] OF INT;\nEND_VAR");
    const Case cases[] = {
        {"an array filling the region", array.arg(34495), QStringLiteral("arr[34495]"), 1, 0},
        {"an array one word larger", array.arg(34496), QStringLiteral("arr[34496]"), 1, 98312},
        {"an array of 70,000 bytes", array.arg(34999), QStringLiteral("arr[34999]"), 1, 99312},
        {"an array of the whole area", array.arg(49151), QStringLiteral("arr[49151]"), 1, 127616},
        {"20 instances of 102 INT", intStatics(100), QStringLiteral("v100"), 20, 0},
        {"33 instances of 1,000 INT", intStatics(998), QStringLiteral("v998"), 33, 0},
        {"34 instances of 1,000 INT", intStatics(998), QStringLiteral("v998"), 34, 98368},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PLC_Project *plc = addPlc(*project, QStringLiteral("PLC_%1").arg(int(&c - cases)));
        ASSERT_TRUE(writeMoveToD0(plc, 40));
        ProgramEditorFrame *block = addBlock(plc->getFBs(), QStringLiteral("Wide"), 1);
        ASSERT_TRUE(block);
        ASSERT_TRUE(writeStBlock(block, kFb1Declarations + c.statics,
                                 QStringLiteral("%1 := a + %2;\nb := %1;").arg(c.last).arg(int(&c - cases))));
        ASSERT_TRUE(placeInstances(plc->mainFrame(), block, c.instances));

        if (c.refusedBytes > 0) {
            QStringList build;
            {
                BuildMessageCapture capture(&build, nullptr);
                EXPECT_EQ(plc->convert(), QStringLiteral("Conversion failed"));
            }
            EXPECT_TRUE(build.contains(QStringLiteral("Error:The blocks' data takes %1 bytes; the PLC's variable "
                                                      "area holds 98304.")
                                           .arg(c.refusedBytes)))
                << build.join('\n').toStdString();
            EXPECT_TRUE(plc->codeWords.isEmpty());
            continue;
        }
        QStringList shown;
        ASSERT_TRUE(start(plc, &shown)) << shown.join('\n').toStdString();
        const QByteArray lastOut = QStringLiteral("D%1").arg(1000 + c.instances).toLatin1();
        const PLC_VAR_PTR out = reader(plc, lastOut.constData(), PLC_TypeKind::Int);
        const PLC_VAR_PTR errorCode = reader(plc, "SD67", PLC_TypeKind::Int);
        const PLC_VAR_PTR running = reader(plc, "SM0", PLC_TypeKind::Bool);
        WatchFrame watchOut(plc, out), watchCode(plc, errorCode), watchRunning(plc, running);
        window->open = {&watchOut, &watchCode, &watchRunning};
        EXPECT_TRUE(waitUntil([&] { return wordOf(out) == 40 + int(&c - cases) && bitOn(running); }))
            << lastOut.constData() << " " << wordOf(out) << ", SD67 " << wordOf(errorCode);
        EXPECT_EQ(wordOf(errorCode), 0);
        window->open.clear();
        plc->onPLCCloseConnest(false);
    }
}
