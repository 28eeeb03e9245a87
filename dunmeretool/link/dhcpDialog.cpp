#include "dhcpDialog.h"

#include <dunmeretool/model/ToolSettings.h>

#include "ConnectionAddress.h"
#include <foundation/widgets/IpAddressEdit.h>
#include "MACDialog.h"
#include "ModuleBroadcast.h"
#include "RestoresetDialog.h"

#include <dunmeretool/shell/ExportFile.h>
#include <dunmeretool/shell/TitleForm.h>
#include <dunmeretool/shell/ToolState.h>
#include <dunmeretool/widgets/DialogStyle.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QFileInfo>
#include <QSettings>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTextCodec>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kLogPollMs = 1000;
constexpr int kStartMs = 30000;

QString serverFolder() { return QDir::cleanPath(toolBaseDir() + QStringLiteral("/OpenDHCPServer")); }

// The server program's name: the devices' home platform names it with ".exe".
QString serverProgram()
{
#ifdef Q_OS_WIN
    return serverFolder() + QStringLiteral("/OpenDHCPServer.exe");
#else
    return serverFolder() + QStringLiteral("/OpenDHCPServer");
#endif
}


QTableWidgetItem *stateItem(const QString &text, bool succeeded)
{
    auto *item = new QTableWidgetItem(text);
    if (succeeded)
        item->setBackground(QColor(155, 255, 255));
    return item;
}

QPushButton *columnButton(QWidget *parent, QVBoxLayout *column, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    column->addWidget(button);
    return button;
}

} // namespace

dhcpDialog::dhcpDialog(QWidget *parent) : QDialog(parent), logTimer(new QTimer), logFile(new QFile)
{
    buildForm();
    setServing(false);
    logPath = serverFolder() + QStringLiteral("/log/OpenDHCPServer.log");
    // The server makes its log folder only when it runs: made here, the log can be followed from its start.
    QDir().mkpath(serverFolder() + QStringLiteral("/log"));
    logFile->setFileName(logPath);
    if (logFile->open(QIODevice::WriteOnly | QIODevice::Truncate))
        logFile->close();
    connect(logTimer, &QTimer::timeout, this, &dhcpDialog::onReadyRead);
    connect(tableWidget, &QTableWidget::currentCellChanged, this, &dhcpDialog::tableInfoCurrentCellChanged);
    on_LoadFileButton_clicked();
    tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    QMetaObject::connectSlotsByName(this);
}

dhcpDialog::~dhcpDialog()
{
    endServer();
    logTimer->stop();
    delete logTimer;
    logFile->close();
    delete logFile;
}

