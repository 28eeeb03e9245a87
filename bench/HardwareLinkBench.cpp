// The hardware configuration on the link: the "HARD" text of a full rack (7
// modules, 4 axes, 2 counters, interrupts) built, downloaded to QuorvantisSIM
// and read back, beside the same number of bytes as a plain stored file (the
// floor); the axis debug page's command round trip and the delay from a stream
// record at a 10 ms sampling interval to its curve, against the link test peer.
// Targets: HARD round trip under 300 ms, command round trip under 20 ms at the
// median, each record plotted within 10 ms, no GUI stall above 16 ms.
#include "BenchStats.h"
#include "QtBenchMain.h"

#include <app/Global.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/tests/ModalAnswerer.h>
#include <hardware/axisdebug/HSPulseDebugForm.h>
#include <hardware/frame/HardwareFrames.h>
#include <hardware/frame/Hardwareconfig.h>
#include <hardware/rack/Module.h>
#include <hardware/tree/HSCForm.h>
#include <hardware/tree/HSPulseForm.h>
#include <hardware/tree/HSPulseHomeForm.h>
#include <hardware/tree/HscConfig.h>
#include <hardware/tree/InterruptConfigForm.h>
#include <ladder/ldeditsForm.h>
#include <online/link/PLCEthConnect.h>
#include <online/link/SimProcessManager.h>
#include <online/link/tests/LinkTestPeer.h>
#include <online/trend/MultiCurvesPlot.h>
#include <project/IdePlcServices.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/SubsManager.h>
#include <project/tests/OnlineTestSupport.h>

#include <QComboBox>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A QV110 with its hardware frame in a project tree, as the user opens it.
struct HardwareProject
{
    HardwareProject()
    {
        registerLadderEditor();
        installIdePlcServices();
        installHardwareFrames();
        installAxisDebugPage();
        Global::instance()->params.setFilePath(box.filePath(QStringLiteral("global_params.xml")));
        if (GlobalParamItem *language = Global::instance()->params.item("LANGUAGE"))
            language->value = 0;
        project.setFolder(box.filePath(QStringLiteral("Line")) + QLatin1Char('/'));
        plc = project.addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
        frame = qobject_cast<Hardwareconfig *>(plc->findSimpleFrame(QStringLiteral("Hardwareconfig")));
        if (frame) {
            node = new QTreeWidgetItem(&tree, QStringList(frame->title()));
            frame->attachTreeItem(node);
            // The rack lays out its slots when shown; a module is added at a laid-out slot.
            frame->resize(1100, 600);
            frame->show();
        }
    }

    // Seven modules, four axes, two counters and two enabled interrupt inputs.
    bool buildFullRack()
    {
        if (!frame)
            return false;
        ProgramEditorFrame *handler = plc->getInterrupts()->newBlock(
            QStringLiteral("IRQC_0"), plc->getInterrupts()->pathPrefix(), 0, QString());
        if (handler)
            handler->irqId = 16;
        const char *const modules[] = {"QV-16DI", "QV-16DO", "QV-8DI8DO", "QV-4AI", "QV-2AO", "QV-4TC", "QV-16DI"};
        int slot = 1;
        for (const char *name : modules) {
            frame->pressFrame(frame->cpuModule()->frameAtSlot(slot++), Qt::LeftButton);
            frame->addSubModule(QString::fromLatin1(name));
        }
        if (frame->cpuModule()->rightSubModules().size() != 7)
            return false;
        for (int i = 1; i <= 4; ++i)
            frame->addHighPulseConfig(QStringLiteral("Axis%1").arg(i), QString())->commitChange(false);
        frame->addHSConfig(QStringLiteral("Hsc1"), QString())->page()->inqr_id->setCurrentText(QStringLiteral("IRQC_0"));
        frame->addHSConfig(QStringLiteral("Hsc2"), QString());
        InterruptConfigForm *interrupts = frame->newInterrupt();
        if (frame->axisFrames().size() != 4 || frame->counterFrames().size() != 2 || !interrupts
            || interrupts->rows().size() < 2)
            return false;
        interrupts->rows().at(0)->enableBox->setChecked(true);
        interrupts->rows().at(0)->risingBox->setCurrentText(QStringLiteral("IRQC_0"));
        interrupts->rows().at(1)->enableBox->setChecked(true);
        interrupts->rows().at(1)->edgeBox->setCurrentIndex(2);
        interrupts->rows().at(1)->risingBox->setCurrentText(QStringLiteral("*Do Run"));
        return true;
    }

