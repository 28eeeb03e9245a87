#include "DiagnosisDialog.h"

#include <app/PathHelpers.h>
#include <app/WidgetHelpers.h>
#include <foundation/files/FileBytes.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <online/link/PLCComConnect.h>
#include <online/link/PLCEthConnect.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kOnlineMs = 1500;
constexpr quint16 kDevicePort = 47890;
const char kStampFormat[] = "yy/MM/dd HH-mm-ss";

struct DiagnosisEntry
{
    QDateTime time;
    QString line;
};

} // namespace

DiagnosisDialog::DiagnosisDialog(ProjectMag *project, QWidget *parent) : QDialog(parent), m_project(project), m_devicePort(kDevicePort)
{
    buildForm();
    connect(m_online, &QCheckBox::stateChanged, this, &DiagnosisDialog::onCheckBoxStateChanged);
    {
        const QSignalBlocker blocker(m_plcs);
        if (m_project) {
            for (PLC_Project *plc : m_project->plcs)
                m_plcs->addItem(plc->name, QVariant::fromValue(static_cast<void *>(plc)));
        }
        m_plcs->setCurrentIndex(0);
        m_plc = m_plcs->count() > 0 ? static_cast<PLC_Project *>(m_plcs->itemData(0).value<void *>()) : nullptr;
        if (m_plc && m_plc->configuredLink())
            connectLink();
        loadErrorCodeTexts();
    }
    m_refresh->setEnabled(m_plc != nullptr);
    QMetaObject::connectSlotsByName(this);
}

DiagnosisDialog::~DiagnosisDialog()
{
    ++m_generation;
    m_busy = false;
    stopTimer();
    disconnectLink();
    if (m_workerThread) {
        m_workerThread->quit();
        if (!m_workerThread->wait(15000)) {
            m_workerThread->terminate();
            m_workerThread->wait(1000);
        }
        delete m_worker;
        delete m_workerThread;
    }
    delete m_errorCodes;
}

void DiagnosisDialog::buildForm()
{
    ensureAppResources();
    setWindowTitle(tr("Diagnostics"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/Diagnostics.png")));
    resize(1137, 598);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("PLC"), this));
    m_plcs = new QComboBox(this);
    m_plcs->setObjectName(QStringLiteral("comboBox_PLC"));
    top->addWidget(m_plcs);
    top->addStretch();
    m_online = new QCheckBox(tr("Online"), this);
    m_online->setObjectName(QStringLiteral("checkBoxOnline"));
    top->addWidget(m_online);
    m_refresh = new QPushButton(tr("Refresh"), this);
    m_refresh->setObjectName(QStringLiteral("pushButtonRefresh"));
    top->addWidget(m_refresh);
    auto *exportButton = new QPushButton(tr("Diagnosis export"), this);
    exportButton->setObjectName(QStringLiteral("pushButtonExport"));
    top->addWidget(exportButton);
    layout->addLayout(top);

    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabWidget"));
    auto *page = new QWidget(tabs);
    auto *pageLayout = new QVBoxLayout(page);
    m_table = new QTableWidget(0, 4, page);
    m_table->setObjectName(QStringLiteral("tableWidget"));
    m_table->setHorizontalHeaderLabels({tr("Date"), tr("Code"), tr("Type"), tr("Info")});
    QHeaderView *header = m_table->horizontalHeader();
    header->setMinimumSectionSize(60);
    for (int column = 0; column < 3; ++column) {
        header->setSectionResizeMode(column, QHeaderView::Interactive);
        header->resizeSection(column, column == 0 ? 180 : 200);
    }
    header->setSectionResizeMode(3, QHeaderView::Stretch);
    header->setStyleSheet(QStringLiteral("QHeaderView::section {background-color: rgb(80, 80, 80);border-right: "
                                         "none;border-left: none;color: rgb(255, 255, 255);}"));
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setContextMenuPolicy(Qt::NoContextMenu);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setStyleSheet(QStringLiteral(
        "QTableWidget::item{height: 24px;}QTableView::item:selected{background-color: #E0E0E0;color: black;}"));
    pageLayout->addWidget(m_table, 1);
    auto *idRow = new QHBoxLayout;
    m_id = new QLineEdit(page);
    m_id->setObjectName(QStringLiteral("lineEdit_ID"));
    m_id->setMaximumWidth(150);
    idRow->addWidget(m_id);
    idRow->addStretch();
    pageLayout->addLayout(idRow);
    m_help = new QTextBrowser(page);
    m_help->setObjectName(QStringLiteral("textBrowser"));
    pageLayout->addWidget(m_help);
    tabs->addTab(page, tr("Diagnosis"));
    layout->addWidget(tabs, 1);
}

void DiagnosisDialog::connectLink()
{
    PLCConnect *link = m_plc ? m_plc->configuredLink() : nullptr;
    if (!link)
        return;
    connect(link, &PLCConnect::sigUpdataDiagnosis, this, &DiagnosisDialog::showDiagnosis);
    connect(link, &PLCConnect::sigDiagnosisResult, this, &DiagnosisDialog::onDiagnosisResult);
}

