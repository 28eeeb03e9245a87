#pragma once

#include "Element.h"

#include <plcmodel/PLCFun.h>

// The comparison contact: a head column with the comparison symbol and one
// column per operand.
class CompareCell : public Element
{
public:
    CompareCell(int col = 0, int row = 0, int width = 3);

    bool checkOperands(PLC *plc) override;
    void setInstruction(const QString &text) override;
    void bindOperands(PLC *plc) override;
    void clone(Element **out) override;

    InstructionDef *compareDef = nullptr;
};
