#pragma once

#include <frames/Framebase.h>

class PLC_Project;

// The PLC's "User variable" frame: every PLC registers it under that name. Null for no PLC or a PLC without one.
Framebase *findUserVariableFrame(const PLC_Project *plc);

// The frame through the face a caller works it with (its frame class or `UserVarTabAccess`); null when it has none.
template <class Face>
Face *userVariableFrame(const PLC_Project *plc)
{
    return dynamic_cast<Face *>(findUserVariableFrame(plc));
}
