#include "FirmwareTestKey.h"

#include <online/link/PLCEthConnect.h>
#include <online/link/tests/SimulatorInstall.h>
#include <online/maintenance/DeviceScan.h>
#include <online/maintenance/FirmwarePkgBuilder.h>
#include <online/maintenance/FwUpgradeDialog.h>
#include <online/maintenance/FwUpgradeWorker.h>

#include <frames/tests/ModalAnswerer.h>

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

constexpr quint32 kSimulatorProductId = 0x13440555;  // what QuorvantisSIM reports

// A discovery reply: an 8-byte frame header, the text, two check bytes (neither examined).
QByteArray reply(const QByteArray &text)
{
    return QByteArray::fromHex("2210000100000000") + text + QByteArray::fromHex("0000");
}

QStringList entries(const QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts.append(list->item(row)->text());
    return texts;
}

class FwUpgradeTest : public FirmwareKeyTest
{
protected:
    QString writePackage(const QString &name, const QByteArray &bytes)
    {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return file.fileName();
    }
    static QString logText(FwUpgradeDialog &dialog)
    {
        return dialog.findChild<QTextBrowser *>(QStringLiteral("textBrowser"))->toPlainText();
    }
    static void finishScan(FwUpgradeDialog &dialog)
    {
        for (int tick = 0; tick < 50; ++tick)
            QMetaObject::invokeMethod(&dialog, "onScanTimeout");
    }

    QTemporaryDir folder;
};

} // namespace

TEST(DeviceScan, RequestAndProductIdsOfDeviceInformation)
{
    EXPECT_EQ(DeviceScan::scanRequest(),
              QByteArray::fromHex("2210000100000000") + QByteArray(16, '\0') + QByteArray::fromHex("ffcd"));
    const struct {
        const char *info;
        quint32 id;
    } cases[] = {
        {"TYPE:X#ID:00001234", 0x1234},
        {"TYPE:X#PID: 1234", 0x1234},
        {"TYPE:X#id:1234#ID:9", 0x1234},
        {"TYPE:Z907-K3-T5#ID:13440555#COMMAX:0400", kSimulatorProductId},
        {"TYPE:X#MAC:00-11", 0},
        {"ID:0#PID:5", 0},
        {"", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DeviceScan::productIdOfInfo(c.info), c.id) << c.info;
}

TEST_F(FwUpgradeTest, ScanRepliesBecomeOneEntryPerControllerInProductAndAddressOrder)
{
    FwUpgradeDialog dialog;
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("listWidget"));
    const QByteArray ignored[] = {
        "plcname:A#MAC:m1#IP:192.168.1.5",           // no ID
        "ID:10#MAC:m1#IP:192.168.1.5",               // no PLC name
        "ID:10#plcname:A#IP:192.168.1.5",            // no MAC
        "ID:10#plcname:A#MAC:m1",                    // no IP
        "ID:0#plcname:A#MAC:m1#IP:192.168.1.5",      // ID 0
        "id:10#plcname:A#MAC:m1#IP:192.168.1.5",     // lower case is no ID here
        "ID:10#plcname:A#MAC:m1#IP:",                // empty IP
    };
    for (const QByteArray &text : ignored)
        dialog.handleScanReply(reply(text));
    dialog.handleScanReply("short");
    EXPECT_EQ(list->count(), 0);

    dialog.handleScanReply(reply("ID:20#plcname:B#MAC:m2#IP:192.168.1.9#SW:1.0"));
    dialog.handleScanReply(reply("ID:20#plcname:Bee#MAC:m2#IP:192.168.1.9#SW:1.1"));
    dialog.handleScanReply(reply("##ID:20#plcname:#MAC:m3#IP:192.168.1.10"));
    dialog.handleScanReply(reply("ID: 1f #plcname:C#MAC:m4#IP:10.0.0.7#SW:2"));
    finishScan(dialog);
    EXPECT_EQ(entries(list), (QStringList{QStringLiteral("10.0.0.7 | C | ID:0x0000001F | 2"),
                                          QStringLiteral("192.168.1.10 | - | ID:0x00000020 | -"),
                                          QStringLiteral("192.168.1.9 | Bee | ID:0x00000020 | 1.1")}));
    EXPECT_TRUE(logText(dialog).endsWith(QStringLiteral("Scan finished. Found 3 device(s).\n")));
    // Without a package nothing is a target.
    EXPECT_FALSE(list->item(0)->data(Qt::CheckStateRole).isValid());
    EXPECT_EQ(list->item(0)->flags(), Qt::ItemIsEnabled);
    EXPECT_TRUE(dialog.collectTargetIps().isEmpty());
}

