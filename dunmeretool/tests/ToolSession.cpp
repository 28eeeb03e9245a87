/*
 * Plays the user on the tool's window: finds it among the application's top-level widgets, polls
 * until it can take input, then sends mouse, key and context menu events to its widgets. Widgets
 * are found by object name or handed in by the test. Waiting runs the event loop in short steps,
 * so the tool goes on working while a test waits.
 */
#include "ToolSession.h"

#include <dunmeretool/model/moduleFrame.h>
#include <dunmeretool/model/modulePrms.h>
#include <dunmeretool/shell/MainWindow.h>

#include <gtest/gtest.h>

#include <TestScreenshots.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QHeaderView>
#include <QTreeWidget>

MainWindow *shownToolWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<MainWindow *>(widget); window && window->isVisible())
            return window;
    return nullptr;
}

namespace {

QTreeWidget *treeOf(MainWindow *window) { return window->findChild<QTreeWidget *>(QStringLiteral("treeWidget")); }

} // namespace

void whenToolOpens(std::function<void(MainWindow *)> script)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, script] {
        // A message box of the loading is over only once it is gone: until
        // then its own event loop may still be running. The window is open once its opening is done.
        MainWindow *window = shownToolWindow();
        // The null check comes first because the later conditions use the window. Any condition
        // that fails leaves the timer running, and the next tick tries again.
        if (!window || QApplication::activeModalWidget() != window || window->findChild<QMessageBox *>()
            || window->isOpening())
            return;
        // Stopped before the script runs: the script may run event loops of its own, and a live
        // timer would start it a second time from inside them.
        poll->stop();
        poll->deleteLater();
        script(window);
    });
    poll->start(10);
}

bool pumpUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QTest::qWait(20);
    // Asked once more after the loop, so a condition that came true during the last wait still
    // counts as met.
    return done();
}

void saveScreenshot(QWidget *widget, const QString &name)
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QuorvantisTest::keepScreenshot(widget, "dunmeretool/" + name + ".png");
}

void closeWithTitleBar(QWidget *window)
{
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("closebutton")), Qt::LeftButton);
}

void clickButton(QWidget *window, const char *name)
{
    QTest::mouseClick(window->findChild<QAbstractButton *>(QLatin1String(name)), Qt::LeftButton);
}

void openTreeMenu(MainWindow *window, QTreeWidgetItem *row)
{
    QTreeWidget *tree = treeOf(window);
    // Without a row the point is 5 pixels from the left and bottom edges, for example (5, 395) in
    // a viewport 400 high, which is empty space as long as the rows end above it.
    const QPoint at = row ? tree->visualItemRect(row).center() : QPoint(5, tree->viewport()->height() - 5);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(tree->viewport(), &request);
}

void clickRow(MainWindow *window, QTreeWidgetItem *row)
{
    QTreeWidget *tree = treeOf(window);
    // Scrolling comes first, since the row's rectangle is in viewport coordinates and changes with
    // it.
    tree->scrollToItem(row);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(row).center());
}

namespace {

QPoint cellCentre(QTreeWidget *tree, QTreeWidgetItem *row, int column)
{
    tree->scrollToItem(row);
    const QRect line = tree->visualItemRect(row);
    // The header gives x and the row gives y: a column starting at 120 and 60 wide is hit at x =
    // 150.
    return {tree->header()->sectionViewportPosition(column) + tree->header()->sectionSize(column) / 2,
            line.center().y()};
}

} // namespace

void clickItem(QTreeWidget *tree, QTreeWidgetItem *row, int column)
{
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, cellCentre(tree, row, column));
}

void doubleClickItem(QTreeWidget *tree, QTreeWidgetItem *row, int column)
{
    const QPoint at = cellCentre(tree, row, column);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
}

void typeIntoPage(MainWindow *window, const QString &label, const QString &text)
{
    moduleFrame *shown = window->highlightedModule();
    for (const modulePrms *parameter : shown->params) {
        auto *box = qobject_cast<QSpinBox *>(parameter->editor);
        // Parameters of another name, or with an editor that is no number box, are passed over;
        // without a match nothing is typed.
        if (parameter->name != label || !box)
            continue;
        box->setFocus();
        // The selection makes the typed text replace the old value, and Enter then commits it.
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Enter);
        return;
    }
}

std::function<void(QDialog *)> scanAndClose(bool getParameters)
{
    return [getParameters](QDialog *dialog) {
        auto *local = dialog->findChild<QComboBox *>("comboBox_Local");
        // A combo box that is not editable can only select an entry it has, so the address is
        // added first.
        local->addItem("127.0.0.1");
        local->setCurrentText("127.0.0.1");
        dialog->findChild<QCheckBox *>("checkBoxGetParam")->setChecked(getParameters);
        auto *start = dialog->findChild<QPushButton *>("pushButton");
        QTest::mouseClick(start, Qt::LeftButton);
        const bool ended = pumpUntil(
            [dialog, start] { return start->text() == "重新开始" && QApplication::activeModalWidget() == dialog; });
        // A non-fatal failure, so the dialog is still photographed and closed after a scan that
        // timed out.
        if (!ended)
            ADD_FAILURE() << "the scan did not end";
        saveScreenshot(dialog, "scan");
        closeWithTitleBar(dialog);
    };
}
