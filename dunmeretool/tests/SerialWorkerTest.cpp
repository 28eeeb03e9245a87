/*
 * Checks the bytes uartthread puts on a serial line and how it takes a module's replies, over a
 * joined pair of ports. The worker opens pair.a, while pair.b is read by the test itself or served
 * by the simulator. SerialModule builds on SerialLine, because the simulator can start only once
 * the pair exists. The worker's methods are called directly, so its signals and the simulator's
 * record can be read as soon as a call returns.
 */
#include "ModuleSimulator.h"

#include <dunmeretool/link/uartthread.h>

#include <gtest/gtest.h>

#include <MissingPeer.h>
#include <PrintQt.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

class SerialLine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!pair.start())
            QUORVANTIS_MISSING_PEER("socat");
    }

    // What arrives at the far end within a short while.
    QByteArray farEndReads(const std::function<void(uartthread &)> &send)
    {
        // The far end is open before the worker sends, so the bytes find a reader. The loop ends
        // after 200 ms without new data, which lets a frame that arrives in parts be collected
        // whole.
        QSerialPort far(pair.b);
        EXPECT_TRUE(far.open(QIODevice::ReadWrite));
        uartthread worker(pair.a);
        send(worker);
        QByteArray bytes;
        while (far.waitForReadyRead(200))
            bytes += far.readAll();
        return bytes;
    }

    SocatPair pair;
};

