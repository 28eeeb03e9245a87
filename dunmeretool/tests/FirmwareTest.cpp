/*
 * Follows firmware from Intel HEX text to a module. The first tests feed generated records to the
 * reader and compare the image or the refusal with known bytes, with Python's intelhex, with
 * objcopy's output or with an oracle computed beside the input. The later ones send images through
 * a worker or the upgrade dialog to a local socket or a simulated module, then look at row texts,
 * message boxes and the bytes that arrived. The dialog works on while the event loop turns, so its
 * tests press start, pump the loop until the upgrade is over and then read the results.
 */
#include "HexRecords.h"
#include "ModalScript.h"
#include "ModuleSimulator.h"
#include "ToolFolder.h"
#include "ToolSession.h"

#include <dunmeretool/link/FirmwareDialog.h>
#include <dunmeretool/link/IntelHexImage.h>
#include <dunmeretool/link/TCPThread.h>
#include <dunmeretool/model/module.h>

#include <gtest/gtest.h>

#include <MissingPeer.h>
#include <PrintQt.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include <unistd.h>

namespace {

// The types used below: 0 carries data, 1 ends the file, 2 sets a segment base, 4 gives the upper
// 16 address bits and 5 a start address.
QByteArray record(int type, quint16 address, const QByteArray &data) { return intelHexRecord(type, address, data); }

// Returns whatever image the reader left, also after a failure; a caller that needs the verdict
// passes ok.
QByteArray imageOf(const QByteArray &hex, bool *ok = nullptr)
{
    QBuffer buffer;
    // setData has no effect on an open buffer, so the text goes in before open.
    buffer.setData(hex);
    buffer.open(QIODevice::ReadOnly);
    QByteArray image;
    const bool read = IntelHexImage().read(buffer, image);
    if (ok)
        *ok = read;
    return image;
}

// python3-intelhex's reading of the same file, gaps as zero bytes.
QByteArray intelhexReading(const QByteArray &hex)
{
    QProcess python;
    // The image comes back as hex digits, so no byte is altered by the text stream. A script that
    // fails prints none and gives an empty array, which differs from the non-empty image of each
    // case.
    python.start("/usr/bin/python3",
                 {"-c", "import sys, intelhex\n"
                        "h = intelhex.IntelHex(sys.stdin)\nh.padding = 0\n"
                        "sys.stdout.write(h.tobinstr(start=h.minaddr(), end=h.maxaddr()).hex())"});
    python.write(hex);
    python.closeWriteChannel();
    python.waitForFinished(10000);
    return QByteArray::fromHex(python.readAllStandardOutput());
}

bool intelhexInstalled()
{
    // execute gives a negative number when the program cannot be started, so 0 means that both
    // python3 and the module are there.
    return QProcess::execute("/usr/bin/python3", {"-c", "import intelhex"}) == 0;
}

TEST(IntelHex, ReadsAsPythonIntelhexDoes)
{
    if (!intelhexInstalled())
        QUORVANTIS_MISSING_PEER("python3-intelhex");
    const QByteArray first = QByteArray::fromHex("00112233445566778899AABBCCDDEEFF");
    const QByteArray second = QByteArray::fromHex("0102030405");
    struct Case {
        const char *name;
        QByteArray hex;
        QByteArray image;
        bool sameAsIntelhex;
    };
    // The image begins at the first data address, not at 0. With the upper half 0x0800 the first
    // 16 bytes lie at 0x08000000 and the next five at 0x08000020, so 16 zeros stand between them.
    // The segment case puts its data at 0x1000 * 16 + 0x10 = 0x10010 and still gives just five
    // bytes.
    const QList<Case> cases{
        {"linear address and a 16-byte gap",
         record(4, 0, QByteArray::fromHex("0800")) + record(0, 0, first) + record(0, 32, second) + record(1, 0, {}),
         first + QByteArray(16, '\0') + second, true},
        {"segment address 0x1000",
         record(2, 0, QByteArray::fromHex("1000")) + record(0, 0x10, second) + record(1, 0, {}), second, true},
        {"blank lines after the end",
         record(0, 0, second) + record(1, 0, {}) + "\r\n\r\n", second, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(imageOf(c.hex), c.image) << c.name;
        if (c.sameAsIntelhex) {
            EXPECT_EQ(imageOf(c.hex), intelhexReading(c.hex)) << c.name;
        }
    }
}

// What the reader says of a file it refuses; empty when it takes the file.
QString refusalOf(const QByteArray &hex)
{
    QBuffer buffer;
    buffer.setData(hex);
    buffer.open(QIODevice::ReadOnly);
    QByteArray image;
    IntelHexImage reader;
    const bool read = reader.read(buffer, image);
    // Verdict, message and image have to agree, and each file that goes through this helper is
    // checked for it: success leaves no message, refusal leaves a message and no image.
    EXPECT_EQ(read, reader.error().isEmpty()) << reader.error().toStdString();
    EXPECT_TRUE(read || image.isEmpty()) << "a refused file gives no image";
    return reader.error();
}

TEST(IntelHex, RefusesAFileThatIsNotWholeWithItsReason)
{
    QByteArray badCheck = record(0, 0, "abc");
    // A record ends in two check digits, CR and LF, so size - 3 is the last check digit. Swapping
    // it for a different digit makes the sum wrong while the record keeps its length.
    badCheck[badCheck.size() - 3] = badCheck[badCheck.size() - 3] == '0' ? '1' : '0';
    const QByteArray data = record(0, 0, QByteArray::fromHex("010203"));
    const struct
    {
        const char *name;
        QByteArray hex;
        const char *reason;
    } cases[] = {
        {"a wrong check byte", data + badCheck + record(1, 0, {}), "第2行的校验字节不对"},
        {"a record cut short", ":0500000001\r\n", "第1行的记录不完整"},
        {"no end record", data, "文件没有结束记录，可能不完整"},
        {"an empty file", "", "文件没有结束记录，可能不完整"},
        {"the end record alone", record(1, 0, {}), "文件没有数据"},
        {"an address record and the end", record(4, 0, QByteArray::fromHex("0800")) + record(1, 0, {}), "文件没有数据"},
        {"a record of no known type", data + record(6, 0, {}) + record(1, 0, {}), "第2行的记录类型未知"},
        {"a record below the image", data + record(0, 0, "x") + record(1, 0, {}), "第2行的地址不接续前面的数据"},
        // Its last bytes belong at 0x10000 and 0x10001, the segment's first: not straight on at 0x20000.
        {"a segment's record past its 64 KiB end", record(2, 0, QByteArray::fromHex("1000")) + record(0, 0xFFFE, "wrap")
             + record(1, 0, {}), "第2行的数据越过段的64 KiB末尾，会回绕到段首"},
        {"the same in the segment of base 0", record(2, 0, QByteArray::fromHex("0000")) + record(0, 0xFFFF, "ab")
             + record(1, 0, {}), "第2行的数据越过段的64 KiB末尾，会回绕到段首"},
        {"two files joined", data + record(1, 0, {}) + "\r\n" + record(0, 3, "x") + record(1, 0, {}),
         "第4行在结束记录之后"},
        {"a second end record", data + record(1, 0, {}) + record(1, 0, {}), "第3行在结束记录之后"},
        {"16 bytes with 16 MiB of gaps",
         record(0, 0, "x") + record(4, 0, QByteArray::fromHex("0100")) + record(0, 0, QByteArray(15, 'y'))
             + record(1, 0, {}),
         "文件的空隙（16777215字节）远大于它的数据（16字节）"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(refusalOf(c.hex), QString::fromUtf8(c.reason)) << c.name;
    EXPECT_EQ(refusalOf(record(5, 0, QByteArray::fromHex("08000101")) + data + record(1, 0, {})), QString())
        << "a start address is no end";
    // 0xFFFC plus four bytes ends exactly at 0x10000, which is still inside the segment; a fifth
    // byte would wrap.
    EXPECT_EQ(imageOf(record(2, 0, QByteArray::fromHex("1000")) + record(0, 0xFFFC, "last") + record(1, 0, {})), "last")
        << "a record that ends at its segment's end";
    // Six bytes from 0x0001FFFE run to 0x00020003. A linear address carries into the upper half
    // where a segment's offset would return to 0.
    EXPECT_EQ(imageOf(record(4, 0, QByteArray::fromHex("0001")) + record(0, 0xFFFE, "onward") + record(1, 0, {})),
              "onward")
        << "a linear record goes on past 64 KiB";
    EXPECT_EQ(imageOf(record(5, 0, QByteArray::fromHex("08000101")) + data + record(1, 0, {})),
              QByteArray::fromHex("010203"));
}

// Any file cut short, at a line's end or within a line, is refused; only the whole file is read, into
// the bytes its records hold.
TEST(IntelHex, AFileCutAnywhereIsRefused)
{
    // The seed is fixed, so a failing round comes up again with the same file on the next run.
    QRandomGenerator random(184);
    for (int round = 0; round < 20; ++round) {
        QByteArray whole, bytes;
        const int records = 1 + int(random.bounded(12));
        for (int r = 0; r < records; ++r) {
            QByteArray line(1 + int(random.bounded(16)), '\0');
            for (char &b : line)
                b = char(random.bounded(256));
            // The address is the number of bytes so far, so the records follow on without gaps and
            // the image equals their plain concatenation. At most 12 * 16 = 192 bytes come
            // together, well within 16 bits.
            whole += record(0, quint16(bytes.size()), line);
            bytes += line;
        }
        whole += record(1, 0, {});
        EXPECT_EQ(imageOf(whole), bytes) << round;
        // Cut 0 is the empty file. Cuts at size - 2 and size - 1 are left out, because they take
        // away just the line end and leave a complete end record.
        for (int cut = 0; cut < whole.size() - 2; ++cut) {
            SCOPED_TRACE(testing::Message() << round << " cut at " << cut << " of " << whole.size());
            EXPECT_FALSE(refusalOf(whole.left(cut)).isEmpty());
        }
    }
}

// Images of random records joined as `cat` joins files: the first alone is taken whole, the joined file is
// refused at the first record past the first end record, whatever blank lines lie between.
TEST(IntelHex, JoinedFilesAreRefusedAtTheSecondFilesFirstRecord)
{
    QRandomGenerator random(198);
    // Gives a file that starts at address 0 and, through lines, its number of lines: one for each
    // data record and one for the end record.
    auto randomFile = [&random](int *lines) {
        QByteArray hex;
        *lines = 0;
        const int records = 1 + int(random.bounded(20));
        for (int r = 0, at = 0; r < records; ++r, ++*lines) {
            QByteArray line(1 + int(random.bounded(32)), '\0');
            for (char &b : line)
                b = char(random.bounded(256));
            hex += record(0, quint16(at), line);
            at += line.size();
        }
        ++*lines;
        return hex + record(1, 0, {});
    };
    for (int round = 0; round < 200; ++round) {
        int firstLines = 0, secondLines = 0;
        const QByteArray first = randomFile(&firstLines);
        // None, one or two blank lines.
        const QByteArray blanks = QByteArray("\r\n").repeated(int(random.bounded(3)));
        const QByteArray joined = first + blanks + randomFile(&secondLines);
        SCOPED_TRACE(testing::Message() << "round " << round);
        EXPECT_EQ(refusalOf(first + blanks), QString());
        EXPECT_EQ(refusalOf(joined),
                  QStringLiteral("第%1行在结束记录之后").arg(firstLines + blanks.count('\n') + 1));
    }
}

// A file is refused for its gaps only when they pass both the allowance every file has and sixteen padding
// bytes for each data byte; the oracle counts the gaps from the records it wrote.
TEST(IntelHex, AFileOfGapsFarLargerThanItsDataIsRefused)
{
    QRandomGenerator random(1981);
    for (int round = 0; round < 300; ++round) {
        QByteArray hex;
        qint64 data = 0, padding = 0;
        quint32 next = 0;
        const int records = 1 + int(random.bounded(6));
        for (int r = 0; r < records; ++r) {
            // The range is itself random, from 2^10 to 2^21, so that small gaps and gaps of nearly
            // 2 MiB both turn up. The first record has no gap, as the image begins wherever that
            // record lies.
            const quint32 gap = r == 0 ? 0 : quint32(random.bounded(1u << (10 + random.bounded(12))));
            const quint32 address = next + gap;
            const int length = 1 + int(random.bounded(255));
            // The upper half of the address must be two bytes, hence four digits: address
            // 0x00201234 gives 0020. It is written ahead of each data record, whether or not it
            // changed.
            hex += record(4, 0, QByteArray::fromHex(QByteArray::number(address >> 16, 16).rightJustified(4, '0')));
            // A record that crosses a 64 KiB boundary would wrap its offset: each stays within its page.
            const int fits = int(qMin<quint32>(quint32(length), 0x10000 - (address & 0xFFFF)));
            hex += record(0, quint16(address & 0xFFFF), QByteArray(fits, 'd'));
            data += fits;
            padding += gap;
            // Counts the bytes really written, not the length drawn, so the next gap is measured
            // from the true end.
            next = address + quint32(fits);
        }
        hex += record(1, 0, {});
        // 256 << 10 is 262144. These files hold at most 6 * 255 = 1530 data bytes, sixteen times
        // which is 24480, so in this test the first limit decides: 262144 bytes of gaps are taken
        // and 262145 are refused.
        const bool sparse = padding > (256 << 10) && padding > 16 * data;
        SCOPED_TRACE(testing::Message() << "round " << round << ": " << data << " data bytes, " << padding
                                        << " padding");
        EXPECT_EQ(refusalOf(hex),
                  sparse ? QStringLiteral("文件的空隙（%1字节）远大于它的数据（%2字节）").arg(padding).arg(data)
                         : QString());
        if (!sparse) {
            // An accepted file's gaps are part of its image, so the size is data and padding
            // together.
            EXPECT_EQ(imageOf(hex).size(), data + padding);
        }
    }
}

TEST(IntelHex, RefusesAnImageLargerThanAnyFirmware)
{
    // Each step of 16 MiB lies within the largest gap; together they pass the largest image.
    QByteArray hex;
    // step * 256 in the upper 16 bits is step * 16 MiB: 0x0100 for the first step, 0x0200 for the
    // second.
    for (int step = 1; step <= IntelHexImage::kLargestImage / (16 << 20) + 2; ++step)
        hex += record(4, 0, QByteArray::fromHex(QByteArray::number(step * 256, 16).rightJustified(4, '0')))
               + record(0, 0, "x");
    bool ok = true;
    const QByteArray image = imageOf(hex + record(1, 0, {}), &ok);
    EXPECT_FALSE(ok);
    // The size is checked as well as the verdict, so a reader that refused only after building too
    // large an image would fail too.
    EXPECT_LE(image.size(), IntelHexImage::kLargestImage);
}

TEST(IntelHex, TheObjcopyFileOfThreeBytes)
{
    QTemporaryDir dir;
    QFile bin(dir.filePath("image.bin"));
    ASSERT_TRUE(bin.open(QIODevice::WriteOnly));
    bin.write(QByteArray::fromHex("010203"));
    // Closing writes the bytes out of the stream's buffer; objcopy might otherwise find an empty
    // file.
    bin.close();
    if (QProcess::execute("objcopy", {"-I", "binary", "-O", "ihex", "--change-addresses", "0x08000000",
                                      dir.filePath("image.bin"), dir.filePath("image.hex")})
        != 0)
        QUORVANTIS_MISSING_PEER("objcopy (binutils)");
    QFile hex(dir.filePath("image.hex"));
    ASSERT_TRUE(hex.open(QIODevice::ReadOnly));
    // The records start at 0x08000000, yet the image is three bytes long: the base address does
    // not turn into padding.
    EXPECT_EQ(imageOf(hex.readAll()), QByteArray::fromHex("010203"));
}

// The firmware port played by the test: what arrives, one read at a time.
TEST(FirmwareStream, GoesInPacedPiecesOf512)
{
    ToolFolder folder;
    QTcpServer server;
    // Without a port number the system picks a free one, which then takes the place of the
    // firmware port.
    ASSERT_TRUE(server.listen(QHostAddress("127.0.0.1")));
    LinkPortsOverride ports;
    moduleLinkPorts().firmware = server.serverPort();
    QList<int> reads;
    std::unique_ptr<QTcpSocket> peer;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        peer.reset(server.nextPendingConnection());
        // Takes whatever has arrived at each signal, so the list shows the spacing of the writes:
        // pieces sent without a pause could merge into one read.
        QObject::connect(peer.get(), &QTcpSocket::readyRead, [&] { reads.append(int(peer->readAll().size())); });
    });
    module coupler("TR-EC16", "TR-EC16");
    coupler.setNetwork("127.0.0.1");
    coupler.firmwareImage = QByteArray(600, '\x5A');
    coupler.firmwareHeader = firmwareHeaderFor(coupler.firmwareImage);
    TCPThread worker;
    EXPECT_EQ(worker.sendFirmwareImage(&coupler), 1);
    // Lets the last piece arrive after the sending call has returned.
    QTest::qWait(100);
    // The header is 12 bytes; of the 600 image bytes 512 go first and 88 remain.
    EXPECT_EQ(reads, (QList<int>{12, 512, 88}));
}

class Firmware : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!simulator.startNetwork("127.0.0.2"))
            QUORVANTIS_MISSING_PEER("the module simulator (python3): " << qPrintable(simulator.startFailure()));
        ports.useSimulator(simulator);
        simulator.set("image", "EEEE");
    }

    // Returns the file's path. The QFile closes at the end of the function, so the text is
    // complete on disk before a dialog opens it.
    QString hexFile(const QString &name, const QByteArray &text)
    {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return file.fileName();
    }

    // The fixture owns the module and the dialog gets a plain pointer, so the vector must keep it
    // for as long as that dialog is in use.
    module *coupler(const QString &address)
    {
        couplers.emplace_back(new module("TR-EC16", "TR-EC16"));
        couplers.back()->setNetwork(address);
        return couplers.back().get();
    }

    // Types the file into every row's file cell and presses the start button.
    void start(FirmwareDialog &dialog, const QString &file)
    {
        auto *table = dialog.findChild<QTableWidget *>("tableWidget");
        for (int row = 0; row < table->rowCount(); ++row) {
            auto *path = table->cellWidget(row, 3)->findChild<QLineEdit *>("lineEdit");
            path->clear();
            QTest::keyClicks(path, file);
        }
        QTest::mouseClick(dialog.findChild<QPushButton *>("pushButton"), Qt::LeftButton);
    }

    // Asks for two things: that the upgrade ends within pumpUntil's limit and that the start
    // button can be pressed again.
    bool finished(FirmwareDialog &dialog)
    {
        return pumpUntil([&] { return !dialog.isUpgrading(); })
               && dialog.findChild<QPushButton *>("pushButton")->isEnabled();
    }

    QTemporaryDir dir;
    ToolFolder folder;
    ModuleSimulator simulator;
    LinkPortsOverride ports;
    // Declared last and so destroyed first. Dialogs are locals of the test bodies and are gone by
    // then.
    std::vector<std::unique_ptr<module>> couplers;
};

