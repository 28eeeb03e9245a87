// A key press in the middle of a 10,000-line ST text until the code widget has repainted with
// its highlighting; each iteration is one key press, so the statistics are per key.
// Target: median under 16 ms (only the visible lines are coloured; the re-parse waits for
// the highlight delay and is not part of a key press). And the same on one line of a megabyte,
// with its re-parse and highlighting.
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

// One body line of a megabyte: a key press in its middle, the re-parse and highlighting of the whole text
// and the repaint, scrolled along the line (no wrap) or wrapped. Only what is shown of the line is coloured,
// so the pass grows with the line's length, not with its square.
void highlightOfAMegabyteLine(benchmark::State &state)
{
    const bool wrapped = state.range(0) != 0;
    QString line;
    for (int i = 0; line.size() < 1 << 20; ++i)
        line += QStringLiteral("v%1 := v%1 + 1; ").arg(i);
    StEditForm editor(1);
    editor.setLineWrapMode(wrapped ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    editor.resize(900, 700);
    editor.show();
    editor.setTextSilently(QStringLiteral("x := 1;\n") + line + QStringLiteral("\ny := 2;\n"));
    QTextCursor middle(editor.document());
    middle.setPosition(editor.document()->findBlockByNumber(1).position() + int(line.size() / 2));
    editor.setTextCursor(middle);
    editor.centerCursor();
    editor.applySyntaxHighlighting();
    QApplication::processEvents();
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(&editor, &press);
        editor.highlightDelayTimer()->stop();
        editor.applySyntaxHighlighting();
        editor.viewport()->repaint();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["selections"] = double(editor.visibleSelections().size());
}
BENCHMARK(highlightOfAMegabyteLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