TEST_F(FwUpgradeTest, PackagesLoadQuietlyFromThePathFieldAndLoudlyOnDownload)
{
    FwUpgradeDialog dialog;
    auto *path = dialog.findChild<QLineEdit *>(QStringLiteral("lineEditPath"));
    const QString bad = writePackage(QStringLiteral("bad.pkg"), QByteArray(255, '\0'));
    path->setText(bad);
    EXPECT_EQ(logText(dialog), QString());
    dialog.findChild<QPushButton *>(QStringLiteral("pushButtonDownload"))->click();
    EXPECT_EQ(logText(dialog), QStringLiteral("Package is too small (minimum 256 bytes).\n"));

    // A set-MAC package needs its MACNEXT.DAT beside it.
    const QString setMac = folder.filePath(QStringLiteral("mac.pkg"));
    ASSERT_EQ(FirmwareTestKey::packageScript({QStringLiteral("sign"), key->privateKeyFile(), setMac, QStringLiteral("0"),
                                              QStringLiteral("0"), QStringLiteral("0x11")}),
              QByteArray());
    EXPECT_FALSE(dialog.loadPackage(setMac, true));
    EXPECT_TRUE(logText(dialog).endsWith(
        QStringLiteral("Package requires SET_MAC but MACNEXT.DAT was not found beside the package:\n%1\n")
            .arg(folder.filePath(QStringLiteral("MACNEXT.DAT")))));
    writePackage(QStringLiteral("MACNEXT.DAT"), QByteArray::fromHex("4d41434e0000000000001f01"));
    EXPECT_TRUE(dialog.loadPackage(setMac, true));
    EXPECT_TRUE(logText(dialog).endsWith(
        QStringLiteral("Package OK: model=FW-TEST version=0.0.0.0 product_id=0x00001234 mode=single actions=set-mac "
                       "size=256\nMACNEXT.DAT loaded (12 bytes).\n")));

    dialog.handleScanReply(reply("ID:1234#plcname:A#MAC:m1#IP:192.168.1.5"));
    dialog.handleScanReply(reply("ID:99#plcname:B#MAC:m2#IP:192.168.1.6"));
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("listWidget"));
    EXPECT_EQ(dialog.collectTargetIps(), QStringList{QStringLiteral("192.168.1.5")});
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
    list->item(0)->setCheckState(Qt::Unchecked);
    dialog.findChild<QCheckBox *>(QStringLiteral("checkBox"))->setChecked(true);
    dialog.findChild<QPushButton *>(QStringLiteral("pushButtonDownload"))->click();
    EXPECT_TRUE(logText(dialog).endsWith(QStringLiteral("No selectable target device with matching product ID.\n")));
}

TEST_F(FwUpgradeTest, BrowseLoadsTheChosenPackageAndClrEmptiesTheLog)
{
    FwUpgradeDialog dialog;
    auto *path = dialog.findChild<QLineEdit *>(QStringLiteral("lineEditPath"));
    const QString bad = writePackage(QStringLiteral("bad.pkg"), QByteArray(255, '\0'));
    QStringList titles;
    ModalAnswerer files([&](QWidget *modal) {
        if (auto *chooser = qobject_cast<QFileDialog *>(modal)) {
            titles.append(chooser->windowTitle());
            acceptFile(chooser, bad);
        }
    });
    dialog.findChild<QPushButton *>(QStringLiteral("pushButtonBrowse"))->click();
    EXPECT_EQ(titles, QStringList{QStringLiteral("Select firmware package")});
    EXPECT_EQ(path->text(), bad);
    // Loaded once, loudly: the path field's quiet load did not run as well.
    EXPECT_EQ(logText(dialog), QStringLiteral("Package is too small (minimum 256 bytes).\n"));
    dialog.findChild<QPushButton *>(QStringLiteral("pushButtonClr"))->click();
    EXPECT_EQ(logText(dialog), QString());
}

