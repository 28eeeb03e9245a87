#include <online/maintenance/DeviceScan.h>
#include <frames/tests/Screenshot.h>
#include <online/maintenance/ScanDeviceDlg.h>
#include <online/maintenance/ScanDeviceWidgets.h>

#include <foundation/widgets/ModernMessageBox.h>
#include <foundation/widgets/NumberEntryRule.h>
#include <frames/tests/ModalAnswerer.h>
#include <online/link/PLCConnect.h>
#include <online/link/tests/SimulatorInstall.h>
#include <project/PasswordDialogs.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

const QString kMac = QStringLiteral("00-1a-2b-3c-4d-5e");

// The Python controller on 127.0.0.1 and what it received.
class FakeController
{
public:
    FakeController() : port(freePort())
    {
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral(QUORVANTIS_TEST_DATA_DIR "/fake_controller.py"), QStringLiteral("127.0.0.1"),
                         QString::number(port), kMac, QStringLiteral("secret")});
        ready = m_process.waitForReadyRead(30000) && m_process.readLine().trimmed() == "ready";
    }
    ~FakeController()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    // The datagrams received so far, once at least `count` came: sender port and bytes.
    QList<QPair<int, QByteArray>> frames(int count)
    {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                while (m_process.canReadLine()) {
                    const QList<QByteArray> fields = m_process.readLine().trimmed().split(' ');
                    if (fields.size() == 2)
                        m_frames.append({fields[0].toInt(), QByteArray::fromHex(fields[1])});
                }
                return m_frames.size() >= count;
            },
            15000))
            << "datagrams expected: " << count << ", received: " << m_frames.size();
        return m_frames;
    }

    quint16 port;
    bool ready = false;

private:
    QProcess m_process;
    QList<QPair<int, QByteArray>> m_frames;
};

QByteArray payloadOf(const QByteArray &frame)
{
    return frame.mid(24, frame.size() - 26);
}

} // namespace

