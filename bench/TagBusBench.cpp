// Tag bus fan-out and pack load of the HMI runtime. Targets: a published batch
// of 10,000 changed values with its notice to three listeners at most 5 ms, the
// stale-expiry pass over 10,000 records at most 1 ms, the JSON snapshot of
// 10,000 tags at most 10 ms, the load of a 200-screen pack at most 1 s.
#include <palisade/shell/PackIndex.h>
#include <palisade/tagbus/TagBus.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

constexpr int kTags = 10000;

QStringList tagIds()
{
    QStringList ids;
    for (int i = 0; i < kTags; ++i)
        ids.append(QStringLiteral("Tag_%1").arg(i, 5, 10, QLatin1Char('0')));
    return ids;
}

void BM_PublishFanOut(benchmark::State &state)
{
    Hmi::TagBus bus;
    int received = 0;
    for (int listener = 0; listener < 3; ++listener)
        QObject::connect(&bus, &Hmi::TagBus::tagsChanged, [&received](const QStringList &ids) { received += ids.size(); });
    const QStringList ids = tagIds();
    double value = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QMap<QString, QVariant> batch;
        value += 1;
        for (const QString &id : ids)
            batch.insert(id, value);
        state.ResumeTiming();
        bus.publish(batch);
    }
    benchmark::DoNotOptimize(received);
}
BENCHMARK(BM_PublishFanOut)->Unit(benchmark::kMillisecond);

void BM_ExpireStale(benchmark::State &state)
{
    Hmi::TagBus bus;
    const QStringList ids = tagIds();
    QMap<QString, QVariant> batch;
    for (const QString &id : ids)
        batch.insert(id, 1.0);
    bus.publish(batch);
    // Nothing is stale yet, so every pass looks at all records.
    const qint64 now = bus.value(ids.first()).goodMs + 100;
    for (auto _ : state)
        benchmark::DoNotOptimize(bus.expireStale(now));
}
BENCHMARK(BM_ExpireStale)->Unit(benchmark::kMicrosecond);

void BM_SnapshotJson(benchmark::State &state)
{
    Hmi::TagBus bus;
    const QStringList ids = tagIds();
    QMap<QString, QVariant> batch;
    for (const QString &id : ids)
        batch.insert(id, 1.5);
    bus.publish(batch);
    for (auto _ : state)
        benchmark::DoNotOptimize(bus.snapshotJson(ids));
}
BENCHMARK(BM_SnapshotJson)->Unit(benchmark::kMillisecond);

// A pack of screens of buttons, each with a text, a binding and an action, in dir, its screen files written in
// that format.
void writeButtonPack(const QTemporaryDir &dir, int screenCount, int elementCount, QJsonDocument::JsonFormat format)
{
    QJsonArray screens;
    for (int s = 0; s < screenCount; ++s) {
        const QString id = QStringLiteral("screen_%1").arg(s);
        const QString file = QStringLiteral("screens/%1.json").arg(id);
        screens.append(QJsonObject{{QStringLiteral("screenId"), id}, {QStringLiteral("file"), file}});
        QJsonArray elements;
        for (int e = 0; e < elementCount; ++e) {
            elements.append(QJsonObject{
                {QStringLiteral("id"), QStringLiteral("e%1").arg(e)},
                {QStringLiteral("type"), QStringLiteral("Button")},
                {QStringLiteral("x"), e * 10},
                {QStringLiteral("props"), QJsonObject{{QStringLiteral("text"), QStringLiteral("Run")}}},
                {QStringLiteral("bindings"),
                 QJsonArray{QJsonObject{{QStringLiteral("prop"), QStringLiteral("active")},
                                        {QStringLiteral("var"), QStringLiteral("Tag_%1").arg(e)}}}},
                {QStringLiteral("actions"),
                 QJsonArray{QJsonObject{{QStringLiteral("cmd"), QStringLiteral("toggle")},
                                        {QStringLiteral("var"), QStringLiteral("Tag_%1").arg(e)}}}}});
        }
        QDir().mkpath(dir.filePath(QStringLiteral("screens")));
        QFile out(dir.filePath(file));
        out.open(QIODevice::WriteOnly);
        out.write(QJsonDocument(QJsonObject{{QStringLiteral("screenId"), id}, {QStringLiteral("elements"), elements}})
                      .toJson(format));
    }
    QFile index(dir.filePath(QStringLiteral("index.json")));
    index.open(QIODevice::WriteOnly);
    index.write(QJsonDocument(QJsonObject{{QStringLiteral("schemaVersion"), 1}, {QStringLiteral("screens"), screens}}).toJson());
    index.close();
    // The loader's info lines would dominate the measurement.
    qputenv("HMI_LOG_LEVEL", "warn");
    qputenv("HMI_LOG", dir.filePath(QStringLiteral("bench.log")).toLocal8Bit());
}

// A pack that leaves out a screen or an element (one over the pack's bounds) is an error of the row, not its figure.
void loadPackRepeatedly(benchmark::State &state, const QTemporaryDir &dir, int screenCount, int elementCount)
{
    for (auto _ : state) {
        Hmi::PackIndex pack;
        QString error;
        if (!Hmi::loadPack(pack, dir.path(), QString(), &error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        if (pack.screens.size() != screenCount || pack.screens.first().elements.size() != elementCount) {
            state.SkipWithError("the pack was not read whole");
            return;
        }
    }
}

void BM_LoadPack200Screens(benchmark::State &state)
{
    QTemporaryDir dir;
    writeButtonPack(dir, 200, 50, QJsonDocument::Indented);
    loadPackRepeatedly(state, dir, 200, 50);
}
BENCHMARK(BM_LoadPack200Screens)->Unit(benchmark::kMillisecond);

// One screen of about as many of these buttons as the panel reads in one file: 25 values each (keys, objects and
// arrays counted), so 39,000 under its bound of 1,000,000 values (the 50,000 elements it shows on one screen are
// more), written compact, as 39,000 indented take more than its 16 MiB.
void BM_LoadPackOfOneLargeScreen(benchmark::State &state)
{
    QTemporaryDir dir;
    writeButtonPack(dir, 1, int(state.range(0)), QJsonDocument::Compact);
    loadPackRepeatedly(state, dir, 1, int(state.range(0)));
    state.counters["elements"] = double(state.range(0));
}
BENCHMARK(BM_LoadPackOfOneLargeScreen)->Arg(39000)->Unit(benchmark::kMillisecond);

} // namespace
