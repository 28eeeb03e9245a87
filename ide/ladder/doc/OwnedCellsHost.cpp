/*
 * Answers what a network's cells ask by passing the question to the owner, and turns their
 * diagnostics into build messages. Without an owner the answers fall back to null, empty or a
 * fixed default, so cells that belong to no network can still ask. The column setting and the call
 * box measure do not depend on the owner; the measure is one function pointer shared by all hosts.
 */
#include "OwnedCellsHost.h"

#include "CallBoxCell.h"
#include "LDSceneOwner.h"

#include <ladder/cells/Element.h>
#include <plcmodel/BuildMessage.h>

#include <QCoreApplication>

namespace {

// Null until a measure is installed; installing null brings back each box's own size.
CallBoxMeasure installedMeasure = nullptr;

} // namespace

void setCallBoxMeasure(CallBoxMeasure measure)
{
    installedMeasure = measure;
}

LadderProgram *OwnedCellsHost::ladderProgram() const
{
    return ownerForm ? ownerForm->ladderProgram() : nullptr;
}

const ProjectLookup *OwnedCellsHost::projectLookup() const
{
    return ownerForm ? ownerForm->projectLookup() : nullptr;
}

QString OwnedCellsHost::programPath() const
{
    return ownerForm ? ownerForm->framePath() : QString();
}

QString OwnedCellsHost::networkLabel() const
{
    return ownerForm ? ownerForm->networkLabel() : QString();
}

std::vector<PLC_VAR_PTR> OwnedCellsHost::pouVars() const
{
    if (!ownerForm)
        return {};
    // Only program types 3 and 4 hand out their variables; another type gets an empty list, as
    // does a host without an owner.
    const int kind = ownerForm->programType();
    return kind == 3 || kind == 4 ? ownerForm->pouVars() : std::vector<PLC_VAR_PTR>();
}

QList<BlockCall> OwnedCellsHost::fbInstances() const
{
    return ownerForm ? ownerForm->fbInstances() : QList<BlockCall>();
}

int OwnedCellsHost::displayFormat() const
{
    return ownerForm ? ownerForm->displayFormat() : 0;
}

bool OwnedCellsHost::isLabelDisplayOff() const
{
    // The owner tells whether labels are shown and the caller asks whether they are off, hence the
    // negation. Without an owner they count as shown.
    return ownerForm ? !ownerForm->labelsShown() : false;
}

PLC *OwnedCellsHost::operandPlc() const
{
    return ownerForm ? ownerForm->plc() : nullptr;
}

QString OwnedCellsHost::plcName() const
{
    return ownerForm ? ownerForm->plcName() : QCoreApplication::translate("LDScene", "global");
}

void OwnedCellsHost::postDiagnostic(const ElementDiagnostic &d)
{
    if (!ownerForm)
        return;
    // Row, column and text are passed on as the cell gave them; unlike in reportDiagnostic,
    // nothing is filled in or formatted.
    BuildMessage message;
    message.code = d.code;
    message.severity = d.severity;
    message.text = d.text;
    message.shownText = d.shownText;
    message.network = d.networkLabel;
    message.row = d.row;
    message.column = d.column;
    message.elementKind = d.typeName;
    message.fixDisposition = d.needsEditorFix ? 1 : 0;
    reportBuildMessage(ownerForm->plcName(), ownerForm->framePath(), message);
}

int OwnedCellsHost::columnSetting() const
{
    return ladderColumnSetting();
}

void OwnedCellsHost::reportDiagnostic(int code, const QString &message, int row, int col, const Element *element)
{
    BuildMessage record;
    record.code = code;
    record.severity = QStringLiteral("error");
    record.network = networkLabel();
    // A negative row or column is filled in from the element, each on its own, so a caller can
    // give one and leave out the other.
    record.row = row < 0 && element ? element->row : row;
    record.column = col < 0 && element ? element->col : col;
    record.elementKind = element ? elementTypeName(element->type) : QString();
    record.fixDisposition = code == 2 || (code >= 11 && code <= 17) ? 1 : 0;
    // The record keeps positions counted from 0 while the text counts from 1: row 3 reads as "row
    // 4".
    record.text = formatLdDiagnostic(code, record.network, record.row + 1, record.column + 1, record.elementKind,
                                     message, QStringLiteral("Error"));
    // Also reports without an owner, then under the name "global" and an empty path.
    reportBuildMessage(plcName(), programPath(), record);
}

QSize OwnedCellsHost::callBoxCells(const CallBoxCell &box) const
{
    return installedMeasure ? installedMeasure(box) : QSize(box.widthCells, box.heightCells);
}

// Builds for example "Error at network 5 row 4 col 2 [Coil] — text". A negative row or column, or
// an empty kind, leaves its part out, and the code does not appear in the text.
QString formatLdDiagnostic(int code, const QString &network, int row, int column, const QString &typeName,
                           const QString &message, const QString &severity)
{
    Q_UNUSED(code);
    QString text = severity + QStringLiteral(" at network %1").arg(network);
    if (row >= 0)
        text += QStringLiteral(" row %1").arg(row);
    if (column >= 0)
        text += QStringLiteral(" col %1").arg(column);
    if (!typeName.isEmpty())
        text += QStringLiteral(" [%1]").arg(typeName);
    return text + QStringLiteral(" \u2014 ") + message;
}
