/*
 * Shows the data of the selected coupler in read-only fields, and those of one of its sub-modules
 * in a group box below. The constructor builds the rows through addField, and retranslate then
 * sets all captions and has fitCaptions line them up. showModule remembers the coupler in shown,
 * which the two buttons act on, and clearAll forgets it. The sub-module part is filled and emptied
 * separately, so showing a coupler does not clear it.
 */
#include "moduleinfoForm.h"

#include "module.h"
#include "submodule.h"

#include <dunmeretool/link/IPModfiy_Dialog.h>

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

moduleinfoForm::moduleinfoForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("moduleinfoForm"));
    resize(326, 335);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *inner = new QWidget(this);
    inner->setObjectName(QStringLiteral("widget"));
    auto *fields = new QVBoxLayout(inner);
    fields->setSpacing(0);
    fields->setContentsMargins(1, 1, 1, 1);
    // addField also sets the caption pointer passed to it, so these calls must come before
    // anything that uses the captions, such as retranslate.
    moduletype = addField(fields, typeCaption, "moduletype");
    moduletype->setMaximumHeight(20);
    macadd = addField(fields, macCaption, "macadd");
    ipadd = addField(fields, label_10, "ipadd");
    label_10->setObjectName(QStringLiteral("label_10"));
    pushButton_IP = new QPushButton(inner);
    pushButton_IP->setObjectName(QStringLiteral("pushButton_IP"));
    pushButton_IP->setMaximumWidth(48);
    // Puts the button into the row that was added last, the address row, so this has to come
    // before the next addField on this layout. The cast holds because addField builds its rows as
    // QHBoxLayout.
    static_cast<QHBoxLayout *>(fields->itemAt(fields->count() - 1)->layout())->addWidget(pushButton_IP);
    submodulenum = addField(fields, countCaption, "submodulenum");
    firmware = addField(fields, firmwareCaption, "firmware");
    interbusver = addField(fields, busCaption, "interbusver");
    auto *sizeCaptions = new QHBoxLayout;
    auto *sizes = new QHBoxLayout;
    // Each entry points to the members to fill, so a caption and its field are made in the same
    // pass and stand at the same place in the two rows.
    const struct {
        const char *name;
        QLineEdit **field;
        QLabel **caption;
    } sizeFields[] = {{"InsizelineEdit", &InsizelineEdit, &inSizeCaption},
                      {"OutsizelineEdit", &OutsizelineEdit, &outSizeCaption},
                      {"ConfsizelineEdit", &ConfsizelineEdit, &paramSizeCaption}};
    for (const auto &f : sizeFields) {
        *f.caption = new QLabel(inner);
        sizeCaptions->addWidget(*f.caption);
        *f.field = new QLineEdit(inner);
        (*f.field)->setObjectName(QLatin1String(f.name));
        (*f.field)->setReadOnly(true);
        sizes->addWidget(*f.field);
    }
    fields->addLayout(sizeCaptions);
    fields->addLayout(sizes);
    outer->addWidget(inner);

    groupBox = new QGroupBox(this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    groupBox->setFixedHeight(100);
    auto *subFields = new QVBoxLayout(groupBox);
    subFields->setSpacing(1);
    subFields->setContentsMargins(1, 5, 1, 5);
    submoduletype = addField(subFields, subTypeCaption, "submoduletype");
    subfirmware = addField(subFields, subFirmwareCaption, "subfirmware");
    subinfo = addField(subFields, subInfoCaption, "subinfo");
    outer->addWidget(groupBox);

    auto *buttons = new QHBoxLayout;
    pushButton_2 = new QPushButton(this);
    pushButton_2->setObjectName(QStringLiteral("pushButton_2"));
    buttons->addWidget(pushButton_2);
    outer->addLayout(buttons);
    outer->addStretch(1);
    // Both buttons work on a coupler, and none is shown yet.
    pushButton_2->setEnabled(false);
    pushButton_IP->setEnabled(false);
    // Reads every caption and button, so it can run only once all of them exist.
    retranslate();
    clearSubmodule();
    // Connects the on_..._clicked slots by object name, so the names pushButton_IP and
    // pushButton_2 given above must match the slot names, and the buttons must already be children
    // of this form.
    QMetaObject::connectSlotsByName(this);
}

// Adds one row with a caption and a read-only field. The widgets start without a parent and get
// one when the row joins a layout that is set on a widget. The layout passed in must be a
// QBoxLayout, as the cast does not check it.
QLineEdit *moduleinfoForm::addField(QLayout *layout, QLabel *&caption, const char *name)
{
    auto *row = new QHBoxLayout;
    caption = new QLabel;
    caption->setFixedWidth(100);
    caption->setMinimumHeight(15);
    auto *field = new QLineEdit;
    field->setObjectName(QLatin1String(name));
    field->setReadOnly(true);
    field->setMinimumHeight(15);
    QFont italic(QStringLiteral("Arial"));
    italic.setItalic(true);
    field->setFont(italic);
    row->addWidget(caption);
    row->addWidget(field);
    static_cast<QBoxLayout *>(layout)->addLayout(row);
    return field;
}

