/*
 * Tests the I/O monitor page from its tree of data points down to the bytes it exchanges with a
 * coupler. The fixtures build on each other: IoMonitorPage sets up a small station without a
 * connection, IoMonitorExchange adds a simulator and a UDP socket that plays the coupler, and
 * IoMonitorCurves opens the plot window on top of that. A page test changes a combo box or presses
 * a button, then compares the tree, the coupler's ioPoints and the datagrams sent. The
 * IoMonitorFrames tests need no page; they feed request building, reply framing and value
 * formatting directly.
 */
#include "EventLoopWait.h"
#include "ModalScript.h"
#include "ScreenTexts.h"
#include "ModuleSimulator.h"
#include "ToolFolder.h"

#include <dunmeretool/link/ModuleLink.h>
#include <dunmeretool/model/IoPoint.h>
#include <dunmeretool/model/module.h>
#include <dunmeretool/pages/iomonitor/FormIO.h>
#include <dunmeretool/pages/iomonitor/IoMonitorFrames.h>
#include <dunmeretool/pages/iomonitor/IO_Monitor_Curve_Dialog.h>

#include <gtest/gtest.h>

#include <MissingPeer.h>
#include <PrintQt.h>
#include <TestScreenshots.h>
#include <TestPeers.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QPushButton>
#include <QSerialPort>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <QUdpSocket>

namespace {

// The order is that of the tree's columns, since these values are passed straight to text() and
// itemWidget().
enum Column { Address, Type, Format, Value, Force, Swap, Enable, Comment };
// The order must match both the entries of the type combo box and ioDataTypes(), because the
// values serve as indexes into each.
enum TypeIndex { USINT, UINT, UDINT, SINT, INT, DINT };

// Page on a station of four input and two output bytes, so rows 0 to 3 start as %IB0 to %IB3 and
// rows 4 and 5 as %QB0 and %QB1.
class IoMonitorPage : public ::testing::Test
{
protected:
    void SetUp() override { station(4, 2); }

    // Can be called again to change the station, as the curve tests do. The lengths come first
    // because buildIoPoints() derives the points from them, and the page is attached only once the
    // points exist.
    void station(int inputs, int outputs)
    {
        coupler.inlen = QString::number(inputs);
        coupler.outlen = QString::number(outputs);
        coupler.buildIoPoints();
        page.attachModule(&coupler);
        page.activatePage();
    }

    // The index is a position in the current tree, not a byte offset: after a merge the rows below
    // move up, so with %ID0 in row 0 the first output is row 1.
    QTreeWidgetItem *row(int index) { return page.treeWidget->topLevelItem(index); }
    QComboBox *combo(int index, int column)
    {
        return qobject_cast<QComboBox *>(page.treeWidget->itemWidget(row(index), column));
    }
    // Returns null where the cell holds no spin box, which is the case for input rows; tests that
    // use the result directly must pass an output row.
    QSpinBox *force(int index) { return qobject_cast<QSpinBox *>(page.treeWidget->itemWidget(row(index), Force)); }
    QStringList addresses()
    {
        QStringList texts;
        for (int i = 0; i < page.treeWidget->topLevelItemCount(); ++i)
            texts.append(row(i)->text(Address));
        return texts;
    }
    // Reads the model, where addresses() reads the view. Comparing both shows that a type change
    // reached the coupler's points and not just the tree.
    QStringList pointAddresses()
    {
        QStringList texts;
        for (const IoPoint *point : coupler.ioPoints)
            texts.append(point->address);
        return texts;
    }

