/*
 * Implements the instructions that convert between hex digits and ASCII and that compute a sum, an
 * XOR or a CRC over a data block. Each handler decodes its three operands, checks addresses, count
 * and extents, and only then loops over the data. The ByteMode flag decides whether a word carries
 * one character or two, and source or destination may also be 32-bit timer or counter cells in the
 * check code handlers. The binding table at the end connects the handlers to their code words.
 */
#include "HexCheck.h"

#include "TextBuffer.h"

#include <foundation/modbus/ModbusAscii.h>
#include <foundation/modbus/ModbusChecksum.h>
#include <vm/block/BlockElements.h>

namespace {

bool byteMode() { return plcBitTest(VmFlag::ByteMode); }

// Digit position k of a digit array: four digits per word, position 0 the
// least significant.
int digitAt(const quint8 *p, int k) { return (readLe16(p + (k / 4) * 2) >> (4 * (k % 4))) & 0xF; }

void hexToAscii(VmContext &ctx, quint16)
{
    qint16 n = 0;
    OperandSlot slots[3] = {OperandSlot::locationOf(IecKind::Pointer, 2), OperandSlot::locationOf(IecKind::String),
                            OperandSlot::valueOf(IecKind::Word, &n)};
    (void)vmDecodeEach(ctx, slots, 3);
    quint8 *d = slots[1].address();
    // The last argument counts the words behind the first one. Four digits already ask for one
    // further word (4 / 4 = 1), three for none.
    if (!slots[0].value || !d || !vmCountInRange(ctx, n, 1, 256)
        || !vmCheckDestination(ctx, slots[0].value, n / 4))
        return;
    const bool bytes = byteMode();
    // Further destination words: n - 1 with a character per word, otherwise half of n rounded up,
    // less one. Five characters need three words, so two more.
    if (!vmCheckDestination(ctx, d, bytes ? n - 1 : (n + 1) / 2 - 1))
        return;
    for (int i = 0; i < n; ++i) {
        // Position 0 is the least significant digit but text starts with the most significant one,
        // so the index runs backwards.
        const int digit = digitAt(slots[0].address(), n - 1 - i);
        const quint8 c = quint8(ModbusWire::asciiHexDigit(digit));
        if (bytes)
            (void)vmStoreWord16(ctx, d + 2 * i, c);
        else
            (void)vmStoreByte(ctx, d + i, c);
    }
}

void asciiToHex(VmContext &ctx, quint16)
{
    TextBuffer text;
    qint16 n = 0;
    OperandSlot slots[3] = {text.slot(), OperandSlot::locationOf(IecKind::Pointer),
                            OperandSlot::valueOf(IecKind::Word, &n)};
    (void)vmDecodeEach(ctx, slots, 3);
    quint8 *d = slots[1].address();
    if (!d || !vmCountInRange(ctx, n, 1, 256))
        return;
    const bool bytes = byteMode();
    // Four digits share a word, so n = 5 needs one word behind the first. The second check also
    // demands room for as many words as the text itself takes.
    if (!vmCheckDestination(ctx, d, (n + 3) / 4 - 1) || !vmCheckDestination(ctx, d, bytes ? n - 1 : (n + 1) / 2 - 1))
        return;
    for (int i = 0; i < n; ++i) {
        // Positions past the 128-byte text count as its NUL padding.
        const int at = bytes ? 2 * i : i;
        const int digit = at < 128 ? ModbusWire::asciiHexValue(char(text.bytes[at])) : -1;
        // Digits before the invalid character have been stored already and remain.
        if (digit < 0) {
            vmReportOperandError(ctx);
            return;
        }
        // The first character is the highest digit. For n = 5 it has k = 4, which is shift 0 of
        // the second word; only those four bits are replaced, and unused digits keep their old
        // value.
        const int k = n - 1 - i;
        quint8 *word = d + (k / 4) * 2;
        const int shift = 4 * (k % 4);
        (void)vmStoreWord16(ctx, word, quint16((readLe16(word) & ~(0xF << shift)) | (digit << shift)));
    }
}

// Byte i of a data block in 8-bit mode (the low byte of element i) or in
// 16-bit mode (byte i of the words, or of each cell's low word).
quint8 dataByte(const quint8 *s, bool cells, bool bytes, int i)
{
    // A cell takes four bytes, of which only the low word counts as data. In 16-bit mode byte 3 of
    // a cell block is thus at offset 1 * 4 + 1 = 5.
    const int stride = cells ? 4 : 2;
    if (bytes)
        return s[i * stride];
    return s[(i / 2) * stride + i % 2];
}

void checkCode(VmContext &ctx, quint16)
{
    qint16 n = 0;
    OperandSlot slots[3] = {OperandSlot::locationOf(IecKind::Pointer, 2), OperandSlot::locationOf(IecKind::Array),
                            OperandSlot::valueOf(IecKind::Word, &n)};
    (void)vmDecodeEach(ctx, slots, 3);
    quint8 *s = slots[0].address();
    quint8 *d = slots[1].address();
    if (!s || !d || !vmCountInRange(ctx, n, 1, 256))
        return;
    const bool destCells = vmInCellRegion(d);
    // Two results need one word behind the first, or three when each goes into a two-word cell.
    if (!vmCheckDestination(ctx, d, destCells ? 3 : 1) || !vmCheckDestination(ctx, s, destCells ? 2 * n - 1 : n - 1))
        return;
    const bool bytes = byteMode(), cells = vmInCellRegion(s);
    // Cannot overflow: 256 bytes of 0xFF add up to 65280.
    quint16 sum = 0;
    quint8 x = 0;
    for (int i = 0; i < n; ++i) {
        const quint8 b = dataByte(s, cells, bytes, i);
        sum = quint16(sum + b);
        x ^= b;
    }
    const WordRun out(d);
    out.set(ctx, 0, sum, false);
    out.set(ctx, 1, x, false);
}

// With n = 0 the loop does not run and the start value is the result.
quint16 crc16(const quint8 *s, bool cells, bool bytes, int n)
{
    quint16 crc = ModbusWire::kCrcStart;
    for (int i = 0; i < n; ++i)
        crc = ModbusWire::crc16Step(crc, dataByte(s, cells, bytes, i));
    return crc;
}

void crc(VmContext &ctx, quint16)
{
    qint16 n = 0;
    OperandSlot slots[3] = {OperandSlot::locationOf(IecKind::Pointer, 2), OperandSlot::locationOf(IecKind::Word),
                            OperandSlot::valueOf(IecKind::Word, &n)};
    (void)vmDecodeEach(ctx, slots, 3);
    quint8 *s = slots[0].address();
    const OperandSlot &d = slots[1];
    if (!s || !d.value || !vmCheckInside(ctx, d.value, 0))
        return;
    const bool bytes = byteMode(), cells = vmInCellRegion(s);
    // In 8-bit mode each element gives one byte, so six cells reach over 2 * 6 - 1 = 11 words
    // behind the first.
    const int extra = bytes ? (cells ? 2 * n - 1 : n - 1) : (cells ? n - 1 : (n + 1) / 2);
    // In 8-bit mode a block of no bytes fails the check.
    if (bytes && n <= 0) {
        vmReportOperandError(ctx);
        return;
    }
    if (!vmCheckDestination(ctx, s, extra))
        return;
    // A zero or negative count gets this far only in 16-bit mode and is treated as an empty block.
    const quint16 r = crc16(s, cells, bytes, std::max<int>(n, 0));
    // A cell is written in full, so its upper half becomes zero.
    if (vmInCellRegion(d.value))
        (void)vmStoreWord32(ctx, d.value, r);
    else
        (void)vmStoreWord16(ctx, d.value, r, d.bitInfo);
}

constexpr OpcodeBinding kBindings[] = {
    VM_WORDS_PAIR(0x00B4, hexToAscii, "HexToAscii", 6),
    VM_OPS_PAIR(0x00B6, asciiToHex, "AsciiToHex", 3),
    VM_WORDS_PAIR(0x00B8, checkCode, "CheckCode", 6),
    VM_WORDS_PAIR(0x0188, crc, "Crc16", 6),
};

} // namespace

const OpcodeFamily kHexCheckFamily = opcodeFamily(kBindings);
