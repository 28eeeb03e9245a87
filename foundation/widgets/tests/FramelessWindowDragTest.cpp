/*
 * Checks that FramelessWindowDrag moves a window by a left-button drag on a registered handle, and
 * that other buttons, other widgets and a lost release leave it in place. Each test builds a fresh
 * Window and passes it hand-made mouse events through send(), so the real pointer plays no part.
 * Outcomes are read from isDragging() and the frame's position.
 */
#include <foundation/widgets/FramelessWindowDrag.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

// A shown window whose bar and title are drag handles and whose body is not. The widgets and the
// drag object are children of window, which deletes them; window comes first because their
// initialisers use it.
struct Window
{
    QWidget window{nullptr, Qt::FramelessWindowHint};
    QWidget *bar = new QWidget(&window);
    QLabel *title = new QLabel(QStringLiteral("Title"), bar);
    QWidget *body = new QWidget(&window);
    FramelessWindowDrag *drag = new FramelessWindowDrag(&window);

    Window()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(bar);
        layout->addWidget(body);
        drag->addHandle(bar);
        drag->addHandle(title);
        window.setGeometry(100, 100, 300, 200);
        window.show();
    }
};

// Delivers one event synchronously, translating the global point into the receiver's coordinates.
// button is the one that changed, none for a move; buttons are those still down, so a left release
// passes LeftButton and then NoButton.
void send(QWidget *to, QEvent::Type type, const QPoint &global, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, to->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
}

} // namespace

TEST(FramelessWindowDrag, LeftButtonOnAHandleMovesTheWindowByTheDragDistance)
{
    Window w;
    const QPoint start = w.window.frameGeometry().topLeft();
    // Taken once as a global point: the title travels with the window, so mapping it again after
    // the move would give another place.
    const QPoint press = w.title->mapToGlobal(QPoint(5, 5));
    send(w.title, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(w.drag->isDragging());
    send(w.title, QEvent::MouseMove, press + QPoint(40, 25), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(w.window.frameGeometry().topLeft(), start + QPoint(40, 25));
    send(w.title, QEvent::MouseButtonRelease, press + QPoint(40, 25), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(w.drag->isDragging());

    // After the release a move no longer drags.
    send(w.bar, QEvent::MouseMove, press + QPoint(90, 90), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(w.window.frameGeometry().topLeft(), start + QPoint(40, 25));
}

TEST(FramelessWindowDrag, OtherButtonsAndOtherWidgetsLeaveTheWindowWhereItIs)
{
    Window w;
    const QPoint start = w.window.frameGeometry().topLeft();
    const QPoint press = w.bar->mapToGlobal(QPoint(5, 5));
    send(w.bar, QEvent::MouseButtonPress, press, Qt::RightButton, Qt::RightButton);
    send(w.bar, QEvent::MouseMove, press + QPoint(30, 30), Qt::NoButton, Qt::RightButton);
    EXPECT_FALSE(w.drag->isDragging());

    const QPoint inBody = w.body->mapToGlobal(QPoint(5, 5));
    send(w.body, QEvent::MouseButtonPress, inBody, Qt::LeftButton, Qt::LeftButton);
    send(w.body, QEvent::MouseMove, inBody + QPoint(30, 30), Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(w.drag->isDragging());

    // A move whose left button was let go elsewhere does not drag on.
    send(w.bar, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    send(w.bar, QEvent::MouseMove, press + QPoint(30, 30), Qt::NoButton, Qt::NoButton);
    // One check covers all three attempts above, since start was read before the first.
    EXPECT_EQ(w.window.frameGeometry().topLeft(), start);
}
