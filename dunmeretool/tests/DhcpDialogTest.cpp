#include "ModalScript.h"
#include "ModuleSimulator.h"
#include "NetworkNamespace.h"
#include "ToolFolder.h"
#include "ToolSession.h"

#include <foundation/widgets/IpAddressEdit.h>
#include <dunmeretool/link/MACDialog.h>
#include <dunmeretool/link/dhcpDialog.h>
#include <dunmeretool/model/ToolSettings.h>

#include <foundation/files/FileBytes.h>

#include <gtest/gtest.h>

#include <MissingPeer.h>
#include <PrintQt.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

namespace {

QPushButton *button(QWidget *dialog, const char *name) { return dialog->findChild<QPushButton *>(name); }

QString macOf(QTableWidget *table, int row) { return qobject_cast<MACDialog *>(table->cellWidget(row, 0))->macText(); }
QString ipOf(QTableWidget *table, int row) { return qobject_cast<IpAddressEdit *>(table->cellWidget(row, 1))->getIP(); }

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
}

class DhcpDialogFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writeToolSetting("DHCP", "AA_BB_CC_DD_EE_01", "192.168.0.20");
        writeToolSetting("DHCP", "AA_BB_CC_DD_EE_02", "");
    }
    QString server(const char *file) const { return folder.file(QStringLiteral("OpenDHCPServer/") + file); }
    void installServer() const
    {
        QFile::remove(server("OpenDHCPServer"));
        QFile::copy(DUNMERE_DHCP_SERVER, server("OpenDHCPServer"));
    }

    ToolFolder folder;
};

TEST_F(DhcpDialogFiles, ShowsTheSavedPairsAndRefusesIncompleteOnes)
{
    dhcpDialog dialog;
    dialog.show();
    auto *table = dialog.findChild<QTableWidget *>("tableWidget");
    ASSERT_EQ(table->rowCount(), 1) << "a key without a value gives no row";
    EXPECT_EQ(macOf(table, 0), "AA:BB:CC:DD:EE:01");
    EXPECT_EQ(ipOf(table, 0), "192.168.0.20");
    EXPECT_EQ(table->item(0, 2)->text(), "未分配");

    ModalScript modals;
    QTest::mouseClick(button(&dialog, "AddmacButton"), Qt::LeftButton);
    QTest::mouseClick(button(&dialog, "StartButton"), Qt::LeftButton);
    QTest::mouseClick(button(&dialog, "SaveFileButton"), Qt::LeftButton);
    EXPECT_EQ(modals.boxes, QStringList({"错误|MAC或IP地址不完整：第2行", "错误|MAC或IP地址不完整：第2行"}));
    EXPECT_FALSE(dialog.isServing());
    EXPECT_FALSE(contents(server("OpenDHCPServer.ini")).contains("[:::::]"));

    // The incomplete row goes: its state cell made current, then "删除MAC".
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(1, 2)).center());
    QTest::mouseClick(button(&dialog, "DelmacButton"), Qt::LeftButton);
    ASSERT_EQ(table->rowCount(), 1);

    QTemporaryDir dir;
    const QString saved = dir.filePath("pairs.dhcfg");
    modals.onDialog = [saved](QDialog *d) {
        auto *files = qobject_cast<QFileDialog *>(d);
        ASSERT_TRUE(files);
        auto *name = files->findChild<QLineEdit *>("fileNameEdit");
        ASSERT_TRUE(name);
        name->clear();
        QTest::keyClicks(name, saved);
        QMetaObject::invokeMethod(files, "accept");
    };
    QTest::mouseClick(button(&dialog, "SaveFileButton"), Qt::LeftButton);
    EXPECT_EQ(contents(saved), "[AA:BB:CC:DD:EE:01]\nIP=192.168.0.20\n\n") << qPrintable(modals.boxes.join(" / "));
}

// A save that cannot be written whole leaves the file that stood there and names the reason, once.
TEST_F(DhcpDialogFiles, AFailedSaveKeepsTheFileThereAndSaysWhy)
{
    dhcpDialog dialog;
    dialog.show();
    QTemporaryDir dir;
    const QString path = dir.filePath("pairs.dhcfg");
    ASSERT_TRUE(writeFileBytes(path, "[AA:BB:CC:DD:EE:09]\nIP=192.168.0.9\n"));
    const QStringList full = boxesOfAFullDiskSave(button(&dialog, "SaveFileButton"), path, 8);
    ASSERT_EQ(full.size(), 2) << qPrintable(full.join(" / "));
    EXPECT_TRUE(full.last().startsWith(saveFailurePrefix(path))) << qPrintable(full.last());
    EXPECT_EQ(contents(path), "[AA:BB:CC:DD:EE:09]\nIP=192.168.0.9\n");

    const QString nowhere = dir.filePath("missing/pairs.dhcfg");
    ModalScript modals;
    modals.onDialog = chooseAnyFile(nowhere);
    QTest::mouseClick(button(&dialog, "SaveFileButton"), Qt::LeftButton);
    ASSERT_EQ(modals.boxes.size(), 1) << qPrintable(modals.boxes.join(" / "));
    EXPECT_TRUE(modals.boxes.first().startsWith(saveFailurePrefix(nowhere))) << qPrintable(modals.boxes.first());
}

