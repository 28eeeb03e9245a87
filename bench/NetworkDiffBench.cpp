#include <agent/review/AiChangeReviewNetworks.h>

#include <benchmark/benchmark.h>

using namespace AiChangeReviewDialog;

// The review of a large ladder block: the alignment table is quadratic up to
// its cell limit (about 2,000 networks a side), beyond it networks pair by position.

static QList<NetworkItem> programOf(int count, int changedEvery)
{
    QList<NetworkItem> items;
    for (int i = 0; i < count; ++i) {
        const QString key = changedEvery > 0 && i % changedEvery == 0 ? QStringLiteral("Y%1 := NOT X%1;").arg(i)
                                                                      : QStringLiteral("Y%1 := X%1;").arg(i);
        items.append({QStringLiteral("Network_%1").arg(i + 1), QString(), key});
    }
    return items;
}

static void BM_DiffNetworks(benchmark::State &state)
{
    const QList<NetworkItem> before = programOf(int(state.range(0)), 0);
    QList<NetworkItem> after = programOf(int(state.range(0)), 10);
    after.prepend({QStringLiteral("Network_0"), QString(), QStringLiteral("Y0 := TRUE;")});
    for (auto _ : state)
        benchmark::DoNotOptimize(diffNetworks(before, after));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DiffNetworks)->Arg(200)->Arg(1998)->Arg(4000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
