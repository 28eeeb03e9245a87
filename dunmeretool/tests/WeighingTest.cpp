/*
 * Tests the weighing frames on their own first, then the weighing page and the factory calibration
 * page against scripted replies. Replies are built by weighReply() and either registered with
 * answer() or pushed with moduleSendsUntil(); the page routes them into its widgets, and frames()
 * returns what the page sent. WeighLine prepares a serial entry and the base folder, and WeighPage
 * and FactoryPage attach their page to that entry. Where the link has to stay up, answers must be
 * registered before the connect click, because the first request leaves at once.
 */
#include "FunctionModuleLine.h"
#include "ModalScript.h"
#include "ToolFolder.h"

#include <dunmeretool/link/ServiceFrame.h>
#include <dunmeretool/model/module.h>
#include <dunmeretool/model/modulebase.h>
#include <dunmeretool/pages/weighing/WeighSerialLink.h>
#include <dunmeretool/pages/weighing/Weigh_Form.h>
#include <dunmeretool/pages/weighing/weighing_Factory_calibForm.h>
#include <dunmeretool/pages/weighing/weighingconfig.h>
#include <dunmeretool/shell/MainWindow.h>

#include <gtest/gtest.h>

#include <PrintQt.h>
#include <TestScreenshots.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>

namespace {

// buildFrame() stops after the two check bytes; a reply on the line also carries the end byte.
// Command 0x22 with body 00 01 gives 11 bytes, and the end byte makes it 12, like the literal
// reply in the extraction test.
QByteArray weighReply(quint8 command, const QByteArray &body)
{
    return WeighSerialLink::buildFrame(command, body) + ServiceFrame::kEnd;
}

// The body is the channel, the gross float, a second float one lower and the status with its high
// byte first: 1 + 4 + 4 + 4 = 13 bytes. The weighing page shows status 2 in green and status 0 in
// yellow.
QByteArray liveData(int channel, float gross, quint32 status)
{
    QByteArray body(1, char(channel));
    WeighSerialLink::appendFloat(body, gross);
    WeighSerialLink::appendFloat(body, gross - 1);
    for (int shift = 24; shift >= 0; shift -= 8)
        body.append(char((status >> shift) & 0xFF));
    return weighReply(0x00, body);
}

// Drains the stream after each read, since one read can complete several frames or none. An empty
// takeFrame() means nothing more is complete; the rest waits in the stream for the next read,
// which is what joins a split reply.
QList<QByteArray> extract(const QList<QByteArray> &reads)
{
    FrameStream stream(FrameStream::LengthField, 512, 4096);
    QList<QByteArray> taken;
    for (const QByteArray &read : reads) {
        stream.append(read);
        for (QByteArray f = stream.takeFrame(); !f.isEmpty(); f = stream.takeFrame())
            if (WeighSerialLink::accepted(f))
                taken.append(f);
    }
    return taken;
}

TEST(WeighFrames, RequestsAndExtraction)
{
    // Start A5, class 14, command, a four-byte length (here 1), body and check. In this sample the
    // check is the 16-bit negative of the byte sum: A5 + 14 + 01 is BA, and 10000 - BA is FF46.
    EXPECT_EQ(WeighSerialLink::buildFrame(0x00, QByteArray(1, '\0')).toHex(' ').toUpper(), "A5 14 00 00 00 00 01 00 FF 46");
    const QByteArray reply = QByteArray::fromHex("A51422000000020001FF225A");
    const QByteArray second = weighReply(0x10, QByteArray::fromHex("0001"));
    // A body whose check holds a 'Z': the shorter candidates ending there are never taken.
    QByteArray zInCheck;
    // Tries last body bytes until one of the two check bytes, at size - 2 and size - 3 because the
    // end byte comes last, equals the end byte. With the 5A already in the body, the frame then
    // holds false ends in both places.
    for (int b = 0; b < 256 && zInCheck.isEmpty(); ++b) {
        const QByteArray frame = weighReply(0x01, QByteArray::fromHex("005A") + char(b));
        if (frame.at(frame.size() - 2) == ServiceFrame::kEnd || frame.at(frame.size() - 3) == ServiceFrame::kEnd)
            zInCheck = frame;
    }
    ASSERT_FALSE(zInCheck.isEmpty());
    const QByteArray otherClass = ServiceFrame::build(0x15, 0x22, QByteArray::fromHex("0001")) + ServiceFrame::kEnd;
    struct Case {
        const char *name;
        QList<QByteArray> reads;
        QList<QByteArray> frames;
    };
    // Expected frames lack the end byte, hence left(11) of the 12-byte reply and chopped(1)
    // elsewhere. Two cases put a stray A5 ahead of the real start, once directly in front of it: a
    // false start must not swallow the reply behind it.
    const QList<Case> cases{
        {"a reply", {reply}, {reply.left(11)}},
        {"noise before", {QByteArray::fromHex("0133A5") + reply}, {reply.left(11)}},
        {"two in one read", {reply + second}, {reply.left(11), second.chopped(1)}},
        {"split", {reply.left(5), reply.mid(5)}, {reply.left(11)}},
        {"a 'Z' right after a start", {QByteArray::fromHex("A55A5A") + reply}, {reply.left(11)}},
        {"another frame class", {otherClass + reply}, {reply.left(11)}},
        {"a 'Z' inside body and check", {zInCheck}, {zInCheck.chopped(1)}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(extract(c.reads), c.frames) << c.name;
    // Five bytes end inside the length field, so the frame's size is not known yet.
    EXPECT_EQ(extract({reply.left(5)}), QList<QByteArray>{}) << "half a frame waits";
}

// A single append of 50000 bytes with A5 at every fifth position gives at least 10000 false
// starts. Once takeFrame() finds nothing more, what remains has to fit under cap().
TEST(WeighFrames, TheBufferKeepsItsCap)
{
    FrameStream stream(FrameStream::LengthField, 512, 4096);
    QByteArray noise;
    for (int i = 0; i < 50000; ++i)
        noise.append(char(i % 5 == 0 ? 0xA5 : (i * 37) % 256));
    stream.append(noise);
    while (!stream.takeFrame().isEmpty()) {
    }
    EXPECT_LE(stream.size(), stream.cap());
}

// A weighing module on the line, with the tool's base folder for the gravity table.
class WeighLine : public FunctionModuleLine
{
protected:
    // The entry needs its connection type and port before a page is attached, so the derived
    // fixtures call this first in their own ready().
    void ready() override
    {
        entry.connesttype = modulebase::CONNEST_UART;
        entry.uartcom = pair.a;
    }
    // Packs a request into command * 10 + first payload byte, so an exchange compares as a plain
    // list: 0x00 for channel 0 is 0, 0x01 for channel 1 is 11, 0x65 for channel 1 is 1011. Needs a
    // non-empty payload and channels below 10 to stay unambiguous.
    static QList<int> commands(const QList<SentFrame> &sent)
    {
        QList<int> list;
        for (const SentFrame &f : sent)
            list.append(f.command() * 10 + quint8(f.payload().at(0)));
        return list;
    }

    // Base members are built before the derived fixture's page and destroyed after it, so folder
    // and entry outlive the page attached to them.
    ToolFolder folder;
    modulebase entry{QStringLiteral("NONE"), QStringLiteral("none")};
};

class WeighPage : public WeighLine
{
protected:
    void ready() override
    {
        WeighLine::ready();
        page.attachModule(&entry);
        page.resize(1300, 700);
        page.show();
    }
    void connectPage() { QTest::mouseClick(page.pushButton_conset, Qt::LeftButton); }
    // Status 2 is the default because the calibration group can be operated in that state; status
    // 0 disables it.
    void keepAnswering(quint32 status = 2)
    {
        answer(0x14, 0x00, liveData(0, 12.5f, status));
        answer(0x14, 0x01, weighReply(0x01, QByteArray(1, '\0')));
    }

    Weigh_Form page;
};

TEST_F(WeighPage, ASilentModuleIsLeftAtTheSeventhTick)
{
    connectPage();
    ASSERT_TRUE(pumpUntil([this] { return !page.pushButton_conset->isChecked(); }, 5000));
    EXPECT_EQ(page.pushButton_conset->text(), "重新连接");
    pump(500);
    const QList<SentFrame> sent = frames();
    // Live data goes first, then 0x01 and 0x65 for channel 0 and the same pair for channel 1, and
    // live data again when those are through.
    EXPECT_EQ(commands(sent), (QList<int>{0, 10, 0x65 * 10, 11, 0x65 * 10 + 1, 0, 0}))
        << "the immediate request and six frames, one per tick";
    for (int i = 2; i < sent.size(); ++i)
        EXPECT_NEAR(sent.at(i).ms - sent.at(i - 1).ms, Weigh_Form::kTickMs, 80);
    EXPECT_FALSE(page.panel(0)->pushButton_Set->isEnabled()) << "the panels are off again";

    // The toggle shows the state left: the next click connects again.
    connectPage();
    EXPECT_TRUE(page.pushButton_conset->isChecked());
    EXPECT_EQ(waitForFrames(8).size(), 8);
}

TEST_F(WeighPage, RepliesGoToTheirChannelAndKeepTheLinkUp)
{
    keepAnswering();
    connectPage();
    ASSERT_TRUE(pumpUntil([this] { return page.pushButton_conset->text() == "连接成功"; }));
    ASSERT_TRUE(moduleSendsUntil(liveData(1, 3.25f, 0), [this] { return !page.panel(1)->lineEdit_gross->text().isEmpty(); }));
    EXPECT_EQ(page.panel(1)->lineEdit_gross->text(), "3.25") << "routed by the channel byte, not the tab";
    weighingconfig *second = page.panel(1);
    EXPECT_EQ(second->label_State->styleSheet(), "background-color: yellow;");
    // Status 0 locks calibration, zero and tare, while the parameter button checked after the loop
    // stays usable.
    for (QWidget *w : std::initializer_list<QWidget *>{second->groupBox_freecali, second->groupBox_cailb,
                                                       second->pushButton_zero, second->pushButton_set_tare})
        EXPECT_FALSE(w->isEnabled()) << qPrintable(w->objectName());
    EXPECT_TRUE(second->pushButton_Set->isEnabled());

    QTabBar *tabs = page.tabWidget->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    second->comboBox_filter->setFocus();
    QTest::keyClick(second->comboBox_filter, Qt::Key_Down);
    QTest::keyClick(second->comboBox_filter, Qt::Key_Down);
    second->comboBox_unit->setFocus();
    QTest::keyClick(second->comboBox_unit, Qt::Key_Down);
    EXPECT_EQ(second->comboBox_unit->styleSheet(), "background-color: yellow;") << "changed, not sent yet";
    second->doubleSpinBox->selectAll();
    QTest::keyClicks(second->doubleSpinBox, "0.5");
    const int before = frames().size();
    QTest::mouseClick(second->pushButton_Set, Qt::LeftButton);
    QList<SentFrame> sent;
    ASSERT_TRUE(pumpUntil([&] {
        sent = frames().mid(before);
        for (const SentFrame &f : sent)
            if (f.command() == 0x20)
                return true;
        return false;
    }));
    for (const SentFrame &f : sent) {
        if (f.command() == 0x20) {
            // Channel 1, filter index 2, unit index 1, then 0.5 as a big-endian IEEE float.
            EXPECT_EQ(f.payload().toHex(' '), "01 02 01 3f 00 00 00");
        }
    }
    ASSERT_TRUE(moduleSendsUntil(weighReply(0x20, QByteArray::fromHex("0101")),
                                 [second] { return second->textBrowser->toPlainText().contains("设置成功"); }));
    EXPECT_EQ(second->label_18->text(), "KG");
    EXPECT_TRUE(second->comboBox_unit->styleSheet().isEmpty());
    EXPECT_EQ(commands(frames().mid(before)).count(1), 0) << "live-data requests after the switch name channel 1";
}

TEST_F(WeighPage, CalibrationRowsAndFactoryReset)
{
    keepAnswering();
    connectPage();
    weighingconfig *first = page.panel(0);
    ASSERT_TRUE(pumpUntil([first] { return first->label_State->styleSheet() == "background-color: green;"; }));
    first->groupBox_cailb->setFocus();
    QTest::keyClick(first->groupBox_cailb, Qt::Key_Space);
    ASSERT_TRUE(first->groupBox_cailb->isChecked());
    EXPECT_FALSE(first->groupBox_freecali->isChecked()) << "the two calibrations exclude each other";
    // Index 1 is the second row: checking it releases its own button and the check box of the row
    // after it.
    QTest::mouseClick(first->calibChecks[1], Qt::LeftButton);
    EXPECT_TRUE(first->calibButtons[1]->isEnabled());
    EXPECT_TRUE(first->calibChecks[2]->isEnabled());

    // A module answers every request; one left silent for six ticks would be disconnected.
    answer(0x14, 0x60, weighReply(0x60, QByteArray::fromHex("0001")));
    answer(0x14, 0x65, weighReply(0x65, QByteArray(1, '\0')));
    answer(0x14, 0x02, weighReply(0x02, QByteArray::fromHex("0001")));
    QTest::mouseClick(first->pushButton_calib1, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([first] { return first->textBrowser->toPlainText().contains("保存标定1 成功"); }));
    EXPECT_TRUE(first->calibChecks[1]->isChecked());
    for (int row = 1; row < 4; ++row)
        EXPECT_FALSE(first->calibButtons[row]->isEnabled()) << "row " << row + 1;

    // The confirmation box is modal and would block the click below, so its answer is scripted
    // beforehand.
    ModalScript modals({QMessageBox::Yes});
    const int before = frames().size();
    QTest::mouseClick(first->pushButton_factoryReset, Qt::LeftButton);
    EXPECT_EQ(modals.boxes, QStringList{"确认恢复出厂设置|您确定要恢复出厂设置吗？这将清除所有当前配置。"});
    ASSERT_TRUE(pumpUntil([first] { return first->textBrowser->toPlainText().contains("恢复成功"); }));
    // The requests queued at connecting go first, one per tick.
    QList<int> sent;
    // Live-data polls can fall between the queued commands and are removed. The empty queue is
    // needed as well: the requests queued at connecting also contain a 0x65 for channel 0, so the
    // last number alone could match too early.
    pumpUntil([&] {
        sent = commands(frames().mid(before));
        sent.removeAll(0);
        return page.serialLink()->queueEmpty() && sent.endsWith(0x65 * 10);
    });
    EXPECT_EQ(sent.mid(sent.size() - 3), (QList<int>{20, 10, 0x65 * 10})) << "0x02, then 0x01 and 0x65";
}

TEST_F(WeighPage, CityGravityFollowsTheParameters)
{
    keepAnswering();
    connectPage();
    weighingconfig *first = page.panel(0);
    // Lays out a parameter reply: channel, four zero bytes, filter and unit index, a float, the
    // bytes 01 00 01 00 and six floats, the fifth being the city gravity. That is 1 + 4 + 2 + 4 +
    // 4 + 24 = 39 bytes.
    const auto parameters = [](float city) {
        QByteArray body(1, '\0');
        body.append(QByteArray(4, '\0'));
        body.append(QByteArray::fromHex("0201"));
        WeighSerialLink::appendFloat(body, 0.5f);
        body.append(QByteArray::fromHex("01000100"));
        for (float v : {1.5f, 0.0f, 100.0f, 2.0f, city, 9.8f})
            WeighSerialLink::appendFloat(body, v);
        return weighReply(0x01, body);
    };
    const int cities = first->comboBox_city->count();
    ASSERT_GT(cities, 1) << "the installed table";
    // A gravity missing from the table gets an entry of its own without a name. The next unknown
    // value takes that entry's place, and a listed one, 9.8015 below, selects its named entry.
    ASSERT_TRUE(moduleSendsUntil(parameters(9.7123f), [first] { return first->comboBox_city->currentText() == "9.7123"; }));
    EXPECT_EQ(first->comboBox_city->count(), cities + 1);
    EXPECT_EQ(first->comboBox_filter->currentText(), "X8");
    EXPECT_EQ(first->label_16->text(), "KG");
    EXPECT_TRUE(first->groupBox_freecali->isChecked());
    ASSERT_TRUE(moduleSendsUntil(parameters(9.6f), [first] { return first->comboBox_city->currentText() == "9.6"; }));
    EXPECT_EQ(first->comboBox_city->count(), cities + 1) << "the bare entry was replaced";
    ASSERT_TRUE(moduleSendsUntil(parameters(9.8015f), [first] { return first->comboBox_city->currentText() == "北京:9.8015"; }));
}

TEST_F(WeighLine, GravityTableEntriesNeedAName)
{
    // The named city lies inside a Group and the unnamed one directly under Table, so a count of 1
    // shows that nesting is followed and an empty name is skipped.
    folder.write("ModuleParameter/CityGravity.xml",
                 "<Table><Group><City name=\"A\" g=\"9.79\"/></Group><City name=\"\" g=\"9.8\"/></Table>");
    weighingconfig panel(0, &entry);
    ASSERT_EQ(panel.comboBox_city->count(), 1);
    EXPECT_EQ(panel.comboBox_city->itemText(0), "A:9.79");
    EXPECT_FLOAT_EQ(panel.cityGravity(), 9.79f);
    // XML that cannot be parsed leaves a new panel with standard gravity as its first entry.
    folder.write("ModuleParameter/CityGravity.xml", "<Table><City");
    weighingconfig fallback(0, &entry);
    EXPECT_EQ(fallback.comboBox_city->itemText(0), "标准重力:9.80665");
}

class FactoryPage : public WeighLine
{
protected:
    void ready() override
    {
        WeighLine::ready();
        page.attachModule(&entry);
        page.show();
        // One 0x80 reply serves both channels, each with a float and a state byte: 41200000 is
        // 10.0 with state 2, 3F800000 is 1.0 with state 1. On this page state 2 is yellow and
        // state 1 green.
        answer(0x14, 0x80, weighReply(0x80, QByteArray::fromHex("41200000" "02" "3F800000" "01")));
        answer(0x14, 0x81, weighReply(0x81, QByteArray::fromHex("01")));
    }
    void click(QPushButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Makes seven clicks, two on each of the first three steps and one on the fourth. Four of them
    // reach the line as 0x81, the number the caller waits for per channel.
    void walkToThirdStep(int channel)
    {
        weighing_Factory_calibForm::Channel &c = page.channels[channel];
        for (int step = 0; step < 3; ++step) {
            click(c.steps[step]);
            click(c.steps[step]);
        }
        click(c.steps[3]);
    }

    weighing_Factory_calibForm page;
};

TEST_F(FactoryPage, StepsGoOutWhileConnectedOnly)
{
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_FALSE(page.channels[channel].steps[0]->isEnabled()) << "nothing can be queued for a later connection";
    click(page.pushButton);
    QList<SentFrame> sent = waitForFrames(1);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).command(), 0x80);
    ASSERT_TRUE(pumpUntil([this] { return page.pushButton->text() == "连接成功"; }));
    ASSERT_TRUE(pumpUntil([this] { return page.channels[0].display->text() == "10.0"; }));
    EXPECT_EQ(page.channels[0].display->styleSheet(), "background-color: yellow;");
    EXPECT_EQ(page.channels[1].display->styleSheet(), "background-color: green;");

    // Channel 1 is walked first, so its inputs take indices 0 to 3 and those of channel 0 take 4
    // to 7.
    walkToThirdStep(1);
    walkToThirdStep(0);
    EXPECT_EQ(page.channels[0].steps[3]->text(), "3KG输入启动");
    QList<QByteArray> inputs;
    pumpUntil([&] {
        inputs.clear();
        for (const SentFrame &f : frames())
            if (f.command() == 0x81)
                inputs.append(f.payload());
        return inputs.size() == 8;
    });
    ASSERT_EQ(inputs.size(), 8);
    // A channel byte and a 32-bit big-endian value: 1E is 30 for channel 1, 0BB8 below is 3000 for
    // channel 0.
    EXPECT_EQ(inputs.at(3).toHex(' '), "01 00 00 00 1e");
    EXPECT_EQ(inputs.at(7).toHex(' '), "00 00 00 0b b8");

    // A step clicked right before disconnecting is dropped with the connection.
    click(page.channels[0].steps[3]);
    click(page.channels[0].finish);
    click(page.pushButton);
    EXPECT_EQ(page.serialLink()->queued(), 0);
    EXPECT_FALSE(page.channels[0].finish->isEnabled());
    const int before = frames().size();
    click(page.pushButton);
    sent = waitForFrames(before + 1).mid(before);
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.at(0).command(), 0x80) << "no stale 0x8F at the new connection";
}

TEST_F(FactoryPage, HidingThePageClosesTheLink)
{
    click(page.pushButton);
    ASSERT_TRUE(pumpUntil([this] { return page.pushButton->text() == "连接成功"; }));
    // Start, class, command and three of the four length bytes: no frame can be completed from
    // them, so they stay in the receive buffer.
    const QByteArray half = QByteArray::fromHex("A51480000000");
    ASSERT_TRUE(moduleSendsUntil(half, [this] { return page.serialLink()->receiveBuffer().size() >= 6; }));
    page.hide();
    EXPECT_EQ(page.serialLink()->receiveBuffer().size(), 0) << "a broken frame does not outlive its connection";
    EXPECT_FALSE(page.pushButton->isChecked());
    EXPECT_EQ(page.pushButton->text(), "打开");
    EXPECT_FALSE(page.serialLink()->isOpen());
}

TEST_F(WeighPage, PagesLookRight)
{
    keepAnswering();
    connectPage();
    pumpUntil([this] { return !page.panel(0)->lineEdit_gross->text().isEmpty(); });
    QuorvantisTest::keepScreenshot(&page, "dunmeretool/weigh-page.png");
    weighing_Factory_calibForm factory;
    factory.attachModule(&entry);
    factory.show();
    QuorvantisTest::keepScreenshot(&factory, "dunmeretool/weigh-factory.png");
    EXPECT_GT(QuorvantisTest::distinctColours(factory.grab().toImage(), factory.rect()), 1) << "the page paints";
}

// The weighing module added as the serial module it is (connection type 1): its page connects on
// the port chosen for it and shows the channel's weight.
TEST_F(SerialModuleRoad, TheWeighingPageConnectsToTheModuleOnItsPort)
{
    module *scale = addByMenu("TR-WT2");
    ASSERT_NE(scale, nullptr);
    choosePortByMenu(scale);
    EXPECT_EQ(scale->connesttype, modulebase::CONNEST_UART);
    ASSERT_EQ(scale->connectionAddress(), pair.a);
    clickRow(window.get(), scale);
    auto *page = qobject_cast<Weigh_Form *>(window->findChild<QTabWidget *>("tabWidget")->widget(0));
    ASSERT_NE(page, nullptr);
    // Registered before the click because the connection starts with a live-data request. The page
    // shows 12.5 with two decimals, as 12.50.
    answer(WeighSerialLink::kFrameClass, 0x00, liveData(0, 12.5f, 2));
    QTest::mouseClick(page->pushButton_conset, Qt::LeftButton);
    EXPECT_TRUE(pumpUntil([page] { return page->panel(0)->lineEdit_gross->text() == "12.50"; }));
    EXPECT_EQ(page->pushButton_conset->text(), "连接成功");
}

} // namespace
