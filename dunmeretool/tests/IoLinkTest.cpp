/*
 * Tests the IO-Link pages and the serial link they share, against a simulated master on a
 * pseudo-terminal. Requests go from a page through the one IoLink_Module instance to the line,
 * where frames() shows what the module took. Replies are built by reply(), sent from the module's
 * side and awaited in the page's widgets. The fixtures stack up: IoLinkLine gives the entry its
 * port, and the settings and parameter fixtures add a shown page and an open link. Most tests need
 * openLink() first, since it also takes its own request out of the count. The last test goes the
 * user's way through the main window.
 */
#include "FunctionModuleLine.h"
#include "ModalScript.h"

#include <dunmeretool/link/ServiceFrame.h>
#include <dunmeretool/link/uartthread.h>
#include <dunmeretool/model/modulebase.h>
#include <dunmeretool/pages/iolink/IoLinkInfoForm.h>
#include <dunmeretool/pages/iolink/IoLinkInfoFrame_Ctrl.h>
#include <dunmeretool/pages/iolink/IoLinkParamForm.h>
#include <dunmeretool/pages/iolink/IoLinkParamFrame_Ctrl.h>
#include <dunmeretool/pages/iolink/IoLinkPortSetFrame_Ctrl.h>
#include <dunmeretool/pages/iolink/IoLinkPortSetform.h>
#include <dunmeretool/pages/iolink/IoLink_Module.h>
#include <dunmeretool/model/module.h>
#include <dunmeretool/shell/MainWindow.h>

#include <gtest/gtest.h>

#include <foundation/files/FileBytes.h>

#include <MissingPeer.h>
#include <PrintQt.h>
#include <TestScreenshots.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPort>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

