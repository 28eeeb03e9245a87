#pragma once

#include "ElementItem.h"

#include <ladder/cells/CoilCell.h>

// The output coil as the editor shows it: the two arcs, the operand and a
// timer's or counter's preset, and while monitored the state box and count.
class Coil_Element : public DrawnCell<CoilCell>
{
public:
    explicit Coil_Element(CoilCell *cell);

    void drawText(QPainter *painter) override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
};