TEST_F(Firmware, ThreeBytesReachTheModuleAndItsRowCompletes)
{
    const QString file = hexFile("three.hex", record(0, 0, QByteArray::fromHex("010203")) + record(1, 0, {}));
    FirmwareDialog dialog;
    // The simulator was started for the first address; the second row stands for a module that
    // does not answer.
    dialog.setCouplers({coupler("127.0.0.2"), coupler("127.0.0.20")});
    dialog.show();
    ModalScript modals;
    start(dialog, file);
    // start returns while the workers are still busy, so this attempt to close falls into the
    // running upgrade and must be answered with a box.
    closeWithTitleBar(&dialog);
    EXPECT_TRUE(dialog.isVisible()) << "no closing while the workers run";
    EXPECT_EQ(modals.boxes, QStringList{"提示|固件升级进行中，请等待完成"});
    ASSERT_TRUE(finished(dialog));
    EXPECT_EQ(simulator.bytes("image"), QByteArray::fromHex("010203"));
    EXPECT_TRUE(simulator.text("log").contains("f"));
    auto *table = dialog.findChild<QTableWidget *>("tableWidget");
    EXPECT_EQ(table->item(0, 4)->text(), "下载完成");
    EXPECT_EQ(table->item(1, 4)->text(), "连接超时") << "127.0.0.2 does not report for 127.0.0.20";
    // The module object gives up its copy of the image once the upgrade is over.
    EXPECT_TRUE(couplers.front()->firmwareImage.isEmpty());

    QHeaderView *header = table->horizontalHeader();
    // Clicks 20 pixels into the header of column 4, the state column. Sorting by it moves the
    // completed row from 0 to 1, which the address in column 1 confirms.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(4) + 20, 5));
    EXPECT_EQ(table->item(1, 4)->text(), "下载完成") << "completed rows go last";
    EXPECT_EQ(table->item(1, 1)->text(), "127.0.0.2");
    saveScreenshot(&dialog, "firmware");
}

