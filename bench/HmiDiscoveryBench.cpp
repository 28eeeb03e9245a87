// Re-analysis of a 4,096-character script in the script editor (analysis plus
// rebuilding underlines and list), a component index and a spec of ten ids over
// the built-in catalogue, and a Chinese skin index (two editions parsed).
// Targets: the re-analysis under 5 ms; each component query under 5 ms; the skin
// index under 20 ms.

#include "QtBenchMain.h"

#include <tavrel/catalog/HmiCatalogDiscovery.h>
#include <tavrel/scriptedit/HmiScriptEdit.h>

#include <benchmark/benchmark.h>


namespace {

QString longScript()
{
    QString text;
    for (int line = 0; text.size() < 4096 - 64; ++line)
        text += QStringLiteral("let v%1 = hmi.read('Tag%1') + Math.abs(%1); hmi.write('Out%1', v%1);\n").arg(line);
    return text.left(4096);
}

void scriptEditorReanalysis(benchmark::State &state)
{
    HmiScriptEdit editor;
    editor.setSource(longScript());
    for (auto _ : state)
        editor.reanalyze();
}
BENCHMARK(scriptEditorReanalysis)->Unit(benchmark::kMillisecond);

void componentIndex(benchmark::State &state)
{
    const HmiCatalog catalog = HmiCatalog::loadProduct();
    for (auto _ : state)
        benchmark::DoNotOptimize(HmiCatalogDiscovery::run(catalog, QStringLiteral("component"), {}, {}, {}));
}
BENCHMARK(componentIndex)->Unit(benchmark::kMillisecond);

void componentSpecOfTenIds(benchmark::State &state)
{
    const HmiCatalog catalog = HmiCatalog::loadProduct();
    const QStringList ids = catalog.types().mid(0, 10);
    for (auto _ : state)
        benchmark::DoNotOptimize(HmiCatalogDiscovery::run(catalog, QStringLiteral("component"), ids, {}, {}));
}
BENCHMARK(componentSpecOfTenIds)->Unit(benchmark::kMillisecond);

void chineseSkinIndex(benchmark::State &state)
{
    const HmiCatalog catalog;
    const QJsonObject options{{QStringLiteral("locale"), QStringLiteral("zh")}};
    for (auto _ : state)
        benchmark::DoNotOptimize(
            HmiCatalogDiscovery::run(catalog, QStringLiteral("skin"), {}, {QStringLiteral("红色")}, options));
}
BENCHMARK(chineseSkinIndex)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
