// Spreadsheet export, import and sorting of a 10,000-row variable table.
// Targets: each exchange under 2 s, a sort under 0.5 s.
#include "QtBenchMain.h"

#include <variables/tables/VarTreeExcel.h>
#include <variables/tables/VarTreeModel.h>
#include <variables/tables/VarTreeOps.h>

#include <QTemporaryDir>
#include <QUndoStack>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 10000;

// The stack is declared before the model that is given its address, so it is built first and
// destroyed last.
struct Table
{
    Table()
    {
        model.setUndoStack(&stack);
        model.setColumnTitles({model.addressTitle, model.nameTitle, model.typeTitle, model.initValueTitle,
                               model.showFormatTitle, model.descriptionTitle});
        for (int i = 0; i < kRows; ++i) {
            const PLC_DataType type(i % 3 == 0 ? PLC_TypeKind::Dint : PLC_TypeKind::Int);
            QVector<QVector<QVariant>> extra(1, QVector<QVariant>(model.extraColumns.size()));
            // 7919 shares no factor with 10,000, so the names are unique but out of order: rows 0,
            // 1 and 2 get var0, var7919 and var5838. Addresses are even and repeat after 3,000
            // rows: row 2999 gets D5998, row 3000 D0 again.
            model.appendRow(buildRowTree(&model, QStringLiteral("var%1").arg((i * 7919) % kRows),
                                         QStringLiteral("D%1").arg(i % 3000 * 2), type, QByteArray(), extra, 0,
                                         PLC_DataType::invalid()));
        }
    }
    QUndoStack stack;
    VarTreeModel model{nullptr, nullptr, nullptr};
};

void exportTable(benchmark::State &state)
{
    Table table;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.xlsx"));
    for (auto _ : state)
        benchmark::DoNotOptimize(exportToExcelFile(&table.model, path));
}

void importTable(benchmark::State &state)
{
    Table table;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.xlsx"));
    // Written once ahead of the loop, so the export is not part of the import's time.
    exportToExcelFile(&table.model, path);
    for (auto _ : state) {
        benchmark::DoNotOptimize(importFromExcelFile(&table.model, path));
        state.PauseTiming();
        // Emptied with the clock stopped, so that undo commands do not pile up from one import to
        // the next and freeing them is not measured.
        table.stack.clear();
        state.ResumeTiming();
    }
}

void sortTable(benchmark::State &state)
{
    Table table;
    const int nameColumn = findHeaderColumn(&table.model, table.model.nameTitle);
    int order = 0;
    for (auto _ : state) {
        table.model.sortByColumn(nameColumn, order, false);
        // Flipping the order keeps a pass from sorting rows that the pass before already left in
        // the wanted order.
        order = 1 - order;
    }
}

BENCHMARK(exportTable)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(importTable)->Unit(benchmark::kMillisecond)->Iterations(5);
// The fixed count replaces the library's own choice of iterations; ten passes give five sorts in
// each order.
BENCHMARK(sortTable)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
