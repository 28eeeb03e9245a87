/*
 * Checks how the slider turns mouse positions into values and values back into the nut's place.
 * Each test sizes its own slider first, because the track follows from the widget's width: 18
 * pixels are left free at both ends, so 236 gives a track of 200. The mouse events are sent
 * straight to a slider that is never shown.
 */
#include <hardware/axisdebug/AxisLeadScrewSlider.h>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {

struct Press
{
    int x;
    int expected;
};

} // namespace

TEST(AxisLeadScrewSlider, PressesMapTheTrackOntoTheRange)
{
    AxisLeadScrewSlider slider;
    slider.resize(236, 48); // track from 18, 200 wide
    slider.setRange(0, 100);
    slider.setValue(50);
    ASSERT_EQ(slider.trackRect(), QRect(18, 19, 200, 10));
    // Value is (x - 18) / 200 * 100: x 68 gives 25, and x 117 gives 49.5, which rounds to 50.
    // Presses at 2 and 235 lie beside the track and are clamped to its ends.
    const Press presses[] = {{18, 0}, {218, 100}, {2, 0}, {235, 100}, {68, 25}, {117, 50}};
    for (const Press &press : presses) {
        slider.setValue(50);
        QSignalSpy moved(&slider, &QAbstractSlider::sliderMoved);
        QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(press.x, 24));
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(press.x, 24));
        EXPECT_EQ(slider.value(), press.expected) << press.x;
        // A press on the value already set emits nothing.
        EXPECT_EQ(moved.count(), press.expected == 50 ? 0 : 1) << press.x;
    }
}

TEST(AxisLeadScrewSlider, EmptyRangeAndNarrowWidgets)
{
    AxisLeadScrewSlider slider;
    slider.resize(236, 48);
    // With minimum equal to maximum there is no span to divide by; the nut rests at the track's
    // left end and presses change nothing.
    slider.setRange(7, 7);
    EXPECT_EQ(slider.nutCenterX(), 18);
    QSignalSpy moved(&slider, &QAbstractSlider::sliderMoved);
    for (int x : {18, 100, 230}) {
        QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(x, 24));
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(x, 24));
        EXPECT_EQ(slider.value(), 7);
    }
    EXPECT_EQ(moved.count(), 0);
    // 37 - 36 leaves 1, and 20 would leave -16, so the track's width is held at 1 or more.
    for (int width : {37, 20}) {
        slider.resize(width, 48);
        EXPECT_EQ(slider.trackRect().width(), 1) << width;
    }
    slider.resize(38, 48);
    EXPECT_EQ(slider.trackRect().width(), 2);
    EXPECT_EQ(slider.sizeHint(), QSize(240, 48));
    EXPECT_EQ(slider.minimumSizeHint(), QSize(120, 48));
}

TEST(AxisLeadScrewSlider, OnlyTheLeftButtonDrags)
{
    AxisLeadScrewSlider slider;
    slider.resize(236, 48);
    slider.setRange(0, 100);
    slider.setValue(50);
    QTest::mousePress(&slider, Qt::RightButton, {}, QPoint(18, 24));
    // Built by hand because the event must name the buttons held during the move, here the right
    // one alone.
    QMouseEvent rightDrag(QEvent::MouseMove, QPointF(30, 24), Qt::NoButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&slider, &rightDrag);
    QTest::mouseRelease(&slider, Qt::RightButton, {}, QPoint(30, 24));
    EXPECT_EQ(slider.value(), 50);
    EXPECT_FALSE(slider.isDragging());

    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(68, 24));
    EXPECT_TRUE(slider.isDragging());
    // Releasing the right button during a left drag keeps dragging.
    QMouseEvent rightUp(QEvent::MouseButtonRelease, QPointF(68, 24), Qt::RightButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&slider, &rightUp);
    EXPECT_TRUE(slider.isDragging());
    QMouseEvent leftDrag(QEvent::MouseMove, QPointF(168, 24), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&slider, &leftDrag);
    // (168 - 18) / 200 * 100 is 75, and the nut's centre below maps 75 back to 168.
    EXPECT_EQ(slider.value(), 75);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(168, 24));
    EXPECT_FALSE(slider.isDragging());
    EXPECT_EQ(slider.nutCenterX(), 168);
}
