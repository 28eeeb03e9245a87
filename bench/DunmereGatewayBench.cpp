/*
 * Puts a filled configuration page through recalculation, conversion to and from a byte block, and
 * export and import of a spreadsheet. Two more benchmarks do only the editor work beneath the
 * block benchmarks, which shows how much of their time belongs to Qt's widgets. The pages are
 * prepared by shared helpers that set the limits before rows arrive. Events are processed within
 * most timed loops, since replacing cell editors leaves posted work behind.
 */
#include "QtBenchMain.h"

#include <dunmeretool/pages/serialgateway/SerialGatewaySheets.h>
#include <dunmeretool/pages/serialgateway/mscomm_config.h>
#include <platform/xlsx/tests/Openpyxl.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QCheckBox>

#include <memory>

// A serial gateway table of 256 rows: its recalculation, its block round trip
// and its spreadsheet exchange, beside openpyxl's time for the same file.
namespace {

constexpr int kRows = 256;

// Called before a page gets its first row or block, so that the limits already allow 256 rows and
// up to 1 MiB each of input and output when the content comes.
void unlimit(mscomm_config &page)
{
    page.slotLimit = kRows;
    page.inputLimit = page.outputLimit = 1 << 20;
}

// The shift changes every row's function: row 7 gets index 7 without it and (7 + 4) % 9 = 2 with a
// shift of 4. Any shift that is not a multiple of 9 does this.
void fill(mscomm_config &page, int shift = 0)
{
    unlimit(page);
    for (int row = 0; row < kRows; ++row) {
        page.additem();
        page.comboAt(row, mscomm_config::Function)->setCurrentIndex((row + shift) % 9);
    }
    // Handles the events of the new rows here, so that they do not fall into the caller's timed
    // loop.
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
    // Two tables whose every row differs, read in turn into a page that shows
    // a table, as after a scan.
    mscomm_config pages[2];
    fill(pages[0]);
    fill(pages[1], 4);
    mscomm_config other;
    unlimit(other);
    // Starts from the second table because the first turn reads the first one; even that iteration
    // then replaces a different table.
    other.setParameterData(pages[1].parameterData());
    QCoreApplication::processEvents();
    int turn = 0;
    for (auto _ : state) {
        // Alternating pages means the block read is never the one already shown, which could
        // otherwise make the work look cheaper than it is.
        mscomm_config &page = pages[turn++ % 2];
        // Building the block is timed along with reading it, so an iteration is the whole round
        // trip.
        const QByteArray block = page.parameterData();
        if (other.setParameterData(block) != block.size())
            state.SkipWithError("the block was not read whole");
        // What the window's event loop does after each edit; without it the
        // posted events of the replaced editors pile up.
        QCoreApplication::processEvents();
    }
    // turn has moved one past the last page read: after 5 iterations it is 5, and (5 - 1) % 2
    // names page 0, whose block must still be in the other page.
    if (other.parameterData() != pages[(turn - 1) % 2].parameterData())
        state.SkipWithError("the block did not come back");
    state.counters["bytes"] = pages[0].parameterData().size();
}
BENCHMARK(blockRoundTrip)->Unit(benchmark::kMillisecond);

// A coupler's page made when it is first shown, taking its block.
void blockIntoNewPage(benchmark::State &state)
{
    mscomm_config page;
    fill(page);
    const QByteArray block = page.parameterData();
    for (auto _ : state) {
        // Making the page and setting its limits are left out of the time; what counts is reading
        // the block into an empty page, building it again for comparison, and the events that
        // follow.
        state.PauseTiming();
        auto other = std::make_unique<mscomm_config>();
        unlimit(*other);
        state.ResumeTiming();
        if (other->setParameterData(block) != block.size() || other->parameterData() != block)
            state.SkipWithError("the block did not come back");
        QCoreApplication::processEvents();
        state.PauseTiming();
        // Destroyed and its events handled while the clock is stopped, so that one iteration's
        // teardown is not charged to the next.
        other.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["bytes"] = block.size();
}
BENCHMARK(blockIntoNewPage)->Unit(benchmark::kMillisecond);

// The floor of blockRoundTrip: the table's editors set straight to other
// values and read back, without a block between them.
void editorsSetAndRead(benchmark::State &state)
{
    mscomm_config page;
    fill(page);
    QTableWidget *table = page.tableWidget;
    int turn = 0;
    qint64 sum = 0;
    for (auto _ : state) {
        ++turn;
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < mscomm_config::InputBytes; ++column) {
                QWidget *cell = table->cellWidget(row, column);
                if (auto *spin = qobject_cast<QSpinBox *>(cell)) {
                    // Blocked signals keep connected slots from running, so only the editor's own
                    // cost is measured.
                    const QSignalBlocker quiet(spin);
                    // Alternates between the minimum and one above it, because setting a spin box
                    // to the value it already has would skip most of the work.
                    spin->setValue(spin->minimum() + turn % 2);
                    sum += spin->value();
                } else if (auto *combo = qobject_cast<QComboBox *>(cell)) {
                    const QSignalBlocker quiet(combo);
                    // Steps through the list, 1, 2 and so on up to 8 and back to 0 for nine
                    // entries. It needs at least one entry, as the count is the divisor.
                    combo->setCurrentIndex(turn % combo->count());
                    sum += combo->currentIndex();
                } else if (auto *check = page.checkAt(row, column)) {
                    // The check box sits inside a container widget, so the casts above miss it and
                    // the page has to look it up.
                    check->setChecked(turn % 2);
                    sum += check->isChecked();
                }
            }
        }
        QCoreApplication::processEvents();
    }
    // Uses the sum, so the compiler cannot drop the reads that built it.
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(editorsSetAndRead)->Unit(benchmark::kMillisecond);

// The floor of blockIntoNewPage: a table with the page's style gets the same
// editors (three lists, six spin boxes and a check box a row), made on its
// viewport and sized to their cells, and nothing else.
void editorsMade(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto table = std::make_unique<QTableWidget>(kRows, mscomm_config::ColumnCount);
        table->setStyleSheet(GatewayTablePage::tableStyleSheet());
        state.ResumeTiming();
        // The table would move its cell widgets to the viewport anyway; creating them there avoids
        // a change of parent in the timed part.
        QWidget *parent = table->viewport();
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < mscomm_config::InputBytes; ++column) {
                QWidget *editor = nullptr;
                if (column == mscomm_config::Port || column == mscomm_config::Function
                    || column == mscomm_config::Trigger) {
                    // Nine entries for the function list, the same number fill() cycles through,
                    // and two for the others.
                    auto *combo = new QComboBox(parent);
                    for (int i = 0; i < (column == mscomm_config::Function ? 9 : 2); ++i)
                        combo->addItem(QString::number(i), i);
                    editor = combo;
                } else if (column == mscomm_config::Swap) {
                    // The container's layout centres the check box; set directly as the cell
                    // widget, it would be stretched over the cell.
                    editor = new QWidget(parent);
                    auto *layout = new QVBoxLayout(editor);
                    layout->setContentsMargins(0, 0, 0, 0);
                    layout->addWidget(new QCheckBox(editor), 0, Qt::AlignCenter);
                } else {
                    auto *spin = new QSpinBox(parent);
                    spin->setRange(0, 10000);
                    spin->setValue(row);
                    editor = spin;
                }
                editor->resize(table->columnWidth(column), table->rowHeight(row));
                // The table takes ownership of the editor, so resetting the table below frees all
                // of them.
                table->setCellWidget(row, column, editor);
            }
        }
        QCoreApplication::processEvents();
        state.PauseTiming();
        table.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(editorsMade)->Unit(benchmark::kMillisecond);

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
    // Optional: without openpyxl, or when the script fails, the counter is simply left out. The
    // script reads the file last exported, and its clock starts after the imports, so the
    // interpreter's start is not in the figure.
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
