#pragma once

#include "ChartTargetPickCard.h"

// Whether to start the HMI simulation of an HMI root.
class HmiSimulatePickWidget : public ChartTargetPickCard
{
    Q_OBJECT
public:
    explicit HmiSimulatePickWidget(QWidget *parent = nullptr);

    void setChoices(const QString &message, const QString &hmiRoot, bool interactive);

signals:
    // action "simulate" or "keep_current".
    void hmiSimulateSelected(const QString &hmiRoot, const QString &action);

private:
    void choose(const QString &action) override;
};
