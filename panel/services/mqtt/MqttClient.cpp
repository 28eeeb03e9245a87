#include "MqttClient.h"

#include "MqttPayloadBuilder.h"
#include "MqttTlsDiagnosis.h"

#include <services/common/ServiceLog.h>

#include <MQTTAsync.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QMutexLocker>
#include <QThread>

#include <utility>

namespace Hmi {

namespace {

constexpr int kCommandQueueLimit = 64;
// The worker samples at least this often, for commands and the connection state.
constexpr int kPollMs = 50;
// The send queue holds this many intervals' messages of every tag before it refuses more.
constexpr int kQueuedIntervals = 4;

struct MqttWorkerState
{
    MqttClientConfig config;
    std::function<ServiceTagValue(const QString &)> readTag;
    std::function<int(const ExternalWriteRequest &, QString *)> requestWrite;
    QString packDir;
    std::shared_ptr<MqttSharedStatus> status;
    std::atomic<bool> *stopRequested = nullptr;
    MqttPayloadBuilder builder;
    // One round's samples, kept for their capacity.
    std::vector<MqttSample> samples;
    MQTTAsync client = nullptr;
    bool v5 = false;

    std::atomic<bool> connected{false};
    std::atomic<bool> connecting{false};
    std::atomic<bool> connectedEvent{false};
    std::atomic<bool> connectFailed{false};
    std::atomic<bool> connectionLost{false};
    std::atomic<bool> queueOverflow{false};

    QMutex queueMutex;
    QList<QByteArray> commands;

    QByteArray address, clientId, username, password;
    QByteArray statusTopic, tagsTopic, commandTopic, resultTopic;
    QHash<QString, QByteArray> tagTopics;
    QByteArray caFile;
    // The last connect failure written to the log: a broker that stays away is logged once.
    QString loggedFailure;
    QByteArray offlineText = QByteArrayLiteral("offline");
    QByteArray onlineText = QByteArrayLiteral("online");

    void countError(const QString &text)
    {
        QMutexLocker lock(&status->mutex);
        ++status->errors;
        status->lastError = text;
    }
    void countRequest(bool ok, const QString &text)
    {
        QMutexLocker lock(&status->mutex);
        ++status->requests;
        if (!ok) {
            ++status->errors;
            status->lastError = text;
        }
    }
    void clearQueue()
    {
        QMutexLocker lock(&queueMutex);
        commands.clear();
    }
    // The connection-lost side of both loss callbacks; the status mutex is held while logging.
    void markLost(const QString &text, bool counted, const QString &logLine)
    {
        connected = false;
        connecting = false;
        connectionLost = true;
        QMutexLocker lock(&status->mutex);
        status->connected = false;
        status->clients.clear();
        status->lastError = text;
        if (counted)
            ++status->errors;
        logWarn(logLine);
    }
};

void onConnectionLost(void *context, char *cause)
{
    auto *w = static_cast<MqttWorkerState *>(context);
    const QString text = cause && *cause ? QString::fromUtf8(cause) : QStringLiteral("connection lost");
    w->markLost(text, false, QStringLiteral("mqtt lost %1").arg(text));
}

void onDisconnected(void *context, MQTTProperties *, enum MQTTReasonCodes reasonCode)
{
    auto *w = static_cast<MqttWorkerState *>(context);
    const QString text = QStringLiteral("server disconnected (reason %1)").arg(int(reasonCode));
    w->markLost(text, true, QStringLiteral("mqtt %1").arg(text));
}

int onMessageArrived(void *context, char *topicName, int topicLen, MQTTAsync_message *message)
{
    auto *w = static_cast<MqttWorkerState *>(context);
    const QByteArray topic = topicLen > 0 ? QByteArray(topicName, topicLen) : QByteArray(topicName);
    const QByteArray payload(static_cast<const char *>(message->payload), message->payloadlen);
    MQTTAsync_freeMessage(&message);
    MQTTAsync_free(topicName);
    if (topic == w->commandTopic) {
        QMutexLocker lock(&w->queueMutex);
        if (w->commands.size() >= kCommandQueueLimit)
            w->queueOverflow = true;
        else
            w->commands.append(payload);
    }
    return 1;
}

void markConnected(MqttWorkerState *w)
{
    w->connected = true;
    w->connecting = false;
    w->connectedEvent = true;
}

void onConnectSuccess(void *context, MQTTAsync_successData *) { markConnected(static_cast<MqttWorkerState *>(context)); }
void onConnectSuccess5(void *context, MQTTAsync_successData5 *) { markConnected(static_cast<MqttWorkerState *>(context)); }

void markConnectFailed(MqttWorkerState *w, const QString &text)
{
    w->connected = false;
    w->connecting = false;
    w->connectFailed = true;
    QMutexLocker lock(&w->status->mutex);
    w->status->connected = false;
    w->status->lastError = text;
    ++w->status->errors;
}

void onConnectFailure(void *context, MQTTAsync_failureData *response)
{
    QString text = QStringLiteral("connect failed");
    if (response && response->message && *response->message)
        text = QString::fromUtf8(response->message);
    markConnectFailed(static_cast<MqttWorkerState *>(context), text);
}

void onConnectFailure5(void *context, MQTTAsync_failureData5 *response)
{
    QString text = QStringLiteral("connect failed");
    if (response) {
        if (response->message && *response->message)
            text = QString::fromUtf8(response->message);
        else
            text = QStringLiteral("connect failed (reason %1)").arg(int(response->reasonCode));
    }
    markConnectFailed(static_cast<MqttWorkerState *>(context), text);
}

void onSubscribe5(void *context, MQTTAsync_successData5 *response)
{
    auto *w = static_cast<MqttWorkerState *>(context);
    if (response && int(response->reasonCode) > 127)
        w->countError(QStringLiteral("subscribe denied (%1)").arg(int(response->reasonCode)));
}

} // namespace

int mqttNextReconnectDelay(int delaySec)
{
    return qMin(delaySec * 2, 60);
}

class MqttThread : public QThread
{
public:
    explicit MqttThread(std::unique_ptr<MqttWorkerState> state) : w(std::move(state))
    {
        setObjectName(QStringLiteral("HmiMqtt"));
    }

protected:
    void run() override;

private:
    bool publish(const QByteArray &topic, const QByteArray &payload, int qos, bool retained);
    void connectAttempt();
    void reportConnectFailure();
    void onConnectedEvent();
    void handleCommands();
    void sampleTags();
    void publishTags(qint64 now);
    void shutdown();

