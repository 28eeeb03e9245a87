// What a user clicks in the simulator's windows, on real widgets and a real
// simulated PLC: the title bar and tray entries of the main window, the
// panel's buttons and menu, and the buttons of the windows the menu opens.
#include "SimProcess.h"

#include <firmware/tests/FirmwareFixture.h>
#include "LinkClient.h"

#include <frames/tests/ModalAnswerer.h>
#include <frames/tests/Screenshot.h>
#include <modbus/ModbusContext.h>
#include <modbus/ModbusSlave.h>
#include <modbus/tests/ModbusPeers.h>
#include <firmware/MessageStore.h>
#include <shell/ComPortMap.h>
#include <shell/InstanceModules.h>
#include <shell/MainWindow.h>
#include <shell/PLCInstance.h>
#include <shell/PLCModuleForm.h>
#include <shell/SimComPortMapDialog.h>
#include <shell/SimDiagnosisDialog.h>
#include <shell/SimModbusMonitorForm.h>
#include <shell/SimTranslation.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSizeGrip>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QToolButton>
#include <QTranslator>

using namespace SimTest;

namespace {
const char kShots[] = "screenshots/sim";

// The match is on the exact visible text, so the text passed in must be in the language installed
// at that moment. Of several matches the first child found wins, and the result is null when there
// is none.
QPushButton *buttonNamed(QWidget *w, const QString &text)
{
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Collects only top-level widgets that are visible, so a closed window still waiting for its
// deletion does not count. The cast accepts subclasses too: asking for QDialog also finds the
// diagnosis, map and monitor windows.
template <typename T>
QList<T *> openWindows()
{
    QList<T *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            found.append(t);
    return found;
}

// Closes dialogs only and leaves the main window open, so a test can call this between two steps
// and go on with the same panel.
void closeAll()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog *>(w))
            w->close();
    // Closing merely queues the deletion of a window that deletes itself. The queued deletions are
    // delivered here, after the loop, because a window destroyed inside it could leave a dangling
    // pointer in the list being walked; without this line nothing would destroy them before the
    // test's next step.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A lamp shows its colour through its style sheet, so callers look for an "rgb(...)" text in the
// result. The label must exist under the given object name, as the lookup is not checked.
QString lampStyle(PLCModuleForm *panel, const char *name)
{
    return panel->findChild<QLabel *>(QLatin1String(name))->styleSheet();
}

// A PLC with a Modbus TCP slave on a free port, downloaded as the IDE does.
struct SlavePlc {
    // The port is picked once, when the struct is built, so that the downloaded slave
    // configuration and the client in readOnce() use the same number.
    PLCInstance plc{QStringLiteral("PLC_S")};
    int port = freePort();

