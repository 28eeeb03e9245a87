// Opening and compiling a ladder program of 300 networks, each of 3 rows by
// 10 cells (nine contacts and a coil per row): the time to open the program
// file into network widgets, the time to compile it to IL, and the memory one
// network widget takes (targets: open under 1.5 s, compile under 0.5 s); and
// the import of one rung of n parallel branches (LD X0, n x OR Mk, OUT Y0).
#include <ladder/LDEditbaseForm.h>
#include <ladder/ldeditsForm.h>

#include <app/PathHelpers.h>
#include <frames/ProgramEditorFrame.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PlcHostServices.h>
#include <plcmodel/InstructionCatalogue.h>

#include "LadderBenchApp.h"
#include "ResidentBytes.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <unistd.h>

namespace {

constexpr int kNetworks = 300;

void ensureApplication()
{
    if (QApplication::instance())
        return;
    ensureBenchApplication("ide_ladder_editor_bench");
    const QString listDir = QCoreApplication::applicationDirPath() + QStringLiteral("/Devicelist/Eng");
    const QStringList unread = InstructionCatalogue::load(listDir, listDir);
    if (!unread.isEmpty())
        qFatal("instruction catalogue: %s", qPrintable(unread.join(QStringLiteral("; "))));
    PlcHostServices::setDescriptionLocator([listDir](const QString &family, const QString &type) {
        return deviceDescriptionFile(family, type, listDir);
    });
    PlcHostServices::setNotifier([](const QString &, const QString &) {});
}

QByteArray programText()
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><ldprogram labele_disable=\"0\" show_note=\"0\">";
    for (int n = 0; n < kNetworks; ++n) {
        text += "<network UnBuild=\"0\" comment=\"\" linenumber=\"3\" lock=\"0\" network=\"Network_"
                + QByteArray::number(n + 1) + "\">";
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 9; ++col) {
                text += "<element col=\"" + QByteArray::number(col) + "\" row=\"" + QByteArray::number(row)
                        + "\" type=\"65540\"><op_codes>LD M" + QByteArray::number(row * 10 + col)
                        + "</op_codes><comment/></element>";
            }
            text += "<element col=\"9\" row=\"" + QByteArray::number(row)
                    + "\" type=\"65546\"><op_codes>OUT Y" + QByteArray::number(row) + "</op_codes><comment/></element>";
        }
        text += "</network>";
    }
    return text + "</ldprogram></root>";
}

struct Program
{
    Program()
    {
        ensureApplication();
        plc = std::make_unique<PLC>(nullptr, QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
        frame = std::make_unique<ProgramEditorFrame>(plc.get(), nullptr, 1);
        frame->setLanguage(0);
        registerLadderEditor();
        frame->initializeEditor();
        editor = dynamic_cast<ldeditsForm *>(frame->editor());
        editor->setCollectErrors(true);
        QFile file(dir.filePath(QStringLiteral("Main.xml")));
        file.open(QIODevice::WriteOnly);
        file.write(programText());
        path = file.fileName();
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<PLC> plc;
    std::unique_ptr<ProgramEditorFrame> frame;
    ldeditsForm *editor = nullptr;
};

void openProgram(benchmark::State &state)
{
    Program program;
    long perWidget = 0;
    for (auto _ : state) {
        program.editor->clearProgram();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const long before = residentBytes();
        program.editor->open(program.path);
        perWidget = (residentBytes() - before) / kNetworks;
    }
    if (program.editor->networkList().size() != kNetworks)
        state.SkipWithError("the program did not open");
    state.counters["bytes_per_network"] = double(perWidget);
}

void compileProgram(benchmark::State &state)
{
    Program program;
    program.editor->open(program.path);
    bool failed = false;
    for (auto _ : state) {
        const QString il = program.editor->compile(&failed, program.plc.get(), 0);
        benchmark::DoNotOptimize(il);
    }
    if (failed)
        state.SkipWithError("the program did not compile");
}

void importParallelBranches(benchmark::State &state)
{
    Program program;
    QStringList lines = {QStringLiteral("LD X0")};
    for (int k = 0; k < state.range(0); ++k)
        lines << QStringLiteral("OR M%1").arg(k);
    lines << QStringLiteral("OUT Y0");
    for (auto _ : state)
        program.editor->setProgramLines(lines);
    if (program.editor->networkList().size() != 1)
        state.SkipWithError("the rung did not import as one network");
}

BENCHMARK(openProgram)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(compileProgram)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(importParallelBranches)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(125)->Arg(250)->Arg(500);

} // namespace
