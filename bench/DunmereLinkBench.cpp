/*
 * Runs the tool's link workers against simulators on loopback addresses or a socat serial pair,
 * and judges success by the state or result text they leave behind. A fixture pairs each simulator
 * with a module object and redirects the link's ports to them; it has to be armed with an image
 * before each upgrade. The last two benchmarks watch the GUI thread through timer ticks, so their
 * work is started from inside a running event loop. The tool's base directory is shared by the
 * whole process and is cleared again by whoever set it.
 */
#include "QtBenchMain.h"
#include "WindowPause.h"

#include <dunmeretool/link/FirmwareDialog.h>
#include <dunmeretool/link/ModuleLink.h>
#include <dunmeretool/link/TCPThread.h>
#include <dunmeretool/link/uartthread.h>
#include <dunmeretool/model/module.h>
#include <dunmeretool/shell/ToolState.h>
#include <dunmeretool/tests/HexRecords.h>
#include <dunmeretool/tests/ModuleSimulator.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

// The module link against the module simulator on loopback: the firmware
// stream's pacing (512 bytes per 30 ms), three couplers at once against one,
// a 64 KiB plug configuration in acknowledged chunks, and a 64 KiB parameter
// block over a serial line with the longest stall of the GUI thread meanwhile.
namespace {

const QString kFolder = QStringLiteral(QUORVANTIS_SOURCE_DIR "/data/plugins/Tessor_Data/");
constexpr int kMiB = 1 << 20;

struct Couplers
{
    // Gives simulator i the address 127.0.0.(i + 2), so three of them use .2, .3 and .4. The first
    // is started with ports 0 and the rest with the ports it ended up with, because the override
    // below redirects the link to one pair of ports for all addresses.
    explicit Couplers(int count)
    {
        setToolBaseDir(kFolder);
        for (int i = 0; i < count; ++i) {
            auto *s = new ModuleSimulator;
            simulators.emplace_back(s);
            // After one failure no further simulator is started and ok stays false; callers must
            // test it before using the couplers.
            ok = ok
                 && s->startNetwork(QStringLiteral("127.0.0.%1").arg(i + 2), {},
                                    i == 0 ? 0 : simulators.front()->commandPort,
                                    i == 0 ? 0 : simulators.front()->firmwarePort);
            if (i == 0 && ok)
                ports.useSimulator(*s);
            auto *c = new module(QStringLiteral("TR-EC16"), QStringLiteral("TR-EC16"));
            c->setNetwork(QStringLiteral("127.0.0.%1").arg(i + 2));
            couplers.emplace_back(c);
        }
    }
    ~Couplers() { setToolBaseDir(QString()); }

    // Needed before every upgrade: firmwareMiB takes an image that is empty afterwards as the sign
    // that the coupler reported its reset.
    void arm(int bytes)
    {
        for (auto &c : couplers) {
            c->firmwareImage = QByteArray(bytes, '\x5A');
            // Computed from the image, so the image has to be set first.
            c->firmwareHeader = firmwareHeaderFor(c->firmwareImage);
            c->firmwareSelected = 1;
        }
    }

