#include "EventLoopWait.h"
#include "ModalScript.h"
#include "ToolFolder.h"

#include <dunmeretool/link/ModuleLink.h>
#include <dunmeretool/model/module.h>
#include <dunmeretool/pages/modbus/ModbusMonitor.h>

#include "ModuleSimulator.h"

#include <foundation/widgets/NumberEntryRule.h>

#include <gtest/gtest.h>

#include <foundation/files/FileBytes.h>

#include <MissingPeer.h>
#include <PrintQt.h>
#include <TestScreenshots.h>
#include <TestPeers.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTranslator>
#include <QThread>
#include <QUdpSocket>

namespace {

QStringList lines(const ModbusMonitor &page)
{
    const QString text = page.textEdit->toPlainText();
    return text.isEmpty() ? QStringList() : text.split('\n');
}

QColor colourOfLine(const ModbusMonitor &page, int line)
{
    const QTextBlock block = page.textEdit->document()->findBlockByNumber(line);
    return block.begin().fragment().charFormat().foreground().color();
}

TEST(ModbusMonitorFilter, DropsOnlyTheSlotsNamed)
{
    const struct {
        const char *message;
        bool dropped;
    } cases[] = {{"Rx slot=12,len=3", true},   {"Rx slot=3,len=3", false}, {"Rx slot=12 more", false},
                 {"no number here", false},    {"a=b slot=1", true},       {"slot=001,x", true}};
    for (const auto &c : cases)
        EXPECT_EQ(ModbusMonitor::filteredOut("1,12", c.message), c.dropped) << c.message;
    EXPECT_FALSE(ModbusMonitor::filteredOut("", "slot=1,"));
    EXPECT_EQ(ModbusMonitor::colourOf("Tx then Rx"), QColor(60, 179, 113));
    EXPECT_EQ(ModbusMonitor::colourOf("Tx"), QColor(0, 128, 128));
    EXPECT_EQ(ModbusMonitor::colourOf("Err"), QColor(Qt::red));
    EXPECT_EQ(ModbusMonitor::colourOf("Disable"), QColor(Qt::gray));
    EXPECT_EQ(ModbusMonitor::colourOf("rx tx"), QColor(Qt::black));
}

// A gateway on 127.0.0.2 written with ':' separators; the test plays its log port.
class ModbusMonitorLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        moduleLinkPorts().modbusMonitorLocal = freeDatagramPort();
        ASSERT_TRUE(gatewaySide.bind(QHostAddress("127.0.0.2"), 0));
        moduleLinkPorts().modbusMonitorModule = gatewaySide.localPort();
        gateway.setNetwork("127:0:0:2");
        gateway.connAddr = "127:0:0:2";
        page.attachModule(&gateway);
        page.show();
    }
    QByteArray nextKeepAlive(int timeoutMs = 1000)
    {
        if (!whileRunning([&] { return gatewaySide.hasPendingDatagrams(); }, timeoutMs))
            return {};
        QByteArray datagram(int(gatewaySide.pendingDatagramSize()), '\0');
        gatewaySide.readDatagram(datagram.data(), datagram.size());
        return datagram;
    }
    void send(const QByteArray &message, QUdpSocket *from = nullptr)
    {
        (from ? from : &gatewaySide)->writeDatagram(message, QHostAddress("127.0.0.1"), moduleLinkPorts().modbusMonitorLocal);
    }

    ToolFolder folder;
    LinkPortsOverride ports;
    module gateway{"TR-EC16", "TR-EC16"};
    ModbusMonitor page;
    QUdpSocket gatewaySide;
};

