/*
 * Checks the canvas of EipConfigWidget through the positions, flags and pixels it produces. Tests
 * start from the fresh widget made in SetUp, put devices on lanes and slots through add, then call
 * the layout, drop, zoom or edit methods directly or send real mouse and wheel events. The results
 * are read straight from the widget's own members, so the expected numbers are scene coordinates.
 * Painting is tested apart from the scene: paintDevice draws one item into an image and hasColour
 * searches part of it.
 */
#include "EipTestCanvas.h"

#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipDeviceItem.h>

#include <frames/tests/Screenshot.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QStyleOptionGraphicsItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class Canvas : public ::testing::Test
{
public:
    void SetUp() override { widget = std::make_unique<EipConfigWidget>(); }
    EipDeviceItem *add(int lane, int slot, const QString &name = "dev")
    {
        return eiptest::placeOnCanvas(widget.get(), name, "192.168.0.10", lane, slot);
    }
    // Asks for the drop place at a scene point and returns it as lane and slot. The check is an
    // EXPECT because a gtest ASSERT cannot be used in a function that returns a value; the -1
    // starting values are no valid place, so a refused drop also fails the caller's comparison.
    QPair<int, int> target(qreal x, qreal y, EipDeviceItem *except = nullptr)
    {
        int lane = -1, slot = -1;
        EXPECT_TRUE(widget->dropTargetAt(QPointF(x, y), except, &lane, &slot));
        return {lane, slot};
    }
    std::unique_ptr<EipConfigWidget> widget;
};

