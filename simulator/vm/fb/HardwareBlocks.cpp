#include "HardwareBlocks.h"

#include "BlockVariables.h"

#include <vm/block/BlockElements.h>

#include <vm/core/VmHardware.h>


namespace {

struct Output
{
    int variable;
    int kind;
};

// Hands the output slots to the hardware layer (a clearing service, or
// none for the services that leave them) and writes what comes back; a
// flag byte becomes TRUE when it is not 0.
template <size_t N>
void serveOutputs(VmContext &ctx, BlockVariables &vars, const Output (&outputs)[N], bool clear)
{
    quint64 slots[N] = {};
    void *pointers[N] = {};
    int sizes[N] = {};
    for (size_t i = 0; i < N; ++i) {
        slots[i] = vars.get(outputs[i].variable, outputs[i].kind);
        pointers[i] = &slots[i];
        sizes[i] = outputs[i].kind == IecKind::Bool ? 1 : vmTypeBits(outputs[i].kind) / 8;
    }
    if (clear)
        vmHardware(ctx).clearOutputs(pointers, sizes, int(N));
    for (size_t i = 0; i < N; ++i) {
        if (outputs[i].kind == IecKind::Bool)
            vars.setB(outputs[i].variable, (slots[i] & 0xFF) != 0);
        else
            vars.set(outputs[i].variable, outputs[i].kind, slots[i]);
    }
}

// 0x8100: the outputs start cleared and the service leaves them so.
void block8100(VmContext &ctx, quint16)
{
    const BoundBlock block = vmBindBlock(ctx, 9);
    if (!block)
        return;
    BlockVariables vars(block.instance);
    (void)vmHardware(ctx).stubOk();
    static constexpr int kOutputs[6] = {IecKind::Dword, IecKind::Dword, IecKind::Real,
                                        IecKind::Bool,  IecKind::Bool,  IecKind::Word};
    for (int i = 0; i < 6; ++i)
        vars.set(3 + i, kOutputs[i], 0);
    vars.commit();
}

constexpr Output k8101[] = {{4, IecKind::Bool}, {5, IecKind::Bool}, {6, IecKind::Word}};
constexpr Output k8102[] = {{5, IecKind::Bool}, {6, IecKind::Bool}, {7, IecKind::Word}};
constexpr Output k8500[] = {{6, IecKind::Bool}, {7, IecKind::Bool}, {8, IecKind::Dword}, {9, IecKind::Bool},
                            {10, IecKind::Word}};
constexpr Output k8501[] = {{4, IecKind::Bool}, {5, IecKind::Bool}, {6, IecKind::Word}};
constexpr Output k8700[] = {{20, IecKind::Real}, {21, IecKind::Bool}, {22, IecKind::Real}, {23, IecKind::Dint},
                            {24, IecKind::Word}, {25, IecKind::Bool}, {26, IecKind::Word}};
constexpr Output k8701[] = {{7, IecKind::Real}, {8, IecKind::Bool}, {9, IecKind::Word}};

// 0x8101 and 0x8102 are served by the success stub, which leaves their
// in-outs; the 0x85 and 0x87 services clear their outputs. The simulated
// services take no inputs. 0x8501, 0x8700 and 0x8701 run on every pass.
template <int Count, const auto &Outputs, bool Clear>
void serviceBlock(VmContext &ctx, quint16)
{
    const BoundBlock block = vmBindBlock(ctx, Count);
    if (!block)
        return;
    BlockVariables vars(block.instance);
    if (!Clear)
        (void)vmHardware(ctx).stubOk();
    serveOutputs(ctx, vars, Outputs, Clear);
    vars.commit();
}

// A buffer of the transfer block: a device byte offset (even) and a length.
bool bufferAccepted(VmContext &ctx, quint32 offset, quint16 length)
{
    offset &= ~1u;
    if (offset >= quint32(Device::kInstanceMemorySize)) {
        vmReportOperandError(ctx);
        return false;
    }
    return vmCheckDestination(ctx, vmImage() + offset, (length + 1) / 2);
}

void block8200(VmContext &ctx, quint16)
{
    const BoundBlock block = vmBindBlock(ctx, 16);
    if (!block)
        return;
    BlockVariables vars(block.instance);
    if (!bufferAccepted(ctx, quint32(vars.get(5, IecKind::Pointer)), quint16(vars.get(6, IecKind::Word)))
        || !bufferAccepted(ctx, quint32(vars.get(8, IecKind::Pointer)), quint16(vars.get(9, IecKind::Word))))
        return;
    quint16 out = 0, status = 0;
    quint8 flags[3] = {0, 0, quint8(vars.b(13))};
    vmHardware(ctx).block8200Service(&out, &flags[0], &flags[1], &flags[2], &status);
    const bool keep = vars.b(14);
    vars.set(10, IecKind::Word, out);
    vars.setB(11, flags[0]);
    vars.setB(12, flags[1]);
    vars.setB(13, flags[2]);
    vars.setB(14, keep);
    vars.set(15, IecKind::Word, status);
    vars.commit();
}

// Not run, every block steps over its operands one by one: a fixed count
// of words would land inside the next instruction whenever a parameter is
// a wide constant or a text.
constexpr OpcodeBinding kBindings[] = {
    {0x8100, block8100, vmGatedOps("HwBlock8100", 10)},
    {0x8101, serviceBlock<7, k8101, false>, vmGatedOps("HwBlock8101", 8)},
    {0x8102, serviceBlock<8, k8102, false>, vmGatedOps("HwBlock8102", 9)},
    {0x8200, block8200, vmAlwaysOps("HwBlock8200", 17)},
    {0x8500, serviceBlock<11, k8500, true>, vmGatedOps("HwBlock8500", 12)},
    {0x8501, serviceBlock<7, k8501, true>, vmAlwaysOps("HwBlock8501", 8)},
    {0x8700, serviceBlock<27, k8700, true>, vmAlwaysOps("HwBlock8700", 28)},
    {0x8701, serviceBlock<10, k8701, true>, vmAlwaysOps("HwBlock8701", 11)},
};

} // namespace

const OpcodeFamily kHardwareBlocksFamily = opcodeFamily(kBindings);
