/*
 * Gives the four contact kinds their shared behaviour: one operand, typed Bool, bound to at most
 * one variable. bindOperands stores the variable in boundVars, and the monitor methods read its
 * value through operandBitState, which the coil uses too. The kinds differ here in type code,
 * mnemonic and clone alone.
 */
#include "ContactCells.h"

#include "OperandConversion.h"

#include <plcmodel/OperandSyntax.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/TypeText.h>
#include <plcmodel/ValueText.h>

bool operandBitState(const PLC_VAR_PTR &var, const QString &operand)
{
    if (!var)
        return false;
    const QString bare = nameWithoutScope(operand);
    const QByteArray value = var->valueBytes();
    // For a bit of a word the variable holds the whole word, so the parsed bit number picks the
    // bit: with a value of 8, bit 3 is set and bit 0 is not.
    if (isWordBitOperand(bare))
        return valueBit(value, parseWordBitOperand(bare).second) != 0;
    if (isTimerCounterOperand(bare)) {
        const PLC_DataType type = var->dataType();
        // A timer or counter value is a structure, so its Out member is cut out by name; if that
        // yields no bytes, the state is false.
        const ValueSlice out = subValue(value, type, {QStringLiteral("Out")});
        return !out.bytes.isEmpty() && (out.bytes.at(0) & 1);
    }
    return !value.isEmpty() && (value.at(0) & 1);
}

ContactCell::ContactCell(int col, int row, int typeCode, const char *mnemonic)
    : Element(col, row, 1, 1)
{
    type = typeCode;
    cmd.mnemonic = QString::fromLatin1(mnemonic);
}

bool ContactCell::setOperands(const QStringList &operands)
{
    return Element::setOperands(operands.mid(0, 1));
}

void ContactCell::setInstruction(const QString &text)
{
    Element::setInstruction(text);
    cmd.operandType = PLC_DataType(PLC_TypeKind::Bool);
}

void ContactCell::bindOperands(PLC *plc)
{
    boundVars.assign(1, nullptr);
    if (cmd.hasNoOperands() || !plc)
        return;
    const QString operand = cmd.operandAt(0);
    const QString scope = scopeOfName(operand);
    if (!scope.isEmpty()) {
        const QStringList names = plc->projectPlcNames ? plc->projectPlcNames() : QStringList{plc->name};
        // With bindsUnknownQualifier false, a qualifier missing from the names makes both sides
        // false and stops the binding, while a listed one makes them differ and goes on. An
        // override returning true reverses this. Without the projectPlcNames callback, the PLC's
        // own name is the one known qualifier.
        if (names.contains(scope) == bindsUnknownQualifier())
            return;
    }
    const PLC_VAR_PTR var = resolveOperandVar(plc, operand, PLC_DataType(PLC_TypeKind::Bool));
    if (var) {
        addBinding(var);
        boundVars[0] = var;
    }
}

bool ContactCell::showsMonitorBox() const
{
    return monitored && !boundVars.empty() && boundVars.front() && !cmd.hasNoOperands();
}

bool ContactCell::monitoredState() const
{
    return showsMonitorBox() && operandBitState(boundVars.front(), cmd.operandAt(0));
}

LdCell::LdCell(int col, int row) : ContactCell(col, row, LD_TYPE, "LD") {}
LdiCell::LdiCell(int col, int row) : ContactCell(col, row, LDI_TYPE, "LDI") {}
LdpCell::LdpCell(int col, int row) : ContactCell(col, row, LDP_TYPE, "LDP") {}
LdfCell::LdfCell(int col, int row) : ContactCell(col, row, LDF_TYPE, "LDF") {}

void LdCell::clone(Element **out)
{
    if (out && !*out)
        finishClone(out, new LdCell(col, row));
}

void LdiCell::clone(Element **out)
{
    if (out && !*out)
        finishClone(out, new LdiCell(col, row));
}

void LdpCell::clone(Element **out)
{
    if (out && !*out)
        finishClone(out, new LdpCell(col, row));
}

void LdfCell::clone(Element **out)
{
    if (out && !*out)
        finishClone(out, new LdfCell(col, row));
}
