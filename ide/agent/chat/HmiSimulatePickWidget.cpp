/*
 * Offers to start the simulation of one HMI root or to keep things as they are. setChoices hands
 * the root to the base class, and choose sends it back as targetName() together with the action.
 */
#include "HmiSimulatePickWidget.h"

HmiSimulatePickWidget::HmiSimulatePickWidget(QWidget *parent)
    : ChartTargetPickCard(QStringLiteral("HmiSimulatePickWidget"), parent)
{
}

void HmiSimulatePickWidget::setChoices(const QString &message, const QString &hmiRoot, bool interactive)
{
    setUpTarget(interactive, tr("HMI simulation"), message, hmiRoot, tr("Target HMI: %1"));
    appendTargetButton(tr("Start HMI simulation"), QStringLiteral("simulate"), ChartCardButtonLook::Green);
    appendTargetButton(tr("Keep current"), QStringLiteral("keep_current"), ChartCardButtonLook::GreyOutline);
    closeButtonRow();
}

void HmiSimulatePickWidget::choose(const QString &action)
{
    emit hmiSimulateSelected(targetName(), action);
}
