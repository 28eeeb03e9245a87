/*
 * Paints a small bar with centred text and, when iconShown is set, a state icon at its right edge
 * whose tooltip names the state. The static functions map a state number to its icon, short name
 * and description, and give an empty string for an unknown one. A new state needs an entry in all
 * three.
 */
#include "ModHardForm.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolTip>

ModHardForm::ModHardForm(QWidget *parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ModHardForm"));
    resize(202, 32);
    setStyleSheet(QStringLiteral("background-color: rgb(119, 121, 255);"));
    setWindowTitle(tr("Form"));
    // Without tracking, move events come only while a button is held, and hovering would show no
    // tooltip.
    setMouseTracking(true);
}

void ModHardForm::setText(const QString &text)
{
    m_text = text;
    update();
}

QString ModHardForm::stateIconFile(int state)
{
    switch (state) {
    case 0: return QStringLiteral(":/ambrel/images/icon16X16/miss.png");
    case 1: return QStringLiteral(":/ambrel/images/icon16X16/err.png");
    case 2: return QStringLiteral(":/ambrel/images/icon16X16/ok.png");
    case 3: return QStringLiteral(":/ambrel/images/icon16X16/stop.png");
    case SimulatedState: return QStringLiteral(":/ambrel/images/icon16X16/ok.png");
    default: return QString();
    }
}

QString ModHardForm::stateName(int state)
{
    static const char *const names[] = {"Miss", "PrOp", "Op", "Stop", "Sim"};
    // The state is the index into names, so SimulatedState must stay the index of the last entry.
    return state >= 0 && state <= SimulatedState ? QString::fromLatin1(names[state]) : QString();
}

QString ModHardForm::stateDescription(int state)
{
    switch (state) {
    case 0: return tr("%1: no module answers in this slot").arg(stateName(state));
    case 1: return tr("%1: the module is starting (pre-operational)").arg(stateName(state));
    case 2: return tr("%1: the module is running").arg(stateName(state));
    case 3: return tr("%1: the module has stopped").arg(stateName(state));
    case SimulatedState: return tr("%1: simulated: the simulator runs the program without this module").arg(stateName(state));
    default: return QString();
    }
}

void ModHardForm::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(119, 121, 255));
    const QFontMetrics metrics = painter.fontMetrics();
    const QRect bounds = metrics.boundingRect(m_text);
    // drawText takes the baseline, hence the added height: in a bar of 202 by 32, text of 100 by
    // 14 starts at x 51 with its baseline at y 23.
    painter.drawText((width() - bounds.width()) / 2, (height() - bounds.height()) / 2 + bounds.height(), m_text);
    if (!iconShown)
        return;
    const QString file = stateIconFile(state);
    if (file.isEmpty())
        return;
    const QPixmap icon = QPixmap(file).scaled(16, 16);
    // At 202 by 32 the icon's corner is at 186, 8.
    m_iconRect = QRect(width() - 16, (height() - 16) / 2, 16, 16);
    painter.drawPixmap(m_iconRect, icon);
}

void ModHardForm::mouseMoveEvent(QMouseEvent *event)
{
    // The icon sits flush right, where the last paint put it.
    m_iconRect = QRect(width() - 16, (height() - 16) / 2, 16, 16);
    if (iconShown && m_iconRect.contains(event->pos())) {
        // showText shows the name at once, and setToolTip keeps it for Qt's own hover handling.
        // Both are cleared off the icon, so the text area shows no tip.
        QToolTip::showText(event->globalPos(), stateName(state), this);
        setToolTip(stateName(state));
    } else {
        QToolTip::hideText();
        setToolTip(QString());
    }
    QWidget::mouseMoveEvent(event);
}