namespace {

// The end byte is added here because build() leaves it off. FrameStream hands frames out without
// it too, hence the chopped(1) in the expected values.
QByteArray reply(quint8 command, const QByteArray &payload)
{
    return ServiceFrame::build(IoLink_Module::kFrameClass, command, payload) + ServiceFrame::kEnd;
}

// A port information record of zeros but for its port, which counts from 0: portInfo(1) is for the
// second port.
QByteArray portInfo(quint8 port)
{
    QByteArray record(381, '\0');
    record[0] = char(port);
    return record;
}

// Goes through key strokes so that the field's own input handling runs, which setText would pass
// by. An empty text leaves the field empty.
void typeInto(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Moves a combo box down to the item as a user does with the arrow keys.
void chooseItem(QComboBox *box, int index)
{
    // At most one of the two loops runs. The index must be one the box can reach with the arrow
    // keys, as the loops end on nothing else.
    box->setFocus();
    while (box->currentIndex() < index)
        QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > index)
        QTest::keyClick(box, Qt::Key_Up);
}

QStringList lines(const QTextEdit *box) { return box->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
// For an empty box the index is -1, and value() then gives an empty string instead of failing.
QString lastLine(const QTextEdit *box) { return lines(box).value(lines(box).size() - 1); }

// Takes the colour of the line's first piece of text. Lines count from 0, and the line must hold
// text, as an empty one has no fragment.
QColor lineColour(const QTextEdit *box, int line)
{
    const QTextBlock block = box->document()->findBlockByNumber(line);
    return block.begin().fragment().charFormat().foreground().color();
}

// An IO-Link master on the far end of a pseudo-terminal pair, and the module
// entry whose pages talk to it.
class IoLinkLine : public FunctionModuleLine
{
protected:
    void ready() override { entry.uartcom = pair.a; }
    // The link opens its port with its first request: one that nothing answers.
    void openLink()
    {
        IoLink_Module::instance()->sendRequest(ReadIoParams, QByteArray(1, '\0'));
        ASSERT_TRUE(pumpUntil([] {
            uartthread *w = IoLink_Module::instance()->serialWorker();
            return w && w->serialPort->isOpen();
        }));
        // The request must have reached the module before it is discounted. Were openingFrames set
        // first, frames() would hide it and this wait would look for a second one.
        waitForFrames(1);
        openingFrames = 1;
    }
    // Binds the page to the entry, shows it in Chinese and opens the link.
    void showPage(IoLinkPage &page)
    {
        page.attachModule(&entry);
        page.retranslatePage(0);
        page.show();
        openLink();
    }

    modulebase entry{QStringLiteral("NONE"), QStringLiteral("none")};
};

// Feeds the stream the reads of each case and takes frames after every read, as a receiver on the
// line would. Each case ends with an empty stream, so end bytes and garbage must be used up as
// well.
TEST(IoLinkFrames, ExtractionFromTheLineStream)
{
    const QByteArray info = reply(ReadPortInfo, portInfo(1));
    QByteArray innerEnd(2, '\0');
    innerEnd[1] = ServiceFrame::kEnd;
    // A result byte of 'Z' inside the payload: the candidate ending there fails its check.
    const QByteArray withZ = reply(SetIoParams, innerEnd);
    const QByteArray small = reply(SetIoParams, QByteArray(2, '\0'));
    struct Case {
        const char *name;
        QList<QByteArray> reads;
        QList<QByteArray> frames;
    };
    const QList<Case> cases{
        {"split over reads", {info.left(100), info.mid(100, 200), info.mid(300)}, {info.chopped(1)}},
        {"two in one read", {small + info}, {small.chopped(1), info.chopped(1)}},
        {"garbage before", {QByteArray("\x01\x02\xA5\x33", 4) + small}, {small.chopped(1)}},
        {"payload holds Z", {withZ}, {withZ.chopped(1)}},
    };
    for (const Case &c : cases) {
        // The longest reply, port information, bounds how far the stream looks for an end, and
        // 4096 caps what it holds.
        FrameStream stream(FrameStream::FirstIntactEnd, IoLink_Module::replySize(ReadPortInfo), 4096);
        QList<QByteArray> taken;
        for (const QByteArray &read : c.reads) {
            stream.append(read);
            // One read may complete several frames, so frames are taken until an empty one says
            // that nothing whole is left.
            for (QByteArray f = stream.takeFrame(); !f.isEmpty(); f = stream.takeFrame())
                taken.append(f);
        }
        EXPECT_EQ(taken, c.frames) << c.name;
        EXPECT_EQ(stream.size(), 0) << c.name;
    }
}

TEST(IoLinkFrames, NoiseNeverPilesUp)
{
    FrameStream stream(FrameStream::FirstIntactEnd, IoLink_Module::replySize(ReadPortInfo), 4096);
    QByteArray noise;
    // Every seventh byte is 0xA5, the byte a frame starts with, so the noise is full of false
    // starts that the stream must give up.
    for (int i = 0; i < 20000; ++i)
        noise.append(char(i % 7 == 0 ? 0xA5 : (i * 31) % 251));
    stream.append(noise);
    EXPECT_TRUE(stream.takeFrame().isEmpty());
    EXPECT_LE(stream.size(), IoLink_Module::replySize(ReadPortInfo)) << "a start that can no longer end is dropped";
    // These 6000 bytes arrive in one append, above the cap of 4096, and the size is checked before
    // any takeFrame could shorten it.
    stream.append(noise.left(3000) + noise.left(3000));
    EXPECT_LE(stream.size(), stream.cap()) << "what arrives in one read keeps the cap too";
    const QByteArray small = reply(SetIoParams, QByteArray(2, '\0'));
    stream.append(small);
    EXPECT_EQ(stream.takeFrame(), small.chopped(1)) << "a frame behind the noise still comes through";
}

TEST_F(IoLinkLine, RequestsLeaveFramedPacedAndBounded)
{
    IoLinkPortSetform page;
    page.attachModule(&entry);
    IoLink_Module *link = IoLink_Module::instance();
    // Both requests are queued before the event loop turns, so any gap between them on the line is
    // the link's own pacing.
    link->sendRequest(ReadPortConfig, QByteArray(1, '\2'));

    link->sendRequest(ReadIoParams, QByteArray(1, '\1'));
    // The pause as the window's own thread sees it: the first frame left in the turn of its event loop that
    // began at firstBegan, the second by the end of the one that ended at secondEnded. Where the module took
    // them is no measure on a busy machine: it may read the first late.
    QElapsedTimer clock;
    clock.start();
    qint64 firstBegan = -1;
    qint64 secondEnded = -1;
    while (secondEnded < 0 && clock.elapsed() < 6000) {
        // Taken before the events run, while the end is taken after them. The measured span can
        // therefore be longer than the true pause but not shorter, and a span under 90 ms means
        // the pause was too short.
        const qint64 began = clock.elapsed();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (firstBegan < 0 && link->queuedFrames() < 2)
            firstBegan = began;
        if (link->queuedFrames() == 0)
            secondEnded = clock.elapsed();
    }
    ASSERT_GE(firstBegan, 0);
    EXPECT_GE(secondEnded - firstBegan, 90) << "two requests of one millisecond";
    QList<SentFrame> sent = waitForFrames(2);
    ASSERT_EQ(sent.size(), 2);
    // The last two bytes before the end are a check, high byte first: A5 + 15 + 04 + 01 + 02 is
    // 0xC1, and 0x10000 - 0xC1 is 0xFF3F. The payload 02 is the port asked for.
    EXPECT_EQ(sent.at(0).bytes.toHex(' ').toUpper(), "A5 15 04 00 00 00 01 02 FF 3F") << "the simulator took it after 'C'";

    // Without a port name the new instance has nothing to open. The instance is fetched again
    // because the earlier pointer ends with the release.
    entry.uartcom.clear();
    IoLink_Module::releaseInstance();
    link = IoLink_Module::instance();
    // With no entry bound nothing leaves the queue, so the limit can be counted exactly.
    link->bindModule(nullptr);
    for (int i = 0; i < 32; ++i)
        link->sendRequest(ReadIoParams, QByteArray(1, char(i % 4)));
    EXPECT_EQ(link->queuedFrames(), IoLink_Module::kQueueLimit) << "the thirty-second is dropped";
    link->bindModule(&entry);
    // Binding the entry sets the queue moving. One frame leaving makes room for one more request,
    // which the next lines fill again.
    ASSERT_TRUE(pumpUntil([link] { return link->queuedFrames() == IoLink_Module::kQueueLimit - 1; }));
    link->sendRequest(ReadIoParams, QByteArray(1, '\0'));
    EXPECT_EQ(link->queuedFrames(), IoLink_Module::kQueueLimit);
    // A coupler reached over the network has no serial port: every frame is dropped at sending.
    EXPECT_FALSE(link->serialWorker()->serialPort->isOpen());
    EXPECT_EQ(frames().size(), 2) << "nothing more reached the line";
}

TEST_F(IoLinkLine, RepliesReachTheFrameOfTheirPortOnly)
{
    IoLinkPortSetform settings;
    settings.attachModule(&entry);
    settings.retranslatePage(0);
    openLink();
    IoLinkPortSetFrame_Ctrl *port1 = settings.portFrame(1);
    IoLinkPortSetFrame_Ctrl *port2 = settings.portFrame(2);

    // Byte 0 is the port counted from 0, and byte 1 the result, where a value other than 0 reports
    // a failure.
    QByteArray failed(2, '\0');
    failed[0] = 2;
    failed[1] = 3;
    QByteArray toPort4 = failed;
    toPort4[0] = 4;
    // Port 4 and a page class no page registered go first: the one line seen is port 2's.
    ASSERT_TRUE(moduleSendsUntil(reply(SetIoParams, toPort4) + reply(ReadPortInfo, portInfo(1)) + reply(SetIoParams, failed),
                                 [port2] { return !port2->textEditInfo->toPlainText().isEmpty(); }));
    const QStringList seen = lines(port2->textEditInfo);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen.at(0).endsWith("输入输出参数设置失败")) << qPrintable(seen.at(0));
    EXPECT_EQ(lineColour(port2->textEditInfo, 0), QColor(Qt::red));
    // Port 2's reply came last in the same write, so an empty box here means the earlier ones
    // passed port 1 by and are not merely late.
    EXPECT_TRUE(port1->textEditInfo->toPlainText().isEmpty());
}

TEST_F(IoLinkLine, InformationPagePollsTheShownPort)
{
    IoLinkInfoForm page;
    page.attachModule(&entry);
    page.retranslatePage(0);
    // The link is opened before the page is shown, so that the first frame counted below is the
    // page's own poll.
    openLink();
    page.show();
    QList<SentFrame> sent = waitForFrames(1);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).bytes.toHex(' ').toUpper(), "A5 15 0A 00 00 00 01 00 FF 3B");
    sent = waitForFrames(2, 4000);
    ASSERT_EQ(sent.size(), 2);
    // The times are the module's own, taken as it received the frames: a poll every two seconds,
    // give or take 300 ms.
    EXPECT_NEAR(sent.at(1).ms - sent.at(0).ms, 2000, 300);
    EXPECT_EQ(sent.at(1).payload(), QByteArray(1, '\0'));

    QTabBar *tabs = page.tabWidget->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    sent = waitForFrames(3);
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent.at(2).payload(), QByteArray(1, '\1')) << "port 2 asks at once";
    // Longer than one polling period, so a timer of port 1 still running would have sent a request
    // by now.
    pump(2300);
    sent = frames();
    for (int i = 3; i < sent.size(); ++i)
        EXPECT_EQ(sent.at(i).payload(), QByteArray(1, '\1')) << "port 1 stopped asking";
}

