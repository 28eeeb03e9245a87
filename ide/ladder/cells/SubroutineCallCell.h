#pragma once

#include "Element.h"

// The box that calls a sub-program: its operand becomes the sub-program's
// P pointer label when the box is checked.
class SubroutineCallCell : public Element
{
public:
    SubroutineCallCell(int col = 0, int row = 0, int width = 3);

    bool checkOperands(PLC *plc) override;
    void clone(Element **out) override;

    QString functionName() const;

    QString calleePath;
};
