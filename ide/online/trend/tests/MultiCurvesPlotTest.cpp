// The trend plot as its windows drive it: samples, automatic axes, curves,
// cursors and the legend, on a real widget.
#include <frames/tests/ModalAnswerer.h>
#include <frames/tests/Screenshot.h>
#include <online/trend/MultiCurvesPlot.h>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

namespace {

// Each test starts with a new 700 by 450 plot, so samples, colours and cursor settings never carry
// over from one test to the next.
class Plot : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plot.resize(700, 450);
        plot.show();
        // The replot lays out the axis rectangle, so the tests can turn axis coordinates into
        // pixels from here on.
        plot.replot();
    }
    MultiCurvesPlot plot;
};

} // namespace

TEST_F(Plot, HistoryIsBoundedAndOutOfRangeSamplesAreDropped)
{
    // The loop runs one time more than the limit, with values 0 up to kHistoryLimit. Adding the
    // last sample pushes out the oldest, so the history begins with value 1 and ends with
    // kHistoryLimit.
    for (int i = 0; i <= MultiCurvesPlot::kHistoryLimit; ++i)
        plot.appendSample(0, 1000 + i, i, false);
    ASSERT_EQ(plot.history(0).size(), MultiCurvesPlot::kHistoryLimit);
    EXPECT_EQ(plot.history(0).first().value, 1);
    EXPECT_EQ(plot.history(0).last().value, MultiCurvesPlot::kHistoryLimit);

    // The bound of 1e10 is inclusive on both sides: a value exactly on it is stored, and one
    // slightly past it is dropped.
    const struct
    {
        double value;
        bool kept;
    } limits[] = {{1e10, true}, {-1e10, true}, {1.0000001e10, false}, {-1.0000001e10, false}};
    for (const auto &c : limits) {
        // The size is read again on each pass because the history grows: it goes from 0 to 1 to 2
        // for the kept values, then stays at 2.
        const int before = plot.history(1).size();
        plot.appendSample(1, 5, c.value, false);
        EXPECT_EQ(plot.history(1).size(), before + (c.kept ? 1 : 0)) << c.value;
    }
    // Curve indexes 16 and -1 must be ignored without touching another curve. The loop below
    // checks that every curve still has its default name, so "lost" went nowhere.
    plot.appendSample(16, 5, 1, false);
    plot.appendSample(-1, 5, 1, false);
    plot.setCurveName(16, "lost");
    for (int i = 0; i < MultiCurvesPlot::kCurveCount; ++i)
        EXPECT_EQ(plot.curveName(i), QStringLiteral("curve %1").arg(i));
}