TEST_F(IoLinkLine, InformationRecordShowsItsFields)
{
    IoLinkInfoForm page;
    page.attachModule(&entry);
    page.retranslatePage(0);
    openLink();
    IoLinkInfoFrame_Ctrl *frame = page.infoFrame(0);

    // Numbers in the record have their low byte first: EF CD AB and a zero at bytes 3 to 6 read as
    // 00ABCDEF. Text fields have a fixed width and end early at a zero byte, as "Vendor" does.
    QByteArray record = portInfo(0);
    record[1] = 0x01;
    record[3] = char(0xEF);
    record[4] = char(0xCD);
    record[5] = char(0xAB);
    record.replace(7, 6, QByteArray("Vendor"));
    record.replace(267, 35, QByteArray(35, 'T'));  // no zero byte: the whole field
    // Byte 302 is the input length, with the data from 303. Byte 335 is the output length, and 200
    // there is more than the 32 bytes the field has, so the display must stop at 32.
    record[302] = 3;
    record.replace(303, 3, QByteArray::fromHex("0AFF10"));
    record[335] = char(200);
    record[368] = 3;
    // Three event codes, low byte first: 0x0000, 0x1234 and 0x6350. The page lists the first and
    // the last, and 0x1234 gets no line.
    record.replace(369, 6, QByteArray::fromHex("0000" "3412" "5063"));
    ASSERT_TRUE(moduleSendsUntil(reply(ReadPortInfo, record), [frame] { return !frame->labelvendorid->text().isEmpty(); }));
    EXPECT_EQ(frame->labelvendorid->text(), "0001");
    EXPECT_EQ(frame->labeldeviceid->text(), "00ABCDEF");
    EXPECT_EQ(frame->labelVendor_Name->text(), "Vendor");
    EXPECT_EQ(frame->labelApplication_specific_tag->text(), QString(35, 'T'));
    EXPECT_EQ(frame->labelInput->text(), "0A FF 10");
    EXPECT_EQ(frame->labelin_len->text(), "3");
    EXPECT_EQ(frame->labelout_len->text(), "32") << "a process input length of 200 shows 32 bytes";
    EXPECT_EQ(frame->labeloutput->text().split(' ').size(), 32);
    EXPECT_EQ(lines(frame->textEditEvent), (QStringList{"0x0000 无故障", "0x6350 参数改变——检查配置"}));
    EXPECT_EQ(lineColour(frame->textEditEvent, 0), QColor(Qt::red));
    EXPECT_EQ(lineColour(frame->textEditEvent, 1), QColor(Qt::black));

    QTest::mouseClick(frame->btnCopyVendorid, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), "0001");

    // A change of language empties the fields, so the same record is sent again to see the event
    // texts in English.
    page.retranslatePage(1);
    EXPECT_TRUE(frame->labelvendorid->text().isEmpty());
    EXPECT_TRUE(frame->textEditEvent->toPlainText().isEmpty());
    ASSERT_TRUE(moduleSendsUntil(reply(ReadPortInfo, record), [frame] { return !frame->labelvendorid->text().isEmpty(); }));
    EXPECT_EQ(lines(frame->textEditEvent),
              (QStringList{"0x0000 No Fault", "0x6350 Parameter Change — Check Configuration"}));
    QTest::mouseClick(frame->btnCopyDeviceID, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), "00ABCDEF");
}