// A file that is not whole reaches no module: the box names the file, its module and the reason, and
// the module keeps its image.
TEST_F(Firmware, AFileThatIsNotWholeSendsNothingAndSaysWhy)
{
    QByteArray bad = record(0, 0, QByteArray::fromHex("010203"));
    bad[bad.size() - 3] = bad[bad.size() - 3] == '0' ? '1' : '0';
    // Half of a module's image, cut at a line's end: no end record.
    QByteArray half;
    // 0x8000 bytes in lines of 16 make 2048 whole records, so nothing but the missing end record
    // gives the cut away.
    for (int at = 0; at < 0x8000; at += 16)
        half += record(0, quint16(at), QByteArray(16, char(at / 16)));
    auto image = [](int from, int bytes) {
        QByteArray hex;
        for (int at = from; at < from + bytes; at += 16)
            hex += record(0, quint16(at), QByteArray(16, char(at / 16)));
        return hex + record(1, 0, {});
    };
    QByteArray sparse;
    // page * 256 in the upper 16 bits is page * 16 MiB. Four records of 16 bytes make 64 data
    // bytes, and the three gaps of 16777216 - 16 = 16777200 bytes add up to the 50331600 in the
    // expected text.
    for (int page = 0; page < 4; ++page)
        sparse += record(4, 0, QByteArray::fromHex(QByteArray::number(page * 256, 16).rightJustified(4, '0')))
                  + record(0, 0, QByteArray(16, char(page)));
    sparse += record(1, 0, {});
    const struct
    {
        const char *name;
        QByteArray hex;
        const char *reason;
    } files[] = {{"bad.hex", bad + record(1, 0, {}), "提供的hex文件不对: 第1行的校验字节不对"},
                 {"cut.hex", half, "提供的hex文件不对: 文件没有结束记录，可能不完整"},
                 {"end.hex", record(1, 0, {}), "提供的hex文件不对: 文件没有数据"},
                 // Two images joined as `cat a.hex b.hex` gives: sending the first alone would be told done.
                 {"joined.hex", image(0, 8192) + image(8192, 4096), "提供的hex文件不对: 第514行在结束记录之后"},
                 // 64 data bytes 16 MiB apart: 48 MiB of zeros at the module's pace.
                 {"sparse.hex", sparse, "提供的hex文件不对: 文件的空隙（50331600字节）远大于它的数据（64字节）"},
                 // A segment's record past its 64 KiB end: its last bytes belong at the segment's start.
                 {"wrapped.hex",
                  record(2, 0, QByteArray::fromHex("F000")) + record(0, 0xFF00, QByteArray(16, 'v'))
                      + record(0, 0xFFF8, QByteArray(16, 'w')) + record(1, 0, {}),
                  "提供的hex文件不对: 第3行的数据越过段的64 KiB末尾，会回绕到段首"}};
    for (const auto &file : files) {
        SCOPED_TRACE(file.name);
        // The dialog of the round before is already destroyed, so its module can go; front() below
        // then means this round's module.
        couplers.clear();
        FirmwareDialog dialog;
        dialog.setCouplers({coupler("127.0.0.2")});
        dialog.show();
        ModalScript modals;
        start(dialog, hexFile(file.name, file.hex));
        ASSERT_TRUE(finished(dialog));
        EXPECT_EQ(modals.boxes, QStringList{QStringLiteral("文件错误|TR-EC16 (127.0.0.2): %1: %2")
                                                .arg(dir.filePath(file.name), QString::fromUtf8(file.reason))});
        // A refused file must leave neither the mark on the module nor the module in a worker's
        // group, since either could lead to a transfer.
        EXPECT_EQ(couplers.front()->firmwareSelected, 0);
        EXPECT_TRUE(dialog.group(0).isEmpty());
        EXPECT_EQ(dialog.findChild<QTableWidget *>("tableWidget")->item(0, 4)->text(), "文件错误");
        // The simulator is shared by the rounds, so a stream sent in one of them would also make
        // the later ones fail.
        EXPECT_FALSE(simulator.text("log").contains("f"));
        EXPECT_EQ(simulator.bytes("image"), QByteArray::fromHex("EEEE"));
        saveScreenshot(&dialog, QStringLiteral("firmware-refused-%1").arg(QString::fromLatin1(file.name)));
    }
}

