#include "IpAddressEdit.h"

#include "NumberEntryRule.h"

#include <QApplication>

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QValidator>
#include <QVBoxLayout>

namespace {

// One part of the address, 0 to 255; the dot that ends it is the editor's key, never the part's text.
class OctetValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        static const QRegularExpression octet(QStringLiteral("^(25[0-5]|2[0-4][0-9]|1[0-9]{2}|[1-9]?[0-9])$"));
        if (input.isEmpty())
            return Intermediate;
        const QString part = input.endsWith(QLatin1Char('.')) ? input.chopped(1) : input;
        if (!part.isEmpty() && !octet.match(part).hasMatch())
            return Invalid;
        return part.size() == input.size() ? Acceptable : Intermediate;
    }
};

} // namespace

IpAddressEdit::IpAddressEdit(QWidget *parent) : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    frameIP = new QFrame(this);
    frameIP->setObjectName(QStringLiteral("frameIP"));
    outer->addWidget(frameIP);
    auto *row = new QHBoxLayout(frameIP);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    setProperty("acceptedText", tr("an IPv4 address of four numbers from 0 to 255, such as 192.168.0.10"));
    auto *validator = new OctetValidator(this);
    validator->setProperty("acceptedText", tr("a number from 0 to 255"));
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            auto *dot = new QLabel(QStringLiteral("."), frameIP);
            dot->setAlignment(Qt::AlignCenter);
            row->addWidget(dot);
        }
        fields[i] = new QLineEdit(frameIP);
        fields[i]->setObjectName(QStringLiteral("txtIP%1").arg(i + 1));
        fields[i]->setAlignment(Qt::AlignCenter);
        fields[i]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        fields[i]->setValidator(validator);
        // Tab leaves the address whole; the dot, three digits or a click move between its parts.
        if (i > 0)
            fields[i]->setFocusPolicy(Qt::ClickFocus);
        fields[i]->installEventFilter(this);
        connect(fields[i], &QLineEdit::textChanged, this, &IpAddressEdit::textChanged);
        connect(fields[i], &QLineEdit::textEdited, this, &IpAddressEdit::textEdited);
        row->addWidget(fields[i]);
        chain.append(fields[i]);
    }
    restyle();
}

void IpAddressEdit::restyle()
{
    frameIP->setStyleSheet(
        QStringLiteral("QFrame#frameIP{border:1px solid %1;border-radius:%2px;}").arg(borderColor).arg(borderRadius)
        + QStringLiteral("QLabel{min-width:15px;background-color:%1;}").arg(bgColor)
        + QStringLiteral("QLineEdit{background-color:%1;border:none;}").arg(bgColor)
        + QStringLiteral("QLineEdit#txtIP1{border-top-left-radius:%1px;border-bottom-left-radius:%1px;}").arg(borderRadius)
        + QStringLiteral("QLineEdit#txtIP4{border-top-right-radius:%1px;border-bottom-right-radius:%1px;}")
              .arg(borderRadius));
}

QString IpAddressEdit::paddedIP(int width) const
{
    QStringList parts;
    for (const QLineEdit *field : fields)
        parts.append(field->text().rightJustified(width, QLatin1Char('0')));
    return parts.join(QLatin1Char('.'));
}

void IpAddressEdit::focusFirstField() { chain.focusFirst(); }

void IpAddressEdit::setIP(const QString &address)
{
    static const QRegularExpression quad(
        QStringLiteral("^((2[0-4]\\d|25[0-5]|[01]?\\d\\d?)\\.){3}(2[0-4]\\d|25[0-5]|[01]?\\d\\d?)$"));
    if (!quad.match(address).hasMatch())
        return;
    taken = address;
    if (address != ip)
        showParts(address);
}

void IpAddressEdit::showParts(const QString &address)
{
    // Each part as a number is written, without leading zeros: the address the page takes is canonical.
    const QStringList parts = address.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i)
        fields[i]->setText(parts.value(i).isEmpty() ? QString() : QString::number(parts.value(i).toInt()));
}

bool IpAddressEdit::isComplete() const
{
    for (const QLineEdit *field : fields)
        if (field->text().isEmpty())
            return false;
    return true;
}

void IpAddressEdit::clear()
{
    taken.clear();
    for (QLineEdit *field : fields)
        field->clear();
}

void IpAddressEdit::setBgColor(const QString &color)
{
    bgColor = color;
    restyle();
}

void IpAddressEdit::setBorderColor(const QString &color)
{
    borderColor = color;
    restyle();
}

void IpAddressEdit::setBorderRadius(int radius)
{
    borderRadius = radius;
    restyle();
}

void IpAddressEdit::setAddressValidator(const QValidator *validator, const QString &accepted)
{
    addressValidator = validator;
    setProperty("acceptedText", accepted);
}

bool IpAddressEdit::isTakenWhole() const
{
    if (!isComplete())
        return false;
    if (!addressValidator)
        return true;
    QString text = ip;
    int cursor = text.size();
    return addressValidator->validate(text, cursor) == QValidator::Acceptable;
}

// The last part keeps the focus: what is typed on stays in this address, not in the field after it.
void IpAddressEdit::focusNextField(QLineEdit *from) { chain.moveNextFrom(from); }

// Only typing moves on, from the field typed into; setIP leaves the focus alone.
void IpAddressEdit::textEdited(const QString &text)
{
    auto *field = qobject_cast<QLineEdit *>(sender());
    if (text.size() == 3 && text.toInt() >= 100 && text.toInt() <= 255) {
        focusNextField(field);
        movedOnFrom = field;
    }
}

void IpAddressEdit::textChanged(const QString &)
{
    QStringList parts;
    for (const QLineEdit *part : fields)
        parts.append(part->text());
    ip = parts.join(QLatin1Char('.'));
    emit addressChanged(ip);
}

// A whole address is taken, all parts emptied are left to the page; a part left empty refuses the entry.
void IpAddressEdit::endEntry(bool focusLeaving)
{
    const bool emptied = ip == QLatin1String("...");
    if (!isTakenWhole() && !emptied) {
        const QString entry = ip;
        showParts(taken);
        NumberEntryRule::tellRefused(this, entry, taken, focusLeaving);
        return;
    }
    taken = emptied ? QString() : ip;
    emit editingFinished();
}

bool IpAddressEdit::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (!chain.contains(field))
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        // The entry goes on in another part, and in the part's own menu; it ends when the focus leaves the
        // editor or a command ends it where it is (the focus stays in the part).
        const QWidget *next = QApplication::focusWidget();
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason
            && (next == field || !chain.contains(next)))
            endEntry(next != field);
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            endEntry(false);
            return QWidget::eventFilter(watched, event);
        }
        // After three digits the editor moved on by itself: the dot the user
        // types next ends the number already ended and moves nothing.
        const bool movedByDigits = movedOnFrom && movedOnFrom != field;
        movedOnFrom = nullptr;
        if (key->text() == QLatin1String(".")) {
            if (!movedByDigits)
                focusNextField(field);
            return true;
        }
        if (key->key() == Qt::Key_Backspace && field->text().isEmpty())
            chain.movePreviousFrom(field);
    }
    return QWidget::eventFilter(watched, event);
}