void dhcpDialog::buildForm()
{
    setObjectName(QStringLiteral("dhcpDialog"));
    resize(629, 507);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setStyleSheet(styledDialogSheet());
    auto *column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout_2"));
    column->setSpacing(0);
    column->setContentsMargins(1, 1, 1, 1);
    auto *title = TitleForm::forDialog(this, "widget", QStringLiteral(":/new/prefix1/img/DHCP.png"), tr("DHCP配置"));
    column->addWidget(title);

    auto *tableBox = new QGroupBox(this);
    tableBox->setObjectName(QStringLiteral("groupBox_2"));
    auto *grid = new QGridLayout(tableBox);
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    grid->setHorizontalSpacing(1);
    grid->setContentsMargins(0, 0, 0, 0);
    tableWidget = new QTableWidget(0, 3, tableBox);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    tableWidget->setHorizontalHeaderLabels({tr("MAC"), tr("IP"), tr("状态")});
    tableWidget->setColumnWidth(0, 200);
    tableWidget->setColumnWidth(1, 150);
    tableWidget->setColumnWidth(2, 100);
    tableWidget->setFocusPolicy(Qt::NoFocus);
    tableWidget->setTabKeyNavigation(false);
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidget->setShowGrid(true);
    tableWidget->setStyleSheet(QString());
    tableWidget->horizontalHeader()->setStyleSheet(headerSectionSheet());
    grid->addWidget(tableWidget, 0, 0);
    auto *buttons = new QVBoxLayout;
    AddmacButton = columnButton(tableBox, buttons, "AddmacButton", tr("添加MAC"));
    DelmacButton = columnButton(tableBox, buttons, "DelmacButton", tr("删除MAC"));
    buttons->addStretch();
    StartButton = columnButton(tableBox, buttons, "StartButton", tr("启动服务"));
    StopButton = columnButton(tableBox, buttons, "StopButton", tr("关闭服务"));
    buttons->addStretch();
    LoadFileButton = columnButton(tableBox, buttons, "LoadFileButton", tr("加载配置"));
    SaveFileButton = columnButton(tableBox, buttons, "SaveFileButton", tr("保存配置"));
    grid->addLayout(buttons, 0, 1);
    column->addWidget(tableBox);

    auto *hint = new QHBoxLayout;
    hint->setObjectName(QStringLiteral("horizontalLayout_2"));
    auto *label = new QLabel(tr("DHCP启动重启模块电源被分配新的IP地址"), this);
    label->setObjectName(QStringLiteral("label"));
    hint->addWidget(label);
    hint->addStretch();
    column->addLayout(hint);

    auto *messages = new QGroupBox(this);
    messages->setObjectName(QStringLiteral("groupBox_3"));
    messages->setMaximumHeight(150);
    messages->setStyleSheet(
        QStringLiteral("QGroupBox#groupBox_3{border:1px solid %1;margin-top:0px;background-color:%2;}QGroupBox#groupBox_3 "
                       "QLabel{color:white;}QGroupBox#groupBox_3 QPushButton{color:white; "
                       "background:transparent;}QGroupBox#groupBox_3 QTextBrowser{border:1px solid "
                       "%1;background-color:#FFFFFF;color:#222222;}")
            .arg(QStringLiteral("#B0C4DE"), QStringLiteral("#004098")));
    auto *messageColumn = new QVBoxLayout(messages);
    messageColumn->setSpacing(0);
    messageColumn->setContentsMargins(0, 0, 0, 0);
    auto *messageTitle = new QHBoxLayout;
    auto *caption = new QLabel(tr("信息栏"), messages);
    caption->setObjectName(QStringLiteral("label_2"));
    caption->setStyleSheet(QStringLiteral("color:white"));
    messageTitle->addWidget(caption);
    messageTitle->addStretch();
    auto *clear = new QPushButton(QStringLiteral("X"), messages);
    clear->setObjectName(QStringLiteral("ClrinfoButton"));
    clear->setMaximumSize(25, 20);
    messageTitle->addWidget(clear);
    messageColumn->addLayout(messageTitle);
    textBrowser = new QTextBrowser(messages);
    textBrowser->setObjectName(QStringLiteral("textBrowser"));
    messageColumn->addWidget(textBrowser);
    column->addWidget(messages);
}

void dhcpDialog::appendRow(const QString &mac, const QString &ip)
{
    const int row = tableWidget->rowCount();
    tableWidget->insertRow(row);
    auto *macEditor = new MACDialog;
    macEditor->setMacText(mac);
    tableWidget->setCellWidget(row, 0, macEditor);
    auto *ipEditor = new IpAddressEdit;
    ipEditor->setIP(ip);
    tableWidget->setCellWidget(row, 1, ipEditor);
    tableWidget->setItem(row, 2, stateItem(tr("未分配"), false));
}

void dhcpDialog::on_AddmacButton_clicked() { appendRow(QString(), QStringLiteral("192.168.0.1")); }

void dhcpDialog::on_DelmacButton_clicked()
{
    if (QTableWidgetItem *item = tableWidget->currentItem())
        tableWidget->removeRow(item->row());
}

void dhcpDialog::tableInfoCurrentCellChanged(int, int, int, int) { focusCurrentEditor(); }

void dhcpDialog::focusInEvent(QFocusEvent *event)
{
    QDialog::focusInEvent(event);
    focusCurrentEditor();
}