    ToolFolder folder;
    module coupler{"TR-EC16", "TR-EC16"};
    // Declared after the coupler and therefore destroyed before it, so the module handed to
    // attachModule() outlives the page.
    FormIO page;
};

TEST_F(IoMonitorPage, OneRowPerByteWithForceAndEnableOnOutputsOnly)
{
    EXPECT_EQ(addresses(), (QStringList{"%IB0", "%IB1", "%IB2", "%IB3", "%QB0", "%QB1"}));
    for (int i = 0; i < 6; ++i) {
        // The four inputs come first, so outputs begin at row 4.
        const bool output = i >= 4;
        EXPECT_EQ(force(i) != nullptr, output) << i;
        QWidget *cell = page.treeWidget->itemWidget(row(i), Enable);
        EXPECT_EQ(cell != nullptr, output) << i;
        if (cell) {
            EXPECT_TRUE(cell->findChild<QCheckBox *>("checkBox")->isChecked());
        }
    }
    EXPECT_EQ(page.title, "监控表");
    EXPECT_TRUE(page.pushButton->isEnabled());
    EXPECT_FALSE(page.pushButton_write->isEnabled());
    EXPECT_EQ(page.label_state->text(), "未连接");
}

TEST_F(IoMonitorPage, WideningAbsorbsTheRowsBelowAndNarrowingRecreatesThem)
{
    // UDINT is four bytes wide, so %IB0 takes in %IB1 to %IB3 and the three rows vanish. Going
    // back to USINT must bring them back as single bytes.
    combo(0, Type)->setCurrentIndex(UDINT);
    EXPECT_EQ(addresses(), (QStringList{"%ID0", "%QB0", "%QB1"}));
    EXPECT_EQ(pointAddresses(), (QStringList{"%ID0", "%QB0", "%QB1"}));
    combo(0, Type)->setCurrentIndex(USINT);
    EXPECT_EQ(addresses(), (QStringList{"%IB0", "%IB1", "%IB2", "%IB3", "%QB0", "%QB1"}));
    EXPECT_EQ(pointAddresses(), addresses());
    EXPECT_EQ(combo(1, Type)->currentText(), "USINT");
}

TEST_F(IoMonitorPage, WideningThatCannotFitIsRefused)
{
    // Leaves %IB0 in row 0, %IW1 in row 1 and %IB3 in row 2, which sets up both refusals below.
    combo(1, Type)->setCurrentIndex(UINT);  // %IW1 over %IB1 and %IB2
    ASSERT_EQ(addresses(), (QStringList{"%IB0", "%IW1", "%IB3", "%QB0", "%QB1"}));
    // Row 2 is %IB3, the last input byte, so a two-byte type runs out of addresses. Row 0 would
    // need bytes 0 and 1, but byte 1 is the first half of %IW1, and a wider point may not be cut
    // in two.
    const struct {
        int row;
        int type;
        const char *box;
    } cases[] = {{2, UINT, "错误|地址长度不够"}, {0, UINT, "错误|地址冲突"}};
    for (const auto &c : cases) {
        // Must exist before the type is changed, because the message box is raised while
        // setCurrentIndex() runs.
        ModalScript script;
        combo(c.row, Type)->setCurrentIndex(c.type);
        EXPECT_EQ(script.boxes, QStringList{c.box}) << c.row;
        // A refusal also puts the combo box back to its former type, so the view does not show a
        // type the point does not have.
        EXPECT_EQ(combo(c.row, Type)->currentIndex(), USINT) << c.row;
        EXPECT_EQ(addresses(), (QStringList{"%IB0", "%IW1", "%IB3", "%QB0", "%QB1"}));
    }
    // Unlike the refused UINT, four bytes cover %IW1 whole along with %IB3, so the merge is
    // allowed.
    combo(0, Type)->setCurrentIndex(UDINT);  // %IW1 and one more byte
    EXPECT_EQ(addresses(), (QStringList{"%ID0", "%QB0", "%QB1"}));
}

TEST_F(IoMonitorPage, ForceRangesFollowTheType)
{
    // The signed ranges are symmetric: INT stops at -32767 and SINT at -127, one short of what the
    // two's complement width could hold.
    const struct {
        int type;
        int minimum;
        int maximum;
    } cases[] = {{INT, -32767, 32767}, {SINT, -127, 127}, {USINT, 0, 255}};
    // Starts from a two-byte type so that the cases cover a change of sign at equal width (UINT to
    // INT), a narrowing (INT to SINT) and a change of sign on one byte.
    combo(4, Type)->setCurrentIndex(UINT);
    for (const auto &c : cases) {
        combo(4, Type)->setCurrentIndex(c.type);
        EXPECT_EQ(force(4)->minimum(), c.minimum) << c.type;
        EXPECT_EQ(force(4)->maximum(), c.maximum) << c.type;
    }
}

TEST_F(IoMonitorPage, BinaryFormatAddsBitRowsThatSetForceBits)
{
    combo(4, Format)->setCurrentIndex(2);
    ASSERT_EQ(row(4)->childCount(), 8);
    EXPECT_EQ(row(4)->child(3)->text(Address), "Q0.3");
    // In binary the value is set through the bit buttons, so the spin box itself takes no typing.
    EXPECT_TRUE(force(4)->isReadOnly());
    auto *bit3 = qobject_cast<QPushButton *>(page.treeWidget->itemWidget(row(4)->child(3), Force));
    // A mouse click needs the button laid out and visible, hence the scrolling and the show()
    // before it.
    page.treeWidget->scrollToItem(row(4)->child(3));
    page.show();
    QTest::mouseClick(bit3, Qt::LeftButton);
    // Bit 3 has the weight 1 << 3, so a single click turns 0 into 8.
    EXPECT_EQ(force(4)->value(), 8);
    EXPECT_EQ(bit3->text(), "True");
    combo(4, Format)->setCurrentIndex(0);
    EXPECT_EQ(row(4)->childCount(), 0);
    // The decimal box puts the prefix "0" before the number, so 8 reads "08"; the value set by the
    // bit survives the change of format.
    EXPECT_EQ(force(4)->text(), "08");
    combo(0, Type)->setCurrentIndex(UINT);
    combo(0, Format)->setCurrentIndex(2);
    EXPECT_EQ(row(0)->childCount(), 16);
}

TEST_F(IoMonitorPage, ALanguageChangeKeepsEveryListAndItsSelection)
{
    // Selects the entry that is not the default, so a list refilled without restoring its
    // selection would show up as index 0 and as a cleared swapBytes.
    combo(4, Swap)->setCurrentIndex(1);
    page.retranslatePage(1);
    EXPECT_EQ(combo(4, Format)->count(), 3);
    EXPECT_EQ(combo(4, Swap)->count(), 2);
    EXPECT_EQ(combo(4, Swap)->currentIndex(), 1);
    EXPECT_TRUE(coupler.ioPoints.at(4)->swapBytes);
}

// Four input bytes and two output bytes, the first output in binary, as the page shows them.
TEST_F(IoMonitorPage, TheScreenShowsEachPointAndTheLinksState)
{
    page.show();
    // Binary on one output shows both the "2#" texts and the bit rows in the same picture.
    combo(4, Format)->setCurrentIndex(2);
    QuorvantisTest::keepScreenshot(&page, "dunmeretool/iomonitor.png");
    QStringList heads;
    for (int column = 0; column < page.treeWidget->columnCount(); ++column)
        heads.append(page.treeWidget->headerItem()->text(column));
    EXPECT_EQ(heads, (QStringList{"地址", "数据类型", "显示格式", "当前值", "修改值", "字节交换", "使能修改", "描述"}));
    QList<QStringList> rows;
    for (int i = 0; i < page.treeWidget->topLevelItemCount(); ++i)
        rows.append(treeRow(row(i)));
    // Inputs take no forced value; the decimal force box shows the prefix "0".
    const QList<QStringList> shown = {
        {"%IB0", "USINT", "10进制", "0", "", "不交换", "", ""},
        {"%IB1", "USINT", "10进制", "0", "", "不交换", "", ""},
        {"%IB2", "USINT", "10进制", "0", "", "不交换", "", ""},
        {"%IB3", "USINT", "10进制", "0", "", "不交换", "", ""},
        {"%QB0", "USINT", "2进制", "2#0", "2#0", "不交换", "[x]", ""},
        {"%QB1", "USINT", "10进制", "0", "00", "不交换", "[x]", ""},
    };
    EXPECT_EQ(rows, shown);
    EXPECT_EQ(row(4)->childCount(), 8) << "the binary output's bit rows";
    QStringList side;
    for (const QWidget *widget :
         std::initializer_list<const QWidget *>{page.pushButton, page.pushButton_write, page.pushButton_2, page.label_state})
        side.append(shownText(widget));
    EXPECT_EQ(side, (QStringList{"打开", "~写入", "曲线", "未连接"}));
}

// The frames of the exchange, on points as the page keeps them.
struct Points
{
    // Each tuple is direction (0 input, 1 output), type index and byte swap. Offsets are counted
    // per direction, so inputs and outputs each start at byte 0 and the points lie end to end
    // without gaps.
    explicit Points(const QList<std::tuple<int, int, bool>> &shape)
    {
        int offsets[2] = {0, 0};
        for (const auto &[direction, type, swapped] : shape) {
            // The point starts as a single byte and is widened by hand, so size has to be set
            // along with dataType; the next offset depends on it.
            IoPoint *point = IoPoint::byteAt(direction, offsets[direction]);
            point->dataType = type;
            point->size = ioDataTypes().at(type).size;
            point->swapBytes = swapped;
            offsets[direction] += point->size;
            list.append(point);
        }
    }
    // The list owns its points.
    ~Points() { qDeleteAll(list); }
    QList<IoPoint *> list;
};

TEST(IoMonitorFrames, RequestsCarryTheOutputImageInEachPointsByteOrder)
{
    // The smallest request is the start byte A5, a zero byte, the data length and the end byte 5A.
    EXPECT_EQ(IoMonitorFrames::request({}, 0, false).toHex(), "a500005a");
    Points points({{1, USINT, false}, {1, UINT, false}, {1, DINT, true}});
    points.list[0]->writeValue = 18;
    // 13398 is 0x3456 and goes out low byte first as 56 34. The swapped DINT -2 goes out high byte
    // first as ff ff ff fe.
    points.list[1]->writeValue = 13398;
    points.list[2]->writeValue = -2;
    EXPECT_EQ(IoMonitorFrames::request(points.list, 7, true).toHex(' '), "a5 00 07 12 56 34 ff ff ff fe 5a");
    // A length of 4 cuts the seven-byte image inside the last point: one byte of 18, two of 13398
    // and just the first ff of -2.
    EXPECT_EQ(IoMonitorFrames::request(points.list, 4, true).toHex(' '), "a5 00 04 12 56 34 ff 5a");
}

TEST(IoMonitorFrames, RepliesAreFramedByTheirLength)
{
    // The reader is asked for three data bytes, a frame of seven: three header bytes, the data and
    // 5A. Bytes 02 03 read as 0x0302 = 770 unswapped and as 0x0203 = 515 swapped. An early 5A
    // inside a full-length frame counts as data, while a frame whose seventh byte is not 5A may
    // end at an earlier one; its missing points stay at 0.
    const struct {
        const char *name;
        bool swapped;
        QList<QByteArray> chunks;
        int applied;  // replies taken
        quint32 first;
        quint32 second;
    } cases[] = {
        {"plain", false, {QByteArray::fromHex("a50000010203 5a")}, 1, 1, 770},
        {"swapped", true, {QByteArray::fromHex("a50000010203 5a")}, 1, 1, 515},
        {"in two datagrams", false, {QByteArray::fromHex("a500000102"), QByteArray::fromHex("035a")}, 1, 1, 770},
        {"two in one", false, {QByteArray::fromHex("a500000102035a a500000908075a")}, 1, 1, 770},
        {"5A inside the data", false, {QByteArray::fromHex("a500005a5a015a")}, 1, 0x5a, 0x15a},
        {"shorter than expected", false, {QByteArray::fromHex("a50000095a a500")}, 1, 9, 0},
        {"no start", false, {QByteArray::fromHex("0102035a")}, 0, 0, 0},
        {"a reply's length without an end", false,
         {QByteArray::fromHex("a5000001020304"), QByteArray::fromHex("a50000010203 5a")}, 1, 1, 770},
    };
    for (const auto &c : cases) {
        Points points({{0, USINT, false}, {0, UINT, c.swapped}});
        IoReplyReader reader(false);
        int applied = 0;
        for (const QByteArray &chunk : c.chunks) {
            reader.append(chunk);
            QByteArray data;
            // Asks until the reader refuses, so the count would reveal a second reply from the
            // same chunk; "two in one" expects just the first to be delivered.
            while (reader.takeReply(3, &data)) {
                IoMonitorFrames::applyData(points.list, data);
                ++applied;
            }
        }
        EXPECT_EQ(applied, c.applied) << c.name;
        EXPECT_EQ(points.list[0]->rawValue, c.first) << c.name;
        EXPECT_EQ(points.list[1]->rawValue, c.second) << c.name;
    }
}

TEST(IoMonitorFrames, SerialRepliesMustPassTheirCheck)
{
    const QByteArray body = QByteArray::fromHex("a5000007");
    const quint16 check = byteSumComplement(body);
    QByteArray good = body;
    // On the serial line the check sits between the data and the end byte, high byte first.
    good.append(char(check >> 8)).append(char(check & 0xFF)).append(char(0x5A));
    QByteArray bad = good;
    // Index 4 is the check's high byte, as the body fills 0 to 3. Length, start and end stay
    // right, so nothing but the check can reject this reply.
    bad[4] = char(bad[4] ^ 1);
    IoReplyReader reader(true);
    QByteArray data;
    reader.append(bad);
    EXPECT_FALSE(reader.takeReply(1, &data));
    // The same reader goes on, which shows that a rejected reply does not block the one behind it.
    reader.append(good);
    ASSERT_TRUE(reader.takeReply(1, &data));
    EXPECT_EQ(data.toHex(), "07");
}

TEST(IoMonitorFrames, TheBufferIsBoundedByItsCap)
{
    IoReplyReader reader(false);
    // 4096 bytes that begin like a reply but contain no 5A, so no frame can be completed from
    // them.
    const QByteArray noise = QByteArray(1, char(0xA5)) + QByteArray(4095, '\x01');
    // Feeds about three times the cap, enough to overflow the buffer if old bytes were kept.
    for (int i = 0; i < 3 * IoReplyReader::kCap / noise.size(); ++i)
        reader.append(noise);
    EXPECT_LE(reader.size(), IoReplyReader::kCap);
    QByteArray data;
    EXPECT_FALSE(reader.takeReply(3, &data));
    // A good reply after the flood must still be found, so limiting the buffer may not cost the
    // newest bytes.
    reader.append(QByteArray::fromHex("a50000010203 5a"));
    ASSERT_TRUE(reader.takeReply(3, &data));
    EXPECT_EQ(data.toHex(), "010203");
}

TEST(IoMonitorFrames, ValueTexts)
{
    // A raw value is read at the width and sign of its type: 0xFF is 255 as USINT but -1 as SINT,
    // and 0xFFFFFFFE is 4294967294 as UDINT but -2 as DINT.
    const struct {
        int type;
        int format;
        quint32 raw;
        const char *text;
    } cases[] = {{USINT, 0, 255, "255"}, {SINT, 0, 0xFF, "-1"}, {INT, 0, 0xFFFE, "-2"},
                 {DINT, 0, 0xFFFFFFFE, "-2"}, {UDINT, 0, 0xFFFFFFFE, "4294967294"}, {SINT, 1, 0xFF, "ff"},
                 {DINT, 1, 0xFFFFFFFE, "-2"}, {UINT, 1, 0xABCD, "abcd"}, {USINT, 2, 5, "2#101"}};
    for (const auto &c : cases) {
        IoPoint point;
        point.dataType = c.type;
        point.displayFormat = c.format;
        point.rawValue = c.raw;
        EXPECT_EQ(IoMonitorFrames::valueText(point), c.text) << c.type << " " << c.format;
    }
}

// The live exchange with a coupler on 127.0.0.2: the simulator answers the
// monitor switch on its command port, the test plays the coupler's UDP side.
class IoMonitorExchange : public IoMonitorPage
{
protected:
    // Ports and network address are set before the base SetUp() attaches the coupler to the page.
    // The coupler's socket binds to port 0, so the system picks a free port, which is then passed
    // on as monitorModule.
    void SetUp() override
    {
        if (!simulator.startNetwork(QStringLiteral("127.0.0.2")))
            QUORVANTIS_MISSING_PEER("the module simulator (python3): " << qPrintable(simulator.startFailure()));
        ports.useSimulator(simulator);
        moduleLinkPorts().monitorLocal = freeDatagramPort();
        ASSERT_TRUE(couplerSide.bind(QHostAddress("127.0.0.2"), 0));
        moduleLinkPorts().monitorModule = couplerSide.localPort();
        coupler.setNetwork(QStringLiteral("127:0:0:2"));
        IoMonitorPage::SetUp();
        page.show();
    }

