#pragma once

#include <plcmodel/InstructionLineChecks.h>
#include <plcmodel/PLC_Var.h>

#include <QString>

#include <vector>

class LDEditbaseForm;
class LadderNetwork;
class LadderProgram;
class PLC;
class ProjectLookup;
class ldeditsForm;

// What a network scene asks of the network that owns it: its program's
// context and, while the network is shown, its widget and editor. The ladder
// network implements it; a scene without an owner keeps the neutral answers
// and posts no build message.
class LDSceneOwner
{
public:
    virtual ~LDSceneOwner() = default;

    virtual QString networkLabel() const = 0;
    virtual QString framePath() const = 0;
    virtual PLC *plc() const = 0;
    // The name of the edited program's PLC; "global" when it has none.
    virtual QString plcName() const = 0;
    virtual int programType() const = 0;
    virtual std::vector<PLC_VAR_PTR> pouVars() const = 0;
    virtual QList<BlockCall> fbInstances() const = 0;
    virtual int displayFormat() const { return 0; }
    virtual bool labelsShown() const { return true; }
    virtual bool isReviewCopy() const { return false; }
    virtual void updateHeight(int /*rows*/) {}
    virtual void setCurrentCell(int /*row*/, int /*col*/, bool /*select*/) {}
    // The network widget and program editor, while a ladder editor shows the network.
    virtual LDEditbaseForm *networkWidget() const { return nullptr; }
    virtual ldeditsForm *editorForm() const { return nullptr; }
    // The program of a ladder network.
    virtual LadderProgram *ladderProgram() const { return nullptr; }
    // The blocks of the project the program belongs to; null outside a project.
    virtual const ProjectLookup *projectLookup() const { return nullptr; }
    // The ladder network itself, whose operations a scene's dialogs call.
    virtual LadderNetwork *ladderNetwork() { return nullptr; }
};