    QTemporaryDir box;
    ProjectMag project{static_cast<QWidget *>(nullptr)};
    PLC_Project *plc = nullptr;
    Hardwareconfig *frame = nullptr;
    QTreeWidget tree;
    QTreeWidgetItem *node = nullptr;
};

// The full rack and a simulated instance for its PLC, the link going to it.
struct SimulatedRack
{
    bool ready(benchmark::State &state)
    {
        if (sim.simulator.installed && setup.buildFullRack()) {
            const int port = SimProcessManager::instance()->acquireInstancePort(QStringLiteral("PLC_0"), QStringLiteral("QV110"));
            link = std::make_unique<PLCEthConnect>(QStringLiteral("127.0.0.1"), port);
            return true;
        }
        state.SkipWithError("no simulator or the rack could not be built");
        return false;
    }

    IdeSimulator sim;
    HardwareProject setup;
    std::unique_ptr<PLCEthConnect> link;
};

double msSince(const QElapsedTimer &clock, qint64 startNs)
{
    return double(clock.nsecsElapsed() - startNs) / 1e6;
}

// The device answers an unchanged file without a transfer: every round sends
// other bytes of the same length.
void markRound(QByteArray &bytes, int round, int at)
{
    bytes[at] = char('0' + round % 10);
}

void BM_HardRoundTrip(benchmark::State &state)
{
    SimulatedRack rack;
    if (!rack.ready(state))
        return;
    HardwareProject &setup = rack.setup;
    PLCEthConnect &link = *rack.link;
    setup.plc->activeLink = &link;
    HSPulseForm *axis = setup.frame->axisFrames().first();
    int round = 0;
    qint64 bytes = 0;
    std::vector<double> builds;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        // Another home speed each round, so each download is a transfer.
        state.PauseTiming();
        axis->homingPage()->home_speed->setValue(300.5 + (++round % 2));
        axis->commitChange(false);
        state.ResumeTiming();
        const qint64 t0 = clock.nsecsElapsed();
        const QByteArray text = setup.frame->buildDownloadData();
        builds.push_back(msSince(clock, t0));
        setup.frame->downloadData = text;
        if (setup.frame->downloadToDevice() != 0 || setup.frame->uploadFromDevice() != 0
            || setup.frame->uploadData != text) {
            state.SkipWithError("the HARD round trip failed");
            break;
        }
        bytes = text.size();
    }
    state.counters["bytes"] = double(bytes);
    state.counters["build_median_ms"] = percentile(builds, 0.5);
    setup.plc->activeLink = nullptr;
    link.close();
}
BENCHMARK(BM_HardRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_PlainFileRoundTripFloor(benchmark::State &state)
{
    SimulatedRack rack;
    if (!rack.ready(state))
        return;
    QByteArray data = rack.setup.frame->buildDownloadData();
    PLCEthConnect &link = *rack.link;
    link.open();
    int round = 0;
    for (auto _ : state) {
        markRound(data, ++round, data.size() / 2);
        QByteArray back;
        if (link.downloadFile(QStringLiteral("PLAIN"), data, true, true, QByteArray(16, '\0')) != 0
            || link.uploadFile(QStringLiteral("PLAIN"), back, QByteArray(16, '\0')) != 0 || back != data) {
            state.SkipWithError("the plain file round trip failed");
            break;
        }
    }
    state.counters["bytes"] = double(data.size());
    link.close();
}
BENCHMARK(BM_PlainFileRoundTripFloor)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

QByteArray monitorRecord(quint32 status, qint32 position = 0, qint32 speed = 0, bool sample = false)
{
    QByteArray body(sample ? 14 : 6, '\0');
    qToLittleEndian(quint32(status), body.data() + 2);
    if (sample) {
        qToLittleEndian(position, body.data() + 6);
        qToLittleEndian(speed, body.data() + 10);
    }
    return body;
}

// The axis debug page of Axis1 connected to the link test peer: no "HARD" on
// the PLC (the mismatch question is answered No), stopped, every axis command
// answered 0.
struct ConnectedAxisPage
{
    ConnectedAxisPage()
    {
        peer.serveMonitor(true);
        peer.setHandler([](const LinkTestPeer::Request &r) -> QList<QByteArray> {
            if (r.frameClass == 2 || (r.frameClass == 1 && r.command == 0x00))
                return {LinkTestPeer::status(r, 0)};
            if (r.frameClass == 1 && r.command == 0x05)
                return {LinkTestPeer::status(r, 2)};
            if (r.frameClass == 128 && r.command == 0x31)
                return {LinkTestPeer::status(r, 128)};
            return {};
        });
        HSPulseDebugForm::setHardwareDownload([](PLC_Project *) {});
        if (!setup.frame)
            return;
        HSPulseForm *axis = setup.frame->addHighPulseConfig(QStringLiteral("Axis1"), QString());
        page = axis ? qobject_cast<HSPulseDebugForm *>(axis->debugPage()) : nullptr;
        if (!page)
            return;
        setup.plc->activeLink = &link;
        ModalAnswerer answerer(answerWith(QDialogButtonBox::No));
        connected = page->startAxisDebug();
        page->resize(800, 720);
        page->show();
    }
    ~ConnectedAxisPage()
    {
        if (page)
            page->stopAxisDebug();
        HSPulseDebugForm::setHardwareDownload(nullptr);
        setup.plc->activeLink = nullptr;
    }
    // Connected and in relative mode; else the benchmark is skipped.
    bool ready(benchmark::State &state)
    {
        if (!connected) {
            state.SkipWithError("the axis debug page did not connect");
            return false;
        }
        child<QComboBox>("comboBoxMode")->setCurrentIndex(1);
        return true;
    }
    template <typename T>
    T *child(const char *name) const
    {
        return page->findChild<T *>(QLatin1String(name));
    }

    LinkTestPeer peer;
    HardwareProject setup;
    PLCEthConnect link{QStringLiteral("127.0.0.1"), peer.port()};
    HSPulseDebugForm *page = nullptr;
    bool connected = false;
};

// Start (relative move, sent once) and Stop, each a click waiting for the PLC's answer.
void BM_AxisCommandRoundTrip(benchmark::State &state)
{
    ConnectedAxisPage axis;
    if (!axis.ready(state))
        return;
    auto *start = axis.child<QPushButton>("pushButtonStart");
    auto *stop = axis.child<QPushButton>("pushButtonStop");
    std::vector<double> starts;
    std::vector<double> stops;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        qint64 t0 = clock.nsecsElapsed();
        start->click();
        starts.push_back(msSince(clock, t0));
        if (!axis.page->isRunning()) {
            state.SkipWithError("the start was not acknowledged");
            break;
        }
        t0 = clock.nsecsElapsed();
        stop->click();
        stops.push_back(msSince(clock, t0));
        state.PauseTiming();
        axis.page->onMonitorData(monitorRecord(0));
        state.ResumeTiming();
    }
    state.counters["start_median_ms"] = percentile(starts, 0.5);
    state.counters["stop_median_ms"] = percentile(stops, 0.5);
    state.counters["start_p95_ms"] = percentile(starts, 0.95);
}
BENCHMARK(BM_AxisCommandRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(100)->UseRealTime();

// One record every 10 ms while the axis moves: the delay from the datagram to
// its sample in the curve with the queued replot done, and the longest single
// pass of the event loop meanwhile.
void BM_StreamToCurveDelay(benchmark::State &state)
{
    ConnectedAxisPage axis;
    if (!axis.ready(state))
        return;
    axis.child<QSpinBox>("spinBoxSampleInterval")->setValue(10);
    axis.child<QPushButton>("pushButtonStart")->click();
    MultiCurvesPlot *plot = axis.page->plot();
    std::vector<double> delays;
    double longestPass = 0;
    QElapsedTimer clock;
    clock.start();
    qint32 position = 0;
    for (auto _ : state) {
        const qint64 sent = clock.nsecsElapsed();
        const int before = plot->history(0).size();
        ++position;
        if (!axis.peer.sendStream(0x1001, monitorRecord(1, position, 100, true))) {
            state.SkipWithError("no stream port announced");
            break;
        }
        bool plotted = false;
        // Until the sample is in and the next 10 ms tick; a lost datagram gives up after a second.
        while (msSince(clock, sent) < 1000) {
            const qint64 pass = clock.nsecsElapsed();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            longestPass = std::max(longestPass, msSince(clock, pass));
            if (!plotted && plot->history(0).size() > before) {
                QCoreApplication::processEvents(QEventLoop::AllEvents);
                delays.push_back(msSince(clock, sent));
                plotted = true;
            }
            if (plotted && msSince(clock, sent) >= 10)
                break;
        }
        if (!plotted) {
            state.SkipWithError("a record was not plotted within a second");
            break;
        }
    }
    state.counters["delay_median_ms"] = percentile(delays, 0.5);
    state.counters["delay_max_ms"] = percentile(delays, 1.0);
    state.counters["longest_event_pass_ms"] = longestPass;
}
BENCHMARK(BM_StreamToCurveDelay)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