    // Takes one waiting datagram while the page keeps running, and returns an empty array on
    // timeout. Loops elsewhere rely on that empty result to drain or count the requests queued in
    // the socket.
    QByteArray nextRequest(int timeoutMs = 1000)
    {
        if (!whileRunning([&] { return couplerSide.hasPendingDatagrams(); }, timeoutMs))
            return {};
        QByteArray datagram(int(couplerSide.pendingDatagramSize()), '\0');
        couplerSide.readDatagram(datagram.data(), datagram.size(), &pagePeer, &pagePort);
        return datagram;
    }
    // Sends from the coupler's socket unless another is given, which lets a test pose as a
    // different sender.
    void answer(const QByteArray &reply, QUdpSocket *from = nullptr)
    {
        (from ? from : &couplerSide)->writeDatagram(reply, QHostAddress("127.0.0.1"), moduleLinkPorts().monitorLocal);
    }
    void press(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

    ModuleSimulator simulator;
    LinkPortsOverride ports;
    QUdpSocket couplerSide;
    QHostAddress pagePeer;
    quint16 pagePort = 0;
};

TEST_F(IoMonitorExchange, ConnectPollsShowsRepliesAndDisconnects)
{
    press(page.pushButton);
    EXPECT_EQ(page.label_state->text(), "连接成功");
    EXPECT_TRUE(page.pushButton_write->isEnabled());
    EXPECT_EQ(nextRequest().toHex(), "a500005a");
    EXPECT_TRUE(waitFor([&] { return simulator.text("log").startsWith("440001"); }, 3000));
    QElapsedTimer clock;
    // Started after the first request was taken; the next one must be at least 120 ms away, so
    // polling is paced and does not run freely.
    clock.start();
    EXPECT_EQ(nextRequest().toHex(), "a500005a");
    EXPECT_GE(clock.elapsed(), 120);

    // The data holds the inputs first and then the outputs: row 3 (%IB3) gets 04 and row 5 (%QB1)
    // gets 06.
    answer(QByteArray::fromHex("a50000" "01020304" "0506" "5a"));
    EXPECT_TRUE(whileRunning([&] { return row(3)->text(Value) == "4"; }, 2000));
    EXPECT_EQ(row(5)->text(Value), "6");

    press(page.pushButton);
    EXPECT_EQ(page.label_state->text(), "连接断开");
    EXPECT_EQ(page.pushButton->text(), "打开");
    EXPECT_FALSE(page.pushButton_write->isEnabled());
    // Connecting sends the command that switches the monitor on, and disconnecting the one that
    // switches it off, once each and in this order.
    EXPECT_TRUE(waitFor([&] { return simulator.text("log") == "440001 440000"; }, 3000))
        << qPrintable(simulator.text("log"));
}

TEST_F(IoMonitorExchange, ForcedValuesGoOutInTheNextThreeRequests)
{
    combo(4, Type)->setCurrentIndex(UINT);  // %QW0
    force(4)->setValue(13398);
    press(page.pushButton);
    // Takes the poll sent on connecting, so that the requests collected below start after the
    // write button was pressed.
    nextRequest();
    press(page.pushButton_write);
    QStringList requests;
    for (int i = 0; i < 4; ++i)
        requests.append(QString::fromLatin1(nextRequest().toHex()));
    // 13398 is 0x3456, sent as 56 34 with length 2. After three such requests the fourth is an
    // empty poll again.
    EXPECT_EQ(requests, (QStringList{"a50002" "5634" "5a", "a500025634" "5a", "a5000256345a", "a500005a"}));
}

TEST_F(IoMonitorExchange, APendingWriteEndsWithItsConnection)
{
    force(4)->setValue(7);
    press(page.pushButton);
    // Pressed and then disconnected before the three write requests can all go out, so some of the
    // write is still pending.
    press(page.pushButton_write);
    press(page.pushButton);
    // Drains what the first connection sent, until 300 ms pass without a request; otherwise an old
    // write could be mistaken for one of the new connection.
    while (nextRequest(300).size() > 0) {
    }
    press(page.pushButton);
    EXPECT_EQ(nextRequest().toHex(), "a500005a");
    EXPECT_EQ(nextRequest().toHex(), "a500005a");
}

TEST_F(IoMonitorExchange, DatagramsFromAnyoneButTheCouplerAreIgnored)
{
    press(page.pushButton);
    nextRequest();
    QUdpSocket stranger;
    // Same address as the coupler but another port, so a check of the address alone would let this
    // sender through.
    ASSERT_TRUE(stranger.bind(QHostAddress("127.0.0.2"), 0));
    answer(QByteArray::fromHex("a500000900000000005a"), &stranger);
    answer(QByteArray::fromHex("a500000100000000005a"));
    EXPECT_TRUE(whileRunning([&] { return row(0)->text(Value) == "1"; }, 2000));
    // The stranger's 9 was sent first; the extra wait gives it time to show up late before the
    // value is checked again.
    waitMs(100);
    EXPECT_EQ(row(0)->text(Value), "1");
}

TEST_F(IoMonitorExchange, ADatagramAsLongAsAReplyWithoutItsEndIsDropped)
{
    press(page.pushButton);
    nextRequest();
    // Ten bytes, just like a full reply of 3 + 6 + 1, but the last is 07. If it stayed in the
    // buffer, the good reply behind it would be framed wrongly.
    answer(QByteArray::fromHex("a5000001020304050607"));  // six data bytes' length, no 5A
    answer(QByteArray::fromHex("a50000" "01020304" "0506" "5a"));
    EXPECT_TRUE(whileRunning([&] { return row(3)->text(Value) == "4"; }, 2000));
    EXPECT_EQ(page.label_state->text(), "连接成功");
    press(page.pushButton);
}

TEST_F(IoMonitorExchange, TenSilentPollsDisconnect)
{
    press(page.pushButton);
    // Nothing answers here, so the page gives up by itself; the four seconds leave room for ten
    // polls.
    EXPECT_TRUE(whileRunning([&] { return page.label_state->text() == "连接断开"; }, 4000));
    EXPECT_FALSE(page.pushButton->isChecked());
    EXPECT_EQ(page.pushButton->text(), "打开");
    EXPECT_FALSE(page.pushButton_write->isEnabled());
    int polls = 0;
    // The requests have been queuing in the coupler's socket and are counted only now, after the
    // disconnect has stopped new ones.
    while (nextRequest(100).size() > 0)
        ++polls;
    EXPECT_EQ(polls, 10);
}

TEST_F(IoMonitorExchange, ABusyLocalPortStaysDisconnected)
{
    // Occupies the port the page wants to bind, so that opening the connection fails locally.
    QUdpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, moduleLinkPorts().monitorLocal));
    press(page.pushButton);
    EXPECT_FALSE(page.pushButton->isChecked());
    EXPECT_FALSE(page.pushButton_write->isEnabled());
    EXPECT_TRUE(page.label_state->text().contains(QString::number(moduleLinkPorts().monitorLocal)));
    EXPECT_TRUE(nextRequest(300).isEmpty());
    // The monitor command must not go out either: a failed bind leaves the coupler untouched.
    EXPECT_EQ(simulator.text("log"), "");
}

