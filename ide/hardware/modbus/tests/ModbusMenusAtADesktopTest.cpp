// The Modbus command table's own right-click menu used with the mouse through the X server, on a
// desktop with a window manager (openbox), as a user's mouse is.
#include "ModbusFixture.h"

#include <app/buildMainwnd.h>
#include <foundation/widgets/IpAddressEdit.h>
#include <plcmodel/BuildMessage.h>

#include <DesktopMouse.h>
#include <PrintQt.h>
#include <DesktopFixture.h>
#include <XvfbDisplay.h>

#include <QApplication>
#include <QDomDocument>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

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

    // Clicks the cell's editor and types the text and Return through the X server ('.' as the period key,
    // '\b' as Backspace). The focus may go on into an entry the editor lays over itself (the IP cell's).
    void typeIntoCell(ModebusCommamdTableView *table, int row, int column, const QString &text)
    {
        QWidget *editor = table->cellWidget(row, column);
        ASSERT_NE(editor, nullptr);
        table->scrollTo(table->model()->index(row, column));
        // A move with --sync waits for the pointer to move: it leaves the point it is to click first.
        OwnDesktop::display()->xdotool({QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")});
        mouse->clickOn(editor);
        const auto focusedInEditor = [editor] {
            QWidget *focus = QApplication::focusWidget();
            return focus && (focus == editor || editor->isAncestorOf(focus));
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return focusedInEditor() && mouse->idle(); }, 10000))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none") << " "
            << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
        QStringList keys{QStringLiteral("ctrl+a")};
        for (const QChar c : text)
            keys << (c == QLatin1Char('.') ? QStringLiteral("period")
                     : c == QLatin1Char('\b') ? QStringLiteral("BackSpace")
                                              : QString(c));
        keys << QStringLiteral("Return");
        bool ok = false;
        OwnDesktop::display()->xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"),
                                                   QStringLiteral("20")} + keys, &ok);
        ASSERT_TRUE(ok);
        QTest::qWait(50);
    }
    // The IP cell of a saved row, as the project file holds it.
    static QString savedIp(ModbusConfig &frame)
    {
        QDomDocument doc;
        QDomElement element = doc.createElement(QStringLiteral("Modbus_Tcp"));
        frame.save(&doc, &element);
        return element.firstChildElement(QStringLiteral("modubus_command"))
            .firstChildElement(QStringLiteral("config"))
            .attribute(QStringLiteral("IP"));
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
    ASSERT_TRUE(typed({"ctrl+a", "1", "5", "0", "2", "Return", "ctrl+a", "9", "9", "9", "9", "9", "Return"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !port->property("refusal").toString().isEmpty(); }, 20000));
    EXPECT_EQ(port->property("refusal").toString(),
              QStringLiteral("\"99999\" is refused: enter a number from 1 to 65535. The field keeps 1502."));
    EXPECT_EQ(port->value(), 1502);
    slave->setParent(nullptr);
}

