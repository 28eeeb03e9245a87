/*
 * Calculates with times of day, converts between hours-minutes-seconds and seconds, copies the
 * clock registers and runs the hour meters. The handlers decode their operands, check the
 * destination, and only then calculate and store, so a refused operand leaves the result as it
 * was. WordRun hides whether a block of elements lies in plain words or in 32-bit cells. The hour
 * meters alone carry state from scan to scan, in the device words of their second operand.
 */
#include "TimeClock.h"

#include <vm/block/BlockElements.h>

#include <limits>

namespace {

constexpr qint32 kDayMs = 86400000;

// Times are milliseconds, corrected by at most one day, so both operands should lie within a day.
// 23:00 plus 2:00 is 90000000, stored as 3600000 (1:00) with carry; 1:00 minus 2:00 is -3600000,
// stored as 82800000 (23:00) with borrow.
template <bool Add>
void timeOfDay(VmContext &ctx, quint16)
{
    qint32 a = 0, b = 0;
    OperandSlot slots[3] = {OperandSlot::valueOf(IecKind::Dword, &a), OperandSlot::valueOf(IecKind::Dword, &b),
                            OperandSlot::locationOf(IecKind::Dword)};
    (void)vmDecodeEach(ctx, slots, 3);
    if (!vmCheckDestination(ctx, slots[2].value, 1))
        return;
    // Unsigned arithmetic wraps, where signed overflow would be undefined.
    qint32 t = qint32(Add ? quint32(a) + quint32(b) : quint32(a) - quint32(b));
    if (Add) {
        const bool over = t > kDayMs;
        vmSetFlag(Device::SM_Carry, over);
        if (over)
            t -= kDayMs;
    } else {
        const bool under = t < 0;
        vmSetFlag(Device::SM_Borrow, under);
        if (under)
            t += kDayMs;
    }
    vmSetFlag(Device::SM_Zero, t == 0);
    (void)vmStoreWord32(ctx, slots[2].value, quint32(t));
}

template <bool Wide>
void hmsToSeconds(VmContext &ctx, quint16)
{
    OperandSlot slots[2] = {OperandSlot::locationOf(IecKind::Array, 2),
                            OperandSlot::locationOf(Wide ? IecKind::Dword : IecKind::Word)};
    (void)vmDecodeEach(ctx, slots, 2);
    const OperandSlot &d = slots[1];
    if (!slots[0].value || !d.value)
        return;
    if (Wide ? !vmCheckDestination(ctx, d.value, 1) : !vmCheckInside(ctx, d.value, 0))
        return;
    const WordRun s(slots[0].value);
    // The count is of words beyond the first: three elements need 2 more, or 5 more when each
    // fills a 32-bit cell.
    if (!vmCheckDestination(ctx, s.at(0), s.cells() ? 5 : 2))
        return;
    const qint32 h = s.get(0), m = s.get(1), sec = s.get(2);
    // The word form stops at 9 hours: 9:59:59 is 35999, which fits 16 unsigned bits, though above
    // 32767 it reads as negative in a signed word. The double word form takes hours up to 32767.
    if (!(h >= 0 && (Wide || h <= 9) && m >= 0 && m <= 59 && sec >= 0 && sec <= 59)) {
        vmReportOperandError(ctx);
        return;
    }
    const qint32 r = h * 3600 + m * 60 + sec;
    if (Wide)
        (void)vmStoreWord32(ctx, d.value, quint32(r));
    else
        (void)vmStoreWord16(ctx, d.value, quint16(r));
}

// Splits 3725 into 1, 2 and 5. The caller must have checked the whole run, as nothing is checked
// here.
void writeHms(VmContext &ctx, const WordRun &d, quint32 seconds)
{
    d.set(ctx, 0, quint16(seconds / 3600), false);
    d.set(ctx, 1, quint16((seconds % 3600) / 60), false);
    d.set(ctx, 2, quint16(seconds % 60), false);
}

void secondsToHmsWord(VmContext &ctx, quint16)
{
    qint16 s = 0;
    OperandSlot slots[2] = {OperandSlot::valueOf(IecKind::Word, &s), OperandSlot::locationOf(IecKind::Array)};
    (void)vmDecodeEach(ctx, slots, 2);
    if (!slots[1].value)
        return;
    // The largest input, 32767, gives 9:06:07, so the hours need no upper check.
    if (s < 0) {
        vmReportOperandError(ctx);
        return;
    }
    const WordRun d(slots[1].value);
    if (vmCheckDestination(ctx, d.at(0), d.cells() ? 5 : 2))
        writeHms(ctx, d, quint32(s));
}

void secondsToHmsDoubleWord(VmContext &ctx, quint16)
{
    quint32 s = 0;
    OperandSlot slots[2] = {OperandSlot::valueOf(IecKind::Dword, &s), OperandSlot::locationOf(IecKind::Array)};
    (void)vmDecodeEach(ctx, slots, 2);
    quint8 *d = slots[1].address();
    if (!d || !vmCheckDestination(ctx, d, 2))
        return;
    // The limit is 32767 * 3600 + 3599, the last value whose hours fit a positive signed word. As
    // s is unsigned, a negative double word looks larger than the limit and is refused by the same
    // test.
    if (s > 117964799u) {
        vmReportOperandError(ctx);
        return;
    }
    // Three words wherever the block lies.
    (void)vmStoreWord16(ctx, d, quint16(s / 3600));
    (void)vmStoreWord16(ctx, d + 2, quint16((s % 3600) / 60));
    (void)vmStoreWord16(ctx, d + 4, quint16(s % 60));
}

void readClock(VmContext &ctx, quint16)
{
    OperandSlot slot = OperandSlot::locationOf(IecKind::Array);
    (void)vmDecodeEach(ctx, &slot, 1);
    if (!slot.value)
        return;
    const WordRun d(slot.value);
    if (!vmCheckDestination(ctx, d.at(0), d.cells() ? 13 : 6))
        return;
    // List position is destination position: register 18 goes to the first element and register 19
    // to the last. Reordering it changes the layout that programs see.
    static constexpr int kRegisters[7] = {18, 17, 16, 15, 14, 13, 19};
    for (int i = 0; i < 7; ++i)
        d.set(ctx, i, plcReadU16(Device::sdOffset(kRegisters[i])), false);
}

// Element 0 holds the hours and element 1 the seconds of the current hour. With the input off both
// keep their values, so the time adds up over separate on periods; nothing here resets them.
template <typename T>
void hourMeter(VmContext &ctx, quint16)
{
    constexpr bool wide = sizeof(T) == 4;
    if (!(ctx.accumulator & 1)) {
        if (wide)
            vmSkipOperands(ctx, 3);
        else
            ctx.codePointer += 6;
        return;
    }
    T alarm = 0;
    OperandSlot slots[3] = {OperandSlot::valueOf(wide ? IecKind::Dword : IecKind::Word, &alarm),
                            OperandSlot::locationOf(IecKind::Array, 2), OperandSlot::locationOf(IecKind::Bool)};
    (void)vmDecodeEach(ctx, slots, 3);
    // One second per rising edge of the clock bit seen while the input is on.
    if (!vmEdgeOfBit(ctx, VmFlag::SecondClock))
        return;
    quint8 *d = slots[1].address();
    const OperandSlot &out = slots[2];
    if (!d || !out.value || !vmCheckDestination(ctx, d, wide ? 3 : 1) || !vmCheckInside(ctx, out.value, 0))
        return;
    auto get = [d](int i) { return wide ? T(readLe32(d + 4 * i)) : T(readLe16(d + 2 * i)); };
    T h = get(0);
    // Widened to 64 bits so that adding 1 cannot overflow, whatever the device words hold.
    const qint64 s = qint64(get(1)) + 1;
    // The second after 3599 makes an hour and the seconds return to 0. At the largest value of T
    // the hours stay put instead of wrapping to negative.
    if (s > 3599 && h < std::numeric_limits<T>::max())
        ++h;
    // Compared after the hour has been added, so the output comes on in the same run that reaches
    // the alarm. It is refreshed only on clock edges with the input on.
    vmStoreBit(ctx, out.value, h >= alarm, out.bitInfo);
    const T seconds = s > 3599 ? 0 : T(s);
    if (wide) {
        (void)vmStoreWord32(ctx, d, quint32(h));
        (void)vmStoreWord32(ctx, d + 4, quint32(seconds));
    } else {
        (void)vmStoreWord16(ctx, d, quint16(h));
        (void)vmStoreWord16(ctx, d + 2, quint16(seconds));
    }
}

// The hour meters run in every pass and step over their own operands when off; the rest come as a
// gated and a pulse form.
constexpr OpcodeBinding kBindings[] = {
    VM_OPS_PAIR(0x0155, timeOfDay<true>, "AddTimeOfDay", 3),
    VM_OPS_PAIR(0x0157, timeOfDay<false>, "SubtractTimeOfDay", 3),
    VM_WORDS_PAIR(0x0158, hmsToSeconds<false>, "HmsToSecondsWord", 4),
    VM_WORDS_PAIR(0x0159, hmsToSeconds<true>, "HmsToSecondsDoubleWord", 4),
    VM_WORDS_PAIR(0x015A, secondsToHmsWord, "SecondsToHmsWord", 4),
    VM_OPS_PAIR(0x015B, secondsToHmsDoubleWord, "SecondsToHmsDoubleWord", 2),
    VM_WORDS_PAIR(0x015C, readClock, "ReadClock", 2),
    {0x0162, hourMeter<qint16>, vmAlwaysOps("HourMeterWord", 3)},
    {0x0163, hourMeter<qint32>, vmAlwaysOps("HourMeterDoubleWord", 3)},
};

} // namespace

const OpcodeFamily kTimeClockFamily = opcodeFamily(kBindings);
