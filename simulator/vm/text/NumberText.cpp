#include "NumberText.h"

#include "TextBuffer.h"

#include <vm/block/BlockElements.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The formatted number laid out in exactly `width` characters: as it is
// when it fills them, else sign column, blanks and the digits; false when
// it is longer.
bool layOut(const char *formatted, int width, char *out)
{
    const int n = int(std::strlen(formatted));
    if (n > width)
        return false;
    if (n == width)
        std::memcpy(out, formatted, size_t(n));
    else
        vmFormatSignedText(formatted[0] == '-' ? -1 : 0, formatted, out, width, n);
    return true;
}

// Writes the L laid-out characters to D, without a NUL.
void writeNumberText(VmContext &ctx, void *d, const char *formatted, int width)
{
    char out[32] = {};
    if (!layOut(formatted, width, out)) {
        vmReportOperandError(ctx);
        return;
    }
    if (vmCheckDestination(ctx, d, (width + 1) / 2))
        vmCopyBytes(d, out, width);
}

void realToText(VmContext &ctx, quint16)
{
    quint32 bits = 0;
    OperandSlot slots[3] = {OperandSlot::valueOf(IecKind::Real, &bits), OperandSlot::locationOf(IecKind::Array, 2),
                            OperandSlot::locationOf(IecKind::String)};
    (void)vmDecodeEach(ctx, slots, 3);
    if (!slots[1].value || !slots[2].value)
        return;
    const WordRun p(slots[1].value);
    if (!vmCheckDestination(ctx, p.at(0), p.cells() ? 5 : 2))
        return;
    const int form = p.get(0), width = p.get(1), decimals = p.get(2);
    // Decimal form: the digits, a point and a sign; exponent form also
    // the exponent letter, its sign and two digits.
    const int least = form == 0 ? 2 : 6, room = form == 0 ? 3 : 7;
    const bool valid = (form == 0 || form == 1) && width >= least && width <= 24 && decimals <= 7
                       && (decimals <= 0 || width >= decimals + room);
    if (!valid) {
        vmReportOperandError(ctx);
        return;
    }
    char formatted[32];
    std::snprintf(formatted, sizeof formatted, form == 0 ? "%.*f" : "%.*E", decimals, double(vmRealOf(bits)));
    writeNumberText(ctx, slots[2].value, formatted, width);
}

// The text filter of the text-to-number forms: digits, one point, signs and
// exponent letters are kept, blanks dropped; anything else, or a second
// point, refuses the text.
bool filterNumber(const char *text, std::string &copy)
{
    bool point = false;
    for (const char *c = text; *c; ++c) {
        if (*c == ' ')
            continue;
        if (*c == '.') {
            if (point)
                return false;
            point = true;
        } else if (!((*c >= '0' && *c <= '9') || *c == '+' || *c == '-' || *c == 'E' || *c == 'e')) {
            return false;
        }
        if (copy.size() < 32)
            copy += *c;
    }
    return true;
}

void textToReal(VmContext &ctx, quint16)
{
    TextBuffer text;
    OperandSlot slots[2] = {text.slot(), OperandSlot::locationOf(IecKind::Real)};
    (void)vmDecodeEach(ctx, slots, 2);
    if (!vmCheckDestination(ctx, slots[1].value, 1))
        return;
    std::string copy;
    const int length = text.length();
    if (length < 1 || length > 24 || !filterNumber(text.bytes, copy)) {
        vmReportOperandError(ctx);
        return;
    }
    const float f = float(std::strtod(copy.c_str(), nullptr));
    plcBitReset(Device::SM_Zero);
    plcBitReset(Device::SM_Borrow);
    plcBitReset(Device::SM_Carry);
    if (f == 0.0f)
        plcBitSet(Device::SM_Zero);
    else if (f < 1.1754944e-38f)
        plcBitSet(Device::SM_Borrow);
    else if (f >= 3.4028235e38f)
        plcBitSet(Device::SM_Carry);
    (void)vmStoreWord32(ctx, slots[1].value, vmBitsOf(f));
}

