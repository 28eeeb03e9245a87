// The chat pane while a reply streams and while a long conversation scrolls.
// Delta to paint: the scripted chat-completions server streams 200 deltas 20 ms
// apart; each delta, as the transport hands it over, goes to the pane the way
// the agent relays it, and the time until the streaming body has painted it is
// taken (the loopback hop before the transport is below a millisecond).
// Target: 95th percentile under 120 ms. Scrolling: a conversation of 500 turn
// rows with user and reply bubbles, scrolled one viewport at a time; the time
// of one refresh of the materialised window (with its layout and paint).
// Target: under 16 ms.
#include "QtBenchMain.h"

#include <agent/chat/ChartBubbleBuilder.h>
#include <agent/chat/ChartLiveTurnView.h>
#include <agent/chat/ChartSessionPane.h>
#include <agent/chatpane/ChartSessionVirtualList.h>
#include <agent/llm/LLMChart.h>
#include <agent/llm/tests/ScriptedHttpServer.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kDeltas = 200;
constexpr int kRows = 500;

QJsonArray deltaChunks()
{
    QJsonArray chunks;
    for (int i = 0; i < kDeltas; ++i)
        chunks.append(sseEvent(sseDelta({{QStringLiteral("content"), QStringLiteral("token%1 ").arg(i)}})));
    chunks.append(QStringLiteral("data: [DONE]\n\n"));
    return chunks;
}

// Notes when the watched widget has painted.
class PaintWatch : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// The pane rebuilds its rows once its (empty) history has loaded.
void waitForHistory(const ChartSessionPane &pane)
{
    QElapsedTimer clock;
    clock.start();
    while (pane.historyLoading && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

void BM_ChatDeltaToPaint(benchmark::State &state)
{
    ScriptedHttpServer server;
    if (!server.isRunning()) {
        state.SkipWithError("the scripted server did not start");
        return;
    }
    server.route(QStringLiteral("/v1/chat/completions"),
                 {{QStringLiteral("chunks"), deltaChunks()}, {QStringLiteral("chunk_delay_ms"), 20}});
    for (auto _ : state) {
        ChartSessionPane pane(nullptr, QStringLiteral("4c2a1e7b-0d3f-4b5a-9e8c-1f2d3a4b5c6d"), QStringLiteral("New chat"));
        pane.resize(700, 700);
        pane.show();
        waitForHistory(pane);
        ChartLiveTurnView *live = pane.liveTurn();
        live->setBusyProbe([] { return true; });
        ChatMessageNode user;
        user.isUser = true;
        user.text = QStringLiteral("Explain [@PLC0/Main]");
        live->beginTurn(user, 0);
        QApplication::processEvents();

        LLMChart chart;
        chart.setBaseUrl(server.url(QStringLiteral("/v1")));
        chart.setApiKey(QStringLiteral("k"));
        chart.setStreamEnabled(true);
        PaintWatch watch;
        std::vector<double> delays;
        QEventLoop loop;
        QObject::connect(&chart, &LLMChart::streamContentDelta, &pane, [&](const QString &delta) {
            QElapsedTimer clock;
            clock.start();
            watch.painted = false;
            live->onAgentAssistantStreamDelta(delta, false);
            QPlainTextEdit *body = live->streamingBody();
            if (!body)
                return;
            body->viewport()->installEventFilter(&watch);
            while (!watch.painted && clock.elapsed() < 500)
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            delays.push_back(double(clock.nsecsElapsed()) / 1e6);
        });
        QObject::connect(&chart, &LLMChart::replyReceived, &loop, &QEventLoop::quit);
        chart.sendRequest(QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                                 {QStringLiteral("content"), QStringLiteral("explain")}}},
                          QStringLiteral("bench-model"), QJsonArray(), QString(), QString());
        loop.exec();
        if (delays.size() < size_t(kDeltas)) {
            state.SkipWithError("not every delta arrived");
            return;
        }
        state.counters["p50_ms"] = percentile(delays, 0.5);
        state.counters["p95_ms"] = percentile(delays, 0.95);
        state.counters["max_ms"] = percentile(delays, 1.0);
    }
}
BENCHMARK(BM_ChatDeltaToPaint)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ChatScroll500Rows(benchmark::State &state)
{
    ChartSessionPane pane(nullptr, QStringLiteral("7d6c5b4a-3e2f-4a1b-8c9d-0e1f2a3b4c5d"), QStringLiteral("New chat"));
    pane.resize(700, 800);
    pane.show();
    waitForHistory(pane);
    ChartSessionVirtualList *list = pane.conversationList();
    for (int i = 0; i < kRows; ++i) {
        QWidget *turn = ChartBubbleBuilder::newTurnRow();
        auto *layout = static_cast<QVBoxLayout *>(turn->layout());
        ChatMessageNode user;
        user.isUser = true;
        user.text = QStringLiteral("Request %1 about [@PLC0/Block%1]").arg(i);
        ChartBubbleBuilder::buildUserBubble(user, 2 * i, turn, layout, 600);
        ChatReplySegment reply;
        reply.kind = 4;
        reply.caption = QStringLiteral("Reply");
        reply.body = QStringLiteral("Block %1 latches the pump until the high level switch opens; network %1 resets it.")
                         .arg(i);
        ChartBubbleBuilder::buildAssistantBubble({reply}, false, turn, layout, 600);
        list->appendRow(turn, 0);
    }
    QApplication::processEvents();
    QScrollBar *bar = list->verticalScrollBar();
    int value = 0;
    int materialised = 0;
    for (auto _ : state) {
        value = value + list->viewport()->height() > bar->maximum() ? 0 : value + list->viewport()->height();
        // The scroll schedules the refresh; the event loop runs it, lays the rows out and paints.
        bar->setValue(value);
        QApplication::processEvents();
        list->viewport()->repaint();
        const auto range = list->materializedRange();
        materialised = range.second - range.first + 1;
    }
    state.counters["materialised_rows"] = materialised;
    state.counters["rows"] = list->count();
}
BENCHMARK(BM_ChatScroll500Rows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
