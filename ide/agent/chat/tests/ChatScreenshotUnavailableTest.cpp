// Without a screen to grab, the screenshot button says so instead of
// capturing nothing.
#include <agent/chat/ChartScreenshotOverlay.h>
#include <agent/chat/tests/ChatModalAnswer.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QApplication>

// The refusal has to be visible in three ways: start() returns false, one message box appears, and
// neither a capture nor an overlay window comes out of it.
TEST(ScreenshotOverlay, OffscreenTheUserIsToldWhyNothingIsCaptured)
{
    // The expected text belongs to the offscreen platform, so a run with a real display stops
    // here.
    ASSERT_EQ(QGuiApplication::platformName(), "offscreen");
    int calls = 0;
    QWidget pane;
    // Must exist before start(), because the box opens inside that call and would otherwise wait
    // for a click.
    const ModalAnswer answer(QMessageBox::Ok);
    EXPECT_FALSE(ChartScreenshotOverlay::start(&pane, {}, [&calls](const QImage &, const QString &) { ++calls; }));
    ASSERT_EQ(answer.texts().size(), 1);
    EXPECT_EQ(answer.texts().first(), "There is no screen to capture: the IDE runs without a display.");
    EXPECT_EQ(calls, 0);
    for (QWidget *widget : QApplication::topLevelWidgets())
        EXPECT_NE(widget->objectName(), "ChartScreenshotOverlay");
}
