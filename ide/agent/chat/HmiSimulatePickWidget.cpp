#include "HmiSimulatePickWidget.h"

#include "ChartTargetCardLook.h"

#include <QLabel>

HmiSimulatePickWidget::HmiSimulatePickWidget(QWidget *parent)
    : ChartPickCard(QStringLiteral("HmiSimulatePickWidget"), ChartTargetCardLook::look(), parent)
{
    m_body = addLabel(ChartTargetCardLook::bodyStyle(), true);
    m_target = addLabel(ChartTargetCardLook::targetStyle(), false);
    addButtonRow();
}

void HmiSimulatePickWidget::setChoices(const QString &message, const QString &hmiRoot, bool interactive)
{
    beginSetUp(interactive);
    m_targetName = hmiRoot.trimmed();
    m_body->setText(message);
    m_title->setText(tr("HMI simulation"));
    ChartTargetCardLook::showTarget(m_target, m_targetName.isEmpty() ? QString() : tr("Target HMI: %1").arg(m_targetName));
    const auto choose = [this](const QString &action) {
        return [this, action] {
            if (m_targetName.isEmpty())
                return;
            lock();
            emit hmiSimulateSelected(m_targetName, action);
        };
    };
    const bool named = !m_targetName.isEmpty();
    appendButton(tr("Start HMI simulation"), QStringLiteral("simulate"), ChartCardButtonLook::Green, named,
                 choose(QStringLiteral("simulate")));
    appendButton(tr("Keep current"), QStringLiteral("keep_current"), ChartCardButtonLook::GreyOutline, named,
                 choose(QStringLiteral("keep_current")));
    closeButtonRow();
}
