#include "RestoresetDialog.h"

#include <foundation/widgets/IpAddressEdit.h>
#include "ModuleLink.h"

#include <dunmeretool/model/menubase.h>
#include <dunmeretool/shell/TitleForm.h>
#include <dunmeretool/shell/ToolState.h>
#include <dunmeretool/widgets/DialogStyle.h>

#include <QDomDocument>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QUdpSocket>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kTickMs = 100;
constexpr int kDefaultScanSeconds = 5;
constexpr int kCommandPauseMs = 5;
constexpr int kAssignmentSettleMs = 100;

QTableWidgetItem *fixedItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

QPushButton *commandButton(QWidget *parent, QHBoxLayout *row, const char *name, const QString &text)
{
    row->addStretch();
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumHeight(25);
    row->addWidget(button);
    return button;
}

} // namespace

RestoresetDialog::RestoresetDialog(QWidget *parent) : QDialog(parent), scanTimer(new QTimer(this))
{
    buildForm();
    loadFamilyNames();
    connect(scanTimer, &QTimer::timeout, this, &RestoresetDialog::timerout);
    setCommandsEnabled(false);
    for (QUdpSocket *socket : broadcast.sockets())
        connect(socket, &QUdpSocket::readyRead, this, &RestoresetDialog::messageReceive);
    QMetaObject::connectSlotsByName(this);
}

RestoresetDialog::~RestoresetDialog() = default;

void RestoresetDialog::buildForm()
{
    setObjectName(QStringLiteral("RestoresetDialog"));
    resize(849, 487);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setStyleSheet(styledDialogSheet());
    auto *column = new QVBoxLayout(this);
    column->setSpacing(1);
    column->setContentsMargins(0, 0, 0, 0);
    auto *title = TitleForm::forDialog(this, "widget", QStringLiteral(":/new/prefix1/img/rev.png"), tr("工厂工具"));
    title->setMinimumHeight(32);
    column->addWidget(title);
    tableWidget = new QTableWidget(0, 6, this);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    tableWidget->setHorizontalHeaderLabels({tr("MAC"), tr("IP地址"), tr("子网掩码"), tr("默认网关"), tr("模块名称"), tr("状态")});
    // The address columns fit three-digit octets in the address editors.
    const int widths[] = {140, 160, 160, 160, 120};
    for (int c = 0; c < 5; ++c)
        tableWidget->setColumnWidth(c, widths[c]);
    tableWidget->setShowGrid(true);
    tableWidget->setStyleSheet(QString());
    tableWidget->horizontalHeader()->setStyleSheet(headerSectionSheet());
    connect(tableWidget->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &RestoresetDialog::tablewidgetSectionClicked);
    column->addWidget(tableWidget);
    auto *commands = new QHBoxLayout;
    commands->setObjectName(QStringLiteral("horizontalLayout"));
    auto *timeLabel = new QLabel(tr("扫描时间"), this);
    timeLabel->setObjectName(QStringLiteral("label"));
    timeLabel->setMinimumHeight(30);
    commands->addWidget(timeLabel);
    lineEdit = new QLineEdit(QStringLiteral("5"), this);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    lineEdit->setMinimumSize(30, 30);
    lineEdit->setMaximumWidth(50);
    lineEdit->setLayoutDirection(Qt::LeftToRight);
    lineEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    commands->addWidget(lineEdit);
    auto *seconds = new QLabel(QStringLiteral(":S"), this);
    seconds->setObjectName(QStringLiteral("label_2"));
    commands->addWidget(seconds);
    pushButton = commandButton(this, commands, "pushButton", tr("全局扫描"));
    pushButton_3 = commandButton(this, commands, "pushButton_3", tr("修改IP"));
    pushButton_2 = commandButton(this, commands, "pushButton_2", tr("恢复出厂设置"));
    pushButton_4 = commandButton(this, commands, "pushButton_4", tr("重启模块"));
    pushButton_4->setMinimumHeight(0);
    column->addLayout(commands);
    auto *progress = new QHBoxLayout;
    progress->setObjectName(QStringLiteral("horizontalLayout_2"));
    labelstate = new QLabel(tr("扫描中："), this);
    labelstate->setObjectName(QStringLiteral("labelstate"));
    progress->addWidget(labelstate);
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setValue(0);
    progress->addWidget(progressBar);
    column->addLayout(progress);
}

void RestoresetDialog::loadFamilyNames()
{
    familyNames.clear();
    QFile file(toolBaseDir() + QStringLiteral("/ModuleParameter/Sorvel/ModuleParameter.xml"));
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return;
    for (QDomNode node = document.documentElement().firstChild().firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement element = node.toElement();
        const QString value = element.attribute(QStringLiteral("ModuleShowName")).simplified();
        if (!value.isEmpty())
            familyNames[element.attribute(QStringLiteral("ModuleName")).simplified()] = value;
    }
}

void RestoresetDialog::setCommandsEnabled(bool enabled)
{
    for (QPushButton *button : {pushButton_2, pushButton_3, pushButton_4})
        button->setEnabled(enabled);
}

void RestoresetDialog::on_pushButton_clicked()
{
    clearRows();
    replies.clear();
    assigned.clear();
    progressBar->setValue(0);
    labelstate->setText(tr("扫描进行中:"));
    scanTime = lineEdit->text().toInt();
    // A scan without a positive time would never end.
    if (scanTime <= 0)
        scanTime = kDefaultScanSeconds;
    progressBar->setRange(0, scanTime * 10);
    operation = Scan;
    broadcast.send(QStringLiteral("Hello_module"));
    scanTimer->start(kTickMs);
}