TEST_F(Plot, TimeAxisFollowsSamplesExceptWhileTheUserDrags)
{
    // The first sample sets the range from its key, at least 10 s wide.
    plot.xAxis->setRange(0, 100);
    // The width of 100 is above the minimum and is kept, which gives 500 to 600.
    plot.appendSample(0, 500, 1, false);
    EXPECT_DOUBLE_EQ(plot.xAxis->range().lower, 500);
    EXPECT_DOUBLE_EQ(plot.xAxis->range().upper, 600);
    MultiCurvesPlot narrow;
    // A width of 5 is below the minimum, so the same sample gives 500 to 510 instead of 500 to
    // 505.
    narrow.xAxis->setRange(0, 5);
    narrow.appendSample(0, 500, 1, false);
    EXPECT_DOUBLE_EQ(narrow.xAxis->range().upper, 510);

    // A sample beyond the range moves only the upper bound.
    plot.appendSample(0, 603, 1, false);
    EXPECT_DOUBLE_EQ(plot.xAxis->range().lower, 500);
    // Key 603 lies past 600, and the new upper bound leaves 10 s of room after the sample: 603 +
    // 10 = 613.
    EXPECT_DOUBLE_EQ(plot.xAxis->range().upper, 613);

    plot.showCurves({0});
    plot.replot();
    const QPoint inside = plot.axisRect()->rect().center();
    // No cursor is switched on, so the press in the middle of the axis rectangle goes to the
    // plot's own range drag.
    QTest::mousePress(&plot, Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_TRUE(plot.isInteracting());
    // While the button is held, the sample is stored and drawn, making three points with keys 500,
    // 603 and 700, but the axis stays put so that the view does not jump under the user's hand.
    plot.appendSample(0, 700, 2, false);
    EXPECT_DOUBLE_EQ(plot.xAxis->range().upper, 613);
    EXPECT_EQ(plot.graphOf(0)->dataCount(), 3);
    QTest::mouseRelease(&plot, Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_FALSE(plot.isInteracting());
    // The release itself catches up with the sample that came during the drag, 700 + 10 = 710; no
    // further sample is needed.
    EXPECT_DOUBLE_EQ(plot.xAxis->range().upper, 710);
}

TEST_F(Plot, ShownCurvesGetGraphsAndLegendRowsInOrder)
{
    plot.appendSample(2, 10, 1.5, false);
    // Index 20 is skipped and the others keep the order of the request. A graph's position
    // therefore differs from its curve number: graph 1 belongs to curve 5, which is why graphOf()
    // is used to find a curve's graph.
    plot.showCurves({2, 20, 5});
    EXPECT_EQ(plot.shownCurves(), QList<quint16>({2, 5}));
    ASSERT_EQ(plot.graphCount(), 2);
    EXPECT_EQ(plot.graph(0), plot.graphOf(2));
    EXPECT_EQ(plot.graph(1), plot.graphOf(5));
    // The sample came before the curve was shown, so showing a curve must fill its new graph from
    // the history.
    EXPECT_EQ(plot.graphOf(2)->dataCount(), 1);
    EXPECT_EQ(plot.graphOf(2)->lineStyle(), QCPGraph::lsStepLeft);
    EXPECT_EQ(plot.legendText(2), "curve 2 : 1.50");
    // A curve with no samples yet shows a dash in place of a value.
    EXPECT_EQ(plot.legendText(5), "curve 5 : -");
    ASSERT_NE(plot.legendRowFor(2), nullptr);
    EXPECT_LT(plot.legendRowFor(2)->y(), plot.legendRowFor(5)->y());

    // 18 pixels a row, a pixel between rows and two around them, at least 20.
    plot.showCurves({0});
    EXPECT_EQ(plot.curveLegendPanel()->minimumHeight(), 20);
    plot.showCurves({0, 1, 2});
    // Three rows need 3 * 18 pixels, two gaps of 1 and 2 around them, 58 in all. The single row
    // above needs 18 + 2 = 20, which is just the minimum.
    EXPECT_EQ(plot.curveLegendPanel()->minimumHeight(), 58);
    plot.setCursorEnabled(0, true);
    plot.setCursorEnabled(1, true);
    plot.setDeltaShown(true);
    plot.replot();
    saveScreenshot(&plot, QStringLiteral("screenshots"), QStringLiteral("trend-plot"));
}

TEST_F(Plot, CursorsStandAtTheirFractionsAndMeasureTheTimeBetween)
{
    plot.xAxis->setRange(0, 100);
    plot.yAxis->setRange(0, 10);
    plot.setCursorEnabled(0, true);
    // Cursor 1 starts at 48 percent of each axis range: key 48 of 0 to 100 and value 4.8 of 0 to
    // 10.
    EXPECT_DOUBLE_EQ(plot.cursorKey(0), 48);
    EXPECT_DOUBLE_EQ(plot.cursorValue(0), 4.8);
    // One cursor alone has nothing to be measured against, so the time difference stays hidden
    // until both cursors and the delta display are on.
    EXPECT_FALSE(plot.timeDeltaVisible());

    plot.setCursorEnabled(1, true);
    plot.setDeltaShown(true);
    plot.setCursorX(0, 10);
    plot.setCursorX(1, 12.5);
    plot.refreshCursorDeltaTextAfterAxisRange();
    EXPECT_TRUE(plot.timeDeltaVisible());
    // The text is the distance between the cursors with two decimals: 12.5 - 10 = 2.50 seconds,
    // and below 4.25 - 1 = 3.25 for the values.
    EXPECT_EQ(plot.timeDeltaText(), "2.50s");
    plot.setCursorY(0, 1);
    plot.setCursorY(1, 4.25);
    plot.refreshCursorDeltaTextAfterAxisRange();
    EXPECT_EQ(plot.valueDeltaText(), "3.25");
}

TEST_F(Plot, CancellingTheCustomColourChangesNothing)
{
    plot.showCurves({3});
    const QColor before = plot.curveColor(3);
    auto *box = plot.legendRowFor(3)->findChild<QComboBox *>();
    ASSERT_NE(box, nullptr);
    const int selected = box->currentIndex();
    {
        // The answerer must exist before the call, since the modal colour dialog blocks until
        // something closes it. It rejects the dialog, as a user pressing Cancel would, and the
        // inner scope ends its work before the palette entry is tried.
        ModalAnswerer cancel([](QWidget *modal) {
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
        });
        // The last entry of the box stands for the custom colour and opens the dialog. The ones
        // before it pick a palette colour directly, as entry 1 does below.
        plot.onLegendColorActivated(3, box->count() - 1);
        EXPECT_EQ(cancel.dialogs, 1);
    }
    EXPECT_EQ(plot.curveColor(3), before);
    // The box must go back to the earlier entry as well, or it would show a custom colour that the
    // curve does not have.
    EXPECT_EQ(box->currentIndex(), selected);
    plot.onLegendColorActivated(3, 1);
    EXPECT_EQ(plot.curveColor(3), MultiCurvesPlot::paletteColor(1));
    EXPECT_EQ(plot.graphOf(3)->pen().color(), MultiCurvesPlot::paletteColor(1));
}

TEST_F(Plot, ViewStateSavesAndRestoresBoxesAndColours)
{
    plot.showCurves({0, 4});
    plot.setCurveColor(4, QColor(10, 20, 30));
    // The graph is hidden directly, while the curve stays in the shown list. It must still be
    // saved, with "visible" as 0.
    plot.graphOf(0)->setVisible(false);
    // The first check box of the panel switches cursor 1. Setting it through the widget takes the
    // path of a user's click, and the state below must record it as cursor1="1".
    plot.findChild<QWidget *>("cursorLegendPanel")->findChildren<QCheckBox *>().first()->setChecked(true);
    QDomDocument document;
    QDomElement settings = document.createElement("axis");
    document.appendChild(settings);
    plot.saveUiState(document, settings);
    const QDomElement state = settings.firstChildElement("MultiCurvesPlotUi");
    ASSERT_FALSE(state.isNull());
    EXPECT_EQ(state.attribute("cursor1"), "1");
    EXPECT_EQ(state.attribute("cursor2"), "0");
    EXPECT_EQ(state.attribute("autoX"), "1");
    EXPECT_EQ(state.attribute("scaleX"), "0");
    QStringList curves;
    for (QDomElement c = state.firstChildElement("curve"); !c.isNull(); c = c.nextSiblingElement("curve"))
        curves << c.attribute("idx") + "|" + c.attribute("visible") + "|" + c.attribute("color");
    // Colours are saved as alpha, red, green and blue in hexadecimal, so 10, 20, 30 becomes 0a,
    // 14, 1e after an opaque ff.
    EXPECT_EQ(curves, QStringList({"0|0|#ffe74c3c", "4|1|#ff0a141e"}));

    MultiCurvesPlot reloaded;
    reloaded.resize(700, 450);
    reloaded.show();
    // The same curves are shown before loading, so that the graphs and legend rows the saved state
    // applies to are in place.
    reloaded.showCurves({0, 4});
    reloaded.xAxis->setRange(0, 100);
    reloaded.yAxis->setRange(0, 10);
    reloaded.loadUiState(settings);
    EXPECT_EQ(reloaded.curveColor(4), QColor(10, 20, 30));
    EXPECT_FALSE(reloaded.graphOf(0)->visible());
    // Cursor 1 was saved as switched on, so after loading it stands at 48 percent of the range set
    // above.
    EXPECT_DOUBLE_EQ(reloaded.cursorKey(0), 48);
    // A colour outside the palette shows as the custom swatch.
    auto *box = reloaded.legendRowFor(4)->findChild<LegendColorComboBox *>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentIndex(), box->count() - 1);
    EXPECT_EQ(box->itemData(box->currentIndex()).value<QColor>(), QColor(10, 20, 30));
    // The custom entry carries its ellipsis only while the list is open. Once closed, the text is
    // empty again and the box shows just the colour.
    box->showPopup();
    EXPECT_EQ(box->itemText(box->count() - 1), QString::fromUtf8("\u2026"));
    box->hidePopup();
    EXPECT_EQ(box->itemText(box->count() - 1), QString());
}

namespace {

// Mouse input through the plot's window, as the window system delivers it:
// the press, moves with the button held and the release reach whichever
// widget lies under the pointer.
struct Pointer
{
    // Borrowed from the plot, which must outlive this struct. The handle exists only once the plot
    // has been shown.
    QWindow *window;
    void press(QPoint at) { QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at); }
    void move(QPoint at) { QTest::mouseMove(window, at); }
    void release(QPoint at) { QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at); }
    void doubleClick(QPoint at)
    {
        QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, at);
    }
};

