#include "QtBenchMain.h"

#include <ferrule/ai/EipAiEdsLibrary.h>
#include <ferrule/ai/EipAiRead.h>
#include <ferrule/eds/EdsLibrary.h>
#include <ferrule/model/EipConnectionOps.h>
#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipDeviceItem.h>
#include <ferrule/pages/EipDevicePages.h>
#include <ferrule/pages/EipIoMapping.h>
#include <ferrule/plugin/EipDeviceScan.h>
#include <ferrule/plugin/EipScanPayload.h>

#include <hardware/fieldbushost/PLC_MapService.h>
#include <hardware/fieldbushost/tests/Qv110Plc.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <memory>

// The bus editor at the sizes the targets name: 128 devices on 8 lanes, 500 EDS
// files in the library, a device with 512 I/O variables bound through the map
// service, a scan result of 50 devices.
namespace {

void fillBus(EipConfigWidget &w)
{
    for (int i = 0; i < 128; ++i) {
        auto *d = new EipDeviceItem(QStringLiteral("dev%1").arg(i), QStringLiteral("192.168.1.%1").arg(i));
        d->uniqueId = i;
        w.scene->addItem(d);
        w.attachDeviceItem(d);
        w.placeDevice(d, i / 16, i % 16);
    }
    w.normalizeLanes();
    w.layoutBus();
}

std::unique_ptr<EipEdsParam> assemblyOf(int members)
{
    auto p = std::make_unique<EipEdsParam>();
    QStringList names, types, sizes;
    for (int i = 0; i < members; ++i) {
        names.append(QStringLiteral("v%1").arg(i));
        types.append(i % 4 == 0 ? QStringLiteral("BOOL") : QStringLiteral("INT"));
        sizes.append(i % 4 == 0 ? QStringLiteral("1") : QStringLiteral("16"));
    }
    p->Name = names.join(',');
    p->DataType = types.join(',');
    p->DataSizeRaw = sizes.join(',');
    return p;
}

// A device with 256 variables in each direction, every one bound to a PLC address.
EipDeviceItem *bigDevice(EipConfigWidget &widget)
{
    auto *d = new EipDeviceItem("big", "192.168.0.10");
    d->uniqueId = 0;
    EipConnection c;
    c.o2tAssembly = assemblyOf(256);
    c.t2oAssembly = assemblyOf(256);
    c.o2tSize = 512;
    c.t2oSize = 512;
    d->userConnections.append(c);
    widget.scene->addItem(d);
    widget.attachDeviceItem(d);
    widget.placeDevice(d, 0, 0);
    syncDeviceMapping(nullptr, d, 0);
    return d;
}

} // namespace

// The device tool's couplers merged into the bus as the tool hands them back at its save: each a new device
// on the canvas with its parameter bytes.
static void MergeOfCouplersFromTheDeviceTool(benchmark::State &state)
{
    QList<ModuleParameter> couplers;
    for (int c = 0; c < state.range(0); ++c)
        couplers.append({QStringLiteral("TR-EC16"), QString::number(c), QStringLiteral("10.0.0.%1").arg(c + 1),
                         QByteArray("<ZuDevaZevo><module name=\"TR-EC16\"/></ZuDevaZevo>")});
    for (auto _ : state) {
        state.PauseTiming();
        auto widget = std::make_unique<EipConfigWidget>();
        widget->resize(1600, 1000);
        widget->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        widget->applyVoRuzeModulesSaved(couplers);
        QCoreApplication::processEvents();
        state.PauseTiming();
        widget.reset();
        state.ResumeTiming();
    }
    state.counters["couplers"] = double(state.range(0));
}
BENCHMARK(MergeOfCouplersFromTheDeviceTool)->Arg(36)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(3);

static void LayoutAndRepaintOf128Devices(benchmark::State &state)
{
    EipConfigWidget widget;
    fillBus(widget);
    // One frame: the layout pass and the paint of a 1600 x 1000 view of the canvas.
    QImage frame(1600, 1000, QImage::Format_ARGB32);
    for (auto _ : state) {
        widget.layoutBus();
        QPainter painter(&frame);
        widget.scene->render(&painter, QRectF(), QRectF(0, 0, 1600, 1000));
    }
}
BENCHMARK(LayoutAndRepaintOf128Devices)->Unit(benchmark::kMillisecond);

