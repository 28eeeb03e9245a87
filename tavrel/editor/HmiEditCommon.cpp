/*
 * Gives dialogs their field marks, warnings and number boxes. A number box carries its own memory
 * as two dynamic properties written on filling, and reading compares the box with them to choose
 * between the filled number and the shown one. Warnings pass through one process-wide handler,
 * with a message box when it is empty.
 */
#include "HmiEditCommon.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSpinBox>

namespace {

const char kFilledNumber[] = "hmiFilledNumber";
const char kShownNumber[] = "hmiShownNumber";

template <typename Box, typename Number>
void fillNumberBox(Box *box, Number value)
{
    box->setValue(value);
    box->setProperty(kFilledNumber, value);
    // Read back after setValue, which clamps and rounds: 2.0004 in a box of three digits is kept
    // as filled 2.0004, shown 2.0.
    box->setProperty(kShownNumber, box->value());
}

// False for a box never filled, as the property is then invalid; a number changed and set back to
// the shown one counts as left.
template <typename Box>
bool leftAsFilled(const Box *box)
{
    const QVariant shown = box->property(kShownNumber);
    return shown.isValid() && shown == QVariant(box->value());
}

template <typename Box>
auto numberBoxValue(const Box *box)
{
    using Number = decltype(box->value());
    return leftAsFilled(box) ? box->property(kFilledNumber).template value<Number>() : box->value();
}

HmiEditWarningHandler &warningHandler()
{
    static HmiEditWarningHandler handler;
    return handler;
}

} // namespace

QLabel *hmiRequiredFieldLabel(const QString &caption, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    // Escaped because the label is rich text: a caption's "<" or "&" would otherwise be read as
    // markup.
    label->setText(caption.toHtmlEscaped() + QStringLiteral(" <span style=\"color:#d32f2f;\">*</span>"));
    return label;
}

QString hmiInvalidFieldStyle()
{
    return QStringLiteral(
        "QLineEdit, QComboBox, QAbstractSpinBox {border: 1px solid #d32f2f;border-radius: 2px;padding: 1px;}");
}

void hmiMarkInvalidField(QWidget *field, bool invalid)
{
    if (field)
        field->setStyleSheet(invalid ? hmiInvalidFieldStyle() : QString());
}

void hmiEditWarning(QWidget *parent, const QString &text)
{
    if (warningHandler()) {
        warningHandler()(parent, text);
        return;
    }
    QMessageBox::warning(parent, QCoreApplication::translate("HmiManagerFrame", "HMI"), text, QMessageBox::Ok);
}

HmiEditWarningHandler hmiSetEditWarningHandler(HmiEditWarningHandler handler)
{
    HmiEditWarningHandler old = warningHandler();
    warningHandler() = std::move(handler);
    return old;
}

bool hmiRefuseField(QWidget *dialog, QWidget *field, const QString &message)
{
    hmiMarkInvalidField(field, true);
    // Mark and focus come before the warning, since the message box blocks until it is closed.
    field->setFocus();
    hmiEditWarning(dialog, message);
    return false;
}

void hmiSetFormRowShown(QFormLayout *form, QWidget *field, bool shown)
{
    field->setVisible(shown);
    if (QWidget *label = form->labelForField(field))
        label->setVisible(shown);
}

void hmiFillNumberBox(QDoubleSpinBox *box, double value)
{
    fillNumberBox(box, value);
}

void hmiFillNumberBox(QSpinBox *box, int value)
{
    fillNumberBox(box, value);
}

double hmiNumberBoxValue(const QDoubleSpinBox *box)
{
    return numberBoxValue(box);
}

int hmiNumberBoxValue(const QSpinBox *box)
{
    return numberBoxValue(box);
}

bool hmiNumberBoxLeftAsFilled(const QDoubleSpinBox *box)
{
    return leftAsFilled(box);
}

void hmiShowNumberWithin(QSpinBox *box, int value, int lowest, int highest)
{
    // The range is widened first, or setValue would clamp: 150 with 0..100 gives 0..150.
    box->setRange(qMin(lowest, value), qMax(highest, value));
    box->setValue(value);
}
