#include "QtBenchMain.h"

#include <dunmeretool/pages/serialgateway/SerialGatewaySheets.h>
#include <dunmeretool/pages/serialgateway/mscomm_config.h>
#include <platform/xlsx/tests/Openpyxl.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>

// A serial gateway table of 256 rows: its recalculation, its block round trip
// and its spreadsheet exchange, beside openpyxl's time for the same file.
namespace {

constexpr int kRows = 256;

void unlimit(mscomm_config &page)
{
    page.slotLimit = kRows;
    page.inputLimit = page.outputLimit = 1 << 20;
}

void fill(mscomm_config &page)
{
    unlimit(page);
    for (int row = 0; row < kRows; ++row) {
        page.additem();
        page.comboAt(row, mscomm_config::Function)->setCurrentIndex(row % 9);
    }
    QCoreApplication::processEvents();
}

void recalculateTable(benchmark::State &state)
{
    mscomm_config page;
    fill(page);
    for (auto _ : state)
        page.recalculate();
    state.counters["rows"] = kRows;
}
BENCHMARK(recalculateTable)->Unit(benchmark::kMillisecond);

void blockRoundTrip(benchmark::State &state)
{
    mscomm_config page;
    fill(page);
    mscomm_config other;
    unlimit(other);
    for (auto _ : state) {
        const QByteArray block = page.parameterData();
        benchmark::DoNotOptimize(other.setParameterData(block));
        // What the window's event loop does after each edit; without it the
        // posted events of the replaced editors pile up.
        QCoreApplication::processEvents();
    }
    state.counters["bytes"] = page.parameterData().size();
}
BENCHMARK(blockRoundTrip)->Unit(benchmark::kMillisecond);

void spreadsheetExchange(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("table.xlsx");
    mscomm_config page;
    fill(page);
    mscomm_config other;
    unlimit(other);
    for (auto _ : state) {
        SerialGatewaySheets::exportTable(page, path);
        SerialGatewaySheets::importTable(other, path);
        QCoreApplication::processEvents();
    }
    if (other.tableWidget->rowCount() != kRows)
        state.SkipWithError("the import lost rows");
    QString output;
    if (haveOpenpyxl() &&
        runPython("import sys, time, openpyxl\n"
                  "t = time.perf_counter(); wb = openpyxl.load_workbook(sys.argv[1]); ws = wb.active\n"
                  "rows = [[c.value for c in r] for r in ws.iter_rows()]\n"
                  "wb2 = openpyxl.Workbook(); w = wb2.active\n"
                  "for r in rows: w.append(r)\n"
                  "wb2.save(sys.argv[1] + '.py.xlsx'); print((time.perf_counter() - t) * 1000)\n",
                  {path}, &output))
        state.counters["openpyxl_ms"] = output.trimmed().toDouble();
    state.counters["rows"] = kRows;
}
BENCHMARK(spreadsheetExchange)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return runQtBenchmarks(argc, argv); }
