#include "PendingEntry.h"

#include <QAbstractButton>
#include <QAction>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace {

const char kApplicationWatch[] = "pendingEntryWatch";
const char kLeavesEntry[] = "pendingEntryLeft";

bool insideCommandBar(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const QMenuBar *>(w))
            return false;
        if (qobject_cast<const QToolBar *>(w) || qobject_cast<const QMenu *>(w))
            return true;
    }
    return false;
}

// The command a press or a key brings: a tool button's action, a menu's entry under the pointer or chosen.
const QAction *commandOf(QWidget *receiver, QEvent *event)
{
    if (auto *menu = qobject_cast<QMenu *>(receiver))
        return event->type() == QEvent::MouseButtonPress ? menu->actionAt(static_cast<QMouseEvent *>(event)->pos())
                                                          : menu->activeAction();
    auto *button = qobject_cast<QToolButton *>(receiver);
    return button ? button->defaultAction() : nullptr;
}

// The item view whose cell editor holds the focus widget, and the editor itself.
QAbstractItemView *cellEditorView(QWidget *focus, QWidget **editor)
{
    for (QWidget *w = focus; w && w->parentWidget(); w = w->parentWidget()) {
        auto *view = qobject_cast<QAbstractItemView *>(w->parentWidget()->parentWidget());
        if (view && view->viewport() == w->parentWidget()) {
            *editor = w;
            return view;
        }
    }
    return nullptr;
}

// A press that is part of the entry itself (a spin box's arrows, the table that holds the cell
// editor) ends nothing.
bool pressBelongsToEntry(QWidget *pressed, QWidget *focus)
{
    if (pressed == focus || focus->isAncestorOf(pressed))
        return true;
    QWidget *editor = nullptr;
    QAbstractItemView *view = cellEditorView(focus, &editor);
    return view && (pressed == view || view->isAncestorOf(pressed));
}

// A field whose entry waits for its end; other widgets (a tree, a canvas) hold none, and are left without a
// focus change that they might answer.
bool takesTypedEntry(const QWidget *focus)
{
    if (qobject_cast<const QLineEdit *>(focus) || qobject_cast<const QAbstractSpinBox *>(focus))
        return true;
    auto *combo = qobject_cast<const QComboBox *>(focus);
    return combo && combo->isEditable();
}

// A field whose entry ends when it loses the focus: those a command ends, and many lines of text.
bool endsAtFocusOut(const QWidget *widget)
{
    return takesTypedEntry(widget) || qobject_cast<const QPlainTextEdit *>(widget);
}

bool isMenuKey(QObject *receiver, const QKeyEvent *key)
{
    if (!qobject_cast<QMenu *>(receiver))
        return false;
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
}

bool isClosedWindow(QObject *receiver)
{
    auto *window = qobject_cast<QWidget *>(receiver);
    if (!window || !window->isWindow())
        return false;
    const Qt::WindowType type = window->windowType();
    return type != Qt::Popup && type != Qt::ToolTip;
}

} // namespace

PendingEntry::PendingEntry(QObject *parent) : QObject(parent) { setObjectName(QLatin1String(kApplicationWatch)); }

void PendingEntry::applyToApplication()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || app->findChild<QObject *>(QLatin1String(kApplicationWatch), Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new PendingEntry(app));
}

bool PendingEntry::bringsCommand(QObject *receiver, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Shortcut:
        return !PendingEntry::leavesEntry(qobject_cast<QAction *>(receiver));
    case QEvent::KeyPress:
        return isMenuKey(receiver, static_cast<QKeyEvent *>(event))
               && !PendingEntry::leavesEntry(commandOf(static_cast<QWidget *>(receiver), event));
    case QEvent::Close:
        return isClosedWindow(receiver);
    case QEvent::MouseButtonPress: {
        auto *pressed = qobject_cast<QWidget *>(receiver);
        QWidget *focus = QApplication::focusWidget();
        if (!pressed || !focus || pressBelongsToEntry(pressed, focus) || PendingEntry::leavesEntry(commandOf(pressed, event)))
            return false;
        // A button that takes the focus when clicked ends the entry by that, as any field does.
        auto *button = qobject_cast<QAbstractButton *>(pressed);
        return insideCommandBar(pressed) || (button && !(button->focusPolicy() & Qt::ClickFocus));
    }
    default:
        return false;
    }
}

PendingEntry *PendingEntry::watch()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app ? app->findChild<PendingEntry *>(QLatin1String(kApplicationWatch), Qt::FindDirectChildrenOnly) : nullptr;
}

QWidget *PendingEntry::entryField()
{
    const PendingEntry *entries = watch();
    return entries && entries->m_waiting ? entries->m_waiting.data() : QApplication::focusWidget();
}

void PendingEntry::endFocused()
{
    if (PendingEntry *entries = watch(); entries && entries->m_waiting) {
        entries->endWaiting();
        return;
    }
    QPointer<QWidget> focus = QApplication::focusWidget();
    if (!focus)
        return;
    QWidget *editor = nullptr;
    if (QAbstractItemView *view = cellEditorView(focus, &editor)) {
        // A cell's editor ends its entry when the focus leaves it for its view: the delegate commits and
        // closes it. A widget set into the cell, or a persistent editor, takes the focus back.
        view->setFocus(Qt::OtherFocusReason);
        if (focus && focus->isVisible())
            focus->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!takesTypedEntry(focus))
        return;
    // As when its window loses the focus and takes it again: the field's own rule, its editingFinished
    // and a spin box's value, its selection kept.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(focus, &out);
    if (!focus)
        return;
    QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(focus, &in);
}

void PendingEntry::endBeforeTrigger(QAction *action)
{
    QObject::connect(action, &QAction::triggered, action, [action] {
        if (!leavesEntry(action))
            endFocused();
    }, Qt::DirectConnection);
}

void PendingEntry::leaveEntryTo(QAction *action)
{
    action->setProperty(kLeavesEntry, true);
}

bool PendingEntry::leavesEntry(const QAction *action)
{
    return action && action->property(kLeavesEntry).toBool();
}

bool PendingEntry::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut)
        return holdsAtTheMenuBar(watched, static_cast<QFocusEvent *>(event));
    // Given the focus again by any road, the field's entry goes on as its own.
    if (event->type() == QEvent::FocusIn && watched == m_waiting)
        m_waiting = nullptr;
    if (bringsCommand(watched, event))
        endFocused();
    return false;
}

bool PendingEntry::holdsAtTheMenuBar(QObject *watched, const QFocusEvent *event)
{
    // The focus widget is already the new one when the old one hears of its loss.
    QWidget *now = QApplication::focusWidget();
    auto *field = qobject_cast<QWidget *>(watched);
    if (event->reason() == Qt::MenuBarFocusReason && field && endsAtFocusOut(field) && qobject_cast<QMenuBar *>(now)) {
        m_waiting = field;
        return true;
    }
    // The menu bar gives the keyboard back to the field, whose entry goes on, or on to another widget, which
    // ends it; a menu it opens keeps it waiting.
    if (m_waiting && qobject_cast<QMenuBar *>(watched) && event->reason() != Qt::PopupFocusReason) {
        if (now == m_waiting)
            m_waiting = nullptr;
        else
            endWaiting();
    }
    return false;
}

void PendingEntry::endWaiting()
{
    const QPointer<QWidget> field = m_waiting;
    m_waiting = nullptr;
    if (!field)
        return;
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(field, &out);
}
