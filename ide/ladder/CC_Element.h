#pragma once

#include "ElementItem.h"

#include <ladder/cells/CompareCell.h>

// The comparison contact as the editor shows it: the symbol in its head
// column and each operand in a column of its own.
class CC_Element : public DrawnCell<CompareCell>
{
public:
    explicit CC_Element(CompareCell *cell);

    void drawText(QPainter *painter) override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
};
