#pragma once

#include "Element.h"

// The output coil: writes the rung's result to a bit, or drives a timer or
// counter with its preset.
class CoilCell : public Element
{
public:
    CoilCell(int col = 0, int row = 0);

    bool checkOperands(PLC *plc) override;
    bool setOperands(const QStringList &operands) override;
    void bindOperands(PLC *plc) override;
    void clone(Element **out) override;

    bool showsMonitorBox() const;
    bool monitoredState() const;
};
