// The project's glue between its program editor frames and its breakpoint manager.
#include "PLC_Project.h"

#include "ProjectMag.h"

#include <frames/ProgramEditorFrame.h>

#include <algorithm>

QList<ProgramEditorFrame *> PLC_Project::programBlockFrames() const
{
    QList<ProgramEditorFrame *> out;
    for (SubsManager *manager : {m_subPrograms, m_fbs, m_fcs, m_interrupts}) {
        if (manager)
            out.append(manager->blockList());
    }
    return out;
}

bool PLC_Project::prepareProgramBreakpointEntry(ProgramEditorFrame *frame, BreakpointEntry &entry)
{
    if (!frame || !frame->editor())
        return false;
    entry.plcName = name;
    entry.programName = frame->programType() == 1 ? QStringLiteral("Main") : frame->fullPath(true);
    entry.path = frame->fullPath(true);
    entry.frame = frame;
    return frame->editor()->resolveBreakpointEntry(entry);
}

namespace {

// The entries of a frame's request that name a compiled step, completed for the manager.
QList<BreakpointEntry> preparedEntries(PLC_Project *plc, ProgramEditorFrame *frame, QList<BreakpointEntry> entries)
{
    QList<BreakpointEntry> out;
    for (BreakpointEntry &entry : entries) {
        if (plc->prepareProgramBreakpointEntry(frame, entry))
            out.append(entry);
    }
    return out;
}

} // namespace

void PLC_Project::onProgramEditorBreakpointsChanged()
{
    auto *frame = qobject_cast<ProgramEditorFrame *>(sender());
    if (!m_debugger || !frame || !frame->editor())
        return;
    m_debugger->setFrameBreakpoints(frame->fullPath(true),
                                    preparedEntries(this, frame, frame->editor()->breakpointEntries()));
}

namespace {

// The first positions of the blocks a step into may enter.
QList<BreakpointEntry> calleeEntries(PLC_Project *plc, const QStringList &paths)
{
    QList<BreakpointEntry> out;
    for (const QString &path : paths) {
        auto *callee = dynamic_cast<ProgramEditorFrame *>(plc->project ? plc->project->findProgramBlock(path) : nullptr);
        if (!callee || !callee->editor())
            continue;
        BreakpointEntry entry;
        callee->editor()->firstStepEntry(entry);
        if (entry.line > 0 && plc->prepareProgramBreakpointEntry(callee, entry))
            out.append(entry);
    }
    return out;
}

} // namespace

// Step over and step into: the targets the editor names (for a step into
// also the first positions of the blocks the halted position calls), sent
// when any has a step; a block's editor that names none but its exit is at
// the block's last line, and the step leaves the block. Main has no exit
// to leave by: its step goes on in the next scan.
void PLC_Project::stepTo(ProgramEditorFrame *frame, bool into)
{
    if (!m_debugger || !frame || !frame->editor())
        return;
    IProgramEditor *editor = frame->editor();
    QList<BreakpointEntry> targets =
        preparedEntries(this, frame, into ? editor->stepIntoEntries() : editor->stepOverEntries());
    if (into)
        targets += calleeEntries(this, editor->blocksCalledAtStepMarker());
    const auto leaves = [](const BreakpointEntry &entry) { return entry.leavesBlock; };
    if (frame->programType() == 1)
        targets.erase(std::remove_if(targets.begin(), targets.end(), leaves), targets.end());
    if (std::all_of(targets.begin(), targets.end(), leaves)) {
        if (frame->programType() != 1)
            stepOutOf(frame);
        return;
    }
    editor->clearStepMarker();
    m_debugger->stepOver(targets);
}

void PLC_Project::stepOutOf(ProgramEditorFrame *frame)
{
    if (!m_debugger || !frame || !frame->editor())
        return;
    BreakpointEntry entry;
    frame->editor()->stepOutEntry(entry);
    if (entry.line <= 0 || !prepareProgramBreakpointEntry(frame, entry))
        return;
    frame->editor()->clearStepMarker();
    m_debugger->stepOut(entry);
}

void PLC_Project::onProgramEditorStepOver()
{
    stepTo(qobject_cast<ProgramEditorFrame *>(sender()), false);
}

void PLC_Project::onProgramEditorStepInto()
{
    stepTo(qobject_cast<ProgramEditorFrame *>(sender()), true);
}

void PLC_Project::onProgramEditorStepOut()
{
    stepOutOf(qobject_cast<ProgramEditorFrame *>(sender()));
}

void PLC_Project::onProgramEditorStepRun()
{
    auto *frame = qobject_cast<ProgramEditorFrame *>(sender());
    if (frame && frame->editor())
        frame->editor()->clearStepMarker();
    if (m_debugger)
        m_debugger->stepRun();
}
