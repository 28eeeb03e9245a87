// Streaming parse cost of the chat-completions transport: a 5 MB answer sent
// by the scripted server as server-sent events in 100-byte chunks, taken in
// by LLMChart; beside it curl streaming the same answer from the same server
// (curl's time is the baseline). Reported: total time, time to the first
// content delta (curl: to the first byte), and how much the process grew
// beside the assembled text. Targets: total within 1.2 times curl's, the
// first delta within 5 ms of the first chunk, no growth beyond the text. The
// ratio to curl is taken in alternating rounds. Beside it the stream reader
// taking a head whose one field is repeated to 250 KiB: joined in linear time,
// it stays far below a millisecond a KiB. And a reply of one-byte chunks (legal
// chunked framing, six bytes of framing a byte of body) flooding LLMChart
// faster than it reads: reported are the longest pause of the reading thread's
// event loop (what the chat window would freeze for) and the body's rate.
#include "BenchStats.h"
#include "CoreBenchMain.h"

#include <agent/llm/LLMChart.h>
#include <agent/llm/LlmStreamReply.h>
#include <agent/llm/tests/ChunkFloodServer.h>
#include <agent/llm/tests/ScriptedHttpServer.h>

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

constexpr int kAnswerBytes = 5 * 1024 * 1024;
constexpr int kChunkBytes = 100;
constexpr int kTextPerEvent = 64;

// The stream of one answer of kAnswerBytes characters, cut into chunks that
// end anywhere in a line.
QJsonArray answerChunks()
{
    QString stream;
    const QString piece(kTextPerEvent, QLatin1Char('x'));
    for (int sent = 0; sent < kAnswerBytes; sent += kTextPerEvent)
        stream += sseEvent(sseDelta({{QStringLiteral("content"), piece}}));
    stream += sseEvent({{QStringLiteral("choices"), QJsonArray()},
                        {QStringLiteral("usage"), QJsonObject{{QStringLiteral("prompt_tokens"), 1}}}});
    stream += QStringLiteral("data: [DONE]\n\n");
    QJsonArray chunks;
    for (int at = 0; at < stream.size(); at += kChunkBytes)
        chunks.append(stream.mid(at, kChunkBytes));
    return chunks;
}

ScriptedHttpServer &server()
{
    static ScriptedHttpServer *s = [] {
        auto *made = new ScriptedHttpServer;
        made->route(QStringLiteral("/v1/chat/completions"), {{QStringLiteral("chunks"), answerChunks()}});
        return made;
    }();
    return *s;
}

double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

struct ChartRun
{
    bool whole = false;
    qint64 totalNs = 0;
    qint64 firstDeltaNs = -1;
    qint64 lastDeltaNs = -1;
    qint64 contentBytes = 0;
    double rssGrowthMb = 0;
};

ChartRun runChart()
{
    ChartRun run;
    LLMChart chart;
    chart.setBaseUrl(server().url(QStringLiteral("/v1")));
    chart.setApiKey(QStringLiteral("k"));
    chart.setStreamEnabled(true);
    LlmRequestOptions options;
    options.timeoutMs = 120000;
    chart.setRequestOptions(options);
    QEventLoop loop;
    QElapsedTimer clock;
    QObject::connect(&chart, &LLMChart::streamContentDelta, [&](const QString &delta) {
        run.lastDeltaNs = clock.nsecsElapsed();
        if (run.firstDeltaNs < 0)
            run.firstDeltaNs = run.lastDeltaNs;
        run.contentBytes += delta.size();
    });
    bool success = false;
    QObject::connect(&chart, &LLMChart::replyReceived, [&](const QJsonObject &, bool ok) {
        success = ok;
        loop.quit();
    });
    const double rssBefore = residentMb();
    clock.start();
    chart.sendRequest(QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                             {QStringLiteral("content"), QStringLiteral("long answer")}}},
                      QStringLiteral("bench-model"), QJsonArray(), QString(), QString());
    loop.exec();
    run.totalNs = clock.nsecsElapsed();
    run.whole = success && run.contentBytes >= kAnswerBytes;
    run.rssGrowthMb = residentMb() - rssBefore;
    return run;
}

struct CurlRun
{
    bool ok = false;
    double totalMs = 0;
    double firstByteMs = 0;
};

