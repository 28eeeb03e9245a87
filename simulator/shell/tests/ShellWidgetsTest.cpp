/*
 * Drives the simulator's windows without a user: the tests call their methods, trigger actions or
 * send mouse events, then read widgets back. Instances and their message stores are created in the
 * test itself, and lines are put straight into a store. The monitor form is advanced by calling
 * onPoll() and the diagnosis dialog by refreshTable(), so these checks wait for no timer. A
 * QApplication must exist before any of them runs.
 */
#include <shell/MainWindow.h>
#include <firmware/MessageStore.h>
#include <shell/PLCInstance.h>
#include <shell/PLCModuleForm.h>
#include <shell/SimDiagnosisDialog.h>
#include <shell/SimModbusMonitorForm.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>

namespace {
// A cell that was never filled has no item and counts as empty text.
QString cell(QTableWidget *t, int row, int column)
{
    QTableWidgetItem *item = t->item(row, column);
    return item ? item->text() : QString();
}

// charFormat() describes the character before the cursor, so moving to the end of the block gives
// the colour of the line's last character.
QColor blockColour(QPlainTextEdit *view, int block)
{
    QTextCursor cursor(view->document()->findBlockByNumber(block));
    cursor.movePosition(QTextCursor::EndOfBlock);
    return cursor.charFormat().foreground().color();
}
} // namespace

TEST(MainWindowTest, PanelColumnsFollowTheContentsWidth)
{
    // The cases fit one column per 300 pixels, held between 1 and 5: 599 gives 1, 1199 gives 3,
    // and 4000 stops at 5.
    const std::pair<int, int> cases[] = {{0, 1}, {599, 1}, {600, 2}, {1199, 3}, {1500, 5}, {4000, 5}};
    for (const auto &[width, columns] : cases)
        EXPECT_EQ(MainWindow::columnsFor(width), columns) << width;
}

TEST(MainWindowTest, APanelOfTheSameNameIsReplaced)
{
    MainWindow window;
    // Declared after the window, the instances are destroyed before it, while the panel for c is
    // still there.
    PLCInstance a(QStringLiteral("PLC1")), b(QStringLiteral("PLC2")), c(QStringLiteral("PLC1"));
    window.addInstancePanel(QStringLiteral("PLC1"), &a);
    window.addInstancePanel(QStringLiteral("PLC2"), &b);
    window.addInstancePanel(QStringLiteral("PLC1"), &c);
    ASSERT_EQ(window.panels().size(), 2);
    // The new PLC1 goes to the end and does not take the old one's place, so PLC2 moves up to the
    // front.
    EXPECT_EQ(window.panels().at(0)->name(), QStringLiteral("PLC2"));
    EXPECT_EQ(window.panels().at(1)->name(), QStringLiteral("PLC1"));
    window.removeInstancePanel(QStringLiteral("PLC2"));
    ASSERT_EQ(window.panels().size(), 1);
}

