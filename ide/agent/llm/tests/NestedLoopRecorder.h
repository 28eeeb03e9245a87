#pragma once

#include <agent/ChartNestedLoopGuard.h>

#include <QList>
#include <QObject>

// A pane of its own at the nested-loop guard while it lives: what it heard, in order.
class NestedLoopRecorder
{
public:
    NestedLoopRecorder()
    {
        ChartNestedLoopGuard::registerPane(&m_pane, [this](QObject *, bool nested) { states.append(nested); });
    }
    ~NestedLoopRecorder() { ChartNestedLoopGuard::unregisterPane(&m_pane); }
    NestedLoopRecorder(const NestedLoopRecorder &) = delete;
    NestedLoopRecorder &operator=(const NestedLoopRecorder &) = delete;

    QList<bool> states;

private:
    QObject m_pane;
};
