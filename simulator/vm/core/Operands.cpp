#include "Operands.h"

#include "VariableOperands.h"

#include <vm/program/InstanceMemory.h>

#include <algorithm>
#include <cmath>

namespace {

int copyWidth(int type)
{
    switch (type) {
    case IecKind::Byte: case IecKind::Sint: case IecKind::Usint:
        return 1;
    case IecKind::Word: case IecKind::Int: case IecKind::Uint: case IecKind::Bcd: case IecKind::POperand:
    case IecKind::Pointer:
        return 2;
    case IecKind::Dword: case IecKind::Dint: case IecKind::Udint: case IecKind::Real: case IecKind::Kn:
    case IecKind::Time: case IecKind::Date: case IecKind::Tod: case IecKind::Dt: case IecKind::Enum:
        return 4;
    case IecKind::Lword: case IecKind::Lint: case IecKind::Ulint:
        return 8;
    default:
        return 0;
    }
}

bool isRealSlot(int type) { return type == IecKind::Real; }

// Copies the slot's width of a 32-bit integer (sign-extended into 64 bits).
void storeInteger(const OperandSlot &slot, qint32 v)
{
    int width = copyWidth(slot.type);
    if (slot.type == IecKind::Bool)
        width = 2;
    const qint64 wide = v;
    std::memcpy(slot.value, &wide, size_t(width));
}

void storeConstant(const OperandSlot &slot, qint32 v)
{
    if (isRealSlot(slot.type)) {
        const float f = float(v);
        std::memcpy(slot.value, &f, 4);
    } else {
        storeInteger(slot, v);
    }
}

// False when an integer operand cannot hold the rounded value (or it is NaN):
// the conversion would be undefined.
bool storeRealConstant(const OperandSlot &slot, quint32 bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    const double r = std::round(double(f));
    switch (slot.type) {
    case IecKind::Word: case IecKind::Int: case IecKind::Uint: {
        if (!(r >= -32768.0 && r <= 65535.0))
            return false;
        const quint16 v = quint16(qint32(r));
        std::memcpy(slot.value, &v, 2);
        return true;
    }
    case IecKind::Dword: case IecKind::Dint: case IecKind::Udint: {
        if (!(r >= -2147483648.0 && r <= 4294967295.0))
            return false;
        const quint32 v = quint32(qint64(r));
        std::memcpy(slot.value, &v, 4);
        return true;
    }
    default: {
        int width = slot.type == IecKind::Bool ? 2 : copyWidth(slot.type);
        const quint64 raw = bits;
        std::memcpy(slot.value, &raw, size_t(width));
        return true;
    }
    }
}

bool operandError(VmContext &ctx)
{
    vmOperationError(ctx, Device::SM_OperandError, VmError::BadOperand);
    return false;
}

// A device location: mode 0 copies `width` bytes from it, modes 1 and 2
// hand out its address. Offsets outside the image are operand errors.
bool deliverDevice(VmContext &ctx, OperandSlot &slot, int offset, int width, int limit = Device::kImageSize)
{
    if (slot.mode > 2)
        return operandError(ctx);
    if (offset < 0 || offset + std::max(width, 2) > limit)
        return operandError(ctx);
    quint8 *p = vmImage() + offset;
    if (slot.mode == 0)
        std::memcpy(slot.value, p, size_t(width));
    else
        slot.value = p;
    return true;
}

bool decodeOne(VmContext &ctx, OperandSlot &slot)
{
    using namespace OperandKind;
    if (ctx.codePointer >= ctx.programEnd)
        return operandError(ctx);
    if (slot.type == IecKind::String && slot.mode == 0)
        return vmReadStringOperand(ctx, static_cast<char *>(slot.value));

    const quint16 g = ctx.codePointer[0];
    const quint16 h = ctx.codePointer[1];
    ctx.codePointer += 2;
    const quint16 kind = operandKind(g, h);
    const quint16 value = operandValue(g, h);

    switch (kind) {
    case Const16:
    case Const32:
    case ConstReal: {
        quint32 v = kind == Const16 ? quint32(qint32(qint16(value))) : value;
        if (kind != Const16)
            v |= vmTakeConstantHigh(ctx);
        slot.source = OperandSource::Constant;
        if (slot.mode == 0) {
            if (kind == ConstReal && !storeRealConstant(slot, v))
                return operandError(ctx);
            if (kind == ConstReal)
                return true;
            storeConstant(slot, qint32(v));
            return true;
        }
        const bool zero = kind == ConstReal ? (v & 0x7FFFFFFF) == 0 : v == 0;
        if (slot.mode == 1 && zero)
            return false;  // a null optional argument
        return operandError(ctx);
    }
    case Bit: {
        const quint16 a = vmRelocateBit(ctx, value);
        slot.bitInfo = quint8(a & 15);
        slot.source = OperandSource::Bit;
        return deliverDevice(ctx, slot, (a >> 4) * 2, 2);
    }
    case TimerValue:
        slot.source = OperandSource::TimerValue;
        return deliverDevice(ctx, slot, (Device::kTimerValueBytes + value) & ~1, copyWidth(slot.type));
    case CounterValue:
        slot.source = OperandSource::CounterValue;
        return deliverDevice(ctx, slot, (Device::kCounterValueBytes + value) & ~1, copyWidth(slot.type));
    case DataWord:
        slot.source = OperandSource::DataWord;
        return deliverDevice(ctx, slot, vmDataOffset(ctx, value + Device::kDataBytes), copyWidth(slot.type));
    case ByteRegister:
        slot.source = OperandSource::DataWord;
        return deliverDevice(ctx, slot, value + Device::kDataBytes, copyWidth(slot.type));
    case WordPointer: {
        if (slot.mode > 2)
            return operandError(ctx);
        const int at = vmDataOffset(ctx, value + Device::kDataBytes);
        if (at < 0 || at + 4 > Device::kImageSize)
            return operandError(ctx);
        const quint32 w = plcReadU32(at);
        int offset = int((w >> 4) * 2);
        if (slot.type == IecKind::Bool)
            slot.bitInfo = quint8(w & 15);
        else if (w & 8)
            offset += 1;
        slot.source = OperandSource::Pointer;
        if (!Device::pointerDesignatesStorage(w))
            return operandError(ctx);
        return deliverDevice(ctx, slot, offset, slot.type == IecKind::Bool ? 2 : copyWidth(slot.type),
                             Device::kInstanceMemorySize);
    }
    case ChildVariable:
    case PouVariable:
    case ReferenceVariable:
    case Element:
        return vmDecodeVariableOperand(ctx, slot, kind, value);
    default:
        break;
    }

    if (kind >= KnFirst && kind <= KnLast && !(kind & 1)) {
        static constexpr int kAreaBase[4] = {Device::kInputBytes, Device::kOutputBytes, Device::kRelayBytes,
                                             Device::kStepBytes};
        const int n = (kind - Bit) / 2;
        const int base = kAreaBase[value >> 14];
        const int bitNumber = value & 0x3FFF;
        slot.source = OperandSource::KnGroup;
        if (slot.mode > 2)
            return operandError(ctx);
        const int wordOffset = base + (bitNumber / 16) * 2;
        if (slot.type == IecKind::Bool) {
            // An instruction that takes one bit uses the group's first bit, in the word that holds it.
            slot.bitInfo = quint8(bitNumber & 15);
            return deliverDevice(ctx, slot, wordOffset, 2);
        }
        quint8 *word = vmImage() + wordOffset;
        if (slot.mode != 0) {
            slot.value = word;
            slot.bitInfo = quint8(n << 4 | (bitNumber & 15));
            return true;
        }
        quint64 v;
        if (n <= 4) {
            v = (readLe32(word) >> (bitNumber & 15)) & ((1u << (4 * n)) - 1);
        } else {
            const quint8 *unit = vmImage() + base + (bitNumber / 32) * 4;
            v = (readLe64(unit) >> (bitNumber & 31)) & ((quint64(1) << (4 * n)) - 1);
        }
        slot.bitInfo = quint8(bitNumber & 15);
        const int width = copyWidth(slot.type);
        std::memcpy(slot.value, &v, size_t(width));
        return true;
    }
    if (kind >= WordBitFirst && kind <= WordBitLast) {
        slot.bitInfo = quint8(kind - WordBitFirst);
        slot.source = OperandSource::Bit;
        return deliverDevice(ctx, slot, vmDataOffset(ctx, value + Device::kDataBytes), 2);
    }
    const int index = kind & 0xFF;
    if (index < 16) {
        switch (kind & 0xFF00) {
        case IndexedBit: {
            const quint16 a = vmRelocateBit(ctx, quint16(value + vmIndexRegister(index)));
            slot.bitInfo = quint8(a & 15);
            slot.source = OperandSource::Bit;
            return deliverDevice(ctx, slot, (a >> 4) * 2, 2);
        }
        case IndexedWord: {
            return deliverDevice(ctx, slot, vmDataOffset(ctx, value + 2 * vmIndexRegister(index) + Device::kDataBytes),
                                 copyWidth(slot.type));
        }
        case IndexedTimer:
            return deliverDevice(ctx, slot, (value + 4 * vmIndexRegister(index) + Device::kTimerValueBytes) & ~1,
                                 copyWidth(slot.type));
        case IndexedCounter:
            return deliverDevice(ctx, slot, (value + 4 * vmIndexRegister(index) + Device::kCounterValueBytes) & ~1,
                                 copyWidth(slot.type));
        default:
            break;
        }
    }
    return false;  // not an operand kind: the instruction omits its effect
}

int regionEnd(int d)
{
    if (d < Device::kBitRegionEnd)
        return Device::kBitRegionEnd;
    if (d < Device::kTimerCounterRegionEnd)
        return Device::kTimerCounterRegionEnd;
    return Device::kImageSize;
}

// In the variable area a write stays inside the one value it starts in: a
// pointer past an array never reaches the values behind it. A value there
// may end on an odd byte, which a write of one byte still reaches. The
// image's regions are checked by the word.
bool destinationFits(const void *p, int bytes)
{
    if (!vmInInstanceMemory(p))
        return false;
    const int d = int(static_cast<const quint8 *>(p) - vmImage());
    if (d >= Device::kImageSize) {
        const quint8 *begin = nullptr;
        const quint8 *end = nullptr;
        return heapValueBounds(p, &begin, &end) && static_cast<const quint8 *>(p) + std::max(bytes, 1) <= end;
    }
    return d + 2 * ((std::max(bytes, 1) - 1) / 2) < regionEnd(d);
}

int wordBytes(int extraWords)
{
    return 2 + 2 * extraWords;
}

} // namespace

