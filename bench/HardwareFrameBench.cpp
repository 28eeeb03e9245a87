// Opening the hardware frame of a QV110 over a generated catalogue of 200
// modules (catalogue read, rack and tree built), Auto allocate of a full rack of
// 7 modules, and xmllint reading the same catalogue as the floor of parsing it.
// Targets: frame open under 200 ms, full allocation under 50 ms.
#include "QtBenchMain.h"

#include <hardware/catalog/HardwareCatalogUtil.h>
#include <hardware/frame/Hardwareconfig.h>
#include <hardware/rack/Module.h>
#include <hardware/rack/SubModule.h>
#include <hardware/tree/hardwaretree.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Holds everything the benchmarks share: the catalogue on disk, its path for xmllint, and a
// project with one PLC. The catalogue has 200 modules, the QV110 plus GEN-0 to GEN-198.
struct GeneratedCatalogue
{
    GeneratedCatalogue()
    {
        // QFile creates the file but not its directory, so the QV100 folder has to exist before
        // the open.
        QDir(box.path()).mkpath(QStringLiteral("QV100"));
        file = box.filePath(QStringLiteral("QV100/ModuleParameter.xml"));
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Catalog>\n<Modules>\n"
                  "<Module ModuleName=\"QV110\" ModuleType=\"PLC\" Maxslotnum=\"7\" MaxLeftSlots=\"2\">\n"
                  "<General Dataname=\"CPU DI\" DIR=\"Input\" DataType=\"BOOL\" DataByteLen=\"1\" Channel=\"8\" menuname=\"Inputs\">\n"
                  "<Parameter ParameterName=\"Filter\" DataType=\"Unsigned8\" DefaultValue=\"2\" AllowedValues=\"0..5\" ValueItemTarget=\"Filter\"/>\n"
                  "</General>\n</Module>\n");
        // Both %1 and %2 are filled in decimal: i = 5 gives GEN-5 with ident 4101 (0x1000 + 5).
        for (int i = 0; i < 199; ++i) {
            out.write(QStringLiteral("<Module ModuleName=\"GEN-%1\" Text=\"Generated module %1\" ModuleType=\"Extend\" "
                                     "ModuleIdentNumber=\"%2\">\n"
                                     "<General Dataname=\"DI%1\" DIR=\"Input\" DataType=\"BOOL\" DataByteLen=\"2\" Channel=\"16\" menuname=\"General\">\n"
                                     "<Parameter ParameterName=\"Filter\" DataType=\"Unsigned8\" DefaultValue=\"2\" AllowedValues=\"0..5\" ValueItemTarget=\"Filter\"/>\n"
                                     "</General>\n"
                                     "<General Dataname=\"AI%1\" DIR=\"Input\" DataType=\"Unsigned16\" DataByteLen=\"8\" Channel=\"4\" menuname=\"Analog\"/>\n"
                                     "</Module>\n")
                          .arg(i)
                          .arg(0x1000 + i)
                          .toUtf8());
        }
        out.write("</Modules>\n<ValueList>\n<Values ID=\"Filter\">\n");
        // Six items, 0 to 5, cover the "0..5" range of each Filter parameter, whose
        // ValueItemTarget matches this list's ID.
        for (int v = 0; v < 6; ++v)
            out.write(QStringLiteral("<Item TextId=\"%1 ms\" Content=\"%1\"/>\n").arg(v).toUtf8());
        out.write("</Values>\n</ValueList>\n</Catalog>\n");
        // Closing flushes the buffered text, so the file is complete before the catalogue root
        // points at it.
        out.close();
        HardwareCatalogUtil::setCatalogRoot(box.path());
        project.setFolder(box.filePath(QStringLiteral("Project")));
        plc = project.addPlc(QStringLiteral("PLC1"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    }

    // Declared first and so destroyed last: the project, whose folder lies inside this directory,
    // is gone before the directory is removed.
    QTemporaryDir box;
    QString file;
    ProjectMag project;
    PLC_Project *plc = nullptr;
};

GeneratedCatalogue *made = nullptr;

// Made inside the application and gone before it, as the project's widgets need.
GeneratedCatalogue &catalogue()
{
    // Built on the first call and then shared. The post routine runs while the application object
    // is being destroyed, and resets the pointer so that it never dangles.
    if (!made) {
        made = new GeneratedCatalogue;
        qAddPostRoutine([] {
            delete made;
            made = nullptr;
        });
    }
    return *made;
}

} // namespace

static void OpenHardwareFrame(benchmark::State &state)
{
    // Fetched ahead of the loop, so writing the catalogue isn't timed even when this benchmark is
    // the first to ask for it.
    PLC_Project *plc = catalogue().plc;
    for (auto _ : state) {
        // The frame is local to the pass, so its destruction is timed along with its construction.
        Hardwareconfig frame(plc);
        benchmark::DoNotOptimize(frame.hardwareTree());
    }
}
BENCHMARK(OpenHardwareFrame)->Unit(benchmark::kMillisecond);

static void AutoAllocateFullRack(benchmark::State &state)
{
    PLC_Project *plc = catalogue().plc;
    // Declared before the tree that points to it, so the rack outlives the tree.
    Module rack(QStringLiteral("QV110"), QStringLiteral("QV100"));
    hardwaretree tree(plc, &rack);
    tree.createSlotRows(rack.maxSlots);
    tree.showModule(&rack);
    // Slots count from 1: with 7 slots, GEN-1 to GEN-7 are installed, once and outside the timed
    // loop.
    for (int slot = 1; slot <= rack.maxSlots; ++slot)
        tree.showModule(rack.installSubModule(QStringLiteral("GEN-%1").arg(slot), QStringLiteral("QV100"), slot));
    for (auto _ : state) {
        bool all = true;
        // Starts at 0, one below the first installed module, so 7 slots make 8 calls. The call
        // stands left of &&, so a slot that fails doesn't keep the later ones from being tried.
        for (int slot = 0; slot <= rack.maxSlots; ++slot)
            all = tree.autoAllocateSlot(slot) && all;
        benchmark::DoNotOptimize(all);
    }
}
BENCHMARK(AutoAllocateFullRack)->Unit(benchmark::kMillisecond);

static void XmllintParseFloor(benchmark::State &state)
{
    const QString file = catalogue().file;
    for (auto _ : state) {
        QProcess lint;
        // With --noout xmllint parses without printing the document. Each pass starts a new
        // process, so the floor includes process startup.
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
        lint.waitForFinished(30000);
        benchmark::DoNotOptimize(lint.exitCode());
    }
}
BENCHMARK(XmllintParseFloor)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