TEST_F(FwUpgradeTest, ABatchWritesThePackageToEveryReachableController)
{
    TestSimulator simulator(QUORVANTIS_SIM_PROGRAM);
    ASSERT_TRUE(simulator.startAndWait());
    const int port = simulator.manager.acquireInstancePort(QStringLiteral("Boot"), QStringLiteral("QV110"));
    ASSERT_GT(port, 0);
    const QByteArray package = FirmwarePkgBuilder::buildFactoryResetPackage({kSimulatorProductId, true, true, true});
    ASSERT_EQ(package.size(), 256);

    FwUpgradeWorker worker;
    worker.setDevicePort(quint16(port));
    QSignalSpy finished(&worker, &FwUpgradeWorker::deviceFinished);
    QSignalSpy batch(&worker, &FwUpgradeWorker::batchFinished);
    QSignalSpy logged(&worker, &FwUpgradeWorker::logMessage);
    // Nothing listens on 127.0.0.2: the simulator serves 127.0.0.1 only.
    worker.runUpgrade({QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.1")}, package,
                      kSimulatorProductId, QByteArray());
    ASSERT_EQ(batch.size(), 1);
    EXPECT_EQ(batch.at(0).at(0).toInt(), 2);
    EXPECT_EQ(batch.at(0).at(1).toInt(), 1);
    ASSERT_EQ(finished.size(), 3);
    EXPECT_EQ(finished.at(1).at(2).toString(), QStringLiteral("Connect failed"));
    EXPECT_EQ(finished.at(2).at(2).toString(), QStringLiteral("Download OK"));
    EXPECT_EQ(logged.at(0).at(0).toString(), QStringLiteral("Upgrading 127.0.0.1 ..."));

    PLCEthConnect link(QStringLiteral("127.0.0.1"), port);
    ASSERT_TRUE(link.open());
    QByteArray stored;
    ASSERT_EQ(link.uploadFile(QStringLiteral("0:/FIRMWARE.PKG"), stored, QByteArray(16, '\0')), 0);
    EXPECT_EQ(stored, package);
    link.close();

    // A package of another product is never written.
    const QByteArray other = FirmwarePkgBuilder::buildFactoryResetPackage({0x10, false, false, false});
    worker.runUpgrade({QStringLiteral("127.0.0.1")}, other, 0x10, QByteArray());
    EXPECT_EQ(finished.last().at(2).toString(),
              QStringLiteral("Product ID mismatch (device=0x13440555, package=0x00000010)"));
    ASSERT_TRUE(link.open());
    ASSERT_EQ(link.uploadFile(QStringLiteral("0:/FIRMWARE.PKG"), stored, QByteArray(16, '\0')), 0);
    EXPECT_EQ(stored, package);
    link.close();
    EXPECT_TRUE(simulator.manager.releaseInstance(QStringLiteral("Boot")));
    simulator.manager.shutdown();
}

TEST_F(FwUpgradeTest, TheDialogRunsABatchOnItsWorkerThreadAndSumsItUp)
{
    TestSimulator simulator(QUORVANTIS_SIM_PROGRAM);
    ASSERT_TRUE(simulator.startAndWait());
    const int port = simulator.manager.acquireInstancePort(QStringLiteral("Panel"), QStringLiteral("QV110"));
    ASSERT_GT(port, 0);
    FwUpgradeDialog dialog;
    dialog.worker()->setDevicePort(quint16(port));
    const QString file =
        writePackage(QStringLiteral("reset.pkg"),
                     FirmwarePkgBuilder::buildFactoryResetPackage({kSimulatorProductId, false, true, false}));
    dialog.findChild<QLineEdit *>(QStringLiteral("lineEditPath"))->setText(file);
    dialog.handleScanReply(reply("ID:13440555#plcname:Sim#MAC:m1#IP:127.0.0.1"));
    QString summary;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            summary = box->windowTitle() + QLatin1Char('|') + box->text();
            box->accept();
        }
    });
    answer.start(20);
    dialog.findChild<QPushButton *>(QStringLiteral("pushButtonDownload"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !summary.isEmpty(); }, 60000));
    EXPECT_EQ(summary, QStringLiteral("Firmware Upgrade|Firmware download finished.\nSuccess: 1\nFailed: 0\n\nPlease "
                                      "power-cycle the successful device(s) so Boot can apply the package."));
    const QString log = logText(dialog);
    EXPECT_TRUE(log.contains(QStringLiteral("Starting serial upgrade for 1 device(s)...\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("[127.0.0.1] Download OK\nBatch finished: success=1, failed=0\n")));
    EXPECT_EQ(dialog.findChild<QListWidget *>(QStringLiteral("listWidget"))->item(0)->text(),
              QStringLiteral("127.0.0.1 | Download OK"));
    EXPECT_TRUE(simulator.manager.releaseInstance(QStringLiteral("Panel")));
    simulator.manager.shutdown();
}