    std::unique_ptr<MqttWorkerState> w;
};

// Every send is checked: a refused one is counted in the status, never dropped unseen.
bool MqttThread::publish(const QByteArray &topic, const QByteArray &payload, int qos, bool retained)
{
    int rc = MQTTASYNC_DISCONNECTED;
    if (w->client && w->connected) {
        MQTTAsync_message message = MQTTAsync_message_initializer;
        message.payload = const_cast<char *>(payload.constData());
        message.payloadlen = payload.size();
        message.qos = qos;
        message.retained = retained ? 1 : 0;
        MQTTAsync_responseOptions options = MQTTAsync_responseOptions_initializer;
        rc = MQTTAsync_sendMessage(w->client, topic.constData(), &message, &options);
    }
    if (rc == MQTTASYNC_SUCCESS)
        return true;
    w->countError(rc == MQTTASYNC_MAX_BUFFERED_MESSAGES ? QStringLiteral("publish refused: send queue full")
                                                         : QStringLiteral("publish failed"));
    return false;
}

void MqttThread::connectAttempt()
{
    if (w->config.tls && !QFileInfo(QString::fromUtf8(w->caFile)).isFile()) {
        markConnectFailed(w.get(), QStringLiteral("CA file not found: %1").arg(QString::fromUtf8(w->caFile)));
        return;
    }
    w->connecting = true;
    MQTTAsync_connectOptions options = MQTTAsync_connectOptions_initializer;
    if (w->v5) {
        MQTTAsync_connectOptions v5 = MQTTAsync_connectOptions_initializer5;
        options = v5;
        options.cleanstart = 1;
        options.onSuccess5 = onConnectSuccess5;
        options.onFailure5 = onConnectFailure5;
    } else {
        options.cleansession = 1;
        options.onSuccess = onConnectSuccess;
        options.onFailure = onConnectFailure;
    }
    options.keepAliveInterval = w->config.keepAliveSec;
    options.connectTimeout = 10;
    options.context = w.get();
    options.automaticReconnect = 0;
    if (!w->config.username.isEmpty()) {
        options.username = w->username.constData();
        options.password = w->password.constData();
    }
    MQTTAsync_willOptions will = MQTTAsync_willOptions_initializer;
    will.topicName = w->statusTopic.constData();
    will.message = w->offlineText.constData();
    will.retained = 1;
    will.qos = w->config.qos;
    options.will = &will;
    MQTTAsync_SSLOptions ssl = MQTTAsync_SSLOptions_initializer;
    if (w->config.tls) {
        ssl.trustStore = w->caFile.constData();
        ssl.enableServerCertAuth = 1;
        ssl.sslVersion = MQTT_SSL_VERSION_TLS_1_2;
        ssl.verify = 1;
        options.ssl = &ssl;
    }
    const int rc = MQTTAsync_connect(w->client, &options);
    if (rc != MQTTASYNC_SUCCESS) {
        w->connecting = false;
        w->connectFailed = true;
        w->countError(QStringLiteral("MQTTAsync_connect %1").arg(rc));
    }
}

// The library says only that a TLS connect failed: a handshake of our own names the reason.
void MqttThread::reportConnectFailure()
{
    QString text;
    {
        QMutexLocker lock(&w->status->mutex);
        text = w->status->lastError;
    }
    if (w->config.tls && !text.startsWith(QLatin1String("CA file"))) {
        const QString reason = mqttTlsFailure(w->config.host, w->config.port, QString::fromUtf8(w->caFile), 3000);
        if (!reason.isEmpty()) {
            text = QStringLiteral("TLS ") + reason;
            QMutexLocker lock(&w->status->mutex);
            w->status->lastError = text;
        }
    }
    if (text == w->loggedFailure)
        return;
    w->loggedFailure = text;
    logWarn(QStringLiteral("mqtt connect %1 failed: %2").arg(QString::fromUtf8(w->address), text));
}

void MqttThread::onConnectedEvent()
{
    w->loggedFailure.clear();
    publish(w->statusTopic, w->onlineText, w->config.qos, true);
    if (w->config.commandsEnabled) {
        MQTTAsync_responseOptions options = MQTTAsync_responseOptions_initializer;
        if (w->v5) {
            options.onSuccess5 = onSubscribe5;
            options.context = w.get();
        }
        MQTTAsync_subscribe(w->client, w->commandTopic.constData(), w->config.qos, &options);
    }
    for (const QByteArray &batch : w->builder.takeOffline())
        publish(w->tagsTopic, batch, w->config.qos, w->config.retain);
    w->builder.markAllDirty();
    {
        QMutexLocker lock(&w->status->mutex);
        w->status->connected = true;
        w->status->clients = QStringList{w->config.host};
        w->status->lastError.clear();
    }
    logInfo(QStringLiteral("mqtt connected %1").arg(w->config.host));
}

void MqttThread::handleCommands()
{
    QList<QByteArray> taken;
    {
        QMutexLocker lock(&w->queueMutex);
        taken.swap(w->commands);
    }
    for (const QByteArray &payload : taken) {
        MqttCommand command;
        QString error;
        bool ok = false;
        if (!MqttPayloadBuilder::parseCommand(payload, &command)) {
            error = command.error.isEmpty() ? QStringLiteral("bad json") : command.error;
        } else if (!w->config.commandsEnabled) {
            error = QStringLiteral("commands disabled");
        } else {
            bool writable = false;
            for (const MqttTagEntry &entry : w->config.tags)
                if (entry.tag == command.tag && entry.writable)
                    writable = true;
            if (!writable) {
                error = QStringLiteral("not writable");
            } else if (!w->requestWrite) {
                error = QStringLiteral("write failed");
            } else {
                ExternalWriteRequest request;
                request.tag = command.tag;
                request.value = command.value;
                request.level = w->config.allowLevel;
                request.source = QStringLiteral("mqtt");
                request.origin = w->config.host;
                QString hostError;
                const int code = w->requestWrite(request, &hostError);
                ok = code == int(ExternalWriteStatus::Written);
                if (!ok) {
                    error = hostError;
                    if (error.isEmpty())
                        error = code == int(ExternalWriteStatus::Busy)     ? QStringLiteral("busy")
                                : code == int(ExternalWriteStatus::Denied) ? QStringLiteral("access denied")
                                                                           : QStringLiteral("write failed");
                }
            }
        }
        publish(w->resultTopic, MqttPayloadBuilder::commandResult(command.id, ok, error), w->config.qos, false);
        w->countRequest(ok, error);
    }
}

void MqttThread::sampleTags()
{
    if (!w->readTag)
        return;
    const QVector<MqttTagEntry> &tags = w->config.tags;
    w->samples.resize(size_t(tags.size()));
    for (int i = 0; i < tags.size(); ++i) {
        const ServiceTagValue read = w->readTag(tags.at(i).tag);
        MqttSample &sample = w->samples[size_t(i)];
        sample.tag = tags.at(i).tag;
        sample.value = read.value;
        sample.quality = read.quality.isEmpty() ? QStringLiteral("good") : read.quality;
        sample.numeric = false;
        sample.number = 0.0;
        const int type = read.value.userType();
        if (read.value.isValid() && type != QMetaType::Bool && type != QMetaType::QString
            && type != QMetaType::QByteArray) {
            bool ok = false;
            const double d = read.value.toDouble(&ok);
            sample.numeric = ok;
            sample.number = ok ? d : 0.0;
        }
    }
    w->builder.observeConfigured(w->samples);
}

// A batch or tag message the connection refused goes out again with the next batch, so the
// broker sees every tag's latest value even after its send queue was full.
void MqttThread::publishTags(qint64 now)
{
    const MqttClientConfig &c = w->config;
    QByteArray batch;
    std::vector<QPair<QString, QByteArray>> perTag;
    if (!w->builder.takeBatch(now, w->connected, &batch, c.perTagTopic ? &perTag : nullptr))
        return;
    if (!publish(w->tagsTopic, batch, c.qos, c.retain)) {
        w->builder.requeueLastBatch();
        return;
    }
    {
        QMutexLocker lock(&w->status->mutex);
        ++w->status->requests;
    }
    for (const auto &message : perTag) {
        if (!publish(w->tagTopics.value(message.first), message.second, c.qos, c.retain))
            w->builder.markDirty(message.first);
    }
}

void MqttThread::shutdown()
{
    w->clearQueue();
    if (w->connected && w->client && MQTTAsync_isConnected(w->client)) {
        MQTTAsync_message message = MQTTAsync_message_initializer;
        message.payload = const_cast<char *>(w->offlineText.constData());
        message.payloadlen = w->offlineText.size();
        message.qos = 1;
        message.retained = 1;
        MQTTAsync_responseOptions options = MQTTAsync_responseOptions_initializer;
        if (MQTTAsync_sendMessage(w->client, w->statusTopic.constData(), &message, &options) == MQTTASYNC_SUCCESS)
            MQTTAsync_waitForCompletion(w->client, options.token, 1000);
    }
    w->connected = false;
    if (w->client) {
        MQTTAsync_disconnectOptions options = MQTTAsync_disconnectOptions_initializer;
        if (w->v5) {
            MQTTAsync_disconnectOptions v5 = MQTTAsync_disconnectOptions_initializer5;
            options = v5;
        }
        options.timeout = 500;
        MQTTAsync_disconnect(w->client, &options);
        for (int i = 0; i < 50 && MQTTAsync_isConnected(w->client); ++i)
            QThread::msleep(10);
        MQTTAsync_destroy(&w->client);
        w->client = nullptr;
    }
    QMutexLocker lock(&w->status->mutex);
    w->status->running = false;
    w->status->connected = false;
    w->status->clients.clear();
}

void MqttThread::run()
{
    pinCurrentThreadOffCpu2();
    const MqttClientConfig &c = w->config;
    const QString address = (c.tls ? QStringLiteral("ssl://") : QStringLiteral("tcp://")) + c.host
                            + QLatin1Char(':') + QString::number(c.port);
    w->address = address.toUtf8();
    w->clientId = c.clientId.toUtf8();
    w->username = c.username.toUtf8();
    w->password = c.password.toUtf8();
    w->statusTopic = (c.topicPrefix + QStringLiteral("/status")).toUtf8();
    w->tagsTopic = (c.topicPrefix + QStringLiteral("/tags")).toUtf8();
    w->commandTopic = (c.topicPrefix + QStringLiteral("/cmd/write")).toUtf8();
    w->resultTopic = (c.topicPrefix + QStringLiteral("/cmd/result")).toUtf8();
    for (const MqttTagEntry &entry : c.tags)
        w->tagTopics.insert(entry.tag, (c.topicPrefix + QStringLiteral("/tag/") + entry.tag).toUtf8());
    if (c.tls)
        w->caFile = QDir(w->packDir).absoluteFilePath(c.caFile).toUtf8();
    w->builder.configure(c.tags, c.publishMode, c.deadband, c.intervalMs, c.offlineBuffer);
    w->v5 = c.protocolVersion == QLatin1String("5");

    MQTTAsync_createOptions create = MQTTAsync_createOptions_initializer;
    if (w->v5) {
        MQTTAsync_createOptions v5 = MQTTAsync_createOptions_initializer5;
        create = v5;
    }
    // Paho refuses sends beyond this many queued ones; every tag may publish each interval, the
    // offline batches go at once after a reconnect, and command results come on top.
    create.maxBufferedMessages = qMax(create.maxBufferedMessages, kQueuedIntervals * (c.tags.size() + 1)
                                                                      + qMax(0, c.offlineBuffer) + kCommandQueueLimit);
    if (MQTTAsync_createWithOptions(&w->client, w->address.constData(), w->clientId.constData(),
                                    MQTTCLIENT_PERSISTENCE_NONE, nullptr, &create)
        != MQTTASYNC_SUCCESS) {
        w->client = nullptr;
        QMutexLocker lock(&w->status->mutex);
        w->status->error = QStringLiteral("MQTTAsync_create failed");
        return;
    }
    MQTTAsync_setCallbacks(w->client, w.get(), onConnectionLost, onMessageArrived, nullptr);
    MQTTAsync_setDisconnected(w->client, w.get(), onDisconnected);
    {
        QMutexLocker lock(&w->status->mutex);
        w->status->running = true;
        w->status->listen = address;
    }
    logInfo(QStringLiteral("mqtt client %1").arg(address));

    int delaySec = 1;
    qint64 nextAttemptMs = 0;
    while (!w->stopRequested->load()) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (w->connected && !MQTTAsync_isConnected(w->client)) {
            w->connected = false;
            w->connecting = false;
            w->connectionLost = true;
            QMutexLocker lock(&w->status->mutex);
            w->status->connected = false;
            w->status->clients.clear();
            w->status->lastError = QStringLiteral("connection dropped");
        }
        const bool failed = w->connectFailed.exchange(false);
        const bool lost = w->connectionLost.exchange(false);
        if (failed)
            reportConnectFailure();
        if (failed || lost) {
            w->clearQueue();
            nextAttemptMs = now + qint64(delaySec) * 1000;
            delaySec = mqttNextReconnectDelay(delaySec);
        }
        if (w->connectedEvent.exchange(false)) {
            onConnectedEvent();
            delaySec = 1;
        }
        if (w->queueOverflow.exchange(false)) {
            publish(w->resultTopic, MqttPayloadBuilder::commandResult(QString(), false, QStringLiteral("queue full")),
                    c.qos, false);
            w->countError(QStringLiteral("command queue full"));
        }
        if (!w->connected && !w->connecting && now >= nextAttemptMs)
            connectAttempt();
        if (w->connected)
            handleCommands();
        sampleTags();
        publishTags(now);
        QThread::msleep(ulong(w->builder.sleepMs(QDateTime::currentMSecsSinceEpoch(), kPollMs)));
    }
    shutdown();
}

