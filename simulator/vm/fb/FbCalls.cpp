#include "FbCalls.h"

#include "FbBinding.h"
#include "ProgramVariableAccess.h"
#include <vm/core/Operands.h>
#include <vm/flow/ProgramFlow.h>

#include <vm/program/ProgramModel.h>

namespace {

struct CallHeader
{
    quint16 entry;
    quint16 variable;
    quint16 w1, w2, w3, w4;
    quint16 parameters;
};

CallHeader readHeader(VmContext &ctx)
{
    CallHeader h;
    for (quint16 *field : {&h.entry, &h.variable, &h.w1, &h.w2, &h.w3, &h.w4, &h.parameters})
        *field = vmReadImmediate16(ctx);
    return h;
}

void operandError(VmContext &ctx, quint16 code = VmError::BadOperand)
{
    vmOperationError(ctx, Device::SM_OperandError, code);
}

PouNode *callee(const VmContext &ctx, const CallHeader &h)
{
    return h.variable >= 1 && h.variable <= 256 ? findPouVariable(ctx, h.variable) : nullptr;
}

// Ends a refused call with codePointer after its parameters, so the
// program stays aligned.
void abandon(VmContext &ctx, const quint16 *parameters, const CallHeader &h)
{
    ctx.codePointer = parameters;
    vmSkipOperands(ctx, h.parameters);
}

// Binds and enters the body at `entry`; every check comes before the unit
// and the return frame are pushed.
void enterBody(VmContext &ctx, PouNode *node, FbInstance *inst, const quint16 *entry, const CallHeader &h)
{
    if (!vmInProgram(ctx, entry)) {
        operandError(ctx);
        return;
    }
    if (ctx.currentPou >= VmContext::kPouSlots) {
        operandError(ctx, VmError::NestingOverflow);
        return;
    }
    if (!vmPushLocals(ctx, h.w1, h.w2, h.w3, h.w4))
        return;
    ++ctx.currentPou;
    ctx.pous[size_t(ctx.currentPou)] = node;
    vmPushCallFrame(ctx, ctx.codePointer);
    for (ProgramVariable *v : inst->variables) {
        if (v->storageClass() == StorageClass::ResetPerCall)
            v->resetToInitial();
    }
    ctx.codePointer = entry + 1;
}

const quint16 *bodyEntry(const std::array<const quint16 *, 257> &entries, quint16 i)
{
    return i >= 1 && i <= 256 ? entries[i] : nullptr;
}

// Binds the call's parameters to the callee's instance. A missing callee or
// a failed binding ends the call after its parameters (nullptr).
FbInstance *bindCallee(VmContext &ctx, PouNode *node, const quint16 *parameters, const CallHeader &h)
{
    if (!node)
        operandError(ctx);
    FbInstance *inst = instantiateOnFirstUse(node);
    if (inst && vmBindFbParams(ctx, inst, h.parameters, PointerInputs::HeldAddress))
        return inst;
    abandon(ctx, parameters, h);
    return nullptr;
}

void fbCall(VmContext &ctx, quint16)
{
    const CallHeader h = readHeader(ctx);
    const quint16 *g = ctx.codePointer;
    if (!(ctx.accumulator & 1)) {
        const quint64 key = quint64(reinterpret_cast<quintptr>(g));
        const qint32 k = vmAddressMapFind(ctx, key);
        if (k > 0 && vmInProgram(ctx, g + k)) {
            ctx.codePointer = g + k;
            return;
        }
        // Binding finds the parameters' length; later skips use it.
        if (bindCallee(ctx, callee(ctx, h), g, h))
            vmAddressMapSet(ctx, key, qint32(ctx.codePointer - g));
        return;
    }
    PouNode *node = callee(ctx, h);
    if (FbInstance *inst = bindCallee(ctx, node, g, h))
        enterBody(ctx, node, inst, bodyEntry(ctx.fbEntries, h.entry), h);
}

void fcCall(VmContext &ctx, quint16)
{
    const CallHeader h = readHeader(ctx);
    PouNode *node = h.entry != 0 ? callee(ctx, h) : nullptr;
    FbInstance *inst = bindCallee(ctx, node, ctx.codePointer, h);
    if (inst && (ctx.accumulator & 1))
        enterBody(ctx, node, inst, bodyEntry(ctx.fcEntries, h.entry), h);
}

void blockReturn(VmContext &ctx, quint16)
{
    // Without an active unit there is no frame to return to either.
    if (ctx.currentPou == 0) {
        operandError(ctx, VmError::NestingOverflow);
        return;
    }
    vmPopLocals(ctx);
    if (!vmPopCallFrame(ctx))
        return;
    if (ctx.breakpointEngine)
        ctx.breakpointEngine->checkStepOut(ctx.positionOf(ctx.codePointer));
    PouNode *node = ctx.pous[size_t(ctx.currentPou)];
    --ctx.currentPou;
    if (FbInstance *inst = node ? node->instanceInUse : nullptr) {
        for (ProgramVariable *v : inst->variables)
            v->storeToDevice();
    }
}

// The seven header operands end with the number of parameter operands.
constexpr OpcodeTraits call(const char *name) { return {name, ExecForm::Unconditional, SkipBy::Parameters, 7}; }

constexpr OpcodeBinding kBindings[] = {
    {CodeWord::CallFb, fbCall, call("FB")},
    {0x1502, fbCall, call("FB")},
    {CodeWord::CallFc, fcCall, call("FC")},
    {0x1512, fcCall, call("FC")},
    {CodeWord::Fbret, blockReturn, {"FBRET"}},
};

} // namespace

const OpcodeFamily kFbCallsFamily = opcodeFamily(kBindings);