// Mouse positions are whole pixels, so the result can lie a fraction of a pixel away from the key
// and value asked for. Tests therefore compare with pixelToCoord() of the same pixel or allow a
// tolerance.
QPoint pixelOf(const MultiCurvesPlot &plot, double key, double value)
{
    return QPoint(qRound(plot.xAxis->coordToPixel(key)), qRound(plot.yAxis->coordToPixel(value)));
}

} // namespace

TEST_F(Plot, APressPicksTheNearerLineOfACursorWithinTwelvePixels)
{
    plot.xAxis->setRange(0, 100);
    plot.yAxis->setRange(0, 10);
    plot.setCursorEnabled(1, true);
    plot.replot();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    Pointer pointer{plot.windowHandle()};
    // The presses below are given as pixel offsets from the point where the two lines of cursor 2
    // cross.
    const QPoint crossing = pixelOf(plot, plot.cursorKey(1), plot.cursorValue(1));

    // dx is the distance to the vertical line, dy the one to the horizontal line. At 11, 5 both
    // are in reach and the horizontal one is nearer; at 11, 13 only the vertical one is within 12.
    // The offset 40, -12 shows that 12 itself still counts, and 13, 13 misses both.
    const struct
    {
        int dx, dy;
        MultiCurvesPlot::CursorDragMode mode;
    } presses[] = {
        {11, 5, MultiCurvesPlot::DragC2H},
        {11, 13, MultiCurvesPlot::DragC2V},
        {-4, 30, MultiCurvesPlot::DragC2V},
        {40, -12, MultiCurvesPlot::DragC2H},
        {13, 13, MultiCurvesPlot::DragNone},
    };
    for (const auto &c : presses) {
        const QPoint at = crossing + QPoint(c.dx, c.dy);
        // A panel lying over this point would receive the press instead of the plot, and the case
        // would test nothing.
        ASSERT_EQ(plot.childAt(at), nullptr) << "an overlay panel covers " << c.dx << "," << c.dy;
        pointer.press(at);
        EXPECT_EQ(plot.dragMode(), c.mode) << c.dx << "," << c.dy;
        // A press that misses the cursor starts the plot's own range drag.
        EXPECT_EQ(plot.isInteracting(), c.mode == MultiCurvesPlot::DragNone) << c.dx << "," << c.dy;
        EXPECT_EQ(plot.cursor().shape(), c.mode == MultiCurvesPlot::DragNone ? Qt::ArrowCursor : Qt::ClosedHandCursor);
        pointer.release(at);
        EXPECT_EQ(plot.dragMode(), MultiCurvesPlot::DragNone);
        EXPECT_EQ(plot.cursor().shape(), Qt::ArrowCursor);
    }
}

