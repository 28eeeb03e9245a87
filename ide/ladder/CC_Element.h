#pragma once

#include "ElementItem.h"

#include <plcmodel/PLCFun.h>

// The comparison contact: a head column with the comparison symbol and one
// column per operand.
class CC_Element : public PlainCellItem
{
public:
    CC_Element(int col = 0, int row = 0, int width = 3);

    bool checkOperands(PLC *plc) override;
    void setInstruction(const QString &text) override;
    void bindOperands(PLC *plc) override;
    void drawText(QPainter *painter) override;
    void clone(Element **out) override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    InstructionDef *compareDef = nullptr;
};
