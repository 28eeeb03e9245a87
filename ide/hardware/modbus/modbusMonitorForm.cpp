/*
 * Shows a live Modbus trace and hands it on to a file or the AI chat. The connect button
 * subscribes to the channel of the form's mode on the PLC's link. Each incoming chunk is buffered,
 * cut at '#' into records, kept in a bounded history and then shown in colour unless paused or
 * filtered. Export writes the text on show while the AI prompt draws on the history, so the two
 * can differ. A manager has to be set before connecting, as without its PLC there is no link.
 */
#include "modbusMonitorForm.h"

#include "ModbusConfigOps.h"
#include "ModbusFrames.h"
#include "ModbusManager.h"

#include <foundation/files/FileBytes.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <frames/FrameHost.h>
#include <online/link/PLCConnect.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QCheckBox>
#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

constexpr int kHistoryLimit = 512;

QPushButton *button(QWidget *parent, const char *name, const QString &text, bool checkable)
{
    auto *b = new QPushButton(text, parent);
    // The name is what connectSlotsByName matches: "btnClear" is bound to on_btnClear_clicked, so
    // renaming one without the other cuts the connection.
    b->setObjectName(QLatin1String(name));
    b->setCheckable(checkable);
    return b;
}

// The slot number after the first "=" with one to three digits, up to the next ",".
bool recordSlot(const QString &text, uint *slot)
{
    static const QRegularExpression marker(QStringLiteral("=[0-9]{1,3}"));
    const QRegularExpressionMatch match = marker.match(text);
    if (!match.hasMatch())
        return false;
    // The cut is at the comma, not at the end of the match: "=1234,..." gives 1234 although the
    // marker takes at most three digits.
    const QString from = text.mid(match.capturedStart()).section(QLatin1Char(','), 0, 0);
    bool ok = false;
    *slot = from.mid(1).toUInt(&ok);
    // Other text before the comma, as in "=5 x,", makes this slot 0, and the record still counts
    // as having a slot.
    if (!ok)
        *slot = 0;
    return true;
}

} // namespace

modbusMonitorForm::modbusMonitorForm(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(tr("Form"));
    resize(958, 418);
    auto *layout = new QVBoxLayout(this);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("plainTextEdit"));
    m_text->setReadOnly(true);
    layout->addWidget(m_text);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Filter Slots "), this));
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("lineEdit_fiter"));
    m_filter->setToolTip(tr("Please use ',' to separate multiple slots"));
    row->addWidget(m_filter);
    row->addStretch(1);
    m_autoUnregister = new QCheckBox(tr("Disconnect on hide"), this);
    m_autoUnregister->setObjectName(QStringLiteral("checkBox_autoUnregister"));
    m_autoUnregister->setChecked(true);
    row->addWidget(m_autoUnregister);
    m_stopRefresh = button(this, "btnStopRefresh", tr("Stop Refresh "), true);
    row->addWidget(m_stopRefresh);
    row->addWidget(button(this, "btnClear", tr("Clear"), false));
    row->addWidget(button(this, "btnExport", tr("Export"), false));
    row->addWidget(button(this, "btnSendToAi", tr("Send to AI"), false));
    m_connect = button(this, "btnConnect", tr("connect"), true);
    row->addWidget(m_connect);
    layout->addLayout(row);
    // Has to come after the buttons are created and named, since it only binds children that exist
    // by now.
    QMetaObject::connectSlotsByName(this);
}

// Ends a live subscription so that the link does not keep a channel for a form that is gone.
modbusMonitorForm::~modbusMonitorForm()
{
    if (m_connected)
        if (PLCConnect *link = traceLink())
            link->unsubscribe(traceChannel(m_mode));
}

void modbusMonitorForm::setManager(ModbusManager *manager)
{
    m_manager = manager;
    m_plc = manager ? manager->plc() : nullptr;
}

void modbusMonitorForm::setNodeInfo(const QString &path, int configuredSlots)
{
    m_path = path.trimmed();
    m_slots = configuredSlots < 1 ? 0 : configuredSlots;
}

// Modes 0 to 3 follow the order of the type names in sendPrompt: TCP master, TCP slave, COM
// master, COM slave. Any other mode gives 0xFFFF.
int modbusMonitorForm::traceChannel(int mode)
{
    static const int channels[] = {0x10, 0x11, 0x20, 0x21};
    return mode >= 0 && mode <= 3 ? channels[mode] : 0xFFFF;
}

