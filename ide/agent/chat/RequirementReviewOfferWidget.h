#pragma once

#include "ChartPickCard.h"

// The offer to review how well the project covers the user's requirements.
class RequirementReviewOfferWidget : public ChartPickCard
{
    Q_OBJECT
public:
    explicit RequirementReviewOfferWidget(QWidget *parent = nullptr);

    // Blank labels fall back to "Review coverage" and "Not now".
    void setOffer(const QString &question, const QString &primaryLabel, const QString &secondaryLabel,
                  bool interactive);

signals:
    void reviewRequested();
    void skipRequested();

private:
    QLabel *m_body = nullptr;
};
