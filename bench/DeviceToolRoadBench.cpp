// The device tool as the IDE opens it: the bus editor's Configuration Tool
// button, with the IDE's window, look and editors around it, up to the
// coupler's Linked Devices page. Target: no pause of the window over 100 ms.

#include "BenchStats.h"
#include "CounterBlocks.h"
#include "IdeBenchStart.h"
#include "QtBenchMain.h"

#include <main/MainWindow.h>
#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipDeviceItem.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// The IDE's editors, catalogue and look as its start installs them, and a saved project of 50 blocks.
struct IdeRoad
{
    IdeRoad()
    {
        startIdeParts(box);
        project = writeCounterProject(box.filePath(QStringLiteral("project")) + QLatin1Char('/'), 50);
    }
    QTemporaryDir box;
    QString project;
};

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
    ide.resize(1280, 800);
    ide.show();
    if (!ide.openProject(road.project)) {
        state.SkipWithError("the project could not be written or opened");
        return;
    }
    EipConfigWidget widget;
    auto *coupler = new EipDeviceItem(QStringLiteral("TR-EC16"), QStringLiteral("192.168.1.10"));
    coupler->uniqueId = widget.nextUniqueId++;
    widget.scene->addItem(coupler);
    widget.attachDeviceItem(coupler);
    widget.placeDevice(coupler, 0, 0);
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

} // namespace

BENCHMARK(ConfigurationToolToLinkedDevices)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
