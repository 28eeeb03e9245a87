/*
 * Builds the entry widget for one value of a PLC data type and converts between its text and value
 * bytes. setDataType creates a single child editor, a combo box or a line edit, and the other
 * methods look that child up again with findChild instead of holding a pointer. Text leaves
 * through valueText, which valueBytes and applyToVar pass to parseValueLiteral together with the
 * current type. Completed edits reach the owner as signals, for a line edit after a check against
 * the type.
 */
#include "PLCConstValueEdit.h"

#include "TypeTable.h"
#include "ValueLiteral.h"

#include <foundation/widgets/NumberEntryRule.h>

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace K = PLC_TypeKind;

namespace {

struct LineForm
{
    // Null means no validator; the line edit then starts empty and is limited to 128 characters.
    const QRegularExpression *pattern;
    const char *initialText;
    bool reportsEdits;
    const char *accepted; // what the pattern takes, as a refusal names it
};

// The sign stands before the K, so "-K10" fits and "K-10" does not; the H and B forms take no
// sign. This tests only the shape of the text, while editingFinished asks the type about the
// value.
const QRegularExpression &wordPattern()
{
    static const QRegularExpression re(QStringLiteral("^([+-]?K?[0-9A-Fa-f]+|[HB][0-9A-Fa-f]+)$"));
    return re;
}

// A leading E goes before the sign: "E-2.5" fits, "-E2.5" does not.
const QRegularExpression &realPattern()
{
    static const QRegularExpression re(QStringLiteral("^(E)?-?\\d+(\\.\\d+)?([eE][-+]?\\d+)?$"));
    return re;
}

const QRegularExpression &digitsPattern()
{
    static const QRegularExpression re(QStringLiteral("[0-9]*"));
    return re;
}

// Seconds are required and the hour may have one digit: "9:05:00.25" fits, "24:00:00" does not.
const QRegularExpression &timeOfDayPattern()
{
    static const QRegularExpression re(QStringLiteral("^([01]?[0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9](\\.[0-9]{1,3})?$"));
    return re;
}

// The pattern pointers stay valid after the return because each refers to a function-local static.
LineForm lineFormFor(qint32 kind)
{
    switch (kind) {
    case K::Word:
    case K::Dword:
    case K::Lword:
    case K::Kn:
        return {&wordPattern(), "0", true,
                QT_TRANSLATE_NOOP("PLCConstValueEdit", "a decimal number (K may lead) or a hexadecimal one (H) or a binary one (B)")};
    case K::Real:
        return {&realPattern(), "0.0", true, QT_TRANSLATE_NOOP("PLCConstValueEdit", "a decimal number, such as 1.5 or -2e3")};
    case K::Bcd:
        return {&digitsPattern(), "0000", true, QT_TRANSLATE_NOOP("PLCConstValueEdit", "decimal digits")};
    case K::Tod:
        return {&timeOfDayPattern(), "0", true,
                QT_TRANSLATE_NOOP("PLCConstValueEdit", "a time of day from 0:00:00 to 23:59:59.999")};
    case K::Const:
        return {nullptr, "", true, nullptr};
    default:
        // Kinds without a case, String among them, send no signal when an edit ends, so the owner
        // has to read valueText itself.
        return {nullptr, "", false, nullptr};
    }
}

} // namespace

PLCConstValueEdit::PLCConstValueEdit(const PLC_DataType &type, QWidget *parent)
    : QWidget(parent), m_type(typeForKind(K::Invalid))
{
    m_layout = new QVBoxLayout(this);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(1, 1, 1, 1);
    setDataType(type);
    installEventFilter(this);
}

void PLCConstValueEdit::setDataType(const PLC_DataType &type)
{
    m_type = type;
    // Deleting a layout item does not delete its widget, hence both deletes. The old editor must
    // be gone at once, or findChild could still return it in place of the new one.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // A dereferenced type is edited as its element type, which also becomes m_type, so dataType
    // and parsing use the element type.
    if (type.kind() == K::Deref) {
        setDataType(elementTypeOf(type));
        return;
    }
    if (type.kind() == K::Bool || type.kind() == K::Enum) {
        auto *combo = new QComboBox(this);
        if (type.kind() == K::Bool) {
            for (const QString &text : {QStringLiteral("False"), QStringLiteral("True")})
                combo->addItem(QIcon(), text, text);
        } else {
            for (const PLC_TypeMember &member : type.members()) {
                // An enumeration entry is the type text, "#" and the member name, such as
                // "Color#Red"; it is stored as item data too, which valueText returns.
                const QString literal = type.toText() + QLatin1Char('#') + member.name();
                combo->addItem(literal, literal);
            }
        }
        combo->setCurrentIndex(0);
        // Connected after filling, so building the list signals nothing. The combo is the context
        // object, which ends the connection when the combo is deleted.
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), combo,
                [this](int) { emit sigEditingFinished(); }, Qt::DirectConnection);
        m_layout->addWidget(combo);
        // A table cell that opens this entry gives it the focus: the keys go to the choice or the text.
        setFocusProxy(combo);
        return;
    }
    auto *edit = new QLineEdit(this);
    setFocusProxy(edit);
    edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    edit->setFrame(false);
    m_layout->addWidget(edit);
    const LineForm form = lineFormFor(type.kind());
    if (form.pattern) {
        edit->setValidator(NumberEntryRule::patternValidator(form.pattern->pattern(), tr(form.accepted), edit));
        edit->setText(QString::fromLatin1(form.initialText));
    } else {
        edit->setMaxLength(128);
    }
    if (form.reportsEdits)
        connect(edit, &QLineEdit::editingFinished, this, &PLCConstValueEdit::editingFinished);
}