TEST_F(SerialLine, FramesOfThePages)
{
    struct Case {
        const char *name;
        std::function<void(uartthread &)> send;
        const char *bytes;
    };
    // The first two frames start with 44 and end with the negated 16-bit sum of all bytes before
    // it, high byte first. In hex, 44+A5+00+00+5A is 143, and 10000-143 gives FEBD. The command
    // gets 43 in front and no sum.
    const QList<Case> cases{
        {"monitor frame", [](uartthread &w) { w.sendMonitorFrame(QByteArray::fromHex("A500005A")); }, "44A500005AFEBD"},
        {"I/O command", [](uartthread &w) { w.sendIoCommand(QByteArray::fromHex("0102")); }, "440102FFB9"},
        {"command", [](uartthread &w) { w.sendCommand(QByteArray::fromHex("0102")); }, "430102"},
        {"monitor request", [](uartthread &w) { w.sendMonitorRequest(); }, "4D0D0A"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(farEndReads(c.send).toHex().toUpper(), QByteArray(c.bytes)) << c.name;
}

TEST_F(SerialLine, APortHeldElsewhereIsNotWritten)
{
    // QSerialPort opens a port exclusively, so the worker's own open fails while the holder has
    // it.
    QSerialPort holder(pair.a);
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    QSerialPort far(pair.b);
    ASSERT_TRUE(far.open(QIODevice::ReadWrite));
    uartthread worker(pair.a);
    worker.sendMonitorFrame(QByteArray::fromHex("A500005A"));
    EXPECT_FALSE(worker.serialPort->isOpen());
    EXPECT_FALSE(far.waitForReadyRead(300));
}

class SerialModule : public SerialLine
{
protected:
    void SetUp() override
    {
        SerialLine::SetUp();
        // A return inside the base SetUp leaves only that function, so a missing pair has to be
        // noticed here, whether it was reported as a failure or as a skip.
        if (HasFatalFailure() || IsSkipped())
            return;
        if (!simulator.startSerial(pair.b))
            QUORVANTIS_MISSING_PEER("the module simulator (python3-serial): " << qPrintable(simulator.startFailure()));
    }

    ModuleSimulator simulator;
};

TEST_F(SerialModule, DownloadGoesInAcknowledgedPiecesAndReportsAfterTheLast)
{
    const QByteArray block = QByteArray::fromHex(QByteArray("A1").repeated(100));
    uartthread worker(pair.a);
    QSignalSpy states(&worker, &uartthread::SendCurstate);
    QSignalSpy finished(&worker, &uartthread::finished);
    worker.downloadParameters(block);
    ASSERT_EQ(states.size(), 1);
    EXPECT_EQ(states.at(0).at(0).toString(), pair.a + "#下载成功");
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(simulator.bytes("params"), block);
    // The piece sizes in order: 100 bytes go as 48 + 48 + 4, the short one last.
    EXPECT_EQ(simulator.text("plug"), "48,48,4");
    EXPECT_FALSE(worker.serialPort->isOpen());
}

// A download started by a window's button: a second click on it and keys typed into the window while the pieces
// go are dropped, so the block goes once and the window's field keeps its text.
TEST_F(SerialModule, AClickOrKeysDuringADownloadAreDroppedAndTheBlockGoesOnce)
{
    const QByteArray block = QByteArray::fromHex(QByteArray("A1").repeated(1000));
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new QLineEdit(&window);
    auto *download = new QPushButton(QStringLiteral("Download"), &window);
    layout->addWidget(field);
    layout->addWidget(download);
    int downloads = 0;
    QObject::connect(download, &QPushButton::clicked, [&] {
        ++downloads;
        uartthread(pair.a).downloadParameters(block);
    });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    bool pressed = false;
    QTimer during;
    QObject::connect(&during, &QTimer::timeout, [&] {
        if (pressed || downloads == 0)
            return;
        // Set before the input is sent, so a further timeout during it cannot click a second time.
        pressed = true;
        QTest::mouseClick(download, Qt::LeftButton);
        QTest::keyClicks(field, QStringLiteral("(*)"));
    });
    during.start(0);
    // The slot runs inside this click, so the call returns after the whole download. The timer has
    // to be started beforehand and fires only if the worker lets events run between pieces.
    QTest::mouseClick(download, Qt::LeftButton);
    during.stop();
    EXPECT_TRUE(pressed) << "the window's events ran while the pieces went";
    EXPECT_EQ(downloads, 1);
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(simulator.bytes("params"), block);
}

TEST_F(SerialModule, AReplyPausingBeforeItsEndFails)
{
    simulator.set(QStringLiteral("pause_before_end"), QStringLiteral("0.4"));
    uartthread worker(pair.a);
    QSignalSpy states(&worker, &uartthread::SendCurstate);
    worker.downloadParameters("abc");
    ASSERT_EQ(states.size(), 1);
    EXPECT_EQ(states.at(0).at(0).toString(), pair.a + "#下载出错");
    EXPECT_EQ(simulator.bytes("params"), QByteArray::fromHex("0102030405060708")) << "the old block stays";
}

TEST_F(SerialModule, ScanReadsInformationThenParameters)
{
    uartthread worker(pair.a);
    QSignalSpy infos(&worker, &uartthread::Sendmodule);
    QSignalSpy parameters(&worker, &uartthread::SendmodulePrm);
    worker.readModule();
    ASSERT_EQ(infos.size(), 1);
    EXPECT_TRUE(infos.at(0).at(0).toByteArray().startsWith("moduletype:TR-EC16#"));
    ASSERT_EQ(parameters.size(), 1);
    EXPECT_EQ(parameters.at(0).at(0).toByteArray(), QByteArray("PRM:") + QByteArray::fromHex("0102030405060708") + "#end");
}

TEST_F(SerialModule, AnInformationReplyOverTheCapIsRefusedAndNoParametersAreAsked)
{
    // The padding alone is as long as the cap, so the information around it pushes the reply over.
    // The single R in the log shows that no second request followed.
    simulator.set(QStringLiteral("info_padding"), QString::number(kModuleReplyCap));
    uartthread worker(pair.a);
    QSignalSpy infos(&worker, &uartthread::Sendmodule);
    QSignalSpy parameters(&worker, &uartthread::SendmodulePrm);
    worker.readModule();
    EXPECT_EQ(infos.size(), 0);
    EXPECT_EQ(parameters.size(), 0);
    EXPECT_EQ(simulator.text("log"), "R");
}

TEST(SerialReply, CompletionRules)
{
    struct Case {
        int type;
        QByteArray bytes;
        bool complete;
    };
    // Completion depends on the reply type: "end" completes type 0 but not type 3, a single byte
    // is enough for type 5, and an empty reply leaves type 4 incomplete.
    for (const Case &c : {Case{0, "end", true}, Case{7, "xx", false}, Case{4, "", false}, Case{5, "k", true},
                          Case{8, "RESET your system, to start new firmware", true}, Case{3, "end", false}})
        EXPECT_EQ(uartthread::replyComplete(c.type, c.bytes), c.complete) << c.type << " " << c.bytes.constData();
}

} // namespace
