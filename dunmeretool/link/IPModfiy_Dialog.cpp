#include "IPModfiy_Dialog.h"

#include <foundation/widgets/IpAddressEdit.h>
#include "TCPThread.h"

#include <dunmeretool/model/module.h>
#include <dunmeretool/shell/TitleForm.h>
#include <dunmeretool/widgets/DialogStyle.h>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

IpAddressEdit *addressRow(QWidget *box, QVBoxLayout *column, const char *layoutName, const char *labelName,
                      const QString &caption)
{
    auto *row = new QHBoxLayout;
    row->setObjectName(QLatin1String(layoutName));
    auto *label = new QLabel(caption, box);
    label->setObjectName(QLatin1String(labelName));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    label->setFixedWidth(qMax(60, label->sizeHint().width()));
    row->addWidget(label);
    auto *field = new IpAddressEdit(box);
    row->addWidget(field);
    column->addLayout(row);
    return field;
}

} // namespace

IPModfiy_Dialog::IPModfiy_Dialog(module *coupler_, QWidget *parent) : QDialog(parent), coupler(coupler_)
{
    setObjectName(QStringLiteral("IPModfiy_Dialog"));
    resize(295, 238);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setStyleSheet(styledDialogSheet());
    auto *column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    auto *title = TitleForm::forDialog(this, "widget", QStringLiteral(":/new/prefix1/img/ip.png"), tr("修改 IP"));
    title->setMaximumHeight(30);
    column->addWidget(title);
    auto *box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("groupBox"));
    column->addWidget(box);
    auto *inner = new QVBoxLayout(box);
    inner->setObjectName(QStringLiteral("verticalLayout_2"));
    inner->setSpacing(5);
    inner->setContentsMargins(8, 8, 8, 8);
    ipField = addressRow(box, inner, "horizontalLayout_ip", "label", tr("IP  地址"));
    maskField = addressRow(box, inner, "horizontalLayout_mask", "label_2", tr("子网掩码"));
    gatewayField = addressRow(box, inner, "horizontalLayout_getway", "label_3", tr("默认网关"));
    info = new QLabel(box);
    info->setObjectName(QStringLiteral("info"));
    inner->addWidget(info);
    auto *button = new QPushButton(tr("修改"), box);
    button->setObjectName(QStringLiteral("pushButton"));
    button->setMinimumHeight(40);
    inner->addWidget(button);
    if (coupler) {
        ipField->setIP(coupler->connAddr);
        gatewayField->setIP(coupler->gateway);
        maskField->setIP(coupler->mask);
    }
    QMetaObject::connectSlotsByName(this);
}

QByteArray IPModfiy_Dialog::networkBlock(const QString &ip, const QString &gateway, const QString &mask)
{
    QByteArray block;
    for (const QString &address : {ip, gateway, mask}) {
        const QStringList parts = address.split(QLatin1Char('.'));
        for (int i = 0; i < 4; ++i)
            block.append(char(parts.value(i).toInt()));
    }
    return block;
}

void IPModfiy_Dialog::on_pushButton_clicked()
{
    if (!coupler)
        return;
    TCPThread worker;
    const int result =
        worker.writeNetworkSettings(coupler->ip, networkBlock(ipField->getIP(), gatewayField->getIP(), maskField->getIP()));
    info->setText(result == 0 ? tr("IP地址已修改 重新扫描模块") : tr("IP地址修改失败"));
}
