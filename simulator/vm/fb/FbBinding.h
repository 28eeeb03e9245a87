#pragma once

#include <vm/core/VmContext.h>

#include <utility>

// Function-block operand: reads the instance operand (a variable number of
// the current unit), creates the instance on first use and requires
// `needed` members. 0 after an operand error.
int vmResolveInstance(VmContext &ctx, int needed, FbInstance **instance);
std::pair<int, FbInstance *> vmResolveInstancePair(VmContext &ctx, int needed);

// What a pointer input takes from a register bound to it: a system block's
// buffer input the register's own location, a user block's ST pointer the
// address the register holds.
enum class PointerInputs { Location, HeldAddress };

// Binds variables 0 .. count-1 of the instance to the next `count`
// parameter operands: inputs take the operand's value, outputs remember
// their target, in-outs share the operand's storage.
[[nodiscard]] bool vmBindFbParams(VmContext &ctx, FbInstance *instance, int count,
                                  PointerInputs pointers = PointerInputs::Location);
