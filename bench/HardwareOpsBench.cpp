// The assistant's hardware Write over a generated catalogue of 200 modules and a
// 64-slot rack: propose of 500 digital inputs, confirm of that proposal, and the
// catalogue parse alone (the floor every query pays while nothing is cached).
// Targets: propose under 100 ms, confirm under 150 ms.
#include "GeneratedCatalogue.h"
#include "QtBenchMain.h"

#include <hardware/catalog/HardwareCatalogUtil.h>
#include <hardware/frame/Hardwareconfig.h>
#include <hardware/ops/HardwareConfigOps.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Everything the benchmarks work on: the catalogue is written into a temporary folder, a project
// is placed beside it, and the frame that takes the writes is built on that project's PLC.
struct GeneratedRack
{
    GeneratedRack()
    {
        QByteArray modules;
        for (int i = 0; i < 199; ++i) {
            const int channels = 8 << (i % 2);
            // Channels alternate between 8 (one byte) and 16 (two bytes). Every fourth module has
            // the plain kind "di", the others a kind of their own such as "di_5". The fourth ones
            // have an even index, so all 50 of them have 8 channels: 500 points on these alone
            // need 63 modules (63 * 8 = 504).
            modules += QStringLiteral("<Module ModuleName=\"GEN-%1\" Text=\"Generated module %1\" ModuleType=\"Extend\">\n"
                                      "<General Dataname=\"DI\" DIR=\"Input\" DataType=\"BOOL\" DataByteLen=\"%2\" Channel=\"%3\" "
                                      "IoKinds=\"%4\" menuname=\"General\"/>\n</Module>\n")
                           .arg(i)
                           .arg(channels / 8)
                           .arg(channels)
                           .arg(i % 4 == 0 ? QStringLiteral("di") : QStringLiteral("di_%1").arg(i))
                           .toUtf8();
        }
        writeSixtyFourSlotCatalogue(box.path(), modules);
        project.setFolder(box.filePath(QStringLiteral("Project")));
        plc = project.addPlc(QStringLiteral("PLC1"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
        frame = new Hardwareconfig(plc);
    }
    // The frame was built on a PLC of the project, so it goes first; the members follow in reverse
    // order, the project before the folder that holds its files.
    ~GeneratedRack() { delete frame; }

    QTemporaryDir box;
    ProjectMag project;
    PLC_Project *plc = nullptr;
    Hardwareconfig *frame = nullptr;
};

GeneratedRack &rack()
{
    return madeInsideTheApplication<GeneratedRack>();
}

const QJsonObject &request()
{
    // Built once, at the first call, so later rounds do not time the making of the request.
    static const QJsonObject document{{"mode", "propose"},
                                      {"requirements", QJsonArray{QJsonObject{{"io_kind", "di"}, {"points", 500}}}}};
    return document;
}

} // namespace

static void ProposeFiveHundredPoints(benchmark::State &state)
{
    Hardwareconfig *frame = rack().frame;
    for (auto _ : state) {
        const QJsonObject result = HardwareConfigOps::write(frame, request());
        // A refusal would otherwise pass for a very fast propose.
        if (!result["ok"].toBool())
            state.SkipWithError("propose failed");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(ProposeFiveHundredPoints)->Unit(benchmark::kMillisecond);

static void ConfirmTheProposal(benchmark::State &state)
{
    Hardwareconfig *frame = rack().frame;
    // Proposed once, before the loop: each round confirms the same slots and mappings.
    const QJsonObject proposal = HardwareConfigOps::write(frame, request());
    const QJsonObject confirm{{"mode", "confirm"},
                              {"slots", proposal["proposed_slot_changes"]},
                              {"requirement_mappings", proposal["requirement_mappings"]}};
    for (auto _ : state) {
        HardwareConfigOps::acceptReviewedConfirm(confirm);
        const QJsonObject result = HardwareConfigOps::write(frame, confirm);
        if (!result["ok"].toBool())
            state.SkipWithError("confirm failed");
        benchmark::DoNotOptimize(result);
        // The confirmed modules are taken out again, off the clock, so that the next confirm meets
        // the slots as the proposal found them and not already filled.
        state.PauseTiming();
        QString error;
        for (const QJsonValue &change : proposal["proposed_slot_changes"].toArray())
            frame->removeSubModuleAtSlot(change["slot"].toInt(), &error);
        state.ResumeTiming();
    }
}
BENCHMARK(ConfirmTheProposal)->Unit(benchmark::kMillisecond);

// Each round gives the file a new modification time, so every query parses it again.
static void CatalogueParseFloor(benchmark::State &state)
{
    // Called only for its effect: making the rack writes the catalogue that is opened next.
    rack();
    QFile catalog(HardwareCatalogUtil::catalogFile(QStringLiteral("QV100")));
    // Setting a file's time needs an open file, and ReadWrite keeps the contents where WriteOnly
    // alone would empty them.
    catalog.open(QIODevice::ReadWrite);
    QDateTime stamp = QDateTime::currentDateTime();
    for (auto _ : state) {
        state.PauseTiming();
        // Counted up from one start time rather than read from the clock: two rounds within the
        // same second still get times a whole second apart.
        stamp = stamp.addSecs(1);
        catalog.setFileTime(stamp, QFileDevice::FileModificationTime);
        state.ResumeTiming();
        benchmark::DoNotOptimize(HardwareCatalogUtil::loadModules(QStringLiteral("QV100")));
    }
}
BENCHMARK(CatalogueParseFloor)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