// A row whose file is refused holds no other row: the good row is sent while the box that names the
// refused file and its module is still open.
TEST_F(Firmware, ARefusedFileHoldsNoOtherRowAndIsNamedWithItsModule)
{
    const QByteArray good = record(0, 0, QByteArray::fromHex("0A0B0C")) + record(1, 0, {});
    // The null reason stands for the row whose file is good; the closing loop reads the reasons of
    // rows 1 and 2 only.
    const struct
    {
        const char *address;
        QString file;
        const char *reason;
    } rows[] = {{"127.0.0.2", hexFile("good.hex", good), nullptr},
                {"127.0.0.20", hexFile("bad.hex", ":0011"), "提供的hex文件不对"},
                {"127.0.0.21", dir.filePath("missing.hex"), "打开失败"}};
    FirmwareDialog dialog;
    QList<module *> list;
    for (const auto &row : rows)
        list << coupler(QString::fromLatin1(row.address));
    dialog.setCouplers(list);
    dialog.show();
    auto *table = dialog.findChild<QTableWidget *>("tableWidget");
    for (int r = 0; r < table->rowCount(); ++r)
        QTest::keyClicks(table->cellWidget(r, 3)->findChild<QLineEdit *>("lineEdit"), rows[r].file);
    // The box is answered only once the good row is done and its image is at its module.
    QString boxText;
    bool sentWhileOpen = false;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        // A modal box runs an event loop of its own, in which this timer still fires. OK is
        // pressed only after row 0 shows completion, so if the good row waited for the box, the
        // box would stay open.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || table->item(0, 4)->text() != "下载完成")
            return;
        boxText = box->text();
        // Read before the click, because once the box is closed the image no longer proves that it
        // was sent meanwhile.
        sentWhileOpen = simulator.bytes("image") == QByteArray::fromHex("0A0B0C");
        box->button(QMessageBox::Ok)->click();
    });
    answerer.start(50);
    QTest::mouseClick(dialog.findChild<QPushButton *>("pushButton"), Qt::LeftButton);
    ASSERT_TRUE(finished(dialog));
    EXPECT_TRUE(sentWhileOpen) << table->item(0, 4)->text().toStdString();
    const QStringList lines = boxText.split('\n');
    ASSERT_EQ(lines.size(), 2) << boxText.toStdString();
    for (int r : {1, 2}) {
        EXPECT_TRUE(lines.at(r - 1).startsWith(QStringLiteral("TR-EC16 (%1): %2: %3")
                                                   .arg(QLatin1String(rows[r].address), rows[r].file,
                                                        QString::fromUtf8(rows[r].reason))))
            << lines.at(r - 1).toStdString();
        EXPECT_EQ(table->item(r, 4)->text(), "文件错误");
        EXPECT_TRUE(table->item(r, 4)->toolTip().startsWith(QString::fromUtf8(rows[r].reason)));
        EXPECT_EQ(couplers.at(size_t(r))->firmwareSelected, 0);
    }
}

