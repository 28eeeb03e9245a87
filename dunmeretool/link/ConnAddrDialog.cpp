#include "ConnAddrDialog.h"

#include "ConnectionAddress.h"
#include <foundation/widgets/IpAddressEdit.h>

#include <dunmeretool/shell/TitleForm.h>
#include <dunmeretool/widgets/DialogStyle.h>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPortInfo>
#include <QVBoxLayout>

ConnAddrDialog::ConnAddrDialog(const QString &text, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ConnAddrDialog"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(styledDialogSheet()
                  + QStringLiteral("QRadioButton { spacing: 6px; }QComboBox { min-height: 24px; max-height: 24px; }"
                                   "QPushButton { min-height: 24px; min-width: 64px; }"));
    setFixedSize(340, 168);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 8);
    column->setSpacing(0);
    auto *title = new TitleForm(this);
    title->hideMaxButton();
    title->setHostWindow(this);
    title->setFixedHeight(28);
    title->setTitleText(tr("连接设置"));
    column->addWidget(title);
    column->addSpacing(8);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(12, 0, 12, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(1, 1);
    network = new QRadioButton(tr("网络"), this);
    serial = new QRadioButton(tr("COM"), this);
    none = new QRadioButton(tr("无"), this);
    for (QRadioButton *radio : {network, serial, none})
        radio->setFixedWidth(52);
    ipField = new IpAddressEdit(this);
    ipField->setFixedHeight(24);
    ports = new QComboBox(this);
    ports->setEditable(false);
    for (const QSerialPortInfo &port : QSerialPortInfo::availablePorts())
        ports->addItem(port.portName());
    grid->addWidget(network, 0, 0);
    grid->addWidget(ipField, 0, 1);
    grid->addWidget(serial, 1, 0);
    grid->addWidget(ports, 1, 1);
    grid->addWidget(none, 2, 0);
    column->addLayout(grid);
    column->addSpacing(8);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 0, 12, 0);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto *ok = new QPushButton(tr("确定"), this);
    auto *cancel = new QPushButton(tr("取消"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    column->addLayout(buttons);

    const int kind = classifyAddress(text);
    if (kind == AddressNetwork) {
        network->setChecked(true);
        ipField->setIP(text.simplified());
    } else {
        ipField->setIP(QStringLiteral("192.168.0.1"));
        if (kind == AddressSerial) {
            serial->setChecked(true);
            int index = ports->findText(text.simplified(), Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (index < 0) {
                ports->insertItem(0, text.simplified());
                index = 0;
            }
            ports->setCurrentIndex(index);
        } else {
            none->setChecked(true);
        }
    }
    for (QRadioButton *radio : {network, serial, none})
        connect(radio, &QRadioButton::toggled, this, &ConnAddrDialog::onModeChanged);
    connect(ok, &QPushButton::clicked, this, &ConnAddrDialog::onOkClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    onModeChanged();
}

QString ConnAddrDialog::address() const
{
    if (serial->isChecked())
        return ports->currentText().simplified();
    if (none->isChecked())
        return QStringLiteral("0.0.0.0");
    return ipField->getIP().simplified();
}

int ConnAddrDialog::addressKind() const
{
    if (serial->isChecked())
        return AddressSerial;
    return none->isChecked() ? AddressUnset : AddressNetwork;
}

void ConnAddrDialog::onModeChanged()
{
    ipField->setEnabled(!serial->isChecked() && !none->isChecked());
    ports->setEnabled(serial->isChecked());
}

void ConnAddrDialog::onOkClicked()
{
    if (serial->isChecked()) {
        if (!address().isEmpty())
            accept();
        else
            QMessageBox::information(this, tr("提示"), tr("请选择串口号"), QMessageBox::Ok);
    } else if (none->isChecked()) {
        accept();
    } else if (!address().isEmpty() && isIpv4Address(address())) {
        accept();
    } else {
        QMessageBox::information(this, tr("提示"), tr("请输入IP地址"), QMessageBox::Ok);
    }
}
