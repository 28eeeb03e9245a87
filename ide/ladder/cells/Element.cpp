/*
 * Implements what the cells share: grid place, command record, variable references and
 * diagnostics. Context such as the program path and the local variables is fetched from the host
 * on each call; with no host, those calls give empty values and diagnostics are dropped.
 * checkOperands converts the operands, lets the PLC check the whole line, stores the text and then
 * binds. References are keyed by path and location, so unbindOperands has to run before the cell
 * is moved or leaves its host.
 */
#include "Element.h"

#include "ElementHost.h"
#include "OperandConversion.h"

#include <plcmodel/ComparisonMnemonics.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PLC_TypeKind.h>

namespace {

// Clones take a new number too, because the constructors draw from this counter and finishClone
// leaves id alone.
qint32 nextElementId = 0;

CellMetrics defaultMetrics()
{
    return CellMetrics{};
}

Element::MetricsSource metricsSource = &defaultMetrics;

bool needsEditorFix(int code)
{
    // Code 11, used for a failed CJ jump, is marked; code 10, used for operand errors, is not.
    return code == 2 || (code >= 11 && code <= 17);
}

} // namespace

QString elementTypeName(int typeCode)
{
    static const char *const names[] = {"NC_TYPE", "ERECT_TYPE", "LINE_TYPE", "VLINE_TYPE", "LD_TYPE",
                                        "LDI_TYPE", "LDP_TYPE", "LDF_TYPE", "CC_TYPE", "FB_TYPE",
                                        "COIL_TYPE", "CALLFB_TYPE", "USERFB_TYPE"};
    if (typeCode == INVENTFB_TYPE)
        return QStringLiteral("INVENTFB_TYPE");
    if (typeCode == INVENT_TYPE)
        return QStringLiteral("INVENT_TYPE");
    if (typeCode == MAX_TYPE)
        return QStringLiteral("MAX_TYPE");
    // The table follows the enum from NC_TYPE on, so LD_TYPE gives index 4. INV_TYPE gives 13, one
    // past the last entry, so it and the codes after it up to MPS_TYPE come out as UNKNOWN_TYPE.
    const int kind = typeCode - NC_TYPE;
    if (kind >= 0 && kind <= USERFB_TYPE - NC_TYPE)
        return QString::fromLatin1(names[kind]);
    return QStringLiteral("UNKNOWN_TYPE");
}

void Element::setMetricsSource(MetricsSource source)
{
    // Null restores the defaults, so metrics() never calls through a null pointer.
    metricsSource = source ? source : &defaultMetrics;
}

CellMetrics Element::metrics()
{
    return metricsSource();
}

Element::Element(int col, int row, int widthCells, int heightCells)
    : row(row)
    , col(col)
    , widthCells(widthCells)
    , heightCells(heightCells)
    , id(nextElementId++)
{
}

Element::Element()
    : id(nextElementId++)
{
}

Element::~Element() = default;

QRectF Element::gridRect() const
{
    const CellMetrics m = metrics();
    // With the default metrics, a cell at column 2, row 1 and 3 cells wide gets x 180, y 60, width
    // 240 and height 40.
    return QRectF(col * m.cellWidth + m.border, row * m.cellHeight + m.border, widthCells * m.cellWidth,
                  heightCells * m.cellHeight);
}

void Element::refreshGeometry()
{
    // Serves code that has written the public position or span fields directly and so skipped the
    // notice setGridPos gives.
    if (host())
        gridChanged();
}

void Element::gridChanged()
{
    if (m_host)
        m_host->cellMoved(this);
}

void Element::setGridPos(int newCol, int newRow)
{
    col = newCol;
    row = newRow;
    gridChanged();
}

bool Element::checkOperands(PLC *plc)
{
    const std::vector<PLC_VAR_PTR> locals = pouVars();
    const QList<BlockCall> instances = fbInstances();
    const PLC_DataType boolType(PLC_TypeKind::Bool);
    QStringList errors;
    QStringList converted;
    for (const QString &operand : cmd.operands) {
        QString text;
        if (!convertPlainOperand(this, operand, boolType, plc, locals, &text, &errors, OperandAccess::Read,
                                 instances)) {
            for (const QString &message : errors)
                reportDiagnostic(10, QStringLiteral("error"), message);
            return false;
        }
        converted << text;
    }
    // The line check needs a PLC and at least one operand; otherwise the conversions above decide
    // alone. It gets the mnemonic with the operands as written, not the converted text.
    if (!cmd.operands.isEmpty() && plc) {
        QStringList messages;
        if (!plc->checkInstruction(instructionLine(), messages, locals, instances)) {
            reportDiagnostic(10, QStringLiteral("error"), QStringLiteral("Error: %1").arg(messages.join(QLatin1Char(' '))));
            return false;
        }
    }
    // Reached once all checks have passed, so a failed check leaves the earlier text and bindings
    // in place.
    cmd.ilOperandText = converted.join(QLatin1Char(' '));
    bindOperands(plc);
    return true;
}