    // Brings the PLC up and loads it but does not put it into run: one test does that with
    // startPLC(), another by clicking the panel's button.
    bool start()
    {
        plc.start();
        LinkClient link(&plc);
        using namespace Code;
        // The last reply of each download must be 0. The chain stops at the first failure, so
        // ProgCfg, which names MTSLAVE, is sent only once the program and the slave's own
        // configuration are in place, and the clear comes last.
        return link.download("0:/APP", program({LD, 12352, OUT, Y(0), END})).back() == 0 &&
               link.download("MTSLAVE", "<MTSlave Port=\"" + QByteArray::number(port) + "\"/>").back() == 0 &&
               link.download("ProgCfg", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<ProgCfg><Config><MTSLAVE/></Config><MAIN/></ProgCfg>")
                       .back() == 0 &&
               link.clear(0x0010) == 0;
    }

    // One read of a holding register from a real Modbus TCP client.
    bool readOnce()
    {
        ModbusContext *client = mb_new_tcp("127.0.0.1", port);
        mb_set_slave(client, 1);
        quint16 value = 0;
        // Connecting is retried because the slave may not be listening yet. If it never succeeds
        // the read is skipped. The result is kept in a variable so that the context is closed and
        // freed on either outcome; the value read is not looked at.
        const bool ok = waitUntil([&] { return mb_connect(client) == 0; }) &&
                        mb_read_holding_registers(client, 0, 1, &value) == 1;
        mb_close(client);
        mb_free(client);
        return ok;
    }
};
} // namespace

// One window goes through all its states in turn. Each block leaves it normal and visible, which
// is where the next one starts; only the last click closes it.
TEST(SimMainWindowTest, TitleBarButtonsAndTrayEntries)
{
    MainWindow window;
    PLCInstance a(QStringLiteral("PLC1")), b(QStringLiteral("PLC2"));
    window.addInstancePanel(QStringLiteral("PLC1"), &a);
    window.addInstancePanel(QStringLiteral("PLC2"), &b);
    window.show();
    saveScreenshot(&window, QLatin1String(kShots), QStringLiteral("main-window"));
    auto *icon = window.findChild<QLabel *>(QStringLiteral("titleIcon"));
    ASSERT_TRUE(icon);
    EXPECT_FALSE(icon->pixmap(Qt::ReturnByValue).isNull());
    auto *surface = window.findChild<QWidget *>(QStringLiteral("windowSurface"));
    auto *grip = window.findChild<QSizeGrip *>();
    auto *maxButton = window.findChild<QToolButton *>(QStringLiteral("maxButton"));
    ASSERT_TRUE(surface && grip && maxButton);

    // Resizing the window lays the panels out again: side by side when wide,
    // one under the other when narrow.
    const QList<PLCModuleForm *> &panels = window.panels();
    // Two panels with the same y stand in one row. The widths run 500 (stacked), 1600 (one row),
    // then 694, which must still be one row after shrinking. The window keeps that last size for
    // the checks below.
    for (const auto &[width, sideBySide] : {std::pair{500, false}, std::pair{1600, true}, std::pair{694, true}}) {
        window.resize(width, 506);
        // The new layout is applied while events are processed; reading the panel positions
        // straight after resize() could still give the old ones.
        QCoreApplication::processEvents();
        EXPECT_EQ(panels.at(0)->y() == panels.at(1)->y(), sideBySide) << width;
    }

    // Maximised, the surface loses its rounded corners: the title bar's blue
    // reaches the window's corner, which is transparent in the normal state.
    auto corner = [&window] { return window.grab().toImage().pixelColor(1, 1); };
    const QColor titleBlue(0x00, 0x40, 0x98);
    // Taken before maximising, so that the equal comparison below proves a change of the corner
    // and not a colour that was there all along.
    EXPECT_NE(corner(), titleBlue);
    maxButton->click();
    EXPECT_TRUE(window.isMaximized());
    EXPECT_TRUE(surface->property("maximized").toBool());
    EXPECT_FALSE(grip->isVisible());
    EXPECT_EQ(corner(), titleBlue);
    saveScreenshot(&window, QLatin1String(kShots), QStringLiteral("main-window-maximized"));
    maxButton->click();
    EXPECT_FALSE(window.isMaximized());
    EXPECT_FALSE(surface->property("maximized").toBool());
    EXPECT_TRUE(grip->isVisible());
    EXPECT_NE(corner(), titleBlue);

    // The title bar: a double click toggles; dragging a maximised window
    // restores it first and then moves it with the cursor.
    auto *titleBar = window.findChild<QWidget *>(QStringLiteral("titleBar"));
    // Sends the event straight to the title bar. The global point is worked out at the time of the
    // call, so it follows the window: the release after the move lies another 30, 20 further on,
    // and the position expected below therefore also shows that a release moves nothing.
    auto mouse = [titleBar](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, titleBar->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(titleBar, &event);
    };
    const QPoint onBar(200, 18);
    mouse(QEvent::MouseButtonDblClick, onBar, Qt::LeftButton);
    EXPECT_TRUE(window.isMaximized());
    mouse(QEvent::MouseButtonPress, onBar, Qt::LeftButton);
    EXPECT_FALSE(window.isMaximized());
    // Read after the press, because the press is what restores the window. The position from
    // before it would be that of the maximised window and no base for the 30, 20 of the drag.
    const QPoint grabbed = window.pos();
    mouse(QEvent::MouseMove, onBar + QPoint(30, 20), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, onBar + QPoint(30, 20), Qt::NoButton);
    EXPECT_EQ(window.pos(), grabbed + QPoint(30, 20));
    // Two more double clicks after the drag show that it left no state behind that would disturb
    // the toggling.
    mouse(QEvent::MouseButtonDblClick, onBar, Qt::LeftButton);
    EXPECT_TRUE(window.isMaximized());
    mouse(QEvent::MouseButtonDblClick, onBar, Qt::LeftButton);
    EXPECT_FALSE(window.isMaximized());

    window.findChild<QToolButton *>(QStringLiteral("minButton"))->click();
    EXPECT_TRUE(window.isMinimized());
    // The tray checks below start from a window that is shown and not minimised.
    window.showNormal();

    // A click on the tray icon hides a shown window and shows a hidden one;
    // its context menu request does neither.
    const std::pair<QSystemTrayIcon::ActivationReason, bool> clicks[] = {
        {QSystemTrayIcon::Trigger, false}, {QSystemTrayIcon::DoubleClick, true},
        {QSystemTrayIcon::Context, true}, {QSystemTrayIcon::MiddleClick, true}};
    // The rows depend on their order, since each starts from the visibility the one before left:
    // Trigger hides the window, DoubleClick brings it back, and Context and MiddleClick must then
    // leave it shown.
    for (const auto &[reason, visibleAfter] : clicks) {
        window.onTrayIconActivated(reason);
        EXPECT_EQ(window.isVisible(), visibleAfter) << reason;
    }
    window.hideWindow();
    EXPECT_FALSE(window.isVisible());
    window.showWindow();
    EXPECT_TRUE(window.isVisible());

    QString about;
    {
        // The answerer must be in place before the dialog is asked for, because the box can only
        // be read and answered while it is open. Its text is copied out before OK is pressed; the
        // string lives outside the block so that it can be compared afterwards.
        ModalAnswerer answerer([&about](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                about = box->windowTitle() + QLatin1Char('|') + box->text();
                saveScreenshot(box, QLatin1String(kShots), QStringLiteral("about"));
            }
            answerWith(QDialogButtonBox::Ok)(modal);
        });
        window.showAboutDialog();
    }
    // The expected text contains the release and build strings literally, so it has to change
    // together with them.
    EXPECT_EQ(about, QStringLiteral("关于 Quorvantis PLC Sim|<p><b>Quorvantis PLC Sim</b></p>"
                                    "<p>发行版本：main_1.0.5.202611101817<br/>构建信息：master_eac286b_none</p>"));

