/*
 * Creates a frame's tool bars hidden and parented to the frame, and on release takes them out of
 * the main window and returns them to the frame.
 */
#include "HmiFrameToolBars.h"

#include <frames/FrameHost.h>
#include <frames/Framebase.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QCoreApplication>
#include <QMainWindow>
#include <QToolBar>

QToolBar *hmiFrameToolBar(Framebase *frame, const QString &title, const QString &key)
{
    auto *bar = new QToolBar(title, frame);
    // The frame's address in hexadecimal keeps the names apart when several frames have bars with
    // the same key.
    bar->setObjectName(QStringLiteral("hmi.%1.%2").arg(quintptr(frame), 0, 16).arg(key));
    bar->setIconSize(QSize(28, 28));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    bar->setProperty("hmiOwner", QVariant::fromValue<QObject *>(frame));
    bar->hide();
    return bar;
}

void hmiReleaseFrameToolBars(Framebase *frame, const QList<QWidget *> &bars)
{
    if (QCoreApplication::closingDown())
        return;
    ProjectMag *project = frame->ownerPlc() ? frame->ownerPlc()->project : nullptr;
    FrameHost *host = project ? FrameHost::of(project->mainWindow) : nullptr;
    for (QWidget *bar : bars) {
        auto *toolBar = qobject_cast<QToolBar *>(bar);
        if (host && toolBar) {
            // The frame host, where there is one, removes the bar itself; otherwise a parent that
            // is a QMainWindow is asked to.
            host->removeFrameToolBar(toolBar);
        } else if (auto *window = qobject_cast<QMainWindow *>(bar->parentWidget())) {
            if (toolBar)
                window->removeToolBar(toolBar);
            bar->hide();
        }
        // Reparented to the frame, the bar is destroyed with it.
        if (bar->parentWidget() != frame) {
            // QMainWindow::removeToolBar hides a bar but leaves its parent as it was, hence this
            // step.
            bar->hide();
            bar->setParent(frame);
        }
    }
}