// Starts each test with the settings page shown and the link open. The page belongs to this
// fixture and the entry to its base, so the page is destroyed before the entry it is bound to.
class IoLinkSettings : public IoLinkLine
{
protected:
    void ready() override
    {
        // The base gives the entry its port, which showPage needs as it opens the link.
        IoLinkLine::ready();
        showPage(page);
        frame = page.portFrame(0);
    }
    // The request the click sent, after those seen before it.
    QList<SentFrame> after(int seen, int count = 1) { return waitForFrames(seen + count).mid(seen); }

    IoLinkPortSetform page;
    IoLinkPortSetFrame_Ctrl *frame = nullptr;
};

TEST_F(IoLinkSettings, FunctionRuleAndProcessLengths)
{
    for (int p = 0; p < 4; ++p) {
        IoLinkPortSetFrame_Ctrl *f = page.portFrame(p);
        EXPECT_EQ(f->comboBox_Fun->currentText(), "INACTIVE");
        for (QLineEdit *edit : {f->lineEditVID, f->lineEditDevID, f->lineEditIoCircle, f->lineEditInputLength,
                                f->lineEditOutputLength}) {
            EXPECT_FALSE(edit->isEnabled());
            EXPECT_EQ(edit->text(), "0");
        }
        EXPECT_EQ(f->labelInputLenth->text(), "0");
        EXPECT_EQ(f->labelOutputLenth->text(), "0");
    }
    chooseItem(frame->comboBox_Fun, 1);
    // The lengths 4 and 2 give an input label of 6 and an output label of 2.
    typeInto(frame->lineEditInputLength, "4");
    typeInto(frame->lineEditOutputLength, "2");
    EXPECT_EQ(frame->labelInputLenth->text(), "6");
    EXPECT_EQ(frame->labelOutputLenth->text(), "2");
    // Choosing DO_PNP puts the input length and its label back to 0, while the output label keeps
    // its 2.
    chooseItem(frame->comboBox_Fun, 4);
    EXPECT_EQ(frame->comboBox_Fun->currentText(), "DO_PNP");
    EXPECT_EQ(frame->lineEditInputLength->text(), "0");
    EXPECT_EQ(frame->labelInputLenth->text(), "0");
    EXPECT_EQ(frame->labelOutputLenth->text(), "2");

    // Leaves INACTIVE first, so that the reply makes a visible change. Its byte 1 is 9, and the
    // box goes to its first item.
    chooseItem(frame->comboBox_Fun, 1);
    QByteArray config(13, '\0');
    config[1] = 9;
    ASSERT_TRUE(moduleSendsUntil(reply(ReadPortConfig, config), [this] { return frame->comboBox_Fun->currentIndex() == 0; }));
    EXPECT_EQ(frame->comboBox_Fun->currentText(), "INACTIVE");
    EXPECT_TRUE(lastLine(frame->textEditInfo).endsWith("读取端口参数成功!"));
}

