#pragma once

#include "ModbusContext.h"

#include <firmware/ConfigLoader.h>
#include <shell/ModuleBinding.h>

#include <QHash>
#include <QObject>

#include <atomic>

class QTcpServer;
class QTcpSocket;
class QThread;
class QTimer;
class OSThreadWrapper;

// Answers one Modbus request (a whole ADU of the context's backend) from the
// device memory the calling thread is bound to. The reply's length, 0 when no
// reply is sent (serial broadcast), -1 for a null context.
int plcModbusProcessRequest(ModbusContext *ctx, const quint8 *request, int length, quint32 accessMode,
                            quint8 *reply);
int plcModbusSerialReply(ModbusContext *ctx, const quint8 *request, int length, quint32 accessMode);
int plcModbusTcpReply(ModbusContext *ctx, const quint8 *request, int length, quint32 accessMode, quint8 *reply);
// The variable table that access mode 1 checks requests against, per thread.
void setCurrentAccessTable(const VmContext *firmware);

namespace PLC_MODULE {

class ModbusTcpSlaveWorker;

// The Modbus TCP server of a simulated PLC. One runs per process: the PLC
// that loads its configuration last takes it over.
class plc_modbusTcpSlave : public ConfigSectionModule
{
public:
    explicit plc_modbusTcpSlave(const ModuleBinding &binding) : m_binding(binding) {}
    ~plc_modbusTcpSlave() override;

    bool load(const char *sectionName) override { return loadConfig(sectionName); }
    void stop() override { destroy(false); }

    bool loadConfig(const char *sectionName);
    // Stops the process's TCP slave: only this PLC's own, unless taking it over.
    void destroy(bool takeOver = false);
    void setMonitor(int state);
    void startWorker();

    int port() const { return m_port; }
    int clientTimeout() const { return m_clientTimeout; }
    quint32 accessMode() const { return m_access; }
    bool listening() const { return m_listening.load(); }
    const ModuleBinding &binding() const { return m_binding; }
    int monitorFlag() const { return m_monitor.load(); }

private:
    friend class ModbusTcpSlaveWorker;
    // The latest slave another took the server over from serves again, once no one serves.
    static void resumeDisplaced();

    ModuleBinding m_binding;
    int m_port = 502;
    int m_clientTimeout = 1000;
    quint32 m_access = 0;
    std::atomic<bool> m_listening{false};
    std::atomic<int> m_monitor{0};
};

class ModbusTcpSlaveWorker : public QObject
{
    Q_OBJECT
public:
    explicit ModbusTcpSlaveWorker(plc_modbusTcpSlave *owner) : m_owner(owner) {}
    ~ModbusTcpSlaveWorker() override;

    plc_modbusTcpSlave *owner() const { return m_owner; }

public slots:
    void start();
    void stop();
    void setDebug(int on);
    void checkTimeouts();
    void onNewConnection();
    void onReadyRead();
    void processClientData(QTcpSocket *socket);
    void onDisconnected();

private:
    plc_modbusTcpSlave *m_owner;
    QTcpServer *m_server = nullptr;
    ModbusContext *m_ctx = nullptr;
    QTimer *m_timer = nullptr;
    QHash<QTcpSocket *, qint64> m_lastActivity;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// The serial Modbus slave of a simulated PLC, on a mapped COM port.
class plc_modbusRtuSlave : public ConfigSectionModule
{
public:
    explicit plc_modbusRtuSlave(const ModuleBinding &binding) : m_binding(binding) {}
    ~plc_modbusRtuSlave() override { stop(); }

    bool load(const char *sectionName) override { return loadConfig(sectionName); }
    void stop() override;

    bool loadConfig(const char *sectionName);
    void applyPortMapping();
    void setMonitor(int state);

    const char *portName() const { return m_portName; }
    quint8 slaveId() const { return m_slaveId; }
    bool asciiMode() const { return m_ascii; }
    int requestTimeout() const { return m_timeout; }
    bool taskRunning() const;

private:
    static void rtuSlaveThread(void *argument);
    void writeStatus(bool failed);

    ModuleBinding m_binding;
    char m_portName[20] = {};
    char m_devicePath[64] = {};
    ModbusContext *m_ctx = nullptr;
    quint8 m_slaveId = 0;
    int m_timeout = 100;
    bool m_ascii = false;
    quint32 m_access = 0;
    OSThreadWrapper *m_task = nullptr;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_monitor{0};
};

} // namespace PLC_MODULE
