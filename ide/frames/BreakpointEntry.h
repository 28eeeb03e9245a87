#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

class ProgramEditorFrame;

// One breakpoint, passed by value between the editors, the breakpoint manager,
// the breakpoint panel and the link. A new entry takes a fresh id from a
// process-wide counter (the first is 0); copies keep their id; -1 marks an
// entry to be ignored.
struct BreakpointEntry
{
    BreakpointEntry();

    QString plcName;
    QString programName;  // "Main", else the full path of the program block in the step map
    QString path;         // full path of the owning frame
    int line = -1;        // 1-based ST line or ladder network position
    int localStep = 0;    // step of the line relative to the program's start step
    int globalStep = 0;   // written each time the entry is sent
    QString condition;    // for display
    bool enabled = true;
    int dataType = 0;
    QString leftOperand;
    QList<quint16> leftPath;
    QString rightOperand;
    QList<quint16> rightPath;
    int hitCount = 0;
    int conditionOperator = 0;  // 0 none, 1 "==", 2 "!=", 3 ">", 4 "<", 5 ">=", 6 "<="
    ProgramEditorFrame *frame = nullptr;  // not owned
    int id;
    bool atProgramEnd = false;  // the step is the last step of programName
    bool leavesBlock = false;   // a step halted here goes on out of the block to its caller
    QString networkLabel;       // ladder entries: the network's label

    // Registers the entry and its list with the meta-type system (once).
    static void registerMetaTypes();
};

Q_DECLARE_METATYPE(BreakpointEntry)
Q_DECLARE_METATYPE(QList<BreakpointEntry>)
