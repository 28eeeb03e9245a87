#pragma once

#include <plcmodel/InstructionLineChecks.h>
#include <plcmodel/PLC_Var.h>

#include <QString>

#include <vector>

class Element;
class LDSceneOwner;
class LadderProgram;
class ProjectLookup;

// A diagnostic of one cell as the scene hands it to the build output.
struct ElementDiagnostic
{
    int code = 0;
    QString severity;
    QString text;
    QString shownText;
    QString networkLabel;
    int row = 0;
    int column = 0;
    QString typeName;
    bool needsEditorFix = false;
};

// What a cell asks of the ladder scene that holds it. The scene implements
// this beside QGraphicsScene, so the cells (which the compiler library also
// compiles) need nothing of the editor's classes.
class ElementHost
{
public:
    virtual ~ElementHost() = default;

    // The program of the network, shown or not; null outside a ladder program.
    virtual LadderProgram *ladderProgram() const { return nullptr; }
    // The network that owns the scene; null for a scene without one.
    virtual const LDSceneOwner *sceneOwner() const { return nullptr; }
    // The blocks of the project the program belongs to; null outside a project.
    virtual const ProjectLookup *projectLookup() const { return nullptr; }
    virtual QString programPath() const = 0;
    virtual QString networkLabel() const = 0;
    // The interface variables of the edited block when it is an FB or FC.
    virtual std::vector<PLC_VAR_PTR> pouVars() const = 0;
    // The function-block instances of the edited program, for operands that
    // name a member of one.
    virtual QList<BlockCall> fbInstances() const = 0;
    virtual int displayFormat() const = 0;
    virtual bool isLabelDisplayOff() const = 0;
    // Adds the PLC name and the frame path and posts the build message;
    // drops it while the scene belongs to no network.
    virtual void postDiagnostic(const ElementDiagnostic &diagnostic) = 0;
    // The cell's data changed where no edit of the scene's did it: its drawing is drawn anew.
    virtual void cellChanged(const Element *) {}
    // The cell's place or span changed: its drawing follows it.
    virtual void cellMoved(const Element *) {}
};
