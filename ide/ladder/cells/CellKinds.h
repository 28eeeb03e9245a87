#pragma once

#include <QString>

class Element;

// A fresh cell of the kind a type code names, at a grid place: a contact, coil,
// edge, inversion, line, vertical link, comparison contact, instruction box or
// sub-program call. `width` 0 keeps the kind's own width (a box's head and
// operands, one cell otherwise). Null for any other code: the call box, the
// cursor and the rail are made with what they need.
Element *makeCellOfType(int type, int col, int row, int width = 0);
// The cell of a logic modifier mnemonic (INV, MEP, MEF in any case), else null.
Element *makeLogicModifierElement(const QString &mnemonic, int col, int row);
