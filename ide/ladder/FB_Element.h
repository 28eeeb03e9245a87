#pragma once

#include "ElementItem.h"

#include <ladder/cells/InstructionCell.h>

// The instruction box as the editor shows it: the mnemonic in its head
// column, each operand in a column of its own and, while monitored, the
// operands' values above them.
class FB_Element : public DrawnCell<InstructionCell>
{
public:
    explicit FB_Element(InstructionCell *cell);

    void drawText(QPainter *painter) override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // The monitor label of operand k; empty when it shows none.
    QString valueLabel(int k) const;
};
