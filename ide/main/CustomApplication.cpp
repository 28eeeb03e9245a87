#include "CustomApplication.h"

#include <foundation/widgets/NumberEntryRule.h>

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QAction>
#include <QActionEvent>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QToolBar>

namespace {

const QIcon &blankIcon()
{
    static const QIcon icon = [] {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        return QIcon(pixmap);
    }();
    return icon;
}

void giveBlankIcon(QAction *action)
{
    if (action && !action->isSeparator() && action->icon().isNull())
        action->setIcon(blankIcon());
}

void applyDarkMenuRule(QObject *receiver, QEvent *event)
{
    auto *menu = qobject_cast<QMenu *>(receiver);
    if (!menu || menu->objectName() != QLatin1String("blackmenu"))
        return;
    if (event->type() == QEvent::ActionAdded) {
        giveBlankIcon(static_cast<QActionEvent *>(event)->action());
    } else if (event->type() == QEvent::Show) {
        for (QAction *action : menu->actions())
            giveBlankIcon(action);
    }
}

bool insideToolBar(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<QToolBar *>(w))
            return true;
    }
    return false;
}

void commitPendingEdit(QObject *receiver, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress)
        return;
    auto *pressed = qobject_cast<QWidget *>(receiver);
    if (!pressed || !insideToolBar(pressed))
        return;
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return;
    QAbstractItemView *view = nullptr;
    QWidget *viewport = nullptr;
    for (QWidget *w = focus->parentWidget(); w; w = w->parentWidget()) {
        if (auto *candidate = qobject_cast<QAbstractItemView *>(w->parentWidget())) {
            if (candidate->viewport() == w) {
                view = candidate;
                viewport = w;
                break;
            }
        }
    }
    if (!view || pressed == view || view->isAncestorOf(pressed))
        return;
    QWidget *editor = focus;
    while (editor && editor->parentWidget() != viewport)
        editor = editor->parentWidget();
    if (!editor)
        return;
    QMetaObject::invokeMethod(view, "commitData", Qt::DirectConnection, Q_ARG(QWidget *, editor));
    QMetaObject::invokeMethod(view, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget *, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}

bool isGuardedWheel(QObject *receiver, QEvent *event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    if (auto *combo = qobject_cast<QComboBox *>(receiver))
        return !combo->view() || !combo->view()->isVisible();
    return qobject_cast<QLineEdit *>(receiver) != nullptr;
}

} // namespace

CustomApplication::CustomApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // Every number field of the IDE, its plug-ins' and the device tool's windows included.
    NumberEntryRule::applyToApplication();
}

CustomApplication::~CustomApplication() = default;

bool CustomApplication::applyInputRules(QObject *receiver, QEvent *event)
{
    if (!receiver || !event)
        return false;
    applyDarkMenuRule(receiver, event);
    commitPendingEdit(receiver, event);
    return isGuardedWheel(receiver, event);
}

bool CustomApplication::notify(QObject *receiver, QEvent *event)
{
    if (applyInputRules(receiver, event))
        return true;
    return QApplication::notify(receiver, event);
}
