/*
 * Checks a comparison contact and binds its operands for monitoring. The mnemonic gives both the
 * value type and the instruction definition, and the definition lists the types each operand may
 * take. checkOperands tries those types in order, builds the text from the comparison symbol and
 * the converted operands, and ends by calling bindOperands, which resolves the operands again as
 * variables.
 */
#include "CompareCell.h"

#include "OperandConversion.h"

#include <plcmodel/ComparisonMnemonics.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PLC_TypeKind.h>

#include <QCoreApplication>

namespace K = PLC_TypeKind;

namespace {

QString trText(const char *text)
{
    return QCoreApplication::translate("Element", text);
}

} // namespace

CompareCell::CompareCell(int col, int row, int width)
    : Element(col, row, width, 1)
{
    type = CC_TYPE;
}

void CompareCell::setInstruction(const QString &text)
{
    Element::setInstruction(text);
    if (isComparisonMnemonic(text)) {
        const QString symbol = comparisonSymbol(text);
        // The first letter of the symbol sets the operand type: F gives Real, D gives Dword,
        // anything else Word. A mnemonic that is no comparison leaves the earlier type in place.
        cmd.operandType = PLC_DataType(symbol.startsWith(QLatin1Char('F'))   ? K::Real
                                       : symbol.startsWith(QLatin1Char('D')) ? K::Dword
                                                                             : K::Word);
    }
    compareDef = findInstruction(text, InstructionFamily::Instruction);
}

bool CompareCell::checkOperands(PLC *plc)
{
    QStringList parts{comparisonSymbol(cmd.mnemonic)};
    // clone copies the mnemonic but not compareDef, so a copy gets its definition here on its
    // first check.
    if (!compareDef)
        compareDef = findInstruction(cmd.mnemonic, InstructionFamily::Instruction);
    if (!compareDef) {
        reportError(9, QStringLiteral("Error:") + trText("Function is not exist %1").arg(locationText()));
        return false;
    }
    const std::vector<PLC_VAR_PTR> locals = pouVars();
    const QList<BlockCall> instances = fbInstances();
    for (int i = 0; i < cmd.operandCount(); ++i) {
        const QString written = cmd.operandAt(i);
        // Both sides are read, so a named constant is checked and written as the literal it stands for.
        const PLC_VAR_PTR constant = plc ? plc->namedConstant(written) : nullptr;
        const QString operand = constant ? constant->initialValueText().trimmed() : written;
        const QList<PLC_DataType> types =
            i < compareDef->paramCount() ? compareDef->paramTypes(i) : QList<PLC_DataType>{PLC_DataType::invalid()};
        QString converted;
        bool done = false;
        for (const PLC_DataType &t : types) {
            // The first type that converts wins, so the order of the parameter's types matters. No
            // message list is passed, since failing with one type is no error while others remain.
            if (convertPlainOperand(this, operand, t, plc, locals, &converted, nullptr, 0, instances)) {
                done = true;
                break;
            }
        }
        if (!done) {
            reportError(10, QStringLiteral("Error:")
                                + trText("Variable %1 type mismatch or not found at: %2").arg(operand, locationText()));
            return false;
        }
        parts << converted;
    }
    cmd.ilOperandText = parts.join(QLatin1Char(' '));
    bindOperands(plc);
    return true;
}

void CompareCell::bindOperands(PLC *plc)
{
    boundVars.clear();
    // The counts must match exactly, otherwise boundVars stays empty. Past this point slot i
    // belongs to operand i, and an unresolved operand keeps a null slot.
    if (cmd.hasNoOperands() || !compareDef || !plc || cmd.operandCount() != compareDef->paramCount())
        return;
    boundVars.assign(size_t(cmd.operandCount()), nullptr);
    for (int i = 0; i < cmd.operandCount(); ++i) {
        const QList<PLC_DataType> types = compareDef->paramTypes(i);
        if (types.isEmpty())
            continue;
        const QString operand = cmd.operandAt(i);
        PLC_VAR_PTR var = resolveOperandVar(plc, operand, types.first());
        // A name outside the device ranges is looked up once more with the wildcard type, so its
        // declared type need not be the parameter's first.
        if (!var && !checkOperandRange(operand))
            var = resolveOperandVar(plc, operand, PLC_DataType(K::Wildcard));
        addBinding(var);
        boundVars[size_t(i)] = var;
    }
}

void CompareCell::clone(Element **out)
{
    if (out && !*out)
        finishClone(out, new CompareCell(col, row, widthCells));
}