// A module that stops reading its image half-way and takes the rest later is told done once it says so,
// not failed while it was still busy.
TEST_F(Firmware, AModuleThatPausesHalfWayIsToldDoneWhenItTookTheImage)
{
    simulator.set("firmware_pause_ms", "6000");
    QByteArray lines;
    QByteArray image;
    // 0x10000 bytes in 4096 records; the last address is 0xFFF0, so quint16 holds each of them.
    // The fill byte repeats after 251 lines, or 4016 bytes, which is no multiple of 512, so two
    // blocks of 512 changing places would show.
    for (int at = 0; at < 0x10000; at += 16) {
        const QByteArray data(16, char((at / 16) % 251));
        lines += record(0, quint16(at), data);
        image += data;
    }
    FirmwareDialog dialog;
    dialog.setCouplers({coupler("127.0.0.2")});
    auto *table = dialog.findChild<QTableWidget *>("tableWidget");
    QStringList shown;
    // Collects the successive texts of the state column without repeats. The waiting text is
    // replaced by the final one, so reading the table after the upgrade would miss it.
    QObject::connect(table, &QTableWidget::itemChanged, [&](QTableWidgetItem *item) {
        if (item->column() == 4 && (shown.isEmpty() || shown.last() != item->text()))
            shown << item->text();
    });
    start(dialog, hexFile("paused.hex", lines + record(1, 0, {})));
    // The module's pause alone takes 6 seconds, so this wait gets a limit of its own of 60
    // seconds.
    ASSERT_TRUE(pumpUntil([&] { return !dialog.isUpgrading(); }, 60000));
    EXPECT_EQ(table->item(0, 4)->text(), "下载完成") << shown.join(" ").toStdString();
    EXPECT_TRUE(shown.contains("等待模块确认")) << shown.join(" ").toStdString();
    EXPECT_FALSE(shown.contains("下载出错")) << shown.join(" ").toStdString();
    EXPECT_EQ(simulator.bytes("image"), image);
}

