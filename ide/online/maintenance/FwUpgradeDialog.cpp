#include "FwUpgradeDialog.h"

#include "DeviceScan.h"
#include "FirmwarePkgVerifier.h"
#include "FwUpgradeWorker.h"

#include <app/WidgetHelpers.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextBrowser>
#include <QTimer>
#include <QUdpSocket>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kScanTicks = 50;  // 5 s of 100 ms ticks
constexpr int kThreadWaitMs = 3000;

enum DeviceRole { IpRole = Qt::UserRole, ProductIdRole, MacRole, NameRole, VersionRole };

QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

} // namespace

FwUpgradeDialog::FwUpgradeDialog(QWidget *parent) : QDialog(parent)
{
    buildForm();
    createScanSockets();
    m_progress->setValue(0);
    m_scanTimer = new QTimer(this);
    m_scanTimer->setInterval(100);
    connect(m_scanTimer, &QTimer::timeout, this, &FwUpgradeDialog::onScanTimeout);
    connect(m_path, &QLineEdit::textChanged, this, &FwUpgradeDialog::onPackagePathChanged);

    m_thread = new QThread(this);
    m_worker = new FwUpgradeWorker;
    m_worker->moveToThread(m_thread);
    connect(m_worker, &FwUpgradeWorker::logMessage, this, &FwUpgradeDialog::onWorkerLog);
    connect(m_worker, &FwUpgradeWorker::deviceProgress, this, &FwUpgradeDialog::onDeviceProgress);
    connect(m_worker, &FwUpgradeWorker::deviceFinished, this, &FwUpgradeDialog::onDeviceFinished);
    connect(m_worker, &FwUpgradeWorker::batchFinished, this, &FwUpgradeDialog::onBatchFinished);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
    QMetaObject::connectSlotsByName(this);
}

FwUpgradeDialog::~FwUpgradeDialog()
{
    closeScanSockets();
    stopWorkerThread();
}

void FwUpgradeDialog::buildForm()
{
    ensureAppResources();
    setWindowTitle(tr("Firmware Upgrade"));
    setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/code.png")));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(852, 612);
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setMaximumHeight(25);
        return b;
    };
    m_scan = button("pushButtonScan", tr("Scan"));
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("lineEditPath"));
    m_path->setMinimumWidth(200);
    m_path->setMaximumHeight(25);
    m_browse = button("pushButtonBrowse", tr("Browse"));
    m_download = button("pushButtonDownload", tr("Download"));
    top->addWidget(m_scan);
    top->addWidget(m_path, 1);
    top->addWidget(m_browse);
    top->addWidget(m_download);
    layout->addLayout(top);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    auto *devices = new QGroupBox(tr("Device List"), splitter);
    devices->setObjectName(QStringLiteral("groupBox"));
    devices->setMaximumWidth(300);
    auto *deviceLayout = new QVBoxLayout(devices);
    m_onlySelected = new QCheckBox(tr("Only selected "), devices);
    m_onlySelected->setObjectName(QStringLiteral("checkBox"));
    m_list = new QListWidget(devices);
    m_list->setObjectName(QStringLiteral("listWidget"));
    m_list->setMinimumHeight(500);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    deviceLayout->addWidget(m_onlySelected);
    deviceLayout->addWidget(m_list);

    auto *messages = new QGroupBox(tr("Message"), splitter);
    messages->setObjectName(QStringLiteral("groupBox_2"));
    auto *messageLayout = new QVBoxLayout(messages);
    auto *progressRow = new QHBoxLayout;
    m_progress = new QProgressBar(messages);
    m_progress->setObjectName(QStringLiteral("progressBarModule"));
    m_progress->setFormat(QStringLiteral("%p%"));
    m_progress->setAlignment(Qt::AlignCenter);
    m_progress->setMinimumHeight(20);
    m_progress->setMaximumHeight(22);
    m_progress->setRange(0, 100);
    auto *clear = new QPushButton(messages);
    clear->setObjectName(QStringLiteral("pushButtonClr"));
    clear->setIcon(QIcon(QStringLiteral(":/ambrel/images/icon16X16/build_clean.png")));
    progressRow->addWidget(m_progress, 1);
    progressRow->addWidget(clear);
    m_log = new QTextBrowser(messages);
    m_log->setObjectName(QStringLiteral("textBrowser"));
    messageLayout->addLayout(progressRow);
    messageLayout->addWidget(m_log);
    splitter->addWidget(devices);
    splitter->addWidget(messages);
    layout->addWidget(splitter, 1);
}

