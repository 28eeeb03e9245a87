#include "BenchStats.h"
#include "QtBenchMain.h"
#include "TessorCouplers.h"

#include <dunmeretool/ToolParameter.h>
#include <dunmeretool/model/module.h>
#include <dunmeretool/pages/ioutlink/IOutlinkForm.h>
#include <dunmeretool/shell/MainWindow.h>
#include <dunmeretool/shell/ToolState.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QXmlStreamReader>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <memory>

// The device tool at the size the target names: 64 couplers with 32
// sub-modules each, every one with its parameter bytes, as the host hands
// them over (TessorCouplers.h) and as the tool hands them back.
namespace {

const QString kFolder = QStringLiteral(QUORVANTIS_SOURCE_DIR "/data/plugins/Tessor_Data/");

// Notes the first paint of the tool's window, then closes it.
class FirstPaint : public QObject
{
public:
    void reset(const QElapsedTimer *clock)
    {
        started = clock;
        at = 0;
    }
    double at = 0; // seconds from the entry call
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWidget *>(watched);
        if (event->type() != QEvent::Paint || at > 0 || !window || window->objectName() != QLatin1String("MainWindow"))
            return false;
        at = started->nsecsElapsed() / 1e9;
        QTimer::singleShot(0, window, [window] {
            window->findChild<QPushButton *>(QStringLiteral("closebutton"))->click();
        });
        return false;
    }

private:
    const QElapsedTimer *started = nullptr;
};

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

