#include "EipTestCanvas.h"

#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipDeviceItem.h>

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QGraphicsScene>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTextEdit>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QtTest>

#include "MainWindowDouble.h"

#include <gtest/gtest.h>

#include <PrintQt.h>

#include <functional>
#include <memory>

namespace {

// Records the drags the editor starts: their formats and data, read just before Qt deletes them.
class DragWatcher : public QObject
{
public:
    explicit DragWatcher(QObject *source) { source->installEventFilter(this); }
    QList<QPair<QString, QByteArray>> drags;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A new child is still under construction here: what it is shows only later.
        if (event->type() == QEvent::ChildAdded && watched != this)
            static_cast<QChildEvent *>(event)->child()->installEventFilter(this);
        if (event->type() == QEvent::DeferredDelete)
            if (auto *drag = qobject_cast<QDrag *>(watched); drag && drag->mimeData())
                for (const QString &format : drag->mimeData()->formats())
                    drags.append({format, drag->mimeData()->data(format)});
        return false;
    }
};

// The hand-overs run on a later pass of the event loop.
void waitFor(const std::function<bool()> &done)
{
    for (int i = 0; i < 100 && !done(); ++i)
        QTest::qWait(10);
}

class EipMouseMoves : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QApplication::setStartDragDistance(10);
        widget = std::make_unique<EipConfigWidget>();
        widget->setProperty("aiFramePath", "PLC_0/plugins/EthernetIP_Master");
        widget->setGeometry(0, 0, 460, 590);
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    }
    void TearDown() override { QApplication::setStartDragDistance(10); }

    EipDeviceItem *add(int id, int lane, int slot)
    {
        return eiptest::placeOnCanvas(widget.get(), QStringLiteral("dev%1").arg(id), "10.0.0.1", lane, slot, id);
    }
    QPoint screenPointOf(EipDeviceItem *d) const
    {
        widget->view->ensureVisible(d);
        const QPoint inView = widget->view->mapFromScene(d->mapToScene(QPointF(60, 60)));
        return widget->view->viewport()->mapToGlobal(inView);
    }
    void send(QEvent::Type type, const QPoint &global, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *viewport = widget->view->viewport();
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, viewport->mapFromGlobal(global), global, button, buttons, modifiers);
        QApplication::sendEvent(viewport, &event);
    }
    void press(const QPoint &at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, modifiers);
    }
    void moveTo(const QPoint &at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(QEvent::MouseMove, at, Qt::LeftButton, modifiers);
    }
    void releaseAt(const QPoint &at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QCursor::setPos(at);
        send(QEvent::MouseButtonRelease, at, Qt::NoButton, modifiers);
    }
    QString place(const EipDeviceItem *d) const { return QStringLiteral("%1:%2").arg(d->lane).arg(d->slot); }

    std::unique_ptr<EipConfigWidget> widget;
};

TEST_F(EipMouseMoves, ADeviceFollowsTheMouseOnlyBeyondTheThresholdAndSettlesInASlot)
{
    const struct
    {
        int distance;
        int stays;
        int follows;
    } cases[] = {{10, 19, 20}, {4, 15, 16}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.distance);
        widget->clearBus();
        widget->undoStack->clear();
        QApplication::setStartDragDistance(c.distance);
        EipDeviceItem *d = add(1, 0, 0);
        const QPointF home = d->pos();
        const QPoint start = screenPointOf(d);
        press(start);
        moveTo(start + QPoint(c.stays, 0));
        EXPECT_EQ(d->pos(), home);
        EXPECT_FALSE(d->dragStarted);
        moveTo(start + QPoint(c.follows, 0));
        EXPECT_TRUE(d->dragStarted);
        EXPECT_EQ(d->pos(), home + QPointF(c.follows, 0));
        EXPECT_DOUBLE_EQ(d->opacity(), 0.85);

        // Dropped on the empty lane below: the editor settles it there as one undo step.
        const QPoint drop = start + QPoint(30, int(widget->laneY(1) - widget->laneY(0)));
        moveTo(drop);
        releaseAt(drop);
        EXPECT_EQ(place(d), "1:0");
        EXPECT_EQ(d->pos(), QPointF(120, widget->laneY(1) + 90));
        EXPECT_DOUBLE_EQ(d->opacity(), 1.0);
        ASSERT_EQ(widget->undoStack->count(), 1);
        EXPECT_EQ(widget->undoStack->text(0), "Move Device");
    }
}

