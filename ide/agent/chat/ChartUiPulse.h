#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// The pane's 100 ms pulse: it renders pending streamed text and re-measures
// rows once their deadlines pass, and rests while the assistant waits in a
// nested event loop, so that pane code never runs inside such a wait.
class ChartUiPulse : public QObject
{
    Q_OBJECT
public:
    explicit ChartUiPulse(QObject *parent = nullptr);

    // Render due in 110 ms.
    void kick();
    // Rows re-measured in 280 ms.
    void armRelayout();
    void onNestedLoopChanged(bool nested);
    bool isRunning() const { return m_timer.isActive(); }
    bool nestedLoopActive() const { return m_nested; }
    bool relayoutPending() const { return m_relayoutDeadline > 0; }
    // Stops unless a deadline is pending.
    void stopWhenIdle();

signals:
    void renderDue();
    void relayoutDue();

private:
    qint64 now() const { return m_clock.isValid() ? m_clock.elapsed() : 0; }
    void startUnlessNested();
    void tick();

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_renderDeadline = 0;
    qint64 m_relayoutDeadline = 0;
    bool m_nested = false;
};