    // Members are destroyed in reverse order: the port override first, then the modules, and the
    // simulators last.
    bool ok = true;
    std::vector<std::unique_ptr<ModuleSimulator>> simulators;
    std::vector<std::unique_ptr<module>> couplers;
    LinkPortsOverride ports;
};

// Each coupler by a worker on a thread of its own, as the firmware dialog does; the wall time until all are done.
double upgradeAtOnce(Couplers &couplers)
{
    QEventLoop loop;
    int running = 0;
    std::vector<std::pair<QThread *, TCPThread *>> workers;
    for (auto &c : couplers.couplers) {
        auto *thread = new QThread;
        auto *worker = new TCPThread;
        worker->couplers = {c.get()};
        // Moved before the thread starts, so that the queued call further down runs on the
        // worker's own thread.
        worker->moveToThread(thread);
        QObject::connect(worker, &TCPThread::finished, thread, &QThread::quit);
        // With the loop as context, the lambda is queued to this thread. The counter therefore
        // needs no lock, and a worker that finishes early is not missed, since its call waits
        // until exec() runs.
        QObject::connect(worker, &TCPThread::finished, &loop, [&] {
            if (--running == 0)
                loop.quit();
        });
        workers.emplace_back(thread, worker);
        ++running;
    }
    QElapsedTimer clock;
    clock.start();
    for (auto &w : workers) {
        w.first->start();
        // Queued into the worker's thread; a direct call would run the upgrades here, one after
        // another.
        QMetaObject::invokeMethod(w.second, &TCPThread::DownFirmware, Qt::QueuedConnection);
    }
    loop.exec();
    // Read before the threads are joined, so teardown is not part of the time.
    const double seconds = clock.nsecsElapsed() / 1e9;
    for (auto &w : workers) {
        // The thread must have ended before its worker and the QThread object are deleted.
        w.first->wait();
        delete w.second;
        delete w.first;
    }
    return seconds;
}

void firmwareMiB(benchmark::State &state)
{
    Couplers couplers(int(state.range(0)));
    if (!couplers.ok) {
        state.SkipWithError("the module simulator did not start");
        return;
    }
    for (auto _ : state) {
        couplers.arm(kMiB);
        state.SetIterationTime(upgradeAtOnce(couplers));
    }
    for (auto &c : couplers.couplers)
        if (!c->firmwareImage.isEmpty())
            state.SkipWithError("a coupler did not report its reset");
    state.counters["couplers"] = double(state.range(0));
}
// At 512 bytes per 30 ms, 1 MiB is 2,048 pieces or about 61 s, hence a single iteration. Three
// couplers in parallel should take about as long as one, not three times that.
BENCHMARK(firmwareMiB)->Arg(1)->Arg(3)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void plugConfiguration64KiB(benchmark::State &state)
{
    Couplers couplers(1);
    if (!couplers.ok) {
        state.SkipWithError("the module simulator did not start");
        return;
    }
    // Stays on this thread: the download is called directly and blocks until it returns its
    // result, 1 for success.
    TCPThread worker;
    const QByteArray data(64 * 1024, '\x33');
    for (auto _ : state)
        if (worker.DownPlugConfig(QStringLiteral("127.0.0.2"), 1, 1, data) != 1)
            state.SkipWithError("the download failed");
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(plugConfiguration64KiB)->Unit(benchmark::kMillisecond)->Iterations(3);

// The serial worker blocks the GUI thread while it waits: the stall is the longest gap between ticks of a 10 ms timer.
void serialParameters64KiB(benchmark::State &state)
{
    // Declared before the simulator, so the simulator is destroyed while its end of the line still
    // exists.
    SocatPair line;
    ModuleSimulator simulator;
    if (!line.start() || !simulator.startSerial(line.b)) {
        state.SkipWithError("socat or the serial simulator did not start");
        return;
    }
    const QByteArray block(64 * 1024, '\x44');
    double worstStall = 0;
    for (auto _ : state) {
        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer tick;
        // Each tick measures the time since the one before. While the download blocks the thread
        // no tick can fire, so the first one after it records the whole stall.
        QObject::connect(&tick, &QTimer::timeout, [&] {
            worstStall = std::max(worstStall, sinceTick.nsecsElapsed() / 1e9);
            sinceTick.restart();
        });
        tick.start(10);
        double seconds = 0;
        QTimer::singleShot(0, [&] {
            uartthread worker(line.a);
            QString result;
            // Connected without a context object, so the lambda runs within the emit and the text
            // is there as soon as downloadParameters returns.
            QObject::connect(&worker, &uartthread::SendCurstate, [&](const QString &s) { result = s; });
            QElapsedTimer clock;
            clock.start();
            worker.downloadParameters(block);
            seconds = clock.nsecsElapsed() / 1e9;
            if (!result.endsWith(QStringLiteral("#下载成功")))
                state.SkipWithError("the download failed");
        });
        // Neither the download nor the ticks run until this loop starts: the zero timer begins the
        // download in it, with the tick timer already going.
        QEventLoop settle;
        QTimer::singleShot(100, &settle, &QEventLoop::quit);
        settle.exec();
        state.SetIterationTime(seconds);
    }
    state.counters["worst_gui_stall_s"] = worstStall;
}
BENCHMARK(serialParameters64KiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The firmware Download of 64 rows of one 1 MiB file, as the device tool's window runs it: from the press of its
// start button until its workers are done (the couplers' ports refuse, so that the reading and the start are what
// is timed), the window's longest pause, the longest gap between ticks of a 5 ms timer. Target: under 100 ms.
void firmwareDownloadOfSixtyFourRows(benchmark::State &state)
{
    setToolBaseDir(kFolder);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("image.hex")));
    if (!file.open(QIODevice::WriteOnly) || file.write(intelHexFileOf(kMiB)) < 0) {
        state.SkipWithError("the HEX file could not be written");
        return;
    }
    // Closing flushes the buffered text, so the dialog finds the complete file.
    file.close();
    LinkPortsOverride ports;
    // Listening briefly obtains a free port from the system; once closed, nothing listens there
    // and connections are refused at once instead of waiting for a timeout.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    moduleLinkPorts().command = moduleLinkPorts().firmware = closed.serverPort();
    closed.close();
    // Owns the modules and outlives every dialog below, which is given plain pointers.
    std::vector<std::unique_ptr<module>> couplers;
    QList<module *> rows;
    for (int i = 0; i < 64; ++i) {
        couplers.emplace_back(new module(QStringLiteral("TR-EC16"), QStringLiteral("TR-EC16")));
        couplers.back()->setNetwork(QStringLiteral("127.0.1.%1").arg(i + 1));
        rows.append(couplers.back().get());
    }
    std::vector<double> pauses;
    for (auto _ : state) {
        FirmwareDialog dialog;
        dialog.setCouplers(rows);
        dialog.show();
        auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
        for (int row = 0; row < table->rowCount(); ++row)
            table->cellWidget(row, 3)->findChild<QLineEdit *>(QStringLiteral("lineEdit"))->setText(file.fileName());
        // Lets the dialog finish showing and laying out first, so that this is not counted as part
        // of the pause.
        QCoreApplication::processEvents();
        WindowPause pause;
        QEventLoop done;
        QTimer poll;
        // The dialog's state is polled, and polling starts only after the click; an earlier poll
        // would see no upgrade and end the loop at once.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!dialog.isUpgrading())
                done.quit();
        });
        QTimer::singleShot(0, [&] {
            pause.start();
            dialog.findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
            poll.start(5);
        });
        // A limit of two minutes, so a download that hangs is reported instead of blocking the
        // run. With the loop as receiver, a shot left over from an earlier iteration dies with its
        // loop.
        QTimer::singleShot(120000, &done, &QEventLoop::quit);
        done.exec();
        if (dialog.isUpgrading())
            state.SkipWithError("the download did not end");
        // The reported time is the longest pause, not how long the download took.
        state.SetIterationTime(pause.longestMs() / 1e3);
        pauses.push_back(pause.longestMs());
        dialog.hide();
    }
    state.counters["rows"] = 64;
    // Every iteration adds an entry, so there is a largest one to read.
    state.counters["longest_pause_ms"] = *std::max_element(pauses.begin(), pauses.end());
    setToolBaseDir(QString());
}
BENCHMARK(firmwareDownloadOfSixtyFourRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) { return runQtBenchmarks(argc, argv); }
