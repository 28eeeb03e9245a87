/*
 * Turns the stored path of a sub-program into the P label that a CALL instruction takes. The check
 * asks the PLC for the pointer number of that path, writes it as the sole operand and then lets
 * Element run its own check; an empty path or a negative pointer ends it earlier with an error
 * report.
 */
#include "SubroutineCallCell.h"

#include <plcmodel/PLC.h>

#include <QCoreApplication>

SubroutineCallCell::SubroutineCallCell(int col, int row, int width)
    : Element(col, row, width, 1)
{
    type = CALLFB_TYPE;
    cmd.mnemonic = QStringLiteral("CALL");
}

QString SubroutineCallCell::functionName() const
{
    // The name is the part after the last slash: "Main/Motor/Start" gives "Start", and a path
    // without a slash is returned whole.
    return calleePath.isEmpty() ? QString() : calleePath.section(QLatin1Char('/'), -1);
}

bool SubroutineCallCell::checkOperands(PLC *plc)
{
    const QString where = QStringLiteral(" %1 row:%2 col:%3").arg(networkLabel()).arg(row).arg(col);
    if (calleePath.isEmpty()) {
        // A CALL read from IL names its target by the operand it was written with.
        const QString target = cmd.operands.isEmpty() ? QString() : cmd.operands.first();
        reportDiagnostic(11, QStringLiteral("error"),
                         QStringLiteral("Error:")
                             + QCoreApplication::translate("Element", "CALL %1 calls no subroutine of this PLC.%2")
                                   .arg(target.isEmpty() ? QCoreApplication::translate("Element", "without a target")
                                                         : target,
                                        where));
        return false;
    }
    // A null PLC takes the same exit as a negative pointer.
    const int pointer = plc ? plc->subroutinePointer(calleePath) : -1;
    if (pointer < 0) {
        reportDiagnostic(11, QStringLiteral("error"),
                         QStringLiteral("Error:")
                             + QCoreApplication::translate("Element",
                                                           "The subroutine cannot be called. It's possible that the "
                                                           "number of pointer P has reached the upper limit. %1")
                                   .arg(where));
        return false;
    }
    // Replaces the operands before the base check runs, so that check sees the label: pointer 12
    // becomes "P12".
    cmd.operands = QStringList{QStringLiteral("P%1").arg(pointer)};
    return Element::checkOperands(plc);
}

void SubroutineCallCell::clone(Element **out)
{
    if (out && !*out)
        finishClone(out, new SubroutineCallCell(col, row, widthCells));
}
