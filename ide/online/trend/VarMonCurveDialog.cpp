/*
 * Keeps a list of variables, each with an optional member path, and feeds their values to a
 * MultiCurvesPlot. addVariables filters duplicates by a text key, and rebuildCurves makes each
 * entry's list position its curve number. On a monitor refresh, onBroadcast first copies fresh
 * bytes into the entries' own variables, then cuts out each member, converts it to a double and
 * appends it to the curve. appendVariablesTo matches by name and type, as the refresh does when it
 * looks for an entry's values.
 */
#include "VarMonCurveDialog.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/TypeText.h>

#include <QCloseEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QtEndian>

#include <cstring>
#include <vector>

VarMonCurveDialog::VarMonCurveDialog(int index, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("VarMonCurveDialog"));
    resize(752, 633);
    setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/LOGO.png")));
    auto *layout = new QGridLayout(this);
    layout->setObjectName(QStringLiteral("gridLayout_3"));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The dialog is the plot's parent and deletes it, so m_plot stays valid for as long as the
    // dialog's own methods can run.
    m_plot = new MultiCurvesPlot(this);
    m_plot->setObjectName(QStringLiteral("widget"));
    layout->addWidget(m_plot, 0, 0);
    // The index counts from zero but the title from one: index 0 reads "Var Curve 1".
    setWindowTitle(tr("Var Curve %1").arg(index + 1));
    // setWindowFlags replaces the whole set, so the current flags are combined with the new ones
    // to keep the dialog type.
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    // Naming this as the receiver makes Qt drop the connection when the dialog is destroyed.
    // Broadcasts may arrive before any variable is added; onBroadcast returns early then.
    connect(Global::instance(), &Global::sigBroadcastMsg, this, &VarMonCurveDialog::onBroadcast);
}

VarMonCurveDialog::~VarMonCurveDialog() = default;

QString VarMonCurveDialog::curveKey(const CurveEntry &entry)
{
    // A control character between the fields keeps different splits apart: name "ab" with type "c"
    // does not give the same key as "a" with "bc".
    const QChar separator(0x1E);
    return (entry.var ? entry.var->name() : QString()) + separator
           + (entry.var ? entry.var->dataType().toText() : QString()) + separator + entry.path.join(QLatin1Char('/'));
}

QString VarMonCurveDialog::curveDisplayName(const CurveEntry &entry)
{
    const QString name = entry.var ? entry.var->name() : QString();
    if (entry.path.isEmpty())
        return name;
    // A path may already begin with the variable's name. For "pump", both {"speed"} and {"pump",
    // "speed"} come out as "pump.speed" plus the type in brackets.
    QStringList parts = entry.path;
    if (!name.isEmpty() && name != entry.path.first())
        parts.prepend(name);
    const PLC_DataType type = entry.var ? entry.var->dataType() : PLC_DataType::invalid();
    // Only the member's type is wanted here, so an empty byte array stands in for the value. If no
    // type comes back, the brackets stay empty.
    const ValueSlice slice = subValue(QByteArray(), type, entry.path);
    const QString typeText = slice.type ? slice.type->toText() : QString();
    return parts.join(QLatin1Char('.')) + QStringLiteral("(%1)").arg(typeText);
}

double VarMonCurveDialog::plottedValue(const QByteArray &bytes, const PLC_DataType &type)
{
    // Zero filling lets short input be read at full width: missing bytes count as 0, and empty
    // input plots as 0 for the kinds handled here. The copy stops at 8 bytes, so longer values
    // cannot overrun the buffer.
    char raw[8] = {0};
    std::memcpy(raw, bytes.constData(), size_t(qMin(bytes.size(), 8)));
    switch (type.kind()) {
    case PLC_TypeKind::Real: {
        float value = 0;
        std::memcpy(&value, raw, sizeof value);
        return value;
    }
    // Signed kinds keep their sign at their own width; reading the two
    // bytes of an INT as the low half of a 32-bit number turned -5 into 65531.
    case PLC_TypeKind::Sint:
        return qint8(raw[0]);
    case PLC_TypeKind::Int:
        return qFromLittleEndian<qint16>(raw);
    case PLC_TypeKind::Dint:
        return qFromLittleEndian<qint32>(raw);
    case PLC_TypeKind::Bool:
        return raw[0] ? 1 : 0;
    // Narrower unsigned kinds share the 32-bit read because the bytes past their end are zeros
    // from the buffer. A WORD of FF FF becomes FF FF 00 00, which is 65535.
    case PLC_TypeKind::Byte:
    case PLC_TypeKind::Usint:
    case PLC_TypeKind::Word:
    case PLC_TypeKind::Uint:
    case PLC_TypeKind::Dword:
    case PLC_TypeKind::Udint:
        return qFromLittleEndian<quint32>(raw);
    default:
        return qFromLittleEndian<qint32>(raw);
    }
}

