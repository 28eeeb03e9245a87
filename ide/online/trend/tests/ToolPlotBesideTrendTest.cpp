// The device tool's curve plot and the IDE's trend plot in one process, as
// when the fieldbus plug-in loads the tool: each cursor readout travels under
// its own meta-type name.
#include <dunmeretool/widgets/MultiCurvesPlot.h>
#include <online/trend/MultiCurvesPlot.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaType>
#include <QTest>

namespace {

TEST(ToolPlotBesideTrend, BothReadoutsKeepTheirOwnTypes)
{
    MultiCurvesPlot trend;
    dunmere::MultiCurvesPlot tool;

    const int trendType = QMetaType::type("Tracer_Data");
    const int toolType = QMetaType::type("dunmere::Tracer_Data");
    ASSERT_NE(trendType, QMetaType::UnknownType);
    ASSERT_NE(toolType, QMetaType::UnknownType);
    EXPECT_NE(trendType, toolType);
    EXPECT_EQ(trendType, qMetaTypeId<Tracer_Data>());
    EXPECT_EQ(toolType, qMetaTypeId<dunmere::Tracer_Data>());
    EXPECT_EQ(QMetaType::sizeOf(trendType), int(sizeof(Tracer_Data)));
    EXPECT_EQ(QMetaType::sizeOf(toolType), int(sizeof(dunmere::Tracer_Data)));

    // A queued readout of the tool's plot arrives whole.
    tool.resize(600, 400);
    tool.show();
    tool.addData(3, 1000, 7);
    tool.addData(3, 1001, 8);
    tool.xAxis->setRange(990, 1010);
    tool.showCurves({3});
    tool.setCursorVisible(true);
    tool.replot();
    QList<dunmere::Tracer_Data> received;
    QObject receiver;
    QObject::connect(&tool, &dunmere::MultiCurvesPlot::sendTracer_Data, &receiver,
                     [&](dunmere::Tracer_Data data) { received.append(data); }, Qt::QueuedConnection);
    const int y = tool.axisRect()->rect().center().y();
    const QPoint grab(int(tool.xAxis->coordToPixel(1000)), y);
    const QPoint drop(int(tool.xAxis->coordToPixel(1001)), y);
    QTest::mousePress(&tool, Qt::LeftButton, Qt::NoModifier, grab);
    QMouseEvent move(QEvent::MouseMove, drop, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&tool, &move);
    QTest::mouseRelease(&tool, Qt::LeftButton, Qt::NoModifier, drop);
    QCoreApplication::processEvents();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].curveIndex, 3);
    EXPECT_DOUBLE_EQ(received[0].key, 1001);
    EXPECT_DOUBLE_EQ(received[0].value, 8);
}

} // namespace
