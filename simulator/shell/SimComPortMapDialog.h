#pragma once

#include "SimStyledDialog.h"

#include <QMap>
#include <QPointer>
#include <QStringList>

class PLCInstance;
class QComboBox;

// Maps each logical serial port of one simulated PLC to a local port and
// stores the choice in the COM-port map.
class SimComPortMapDialog : public SimStyledDialog
{
    Q_OBJECT
public:
    SimComPortMapDialog(PLCInstance *instance, const QStringList &logicalPorts, QWidget *parent = nullptr);

    QComboBox *comboFor(const QString &logicalPort) const { return m_combos.value(logicalPort); }

public slots:
    void onRefreshPorts();
    void onAccepted();

private:
    QString plcName() const;

    QPointer<PLCInstance> m_instance;
    QStringList m_logicalPorts;
    QMap<QString, QComboBox *> m_combos;
};
