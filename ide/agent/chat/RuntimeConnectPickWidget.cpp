#include "RuntimeConnectPickWidget.h"

#include "ChartTargetCardLook.h"

#include <QLabel>

RuntimeConnectPickWidget::RuntimeConnectPickWidget(QWidget *parent)
    : ChartPickCard(QStringLiteral("RuntimeConnectPickWidget"), ChartTargetCardLook::look(), parent)
{
    m_body = addLabel(ChartTargetCardLook::bodyStyle(), true);
    m_target = addLabel(ChartTargetCardLook::targetStyle(), false);
    addButtonRow();
}

void RuntimeConnectPickWidget::setChoices(const QString &message, const QString &plcName, const QStringList &modes,
                                          bool interactive)
{
    beginSetUp(interactive);
    m_targetName = plcName.trimmed();
    m_body->setText(message);
    m_title->setText(tr("Runtime connection"));
    ChartTargetCardLook::showTarget(m_target, m_targetName.isEmpty() ? QString() : tr("Target PLC: %1").arg(m_targetName));

    QStringList offered;
    for (const QString &mode : modes) {
        const QString action = mode.trimmed().toLower();
        if (!action.isEmpty() && !offered.contains(action))
            offered << action;
    }
    if (offered.isEmpty())
        offered << QStringLiteral("simulation") << QStringLiteral("online");
    offered << QStringLiteral("keep_current");

    struct Action
    {
        const char *value;
        const char *text;
        ChartCardButtonLook look;
    };
    static const Action actions[] = {
        {"simulation", QT_TR_NOOP("Start simulation"), ChartCardButtonLook::Green},
        {"online", QT_TR_NOOP("Connect online"), ChartCardButtonLook::GreenOutline},
        {"stop_simulation", QT_TR_NOOP("Stop simulation"), ChartCardButtonLook::AmberOutline},
        {"go_offline", QT_TR_NOOP("Go offline"), ChartCardButtonLook::AmberOutline},
        {"keep_current", QT_TR_NOOP("Keep current"), ChartCardButtonLook::GreyOutline},
    };
    for (const Action &a : actions) {
        const QString value = QString::fromLatin1(a.value);
        if (!offered.contains(value))
            continue;
        appendButton(tr(a.text), value, a.look, !m_targetName.isEmpty(), [this, value] {
            if (m_targetName.isEmpty())
                return;
            lock();
            emit runtimeActionSelected(m_targetName, value);
        });
    }
    closeButtonRow();
}