TEST_F(IoMonitorPage, SerialPollsCarryTheirCheck)
{
    SocatPair pair;
    if (!pair.start())
        QUORVANTIS_MISSING_PEER("socat");
    QSerialPort far(pair.b);
    ASSERT_TRUE(far.open(QIODevice::ReadWrite));
    coupler.setSerial(pair.a);
    page.show();
    QTest::mouseClick(page.pushButton, Qt::LeftButton);
    QByteArray bytes;
    // Serial data may arrive in pieces, so reading goes on until one whole request of seven bytes
    // is there or a second passes in silence.
    while (bytes.size() < 7 && far.waitForReadyRead(1000))
        bytes += far.readAll();
    // The request has a leading 44 and, unlike a reply, carries the check after the 5a. The bytes
    // add up to 44 + a5 + 5a = 0x143, whose 16-bit two's complement is fe bd.
    EXPECT_EQ(bytes.left(7).toHex(' '), "44 a5 00 00 5a fe bd");
    const QByteArray reply = QByteArray::fromHex("a500000b000000000000");
    QByteArray framed = reply;
    const quint16 check = byteSumComplement(reply);
    framed.append(char(check >> 8)).append(char(check & 0xFF)).append(char(0x5A));
    far.write(framed);
    far.waitForBytesWritten(500);
    EXPECT_TRUE(whileRunning([&] { return row(0)->text(Value) == "11"; }, 2000));
    QTest::mouseClick(page.pushButton, Qt::LeftButton);
}

