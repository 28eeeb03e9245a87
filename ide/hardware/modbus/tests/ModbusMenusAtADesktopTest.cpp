// The Modbus command table's own right-click menu used with the mouse through the X server, on a
// desktop with a window manager (openbox), as a user's mouse is.
#include "ModbusFixture.h"

#include <DesktopMouse.h>
#include <PrintQt.h>
#include <DesktopFixture.h>
#include <XvfbDisplay.h>

#include <QFile>
#include <QSpinBox>
#include <QTest>

#include <memory>

using namespace ModbusColumn;

namespace {

class ModbusMenusAtADesktop : public DesktopFixture<ModbusFixture>
{
protected:
    void setUpOnDesktop() override
    {
        mouse = std::make_unique<DesktopMouse>(*OwnDesktop::display());
    }
    void TearDown() override
    {
        mouse.reset();
        ModbusFixture::TearDown();
    }
    // Right-clicks the first cell of a row and picks `entry` from the menu that opens.
    QStringList chooseOnRow(ModebusCommamdTableView *table, int row, const QString &entry)
    {
        bool done = false;
        const QRect cell = table->visualRect(table->model()->index(row, No));
        const QStringList entries = mouse->rightClickAndChoose(table->viewport(), cell.center(), entry, QString(), &done);
        EXPECT_TRUE(done) << row << " " << entry.toStdString();
        return entries;
    }

    std::unique_ptr<DesktopMouse> mouse;
};

// Add, Insert, Copy, Paste and Delete through the table's menu: the rows follow, the window stays.
TEST_F(ModbusMenusAtADesktop, EveryEntryOfTheCommandTableMenuWorks)
{
    ModbusConfig master(plc, true);
    master.resize(1200, 500);
    master.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&master));
    ModebusCommamdTableView *table = master.commandTable();
    ASSERT_EQ(table->model()->rowCount(), 1);
    const QStringList menu{"Add Row", "Insert Row", "Delete Row(Delete)", "Copy Row(Ctrl+C)", "Paste Row(Ctrl+V)"};
    EXPECT_EQ(chooseOnRow(table, 0, "Add Row"), menu);
    EXPECT_EQ(table->model()->rowCount(), 2);
    EXPECT_EQ(chooseOnRow(table, 0, "Copy Row(Ctrl+C)"), menu);
    EXPECT_EQ(chooseOnRow(table, 1, "Paste Row(Ctrl+V)"), menu);
    EXPECT_EQ(table->model()->rowCount(), 3);
    EXPECT_EQ(chooseOnRow(table, 1, "Insert Row"), menu);
    EXPECT_EQ(table->model()->rowCount(), 4);
    for (int row : {3, 2, 1})
        EXPECT_EQ(chooseOnRow(table, row, "Delete Row(Delete)"), menu) << row;
    EXPECT_EQ(table->model()->rowCount(), 1);
}

// The MB TCP Slave page's "Slave port" through the X server's keys: an entry the field waits on
// ("0", "+", emptied) left in it while the project is saved and built keeps the port the field holds
// in the file and the download; 1502 confirmed with Return, then 99999999, keeps 1502 with the tip.
TEST_F(ModbusMenusAtADesktop, TheSlavePortTakesAnEntryWholeOrKeepsItsPort)
{
    auto *slave = static_cast<ModbusSlaveConfig *>(static_cast<ModbusManager *>(plc->addModbus(false, true))->addSlave(true));
    QWidget window;
    window.resize(900, 500);
    slave->setParent(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSpinBox *port = slave->spinBox_tcpport;
    port->setFocus();
    auto typed = [&](const QStringList &names) {
        port->setProperty("refusal", QVariant());
        mouse->keys(names);
        return QTest::qWaitFor([&] { return mouse->idle(); }, 20000);
    };
    const QString file = temp.path() + "/PRJ/Project.xml";
    const struct
    {
        QStringList keys;
        const char *shown; // while the focus stays
    } unfinished[] = {{{"ctrl+a", "0"}, "0"}, {{"ctrl+a", "plus"}, "+"}, {{"ctrl+a", "BackSpace"}, ""}};
    for (const auto &entry : unfinished) {
        SCOPED_TRACE(entry.shown);
        ASSERT_TRUE(typed(entry.keys));
        ASSERT_TRUE(QTest::qWaitFor([&] { return port->text() == entry.shown; }, 20000)) << port->text().toStdString();
        ASSERT_TRUE(project->saveProject());
        QFile saved(file);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_TRUE(saved.readAll().contains("<Port>502</Port>"));
        slave->prepareDownloadData();
        EXPECT_TRUE(slave->downloadBuffer().contains("Port=\"502\"")) << slave->downloadBuffer().toStdString();
    }
    ASSERT_TRUE(typed({"Return"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return port->text() == "502"; }, 20000)) << port->text().toStdString();
    ASSERT_TRUE(typed({"ctrl+a", "1", "5", "0", "2", "Return", "ctrl+a", "9", "9", "9", "9", "9", "9", "9", "9", "Return"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !port->property("refusal").toString().isEmpty(); }, 20000));
    EXPECT_EQ(port->property("refusal").toString(),
              QStringLiteral("\"99999999\" is refused: enter a number from 1 to 65535. The field keeps 1502."));
    EXPECT_EQ(port->value(), 1502);
    slave->setParent(nullptr);
}

} // namespace
