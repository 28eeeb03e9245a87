// The GUI-thread cost of monitoring: one refresh of a 1,000-row monitor
// table with 40 rows in view (collection of the polled variables and the
// copy of their values into the visible rows, as every 200 ms tick does),
// and one redraw of 16 curves of 7,680 samples.
// Targets: a refresh under 20 ms, a redraw under 30 ms.
#include "QtBenchMain.h"

#include <online/trend/MultiCurvesPlot.h>
#include <plcmodel/PLC_TypeKind.h>
#include <variables/frames/VarMoniterTreeModel.h>
#include <variables/frames/VarMoniterTreeView.h>
#include <variables/tables/VarTreeOps.h>

#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kRows = 1000;

void refreshMonitorTable(benchmark::State &state)
{
    QUndoStack stack;
    VarMoniterTreeView view;
    auto *model = new VarMoniterTreeModel(&view, nullptr, nullptr, &view);
    model->setUndoStack(&stack);
    view.setModel(model);
    for (int i = 0; i < kRows; ++i) {
        const PLC_DataType type(PLC_TypeKind::Int);
        QVector<QVector<QVariant>> extra(1, QVector<QVariant>(model->extraColumns.size()));
        model->appendRow(buildRowTree(model, QString(), QStringLiteral("D%1").arg(i), type, QByteArray(), extra, 0,
                                      PLC_DataType::invalid()));
    }
    // 40 rows of 24 pixels in view.
    view.resize(800, 40 * 24 + view.header()->height() + 4);
    view.show();
    std::vector<PLC_VAR_PTR> vars;
    model->collectMonitoredVars(vars);
    qint16 tick = 0;
    for (auto _ : state) {
        ++tick;
        for (const PLC_VAR_PTR &var : vars)
            var->setValueBytes(QByteArray(reinterpret_cast<const char *>(&tick), 2));
        std::vector<PLC_VAR_PTR> collected;
        model->collectMonitoredVars(collected);
        model->refreshVisibleValues();
        benchmark::DoNotOptimize(collected.size());
    }
    state.counters["rows"] = kRows;
}

void redrawSixteenCurves(benchmark::State &state)
{
    MultiCurvesPlot plot;
    plot.resize(1200, 700);
    plot.show();
    for (int c = 0; c < MultiCurvesPlot::kCurveCount; ++c)
        for (int i = 0; i < MultiCurvesPlot::kHistoryLimit; ++i)
            plot.appendSample(c, 1000 + i * 0.2, 100 * std::sin(i * 0.01 + c), false);
    QList<quint16> all;
    for (int c = 0; c < MultiCurvesPlot::kCurveCount; ++c)
        all << quint16(c);
    plot.showCurves(all);
    // For comparison only: the plot antialiases its curves, which is most of the cost.
    if (state.range(0)) {
        plot.setNotAntialiasedElements(QCP::aePlottables);
        state.SetLabel("curves not antialiased");
    }
    for (auto _ : state)
        plot.replot(QCustomPlot::rpImmediateRefresh);
    state.counters["samples"] = MultiCurvesPlot::kCurveCount * MultiCurvesPlot::kHistoryLimit;
}

} // namespace

BENCHMARK(refreshMonitorTable)->Unit(benchmark::kMillisecond);
BENCHMARK(redrawSixteenCurves)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
