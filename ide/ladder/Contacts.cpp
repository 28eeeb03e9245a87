#include "Contacts.h"

#include "ElementText.h"
#include "LadderParams.h"
#include <ladder/cells/OperandConversion.h>

#include <plcmodel/OperandSyntax.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/TypeText.h>
#include <plcmodel/ValueText.h>

#include <QPainter>

bool operandBitState(const PLC_VAR_PTR &var, const QString &operand)
{
    if (!var)
        return false;
    const QString bare = nameWithoutScope(operand);
    const QByteArray value = var->valueBytes();
    if (isWordBitOperand(bare))
        return valueBit(value, parseWordBitOperand(bare).second) != 0;
    if (isTimerCounterOperand(bare)) {
        const PLC_DataType type = var->dataType();
        const ValueSlice out = subValue(value, type, {QStringLiteral("Out")});
        return !out.bytes.isEmpty() && (out.bytes.at(0) & 1);
    }
    return !value.isEmpty() && (value.at(0) & 1);
}

ContactElement::ContactElement(int col, int row, int typeCode, const char *mnemonic)
    : PlainCellItem(col, row, 1, 1)
{
    type = typeCode;
    cmd.mnemonic = QString::fromLatin1(mnemonic);
}

bool ContactElement::setOperands(const QStringList &operands)
{
    return Element::setOperands(operands.mid(0, 1));
}

void ContactElement::setInstruction(const QString &text)
{
    Element::setInstruction(text);
    cmd.operandType = PLC_DataType(PLC_TypeKind::Bool);
}

void ContactElement::bindOperands(PLC *plc)
{
    boundVars.assign(1, nullptr);
    if (cmd.hasNoOperands() || !plc)
        return;
    const QString operand = cmd.operandAt(0);
    const QString scope = scopeOfName(operand);
    if (!scope.isEmpty()) {
        const QStringList names = plc->projectPlcNames ? plc->projectPlcNames() : QStringList{plc->name};
        if (names.contains(scope) == bindsUnknownQualifier())
            return;
    }
    const PLC_VAR_PTR var = resolveOperandVar(plc, operand, PLC_DataType(PLC_TypeKind::Bool));
    if (var) {
        addBinding(var);
        boundVars[0] = var;
    }
}

void ContactElement::drawText(QPainter *painter)
{
    drawOperandAbove(painter, this);
}

bool ContactElement::showsMonitorBox() const
{
    return monitored && !boundVars.empty() && boundVars.front() && !cmd.hasNoOperands();
}

bool ContactElement::monitoredState() const
{
    return showsMonitorBox() && operandBitState(boundVars.front(), cmd.operandAt(0));
}

void ContactElement::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const LadderParams &p = LadderParams::current();
    const auto [x, y, w, h] = beginCellPaint(painter, this);
    const int l = x + (w - p.middleWidth) / 2;
    const int rr = x + (w + p.middleWidth) / 2;
    const int t = y + (h - p.middleHeight) / 2;
    const int b = t + p.middleHeight;
    const int c = x + w / 2;
    const bool box = showsMonitorBox();
    const bool unknown = box && boundVars.front()->isNotMonitored();
    const QColor fill = unknown                               ? monitorUnknownColor()
                        : (monitoredState() == greenWhenSet()) ? monitorOnColor()
                                                               : monitorOffColor();
    const bool boxFirst = type != LD_TYPE;
    if (box && boxFirst) {
        painter->save();
        painter->setBrush(fill);
        painter->drawRect(l, t, p.middleWidth, p.middleHeight);
        painter->restore();
    }

    painter->drawLine(x, y + h / 2, l, y + h / 2);
    painter->drawLine(l, t, l, b);
    painter->drawLine(rr, t, rr, b);
    painter->drawLine(rr, y + h / 2, x + w, y + h / 2);
    drawSymbol(painter, l, rr, t, b, c);
    drawText(painter);
    drawCellComment(painter, this);
    if (box && !boxFirst) {
        painter->setBrush(fill);
        painter->drawRect(l, t, p.middleWidth, p.middleHeight);
    }
    painter->restore();
}

LD_Element::LD_Element(int col, int row) : ContactElement(col, row, LD_TYPE, "LD") {}
LDI_Element::LDI_Element(int col, int row) : ContactElement(col, row, LDI_TYPE, "LDI") {}
LDP_Element::LDP_Element(int col, int row) : ContactElement(col, row, LDP_TYPE, "LDP") {}
LDF_Element::LDF_Element(int col, int row) : ContactElement(col, row, LDF_TYPE, "LDF") {}

void LD_Element::clone(Element **out)
{
    if (out && !*out)
        finishClone(out, new LD_Element(col, row));
}

void LDI_Element::clone(Element **out)
{
    if (out && !*out)
        finishClone(out, new LDI_Element(col, row));
}

void LDP_Element::clone(Element **out)
{
    if (out && !*out)
        finishClone(out, new LDP_Element(col, row));
}

void LDF_Element::clone(Element **out)
{
    if (out && !*out)
        finishClone(out, new LDF_Element(col, row));
}

void LDI_Element::drawSymbol(QPainter *painter, int l, int r, int t, int b, int) const
{
    painter->drawLine(l + 8, t, r - 8, b);
}

void LDP_Element::drawSymbol(QPainter *painter, int, int, int t, int b, int c) const
{
    painter->drawLine(c, t, c, b);
    painter->drawLine(c, t, c - 8, t + 8);
    painter->drawLine(c, t, c + 8, t + 8);
}

void LDF_Element::drawSymbol(QPainter *painter, int, int, int t, int b, int c) const
{
    painter->drawLine(c, t, c, b);
    painter->drawLine(c, b, c - 8, b - 8);
    painter->drawLine(c, b, c + 8, b - 8);
}
