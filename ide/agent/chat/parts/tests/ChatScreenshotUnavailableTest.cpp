// Without a screen to grab, the screenshot button says so instead of
// capturing nothing.
#include <agent/chat/parts/ChartScreenshotOverlay.h>
#include <frames/tests/ModalAnswerer.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QApplication>

TEST(ScreenshotOverlay, OffscreenTheUserIsToldWhyNothingIsCaptured)
{
    ASSERT_EQ(QGuiApplication::platformName(), "offscreen");
    int calls = 0;
    QWidget pane;
    // Created before the call because start() shows its message while it runs, and the expected
    // text is compared directly afterwards.
    ModalAnswerer answer(answerWith(QDialogButtonBox::Ok));
    EXPECT_FALSE(ChartScreenshotOverlay::start(&pane, {}, [&calls](const QImage &, const QString &) { ++calls; }));
    EXPECT_EQ(answer.texts,
              QStringList{"Capture screenshot|There is no screen to capture: the IDE runs without a display."});
    EXPECT_EQ(calls, 0);
    // A refused start must leave no overlay behind, not even a hidden one, since topLevelWidgets()
    // lists hidden windows too.
    for (QWidget *widget : QApplication::topLevelWidgets())
        EXPECT_NE(widget->objectName(), "ChartScreenshotOverlay");
}