    // No tray here: the close button closes the window for good.
    window.findChild<QToolButton *>(QStringLiteral("closeButton"))->click();
    EXPECT_FALSE(window.isVisible());
}

// The panel's buttons drive its instance directly; the lamps follow what
// the instance reports.
TEST(SimMainWindowTest, PanelButtonsRunStopAndPauseTheInstance)
{
    SlavePlc s;
    ASSERT_TRUE(s.start());
    MainWindow window;
    window.addInstancePanel(s.plc.name(), &s.plc);
    window.show();
    PLCModuleForm *panel = window.panels().value(0);
    ASSERT_TRUE(panel);

    // Run is entered a second time from pause, to cover resuming as well. The run lamp is the same
    // grey for pause and stop, so the lamp alone cannot tell these two apart; the state in each
    // row does.
    struct Step {
        const char *button;
        quint32 state;
        const char *runLamp;
    } steps[] = {
        {"pushButton", PlcRun, "rgb(0, 255, 0)"},
        {"pushButton_3", PlcPause, "rgb(100, 100, 100)"},
        {"pushButton", PlcRun, "rgb(0, 255, 0)"},
        {"pushButton_2", PlcStop, "rgb(100, 100, 100)"},
    };
    for (const Step &step : steps) {
        panel->findChild<QPushButton *>(QLatin1String(step.button))->click();
        // The click, the state change and the lamp do not happen in one step, so both conditions
        // are polled together until they hold at the same time.
        EXPECT_TRUE(waitUntil([&] {
            return s.plc.context()->state == step.state &&
                   lampStyle(panel, "label_4").contains(QLatin1String(step.runLamp));
        })) << step.button;
        EXPECT_TRUE(lampStyle(panel, "label_5").contains(QLatin1String("rgb(100, 100, 100)"))) << step.button;
    }

    // An error bit with its code in SD lights the ERROR lamp and names the code.
    auto *errorLamp = panel->findChild<QLabel *>(QStringLiteral("label_5"));
    LinkClient link(&s.plc);
    // Both writes use index 61. The code goes to 22144 + 2 * 61 = 22266 at two bytes per entry,
    // and the bytes 12, 0 give 12 with the low byte first. The bit goes to 12352 + 61 = 12413. The
    // code is written first, so whoever sees the bit already finds its code.
    ASSERT_EQ(link.writeRegister(8, 22144 + 2 * 61, Bytes::of({12, 0}), 2), 2);
    ASSERT_EQ(link.writeRegister(1, 12352 + 61, QByteArray(1, '\1'), 1), 2);
    EXPECT_TRUE(waitUntil([&] { return errorLamp->toolTip() == QStringLiteral("Error Code: 12"); }));
    EXPECT_TRUE(errorLamp->styleSheet().contains(QLatin1String("rgb(255, 0, 0)")));
    // Only the bit is cleared and the code 12 stays in its register: the bit alone decides whether
    // the lamp is lit and the tooltip filled.
    ASSERT_EQ(link.writeRegister(1, 12352 + 61, QByteArray(1, '\0'), 1), 2);
    EXPECT_TRUE(waitUntil([&] { return errorLamp->toolTip().isEmpty(); }));
    EXPECT_TRUE(errorLamp->styleSheet().contains(QLatin1String("rgb(100, 100, 100)")));
    s.plc.shutdown();
}

