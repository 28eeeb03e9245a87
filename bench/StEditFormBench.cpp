// A key press in the middle of a 10,000-line ST text until the code widget has repainted with
// its highlighting; each iteration is one key press, so the statistics are per key.
// Target: median under 16 ms (only the visible lines are coloured; the re-parse waits for
// the highlight delay and is not part of a key press).
#include "BenchStats.h"
#include "QtBenchMain.h"

#include <st/widget/StEditForm.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTextBlock>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

QString program()
{
    QString text;
    int lines = 0;
    for (int block = 0; lines < 10000; ++block) {
        const QString b = QString::number(block);
        text += QStringLiteral("// block %1\nIF n > %1 THEN\n    n := n - 1;\n    r := r * 2.0;\nELSE\n    n := 10;\n"
                               "END_IF;\nFOR i := 0 TO 3 DO\n    total := total + i; (* sum *)\nEND_FOR;\n")
                    .arg(b);
        lines += 10;
    }
    return text;
}

void keyPressUntilRepainted(benchmark::State &state)
{
    StEditForm editor(1);
    editor.resize(900, 700);
    editor.show();
    editor.setTextSilently(program());
    editor.applySyntaxHighlighting();
    QTextCursor middle(editor.document()->findBlockByNumber(5002));
    middle.movePosition(QTextCursor::EndOfBlock);
    editor.setTextCursor(middle);
    editor.centerCursor();
    QApplication::processEvents();
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"));
        QApplication::sendEvent(&editor, &press);
        editor.viewport()->repaint();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p99_ms"] = percentile(ms, 0.99);
}
BENCHMARK(keyPressUntilRepainted)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
