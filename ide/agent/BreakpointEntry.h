#pragma once

#include <QString>

class ProgramEditorFrame;

// One breakpoint, passed by value between the editors, the breakpoint manager and the link.
// A default entry takes a fresh id from a process-wide counter; copies keep their id.
struct BreakpointEntry
{
    BreakpointEntry();

    int id;
    QString plcName;
    QString programName;
    QString framePath;
    int line = -1;              // 1-based line of an ST text
    int codeAddress = -1;
    bool enabled = true;
    bool lastLine = false;      // the entry's line is the last line of its text
    bool step = false;
    QString conditionVariable;
    int hitCount = 0;
    int compareOperator = 0;
    ProgramEditorFrame *frame = nullptr;  // not owned
};
