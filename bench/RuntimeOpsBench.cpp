// Runtime operations of the HMI engine. Targets: history store inserts of
// trend samples (SQLite, WAL) at least 5,000 samples/s; the query and CSV
// export of 100,000 audit rows at most 2 s; one run of a 100-statement script
// through the engine's script host at most 1 ms; the alarm evaluation of
// 1,000 definitions per tick at most 2 ms.
#include "CoreBenchMain.h"

#include <palisade/engine/AlarmEngine.h>
#include <palisade/engine/Engine.h>
#include <palisade/history/HistoryStore.h>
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

void BM_TrendSampleInserts(benchmark::State &state)
{
    QTemporaryDir dir;
    Hmi::HistoryStore store;
    store.open(dir.filePath(QStringLiteral("data")));
    qint64 ts = 1;
    for (auto _ : state)
        store.appendTrendSample(QStringLiteral("line1"), QStringLiteral("Flow"), ts, double(ts) * 0.5), ++ts;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TrendSampleInserts)->Unit(benchmark::kMicrosecond);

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

} // namespace

int main(int argc, char **argv)
{
    return runCoreBenchmarks(argc, argv);
}
