#pragma once

#include "ChartPickCard.h"

#include <QStringList>

// Which PLC or HMI device a request is about: one button per candidate (the
// ones the user mentioned in amber, to be confirmed) and, when allowed, a
// create button that leaves the card open.
class PlcTargetPickWidget : public ChartPickCard
{
    Q_OBJECT
public:
    explicit PlcTargetPickWidget(QWidget *parent = nullptr);

    // kind "hmi" (any case) asks for an HMI device, anything else for a PLC.
    void setChoices(const QString &message, const QStringList &candidates, const QStringList &mentioned,
                    bool allowCreate, bool interactive, const QString &kind);

signals:
    void plcSelected(const QString &plcName);
    void createPlcRequested();

private:
    QLabel *m_body = nullptr;
};