// Twelve rows naming four files, one of them joined, one sparse and one missing: each file is read once whatever
// rows name it, every row of a refused file is named in the one box in the rows' order and sent nothing, and the
// row of the good file at the module stand-in sends that file's image.
TEST_F(Firmware, ManyRowsOfManyFilesEachSendTheirOwnFileOrAreNamed)
{
    const QString good = hexFile("good.hex", record(0, 0, QByteArray::fromHex("0A0B0C0D")) + record(1, 0, {}));
    const QString joined = hexFile("joined.hex", record(0, 0, "ab") + record(1, 0, {}) + record(0, 2, "cd") + record(1, 0, {}));
    // The second byte lies at 0x00100000, so 1048575 zeros would accompany two data bytes, beyond
    // both gap limits.
    const QString sparse = hexFile("sparse.hex", record(0, 0, "x") + record(4, 0, QByteArray::fromHex("0010"))
                                                     + record(0, 0, "y") + record(1, 0, {}));
    const QString missing = dir.filePath("missing.hex");
    const QStringList files{good, joined, sparse, missing};
    FirmwareDialog dialog;
    QList<module *> list{coupler("127.0.0.2")};
    for (int row = 1; row < 12; ++row)
        list << coupler(QStringLiteral("127.0.0.%1").arg(30 + row));
    dialog.setCouplers(list);
    dialog.show();
    auto *table = dialog.findChild<QTableWidget *>("tableWidget");
    // Rows 0, 4 and 8 name the good file and the other nine a refused one, so the box must have
    // nine lines.
    for (int row = 0; row < table->rowCount(); ++row)
        QTest::keyClicks(table->cellWidget(row, 3)->findChild<QLineEdit *>("lineEdit"), files.at(row % 4));
    ModalScript modals;
    QTest::mouseClick(dialog.findChild<QPushButton *>("pushButton"), Qt::LeftButton);
    ASSERT_TRUE(finished(dialog));
    QStringList named;
    for (int row = 0; row < 12; ++row) {
        SCOPED_TRACE(row);
        const bool refused = row % 4 != 0;
        EXPECT_EQ(table->item(row, 4)->text() == "文件错误", refused) << table->item(row, 4)->text().toStdString();
        // The mark tells that the file was taken, not that it arrived: rows 4 and 8 carry it
        // although the simulator was not started for their addresses.
        EXPECT_EQ(couplers.at(size_t(row))->firmwareSelected, refused ? 0 : 1);
        if (refused)
            named << QStringLiteral("TR-EC16 (%1): %2: ").arg(table->item(row, 1)->text(), files.at(row % 4));
    }
    ASSERT_EQ(modals.boxes.size(), 1);
    // A recorded box is title, bar and text; this drops the title and keeps everything after the
    // first bar.
    const QStringList lines = modals.boxes.first().section('|', 1).split('\n');
    ASSERT_EQ(lines.size(), named.size());
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines.at(i).startsWith(named.at(i))) << lines.at(i).toStdString();
    EXPECT_TRUE(lines.at(0).endsWith("第3行在结束记录之后")) << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).contains("远大于它的数据")) << lines.at(1).toStdString();
    EXPECT_TRUE(lines.at(2).contains("打开失败")) << lines.at(2).toStdString();
    EXPECT_EQ(simulator.bytes("image"), QByteArray::fromHex("0A0B0C0D"));
    saveScreenshot(&dialog, "firmware-many-files");
}