TEST_F(EipMouseMoves, SelectedDevicesThatFollowedTheMouseStayInTheirSlots)
{
    EipDeviceItem *other = add(2, 0, 0);
    EipDeviceItem *d = add(1, 0, 1);
    d->setSelected(true);
    other->setSelected(true);
    const QPointF home = other->pos();
    const QPoint start = screenPointOf(d);
    press(start);
    const QPoint drop = start + QPoint(-150, int(widget->laneY(1) - widget->laneY(0)));
    moveTo(drop);
    EXPECT_NE(other->pos(), home) << "the selection moves with the mouse";
    releaseAt(drop);
    EXPECT_EQ(place(d), "1:0");
    EXPECT_EQ(place(other), "0:0");
    EXPECT_EQ(other->pos(), home);
    EXPECT_DOUBLE_EQ(other->opacity(), 1.0);
}

TEST_F(EipMouseMoves, ClicksWithoutTravelAndCtrlClicksNeverMoveADevice)
{
    EipDeviceItem *d = add(1, 0, 0);
    EipDeviceItem *other = add(2, 0, 1);
    const QPointF home = d->pos();
    const QPoint start = screenPointOf(d);
    QSignalSpy moves(d, &EipDeviceItem::positionChangedByMouse);

    press(start);
    moveTo(start + QPoint(5, 3));
    releaseAt(start + QPoint(5, 3));
    EXPECT_EQ(d->pos(), home);

    other->setSelected(true);
    press(start, Qt::ControlModifier);
    moveTo(start + QPoint(300, 0), Qt::ControlModifier);
    moveTo(start + QPoint(400, 200), Qt::ControlModifier);
    releaseAt(start + QPoint(400, 200), Qt::ControlModifier);
    EXPECT_EQ(d->pos(), home);
    EXPECT_EQ(place(d), "0:0");
    EXPECT_TRUE(d->isSelected()) << "Ctrl+click adds to the selection";
    EXPECT_TRUE(other->isSelected());
    EXPECT_EQ(moves.count(), 0);
    EXPECT_EQ(widget->undoStack->count(), 0);
}

class EipMouseMovesToTheChat : public EipMouseMoves
{
protected:
    void SetUp() override
    {
        EipMouseMoves::SetUp();
        chat = std::make_unique<QWidget>();
        chat->setObjectName("ChartSessionRoot");
        auto *layout = new QVBoxLayout(chat.get());
        history = new QTextEdit(chat.get());
        auto *shell = new QWidget(chat.get());
        shell->setObjectName("ChartInputShell");
        input = new QTextEdit(shell);
        (new QVBoxLayout(shell))->addWidget(input);
        layout->addWidget(history);
        layout->addWidget(shell);
        // Both windows on the offscreen screen (800 x 600): nothing is found under the mouse beyond it.
        chat->setGeometry(470, 20, 320, 560);
        chat->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(chat.get()));
        widget->ensureLaneCount(2);
        a = add(3, 1, 2);
        b = add(7, 1, 0);
        pressed = add(12, 0, 5);
        for (EipDeviceItem *d : {a, b, pressed})
            d->setSelected(true);
    }
    void TearDown() override
    {
        chat.reset();
        EipMouseMoves::TearDown();
    }
    // Pressed and dragged within the canvas, ready to be released.
    void dragPressedDevice()
    {
        start = screenPointOf(pressed);
        press(start);
        moveTo(start + QPoint(0, 40));
        ASSERT_TRUE(pressed->dragStarted);
    }
    void expectEveryDeviceInItsSlot()
    {
        EXPECT_EQ(place(a), "1:2");
        EXPECT_EQ(place(b), "1:0");
        EXPECT_EQ(place(pressed), "0:5");
        for (EipDeviceItem *d : {a, b, pressed}) {
            EXPECT_EQ(d->pos(), QPointF(d->slot * 180 + 120, widget->laneY(d->lane) + 90));
            EXPECT_DOUBLE_EQ(d->opacity(), 1.0);
            EXPECT_FALSE(d->connectorsHidden);
        }
        EXPECT_EQ(widget->undoStack->count(), 0);
    }
    QPoint centreOf(QWidget *w) const { return w->mapToGlobal(w->rect().center()); }

    std::unique_ptr<QWidget> chat;
    QTextEdit *history = nullptr;
    QTextEdit *input = nullptr;
    EipDeviceItem *a = nullptr;
    EipDeviceItem *b = nullptr;
    EipDeviceItem *pressed = nullptr;
    QPoint start;
};