bool Element::setOperands(const QStringList &operands)
{
    cmd.operands = operands;
    return true;
}

void Element::setInstruction(const QString &text)
{
    cmd.mnemonic = text;
}

void Element::bindOperands(PLC *)
{
}

void Element::unbindOperands()
{
    const QString path = programPath();
    const QString location = locationText();
    for (const PLC_VAR_PTR &var : boundVars) {
        if (var)
            var->removeReference(path, location);
    }
    boundVars.clear();
}

void Element::clone(Element **out)
{
    // A slot that already holds a cell is left alone, so the caller must pass a pointer set to
    // null to get a copy.
    if (!out || *out)
        return;
    finishClone(out, new Element(col, row, widthCells, 1));
}

// The copy shares the start and end points instead of getting its own. Bindings, host, monitored
// flag and height are not carried over, so the copy has to be bound and shown separately.
void Element::finishClone(Element **out, Element *copy) const
{
    copy->startPoint = startPoint;
    copy->endPoint = endPoint;
    copy->cmd = cmd;
    copy->widthCells = widthCells;
    copy->type = type;
    copy->gridChanged();
    *out = copy;
}

QString Element::displayLine() const
{
    const QString head = isComparisonMnemonic(cmd.mnemonic) ? comparisonSymbol(cmd.mnemonic) : cmd.mnemonic;
    return (head + QLatin1Char(' ') + cmd.operands.join(QLatin1Char(' '))).simplified();
}

void Element::addBinding(const PLC_VAR_PTR &var)
{
    if (var)
        var->addReference(programPath(), locationText());
}

QString Element::instructionLine() const
{
    return (cmd.mnemonic + QLatin1Char(' ') + cmd.operands.join(QLatin1Char(' '))).simplified();
}

void Element::requestRedraw() const
{
    if (m_host)
        m_host->cellChanged(this);
}

LadderProgram *Element::ladderProgram() const
{
    const ElementHost *h = host();
    return h ? h->ladderProgram() : nullptr;
}

QString Element::programPath() const
{
    const ElementHost *h = host();
    return h ? h->programPath() : QString();
}

QString Element::networkLabel() const
{
    const ElementHost *h = host();
    return h ? h->networkLabel() : QString();
}

std::vector<PLC_VAR_PTR> Element::pouVars() const
{
    const ElementHost *h = host();
    return h ? h->pouVars() : std::vector<PLC_VAR_PTR>();
}

QList<BlockCall> Element::fbInstances() const
{
    const ElementHost *h = host();
    return h ? h->fbInstances() : QList<BlockCall>();
}

int Element::displayFormat() const
{
    const ElementHost *h = host();
    return h ? h->displayFormat() : 0;
}

bool Element::isLabelDisplayOff() const
{
    const ElementHost *h = host();
    return h ? h->isLabelDisplayOff() : false;
}

QString Element::locationText() const
{
    // The leading space lets callers append the text straight to a message. It is also half of the
    // reference key, so a change of row, column or network label between binding and unbinding
    // gives a different key.
    return QStringLiteral(" %1 row:%2 col:%3").arg(networkLabel()).arg(row).arg(col);
}

void Element::reportError(int code, const QString &text)
{
    post(code, QStringLiteral("error"), text, needsEditorFix(code));
}

void Element::reportDiagnostic(int code, const QString &severity, const QString &text, const QString &shownText)
{
    post(code, severity, text, needsEditorFix(code), shownText);
}

void Element::reportWarning(const QString &text)
{
    // "Warning: x" stays as it is, while "x" becomes "warning: x".
    const QString shown = text.startsWith(QLatin1String("warning"), Qt::CaseInsensitive)
        ? text
        : QStringLiteral("warning: ") + text;
    post(0, QStringLiteral("warning"), shown, false);
}

void Element::post(int code, const QString &severity, const QString &text, bool editorFix, const QString &shownText)
{
    ElementHost *h = host();
    // Without a host, a failed check shows up in its return value alone.
    if (!h)
        return;
    ElementDiagnostic d;
    d.code = code;
    d.severity = severity;
    d.text = text;
    d.shownText = shownText;
    d.networkLabel = h->networkLabel();
    d.row = row;
    d.column = col;
    d.typeName = elementTypeName(type);
    d.needsEditorFix = editorFix;
    h->postDiagnostic(d);
}
