/*
 * Feeds samples, names, colours and simulated mouse input to a MultiCurvesPlot and reads the
 * outcome back from its axes, graphs, actions and signals. Samples enter through addData whether
 * or not their curve is shown; showCurves then gives the chosen curves their graphs. DebugLines
 * collects what the plot logs while the object lives, and ModalScript answers the confirmation
 * box, so both must exist before the step they watch. The cursor tests share a fixture with two
 * curves already on screen, while the others build a plot of their own.
 */
#include "DebugLines.h"
#include "ModalScript.h"

#include <dunmeretool/widgets/MultiCurvesPlot.h>

#include <gtest/gtest.h>

#include <PrintQt.h>
#include <TestScreenshots.h>

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

using dunmere::MultiCurvesPlot;
using dunmere::Tracer_Data;

namespace {

// Gives the time in the unit of the plot's x keys: seconds since the epoch, with the milliseconds
// kept as a fraction.
double nowSeconds()
{
    return QDateTime::currentMSecsSinceEpoch() / 1000.0;
}

TEST(CurvePlot, ANewPlotShowsNothingOnAHundredSecondsFromNow)
{
    // The clock is read before and after construction because the axis starts at a moment nobody
    // can predict; its lower end must fall between the two readings.
    const double before = nowSeconds();
    // Created before the plot, otherwise the range line logged during construction would be
    // missed.
    DebugLines debug;
    MultiCurvesPlot plot;
    const double after = nowSeconds();
    EXPECT_EQ(debug.startingWith("xAxis range"), 1);
    EXPECT_EQ(debug.lines().value(0), "xAxis range 100");

    EXPECT_EQ(plot.graphCount(), 0);
    EXPECT_GE(plot.xAxis->range().lower, before);
    EXPECT_LE(plot.xAxis->range().lower, after);
    EXPECT_DOUBLE_EQ(plot.xAxis->range().size(), 100);
    auto ticker = plot.xAxis->ticker().dynamicCast<QCPAxisTickerDateTime>();
    ASSERT_TRUE(ticker);
    EXPECT_EQ(ticker->dateTimeFormat(), "hh:mm:ss\nyyyy-MM-dd");
    EXPECT_EQ(int(plot.interactions()), 0x23);

    EXPECT_TRUE(plot.legend->visible());
    EXPECT_EQ(plot.axisRect()->insetLayout()->insetAlignment(0), Qt::AlignTop | Qt::AlignLeft);
    EXPECT_FALSE(plot.cursorTracer()->visible());
    EXPECT_FALSE(plot.cursorLine()->visible());
    EXPECT_EQ(plot.cursorLine()->layer()->name(), "overlay");

    // Curve numbers run from 0 to 15. 16 is the first one outside and yields a fixed name instead
    // of failing.
    EXPECT_EQ(plot.curveName(9), "curve 9");
    EXPECT_EQ(plot.curveName(10), "curve 10");
    EXPECT_EQ(plot.curveName(16), "notExist");
    for (const QColor &color : plot.colors()) {
        EXPECT_LT(color.red(), 255);
        EXPECT_LT(color.green(), 255);
        EXPECT_LT(color.blue(), 255);
        EXPECT_EQ(color.alpha(), 255);
    }
    // The order of the actions counts: the clearing test triggers the entry at index 1.
    ASSERT_EQ(plot.actions().size(), 2);
    EXPECT_EQ(plot.contextMenuPolicy(), Qt::ActionsContextMenu);
    EXPECT_EQ(plot.actions().at(0)->text(), "全显");
    EXPECT_EQ(plot.actions().at(1)->text(), "清空历史数据");
}

TEST(CurvePlot, TheRightAxisFollowsTheLeftAlsoWhenTheUserDrags)
{
    MultiCurvesPlot plot;
    plot.resize(600, 400);
    plot.show();
    // Lays out the plot so that the axis rectangle has its real geometry before its centre is used
    // as the mouse position.
    plot.replot();
    plot.yAxis->setRange(0, 5);
    EXPECT_EQ(plot.yAxis2->range(), plot.yAxis->range());
    const QPoint centre = plot.axisRect()->rect().center();
    QTest::mousePress(&plot, Qt::LeftButton, Qt::NoModifier, centre);
    // A real drag reports no button as the cause of the move but the left one as held, so the
    // event is built with both values. The 40 pixels downwards are what shift the vertical axis.
    QMouseEvent move(QEvent::MouseMove, centre + QPoint(30, 40), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&plot, &move);
    QTest::mouseRelease(&plot, Qt::LeftButton, Qt::NoModifier, centre + QPoint(30, 40));
    // Shows that the drag really moved the left axis. Without this check the two axes could
    // compare equal simply because nothing happened.
    EXPECT_NE(plot.yAxis->range().lower, 0);
    EXPECT_TRUE(plot.yAxis2->visible());
    EXPECT_EQ(plot.yAxis2->range(), plot.yAxis->range());
}

TEST(CurvePlot, SamplesWidenTheAxesAndBadOnesAreRefused)
{
    MultiCurvesPlot plot;
    // A known small range, so that the widening below can be told from the starting state.
    plot.yAxis->setRange(0, 5);
    {
        DebugLines debug;
        plot.addData(16, 1000, 1);
        EXPECT_EQ(debug.startingWith("warning:下位机企图绘制编号为16的曲线！"), 1);
    }
    // A value of 2e10 is refused with either sign and nothing is stored, so the loop over the 16
    // curves finds no keys at all.
    plot.addData(0, 1000, 2e10);
    plot.addData(0, 1000, -2e10);
    for (int curve = 0; curve < 16; ++curve)
        EXPECT_TRUE(plot.keys(curve).isEmpty());

    const double t = 1700000000;
    // The first accepted sample moves the start of the time axis to its own key and keeps the span
    // of 100. The value 250 lies above the upper end 5, which rises to 350, while the lower end
    // stays at 0.
    plot.addData(15, t, 250);
    EXPECT_EQ(plot.values(15), QVector<double>{250});
    EXPECT_DOUBLE_EQ(plot.xAxis->range().lower, t);
    EXPECT_DOUBLE_EQ(plot.xAxis->range().upper, t + 100);
    EXPECT_DOUBLE_EQ(plot.yAxis->range().lower, 0);
    EXPECT_DOUBLE_EQ(plot.yAxis->range().upper, 350);
    // This key is half a second past the right end t + 100, so that end moves to t + 110.5, ten
    // seconds beyond the sample. The left end stays, and the small value 1 does not shrink the
    // vertical range again.
    plot.addData(15, t + 100.5, 1);
    EXPECT_DOUBLE_EQ(plot.xAxis->range().lower, t);
    EXPECT_DOUBLE_EQ(plot.xAxis->range().upper, t + 110.5);
    EXPECT_DOUBLE_EQ(plot.yAxis->range().upper, 350);
}

TEST(CurvePlot, ShownCurvesGetOneGraphEachWithTheirWholeHistory)
{
    MultiCurvesPlot plot;
    // Samples and name are set before curve 5 has a graph; showCurves must hand both over when it
    // creates one.
    plot.addData(5, 10, 1);
    plot.addData(5, 11, 2);
    plot.setCurveName(5, "%IB5");
    DebugLines debug;
    // 20 is out of range and is skipped with a warning, the rest of the list still counts. Graphs
    // follow the order of the list, so curve 3 is graph 0, even without samples, and curve 5 is
    // graph 1.
    plot.showCurves({3, 20, 5});
    EXPECT_EQ(debug.startingWith("warning: MultiCurvesPlot::showCurves->超出数据源max index"), 1);
    ASSERT_EQ(plot.graphCount(), 2);
    EXPECT_EQ(plot.graph(0), plot.graphOf(3));
    EXPECT_EQ(plot.graph(1), plot.graphOf(5));
    EXPECT_EQ(plot.graphOf(5)->dataCount(), 2);
    EXPECT_EQ(plot.graphOf(5)->name(), "%IB5");
    EXPECT_EQ(plot.graphOf(5)->lineStyle(), QCPGraph::lsStepLeft);
    EXPECT_EQ(plot.graphOf(5)->pen().color(), plot.colors().at(5));
    // Once a curve is shown, a new sample must reach its graph without another showCurves.
    plot.addData(5, 12, 3);
    EXPECT_EQ(plot.graphOf(5)->dataCount(), 3);

    plot.setCurveName(16, "x");
    EXPECT_EQ(debug.startingWith("warning: MultiCurvesPlot::setCurveName -> invalid idx!"), 1);
    const QVector<QColor> before = plot.colors();
    // A list of three colours is refused as a whole, so the old colours all stay; the list of 16
    // below, one per curve, is taken.
    plot.setColors(QVector<QColor>(3, Qt::red));
    EXPECT_EQ(debug.startingWith("warning: MultiCurvesPlot::setColors failed!"), 1);
    EXPECT_EQ(plot.colors(), before);
    plot.setColors(QVector<QColor>(16, Qt::red));
    EXPECT_EQ(plot.colors().at(0), QColor(Qt::red));
}

TEST(CurvePlot, ClearingAsksFirstAndStartsTheTimeAxisAgain)
{
    MultiCurvesPlot plot;
    plot.addData(1, 500, 1);
    plot.showCurves({1});
    {
        ModalScript script({QMessageBox::No});
        plot.actions().at(1)->trigger();
        EXPECT_EQ(script.boxes, QStringList{"请再次确认|确认清空吗？"});
    }
    // After No, both the stored history and the graph drawn from it must be untouched.
    EXPECT_EQ(plot.keys(1).size(), 1);
    EXPECT_EQ(plot.graphOf(1)->dataCount(), 1);
    {
        ModalScript script({QMessageBox::Yes});
        plot.actions().at(1)->trigger();
    }
    EXPECT_TRUE(plot.keys(1).isEmpty());
    // Clearing empties the graph but does not remove it, so graphOf(1) can still be used.
    EXPECT_EQ(plot.graphOf(1)->dataCount(), 0);
    EXPECT_EQ(plot.curveName(1), "curve 1");
    // After clearing, the next sample counts as the first again and the axis starts at 900. With
    // the old history in place the axis would have kept its earlier start.
    plot.addData(1, 900, 1);
    EXPECT_DOUBLE_EQ(plot.xAxis->range().lower, 900);
}

TEST(CurvePlot, AxisScopesAreKeptAndRestored)
{
    MultiCurvesPlot plot;
    const QCPRange start = plot.xAxis->range();
    // Nothing has been stored yet, so restoring must leave the axis as it is.
    plot.resumeAxisScope(true, true);
    EXPECT_EQ(plot.xAxis->range(), start);
    plot.yAxis->setRange(2, 8);
    plot.storeAxisScope(true, true);
    plot.xAxis->setRange(1, 2);
    plot.yAxis->setRange(0, 1);
    // The first flag stands for the x axis and the second for the y axis. Here only x returns to
    // its stored range, and y keeps 0 to 1 until the second call.
    plot.resumeAxisScope(true, false);
    EXPECT_EQ(plot.xAxis->range(), start);
    EXPECT_EQ(plot.yAxis->range(), QCPRange(0, 1));
    plot.resumeAxisScope(false, true);
    EXPECT_EQ(plot.yAxis->range(), QCPRange(2, 8));
}

// A shown plot with curves 2 and 7, ten samples each at keys 1000 to 1009. Curve 7 has ten times
// the value of curve 2, so a report taken from the wrong curve is noticed.
class CursorPlot : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plot.resize(700, 400);
        plot.show();
        for (int i = 0; i < 10; ++i) {
            plot.addData(2, 1000 + i, i);
            plot.addData(7, 1000 + i, 10 * i);
        }
        // Set after the samples, since addData moves the axis itself. The range leaves empty time
        // on both sides of the samples for drags beyond them.
        plot.xAxis->setRange(900, 1100);
        plot.showCurves({2, 7});
        plot.setCursorVisible(true);
        plot.replot();
    }
    // A widget position on the cursor line, at half the height of the axis rectangle, where a
    // press takes hold of the cursor.
    QPoint cursorAt() const
    {
        return {int(plot.xAxis->coordToPixel(plot.cursorLine()->point1->key())), plot.axisRect()->rect().center().y()};
    }
    // Drags the cursor from where it stands to pixel x and returns the reports sent on the way, in
    // order. The spy is connected before the press so that none is lost. A single move event is
    // sent, which is why the callers expect one report per shown curve.
    QList<Tracer_Data> dragTo(int x)
    {
        QSignalSpy spy(&plot, &MultiCurvesPlot::sendTracer_Data);
        QTest::mousePress(&plot, Qt::LeftButton, Qt::NoModifier, cursorAt());
        QMouseEvent move(QEvent::MouseMove, QPoint(x, cursorAt().y()), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&plot, &move);
        QTest::mouseRelease(&plot, Qt::LeftButton, Qt::NoModifier, QPoint(x, cursorAt().y()));
        QList<Tracer_Data> data;
        for (const QList<QVariant> &args : spy)
            data.append(args.at(0).value<Tracer_Data>());
        return data;
    }
    MultiCurvesPlot plot;
};