TEST_F(EipMouseMovesToTheChat, ReleasingOverTheInputInsertsTheGroupAndLeavesTheDevices)
{
    MainWindowDouble main;
    dragPressedDevice();
    releaseAt(centreOf(input));
    EXPECT_TRUE(main.received.isEmpty()) << "handed over once the mouse handling returned";
    waitFor([&] { return !main.received.isEmpty(); });
    EXPECT_EQ(main.received, (QStringList{"PLC_0/plugins/EthernetIP_Master#device:12",
                                          "PLC_0/plugins/EthernetIP_Master#device:7",
                                          "PLC_0/plugins/EthernetIP_Master#device:3"}));
    expectEveryDeviceInItsSlot();
}

TEST_F(EipMouseMovesToTheChat, ReleasingOverTheChatElsewherePutsTheGroupBack)
{
    MainWindowDouble main;
    dragPressedDevice();
    releaseAt(centreOf(history));
    QTest::qWait(20);
    EXPECT_TRUE(main.received.isEmpty());
    expectEveryDeviceInItsSlot();
}

TEST_F(EipMouseMovesToTheChat, MovingOverTheChatStartsADragOfTheReferences)
{
    MainWindowDouble main;
    DragWatcher watcher(widget.get());
    dragPressedDevice();
    moveTo(centreOf(history));
    EXPECT_TRUE(pressed->aiDragStarted);
    waitFor([&] { return !watcher.drags.isEmpty(); });
    ASSERT_EQ(watcher.drags.size(), 1);
    EXPECT_EQ(watcher.drags.at(0).first, "darg_ai_project_tree");
    EXPECT_EQ(watcher.drags.at(0).second, "PLC_0/plugins/EthernetIP_Master#device:12/r/n"
                                          "PLC_0/plugins/EthernetIP_Master#device:7/r/n"
                                          "PLC_0/plugins/EthernetIP_Master#device:3");
    releaseAt(centreOf(history));
    QTest::qWait(20);
    EXPECT_TRUE(main.received.isEmpty()) << "the drag, not the main window, carries the references";
    expectEveryDeviceInItsSlot();
}

TEST_F(EipMouseMovesToTheChat, TheCursorRestingOverTheChatHandsTheDragOverWithoutAMove)
{
    DragWatcher watcher(widget.get());
    dragPressedDevice();
    QCursor::setPos(centreOf(history));  // the canvas sees no move: its poll notices the chat
    waitFor([&] { return !watcher.drags.isEmpty(); });
    EXPECT_TRUE(pressed->aiDragStarted);
    ASSERT_EQ(watcher.drags.size(), 1);
    EXPECT_EQ(watcher.drags.at(0).first, "darg_ai_project_tree");
    expectEveryDeviceInItsSlot();
}

} // namespace

