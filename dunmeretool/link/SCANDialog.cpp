#include "SCANDialog.h"

#include <foundation/widgets/DroppedInput.h>
#include <foundation/widgets/IpAddressEdit.h>
#include "TCPThread.h"
#include "uartthread.h"

#include <dunmeretool/shell/TitleForm.h>
#include <dunmeretool/shell/ToolState.h>
#include <dunmeretool/widgets/DialogStyle.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkInterface>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPortInfo>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kRefreshMs = 1500;

QString firstWord(const QString &text) { return text.section(QLatin1Char(' '), 0, 0); }

QLabel *fixedLabel(const QString &text, QWidget *parent, const char *name, int width)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFixedSize(width, 26);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QGroupBox *groupBox(QWidget *parent, const char *name)
{
    auto *box = new QGroupBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return box;
}

} // namespace

SCANDialog::SCANDialog(QWidget *parent) : QDialog(parent), refreshTimer(new QTimer(this))
{
    buildForm();
    for (const QHostAddress &address : QNetworkInterface::allAddresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.toString().contains(QLatin1String("127.0.")))
            comboBox_Local->addItem(address.toString());
    refreshPorts();
    connect(refreshTimer, &QTimer::timeout, this, &SCANDialog::refreshSerialPortsIfNeeded);
    refreshTimer->start(kRefreshMs);
    pushButton_2->setEnabled(false);
    checkBoxGetParam->setChecked(true);
    checkBoxGetParam->hide();
    QMetaObject::connectSlotsByName(this);
}

SCANDialog::~SCANDialog() { releaseNetworkScan(); }

