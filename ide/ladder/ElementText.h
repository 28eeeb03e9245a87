#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

class Element;
class ElementItem;
class QPainter;

// One value label above a pin column of a box.
struct LabelBox
{
    QRectF rect;
    int alignment = 4;  // Qt::AlignHCenter
};

QString elideText(const QFontMetricsF &metrics, const QString &text, double width);
void drawValueLabel(QPainter *painter, const LabelBox &box, const QString &text);
void layoutValueLabels(std::vector<LabelBox> &boxes, double minLeft, double x0, double columnWidth, double top,
                       double height, int count, const std::vector<bool> &shown, const std::vector<bool> &neighbours);
QString stripLiteralPrefix(const QString &text);

// The longest prefix that with ".." stays narrower than the room, then "..";
// the text itself when it is narrower already.
QString shortenToRoom(const QFontMetricsF &metrics, const QString &text, double room);

// Texts are laid out once per text and font and then only drawn: the cells
// of a network repeat the same few texts on every repaint.
qreal cachedTextWidth(const QFont &font, const QString &text);
// Draws the text with its baseline starting at the point.
void drawCachedText(QPainter *painter, const QFont &font, const QPointF &baseline, const QString &text);

// What the painting asks of an operand text, worked out once per text.
struct OperandTraits
{
    bool constant = false;  // a numeric, real, time or string literal
    bool wordBit = false;   // a bit of a word, D10.A
};
const OperandTraits &operandTraits(const QString &operand);

// What a cell shows for operand i: the operand as typed, or with the label
// switch on its bound variable's address (its name when it has none), with
// the bit part of a bit-of-word operand.
QString operandLabel(const ElementItem *cell, int index);
// Constants and constant-typed variables are drawn in the constant colour.
bool isConstantColumn(const Element *cell, int index);

// The pen and selection fill every cell shares.
void applyCellPen(QPainter *painter, const ElementItem *cell);

// A cell's rectangle in whole pixels.
struct CellGeometry
{
    int x;
    int y;
    int w;
    int h;
};
CellGeometry cellGeometry(const ElementItem *cell);
// Saves the painter state and sets the cell pen; the caller restores.
CellGeometry beginCellPaint(QPainter *painter, const ElementItem *cell);
// The cell comment below the cell while the scene shows notes.
void drawCellComment(QPainter *painter, const ElementItem *cell);
// The operand text centred above the middle band (contacts).
void drawOperandAbove(QPainter *painter, const ElementItem *cell);