// Every menu entry opens its window for the instance; the diagnosis and
// monitor windows exist once per panel, map dialogs as often as asked.
TEST(PLCModuleFormMenuTest, EntriesOpenTheirWindows)
{
    PLCInstance plc(QStringLiteral("PLC9"));
    MainWindow window;
    window.addInstancePanel(plc.name(), &plc);
    window.show();
    PLCModuleForm *panel = window.panels().value(0);
    ASSERT_TRUE(panel);
    // The instance is never started and has no Modbus configuration, so the bits are handed to the
    // panel directly. 0x3C sets bits 2 to 5, one for each of the four monitor entries expected;
    // bit 5, 0x20, is the one the TCP slave test waits for.
    panel->updateModbusMenu(0x3C);
    auto *menuButton = panel->findChild<QToolButton *>(QStringLiteral("toolButtonMenu"));
    ASSERT_TRUE(menuButton && menuButton->menu());
    QStringList entries;
    // A menu's action list includes hidden entries as well, so this comparison covers texts and
    // order but not visibility.
    for (QAction *action : menuButton->menu()->actions())
        entries.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(entries, (QStringList{QStringLiteral("诊断BUF"), QStringLiteral("COM 口映射"), QStringLiteral("-"),
                                    QStringLiteral("Modbus TCP Master 监控"), QStringLiteral("Modbus TCP Slave 监控"),
                                    QStringLiteral("Modbus RTU Master 监控"), QStringLiteral("Modbus RTU Slave 监控")}));
    saveScreenshot(panel, QLatin1String(kShots), QStringLiteral("panel"));

    // Each action is triggered twice. A window that exists once per panel must then be found once,
    // whereas the map dialog must be found twice.
    struct Entry {
        QAction *action;
        QString title;
        int timesOpen;  // after two triggers
        const char *shot;
    } rows[] = {
        {panel->diagnosisAction(), QStringLiteral("诊断BUF"), 1, "diagnosis"},
        {panel->comPortAction(), QStringLiteral("COM 口映射"), 2, "com-port-map"},
        {panel->monitorAction(0), QStringLiteral("PLC9 - Modbus TCP Master 监控"), 1, "monitor-tcp-master"},
        {panel->monitorAction(1), QStringLiteral("PLC9 - Modbus TCP Slave 监控"), 1, "monitor-tcp-slave"},
        {panel->monitorAction(2), QStringLiteral("PLC9 - Modbus RTU Master 监控"), 1, "monitor-rtu-master"},
        {panel->monitorAction(3), QStringLiteral("PLC9 - Modbus RTU Slave 监控"), 1, "monitor-rtu-slave"},
    };
    for (const Entry &row : rows) {
        row.action->trigger();
        row.action->trigger();
        QList<QDialog *> open;
        // The search takes in every visible dialog, so the title picks out the ones that belong to
        // this row.
        for (QDialog *d : openWindows<QDialog>())
            if (d->windowTitle() == row.title)
                open.append(d);
        ASSERT_EQ(open.size(), row.timesOpen) << qPrintable(row.title);
        EXPECT_EQ(open.first()->parentWidget(), &window) << qPrintable(row.title);
        saveScreenshot(open.first(), QLatin1String(kShots), QLatin1String(row.shot));
        // The next row must start with no dialog open, or its count would be wrong.
        closeAll();
    }
    // Without its instance the map dialog has nothing to map and stays shut.
    PLCModuleForm orphan;
    orphan.comPortAction()->trigger();
    EXPECT_TRUE(openWindows<SimComPortMapDialog>().isEmpty());
}

