/*
 * Finds a PLC's frame by name, checking the pointer before use.
 */
#include "UserVariableFrameLookup.h"

#include "PLC_Project.h"

Framebase *findUserVariableFrame(const PLC_Project *plc)
{
    return plc ? plc->findSimpleFrame(QStringLiteral("User variable")) : nullptr;
}