void VarMonCurveDialog::addVariables(const QList<PLC_VAR_PTR> &vars, const QList<QStringList> &paths)
{
    for (int i = 0; i < vars.size(); ++i) {
        // value(i) gives an empty path when paths is shorter than vars, and that entry then plots
        // the variable itself.
        const CurveEntry candidate{vars[i], paths.value(i)};
        const QString key = curveKey(candidate);
        bool present = false;
        for (const CurveEntry &entry : qAsConst(m_entries))
            present = present || curveKey(entry) == key;
        if (present)
            continue;
        // The duplicate test comes first, so re-adding a known curve to a full window stays
        // silent. The first new one over the limit warns once and ends the loop, while those
        // already added are kept.
        if (m_entries.size() >= kMaxCurves) {
            ModernMessageBox::warning(this, tr("Error"), tr("Exceeding the maximum monitoring quantity"),
                                      QMessageBox::Ok);
            break;
        }
        m_entries << candidate;
    }
    rebuildCurves();
}

void VarMonCurveDialog::appendVariablesTo(std::vector<PLC_VAR_PTR> &vars) const
{
    for (const PLC_VAR_PTR &var : variables()) {
        if (!var)
            continue;
        bool present = false;
        // Since vars grows during the loop, two entries for different members of one variable add
        // it only once.
        for (const PLC_VAR_PTR &known : vars)
            present = present || known == var
                      || (known && known->name() == var->name() && known->dataType().equals(var->dataType()));
        if (!present)
            vars.push_back(var);
    }
}

QList<PLC_VAR_PTR> VarMonCurveDialog::variables() const
{
    QList<PLC_VAR_PTR> list;
    for (const CurveEntry &entry : m_entries)
        list << entry.var;
    return list;
}

void VarMonCurveDialog::rebuildCurves()
{
    m_shown.clear();
    m_curveEntries.clear();
    for (int k = 0; k < m_entries.size(); ++k) {
        // Entries are only ever appended, so a curve keeps its number, and with it its history in
        // the plot, when more are added.
        m_shown << quint16(k);
        m_curveEntries.insert(k, m_entries[k]);
        m_plot->setCurveName(k, curveDisplayName(m_entries[k]));
    }
    m_plot->showCurves(m_shown);
}

void VarMonCurveDialog::onBroadcast(BroadcastMsg msg, const QVariant &value)
{
    if (msg != BroadcastMonitorValuesRefreshed || m_entries.isEmpty())
        return;
    // A QVariant of another type yields an empty vector; nothing is copied then, but each curve
    // still gets a sample of its last known bytes.
    const std::vector<PLC_VAR_PTR> monitored = value.value<std::vector<PLC_VAR_PTR>>();
    for (const CurveEntry &entry : qAsConst(m_entries)) {
        if (!entry.var)
            continue;
        const PLC_DataType type = entry.var->dataType();
        for (const PLC_VAR_PTR &var : monitored) {
            // An entry that shares the monitored object already sees the new bytes, so only a
            // distinct object of equal name and type is copied from.
            if (var && var != entry.var && var->name() == entry.var->name() && var->dataType().equals(type)) {
                entry.var->setValueBytesIfFits(var->valueBytes());
                break;
            }
        }
    }
    // Taken once so that all curves of this round share the same key. Dividing by 1000.0 keeps the
    // milliseconds: 1500 ms becomes 1.5 s.
    const double stamp = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    for (auto it = m_curveEntries.constBegin(); it != m_curveEntries.constEnd(); ++it) {
        const CurveEntry &entry = it.value();
        if (!entry.var)
            continue;
        const PLC_DataType type = entry.var->dataType();
        const ValueSlice slice = subValue(entry.var->valueBytes(), type, entry.path);
        // If the slice carries no type, its bytes are read as the variable's own type.
        m_plot->appendSample(it.key(), stamp, plottedValue(slice.bytes, slice.type ? *slice.type : type), true);
    }
    m_plot->replot(QCustomPlot::rpRefreshHint);
}

void VarMonCurveDialog::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    // Sent after the base class has handled the event. A directly connected receiver runs inside
    // this handler, so it should dispose of the dialog with deleteLater, not delete.
    emit closeDialog();
}
