#pragma once

#include "ChartPickCard.h"

// After the project validation stopped the HMI simulation: the errors and the
// question whether the assistant may modify the project.
class HmiValidationFixWidget : public ChartPickCard
{
    Q_OBJECT
public:
    explicit HmiValidationFixWidget(QWidget *parent = nullptr);

    void setDetails(const QString &details, bool interactive);
    // Called when the conversation's width changes.
    void fitToWidth(int width);
    QLabel *detailsLabel() const { return m_details; }

signals:
    void decisionMade(bool modify);

private:
    void fitDetails(int textWidth);

    QLabel *m_details = nullptr;
    QLabel *m_question = nullptr;
};
