#pragma once

#include "VmFixture.h"

#include <vm/program/ProgramModel.h>

#include <vector>

// Block instances that are variables of the main program, built the way
// the configuration loader builds them.
struct InstanceVar
{
    int kind;
    int storageClass = 0;
    int bytes = 0;  // declared length of a STRING
};

inline FbInstance *addBlockInstance(VmContext &ctx, int number, const std::vector<InstanceVar> &vars)
{
    FbDefinition *type = defineFbType(ctx, "HW", number);
    for (const InstanceVar &v : vars) {
        const quint32 bits = v.kind == IecKind::String    ? quint32(8 * v.bytes)
                             : v.kind == IecKind::Bool    ? 1u
                             : v.kind == IecKind::Pointer ? 32u
                                                          : quint32(vmTypeBits(v.kind));
        type->members.append(internVarDescriptor(v.kind, bits, false, v.storageClass, nullptr, false));
    }
    FbInstance *record = createFbInstanceRecord(ctx, number, number);
    addPouNode(ctx, createPouNode(record, {quint16(number)}));
    return record;
}