MqttClient::~MqttClient()
{
    stop();
    status.reset();
}

void MqttClient::start(const MqttClientConfig &config, const ServiceHooks &hooks)
{
    stop();
    status = std::make_shared<MqttSharedStatus>();
    auto state = std::make_unique<MqttWorkerState>();
    state->config = config;
    state->readTag = hooks.readTag;
    state->requestWrite = hooks.requestWrite;
    state->packDir = hooks.packDir;
    state->status = status;
    state->stopRequested = &stopRequested;
    stopRequested = false;
    thread = new MqttThread(std::move(state));
    thread->start(QThread::InheritPriority);
    for (int i = 0; i < 40; ++i) {
        {
            QMutexLocker lock(&status->mutex);
            if (status->running || !status->error.isEmpty())
                return;
        }
        QThread::msleep(20);
    }
}

void MqttClient::stop()
{
    if (!thread)
        return;
    stopRequested = true;
    thread->wait();
    delete thread;
    thread = nullptr;
    QMutexLocker lock(&status->mutex);
    status->running = false;
    status->connected = false;
}

QJsonObject MqttClient::statusJson() const
{
    if (!status)
        return {};
    QMutexLocker lock(&status->mutex);
    QJsonObject o;
    o.insert(QStringLiteral("running"), status->running);
    o.insert(QStringLiteral("connected"), status->connected);
    o.insert(QStringLiteral("listen"), status->listen);
    o.insert(QStringLiteral("error"), status->error);
    o.insert(QStringLiteral("lastError"), status->lastError);
    o.insert(QStringLiteral("requests"), status->requests);
    o.insert(QStringLiteral("errors"), status->errors);
    o.insert(QStringLiteral("clients"), QJsonArray::fromStringList(status->clients));
    return o;
}

} // namespace Hmi
