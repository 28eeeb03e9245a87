/*
 * Line edit for a name that grows with its text and reports the end of editing through focusLost,
 * which can come twice for one edit, from editingFinished and from focusOutEvent, so receivers
 * must bear a repeat.
 */
#include "UserFunc_NameEdit.h"

#include <QFontMetrics>

// The unset mark opens as an empty field.
UserFunc_NameEdit::UserFunc_NameEdit(const QString &text, QWidget *parent)
    : QLineEdit(text.contains(QLatin1String("<??\?>")) ? QString() : text, parent)
    , m_text(text)
{
    setMaxLength(128);
    connect(this, &QLineEdit::textChanged, this, &UserFunc_NameEdit::adjustSize);
    connect(this, &QLineEdit::editingFinished, this, &UserFunc_NameEdit::focusLost);
    setFocus(Qt::OtherFocusReason);
}

void UserFunc_NameEdit::adjustSize()
{
    m_text = text();
    const int width = fontMetrics().horizontalAdvance(m_text) + 20;
    setFixedWidth(width);
    setMaximumWidth(width);
}

void UserFunc_NameEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    emit focusLost();
}