void DiagnosisDialog::disconnectLink()
{
    PLCConnect *link = m_plc ? m_plc->configuredLink() : nullptr;
    if (!link)
        return;
    disconnect(link, &PLCConnect::sigUpdataDiagnosis, this, &DiagnosisDialog::showDiagnosis);
    disconnect(link, &PLCConnect::sigDiagnosisResult, this, &DiagnosisDialog::onDiagnosisResult);
}

void DiagnosisDialog::loadErrorCodeTexts()
{
    delete m_errorCodes;
    m_errorCodes = nullptr;
    if (!m_plc)
        return;
    QFile file(deviceListDir() + QStringLiteral("/%1/%2.xml").arg(m_plc->family, QStringLiteral("ErrorCode")));
    if (!file.open(QIODevice::ReadOnly))
        return;
    auto *document = new QDomDocument;
    if (!document->setContent(&file)) {
        delete document;
        return;
    }
    m_errorCodes = document;
}

void DiagnosisDialog::on_comboBox_PLC_currentIndexChanged(int index)
{
    auto *plc = index < 0 ? nullptr : static_cast<PLC_Project *>(m_plcs->itemData(index).value<void *>());
    if (plc == m_plc)
        return;
    stopTimer();
    {
        const QSignalBlocker blocker(m_online);
        m_online->setChecked(false);
    }
    disconnectLink();
    ++m_generation;
    m_busy = false;
    m_plc = plc;
    delete m_errorCodes;
    m_errorCodes = nullptr;
    if (m_plc) {
        connectLink();
        loadErrorCodeTexts();
        m_refresh->setEnabled(true);
        m_plcs->setEnabled(true);
    } else {
        m_refresh->setEnabled(false);
    }
}

bool DiagnosisDialog::rejectIfSimulating()
{
    if (!m_plc || m_plc->runtimeMode() != 1)
        return false;
    stopOnline();
    if (!m_noticePending) {
        m_noticePending = true;
        QTimer::singleShot(0, this, [this] {
            stopOnline();
            ModernMessageBox::warning(this, tr("Diagnostics"),
                                      tr("Diagnostics online is not available while the PLC is in simulation. "
                                         "Disconnect simulation first."));
            stopOnline();
            m_noticePending = false;
        });
    }
    return true;
}

void DiagnosisDialog::stopTimer()
{
    if (m_timerId >= 0) {
        killTimer(m_timerId);
        m_timerId = -1;
    }
}

void DiagnosisDialog::stopOnline()
{
    stopTimer();
    {
        const QSignalBlocker blocker(m_online);
        m_online->setChecked(false);
    }
    m_refresh->setEnabled(m_plc != nullptr);
    m_plcs->setEnabled(true);
}

void DiagnosisDialog::on_pushButtonRefresh_clicked()
{
    if (rejectIfSimulating())
        return;
    m_refresh->setEnabled(false);
    m_plcs->setEnabled(false);
    requestDiagnosis();
}

void DiagnosisDialog::onCheckBoxStateChanged(int state)
{
    if (state == Qt::Checked) {
        if (rejectIfSimulating())
            return;
        m_refresh->setEnabled(false);
        m_plcs->setEnabled(false);
        requestDiagnosis();
        if (m_online->isChecked()) {
            stopTimer();
            m_timerId = startTimer(kOnlineMs, Qt::CoarseTimer);
        }
        return;
    }
    stopTimer();
    m_refresh->setEnabled(m_plc != nullptr);
    m_plcs->setEnabled(true);
}

void DiagnosisDialog::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        QDialog::timerEvent(event);
        return;
    }
    if (m_plc && m_plc->runtimeMode() == 1) {
        stopOnline();
        return;
    }
    if (m_online->isChecked()) {
        requestDiagnosis();
        return;
    }
    stopTimer();
    m_refresh->setEnabled(m_plc != nullptr);
    m_plcs->setEnabled(true);
}

void DiagnosisDialog::ensureWorker()
{
    if (m_workerThread)
        return;
    m_workerThread = new QThread(this);
    m_worker = new QObject;
    m_worker->moveToThread(m_workerThread);
    m_workerThread->start();
}

void DiagnosisDialog::requestDiagnosis()
{
    PLCConnect *link = m_plc ? m_plc->configuredLink() : nullptr;
    if (m_busy || !link)
        return;
    m_busy = true;
    const quint64 generation = ++m_generation;
    if (link->thread() != thread()) {
        QMetaObject::invokeMethod(link, "getDiagDiagnosis", Qt::QueuedConnection);
        return;
    }
    ensureWorker();
    if (m_plc->runtimeMode() == 2) {
        QMetaObject::invokeMethod(m_worker, [link] { link->getDiagDiagnosis(); }, Qt::QueuedConnection);
        return;
    }
    const int kind = link->connectionKind();
    const QStringList params = link->connectParams();
    const quint16 port = m_devicePort;
    QMetaObject::invokeMethod(m_worker, [this, kind, params, port, generation] {
        readWithTemporaryLink(kind, params, port, generation);
    }, Qt::QueuedConnection);
}