TEST(ScanDeviceDlg, ScanAndCommandsAgainstAFakeController)
{
    FakeController controller;
    ASSERT_TRUE(controller.ready);
    // Loopback stands in for two networks: the scan goes from both addresses to the controller.
    // A port of the test's own: the scan's shared 8090 would also reach another test's socket
    // bound there at the same time (the firmware upgrade binds it too).
    EXPECT_EQ(DeviceScan::kLocalPort, 8090);
    const quint16 localPort = freePort();
    ScanDeviceDlg dialog(nullptr,
                         {{QHostAddress(QStringLiteral("127.0.0.1")), QHostAddress(QStringLiteral("127.0.0.1"))},
                          {QHostAddress(QStringLiteral("127.0.0.2")), QHostAddress(QStringLiteral("127.0.0.1"))}},
                         localPort, controller.port);
    auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("tablewidget"));
    auto *scanTime = dialog.findChild<QLineEdit *>(QStringLiteral("lineEditScanTime"));
    auto *scan = dialog.findChild<QPushButton *>(QStringLiteral("pushButton"));

    scanTime->setText(QStringLiteral("0"));
    scan->click();
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("labelStatus"))->text(),
              QStringLiteral("Scan time must be 1 to 60 seconds."));

    scanTime->setText(QStringLiteral("1"));
    scan->click();
    QList<QPair<int, QByteArray>> frames = controller.frames(2);
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[0].first, localPort);
    EXPECT_EQ(frames[0].second, QByteArray::fromHex("2210000100000000") + QByteArray(16, '\0') + QByteArray::fromHex("ffcd"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->rowCount() == 2 && table->isEnabled(); }, 15000))
        << "one row per address the controller answered on, none for the broken answers";
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("Press"));
    EXPECT_EQ(table->item(0, 2)->text(), kMac);
    auto *dhcp = qobject_cast<DHCPCombox *>(table->cellWidget(0, 3));
    ASSERT_TRUE(dhcp);
    EXPECT_EQ(dhcp->currentText(), QStringLiteral("Disable"));
    saveScreenshot(&dialog, QStringLiteral("screenshots"), QStringLiteral("scan-device"));
    auto *ip = qobject_cast<IPLineEdit *>(table->cellWidget(0, 4));
    auto *mask = qobject_cast<IPLineEdit *>(table->cellWidget(0, 5));
    auto *gateway = qobject_cast<IPLineEdit *>(table->cellWidget(0, 6));
    ASSERT_TRUE(ip && mask && gateway);
    EXPECT_TRUE(ip->isEnabled());
    EXPECT_EQ(mask->getIP(), QStringLiteral("255.255.255.0"));
    {
        // The mask typed with keys, the rule given as the IDE gives it: four numbers that are no mask are refused
        // as the focus leaves, with its tip, and the cell keeps its mask.
        NumberEntryRule::applyToApplication();
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QLineEdit *last = mask->findChild<QLineEdit *>(QStringLiteral("txtIP4"));
        last->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(last, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(last, QStringLiteral("7"));
        EXPECT_EQ(mask->getIP(), QStringLiteral("255.255.255.7"));
        QTest::mouseClick(scanTime, Qt::LeftButton);
        EXPECT_EQ(mask->getIP(), QStringLiteral("255.255.255.0"));
        EXPECT_EQ(mask->property("refusal").toString(),
                  QStringLiteral("\"255.255.255.7\" is refused: enter a network mask, such as 255.255.255.0. The field "
                                 "keeps 255.255.255.0."));
        EXPECT_TRUE(mask->findChild<QFrame *>()->styleSheet().contains("background-color:white")) << "nothing changed";
    }

    QString password;  // what the prompt answers; empty cancels it
    auto answerer = std::make_unique<ModalAnswerer>([&password](QWidget *modal) {
        if (auto *prompt = qobject_cast<unEncryptDlg *>(modal)) {
            if (password.isEmpty())
                return prompt->reject();
            prompt->findChild<QLineEdit *>()->setText(password);
            return prompt->accept();
        }
        for (QPushButton *button : modal->findChildren<QPushButton *>()) {
            if (button->text().remove(QLatin1Char('&')) == QLatin1String("Yes"))
                return button->click();
        }
        if (auto *box = qobject_cast<QDialog *>(modal))
            box->reject();
    });
    auto *actions = qobject_cast<ActionSelectWidget *>(table->cellWidget(0, 7));
    ASSERT_TRUE(actions);
    // A row action is picked from the arrow's popup list, then run by the action button.
    auto run = [&](int actionRow, int frameCount) {
        QListWidget *list = actions->actionList();
        actions->findChild<QToolButton *>(QStringLiteral("arrowBtn"))->click();
        EXPECT_TRUE(list->isVisible());
        emit list->itemClicked(list->item(actionRow));
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(actions->actionButton()->text(), list->item(actionRow)->text());
        actions->actionButton()->click();
        frames = controller.frames(frameCount);
        QTest::qWait(200);  // the replies' boxes are shown from the event loop
    };

    // Modify IP: yellow while edited, white again once the controller took it.
    ip->setIP(QStringLiteral("192.168.1.10"));
    EXPECT_TRUE(ip->findChild<QFrame *>()->styleSheet().contains("background-color:yellow"));
    gateway->setIP(QStringLiteral("192.168.1.1"));
    run(0, 3);
    ASSERT_EQ(frames.size(), 3);
    EXPECT_EQ(payloadOf(frames[2].second),
              "MAC:" + kMac.toLatin1() + ",DHCP0,IP192.168.001.010,MK255.255.255.000,GT192.168.001.001");
    ASSERT_TRUE(QTest::qWaitFor([&] { return answerer->texts.size() >= 2; }, 10000));
    EXPECT_EQ(answerer->texts.at(1), QStringLiteral("Modify IP|Modify IP Success")) << "the answer naming another MAC is ignored";
    EXPECT_TRUE(ip->findChild<QFrame *>()->styleSheet().contains("background-color:white"));

    // Start: refused without the password, sent again with its digest; the forged result is ignored.
    password = QStringLiteral("secret");
    run(2, 5);
    ASSERT_EQ(frames.size(), 5) << answerer->texts.join(QLatin1String(" // ")).toStdString();
    EXPECT_EQ(frames[3].second.mid(8, 16), QByteArray(16, '\0'));
    EXPECT_EQ(frames[4].second.mid(8, 16), QCryptographicHash::hash("secret", QCryptographicHash::Md5));
    EXPECT_EQ(payloadOf(frames[4].second), "MAC:" + kMac.toLatin1());
    ASSERT_TRUE(QTest::qWaitFor([&] { return answerer->texts.size() >= 4; }, 10000));
    EXPECT_EQ(answerer->texts.at(3), QStringLiteral("Start PLC|Start PLC Success"));

    // Stop without a password: the digest field and the payload's end are zeros; a cancelled prompt ends it.
    password.clear();
    run(3, 6);
    ASSERT_EQ(frames.size(), 6);
    const QByteArray stop = frames[5].second;
    EXPECT_EQ(quint32(quint8(stop[7])), quint32(4 + kMac.size() + 16));
    EXPECT_EQ(payloadOf(stop), "MAC:" + kMac.toLatin1() + QByteArray(16, '\0'));
    QTest::qWait(300);
    EXPECT_EQ(controller.frames(6).size(), 6);

    // Factory reset asks its own question and shows the controller's failure.
    password = QStringLiteral("secret");
    const int before = answerer->texts.size();
    run(1, 8);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answerer->texts.size() >= before + 2; }, 10000));
    EXPECT_TRUE(answerer->texts.at(before).startsWith(
        QStringLiteral("Factory Reset| Factory Reset will set the current PLC to stop before performing.")));
    EXPECT_EQ(answerer->texts.last(),
              QStringLiteral("Factory Reset|Factory Reset Failed : %1").arg(PLCConnect::resultText(5)));
}

TEST(ScanDeviceDlg, AddressTextsAreWrittenWithThreeDigitParts)
{
    const struct {
        const char *text;
        const char *normalised;
    } cases[] = {
        {"192.168.1.10", "192.168.001.010"}, {"0.0.0.0", "000.000.000.000"}, {"1.2.3", "1.2.3"},
        {"1.2.3.256", "1.2.3.256"},          {"a.b.c.d", "a.b.c.d"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ScanDeviceDlg::normalizeIpText(QLatin1String(c.text)), QLatin1String(c.normalised)) << c.text;
}
