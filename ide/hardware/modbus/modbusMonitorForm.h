#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QPlainTextEdit;
class ModbusManager;

// The monitor page of a Modbus frame: which node it watches and how many
// commands that node has. The PLC's Modbus trace is shown here.
class modbusMonitorForm : public QWidget
{
    Q_OBJECT
public:
    explicit modbusMonitorForm(QWidget *parent = nullptr);

    void setManager(ModbusManager *manager) { m_manager = manager; }
    ModbusManager *manager() const { return m_manager; }
    // 0 TCP master, 1 TCP slave, 2 serial master, 3 serial slave.
    void setMode(int mode) { m_mode = mode; }
    int mode() const { return m_mode; }
    void setNodeInfo(const QString &path, int configuredSlots);
    QString nodePath() const { return m_path; }
    int configuredSlots() const { return m_slots; }

private:
    ModbusManager *m_manager = nullptr;
    int m_mode = 0;
    QString m_path;
    int m_slots = 0;
    QCheckBox *m_connect = nullptr;
    QPlainTextEdit *m_text = nullptr;
};
