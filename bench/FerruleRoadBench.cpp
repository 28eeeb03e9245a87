/*
 * Measures how long a simulated EtherNet/IP scanner takes to send its first output datagram once
 * the simulation has started. One project with one adapter device is built up front; each
 * iteration then starts a fake adapter on fresh ports, writes those ports into the simulator's
 * settings, starts the simulation and waits for the adapter to log a datagram. The ports must be
 * in the settings before the start. Timing is manual, so only the wait is reported.
 */
#include "QtBenchMain.h"

#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipDeviceItem.h>
#include <ferrule/pages/EipIoMapping.h>
#include <ferrule/plugin/FerrulePlugin.h>

#include <eip/tests/EipTestSupport.h>
#include <frames/tests/TestProgramEditor.h>
#include <hardware/pluginhost/FieldbusPluginManager.h>
#include <ladder/ldeditsForm.h>
#include <project/PLC_Project.h>
#include <project/PluginFramebase.h>
#include <project/ProjectMag.h>
#include <project/tests/OnlineTestSupport.h>

#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

// The road's last step, reported: from the end of "Start simulation" (every
// section downloaded, the PLC in RUN) to the first O->T datagram of the
// simulated scanner at the fake adapter on 127.0.0.1. Target: under 200 ms.
namespace {

// The three texts are parallel comma-separated lists, one entry per member, and bytes must equal
// the sum of the bits: 16,16 makes 4 and 16,16,32 makes 8.
std::unique_ptr<EipEdsParam> members(const QString &names, const QString &types, const QString &bits, int bytes)
{
    auto p = std::make_unique<EipEdsParam>();
    p->Name = names;
    p->DataType = types;
    p->DataSizeRaw = bits;
    p->SizeBytes = bytes;
    return p;
}

} // namespace

static void FirstOutputDatagramAfterTheDownload(benchmark::State &state)
{
    registerTestEditors();
    registerLadderEditor();
    FerrulePlugin plugin;
    FieldbusPluginManager::instance().registerPlugin(&plugin);
    {
        // This inner scope ends the life of the simulator, the window and the project, in that
        // order, before the plug-in is unregistered below.
        QTemporaryDir folder;
        ProjectMag project(static_cast<QWidget *>(nullptr));
        project.setFolder(folder.path());
        PLC_Project *plc = project.addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
        StandInMainWindow window(&project);
        PluginFramebase *frame = plc->createPluginFrame(QStringLiteral("EthernetIP_Master"));
        // A missing frame and a widget of another type both end up as a null bus, so one check
        // covers them.
        auto *bus = frame ? qobject_cast<EipConfigWidget *>(frame->configWidget()) : nullptr;
        if (!writeMoveToD0(plc) || !bus) {
            state.SkipWithError("no project with an EtherNet/IP master");
            return;
        }
        // The road's adapter: its EDS connection with the members the user completes.
        EipTreeDropPayload payload;
        payload.name = QStringLiteral("Adapter");
        payload.edsPath = QStringLiteral(QUORVANTIS_SOURCE_DIR "/ferrule/tests/fixtures/adapter.eds");
        EipDeviceItem *adapterDevice = bus->addDeviceFromPayload(payload, QPointF(120, bus->laneY(0) + 90));
        adapterDevice->ip = QStringLiteral("127.0.0.1");
        // This is a copy, so replacing the assemblies below does not by itself change the device's
        // own list; the copy is handed over together with the device to eipEnsureAssemblyRowIds.
        QList<EipConnection> connections = adapterDevice->userConnections;
        if (connections.isEmpty()) {
            state.SkipWithError("the adapter's EDS file gave no connection");
            return;
        }
        connections[0].o2tAssembly = members("Out1,Out2", "INT,INT", "16,16", 4);
        connections[0].t2oAssembly = members("In1,In2,In3", "INT,INT,DINT", "16,16,32", 8);
        eipEnsureAssemblyRowIds(adapterDevice, connections);
        syncDeviceMapping(&plugin, adapterDevice, 1);

        IdeSimulator sim;
        for (auto _ : state) {
            const quint16 scannerIo = freeUdpPort();
            quint16 adapterIo = freeUdpPort();
            // Nothing holds the first port between the two calls, so the same number may come
            // back; scanner and adapter share one host and need different ports.
            while (adapterIo == scannerIo)
                adapterIo = freeUdpPort();
            FakeAdapter adapter;
            if (!adapter.start(scannerIo,
                               {QStringLiteral("io_port=%1").arg(adapterIo), QStringLiteral("sockaddr=%1").arg(adapterIo)},
                               QStringLiteral("127.0.0.1"))) {
                state.SkipWithError("the fake adapter did not start");
                break;
            }
            {
                // QSettings writes its changes out at the latest when it is destroyed, so the
                // braces make sure the file is complete before the simulation starts.
                QSettings settings(sim.simulator.settings.path() + "/Quorvantis/VIRUvu.conf", QSettings::IniFormat);
                settings.setValue("EthernetIP/port", adapter.tcpPort);
                settings.setValue("EthernetIP/ioport", scannerIo);
            }
            QString error;
            if (!plc->startVirUvuulation(&error)) {
                state.SkipWithError(error.toUtf8().constData());
                break;
            }
            QElapsedTimer timer;
            // The clock starts only after the start call has returned, which keeps the download
            // out of the result.
            timer.start();
            const bool seen = !adapter.waitLine("OT", 20000).isEmpty();
            const double seconds = timer.nsecsElapsed() / 1e9;
            // The connection is closed whether or not a datagram was seen, and after the time was
            // taken, so closing is not measured.
            plc->onPLCCloseConnest(false);
            if (!seen) {
                state.SkipWithError("no O->T datagram reached the adapter");
                break;
            }
            // The library expects seconds here: 150 ms is 150,000,000 ns and is passed as 0.15.
            state.SetIterationTime(seconds);
        }
    }
    FieldbusPluginManager::instance().unregisterPlugin(plugin.pluginKey());
}
// The iteration count is fixed because the library would otherwise choose it from the short manual
// times, although each iteration also pays for a whole simulation start.
BENCHMARK(FirstOutputDatagramAfterTheDownload)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