// The curve window of a station of ten input bytes, fed by the coupler's replies.
class IoMonitorCurves : public IoMonitorExchange
{
protected:
    void SetUp() override
    {
        IoMonitorExchange::SetUp();
        // A return or skip in the base SetUp() leaves just that function, so the outcome must be
        // checked here before the page is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        // Replaces the base station of four inputs; ten give enough rows to go past the limit of
        // eight curves.
        station(10, 2);
        press(page.pushButton_2);
        dialog = page.curveWindow();
        ASSERT_NE(dialog, nullptr);
        plot = dialog->widget;
    }
    void TearDown() override
    {
        // The pointer is null if SetUp() stopped early or the test already closed the window and
        // it was deleted.
        if (dialog)
            dialog->close();
    }
    // Clicks the tick box of a row of the window's list.
    void tick(int index)
    {
        QTreeWidget *tree = dialog->treeWidget;
        QTreeWidgetItem *item = tree->topLevelItem(index);
        tree->scrollToItem(item);
        QStyleOptionViewItem option;
        option.initFrom(tree);
        option.rect = tree->visualItemRect(item);
        option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        const QRect box = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    }
    // One reply of the coupler with these input bytes, waited for until the window sampled it.
    void reply(const QByteArray &inputs)
    {
        const int before = plot->keys(0).size();
        nextRequest();
        answer(QByteArray::fromHex("a50000") + inputs + QByteArray(2, '\0') + QByteArray::fromHex("5a"));
        EXPECT_TRUE(whileRunning([&] { return plot->keys(0).size() > before; }, 2000));
    }
    // Returns null while the row has no curve, which the tests use to tell ticked rows from
    // unticked ones.
    QLineEdit *curveEdit(int index) { return dialog->findChild<QLineEdit *>(QStringLiteral("curve_lineEdit_%1").arg(index)); }
    QStringList graphNames()
    {
        QStringList names;
        for (int i = 0; i < plot->graphCount(); ++i)
            names.append(plot->graph(i)->name());
        return names;
    }

