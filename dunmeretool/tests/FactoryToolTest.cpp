#include "ModalScript.h"
#include "ModuleSimulator.h"
#include "NetworkNamespace.h"
#include "ToolFolder.h"
#include "ToolSession.h"

#include <foundation/widgets/IpAddressEdit.h>
#include <dunmeretool/link/ModuleReply.h>
#include <dunmeretool/link/RestoresetDialog.h>

#include <gtest/gtest.h>

#include <MissingPeer.h>
#include <PrintQt.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <cstdio>

namespace {

QPushButton *button(QWidget *dialog, const char *name) { return dialog->findChild<QPushButton *>(name); }

// Scans for one second and waits for its end.
bool scan(RestoresetDialog &dialog)
{
    auto *time = dialog.findChild<QLineEdit *>("lineEdit");
    time->clear();
    QTest::keyClicks(time, "1");
    QTest::mouseClick(button(&dialog, "pushButton"), Qt::LeftButton);
    auto *progress = dialog.findChild<QProgressBar *>("progressBar");
    return pumpUntil([&] { return progress->maximum() == 10 && progress->value() == 10; })
           && button(&dialog, "pushButton_3")->isEnabled();
}

// What the tool does in its namespace; run by the test below through unshare.
void factoryToolRoad()
{
    ToolFolder folder;
    ModuleSimulator module;
    ASSERT_TRUE(module.startProgram("unshare", {"-n", "/usr/bin/python3", DUNMERE_TEST_DATA "/module_sim.py",
                                                "--factory-port", "8091", "--mac", "00-1A-2B-3C-4D-5E",
                                                "--lifetime", "120"}))
        << qPrintable(module.startFailure());
    ASSERT_TRUE(linkToModule(module.processId(), "vt0", "vm0", "192.168.77."));
    ASSERT_TRUE(linkToModule(module.processId(), "vt1", "vm1", "192.168.78."));

    // tshark reads the first broadcast independently, where capturing is allowed.
    QProcess capture;
    capture.start("tshark", {"-i", "vt0", "-f", "udp dst port 8091", "-c", "1", "-T", "fields", "-e", "ip.src",
                             "-e", "ip.dst", "-e", "udp.srcport", "-e", "data"});
    // Its start-up message depends on the version: a few seconds' start is waited for instead.
    const bool capturing = capture.waitForStarted(5000) && !pumpUntil([&] { return capture.state() != QProcess::Running; }, 3000);

    RestoresetDialog dialog;
    dialog.show();
    ASSERT_EQ(dialog.interfaceNames().size(), 2) << qPrintable(dialog.interfaceNames().join(", "));
    auto *table = dialog.findChild<QTableWidget *>("tableWidget");
    ASSERT_TRUE(scan(dialog));
    if (capturing && (capture.state() == QProcess::NotRunning || capture.waitForFinished(5000)))
        EXPECT_EQ(capture.readAllStandardOutput().trimmed(),
                  "192.168.77.1\t255.255.255.255\t8090\t" + QByteArray("Hello_module").toHex());
    else
        std::fprintf(stderr, "tshark cannot capture here (%s): the broadcast is checked by the module alone\n",
                     capture.readAllStandardError().right(300).constData());
    capture.kill();
    capture.waitForFinished(2000);
    EXPECT_EQ(module.text("log"), "Hello_module Hello_module") << "once from every interface";
    ASSERT_EQ(table->rowCount(), 1) << "the answer on two interfaces is one row";
    EXPECT_EQ(table->item(0, 0)->text(), "00-1A-2B-3C-4D-5E");
    EXPECT_EQ(qobject_cast<IpAddressEdit *>(table->cellWidget(0, 1))->getIP(), "192.168.1.10");
    EXPECT_EQ(table->item(0, 4)->text(), "IO-MODULE");
    EXPECT_EQ(table->item(0, 5)->text(), "未操作");
    saveScreenshot(&dialog, "factory-tool");

    // The assignment is marked only when the module reports what it was sent.
    module.set("ignore_ipset", "1");
    QTest::mouseClick(button(&dialog, "pushButton_3"), Qt::LeftButton);
    EXPECT_TRUE(pumpUntil([&] {
        return module.text("log").endsWith(
            "IPSET#MAC:00-1A-2B-3C-4D-5E,IP192.168.001.010,MK255.255.255.000,GT192.168.001.001");
    }));
    qobject_cast<IpAddressEdit *>(table->cellWidget(0, 1))->setIP("192.168.1.11");
    QTest::mouseClick(button(&dialog, "pushButton_3"), Qt::LeftButton);
    EXPECT_TRUE(pumpUntil([&] { return module.text("log").endsWith("IP192.168.001.011,MK255.255.255.000,GT192.168.001.001"); }));
    QTest::qWait(200);
    EXPECT_EQ(table->item(0, 5)->text(), "开始分配") << "the module still holds 192.168.1.10";
    module.set("ignore_ipset", "0");
    QTest::mouseClick(button(&dialog, "pushButton_3"), Qt::LeftButton);
    EXPECT_TRUE(pumpUntil([&] { return table->item(0, 5)->text() == "分配成功"; }));

    // Restart and restore reach every module of the segments: asked first, No by default.
    ModalScript modals;
    QTest::mouseClick(button(&dialog, "pushButton_4"), Qt::LeftButton);
    modals.answerNext({QMessageBox::Yes});
    QTest::mouseClick(button(&dialog, "pushButton_2"), Qt::LeftButton);
    QTest::qWait(200);
    ASSERT_EQ(modals.boxes.size(), 2);
    EXPECT_TRUE(modals.boxes.at(0).startsWith("重启模块|")) << qPrintable(modals.boxes.at(0));
    EXPECT_TRUE(modals.boxes.at(0).contains("vt0 (192.168.77.1)"));
    EXPECT_TRUE(pumpUntil([&] { return module.text("log").contains("Restoreset_module"); }));
    EXPECT_FALSE(module.text("log").contains("Reset_module")) << "No, the default, sends nothing";

    // Records of 78 bytes are no module's; longer ones are cut. A new scan starts with an empty table.
    // The module answers every command and the dialog takes a record whenever it comes: the answers to the
    // restore may still be on their way, so a first scan lets them in before the one that counts.
    module.set("reply_size", "78");
    ASSERT_TRUE(scan(dialog));
    ASSERT_TRUE(scan(dialog));
    EXPECT_EQ(table->rowCount(), 0);
    module.set("reply_size", "100");
    ASSERT_TRUE(scan(dialog));
    EXPECT_EQ(table->rowCount(), 1);

    // A scan time that is no positive number scans for the default five seconds.
    auto *time = dialog.findChild<QLineEdit *>("lineEdit");
    time->clear();
    QTest::keyClicks(time, "0");
    QTest::mouseClick(button(&dialog, "pushButton"), Qt::LeftButton);
    EXPECT_EQ(dialog.findChild<QProgressBar *>("progressBar")->maximum(), 50);
}

TEST(FactoryTool, BroadcastsToTheModulesOfANetworkNamespace)
{
    if (insideToolNamespace()) {
        factoryToolRoad();
        return;
    }
    QString why;
    if (!runInToolNamespace("FactoryTool.BroadcastsToTheModulesOfANetworkNamespace", why))
        QUORVANTIS_MISSING_PEER(why.toStdString());
}

TEST(FactoryReply, FieldsAtTheirOffsets)
{
    QByteArray record = QByteArray("io_module").leftJustified(60, '\0');
    record += QByteArray::fromHex("C0A8010A" "FFFFFF00" "C0A80101" "001A2B3C4D5E" "00");
    ModuleReply reply;
    EXPECT_FALSE(ModuleReply::fromDatagram(record.left(78), reply));
    ASSERT_TRUE(ModuleReply::fromDatagram(record + "tail", reply));
    EXPECT_EQ(reply.name(), "io_module");
    EXPECT_EQ(reply.ip(), "192.168.1.10");
    EXPECT_EQ(reply.mask(), "255.255.255.0");
    EXPECT_EQ(reply.gateway(), "192.168.1.1");
    EXPECT_EQ(reply.mac(), "00-1A-2B-3C-4D-5E");
    ModuleReply unnamed;
    ASSERT_TRUE(ModuleReply::fromDatagram(QByteArray(60, 'n') + record.mid(60), unnamed));
    EXPECT_EQ(unnamed.name().size(), 60);
}

TEST(FactoryReply, AddressesOrderAsNumbersFirstOctetFirst)
{
    auto at = [](const char *ip) {
        QByteArray record(60, '\0');
        for (const QByteArray &octet : QByteArray(ip).split('.'))
            record.append(char(octet.toInt()));
        record += QByteArray(15, '\0');
        ModuleReply reply;
        ModuleReply::fromDatagram(record, reply);
        return reply.ipValue();
    };
    EXPECT_LT(at("10.0.0.5"), at("192.168.1.7"));
    EXPECT_LT(at("10.0.0.7"), at("192.168.1.5"));
    EXPECT_LT(at("192.168.1.5"), at("192.168.1.7"));
}

} // namespace
