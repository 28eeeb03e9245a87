// Binding resolution over large tag lists. Targets: a bind decision for an
// address against 10,000 tags under 10 ms (it runs on every commit of the bind
// field), materialising 2,000 referenced PLC variables over 10,000 tags under
// 50 ms, and the clean-up of 10,000 tags under 10 ms.

#include <tavrel/model/HmiBindingResolve.h>
#include <tavrel/model/HmiPlcVarTags.h>

#include <benchmark/benchmark.h>

namespace {

// Two areas are enough for the runs below. The highest address they use is D21998, well within the
// bound of D.
HmiAddressSchema schema()
{
    HmiAddressArea d;
    d.prefix = QStringLiteral("D");
    d.kind = QStringLiteral("word");
    d.maxAddr = 99999;
    d.bitAddressing = true;
    HmiAddressArea m;
    m.prefix = QStringLiteral("M");
    m.kind = QStringLiteral("bit");
    HmiAddressSchema s;
    s.areas = {d, m};
    return s;
}

// Tag i has the id Ti and the address Di, so hits and misses can be chosen by number: T6 is an
// "addr" tag at D6, T7 a "plc" tag at D7.
QVector<HmiTag> manyTags()
{
    QVector<HmiTag> tags;
    tags.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
        HmiTag t;
        t.id = QStringLiteral("T%1").arg(i);
        t.type = QStringLiteral("INT");
        t.connectionId = QStringLiteral("PLC_0");
        t.address = QStringLiteral("D%1").arg(i);
        t.origin = i % 2 ? QStringLiteral("plc") : QStringLiteral("addr");
        t.plcVarName = t.id;
        tags.append(t);
    }
    return tags;
}

void BM_DecideAddressAgainst10000Tags(benchmark::State &state)
{
    const QVector<HmiTag> tags = manyTags();
    const HmiAddressSchema s = schema();
    const QStringList vars = {QStringLiteral("Motor")};
    for (auto _ : state) {
        // D20000 fits the schema, but the tags end at D9999 and the only variable is Motor, so no
        // match can cut a search short.
        const HmiBindDecision d = hmiDecideBindInput(QStringLiteral("D20000"), vars, tags, QStringLiteral("PLC_0"),
                                                     s, QStringLiteral("numeric"));
        benchmark::DoNotOptimize(d.kind);
    }
}
BENCHMARK(BM_DecideAddressAgainst10000Tags)->Unit(benchmark::kMillisecond);

void BM_Materialize2000NamesOver10000Tags(benchmark::State &state)
{
    const QVector<HmiTag> base = manyTags();
    const HmiAddressSchema s = schema();
    QStringList names;
    QVector<HmiPlcVarSnapshot> snapshots;
    for (int i = 0; i < 2000; ++i) {
        // Half refer to existing "plc" tags, half to new variables.
        const QString name = i % 2 ? QStringLiteral("T%1").arg(i * 5 | 1) : QStringLiteral("V%1").arg(i);
        names << name;
        HmiPlcVarSnapshot v;
        v.name = name;
        v.type = QStringLiteral("INT");
        // Follows the same split as the name: T15 keeps its own address D15, while V2 gets D20002,
        // beyond the stored tags.
        v.address = QStringLiteral("D%1").arg(i % 2 ? (i * 5 | 1) : 20000 + i);
        v.comment = QStringLiteral("c");
        snapshots << v;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QVector<HmiTag> tags = base;
        // The assignment only shares the data of base. Without the detach here, the first change
        // inside the timed call would pay for copying 10,000 tags.
        tags.detach();
        QVector<HmiConnection> connections;
        state.ResumeTiming();
        const HmiMaterializeReport r = hmiMaterializePlcVarTags(&tags, &connections, names, snapshots,
                                                                QStringLiteral("PLC_0"), s, 0, QStringLiteral("local"));
        benchmark::DoNotOptimize(r.created);
    }
}
BENCHMARK(BM_Materialize2000NamesOver10000Tags)->Unit(benchmark::kMillisecond);

void BM_RemoveUnreferencedOver10000Tags(benchmark::State &state)
{
    const QVector<HmiTag> base = manyTags();
    QStringList names;
    // Every third tag is named, 3,334 in all. The 6,666 left over are half "addr" and half "plc",
    // so both origins occur among the named and the unnamed.
    for (int i = 0; i < 10000; i += 3)
        names << QStringLiteral("T%1").arg(i);
    for (auto _ : state) {
        state.PauseTiming();
        // Each round needs the full list again, since the call works on the list it is given.
        QVector<HmiTag> tags = base;
        tags.detach();
        state.ResumeTiming();
        benchmark::DoNotOptimize(hmiRemoveUnreferencedAutoTags(&tags, names));
    }
}
BENCHMARK(BM_RemoveUnreferencedOver10000Tags)->Unit(benchmark::kMillisecond);

} // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