template <bool Wide>
void integerToText(VmContext &ctx, quint16)
{
    qint32 v = 0;
    OperandSlot slots[3] = {OperandSlot::locationOf(IecKind::Array, 2),
                            OperandSlot::valueOf(Wide ? IecKind::Dword : IecKind::Word, &v),
                            OperandSlot::locationOf(IecKind::String)};
    (void)vmDecodeEach(ctx, slots, 3);
    quint8 *p = slots[0].address();
    if (!p || !slots[2].value)
        return;
    int width, decimals;
    if (Wide) {
        // Two consecutive words; the format block has no range check.
        if (!vmInInstanceMemory(p, 4)) {
            vmReportOperandError(ctx);
            return;
        }
        width = qint16(readLe16(p));
        decimals = qint16(readLe16(p + 2));
    } else {
        const WordRun run(p);
        if (!vmCheckDestination(ctx, p, run.cells() ? 3 : 1))
            return;
        width = run.get(0);
        decimals = run.get(1);
        v = qint16(v);
    }
    const int maxWidth = Wide ? 13 : 8, maxDecimals = Wide ? 10 : 5;
    if (!(width >= 2 && width <= maxWidth && decimals <= maxDecimals && (decimals <= 0 || width >= decimals + 3))) {
        vmReportOperandError(ctx);
        return;
    }
    if (!vmCheckDestination(ctx, slots[2].value, (width + 1) / 2))
        return;
    const float value = float(double(v) / std::pow(10.0, decimals));
    char formatted[32];
    std::snprintf(formatted, sizeof formatted, "%.*f", decimals, double(value));
    writeNumberText(ctx, slots[2].value, formatted, width);
}

template <bool Wide>
void textToInteger(VmContext &ctx, quint16)
{
    TextBuffer text;
    OperandSlot slots[3] = {text.slot(), OperandSlot::locationOf(IecKind::Array),
                            OperandSlot::locationOf(Wide ? IecKind::Dword : IecKind::Word)};
    (void)vmDecodeEach(ctx, slots, 3);
    quint8 *p = slots[1].address();
    const OperandSlot &d = slots[2];
    if (!p || !d.value)
        return;
    if (Wide ? !vmCheckDestination(ctx, p, 1) || !vmCheckDestination(ctx, d.value, 1)
             : !vmCheckDestination(ctx, d.value, 0))
        return;
    std::string copy;
    const int length = text.length();
    if (length < 2 || length > 8 || !filterNumber(text.bytes, copy)) {
        vmReportOperandError(ctx);
        return;
    }
    float f = float(std::strtod(copy.c_str(), nullptr));
    // A text such as 9e999 has no integer value.
    if (!std::isfinite(f) || std::fabs(f) >= 1e18f) {
        vmReportOperandError(ctx);
        return;
    }
    const int m = int(copy.size());
    qint32 v = Wide ? qint32(qint64(f)) : qint16(qint64(f));
    const int t = int(std::to_string(v).size());
    int j = 0;
    while (t + j + 1 < m) {
        if (++j > length - 3) {
            vmReportOperandError(ctx);
            return;
        }
        f *= 10.0f;
        if (!std::isfinite(f) || std::fabs(f) >= 1e18f) {
            vmReportOperandError(ctx);
            return;
        }
        const qint32 next = qint32(qint64(v) * 10 + qint64(f) % 10);
        v = Wide ? next : qint16(next);
    }
    if (Wide || !vmInCellRegion(p)) {
        if (!Wide && !vmCheckDestination(ctx, p, 1))
            return;
        (void)vmStoreWord16(ctx, p, quint16(length));
        (void)vmStoreWord16(ctx, p + 2, quint16(j));
    } else {
        if (!vmCheckDestination(ctx, p, 3))
            return;
        (void)vmStoreWord32(ctx, p, quint32(length));
        (void)vmStoreWord32(ctx, p + 4, quint32(j));
    }
    if (Wide)
        (void)vmStoreWord32(ctx, d.value, quint32(v));
    else
        (void)vmStoreWord16(ctx, d.value, quint16(v), d.bitInfo);
}

constexpr OpcodeBinding kBindings[] = {
    VM_OPS_PAIR(0x00F9, realToText, "RealToText", 3),
    VM_OPS_PAIR(0x00FB, textToReal, "TextToReal", 2),
    VM_WORDS_PAIR(0x01A0, integerToText<false>, "WordToText", 6),
    VM_OPS_PAIR(0x01A1, integerToText<true>, "DoubleToText", 3),
    VM_OPS_PAIR(0x01A2, textToInteger<false>, "TextToWord", 3),
    VM_OPS_PAIR(0x01A3, textToInteger<true>, "TextToDouble", 3),
};

} // namespace

const OpcodeFamily kNumberTextFamily = opcodeFamily(kBindings);
