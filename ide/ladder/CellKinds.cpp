/*
 * Creates a ladder cell at a grid position from its type number, filling in a default width where
 * none is given.
 */
#include "CellKinds.h"

#include "CC_Element.h"
#include "Call_Element.h"
#include "Coil_Element.h"
#include "Contacts.h"
#include "FB_Element.h"
#include "SimpleCells.h"

Element *makeCellOfType(int type, int col, int row, int width)
{
    // A width of zero or less means the default: with 0 a CC_TYPE cell takes 3 columns and a
    // LINE_TYPE cell 1, while 5 gives both 5. Contacts, coils and vertical links take no width at
    // all.
    const int boxWidth = width > 0 ? width : 3;
    const int cellWidth = width > 0 ? width : 1;
    switch (type) {
    case LD_TYPE: return new LD_Element(col, row);
    case LDI_TYPE: return new LDI_Element(col, row);
    case LDP_TYPE: return new LDP_Element(col, row);
    case LDF_TYPE: return new LDF_Element(col, row);
    case COIL_TYPE: return new Coil_Element(col, row);
    case MEP_TYPE: return new rising_element(col, row, cellWidth);
    case MEF_TYPE: return new falling_element(col, row, cellWidth);
    case INV_TYPE: return new reverser_element(col, row, cellWidth);
    case LINE_TYPE: return new line_element(col, row, cellWidth);
    case VLINE_TYPE: return new Vline_element(col, row);
    case CC_TYPE: return new CC_Element(col, row, boxWidth);
    case FB_TYPE: return new FB_Element(col, row, cellWidth);
    case CALLFB_TYPE: return new Call_Element(col, row, boxWidth);
    // Callers have to expect null for a type number not listed here.
    default: return nullptr;
    }
}
