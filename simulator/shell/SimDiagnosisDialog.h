#pragma once

#include "SimStyledDialog.h"

#include <QPointer>

class PLCInstance;
class QTableWidget;

// The diagnosis buffer of one simulated PLC as a table: time, ID, type and
// message of every line, oldest first; a snapshot renewed on request.
class SimDiagnosisDialog : public SimStyledDialog
{
    Q_OBJECT
public:
    explicit SimDiagnosisDialog(PLCInstance *instance, QWidget *parent = nullptr);

    QTableWidget *table() const { return m_table; }

public slots:
    void refreshTable();

private:
    QPointer<PLCInstance> m_instance;
    QTableWidget *m_table;
};