// The server's configuration that cannot be written whole keeps the one before, and the server is not started on it.
TEST_F(DhcpDialogFiles, AConfigurationThatCannotBeWrittenStartsNoServer)
{
    folder.write("OpenDHCPServer/OpenDHCPServer.ini", "[RANGE_SET]\n");
    dhcpDialog dialog;
    const QStringList boxes = boxesOfAFullDiskSave(button(&dialog, "StartButton"), QString(), 16);
    ASSERT_EQ(boxes.size(), 1) << qPrintable(boxes.join(" / "));
    EXPECT_TRUE(boxes.first().startsWith(saveFailurePrefix(server("OpenDHCPServer.ini")))) << qPrintable(boxes.first());
    EXPECT_FALSE(dialog.isServing());
    EXPECT_TRUE(button(&dialog, "StartButton")->isEnabled());
    EXPECT_EQ(contents(server("OpenDHCPServer.ini")), "[RANGE_SET]\n");
}

TEST_F(DhcpDialogFiles, AMissingBaseOrProgramIsNamed)
{
    ModalScript modals;
    {
        QFile::remove(server("OpenDHCPServer.bck"));
        dhcpDialog dialog;
        QTest::mouseClick(button(&dialog, "StartButton"), Qt::LeftButton);
        EXPECT_FALSE(dialog.isServing());
    }
    folder.write("OpenDHCPServer/OpenDHCPServer.bck", "[RANGE_SET]\n");
    QFile::remove(server("OpenDHCPServer"));
    {
        dhcpDialog dialog;
        QTest::mouseClick(button(&dialog, "StartButton"), Qt::LeftButton);
        EXPECT_FALSE(dialog.isServing());
    }
    EXPECT_EQ(modals.boxes,
              QStringList({"错误|打开失败", "系统提示|命令：" + QDir::cleanPath(server("OpenDHCPServer")) + "不存在！"}));
    EXPECT_EQ(contents(server("OpenDHCPServer.ini")), "[RANGE_SET]\n[AA:BB:CC:DD:EE:01]\nIP=192.168.0.20\n");
}

// In the tool's namespace: the module on the far side of a veth pair restarts
// on the broadcast and gets its fixed address from dnsmasq behind the adapter.
void dhcpRoad()
{
    ToolFolder folder;
    writeToolSetting("DHCP", "AA_BB_CC_DD_EE_01", "192.168.0.20");
    folder.write("OpenDHCPServer/OpenDHCPServer.bck",
                 "[LISTEN_ON]\n192.168.0.1\n[RANGE_SET]\nDHCPRange=192.168.0.100-192.168.0.200\n");
    const QString program = folder.file("OpenDHCPServer/OpenDHCPServer");
    ASSERT_TRUE(QFile::copy(DUNMERE_DHCP_SERVER, program));
    ModuleSimulator module;
    ASSERT_TRUE(module.startProgram("unshare", {"-n", "/usr/bin/python3", DUNMERE_TEST_DATA "/module_sim.py",
                                                "--factory-port", "8091", "--dhcp-interface", "vm0", "--lifetime", "120"}))
        << qPrintable(module.startFailure());
    ASSERT_TRUE(linkToModule(module.processId(), "vt0", "vm0", "192.168.0.", "aa:bb:cc:dd:ee:01"));

    ModalScript modals({QMessageBox::Yes});
    dhcpDialog dialog;
    dialog.show();
    auto *table = dialog.findChild<QTableWidget *>("tableWidget");
    QTest::mouseClick(button(&dialog, "StartButton"), Qt::LeftButton);
    ASSERT_TRUE(dialog.isServing()) << qPrintable(modals.boxes.join(" / "));
    EXPECT_EQ(contents(folder.file("OpenDHCPServer/OpenDHCPServer.ini")),
              "[LISTEN_ON]\n192.168.0.1\n[RANGE_SET]\nDHCPRange=192.168.0.100-192.168.0.200\n"
              "[AA:BB:CC:DD:EE:01]\nIP=192.168.0.20\n");
    ASSERT_EQ(modals.boxes.size(), 1);
    EXPECT_TRUE(modals.boxes.at(0).startsWith("重启模块|")) << qPrintable(modals.boxes.at(0));
    pumpUntil([&] { return table->item(0, 2)->text() == "分配成功"; }, 30000);
    EXPECT_EQ(table->item(0, 2)->text(), "分配成功") << qPrintable(module.text("log"));
    EXPECT_TRUE(module.text("log").contains("lease:192.168.0.20"));
    saveScreenshot(&dialog, "dhcp");

    closeWithTitleBar(&dialog);
    EXPECT_FALSE(dialog.isServing());
    QUdpSocket serverPort;
    EXPECT_TRUE(serverPort.bind(QHostAddress::AnyIPv4, 67)) << "the server ended with the dialog";
}

TEST(DhcpServer, HandsTheFixedAddressToTheRestartedModule)
{
    if (insideToolNamespace()) {
        dhcpRoad();
        return;
    }
    if (!QFile::exists("/usr/sbin/dnsmasq") || !QFile::exists("/sbin/udhcpc"))
        QUORVANTIS_MISSING_PEER("dnsmasq (dnsmasq-base) and udhcpc");
    QString why;
    if (!runInToolNamespace("DhcpServer.HandsTheFixedAddressToTheRestartedModule", why))
        QUORVANTIS_MISSING_PEER(why.toStdString());
}

} // namespace
