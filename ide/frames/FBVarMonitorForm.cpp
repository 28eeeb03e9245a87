/*
 * Sets up a monitor frame that is left out of the workspace storage, and gives static helpers that
 * pack values for writing and take operand and caller texts apart.
 */
#include "FBVarMonitorForm.h"

#include <algorithm>

FBVarMonitorForm::FBVarMonitorForm(const QString &name, PLC *plc, QWidget *parent)
    : Framebase(plc, parent)
{
    setNameAndTitle(name, name);
    setStoredAsWorkspaceFrame(false);
}

FBVarMonitorForm::~FBVarMonitorForm() = default;

QByteArray FBVarMonitorForm::fbValueWriteRecord(const std::vector<quint16> &ids, const std::vector<PLC_VAR_PTR> &vars)
{
    QByteArray record;
    // The leading count covers the ids only; the variable records follow without a count, and a
    // null variable is skipped without leaving a gap.
    appendBE16(record, quint32(ids.size()));
    for (quint16 id : ids)
        appendBE16(record, id);
    for (const PLC_VAR_PTR &var : vars) {
        if (var)
            record.append(var->idValueRecord());
    }
    return record;
}

QString FBVarMonitorForm::baseNameOf(const QString &operand)
{
    return operand.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('['), 0, 0).section(QLatin1Char('^'), 0, 0);
}

QStringList FBVarMonitorForm::memberPathOf(const QString &operand)
{
    QStringList path = operand.split(QLatin1Char('.'));
    const QString base = path.takeFirst();
    const int open = base.lastIndexOf(QLatin1Char('['));
    if (open >= 0) {
        const int close = base.indexOf(QLatin1Char(']'), open);
        path.prepend(QStringLiteral("ARRAY%1").arg(base.mid(open + 1, close < 0 ? -1 : close - open - 1)));
    }
    return path;
}

bool FBVarMonitorForm::stepOutCaller(const QString &callers, QString *outer, QString *caller)
{
    static const QString separator = QStringLiteral(" > ");
    if (callers.isEmpty())
        return false;
    const QStringList parts = callers.split(separator);
    if (parts.size() == 1 && parts.first() != QLatin1String("Main"))
        return false;
    const QString last = parts.last();
    if (caller)
        *caller = last;
    // Cuts off the last caller and its separator: "Main > A" has 8 characters, less 3 and 1 leaves
    // "Main". For "Main" alone the difference is -3, and left() would return the whole text for a
    // negative length.
    if (outer)
        *outer = callers.left(std::max(0, callers.size() - int(separator.size()) - int(last.size())));
    return true;
}
