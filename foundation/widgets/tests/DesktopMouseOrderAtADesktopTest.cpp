// The test user's keys and clicks through the X server (DesktopMouse), which the desktop tests of every program rely
// on: what is asked for reaches the window in the order it was asked for.
#include "WidgetsAtADesktop.h"

#include <DesktopMouse.h>
#include <OwnDesktop.h>

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Letters asked for a key at a time, with clicks between that move the caret to a field's end, land as asked: each
// run goes on its own connection to the X server, where nothing orders one connection's events after another's.
TEST_F(WidgetsAtADesktop, KeysAndClicksAskedOneAfterAnotherLandInTheirOrder)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *first = new QLineEdit;
    auto *second = new QLineEdit;
    layout->addWidget(first);
    layout->addWidget(second);
    window.resize(360, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    DesktopMouse user(*OwnDesktop::display());
    QString expected[2];
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    for (int i = 0; i < letters.size(); ++i) {
        // A click into the other field every few letters, at its right end, past its text.
        const int field = (i / 4) % 2;
        if (i % 4 == 0) {
            QLineEdit *into = field == 0 ? first : second;
            user.clickOn(into, QPoint(into->width() - 4 - i % 3, into->height() / 2));
        }
        user.key(letters.mid(i, 1));
        expected[field] += letters.at(i);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return user.idle() && first->text() == expected[0] && second->text() == expected[1]; }, 30000))
        << first->text().toStdString() << " " << second->text().toStdString();
}

} // namespace
