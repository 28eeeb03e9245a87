#include "PlcTimeDlg.h"

#include <app/WidgetHelpers.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <foundation/widgets/WorkerWait.h>
#include <online/link/PLCConnect.h>
#include <project/PLC_Project.h>
#include <project/PasswordPrompt.h>
#include <project/ProjectMag.h>

#include <QCheckBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMovie>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {

constexpr int kRefreshMs = 500;
constexpr int kDeniedCode = 10;  // "Control permission denied"
const char kRed[] = "color: red;";

// Runs a link operation where the link lives: directly on the GUI thread, or
// as a blocking call into the PLC's online thread.
int onLinkThread(PLCConnect *link, const std::function<int()> &operation)
{
    if (link->thread() == QThread::currentThread())
        return operation();
    int result = 2;
    QMetaObject::invokeMethod(link, [&] { result = operation(); }, Qt::BlockingQueuedConnection);
    return result;
}

} // namespace

PlcTimeDlg::PlcTimeDlg(ProjectMag *project, QWidget *parent) : QDialog(parent)
{
    buildForm();
    m_disconnect->setChecked(true);
    clearAllReadFailedStates();
    if (project) {
        for (PLC_Project *plc : project->plcs) {
            auto *item = new QListWidgetItem(plc->name, m_list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void *>(plc)));
        }
    }
    QMetaObject::connectSlotsByName(this);
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    updateStatus();
    m_timer.start(kRefreshMs, this);
}

void PlcTimeDlg::buildForm()
{
    ensureAppResources();
    setWindowTitle(tr("Set PLC Time"));
    setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/LOGO.png")));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(543, 418);
    auto *layout = new QVBoxLayout(this);
    auto *columns = new QHBoxLayout;

    auto *all = new QGroupBox(tr("All Plc"), this);
    auto *allLayout = new QVBoxLayout(all);
    m_list = new QListWidget(all);
    m_list->setObjectName(QStringLiteral("lstWidgetPlc"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    allLayout->addWidget(m_list);
    auto *selectRow = new QVBoxLayout;
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    selectRow->addWidget(button("btnSelectAll", tr("Select All")));
    selectRow->addWidget(button("btnRevertSelect", tr("Invert Select")));
    allLayout->addLayout(selectRow);
    // The fixed window leaves the PLC column only what the list does not need.
    all->setFixedWidth(185);
    columns->addWidget(all);

    auto *right = new QVBoxLayout;
    auto *operation = new QGroupBox(tr("Operation"), this);
    auto *operationLayout = new QHBoxLayout(operation);
    m_connect = new QRadioButton(tr("Connect "), operation);
    m_connect->setObjectName(QStringLiteral("radioButton_Connect"));
    m_disconnect = new QRadioButton(tr("Disconnect"), operation);
    m_disconnect->setObjectName(QStringLiteral("radioButton_disConnect"));
    operationLayout->addWidget(m_connect);
    operationLayout->addWidget(m_disconnect);
    right->addWidget(operation);

    auto clockEdit = [this](const char *name) {
        auto *edit = new QDateTimeEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setTimeSpec(Qt::LocalTime);
        edit->setDisplayFormat(QStringLiteral("yy/M/d H:mm:ss"));
        edit->setReadOnly(true);
        edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
        return edit;
    };
    auto *pc = new QGroupBox(tr("PC"), this);
    auto *pcLayout = new QHBoxLayout(pc);
    m_local = clockEdit("dateTimeEditLocal");
    pcLayout->addWidget(new QLabel(tr("DateTime:"), pc));
    pcLayout->addWidget(m_local, 1);
    right->addWidget(pc);

    auto *plcBox = new QGroupBox(tr("PLC"), this);
    auto *plcLayout = new QGridLayout(plcBox);
    m_name = new QLabel(plcBox);
    m_name->setObjectName(QStringLiteral("LabelPlcName"));
    m_status = new QLabel(plcBox);
    m_status->setObjectName(QStringLiteral("labelConnectStatus"));
    m_movie = new QLabel(plcBox);
    m_movie->setObjectName(QStringLiteral("labelMovie"));
    m_retry = button("btnRetry", tr("Retry"));
    m_plcTime = clockEdit("dateTimeEditPlc");
    plcLayout->addWidget(new QLabel(tr("Name:"), plcBox), 0, 0);
    plcLayout->addWidget(m_name, 0, 1, 1, 2);
    plcLayout->addWidget(new QLabel(tr("Connet Status："), plcBox), 1, 0);
    plcLayout->addWidget(m_status, 1, 1);
    plcLayout->addWidget(m_retry, 1, 2);
    plcLayout->addWidget(new QLabel(tr("DateTime:"), plcBox), 2, 0);
    plcLayout->addWidget(m_plcTime, 2, 1, 1, 2);
    plcLayout->addWidget(m_movie, 3, 0, 1, 3);
    right->addWidget(plcBox);
    columns->addLayout(right, 1);
    layout->addLayout(columns, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button("btnApply", tr("Setting")));
    buttons->addWidget(button("btnOK", tr("OK")));
    buttons->addWidget(button("btnCancel", tr("Cancel")));
    layout->addLayout(buttons);

    auto *movie = new QMovie(QStringLiteral(":/ambrel/images/waiting.gif"), QByteArray(), m_movie);
    const int side = qMin(m_movie->width(), m_movie->height());
    movie->setScaledSize(QSize(side, side));
    m_movie->setMovie(movie);
    movie->start();
    m_movie->hide();
    m_retry->hide();
}

PLC_Project *PlcTimeDlg::currentPlc() const
{
    const QListWidgetItem *item = m_list->currentItem();
    return item ? static_cast<PLC_Project *>(item->data(Qt::UserRole).value<void *>()) : nullptr;
}

bool PlcTimeDlg::getConnectFlag() const
{
    return m_connect->isChecked();
}

void PlcTimeDlg::setStatus(const QString &text, bool failed)
{
    m_status->setText(text);
    const QString style = failed ? QLatin1String(kRed) : QString();
    m_status->setStyleSheet(style);
    m_plcTime->setStyleSheet(style);
}

void PlcTimeDlg::updateStatus(bool forceRead)
{
    m_local->setDateTime(QDateTime::currentDateTime());
    PLC_Project *plc = currentPlc();
    if (!plc) {
        m_name->clear();
        m_status->clear();
        m_retry->hide();
        return;
    }
    m_name->setText(plc->name);
    if (!getConnectFlag()) {
        setStatus(tr("disConnect"), false);
        m_retry->hide();
        return;
    }
    if (!plc->activeLink) {
        m_status->setText(tr("no link"));
        setReadFailedState(plc, true);
        setStatus(tr("no link"), true);
        return;
    }
    if (isReadFailed(plc) && !forceRead) {
        setStatus(tr("read error"), true);
        refreshRetryButton(plc);
        return;
    }
    QDateTime time;
    if (getPlcDateTime(plc, time) && getConnectFlag()) {
        clearReadFailedState(plc);
        setStatus(tr("read ok"), false);
        m_local->setDateTime(QDateTime::currentDateTime());
        m_plcTime->setDateTime(time);
        return;
    }
    setReadFailedState(plc, true);
    setStatus(tr("read error"), true);
}

bool PlcTimeDlg::getPlcDateTime(PLC_Project *plc, QDateTime &time)
{
    PLCConnect *link = plc ? plc->activeLink : nullptr;
    return link && onLinkThread(link, [&] { return link->readClock(time); }) == 0;
}

void PlcTimeDlg::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId()) {
        QDialog::timerEvent(event);
        return;
    }
    // Shared by every dialog of the run, as the clock it paces is.
    static qint64 lastRefresh = QDateTime::currentMSecsSinceEpoch();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - lastRefresh < kRefreshMs)
        return;
    if (isReadFailed(currentPlc()))
        m_local->setDateTime(QDateTime::currentDateTime());
    else
        updateStatus();
    lastRefresh = now;
}