// 500 EDS files of 25 vendors, each with one connection of a four-byte output and an eight-byte input.
void write500EdsFiles(const QString &root)
{
    for (int i = 0; i < 500; ++i) {
        const QString folder = root + QStringLiteral("/Vendor%1").arg(i % 25);
        QDir().mkpath(folder);
        QFile f(folder + QStringLiteral("/dev%1_V1_0.eds").arg(i));
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("[File]\nRevision = 1.0;\n[Device]\nVendCode = %1;\nVendName = \"Vendor%2\";\n"
                               "ProdName = \"Product %1\";\nMajRev = 1;\nMinRev = 0;\n[Params]\n"
                               "Param1 = 0, , , 0, 0xC8, 4, \"RPI\", \"us\", \"\", 1000, 1000000, 10000;\n"
                               "Param2 = 0, , , 0, 0xC7, 2, \"Out\", \"\", \"\", 0, 4, 4;\n"
                               "Param3 = 0, , , 0, 0xC7, 2, \"In\", \"\", \"\", 0, 8, 8;\n"
                               "Param10 = 0, , , 0, 0xC3, 2, \"Out1\", \"\", \"first\", 0, 9, 0;\n"
                               "Param12 = 0, , , 0, 0xC3, 2, \"In1\", \"\", \"first\", 0, 9, 0;\n"
                               "[Assembly]\nAssem150 = \"Outputs\", , 4, 0, , , 16, Param10;\n"
                               "Assem100 = \"Inputs\", , 8, 0, , , 16, Param12;\n[Connection Manager]\n"
                               "Connection1 = 0x04010002, 0x44640405, Param1, Param2, Assem150, Param1, Param3, "
                               "Assem100, , , , , \"Exclusive Owner\", \"\", \"20 04 24 97 2C 96 2C 64\";\n")
                    .arg(i)
                    .arg(i % 25)
                    .toUtf8());
    }
}

// The floor of the AI library operations: the bus editor's own library set-up on the same files.
static void LibraryWith500EdsFiles(benchmark::State &state)
{
    QTemporaryDir temp;
    write500EdsFiles(temp.filePath("app/plugins/EtherNetIP_EDS"));
    setEipApplicationFolder(temp.filePath("app"));
    for (auto _ : state) {
        EipConfigWidget widget;
        benchmark::DoNotOptimize(widget.deviceTree->topLevelItemCount());
    }
    setEipApplicationFolder(QString());
}
BENCHMARK(LibraryWith500EdsFiles)->Unit(benchmark::kMillisecond);

static void SaveAndLoadOf128Devices(benchmark::State &state)
{
    QTemporaryDir temp;
    EipConfigWidget widget;
    fillBus(widget);
    EipConfigWidget loaded;
    for (auto _ : state) {
        widget.saveToFold(temp.path());
        loaded.loadFromFold(temp.path());
    }
}
BENCHMARK(SaveAndLoadOf128Devices)->Unit(benchmark::kMillisecond);

static void KeepModeSyncOf512Variables(benchmark::State &state)
{
    Qv110Plc qv110;
    PLC_MapService service(qv110.plc.get());
    EipConfigWidget widget;
    widget.mapService = &service;
    EipDeviceItem *d = bigDevice(widget);
    for (auto _ : state)
        syncDeviceMapping(nullptr, d, 0);
}
BENCHMARK(KeepModeSyncOf512Variables)->Unit(benchmark::kMillisecond);