TEST_F(ModbusMonitorLink, KeepAlivesAndMessagesFromTheGatewayOnly)
{
    EXPECT_EQ(page.title, "通讯监控");
    QTest::mouseClick(page.open_pushButton, Qt::LeftButton);
    EXPECT_EQ(page.open_pushButton->text(), "关闭");
    EXPECT_FALSE(page.slave_pushButton->isEnabled());
    EXPECT_EQ(nextKeepAlive(), "IAMOK");
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(nextKeepAlive(), "IAMOK");
    EXPECT_GE(clock.elapsed(), 300);

    QUdpSocket stranger;
    ASSERT_TRUE(stranger.bind(QHostAddress("127.0.0.2"), 0));
    send("from elsewhere", &stranger);
    send("Rx a#b");
    send("plain");
    EXPECT_TRUE(whileRunning([&] { return lines(page).size() == 2; }, 2000));
    EXPECT_EQ(lines(page), (QStringList{"Rx a#b", "plain"}));
    EXPECT_EQ(colourOfLine(page, 0), QColor(60, 179, 113));
    EXPECT_EQ(page.textEdit->textColor(), QColor(Qt::black));

    page.hide();
    EXPECT_FALSE(page.open_pushButton->isChecked());
    EXPECT_EQ(page.open_pushButton->text(), "打开");
    EXPECT_TRUE(page.slave_pushButton->isEnabled());
    while (!nextKeepAlive(100).isEmpty()) {
    }
    EXPECT_TRUE(nextKeepAlive(900).isEmpty()) << "no keep-alive after hiding";
}

TEST_F(ModbusMonitorLink, TheLogKeepsTwoHundredLinesAndTheFilter)
{
    // As the IDE's application object gives it: an entry with a letter is refused whole, with its tip.
    NumberEntryRule::applyToApplication();
    NumberEntryRule::apply(page.lineEdit_fiter); // shown before the rule was given
    QTest::keyClicks(page.lineEdit_fiter, "1,12x");
    EXPECT_EQ(page.lineEdit_fiter->text(), "");
    EXPECT_EQ(page.lineEdit_fiter->property("refusal").toString(),
              QStringLiteral("\"1,12x\" is refused: enter 以逗号分开的站号，如 1,2,3. The field keeps its value."));
    QTest::keyClick(page.lineEdit_fiter, Qt::Key_Return);
    QTest::keyClicks(page.lineEdit_fiter, "1,12");
    EXPECT_EQ(page.lineEdit_fiter->text(), "1,12");
    QTest::mouseClick(page.open_pushButton, Qt::LeftButton);
    send("Tx slot=12,dropped");
    for (int i = 1; i <= 201; ++i)
        send("Tx line " + QByteArray::number(i));
    EXPECT_TRUE(whileRunning([&] { return lines(page).value(199) == "Tx line 201"; }, 4000));
    EXPECT_EQ(lines(page).size(), 200);
    EXPECT_EQ(lines(page).first(), "Tx line 2");
    QuorvantisTest::keepScreenshot(&page, "dunmeretool/modbus_monitor.png");
    QTest::mouseClick(page.clean_pushButton, Qt::LeftButton);
    EXPECT_TRUE(lines(page).isEmpty());
}

TEST_F(ModbusMonitorLink, ASaveThatFailsKeepsTheOldFileAndSaysWhy)
{
    page.showMessage("Rx slot=1,a line longer than the disk has room for");
    ASSERT_TRUE(whileRunning([&] { return !lines(page).isEmpty(); }, 2000));
    QTemporaryDir dir;
    const QString path = dir.filePath("log.txt");
    ASSERT_TRUE(writeFileBytes(path, "old"));
    const QStringList boxes = boxesOfAFullDiskSave(page.slave_pushButton, path, 8);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes.last().startsWith(saveFailurePrefix(path))) << qPrintable(boxes.last());
    QByteArray bytes;
    ASSERT_TRUE(readFileBytes(path, bytes));
    EXPECT_EQ(bytes, "old");
    ModalScript script({QMessageBox::Yes});
    script.onDialog = chooseAnyFile(path);
    QTest::mouseClick(page.slave_pushButton, Qt::LeftButton);
    EXPECT_EQ(script.boxes.size(), 1);
    ASSERT_TRUE(readFileBytes(path, bytes));
    EXPECT_EQ(bytes, "Rx slot=1,a line longer than the disk has room for");
}

