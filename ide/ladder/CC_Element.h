#pragma once

#include "ElementItem.h"

#include <ladder/cells/CompareCell.h>

// The comparison contact as the editor shows it: the symbol in its head
// column and each operand in a column of its own.
class CC_Element : public DrawnCell<CompareCell>
{
public:
    CC_Element(int col = 0, int row = 0, int width = 3);

    void drawText(QPainter *painter) override;
    void clone(Element **out) override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
};