void FwUpgradeDialog::createScanSockets()
{
    closeScanSockets();
    for (const QNetworkAddressEntry &entry : DeviceScan::localBroadcastEntries()) {
        auto *socket = new QUdpSocket(this);
        if (!socket->bind(entry.ip(), DeviceScan::kLocalPort, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
            delete socket;
            continue;
        }
        socket->setProperty("broadcast", entry.broadcast().toString());
        connect(socket, &QUdpSocket::readyRead, this, &FwUpgradeDialog::onScanMessageReceive);
        m_sockets.append(socket);
    }
}

void FwUpgradeDialog::closeScanSockets()
{
    for (QUdpSocket *socket : qAsConst(m_sockets)) {
        socket->close();
        delete socket;
    }
    m_sockets.clear();
}

void FwUpgradeDialog::on_pushButtonScan_clicked()
{
    if (m_busy || m_scanning)
        return;
    if (m_sockets.isEmpty())
        createScanSockets();
    if (m_sockets.isEmpty()) {
        logError(tr("No network interface available for scanning."));
        return;
    }
    m_list->clear();
    m_scanning = true;
    m_ticks = 0;
    m_scan->setEnabled(false);
    m_download->setEnabled(false);
    m_list->setEnabled(false);
    logInfo(tr("Scanning network devices..."));
    const QByteArray request = DeviceScan::scanRequest();
    for (QUdpSocket *socket : qAsConst(m_sockets)) {
        socket->writeDatagram(request, QHostAddress(socket->property("broadcast").toString()), DeviceScan::kDevicePort);
        socket->flush();
    }
    m_scanTimer->start();
}

void FwUpgradeDialog::onScanMessageReceive()
{
    for (QUdpSocket *socket : qAsConst(m_sockets)) {
        while (socket->hasPendingDatagrams()) {
            QByteArray datagram(int(socket->pendingDatagramSize()), '\0');
            socket->readDatagram(datagram.data(), datagram.size());
            if (m_scanning)
                handleScanReply(datagram);
        }
    }
}

void FwUpgradeDialog::handleScanReply(const QByteArray &datagram)
{
    const QString text = DeviceScan::replyText(datagram);
    if (text.isEmpty())
        return;
    const QStringList keys{QStringLiteral("ID:"), QStringLiteral("plcname:"), QStringLiteral("MAC:"),
                           QStringLiteral("IP:"), QStringLiteral("SW:")};
    const QMap<QString, QString> fields = DeviceScan::replyFields(text, keys);
    for (int i = 0; i < 4; ++i) {
        if (!fields.contains(keys.at(i)))
            return;
    }
    bool ok = false;
    const quint32 productId = fields.value(keys.at(0)).trimmed().toUInt(&ok, 16);
    const QString ip = fields.value(QStringLiteral("IP:"));
    const QString mac = fields.value(QStringLiteral("MAC:"));
    if (!ok || productId == 0 || ip.isEmpty())
        return;
    const QString name = fields.value(QStringLiteral("plcname:"));
    const QString version = fields.value(QStringLiteral("SW:"));
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        if (item->data(IpRole).toString() == ip || item->data(MacRole).toString() == mac) {
            item->setData(MacRole, mac);
            updateDeviceItem(ip, productId, name, version);
            if (QListWidgetItem *updated = itemOfIp(ip))
                updated->setData(MacRole, mac);
            return;
        }
    }
    updateDeviceItem(ip, productId, name, version);
    itemOfIp(ip)->setData(MacRole, mac);
}

QListWidgetItem *FwUpgradeDialog::itemOfIp(const QString &ip) const
{
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->data(IpRole).toString() == ip)
            return m_list->item(row);
    }
    return nullptr;
}

void FwUpgradeDialog::updateDeviceItem(const QString &ip, quint32 productId, const QString &plcName,
                                       const QString &version)
{
    QListWidgetItem *item = itemOfIp(ip);
    if (!item) {
        item = new QListWidgetItem(m_list);
        item->setData(IpRole, ip);
    }
    item->setData(ProductIdRole, productId);
    item->setData(NameRole, plcName);
    item->setData(VersionRole, version);
    item->setText(QStringLiteral("%1 | %2 | ID:0x%3 | %4")
                      .arg(ip, orDash(plcName), formatProductId(productId), orDash(version)));
    refreshItemStates();
}

void FwUpgradeDialog::refreshItemStates()
{
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        const bool matches = m_loaded && item->data(ProductIdRole).toUInt() == m_productId;
        if (matches) {
            // A user's choice stands until the entry stops matching.
            const bool hadCheckBox = item->data(Qt::CheckStateRole).isValid();
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            if (!hadCheckBox)
                item->setCheckState(Qt::Checked);
            item->setData(Qt::ForegroundRole, QVariant());
        } else {
            item->setFlags(Qt::ItemIsEnabled);
            item->setData(Qt::CheckStateRole, QVariant());
            item->setForeground(QColor(Qt::gray));
        }
    }
}

