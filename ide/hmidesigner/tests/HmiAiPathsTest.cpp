/*
 * Drives the HMI manager frame of a test project and checks the paths it gives for its pages and
 * table rows. The fixture sets a CommandWindow as the project's main window, and the path lists it
 * records are what the tests compare. Rows are put straight into the tables, so a path here comes
 * from a cell's text and needs no stored screen or alarm. Paths begin with PLC_1/HMI for the PLC's
 * own HMI and with the device's name for a standalone one.
 */
#include "HmiDesignerFixture.h"
#include "HmiPageTabs.h"

#include <frames/tests/CommandWindow.h>
#include <hmidesigner/HmiAiTable.h>
#include <hmidesigner/HmiManagerFrame.h>

#include <frames/tests/ModalAnswerer.h>
#include <project/HmiDevice.h>
#include <project/ProjectMag.h>

#include <QTabBar>
#include <QTabWidget>

namespace {

void showPage(HmiManagerFrame *frame, const QString &key)
{
    showHmiPage(frame->pageTabs(), key);
}

void addRow(QTableWidget *table, const QString &id)
{
    // Fills column 0 alone, which is enough for a row's path. The other columns stay without
    // items, so item() gives null there.
    const int row = table->rowCount();
    table->insertRow(row);
    table->setItem(row, 0, new QTableWidgetItem(id));
}

} // namespace

class HmiAiPathsTest : public HmiDesignerFixture
{
protected:
    void SetUp() override
    {
        HmiDesignerFixture::SetUp();
        project->mainWindow = &window;
    }
    void TearDown() override
    {
        // Cleared while the project is still there: during the base's teardown nothing can reach
        // the window through this pointer.
        project->mainWindow = nullptr;
        HmiDesignerFixture::TearDown();
    }
    CommandWindow window;
};

TEST_F(HmiAiPathsTest, PagesAndRowsGiveTheirPaths)
{
    HmiManagerFrame *hmi = frame();
    showPage(hmi, "users");
    hmi->sendCurrentTabToAi();
    showPage(hmi, "nav");
    hmi->sendCurrentTabToAi();
    ASSERT_EQ(window.received.size(), 2);
    EXPECT_EQ(window.received[0], (QStringList{"PLC_1/HMI/users", "PLC_1/HMI/settings"}));
    EXPECT_EQ(window.received[1], QStringList{"PLC_1/HMI/nav"});

    // Screens selected bottom-up and overlapping come in table order, once.
    QTableWidget *screens = hmi->screenTable;
    screens->setRowCount(0);
    for (const char *id : {"Home", "Main", ""})
        addRow(screens, QLatin1String(id));
    // Rows 1 and 2 are selected first, then 0 and 1. Row 1 lies in both ranges and row 2 has an
    // empty id, so Home and Main come once each and row 2 gives no path.
    screens->setRangeSelected(QTableWidgetSelectionRange(1, 0, 2, 0), true);
    screens->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 0), true);
    EXPECT_EQ(hmi->aiPathsForSelectedRows(screens), (QStringList{"PLC_1/HMI/screens/Home", "PLC_1/HMI/screens/Main"}));

    // Other tables: "#" and the id; resources: the root and the resource path.
    addRow(hmi->alarmTable, QStringLiteral("A1"));
    hmi->alarmTable->setCurrentCell(0, 0);
    EXPECT_EQ(hmi->aiPathsForSelectedRows(hmi->alarmTable), QStringList{"PLC_1/HMI/alarms#A1"});
    addRow(hmi->resourceTable, QStringLiteral("resources/images/pump.png"));
    hmi->resourceTable->selectRow(0);
    EXPECT_EQ(hmi->aiPathsForSelectedRows(hmi->resourceTable), QStringList{"PLC_1/HMI/resources/images/pump.png"});
    // The navigation table has no page key, so its rows have no paths of their own; its menu sends
    // the whole page instead.
    EXPECT_TRUE(hmi->pageKeyOfTable(hmi->navTable).isEmpty());

    showPage(hmi, "alarms");
    hmi->sendSelectedRowsToAi();
    EXPECT_EQ(window.received.last(), QStringList{"PLC_1/HMI/alarms#A1"});
    showPage(hmi, "runtime");
    // Has to exist before the call: the message box is modal and would hold the test until
    // something closes it.
    ModalAnswerer answerer;
    hmi->sendSelectedRowsToAi();
    EXPECT_EQ(answerer.texts, QStringList{"HMI|Select a row first."});
}

TEST_F(HmiAiPathsTest, TheNavigationMenuSendsItsPage)
{
    HmiManagerFrame *hmi = frame();
    showPage(hmi, "nav");
    const QStringList entries = runPopupMenu(
        [hmi] { emit hmi->navTable->customContextMenuRequested(QPoint(4, 4)); }, QStringLiteral("Send to AI"));
    EXPECT_EQ(entries, (QStringList{"Move up", "Move down", "-", "Send to AI"}));
    ASSERT_EQ(window.received.size(), 1);
    EXPECT_EQ(window.received.last(), QStringList{"PLC_1/HMI/nav"});
}

TEST_F(HmiAiPathsTest, AStandaloneDeviceRootsItsPathsAtItsName)
{
    auto *device = new HmiDevice(project.get(), QStringLiteral("Panel1"), QString(), QString(), 1);
    project->appendHmiDevice(device);
    auto *hmi = qobject_cast<HmiManagerFrame *>(device->frame);
    ASSERT_NE(hmi, nullptr);
    addRow(hmi->alarmTable, QStringLiteral("A1"));
    hmi->alarmTable->setCurrentCell(0, 0);
    EXPECT_EQ(hmi->aiPathsForSelectedRows(hmi->alarmTable), QStringList{"Panel1/alarms#A1"});
}

TEST_F(HmiAiPathsTest, ADragCarriesTheRowsOnlyWhileTheChatIsShown)
{
    HmiAiTable *screens = frame()->screenTable;
    screens->setRowCount(0);
    addRow(screens, QStringLiteral("Home"));
    addRow(screens, QStringLiteral("Main"));
    screens->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 0), true);
    ASSERT_TRUE(screens->pathsProvider && screens->canDrag);
    EXPECT_FALSE(screens->canDrag());
    // The table and its selection stay the same; the answer changes because canDrag asks at the
    // time of the call.
    window.chatShown = true;
    EXPECT_TRUE(screens->canDrag());
    EXPECT_EQ(Hmi::aiPathsPayload(screens->pathsProvider()),
              QByteArray("PLC_1/HMI/screens/Home/r/nPLC_1/HMI/screens/Main"));
    EXPECT_EQ(screens->dragDropMode(), QAbstractItemView::DragOnly);
}
