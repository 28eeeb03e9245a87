#pragma once

#include "ChartPickCard.h"

// The user's own yes or no to a force experiment the assistant proposed for
// the simulator: only this card's click lets the forces be applied.
class ForceConfirmPickWidget : public ChartPickCard
{
    Q_OBJECT
public:
    explicit ForceConfirmPickWidget(QWidget *parent = nullptr);

    void setQuestion(const QString &question, bool interactive);

signals:
    void decisionMade(bool apply);

private:
    QLabel *m_body = nullptr;
};