// Target: under 50 ms for the scanner section of 128 devices, each with a mapped connection.
static void ScanPayloadOf128Devices(benchmark::State &state)
{
    EipConfigWidget widget;
    fillBus(widget);
    for (EipDeviceItem *d : widget.allDeviceItems()) {
        EipConnection c;
        c.name = QStringLiteral("Exclusive Owner");
        c.o2tAssembly = assemblyOf(8);
        c.t2oAssembly = assemblyOf(8);
        c.o2tSize = c.t2oSize = 14;
        c.path = QStringLiteral("20 04 24 64 2C 96 2C 64");
        d->userConnections.append(c);
        syncDeviceMapping(nullptr, d, 0);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(eipBuildScanPayload(&widget));
}
BENCHMARK(ScanPayloadOf128Devices)->Unit(benchmark::kMillisecond);

// Target: under 100 ms to refresh the I/O mapping page of a device with 512 variables.
static void IoMappingPageRefreshOf512Variables(benchmark::State &state)
{
    Qv110Plc qv110;
    PLC_MapService service(qv110.plc.get());
    EipConfigWidget widget;
    widget.mapService = &service;
    EipDeviceItem *d = bigDevice(widget);
    EipIoMappingPage page(nullptr);
    page.setDevice(d, false);
    for (auto _ : state)
        page.refresh();
}
BENCHMARK(IoMappingPageRefreshOf512Variables)->Unit(benchmark::kMillisecond);

// Target: under 200 ms to add a scan result of 50 devices to the canvas, each its own undo step.
static void ScanResultOf50Devices(benchmark::State &state)
{
    // Fifty products of the catalogue, each with one EDS revision, so that no warning stops the run.
    QTemporaryDir temp;
    const QString root = temp.filePath("app/plugins/EtherNetIP_EDS");
    QByteArray result;
    QString catalogue = QStringLiteral("<DeviceList>");
    for (int i = 0; i < 50; ++i) {
        const QString code = QString::number(0x7000 + i, 16);
        catalogue += QStringLiteral("<Device Catalog=\"P%1\" fold=\"Acme/P%1\" ProdCode=\"0x%2\"/>").arg(i).arg(code);
        QDir().mkpath(root + QStringLiteral("/Acme/P%1/V1.0").arg(i));
        QFile f(root + QStringLiteral("/Acme/P%1/V1.0/device.eds").arg(i));
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("[Device]\nVendCode = 9;\nProdCode = %1;\nProdName = \"P%2\";\nMajRev = 1;\nMinRev = 0;\n")
                    .arg(0x7000 + i)
                    .arg(i)
                    .toUtf8());
        result += QStringLiteral("#ID=%1\nVer=1.0\nIP=10.0.1.%2\n").arg(code).arg(i + 1).toUtf8();
    }
    QFile list(root + QStringLiteral("/Device.xml"));
    list.open(QIODevice::WriteOnly);
    list.write((catalogue + QStringLiteral("</DeviceList>")).toUtf8());
    list.close();
    setEipApplicationFolder(temp.filePath("app"));
    EipConfigWidget widget;
    for (auto _ : state) {
        state.PauseTiming();
        widget.clearBus();
        state.ResumeTiming();
        benchmark::DoNotOptimize(eipAddScanResult(&widget, result));
    }
    state.counters["devices"] = double(widget.allDeviceItems().size());
    setEipApplicationFolder(QString());
}
BENCHMARK(ScanResultOf50Devices)->Unit(benchmark::kMillisecond);

// The assistant's view of a library of 500 files and a bus of 32 devices made from them: a query (target
// 200 ms warm), one read document (100 ms) and one template resolution.
class AiLibraryBench
{
public:
    AiLibraryBench()
    {
        write500EdsFiles(temp.filePath("app/plugins/EtherNetIP_EDS"));
        setEipApplicationFolder(temp.filePath("app"));
        widget = std::make_unique<EipConfigWidget>();
        for (int i = 0; i < 32; ++i)
            widget->addScannedDevice(QStringLiteral("dev%1").arg(i), QStringLiteral("10.0.0.%1").arg(i + 1),
                                     temp.filePath(QStringLiteral("app/plugins/EtherNetIP_EDS/Vendor%1/dev%2_V1_0.eds")
                                                       .arg(i % 25)
                                                       .arg(i)),
                                     QString(), QString(), false);
    }
    ~AiLibraryBench()
    {
        widget.reset();
        setEipApplicationFolder(QString());
    }
    QTemporaryDir temp;
    std::unique_ptr<EipConfigWidget> widget;
};

static void AiListEdsOf500Files(benchmark::State &state)
{
    AiLibraryBench bench;
    for (auto _ : state)
        benchmark::DoNotOptimize(eipAiListEds(bench.widget.get(), QStringLiteral(R"({"keyword":"product 42"})")));
}
BENCHMARK(AiListEdsOf500Files)->Unit(benchmark::kMillisecond);

static void AiReadOf32Devices(benchmark::State &state)
{
    AiLibraryBench bench;
    for (auto _ : state)
        benchmark::DoNotOptimize(eipAiRead(bench.widget.get(), 1, 0, QString(), false));
    state.counters["bytes"] = double(eipAiRead(bench.widget.get(), 1, 0, QString(), false).content.size());
}
BENCHMARK(AiReadOf32Devices)->Unit(benchmark::kMillisecond);

static void AiTemplateResolution(benchmark::State &state)
{
    AiLibraryBench bench;
    const EipDeviceItem *device = bench.widget->allDeviceItems().first();
    const QString id = eipAiConnectionTemplates(device).value(0).templateId;
    for (auto _ : state) {
        EipConnectionTemplate found;
        benchmark::DoNotOptimize(eipAiResolveConnectionTemplate(device, id, QString(), &found));
    }
}
BENCHMARK(AiTemplateResolution)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
