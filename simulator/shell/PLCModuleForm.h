#pragma once

#include "PLCInstance.h"

#include <QPointer>
#include <QWidget>

class QAction;
class QDialog;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

// The panel of one simulated PLC in the main window: name, RUN and ERROR
// lamps, run/stop/pause buttons and the menu of its windows.
class PLCModuleForm : public QWidget
{
    Q_OBJECT
public:
    explicit PLCModuleForm(QWidget *parent = nullptr);

    void setName(const QString &name);
    QString name() const { return m_name; }
    void setInstance(PLCInstance *instance);

    QAction *diagnosisAction() const { return m_diagnosisAction; }
    QAction *comPortAction() const { return m_comPortAction; }
    // Modbus monitor entries in menu order: TCP master, TCP slave, RTU master, RTU slave.
    QAction *monitorAction(int index) const { return m_monitorActions[index]; }

signals:
    void requestRun();
    void requestStop();
    void requestPause();

public slots:
    void updateStatus(PLCInstance::InstanceState state);
    void updateIndicators(bool runOn, bool errorOn);
    void updateErrorCode(int code);
    void updateModbusMenu(quint32 configBits);
    void onOpenDiagnosis();
    void onOpenComPortMap();
    void onOpenModbusTcpMaster() { openMonitor(0); }
    void onOpenModbusTcpSlave() { openMonitor(1); }
    void onOpenModbusRtuMaster() { openMonitor(2); }
    void onOpenModbusRtuSlave() { openMonitor(3); }

private:
    void openMonitor(int index);
    static void setLamp(QLabel *lamp, const char *colour);

    QString m_name;
    QPointer<PLCInstance> m_instance;
    QLabel *m_title;
    QLabel *m_runLamp;
    QLabel *m_errorLamp;
    QMenu *m_menu;
    QAction *m_diagnosisAction;
    QAction *m_comPortAction;
    QAction *m_monitorActions[4];
    QPointer<QDialog> m_diagnosis;
    QPointer<QDialog> m_monitors[4];
};
