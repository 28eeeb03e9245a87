#pragma once

#include "Element.h"

// Cells without operands: the edges, the inversion, the horizontal line and
// the vertical link.

class OperandlessCell : public Element
{
protected:
    OperandlessCell(int col, int row, int width, int typeCode);
};

// An edge or inversion cell: its check writes its IL word and never fails.
class ModifierCell : public OperandlessCell
{
public:
    bool checkOperands(PLC *plc) override;

protected:
    ModifierCell(int col, int row, int width, int typeCode, const char *word);

private:
    const char *m_word;
};

class RisingEdgeCell : public ModifierCell
{
public:
    RisingEdgeCell(int col = 0, int row = 0, int width = 1);
    void clone(Element **out) override;
};

class FallingEdgeCell : public ModifierCell
{
public:
    FallingEdgeCell(int col = 0, int row = 0, int width = 1);
    void clone(Element **out) override;
};

class InversionCell : public ModifierCell
{
public:
    InversionCell(int col = 0, int row = 0, int width = 1);
    void clone(Element **out) override;
};

class LineCell : public OperandlessCell
{
public:
    LineCell(int col = 0, int row = 0, int width = 1);
    void clone(Element **out) override;
};

// The link on the left edge of its cell up to the middle of the row above;
// it spans heightCells rows.
class VerticalLinkCell : public Element
{
public:
    VerticalLinkCell(int col = 0, int row = 0);
    void clone(Element **out) override;
};