void dhcpDialog::focusCurrentEditor()
{
    QWidget *editor = tableWidget->cellWidget(tableWidget->currentRow(), tableWidget->currentColumn());
    if (auto *mac = qobject_cast<MACDialog *>(editor))
        mac->focusFirstField();
    else if (auto *ip = qobject_cast<IpAddressEdit *>(editor))
        ip->focusFirstField();
}

QStringList dhcpDialog::incompleteRows() const
{
    QStringList rows;
    for (int row = 0; row < tableWidget->rowCount(); ++row) {
        auto *mac = qobject_cast<MACDialog *>(tableWidget->cellWidget(row, 0));
        auto *ip = qobject_cast<IpAddressEdit *>(tableWidget->cellWidget(row, 1));
        if (!mac || !mac->isComplete() || !ip || !isIpv4Address(ip->getIP()))
            rows.append(tr("第%1行").arg(row + 1));
    }
    return rows;
}

bool dhcpDialog::refuseIncompleteRows()
{
    const QStringList rows = incompleteRows();
    if (rows.isEmpty())
        return false;
    QMessageBox::warning(this, tr("错误"), tr("MAC或IP地址不完整：%1").arg(rows.join(QStringLiteral(", "))),
                         QMessageBox::Ok);
    return true;
}

void dhcpDialog::storeAssignments()
{
    serverEntries.clear();
    QList<QPair<QString, QString>> assignments;
    for (int row = 0; row < tableWidget->rowCount(); ++row) {
        auto *macEditor = qobject_cast<MACDialog *>(tableWidget->cellWidget(row, 0));
        auto *ipEditor = qobject_cast<IpAddressEdit *>(tableWidget->cellWidget(row, 1));
        const QString mac = macEditor ? macEditor->macText() : QString();
        const QString ip = ipEditor ? ipEditor->getIP() : QString();
        if (!mac.isEmpty())
            serverEntries += QStringLiteral("[%1]\n").arg(mac);
        if (!ip.isEmpty())
            serverEntries += QStringLiteral("IP=%1\n").arg(ip);
        assignments.append({QString(mac).replace(QLatin1Char(':'), QLatin1Char('_')), ip});
    }
    editToolSettings([&assignments](QSettings &settings) {
        settings.beginGroup(QStringLiteral("DHCP"));
        settings.remove(QString());
        for (const auto &assignment : qAsConst(assignments))
            settings.setValue(assignment.first, assignment.second);
        settings.endGroup();
    });
}

