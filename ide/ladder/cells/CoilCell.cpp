/*
 * Checks and binds the OUT instruction, which has two forms told apart by the first operand: a
 * bit, or a timer or counter followed by its preset. checkOperands converts the operands into
 * cmd.ilOperandText and, once that succeeds, calls bindOperands to fill boundVars. The monitor
 * methods read boundVars, so they show nothing until a binding has found a variable.
 */
#include "CoilCell.h"

#include "ContactCells.h"
#include "OperandConversion.h"

#include <plcmodel/OperandSyntax.h>
#include <plcmodel/PLC_TypeKind.h>

#include <QCoreApplication>

namespace K = PLC_TypeKind;

CoilCell::CoilCell(int col, int row)
    : Element(col, row, 1, 1)
{
    type = COIL_TYPE;
    cmd.mnemonic = QStringLiteral("OUT");
}

bool CoilCell::setOperands(const QStringList &operands)
{
    // Operands past the second are dropped without a message, since the longer form has just a
    // device and its preset.
    return Element::setOperands(operands.mid(0, 2));
}

bool CoilCell::checkOperands(PLC *plc)
{
    if (cmd.hasNoOperands())
        return false;
    const std::vector<PLC_VAR_PTR> locals = pouVars();
    const QList<BlockCall> instances = fbInstances();
    const QString first = cmd.operandAt(0);
    QStringList errors;
    QStringList parts;
    QString converted;
    if (isTimerCounterOperand(nameWithoutScope(first))) {
        if (cmd.operandCount() < 2) {
            reportError(10, QStringLiteral("Error:")
                                + QCoreApplication::translate("Element", "OUT T or OUT C  operands is less than 2 %1")
                                      .arg(locationText()));
            return false;
        }
        // The timer or counter goes out as written; the preset alone is converted, as a Dword that
        // is read.
        parts << first;
        if (!convertPlainOperand(this, cmd.operandAt(1), PLC_DataType(K::Dword), plc, locals, &converted, &errors,
                                 0, instances)) {
            for (const QString &line : errors)
                reportError(10, line + locationText());
            return false;
        }
        parts << converted;
    } else {
        // The access argument is 1 here, not the 0 used for the preset, because the coil writes
        // this bit.
        if (!convertPlainOperand(this, first, PLC_DataType(K::Bool), plc, locals, &converted, &errors, 1,
                                 instances)) {
            for (const QString &line : errors)
                reportError(10, line + locationText());
            return false;
        }
        parts << converted;
    }
    cmd.ilOperandText = parts.join(QLatin1Char(' '));
    bindOperands(plc);
    return true;
}

void CoilCell::bindOperands(PLC *plc)
{
    // One null slot remains even when nothing can be bound, so readers must test the pointer as
    // well as the size.
    boundVars.assign(1, nullptr);
    if (cmd.hasNoOperands() || !plc)
        return;
    const QString first = cmd.operandAt(0);
    if (isTimerCounterOperand(nameWithoutScope(first))) {
        boundVars.assign(2, nullptr);
        boundVars[0] = resolveOperandVar(plc, first, PLC_DataType(K::Word));
        if (cmd.operandCount() > 1)
            boundVars[1] = resolveOperandVar(plc, cmd.operandAt(1), PLC_DataType(K::Word));
    } else {
        boundVars[0] = resolveOperandVar(plc, first, PLC_DataType(K::Bool));
    }
    for (const PLC_VAR_PTR &var : boundVars)
        addBinding(var);
}

bool CoilCell::showsMonitorBox() const
{
    if (!monitored || boundVars.empty() || !boundVars.front() || cmd.hasNoOperands())
        return false;
    // A timer or counter needs both slots. A binding made for a plain bit has one, so the box
    // stays hidden if the operand has since become a timer.
    return !isTimerCounterOperand(nameWithoutScope(cmd.operandAt(0))) || boundVars.size() == 2;
}

bool CoilCell::monitoredState() const
{
    return showsMonitorBox() && operandBitState(boundVars.front(), cmd.operandAt(0));
}

void CoilCell::clone(Element **out)
{
    if (out && !*out)
        finishClone(out, new CoilCell(col, row));
}