// The IP cell is edited in the four-part address entry laid over its line edit: an address short of a part, or
// with a part past 255, is refused at its Return with the rule's tip, and the cell keeps the address it had,
// the file too; a whole address is taken into the line edit the table's rows are kept in.
TEST_F(ModbusMenusAtADesktop, TheTcpMastersIpCellRefusesAnAddressShortOfItsParts)
{
    ModbusConfig master(plc, true);
    master.resize(1200, 500);
    master.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&master));
    ModebusCommamdTableView *table = master.commandTable();
    auto *ip = qobject_cast<QLineEdit *>(table->cellWidget(0, Ip));
    ASSERT_NE(ip, nullptr);
    ASSERT_EQ(ip->text(), "192.168.0.1");
    EXPECT_EQ(ip->findChild<IpAddressEdit *>(), nullptr) << "the line edit shows the address while the cell is not edited";
    // The four-part entry, made when the cell is first edited.
    IpAddressEdit *entry = nullptr;
    // What the entry or one of its parts told last.
    const auto told = [&entry] {
        QString text = entry->property("refusal").toString();
        for (const QLineEdit *part : entry->findChildren<QLineEdit *>())
            if (text.isEmpty())
                text = part->property("refusal").toString();
        return text;
    };
    const struct
    {
        const char *typed; // '\b': Backspace
        const char *kept;
        const char *refusal; // the tip's start and end, or nothing
        const char *refusalEnd;
    } cases[] = {{"192.168.0.\b", "192.168.0.1",
                  "\"192.168.0.\" is refused: enter an IPv4 address of four numbers from 0 to 255",
                  "The field keeps 192.168.0.1."},
                 {"1.\b.2.3", "192.168.0.1", "\"1..2.3\" is refused: enter an IPv4 address", "The field keeps 192.168.0.1."},
                 {"256", "192.168.0.1", "\"256", "enter a number from 0 to 255. The field keeps 192."},
                 {"10.0.0.7", "10.0.0.7", "", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        if (entry) {
            entry->setProperty("refusal", QVariant());
            for (QLineEdit *part : entry->findChildren<QLineEdit *>())
                part->setProperty("refusal", QVariant());
        }
        typeIntoCell(table, 0, Ip, QString::fromLatin1(c.typed));
        entry = ip->findChild<IpAddressEdit *>();
        ASSERT_TRUE(entry && entry->isVisible()) << "the address is edited in the four-part entry";
        ASSERT_TRUE(QTest::qWaitFor([&] { return entry->getIP() == QLatin1String(c.kept); }, 5000))
            << "shows " << entry->getIP().toStdString();
        EXPECT_EQ(ip->text(), QLatin1String(c.kept));
        const QString refusal = told();
        if (*c.refusal)
            EXPECT_TRUE(refusal.startsWith(QLatin1String(c.refusal)) && refusal.endsWith(QLatin1String(c.refusalEnd)))
                << refusal.toStdString();
        else
            EXPECT_EQ(refusal, QString());
        EXPECT_EQ(savedIp(master), QLatin1String(c.kept));
        EXPECT_EQ(table->invalidCells(), QStringList());
    }
    // The focus going on to another cell closes the entry: the line edit shows the address taken.
    typeIntoCell(table, 0, SlaveRegister, QStringLiteral("31"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !entry->isVisible(); }, 5000));
    EXPECT_TRUE(ip->isVisible());
    EXPECT_EQ(ip->text(), "10.0.0.7");
    EXPECT_EQ(savedIp(master), "10.0.0.7");
}

// Two COM master commands typed onto D100: the build fails, the build output counts the error and names
// the row that holds the registers.
TEST_F(ModbusMenusAtADesktop, ACollisionTypedIntoTheTableIsACountedBuildError)
{
    ModbusConfig master(plc, false);
    plc->registerFrame(&master);
    master.resize(1200, 500);
    master.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&master));
    ModebusCommamdTableView *table = master.commandTable();
    table->addRow();
    for (int row : {0, 1})
        typeIntoCell(table, row, Mapping, QStringLiteral("D100"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->invalidCells().size() == 1; }, 5000))
        << table->invalidCells().join('\n').toStdString();

    buildMainwnd panel;
    setBuildOutput([&panel](const QString &plcName, const QString &path, const QString &text) {
        panel.addBuildMessage(plcName, path, text);
    });
    const QString result = plc->convert();
    setBuildOutput({});
    EXPECT_EQ(result, "Conversion failed");
    EXPECT_EQ(panel.errorFilterButton()->text(), "Error: 1");
    bool named = false;
    for (QTreeWidgetItem *item : panel.findChildren<QTreeWidget *>().value(0)->findItems(
             QStringLiteral("row 2"), Qt::MatchContains | Qt::MatchRecursive, 2))
        named = named || item->text(2).contains("(D100 of MB COM Master row 1, Mapping Address)");
    EXPECT_TRUE(named);
    plc->unregisterFrame(&master);
}

} // namespace
