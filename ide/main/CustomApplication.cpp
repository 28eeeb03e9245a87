/*
 * Every event of the application enters through notify, which runs the static applyInputRules
 * first. That call gives the actions of menus named "blackmenu" a transparent icon and then
 * decides whether a wheel event is swallowed. Only events it does not claim go on to
 * QApplication::notify. The number entry and pending entry rules are separate and are installed
 * once, by the constructor.
 */
#include "CustomApplication.h"

#include <foundation/widgets/NumberEntryRule.h>
#include <foundation/widgets/PendingEntry.h>

#include <QAction>
#include <QAbstractItemView>
#include <QActionEvent>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>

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
        // An action added before the menu got its object name failed the name test above, so
        // showing the menu goes over the whole list again.
        for (QAction *action : menu->actions())
            giveBlankIcon(action);
    }
}

bool isGuardedWheel(QObject *receiver, QEvent *event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    // With the list open the wheel scrolls it, so only a closed combo box is guarded.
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
    // Every command of those windows, by key, menu, tool bar or the window's close.
    PendingEntry::applyToApplication();
}

CustomApplication::~CustomApplication() = default;

bool CustomApplication::applyInputRules(QObject *receiver, QEvent *event)
{
    if (!receiver || !event)
        return false;
    applyDarkMenuRule(receiver, event);
    return isGuardedWheel(receiver, event);
}

bool CustomApplication::notify(QObject *receiver, QEvent *event)
{
    // Stopping here also keeps the event from the receiver's parents, since QApplication::notify
    // does that passing on.
    if (applyInputRules(receiver, event))
        return true;
    return QApplication::notify(receiver, event);
}
