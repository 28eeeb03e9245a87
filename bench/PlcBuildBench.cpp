// The build of one PLC through PLC_Project's own build: a ladder Main of 50
// networks, 30 of them moves and 20 calling one ST function block each, the
// blocks' IL joined and assembled into code words. No target is set; the
// figure shows where a build of a small real project stands.
#include "BusyLoops.h"
#include "QtBenchMain.h"

#include <plcmodel/BuildMessage.h>
#include <app/Global.h>
#include <app/PathHelpers.h>
#include <frames/ProgramEditorFrame.h>
#include <ladder/Contacts.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/UserFunc_Element.h>
#include <ladder/ldeditsForm.h>
#include <online/debug/tests/LadderNetworks.h>
#include <plcmodel/PlcHostServices.h>
#include <plcmodel/InstructionCatalogue.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/SubsManager.h>
#include <st/forms/StEditVarForm.h>
#include <st/forms/StEditor.h>
#include <variables/panel/FBVarEditForm.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString kDeviceList = QStringLiteral(QUORVANTIS_SOURCE_DIR "/data/Devicelist/Eng");
constexpr int kNetworks = 50;
constexpr int kStBlocks = 20;

// About twenty lines of arithmetic and branches.
QString blockBody()
{
    QStringList body{QStringLiteral("i := a;")};
    for (int n = 0; n < 6; ++n)
        body << QStringLiteral("IF i > 100 THEN") << QStringLiteral("    i := i - 7;") << QStringLiteral("ELSE")
             << QStringLiteral("    i := i * 2 + %1;").arg(n) << QStringLiteral("END_IF;");
    body << QStringLiteral("b := i;");
    return body.join(QLatin1Char('\n'));
}

// The network calls `block` with a on D<200+2n> and b on D<201+2n>.
bool callBlock(LDEditbaseForm *network, ProgramEditorFrame *block, int n)
{
    auto *contact = new LdCell(0, 0);
    contact->setOperands({QStringLiteral("SM0")});
    auto *box = new CallBoxCell(0, 1, 0, 3, 2);
    box->userFunInfo->funpath = block->fullPath(true);
    box->userFunInfo->instname = QStringLiteral("call%1").arg(n);
    box->rebuildPorts(block->variables());
    for (const PortPtr &pin : box->allPortItems())
        pin->Refvar = QStringLiteral("D%1").arg(200 + 2 * n + (pin->name == QLatin1String("a") ? 0 : 1));
    return network->insertCell(contact) && network->insertCell(box);
}

