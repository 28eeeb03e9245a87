/*
 * Encodes text as a QR symbol. The bytes are cut to the limit, the smallest fitting version is
 * chosen, and header, text and padding are packed into data codewords. These are split into
 * blocks, each block gets its error correction codewords, and both sets are interleaved into one
 * sequence. The grid then draws its fixed patterns before it takes the data, because the data goes
 * into the cells they leave free. The result holds the symbol alone, without a light margin.
 */
#include "CodeMatrix.h"

#include <QVector>

#include <array>

namespace {

// dataCodewords is the total over all blocks, ecPerBlock the share of one. The last row has 108
// data codewords in 4 blocks of 27, each with 16 for correction, which makes 172 in the symbol.
struct QrVersion
{
    int dataCodewords;
    int ecPerBlock;
    int blocks;
    int alignment; // row and column of the one alignment pattern; 0 for none
};

// Level M of versions 1 to 6.
const QrVersion kVersions[6] = {
    {16, 10, 1, 0}, {28, 16, 1, 18}, {44, 26, 1, 22}, {64, 18, 2, 26}, {86, 24, 2, 30}, {108, 16, 4, 34}};

// Tied to the largest version: 106 bytes need 106 * 8 + 16 = 864 bits, exactly its 108 codewords.
constexpr int kMaxBytes = 106;
constexpr int kFormatBits = 0x5412; // level M, mask 0

// Logarithm tables for multiplying in GF(256). exp repeats after 255 entries, so the sum of two
// logarithms, at most 508, can index it without a modulo. Zero has no logarithm, which is why mul
// tests for it first.
struct GaloisTables
{
    std::array<quint8, 512> exp{};
    std::array<int, 256> log{};

    GaloisTables()
    {
        int x = 1;
        for (int i = 0; i < 255; ++i) {
            exp[i] = quint8(x);
            log[x] = i;
            x <<= 1;
            // A product that outgrows 8 bits is reduced by the field polynomial: 0x80 doubled is
            // 0x100, which becomes 0x1D.
            if (x & 0x100)
                x ^= 0x11D;
        }
        for (int i = 255; i < 512; ++i)
            exp[i] = exp[i - 255];
    }

    quint8 mul(quint8 a, quint8 b) const { return (a && b) ? exp[log[a] + log[b]] : 0; }
};

// Built once, thread-safely: the runtime encodes from its rasteriser thread too.
const GaloisTables &galois()
{
    static const GaloisTables tables;
    return tables;
}

// Returns the n remainder bytes of dividing the data by the generator polynomial; n must be at
// least 1.
QByteArray reedSolomon(const QByteArray &data, int n)
{
    const GaloisTables &gf = galois();
    // Generator with the roots alpha^0 .. alpha^(n-1), highest coefficient first (implicit 1).
    QVector<quint8> gen(n, 0);
    gen[n - 1] = 1;
    quint8 root = 1;
    for (int i = 0; i < n; ++i) {
        // Multiplies the generator by (x - root), where subtracting is the same as XOR. Ascending
        // j reads gen[j + 1] before this pass changes it.
        for (int j = 0; j < n; ++j) {
            gen[j] = gf.mul(gen[j], root);
            if (j + 1 < n)
                gen[j] ^= gen[j + 1];
        }
        root = gf.mul(root, 2);
    }
    QVector<quint8> rem(n, 0);
    for (const char c : data) {
        // One step of long division: the leading remainder byte and the next data byte give the
        // factor, the remainder shifts by one place, and the generator times the factor is taken
        // off.
        const quint8 factor = quint8(c) ^ rem[0];
        rem.removeFirst();
        rem.append(0);
        for (int j = 0; j < n; ++j)
            rem[j] ^= gf.mul(gen[j], factor);
    }
    QByteArray out(n, '\0');
    for (int j = 0; j < n; ++j)
        out[j] = char(rem[j]);
    return out;
}

// At most kMaxBytes, never ending inside a multi-byte character, so that a
// scanner reads a prefix of the text the element shows.
QByteArray cutUtf8(const QByteArray &bytes)
{
    if (bytes.size() <= kMaxBytes)
        return bytes;
    int end = kMaxBytes;
    // bytes.at(end) is the first byte to be dropped. While it is a continuation byte, the cut
    // moves back to the character's lead byte, so a three-byte character at 105 to 107 leaves 105
    // bytes.
    while (end > 0 && (quint8(bytes.at(end)) & 0xC0) == 0x80)
        --end;
    return bytes.left(end);
}

class BitStream
{
public:
    // Appends the lowest bits of value, most significant first.
    void put(int value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i)
            m_bits.append(((value >> i) & 1) != 0);
    }
    int size() const { return m_bits.size(); }
    QByteArray bytes() const
    {
        QByteArray out(m_bits.size() / 8, '\0');
        for (int i = 0; i < out.size() * 8; ++i) {
            if (m_bits.at(i))
                out[i / 8] = char(quint8(out.at(i / 8)) | (0x80 >> (i % 8)));
        }
        return out;
    }

private:
    QVector<bool> m_bits;
};

