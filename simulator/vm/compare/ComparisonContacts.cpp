/*
 * Evaluates comparison contacts into the accumulator and range tests into a device bit. A contact
 * decodes two operands, takes its relation and its way of combining from the code word, and passes
 * the outcome to combine(), which treats bit 0 of the accumulator as the current logic result. The
 * range tests are gated, share only the operand decoding and leave the accumulator alone.
 */
#include "Comparisons.h"

#include <vm/core/Operands.h>

#include <cmath>

namespace {

// The order is part of the decoding: realContact casts a number from the code word straight to
// this type. The same goes for Combine.
enum class Relation { Equal, Greater, Less, NotEqual, LessEqual, GreaterEqual };

// REAL relations with the tolerance of the contacts; every one is false
// with a NaN operand.
bool holdsReal(Relation r, float a, float b)
{
    // With 1.0 and 1.000005, Equal, LessEqual and GreaterEqual hold and the other three do not. So
    // each relation stays the exact opposite of its counterpart, except with a NaN.
    constexpr float eps = 1e-5f;
    if (std::isnan(a) || std::isnan(b))
        return false;
    // An infinity equals itself: its difference from itself would be a NaN.
    const float d = a == b ? 0.0f : a - b;
    switch (r) {
    case Relation::Equal: return std::fabs(d) <= eps;
    case Relation::Greater: return d > eps;
    case Relation::Less: return -d > eps;
    case Relation::NotEqual: return std::fabs(d) > eps;
    case Relation::LessEqual: return d <= eps;
    case Relation::GreaterEqual: return -d <= eps;
    }
    return false;
}

enum class Combine { Load, And, Or };

// And can only clear bit 0 and Or can only set it, leaving the older results above untouched. Load
// pushes a new result by shifting; the accumulator has 8 bits, so a ninth pushes the oldest out.
void combine(VmContext &ctx, Combine how, bool c, bool needsStepBit)
{
    switch (how) {
    case Combine::And:
        if (!c)
            ctx.accumulator &= 0xFE;
        return;
    case Combine::Or:
        if (c)
            ctx.accumulator |= 1;
        return;
    case Combine::Load:
        break;
    }
    if (ctx.inStepSection) {
        ctx.accumulator = quint8(ctx.accumulator << 1);
        // Inside a step section a loaded contact counts only while its step bit is on.
        if (c && plcBitTest(ctx.stepBit))
            ctx.accumulator |= 1;
    } else if (ctx.inMasterControl != 1) {
        ctx.accumulator = quint8(ctx.accumulator << 1 | (c ? 1 : 0));
    }
    // Under master control the load replaces the whole accumulator instead of pushing, also
    // overwriting what the step section branch has just stored.
    if (ctx.inMasterControl == 1) {
        const bool on = c && (ctx.masterControlStack & 1) && (!needsStepBit || plcBitTest(ctx.stepBit));
        ctx.accumulator = on ? 1 : 0;
    }
}

template <typename T>
bool decodePair(VmContext &ctx, int kind, T &a, T &b)
{
    // The contacts pass uninitialized variables and ignore the return value, so these zeros keep
    // the comparison defined if decoding fills nothing.
    a = 0;
    b = 0;
    OperandSlot slots[2] = {OperandSlot::valueOf(kind, &a), OperandSlot::valueOf(kind, &b)};
    return vmDecodeEach(ctx, slots, 2);
}

void integerContact(VmContext &ctx, quint16 word)
{
    // The second nibble, D, E or F, gives Load, And or Or, and bit 0 selects 32-bit operands.
    // 0x01E5 is thus And, 32 bits, and relation 5 >> 1 = 2, less than.
    const Combine how = Combine(((word >> 4) & 0xF) - 0xD);
    bool c;
    if (word & 1) {
        qint32 a, b;
        (void)decodePair(ctx, IecKind::Dword, a, b);
        c = vmIntegerContactHolds(word, a, b);
    } else {
        qint16 a, b;
        (void)decodePair(ctx, IecKind::Word, a, b);
        c = vmIntegerContactHolds(word, a, b);
    }
    // The two less-or-equal loads also ask for the step bit under master control.
    combine(ctx, how, c, word == 0x01DA || word == 0x01DB);
}

void realContact(VmContext &ctx, quint16 word)
{
    // Six relations for each way of combining: 0x028F gives k = 15, so 15 / 6 = 2 is Or and 15 % 6
    // = 3 is NotEqual.
    const int k = word - 0x0280;
    float a, b;
    (void)decodePair(ctx, IecKind::Real, a, b);
    combine(ctx, Combine(k / 6), holdsReal(Relation(k % 6), a, b), false);
}

// Both limits belong to the range: for 10 to 20, the value 20 is inside and 21 outside. If lo is
// above hi, every value is outside.
template <typename T>
bool outsideRange(T lo, T hi, T s)
{
    return s < lo || s > hi;
}

// Written as a negated inside test so that a NaN in any operand counts as outside; the general
// form would return false for it.
template <>
bool outsideRange<float>(float lo, float hi, float s)
{
    return !(lo <= s && s <= hi);
}

template <typename T, int kind>
void rangeTest(VmContext &ctx, quint16)
{
    T v[3] = {0, 0, 0};
    OperandSlot slots[4] = {OperandSlot::valueOf(kind, &v[0]), OperandSlot::valueOf(kind, &v[1]),
                            OperandSlot::valueOf(kind, &v[2]), OperandSlot::locationOf(IecKind::Bool)};
    (void)vmDecodeEach(ctx, slots, 4);
    if (!vmCheckDestinationBytes(ctx, slots[3].value, vmWriteBytes(IecKind::Bool, slots[3].bitInfo)))
        return;
    vmStoreBit(ctx, slots[3].value, outsideRange<T>(v[0], v[1], v[2]), slots[3].bitInfo);
}

// Contacts run whatever the accumulator holds, since a Load or an Or must be able to turn a false
// result true.
constexpr OpcodeTraits kContact{"LD/AND/OR compare", ExecForm::Unconditional, SkipBy::Operands, 2};
constexpr OpcodeTraits kRange{"ZONE", ExecForm::Gated, SkipBy::Operands, 4};

// Low nibbles 6 and 7 are left out because vmIntegerContactHolds has no case for relation 3 and
// would treat it as >=.
#define INT_CONTACTS(hi) \
    {hi | 0x0, integerContact, kContact}, {hi | 0x1, integerContact, kContact}, \
    {hi | 0x2, integerContact, kContact}, {hi | 0x3, integerContact, kContact}, \
    {hi | 0x4, integerContact, kContact}, {hi | 0x5, integerContact, kContact}, \
    {hi | 0x8, integerContact, kContact}, {hi | 0x9, integerContact, kContact}, \
    {hi | 0xA, integerContact, kContact}, {hi | 0xB, integerContact, kContact}, \
    {hi | 0xC, integerContact, kContact}, {hi | 0xD, integerContact, kContact}

constexpr OpcodeBinding kContacts[] = {
    INT_CONTACTS(0x01D0),
    INT_CONTACTS(0x01E0),
    INT_CONTACTS(0x01F0),
    {0x0280, realContact, kContact}, {0x0281, realContact, kContact}, {0x0282, realContact, kContact},
    {0x0283, realContact, kContact}, {0x0284, realContact, kContact}, {0x0285, realContact, kContact},
    {0x0286, realContact, kContact}, {0x0287, realContact, kContact}, {0x0288, realContact, kContact},
    {0x0289, realContact, kContact}, {0x028A, realContact, kContact}, {0x028B, realContact, kContact},
    {0x028C, realContact, kContact}, {0x028D, realContact, kContact}, {0x028E, realContact, kContact},
    {0x028F, realContact, kContact}, {0x0290, realContact, kContact}, {0x0291, realContact, kContact},
    {0x1204, rangeTest<qint16, IecKind::Word>, kRange},
    {0x1206, rangeTest<qint32, IecKind::Dword>, kRange},
    {0x1208, rangeTest<float, IecKind::Real>, kRange},
};
#undef INT_CONTACTS

} // namespace

const OpcodeFamily kComparisonContactsFamily = opcodeFamily(kContacts);