void DiagnosisDialog::readWithTemporaryLink(int kind, const QStringList &params, quint16 port, quint64 generation)
{
    // Runs on the worker thread; everything it reports goes back queued and only while still current.
    QPointer<DiagnosisDialog> dialog(this);
    auto deliver = [dialog, generation](const std::function<void(DiagnosisDialog *)> &call) {
        QMetaObject::invokeMethod(qApp, [dialog, generation, call] {
            if (dialog && dialog->m_generation == generation)
                call(dialog.data());
        }, Qt::QueuedConnection);
    };
    PLCConnect *link = nullptr;
    if (kind == 1 && !params.isEmpty())
        link = new PLCEthConnect(params.first(), port);
    else if (kind == 2)
        link = new PLCComConnect(params);
    if (!link) {
        deliver([](DiagnosisDialog *d) { d->onDiagnosisResult(3); });
        return;
    }
    QObject::connect(link, &PLCConnect::sigUpdataDiagnosis, link, [deliver](const QByteArray &log) {
        deliver([log](DiagnosisDialog *d) { d->showDiagnosis(log); });
    }, Qt::DirectConnection);
    QObject::connect(link, &PLCConnect::sigDiagnosisResult, link, [deliver](int err) {
        deliver([err](DiagnosisDialog *d) { d->onDiagnosisResult(err); });
    }, Qt::DirectConnection);
    link->getDiagDiagnosis();
    delete link;
}

void DiagnosisDialog::showDiagnosis(const QByteArray &log)
{
    QList<DiagnosisEntry> entries;
    for (const QString &line : QString::fromUtf8(log).split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char(':'));
        if (fields.size() < 3)
            continue;
        entries.append({QDateTime::fromString(fields.first().trimmed(), QLatin1String(kStampFormat)), line});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const DiagnosisEntry &a, const DiagnosisEntry &b) { return a.time > b.time; });
    m_table->clearContents();
    m_table->setRowCount(entries.size());
    auto cell = [](const QString &text) {
        auto *item = new QTableWidgetItem(text);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        return item;
    };
    for (int row = 0; row < entries.size(); ++row) {
        const QStringList fields = entries.at(row).line.split(QLatin1Char(':'));
        const QString type = fields.at(2).simplified();
        QTableWidgetItem *code = cell(fields.at(1));
        m_table->setItem(row, 0, cell(fields.at(0)));
        m_table->setItem(row, 1, code);
        m_table->setItem(row, 2, cell(type));
        QString info;
        if (m_errorCodes) {
            const QDomNodeList candidates = m_errorCodes->documentElement().elementsByTagName(type);
            for (int i = 0; i < candidates.size(); ++i) {
                const QDomElement element = candidates.at(i).toElement();
                if (element.attribute(QStringLiteral("Id")) != fields.at(1))
                    continue;
                info = element.attribute(QStringLiteral("Info"));
                const QDomNodeList help = element.elementsByTagName(QStringLiteral("Help"));
                if (!help.isEmpty())
                    code->setData(Qt::UserRole, help.at(0).toElement().text().simplified());
                break;
            }
        }
        m_table->setItem(row, 3, cell(info));
    }
}

void DiagnosisDialog::onDiagnosisResult(int err)
{
    m_busy = false;
    if (err == 0) {
        if (!m_online->isChecked()) {
            m_refresh->setEnabled(m_plc != nullptr);
            m_plcs->setEnabled(true);
        }
        return;
    }
    const bool wasOnline = m_online->isChecked();
    stopOnline();
    ModernMessageBox::warning(this, tr("Diagnostics"),
                              wasOnline ? tr("Diagnostics communication failed. Online mode has been turned off.")
                                        : tr("Failed to read diagnostics because communication with the PLC failed."));
}

void DiagnosisDialog::on_tableWidget_itemClicked(QTableWidgetItem *item)
{
    QTableWidgetItem *code = item ? m_table->item(item->row(), 1) : nullptr;
    if (!code)
        return;
    m_id->setText(tr("ID: %1").arg(code->text()));
    m_help->clear();
    m_help->setHtml(code->data(Qt::UserRole).toString());
}

void DiagnosisDialog::on_pushButtonExport_clicked()
{
    const QString fileName = QFileDialog::getSaveFileName(this, tr("Export Diagnosis"), QString(),
                                                          tr("Text Files (*.txt);;All Files (*)"));
    if (fileName.isEmpty())
        return;
    QStringList header;
    for (int column = 0; column < m_table->columnCount(); ++column)
        header.append(m_table->horizontalHeaderItem(column)->text());
    QString text = header.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (int row = 0; row < m_table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < m_table->columnCount(); ++column)
            cells.append(m_table->item(row, column) ? m_table->item(row, column)->text() : QString());
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    QString reason;
    if (!writeFileBytes(fileName, text.toUtf8(), &reason))
        ModernMessageBox::warning(this, tr("Diagnostics"),
                                  tr("The diagnosis could not be exported to %1: %2")
                                      .arg(QDir::toNativeSeparators(fileName), reason));
}

void DiagnosisDialog::closeEvent(QCloseEvent *event)
{
    ++m_generation;
    m_busy = false;
    stopTimer();
    disconnectLink();
    QDialog::closeEvent(event);
}