// Four trace lines per slot, held between 8 and 128: no slot gives 8, 10 slots give 40, and 32 or
// more give 128.
int modbusMonitorForm::lineBudget(int configuredSlots)
{
    return qMin(128, qMax(8, 4 * configuredSlots));
}

PLCConnect *modbusMonitorForm::traceLink() const
{
    if (!m_plc)
        return nullptr;
    return m_plc->activeLink ? m_plc->activeLink : m_plc->configuredLink();
}

// The button has already toggled when this runs, so each refusal must set it back by hand.
// setChecked does not emit clicked and so does not lead back here.
void modbusMonitorForm::on_btnConnect_clicked(bool checked)
{
    PLCConnect *link = traceLink();
    if (checked) {
        // The callbacks hold a guarded pointer, which turns null once the form is destroyed; a
        // late call then does nothing.
        QPointer<modbusMonitorForm> self(this);
        const bool accepted =
            link && link->subscribe(
                        traceChannel(m_mode), this,
                        [self](const QByteArray &chunk) {
                            if (self)
                                self->onRealDataReceived(chunk);
                        },
                        [self](bool active) {
                            if (!self || active)
                                return;
                            // The subscription has ended from the link's side, so the form only
                            // resets its own state and does not unsubscribe.
                            self->m_connect->setChecked(false);
                            self->m_connect->setText(tr("connect"));
                            self->m_connected = false;
                        });
        if (!accepted) {
            m_connect->setChecked(false);
            return;
        }
        m_connected = true;
        m_connect->setText(tr("Disconnect"));
        return;
    }
    if (m_connected) {
        // When the channel cannot be released, the button stays checked and m_connected stays
        // true, so another click tries again.
        if (!link || !link->unsubscribe(traceChannel(m_mode))) {
            m_connect->setChecked(true);
            return;
        }
        m_connected = false;
    }
    m_connect->setText(tr("connect"));
}

void modbusMonitorForm::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_autoUnregister->isChecked() && m_connected) {
        m_connect->setChecked(false);
        // Called directly because setChecked alone emits no clicked signal and would leave the
        // subscription running.
        on_btnConnect_clicked(false);
    }
}

// Pausing affects the view only: records keep entering the history, but those that arrive
// meanwhile are not shown on resuming.
void modbusMonitorForm::on_btnStopRefresh_clicked(bool checked)
{
    m_paused = checked;
    m_stopRefresh->setText(checked ? tr("Resume refresh") : tr("Stop refresh"));
}

void modbusMonitorForm::on_btnClear_clicked()
{
    m_text->clear();
    m_buffer.clear();
    // With the history gone, "Send to AI" is refused until a new record arrives.
    m_history.clear();
}

void modbusMonitorForm::onRealDataReceived(const QByteArray &realData)
{
    if (realData.isEmpty())
        return;
    // A record may be split over chunks: "a#b" followed by "c#" gives the records "a" and "bc".
    m_buffer.append(realData);
    const QList<QByteArray> pieces = m_buffer.split('#');
    for (int i = 0; i + 1 < pieces.size(); ++i) {
        // Kept ahead of showdata's pause and filter, so the AI prompt also includes records the
        // view leaves out.
        m_history << QString::fromUtf8(pieces[i]);
        while (m_history.size() > kHistoryLimit)
            m_history.removeFirst();
        showdata(pieces[i]);
    }
    // The piece after the last '#' is an unfinished record, or empty when the chunk ended on one.
    m_buffer = pieces.last();
    m_text->moveCursor(QTextCursor::End);
}