struct BuiltProject
{
    BuiltProject()
    {
        Global::instance()->params.setFilePath(box.filePath(QStringLiteral("global_params.xml")));
        (void)InstructionCatalogue::load(kDeviceList, kDeviceList);
        PlcHostServices::setDescriptionLocator([](const QString &family, const QString &type) {
            return deviceDescriptionFile(family, type, kDeviceList);
        });
        PlcHostServices::setNotifier([](const QString &, const QString &) {});
        registerLadderEditor();
        registerStEditor();
        project = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
        project->setFolder(box.filePath(QStringLiteral("Line")) + QLatin1Char('/'));
        plc = project->addPlc(QStringLiteral("PLC1"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    }
    ~BuiltProject()
    {
        project.reset();
        PlcHostServices::reset();
        InstructionCatalogue::clear();
    }

    // False when an editor or a cell did not take what was written.
    bool fill()
    {
        auto *ladder = dynamic_cast<ldeditsForm *>(plc->mainFrame()->editor());
        if (!ladder)
            return false;
        while (ladder->networkList().size() < kNetworks)
            ladder->insertNetworkForm(ladder->newNetworkWidget(), ladder->networkList().size(), false);
        const QString body = blockBody();
        for (int n = 0; n < kStBlocks; ++n) {
            ProgramEditorFrame *frame =
                plc->getFBs()->newBlock(QStringLiteral("Block%1").arg(n), QString(), 1, QString());
            auto *editor = frame ? dynamic_cast<StEditor *>(frame->editor()) : nullptr;
            if (!editor)
                return false;
            editor->varEditForm()->setDeclarationText(QStringLiteral(
                "VAR_INPUT\n    a : INT;\nEND_VAR\nVAR_OUTPUT\n    b : INT;\nEND_VAR\nVAR\n    i : INT;\nEND_VAR"));
            if (!editor->varEditForm()->textForm()->parseDeclarations(true))
                return false;
            editor->editForm()->setTextSilently(body);
            if (!callBlock(ladder->networkList().at(kNetworks - kStBlocks + n), frame, n))
                return false;
        }
        for (int n = 0; n < kNetworks - kStBlocks; ++n) {
            if (!fillNetwork(ladder, n, n))
                return false;
        }
        return true;
    }

    QTemporaryDir box;
    std::unique_ptr<ProjectMag> project;
    PLC_Project *plc = nullptr;
};

// Quiet and beside one busy loop per CPU.
void BM_BuildOfALadderProjectWithStBlocks(benchmark::State &state)
{
    BuiltProject setup;
    QStringList messages;
    BuildMessageCapture capture(&messages, nullptr);
    if (!setup.fill()) {
        state.SkipWithError("the project could not be written");
        return;
    }
    std::unique_ptr<BusyLoops> busy;
    if (state.range(0))
        busy = std::make_unique<BusyLoops>();
    for (auto _ : state) {
        messages.clear();
        const QString failure = setup.plc->convert();
        if (!failure.isEmpty() || setup.plc->codeWords.isEmpty() || setup.plc->fbBlockNames.size() != kStBlocks) {
            state.SkipWithError((failure + QLatin1Char('\n') + messages.join('\n')).toUtf8().constData());
            break;
        }
        benchmark::DoNotOptimize(setup.plc->codeWords);
    }
    state.counters["code_words"] = double(setup.plc->codeWords.size() / 2);
}

BENCHMARK(BM_BuildOfALadderProjectWithStBlocks)
    ->ArgName("busy")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

// The build of a PLC whose Main calls one ST function block of 9,000 lines (the branches of blockBody over
// and over), to its end: its code is more than the QV110's code buffer holds, which the build tells after
// it assembled the whole block. The build runs on the window's thread, so its time is the window's pause;
// quiet and beside one busy loop per CPU.
void BM_BuildOfANineThousandLineStBlock(benchmark::State &state)
{
    constexpr int kLines = 9000;
    BuiltProject setup;
    QStringList messages;
    BuildMessageCapture capture(&messages, nullptr);
    auto *ladder = dynamic_cast<ldeditsForm *>(setup.plc->mainFrame()->editor());
    ProgramEditorFrame *frame = setup.plc->getFBs()->newBlock(QStringLiteral("Long"), QString(), 1, QString());
    auto *editor = frame ? dynamic_cast<StEditor *>(frame->editor()) : nullptr;
    if (!ladder || !editor) {
        state.SkipWithError("the project could not be written");
        return;
    }
    editor->varEditForm()->setDeclarationText(QStringLiteral(
        "VAR_INPUT\n    a : INT;\nEND_VAR\nVAR_OUTPUT\n    b : INT;\nEND_VAR\nVAR\n    i : INT;\nEND_VAR"));
    QStringList body;
    const QStringList branches = blockBody().split(QLatin1Char('\n'));
    while (body.size() + branches.size() <= kLines)
        body += branches;
    editor->editForm()->setTextSilently(body.join(QLatin1Char('\n')));
    if (!editor->varEditForm()->textForm()->parseDeclarations(true) || !callBlock(ladder->networkList().at(0), frame, 0)) {
        state.SkipWithError("the project could not be written");
        return;
    }
    std::unique_ptr<BusyLoops> busy;
    if (state.range(0))
        busy = std::make_unique<BusyLoops>();
    for (auto _ : state) {
        messages.clear();
        const QString failure = setup.plc->convert();
        if (!messages.join('\n').contains(QLatin1String("code buffer"))) {
            state.SkipWithError((failure + QLatin1Char('\n') + messages.join('\n')).toUtf8().constData());
            break;
        }
    }
    state.counters["lines"] = double(body.size());
}

BENCHMARK(BM_BuildOfANineThousandLineStBlock)->ArgName("busy")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// How the roads grow with the size of a program, each at three sizes so that
// the fitted order (and the ratios of the times at 5,000 and 10,000 or 50,000
// to the time at 1,000) shows whether a road is linear: the build of a block
// declaring that many variables, the import of an IL listing of that many
// rungs into Main with the build, and the removal of a PLC whose Main holds
// that many rungs.
// Main becomes an IL listing of that many two-line rungs.
void importRungs(PLC_Project *plc, int rungs)
{
    QStringList lines;
    for (int i = 0; i < rungs; ++i)
        lines << QStringLiteral("LD M%1").arg(i % 4000) << QStringLiteral("OUT M%1").arg(4000 + i % 4000);
    plc->import(lines);
}

// A function block declaring that many INT variables besides its pins a and b,
// each given a value once, called from Main's first network.
bool declareVariables(PLC_Project *plc, int count)
{
    ProgramEditorFrame *frame = plc->getFBs()->newBlock(QStringLiteral("Wide"), QString(), 1, QString());
    auto *editor = frame ? dynamic_cast<StEditor *>(frame->editor()) : nullptr;
    auto *ladder = dynamic_cast<ldeditsForm *>(plc->mainFrame()->editor());
    if (!editor || !ladder)
        return false;
    QString declarations = QStringLiteral("VAR_INPUT\n    a : INT;\nEND_VAR\nVAR_OUTPUT\n    b : INT;\nEND_VAR\nVAR\n");
    QString body;
    for (int i = 0; i < count; ++i) {
        declarations += QStringLiteral("    v%1 : INT;\n").arg(i);
        body += QStringLiteral("v%1 := a + %2;\n").arg(i).arg(i % 100);
    }
    declarations += QStringLiteral("END_VAR");
    body += QStringLiteral("b := v%1;").arg(count - 1);
    editor->varEditForm()->setDeclarationText(declarations);
    (void)editor->varEditForm()->textForm()->parseDeclarations(true);
    editor->editForm()->setTextSilently(body);
    return callBlock(ladder->networkList().first(), frame, 0);
}

// A block's variables are "#0" to "#999": the pins a and b and that many more.
constexpr int kBlockVariableRoom = 1000;
constexpr int kPinsOfTheWideBlock = 2;
constexpr int kMostVariablesThatBuild = kBlockVariableRoom - kPinsOfTheWideBlock;

// The build of a block of that many variables besides its pins. The largest
// block that builds must make code; past it the build refuses the block, and
// the figure is then how soon it says so. "code_made" is 1 when the build made
// code, "block_variables" counts the pins too.
void BM_BuildOfABlockOfVariables(benchmark::State &state)
{
    const int count = int(state.range(0));
    const bool fits = count <= kMostVariablesThatBuild;
    bool built = false;
    for (auto _ : state) {
        state.PauseTiming();
        auto setup = std::make_unique<BuiltProject>();
        QStringList messages;
        BuildMessageCapture capture(&messages, nullptr);
        if (!declareVariables(setup->plc, count)) {
            state.SkipWithError("the block could not be written");
            break;
        }
        state.ResumeTiming();
        built = setup->plc->convert().isEmpty() && !setup->plc->codeWords.isEmpty();
        state.PauseTiming();
        if (built != fits) {
            const QString said = (fits ? QStringLiteral("a block that fits was refused: ")
                                       : QStringLiteral("a block past the room was built: "))
                                 + messages.join('\n');
            state.SkipWithError(said.toUtf8().constData());
            break;
        }
        setup.reset();
        state.ResumeTiming();
    }
    state.counters["code_made"] = built ? 1 : 0;
    state.counters["block_variables"] = count + kPinsOfTheWideBlock;
    state.SetComplexityN(count);
}

// An IL listing of that many rungs imported into Main, and the build of the PLC.
// The largest listing is more code than the target holds, so the build ends
// refusing it once the code is assembled: "built" is 1 when it made code.
void BM_ImportAndBuildOfRungs(benchmark::State &state)
{
    const int rungs = int(state.range(0));
    bool built = false;
    for (auto _ : state) {
        state.PauseTiming();
        auto setup = std::make_unique<BuiltProject>();
        QStringList messages;
        BuildMessageCapture capture(&messages, nullptr);
        state.ResumeTiming();
        importRungs(setup->plc, rungs);
        built = setup->plc->convert().isEmpty() && !setup->plc->codeWords.isEmpty();
        state.PauseTiming();
        if (!built && !messages.join('\n').contains(QLatin1String("code buffer"))) {
            state.SkipWithError(messages.join('\n').toUtf8().constData());
            break;
        }
        setup.reset();
        state.ResumeTiming();
    }
    state.counters["built"] = built ? 1 : 0;
    state.SetComplexityN(rungs);
}

// Main of the PLC with that many rungs imported into its ladder editor, sized as a tab shows it;
// null when the rungs were not imported.
ProgramEditorFrame *mainWithImportedRungs(BuiltProject &setup, int rungs)
{
    importRungs(setup.plc, rungs);
    ProgramEditorFrame *main = setup.plc->mainFrame();
    auto *ladder = dynamic_cast<ldeditsForm *>(main->editor());
    if (!ladder || ladder->networkList().size() < rungs)
        return nullptr;
    main->resize(1000, 700);
    return main;
}

void showAndSettle(QWidget *widget)
{
    widget->show();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// The removal from the project of a PLC whose Main holds that many rungs.
void BM_RemovalOfAPlcWithRungs(benchmark::State &state)
{
    const int rungs = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto setup = std::make_unique<BuiltProject>();
        ProgramEditorFrame *main = mainWithImportedRungs(*setup, rungs);
        if (!main) {
            state.SkipWithError("the rungs were not imported");
            break;
        }
        // The import is shown, in Main's tab, before the user removes the PLC, which closes the tab.
        showAndSettle(main);
        state.ResumeTiming();
        main->hide();
        setup->project->removePlc(setup->plc);
        state.PauseTiming();
        setup.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(rungs);
}

// The first showing of a Main that holds that many imported rungs, as when the user opens its tab.
void BM_FirstShowOfAMainWithRungs(benchmark::State &state)
{
    const int rungs = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto setup = std::make_unique<BuiltProject>();
        ProgramEditorFrame *main = mainWithImportedRungs(*setup, rungs);
        if (!main) {
            state.SkipWithError("the rungs were not imported");
            break;
        }
        state.ResumeTiming();
        showAndSettle(main);
        state.PauseTiming();
        main->hide();
        setup.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(rungs);
}

BENCHMARK(BM_BuildOfABlockOfVariables)
    ->Arg(kMostVariablesThatBuild)->Arg(kMostVariablesThatBuild + 1)->Arg(5000)->Arg(50000)->Iterations(1)
    ->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportAndBuildOfRungs)
    ->Arg(1000)->Arg(5000)->Arg(10000)->Iterations(1)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemovalOfAPlcWithRungs)
    ->Arg(1000)->Arg(5000)->Arg(10000)->Iterations(1)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstShowOfAMainWithRungs)
    ->Arg(1000)->Arg(5000)->Arg(10000)->Iterations(1)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);


} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
