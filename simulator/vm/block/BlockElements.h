#pragma once

#include <vm/core/OpcodeTable.h>
#include <vm/core/Operands.h>

// Helpers shared by the instruction families that work on runs of elements,
// bit strings and flags.

inline int vmImageOffset(const void *p) { return int(static_cast<const quint8 *>(p) - vmImage()); }

// The T/C region holds 32-bit cells: a 16-bit element there is a cell's low word.
inline bool vmInCellRegion(const void *p)
{
    const int d = vmImageOffset(p);
    return d >= Device::kTimerPresetBytes && d < Device::kTimerCounterRegionEnd;
}
inline bool vmInBitRegion(const void *p)
{
    const int d = vmImageOffset(p);
    return d >= 0 && d < Device::kBitRegionEnd;
}
inline bool vmInDataRegion(const void *p)
{
    const int d = vmImageOffset(p);
    return d >= Device::kDataBytes && d < Device::kImageSize;
}

// Operation error with SM67 (6706 unless told).
void vmReportOperandError(VmContext &ctx, quint16 code = VmError::BadOperand);
// A range check that must also hold for a count: false (reported) when the
// count is outside [lo, hi].
[[nodiscard]] bool vmCountInRange(VmContext &ctx, qint64 n, qint64 lo, qint64 hi);

// System bits of these families beside the ones of Device.
namespace VmFlag {
constexpr quint16 SecondClock = Device::sm(13);
constexpr quint16 RampHold = Device::sm(26);
constexpr quint16 AllBlockComparisons = Device::sm(90);
constexpr quint16 ByteMode = Device::sm(161);
constexpr quint16 DescendingSort = Device::sm(165);
} // namespace VmFlag

inline void vmSetFlag(quint16 bit, bool on) { plcWriteBit(bit, on); }

// A run of 16-bit elements: words, or the low words of cells in the T/C region.
class WordRun
{
public:
    explicit WordRun(void *p) : m_base(static_cast<quint8 *>(p)), m_stride(p && vmInCellRegion(p) ? 4 : 2) {}
    bool cells() const { return m_stride == 4; }
    quint8 *at(int i) const { return m_base + i * m_stride; }
    qint16 get(int i) const { return qint16(readLe16(at(i))); }
    // Further words a range check over n elements needs.
    int extraFor(int n) const { return cells() ? 2 * n - 1 : n - 1; }
    // Element write after the protection check: a cell takes the value
    // sign- or zero-extended.
    void set(VmContext &ctx, int i, quint16 v, bool signExtend) const;

private:
    quint8 *m_base;
    int m_stride;
};

// Bit j of the bit string that starts at bit b of the word at p.
inline bool vmStringBit(const void *p, int b, int j)
{
    const int k = b + j;
    return (readLe16(static_cast<const quint8 *>(p) + (k / 16) * 2) >> (k % 16)) & 1;
}
inline void vmSetStringBit(VmContext &ctx, void *p, int b, int j, bool on)
{
    const int k = b + j;
    vmStoreBit(ctx, static_cast<quint8 *>(p) + (k / 16) * 2, on, k % 16);
}

inline float vmRealOf(quint32 bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
inline quint32 vmBitsOf(float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// Traits of the gated and pulse forms that step over words or operands.
constexpr OpcodeTraits vmGatedWords(const char *n, quint8 w) { return {n, ExecForm::Gated, SkipBy::Words, w}; }
constexpr OpcodeTraits vmPulseWords(const char *n, quint8 w) { return {n, ExecForm::Pulse, SkipBy::Words, w}; }
constexpr OpcodeTraits vmGatedOps(const char *n, quint8 c) { return {n, ExecForm::Gated, SkipBy::Operands, c}; }
constexpr OpcodeTraits vmPulseOps(const char *n, quint8 c) { return {n, ExecForm::Pulse, SkipBy::Operands, c}; }
constexpr OpcodeTraits vmAlways(const char *n) { return {n, ExecForm::Unconditional, SkipBy::Words, 0}; }
// Run in every pass; their operands are described for the loader's marker
// scan: c operands, or a count of inputs, the inputs and one result.
constexpr OpcodeTraits vmAlwaysOps(const char *n, quint8 c)
{
    return {n, ExecForm::Unconditional, SkipBy::Operands, c};
}
constexpr OpcodeTraits vmAlwaysInputs(const char *n) { return {n, ExecForm::Unconditional, SkipBy::Inputs, 1}; }

// A normal form and its pulse form (code + 0x1000), stepping over words or
// operands when they do not run.
#define VM_WORDS_PAIR(code, fn, name, words)                                                                       \
    {code, fn, vmGatedWords(name, words)}, { quint16((code) + 0x1000), fn, vmPulseWords(name, words) }
#define VM_OPS_PAIR(code, fn, name, ops)                                                                           \
    {code, fn, vmGatedOps(name, ops)}, { quint16((code) + 0x1000), fn, vmPulseOps(name, ops) }
