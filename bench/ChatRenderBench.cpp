// The chat's reply renderer over a 2,000-line reply with headings, tables,
// lists, code and inline markup, beside QTextDocument::setMarkdown on the same
// text as a floor of the parse, and a decision card from the moment its chunk
// arrives in the running turn of a shown pane to the card being shown and
// sized in its conversation row.
// Targets: markdownToHtml under 20 ms; a card shown within one 100 ms pulse.
#include "BenchStats.h"
#include "QtBenchMain.h"

#include <agent/chat/ChartLiveTurnView.h>
#include <agent/chat/ChartRichRenderer.h>
#include <agent/chat/ChartSessionPane.h>
#include <agent/chatpane/ChartSessionVirtualList.h>
#include <agent/runtime/AgentChart.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTextDocument>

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

// A shown pane with an empty history, as the chat window holds one.
ChartSessionPane &shownPane()
{
    static std::unique_ptr<ChartSessionPane> pane;
    if (!pane) {
        pane = std::make_unique<ChartSessionPane>(nullptr, QStringLiteral("6b1f0c2e-9d4a-4e57-8a31-2c5d7e9f0b13"),
                                                  QStringLiteral("New chat"));
        pane->resize(700, 800);
        pane->show();
        QElapsedTimer clock;
        clock.start();
        while (pane->historyLoading && clock.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        qAddPostRoutine([] { pane.reset(); });
    }
    return *pane;
}

// The card is on screen and its row is at least as tall as the card reaches.
bool shownAndSized(ChartSessionPane &pane, QWidget *turn, const QString &cardName)
{
    auto *card = turn->findChild<QWidget *>(cardName);
    if (!card || !card->isVisible() || card->height() <= 0)
        return false;
    const int reach = card->mapTo(turn, QPoint(0, card->height())).y();
    return pane.conversationList()->rowHeightOf(turn) >= reach;
}

// From the chunk arriving in the running turn, as the agent relays it, to the card shown and sized in its row.
void cardFromChunk(benchmark::State &state, const QString &chunk, const QString &cardName)
{
    ChartSessionPane &pane = shownPane();
    ChatMessageNode user;
    user.isUser = true;
    user.text = QStringLiteral("Make a counter for the parts");
    std::vector<double> ms;
    int missed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        pane.liveTurn()->finishTurn();
        pane.conversationList()->clearRows();
        QWidget *turn = pane.liveTurn()->beginTurn(user, 0);
        QApplication::processEvents();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        emit pane.agentChart()->assistantAppended(chunk);
        QElapsedTimer bound;
        bound.start();
        while (!shownAndSized(pane, turn, cardName) && bound.elapsed() < 1000)
            QApplication::processEvents();
        missed += shownAndSized(pane, turn, cardName) ? 0 : 1;
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["missed"] = missed;
}

BENCHMARK_CAPTURE(cardFromChunk, plan,
                  QString::fromUtf8("[Speak]\nExecution plan (4 steps)\n\u25cb 1. Configure the hardware rack\n"
                                    "\u25cb 2. Fill the variable list\n\u25cb 3. Write Main\n\u25cb 4. Compile\n"),
                  QStringLiteral("ChartPlanCard"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);
BENCHMARK_CAPTURE(cardFromChunk, target,
                  QStringLiteral("[AI/PlcTarget]\n{\"question\":\"Which PLC?\",\"options\":[\"PLC_0\",\"PLC_1\"],"
                                 "\"hinted\":[\"PLC_1\"],\"mode\":\"pick\",\"createKind\":\"plc\"}"),
                  QStringLiteral("PlcTargetPickWidget"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);
BENCHMARK_CAPTURE(cardFromChunk, review,
                  QStringLiteral("[AI/RequirementReview]\n{\"question\":\"Shall I check how well the project covers "
                                 "your request?\"}"),
                  QStringLiteral("RequirementReviewOfferWidget"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
