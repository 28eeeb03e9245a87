// The Modbus command table's own right-click menu used with the mouse through the X server, on a
// desktop with a window manager (openbox), as a user's mouse is.
#include "ModbusFixture.h"

#include <DesktopMouse.h>
#include <PrintQt.h>
#include <DesktopFixture.h>
#include <XvfbDisplay.h>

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

} // namespace