void FwUpgradeDialog::onScanTimeout()
{
    if (++m_ticks < kScanTicks)
        return;
    m_scanTimer->stop();
    m_scanning = false;
    sortDeviceList();
    refreshItemStates();
    m_list->setEnabled(true);
    m_scan->setEnabled(!m_busy);
    m_download->setEnabled(!m_busy);
    logInfo(tr("Scan finished. Found %1 device(s).").arg(m_list->count()));
}

void FwUpgradeDialog::sortDeviceList()
{
    QList<QListWidgetItem *> items;
    while (m_list->count() > 0)
        items.append(m_list->takeItem(0));
    std::stable_sort(items.begin(), items.end(), [](const QListWidgetItem *a, const QListWidgetItem *b) {
        const uint idA = a->data(ProductIdRole).toUInt();
        const uint idB = b->data(ProductIdRole).toUInt();
        if (idA != idB)
            return idA < idB;
        return a->data(IpRole).toString() < b->data(IpRole).toString();
    });
    for (QListWidgetItem *item : items)
        m_list->addItem(item);
}

void FwUpgradeDialog::forgetPackage()
{
    m_loaded = false;
    m_productId = 0;
    m_package.clear();
    m_macNext.clear();
    m_totalBytes = 0;
    refreshItemStates();
}

bool FwUpgradeDialog::loadPackage(const QString &path, bool verbose)
{
    auto fail = [&](const QString &text) {
        forgetPackage();
        if (verbose)
            logError(text);
        return false;
    };
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty()) {
        forgetPackage();
        return false;
    }
    QFile file(trimmed);
    if (!file.open(QIODevice::ReadOnly))
        return fail(tr("Failed to open package file: %1").arg(trimmed));
    const QByteArray package = file.readAll();
    FirmwarePackageInfo info;
    QString reason;
    if (!FirmwarePkgVerifier::verifyPackage(package, &info, &reason))
        return fail(reason);
    QByteArray macNext;
    if (info.setMac) {
        const QString macPath = QFileInfo(trimmed).absoluteDir().absolutePath() + QStringLiteral("/MACNEXT.DAT");
        QFile macFile(macPath);
        if (!macFile.exists())
            return fail(tr("Package requires SET_MAC but MACNEXT.DAT was not found beside the package:\n%1").arg(macPath));
        if (!macFile.open(QIODevice::ReadOnly))
            return fail(tr("Failed to open MACNEXT.DAT: %1").arg(macPath));
        macNext = macFile.readAll();
        if (!FirmwarePkgVerifier::verifyMacNext(macNext, &reason))
            return fail(reason);
    }
    m_loaded = true;
    m_productId = info.productId;
    m_package = package;
    m_macNext = macNext;
    m_totalBytes = package.size() + macNext.size();
    refreshItemStates();
    if (verbose) {
        QStringList actions;
        if (info.hasFirmware)
            actions << QStringLiteral("firmware");
        if (info.factoryReset)
            actions << QStringLiteral("factory-reset");
        if (info.setMac)
            actions << QStringLiteral("set-mac");
        logInfo(tr("Package OK: model=%1 version=%2 product_id=0x%3 mode=%4 actions=%5 size=%6")
                    .arg(info.model, formatPackageVersion(info.version), formatProductId(info.productId),
                         info.multiple ? QStringLiteral("multiple") : QStringLiteral("single"),
                         actions.isEmpty() ? QStringLiteral("-") : actions.join(QLatin1Char('+')))
                    .arg(package.size()));
        if (info.setMac)
            logInfo(tr("MACNEXT.DAT loaded (%1 bytes).").arg(macNext.size()));
    }
    return true;
}

void FwUpgradeDialog::onPackagePathChanged(const QString &path)
{
    if (m_busy || m_scanning)
        return;
    if (path.trimmed().isEmpty())
        forgetPackage();
    else
        loadPackage(path, false);
}

QString FwUpgradeDialog::choosePackageFile()
{
    return QFileDialog::getOpenFileName(this, tr("Select firmware package"), m_path->text(),
                                        tr("Firmware package (*.pkg);;All files (*.*)"));
}

void FwUpgradeDialog::on_pushButtonBrowse_clicked()
{
    const QString chosen = choosePackageFile();
    if (chosen.isEmpty())
        return;
    {
        const QSignalBlocker blocker(m_path);
        m_path->setText(chosen);
    }
    loadPackage(chosen, true);
}

QStringList FwUpgradeDialog::collectTargetIps() const
{
    QStringList ips;
    for (int row = 0; row < m_list->count(); ++row) {
        const QListWidgetItem *item = m_list->item(row);
        if (!item->data(Qt::CheckStateRole).isValid())
            continue;
        if (m_onlySelected->isChecked() && item->checkState() != Qt::Checked)
            continue;
        const QString ip = item->data(IpRole).toString();
        if (!ip.isEmpty())
            ips.append(ip);
    }
    return ips;
}