void moduleinfoForm::retranslate()
{
    typeCaption->setText(tr("模块类型:"));
    macCaption->setText(tr("物理地址:"));
    // Passes the kind now shown, so a change of language keeps a serial coupler's caption.
    showAddressKind(serialShown);
    pushButton_IP->setText(tr("修改"));
    countCaption->setText(tr("扩展数量:"));
    firmwareCaption->setText(tr("固件版本:"));
    busCaption->setText(tr("背板版本:"));
    inSizeCaption->setText(tr("输入(字节)"));
    outSizeCaption->setText(tr("输出(字节)"));
    paramSizeCaption->setText(tr("参数(字节)"));
    groupBox->setTitle(tr("扩展模块信息"));
    subTypeCaption->setText(tr("模块类型:"));
    subFirmwareCaption->setText(tr("固件版本:"));
    subInfoCaption->setText(tr("描    述:"));
    pushButton_2->setText(tr("恢复参数默认值"));
    // Runs last because the widths depend on the texts set above.
    fitCaptions();
}

void moduleinfoForm::fitCaptions()
{
    // One column of captions, at least 100 pixels and as wide as the longest in the language shown.
    const QList<QLabel *> captions{typeCaption, macCaption, label_10, countCaption, firmwareCaption, busCaption,
                                   subTypeCaption, subFirmwareCaption, subInfoCaption};
    // If the longest text is 130 pixels wide, 4 are added and every caption becomes 134; if it is
    // 80, all stay at 100.
    int width = 100;
    for (const QLabel *caption : captions)
        width = qMax(width, caption->fontMetrics().horizontalAdvance(caption->text()) + 4);
    for (QLabel *caption : captions)
        caption->setFixedWidth(width);
}

void moduleinfoForm::showAddressKind(bool serial)
{
    serialShown = serial;
    label_10->setText(serial ? tr(" 串口号:") : tr(" IP 地址:"));
    // The two address captions differ in length, so the column is measured again.
    fitCaptions();
}

// Null leaves the panel as it was; clearAll is what empties it.
void moduleinfoForm::showModule(module *coupler)
{
    if (!coupler)
        return;
    moduletype->setText(coupler->showName);
    const bool serial = coupler->connesttype == modulebase::CONNEST_UART;
    showAddressKind(serial);
    ipadd->setText(serial ? coupler->uartcom : coupler->ip);
    macadd->setText(coupler->mac.toUpper());
    submodulenum->setText(QString::number(coupler->subnum));
    firmware->setText(coupler->softwareVer);
    InsizelineEdit->setText(coupler->inlen);
    OutsizelineEdit->setText(coupler->outlen);
    ConfsizelineEdit->setText(coupler->Paralen);
    interbusver->setText(coupler->backbusVer);
    shown = coupler;
    pushButton_2->setEnabled(true);
    // A serial coupler shows its port in this field and has no IP address to change here.
    pushButton_IP->setEnabled(!serial);
}

// Enables the three fields first, since clearSubmodule leaves them disabled. Null changes nothing.
void moduleinfoForm::showSubmodule(const submodule *sub)
{
    if (!sub)
        return;
    for (QLineEdit *field : {submoduletype, subfirmware, subinfo})
        field->setEnabled(true);
    submoduletype->setText(sub->showName);
    subfirmware->setText(sub->softwareVer);
    subinfo->setText(sub->description);
}

void moduleinfoForm::clearSubmodule()
{
    for (QLineEdit *field : {submoduletype, subfirmware, subinfo}) {
        field->clear();
        field->setEnabled(false);
    }
}

// Brings the panel back to its state after construction, with the IP caption and both buttons
// disabled. With shown null the button slots do nothing.
void moduleinfoForm::clearAll()
{
    for (QLineEdit *field : {moduletype, macadd, ipadd, submodulenum, firmware, interbusver, InsizelineEdit,
                             OutsizelineEdit, ConfsizelineEdit})
        field->clear();
    showAddressKind(false);
    clearSubmodule();
    shown = nullptr;
    pushButton_2->setEnabled(false);
    pushButton_IP->setEnabled(false);
}

void moduleinfoForm::on_pushButton_IP_clicked()
{
    if (!shown)
        return;
    IPModfiy_Dialog dialog(shown);
    // exec blocks until the dialog closes, so the dialog can live on the stack.
    dialog.exec();
}

void moduleinfoForm::on_pushButton_2_clicked()
{
    // Resets through the coupler, not through this form's fields, which hold no parameters.
    if (shown)
        shown->restoreAllDefaults();
}