TEST_F(IoLinkSettings, ConfigurationAndIsduRequests)
{
    chooseItem(frame->comboBox_Fun, 1);
    typeInto(frame->lineEditVID, "1A2B");
    typeInto(frame->lineEditDevID, "123456");
    QTest::mouseClick(frame->btnSetLinkPort, Qt::LeftButton);
    QList<SentFrame> sent = after(0);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).command(), SetPortConfig);
    // The identifiers are typed in hex and go low byte first: 1A2B as 2B 1A, and 123456 in four
    // bytes as 56 34 12 00.
    EXPECT_EQ(sent.at(0).payload().mid(2, 6).toHex(' ').toUpper(), "2B 1A 56 34 12 00");

    // With no data typed, the write still sends one byte 00 and shows it in the box. The payload
    // keeps its full size of 239: four bytes, the length at byte 4, and room for 234 data bytes.
    frame->textEditData->clear();
    QTest::mouseClick(frame->btnIsDUWrite, Qt::LeftButton);
    sent = after(1);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).command(), WriteIsdu);
    EXPECT_EQ(sent.at(0).payload().size(), 239);
    EXPECT_EQ(sent.at(0).payload().mid(4, 2), QByteArray::fromHex("0100")) << "one data byte 0";
    EXPECT_EQ(frame->textEditData->toPlainText(), "00");

    ModalScript modals;
    frame->textEditData->setFocus();
    frame->textEditData->selectAll();
    // 234 repeats and one more make 235 bytes, one above the limit. The write is refused with a
    // message, and the count of sent frames stays at two.
    QTest::keyClicks(frame->textEditData, QStringLiteral("AB ").repeated(234) + "AB");
    QTest::mouseClick(frame->btnIsDUWrite, Qt::LeftButton);
    EXPECT_EQ(modals.boxes, QStringList{"错误|输入数据不能超过234个"});
    frame->textEditData->selectAll();
    QTest::keyClicks(frame->textEditData, QStringLiteral("AB ").repeated(233) + "AB");
    QTest::mouseClick(frame->btnIsDUWrite, Qt::LeftButton);
    sent = after(2);
    ASSERT_EQ(sent.size(), 1) << "234 bytes go, 235 did not";
    EXPECT_EQ(quint8(sent.at(0).payload().at(4)), 234);

    // The error code fills the last two bytes, low byte first: 11 80 shows as 8011. A failed read
    // also empties the data box, which the wait below relies on.
    QByteArray isdu(238, '\0');
    isdu[236] = 0x11;
    isdu[237] = char(0x80);
    ASSERT_TRUE(moduleSendsUntil(reply(ReadIsdu, isdu), [this] { return frame->textEditData->toPlainText().isEmpty(); }));
    EXPECT_TRUE(lastLine(frame->textEditInfo).endsWith("读取ISDU数据失败 8011"));
    EXPECT_EQ(lineColour(frame->textEditInfo, lines(frame->textEditInfo).size() - 1), QColor(Qt::red));
}

