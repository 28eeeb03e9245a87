// The device tool as the IDE opens it: the bus editor's Configuration Tool
// button, with the IDE's window, look and editors around it, up to the
// coupler's Linked Devices page; and the tool's window opened over many couplers
// until it is quiet. Target: no pause of the window over 100 ms.

#include "BenchStats.h"
#include "BusyLoops.h"
#include "CounterBlocks.h"
#include "IdeBenchStart.h"
#include "QtBenchMain.h"
#include "TessorCouplers.h"

#include <main/MainWindow.h>
#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipDeviceItem.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// The IDE's editors, catalogue and look as its start installs them, and a saved project of 50 blocks.
struct IdeRoad
{
    IdeRoad()
    {
        startIdeParts(box);
        project = writeCounterProject(box.filePath(QStringLiteral("project")) + QLatin1Char('/'), 50);
        largeProject = writeCounterProject(box.filePath(QStringLiteral("large")) + QLatin1Char('/'), 500);
    }
    QTemporaryDir box;
    QString project;
    QString largeProject;
};

// The IDE's window on screen with the project open; false, the benchmark skipped, when it could not be opened.
bool showIdeWithProject(MainWindow &ide, const QString &project, benchmark::State &state)
{
    ide.resize(1280, 800);
    ide.show();
    if (ide.openProject(project))
        return true;
    state.SkipWithError("the project could not be written or opened");
    return false;
}

// A TR-EC16 coupler at the bus's first free place, holding the device tool's description of it.
void placeCoupler(EipConfigWidget &widget, const QString &ip, const QByteArray &description)
{
    auto *coupler = new EipDeviceItem(QStringLiteral("TR-EC16"), ip);
    coupler->uniqueId = widget.nextUniqueId++;
    coupler->doReroDadidi = description;
    widget.scene->addItem(coupler);
    widget.attachDeviceItem(coupler);
    int lane = 0, slot = 0;
    widget.findFirstFreeSlot(lane, slot);
    widget.ensureLaneCount(qMax(lane, 0) + 1);
    widget.placeDevice(coupler, qMax(lane, 0), qMax(slot, 0));
}

// The page of that class in the device tool's window, modal over the IDE, with its tab and tab widget; null
// before that window is up.
QWidget *deviceToolPage(const char *className, int *tab, QTabWidget **tabsOut)
{
    QWidget *window = QApplication::activeModalWidget();
    auto *tabs = window ? window->findChild<QTabWidget *>(QStringLiteral("tabWidget")) : nullptr;
    if (!tabs || window->objectName() != QLatin1String("MainWindow") || !window->isVisible())
        return nullptr;
    for (int i = 0; i < tabs->count(); ++i)
        if (QLatin1String(tabs->widget(i)->metaObject()->className()) == QLatin1String(className)) {
            *tab = i;
            *tabsOut = tabs;
            return tabs->widget(i);
        }
    return nullptr;
}

// Beside the IDE's window with a project of 50 blocks open: the bus editor's Configuration Tool button
// on a bus of one TR-EC16, the device tool's window up over the IDE with
// the coupler's first page, then a click on its Linked Devices tab until that page is on screen: the
// longest pause of a 5 ms timer of the window on each road, the first of the process apart from the
// later ones. Target: under 100 ms each.
void ConfigurationToolToLinkedDevices(benchmark::State &state)
{
    IdeRoad &road = madeInsideTheApplication<IdeRoad>();
    MainWindow ide;
    if (!showIdeWithProject(ide, road.project, state))
        return;
    EipConfigWidget widget;
    placeCoupler(widget, QStringLiteral("192.168.1.10"), QByteArray());
    widget.show();
    std::vector<double> opens, tabs;
    double firstOpen = 0, firstTab = 0;
    for (auto _ : state) {
        enum { Opening, Clicked, Shown, Closed } stage = Opening;
        QElapsedTimer clock;
        qint64 lastTick = 0;
        double longest = 0, open = 0;
        int ticksShown = 0;
        QTimer ticker;
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longest = std::max(longest, double(clock.nsecsElapsed() - lastTick) / 1e6);
            lastTick = clock.nsecsElapsed();
            int tab = -1;
            QTabWidget *tabWidget = nullptr;
            QWidget *page = deviceToolPage("IOutlinkForm", &tab, &tabWidget);
            if (stage == Opening && page && tabWidget->currentWidget()->isVisible()) {
                open = longest;
                longest = 0;
                stage = Clicked;
                QTest::mouseClick(tabWidget->tabBar(), Qt::LeftButton, {}, tabWidget->tabBar()->tabRect(tab).center());
            } else if (stage == Clicked && page && page->isVisible()) {
                stage = Shown;
            } else if (stage == Shown && ++ticksShown == 3) {
                stage = Closed;
                page->window()->findChild<QPushButton *>(QStringLiteral("closebutton"))->click();
            }
        });
        // The button is pressed from the window's own event loop, as a click would.
        QTimer::singleShot(0, [&] {
            QApplication::setActiveWindow(&ide);
            ticker.start();
            clock.start();
            widget.configToolAction->trigger();
        });
        QElapsedTimer bound;
        bound.start();
        while (stage != Closed && bound.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (stage != Closed) {
            state.SkipWithError("the Linked Devices page never came up");
            break;
        }
        state.SetIterationTime(std::max(open, longest) / 1e3);
        if (firstOpen == 0) {
            firstOpen = open;
            firstTab = longest;
        } else {
            opens.push_back(open);
            tabs.push_back(longest);
        }
    }
    state.counters["first_open_pause_ms"] = firstOpen;
    state.counters["first_tab_pause_ms"] = firstTab;
    reportMinMedianMax(state, "open_pause_ms", opens);
    reportMinMedianMax(state, "tab_pause_ms", tabs);
}

