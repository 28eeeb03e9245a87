/*
 * Hooks this folder's frame classes into static factories of PLC_Project and ProjectMag, so the
 * project code can create them without naming them. Installing stores one lambda per frame name,
 * and uninstalling overwrites the same slots with empty functions. The frame name is the only link
 * between the two functions, so both must spell it alike.
 */
#include "VariableFrames.h"

#include "ProgramVarForm.h"
#include "RemoteVarForm.h"
#include <variables/types/UserTypeForm.h>
#include "VarMonitor.h"
#include "Var_formForm.h"

#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

void installVariableFrames()
{
    PLC_Project::setStandardFrameFactory(QStringLiteral("User variable"),
                                         [](PLC_Project *plc) { return new Var_formForm(plc); });
    PLC_Project::setStandardFrameFactory(QStringLiteral("Var monitor"),
                                         [](PLC_Project *plc) { return new VarMonitor(plc); });
    PLC_Project::setStandardFrameFactory(QStringLiteral("Program variable"),
                                         [](PLC_Project *plc) { return new ProgramVarForm(plc); });
    PLC_Project::setStandardFrameFactory(QStringLiteral("Remote Variables"),
                                         [](PLC_Project *plc) { return new RemoteVarForm(plc); });
    // Only mode 1 gives the form a true flag; 0, 2 and the rest give false.
    ProjectMag::setUserTypeFormFactory(
        [](ProjectMag *project, int mode) { return new UserTypeForm(project, mode == 1); });
}

void uninstallVariableFrames()
{
    for (const char *frame : {"User variable", "Var monitor", "Program variable", "Remote Variables"})
        PLC_Project::setStandardFrameFactory(QString::fromLatin1(frame), nullptr);
    ProjectMag::setUserTypeFormFactory({});
}
