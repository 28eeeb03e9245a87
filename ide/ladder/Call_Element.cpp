#include "Call_Element.h"

#include "ElementText.h"
#include "LadderParams.h"

#include <plcmodel/PLC.h>

#include <QCoreApplication>
#include <QPainter>

Call_Element::Call_Element(int col, int row, int width)
    : PlainCellItem(col, row, width, 1)
{
    type = CALLFB_TYPE;
    cmd.mnemonic = QStringLiteral("CALL");
}

QString Call_Element::functionName() const
{
    return calleePath.isEmpty() ? QString() : calleePath.section(QLatin1Char('/'), -1);
}

bool Call_Element::checkOperands(PLC *plc)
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
    cmd.operands = QStringList{QStringLiteral("P%1").arg(pointer)};
    return Element::checkOperands(plc);
}

void Call_Element::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const LadderParams &p = LadderParams::current();
    const auto [x, y, w, h] = beginCellPaint(painter, this);
    const int fh = p.fbRectHeight;
    painter->drawLine(x, y + h / 2, x + fh, y + h / 2);
    painter->fillRect(QRect(x + fh, y + (h - fh) / 2, w - fh, fh), p.boxColor);
    painter->fillRect(QRect(x + fh, y + (h - fh) / 2, p.cellHeight, fh), p.boxHeadColor);
    painter->setFont(p.font);
    drawCachedText(painter, p.font, QPointF(x + fh + 2, y + (h + fh) / 2 - 5), cmd.mnemonic);
    drawCachedText(painter, p.font, QPointF(x + fh + p.cellHeight + 2, y + (fh + h) / 2 - 5), functionName());
    painter->restore();
}

void Call_Element::clone(Element **out)
{
    if (out && !*out)
        finishClone(out, new Call_Element(col, row, widthCells));
}