void dhcpDialog::on_LoadFileButton_clicked()
{
    // The user's own assignments, else those the installation gives.
    const QSettings own(toolUserSettingsFile(), QSettings::IniFormat);
    const bool ownAssignments = own.childGroups().contains(QStringLiteral("DHCP"));
    QSettings settings(ownAssignments ? toolUserSettingsFile() : toolDefaultSettingsFile(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("DHCP"));
    for (const QString &key : settings.childKeys()) {
        const QString value = settings.value(key).toString();
        if (!value.isEmpty())
            appendRow(QString(key).replace(QLatin1Char('_'), QLatin1Char(':')), value);
    }
    settings.endGroup();
}

void dhcpDialog::on_SaveFileButton_clicked()
{
    if (refuseIncompleteRows())
        return;
    const QString name = QFileDialog::getSaveFileName(this, tr("save file"), QStringLiteral("nullname"),
                                                      tr("config Files (*.dhcfg)"));
    if (name.isEmpty())
        return;
    storeAssignments();
    saveExportFile(this, name, (serverEntries + QLatin1Char('\n')).toUtf8());
}

void dhcpDialog::setServing(bool serving)
{
    for (QWidget *control : {static_cast<QWidget *>(tableWidget), static_cast<QWidget *>(AddmacButton),
                             static_cast<QWidget *>(StartButton), static_cast<QWidget *>(DelmacButton),
                             static_cast<QWidget *>(LoadFileButton), static_cast<QWidget *>(SaveFileButton)})
        control->setEnabled(!serving);
    StopButton->setEnabled(serving);
}

void dhcpDialog::restartModules()
{
    // "Reset_module" restarts every module of the segments, listed or not: asked first.
    ModuleBroadcast broadcast;
    if (RestoresetDialog::confirmSegmentWide(this, tr("重启模块"), tr("重启模块，以便它们重新申请IP地址"),
                                             broadcast.interfaces()))
        broadcast.send(QStringLiteral("Reset_module"));
}

void dhcpDialog::on_StartButton_clicked()
{
    if (refuseIncompleteRows())
        return;
    setServing(true);
    QFile base(serverFolder() + QStringLiteral("/OpenDHCPServer.bck"));
    if (!base.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QMessageBox::critical(nullptr, tr("错误"), tr("打开失败"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        return;
    }
    QString text = QString::fromUtf8(base.readAll());
    base.close();
    storeAssignments();
    text += serverEntries;
    if (!saveExportFile(this, serverFolder() + QStringLiteral("/OpenDHCPServer.ini"), text.toUtf8())) {
        setServing(false);
        return;
    }
    const QString program = serverProgram();
    if (!QFile::exists(program)) {
        QMessageBox::information(this, tr("系统提示"), tr("命令：") + program + tr("不存在！"), QMessageBox::Ok);
        return;
    }
    serverProcess = new QProcess;
    connect(serverProcess, &QProcess::started, this, &dhcpDialog::onReadyStart);
    serverProcess->setProcessChannelMode(QProcess::MergedChannels);
    serverProcess->setStandardOutputFile(QProcess::nullDevice());
    serverProcess->setWorkingDirectory(serverFolder());
    serverProcess->start(program, {QStringLiteral("-v")}, QIODevice::ReadWrite);
    if (!serverProcess->waitForStarted(kStartMs)) {
        QMessageBox::information(this, tr("系统提示"), tr("服务打开失败！"), QMessageBox::Ok);
        return;
    }
    // The modules ask for their address when they start again: the server is up by then.
    restartModules();
}

void dhcpDialog::onReadyStart()
{
    if (logFile->open(QIODevice::ReadOnly | QIODevice::Text))
        logTimer->start(kLogPollMs);
}

void dhcpDialog::onReadyRead()
{
    if (!logFile->isOpen())
        return;
    const QString text = QTextCodec::codecForLocale()->toUnicode(logFile->readAll());
    if (text.isEmpty())
        return;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (!line.contains(QLatin1String("Host")))
            continue;
        // Whole words: 192.168.0.2 is not the address of a line about 192.168.0.25.
        const QStringList words = line.toUpper().split(QRegularExpression(QStringLiteral("[\\s,;=]+")), Qt::SkipEmptyParts);
        for (int row = 0; row < tableWidget->rowCount(); ++row) {
            auto *mac = qobject_cast<MACDialog *>(tableWidget->cellWidget(row, 0));
            auto *ip = qobject_cast<IpAddressEdit *>(tableWidget->cellWidget(row, 1));
            if (mac && ip && words.contains(mac->macText().toUpper()) && words.contains(ip->getIP().toUpper()))
                tableWidget->setItem(row, 2, stateItem(tr("分配成功"), true));
        }
    }
    textBrowser->append(text);
}

void dhcpDialog::endServer()
{
    if (!serverProcess)
        return;
    serverProcess->terminate();
    if (!serverProcess->waitForFinished(kStartMs)) {
        serverProcess->kill();
        if (!serverProcess->waitForFinished(kStartMs))
            QMessageBox::information(this, tr("系统提示"), tr("服务关闭失败！"), QMessageBox::Ok);
    }
    delete serverProcess;
    serverProcess = nullptr;
}

void dhcpDialog::on_StopButton_clicked()
{
    setServing(false);
    endServer();
    logTimer->stop();
    logFile->close();
}

void dhcpDialog::on_ClrinfoButton_clicked() { textBrowser->clear(); }

void dhcpDialog::on_closebutton_clicked() { reject(); }

void dhcpDialog::reject()
{
    on_StopButton_clicked();
    QDialog::reject();
}
