#pragma once

#include "PLC_Project.h"
#include "ProjectMag.h"

#include <frames/ProgramEditorFrame.h>
#include <project/build/ProgramBuild.h>

// The blocks of the IDE's build: the frames of the project, each compiled from the document its editor shows.
class FrameBuildBlocks : public ProgramBuildBlocks
{
public:
    explicit FrameBuildBlocks(PLC_Project *plc) : m_plc(plc) {}

    userfunbase *mainBlock() const override { return m_plc->mainFrame(); }
    userfunbase *findBlock(const QString &path) const override
    {
        return m_plc->project ? m_plc->project->findBuildBlock(path) : nullptr;
    }
    ProgramDocument *documentOf(userfunbase *block) const override
    {
        auto *frame = dynamic_cast<ProgramEditorFrame *>(block);
        return frame ? frame->document() : nullptr;
    }
    // A frame whose editor keeps no document yet answers itself.
    QString compileWithoutDocument(userfunbase *block, bool *failed) override
    {
        auto *frame = dynamic_cast<ProgramEditorFrame *>(block);
        return frame ? frame->compile(failed, m_plc, 0) : block->compile(failed);
    }
    userfunbase *blockForInstruction(const PLCFun *definition, qint32 overloadCode) override
    {
        return m_plc->project ? m_plc->project->blockForInstruction(definition, true, overloadCode) : nullptr;
    }
    QString checkBeforeLink(std::optional<QString> *shownIl) override;
    bool hasInterruptAssignment() const override { return hardware() != nullptr; }
    std::vector<InterruptSection> interruptSections() const override;

private:
    Framebase *hardware() const { return m_plc->findSimpleFrame(QStringLiteral("Hardwareconfig")); }
    // The hardware configuration's check: its findings reported under its frames; true when one is an error.
    bool hardwareChecksFailed() const;
    // The User variable frame's audit, its findings reported; true when one is an error.
    bool userVariableAuditFailed() const;
    // Each bus's own check: the fieldbus plug-ins' and that of every other frame whose section goes to the
    // PLC (the hardware frame has a step of its own); its lines reported under its frame; true when one
    // found an error.
    bool fieldbusChecksFailed() const;

    PLC_Project *m_plc;
};
