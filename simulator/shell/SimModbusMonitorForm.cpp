/*
 * Pulls new trace lines from a PLC instance on a timer and appends them, coloured, to a text view
 * of limited length. Recording for the monitor type is switched on in the constructor and off in
 * the destructor, so it lasts as long as the window. onPoll remembers the last line taken and
 * hands each new one to appendMonitorLine, which asks isSlotHidden whether to show it.
 */
#include "SimModbusMonitorForm.h"

#include "PLCInstance.h"

#include <firmware/MessageStore.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Decides whether the window gets the slot filter; for other types m_hideSlots stays null and
// isSlotHidden hides nothing.
bool isMasterType(int type)
{
    return type == 16 || type == 32;
}
} // namespace

SimModbusMonitorForm::SimModbusMonitorForm(PLCInstance *instance, int type, const QString &title, QWidget *parent)
    : SimStyledDialog(parent), m_instance(instance), m_type(type), m_view(new QPlainTextEdit(this)),
      m_refreshButton(new QPushButton(QStringLiteral("Stop Refresh"), this)), m_timer(new QTimer(this))
{
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(780, 420);
    m_view->setReadOnly(true);
    m_view->setMaximumBlockCount(kMaxLines);
    contentLayout()->addWidget(m_view);
    auto *row = new QHBoxLayout;
    if (isMasterType(type)) {
        row->addWidget(new QLabel(QStringLiteral("Hide slots"), this));
        m_hideSlots = new QLineEdit(this);
        m_hideSlots->setPlaceholderText(tr("用逗号分隔，例如 1,2"));
        m_hideSlots->setToolTip(tr("填写要隐藏的 Slot 号，逗号分隔"));
        row->addWidget(m_hideSlots);
    }
    row->addStretch();
    m_refreshButton->setCheckable(true);
    row->addWidget(m_refreshButton);
    auto *clear = new QPushButton(QStringLiteral("Clear"), this);
    row->addWidget(clear);
    contentLayout()->addLayout(row);
    connect(m_refreshButton, &QPushButton::toggled, this, &SimModbusMonitorForm::onStopRefreshToggled);
    connect(clear, &QPushButton::clicked, this, &SimModbusMonitorForm::onClear);
    if (m_instance)
        m_instance->setModbusMonitorEnabled(m_type, true);
    // Polled once by hand after recording is enabled, so lines already available appear without
    // waiting for the first tick.
    onPoll();
    m_timer->start(100);
    connect(m_timer, &QTimer::timeout, this, &SimModbusMonitorForm::onPoll);
}

SimModbusMonitorForm::~SimModbusMonitorForm()
{
    if (m_instance)
        m_instance->setModbusMonitorEnabled(m_type, false);
}

// The position advances for hidden lines too, so a later change of the filter affects new lines
// only and does not bring earlier ones back.
void SimModbusMonitorForm::onPoll()
{
    if (m_paused || !m_instance)
        return;
    const QList<MonitorLine> lines = m_instance->takeModbusMonitorText(m_type, m_lastSequence, !m_shownAny);
    for (const MonitorLine &line : lines) {
        m_lastSequence = line.id;
        m_shownAny = true;
        appendMonitorLine(line.text);
    }
}

// Works while paused as well. The position is kept, so the next poll still asks for what follows
// the last line taken.
void SimModbusMonitorForm::onClear()
{
    m_view->clear();
    if (!m_instance)
        return;
    m_instance->clearModbusMonitor(m_type);
}

// Only the display pauses: the timer runs on and recording stays enabled. On resuming, polling
// continues from the unchanged position.
void SimModbusMonitorForm::onStopRefreshToggled(bool paused)
{
    m_paused = paused;
    m_refreshButton->setText(paused ? QStringLiteral("Start Refresh") : QStringLiteral("Stop Refresh"));
}

void SimModbusMonitorForm::appendMonitorLine(const QString &text)
{
    if (text.isEmpty() || isSlotHidden(text))
        return;
    // The first match wins, so a line with both "Rx" and "Err" gets the Rx colour.
    QColor colour(Qt::black);
    if (text.contains(QLatin1String("Rx")))
        colour = QColor(60, 179, 113);
    else if (text.contains(QLatin1String("Tx")))
        colour = QColor(0, 128, 128);
    else if (text.contains(QLatin1String("Err")))
        colour = QColor(0xff, 0, 0);
    else if (text.contains(QLatin1String("Disable")))
        colour = QColor(0xa0, 0xa0, 0xa4);
    QTextCursor cursor(m_view->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(colour);
    // The break goes before the text, not after it, so neither a blank first line nor a trailing
    // empty one uses up the block limit.
    if (!m_view->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(text, format);
    m_view->setTextCursor(cursor);
}

// Compares whole numbers taken from the digits after the first '='. With the filter "1, 12",
// "Slot=12" is hidden and "Slot=2" is shown; a filter of "1" alone leaves slot 12 visible. A line
// without '=' or without digits right after it is shown.
bool SimModbusMonitorForm::isSlotHidden(const QString &line) const
{
    if (!m_hideSlots || m_hideSlots->text().trimmed().isEmpty())
        return false;
    const int equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return false;
    int end = equals + 1;
    while (end < line.size() && line.at(end).isDigit())
        ++end;
    if (end == equals + 1)
        return false;
    const uint slot = line.mid(equals + 1, end - equals - 1).toUInt();
    const QStringList parts = m_hideSlots->text().split(QLatin1Char(','), Qt::SkipEmptyParts);
    return std::any_of(parts.begin(), parts.end(), [slot](const QString &part) { return part.trimmed().toUInt() == slot; });
}
