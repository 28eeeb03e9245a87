// The chat's reply renderer over a 2,000-line reply with headings, tables,
// lists, code and inline markup, beside QTextDocument::setMarkdown on the same
// text as a floor of the parse, and a decision card from its chunk to being
// shown and sized in its conversation row.
// Targets: markdownToHtml under 20 ms; a card shown within one 100 ms pulse.
#include "BenchStats.h"
#include "QtBenchMain.h"

#include <agent/chat/ChartRichRenderer.h>
#include <agent/chat/PlanCardWidget.h>
#include <agent/chat/PlcTargetPickWidget.h>

#include <QApplication>
#include <QTextDocument>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

const QString &reply()
{
    static const QString text = [] {
        QString t;
        int lines = 0;
        for (int part = 0; lines < 2000; ++part) {
            const QString n = QString::number(part);
            t += QStringLiteral("## Part %1\nThe **Main** block calls `Motor_%1` through [the manual](manual://chunk/m.%1).\n"
                                "- start with I%1.0\n- stop with I%1.1\n1. compile\n2) download\n\n"
                                "| Variable | Address | Comment |\n|---|---|---|\n| Start_%1 | I%1.0 | push button |\n"
                                "| Stop_%1 | I%1.1 | <stop> & reset |\n```st\nIF Start_%1 AND NOT Stop_%1 THEN\n"
                                "    Run_%1 := TRUE;\nEND_IF\n```\n---\n")
                     .arg(n);
            lines += 19;
        }
        return t;
    }();
    return text;
}

void markdownToHtml(benchmark::State &state)
{
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ChartRichRenderer::markdownToHtml(reply()));
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p99_ms"] = percentile(ms, 0.99);
}
BENCHMARK(markdownToHtml)->Unit(benchmark::kMillisecond)->Iterations(50);

void looksLikeMarkdown(benchmark::State &state)
{
    // Markup only at the end, so the whole reply is scanned.
    const QString plain = QString(reply()).remove(QLatin1Char('*')).remove(QLatin1Char('`')).remove(QStringLiteral("```"))
                              .replace(QLatin1Char('#'), QLatin1Char('-')).replace(QLatin1Char('['), QLatin1Char('('))
                              .replace(QStringLiteral("|---|---|---|"), QStringLiteral("| x | y | z |")) +
                          QStringLiteral("\n**end**");
    for (auto _ : state)
        benchmark::DoNotOptimize(ChartRichRenderer::looksLikeMarkdown(plain));
}
BENCHMARK(looksLikeMarkdown)->Unit(benchmark::kMillisecond)->Iterations(50);

void qtSetMarkdownFloor(benchmark::State &state)
{
    for (auto _ : state) {
        QTextDocument document;
        document.setMarkdown(reply());
        benchmark::DoNotOptimize(document.blockCount());
    }
}
BENCHMARK(qtSetMarkdownFloor)->Unit(benchmark::kMillisecond)->Iterations(20);

// The row a card goes into, shown as in the conversation.
QWidget &conversationRow()
{
    static std::unique_ptr<QWidget> row;
    if (!row) {
        row = std::make_unique<QWidget>();
        new QVBoxLayout(row.get());
        row->resize(560, 800);
        row->show();
        qAddPostRoutine([] { row.reset(); });
    }
    return *row;
}

template <typename Make> void cardShownInRow(benchmark::State &state, Make make)
{
    QWidget &row = conversationRow();
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QWidget *card = make(&row);
        row.layout()->addWidget(card);
        row.layout()->activate();
        QApplication::processEvents();
        benchmark::DoNotOptimize(card->height());
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        delete card;
        state.ResumeTiming();
    }
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p99_ms"] = percentile(ms, 0.99);
}

void planCardShown(benchmark::State &state)
{
    const QString plan = QString::fromUtf8("Execution plan (4 steps)\n\u25cb 1. Configure the hardware rack\n"
                                           "\u25cb 2. Fill the variable list\n\u25cb 3. Write Main\n\u25cb 4. Compile\n");
    cardShownInRow(state, [&](QWidget *row) {
        auto *card = new PlanCardWidget(row);
        card->setPlan(plan, true);
        card->fitToWidth(row->width());
        return card;
    });
}
BENCHMARK(planCardShown)->Unit(benchmark::kMillisecond)->Iterations(100);

void targetCardShown(benchmark::State &state)
{
    cardShownInRow(state, [](QWidget *row) {
        auto *card = new PlcTargetPickWidget(row);
        card->setChoices(QStringLiteral("Which PLC?"), {QStringLiteral("PLC_0"), QStringLiteral("PLC_1")},
                         {QStringLiteral("PLC_1")}, true, true, QStringLiteral("plc"));
        return card;
    });
}
BENCHMARK(targetCardShown)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
