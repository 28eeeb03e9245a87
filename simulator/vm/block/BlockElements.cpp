/*
 * Reports operand errors and writes single elements of a run, as 16-bit words or whole 32-bit
 * cells.
 */
#include "BlockElements.h"

void vmReportOperandError(VmContext &ctx, quint16 code)
{
    vmOperationError(ctx, Device::SM_OperandError, code);
}

bool vmCountInRange(VmContext &ctx, qint64 n, qint64 lo, qint64 hi)
{
    if (n >= lo && n <= hi)
        return true;
    vmReportOperandError(ctx);
    return false;
}

void WordRun::set(VmContext &ctx, int i, quint16 v, bool signExtend) const
{
    // In a cell, 0xFFFF becomes 0xFFFFFFFF when sign-extended and 0x0000FFFF otherwise.
    if (cells())
        (void)vmStoreWord32(ctx, at(i), signExtend ? quint32(qint32(qint16(v))) : quint32(v));
    else
        (void)vmStoreWord16(ctx, at(i), v);
}
