#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QProcess;
class QWidget;
class XvfbDisplay;

// The mouse and keys of a user at the X server of a display, for the tests of a program's own windows:
// no call waits for its xdotool run, so that the events it makes are taken meanwhile, also inside the
// menus and dialogs they open; the runs follow one another in the order they were asked for.
class DesktopMouse
{
public:
    explicit DesktopMouse(const XvfbDisplay &display);
    ~DesktopMouse();

    // Clicks that point of the widget where the window manager placed its window (Qt does not always
    // know where a frameless window stands on the screen).
    void clickOn(QWidget *widget, const QPoint &point, int button = 1);
    void clickOn(QWidget *widget, int button = 1);
    // Presses the left button at `from` of the widget, moves by steps to `to` and lets go there: a drag.
    void dragOn(QWidget *widget, const QPoint &from, const QPoint &to);
    void key(const QString &name);
    // Keys pressed one after the other by one xdotool run, in their order ("ctrl+a", "3", "Return").
    void keys(const QStringList &names);
    // Every xdotool run asked for has ended.
    bool idle() const;
    // Answers the modal dialog that is up: a click on its button of that text, or the Escape key;
    // false while no dialog is up to answer.
    bool answerDialog(const QString &answer);
    // Right-clicks the point of the widget, picks `entry` from the menu that opens (Escape when empty)
    // and answers the dialog that follows when `answer` is given. The menu's entries as shown; *done
    // tells whether it all happened within a generous time.
    QStringList rightClickAndChoose(QWidget *widget, const QPoint &point, const QString &entry,
                                    const QString &answer, bool *done);

private:
    void run(const QStringList &arguments);
    void startNext();

    const XvfbDisplay &m_display;
    std::vector<std::unique_ptr<QProcess>> m_runs;
    // How many of m_runs were started: each once the one before it ended.
    size_t m_started = 0;
};
