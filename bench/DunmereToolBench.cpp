#include "QtBenchMain.h"

#include <dunmeretool/ToolParameter.h>
#include <dunmeretool/shell/MainWindow.h>
#include <dunmeretool/shell/ToolState.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <memory>

// The device tool at the size the target names: 64 couplers with 32
// sub-modules each, every one with its parameter bytes, as the host hands
// them over and as the tool hands them back.
namespace {

const QString kFolder = QStringLiteral(QUORVANTIS_SOURCE_DIR "/data/plugins/Tessor_Data/");

QList<ModuleParameter> hostCouplers()
{
    const char *types[] = {"TR-16DI", "TR-16DO", "TR-4AI", "TR-4AO"};
    const char *bytes[] = {"02 ", "01 ", "00 01 02 03 08 ", "03 02 01 00 "};
    QList<ModuleParameter> list;
    for (int c = 0; c < 64; ++c) {
        QByteArray block = "<ZuDevaZevo><module name=\"TR-EC16\" ip=\"10.0." + QByteArray::number(c / 250) + "."
            + QByteArray::number(c % 250 + 1) + "\" inlen=\"4\" outlen=\"4\">";
        QByteArray data = "00 c8 01 ";
        for (int s = 0; s < 32; ++s) {
            block += "<submodule name=\"" + QByteArray(types[s % 4]) + "\" slot=\"" + QByteArray::number(s + 1) + "\"/>";
            data += bytes[s % 4];
        }
        block += "<Parameters data=\"" + data + "\"/></module></ZuDevaZevo>";
        list.append({QStringLiteral("TR-EC16"), QString::number(c), QStringLiteral("10.0.0.%1").arg(c + 1), block});
    }
    return list;
}

// From the entry call to its window on screen with every coupler loaded.
void loadSixtyFourCouplers(benchmark::State &state)
{
    QWidget host;
    host.show();
    host.activateWindow();
    ToolParameter parameter;
    parameter.folder = kFolder;
    parameter.modules = hostCouplers();
    for (auto _ : state) {
        QElapsedTimer clock;
        double shown = 0;
        QTimer::singleShot(0, [&] {
            shown = clock.nsecsElapsed() / 1e9;
            for (QWidget *window : QApplication::topLevelWidgets())
                if (window->objectName() == QLatin1String("MainWindow") && window->isVisible())
                    window->findChild<QPushButton *>(QStringLiteral("closebutton"))->click();
        });
        clock.start();
        showOrvikTool(parameter, 0);
        state.SetIterationTime(shown);
    }
    state.counters["couplers"] = 64;
    state.counters["submodules"] = 64 * 32;
}
BENCHMARK(loadSixtyFourCouplers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The list the save button hands to the host.
void serialiseSixtyFourCouplers(benchmark::State &state)
{
    setToolBaseDir(kFolder);
    MainWindow window;
    for (const ModuleParameter &m : hostCouplers())
        window.addCoupler(m.type, m.ip, m.id, m.data, false);
    qint64 bytes = 0;
    for (auto _ : state) {
        const QList<ModuleParameter> list = window.currentModuleParameters();
        for (const ModuleParameter &m : list)
            bytes += m.data.size();
        benchmark::DoNotOptimize(list);
    }
    state.SetBytesProcessed(bytes);
    setToolBaseDir(QString());
}
BENCHMARK(serialiseSixtyFourCouplers)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return runQtBenchmarks(argc, argv); }
