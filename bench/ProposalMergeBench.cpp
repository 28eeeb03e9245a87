// The proposal merge the review dialog runs after every edit, on a 64-slot rack of 16-channel
// modules (32 input and 32 output modules) with 1,000 hardware variables: the re-plan of an
// unchanged layout (the batched edits of the variable tables, previous mappings as hints) and
// the re-plan after a slot change (the planned modules' channels computed again, no hints).
// Target: a merge under 50 ms, so that editing never lags within the 300 ms batching.
#include "GeneratedCatalogue.h"
#include "QtBenchMain.h"

#include <hardware/frame/Hardwareconfig.h>
#include <hardware/ops/ProposalMerge.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct SixtyFourSlots
{
    SixtyFourSlots()
    {
        writeSixtyFourSlotCatalogue(
            box.path(),
            "<Module ModuleName=\"GEN-16DI\" Text=\"16 inputs\" ModuleType=\"Extend\">\n"
            "<General Dataname=\"DI\" DIR=\"Input\" DataType=\"BOOL\" DataByteLen=\"2\" Channel=\"16\" IoKinds=\"di\" menuname=\"General\"/>\n"
            "</Module>\n"
            "<Module ModuleName=\"GEN-16DO\" Text=\"16 outputs\" ModuleType=\"Extend\">\n"
            "<General Dataname=\"DO\" DIR=\"Output\" DataType=\"BOOL\" DataByteLen=\"2\" Channel=\"16\" IoKinds=\"do_pnp\" menuname=\"General\"/>\n"
            "</Module>\n");
        project.setFolder(box.filePath(QStringLiteral("Project")));
        plc = project.addPlc(QStringLiteral("PLC1"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
        frame = new Hardwareconfig(plc);

        for (int slot = 1; slot <= 64; ++slot) {
            const QString module = slot % 2 ? QStringLiteral("GEN-16DI") : QStringLiteral("GEN-16DO");
            layout.append(QJsonObject{{"slot", slot}, {"module", module}});
            // The other layout swaps the last two modules, as the user's choice in a selector does.
            const QString swapped = slot == 63 ? QStringLiteral("GEN-16DO") : slot == 64 ? QStringLiteral("GEN-16DI") : module;
            otherSlots.append(QJsonObject{{"slot", slot}, {"module", swapped}});
        }
        for (int i = 0; i < 1000; ++i) {
            const bool input = i % 2 == 0;
            rows.append(QJsonObject{{"var_name", QStringLiteral("%1_%2").arg(input ? "In" : "Out").arg(i)},
                                    {"io_kind", input ? "di" : "do_pnp"},
                                    {"comment", QStringLiteral("signal %1").arg(i)}});
        }
    }
    ~SixtyFourSlots() { delete frame; }

    QTemporaryDir box;
    ProjectMag project;
    PLC_Project *plc = nullptr;
    Hardwareconfig *frame = nullptr;
    QJsonArray layout;
    QJsonArray otherSlots;
    QJsonArray rows;
};

SixtyFourSlots &rack()
{
    return madeInsideTheApplication<SixtyFourSlots>();
}

void checkMerged(benchmark::State &state, const QJsonObject &result)
{
    if (!result.value("ok").toBool() || result.value("requirement_mappings").toArray().size() != 1000
        || !result.value("unsupported_assignments").toArray().isEmpty())
        state.SkipWithError("the merge did not place every variable");
}

} // namespace

static void ReplanOfAnUnchangedLayout(benchmark::State &state)
{
    SixtyFourSlots &r = rack();
    HardwareConfigOps::MergeCache cache;
    const QJsonArray hints =
        HardwareConfigOps::mergeProposal(r.frame, r.layout, r.rows, {}, {}, &cache).value("requirement_mappings").toArray();
    for (auto _ : state) {
        const QJsonObject result = HardwareConfigOps::mergeProposal(r.frame, r.layout, r.rows, {}, hints, &cache);
        checkMerged(state, result);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(ReplanOfAnUnchangedLayout)->Unit(benchmark::kMillisecond);

static void ReplanAfterASlotChange(benchmark::State &state)
{
    SixtyFourSlots &r = rack();
    HardwareConfigOps::MergeCache cache;
    bool other = false;
    for (auto _ : state) {
        other = !other;
        const QJsonObject result =
            HardwareConfigOps::mergeProposal(r.frame, other ? r.otherSlots : r.layout, r.rows, {}, {}, &cache);
        checkMerged(state, result);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(ReplanAfterASlotChange)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