quint32 vmTakeConstantHigh(VmContext &ctx)
{
    const quint32 high = quint32(ctx.codePointer[0] & 0xFF) << 16 | quint32(ctx.codePointer[1] & 0xFF) << 24;
    ctx.codePointer += 2;
    return high;
}

int vmDataOffset(const VmContext &ctx, int raw)
{
    if (raw < 0 || raw > 0xFFFF)
        return -1;
    return vmRelocateWord(ctx, quint16(raw)) & ~1;
}

qint16 vmIndexRegister(int slot)
{
    const int k = slot / 2;
    const int sd = k == 0 ? Device::SD_Z0 + (slot & 1) : Device::SD_Z1 + 2 * (k - 1) + (slot & 1);
    return qint16(plcReadU16(Device::sdOffset(sd)));
}

bool vmDecodeOperands(VmContext &ctx, OperandSlot *slots, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!decodeOne(ctx, slots[i]))
            return false;
    }
    return true;
}

bool vmDecodeEach(VmContext &ctx, OperandSlot *slots, int count)
{
    bool all = true;
    for (int i = 0; i < count; ++i)
        all = decodeOne(ctx, slots[i]) && all;
    return all;
}

void vmSkipOperands(VmContext &ctx, int count)
{
    for (int i = 0; i < count && ctx.codePointer < ctx.programEnd; ++i) {
        const quint16 kind = operandKind(ctx.codePointer[0], ctx.codePointer[1]);
        ctx.codePointer += 2;
        if (kind == OperandKind::Const32 || kind == OperandKind::ConstReal || kind == OperandKind::Element) {
            ctx.codePointer += 2;
        } else if (kind == OperandKind::StringConst) {
            int consumed = 2;
            while (consumed < 128) {
                const quint16 k = operandKind(ctx.codePointer[0], ctx.codePointer[1]);
                ctx.codePointer += 2;
                consumed += 2;
                if (k == OperandKind::StringEnd)
                    break;
            }
        }
    }
}

