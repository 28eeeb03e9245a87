/*
 * Offers a coverage review with two buttons, whose clicks become reviewRequested or skipRequested.
 * The title is set once in the constructor, while setOffer supplies the question and the button
 * labels for each offer.
 */
#include "RequirementReviewOfferWidget.h"

#include <QLabel>

namespace {
const ChartPickCard::Look kLook{"#f7faf5", "#c5d9b8",
                                "color:#3d6b1e;font-weight:600;font-size:14px;background:transparent;border:none;", 10};
}

RequirementReviewOfferWidget::RequirementReviewOfferWidget(QWidget *parent)
    : ChartPickCard(QStringLiteral("RequirementReviewOfferWidget"), kLook, parent)
{
    m_title->setText(tr("Requirement coverage"));
    m_body = addLabel(QStringLiteral("color:#334155;font-size:13px;background:transparent;border:none;"), true);
    addButtonRow();
}

void RequirementReviewOfferWidget::setOffer(const QString &question, const QString &primaryLabel,
                                            const QString &secondaryLabel, bool interactive)
{
    beginSetUp(interactive);
    m_body->setText(question);
    // Trimming serves only the blank test: a label of spaces gets the default, and any other label
    // is shown exactly as passed. The action names stay "review" and "skip" whatever the labels
    // say.
    appendDecisionButton(primaryLabel.trimmed().isEmpty() ? tr("Review coverage") : primaryLabel,
                         QStringLiteral("review"), ChartCardButtonLook::ReviewPrimary, [this] { emit reviewRequested(); });
    appendDecisionButton(secondaryLabel.trimmed().isEmpty() ? tr("Not now") : secondaryLabel, QStringLiteral("skip"),
                         ChartCardButtonLook::ReviewSecondary, [this] { emit skipRequested(); });
    closeButtonRow();
}
