#pragma once

#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipDeviceItem.h>

#include <QAction>
#include <QApplication>
#include <QGraphicsScene>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <functional>

namespace eiptest {

// A device put straight into a slot of the canvas, wired as the editor wires its own, without an undo step.
inline EipDeviceItem *placeOnCanvas(EipConfigWidget *widget, const QString &name, const QString &ip, int lane, int slot,
                                    int uniqueId = -1)
{
    auto *d = new EipDeviceItem(name, ip);
    d->uniqueId = uniqueId;
    widget->scene->addItem(d);
    widget->attachDeviceItem(d);
    widget->placeDevice(d, lane, slot);
    widget->normalizeLanes();
    widget->layoutBus();
    return d;
}

// Runs open(), which shows a pop-up menu; returns the menu's entries ("text" or "text (off)" when disabled,
// separators left out) and chooses the entry named choose, when given, with the keyboard.
inline QStringList answerMenu(const std::function<void()> &open, const QString &choose = QString())
{
    QStringList entries;
    bool shown = false;
    QTimer timer;  // gone with this call, so a menu that never opened leaves nothing pending
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        shown = true;
        QAction *chosen = nullptr;
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                continue;
            entries.append(a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (off)")));
            if (a->text() == choose && a->isEnabled())
                chosen = a;
        }
        if (chosen) {
            menu->setActiveAction(chosen);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            menu->close();
        }
    });
    timer.start(50);
    open();
    if (!shown)
        entries.append(QStringLiteral("(no menu)"));
    return entries;
}

} // namespace eiptest
