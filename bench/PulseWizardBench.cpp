// The live resource check of the pulse wizard on a QV110 of the installed catalogue with four axis pages
// (direction, enable and home signals on) and two counter pages, and the result built on confirmation.
// Target: a live check under 50 ms, so that editing never lags.
#include "QtBenchMain.h"

#include <hardware/wizard/PulseWizardDialog.h>
#include <hardware/frame/HardwareFrames.h>
#include <hardware/frame/Hardwareconfig.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Wizard
{
    Wizard()
    {
        installHardwareFrames();
        project.setFolder(box.path());
        plc = project.addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
        frame = qobject_cast<Hardwareconfig *>(plc->findSimpleFrame(QStringLiteral("Hardwareconfig")));
        const QJsonObject proposal = QJsonDocument::fromJson(R"({"requirements": [
            {"io_kind": "do_pulse", "points": 4, "hsp": [
                {"dir_out": true, "output_Enable": true, "home_switch": true}, {"dir_out": true, "home_switch": "X4"},
                {"dir_out": "Y6", "hw_left_limit": true}, {"dir_out": true}]},
            {"io_kind": "di_hsc", "points": 2, "hsc": [{"wire_mode": "ab", "trigger_input": true}, {}]}]})")
                                         .object();
        dialog = std::make_unique<PulseWizardDialog>(proposal, frame);
    }

    QTemporaryDir box;
    ProjectMag project{nullptr};
    PLC_Project *plc = nullptr;
    Hardwareconfig *frame = nullptr;
    std::unique_ptr<PulseWizardDialog> dialog;
};

Wizard &wizard()
{
    return madeInsideTheApplication<Wizard>();
}

} // namespace

static void LiveResourceCheck(benchmark::State &state)
{
    PulseWizardDialog *dialog = wizard().dialog.get();
    for (auto _ : state) {
        dialog->refreshResources();
        benchmark::DoNotOptimize(dialog->resourceIssues());
    }
}
BENCHMARK(LiveResourceCheck)->Unit(benchmark::kMillisecond);

static void ConfirmedResult(benchmark::State &state)
{
    PulseWizardDialog *dialog = wizard().dialog.get();
    for (auto _ : state)
        benchmark::DoNotOptimize(dialog->acceptedResult());
}
BENCHMARK(ConfirmedResult)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
