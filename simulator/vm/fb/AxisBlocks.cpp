/*
 * Runs the axis function blocks by moving variables between a block instance and the hardware
 * layer. Most codes share one handler driven by a table: it binds the parameters, loads them into
 * 64-bit slots, calls one hardware service, writes back in-outs and outputs and commits them to
 * their targets. 0x8020 has its own handler because it first checks a table in device memory. The
 * opcode bindings are built from the same member table at compile time.
 */
#include "AxisBlocks.h"

#include "BlockVariables.h"

#include <vm/block/BlockElements.h>

#include <vm/core/VmHardware.h>

#include <algorithm>
#include <array>
#include <iterator>

namespace {

enum class Service { Ok, Zero, Block801e, Block8021 };

// A member's variables as pairs of kind and role, a digit repeating the
// pair: kinds A axis (DWORD), B BOOL, W WORD, D DWORD, U UINT, R REAL;
// roles i in, e edge input, o in-out, x output.
struct AxisMember
{
    quint16 code;
    const char *name;
    int count;
    const char *layout;
    Service service;
};

// Rows must stay in ascending order of code, because memberOf finds them by binary search. 0x8020
// is absent since axisTableBlock serves it.
constexpr AxisMember kMembers[] = {
    {0x8000, "AxisBlock8000", 8, "AiBeWi2Bx3Wx", Service::Ok},
    {0x8001, "AxisBlock8001", 8, "AiBeBiBo4Wo", Service::Ok},
    {0x8002, "AxisBlock8002", 10, "AiBeRiWiBo4WoRx", Service::Ok},
    {0x8003, "AxisBlock8003", 10, "AiBeRi2BiBo4Wo", Service::Ok},
    {0x8004, "AxisBlock8004", 13, "AiBeRi5WiBo4Wo", Service::Ok},
    {0x8005, "AxisBlock8005", 12, "AiBeRi5Bo4Wo", Service::Ok},
    {0x8006, "AxisBlock8006", 14, "AiBeRi4WiBi2Bo4Wo", Service::Ok},
    {0x8007, "AxisBlock8007", 13, "AiBi2Ri4BiBo4Wo", Service::Ok},
    {0x800B, "AxisBlock800B", 7, "AiBiRoBo3Wo", Service::Ok},
    {0x800C, "AxisBlock800C", 11, "AiBeWiRi2BiBo4Wo", Service::Ok},
    {0x800D, "AxisBlock800D", 14, "AiBiBx3WxBx8", Service::Ok},
    {0x800E, "AxisBlock800E", 7, "AiBiRxBx3Wx", Service::Ok},
    {0x800F, "AxisBlock800F", 7, "AiBiWxBx3Wx", Service::Ok},
    {0x8010, "AxisBlock8010", 11, "AiBeDi4WiBo3Wo", Service::Zero},
    {0x8011, "AxisBlock8011", 6, "AiBeBo3Wo", Service::Zero},
    {0x8012, "AxisBlock8012", 6, "AiBeBo3Wo", Service::Zero},
    {0x8013, "AxisBlock8013", 10, "AiBeRi2BiBo4Wo", Service::Zero},
    {0x8014, "AxisBlock8014", 11, "AiBeWiRi2BiBo4Wo", Service::Zero},
    {0x8015, "AxisBlock8015", 12, "AiBiBx3WxBx6", Service::Zero},
    {0x8016, "AxisBlock8016", 15, "AiBeRi8Bo4Wo", Service::Zero},
    {0x8017, "AxisBlock8017", 15, "AiBeRi8Bo4Wo", Service::Zero},
    {0x8018, "AxisBlock8018", 13, "Di2BeDi2Ri3Bo4Wo", Service::Zero},
    {0x8019, "AxisBlock8019", 7, "AiBeBo4Wo", Service::Zero},
    {0x801A, "AxisBlock801A", 18, "AiBeWi2Ri9Bo4Wo", Service::Zero},
    {0x801B, "AxisBlock801B", 18, "AiBeWi2Ri9Bo4Wo", Service::Zero},
    {0x801C, "AxisBlock801C", 6, "AiBeBo3Wo", Service::Zero},
    {0x801D, "AxisBlock801D", 15, "AiBeBiRi8Bo3Wo", Service::Zero},
    {0x801E, "AxisBlock801E", 14, "AiBeUiRi2Bo4Wo2UxRx2", Service::Block801e},
    {0x801F, "AxisBlock801F", 18, "AiBeBiWi2Ri9Bo3Wo", Service::Zero},
    {0x8021, "AxisBlock8021", 21, "Ui2AiBeUiRi4UiRi3Bo4WoBxRx2", Service::Block8021},
    {0x8022, "AxisBlock8022", 6, "AiBeBo3Wo", Service::Zero},
};

// Adds up the repeats without expanding them: AiBeWi2Bx3Wx gives 1 + 1 + 2 + 3 + 1 = 8. A repeat
// is a single digit, so a run longer than 9 needs a second pair.
constexpr int layoutCount(const char *layout)
{
    int n = 0;
    for (const char *p = layout; *p;) {
        p += 2;
        int repeat = 1;
        if (*p >= '1' && *p <= '9')
            repeat = *p++ - '0';
        n += repeat;
    }
    return n;
}

constexpr bool layoutsMatchCounts()
{
    for (const AxisMember &m : kMembers) {
        if (layoutCount(m.layout) != m.count)
            return false;
    }
    return true;
}
// The count, plus one for the instance operand, goes into the opcode binding, while the layout
// decides how many variables are bound. If they differed, the two would disagree on where the
// block's operands end.
static_assert(layoutsMatchCounts(), "an axis block's layout does not list its variable count");

struct Variable
{
    int kind = 0;
    char role = 'i';
};

int kindOf(char c)
{
    switch (c) {
    case 'B': return IecKind::Bool;
    case 'W': return IecKind::Word;
    case 'U': return IecKind::Uint;
    case 'R': return IecKind::Real;
    default: return IecKind::Dword;
    }
}

int expand(const char *layout, std::array<Variable, 24> &out)
{
    int n = 0;
    // The bound keeps a long layout inside the array; the longest row, 0x8021 with 21 variables,
    // fits in the 24 places.
    for (const char *p = layout; *p && n < int(out.size());) {
        const Variable v{kindOf(p[0]), p[1]};
        p += 2;
        int repeat = 1;
        if (*p >= '1' && *p <= '9')
            repeat = *p++ - '0';
        for (int i = 0; i < repeat && n < int(out.size()); ++i)
            out[n++] = v;
    }
    return n;
}

// Expects a code from the table: lower_bound returns the first row not below it, and a miss is not
// detected. bindingsOf ties axisBlock only to codes of the table.
const AxisMember &memberOf(quint16 code)
{
    return *std::lower_bound(std::begin(kMembers), std::end(kMembers), code,
                             [](const AxisMember &m, quint16 c) { return m.code < c; });
}

// In-outs start from their values, outputs from 0; the simulated axis
// operations return at once and clear only what the table says.
void axisBlock(VmContext &ctx, quint16 word)
{
    const AxisMember &m = memberOf(word);
    std::array<Variable, 24> vars{};
    const int n = expand(m.layout, vars);
    const BoundBlock block = vmBindBlock(ctx, n);
    if (!block)
        return;
    BlockVariables values(block.instance);
    std::array<quint64, 24> slots{};
    for (int i = 0; i < n; ++i)
        slots[i] = vars[i].role == 'x' ? 0 : values.get(i, vars[i].kind);
    switch (m.service) {
    case Service::Ok:
        (void)vmHardware(ctx).stubOk();
        break;
    case Service::Zero:
        (void)vmHardware(ctx).stubZero();
        break;
    case Service::Block801e: {
        quint8 flag = 0;
        // Slot numbers follow the layout of 0x801E: 10 is the second in-out word, 12 and 13 are
        // the two REAL outputs. The service receives the word's present value and may change it;
        // the REALs travel as raw 32-bit patterns, without conversion.
        quint16 out = quint16(slots[10]);
        quint32 first = 0, second = 0;
        (void)vmHardware(ctx).block801eService(&flag, &out, &first, &second);
        slots[10] = out;
        slots[12] = first;
        slots[13] = second;
        break;
    }
    case Service::Block8021: {
        // In the layout of 0x8021, slot 13 is the first in-out BOOL, 18 the BOOL output, and 19
        // and 20 are the REAL outputs.
        quint8 done = quint8(slots[13]), flag = quint8(slots[18]);
        quint32 first = 0, second = 0;
        (void)vmHardware(ctx).block8021Service(&done, &flag, &first, &second);
        slots[13] = done;
        slots[18] = flag;
        slots[19] = first;
        slots[20] = second;
        break;
    }
    }
    for (int i = 0; i < n; ++i) {
        // Inputs are not written back. A BOOL is reduced to 0 or 1 from its low byte, so a service
        // byte of 2 is stored as 1.
        if (vars[i].role == 'o' || vars[i].role == 'x')
            values.set(i, vars[i].kind, vars[i].kind == IecKind::Bool ? (slots[i] & 0xFF ? 1 : 0) : slots[i]);
    }
    values.commit();
}

// 0x8020: a table of c rows of four words; without an accepted table the
// block answers the start edge itself.
void axisTableBlock(VmContext &ctx, quint16)
{
    constexpr int kCount = 12;
    const BoundBlock block = vmBindBlock(ctx, kCount, 6);
    if (!block)
        return;
    BlockVariables v(block.instance);
    const quint32 table = quint32(v.get(3, IecKind::Pointer)) & ~1u;
    const int rows = int(v.get(4, IecKind::Uint) & 0xFFFF);
    bool accepted = false;
    // Fewer than two rows raises no operand error but leaves the table unaccepted. For 2 rows the
    // check gets 4 * 2 - 1 = 7, the index of the last of 8 words.
    if (rows > 1) {
        if (table >= quint32(Device::kInstanceMemorySize))
            vmReportOperandError(ctx);
        else
            accepted = vmCheckDestination(ctx, vmImage() + table, 4 * rows - 1);
    }
    quint16 out = 0;
    if (accepted) {
        (void)vmHardware(ctx).block8020Service(&out);
    } else if (!v.b(6)) {
        v.setB(7, false);
        v.setB(9, false);
        v.set(10, IecKind::Word, 0);
    } else if (!block.previousEdge) {
        // Reached only when the start input has just turned on. While it stays on, variables 7, 9
        // and 10 are left alone and keep this answer; once it is off, the branch above clears
        // them.
        v.setB(7, false);
        v.setB(9, true);
        v.set(10, IecKind::Word, 1035);
    }
    v.set(11, IecKind::Uint, out);
    v.commit();
}

template <size_t... I>
constexpr std::array<OpcodeBinding, sizeof...(I) + 1> bindingsOf(std::index_sequence<I...>)
{
    return {{OpcodeBinding{kMembers[I].code, axisBlock,
                           vmGatedOps(kMembers[I].name, quint8(kMembers[I].count + 1))}...,
             OpcodeBinding{0x8020, axisTableBlock, vmGatedOps("AxisTableBlock", 13)}}};
}

constexpr int kMemberCount = int(std::size(kMembers));
constexpr auto kBindings = bindingsOf(std::make_index_sequence<kMemberCount>());

} // namespace

const OpcodeFamily kAxisBlocksFamily = {kBindings.data(), int(kBindings.size())};