bool PlcTimeDlg::isReadFailed(PLC_Project *plc) const
{
    return plc && m_readFailed.contains(plc);
}

void PlcTimeDlg::clearAllReadFailedStates()
{
    m_readFailed.clear();
    m_retry->hide();
}

void PlcTimeDlg::clearReadFailedState(PLC_Project *plc)
{
    m_readFailed.remove(plc);
    refreshRetryButton(currentPlc());
}

void PlcTimeDlg::setReadFailedState(PLC_Project *plc, bool failed)
{
    if (failed)
        m_readFailed.insert(plc);
    else
        m_readFailed.remove(plc);
    refreshRetryButton(currentPlc());
}

void PlcTimeDlg::refreshRetryButton(PLC_Project *plc)
{
    m_retry->setVisible(getConnectFlag() && plc && m_readFailed.contains(plc));
}

void PlcTimeDlg::on_btnSelectAll_clicked()
{
    for (int row = 0; row < m_list->count(); ++row)
        m_list->item(row)->setCheckState(Qt::Checked);
}

void PlcTimeDlg::on_btnRevertSelect_clicked()
{
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

void PlcTimeDlg::on_lstWidgetPlc_itemSelectionChanged()
{
    updateStatus();
}

void PlcTimeDlg::on_radioButton_Connect_toggled(bool on)
{
    if (on)
        updateStatus(true);
}

void PlcTimeDlg::on_radioButton_disConnect_toggled(bool on)
{
    if (!on)
        return;
    clearAllReadFailedStates();
    updateStatus();
}

void PlcTimeDlg::on_btnRetry_clicked()
{
    clearReadFailedState(currentPlc());
    updateStatus(true);
}

void PlcTimeDlg::on_btnCancel_clicked()
{
    reject();
}

void PlcTimeDlg::on_btnApply_clicked()
{
    writeTime();
}

void PlcTimeDlg::on_btnOK_clicked()
{
    if (writeTime())
        accept();
}

bool PlcTimeDlg::writeTime()
{
    m_movie->show();
    setEnabled(false);
    QStringList failed;
    for (int row = 0; row < m_list->count(); ++row) {
        const QListWidgetItem *item = m_list->item(row);
        auto *plc = static_cast<PLC_Project *>(item->data(Qt::UserRole).value<void *>());
        if (item->checkState() != Qt::Checked || !plc || !plc->activeLink)
            continue;
        // Start just after a whole second begins, so the second written is the one just begun.
        int lastMs = QTime::currentTime().msec();
        for (;;) {
            QEventLoop wait;
            QTimer::singleShot(1, &wait, &QEventLoop::quit);
            WorkerWait().exec(wait);
            const int ms = QTime::currentTime().msec();
            if (ms == 0 || ms < lastMs)
                break;
            lastMs = ms;
        }
        QByteArray password = plc->controlPasswordCache;
        const int result = execWithPasswordPrompt(
            [plc](const QByteArray &digest) {
                PLCConnect *link = plc->activeLink;
                if (!link)
                    return 2;
                return onLinkThread(link, [&] { return link->writeClock(QDateTime::currentDateTime(), digest); });
            },
            password, kDeniedCode);
        if (result != 0)
            failed.append(plc->name);
    }
    m_movie->hide();
    setEnabled(true);
    if (!failed.isEmpty())
        ModernMessageBox::information(this, tr("error"),
                                      tr("write time error, PLC name: \r\n %1").arg(failed.join(QStringLiteral("\r\n"))));
    updateStatus(true);
    return failed.isEmpty();
}
