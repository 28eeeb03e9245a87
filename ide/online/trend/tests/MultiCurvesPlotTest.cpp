// The trend plot as its windows drive it: samples, automatic axes, curves,
// cursors and the legend, on a real widget.
#include <frames/tests/ModalAnswerer.h>
#include <frames/tests/Screenshot.h>
#include <online/trend/MultiCurvesPlot.h>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QTest>

namespace {

class Plot : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plot.resize(700, 450);
        plot.show();
        plot.replot();
    }
    MultiCurvesPlot plot;
};

} // namespace

TEST_F(Plot, HistoryIsBoundedAndOutOfRangeSamplesAreDropped)
{
    for (int i = 0; i <= MultiCurvesPlot::kHistoryLimit; ++i)
        plot.appendSample(0, 1000 + i, i, false);
    ASSERT_EQ(plot.history(0).size(), MultiCurvesPlot::kHistoryLimit);
    EXPECT_EQ(plot.history(0).first().value, 1);
    EXPECT_EQ(plot.history(0).last().value, MultiCurvesPlot::kHistoryLimit);

    const struct
    {
        double value;
        bool kept;
    } limits[] = {{1e10, true}, {-1e10, true}, {1.0000001e10, false}, {-1.0000001e10, false}};
    for (const auto &c : limits) {
        const int before = plot.history(1).size();
        plot.appendSample(1, 5, c.value, false);
        EXPECT_EQ(plot.history(1).size(), before + (c.kept ? 1 : 0)) << c.value;
    }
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
    plot.appendSample(0, 500, 1, false);
    EXPECT_DOUBLE_EQ(plot.xAxis->range().lower, 500);
    EXPECT_DOUBLE_EQ(plot.xAxis->range().upper, 600);
    MultiCurvesPlot narrow;
    narrow.xAxis->setRange(0, 5);
    narrow.appendSample(0, 500, 1, false);
    EXPECT_DOUBLE_EQ(narrow.xAxis->range().upper, 510);

    // A sample beyond the range moves only the upper bound.
    plot.appendSample(0, 603, 1, false);
    EXPECT_DOUBLE_EQ(plot.xAxis->range().lower, 500);
    EXPECT_DOUBLE_EQ(plot.xAxis->range().upper, 613);

    plot.showCurves({0});
    plot.replot();
    const QPoint inside = plot.axisRect()->rect().center();
    QTest::mousePress(&plot, Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_TRUE(plot.isInteracting());
    plot.appendSample(0, 700, 2, false);
    EXPECT_DOUBLE_EQ(plot.xAxis->range().upper, 613);
    EXPECT_EQ(plot.graphOf(0)->dataCount(), 3);
    QTest::mouseRelease(&plot, Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_FALSE(plot.isInteracting());
    EXPECT_DOUBLE_EQ(plot.xAxis->range().upper, 710);
}

TEST_F(Plot, ShownCurvesGetGraphsAndLegendRowsInOrder)
{
    plot.appendSample(2, 10, 1.5, false);
    plot.showCurves({2, 20, 5});
    EXPECT_EQ(plot.shownCurves(), QList<quint16>({2, 5}));
    ASSERT_EQ(plot.graphCount(), 2);
    EXPECT_EQ(plot.graph(0), plot.graphOf(2));
    EXPECT_EQ(plot.graph(1), plot.graphOf(5));
    EXPECT_EQ(plot.graphOf(2)->dataCount(), 1);
    EXPECT_EQ(plot.graphOf(2)->lineStyle(), QCPGraph::lsStepLeft);
    EXPECT_EQ(plot.legendText(2), "curve 2 : 1.50");
    EXPECT_EQ(plot.legendText(5), "curve 5 : -");
    ASSERT_NE(plot.legendRowFor(2), nullptr);
    EXPECT_LT(plot.legendRowFor(2)->y(), plot.legendRowFor(5)->y());

    // 18 pixels a row, a pixel between rows and two around them, at least 20.
    plot.showCurves({0});
    EXPECT_EQ(plot.curveLegendPanel()->minimumHeight(), 20);
    plot.showCurves({0, 1, 2});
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
    EXPECT_DOUBLE_EQ(plot.cursorKey(0), 48);
    EXPECT_DOUBLE_EQ(plot.cursorValue(0), 4.8);
    EXPECT_FALSE(plot.timeDeltaVisible());

    plot.setCursorEnabled(1, true);
    plot.setDeltaShown(true);
    plot.setCursorX(0, 10);
    plot.setCursorX(1, 12.5);
    plot.refreshCursorDeltaTextAfterAxisRange();
    EXPECT_TRUE(plot.timeDeltaVisible());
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
        ModalAnswerer cancel([](QWidget *modal) {
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
        });
        plot.onLegendColorActivated(3, box->count() - 1);
        EXPECT_EQ(cancel.dialogs, 1);
    }
    EXPECT_EQ(plot.curveColor(3), before);
    EXPECT_EQ(box->currentIndex(), selected);
    plot.onLegendColorActivated(3, 1);
    EXPECT_EQ(plot.curveColor(3), MultiCurvesPlot::paletteColor(1));
    EXPECT_EQ(plot.graphOf(3)->pen().color(), MultiCurvesPlot::paletteColor(1));
}

TEST_F(Plot, ViewStateSavesAndRestoresBoxesAndColours)
{
    plot.showCurves({0, 4});
    plot.setCurveColor(4, QColor(10, 20, 30));
    plot.graphOf(0)->setVisible(false);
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
    EXPECT_EQ(curves, QStringList({"0|0|#ffe74c3c", "4|1|#ff0a141e"}));

    MultiCurvesPlot reloaded;
    reloaded.resize(700, 450);
    reloaded.show();
    reloaded.showCurves({0, 4});
    reloaded.xAxis->setRange(0, 100);
    reloaded.yAxis->setRange(0, 10);
    reloaded.loadUiState(settings);
    EXPECT_EQ(reloaded.curveColor(4), QColor(10, 20, 30));
    EXPECT_FALSE(reloaded.graphOf(0)->visible());
    EXPECT_DOUBLE_EQ(reloaded.cursorKey(0), 48);
    // A colour outside the palette shows as the custom swatch.
    auto *box = reloaded.legendRowFor(4)->findChild<LegendColorComboBox *>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentIndex(), box->count() - 1);
    EXPECT_EQ(box->itemData(box->currentIndex()).value<QColor>(), QColor(10, 20, 30));
    box->showPopup();
    EXPECT_EQ(box->itemText(box->count() - 1), QString::fromUtf8("\u2026"));
    box->hidePopup();
    EXPECT_EQ(box->itemText(box->count() - 1), QString());
}