TEST_F(Firmware, FourRowsGoToThreeWorkersAndADroppedStreamKeepsTheOldImage)
{
    simulator.set("drop_firmware_half", "1");
    QByteArray lines;
    for (int at = 0; at < 8192; at += 16)
        lines += record(0, quint16(at), QByteArray(16, char(at / 16)));
    const QString file = hexFile("big.hex", lines + record(1, 0, {}));
    FirmwareDialog dialog;
    // A braced list is evaluated from left to right, so couplers.at(0) to at(3) are the modules of
    // rows 0 to 3.
    dialog.setCouplers({coupler("127.0.0.2"), coupler("127.0.0.21"), coupler("127.0.0.22"), coupler("127.0.0.23")});
    start(dialog, file);
    // The file is read after the click has returned, so the groups fill a little later and have to
    // be waited for.
    ASSERT_TRUE(pumpUntil([&] { return !dialog.group(0).isEmpty(); })) << "the file is read";
    // The rows are dealt out in turn: 0, 1 and 2 to the three workers, then 3 to the first again.
    EXPECT_EQ(dialog.group(0), (QList<module *>{couplers.at(0).get(), couplers.at(3).get()}));
    EXPECT_EQ(dialog.group(1), QList<module *>{couplers.at(1).get()});
    EXPECT_EQ(dialog.group(2), QList<module *>{couplers.at(2).get()});
    ASSERT_TRUE(finished(dialog));
    EXPECT_EQ(dialog.findChild<QTableWidget *>("tableWidget")->item(0, 4)->text(), "下载出错");
    // Half an image must not replace the old one.
    EXPECT_EQ(simulator.bytes("image"), QByteArray::fromHex("EEEE"));
}

} // namespace

