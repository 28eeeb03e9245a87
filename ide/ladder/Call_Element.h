#pragma once

#include "ElementItem.h"

class ProjectMag;
class userfunbase;

// The box that calls a sub-program: its operand becomes the sub-program's
// P pointer label when the box is checked.
class Call_Element : public PlainCellItem
{
public:
    Call_Element(int col = 0, int row = 0, int width = 3);

    bool checkOperands(PLC *plc) override;
    void clone(Element **out) override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    QString functionName() const;

    QString calleePath;
};