TEST_F(IoLinkSettings, InformationBoxKeepsTheLastHundredLines)
{
    QByteArray many;
    // The results run from 1 to 101, so each reply is a failure and its line carries its own
    // number. With 100 lines kept, the first one left must be number 2.
    for (int i = 0; i < 101; ++i) {
        QByteArray status(3, '\0');
        status[1] = char(i + 1);
        many += reply(WriteIsdu, status);
    }
    ASSERT_TRUE(moduleSendsUntil(many, [this] { return lastLine(frame->textEditInfo).endsWith("设置ISDU失败 101"); }));
    const QStringList seen = lines(frame->textEditInfo);
    EXPECT_EQ(seen.size(), 100);
    EXPECT_TRUE(seen.first().endsWith("设置ISDU失败 2")) << "the first line dropped out";
}

// Starts each test with the parameter page shown, the link open and the first port's table at
// hand. Files for import and export live in a directory that is removed with the fixture.
class IoLinkParameters : public IoLinkLine
{
protected:
    void ready() override
    {
        IoLinkLine::ready();
        showPage(page);
        frame = page.paramFrame(0);
    }
    // Answers the next file dialog with that path.
    void chooseFile(ModalScript &modals, const QString &path)
    {
        // The path is captured by value, as the handler runs when the dialog opens, after this
        // function has returned.
        modals.onDialog = [path](QDialog *d) {
            auto *files = qobject_cast<QFileDialog *>(d);
            ASSERT_TRUE(files);
            auto *name = files->findChild<QLineEdit *>("fileNameEdit");
            ASSERT_TRUE(name);
            name->clear();
            QTest::keyClicks(name, path);
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(files, "accept");
        };
    }
    void importFile(const QByteArray &content, ModalScript &modals)
    {
        const QString path = dir.filePath("import.txt");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closed before the click, so that the whole content is on disk when the page reads it.
        file.close();
        chooseFile(modals, path);
        QTest::mouseClick(frame->btnImport, Qt::LeftButton);
    }

    QTemporaryDir dir;
    IoLinkParamForm page;
    IoLinkParamFrame_Ctrl *frame = nullptr;
};

TEST_F(IoLinkParameters, SaveFillsEmptyRowsAndSendsAllTwenty)
{
    typeInto(frame->cell(0, IoLinkParamFrame_Ctrl::IndexColumn), "10");
    typeInto(frame->cell(0, IoLinkParamFrame_Ctrl::DataColumn), "01 02");
    typeInto(frame->cell(1, IoLinkParamFrame_Ctrl::IndexColumn), "20");
    typeInto(frame->cell(1, IoLinkParamFrame_Ctrl::DataColumn), "03");
    QTest::mouseClick(frame->btnSave, Qt::LeftButton);
    for (int row = 2; row < 20; ++row)
        for (int column : {2, 3, 4})
            EXPECT_EQ(frame->cell(row, column)->text(), "00") << row << "," << column;
    // Requests are paced: at 90 ms or more apart, twenty frames need about 1.7 seconds, hence the
    // longer limit.
    const QList<SentFrame> sent = waitForFrames(20, 8000);
    ASSERT_EQ(sent.size(), 20);
    int empty = 0;
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(sent.at(i).command(), SaveParamRow);
        const QByteArray record = sent.at(i).payload();
        EXPECT_EQ(quint8(record.at(1)), i) << "row order";
        // An empty row goes out as index 0000, sub-index 00, length 1 and one data byte 00.
        // Eighteen of the twenty rows look like this.
        if (record.mid(2, 5) == QByteArray::fromHex("0000000100"))
            ++empty;
    }
    EXPECT_EQ(empty, 18);
    // From byte 2: index 0x0010 with its low byte first, sub-index 00, length 2, then the data 01
    // 02. The empty sub-index was filled in by the save.
    EXPECT_EQ(sent.at(0).payload().mid(2, 6).toHex(' '), "10 00 00 02 01 02");
}

