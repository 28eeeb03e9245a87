// Analysis plus run of a 20-line event script against a host, beside QJSEngine
// evaluating the same JavaScript with a host object; and loading a pack of 200
// screens with 200 MB of assets. Targets: analysis plus run under 50 us; the
// load under 2 s with peak memory within 1.2x the asset bytes.

#include "CoreBenchMain.h"

#include <tavrel/store/HmiProjectStore.h>
#include <hmi-schema/script/ScriptRuntime.h>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QJSEngine>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

// Runs one script in three ways, analysed and run by the runtime, executed from a program compiled
// beforehand, and evaluated by QJSEngine, against hosts that only count calls and answer a fixed
// number, so that the engines' work dominates. A separate benchmark writes a project folder into a
// temporary directory and times only its loading. The script and the hosts belong together: the
// value the hosts return decides which branches run.
const char *kScript =
    "let v = hmi.read('Speed');\n"
    "let limit = 50;\n"
    "let over = v > limit;\n"
    "if (over) {\n"
    "  hmi.write('Alarm', 1);\n"
    "} else {\n"
    "  hmi.write('Alarm', 0);\n"
    "}\n"
    "let scaled = v * 2 + 1;\n"
    "let capped = Math.min(scaled, 100);\n"
    "hmi.write('Scaled', capped);\n"
    "let level = Math.round(v / 10);\n"
    "if (level >= 5 && over) {\n"
    "  hmi.write('Level', level);\n"
    "}\n"
    "let total = 0;\n"
    "total += v;\n"
    "total -= 1;\n"
    "hmi.write('Total', total);\n"
    "hmi.log('info', 'speed ' + 'checked');\n";

class CountingHost : public Hmi::ScriptHost
{
public:
    int calls = 0;
    // With 60 the script takes its longer way: over is true, Alarm gets 1, scaled is 121 and
    // capped 100, level is 6 and is written, total ends at 59. That makes six host calls: one
    // read, four writes and one log.
    QVariant readTag(const QString &) override { ++calls; return 60.0; }
    void writeTag(const QString &, const QVariant &) override { ++calls; }
    void log(const QString &, const QString &) override { ++calls; }
};

// The script reaches these methods through Qt's meta-object, hence Q_OBJECT and Q_INVOKABLE; as
// the class is declared in a .cpp, its moc output is included at the end. It returns the same 60
// as CountingHost, so both engines follow the same branches.
class JsHost : public QObject
{
    Q_OBJECT
public:
    int calls = 0;
    Q_INVOKABLE double read(const QString &) { ++calls; return 60.0; }
    Q_INVOKABLE void write(const QString &, const QVariant &) { ++calls; }
    Q_INVOKABLE void log(const QString &, const QString &) { ++calls; }
};

void scriptAnalyseAndRun(benchmark::State &state)
{
    const QString source = QString::fromLatin1(kScript);
    CountingHost host;
    Hmi::HmiScriptRuntime runtime;
    for (auto _ : state) {
        const Hmi::ScriptRunResult r = runtime.run(source, {}, &host, {}, {});
        if (!r.ok)
            state.SkipWithError(r.message.toUtf8().constData());
        benchmark::DoNotOptimize(r.steps);
    }
}
BENCHMARK(scriptAnalyseAndRun)->Unit(benchmark::kMicrosecond);

// The runtime's cached path: the program analysed once, executed per event.
void scriptRunCompiled(benchmark::State &state)
{
    // Compiled before the loop, so the analysis is left out of the time.
    const Hmi::ScriptProgramPtr program = Hmi::compileScript(QString::fromLatin1(kScript), {});
    CountingHost host;
    for (auto _ : state) {
        const Hmi::ScriptRunResult r = Hmi::executeScript(*program, {}, &host, {});
        if (!r.ok)
            state.SkipWithError(r.message.toUtf8().constData());
        benchmark::DoNotOptimize(r.steps);
    }
}
BENCHMARK(scriptRunCompiled)->Unit(benchmark::kMicrosecond);

void scriptQJSEngine(benchmark::State &state)
{
    QJSEngine engine;
    JsHost host;
    engine.globalObject().setProperty(QStringLiteral("hmi"), engine.newQObject(&host));
    // The function wrapper gives every evaluation its own scope. At the top level, the second pass
    // would declare the same let names again in the engine's global scope and fail.
    const QString source = QStringLiteral("(function(){") + QString::fromLatin1(kScript) + QStringLiteral("})()");
    for (auto _ : state) {
        const QJSValue r = engine.evaluate(source);
        if (r.isError())
            state.SkipWithError(r.toString().toUtf8().constData());
    }
}
BENCHMARK(scriptQJSEngine)->Unit(benchmark::kMicrosecond);

void packLoad(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // QFile::open creates no directories, so both must exist before the files are written.
    QDir().mkpath(root + QStringLiteral("/screens"));
    QDir().mkpath(root + QStringLiteral("/resources/img"));
    QByteArray index = "{\"schemaVersion\": 1, \"screens\": [";
    for (int i = 0; i < 200; ++i) {
        const QByteArray id = "s" + QByteArray::number(i);
        // The comma goes before every entry but the first, so the list has no trailing one, which
        // JSON forbids.
        index += (i ? "," : "") + QByteArray("{\"screenId\": \"") + id + "\", \"file\": \"screens/" + id + ".json\"}";
        QFile screen(root + QStringLiteral("/screens/") + QString::fromLatin1(id) + QStringLiteral(".json"));
        screen.open(QIODevice::WriteOnly);
        QByteArray elements;
        for (int e = 0; e < 20; ++e)
            elements += (e ? "," : "") + QByteArray("{\"id\": \"e") + QByteArray::number(e)
                        + "\", \"type\": \"Button\", \"props\": {\"text\": \"Run\"}}";
        screen.write("{\"screenId\": \"" + id + "\", \"elements\": [" + elements + "]}");
    }
    index += "]}";
    QFile indexFile(root + QStringLiteral("/index.json"));
    indexFile.open(QIODevice::WriteOnly);
    indexFile.write(index);
    // The screen and asset files close when they leave their loop bodies; this one lives to the
    // end of the function, so without close() its buffered bytes could be missing when the store
    // reads the index.
    indexFile.close();
    // 1,048,576 bytes, so 200 files make 200 MB in the unit of 1,024 x 1,024 that both counters
    // use.
    const QByteArray megabyte(1 << 20, 'x');
    for (int i = 0; i < 200; ++i) {
        QFile asset(root + QStringLiteral("/resources/img/a%1.bin").arg(i));
        asset.open(QIODevice::WriteOnly);
        asset.write(megabyte);
    }
    for (auto _ : state) {
        // A new store per pass starts empty and frees its assets before the next load; that
        // release is timed too.
        HmiProjectStore store;
        QString error;
        if (!store.loadFromFolder(root, &error))
            state.SkipWithError(error.toUtf8().constData());
        benchmark::DoNotOptimize(store.assets().size());
    }
    // ru_maxrss is the highest value of the whole process so far, including the setup above and
    // benchmarks run earlier, and it never falls. Linux gives it in kilobytes: 307,200 becomes
    // 300.
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peakRssMB"] = double(usage.ru_maxrss) / 1024.0;
    state.counters["assetMB"] = 200;
}
BENCHMARK(packLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runCoreBenchmarks(argc, argv);
}

#include "HmiScriptBench.moc"
