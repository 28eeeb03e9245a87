#pragma once

#include "ChartPickCard.h"

#include <QStringList>

// How the target PLC should run: start its simulation, connect online, stop,
// go offline or keep it as it is. The offered actions come from the model and
// only the fixed ones become buttons.
class RuntimeConnectPickWidget : public ChartPickCard
{
    Q_OBJECT
public:
    explicit RuntimeConnectPickWidget(QWidget *parent = nullptr);

    void setChoices(const QString &message, const QString &plcName, const QStringList &modes, bool interactive);
    QString targetName() const { return m_targetName; }

signals:
    void runtimeActionSelected(const QString &plcName, const QString &action);

private:
    QLabel *m_body = nullptr;
    QLabel *m_target = nullptr;
    QString m_targetName;
};
