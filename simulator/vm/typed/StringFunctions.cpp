#include "StringFunctions.h"

#include <vm/block/BlockElements.h>
#include <vm/text/TextBuffer.h>

#include <algorithm>
#include <string>

namespace {

constexpr int kMaxLength = 127;

// Texts count at most 127 characters: the 128th byte of a full buffer is cut.
struct Text
{
    TextBuffer buffer;
    std::string value() const { return std::string(buffer.bytes, size_t(std::min(buffer.length(), kMaxLength))); }
};

qint16 wordOf(VmContext &ctx)
{
    qint16 v = 0;
    OperandSlot slot = OperandSlot::valueOf(IecKind::Word, &v);
    (void)vmDecodeEach(ctx, &slot, 1);
    return v;
}

std::string textOf(VmContext &ctx)
{
    Text t;
    OperandSlot slot = t.buffer.slot();
    (void)vmDecodeEach(ctx, &slot, 1);
    return t.value();
}

void writeResult(VmContext &ctx, std::string r)
{
    OperandSlot out = OperandSlot::locationOf(IecKind::String);
    (void)vmDecodeEach(ctx, &out, 1);
    r.resize(std::min<size_t>(r.size(), kMaxLength));
    (void)vmWriteText(ctx, out.value, r.data(), int(r.size()));
}

void writeNumber(VmContext &ctx, int v)
{
    OperandSlot out = OperandSlot::locationOf(IecKind::Word);
    (void)vmDecodeEach(ctx, &out, 1);
    if (vmCheckDestination(ctx, out.value, 0))
        (void)vmStoreWord16(ctx, out.value, quint16(v));
}

void len(VmContext &ctx, quint16) { writeNumber(ctx, int(textOf(ctx).size())); }

void left(VmContext &ctx, quint16)
{
    const std::string in = textOf(ctx);
    const int l = wordOf(ctx);
    writeResult(ctx, l <= 0 ? std::string() : in.substr(0, size_t(l)));
}

void right(VmContext &ctx, quint16)
{
    const std::string in = textOf(ctx);
    const int l = wordOf(ctx);
    const int n = int(in.size());
    writeResult(ctx, l <= 0 ? std::string() : l >= n ? in : in.substr(size_t(n - l)));
}

void mid(VmContext &ctx, quint16)
{
    const std::string in = textOf(ctx);
    const int l = wordOf(ctx), p = wordOf(ctx);
    const int n = int(in.size());
    writeResult(ctx, (p <= 0 || l <= 0 || p > n) ? std::string() : in.substr(size_t(p - 1), size_t(l)));
}

// A count above 128, or below 0, is refused run or not and leaves the code
// pointer behind COUNT.
void concat(VmContext &ctx, quint16)
{
    const qint16 count = wordOf(ctx);
    if (count < 0 || count > 128) {
        vmReportOperandError(ctx);
        return;
    }
    if (!(ctx.accumulator & 1)) {
        vmSkipOperands(ctx, count + 1);
        return;
    }
    std::string r;
    for (int i = 0; i < count; ++i)
        r += textOf(ctx);
    writeResult(ctx, r);
}

void insert(VmContext &ctx, quint16)
{
    const std::string a = textOf(ctx), b = textOf(ctx);
    const int p = wordOf(ctx);
    if (p <= 0 || p >= int(a.size()))
        writeResult(ctx, a);
    else
        writeResult(ctx, a.substr(0, size_t(p)) + b + a.substr(size_t(p)));
}

// What lies behind the L characters from position P (from 1) on: nothing once they reach the end.
std::string behind(const std::string &in, int l, int p)
{
    const int from = p - 1 + l;
    return from < int(in.size()) ? in.substr(size_t(from)) : std::string();
}

// DELETE and REPLACE take the L characters from position P, the last one too, and as many as
// there are when L runs past the end.
void remove(VmContext &ctx, quint16)
{
    const std::string in = textOf(ctx);
    const int l = wordOf(ctx), p = wordOf(ctx);
    if (p <= 0 || p > int(in.size()) || l <= 0)
        writeResult(ctx, std::string());
    else
        writeResult(ctx, in.substr(0, size_t(p - 1)) + behind(in, l, p));
}

void replace(VmContext &ctx, quint16)
{
    const std::string a = textOf(ctx), b = textOf(ctx);
    const int l = wordOf(ctx), p = wordOf(ctx);
    if (p <= 0 || p > int(a.size()) || l <= 0)
        writeResult(ctx, std::string());
    else
        writeResult(ctx, a.substr(0, size_t(p - 1)) + b + behind(a, l, p));
}

void find(VmContext &ctx, quint16)
{
    const std::string a = textOf(ctx), b = textOf(ctx);
    const size_t at = a.find(b);
    writeNumber(ctx, at == std::string::npos ? 0 : int(at) + 1);
}

constexpr OpcodeBinding kBindings[] = {
    {0x9200, len, vmGatedOps("LEN", 2)},
    {0x9201, left, vmGatedOps("LEFT", 3)},
    {0x9202, right, vmGatedOps("RIGHT", 3)},
    {0x9203, mid, vmGatedOps("MID", 4)},
    {0x9204, concat, vmAlwaysInputs("CONCAT")},
    {0x9205, insert, vmGatedOps("INSERT", 4)},
    {0x9206, remove, vmGatedOps("DELETE", 4)},
    {0x9207, replace, vmGatedOps("REPLACE", 5)},
    {0x9208, find, vmGatedOps("FIND", 3)},
};

} // namespace

const OpcodeFamily kStringFunctionsFamily = opcodeFamily(kBindings);
