// The build of a generated ST function block of 5,000 and 9,000 lines through the ST editor's build path:
// the form's compile, the label pass that measures every IL line once, the jump and address
// passes. Target: under 1 s.
#include "QtBenchMain.h"

#include <app/PathHelpers.h>
#include <frames/ProgramEditorFrame.h>
#include <plcmodel/PlcHostServices.h>
#include <plcmodel/InstructionCatalogue.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/SubsManager.h>
#include <st/BuildMessage.h>
#include <st/forms/StEditVarForm.h>
#include <st/forms/StEditor.h>
#include <variables/panel/FBVarEditForm.h>

#include <benchmark/benchmark.h>

namespace {

const QString kDeviceList = QStringLiteral(QUORVANTIS_SOURCE_DIR "/data/Devicelist/Eng");

// Whole groups of seven lines (assignments and an IF with two jumps), topped up with assignments.
QString generatedBody(int lines)
{
    QStringList body;
    while (body.size() + 7 <= lines) {
        body << QStringLiteral("i := i + 1;") << QStringLiteral("IF i > n THEN") << QStringLiteral("    j := j + 2;")
             << QStringLiteral("ELSE") << QStringLiteral("    j := j - 1;") << QStringLiteral("END_IF;")
             << QStringLiteral("k := j * 3 + i;");
    }
    while (body.size() < lines)
        body << QStringLiteral("k := k + 1;");
    return body.join(QLatin1Char('\n'));
}

void buildFunctionBlock(benchmark::State &state)
{
    (void)InstructionCatalogue::load(kDeviceList, kDeviceList);
    PlcHostServices::setDescriptionLocator([](const QString &family, const QString &type) {
        return deviceDescriptionFile(family, type, kDeviceList);
    });
    PlcHostServices::setNotifier([](const QString &, const QString &) {});
    registerStEditor();
    QStringList messages;
    BuildMessageCapture capture(&messages, nullptr);
    ProjectMag project;
    PLC_Project *plc = project.addPlc(QStringLiteral("PLC1"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    ProgramEditorFrame *frame = plc->getFBs()->newBlock(QStringLiteral("Big"), QString(), 1, QString());
    auto *editor = dynamic_cast<StEditor *>(frame->editor());
    editor->varEditForm()->setDeclarationText(QStringLiteral("VAR\n    i : INT;\n    j : INT;\n    k : INT;\n    n : INT;\nEND_VAR"));
    editor->varEditForm()->textForm()->parseDeclarations(true);
    editor->editForm()->setTextSilently(generatedBody(int(state.range(0))));
    for (auto _ : state) {
        bool error = false;
        const QString il = editor->compile(&error, plc, 0);
        if (error || il.isEmpty()) {
            state.SkipWithError(messages.join('\n').toUtf8().constData());
            break;
        }
        benchmark::DoNotOptimize(il);
    }
    PlcHostServices::reset();
    InstructionCatalogue::clear();
}

BENCHMARK(buildFunctionBlock)->Arg(5000)->Arg(9000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
