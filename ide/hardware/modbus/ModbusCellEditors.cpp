#include "ModbusCellEditors.h"

#include <QKeyEvent>

#include "ModebusCommamdTableView.h"

#include <plcmodel/PLC.h>

#include <QRegularExpression>
#include <QSignalBlocker>
#include <QValidator>

QStringList splitAddressRange(const QString &text)
{
    const QString t = text.trimmed().toUpper();
    QStringList parts;
    if (t.contains(QLatin1String("..")))
        parts = t.split(QStringLiteral(".."));
    else if (t.contains(QLatin1Char(':')))
        parts = t.split(QLatin1Char(':'));
    else
        parts << t;
    for (QString &part : parts)
        part = part.trimmed();
    return parts;
}

namespace {

bool isShortDText(const QString &part)
{
    static const QRegularExpression pattern(QStringLiteral("^D[0-9]{0,4}$"));
    return pattern.match(part).hasMatch();
}

} // namespace

bool isMappingAddressAcceptable(const QString &text)
{
    QString t = text.trimmed().toUpper();
    if (t.endsWith(QLatin1Char('.')) && !t.contains(QLatin1String("..")))
        t.chop(1);
    const QStringList parts = splitAddressRange(t);
    if (parts.size() > 2 || !isShortDText(parts.first()))
        return false;
    return parts.size() == 1 || parts.at(1).isEmpty() || isShortDText(parts.at(1));
}

bool isDRegisterText(const QString &text)
{
    return text.isEmpty() || (text.size() <= 5 && isShortDText(text));
}

bool isStatusRegisterValid(const PLC *plc, const QString &text)
{
    // A bare "D" names no register: the PLC would take some other word for it.
    if (text.size() < 2 || !isDRegisterText(text))
        return false;
    return !plc || plc->operandInRange(text);
}

int commandWords(int functionCode, int quantity)
{
    switch (functionCode) {
    case 3: case 4: case 6: case 16:
        return quantity;
    default:
        return (quantity + 15) / 16;
    }
}

bool isWriteFunction(int functionCode)
{
    return functionCode == 5 || functionCode == 6 || functionCode == 15 || functionCode == 16;
}

void setLineEditRed(QLineEdit *edit, bool red)
{
    const QString sheet = red ? QStringLiteral("QLineEdit{color: red}") : QString();
    if (edit->styleSheet() != sheet)
        edit->setStyleSheet(sheet);
}

bool checkLineEditText(QLineEdit *edit)
{
    const QSignalBlocker blocker(edit);
    QString text = edit->text();
    if (text.isEmpty()) {
        setLineEditRed(edit, false);
        return false;
    }
    int pos = 0;
    const bool ok = !edit->validator() || edit->validator()->validate(text, pos) == QValidator::Acceptable;
    setLineEditRed(edit, !ok);
    return ok;
}

QString convertRegisterText(const QString &text, bool toHex)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QString();
    bool ok = false;
    if (toHex) {
        const uint value = t.toUInt(&ok, 10);
        return ok ? QStringLiteral("H") + QString::number(value, 16).toUpper() : text;
    }
    QString digits = t.toUpper();
    if (digits.startsWith(QLatin1Char('H')))
        digits.remove(0, 1);
    const uint value = digits.toUInt(&ok, 16);
    return ok ? QString::number(value) : text;
}

bool AddressDelegate::isValidMappingAddress(const PLC *plc, const QString &text)
{
    const QStringList parts = splitAddressRange(text);
    if (parts.isEmpty() || parts.size() > 2)
        return false;
    for (const QString &part : parts) {
        if (part.size() < 2 || !part.startsWith(QLatin1Char('D')))
            return false;
        bool ok = false;
        part.mid(1).toUInt(&ok);
        if (!ok || (plc && !plc->operandInRange(part)))
            return false;
    }
    return true;
}

bool TriggerConditionDelegate::isValidTriggerAddress(const PLC *plc, const QString &text)
{
    const QString t = text.trimmed().toUpper();
    auto bitArea = [plc](const QString &address) {
        if (address.startsWith(QLatin1Char('Y')) || address.startsWith(QLatin1Char('M'))
            || address.startsWith(QLatin1String("SM")) || address.startsWith(QLatin1String("D.")))
            return true;
        return address.startsWith(QLatin1Char('S')) && (!plc || plc->operandInRange(address));
    };
    if (t.startsWith(QLatin1Char('$'))) {
        const PLC_VAR_PTR var = plc ? plc->findVar(t.mid(1), false) : nullptr;
        return var && bitArea(var->address().toUpper());
    }
    return !t.isEmpty() && bitArea(t);
}

QString TriggerConditionDelegate::triggerAddress(const PLC *plc, const QString &text)
{
    const QString t = text.trimmed();
    if (!t.startsWith(QLatin1Char('$')) || !plc)
        return text;
    const PLC_VAR_PTR var = plc->findVar(t.mid(1), false);
    return var && !var->address().isEmpty() ? var->address() : text;
}

QStringList TriggerConditionDelegate::triggerCompletions(const PLC *plc)
{
    QStringList names;
    if (!plc)
        return names;
    for (const PLC_VAR_PTR &var : plc->globalVars)
        if (var && var->typeKind() == 1 && isValidTriggerAddress(plc, QStringLiteral("$") + var->name()))
            names << QStringLiteral("$") + var->name();
    return names;
}

ModbusCellDelegate::ModbusCellDelegate(ModebusCommamdTableView *view, QObject *parent)
    : QItemDelegate(parent), m_view(view)
{
}

QWidget *ModbusCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    return m_view->createCellEditor(parent, index);
}

void ModbusCellDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                              const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

bool ModbusCellDelegate::eventFilter(QObject *editor, QEvent *event)
{
    // A cell commits at its own editingFinished. The base would swallow the Return of an entry its
    // validator still waits on, so the field's input rule never saw that entry end and left it standing.
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit *>(editor)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return false;
    }
    return QItemDelegate::eventFilter(editor, event);
}