// The tool opened over the IDE as the IDE shows it, its application style sheet on every widget: from the entry
// call to the first paint of its window with every coupler loaded. Target: under 100 ms.
void openCouplersInTheIdeLook(benchmark::State &state)
{
    QFile sheet(QStringLiteral(QUORVANTIS_SOURCE_DIR "/ide/main/resources/styles/styles.qss"));
    if (!sheet.open(QIODevice::ReadOnly | QIODevice::Text)) {
        state.SkipWithError("the IDE's style sheet is missing");
        return;
    }
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    QWidget host;
    host.show();
    host.activateWindow();
    ToolParameter parameter;
    parameter.folder = kFolder;
    parameter.modules = hostCouplers().mid(0, int(state.range(0)));
    FirstPaint painted;
    qApp->installEventFilter(&painted);
    for (auto _ : state) {
        QElapsedTimer clock;
        painted.reset(&clock);
        clock.start();
        showOrvikTool(parameter, 0);
        state.SetIterationTime(painted.at);
    }
    qApp->removeEventFilter(&painted);
    qApp->setStyleSheet(QString());
    state.counters["couplers"] = double(state.range(0));
}
BENCHMARK(openCouplersInTheIdeLook)->Arg(36)->Arg(64)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A coupler's Linked Devices page as the tool opens it: made, given its coupler and shown, until its first
// paint. Target: under 100 ms.
void openLinkedDevicesPage(benchmark::State &state)
{
    setToolBaseDir(kFolder);
    module coupler{"TR-EC16", "TR-EC16"};
    coupler.setNetwork(QStringLiteral("192.168.1.10"));
    std::vector<double> opened;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        IOutlinkForm page;
        page.attachModule(&coupler);
        page.show();
        QApplication::processEvents();
        opened.push_back(clock.nsecsElapsed() / 1e6);
        state.SetIterationTime(opened.back() / 1e3);
    }
    reportMinMedianMax(state, "open_ms", opened);
}
BENCHMARK(openLinkedDevicesPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// What loadSixtyFourCouplers would cost if every picture frame were made at
// the opening (the tool makes a strip's frames when it is first shown): made
// straight from the same descriptions (parsed with QXmlStreamReader): a tree
// row and a picture frame (band, name and picture labels) per coupler and
// sub-module, a strip per coupler with the tool's look, the first strip on
// screen; timed to the same first turn of the event loop.
void plainWidgetsOfSixtyFourCouplers(benchmark::State &state)
{
    const QList<ModuleParameter> couplers = hostCouplers();
    const QString sheet = QStringLiteral("QWidget{border:1px solid #B0C4DE;border-radius:3px;}")
        + QStringLiteral("QWidget QWidget{border:0px solid #B0C4DE;border-radius:0px;}");
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        auto *tree = new QTreeWidget;
        auto *tabs = new QTabWidget;
        layout->addWidget(tree);
        layout->addWidget(tabs);
        window.show();
        QList<QWidget *> strips;
        for (const ModuleParameter &coupler : couplers) {
            auto *strip = new QWidget;
            strip->setStyleSheet(sheet);
            auto *row = new QHBoxLayout(strip);
            auto *item = new QTreeWidgetItem(tree, {coupler.type});
            QXmlStreamReader reader(coupler.data);
            int slot = 0;
            while (reader.readNextStartElement() || !reader.atEnd()) {
                if (!reader.isStartElement())
                    continue;
                const QString name = reader.name() == QLatin1String("module") || reader.name() == QLatin1String("submodule")
                    ? reader.attributes().value(QStringLiteral("name")).toString()
                    : QString();
                if (name.isEmpty())
                    continue;
                if (slot > 0)
                    new QTreeWidgetItem(item, {name});
                auto *frame = new QWidget(strip);
                auto *column = new QVBoxLayout(frame);
                auto *band = new QLabel(frame);
                band->setStyleSheet(QStringLiteral("background-color: rgb(0, 64, 152);"));
                band->setText(QStringLiteral("<b><span style=\"font-size:12pt;color:#FFFFFF\">%1</span></b>").arg(slot++));
                auto *caption = new QLabel(name, frame);
                auto *picture = new QLabel(frame);
                const QPixmap pixmap(kFolder + QStringLiteral("ModuleParameter/TR-EC16/") + name + QStringLiteral(".png"));
                picture->setPixmap(pixmap);
                picture->setFixedSize(pixmap.size());
                for (QLabel *label : {band, caption, picture})
                    column->addWidget(label);
                row->addWidget(frame);
            }
            strips.append(strip);
        }
        tabs->addTab(strips.first(), couplers.first().type);
        double shown = 0;
        QTimer::singleShot(0, [&] { shown = clock.nsecsElapsed() / 1e9; });
        while (shown == 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.SetIterationTime(shown);
        qDeleteAll(strips.mid(1));
    }
}
BENCHMARK(plainWidgetsOfSixtyFourCouplers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A scan's replies to the window holding that many couplers (of 32 sub-modules each) with a coupler's pages on
// screen: a module reply and its parameter reply per coupler, each followed by the turn of the event loop the
// window's thread gives it. The window's longest pause is the slowest reply. Target: under 100 ms.
void scanRepliesOfCouplers(benchmark::State &state)
{
    const int count = int(state.range(0));
    setToolBaseDir(kFolder);
    MainWindow window;
    window.setLanguage(0);
    window.addHostCouplers(hostCouplers().mid(0, count), 0);
    window.show();
    QApplication::processEvents();
    std::vector<double> pauses;
    for (auto _ : state) {
        QElapsedTimer scan;
        scan.start();
        window.Startnewscan(QStringLiteral("eth"));
        for (int c = 0; c < count; ++c) {
            const QByteArray reply = "moduletype:TR-EC16#mac:00:11:22:33:44:55#ip:10:0:" + QByteArray::number(c / 250)
                + ":" + QByteArray::number(c % 250 + 1) + "#mask:255:255:255:0#gateway:10:0:0:254#inln:4#otln:4#prln:3#"
                "V2.1#B7#subnum:0";
            QElapsedTimer clock;
            clock.start();
            window.Getmoduleinfo(reply, modulebase::CONNEST_NET);
            window.GetmoduleinfoPrm(QByteArray::fromHex("aabbccdd" "00c801" "11223344"));
            QApplication::processEvents();
            pauses.push_back(clock.nsecsElapsed() / 1e6);
        }
        state.SetIterationTime(scan.nsecsElapsed() / 1e9);
    }
    state.counters["couplers"] = count;
    reportMinMedianMax(state, "pause_ms", pauses);
    setToolBaseDir(QString());
}
BENCHMARK(scanRepliesOfCouplers)->Arg(36)->Arg(64)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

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