quint16 vmRelocateBit(const VmContext &ctx, quint16 bit)
{
    const LocalWindow &w = ctx.localWindow;
    if (w.bitBase != 0 && bit >= Device::kSystemBit) {
        const int n = bit - Device::kSystemBit;
        if (n >= w.bitLo && n < w.bitHi)
            return quint16(bit + w.bitBase);
    }
    return bit;
}

quint16 vmRelocateWord(const VmContext &ctx, quint16 offset)
{
    const LocalWindow &w = ctx.localWindow;
    if (w.wordBase != 0 && offset >= Device::kSystemWordBytes) {
        const int n = (offset - Device::kSystemWordBytes) / 2;
        if (n >= w.wordLo && n < w.wordHi)
            return quint16(offset + 2 * w.wordBase);
    }
    return offset;
}

bool vmPushLocals(VmContext &ctx, quint16 e, quint16 f, quint16 g, quint16 h)
{
    LocalWindow &w = ctx.localWindow;
    if (e < w.wordLo || e > w.wordHi || f < w.bitLo || f > w.bitHi || e + g > w.wordHi || f + h > w.bitHi) {
        vmOperationError(ctx, Device::SM_OperandError, VmError::BadOperand);
        return false;
    }
    const int c = e - w.wordLo;
    const int m = f - w.bitLo;
    const int packed = (m + 15) / 16;
    if (e + g + w.wordBase > w.wordHi || f + h + w.bitBase > w.bitHi || w.frameCount >= LocalWindow::kMaxFrames
        || w.depth >= LocalWindow::kMaxFrames || w.usedWords + c + packed > w.capacityWords) {
        vmOperationError(ctx, Device::SM_OperandError, VmError::NestingOverflow);
        return false;
    }
    w.frames[w.frameCount] = {quint16(c), quint16(m), w.wordBase, w.bitBase, w.usedWords};
    quint16 *save = w.saveBuffer + w.usedWords;
    for (int i = 0; i < c; ++i)
        save[i] = plcReadU16(Device::sdOffset(w.wordLo + w.wordBase + i));
    std::fill(save + c, save + c + packed, quint16(0));
    for (int i = 0; i < m; ++i) {
        if (plcBitTest(Device::sm(w.bitLo + w.bitBase + i)))
            save[c + i / 16] |= quint16(1u << (i % 16));
    }
    w.usedWords = quint16(w.usedWords + c + packed);
    ++w.frameCount;
    w.savedWordBase[w.depth] = w.wordBase;
    w.savedBitBase[w.depth] = w.bitBase;
    ++w.depth;
    w.wordBase = quint16(w.wordBase + c + g);
    w.bitBase = quint16(w.bitBase + m + h);
    return true;
}

