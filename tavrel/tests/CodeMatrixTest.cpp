// The Code 128 and QR encoders, checked module for module against segno and
// by decoding drawn symbols with zbarimg.

#include <tavrel/paint/HmiPaintHelpers.h>

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <MissingPeer.h>

#include <thread>
#include <vector>

namespace {

QString tool(const char *name)
{
    // The result is an empty string when the program is not on the search path, which is what
    // SetUp tests for.
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// An empty result stands for a timeout or a program that could not start, and exitCode is left
// untouched then. Only standard output is returned, so a Python traceback does not end up in a
// matrix.
QByteArray run(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000)) {
        p.kill();
        // The second wait lets the killed process be reaped before QProcess is destroyed.
        p.waitForFinished(5000);
        return QByteArray();
    }
    if (exitCode)
        *exitCode = p.exitCode();
    return p.readAllStandardOutput();
}

// segno's symbol of the bytes at the version, level M, mask 0, as rows of 0 and 1.
// Debian's segno 1.4.1 pads a stream that already ends on a byte boundary with
// a further zero byte; the reference gets the standard padding back.
QByteArray segnoMatrix(const QByteArray &bytes, int version)
{
    // The replacement padding appends zeros up to the next byte boundary. A length of 12 bits gets
    // (8 - 4) % 8 = 4 zeros, and 16 gets (8 - 0) % 8 = 0; without the outer modulo it would get 8.
    const QString script = QStringLiteral(
        "import segno, sys\n"
        "from segno import consts, encoder\n"
        "def padding(buff, version, length):\n"
        "    if version not in (consts.VERSION_M1, consts.VERSION_M3):\n"
        "        buff.extend([0] * ((8 - length % 8) % 8))\n"
        "encoder.write_padding_bits = padding\n"
        "q = segno.make_qr(bytes.fromhex(sys.argv[1]), version=int(sys.argv[2]), error='m', mask=0,\n"
        "                  boost_error=False, mode='byte')\n"
        "print('\\n'.join(''.join(str(b) for b in row) for row in q.matrix))\n");
    // The bytes travel as hex, so UTF-8 text does not depend on how the process arguments are
    // encoded. Trimming removes the newline added by print, because rows() ends without one.
    return run(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"), script, QString::fromLatin1(bytes.toHex()), QString::number(version)})
        .trimmed();
}

QByteArray rows(const Hmi::CodeMatrix &m)
{
    QByteArray out;
    for (int y = 0; y < m.height; ++y) {
        if (y)
            out.append('\n');
        for (int x = 0; x < m.width; ++x)
            out.append(m.at(x, y) ? '1' : '0');
    }
    return out;
}

// Reads one of the two copies of the 15 format bits, least significant first. The first copy bends
// around the top left finder and steps over the timing patterns in row 6 and column 6: bit 6 sits
// at (8, 7), bit 8 at (7, 8), and bits 9 to 14 run from x = 5 down to 0. The second copy puts bits
// 0 to 7 leftwards from the right edge in row 8, and bits 8 to 14 downwards in column 8 from y = n
// - 7 to n - 1.
int formatBits(const Hmi::CodeMatrix &m, bool second)
{
    const int n = m.width;
    int bits = 0;
    for (int i = 0; i < 15; ++i) {
        int x, y;
        if (!second) {
            if (i <= 5) { x = 8; y = i; }
            else if (i == 6) { x = 8; y = 7; }
            else if (i == 7) { x = 8; y = 8; }
            else if (i == 8) { x = 7; y = 8; }
            else { x = 14 - i; y = 8; }
        } else if (i < 8) {
            x = n - 1 - i; y = 8;
        } else {
            x = 8; y = n - 15 + i;
        }
        if (m.at(x, y))
            bits |= 1 << i;
    }
    return bits;
}

// Draws the matrix at 4 px per module with a light border and decodes it.
QByteArray decode(const Hmi::CodeMatrix &m, bool qr, const QStringList &extra = {})
{
    // 16 px is four modules at this scale, the quiet zone a QR symbol needs. A bar code matrix is
    // one module high, so it gets a fixed 120 px instead of a height scaled from its rows.
    const int border = 16;
    const int w = m.width * 4, h = qr ? m.height * 4 : 120;
    QImage image(w + 2 * border, h + 2 * border, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is saved.
        QPainter p(&image);
        hmiDrawCodeMatrix(&p, QRectF(border, border, w, h), m, Qt::black, Qt::white, false);
    }
    // The directory is deleted when this function returns, so the decoder has to finish before
    // that; run() waits for it.
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("code.png"));
    image.save(png);
    return run(tool("zbarimg"), QStringList{QStringLiteral("--quiet"), QStringLiteral("--raw")} + extra + QStringList{png});
}

class CodeMatrixTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Generating a real one-byte symbol also catches a Python that starts but cannot import
        // segno, since nothing reaches standard output then.
        if (tool("zbarimg").isEmpty() || segnoMatrix("A", 1).isEmpty())
            QUORVANTIS_MISSING_PEER("zbarimg (zbar-tools) and python3-segno are needed");
    }
};

} // namespace

TEST_F(CodeMatrixTest, CodeRoad)
{
    const Hmi::CodeMatrix qr = Hmi::encodeQr(QStringLiteral("HELLO-HMI-12345"));
    // Version 2 is 17 + 4 * 2 = 25 modules wide. The text would fit version 1 in alphanumeric mode
    // (20 characters at level M), but byte mode stops at 14 bytes there, so the width also pins
    // the mode.
    EXPECT_EQ(qr.width, 25);
    EXPECT_EQ(qr.height, 25);
    EXPECT_EQ(rows(qr), segnoMatrix("HELLO-HMI-12345", 2));
    EXPECT_EQ(decode(qr, true).trimmed(), QByteArray("HELLO-HMI-12345"));

    const Hmi::CodeMatrix bar = Hmi::encodeCode128(QStringLiteral("HMI"));
    // Start, three characters and check take 5 * 11 modules, the stop 13 and the light margins 8,
    // together 76. The check is (104 + 1 * 40 + 2 * 45 + 3 * 41) % 103 = 357 % 103 = 48.
    EXPECT_EQ(bar.width, 76);
    EXPECT_EQ(bar.height, 1);
    // Start B, H, M, I, check 48, stop, between four light modules on either side.
    const QByteArray expected = QByteArray("0000") + "11010010000" + "11000101000" + "10111011000" + "11000100010"
                                + "11101110110" + "1100011101011" + "0000";
    EXPECT_EQ(rows(bar), expected);
    EXPECT_EQ(decode(bar, false, {QStringLiteral("-Sqrcode.disable")}).trimmed(), QByteArray("HMI"));
}

TEST_F(CodeMatrixTest, QrTableAgainstSegnoAndZbar)
{
    const QString chinese = QStringLiteral("温度传感器一号：二十五摄氏度");
    // The lengths come in pairs around each version's byte capacity at level M: 14 bytes still fit
    // version 1 and 15 need version 2. Version 6 is the largest expected, so 107 bytes are cut to
    // 106. The Chinese text has 14 characters of three bytes, which fills the 42 bytes of version
    // 3 exactly.
    const struct
    {
        QString text;
        int version;
        QByteArray encoded; // the bytes the symbol must hold
    } cases[] = {
        {QString(14, 'a'), 1, QByteArray(14, 'a')},   {QString(15, 'b'), 2, QByteArray(15, 'b')},
        {QString(26, 'c'), 2, QByteArray(26, 'c')},   {QString(27, 'd'), 3, QByteArray(27, 'd')},
        {QString(42, 'e'), 3, QByteArray(42, 'e')},   {QString(43, 'f'), 4, QByteArray(43, 'f')},
        {QString(62, 'g'), 4, QByteArray(62, 'g')},   {QString(63, 'h'), 5, QByteArray(63, 'h')},
        {QString(84, 'i'), 5, QByteArray(84, 'i')},   {QString(85, 'j'), 6, QByteArray(85, 'j')},
        {QString(106, 'k'), 6, QByteArray(106, 'k')}, {QString(107, 'l'), 6, QByteArray(106, 'l')},
        {chinese, 3, chinese.toUtf8()},
        // 36 three-byte characters: the cut falls inside the 36th, which is dropped whole.
        {QString(36, QChar(0x6E29)), 6, QString(35, QChar(0x6E29)).toUtf8()},
    };
    for (const auto &c : cases) {
        // The label counts the bytes of the input, before any cut.
        const std::string label = std::to_string(c.text.toUtf8().size()) + " bytes";
        const Hmi::CodeMatrix m = Hmi::encodeQr(c.text);
        EXPECT_EQ(m.width, 17 + 4 * c.version) << label;
        EXPECT_EQ(rows(m), segnoMatrix(c.encoded, c.version)) << label;
        // Level M and mask 0 make all five format data bits zero, and so their error correction
        // bits too. What remains is the fixed XOR pattern 0x5412, expected in both copies.
        EXPECT_EQ(formatBits(m, false), 0x5412) << label;
        EXPECT_EQ(formatBits(m, true), 0x5412) << label;
        // Binary output is compared untrimmed, so a lost or added byte shows up.
        EXPECT_EQ(decode(m, true, {QStringLiteral("-Sbinary")}), c.encoded) << label;
    }
}

