/*
 * Turns a type code, or the mnemonic of a logic modifier, into a newly allocated cell. Mnemonics
 * are mapped to type codes and go through the same switch, so the constructors are called in one
 * place. The cells get no QObject parent, so the caller takes ownership.
 */
#include "CellKinds.h"

#include "CoilCell.h"
#include "CompareCell.h"
#include "ContactCells.h"
#include "InstructionCell.h"
#include "OperandlessCells.h"
#include "SubroutineCallCell.h"

Element *makeCellOfType(int type, int col, int row, int width)
{
    // Zero and negative widths take the default: a comparison or sub-program call given 0 spans 3
    // cells, while an instruction box spans 1. Contacts, coils and vertical links ignore the
    // width.
    const int boxWidth = width > 0 ? width : 3;
    const int cellWidth = width > 0 ? width : 1;
    switch (type) {
    case LD_TYPE: return new LdCell(col, row);
    case LDI_TYPE: return new LdiCell(col, row);
    case LDP_TYPE: return new LdpCell(col, row);
    case LDF_TYPE: return new LdfCell(col, row);
    case COIL_TYPE: return new CoilCell(col, row);
    case MEP_TYPE: return new RisingEdgeCell(col, row, cellWidth);
    case MEF_TYPE: return new FallingEdgeCell(col, row, cellWidth);
    case INV_TYPE: return new InversionCell(col, row, cellWidth);
    case LINE_TYPE: return new LineCell(col, row, cellWidth);
    case VLINE_TYPE: return new VerticalLinkCell(col, row);
    case CC_TYPE: return new CompareCell(col, row, boxWidth);
    case FB_TYPE: return new InstructionCell(col, row, cellWidth);
    case CALLFB_TYPE: return new SubroutineCallCell(col, row, boxWidth);
    default: return nullptr;
    }
}

Element *makeLogicModifierElement(const QString &mnemonic, int col, int row)
{
    const QString m = mnemonic.toUpper();
    if (m == QLatin1String("INV"))
        return makeCellOfType(INV_TYPE, col, row);
    if (m == QLatin1String("MEP"))
        return makeCellOfType(MEP_TYPE, col, row);
    if (m == QLatin1String("MEF"))
        return makeCellOfType(MEF_TYPE, col, row);
    return nullptr;
}