TEST_F(IoLinkParameters, RefusedInputSendsNothing)
{
    ModalScript modals;
    // The import puts the text XYZ, which is no hex number, into the index of row 5.
    importFile("5|XYZ|1|02\n", modals);
    QTest::mouseClick(frame->btnSave, Qt::LeftButton);
    EXPECT_EQ(modals.boxes, QStringList{"失败|索引输入错误，输入要为16进制!"});
    // The save works down the rows and stops at the bad one. Rows 0 to 4 are already filled with
    // 00 and row 6 is untouched, yet not even the good rows may be sent.
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(frame->cell(row, 2)->text(), "00");
    EXPECT_TRUE(frame->cell(6, 2)->text().isEmpty());

    // 65 bytes, one more than a row can hold.
    typeInto(frame->cell(3, 4), QStringLiteral("AB ").repeated(64) + "AB");
    QTest::mouseClick(frame->testButton(3), Qt::LeftButton);
    EXPECT_EQ(modals.boxes.last(), "错误|输入数据不能超过64个");
    // Gives a wrongly queued frame time to reach the module. The check covers both the refused
    // save and the refused test.
    pump(400);
    EXPECT_TRUE(frames().isEmpty());

    typeInto(frame->cell(3, 4), QStringLiteral("AB ").repeated(63) + "AB");
    QTest::mouseClick(frame->testButton(3), Qt::LeftButton);
    const QList<SentFrame> sent = waitForFrames(1);
    ASSERT_EQ(sent.size(), 1) << "64 bytes go";
    EXPECT_EQ(sent.at(0).command(), TestParamRow);
    // Byte 5 of the payload is the data length, here exactly at the limit.
    EXPECT_EQ(quint8(sent.at(0).payload().at(5)), 64);
}

TEST_F(IoLinkParameters, ReadRepliesFillRows)
{
    // Builds one row's reply: row at byte 1, index at 2 and 3 with its low byte first, sub-index
    // at 4, length at 5, up to 64 data bytes from 6, and the status in the last two bytes, where 0
    // is success.
    const auto row = [](int r, quint16 status) {
        QByteArray record(72, '\0');
        record[1] = char(r);
        record[2] = 0x34;
        record[3] = 0x12;
        record[4] = 0x05;
        record[5] = 2;
        record[6] = char(0xAA);
        record[7] = 0x0B;
        record[70] = char(status & 0xFF);
        record[71] = char(status >> 8);
        return reply(ReadParamRow, record);
    };
    // Text already in row 2 shows whether the failed reply overwrites it.
    typeInto(frame->cell(2, 2), "77");
    // Row 4 goes last, so once it is filled the two before it have been dealt with: row 2 with a
    // failure status, and row 25, which the table of twenty does not have.
    ASSERT_TRUE(moduleSendsUntil(row(2, 2) + row(25, 0) + row(4, 0),
                                 [this] { return !frame->cell(4, 2)->text().isEmpty(); }));
    EXPECT_EQ(frame->cell(4, 2)->text(), "1234");
    EXPECT_EQ(frame->cell(4, 3)->text(), "05");
    EXPECT_EQ(frame->cell(4, 4)->text(), "AA 0B");
    EXPECT_EQ(frame->result(4), "成功");
    EXPECT_EQ(frame->cell(2, 2)->text(), "77") << "status 2 leaves the row";
    EXPECT_TRUE(frame->result(2).isEmpty());
}

TEST_F(IoLinkParameters, ImportAndExportRoundTrip)
{
    ModalScript modals;
    // The fields of a line are row, index, sub-index and data, so this one fills row 7.
    importFile("7|10|01|AA BB\n", modals);
    EXPECT_EQ(frame->cell(7, 4)->text(), "AA BB");
    const QString exported = dir.filePath("export.txt");
    chooseFile(modals, exported);
    QTest::mouseClick(frame->btnExport, Qt::LeftButton);
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList written = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    // The export writes all twenty rows. An empty one keeps its number and separators, as in
    // "0|||".
    ASSERT_EQ(written.size(), 20);
    for (int r = 0; r < 20; ++r)
        EXPECT_EQ(written.at(r), r == 7 ? QStringLiteral("7|10|01|AA BB") : QStringLiteral("%1|||").arg(r));
    EXPECT_TRUE(modals.boxes.isEmpty());

    // A line without a row number is skipped and named, never written into row 0.
    importFile("abc|1|2|03\n3|4|5|06\n", modals);
    // Were the unreadable number taken as 0, the line would land here. The good line behind it
    // must still be imported.
    EXPECT_TRUE(frame->cell(0, 2)->text().isEmpty());
    EXPECT_EQ(frame->cell(3, 4)->text(), "06");
    ASSERT_EQ(modals.boxes.size(), 1);
    EXPECT_TRUE(modals.boxes.at(0).contains("abc|1|2|03")) << qPrintable(modals.boxes.at(0));
}