TEST_F(Plot, DraggingACursorLineMovesItAndReportsTheNearestSamples)
{
    // Eleven samples lie on a straight line where the value is a tenth of the key, so the sample
    // at key 30 has value 3.
    for (int key = 0; key <= 100; key += 10)
        plot.appendSample(3, key, key / 10.0, false);
    plot.showCurves({3});
    plot.xAxis->setRange(0, 100);
    plot.yAxis->setRange(0, 10);
    plot.setCursorEnabled(0, true);
    plot.setCursorEnabled(1, true);
    plot.setDeltaShown(true);
    plot.replot();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    Pointer pointer{plot.windowHandle()};
    // The spy is attached after the setup, so it records just the readouts that the drags cause.
    QSignalSpy readouts(&plot, &MultiCurvesPlot::sendTracer_Data);

    // Cursor 1's vertical line, taken 3 pixels beside it and off both
    // horizontal lines and arrows, follows the pointer to key 30.
    const QPoint start = pixelOf(plot, plot.cursorKey(0), 8.5) + QPoint(-3, 0);
    ASSERT_EQ(plot.childAt(start), nullptr);
    pointer.press(start);
    ASSERT_EQ(plot.dragMode(), MultiCurvesPlot::DragC1V);
    const double valueBefore = plot.cursorValue(0);
    const QPoint target = pixelOf(plot, 30, 8.5);
    pointer.move((start + target) / 2);
    pointer.move(target);
    // The line jumps to the pointer itself; the 3 pixels between the grab and the line are not
    // carried along.
    EXPECT_NEAR(plot.cursorKey(0), plot.xAxis->pixelToCoord(target.x()), 1e-9);
    EXPECT_NEAR(plot.cursorKey(0), 30, 0.5);
    EXPECT_DOUBLE_EQ(plot.cursorValue(0), valueBefore);
    ASSERT_FALSE(readouts.isEmpty());
    const auto last = readouts.last().first().value<Tracer_Data>();
    EXPECT_EQ(last.curveIdx, 3);
    EXPECT_EQ(last.cursorIdx, 0);
    // The readout gives the nearest sample, exactly 30 and 3, although the cursor itself stands
    // only within a pixel's rounding of 30.
    EXPECT_DOUBLE_EQ(last.key, 30);
    EXPECT_DOUBLE_EQ(last.value, 3);

    // Outside the axis rectangle the drag holds the cursor where it was.
    const double keyInside = plot.cursorKey(0);
    // An x of 2 lies in the margin left of the axis rectangle, where the axis labels are.
    pointer.move(QPoint(2, target.y()));
    EXPECT_DOUBLE_EQ(plot.cursorKey(0), keyInside);
    pointer.release(QPoint(2, target.y()));
    EXPECT_EQ(plot.dragMode(), MultiCurvesPlot::DragNone);
    // The measurement follows: cursor 2 still stands at 52.
    plot.refreshCursorDeltaTextAfterAxisRange();
    EXPECT_EQ(plot.timeDeltaText(), QString::number(52 - keyInside, 'f', 2) + "s");

    // Cursor 2's horizontal line moves only its value.
    const QPoint onLine = pixelOf(plot, 80, plot.cursorValue(1)) + QPoint(0, 2);
    ASSERT_EQ(plot.childAt(onLine), nullptr);
    pointer.press(onLine);
    ASSERT_EQ(plot.dragMode(), MultiCurvesPlot::DragC2H);
    const QPoint lower = pixelOf(plot, 80, 2);
    pointer.move(lower);
    pointer.release(lower);
    EXPECT_NEAR(plot.cursorValue(1), plot.yAxis->pixelToCoord(lower.y()), 1e-9);
    EXPECT_DOUBLE_EQ(plot.cursorKey(1), 52);
    saveScreenshot(&plot, QStringLiteral("screenshots"), QStringLiteral("trend-plot-dragged-cursors"));
}

