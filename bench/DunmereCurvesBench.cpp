/*
 * Times the immediate repaint of a fully loaded curve plot and the intake of a large batch of
 * monitor messages. Each benchmark reads the process's resident bytes before and after its widget
 * is filled, so the memory counters are growth of the whole process, not sizes the widgets report.
 */
#include "QtBenchMain.h"
#include "ResidentBytes.h"

#include <dunmeretool/pages/modbus/ModbusMonitor.h>
#include <dunmeretool/widgets/MultiCurvesPlot.h>

#include <QCoreApplication>
#include <QTextDocument>
#include <QTextEdit>


// The device tool's live views at their sizes of a long run: the 16-curve
// plot after an 8-hour run at 5 Hz, and the Modbus monitor after 100,000 messages.
namespace {

constexpr int kCurves = 16;
// 8 h at 5 samples a second: 144,000 per curve, 2,304,000 over the 16 curves.
constexpr int kSamples = 8 * 3600 * 5;
constexpr int kMessages = 100000;

// Fills every curve of the plot and shows them all; returns the bytes it took.
long fillPlot(dunmere::MultiCurvesPlot &plot)
{
    const long before = residentBytes();
    const double start = 1.7e9;
    QList<uint16_t> all;
    for (int curve = 0; curve < kCurves; ++curve) {
        all.append(uint16_t(curve));
        // A sample every 0.2 s. The values scatter over 0 to 99.9 above the curve's own offset, so
        // curve 3 stays within 300 to 399.9 and no two curves overlap. At the last sample i * 7919
        // is about 1.14e9, still within an int.
        for (int i = 0; i < kSamples; ++i)
            plot.addData(curve, start + i * 0.2, curve * 100 + (i * 7919 % 1000) / 10.0);
    }
    plot.showCurves(all);
    return residentBytes() - before;
}

void plotReplot(benchmark::State &state)
{
    auto *plot = new dunmere::MultiCurvesPlot;
    plot->resize(1600, 800);
    const long bytes = fillPlot(*plot);
    // Must match fillPlot's start and step: 144,000 * 0.2 s is a span of 28,800 s, so each replot
    // draws every sample.
    plot->xAxis->setRange(1.7e9, 1.7e9 + kSamples * 0.2);
    plot->show();
    for (auto _ : state)
        plot->replot(QCustomPlot::rpImmediateRefresh);
    state.counters["samplesPerCurve"] = kSamples;
    state.counters["MiBPerCurve"] = double(bytes) / kCurves / (1 << 20);
    state.counters["MiBPlot"] = double(bytes) / (1 << 20);
    delete plot;
}
BENCHMARK(plotReplot)->Unit(benchmark::kMillisecond)->Iterations(10);

void monitorMessages(benchmark::State &state)
{
    ModbusMonitor page;
    page.resize(700, 680);
    page.show();
    const long before = residentBytes();
    for (auto _ : state) {
        for (int i = 0; i < kMessages; ++i)
            page.showMessage("Rx slot=" + QByteArray::number(i % 32) + ",len=8,data=01 03 00 00 00 0A C5 CD");
        // Inside the timed loop, so that layout and paint events posted by the messages count too.
        QCoreApplication::processEvents();
    }
    state.counters["messages"] = kMessages;
    state.counters["lines"] = page.textEdit->document()->blockCount();
    state.counters["MiBGrowth"] = double(residentBytes() - before) / (1 << 20);
    state.counters["usPerMessage"] =
        benchmark::Counter(double(kMessages) * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(monitorMessages)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv) { return runQtBenchmarks(argc, argv); }
