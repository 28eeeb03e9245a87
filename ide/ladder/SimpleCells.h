#pragma once

#include "ElementItem.h"

// Cells without operands: edges, inversion, lines, the cursor and the rail.

class OperandlessCell : public PlainCellItem
{
public:
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    OperandlessCell(int col, int row, int width, int typeCode);
    virtual void drawMark(QPainter *painter, const QRect &r) const = 0;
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

class rising_element : public ModifierCell
{
public:
    rising_element(int col = 0, int row = 0, int width = 1);
    void clone(Element **out) override;

protected:
    void drawMark(QPainter *painter, const QRect &r) const override;
};

class falling_element : public ModifierCell
{
public:
    falling_element(int col = 0, int row = 0, int width = 1);
    void clone(Element **out) override;

protected:
    void drawMark(QPainter *painter, const QRect &r) const override;
};

class reverser_element : public ModifierCell
{
public:
    reverser_element(int col = 0, int row = 0, int width = 1);
    void clone(Element **out) override;

protected:
    void drawMark(QPainter *painter, const QRect &r) const override;
};

class line_element : public OperandlessCell
{
public:
    line_element(int col = 0, int row = 0, int width = 1);
    void clone(Element **out) override;

protected:
    void drawMark(QPainter *, const QRect &) const override {}
};

// The link on the left edge of its cell up to the middle of the row above.
class Vline_element : public PlainCellItem
{
public:
    Vline_element(int col = 0, int row = 0);
    void refreshGeometry() override;
    void setGridPos(int col, int row) override;
    void clone(Element **out) override;
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
};

// The cursor cell of a network.
class NCRect : public PlainCellItem
{
public:
    NCRect(int col = 0, int row = 0);
    void moveTo(int col, int row);
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
};

// The piece of the left power rail beside one row.
class Erect_Element : public PlainCellItem
{
public:
    explicit Erect_Element(int row = 0);
    void setGridPos(int col, int row) override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
};

// Held while a program is loaded: no cursor-moved message is sent meanwhile.
class CursorMoveBlocker
{
public:
    CursorMoveBlocker();
    ~CursorMoveBlocker();
    CursorMoveBlocker(const CursorMoveBlocker &) = delete;
    CursorMoveBlocker &operator=(const CursorMoveBlocker &) = delete;

    static bool blocked();
};
