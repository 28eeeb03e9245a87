/*
 * Asks one yes or no question on a card and reports the answer through decisionMade. The
 * constructor builds the title, the text label and the button row once, while setQuestion fills in
 * the question and the two buttons between beginSetUp and closeButtonRow.
 */
#include "ForceConfirmPickWidget.h"

#include <QLabel>

namespace {
const ChartPickCard::Look kLook{"#fff7ed", "#fdba74",
                                "color:#9a3412;font-weight:600;font-size:14px;background:transparent;border:none;", 8};
}

ForceConfirmPickWidget::ForceConfirmPickWidget(QWidget *parent)
    : ChartPickCard(QStringLiteral("ForceConfirmPickWidget"), kLook, parent)
{
    m_title->setText(tr("Force experiment in the simulator"));
    m_body = addLabel(QStringLiteral("color:#334155;font-size:13px;background:transparent;border:none;"), true);
    addButtonRow();
}

void ForceConfirmPickWidget::setQuestion(const QString &question, bool interactive)
{
    beginSetUp(interactive);
    m_body->setText(question);
    // Each button emits a fixed answer: true for apply, false for decline.
    appendDecisionButton(tr("Apply force"), QStringLiteral("apply"), ChartCardButtonLook::Orange,
                         [this] { emit decisionMade(true); });
    appendDecisionButton(tr("Do not force"), QStringLiteral("decline"), ChartCardButtonLook::GreyOutline,
                         [this] { emit decisionMade(false); });
    closeButtonRow();
}
