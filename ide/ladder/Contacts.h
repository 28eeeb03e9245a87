#pragma once

#include "ElementItem.h"
#include "ElementText.h"

#include <ladder/cells/ContactCells.h>

// Draws a contact: the two uprights with the kind's symbol between them, the
// operand above, the comment below and, while monitored, the state box.
void paintContact(QPainter *painter, ElementItem *item, const ContactCell &cell);

// A contact kind as the editor shows it.
template<class Cell>
class ContactItem : public DrawnCell<Cell>
{
public:
    explicit ContactItem(Cell *cell)
        : DrawnCell<Cell>(cell)
    {
    }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        paintContact(painter, this, *this->cell());
    }
    void drawText(QPainter *painter) override { drawOperandAbove(painter, this); }
};

using LD_Element = ContactItem<LdCell>;
using LDI_Element = ContactItem<LdiCell>;
using LDP_Element = ContactItem<LdpCell>;
using LDF_Element = ContactItem<LdfCell>;
