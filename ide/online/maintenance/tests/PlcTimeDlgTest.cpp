/*
 * Drives PlcTimeDlg through its child widgets, found by object name, and checks what it shows and
 * what reaches the PLCs. The fixture builds a project of three PLCs, and a test connects one by
 * pointing its activeLink at a link that lives in the test body. The far end is either the
 * simulator, whose clock can be read back, or a LinkTestPeer whose handler scripts the answers.
 * Choosing Connect or another row can start a read, while OK writes to the ticked rows.
 */
#include <online/maintenance/PlcTimeDlg.h>

#include <frames/tests/ModalAnswerer.h>
#include <online/link/PLCEthConnect.h>
#include <online/link/tests/LinkTestPeer.h>
#include <online/link/tests/SimulatorInstall.h>
#include <plcmodel/PlcHostServices.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QDateTime>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class PlcTimeDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        project = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
        project->setFolder(temp.path());
        for (const char *name : {"PLC_0", "PLC_1", "PLC_2"})
            plcs.append(project->addPlc(QLatin1String(name), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110));
    }
    void TearDown() override
    {
        // The links are locals of the test body and already destroyed at this point, so the
        // pointers to them are cleared before the project goes.
        for (PLC_Project *plc : plcs)
            plc->activeLink = nullptr;
        project.reset();
        PlcHostServices::reset();
    }
    static QString status(PlcTimeDlg &dialog)
    {
        return dialog.findChild<QLabel *>(QStringLiteral("labelConnectStatus"))->text();
    }
    static bool retryShown(PlcTimeDlg &dialog)
    {
        // isHidden tells the button's own state; isVisible would be false as long as the dialog
        // itself has not been shown.
        return !dialog.findChild<QPushButton *>(QStringLiteral("btnRetry"))->isHidden();
    }

    QTemporaryDir temp;
    std::unique_ptr<ProjectMag> project;
    QList<PLC_Project *> plcs;
};

} // namespace

TEST_F(PlcTimeDlgTest, ConnectReadsTheCurrentPlcAndWritesTheSecondJustBegun)
{
    PlcTimeDlg dialog(project.get());
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("lstWidgetPlc"));
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("LabelPlcName"))->text(), QStringLiteral("PLC_0"));
    EXPECT_EQ(status(dialog), QStringLiteral("disConnect"));

    // PLC_0 is current and has no activeLink, so switching to Connect can read nothing and offers
    // Retry.
    dialog.findChild<QRadioButton *>(QStringLiteral("radioButton_Connect"))->setChecked(true);
    EXPECT_EQ(status(dialog), QStringLiteral("no link"));
    EXPECT_TRUE(retryShown(dialog));
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("labelConnectStatus"))->styleSheet(), QStringLiteral("color: red;"));

    TestSimulator simulator(QUORVANTIS_SIM_PROGRAM);
    ASSERT_TRUE(simulator.startAndWait());
    const int port = simulator.manager.acquireInstancePort(QStringLiteral("PLC_1"), QStringLiteral("QV110"));
    ASSERT_GT(port, 0);
    PLCEthConnect link(QStringLiteral("127.0.0.1"), port);
    ASSERT_TRUE(link.open());
    // Set before the row changes, because the change of row is what starts the read.
    plcs[1]->activeLink = &link;
    list->setCurrentRow(1);
    EXPECT_EQ(status(dialog), QStringLiteral("read ok"));
    EXPECT_FALSE(retryShown(dialog));

    // A refusing PLC whose prompt is cancelled is named; OK keeps the dialog open.
    LinkTestPeer refusing;
    // Command 0x41 gets status 10, which brings up the password prompt; other commands get 0.
    refusing.setHandler([](const LinkTestPeer::Request &r) {
        return QList<QByteArray>{LinkTestPeer::status(r, r.command == 0x41 ? 10 : 0)};
    });
    PLCEthConnect refusingLink(QStringLiteral("127.0.0.1"), refusing.port());
    ASSERT_TRUE(refusingLink.open());
    plcs[2]->activeLink = &refusingLink;
    list->item(1)->setCheckState(Qt::Checked);
    list->item(2)->setCheckState(Qt::Checked);
    ModalAnswerer answerer;  // cancels the password prompt, records the message
    dialog.show();
    dialog.findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_FALSE(answerer.texts.isEmpty());
    // (The box shows the line break of "\r\n" as its own.)
    const QString message = answerer.texts.last();
    EXPECT_TRUE(message.startsWith(QStringLiteral("error|write time error, PLC name: "))) << message.toStdString();
    // PLC_1 was ticked too, but its write went through, so the message must name PLC_2 alone.
    EXPECT_TRUE(message.endsWith(QStringLiteral(" PLC_2")) && !message.contains(QStringLiteral("PLC_1")))
        << message.toStdString();

    QDateTime written;
    ASSERT_EQ(link.readClock(written), 0);
    // A clock set to 12:00:05 and compared at 12:00:06 gives 1. A negative value would mean a time
    // ahead of this computer's.
    const qint64 drift = written.secsTo(QDateTime::currentDateTime());
    EXPECT_TRUE(drift >= 0 && drift <= 2) << written.toString(Qt::ISODate).toStdString();

    // Only PLCs with a link are written; then OK closes the dialog.
    list->item(2)->setCheckState(Qt::Unchecked);
    // The ticks go from -x- to x-x; clearing rows 1 and 2 then leaves PLC_0, which has no link.
    dialog.findChild<QPushButton *>(QStringLiteral("btnRevertSelect"))->click();
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
    list->item(1)->setCheckState(Qt::Unchecked);
    list->item(2)->setCheckState(Qt::Unchecked);
    // Counted before the click, since the answerer still holds the texts from the first OK.
    const int messages = answerer.texts.size();
    dialog.findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(answerer.texts.size(), messages);
    link.close();
    simulator.manager.releaseInstance(QStringLiteral("PLC_1"));
    simulator.manager.shutdown();
}