void vmPopLocals(VmContext &ctx)
{
    LocalWindow &w = ctx.localWindow;
    if (w.frameCount == 0 || w.depth == 0) {
        vmOperationError(ctx, Device::SM_OperandError, VmError::NestingOverflow);
        return;
    }
    --w.depth;
    w.wordBase = w.savedWordBase[w.depth];
    w.bitBase = w.savedBitBase[w.depth];
    const LocalWindow::Frame &frame = w.frames[--w.frameCount];
    const quint16 *save = w.saveBuffer + frame.bufferOffset;
    for (int i = 0; i < frame.savedWords; ++i)
        plcWriteU16(Device::sdOffset(w.wordLo + frame.wordBase + i), save[i]);
    for (int i = 0; i < frame.savedBits; ++i)
        plcWriteBit(Device::sm(w.bitLo + frame.bitBase + i), (save[frame.savedWords + i / 16] >> (i % 16)) & 1);
    w.usedWords = frame.bufferOffset;
}

void vmResetLocals(VmContext &ctx)
{
    LocalWindow &w = ctx.localWindow;
    quint16 *buffer = w.saveBuffer;
    w = LocalWindow();
    w.saveBuffer = buffer;
}

int vmTypeBits(int kind)
{
    if (kind == IecKind::Bool)
        return 1;
    return copyWidth(kind) * 8;
}

