#pragma once

#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>

class QWidget;

// Work done on the window's thread a few milliseconds at a time, in order, the window's events taken between the
// slices: a long opening that keeps the window painting and its timers running. Input to the window (a click, a
// key, a wheel, its closing) first runs every step left, so no road of the window meets the work half done.
class SlicedSteps : public QObject
{
public:
    explicit SlicedSteps(QWidget *window);
    ~SlicedSteps() override;

    // A step may add steps; they run after those already waiting.
    void add(std::function<void()> step);
    // Runs the steps in slices from the event loop.
    void start();
    // Runs every step left now; a step running (one whose message box holds the thread) ends the work at once.
    void finish();
    bool isRunning() const { return !m_steps.empty() || m_inStep; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runSlice();
    // Runs steps until none is left or, unless all are to run now, the slice's time is up.
    void runSteps(bool all);
    void watchInput(bool on);

    QPointer<QWidget> m_window;
    std::deque<std::function<void()>> m_steps;
    bool m_inStep = false;
    bool m_allNow = false;
    bool m_sliceQueued = false;
    bool m_watching = false;
};
