// The pulse axis and counter frames of a QV110 on the installed catalogue: one
// recorded axis edit (snapshot, compare, push, page refresh), the pin check over
// four axes and two counters, and save plus reopen of a hardware element with
// seven modules, four axes, two counters and the interrupts.
// Targets: an edit under 5 ms, the pin check under 2 ms, save plus reopen under 100 ms.
#include "QtBenchMain.h"

#include <hardware/frame/HardwareFrames.h>
#include <hardware/frame/Hardwareconfig.h>
#include <hardware/rack/Module.h>
#include <hardware/tree/HSCForm.h>
#include <hardware/tree/HSPulseForm.h>
#include <hardware/tree/HSPulseHWConfForm.h>
#include <hardware/tree/InterruptConfigForm.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDomDocument>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Configured
{
    Configured()
    {
        installHardwareFrames();
        project.setFolder(box.path());
        plc = project.addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
        frame = qobject_cast<Hardwareconfig *>(plc->findSimpleFrame(QStringLiteral("Hardwareconfig")));
        node = new QTreeWidgetItem(&tree, QStringList(frame->title()));
        frame->attachTreeItem(node);
        frame->resize(1100, 600);
        frame->show();
        for (int slot = 1; slot <= 7; ++slot)
            frame->cpuModule()->installSubModule(QStringLiteral("QV-16DI"), QStringLiteral("QV100"), slot);
        for (int i = 0; i < 4; ++i)
            frame->newHighPulseConfigTriggered(false);
        for (int i = 0; i < 2; ++i)
            frame->newHscConfigTriggered(false);
        frame->newInterrupt()->applyToModule();
    }

    QTemporaryDir box;
    ProjectMag project{nullptr};
    PLC_Project *plc = nullptr;
    Hardwareconfig *frame = nullptr;
    QTreeWidget tree;
    QTreeWidgetItem *node = nullptr;
};

Configured *made = nullptr;

// Made inside the application and gone before it, as the project's widgets need.
Configured &configured()
{
    if (!made) {
        made = new Configured;
        qAddPostRoutine([] {
            delete made;
            made = nullptr;
        });
    }
    return *made;
}

} // namespace

static void RecordedAxisEdit(benchmark::State &state)
{
    HSPulseForm *axis = configured().frame->axisFrames().first();
    QComboBox *stop = axis->hardwarePage()->cpu_StopMode;
    int value = 0;
    for (auto _ : state) {
        value = 1 - value;
        stop->setCurrentIndex(stop->findData(value));
        benchmark::DoNotOptimize(axis->stack()->count());
    }
}
BENCHMARK(RecordedAxisEdit)->Unit(benchmark::kMillisecond);

static void PinCheckFourAxesTwoCounters(benchmark::State &state)
{
    Hardwareconfig *frame = configured().frame;
    for (auto _ : state)
        benchmark::DoNotOptimize(frame->checkPinUsage());
}
BENCHMARK(PinCheckFourAxesTwoCounters)->Unit(benchmark::kMillisecond);

static void SaveAndReopenHardwareElement(benchmark::State &state)
{
    Configured &source = configured();
    for (auto _ : state) {
        state.PauseTiming();
        auto other = std::make_unique<ProjectMag>(nullptr);
        other->setFolder(source.box.filePath(QStringLiteral("other")));
        PLC_Project *plc = other->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
        Framebase *fresh = plc->findSimpleFrame(QStringLiteral("Hardwareconfig"));
        state.ResumeTiming();
        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("workspace_frame"));
        document.appendChild(element);
        source.frame->save(&document, &element);
        fresh->open(element);
        benchmark::DoNotOptimize(fresh);
        state.PauseTiming();
        other.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(SaveAndReopenHardwareElement)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