namespace {

// The devices' own ports, 8090 and 999: the second needs root to listen on.
TEST(FirmwareOnTheDevicesPorts, ReachesTheModule)
{
    if (geteuid() != 0)
        QUORVANTIS_MISSING_PEER("listening on port 999 needs root; the other firmware tests use ports of their own");
    // The ports are fixed, so the station lies on a loopback address of this process's own: a second copy of the
    // suite running beside takes another.
    const unsigned pid = unsigned(getpid());
    // Spreads 22 bits of the process id over three octets: 70000, which is 0x11170, gives
    // 127.65.17.112. The second octet is at least 64, which keeps clear of the 127.0.0.x addresses
    // used above.
    const QString address =
        QStringLiteral("127.%1.%2.%3").arg(64 + ((pid >> 16) & 63)).arg((pid >> 8) & 255).arg(pid & 255);
    ToolFolder folder;
    ModuleSimulator simulator;
    // The link ports are passed on unchanged, so the simulator listens where the link code
    // connects by default.
    if (!simulator.startNetwork(address, {}, moduleLinkPorts().command, moduleLinkPorts().firmware))
        QUORVANTIS_MISSING_PEER("the module simulator on " << qPrintable(address) << ":8090 and :999: "
                                                            << qPrintable(simulator.startFailure()));
    module coupler("TR-EC16", "TR-EC16");
    coupler.setNetwork(address);
    // No dialog takes part, so image, header, mark and the worker's list are filled in by hand.
    coupler.firmwareImage = QByteArray::fromHex("010203");
    coupler.firmwareHeader = firmwareHeaderFor(coupler.firmwareImage);
    coupler.firmwareSelected = 1;
    TCPThread worker;
    worker.couplers = {&coupler};
    QSignalSpy states(&worker, &TCPThread::SendCurIP);
    // Called directly and not as a started thread, so the transfer is over when it returns and the
    // spy's last entry is the final state.
    worker.DownFirmware();
    ASSERT_FALSE(states.isEmpty());
    // A state report is the module's address and the row text, joined by a hash sign.
    EXPECT_EQ(states.last().at(0).toString(), address + QStringLiteral("#下载完成"));
    EXPECT_EQ(simulator.bytes("image"), QByteArray::fromHex("010203"));
}

} // namespace

namespace {

TEST(FirmwareRows, OneFileForAllCheckedRowsBothWays)
{
    ToolFolder folder;
    std::vector<std::unique_ptr<module>> couplers;
    QList<module *> list;
    for (const char *address : {"10.0.0.1", "10.0.0.2", "10.0.0.3"}) {
        couplers.emplace_back(new module("TR-EC16", "TR-EC16"));
        couplers.back()->setNetwork(address);
        list.append(couplers.back().get());
    }
    FirmwareDialog dialog;
    dialog.setCouplers(list);
    dialog.show();
    auto *table = dialog.findChild<QTableWidget *>("tableWidget");
    auto path = [table](int row) { return table->cellWidget(row, 3)->findChild<QLineEdit *>("lineEdit"); };
    QTest::keyClicks(path(0), "/firmware/a.hex");
    // Column 0 holds the row's check box. Rows start out checked, so this click takes row 2 out of
    // the copying.
    QTest::mouseClick(table->cellWidget(2, 0), Qt::LeftButton, {}, QPoint(8, 8));
    auto *same = dialog.findChild<QCheckBox *>("checkBox");
    // The click lands near the left edge at half height, where a check box has its indicator,
    // since the widget may be wider than its text.
    QTest::mouseClick(same, Qt::LeftButton, {}, QPoint(6, same->height() / 2));
    EXPECT_EQ(path(1)->text(), "/firmware/a.hex");
    EXPECT_EQ(path(2)->text(), "") << "an unchecked row keeps its file";
    // Row 1 is emptied so that the second click, which switches the option off, has something to
    // fill in again.
    path(1)->clear();
    QTest::mouseClick(same, Qt::LeftButton, {}, QPoint(6, same->height() / 2));
    EXPECT_EQ(path(1)->text(), "/firmware/a.hex") << "switching off copies too";
}

} // namespace