// The language comes from --language in either spelling, else from the desktop.
TEST(SimTranslationTest, TheLanguageOptionOrTheDesktopsLocale)
{
    // Both spellings are accepted wherever the option stands. In the last row --language has no
    // value after it, which counts as if the option were not given. The fallback is compared with
    // the locale of the running machine, so the test does not depend on one language.
    const std::pair<QStringList, QString> cases[] = {
        {{"QuorvantisSIM", "--server", "--language", "en"}, "en"},
        {{"QuorvantisSIM", "--language=zh_CN", "--server"}, "zh_CN"},
        {{"QuorvantisSIM", "--server"}, QLocale::system().name()},
        {{"QuorvantisSIM", "--language"}, QLocale::system().name()},
    };
    for (const auto &[arguments, language] : cases)
        EXPECT_EQ(SimTranslation::languageOf(arguments), language) << qPrintable(arguments.join(' '));
}

// With the English catalogue the window, the panel's menu, the windows it
// opens and the diagnosis window speak English; on a desktop without a tray
// (offscreen has none) showing the window opens no box.
TEST(SimMainWindowTest, InEnglishTheMenuAndWindowsAreEnglishAndNoBoxTellsOfTheMissingTray)
{
    // Installed before the window is built, because texts set during construction are translated
    // at that moment.
    QTranslator *english = SimTranslation::install(QStringLiteral("en"));
    ASSERT_TRUE(english);
    // Takes the translator out again even when a fatal assertion leaves the test early; the other
    // tests in this process compare Chinese texts. It is declared before the instance and the
    // window and so is destroyed after them.
    struct Removal {
        QTranslator *translator;
        ~Removal()
        {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    } removal{english};
    // The check for a missing box only means something where there is no tray, so the test stops
    // here if one is available.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());

    PLCInstance plc(QStringLiteral("PLC1"));
    MainWindow window;
    window.addInstancePanel(plc.name(), &plc);
    window.show();
    // Several rounds give a box that is opened by a queued event, and not by show() itself, the
    // chance to appear before it is looked for.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(openWindows<QMessageBox>().isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    PLCModuleForm *panel = window.panels().value(0);
    ASSERT_TRUE(panel);
    panel->updateModbusMenu(0x3C);
    auto *menuButton = panel->findChild<QToolButton *>(QStringLiteral("toolButtonMenu"));
    ASSERT_TRUE(menuButton && menuButton->menu());
    EXPECT_EQ(menuButton->toolTip(), QStringLiteral("Diagnosis / Monitoring"));
    QStringList entries;
    for (QAction *action : menuButton->menu()->actions())
        entries.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Diagnosis Buffer"), QStringLiteral("COM Port Map"),
                                    QStringLiteral("-"), QStringLiteral("Modbus TCP Master Monitor"),
                                    QStringLiteral("Modbus TCP Slave Monitor"),
                                    QStringLiteral("Modbus RTU Master Monitor"),
                                    QStringLiteral("Modbus RTU Slave Monitor")}));
    saveScreenshot(&window, QLatin1String(kShots), QStringLiteral("main-window-en"));
    saveScreenshot(menuButton->menu(), QLatin1String(kShots), QStringLiteral("panel-menu-en"));
    menuButton->menu()->hide();

    // The line is stored before the window opens, since the window reads the store on opening.
    // That is why one row is expected further down without a click on Refresh.
    appendDiagnosisLine(&plc.messageStore()->diagnosis(), QStringLiteral("26/12/17 14-03-22:7: Hardware_Error"));
    panel->diagnosisAction()->trigger();
    const QList<SimDiagnosisDialog *> diagnosis = openWindows<SimDiagnosisDialog>();
    ASSERT_EQ(diagnosis.size(), 1);
    EXPECT_EQ(diagnosis.first()->windowTitle(), QStringLiteral("Diagnosis Buffer"));
    auto *table = diagnosis.first()->findChild<QTableWidget *>();
    ASSERT_TRUE(table);
    QStringList headers;
    for (int column = 0; column < table->columnCount(); ++column)
        headers.append(table->horizontalHeaderItem(column)->text());
    EXPECT_EQ(headers, (QStringList{"Time", "ID", "Type", "Message"}));
    EXPECT_TRUE(buttonNamed(diagnosis.first(), QStringLiteral("Refresh")));
    EXPECT_EQ(table->rowCount(), 1);
    saveScreenshot(diagnosis.first(), QLatin1String(kShots), QStringLiteral("diagnosis-en"));
    closeAll();

    panel->comPortAction()->trigger();
    const QList<SimComPortMapDialog *> maps = openWindows<SimComPortMapDialog>();
    ASSERT_EQ(maps.size(), 1);
    EXPECT_EQ(maps.first()->windowTitle(), QStringLiteral("COM Port Map"));
    EXPECT_TRUE(buttonNamed(maps.first(), QStringLiteral("Refresh Serial Ports")));
    closeAll();

    panel->monitorAction(0)->trigger();
    QStringList titles;
    for (QDialog *open : openWindows<QDialog>())
        titles.append(open->windowTitle());
    // The whole list is compared, so this also shows that no dialog from the earlier steps is
    // still open.
    EXPECT_EQ(titles, QStringList{QStringLiteral("PLC1 - Modbus TCP Master Monitor")});
    closeAll();

    QString about;
    {
        ModalAnswerer answerer([&about](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                about = box->windowTitle();
            answerWith(QDialogButtonBox::Ok)(modal);
        });
        window.showAboutDialog();
    }
    EXPECT_EQ(about, QStringLiteral("About Quorvantis PLC Sim"));
}