TEST_F(IoLinkParameters, AnExportThatFailsKeepsTheOldFileAndSaysWhy)
{
    const QString path = dir.filePath("export.txt");
    // An earlier export stands in the file first, so that the failed save has something to lose.
    // Its bytes must be the same at the end.
    ASSERT_TRUE(writeFileBytes(path, "7|10|01|AA BB\n"));
    const QStringList boxes = boxesOfAFullDiskSave(frame->btnExport, path, 16);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes.last().startsWith(saveFailurePrefix(path))) << qPrintable(boxes.last());
    QByteArray bytes;
    ASSERT_TRUE(readFileBytes(path, bytes));
    EXPECT_EQ(bytes, "7|10|01|AA BB\n");
}

TEST_F(IoLinkParameters, PagesLookRight)
{
    typeInto(frame->cell(0, 2), "10");
    typeInto(frame->cell(0, 4), "01 02");
    page.resize(1000, 700);
    QuorvantisTest::keepScreenshot(&page, "dunmeretool/iolink-param.png");
    IoLinkInfoForm info;
    info.attachModule(&entry);
    info.retranslatePage(0);
    info.resize(1400, 600);
    info.show();
    QuorvantisTest::keepScreenshot(&info, "dunmeretool/iolink-info.png");
    IoLinkPortSetform settings;
    settings.attachModule(&entry);
    settings.retranslatePage(0);
    settings.resize(1320, 600);
    settings.show();
    QuorvantisTest::keepScreenshot(&settings, "dunmeretool/iolink-settings.png");
    // A page that painted nothing would be one flat colour. The pictures kept above are for the
    // eye and are not compared.
    EXPECT_GT(QuorvantisTest::distinctColours(settings.grab().toImage(), settings.rect()), 1) << "the page paints";
}

// The IO-Link master added as the serial module it is: each of its pages reaches it on the port
// chosen for it, though the first page asked before there was one.
TEST_F(SerialModuleRoad, EachIoLinkPageReachesTheMasterOnItsPort)
{
    module *master = addByMenu("TR-IOL4");
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->connesttype, modulebase::CONNEST_UART);
    choosePortByMenu(master);
    // The address must be the port picked in the dialog, as the pages below reach the simulator
    // through it.
    ASSERT_EQ(master->connectionAddress(), pair.a);
    clickRow(window.get(), master);
    auto *tabs = window->findChild<QTabWidget *>("tabWidget");
    ASSERT_EQ(tabs->count(), 3);
    // Clicks the tab as a user does and returns its page, which the callers cast to the form they
    // expect. A null there means that the tabs stand in another order.
    const auto showTab = [tabs](int index) {
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
        return tabs->widget(index);
    };

    QByteArray record = portInfo(0);
    record[1] = 0x01;
    // The answer is set before the tab is clicked, so that a request the page sends on being shown
    // already gets it. The other two pages follow the same order.
    answer(IoLink_Module::kFrameClass, ReadPortInfo, reply(ReadPortInfo, record));
    auto *info = dynamic_cast<IoLinkInfoForm *>(showTab(0));
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(pumpUntil([info] { return info->infoFrame(0)->labelvendorid->text() == "0001"; }))
        << "the information page polls the master";

    // The simulator gives this same reply to every row that is read, so row 4 is the one to watch.
    // Its status bytes stay 0, which the page shows as success.
    QByteArray row(72, '\0');
    row[1] = 4;
    row[2] = 0x34;
    row[3] = 0x12;
    answer(IoLink_Module::kFrameClass, ReadParamRow, reply(ReadParamRow, row));
    auto *parameters = dynamic_cast<IoLinkParamForm *>(showTab(1));
    ASSERT_NE(parameters, nullptr);
    QTest::mouseClick(parameters->paramFrame(0)->btnRead, Qt::LeftButton);
    EXPECT_TRUE(pumpUntil([parameters] { return parameters->paramFrame(0)->result(4) == "成功"; }, 8000));
    EXPECT_EQ(parameters->paramFrame(0)->cell(4, 2)->text(), "1234");

    // Thirteen zero bytes are a whole configuration reply for port 0. The success line in the
    // port's box shows that the round trip worked.
    answer(IoLink_Module::kFrameClass, ReadPortConfig, reply(ReadPortConfig, QByteArray(13, '\0')));
    auto *settings = dynamic_cast<IoLinkPortSetform *>(showTab(2));
    ASSERT_NE(settings, nullptr);
    IoLinkPortSetFrame_Ctrl *port = settings->portFrame(0);
    QTest::mouseClick(port->pushButtonRefreshLinkPort, Qt::LeftButton);
    EXPECT_TRUE(pumpUntil([port] { return lastLine(port->textEditInfo).endsWith("读取端口参数成功!"); }));
}

} // namespace