// An equal kind keeps the editor and its text. Switching between two enumerations therefore needs
// setDataType, as their kinds match.
void PLCConstValueEdit::setTypeKind(qint32 kind)
{
    if (kind != m_type.kind())
        setDataType(typeForKind(kind));
}

// Relies on sender(), so it works only as a slot of the line edit; a plain call does nothing.
void PLCConstValueEdit::editingFinished()
{
    const auto *edit = qobject_cast<QLineEdit *>(sender());
    if (!edit)
        return;
    if (m_type.validateValueText(edit->text())) {
        setStyleSheet(QStringLiteral("QLineEdit { background-color: white; }"));
        emit sigEditingFinished();
    } else {
        setStyleSheet(QStringLiteral("QLineEdit { background-color: #FFD1FF; }"));
        emit sigEditingErrorFinished();
    }
}

QString PLCConstValueEdit::valueText() const
{
    if (const auto *combo = findChild<QComboBox *>())
        return combo->currentData().toString();
    if (const auto *edit = findChild<QLineEdit *>()) {
        // The quotes are not shown in the editor but belong to the literal, so an empty string
        // entry yields two quote characters and not an empty text.
        if (m_type.kind() == K::String)
            return QLatin1Char('"') + edit->text() + QLatin1Char('"');
        return edit->text();
    }
    return QString();
}

void PLCConstValueEdit::setValueText(const QString &text)
{
    if (m_type.kind() == K::Bool || m_type.kind() == K::Enum) {
        // findData gives -1 for an unknown text, which qMax turns into the first entry. A changed
        // index emits sigEditingFinished, unlike setText on a line edit.
        if (auto *combo = findChild<QComboBox *>())
            combo->setCurrentIndex(qMax(0, combo->findData(text, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive)));
        return;
    }
    if (auto *edit = findChild<QLineEdit *>()) {
        // Strips the outer characters that valueText adds: a quoted abc has 5 characters, and
        // mid(1, 3) leaves abc. Under 3 characters there is nothing between the quotes.
        if (m_type.kind() == K::String)
            edit->setText(text.size() < 3 ? QString() : text.mid(1, text.size() - 2));
        else
            edit->setText(text);
    }
}

// The bytes count only when this returns true; empty text clears them and returns false.
bool PLCConstValueEdit::valueBytes(QByteArray &bytes) const
{
    const QString text = valueText();
    if (text.isEmpty()) {
        bytes.clear();
        return false;
    }
    bool ok = false;
    bytes = parseValueLiteral(text, m_type, &ok);
    return ok;
}

void PLCConstValueEdit::applyToVar(const PLC_VAR_PTR &variable) const
{
    if (!variable)
        return;
    const QString text = valueText();
    bool ok = false;
    // Empty text stores an empty byte array. The parse result is not reported here, as it is by
    // valueBytes.
    variable->setValueBytes(text.isEmpty() ? QByteArray() : parseValueLiteral(text, m_type, &ok));
}

bool PLCConstValueEdit::eventFilter(QObject *watched, QEvent *event)
{
    // Consumes right-button presses that arrive at this widget; the filter is not installed on the
    // child editor.
    if (watched == this && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
        return true;
    return QWidget::eventFilter(watched, event);
}

void focusValueInput(QWidget *widget)
{
    if (!widget)
        return;
    if (auto *button = widget->findChild<QPushButton *>())
        button->setFocus(Qt::OtherFocusReason);
    // Runs even after a button was found, so with both present the line edit ends up with the
    // focus.
    if (auto *edit = widget->findChild<QLineEdit *>())
        edit->setFocus(Qt::OtherFocusReason);
}