// The monitor window that the panel opens shows the slave's real traffic;
// closing it switches the slave's monitor off again.
TEST(SimModbusMonitorWindowTest, ShowsTheTrafficOfARealSlaveWhileOpen)
{
    SlavePlc s;
    ASSERT_TRUE(s.start());
    s.plc.startPLC();
    ASSERT_TRUE(waitUntil([&] { return s.plc.configBits() & 0x20; }));
    MainWindow window;
    window.addInstancePanel(s.plc.name(), &s.plc);
    PLCModuleForm *panel = window.panels().value(0);
    // An action's visibility is its own flag, so it can be checked although this test never shows
    // the main window. It changes only after the panel has learnt of the slave, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return panel->monitorAction(1)->isVisible(); }));
    // The downloaded configuration has a TCP slave and no serial module, so there is no port to
    // map.
    EXPECT_FALSE(panel->comPortAction()->isVisible());
    panel->monitorAction(1)->trigger();
    QList<SimModbusMonitorForm *> forms = openWindows<SimModbusMonitorForm>();
    ASSERT_EQ(forms.size(), 1);
    SimModbusMonitorForm *form = forms.first();
    EXPECT_FALSE(form->hideSlots());  // slaves have no slots to hide
    // Opening the window is what switches recording on in the slave; the read below has to come
    // after it to be seen.
    EXPECT_EQ(s.plc.modules()->tcpSlave()->monitorFlag(), 1);

    ASSERT_TRUE(s.readOnce());
    // The names are from the slave's side: it receives the request (Rx) and then sends the answer
    // (Tx). Waiting for Tx means the request is already in the view. A Modbus TCP frame begins
    // with the transaction number, whose high byte is 00 for a small number, which gives the "Rx
    // 00" checked next.
    ASSERT_TRUE(waitUntil([&] { return form->view()->toPlainText().contains(QLatin1String("Tx")); }));
    const QString text = form->view()->toPlainText();
    EXPECT_TRUE(text.contains(QLatin1String("Rx 00"))) << qPrintable(text);
    saveScreenshot(form, QLatin1String(kShots), QStringLiteral("monitor-live"));

    buttonNamed(form, QStringLiteral("Clear"))->click();
    EXPECT_TRUE(form->view()->toPlainText().isEmpty());
    // Clear must also leave nothing waiting in the instance, otherwise old lines could turn up in
    // the emptied view.
    EXPECT_TRUE(s.plc.takeModbusMonitorText(17, 0, true).isEmpty());

    form->findChild<QToolButton *>(QStringLiteral("closeButton"))->click();
    // Destroys the closed form now; the form pointer must not be used from here on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(openWindows<SimModbusMonitorForm>().isEmpty());
    EXPECT_EQ(s.plc.modules()->tcpSlave()->monitorFlag(), 0);
    // The slave must still answer with the monitor closed, but this exchange may leave no text
    // behind.
    ASSERT_TRUE(s.readOnce());
    EXPECT_TRUE(s.plc.takeModbusMonitorText(17, 0, true).isEmpty());
    s.plc.shutdown();
}

