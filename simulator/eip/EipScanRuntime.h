#pragma once

// The EtherNet/IP scanner of a simulated PLC: adapters from the section
// EIPSCAN, their I/O maps bound to device memory, a worker that (re)connects
// them and a poll thread that drives the implicit I/O and the status bits.

#include "EipConnection.h"

#include <eip-scan-section/EipScanSectionReader.h>
#include <firmware/ConfigLoader.h>
#include <shell/ModuleBinding.h>

#include <QVector>

#include <atomic>
#include <thread>

namespace eipScanner {

constexpr int kMaxStandardSize = 511;

struct ElectronicKey {
    quint16 productCode = 0;
    quint8 majorRevision = 0;
    quint8 minorRevision = 0;
    quint16 deviceType = 0;
    quint16 vendorId = 0;
    bool keyingOff = false;
    bool present = false;
};

struct IoMapEntry {
    char address[16] = {};
    quint16 count = 0;
    quint8 kind = 5;
    quint8 width = 2;
    quint8 output = 0;
};

struct Eip_Module {
    QByteArray name;
    QByteArray address;
    ElectronicKey key;
    // The section's connections with the parameters the scanner sends; only the first is opened.
    std::vector<EipScanConnection> connections;
    std::vector<IoMapEntry> ioMap;
    bool statusBitPresent = false;
    quint16 statusBit = 0;
    int xmlOutSize = 0;
    int xmlInSize = 0;
    int asmOutSize = 0;
    int asmInSize = 0;
    QByteArray outBuffer;
    QByteArray inBuffer;
    QMutex bufferLock;
    bool bound = false;
    int boundOut = 0;
    int boundIn = 0;
    SessionPtr session;
    std::weak_ptr<IOConnection> connection;

    int mapOutSize() const;
    int mapInSize() const;
};
using ModulePtr = std::shared_ptr<Eip_Module>;

// The section of a stored file, read with the firmware's configuration reader.
EipScanReadResult readScanSection(const char *fileName);
bool parseDevice(const EipScanDevice &device, Eip_Module &module);
// The parameters the scanner sends for those of a connection in the section.
bool parseConnectionParameters(const EipConnectionParameters &section, const ElectronicKey &key,
                               ConnectionParameters &out);
bool parseIoMapEntry(const EipScanIoMapEntry &entry, IoMapEntry &out);
// The entries of a device's map with the merges of adjacent ranges.
std::vector<IoMapEntry> parseIoMap(const QVector<EipScanIoMapEntry> &entries, const QByteArray &moduleName);
// Connection points of a connection path, in order.
std::vector<quint16> connectionPoints(const QByteArray &path);

class EipScanRuntime : public ConfigSectionModule
{
public:
    explicit EipScanRuntime(const ModuleBinding &binding);
    ~EipScanRuntime() override;

    bool load(const char *sectionName) override { return loadConfig(sectionName); }
    void stop() override { unloadModules(); }

    bool loadConfig(const char *fileName);
    void startRun();
    void stopRun();
    void onPlcStateChange(int state);
    void unloadModules();
    bool parkThreads(int timeoutMs);
    bool allModulesConnected();

    std::vector<ModulePtr> modules();
    std::shared_ptr<ConnectionManager> manager();
    quint16 explicitPort() const { return m_explicitPort; }

private:
    struct ConnectResult {
        SessionPtr session;
        std::weak_ptr<IOConnection> connection;
    };

    void workerLoop();
    void pollLoop();
    void reconnectCycle(const std::vector<ModulePtr> &modules, const std::shared_ptr<ConnectionManager> &manager);
    bool connectModule(const ModulePtr &module, ConnectionManager &manager, ConnectResult *result);
    bool checkElectronicKey(Eip_Module &module, const SessionPtr &session);
    void readAssemblySizes(Eip_Module &module, const SessionPtr &session);
    void onConnectionOpened(const ModulePtr &module, const IOConnectionPtr &connection);
    void closeModuleConnection(Eip_Module &module, ConnectionManager &manager, bool temporarySessionAllowed);
    void processDelayedForwardClose(ConnectionManager &manager, int maximum);
    void setupIoMap(Eip_Module &module);
    void detachIoMap(Eip_Module &module);
    void writeStatusBit(quint16 bit, bool on);
    bool isConnectionAlive(const Eip_Module &module) const { return !module.connection.expired(); }

    ModuleBinding m_binding;
    QMutex m_lock;
    std::vector<ModulePtr> m_modules;
    std::shared_ptr<ConnectionManager> m_manager;
    std::thread m_worker;
    std::thread m_poll;
    std::atomic<bool> m_threadsStarted{false};
    std::atomic<bool> m_exit{false};
    std::atomic<bool> m_park{false};
    std::atomic<bool> m_workerParked{false};
    std::atomic<bool> m_pollParked{false};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_reconnect{false};
    bool m_stopped = true;
    quint16 m_explicitPort = 44818;
    quint16 m_implicitPort = 2222;
};

} // namespace eipScanner
