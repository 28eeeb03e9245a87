#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QEvent;
class QFocusEvent;
class QWidget;

// An entry a field takes only when it ends (a line edit's editingFinished, a spin box without keyboard
// tracking, an item view's cell editor) ends before a command reads what the field holds: a shortcut,
// a press in a tool bar or a menu, a press on a button that takes no focus, a menu's entry chosen by key
// and a window's close first end the entry that has the focus. The focus stays. A press on a menu bar
// only opens a menu: the entry ends when one of its commands is chosen. The menu bar taking the keyboard
// (a menu closed by Escape, the Alt key) is no leaving of the field either: its entry waits until the
// focus goes on from the menu bar to another widget, or a command is chosen.

class PendingEntry : public QObject
{
    Q_OBJECT
public:
    // Every window of the application, its plug-ins' and the device tool's included. Once per
    // application; later calls do nothing.
    static void applyToApplication();
    // Whether the event brings a command to the receiver, so that the entry with the focus ends first.
    static bool bringsCommand(QObject *receiver, QEvent *event);
    // Ends the entry that has the focus as a focus change would, the focus staying where it is.
    static void endFocused();
    // An action triggered by code (QAction::trigger()) passes no event: the entry ends as the action fires,
    // before the slots connected after this call. For the command actions an application makes, right as it
    // makes them.
    static void endBeforeTrigger(QAction *action);
    // A command that does not read the fields, a history's Undo or Redo: no road of it (its keys, its tool bar
    // button, its menu entry, its trigger) ends the entry first, which would write the text as a step of its own
    // ahead of the one the command takes; the command sets the entry aside itself.
    static void leaveEntryTo(QAction *action);
    static bool leavesEntry(const QAction *action);
    // The field whose entry is pending: the one the menu bar holds the keyboard for, else the focus widget.
    static QWidget *entryField();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit PendingEntry(QObject *parent);
    static PendingEntry *watch();
    // Whether the focus event is the field's, held while the menu bar has the keyboard.
    bool holdsAtTheMenuBar(QObject *watched, const QFocusEvent *event);
    void endWaiting();

    QPointer<QWidget> m_waiting;
};