// The buttons of the windows: the diagnosis table renews on "刷新", the map
// dialog stores only on OK, and a dialog moves only by its title bar.
TEST(SimInstanceWindowsTest, ButtonsOfTheDiagnosisAndMapWindows)
{
    // Port maps are stored through QSettings. The temporary folder keeps the test away from the
    // user's own settings and lets it begin with an empty map; it must be set before any settings
    // object is created.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    PLCInstance plc(QStringLiteral("PLC8"));
    // The dialog deletes itself when closed, so it is made with new and watched by a QPointer,
    // which turns null at the end of the test. The reference below is valid only until then.
    QPointer<SimDiagnosisDialog> dialog = new SimDiagnosisDialog(&plc);
    SimDiagnosisDialog &diagnosis = *dialog;
    EXPECT_EQ(diagnosis.table()->rowCount(), 0);
    appendDiagnosisLine(&plc.messageStore()->diagnosis(), QStringLiteral("26/12/17 14-03-22:7: Hardware_Error"));
    EXPECT_EQ(diagnosis.table()->rowCount(), 0);  // a snapshot until asked
    buttonNamed(&diagnosis, QStringLiteral("刷新"))->click();
    ASSERT_EQ(diagnosis.table()->rowCount(), 1);
    saveScreenshot(&diagnosis, QLatin1String(kShots), QStringLiteral("diagnosis-lines"));
    EXPECT_EQ(diagnosis.table()->item(0, 3)->text(), QStringLiteral("Hardware_Error"));

    const struct {
        QDialogButtonBox::StandardButton button;
        QString stored;
    } answers[] = {{QDialogButtonBox::Cancel, QString()}, {QDialogButtonBox::Ok, QStringLiteral("COM42")}};
    for (const auto &answer : answers) {
        auto *map = new SimComPortMapDialog(&plc, {QStringLiteral("com0")});
        map->show();
        // The label heights are settled only once the layout has run, so events are processed
        // before they are measured.
        QCoreApplication::processEvents();
        for (QLabel *label : map->findChildren<QLabel *>()) {  // the hint shows all its lines
            if (label->wordWrap()) {
                EXPECT_GE(label->height(), label->heightForWidth(label->width()));
            }
        }
        QComboBox *combo = map->comboFor(QStringLiteral("com0"));
        comPortMapStore(QStringLiteral("PLC8"), QStringLiteral("com0"), QStringLiteral("COM42"));
        buttonNamed(map, QStringLiteral("刷新本机 COM"))->click();
        EXPECT_EQ(combo->currentText(), QStringLiteral("COM42"));  // refresh reads the stored map again
        // The stored entry is emptied behind the dialog's back while its combo box still shows
        // COM42. What is found after the click can then only come from the dialog: Cancel leaves
        // the entry empty, OK writes COM42.
        comPortMapStore(QStringLiteral("PLC8"), QStringLiteral("com0"), QString());
        QPointer<SimComPortMapDialog> alive(map);
        map->findChild<QDialogButtonBox *>()->button(answer.button)->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(alive);
        EXPECT_EQ(comPortMapLookup(QStringLiteral("PLC8"), QStringLiteral("com0")), answer.stored);
    }

    diagnosis.move(200, 200);
    diagnosis.show();
    // Presses at the centre of the given widget, moves by the offset and releases. All global
    // points are fixed before the first event, so the window's own movement does not alter them.
    auto drag = [&diagnosis](QWidget *handle, QPoint by) {
        const QPoint start = handle->rect().center();
        const QPoint global = handle->mapToGlobal(start);
        QMouseEvent press(QEvent::MouseButtonPress, start, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &press);
        QMouseEvent move(QEvent::MouseMove, start + by, global + by, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, start + by, global + by, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(handle, &release);
    };
    // The position is read back and not assumed to be 200, 200, so the test holds even if the
    // window was placed elsewhere.
    const QPoint before = diagnosis.pos();
    drag(diagnosis.findChild<QWidget *>(QStringLiteral("dialogContent")), QPoint(40, 30));
    EXPECT_EQ(diagnosis.pos(), before);
    drag(diagnosis.titleBar(), QPoint(40, 30));
    EXPECT_EQ(diagnosis.pos(), before + QPoint(40, 30));

    diagnosis.findChild<QToolButton *>(QStringLiteral("closeButton"))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog);
}