// Keeps two flags per cell: its colour, and whether it belongs to a fixed pattern. placeData skips
// the fixed cells, so drawFunctionPatterns has to run first.
class QrGrid
{
public:
    explicit QrGrid(int size)
        : m_size(size), m_dark(size * size, false), m_function(size * size, false)
    {
    }

    void set(int x, int y, bool dark, bool function = true)
    {
        // The finders' outer rings reach past the edge of the symbol and rely on this test.
        if (x < 0 || y < 0 || x >= m_size || y >= m_size)
            return;
        m_dark[y * m_size + x] = dark;
        if (function)
            m_function[y * m_size + x] = true;
    }
    bool dark(int x, int y) const { return m_dark[y * m_size + x]; }
    bool isFunction(int x, int y) const { return m_function[y * m_size + x]; }
    int size() const { return m_size; }

    void drawFunctionPatterns(int alignment)
    {
        // The timing lines run the full length of row and column 6; the finders drawn next
        // overwrite their ends.
        for (int i = 0; i < m_size; ++i) {
            set(6, i, i % 2 == 0);
            set(i, 6, i % 2 == 0);
        }
        finder(3, 3);
        finder(m_size - 4, 3);
        finder(3, m_size - 4);
        if (alignment > 0) {
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    set(alignment + dx, alignment + dy, qMax(qAbs(dx), qAbs(dy)) != 1);
        }
        drawFormat(kFormatBits);
    }

    // Writes the 15 format bits twice, once around the top left finder and once split between the
    // other two. The first copy steps over row and column 6, which belong to the timing lines.
    void drawFormat(int bits)
    {
        auto bit = [bits](int i) { return ((bits >> i) & 1) != 0; };
        for (int i = 0; i <= 5; ++i)
            set(8, i, bit(i));
        set(8, 7, bit(6));
        set(8, 8, bit(7));
        set(7, 8, bit(8));
        for (int i = 9; i < 15; ++i)
            set(14 - i, 8, bit(i));
        for (int i = 0; i < 8; ++i)
            set(m_size - 1 - i, 8, bit(i));
        for (int i = 8; i < 15; ++i)
            set(8, m_size - 15 + i, bit(i));
        set(8, m_size - 8, true);
    }

