#pragma once

#include "ChartTargetPickCard.h"

#include <QStringList>

// How the target PLC should run: start its simulation, connect online, stop,
// go offline or keep it as it is. The offered actions come from the model and
// only the fixed ones become buttons.
class RuntimeConnectPickWidget : public ChartTargetPickCard
{
    Q_OBJECT
public:
    explicit RuntimeConnectPickWidget(QWidget *parent = nullptr);

    void setChoices(const QString &message, const QString &plcName, const QStringList &modes, bool interactive);

signals:
    void runtimeActionSelected(const QString &plcName, const QString &action);

private:
    void choose(const QString &action) override;
};
