#pragma once

#include "ElementItem.h"

#include <ladder/cells/SubroutineCallCell.h>

// The sub-program call box as the editor shows it: CALL in its head and the
// called sub-program's name.
class Call_Element : public DrawnCell<SubroutineCallCell>
{
public:
    explicit Call_Element(SubroutineCallCell *cell);

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
};