TEST_F(Canvas, BusAndGeometry)
{
    struct Case
    {
        const char *what;
        std::function<void(Canvas &)> run;
    };
    // The lambdas capture nothing and get the fixture as an argument. An ASSERT inside one leaves
    // that lambda alone, so the cases after it still run.
    const Case cases[] = {
        {"devices in slots 0 to 3 keep the bus end",
         [](Canvas &t) {
             for (int s = 0; s < 4; ++s)
                 t.add(0, s);
             EXPECT_EQ(t.widget->busRightX, 1000);
             EXPECT_EQ(t.widget->scene->sceneRect().width(), 1200);
             EXPECT_DOUBLE_EQ(t.widget->busTitleItem->sceneBoundingRect().center().y(), 195);
             EXPECT_DOUBLE_EQ(t.widget->busTitleItem->sceneBoundingRect().center().x(), 30);
             // A drag to 500 would cut into the occupied slots, so the end stops at 860.
             t.widget->onBusRightEdgeDragged(500);
             EXPECT_EQ(t.widget->busRightX, 860);
         }},
        {"slot 7 pushes the end and the handles' limit",
         [](Canvas &t) {
             // Placed by the canvas alone: the widget's answer to a device move would add its margin.
             auto *d = new EipDeviceItem("dev", "192.168.0.10");
             t.widget->scene->addItem(d);
             t.widget->placeDevice(d, 0, 7);
             t.widget->normalizeLanes();
             t.widget->layoutBus();
             EXPECT_EQ(t.widget->busRightX, 1580);
             ASSERT_EQ(t.widget->busEndHandles.size(), 2);
             EXPECT_EQ(t.widget->busEndHandles.at(0)->minX, 1580);
             EipBusEndHandle *h = t.widget->busEndHandles.at(0);
             // Moving the handle past its limit is corrected on both axes: x 1200 is raised to
             // minX 1580, and y 400 goes back to the bus line at 50.
             h->setPos(1200, 400);
             EXPECT_EQ(h->pos(), QPointF(1580, 50));
         }},
        {"collapsing lane 0 of three",
         [](Canvas &t) {
             EipDeviceItem *a = t.add(0, 0);
             t.add(1, 0);
             t.widget->setLaneCollapsed(0, true);
             t.widget->layoutBus();
             ASSERT_EQ(t.widget->lanes.size(), 3);
             // A collapsed lane takes far less height than an open one: lane 1 now starts at 86,
             // while lane 2 follows the open lane 1 at 86 + 290 = 376.
             EXPECT_EQ(t.widget->lanes.at(1).item->y, 86);
             EXPECT_EQ(t.widget->lanes.at(2).item->y, 376);
             EXPECT_FALSE(a->isVisible());
             ASSERT_EQ(t.widget->lanes.at(0).item->chips.size(), 1);
             // The hidden device is shown as a chip at the centre of its old place: left edge 120
             // plus half the device width of 120 gives 180.
             EXPECT_EQ(t.widget->lanes.at(0).item->chips.first().x, 180);
             EXPECT_EQ(t.widget->deviceAt(1, 0)->pos(), QPointF(120, 176));
             // Deleting a graphics item also takes it out of its scene. That leaves lane 0 empty,
             // and the next layout opens it again, as an empty lane does not stay collapsed.
             delete a;
             t.widget->layoutBus();
             EXPECT_FALSE(t.widget->lanes.at(0).collapsed);
         }},
        {"drop targets between devices",
         [](Canvas &t) {
             for (int s = 0; s < 5; ++s)
                 t.add(0, s);
             // The border between inserting at slot 1 and at slot 2 lies somewhere from 389 to
             // 415.
             EXPECT_EQ(t.target(415, 140), qMakePair(0, 2));
             EXPECT_EQ(t.target(389, 140), qMakePair(0, 1));
         }},
        {"drop targets after the last device and below the last lane",
         [](Canvas &t) {
             for (int s = 0; s < 3; ++s)
                 t.add(0, s);
             EXPECT_EQ(t.target(541, 140), qMakePair(0, 3));
             // However far right the point is, the answer is the slot right after the last device,
             // so a drop leaves no gap.
             EXPECT_EQ(t.target(5000, 140), qMakePair(0, 3));
             // Open lanes are 290 apart, so the border between two rows is 145 below the upper
             // one: 146 already belongs to lane 2, 140 still to lane 1.
             const qreal lastRow = t.widget->laneY(1) + 90;
             EXPECT_EQ(t.target(300, lastRow + 146), qMakePair(2, 0));
             EXPECT_EQ(t.target(300, lastRow + 140), qMakePair(1, 0));
             t.widget->setLaneCollapsed(0, true);
             EXPECT_EQ(t.target(300, 140).first, 1) << "a collapsed lane sends drops to the nearest open one";
         }},
        {"moving slot 4 to slot 1 shifts the others right",
         [](Canvas &t) {
             QList<EipDeviceItem *> d;
             for (int s = 0; s < 5; ++s)
                 d.append(t.add(0, s));
             // The order 0 1 2 3 4 becomes 0 4 1 2 3: devices from the target slot up to the old
             // slot move one to the right, and slot 0 is untouched.
             t.widget->moveDeviceToSlot(d.at(4), 0, 1);
             EXPECT_EQ(d.at(4)->slot, 1);
             EXPECT_EQ(d.at(1)->slot, 2);
             EXPECT_EQ(d.at(2)->slot, 3);
             EXPECT_EQ(d.at(3)->slot, 4);
             EXPECT_EQ(d.at(0)->slot, 0);
             // Lane 1 is empty, yet the device stays in slot 1 as asked. Gaps are closed on the
             // lane it left, not on the one it enters.
             t.widget->moveDeviceToSlot(d.at(0), 1, 1);
             EXPECT_EQ(d.at(0)->lane, 1);
             EXPECT_EQ(d.at(0)->slot, 1);
             EXPECT_EQ(d.at(4)->slot, 0) << "the gap on the old lane closes";
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new widget for each case, so devices, collapsed lanes and a moved bus end do not carry
        // over. Item pointers from an earlier case are dead from here on.
        widget = std::make_unique<EipConfigWidget>();
        c.run(*this);
    }
}

TEST_F(Canvas, ViewEvents)
{
    widget->resize(1200, 800);
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    for (int s = 0; s < 8; ++s)
        add(0, s);
    widget->layoutBus();
    EipDeviceItem *d = widget->deviceAt(0, 1);
    // Start from the left end, so any scrolling caused by the wheel would show as a value other
    // than 0.
    widget->view->horizontalScrollBar()->setValue(0);
    const QPoint onDevice = widget->view->mapFromScene(d->sceneBoundingRect().center());
    const double scale = widget->view->transform().m11();
    // One notch towards the user with Ctrl held, over a device. It has to zoom out and be used up
    // by that, leaving both scroll bars where they were. It goes to the viewport, where a scroll
    // area receives its wheel events.
    QWheelEvent wheel(onDevice, widget->view->viewport()->mapToGlobal(onDevice), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget->view->viewport(), &wheel);
    EXPECT_EQ(widget->view->verticalScrollBar()->value(), 0);
    EXPECT_EQ(widget->view->horizontalScrollBar()->value(), 0);
    EXPECT_LT(widget->view->transform().m11(), scale);

    d->setSelected(true);
    // Mapped after the zoom, because mapFromScene depends on the current scale; a point taken
    // earlier would no longer match this scene position.
    const QPoint empty = widget->view->mapFromScene(QPointF(900, 700));
    QTest::mouseClick(widget->view->viewport(), Qt::LeftButton, Qt::ControlModifier, empty);
    EXPECT_TRUE(d->isSelected());
    QTest::mouseClick(widget->view->viewport(), Qt::LeftButton, Qt::NoModifier, empty);
    EXPECT_FALSE(d->isSelected());
}

// Calls paint directly, so image pixels equal the item's own coordinates, with no view scale or
// scene offset. The style option is left at its defaults and carries no selected state; the
// selection look must come from the item itself.
QImage paintDevice(EipDeviceItem *d)
{
    QImage image(120, 160, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOptionGraphicsItem option;
    d->paint(&painter, &option, nullptr);
    return image;
}

// Looks for an exact match and ignores alpha, since rgb() reports full opacity. Blended edge
// pixels do not count. The loops include bottom() and right(), which in QRect are the last row and
// column inside the area.
bool hasColour(const QImage &image, const QRect &area, const QColor &colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y).rgb() == colour.rgb())
                return true;
    return false;
}

TEST_F(Canvas, PaintedLook)
{
    EipDeviceItem *plain = add(0, 0, "Plain");
    EipDeviceItem *missing = add(0, 1, "Missing");
    missing->edsPath = "/nowhere/missing.eds";
    EipDeviceItem *excluded = add(0, 2, "Excluded");
    excluded->notDownLoadToPlc = true;
    EipDeviceItem *selected = add(0, 3, "Selected");
    selected->setSelected(true);
    const QColor red(220, 0, 0), yellow(255, 230, 80), blue(0, 120, 215);
    const QRect footer(1, 119, 118, 40), body(2, 30, 116, 88), outline(0, 0, 2, 160);
    // Each mark is checked twice, on the device that should carry it and on the plain one, so a
    // colour that is part of the normal look cannot pass as the mark.
    EXPECT_TRUE(hasColour(paintDevice(missing), footer, red));
    EXPECT_FALSE(hasColour(paintDevice(plain), footer, red));
    EXPECT_TRUE(hasColour(paintDevice(excluded), body, yellow));
    EXPECT_FALSE(hasColour(paintDevice(plain), body, yellow));
    EXPECT_TRUE(hasColour(paintDevice(selected), outline, blue));
    EXPECT_FALSE(hasColour(paintDevice(plain), outline, blue));

    add(1, 0, "Chip");
    add(2, 0, "Lower");
    widget->setLaneCollapsed(1, true);
    widget->layoutBus();
    widget->scene->clearSelection();
    widget->resize(1400, 900);
    saveScreenshot(widget.get(), "ferrule", "bus-canvas");
}

TEST_F(Canvas, WidgetAfterConstruction)
{
    EXPECT_EQ(widget->lanes.size(), 1);
    EXPECT_EQ(widget->busRightX, 1000.0);
    EXPECT_EQ(widget->zoomBox->currentText(), "100%");
    for (QAction *a : {widget->undoAction, widget->redoAction, widget->copyAction, widget->cutAction,
                       widget->deleteAction, widget->pasteAction})
        EXPECT_FALSE(a->isEnabled()) << qPrintable(a->text());
    for (QAction *a : {widget->refreshAction, widget->importEdsAction, widget->uninstallEdsAction,
                       widget->configToolAction, widget->zoomInAction, widget->zoomOutAction})
        EXPECT_TRUE(a->isEnabled()) << qPrintable(a->text());
    EXPECT_TRUE(widget->rootTabs->tabBar()->isHidden());
    EXPECT_TRUE(widget->pageArea->isHidden());

    widget->onRootTabCloseRequested(0);
    EXPECT_EQ(widget->rootTabs->count(), 1);

    // Two steps in and one out leave a net single step of 1.2, compared with a tolerance because
    // repeated scaling rounds.
    widget->onZoomIn();
    widget->onZoomIn();
    widget->onZoomOut();
    EXPECT_NEAR(widget->view->transform().m11(), 1.2, 1e-12);
    widget->zoomBox->setCurrentText("150%");
    EXPECT_EQ(widget->view->transform().m11(), 1.5);
    // Text that is no number leaves the scale at the last good value.
    widget->onZoomChanged("lots");
    EXPECT_EQ(widget->view->transform().m11(), 1.5);

    // The width follows the window only within bounds: the ratio 333 / 1500 would give 200 at 900
    // and 444 at 2000, but the results are 240 and 340.
    EXPECT_EQ(EipConfigWidget::libraryPanelWidth(1500), 333);
    EXPECT_EQ(EipConfigWidget::libraryPanelWidth(900), 240);
    EXPECT_EQ(EipConfigWidget::libraryPanelWidth(2000), 340);
}

TEST_F(Canvas, SelectionShowsThePagesAndEditCommandsGoToTheSearchLine)
{
    widget->resize(1500, 900);
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    // Gives the event loop time for the panel sizing that happens after the window is shown.
    QTest::qWait(80);
    EXPECT_EQ(widget->canvasSplitter->sizes().at(1), EipConfigWidget::libraryPanelWidth(widget->canvasSplitter->width()))
        << "sized once the splitter has its width";
    EipDeviceItem *d = add(0, 0);
    // Squeeze the page pane to nothing first, so the 30 percent share below must come from
    // selecting the device.
    widget->mainSplitter->setSizes({900, 0});
    d->setSelected(true);
    EXPECT_TRUE(widget->pageArea->isVisible());
    const QList<int> sizes = widget->mainSplitter->sizes();
    EXPECT_NEAR(double(sizes.at(1)) / (sizes.at(0) + sizes.at(1)), 0.3, 0.02);
    EXPECT_TRUE(widget->copyAction->isEnabled());
    widget->scene->clearSelection();
    EXPECT_FALSE(widget->pageArea->isVisible());
    saveScreenshot(widget.get(), "ferrule", "config-widget");

    // Keyboard focus counts only in the active window, and the cut below depends on the search
    // line having it.
    QApplication::setActiveWindow(widget.get());
    widget->filterEdit->setFocus();
    widget->filterEdit->setText("abc");
    widget->filterEdit->selectAll();
    // Now both a device and text are selected. The cut must take the text and leave the device on
    // the bus.
    d->setSelected(true);
    widget->onCut();
    EXPECT_EQ(widget->filterEdit->text(), "");
    EXPECT_EQ(QApplication::clipboard()->text(), "abc");
    EXPECT_EQ(widget->allDeviceItems().size(), 1);
}

} // namespace
