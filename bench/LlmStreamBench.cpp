// Streaming parse cost of the chat-completions transport: a 5 MB answer sent
// by the scripted server as server-sent events in 100-byte chunks, taken in
// by LLMChart; beside it curl streaming the same answer from the same server
// (curl's time is the baseline). Reported: total time, time to the first
// content delta (curl: to the first byte), and how much the process grew
// beside the assembled text. Targets: total within 1.2 times curl's, the
// first delta within 5 ms of the first chunk, no growth beyond the text.
#include "CoreBenchMain.h"

#include <agent/llm/LLMChart.h>
#include <agent/llm/tests/ScriptedHttpServer.h>

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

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

void BM_LlmChartStream(benchmark::State &state)
{
    if (!server().isRunning()) {
        state.SkipWithError("the scripted server did not start");
        return;
    }
    for (auto _ : state) {
        LLMChart chart;
        chart.setBaseUrl(server().url(QStringLiteral("/v1")));
        chart.setApiKey(QStringLiteral("k"));
        chart.setStreamEnabled(true);
        LlmRequestOptions options;
        options.timeoutMs = 120000;
        chart.setRequestOptions(options);
        QEventLoop loop;
        QElapsedTimer clock;
        qint64 firstDelta = -1;
        qint64 contentBytes = 0;
        QObject::connect(&chart, &LLMChart::streamContentDelta, [&](const QString &delta) {
            if (firstDelta < 0)
                firstDelta = clock.nsecsElapsed();
            contentBytes += delta.size();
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
        const qint64 total = clock.nsecsElapsed();
        if (!success || contentBytes < kAnswerBytes) {
            state.SkipWithError("the stream did not arrive whole");
            return;
        }
        state.counters["total_ms"] = double(total) / 1e6;
        state.counters["first_delta_ms"] = double(firstDelta) / 1e6;
        state.counters["answer_MB"] = double(contentBytes) / (1024.0 * 1024.0);
        // The assembled text is held twice (the stream state and the reply), in UTF-16.
        state.counters["rss_growth_MB"] = residentMb() - rssBefore;
        state.counters["assembled_text_MB"] = 2.0 * 2.0 * double(contentBytes) / (1024.0 * 1024.0);
    }
}
BENCHMARK(BM_LlmChartStream)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CurlStreamBaseline(benchmark::State &state)
{
    if (!server().isRunning()) {
        state.SkipWithError("the scripted server did not start");
        return;
    }
    QTemporaryDir dir;
    QFile body(dir.filePath(QStringLiteral("body.json")));
    if (!body.open(QIODevice::WriteOnly)) {
        state.SkipWithError("no request body file");
        return;
    }
    body.write(R"({"model":"bench-model","messages":[{"role":"user","content":"long answer"}],"stream":true})");
    body.close();
    for (auto _ : state) {
        QProcess curl;
        curl.start(QStringLiteral("curl"),
                   {QStringLiteral("-sN"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-X"),
                    QStringLiteral("POST"), QStringLiteral("-H"), QStringLiteral("Content-Type: application/json"),
                    QStringLiteral("-H"), QStringLiteral("Authorization: Bearer k"), QStringLiteral("--data-binary"),
                    QLatin1Char('@') + body.fileName(), QStringLiteral("-w"), QStringLiteral("%{time_starttransfer} %{time_total}"),
                    server().url(QStringLiteral("/v1/chat/completions"))});
        if (!curl.waitForFinished(120000) || curl.exitCode() != 0) {
            state.SkipWithError("curl failed");
            return;
        }
        const QList<QByteArray> times = curl.readAllStandardOutput().trimmed().split(' ');
        state.counters["total_ms"] = times.value(1).toDouble() * 1000.0;
        state.counters["first_byte_ms"] = times.value(0).toDouble() * 1000.0;
    }
}
BENCHMARK(BM_CurlStreamBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runCoreBenchmarks(argc, argv);
}
