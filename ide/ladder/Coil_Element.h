#pragma once

#include "ElementItem.h"

// The output coil: writes the rung's result to a bit, or drives a timer or
// counter with its preset.
class Coil_Element : public PlainCellItem
{
public:
    Coil_Element(int col = 0, int row = 0);

    bool checkOperands(PLC *plc) override;
    bool setOperands(const QStringList &operands) override;
    void bindOperands(PLC *plc) override;
    void drawText(QPainter *painter) override;
    void clone(Element **out) override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    bool showsMonitorBox() const;
    bool monitoredState() const;
};