void RestoresetDialog::timerout()
{
    progressBar->setValue(progressBar->value() + 1);
    if (progressBar->value() != scanTime * 10)
        return;
    scanTimer->stop();
    pushButton->setEnabled(true);
    setCommandsEnabled(true);
}

void RestoresetDialog::setState(int row, const QString &text, bool succeeded)
{
    auto *item = new QTableWidgetItem(text);
    if (succeeded)
        item->setBackground(QColor(155, 255, 255));
    tableWidget->setItem(row, 5, item);
}

void RestoresetDialog::on_pushButton_3_clicked()
{
    tableWidget->setEnabled(false);
    pushButton->setEnabled(false);
    pushButton_2->setEnabled(false);
    pushButton_3->setEnabled(false);
    for (int row = 0; row < tableWidget->rowCount(); ++row) {
        setState(row, tr("开始分配"), false);
        const QString mac = tableWidget->item(row, 0)->text();
        QStringList padded;
        QStringList sent;
        for (int c = 1; c <= 3; ++c) {
            auto *field = qobject_cast<IpAddressEdit *>(tableWidget->cellWidget(row, c));
            padded.append(field ? field->paddedIP(3) : QString());
            sent.append(field ? field->getIP() : QString());
        }
        assigned[mac] = sent;
        operation = AssignIp;
        broadcast.send(QStringLiteral("IPSET#MAC:%1,IP%2,MK%3,GT%4").arg(mac, padded.at(0), padded.at(1), padded.at(2)));
        waitMs(kCommandPauseMs);
    }
    waitMs(kAssignmentSettleMs);
    tableWidget->setEnabled(true);
    pushButton->setEnabled(true);
    pushButton_2->setEnabled(true);
    pushButton_3->setEnabled(true);
}

bool RestoresetDialog::confirmSegmentWide(QWidget *parent, const QString &title, const QString &what,
                                          const QStringList &interfaces)
{
    const QString text = tr("%1\n此命令不带地址：所连接网段上的所有模块都会执行，不仅是列表中的模块。\n网络接口：%2\n是否继续？")
                             .arg(what, interfaces.isEmpty() ? tr("无") : interfaces.join(QStringLiteral(", ")));
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

void RestoresetDialog::on_pushButton_2_clicked()
{
    pushButton->setEnabled(false);
    pushButton_2->setEnabled(false);
    pushButton_3->setEnabled(false);
    if (confirmSegmentWide(this, tr("恢复出厂设置"), tr("恢复出厂设置"), broadcast.interfaces())) {
        operation = FactoryReset;
        broadcast.send(QStringLiteral("Restoreset_module"));
    }
    pushButton->setEnabled(true);
    pushButton_2->setEnabled(true);
    pushButton_3->setEnabled(true);
}

void RestoresetDialog::on_pushButton_4_clicked()
{
    if (!confirmSegmentWide(this, tr("重启模块"), tr("重启模块"), broadcast.interfaces()))
        return;
    operation = Restart;
    broadcast.send(QStringLiteral("Reset_module"));
}

void RestoresetDialog::messageReceive()
{
    for (QUdpSocket *socket : broadcast.sockets()) {
        while (socket->hasPendingDatagrams()) {
            QByteArray datagram(int(qMax<qint64>(socket->pendingDatagramSize(), 0)), '\0');
            socket->readDatagram(datagram.data(), datagram.size());
            ModuleReply reply;
            if (ModuleReply::fromDatagram(datagram, reply))
                markReplyRow(reply);
        }
    }
}

void RestoresetDialog::markReplyRow(const ModuleReply &reply)
{
    for (int row = 0; row < tableWidget->rowCount(); ++row) {
        if (tableWidget->item(row, 0)->text() != reply.mac())
            continue;
        // An assignment succeeded only when the module now holds what it was sent.
        const bool done = operation == AssignIp
                              ? assigned.value(reply.mac()) == QStringList{reply.ip(), reply.mask(), reply.gateway()}
                              : operation != Scan;
        if (done)
            setState(row, tr("分配成功"), true);
        return;
    }
    addReplyRow(reply);
    replies.append(reply);
}

void RestoresetDialog::addReplyRow(const ModuleReply &reply)
{
    const int row = tableWidget->rowCount();
    tableWidget->insertRow(row);
    tableWidget->setItem(row, 0, fixedItem(reply.mac()));
    const QString values[] = {reply.ip(), reply.mask(), reply.gateway()};
    for (int c = 0; c < 3; ++c) {
        auto *field = new IpAddressEdit;
        field->setIP(values[c]);
        tableWidget->setCellWidget(row, c + 1, field);
    }
    const QString name = reply.name().toUpper().replace(QLatin1Char('_'), QLatin1Char('-'));
    tableWidget->setItem(row, 4, fixedItem(familyNames.value(name, name)));
    tableWidget->setItem(row, 5, new QTableWidgetItem(tr("未操作")));
}

void RestoresetDialog::clearRows()
{
    for (int row = tableWidget->rowCount() - 1; row >= 0; --row)
        tableWidget->removeRow(row);
}

void RestoresetDialog::showReplies()
{
    for (const ModuleReply &reply : qAsConst(replies))
        addReplyRow(reply);
}

void RestoresetDialog::tablewidgetSectionClicked(int column)
{
    if (column != 0 && column != 1)
        return;
    clearRows();
    if (column == 0)
        std::sort(replies.begin(), replies.end(),
                  [](const ModuleReply &a, const ModuleReply &b) { return a.macTail() < b.macTail(); });
    else
        std::sort(replies.begin(), replies.end(),
                  [](const ModuleReply &a, const ModuleReply &b) { return a.ipValue() < b.ipValue(); });
    showReplies();
}