bool vmOperandTypesMatch(VmContext &, const OperandSlot *slots, int checkMode, int count)
{
    if (checkMode != 2 || count <= 0)
        return true;
    const int s = slots[0].source;
    switch (s) {
    case 36: case 37: case 38: case 40: case 41: case 42: case 127: case 128: case 129:
        return true;
    default:
        break;
    }
    auto in = [s](std::initializer_list<int> kinds) {
        for (int k : kinds) {
            if (k == s)
                return true;
        }
        return false;
    };
    switch (slots[0].type) {
    case IecKind::Bool: return s == 1;
    case 2: case 3: case 4: return in({2, 3, 4});
    case 5: case 8: case 9: return in({5, 8, 9});
    case 6: case 10: case 11: case 32: case 33: case 34: case 35: return in({6, 10, 11, 32, 33, 34, 35});
    case 7: case 12: case 13: return in({7, 12, 13});
    case IecKind::Real: return s == IecKind::Real;
    default: return true;
    }
}

bool vmInInstanceMemory(const void *p, int bytes)
{
    const quint8 *q = static_cast<const quint8 *>(p);
    const quint8 *image = vmImage();
    return q >= image && q + bytes <= image + Device::kInstanceMemorySize;
}

int vmWriteBytes(int kind, quint8 bitInfo)
{
    if (kind == IecKind::Bool)
        return bitInfo / 8 + 1;
    return std::max(copyWidth(kind), 1);
}

bool vmCheckDestinationBytes(VmContext &ctx, const void *p, int bytes)
{
    if (!p)
        return false;
    if (!destinationFits(p, bytes))
        return operandError(ctx);
    return true;
}

bool vmCheckDestination(VmContext &ctx, const void *p, int extraWords)
{
    return vmCheckDestinationBytes(ctx, p, wordBytes(extraWords));
}

bool vmDestinationFits(const void *p, int extraWords)
{
    return p && destinationFits(p, wordBytes(extraWords));
}

bool vmCheckInside(VmContext &ctx, const void *p, int extraWords)
{
    if (!p || !destinationFits(p, wordBytes(extraWords)))
        return operandError(ctx);
    return true;
}

bool vmSystemWordsWritable(const VmContext &ctx, const void *p, int wordCount, int mask)
{
    if (!ctx.host)
        return true;
    const qptrdiff d = static_cast<const quint8 *>(p) - vmImage();
    if (d + 2 * wordCount <= Device::kSystemWordBytes || d >= Device::kImageSize)
        return true;
    const quint32 first = quint32(d / 2);
    for (int i = 0; i < wordCount; ++i) {
        const int flags = ctx.host->systemWordFlags(first + quint32(i));
        if (flags >= 0 && !(flags & mask))
            return false;
    }
    return true;
}

bool vmSystemBitWritable(const VmContext &ctx, const void *wordPointer, int bit, int mask)
{
    if (!ctx.host)
        return true;
    const qptrdiff address = (static_cast<const quint8 *>(wordPointer) - vmImage()) * 8 + bit;
    if (address < Device::kSystemBit || address >= Device::kBitRegionEnd * 8)
        return true;
    const int flags = ctx.host->systemBitFlags(quint16(address));
    return flags < 0 || (flags & mask);
}