// OK in the map dialog that the panel opens applies the map to the running
// PLC: its serial slave starts on the mapped port and answers a real master.
TEST(SimInstanceWindowsTest, MapDialogOkStartsTheSerialSlaveOnTheMappedPort)
{
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    // Two connected serial ends: the PLC's slave gets end a through the port map, and the test's
    // master opens end b.
    SocatPair pair;
    ASSERT_TRUE(pair.start());
    PLCInstance plc(QStringLiteral("PLC_R"));
    plc.start();
    LinkClient link(&plc);
    using namespace Code;
    ASSERT_EQ(link.download("0:/APP", program({LD, 12352, OUT, Y(0), END})).back(), 0);
    // com1 is the name the PLC knows the port by and the key for the map entry below. The ID 3 is
    // the address the master has to use later.
    ASSERT_EQ(link.download("MBSLAVE", "<MBSlave Port=\"com1\" ID=\"3\" Timeout=\"50\"/>").back(), 0);
    ASSERT_EQ(link.download("ProgCfg", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<ProgCfg><Config><MBSLAVE/></Config><MAIN/></ProgCfg>")
                  .back(),
              0);
    ASSERT_EQ(link.clear(0x0010), 0);
    MainWindow window;
    window.addInstancePanel(plc.name(), &plc);
    PLCModuleForm *panel = window.panels().value(0);
    ASSERT_TRUE(waitUntil([&] { return panel->comPortAction()->isVisible(); }));
    EXPECT_TRUE(panel->monitorAction(3)->isVisible());
    EXPECT_FALSE(plc.modules()->rtuSlave()->taskRunning());  // unmapped: no slave yet

    // The pty is no port of this machine's list: a stored choice stays selectable.
    const QString pty = normalizeComPortName(QFileInfo(pair.a).canonicalFilePath());
    // Stored before the dialog opens, because the dialog reads the map on opening. OK then applies
    // this choice to the PLC while it runs.
    comPortMapStore(plc.name(), QStringLiteral("com1"), pty);
    panel->comPortAction()->trigger();
    const QList<SimComPortMapDialog *> dialogs = openWindows<SimComPortMapDialog>();
    ASSERT_EQ(dialogs.size(), 1);
    QComboBox *combo = dialogs.first()->comboFor(QStringLiteral("com1"));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->currentText(), pty);
    dialogs.first()->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    // The slave's task starts some time after the click, and the master would get no answer before
    // that.
    ASSERT_TRUE(waitUntil([&] { return plc.modules()->rtuSlave()->taskRunning(); }));

    ModbusContext *master = mb_new_serial(pair.b.toUtf8().constData(), 9600, 'N', 8, 1);
    ASSERT_EQ(mb_connect(master), 0);
    mb_set_slave(master, 3);
    mb_set_response_timeout(master, 1, 0);
    // Writing 9 to register 41 and reading it back shows that requests and answers both pass
    // through the mapped port and that the slave keeps the value.
    EXPECT_EQ(mb_write_register(master, 41, 9), 1);
    quint16 value = 0;
    EXPECT_EQ(mb_read_holding_registers(master, 41, 1, &value), 1);
    EXPECT_EQ(value, 9);
    mb_close(master);
    mb_free(master);
    closeAll();
    plc.shutdown();
}