void SCANDialog::buildForm()
{
    setObjectName(QStringLiteral("SCANDialog"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFixedSize(500, 290);
    setStyleSheet(styledDialogSheet()
                  + QStringLiteral("QDialog QGroupBox{margin-top:0px;padding:0px;border:1px solid %1;}"
                                   "QDialog QGroupBox::title{subcontrol-origin: margin;left:0px; top:0px;padding:0px; "
                                   "margin:0px;height:0px; width:0px;}QDialog QComboBox, QDialog "
                                   "QProgressBar{min-height:26px; max-height:26px;}QDialog "
                                   "QProgressBar{min-height:22px; max-height:22px;}")
                        .arg(QStringLiteral("#B0C4DE")));
    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setObjectName(QStringLiteral("mainLayout"));
    mainLayout->setSpacing(0);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    auto *title = TitleForm::forDialog(this, "widgetTitle", QStringLiteral(":/new/prefix1/img/scan1.png"), tr("扫描模块"));
    title->setFixedHeight(32);
    title->setStyleSheet(QStringLiteral("background-color: rgb(0, 64, 152);"));
    mainLayout->addWidget(title);
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("widget"));
    mainLayout->addWidget(body);
    auto *column = new QVBoxLayout(body);
    column->setObjectName(QStringLiteral("verticalLayout_4"));
    column->setSpacing(4);
    column->setContentsMargins(12, 6, 12, 8);

    radioButton_net = new QRadioButton(tr("网络"), body);
    radioButton_net->setObjectName(QStringLiteral("radioButton_net"));
    radioButton_net->setChecked(true);
    column->addWidget(radioButton_net);
    groupBox_net = groupBox(body, "groupBox_net");
    auto *net = new QGridLayout(groupBox_net);
    net->setObjectName(QStringLiteral("gridLayout_net"));
    net->setContentsMargins(8, 6, 8, 6);
    net->setColumnStretch(1, 1);
    net->setColumnStretch(3, 1);
    net->addWidget(fixedLabel(tr("本地IP"), groupBox_net, "label_5", 88), 0, 0);
    comboBox_Local = new QComboBox(groupBox_net);
    comboBox_Local->setObjectName(QStringLiteral("comboBox_Local"));
    comboBox_Local->setFixedHeight(26);
    net->addWidget(comboBox_Local, 0, 1, 1, 3);
    net->addWidget(fixedLabel(tr("IP地址范围："), groupBox_net, "label", 88), 1, 0);
    StartIP = new IpAddressEdit(groupBox_net);
    StartIP->setObjectName(QStringLiteral("StartIP"));
    EndIP = new IpAddressEdit(groupBox_net);
    EndIP->setObjectName(QStringLiteral("EndIP"));
    for (IpAddressEdit *field : {StartIP, EndIP}) {
        field->setMinimumWidth(120);
        field->setFixedHeight(26);
    }
    net->addWidget(StartIP, 1, 1);
    QLabel *arrow = fixedLabel(QStringLiteral("→"), groupBox_net, "label_2", 24);
    arrow->setAlignment(Qt::AlignCenter);
    net->addWidget(arrow, 1, 2);
    net->addWidget(EndIP, 1, 3);
    column->addWidget(groupBox_net);

    radioButton_com = new QRadioButton(tr("USB"), body);
    radioButton_com->setObjectName(QStringLiteral("radioButton_com"));
    column->addWidget(radioButton_com);
    groupBox_com = groupBox(body, "groupBox_com");
    auto *com = new QGridLayout(groupBox_com);
    com->setObjectName(QStringLiteral("gridLayout_com"));
    com->setContentsMargins(8, 6, 8, 6);
    com->setColumnStretch(1, 1);
    com->addWidget(fixedLabel(tr("串口"), groupBox_com, "label_com", 88), 0, 0);
    comboBox = new QComboBox(groupBox_com);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    comboBox->setFixedHeight(26);
    com->addWidget(comboBox, 0, 1);
    column->addWidget(groupBox_com);

    progressBar = new QProgressBar(body);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setFixedHeight(22);
    progressBar->setValue(0);
    column->addWidget(progressBar);
    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_5"));
    buttons->setSpacing(8);
    buttons->addStretch();
    checkBoxGetParam = new QCheckBox(tr("获取参数"), body);
    checkBoxGetParam->setObjectName(QStringLiteral("checkBoxGetParam"));
    buttons->addWidget(checkBoxGetParam);
    pushButton = new QPushButton(tr("开始"), body);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton_2 = new QPushButton(tr("停止"), body);
    pushButton_2->setObjectName(QStringLiteral("pushButton_2"));
    for (QPushButton *button : {pushButton, pushButton_2}) {
        button->setFixedSize(90, 30);
        buttons->addWidget(button);
    }
    column->addLayout(buttons);
    StartIP->setIP(QStringLiteral("192.168.0.1"));
    EndIP->setIP(QStringLiteral("192.168.0.255"));
}

void SCANDialog::setScanRange(const QString &start, const QString &end)
{
    StartIP->setIP(start);
    EndIP->setIP(end);
}

QString SCANDialog::startAddress() const { return StartIP->getIP(); }

QString SCANDialog::endAddress() const { return EndIP->getIP(); }

bool SCANDialog::getParamChecked() const { return checkBoxGetParam->isChecked(); }

void SCANDialog::refreshPorts()
{
    const QString remembered = comboBox->count() > 0 ? firstWord(comboBox->currentText()) : QString();
    comboBox->clear();
    for (const QSerialPortInfo &port : QSerialPortInfo::availablePorts())
        comboBox->addItem(QStringLiteral("%1 (%2 %3)").arg(port.portName(), port.manufacturer(), port.description()));
    int chosen = comboBox->count() > 0 ? 0 : -1;
    for (int i = 0; !remembered.isEmpty() && i < comboBox->count(); ++i)
        if (firstWord(comboBox->itemText(i)) == remembered) {
            chosen = i;
            break;
        }
    comboBox->setCurrentIndex(chosen);
    applyHostMode();
}

void SCANDialog::applyHostMode()
{
    const int mode = toolHostMode();
    const bool network = mode != 2;
    const bool serial = (mode == 0 || mode == 2) && comboBox->count() > 0;
    radioButton_net->setEnabled(network);
    radioButton_com->setEnabled(serial);
    if (serial && network) {
        if (!radioButton_com->isChecked())
            radioButton_net->setChecked(true);
        groupBox_net->setEnabled(!radioButton_com->isChecked());
        groupBox_com->setEnabled(radioButton_com->isChecked());
    } else if (serial) {
        radioButton_com->setChecked(true);
        groupBox_net->setEnabled(false);
        groupBox_com->setEnabled(true);
    } else {
        // Exclusive buttons cannot both be unchecked directly.
        radioButton_net->setAutoExclusive(false);
        radioButton_com->setAutoExclusive(false);
        radioButton_net->setChecked(network);
        radioButton_com->setChecked(false);
        radioButton_net->setAutoExclusive(true);
        radioButton_com->setAutoExclusive(true);
        groupBox_net->setEnabled(network);
        groupBox_com->setEnabled(false);
    }
}

void SCANDialog::refreshSerialPortsIfNeeded()
{
    if (radioButton_com->isChecked() && !scanning)
        refreshPorts();
}

void SCANDialog::on_radioButton_net_clicked()
{
    const bool net = radioButton_net->isChecked();
    groupBox_net->setEnabled(net);
    groupBox_com->setEnabled(!net);
    pushButton_2->setEnabled(net);
}

void SCANDialog::on_radioButton_com_clicked()
{
    const bool com = radioButton_com->isChecked();
    groupBox_net->setEnabled(!com);
    groupBox_com->setEnabled(com);
    pushButton_2->setEnabled(!com);
}

void SCANDialog::on_pushButton_clicked()
{
    connType = radioButton_net->isChecked() ? modulebase::CONNEST_NET
                                            : (radioButton_com->isChecked() ? modulebase::CONNEST_UART : 255);
    if (radioButton_net->isChecked())
        startNetworkScan();
    else if (radioButton_com->isChecked() && comboBox->count() > 0)
        runSerialScan();
}

void SCANDialog::startNetworkScan()
{
    scanning = true;
    const QString start = StartIP->getIP();
    const QString end = EndIP->getIP();
    progressBar->setRange(0, end.section(QLatin1Char('.'), 3, 3).toInt() - start.section(QLatin1Char('.'), 3, 3).toInt());
    progressBar->setValue(0);
    comstr.clear();
    scanThread = new QThread;
    scanWorker = new TCPThread;
    scanWorker->hostAddress = comboBox_Local->currentText();
    connect(scanWorker, &TCPThread::Sendmodule, this, &SCANDialog::Getmoduleinfo);
    connect(scanWorker, &TCPThread::SendmodulePrm, this, &SCANDialog::GetmoduleinfoPrm);
    connect(scanWorker, &TCPThread::SendCurIP, this, &SCANDialog::SetCurScanIP);
    // Direct: the thread must be able to end while the dialog waits for it.
    connect(scanWorker, &TCPThread::finished, scanThread, &QThread::quit, Qt::DirectConnection);
    connect(scanWorker, &TCPThread::finished, this, &SCANDialog::Sancefinished);
    connect(this, QOverload<const QString &, const QString &>::of(&SCANDialog::startscan), scanWorker,
            &TCPThread::Scanmodulestart);
    scanWorker->moveToThread(scanThread);
    scanThread->start(QThread::InheritPriority);
    emit startscan(start, end);
    emit startscan(QStringLiteral("eth"));
    pushButton_2->setEnabled(true);
    pushButton->setEnabled(false);
}

void SCANDialog::runSerialScan()
{
    scanning = true;
    comstr = firstWord(comboBox->currentText());
    uartthread worker(comstr);
    connect(&worker, &uartthread::Sendmodule, this, &SCANDialog::Getmoduleinfo);
    connect(&worker, &uartthread::SendmodulePrm, this, &SCANDialog::GetmoduleinfoPrm);
    emit startscan(comstr);
    worker.readModule();
    worker.disconnect(this);
    Sancefinished();
}

void SCANDialog::Getmoduleinfo(const QByteArray &info)
{
    emit Sendmodule(info, modulebase::CONNEST_TYPE(connType));
}

void SCANDialog::GetmoduleinfoPrm(const QByteArray &frame) { emit SendmodulePrm(frame); }

void SCANDialog::SetCurScanIP(const QString &) { progressBar->setValue(progressBar->value() + 1); }

void SCANDialog::on_pushButton_2_clicked()
{
    if (scanWorker)
        scanWorker->stopRequested.storeRelaxed(1);
}

void SCANDialog::releaseNetworkScan()
{
    if (!scanThread)
        return;
    scanWorker->disconnect(this);
    disconnect(scanWorker);
    scanWorker->stopRequested.storeRelaxed(1);
    // Replies still on their way are dropped; the worker ends after the address it is on. The user's input
    // meanwhile is dropped too, so that no scan starts before this one is gone.
    const DroppedInput dropped;
    while (!scanThread->wait(20))
        QCoreApplication::processEvents();
    delete scanThread;
    delete scanWorker;
    scanThread = nullptr;
    scanWorker = nullptr;
}

void SCANDialog::Sancefinished()
{
    scanning = false;
    pushButton->setText(tr("重新开始"));
    pushButton->setEnabled(true);
    pushButton_2->setEnabled(false);
    if (radioButton_net->isChecked())
        releaseNetworkScan();
    emit endscan();
    QMessageBox::information(this, tr("提示"), tr("扫描完成"), QMessageBox::Ok);
}

void SCANDialog::reject()
{
    releaseNetworkScan();
    scanning = false;
    QDialog::reject();
}

void SCANDialog::on_closebutton_clicked() { reject(); }
