#pragma once

#include <QString>

// One breakpoint, passed by value between the editors, the breakpoint manager and the link.
// A default entry takes a fresh id from a process-wide counter; copies keep their id.
struct BreakpointEntry
{
    BreakpointEntry();

    int id;
    int line = -1;              // 1-based line of an ST text
    bool enabled = true;
    QString conditionVariable;
    int hitCount = 0;
    int compareOperator = 0;
};