TEST_F(Plot, ADoubleClickMovesTheNearerCursorAndAPlainDragPansTheTime)
{
    plot.xAxis->setRange(0, 100);
    plot.yAxis->setRange(0, 10);
    plot.replot();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    Pointer pointer{plot.windowHandle()};

    // No cursor on: a drag pans the time axis and no cursor moves.
    const QPoint from = pixelOf(plot, 50, 5);
    pointer.press(from);
    EXPECT_TRUE(plot.isInteracting());
    pointer.move(from + QPoint(60, 0));
    pointer.release(from + QPoint(60, 0));
    EXPECT_FALSE(plot.isInteracting());
    // Dragging 60 pixels to the right brings earlier times into view, so the lower bound goes
    // below zero while the width stays 100.
    EXPECT_LT(plot.xAxis->range().lower, -1);
    EXPECT_NEAR(plot.xAxis->range().size(), 100, 1e-6);

    // The pan moved the time axis, so the ranges are set back first; otherwise the cursors would
    // not stand at 48 and 52.
    plot.xAxis->setRange(0, 100);
    plot.yAxis->setRange(0, 10);
    plot.setCursorEnabled(0, true);
    plot.setCursorEnabled(1, true);
    plot.replot();
    // Far from both cursors, nearer to cursor 2 (52, 5.2) than to cursor 1.
    const QPoint far = pixelOf(plot, 85, 7);
    ASSERT_EQ(plot.childAt(far), nullptr);
    pointer.doubleClick(far);
    // A double click moves both lines of the chosen cursor, unlike a drag, which moves one line.
    // Cursor 1 must keep its place.
    EXPECT_NEAR(plot.cursorKey(1), plot.xAxis->pixelToCoord(far.x()), 1e-9);
    EXPECT_NEAR(plot.cursorValue(1), plot.yAxis->pixelToCoord(far.y()), 1e-9);
    EXPECT_DOUBLE_EQ(plot.cursorKey(0), 48);
    EXPECT_DOUBLE_EQ(plot.cursorValue(0), 4.8);
}
