// The offer to review how well the project covers the user's requirements:
// its card below a finished reply, and the request it sends when taken.
#include "ChartSessionPane.h"

#include "RequirementReviewOfferWidget.h"

#include <agent/runtime/AgentChart.h>

#include <QJsonDocument>
#include <QVBoxLayout>

QWidget *ChartSessionPane::addReviewOffer(QWidget *host, QVBoxLayout *layout, const QString &body, bool interactive)
{
    // The body may be JSON or plain text, and it stays the question unless an object with a string
    // "question" replaces it. {"question":"Check?","skip_label":"Later"} gives "Check?", an empty
    // review label and "Later".
    QString question = body;
    QString reviewLabel;
    QString skipLabel;
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8());
    if (document.isObject()) {
        const QJsonObject offer = document.object();
        const QJsonValue asked = offer.value(QStringLiteral("question"));
        if (asked.isString())
            question = asked.toString();
        reviewLabel = offer.value(QStringLiteral("review_label")).toString();
        skipLabel = offer.value(QStringLiteral("skip_label")).toString();
    }
    // The host owns the card, so the returned pointer is valid only as long as the host keeps it.
    auto *card = new RequirementReviewOfferWidget(host);
    card->setOffer(question, reviewLabel, skipLabel, interactive);
    connect(card, &RequirementReviewOfferWidget::reviewRequested, this, &ChartSessionPane::onRequirementReviewRequested);
    connect(card, &RequirementReviewOfferWidget::skipRequested, this, &ChartSessionPane::onRequirementReviewSkipped);
    layout->addWidget(card);
    card->show();
    return card;
}

void ChartSessionPane::onRequirementReviewRequested()
{
    // While the agent is busy the click is ignored before anything is locked, so the offer can
    // still be taken afterwards.
    if (!m_session || !m_agentChart || m_agentChart->isBusy())
        return;
    // The offers are locked before the turn is sent, so a second click cannot start the review
    // again.
    lockReviewOffers();
    const QString text = tr("Please review requirement coverage against the prior-turn artifacts: read existing "
                            "code/hardware, list functional gaps or deviations versus the original request, then ask "
                            "whether to patch them. Do not regenerate a new greenfield plan.");
    sendUiActionTurn(text, {{QStringLiteral("user_plain"), text}, {QStringLiteral("requirement_review"), true}});
}

// Skipping sends nothing to the agent. It only locks the offers, under the same conditions as
// taking one.
void ChartSessionPane::onRequirementReviewSkipped()
{
    if (!m_session || !m_agentChart || m_agentChart->isBusy())
        return;
    lockReviewOffers();
}
