#pragma once

#include <frames/BreakpointEntry.h>
#include <plcmodel/PLC_Var.h>

#include <QList>
#include <QString>

#include <vector>

class ProgramEditorFrame;

// The breakpoint manager of one PLC as the PLC project drives it. The
// debugging library registers its maker ("project.makeDebugger").
class PlcDebugger
{
public:
    virtual ~PlcDebugger() = default;
    virtual void setFrameBreakpoints(const QString &key, const QList<BreakpointEntry> &list) = 0;
    virtual void removeFrameBreakpoints(const QString &key) = 0;
    virtual void stepOver(const QList<BreakpointEntry> &targets) = 0;
    virtual void stepOut(const BreakpointEntry &entry) = 0;
    virtual void stepRun() = 0;
    // Going online (true) or offline (false); offline is called before the link is dropped.
    virtual void setDebugging(bool on) = 0;
    // The link can no longer take commands (its monitor thread ended): nothing more is sent over it.
    virtual void forgetLink() = 0;
    virtual void onBreakpointsHit(uint step) = 0;
    // The PLC reports that it runs, held nowhere: a halt shown before is over.
    virtual void onNotHalted() = 0;
    // The frame whose editor shows where the PLC halted; null when it runs.
    virtual ProgramEditorFrame *markedFrame() const { return nullptr; }
    // Where the PLC is held, as the status says it ("Paused at FB1 line 3"); empty when it runs.
    virtual QString pauseText() const { return QString(); }
    // Asks the user for a conditional breakpoint over these variables; false when cancelled.
    virtual bool askConditionalBreakpoint(const std::vector<PLC_VAR_PTR> &vars, BreakpointEntry &entry)
    {
        (void)vars;
        (void)entry;
        return false;
    }
};
