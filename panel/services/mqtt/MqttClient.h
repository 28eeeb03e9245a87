#pragma once

#include <services/common/ServicePlugin.h>
#include <services/common/ServicesConfig.h>

#include <QJsonObject>
#include <QMutex>
#include <QStringList>

#include <atomic>
#include <memory>

namespace Hmi {

// What statusJson reports, shared by the service object and its worker.
struct MqttSharedStatus
{
    mutable QMutex mutex;
    bool running = false;
    bool connected = false;
    QString listen;
    QString error;
    QString lastError;
    int requests = 0;
    int errors = 0;
    // Offline: the per-tag messages not sent, and the batches a full offline buffer lost.
    int unsentTagMessages = 0;
    int droppedBatches = 0;
    QStringList clients;
};

class MqttThread;

// The MQTT client service: a worker thread "HmiMqtt" that samples, builds and answers commands,
// and a link thread "HmiMqttLink" that holds the one broker connection and sends.
class MqttClient
{
public:
    MqttClient() = default;
    ~MqttClient();
    MqttClient(const MqttClient &) = delete;
    MqttClient &operator=(const MqttClient &) = delete;

    void start(const MqttClientConfig &config, const ServiceHooks &hooks);
    void stop();
    QJsonObject statusJson() const;

private:
    std::shared_ptr<MqttSharedStatus> status;
    std::atomic<bool> stopRequested{false};
    MqttThread *thread = nullptr;
};

// The delay before the next connection attempt after one that failed with the given delay.
int mqttNextReconnectDelay(int delaySec);

} // namespace Hmi