TEST_F(CursorPlot, DraggingReportsTheNearestSampleOfEveryShownCurve)
{
    EXPECT_TRUE(plot.cursorLine()->visible());
    EXPECT_DOUBLE_EQ(plot.cursorLine()->point1->key(), 1000);
    const QCPRange before = plot.xAxis->range();

    // 950 lies before the first sample, so both curves report their sample at 1000, with value 0.
    // The reports come in the order curve 2, curve 7.
    QList<Tracer_Data> left = dragTo(int(plot.xAxis->coordToPixel(950)));
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left[0].curveIndex, 2);
    EXPECT_DOUBLE_EQ(left[0].key, 1000);
    EXPECT_DOUBLE_EQ(left[0].value, 0);
    EXPECT_EQ(left[1].curveIndex, 7);
    EXPECT_DOUBLE_EQ(left[1].value, 0);
    EXPECT_EQ(plot.xAxis->range(), before);  // the drag moved the cursor, not the view

    // The nearest key to 1004.2 is 1004, where curve 7 has 10 * 4 = 40. A pixel covers about 0.3
    // seconds here, so cutting the position to a whole pixel still leaves 1004 the nearest.
    QList<Tracer_Data> inside = dragTo(int(plot.xAxis->coordToPixel(1004.2)));
    ASSERT_EQ(inside.size(), 2);
    EXPECT_DOUBLE_EQ(inside[0].key, 1004);
    EXPECT_DOUBLE_EQ(inside[1].value, 40);
    // Beyond the last key, 1009, the last sample is reported, whose value is 9 in curve 2.
    QList<Tracer_Data> right = dragTo(int(plot.xAxis->coordToPixel(1090)));
    ASSERT_EQ(right.size(), 2);
    EXPECT_DOUBLE_EQ(right[0].value, 9);

    plot.setCursorVisible(false);
    EXPECT_FALSE(plot.cursorLine()->visible());
    // The same mouse movement with the cursor hidden must send no report.
    EXPECT_TRUE(dragTo(int(plot.xAxis->coordToPixel(1050))).isEmpty());
}

TEST(CurvePlot, ScreenshotOfSixteenCurves)
{
    MultiCurvesPlot plot;
    plot.resize(900, 500);
    QList<uint16_t> all;
    const double t = 1700000000;
    for (int curve = 0; curve < 16; ++curve) {
        all.append(uint16_t(curve));
        // Puts the curves in bands 10 apart, with a saw-tooth of 0 to 16 that differs by curve.
        // For curve 3 and i = 5 this gives 30 + 20 % 17 = 33.
        for (int i = 0; i < 60; ++i)
            plot.addData(curve, t + i, curve * 10 + (i * (curve + 1)) % 17);
    }
    plot.showCurves(all);
    plot.setCursorVisible(true);
    plot.show();
    plot.replot();
    const QImage image = plot.grab().toImage();
    QuorvantisTest::keepScreenshot(image, "dunmeretool/curveplot.png");
    // Asks only for more than one colour, so it notices an unpainted plot but not a wrong drawing.
    EXPECT_GT(QuorvantisTest::distinctColours(image, image.rect()), 1) << "the plot paints";
}

} // namespace
