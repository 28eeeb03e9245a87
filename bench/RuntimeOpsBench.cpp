// Runtime operations of the HMI engine. Targets: the trend history's persisted
// samples (one transaction a tick, WAL) at least 5,000 samples/s sustained; the
// query and CSV export of 100,000 audit rows at most 2 s; one run of a
// 100-statement script through the engine's script host at most 1 ms; the
// alarm evaluation of 1,000 definitions per tick at most 2 ms.
#include "CoreBenchMain.h"

#include <palisade/engine/AlarmEngine.h>
#include <palisade/engine/Engine.h>
#include <palisade/history/HistoryStore.h>
#include <palisade/history/TrendSampler.h>
#include <palisade/shell/PackIndex.h>
#include <palisade/shell/PackLocation.h>

#include <foundation/zip/ZipHelper.h>
#include <palisade/tagbus/TagBus.h>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// The trend sampler's persist pass in steady state: 10 trends of 500 pens,
// each already holding its default history of 86,400 samples, so every tick
// writes 5,000 samples and prunes as many. One iteration is one tick.
void BM_TrendTicksSustained(benchmark::State &state)
{
    constexpr int kTrends = 10;
    constexpr int kPens = 500;
    constexpr int kHistory = 86400;
    QTemporaryDir dir;
    Hmi::HistoryStore store;
    store.open(dir.filePath(QStringLiteral("data")));
    Hmi::PackIndex pack;
    for (int t = 0; t < kTrends; ++t) {
        Hmi::TrendDef trend;
        trend.id = QStringLiteral("trend%1").arg(t);
        trend.intervalMs = 1000;
        trend.persist = true;
        for (int p = 0; p < kPens; ++p)
            trend.pens.append(Hmi::TrendPen{QStringLiteral("t%1_p%2").arg(t).arg(p), QString()});
        pack.trends.append(trend);
    }
    qint64 ts = 1000;
    {
        // The history the trends already hold, written in one transaction.
        QSqlDatabase db = QSqlDatabase::database(store.connectionName);
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO trend_samples(trend_id,tag_id,ts_ms,value) VALUES(?,?,?,?)"));
        for (int tick = 0; tick < kHistory / kPens; ++tick, ts += 1000) {
            for (const Hmi::TrendDef &trend : pack.trends) {
                for (const Hmi::TrendPen &pen : trend.pens) {
                    insert.addBindValue(trend.id);
                    insert.addBindValue(pen.var);
                    insert.addBindValue(ts);
                    insert.addBindValue(double(ts));
                    insert.exec();
                }
            }
        }
        db.commit();
    }
    Hmi::TrendSampler sampler;
    sampler.configure(&pack);
    sampler.store = &store;
    Hmi::TagBus bus;
    for (auto _ : state) {
        sampler.tick(&bus, ts);
        ts += 1000;
    }
    state.SetItemsProcessed(state.iterations() * kTrends * kPens);
}
BENCHMARK(BM_TrendTicksSustained)->Unit(benchmark::kMillisecond)->MinTime(10.0)->UseRealTime();