void modbusMonitorForm::showdata(const QByteArray &datagram)
{
    if (m_paused || datagram.isEmpty())
        return;
    const QString record = QString::fromUtf8(datagram);
    const QColor remembered = m_text->currentCharFormat().foreground().color();
    uint slot = 0;
    if (!m_filter->text().isEmpty() && recordSlot(record, &slot)) {
        // The filter names the slots to hide, not those to show; a record without a slot marker
        // passes regardless.
        for (const QString &entry : m_filter->text().split(QLatin1Char(','))) {
            bool ok = false;
            const uint hidden = entry.toUInt(&ok);
            if ((ok ? hidden : 0) == slot)
                return;
        }
    }
    QColor colour = Qt::black;
    // The first match decides, so a record with both "Rx" and "Err" takes the Rx colour.
    if (record.contains(QLatin1String("Rx")))
        colour = QColor(60, 179, 113);
    else if (record.contains(QLatin1String("Tx")))
        colour = QColor(0, 128, 128);
    else if (record.contains(QLatin1String("Err")))
        colour = Qt::red;
    else if (record.contains(QLatin1String("Disable")))
        colour = Qt::gray;
    QTextCharFormat format;
    format.setForeground(colour);
    m_text->mergeCurrentCharFormat(format);
    m_text->appendPlainText(record);
    // Appended text takes the current format, so the colour is set before the append and the
    // former one put back after it.
    format.setForeground(remembered);
    m_text->mergeCurrentCharFormat(format);
}

void modbusMonitorForm::on_btnExport_clicked()
{
    const QString proposed = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")) +
                             QStringLiteral(".txt");
    const QString fileName = QFileDialog::getSaveFileName(this, tr("Export data"), proposed,
                                                          tr("Text Files (*.txt);;All Files (*)"));
    // An empty name means the dialog was cancelled, which is no error.
    if (fileName.isEmpty())
        return;
    if (!writeFileBytes(fileName, m_text->toPlainText().toUtf8())) {
        ModernMessageBox::warning(this, tr("error"), tr("failed to save file!"));
        return;
    }
    ModernMessageBox::information(this, tr("success"), tr("data export successfully!"), QMessageBox::Ok);
}

QString modbusMonitorForm::recentTraceText(int n) const
{
    if (n < 1 || m_history.isEmpty())
        return QString();
    // With 512 records and n = 8 this starts at index 504; a history shorter than n is returned
    // whole.
    return m_history.mid(qMax(0, m_history.size() - n)).join(QLatin1Char('\n'));
}

void modbusMonitorForm::on_btnSendToAi_clicked()
{
    // The nearest enclosing master or slave page replaces what setNodeInfo stored, so path and
    // slot count are current when sending. A slave counts 0 slots and gets the smallest line
    // budget.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *master = qobject_cast<ModbusConfig *>(w)) {
            m_path = master->fullPath(true);
            m_slots = ModbusConfigOps::countConfiguredCommands(master);
            break;
        }
        if (auto *slave = qobject_cast<ModbusSlaveConfig *>(w)) {
            m_path = slave->fullPath(true);
            m_slots = 0;
            break;
        }
    }
    const QString title = tr("Send to AI");
    if (m_history.isEmpty()) {
        ModernMessageBox::warning(this, title,
                                  tr("No Modbus trace lines yet. Connect the monitor and generate traffic first."));
        return;
    }
    if (!m_plc || !m_plc->project) {
        ModernMessageBox::warning(this, title, tr("Project context is unavailable."));
        return;
    }
    FrameHost *host = FrameHost::of(m_plc->project->mainWindow);
    if (!host) {
        ModernMessageBox::warning(this, title, tr("AI chat is unavailable."));
        return;
    }
    if (!host->sendPromptToAiChat(sendPrompt(), QStringList{m_path}, QJsonObject{{"modbus_trace", true}}))
        ModernMessageBox::warning(this, title, tr("Failed to open AI chat or prepare the trace."));
}

QString modbusMonitorForm::sendPrompt()
{
    const int budget = lineBudget(m_slots);
    const QString trace = recentTraceText(budget);
    // Records are joined by line breaks, so three of them hold two breaks and count as 3.
    const int included = trace.isEmpty() ? 0 : trace.count(QLatin1Char('\n')) + 1;
    const QString types[] = {tr("TCP Master"), tr("TCP Slave"), tr("COM Master"), tr("COM Slave")};
    // The trace is filled in last, so that a "%1" inside it is not taken for a placeholder.
    return tr("Modbus communication trace (read-only diagnosis \u2014 do not mutate the project).\n\nNode: %1\nType: "
              "%2\nConfigured command slots: %3\nLine budget: %4 (last %5 lines included)\n\n--- Trace ---\n%6")
        .arg(m_path.isEmpty() ? tr("(unknown)") : m_path, m_mode >= 0 && m_mode <= 3 ? types[m_mode] : tr("(unknown)"))
        .arg(m_slots)
        .arg(budget)
        .arg(included)
        .arg(trace);
}
