#pragma once

#include "ChartPickCard.h"

// Whether to start the HMI simulation of an HMI root.
class HmiSimulatePickWidget : public ChartPickCard
{
    Q_OBJECT
public:
    explicit HmiSimulatePickWidget(QWidget *parent = nullptr);

    void setChoices(const QString &message, const QString &hmiRoot, bool interactive);
    QString targetName() const { return m_targetName; }

signals:
    // action "simulate" or "keep_current".
    void hmiSimulateSelected(const QString &hmiRoot, const QString &action);

private:
    QLabel *m_body = nullptr;
    QLabel *m_target = nullptr;
    QString m_targetName;
};