void BM_AuditQueryAndExport(benchmark::State &state)
{
    QTemporaryDir dir;
    Hmi::HistoryStore store;
    store.open(dir.filePath(QStringLiteral("data")));
    store.persistAudit = true;
    store.setAuditCapacity(200000);
    {
        // Filled in one transaction: the benchmark is the read side.
        QSqlDatabase db = QSqlDatabase::database(store.connectionName);
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO audit_log(ts_ms,user_id,level,action,target,detail,channel,source) "
                                      "VALUES(?,?,?,?,?,?,?,?)"));
        for (int i = 0; i < 100000; ++i) {
            insert.addBindValue(qint64(1000 + i));
            insert.addBindValue(QStringLiteral("anna"));
            insert.addBindValue(2);
            insert.addBindValue(QStringLiteral("write"));
            insert.addBindValue(QStringLiteral("Tag_%1").arg(i % 100));
            insert.addBindValue(QStringLiteral("value, \"%1\"").arg(i));
            insert.addBindValue(QStringLiteral("local"));
            insert.addBindValue(QString());
            insert.exec();
        }
        db.commit();
    }
    qint64 bytes = 0;
    for (auto _ : state)
        bytes += store.exportAuditCsv(0, 0).size();
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_AuditQueryAndExport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScriptRunThroughTheHost(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString pack = dir.filePath(QStringLiteral("pack"));
    writeFile(pack + QStringLiteral("/index.json"),
              R"({"schemaVersion":1,"screens":[{"screenId":"main","file":"screens/main.json"}],"startupScreenId":"main"})");
    writeFile(pack + QStringLiteral("/screens/main.json"), R"({"schemaVersion":1,"screenId":"main","elements":[]})");
    writeFile(pack + QStringLiteral("/tags.json"),
              R"({"tags":[{"id":"HMI_A","type":"INT","kind":"internal","max":100000},{"id":"HMI_B","type":"INT","kind":"internal"}]})");
    Hmi::Engine engine;
    engine.applyConfig(Hmi::RuntimeConfig());
    if (!engine.load(pack, QStringLiteral(QUORVANTIS_SOURCE_DIR "/hmi-schema/res")) || !engine.startProviders()) {
        state.SkipWithError("pack did not load");
        return;
    }
    // 100 statements: a read, arithmetic and two writes of runtime tags.
    QString source = QStringLiteral("let a = hmi.read('HMI_B');");
    for (int i = 0; i < 97; ++i)
        source += QStringLiteral(" a = a + 1;");
    source += QStringLiteral(" hmi.write('HMI_B', 0); hmi.write('HMI_A', a);");
    Hmi::ScriptCtxSnapshot ctx;
    ctx.screenId = QStringLiteral("main");
    ctx.elementId = QStringLiteral("b1");
    engine.runJsScript(QStringLiteral("local"), source, ctx);
    bool ok = true;
    for (auto _ : state)
        ok = engine.runJsScript(QStringLiteral("local"), source, ctx) && ok;
    if (!ok)
        state.SkipWithError(engine.lastScriptError().toUtf8().constData());
    engine.stopProviders();
}
BENCHMARK(BM_ScriptRunThroughTheHost)->Unit(benchmark::kMicrosecond);

void BM_AlarmEvaluation(benchmark::State &state)
{
    Hmi::TagBus bus;
    QVector<Hmi::AlarmDef> defs;
    for (int i = 0; i < 1000; ++i) {
        Hmi::AlarmDef d;
        d.id = QStringLiteral("A%1").arg(i);
        d.var = QStringLiteral("T%1").arg(i);
        d.mode = i % 2 ? QStringLiteral("hi") : QStringLiteral("bool");
        d.limit = 50;
        defs.append(d);
        bus.set(d.var, i % 3 == 0 ? 80 : 10);
    }
    Hmi::AlarmEngine alarms;
    alarms.setDefinitions(defs);
    alarms.evaluate(&bus);
    for (auto _ : state)
        alarms.evaluate(&bus);
    benchmark::DoNotOptimize(alarms.active.size());
}
BENCHMARK(BM_AlarmEvaluation)->Unit(benchmark::kMicrosecond);

// The unpacking of a pack zip of range(0) small entries into a fresh folder, as a run does with its
// pack: the time per entry stays the same however many entries there are.
void BM_PackZipUnpack(benchmark::State &state)
{
    const int entries = int(state.range(0));
    QTemporaryDir dir;
    QList<ZipHelper::SourceFile> files;
    const QString sources = dir.filePath(QStringLiteral("sources"));
    writeFile(sources + QStringLiteral("/index.json"), R"({"schemaVersion":1,"screens":[]})");
    files.append({QStringLiteral("index.json"), sources + QStringLiteral("/index.json")});
    for (int i = 1; i < entries; ++i) {
        const QString name = QStringLiteral("images/%1/%2.svg").arg(i % 100).arg(i);
        writeFile(sources + QLatin1Char('/') + name, "<svg/>");
        files.append({name, sources + QLatin1Char('/') + name});
    }
    const QString zip = dir.filePath(QStringLiteral("pack.zip"));
    if (!ZipHelper::writeArchive(zip, files, QString())) {
        state.SkipWithError("the zip could not be written");
        return;
    }
    ZipHelper::Limits limits;
    limits.maxEntries = entries;
    int round = 0;
    for (auto _ : state) {
        QString error;
        if (!Hmi::extractPackZip(zip, dir.filePath(QStringLiteral("out%1").arg(round++)), nullptr, &error, limits)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
    }
    state.counters["entries"] = entries;
}
BENCHMARK(BM_PackZipUnpack)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runCoreBenchmarks(argc, argv);
}
