/*
 * Builds the ladder cells that carry no operand. The constructors pass a type code up to Element,
 * and the edge and inversion cells also hand over a word that their check stores as the cell's IL
 * text. The clone overrides fill an empty slot through finishClone and leave a filled or null one
 * alone.
 */
#include "OperandlessCells.h"

OperandlessCell::OperandlessCell(int col, int row, int width, int typeCode)
    : Element(col, row, width, 1)
{
    type = typeCode;
}

// The word is kept as a bare pointer, so it must outlive the cell; the three subclasses pass
// string literals.
ModifierCell::ModifierCell(int col, int row, int width, int typeCode, const char *word)
    : OperandlessCell(col, row, width, typeCode)
    , m_word(word)
{
}

bool ModifierCell::checkOperands(PLC *)
{
    cmd.ilOperandText = QString::fromLatin1(m_word);
    return true;
}

RisingEdgeCell::RisingEdgeCell(int col, int row, int width) : ModifierCell(col, row, width, MEP_TYPE, "MEP") {}
FallingEdgeCell::FallingEdgeCell(int col, int row, int width) : ModifierCell(col, row, width, MEF_TYPE, "MEF") {}
InversionCell::InversionCell(int col, int row, int width) : ModifierCell(col, row, width, INV_TYPE, "INV") {}
LineCell::LineCell(int col, int row, int width) : OperandlessCell(col, row, width, LINE_TYPE) {}

void RisingEdgeCell::clone(Element **out)
{
    if (out && !*out)
        finishClone(out, new RisingEdgeCell(col, row, widthCells));
}

void FallingEdgeCell::clone(Element **out)
{
    if (out && !*out)
        finishClone(out, new FallingEdgeCell(col, row, widthCells));
}

void InversionCell::clone(Element **out)
{
    if (out && !*out)
        finishClone(out, new InversionCell(col, row, widthCells));
}

void LineCell::clone(Element **out)
{
    if (out && !*out)
        finishClone(out, new LineCell(col, row, widthCells));
}

VerticalLinkCell::VerticalLinkCell(int col, int row)
    : Element(col, row, 1, 1)
{
    type = VLINE_TYPE;
}

void VerticalLinkCell::clone(Element **out)
{
    if (!out || *out)
        return;
    auto *copy = new VerticalLinkCell(col, row);
    finishClone(out, copy);
    // The constructor takes no height and starts from one row, so the span is copied here.
    copy->heightCells = heightCells;
}
