// The agent's tool layer: the "tools" array every request carries (its bytes
// and the time to build it, English and Chinese), and one MCP tools/call
// round trip over stdio against the SDK's echo server, beside the SDK's own
// client calling the same server. Targets: the array in under 2 ms; a round
// trip within 1.5 times the SDK client's.

#include "CoreBenchMain.h"

#include <agent/llm/LLMChart.h>
#include <agent/tools/McpPluginRegistry.h>
#include <agent/tools/ToolRegistry.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>

namespace {

// Measures building the array and writing it as compact JSON together, since both stand inside the
// loop. With chinese set, a catalogue that does not load skips the benchmark instead of timing
// English texts under the Chinese name.
void buildToolsArray(benchmark::State &state, bool chinese)
{
    QTranslator catalogue;
    if (chinese) {
        if (!catalogue.load(QStringLiteral(IDE_CHINESE_CATALOGUE))) {
            state.SkipWithError("the IDE's Chinese catalogue is not built");
            return;
        }
        QCoreApplication::installTranslator(&catalogue);
    }
    // Made after the translator is installed, so texts looked up in its constructor go through the
    // catalogue as well as those looked up in the loop.
    const ToolRegistry registry;
    qint64 bytes = 0;
    for (auto _ : state) {
        const QJsonArray tools = LLMChart::sanitizeTools(registry.availableTools());
        // toJson gives UTF-8, so the count is of bytes and not of characters: a common Chinese
        // character adds three.
        bytes = QJsonDocument(tools).toJson(QJsonDocument::Compact).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["tools_bytes"] = double(bytes);
    // The translator works for the whole application, so it is taken out before the next benchmark
    // builds its array.
    if (chinese)
        QCoreApplication::removeTranslator(&catalogue);
}

void BM_ToolsArrayEnglish(benchmark::State &state)
{
    buildToolsArray(state, false);
}
BENCHMARK(BM_ToolsArrayEnglish)->Unit(benchmark::kMicrosecond);

void BM_ToolsArrayChinese(benchmark::State &state)
{
    buildToolsArray(state, true);
}
BENCHMARK(BM_ToolsArrayChinese)->Unit(benchmark::kMicrosecond);

void useNpmPeers()
{
    // A child process inherits the environment it is started with, so this has to run before node
    // starts.
    qputenv("NODE_PATH", NPM_PEERS_DIR);
}

void BM_McpStdioRoundTrip(benchmark::State &state)
{
    useNpmPeers();
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("ai/ai_agent_plugins"));
    QFile manifest(dir.filePath("ai/ai_agent_plugins/echo.json"));
    if (!manifest.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the manifest");
        return;
    }
    manifest.write(QJsonDocument(QJsonObject{{"plugin_id", "echo"}, {"transport", "stdio"}, {"command", "node"},
                                             {"args", QJsonArray{MCP_SDK_SERVER}},
                                             {"tools", QJsonArray{QJsonObject{{"name", "echo"}}}}})
                       .toJson());
    manifest.close();
    // Declared after the temporary folder and so destroyed before it: the folder with the manifest
    // outlasts the registry.
    McpPluginRegistry registry;
    registry.setBaseDir(dir.filePath("ai"));
    registry.setEnabled(true);
    registry.reload();
    // One untimed call first: it proves that the manifest was read and the server answers, and
    // keeps any cost of a first call out of the loop.
    if (!registry.callTool("echo", {{"text", "warm up"}}).contains("\"ok\":true")) {
        state.SkipWithError("the SDK echo server did not answer");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        // The text changes with each call (ping 0, ping 1, ...), so no two timed requests are
        // alike.
        const QString result = registry.callTool("echo", {{"text", QStringLiteral("ping %1").arg(i++)}});
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_McpStdioRoundTrip)->Unit(benchmark::kMicrosecond);

// The SDK client measures itself; its mean is reported as this benchmark's time.
void BM_SdkClientRoundTrip(benchmark::State &state)
{
    useNpmPeers();
    for (auto _ : state) {
        QProcess node;
        node.start(QStringLiteral("node"), {QStringLiteral(MCP_SDK_CLIENT), QStringLiteral(MCP_SDK_SERVER),
                                            QString::number(state.range(0))});
        // Waits two minutes at most. A node that cannot be started also ends here, as
        // waitForFinished then returns false; the error text is cut to 300 bytes.
        if (!node.waitForFinished(120000) || node.exitCode() != 0) {
            state.SkipWithError(("SDK client failed: " + node.readAllStandardError().left(300)).constData());
            return;
        }
        const QJsonObject result = QJsonDocument::fromJson(node.readAllStandardOutput()).object();
        // The library wants seconds: a mean_us of 250 becomes 0.00025 s and is shown as 250 us.
        state.SetIterationTime(result.value("mean_us").toDouble() / 1e6);
        state.counters["p50_us"] = result.value("p50_us").toDouble();
    }
}
// Manual time leaves node's own start out of the result. One iteration is enough because the
// client already reports a mean; the 2000 is handed to its script as the last argument.
BENCHMARK(BM_SdkClientRoundTrip)->Arg(2000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runCoreBenchmarks(argc, argv);
}
