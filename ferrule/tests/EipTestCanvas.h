#pragma once

#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipDeviceItem.h>

#include <QGraphicsScene>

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

} // namespace eiptest