void vmStoreBit(VmContext &ctx, void *wordPointer, bool on, int bit)
{
    if (!vmSystemBitWritable(ctx, wordPointer, bit))
        return;
    quint8 *byte = static_cast<quint8 *>(wordPointer) + bit / 8;
    if (on)
        *byte |= quint8(1u << (bit % 8));
    else
        *byte &= quint8(~(1u << (bit % 8)));
}

bool vmStoreByte(VmContext &ctx, void *p, quint8 value, quint8 bitInfo)
{
    if (!vmSystemWordsWritable(ctx, p, 1))
        return false;
    if (bitInfo)
        vmStoreKnGroup(p, bitInfo, value);
    else
        *static_cast<quint8 *>(p) = value;
    return true;
}

bool vmStoreWord16(VmContext &ctx, void *p, quint16 value, quint8 bitInfo)
{
    if (!vmSystemWordsWritable(ctx, p, 1))
        return false;
    if (bitInfo)
        vmStoreKnGroup(p, bitInfo, value);
    else
        writeLe16(p, value);
    return true;
}

bool vmStoreWord32(VmContext &ctx, void *p, quint32 value, quint8 bitInfo)
{
    if (!vmSystemWordsWritable(ctx, p, 2))
        return false;
    if (bitInfo)
        vmStoreKnGroup(p, bitInfo, value);
    else
        writeLe32(p, value);
    return true;
}

bool vmStoreWord64(VmContext &ctx, void *p, quint64 value)
{
    if (!vmSystemWordsWritable(ctx, p, 4))
        return false;
    writeLe64(p, value);
    return true;
}

void vmStoreKnGroup(void *p, quint8 bitInfo, quint64 value)
{
    const int n = bitInfo >> 4;
    const int offset = bitInfo & 15;
    if (n == 0)
        return;  // a bit number, not a group: nothing of the value fits
    const quint64 mask = n >= 8 ? 0xFFFFFFFFull : (quint64(1) << (4 * n)) - 1;
    if (n <= 4) {
        const quint32 old = readLe32(p);
        writeLe32(p, quint32((old & ~(mask << offset)) | ((value & mask) << offset)));
    } else {
        const quint64 old = readLe64(p);
        writeLe64(p, (old & ~(mask << offset)) | ((value & mask) << offset));
    }
}

quint64 vmReadKnGroup(const void *p, quint8 bitInfo, bool wide)
{
    const int n = bitInfo >> 4;
    const int offset = bitInfo & 15;
    if (!wide) {
        const quint32 mask = n >= 4 ? 0xFFFFu : (1u << (4 * n)) - 1;
        return (readLe32(p) >> offset) & mask;
    }
    const quint64 mask = n >= 8 ? 0xFFFFFFFFull : (quint64(1) << (4 * n)) - 1;
    return (readLe64(p) >> offset) & mask;
}

bool vmJumpRelative(VmContext &ctx, int words)
{
    const qptrdiff target = (ctx.codePointer - ctx.programBegin) + words;
    if (target < 0 || target >= ctx.programEnd - ctx.programBegin)
        return operandError(ctx);
    ctx.codePointer += words;
    return true;
}

void vmCopyBytes(void *destination, const void *source, int length)
{
    if (length > 0)
        std::memmove(destination, source, size_t(length));
}

void vmFormatSignedText(qint64 value, const char *digits, char *output, int width, int digitCount)
{
    if (width <= 0)
        return;
    output[0] = value < 0 ? '-' : ' ';
    if (digitCount > 0 && digits[0] == '-') {
        ++digits;
        --digitCount;
    }
    const int field = width - 1;
    const int shown = std::min(std::max(digitCount, 0), field);
    std::fill(output + 1, output + 1 + field - shown, ' ');
    std::memcpy(output + 1 + field - shown, digits, size_t(shown));
}