TEST(ModbusMonitorGateway, TheSimulatedGatewayAnswersItsKeepAlives)
{
    ModuleSimulator simulator;
    if (!simulator.startNetwork(QStringLiteral("127.0.0.2")))
        QUORVANTIS_MISSING_PEER("the module simulator (python3): " << qPrintable(simulator.startFailure()));
    LinkPortsOverride ports;
    moduleLinkPorts().modbusMonitorLocal = freeDatagramPort();
    moduleLinkPorts().modbusMonitorModule = simulator.datagramPort;
    simulator.set("modbus_log", QString::fromLatin1(QByteArray("Rx slot=1,ok").toHex() + "," + QByteArray("Err slot=2").toHex()));
    ToolFolder folder;
    module gateway{"TR-EC16", "TR-EC16"};
    gateway.setNetwork("127.0.0.2");
    ModbusMonitor page;
    page.attachModule(&gateway);
    page.show();
    QTest::mouseClick(page.open_pushButton, Qt::LeftButton);
    EXPECT_TRUE(whileRunning([&] { return lines(page).size() >= 4; }, 3000));
    EXPECT_EQ(lines(page).mid(0, 4), (QStringList{"Rx slot=1,ok", "Err slot=2", "Rx slot=1,ok", "Err slot=2"}));
    EXPECT_EQ(colourOfLine(page, 1), QColor(Qt::red));
    QTest::mouseClick(page.open_pushButton, Qt::LeftButton);
    EXPECT_TRUE(simulator.text("log").contains("udp:49414d4f4b"));
}

TEST(ModbusMonitorTexts, TheEnglishInterface)
{
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(":/voruze/language/en_US.qm")));
    QCoreApplication::installTranslator(&english);
    ModbusMonitor page;
    QCoreApplication::removeTranslator(&english);
    EXPECT_EQ(page.title, "Message monitor");
    EXPECT_EQ(page.open_pushButton->text(), "Connect");
    EXPECT_EQ(page.clean_pushButton->text(), "Clean Data");
    EXPECT_EQ(page.slave_pushButton->text(), "Save Data");
}

TEST(ModbusMonitorSerial, MessagesEndAtTheirHash)
{
    SocatPair pair;
    if (!pair.start())
        QUORVANTIS_MISSING_PEER("socat");
    QSerialPort far(pair.b);
    ASSERT_TRUE(far.open(QIODevice::ReadWrite));
    ToolFolder folder;
    module gateway{"TR-EC16", "TR-EC16"};
    gateway.setSerial(pair.a);
    ModbusMonitor page;
    page.attachModule(&gateway);
    page.show();
    QTest::mouseClick(page.open_pushButton, Qt::LeftButton);
    QByteArray request;
    while (request.size() < 3 && far.waitForReadyRead(1000))
        request += far.readAll();
    EXPECT_EQ(request.left(3), "M\r\n");

    const auto feed = [&](const QByteArray &bytes) {
        far.write(bytes);
        far.waitForBytesWritten(500);
        QTest::qWait(150);
    };
    feed("abc#de");
    EXPECT_TRUE(whileRunning([&] { return !lines(page).isEmpty(); }, 2000));
    EXPECT_EQ(lines(page), QStringList{"abc"});
    feed("f#");
    EXPECT_TRUE(whileRunning([&] { return lines(page).size() == 2; }, 2000));
    feed("#");
    EXPECT_EQ(lines(page), (QStringList{"abc", "def"}));
    // A message longer than the buffer is dropped whole; the next one shows.
    feed(QByteArray(ModbusMonitor::kMaxMessageBytes + 1, 'x'));
    feed("tail#ok#");
    EXPECT_TRUE(whileRunning([&] { return lines(page).size() >= 3; }, 2000));
    EXPECT_EQ(lines(page), (QStringList{"abc", "def", "ok"}));
    QTest::mouseClick(page.open_pushButton, Qt::LeftButton);
    EXPECT_EQ(page.open_pushButton->text(), "打开");
}

} // namespace