TEST(MainWindowTest, DraggingTheRightEdgeStopsAtTheMinimumWidth)
{
    MainWindow window;
    window.setMinimumSize(400, 300);
    window.setGeometry(100, 100, 694, 506);
    window.show();
    QWidget *surface = window.centralWidget();
    // Positions are given in window coordinates and mapped to the central widget, which gets the
    // event directly.
    auto send = [surface](QEvent::Type type, QPoint windowPos, Qt::MouseButtons buttons) {
        const QPoint local = surface->mapFrom(surface->window(), windowPos);
        QMouseEvent event(type, local, surface->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(surface, &event);
    };
    // Three pixels inside the right edge, at x 691.
    const QPoint edge(window.width() - 3, 200);
    send(QEvent::MouseButtonPress, edge, Qt::LeftButton);
    send(QEvent::MouseMove, edge - QPoint(100, 0), Qt::LeftButton);
    EXPECT_EQ(window.width(), 594);
    // Both moves are measured from the point of the press, not from each other: 694 - 100 gives
    // 594, while 694 - 500 would give 194 and stops at the minimum of 400. The left edge must stay
    // at 100.
    send(QEvent::MouseMove, edge - QPoint(500, 0), Qt::LeftButton);
    EXPECT_EQ(window.width(), 400);
    EXPECT_EQ(window.x(), 100);
    send(QEvent::MouseButtonRelease, edge - QPoint(500, 0), Qt::NoButton);
    // Without a tray, closing the window closes it for good.
    EXPECT_TRUE(window.close());
}

TEST(PLCModuleFormTest, MenuFollowsTheConfigurationBitsAndLampsTheState)
{
    // Built without an instance; the menu, the lamps and the diagnosis window must work all the
    // same.
    PLCModuleForm panel;
    panel.updateModbusMenu(0x20);  // MTSLAVE only
    EXPECT_TRUE(panel.diagnosisAction()->isVisible());
    EXPECT_FALSE(panel.comPortAction()->isVisible());
    // Indexed like monitorAction(): bit 0x20 shows entry 1 only, and bit 0x04 below shows entry 2.
    // The serial port entry comes with 0x04 but not with 0x20.
    const bool onlyTcpSlave[] = {false, true, false, false};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(panel.monitorAction(i)->isVisible(), onlyTcpSlave[i]) << i;
    panel.updateModbusMenu(0x04);  // MBMASTER
    EXPECT_TRUE(panel.monitorAction(2)->isVisible());
    EXPECT_TRUE(panel.comPortAction()->isVisible());

    // The lamps are found by object name, so renaming them in the form makes these pointers null.
    auto *run = panel.findChild<QLabel *>(QStringLiteral("label_4"));
    auto *error = panel.findChild<QLabel *>(QStringLiteral("label_5"));
    panel.updateStatus(PLCInstance::Running);
    EXPECT_TRUE(run->styleSheet().contains(QLatin1String("rgb(0, 255, 0)")));
    EXPECT_TRUE(error->styleSheet().contains(QLatin1String("rgb(100, 100, 100)")));
    panel.updateStatus(PLCInstance::Paused);
    EXPECT_TRUE(run->styleSheet().contains(QLatin1String("rgb(100, 100, 100)")));
    panel.updateErrorCode(12);
    EXPECT_EQ(error->toolTip(), QStringLiteral("Error Code: 12"));
    panel.updateErrorCode(0);
    EXPECT_TRUE(error->toolTip().isEmpty());

    // The diagnosis window opens once and is brought forward after that.
    panel.diagnosisAction()->trigger();
    panel.diagnosisAction()->trigger();
    int dialogs = 0;
    // Looks through the top-level windows of the whole program, so a diagnosis window left visible
    // by another test would be counted too.
    for (QWidget *w : QApplication::topLevelWidgets())
        dialogs += qobject_cast<SimDiagnosisDialog *>(w) && w->isVisible();
    EXPECT_EQ(dialogs, 1);

    int runs = 0;
    QObject::connect(&panel, &PLCModuleForm::requestRun, [&runs] { ++runs; });
    panel.findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
    EXPECT_EQ(runs, 1);
}

TEST(SimDiagnosisDialogTest, SplitsLinesIntoTimeIdAndMessage)
{
    // Held by pointer so that the test can destroy it while the dialog is still open.
    auto instance = std::make_unique<PLCInstance>(QStringLiteral("diag"));
    DiagnosisBuffer &buffer = instance->messageStore()->diagnosis();
    appendDiagnosisLine(&buffer, QStringLiteral("26/12/17 14-03-22:7: Hardware_Error"));
    // The first colon ends the time and the second ends the id; further colons belong to the
    // message, as in "EIP: adapter lost". With one colon the line is not split and stands whole in
    // column 0. The time itself uses dashes, so it adds no colon.
    appendDiagnosisLine(&buffer, QStringLiteral("26/12/17 14-03-23:only one colon"));
    appendDiagnosisLine(&buffer, QStringLiteral("26/12/17 14-03-24:9: EIP: adapter lost"));
    SimDiagnosisDialog dialog(instance.get());
    QTableWidget *t = dialog.table();
    ASSERT_EQ(t->rowCount(), 3);
    EXPECT_EQ(cell(t, 0, 0), QStringLiteral("26/12/17 14-03-22"));
    EXPECT_EQ(cell(t, 0, 1), QStringLiteral("7"));
    EXPECT_EQ(cell(t, 0, 3), QStringLiteral("Hardware_Error"));
    EXPECT_EQ(cell(t, 1, 0), QStringLiteral("26/12/17 14-03-23:only one colon"));
    EXPECT_TRUE(cell(t, 1, 1).isEmpty());
    EXPECT_EQ(cell(t, 2, 3), QStringLiteral("EIP: adapter lost"));

    instance.reset();  // the window outlives its instance
    dialog.refreshTable();
    EXPECT_EQ(t->rowCount(), 0);
}

TEST(SimModbusMonitorFormTest, ShowsNewLinesColouredAndHidesChosenSlots)
{
    PLCInstance instance(QStringLiteral("mb"));
    MessageStore *store = instance.messageStore();
    // The store numbers a type's lines from 0; the window shows line 0 too.
    appendMonitorLine(store, 16, QStringLiteral("0ms: Slot=1: first"));
    appendMonitorLine(store, 16, QStringLiteral("5s 007ms: Slot=1: Tx 00 01"));
    // The two lines recorded before the form exists are shown as soon as it is built, without a
    // poll.
    SimModbusMonitorForm form(&instance, 16, QStringLiteral("mb - Modbus TCP Master"));
    ASSERT_EQ(form.view()->blockCount(), 2);
    EXPECT_TRUE(form.view()->document()->findBlockByNumber(0).text().contains(QLatin1String("first")));
    EXPECT_EQ(blockColour(form.view(), 1), QColor(0, 128, 128));

    form.hideSlots()->setText(QStringLiteral("1, 3"));
    appendMonitorLine(store, 16, QStringLiteral("6s 000ms: Slot=1: Rx 00 01"));
    appendMonitorLine(store, 16, QStringLiteral("6s 001ms: Slot=2: Err[CRC] 00"));
    appendMonitorLine(store, 16, QStringLiteral("6s 002ms: Slot=3: Rx 00"));
    appendMonitorLine(store, 17, QStringLiteral("6s 003ms: Rx other type"));
    form.onPoll();
    // Of the four new lines only Slot=2 arrives: slots 1 and 3 are hidden and type 17 belongs to
    // another window. The Slot=1 lines already shown stay, hence 2 + 1 blocks.
    ASSERT_EQ(form.view()->blockCount(), 3);
    EXPECT_TRUE(form.view()->document()->findBlockByNumber(2).text().contains(QLatin1String("Slot=2")));
    EXPECT_EQ(blockColour(form.view(), 2), QColor(0xff, 0, 0));

    form.refreshButton()->click();
    EXPECT_EQ(form.refreshButton()->text(), QStringLiteral("Start Refresh"));
    appendMonitorLine(store, 16, QStringLiteral("7s 000ms: Slot=2: Rx 01"));
    form.onPoll();
    // While refreshing is stopped a poll adds nothing, but the line waits in the store and comes
    // with the first poll after the restart.
    EXPECT_EQ(form.view()->blockCount(), 3);
    form.refreshButton()->click();
    form.onPoll();
    EXPECT_EQ(form.view()->blockCount(), 4);
    EXPECT_EQ(blockColour(form.view(), 3), QColor(60, 179, 113));

    // After Clear the store keeps counting: only newer lines come.
    form.onClear();
    appendMonitorLine(store, 16, QStringLiteral("8s 000ms: Slot=2: Tx 02"));
    form.onPoll();
    // An empty view also counts one block, so only the text check below proves that the line came.
    EXPECT_EQ(form.view()->blockCount(), 1);
    EXPECT_TRUE(form.view()->document()->findBlockByNumber(0).text().contains(QLatin1String("Tx 02")));
}