TEST_F(CodeMatrixTest, Code128Table)
{
    // Characters outside printable ASCII are expected to vanish without a substitute, which is why
    // the last case keeps two adjacent spaces. When nothing encodable is left, the symbol reads
    // HMI.
    const struct
    {
        QString text;
        QByteArray decoded;
    } cases[] = {
        {QString(), "HMI"},
        {QStringLiteral("\t\xE4\xF6"), "HMI"},
        {QStringLiteral("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~ "), "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~ "},
        {QStringLiteral("Temp\u00E9rature \u6E29 A-1"), "Temprature  A-1"},
    };
    for (const auto &c : cases) {
        const Hmi::CodeMatrix m = Hmi::encodeCode128(c.text);
        // Each character takes one 11-module symbol, with two more for start and check, then 13
        // for the stop and 8 for the margins. The fallback HMI gives 11 * 5 + 21 = 76.
        EXPECT_EQ(m.width, 11 * (c.decoded.size() + 2) + 13 + 8) << c.decoded.constData();
        // Only the decoder's final newline is cut. Trimming would also remove the space that ends
        // the punctuation case.
        EXPECT_EQ(decode(m, false, {QStringLiteral("-Sqrcode.disable")}).chopped(1), c.decoded) << c.decoded.constData();
    }
    EXPECT_EQ(rows(Hmi::encodeCode128(QString())), rows(Hmi::encodeCode128(QStringLiteral("HMI"))));
}

TEST(CodeMatrix, ThreadsEncodingAtOnceAgree)
{
    const QString text = QStringLiteral("PUMP-07 RUN 1450 rpm; line 3, cell B; operator 42");
    // The vector has its full size before the threads start, so each one writes its own element
    // and nothing is reallocated under them.
    std::vector<QByteArray> results(8);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop changes it while earlier threads may still
    // be running.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] { results[i] = Hmi::encodeQr(text).modules; });
    for (std::thread &t : threads)
        t.join();
    for (const QByteArray &r : results)
        EXPECT_EQ(r, results.front());

    // Nine modules are declared but eight bytes are stored, so even (0, 0), whose byte is set, has
    // to read as light.
    Hmi::CodeMatrix shortBytes;
    shortBytes.width = shortBytes.height = 3;
    shortBytes.modules = QByteArray(8, '\1');
    EXPECT_FALSE(shortBytes.at(0, 0));
    const Hmi::CodeMatrix m = Hmi::encodeQr(QStringLiteral("x"));
    // A one-character symbol is version 1, 21 modules wide, and its corner is a dark finder
    // module. Index 21 is therefore the first one past the edge in either direction.
    EXPECT_TRUE(m.at(0, 0));
    EXPECT_FALSE(m.at(-1, 0));
    EXPECT_FALSE(m.at(21, 0));
    EXPECT_FALSE(m.at(0, 21));
}
