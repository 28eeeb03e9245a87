#pragma once

#include <QList>
#include <QString>

#include <functional>

class MainWindow;
class QDialog;
class QPoint;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// The tool's window on screen, or null.
MainWindow *shownToolWindow();
// Drives the tool's window while an entry call runs it: the script runs
// inside the tool's event loop once the window is up.
void whenToolOpens(std::function<void(MainWindow *)> script);
// Presses the title bar's close button of the window.
void closeWithTitleBar(QWidget *window);
// The real user gestures on the window.
void clickButton(QWidget *window, const char *name);
void openTreeMenu(MainWindow *window, QTreeWidgetItem *row);
void clickRow(MainWindow *window, QTreeWidgetItem *row);
void clickItem(QTreeWidget *tree, QTreeWidgetItem *row, int column = 0);
// A click, then a double click, on the middle of the row's cell.
void doubleClickItem(QTreeWidget *tree, QTreeWidgetItem *row, int column = 0);
// Pumps events until the condition holds; false after the time limit.
bool pumpUntil(const std::function<bool()> &done, int timeoutMs = 20000);
// A picture of the widget under QUORVANTIS_SCREENSHOTS/dunmeretool, for a person to look at.
void saveScreenshot(QWidget *widget, const QString &name);
// Runs a scan in the open scan dialog through the interface 127.0.0.1, waits
// for its end and closes it.
std::function<void(QDialog *)> scanAndClose(bool getParameters = true);
// Types text into the number box of the highlighted module's parameter of that name.
void typeIntoPage(MainWindow *window, const QString &label, const QString &text);