void FwUpgradeDialog::on_pushButtonDownload_clicked()
{
    if (m_busy || m_scanning)
        return;
    QString path = m_path->text().trimmed();
    if (path.isEmpty()) {
        const QString chosen = choosePackageFile();
        if (!chosen.isEmpty()) {
            {
                const QSignalBlocker blocker(m_path);
                m_path->setText(chosen);
            }
            loadPackage(chosen, true);
        }
        path = m_path->text().trimmed();
    }
    if (!m_loaded && !loadPackage(path, true))
        return;
    const QStringList targets = collectTargetIps();
    if (targets.isEmpty()) {
        logError(tr("No selectable target device with matching product ID."));
        return;
    }
    m_busy = true;
    setIdleControls(false);
    m_progress->setValue(0);
    logInfo(tr("Starting serial upgrade for %1 device(s)...").arg(targets.size()));
    QMetaObject::invokeMethod(m_worker, "runUpgrade", Qt::QueuedConnection, Q_ARG(QStringList, targets),
                              Q_ARG(QByteArray, m_package), Q_ARG(uint, m_productId), Q_ARG(QByteArray, m_macNext));
}

void FwUpgradeDialog::setIdleControls(bool enabled)
{
    m_scan->setEnabled(enabled && !m_scanning);
    m_download->setEnabled(enabled && !m_scanning);
    m_browse->setEnabled(enabled);
    m_path->setEnabled(enabled);
    m_list->setEnabled(enabled);
    m_onlySelected->setEnabled(enabled);
}

void FwUpgradeDialog::on_pushButtonClr_clicked()
{
    m_log->clear();
}

void FwUpgradeDialog::onWorkerLog(const QString &text, bool isError)
{
    if (isError)
        logError(text);
    else
        logInfo(text);
}

void FwUpgradeDialog::onDeviceProgress(const QString &ip, int bytes, int total)
{
    const int percent = total < 1 ? 0 : std::clamp(int(qint64(bytes) * 100 / total), 0, 100);
    m_progress->setValue(percent);
    if (QListWidgetItem *item = itemOfIp(ip)) {
        const QString base = QStringLiteral("%1 | ID:0x%2").arg(ip, formatProductId(item->data(ProductIdRole).toUInt()));
        item->setText(tr("%1 | downloading %2%").arg(base).arg(percent));
    }
}

void FwUpgradeDialog::onDeviceFinished(const QString &ip, bool ok, const QString &detail)
{
    QListWidgetItem *item = itemOfIp(ip);
    if (!item) {
        item = new QListWidgetItem(m_list);
        item->setData(IpRole, ip);
    }
    item->setText(QStringLiteral("%1 | %2").arg(ip, detail));
    item->setForeground(QColor(ok ? QStringLiteral("darkGreen") : QStringLiteral("red")));
    m_progress->setValue(100);
}

void FwUpgradeDialog::onBatchFinished(int okCount, int failCount)
{
    m_busy = false;
    setIdleControls(true);
    refreshItemStates();
    logInfo(tr("Batch finished: success=%1, failed=%2").arg(okCount).arg(failCount));
    QString text = tr("Firmware download finished.\nSuccess: %1\nFailed: %2").arg(okCount).arg(failCount);
    if (okCount > 0)
        text += QStringLiteral("\n\n") + tr("Please power-cycle the successful device(s) so Boot can apply the package.");
    QMessageBox::information(this, tr("Firmware Upgrade"), text);
}

void FwUpgradeDialog::logInfo(const QString &text)
{
    appendLog(text, "black");
}

void FwUpgradeDialog::logError(const QString &text)
{
    appendLog(text, "red");
}

void FwUpgradeDialog::appendLog(const QString &text, const char *colour)
{
    QTextCursor cursor(m_log->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(QColor(QLatin1String(colour)));
    cursor.insertText(text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n'), format);
    m_log->verticalScrollBar()->setValue(m_log->verticalScrollBar()->maximum());
}

void FwUpgradeDialog::closeEvent(QCloseEvent *event)
{
    m_scanTimer->stop();
    closeScanSockets();
    stopWorkerThread();
    QDialog::closeEvent(event);
}

void FwUpgradeDialog::stopWorkerThread()
{
    if (!m_thread)
        return;
    m_thread->quit();
    if (!m_thread->wait(kThreadWaitMs)) {
        // A batch still holds the thread: it and its worker delete themselves when it ends.
        m_thread->setParent(nullptr);
        connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
        disconnect(m_worker, nullptr, this, nullptr);
    }
    m_thread = nullptr;
}