TEST_F(PlcTimeDlgTest, AFailedReadKeepsReadErrorUntilRetry)
{
    // Declared before the peer, so it outlives the handler that refers to it; atomic, so the
    // handler may read it from another thread.
    QAtomicInt answering(0);
    LinkTestPeer peer;
    peer.setHandler([&answering](const LinkTestPeer::Request &r) {
        if (r.command == 0x40 && !answering.loadAcquire())
            return QList<QByteArray>{LinkTestPeer::status(r, 1)};
        if (r.command == 0x40)
            return QList<QByteArray>{LinkTestPeer::reply(r, QByteArray::fromHex("1a0c13081e0f"))};
        return QList<QByteArray>{LinkTestPeer::status(r, 0)};
    });
    PLCEthConnect link(QStringLiteral("127.0.0.1"), peer.port());
    ASSERT_TRUE(link.open());
    // Linked before Connect is chosen, so that the first read reaches the peer and fails with
    // status 1.
    plcs[0]->activeLink = &link;
    PlcTimeDlg dialog(project.get());
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("lstWidgetPlc"));
    dialog.findChild<QRadioButton *>(QStringLiteral("radioButton_Connect"))->setChecked(true);
    EXPECT_EQ(status(dialog), QStringLiteral("read error"));
    EXPECT_TRUE(retryShown(dialog));

    // The device answers again, but going back to the PLC reads nothing until Retry.
    answering.storeRelease(1);
    // Emptied so that the commands seen below are those sent after the device recovered.
    peer.clearRequests();
    list->setCurrentRow(1);
    list->setCurrentRow(0);
    EXPECT_EQ(status(dialog), QStringLiteral("read error"));
    EXPECT_TRUE(peer.commands().isEmpty());
    dialog.findChild<QPushButton *>(QStringLiteral("btnRetry"))->click();
    EXPECT_EQ(status(dialog), QStringLiteral("read ok"));
    EXPECT_FALSE(retryShown(dialog));
    // One click on Retry sends one clock read and nothing else.
    EXPECT_EQ(peer.commands(), QList<int>{0x40});
    link.close();
}

TEST_F(PlcTimeDlgTest, SelectionButtonsSettingAndCancel)
{
    PlcTimeDlg dialog(project.get());
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("lstWidgetPlc"));
    auto click = [&dialog](const char *name) { dialog.findChild<QPushButton *>(QLatin1String(name))->click(); };
    // One mark per row from the top: x for ticked, - for unticked.
    auto ticks = [list] {
        QString marks;
        for (int row = 0; row < list->count(); ++row)
            marks += list->item(row)->checkState() == Qt::Checked ? QLatin1Char('x') : QLatin1Char('-');
        return marks;
    };
    // One tick beforehand shows that Select All sets the rows rather than flipping them, which
    // would give x-x.
    list->item(1)->setCheckState(Qt::Checked);
    click("btnSelectAll");
    EXPECT_EQ(ticks(), QStringLiteral("xxx"));
    click("btnRevertSelect");
    EXPECT_EQ(ticks(), QStringLiteral("---"));
    list->item(0)->setCheckState(Qt::Checked);
    click("btnRevertSelect");
    EXPECT_EQ(ticks(), QStringLiteral("-xx"));

    // "Setting" over PLCs without a link writes nothing, says nothing and keeps the dialog; Cancel closes it.
    ModalAnswerer answerer;
    dialog.show();
    // Rows 1 and 2 are still ticked, so the silence comes from the absent links and not from an
    // empty selection.
    click("btnApply");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(answerer.texts.isEmpty());
    click("btnCancel");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
}
