#include "NumberEntryRule.h"

#include <QAbstractSpinBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolTip>

namespace {

QLineEdit *editOf(QWidget *field)
{
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        return edit;
    return qobject_cast<QAbstractSpinBox *>(field) ? field->findChild<QLineEdit *>() : nullptr;
}

bool isRuled(QWidget *field)
{
    if (qobject_cast<QAbstractSpinBox *>(field))
        return true;
    auto *edit = qobject_cast<QLineEdit *>(field);
    return edit && edit->validator() && !qobject_cast<QAbstractSpinBox *>(edit->parentWidget());
}

// The text a typed key makes of the field's text, at its cursor or over its selection.
QString textAfterKey(const QLineEdit *edit, const QString &typed, int *cursor)
{
    QString text = edit->text();
    const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const int length = edit->hasSelectedText() ? edit->selectedText().size() : 0;
    text.replace(start, length, typed);
    *cursor = start + typed.size();
    return text;
}

bool refusedBy(QWidget *field, const QLineEdit *edit, QString text, int cursor)
{
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(field))
        return spin->validate(text, cursor) == QValidator::Invalid;
    return edit->validator()->validate(text, cursor) == QValidator::Invalid;
}

} // namespace

void NumberEntryRule::apply(QWidget *field)
{
    if (!field || !isRuled(field) || field->findChild<NumberEntryRule *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    field->installEventFilter(new NumberEntryRule(field));
}

void NumberEntryRule::applyBelow(QWidget *root)
{
    if (!root)
        return;
    apply(root);
    for (QWidget *field : root->findChildren<QWidget *>())
        apply(field);
}

QString NumberEntryRule::acceptedText(const QWidget *field)
{
    if (auto *spin = qobject_cast<const QSpinBox *>(field))
        return tr("a number from %1 to %2").arg(spin->minimum()).arg(spin->maximum());
    if (auto *spin = qobject_cast<const QDoubleSpinBox *>(field))
        return tr("a number from %1 to %2").arg(spin->minimum()).arg(spin->maximum());
    auto *edit = qobject_cast<const QLineEdit *>(field);
    const QValidator *validator = edit ? edit->validator() : nullptr;
    if (auto *integers = qobject_cast<const QIntValidator *>(validator))
        return tr("a number from %1 to %2").arg(integers->bottom()).arg(integers->top());
    // Any other validator, or the field, says it in its "acceptedText" property.
    QString described = validator ? validator->property("acceptedText").toString() : QString();
    if (described.isEmpty() && field)
        described = field->property("acceptedText").toString();
    return described.isEmpty() ? tr("a valid value") : described;
}

bool NumberEntryRule::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QWidget *>(watched);
    QLineEdit *edit = field ? editOf(field) : nullptr;
    if (!edit)
        return false;
    if (event->type() == QEvent::FocusIn) {
        m_before = edit->text();
        m_entering = true;
    } else if (event->type() == QEvent::FocusOut) {
        refuseUnfinished(field, edit);
        m_entering = false;
        m_refused = false;
    } else if (event->type() == QEvent::KeyPress) {
        if (!m_entering) {
            m_before = edit->text();
            m_entering = true;
        }
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            refuseUnfinished(field, edit);
        const QString typed = key->text();
        if (typed.isEmpty() || !typed.at(0).isPrint() || key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
            m_refused = false;
            return false;
        }
        // The rest of a refused entry would make another number of what is left: it goes too.
        if (m_refused)
            return true;
        int cursor = 0;
        const QString entry = textAfterKey(edit, typed, &cursor);
        if (refusedBy(field, edit, entry, cursor)) {
            refuse(field, edit, entry);
            return true;
        }
    }
    return false;
}

// A line edit ends an entry its validator still waits on (a number past the range with as many digits,
// an address short of its parts) without a word: that entry is refused too. Spin boxes put such an
// entry back themselves.
void NumberEntryRule::refuseUnfinished(QWidget *field, QLineEdit *edit)
{
    if (field != edit || !m_entering || edit->text().isEmpty() || edit->hasAcceptableInput() || edit->text() == m_before)
        return;
    refuse(field, edit, edit->text());
}

void NumberEntryRule::refuse(QWidget *field, QLineEdit *edit, const QString &entry)
{
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(field)) {
        edit->setText(m_before);
        spin->interpretText();
    } else {
        edit->setText(m_before);
    }
    edit->selectAll();
    m_refused = true;
    const QString text = tr("\"%1\" is refused: enter %2. The field keeps %3.")
                             .arg(entry, acceptedText(field), m_before.isEmpty() ? tr("its value") : m_before);
    field->setProperty("refusal", text);
    QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), text, field);
}