    QPointer<IO_Monitor_Curve_Dialog> dialog;
    dunmere::MultiCurvesPlot *plot = nullptr;
};

TEST_F(IoMonitorCurves, TickedInputsArePlottedUnderTheirAddresses)
{
    EXPECT_FALSE(page.pushButton_2->isEnabled());
    EXPECT_EQ(dialog->windowTitle(), "变量曲线");
    ASSERT_EQ(dialog->treeWidget->topLevelItemCount(), 10);
    EXPECT_EQ(dialog->treeWidget->topLevelItem(9)->text(0), "%IB9");
    for (int index : {0, 2, 5})
        tick(index);
    EXPECT_EQ(graphNames(), (QStringList{"%IB0", "%IB2", "%IB5"}));
    for (int index : {0, 2, 5})
        EXPECT_NE(curveEdit(index), nullptr) << index;
    EXPECT_EQ(curveEdit(1), nullptr);
    EXPECT_EQ(dialog->widget_show->comboBox_diff2->count(), 3);

    press(page.pushButton);
    reply(QByteArray::fromHex("01000300000600000000"));
    tick(2);  // unticked: hidden, still recorded
    EXPECT_EQ(graphNames(), (QStringList{"%IB0", "%IB5"}));
    EXPECT_EQ(curveEdit(2), nullptr);
    // Sent while row 2 is unticked; its 0b must still turn up as the second sample, giving 3 and
    // 11.
    reply(QByteArray::fromHex("0a000b00000c00000000"));
    tick(2);
    ASSERT_NE(plot->graphOf(2), nullptr);
    EXPECT_EQ(plot->graphOf(2)->dataCount(), 2);
    EXPECT_EQ(plot->values(2), (QVector<double>{3, 11}));
    EXPECT_TRUE(plot->keys(1).isEmpty());  // never ticked: never sampled

    // The cursor left of every sample reads the first ones, and their difference.
    QTest::mouseClick(dialog->checkBox, Qt::LeftButton);
    EXPECT_TRUE(dialog->widget_show->isEnabled());
    ASSERT_TRUE(plot->cursorVisible());
    dialog->widget_show->comboBox_diff2->setCurrentIndex(2);  // %IB5 after %IB0 and %IB2
    // Pixel positions are read after the replot, since they depend on the axis range and layout at
    // that moment.
    plot->replot();
    const int y = plot->axisRect()->rect().center().y();
    const QPoint grab(int(plot->xAxis->coordToPixel(plot->cursorLine()->point1->key())), y);
    // Keys are in seconds, so this lies one second before the first sample.
    const QPoint drop(int(plot->xAxis->coordToPixel(plot->keys(0).first() - 1)), y);
    QTest::mousePress(plot, Qt::LeftButton, Qt::NoModifier, grab);
    // Built by hand so that the move carries the held left button, which makes it a drag of the
    // cursor line.
    QMouseEvent move(QEvent::MouseMove, drop, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(plot, &move);
    QTest::mouseRelease(plot, Qt::LeftButton, Qt::NoModifier, drop);
    EXPECT_EQ(curveEdit(0)->text(), "1.0");
    EXPECT_EQ(curveEdit(2)->text(), "3.0");
    EXPECT_EQ(curveEdit(5)->text(), "6.0");
    // The first value minus the second: 1 for %IB0 less 6 for %IB5.
    EXPECT_EQ(dialog->widget_show->lineEdit_value->text(), "-5.0");
    EXPECT_EQ(dialog->widget_show->lineEdit_time->text(),
              QDateTime::fromMSecsSinceEpoch(qint64(plot->keys(0).first() * 1000)).toString("hh:mm:ss"));
    QuorvantisTest::keepScreenshot(dialog, "dunmeretool/iomonitor_curves.png");

    press(page.pushButton);
    dialog->close();
    // Closing merely schedules the deletion, so the event is delivered here before the pointer is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(page.pushButton_2->isEnabled());
    EXPECT_EQ(page.curveWindow(), nullptr);
}

TEST_F(IoMonitorCurves, ANinthTickIsRefusedWithAWarning)
{
    ModalScript script;
    for (int index = 0; index < 9; ++index)
        tick(index);
    EXPECT_EQ(script.boxes, QStringList{"错误|超过最大监控数量"});
    EXPECT_EQ(plot->graphCount(), 8);
    // The refused row stays checked, so a check mark alone does not prove that a curve exists.
    EXPECT_EQ(dialog->treeWidget->topLevelItem(8)->checkState(0), Qt::Checked);
    EXPECT_EQ(curveEdit(8), nullptr);
}

// Each key typed over the selected text changes the entry once.
void typeOver(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

TEST_F(IoMonitorCurves, TheYAxisEntries)
{
    plot->yAxis->setRange(0, 50);
    // Zero is not taken as a maximum: the entry turns to "自动" and the range stays as it was.
    typeOver(dialog->lineEdit_Y, "0");
    EXPECT_EQ(dialog->lineEdit_Y->text(), "自动");
    EXPECT_EQ(plot->yAxis->range(), QCPRange(0, 50));
    // Each key is applied as it is typed, so the maximum passes through 8 before it reaches 80.
    typeOver(dialog->lineEdit_Y, "80");
    EXPECT_EQ(plot->yAxis->range(), QCPRange(0, 80));

    typeOver(dialog->lineEdit_YMIN, "20");
    EXPECT_EQ(plot->yAxis->range(), QCPRange(20, 80));
    plot->yAxis->setRange(2, 7);
    // A minimum equal to the maximum would leave an empty range, and 9 below would reverse it;
    // both leave 2 to 7 in place, while 5 is accepted.
    typeOver(dialog->lineEdit_YMIN, "7");
    EXPECT_EQ(plot->yAxis->range(), QCPRange(2, 7));
    typeOver(dialog->lineEdit_YMIN, "9");
    EXPECT_EQ(plot->yAxis->range(), QCPRange(2, 7));
    typeOver(dialog->lineEdit_YMIN, "5");
    EXPECT_EQ(plot->yAxis->range(), QCPRange(5, 7));
}

TEST_F(IoMonitorCurves, APointMergedAwayIsNoLongerSampled)
{
    tick(0);
    tick(1);
    combo(0, Type)->setCurrentIndex(UINT);  // %IW0 takes %IB1's byte: its point is released
    ASSERT_EQ(pointAddresses().mid(0, 2), (QStringList{"%IW0", "%IB2"}));
    press(page.pushButton);
    reply(QByteArray::fromHex("01000300000600000000"));
    // Curve 0 goes on with the widened point, while curve 1 gets no sample because its point no
    // longer exists.
    EXPECT_EQ(plot->values(0).size(), 1);
    EXPECT_TRUE(plot->values(1).isEmpty());
    press(page.pushButton);
}

TEST_F(IoMonitorCurves, TheCurveButtonShowsTheOpenWindowAgain)
{
    dialog->hide();
    // Opening the window disabled the button, so it is enabled by hand to reach the case where a
    // window already exists. The same window must come back, not a second one.
    page.pushButton_2->setEnabled(true);
    press(page.pushButton_2);
    EXPECT_EQ(page.curveWindow(), dialog);
    EXPECT_TRUE(dialog->isVisible());
}

} // namespace