    void placeData(const QByteArray &codewords)
    {
        const int total = codewords.size() * 8;
        int i = 0;
        for (int right = m_size - 1; right >= 1; right -= 2) {
            // Column 6 is a timing line, so the pairs move one to the left from here: 5 and 4, 3
            // and 2, 1 and 0.
            if (right == 6)
                right = 5;
            // The pairs alternate in direction, starting upward: at size 21, right is 20 and 21 &
            // 2 is 0; the next pair, at 18, gives 19 & 2 = 2 and runs down.
            const bool upward = ((right + 1) & 2) == 0;
            for (int vert = 0; vert < m_size; ++vert) {
                const int y = upward ? m_size - 1 - vert : vert;
                for (int j = 0; j < 2; ++j) {
                    const int x = right - j;
                    if (isFunction(x, y))
                        continue;
                    // Cells left over when the codewords run out count as 0 and are masked like
                    // the rest.
                    bool bit = false;
                    if (i < total) {
                        bit = (quint8(codewords.at(i >> 3)) >> (7 - (i & 7))) & 1;
                        ++i;
                    }
                    // Mask 0 on every data module.
                    set(x, y, bit != ((x + y) % 2 == 0), false);
                }
            }
        }
    }

private:
    void finder(int cx, int cy)
    {
        for (int dy = -4; dy <= 4; ++dy) {
            for (int dx = -4; dx <= 4; ++dx) {
                // Rings 2 and 4 are light: the gap inside the finder and the separator around it.
                const int dist = qMax(qAbs(dx), qAbs(dy));
                set(cx + dx, cy + dy, dist != 2 && dist != 4);
            }
        }
    }

    int m_size;
    QVector<bool> m_dark;
    QVector<bool> m_function;
};

} // namespace

namespace Hmi {

CodeMatrix encodeQr(const QString &text)
{
    const QByteArray data = cutUtf8(text.toUtf8());
    int version = 0;
    // The 16 extra bits are 4 for the mode, 8 for the length and 4 for the terminator. 14 bytes
    // need 128 bits and fit the first row; 15 need 136 and take the second. version is an index,
    // one below the version's number.
    while (version < 6 && kVersions[version].dataCodewords * 8 < 8 * data.size() + 16)
        ++version;
    if (version == 6)
        return CodeMatrix();
    const QrVersion &v = kVersions[version];
    const int capacity = v.dataCodewords * 8;

    BitStream bits;
    bits.put(0x4, 4);
    bits.put(data.size(), 8);
    for (const char c : data)
        bits.put(quint8(c), 8);
    bits.put(0, qMin(4, capacity - bits.size()));
    bits.put(0, (8 - bits.size() % 8) % 8);
    // Fills the unused codewords with two alternating pad bytes, 0xEC first.
    for (bool ec = true; bits.size() < capacity; ec = !ec)
        bits.put(ec ? 0xEC : 0x11, 8);
    const QByteArray dataCodewords = bits.bytes().left(v.dataCodewords);

    // The division is exact for every row of kVersions, so all blocks have one length and the
    // interleaving below needs no case for a shorter one.
    const int blockLen = v.dataCodewords / v.blocks;
    QVector<QByteArray> blocks, ecc;
    for (int b = 0; b < v.blocks; ++b) {
        blocks.append(dataCodewords.mid(b * blockLen, blockLen));
        ecc.append(reedSolomon(blocks.last(), v.ecPerBlock));
    }
    QByteArray sequence;
    // Takes the first byte of each block, then the second, and so on, which spreads local damage
    // over the blocks. With two blocks of 32 the order is 0, 32, 1, 33.
    for (int i = 0; i < blockLen; ++i)
        for (const QByteArray &block : blocks)
            sequence.append(block.at(i));
    for (int i = 0; i < v.ecPerBlock; ++i)
        for (const QByteArray &block : ecc)
            sequence.append(block.at(i));

    QrGrid grid(21 + 4 * version);
    grid.drawFunctionPatterns(v.alignment);
    grid.placeData(sequence);

    CodeMatrix m;
    m.width = m.height = grid.size();
    m.modules.resize(grid.size() * grid.size());
    for (int y = 0; y < grid.size(); ++y)
        for (int x = 0; x < grid.size(); ++x)
            m.modules[y * grid.size() + x] = grid.dark(x, y) ? '\1' : '\0';
    return m;
}

} // namespace Hmi
