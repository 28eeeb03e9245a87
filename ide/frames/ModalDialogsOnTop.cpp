#include "ModalDialogsOnTop.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {
const char kKeeperName[] = "ModalDialogsOnTop";
} // namespace

ModalDialogsOnTop::ModalDialogsOnTop(QObject *application)
    : QObject(application)
{
    setObjectName(QLatin1String(kKeeperName));
    application->installEventFilter(this);
}

void ModalDialogsOnTop::install()
{
    if (!qApp || qApp->findChild<ModalDialogsOnTop *>(QLatin1String(kKeeperName), Qt::FindDirectChildrenOnly))
        return;
    new ModalDialogsOnTop(qApp);
}

void ModalDialogsOnTop::bringUp(QWidget *modal)
{
    if (!modal || !modal->isVisible())
        return;
    modal->raise();
    modal->activateWindow();
}

bool ModalDialogsOnTop::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType() || (event->type() != QEvent::Show && event->type() != QEvent::WindowActivate))
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (!widget->isWindow())
        return false;
    if (event->type() == QEvent::Show) {
        if (widget->isModal()) {
            bringUp(widget);
            // Once more when the window system has mapped it: the window manager stacks a new window then.
            QTimer::singleShot(0, widget, [widget] { bringUp(widget); });
        }
        return false;
    }
    // A window the open modal dialog blocks came to the front: the dialog goes above it again.
    QWidget *modal = QApplication::activeModalWidget();
    const Qt::WindowType kind = widget->windowType();
    if (modal && modal != widget && !modal->isAncestorOf(widget) && kind != Qt::Popup && kind != Qt::ToolTip) {
        const QPointer<QWidget> guarded(modal);
        QTimer::singleShot(0, modal, [guarded] { bringUp(guarded); });
    }
    return false;
}
