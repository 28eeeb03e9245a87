/*
 * Shows 16-bit registers as buttons with hexadecimal text and breaks them down into bits in a
 * popup at the mouse position. A status popup, or a read-only control popup, is visible while the
 * mouse button is held: the press shows it and sets popupShown, the release in RegisterButton
 * hides it. A writable control register runs its dialog modally instead and reports the accepted
 * value through modfiyvalue. setValue on either button updates popup and text together, so the two
 * agree before the next press.
 */
#include "TempRegisterWidgets.h"

#include <dunmeretool/widgets/DialogStyle.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

const char *const kButtonStyle = "QPushButton{border-width:0;border-style:outset}";

// The layout is returned without a parent; the addLayout call at the caller takes it over.
QHBoxLayout *row(const char *name, QWidget *left, QWidget *right)
{
    auto *layout = new QHBoxLayout;
    layout->setObjectName(QLatin1String(name));
    layout->setSpacing(0);
    layout->addWidget(left);
    layout->addWidget(right);
    return layout;
}

QLabel *label(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

StateShowForm::StateShowForm(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool),
      label_enable(label("label_enable", QStringLiteral("0"), this)),
      label_inputalarm(label("label_inputalarm", QStringLiteral("0"), this)),
      label_tunestate(label("label_tunestate", QStringLiteral("0"), this))
{
    setObjectName(QStringLiteral("StateShowForm"));
    setStyleSheet(QStringLiteral("QWidget { border: 1px solid #B0C4DE; background-color: #F5F5F5; }"));
    resize(104, 75);
    setWindowTitle(QStringLiteral("Form"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(3, 3, 3, 3);
    grid->addLayout(row("horizontalLayout", label("label", QStringLiteral("Enable:"), this), label_enable), 0, 0);
    grid->addLayout(row("horizontalLayout_3", label("label_4", QStringLiteral("Input_alarm:"), this), label_inputalarm),
                    1, 0);
    grid->addLayout(row("horizontalLayout_4", label("label_5", QStringLiteral("Tune_state:"), this), label_tunestate),
                    2, 0);
}

// Bits 0, 1 and 2 are enable, input alarm and tune state, in the order of the array; higher bits
// are ignored. A value of 5 shows 1, 0, 1.
void StateShowForm::setState(uint16_t value)
{
    QLabel *bits[] = {label_enable, label_inputalarm, label_tunestate};
    for (int bit = 0; bit < 3; ++bit)
        bits[bit]->setText(value & (1u << bit) ? QStringLiteral("1") : QStringLiteral("0"));
}

TempCtrlRegDialog::TempCtrlRegDialog(bool readOnly, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint),
      checkBox_enable(new QCheckBox(this)),
      checkBox_tune(new QCheckBox(this)),
      pushButton_close(new QPushButton(tr("取消"), this)),
      pushButton_OK(new QPushButton(tr("写入"), this))
{
    setObjectName(QStringLiteral("TempCtrlRegDialog"));
    setStyleSheet(styledDialogSheet());
    resize(160, 73);
    setWindowTitle(tr("控制寄存器"));
    checkBox_enable->setObjectName(QStringLiteral("checkBox_enable"));
    checkBox_tune->setObjectName(QStringLiteral("checkBox_tune"));
    pushButton_close->setObjectName(QStringLiteral("pushButton_close"));
    pushButton_OK->setObjectName(QStringLiteral("pushButton_OK"));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(3);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(row("horizontalLayout", label("label", QStringLiteral("Enable"), this), checkBox_enable));
    layout->addLayout(row("horizontalLayout_2", label("label_2", tr("参数识别启动"), this), checkBox_tune));
    layout->addLayout(row("horizontalLayout_3", pushButton_close, pushButton_OK));
    // A read-only popup vanishes when the mouse button is released, so buttons on it could not be
    // reached.
    if (readOnly) {
        pushButton_close->hide();
        pushButton_OK->hide();
    }
    QMetaObject::connectSlotsByName(this);
}

void TempCtrlRegDialog::setRegisterValue(uint16_t v)
{
    // The whole word is kept, not just the two bits with a check box, because registerValue needs
    // the others to rebuild it.
    value = v;
    checkBox_enable->setChecked(v & 0x1);
    checkBox_tune->setChecked(v & 0x4);
}

// Replaces bits 0 and 2 by the check boxes and passes the rest of the last set value through. From
// 0x0013 with enable cleared and tune ticked, the mask leaves 0x0012 and the result is 0x0016.
uint16_t TempCtrlRegDialog::registerValue()
{
    value = uint16_t((value & ~0x5u) | (checkBox_enable->isChecked() ? 0x1u : 0u) | (checkBox_tune->isChecked() ? 0x4u : 0u));
    return value;
}

// The result given here is what exec() returns in Ctrlshowline, where only Accepted leads to a new
// value.
void TempCtrlRegDialog::on_pushButton_OK_clicked() { accept(); }
void TempCtrlRegDialog::on_pushButton_close_clicked() { reject(); }

// The base class just keeps the popup pointer; freeing the popup is up to the derived class that
// created it.
RegisterButton::RegisterButton(QWidget *popup, QWidget *parent) : QPushButton(parent), popup(popup)
{
    setStyleSheet(QLatin1String(kButtonStyle));
}

QString RegisterButton::registerText(uint16_t value)
{
    // Always four digits: 0x1A becomes 16#001A. toUpper is applied to the digits alone.
    return QStringLiteral("16#") + QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

// Only moves the popup and says whether it may be opened. The caller shows it and sets popupShown,
// since a modal dialog must not set that flag.
bool RegisterButton::showPopupAt(const QPoint &globalPos)
{
    if (popupShown)
        return false;
    popup->move(globalPos);
    return true;
}

void RegisterButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Without the flag a release would also hide a popup that no press had shown.
    if (popupShown) {
        popup->hide();
        popupShown = false;
    }
    QPushButton::mouseReleaseEvent(event);
}

Regshowline::Regshowline(QWidget *parent) : RegisterButton(new StateShowForm, parent), form(static_cast<StateShowForm *>(popup))
{
}

Regshowline::~Regshowline()
{
    // The form was created without a parent so that it is a window of its own, hence no parent
    // deletes it.
    delete form;
}

void Regshowline::setValue(uint16_t v)
{
    form->setState(v);
    setText(registerText(v));
}

void Regshowline::mousePressEvent(QMouseEvent *event)
{
    if (showPopupAt(event->globalPos())) {
        form->show();
        popupShown = true;
    }
    QPushButton::mousePressEvent(event);
}

// The dialog is created parentless because the base class needs it first. Passing its window flags
// to setParent keeps it a separate window; setParent without flags would clear them and embed it
// in the button.
Ctrlshowline::Ctrlshowline(bool readOnly, QWidget *parent)
    : RegisterButton(new TempCtrlRegDialog(readOnly), parent),
      dialog(static_cast<TempCtrlRegDialog *>(popup)),
      readOnly(readOnly)
{
    // Made before the button existed; the button owns it from here on.
    dialog->setParent(this, dialog->windowFlags());
}

void Ctrlshowline::setValue(uint16_t v)
{
    dialog->setRegisterValue(v);
    setText(registerText(v));
}

void Ctrlshowline::mousePressEvent(QMouseEvent *event)
{
    if (showPopupAt(event->globalPos())) {
        // The read-only dialog is shown without blocking, so the release event can hide it. The
        // writable one blocks in exec() until it is closed and leaves popupShown false.
        if (readOnly) {
            dialog->show();
            popupShown = true;
        } else if (dialog->exec() == QDialog::Accepted) {
            const uint16_t value = dialog->registerValue();
            setText(registerText(value));
            // Emitted on acceptance even if the value is unchanged; a rejected dialog leaves the
            // text as it was and emits nothing.
            emit modfiyvalue(value);
        }
    }
    QPushButton::mousePressEvent(event);
}
