#pragma once

#include "ModbusContext.h"

#include <firmware/ConfigLoader.h>
#include <firmware/HardwareServices.h>
#include <firmware/OsLayer.h>
#include <shell/ModuleBinding.h>

#include <QByteArray>
#include <QList>
#include <QVector>

#include <atomic>
#include <memory>

class OSThreadWrapper;

namespace PLC_MODULE {

// One command of a master table: what to exchange with which slave, when, and
// where its data lives in the PLC.
struct modbussolt {
    quint8 slotNumber = 0;
    quint8 slaveId = 0;
    int triggerMode = 0;
    int triggerPeriod = 0;
    quint8 functionCode = 0;
    quint16 startAddress = 0;
    quint16 quantity = 0;
    quint8 readWords = 0;
    quint8 writeWords = 0;
    quint8 ascii = 0;
    int swap = 0;
    int timeout = 0;
    int statusOffset = -1;  // byte offset of the status word; -1 without STE
    OsMutex *dataLock = nullptr;
    int failureCount = 0;
    int lastError = 0;
    quint32 lastTriggerTime = 0;
    quint8 triggerState = 0;
    quint16 triggerBit = 0;
    std::shared_ptr<ModbusSlotBuffers> buffers = std::make_shared<ModbusSlotBuffers>();
    QVector<quint16> readBuffer;
    QVector<quint16> writeBuffer;
    QVector<quint16> previousWrite;
    // A read of an RTU line waiting for the line's verdict (settleSlots), and whether there is one.
    QVector<quint16> heldRead;
    bool readHeld = false;

    ~modbussolt();
    bool sizeBuffers();
    // Needs the thread bound to the PLC (trigger bits).
    bool isTriggered();
};
using SlotPtr = std::shared_ptr<modbussolt>;

// Executes one slot on a context; the count, or -1 with the status word updated. On a context that holds its
// readings a read's values and status wait for settleSlots.
int executeSlot(ModbusContext *ctx, modbussolt &slot);
// The line's verdict on the reads the slots hold: their values taken with status 0 when they stand, thrown away with
// the status of bad data when a frame more than was asked for came. Without wait they may stay held.
void settleSlots(ModbusContext *ctx, const QList<SlotPtr> &slotList, bool wait);
bool isConnectionError(int number);
// Dotted text with each group cut to three characters and its leading zeros
// dropped; false when the result does not fit the 15 characters of an IPv4 text.
bool normalizeIpText(const char *text, char out[16]);

// What the serial and TCP port entries share.
struct modbusPortEntry {
    QList<SlotPtr> slotList;
    ModbusContext *ctx = nullptr;
    OSThreadWrapper *task = nullptr;
    OsMutex *lock = nullptr;
    ModuleBinding binding;
    std::atomic<bool> connected{false};
    std::atomic<bool> exited{false};
    std::atomic<bool> stop{false};
    std::atomic<bool> paused{true};

    bool threadAlive() const;
    void clearSlots();
};

struct modbusMBsolt_t : modbusPortEntry {
    char portName[16] = {};
    char devicePath[64] = {};
    quint8 ascii = 0;
};

struct modbusTcpsolt_t : modbusPortEntry {
    char ip[16] = {};
    quint16 port = 502;
};

// The masters of a simulated PLC: slots grouped by serial port or server, one
// poll thread per group, running while the PLC is in RUN.
class plc_modbusRtuMaster : public ConfigSectionModule
{
public:
    explicit plc_modbusRtuMaster(const ModuleBinding &binding) : m_binding(binding) {}
    ~plc_modbusRtuMaster() override { removeAll(); }

    bool load(const char *sectionName) override { return loadConfig(sectionName); }
    void stop() override { removeAll(); }

    bool loadConfig(const char *sectionName);
    void onPlcStateChange(int state);
    void removeAll();
    void applyPortMapping();
    void setMonitor(int state);

    const QList<std::shared_ptr<modbusMBsolt_t>> &ports() const { return m_ports; }

private:
    void addSlot(const QByteArray &portName, const SlotPtr &slot);
    bool startPort(modbusMBsolt_t &port);
    bool stopPort(modbusMBsolt_t &port);
    void startRun();
    static void rtuMasterPollThread(void *argument);

    ModuleBinding m_binding;
    QList<std::shared_ptr<modbusMBsolt_t>> m_ports;
    int m_monitor = 0;
};

class plc_modbusTcpMaster : public ConfigSectionModule
{
public:
    explicit plc_modbusTcpMaster(const ModuleBinding &binding) : m_binding(binding) {}
    ~plc_modbusTcpMaster() override { removeAll(); }

    bool load(const char *sectionName) override { return loadConfig(sectionName); }
    void stop() override { removeAll(); }

    bool loadConfig(const char *sectionName);
    void onPlcStateChange(int state);
    void removeAll();
    void setMonitor(int state);

    const QList<std::shared_ptr<modbusTcpsolt_t>> &ports() const { return m_ports; }

private:
    void addSlot(const char *ip, quint16 port, const SlotPtr &slot);
    bool startPort(modbusTcpsolt_t &port);
    bool stopPort(modbusTcpsolt_t &port);
    void startRun();
    static void tcpMasterPollThread(void *argument);

    ModuleBinding m_binding;
    QList<std::shared_ptr<modbusTcpsolt_t>> m_ports;
    int m_monitor = 0;
};

} // namespace PLC_MODULE
