#pragma once

#include "ModbusMapIndex.h"
#include "ModbusTcpLink.h"

#include <foundation/link/PeerShares.h>
#include <services/common/ServicePlugin.h>
#include <services/common/ServicesConfig.h>

#include <QByteArray>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>

#include <chrono>
#include <memory>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace Hmi {

// What statusJson reports, shared by the service object and its worker.
struct MbSharedStatus
{
    mutable QMutex mutex;
    bool running = false;
    QString listen;
    QString error;
    QString lastError;
    int requests = 0;
    int errors = 0;
    QStringList clients;
};

struct MbClient
{
    ModbusTcpLink *socket = nullptr;
    QByteArray rxBuffer;
    qint64 lastActivityMs = 0;
    QString peer;
    // The client as its writes name it: its address and port, and the account of a loopback client.
    QString origin;
    PeerShares::Peer from;
    // Whether its last request came within the back-to-back wait of the answer before it, and when that went.
    bool asksBackToBack = true;
    std::chrono::steady_clock::time_point answeredAt;
};

// Serves Modbus TCP and RTU on the service thread.
class ModbusWorker : public QObject
{
    Q_OBJECT
public:
    ModbusWorker(const ModbusSlaveConfig &config, const ServiceHooks &hooks,
                 const std::shared_ptr<MbSharedStatus> &status);
    ~ModbusWorker() override;

    void note(bool ok, const QString &text);
    bool acceptUnit(int unit, bool tcp) const;
    bool openSerial();
    void closeSerial();
    bool fromConfiguredNic(const ModbusTcpLink &link) const;
    void publishClients();
    void dropClient(ModbusTcpLink *link);
    // A client whose answers cannot be sent: its connection failed, or it stopped reading them.
    void dropUnanswerable(ModbusTcpLink *link);

public slots:
    void startWork();
    void stopWork();
    void onNewConnection(qintptr descriptor);
    // Takes what the client sent and answers each whole request in it.
    void onClientReady(ModbusTcpLink *link);
    void onIdleTick();
    void onSerialReady();
    void onSerialGap();

private:
    void setSerialError(const QString &text);
    // Answers each whole request the client's buffer holds; false when the client was dropped.
    bool answerWholeRequests(ModbusTcpLink *link, MbClient *client);
    // Whether a client other than the link's has bytes to be received.
    bool othersHaveAsked(const ModbusTcpLink *link) const;

    ModbusSlaveConfig config;
    ModbusMapIndex map;
    ServiceHooks hooks;
    std::shared_ptr<MbSharedStatus> status;
    ModbusTcpListener *server = nullptr;
    QTimer *idleTimer = nullptr;
    QTimer *gapTimer = nullptr;
    std::vector<MbClient> clients;
    PeerShares shares;
    QByteArray rtuBuffer;
    // When the request in rtuBuffer began to come.
    std::chrono::steady_clock::time_point rtuFirstByte;
    QString nicName;
    int fd = -1;
    int gapMs = 4;
    QSocketNotifier *notifier = nullptr;
};

// The Modbus slave: one thread "HmiModbus" with its worker while it runs.
class ModbusSlave
{
public:
    ModbusSlave() = default;
    ~ModbusSlave();
    ModbusSlave(const ModbusSlave &) = delete;
    ModbusSlave &operator=(const ModbusSlave &) = delete;

    void start(const ModbusSlaveConfig &config, const ServiceHooks &hooks);
    void stop();
    QJsonObject statusJson() const;

private:
    QThread thread;
    ModbusWorker *worker = nullptr;
    std::shared_ptr<MbSharedStatus> status;
};

// The frame gap of a serial line: 3.5 characters, at least 2 ms, 2 ms above 19200 baud.
int modbusFrameGapMs(int baudRate, int dataBits, const QString &parity, int stopBits);

} // namespace Hmi