// Notes the first paint of anything in the device tool's window, and that window.
class ToolPaint : public QObject
{
public:
    explicit ToolPaint(const QWidget *ide) : m_ide(ide) {}
    qint64 paintedAt = -1; // nanoseconds of the clock, -1 before the first paint
    const QElapsedTimer *clock = nullptr;
    QPointer<QWidget> tool;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (paintedAt < 0 && event->type() == QEvent::Paint && watched->isWidgetType()) {
            QWidget *window = static_cast<QWidget *>(watched)->window();
            if (window != m_ide && window->objectName() == QLatin1String("MainWindow")) {
                paintedAt = clock->nsecsElapsed();
                tool = window;
            }
        }
        return false;
    }

private:
    const QWidget *m_ide;
};

// Beside the IDE's window holding a project of 500 blocks: a bus of that many TR-EC16 couplers of 32
// sub-modules each, the bus editor's Configuration Tool button clicked, until the device tool's window has
// painted and its window's thread has been quiet (no pause over 20 ms) for 300 ms: the time to the first
// paint and the longest pause of a 5 ms timer of the window's thread on that road, the first open of the
// process apart from the later ones; with one busy loop per CPU beside it when the second argument is 1.
// Target: both under 100 ms.
void ConfigurationToolOverManyCouplers(benchmark::State &state)
{
    IdeRoad &road = madeInsideTheApplication<IdeRoad>();
    MainWindow ide;
    if (!showIdeWithProject(ide, road.largeProject, state))
        return;
    EipConfigWidget widget;
    for (const ModuleParameter &coupler : hostCouplers(int(state.range(0))))
        placeCoupler(widget, coupler.ip, coupler.data);
    widget.show();
    QWidget *button = widget.toolBar->widgetForAction(widget.configToolAction);
    std::unique_ptr<BusyLoops> busy;
    if (state.range(1))
        busy = std::make_unique<BusyLoops>();
    ToolPaint painted(&ide);
    qApp->installEventFilter(&painted);
    std::vector<double> paints, pauses;
    double firstPaint = 0, firstPause = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        painted.clock = &clock;
        painted.paintedAt = -1;
        painted.tool = nullptr;
        double longest = 0;
        qint64 lastTick = 0, lastLongTick = 0;
        bool closed = false;
        QTimer ticker;
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            const double pause = double(now - lastTick) / 1e6;
            longest = std::max(longest, pause);
            if (pause > 20)
                lastLongTick = now;
            lastTick = now;
            if (!closed && painted.tool && now - std::max(lastLongTick, painted.paintedAt) > 300'000'000) {
                closed = true;
                painted.tool->findChild<QPushButton *>(QStringLiteral("closebutton"))->click();
            }
        });
        // The button is clicked from the window's own event loop, as a user's click comes.
        QTimer::singleShot(0, [&] {
            QApplication::setActiveWindow(&ide);
            ticker.start();
            clock.start();
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        });
        QElapsedTimer bound;
        bound.start();
        while (!closed && bound.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (!closed) {
            state.SkipWithError("the device tool's window never came up quiet");
            break;
        }
        const double paint = double(painted.paintedAt) / 1e6;
        state.SetIterationTime(std::max(paint, longest) / 1e3);
        if (firstPaint == 0) {
            firstPaint = paint;
            firstPause = longest;
        } else {
            paints.push_back(paint);
            pauses.push_back(longest);
        }
    }
    qApp->removeEventFilter(&painted);
    state.counters["couplers"] = double(state.range(0));
    state.counters["first_paint_ms"] = firstPaint;
    state.counters["first_pause_ms"] = firstPause;
    reportMinMedianMax(state, "paint_ms", paints);
    reportMinMedianMax(state, "pause_ms", pauses);
}

} // namespace

BENCHMARK(ConfigurationToolOverManyCouplers)
    ->ArgsProduct({{36, 64}, {0, 1}})
    ->ArgNames({"couplers", "busy"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);
BENCHMARK(ConfigurationToolToLinkedDevices)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

int main(int argc, char **argv)
{
    return runIdeWindowBenchmarks(argc, argv, "devicetoolroad");
}
