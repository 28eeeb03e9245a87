#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

// While it lives, the user's keys, clicks, wheel and shortcuts to the windows there when it began are dropped as
// they come. A wait that runs the event loop without taking input held them back instead, and handed them on
// once it ended, read with the keyboard's state of then: their Shift was lost. A window opened meanwhile, a
// question the waiting work asks, takes its input as usual.
class DroppedInput : public QObject
{
public:
    DroppedInput();
    ~DroppedInput() override;

    // A window opened meanwhile whose input is dropped too: the wait's own box.
    void alsoDrop(QWidget *window);

    // Paints and runs what is due, the user's input to the windows there dropped meanwhile.
    static void processEvents();

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override;

private:
    bool dropsFor(QObject *receiver) const;

    std::vector<QPointer<QWidget>> m_windows;
};
