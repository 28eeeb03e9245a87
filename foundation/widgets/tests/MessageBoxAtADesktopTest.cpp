// The message box on a desktop whose window manager composes no window (openbox on the test's own X server).
#include <foundation/widgets/DesktopCompositing.h>
#include <foundation/widgets/ModernMessageBox.h>

#include "WidgetsAtADesktop.h"
#include <TestScreenshots.h>

#include <gtest/gtest.h>

#include <QScreen>
#include <QTest>

namespace {

// The box's margins, where a composing desktop shows its shadow, are no black frame where nothing composes.
TEST_F(WidgetsAtADesktop, ABoxWhereNothingComposesHasNoBlackFrame)
{
    EXPECT_FALSE(desktopComposites()) << "openbox composes no window";
    ModernMessageBox box(ModernMessageBox::Information, nullptr, QStringLiteral("Title"),
                         QStringLiteral("A message on a desktop without compositing."), QMessageBox::Ok);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QTest::qWait(300);
    // The window's own pixels as the X server holds them, their alpha dropped as a desktop that composes nothing
    // drops it; where the desktop places the window is the window manager's.
    const QImage shot = box.screen()->grabWindow(box.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    QuorvantisTest::keepScreenshot(shot, QStringLiteral("widgets/message-box-without-compositing.png"));
    ASSERT_FALSE(shot.isNull());
    for (const QPoint &corner : {QPoint(2, 2), QPoint(shot.width() - 3, 2), QPoint(2, shot.height() - 3),
                                 QPoint(shot.width() - 3, shot.height() - 3)})
        EXPECT_NE(shot.pixelColor(corner), QColor(Qt::black)) << corner.x() << "," << corner.y();
}

} // namespace
