#pragma once

#include "ElementItem.h"

#include <ladder/cells/SubroutineCallCell.h>

// The sub-program call box as the editor shows it: CALL in its head and the
// called sub-program's name.
class Call_Element : public DrawnCell<SubroutineCallCell>
{
public:
    Call_Element(int col = 0, int row = 0, int width = 3);

    void clone(Element **out) override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
};