CurlRun runCurl(const QString &bodyFile)
{
    CurlRun run;
    QProcess curl;
    curl.start(QStringLiteral("curl"),
               {QStringLiteral("-sN"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-X"),
                QStringLiteral("POST"), QStringLiteral("-H"), QStringLiteral("Content-Type: application/json"),
                QStringLiteral("-H"), QStringLiteral("Authorization: Bearer k"), QStringLiteral("--data-binary"),
                QLatin1Char('@') + bodyFile, QStringLiteral("-w"), QStringLiteral("%{time_starttransfer} %{time_total}"),
                server().url(QStringLiteral("/v1/chat/completions"))});
    if (!curl.waitForFinished(120000) || curl.exitCode() != 0)
        return run;
    const QList<QByteArray> times = curl.readAllStandardOutput().trimmed().split(' ');
    run.totalMs = times.value(1).toDouble() * 1000.0;
    run.firstByteMs = times.value(0).toDouble() * 1000.0;
    run.ok = true;
    return run;
}

bool writeCurlBody(QTemporaryDir &dir, QString *path)
{
    QFile body(dir.filePath(QStringLiteral("body.json")));
    if (!body.open(QIODevice::WriteOnly))
        return false;
    body.write(R"({"model":"bench-model","messages":[{"role":"user","content":"long answer"}],"stream":true})");
    *path = body.fileName();
    return true;
}

// The server runs and curl's request body is written; else the benchmark is skipped.
bool readyForCurl(benchmark::State &state, QTemporaryDir &dir, QString *bodyFile)
{
    if (!server().isRunning()) {
        state.SkipWithError("the scripted server did not start");
        return false;
    }
    if (!writeCurlBody(dir, bodyFile)) {
        state.SkipWithError("no request body file");
        return false;
    }
    return true;
}

void BM_LlmChartStream(benchmark::State &state)
{
    if (!server().isRunning()) {
        state.SkipWithError("the scripted server did not start");
        return;
    }
    for (auto _ : state) {
        const ChartRun run = runChart();
        if (!run.whole) {
            state.SkipWithError("the stream did not arrive whole");
            return;
        }
        state.counters["total_ms"] = double(run.totalNs) / 1e6;
        state.counters["first_delta_ms"] = double(run.firstDeltaNs) / 1e6;
        // From the last delta to the reply: assembling the reply object and logging it.
        state.counters["after_last_delta_ms"] = double(run.totalNs - run.lastDeltaNs) / 1e6;
        state.counters["answer_MB"] = double(run.contentBytes) / (1024.0 * 1024.0);
        // The assembled text is held twice (the stream state and the reply), in UTF-16.
        state.counters["rss_growth_MB"] = run.rssGrowthMb;
        state.counters["assembled_text_MB"] = 2.0 * 2.0 * double(run.contentBytes) / (1024.0 * 1024.0);
    }
}
BENCHMARK(BM_LlmChartStream)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CurlStreamBaseline(benchmark::State &state)
{
    QTemporaryDir dir;
    QString bodyFile;
    if (!readyForCurl(state, dir, &bodyFile))
        return;
    for (auto _ : state) {
        const CurlRun run = runCurl(bodyFile);
        if (!run.ok) {
            state.SkipWithError("curl failed");
            return;
        }
        state.counters["total_ms"] = run.totalMs;
        state.counters["first_byte_ms"] = run.firstByteMs;
    }
}
BENCHMARK(BM_CurlStreamBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);

// The target as a ratio: LLMChart and curl in alternating rounds against the same server, the ratio of their
// total times taken round by round and of their medians (target at most 1.2).
void BM_LlmChartBesideCurl(benchmark::State &state)
{
    QTemporaryDir dir;
    QString bodyFile;
    if (!readyForCurl(state, dir, &bodyFile))
        return;
    std::vector<double> ratios;
    std::vector<double> chartMs;
    std::vector<double> curlMs;
    for (auto _ : state) {
        // Which goes first alternates, so that a drift of the server's pace weighs on both alike.
        const bool chartFirst = ratios.size() % 2 == 0;
        CurlRun curl;
        if (!chartFirst)
            curl = runCurl(bodyFile);
        const ChartRun chart = runChart();
        if (chartFirst)
            curl = runCurl(bodyFile);
        if (!chart.whole || !curl.ok || curl.totalMs <= 0) {
            state.SkipWithError("a round did not arrive whole");
            return;
        }
        chartMs.push_back(double(chart.totalNs) / 1e6);
        curlMs.push_back(curl.totalMs);
        ratios.push_back(chartMs.back() / curl.totalMs);
    }
    state.counters["ratio_min"] = percentile(ratios, 0.0);
    state.counters["ratio_median"] = percentile(ratios, 0.5);
    state.counters["ratio_max"] = percentile(ratios, 1.0);
    state.counters["chart_median_ms"] = percentile(chartMs, 0.5);
    state.counters["curl_median_ms"] = percentile(curlMs, 0.5);
    state.counters["ratio_of_medians"] = percentile(chartMs, 0.5) / percentile(curlMs, 0.5);
}
BENCHMARK(BM_LlmChartBesideCurl)->Unit(benchmark::kMillisecond)->Iterations(10);

// A head of 250 KiB whose one field is repeated, sent whole to every connection once its request is in.
QByteArray repeatedFieldAnswer()
{
    QByteArray head = "HTTP/1.1 200 OK\r\n";
    while (head.size() < 250 * 1024)
        head += "X-Repeated: value\r\n";
    return head + "Content-Length: 2\r\nConnection: close\r\n\r\nok";
}

void BM_StreamReaderRepeatedField(benchmark::State &state)
{
    const QByteArray answer = repeatedFieldAnswer();
    QTcpServer listener;
    if (!listener.listen(QHostAddress::LocalHost, 0)) {
        state.SkipWithError("no loopback port");
        return;
    }
    QObject::connect(&listener, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = listener.nextPendingConnection()) {
            auto seen = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, seen, &answer] {
                *seen += socket->readAll();
                if (!seen->endsWith("\r\n\r\n{}"))
                    return;
                socket->write(answer);
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/v1/chat/completions").arg(listener.serverPort())));
    for (auto _ : state) {
        LlmStreamReply reply(request, "{}");
        QEventLoop loop;
        QObject::connect(&reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        if (reply.error() != QNetworkReply::NoError || reply.rawHeader("X-Repeated").size() < 64 * 1024) {
            state.SkipWithError("the head was not read whole");
            return;
        }
    }
    state.counters["head_KiB"] = double(answer.size()) / 1024.0;
}
BENCHMARK(BM_StreamReaderRepeatedField)->Unit(benchmark::kMillisecond)->Iterations(5);

// 2 MiB of events of one character each, a byte a chunk: 12 MiB on the wire.
void BM_LlmChartOneByteChunks(benchmark::State &state)
{
    const QByteArray event = sseEvent(sseDelta({{QStringLiteral("content"), QStringLiteral("x")}})).toUtf8();
    std::vector<double> pauses;
    for (auto _ : state) {
        ChunkFloodServer flood(event, 2 * 1024 * 1024 / event.size(), "data: [DONE]\n\n");
        if (!flood.isListening()) {
            state.SkipWithError("no loopback port");
            return;
        }
        LLMChart chart;
        chart.setBaseUrl(flood.url().toString().remove(QStringLiteral("/chat/completions")));
        chart.setApiKey(QStringLiteral("k"));
        chart.setStreamEnabled(true);
        QEventLoop loop;
        QElapsedTimer clock;
        QElapsedTimer sinceTick;
        qint64 longestPauseNs = 0;
        qint64 contentBytes = 0;
        // A timer of no interval fires on every turn of the event loop: the longest gap between two is the longest
        // time the thread did something else.
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longestPauseNs = qMax(longestPauseNs, sinceTick.nsecsElapsed());
            sinceTick.restart();
        });
        QObject::connect(&chart, &LLMChart::streamContentDelta, [&](const QString &delta) { contentBytes += delta.size(); });
        bool success = false;
        QObject::connect(&chart, &LLMChart::replyReceived, [&](const QJsonObject &, bool ok) {
            success = ok;
            loop.quit();
        });
        clock.start();
        sinceTick.start();
        tick.start(0);
        chart.sendRequest(QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                                 {QStringLiteral("content"), QStringLiteral("flood")}}},
                          QStringLiteral("bench-model"), QJsonArray(), QString(), QString());
        loop.exec();
        tick.stop();
        const double totalMs = double(clock.nsecsElapsed()) / 1e6;
        if (!success || contentBytes != 2 * 1024 * 1024 / event.size()) {
            state.SkipWithError("the flood did not arrive whole");
            return;
        }
        pauses.push_back(double(longestPauseNs) / 1e6);
        state.counters["total_ms"] = totalMs;
        state.counters["body_MB_per_s"] = double(flood.bodyBytes()) / (1024.0 * 1024.0) / (totalMs / 1000.0);
    }
    state.counters["longest_pause_ms_median"] = percentile(pauses, 0.5);
    state.counters["longest_pause_ms_max"] = percentile(pauses, 1.0);
}
BENCHMARK(BM_LlmChartOneByteChunks)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return runCoreBenchmarks(argc, argv);
}
