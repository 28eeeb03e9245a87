#include "MqttClient.h"

#include "BrokerSocketWait.h"
#include "MqttPayloadBuilder.h"
#include "MqttTlsDiagnosis.h"
#include "OwedAnswers.h"

#include <services/common/ServiceLog.h>

#include <MQTTClient.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace Hmi {

namespace {

constexpr int kCommandQueueLimit = 64;
// The ids of commands dropped from a full queue that wait for their own "queue full" answer, and
// the longest id kept for it; one beyond them is answered only by the result without an id.
constexpr int kDroppedIdLimit = 4096;
constexpr int kAnsweredIdLength = 256;
// The answers kept while the broker is away: every answer one loss of the connection can leave owed (those made,
// the queue's "busy" and the dropped ids' "queue full", twice over) within the age a command is still answered.
constexpr size_t kAnswersKept = 2 * size_t(kDroppedIdLimit + kCommandQueueLimit + 1);
constexpr qint64 kAnswerKeptMs = 5 * 60 * 1000;
// The worker samples at least this often, for commands and the connection state.
constexpr int kPollMs = 50;
// The send queue holds this many intervals' messages of every tag before it refuses more.
constexpr int kQueuedIntervals = 4;
// Acknowledgements awaited at once for QoS 1 and 2; a publish beyond them blocks, reading the connection.
constexpr int kInFlightWindow = 10;
// How long a stop's finishing waits for the link to end its sends before it cuts the connection.
constexpr int kStopGraceMs = 2000;
constexpr int kStopPollMs = 20;
// How long one round of a stop's last answers waits for the broker's acknowledgements.
constexpr int kStopAcknowledgeMs = 1000;
// The link's wait for an incoming message while it has nothing to send, and the most it takes in one round. On the
// connection's socket a queued send wakes it, and the wait ends only for the library's keep-alive; where the socket
// is not watched (TLS, whose library reads ahead) the receive waits in slices and looks for a send after each.
constexpr int kWatchedWaitMs = 250;
constexpr int kReceiveWaitMs = 20;
constexpr int kReceiveSliceMs = 2;
constexpr int kReceivedPerRound = 256;

// The client runs without the library's callbacks: its messages are taken with MQTTClient_receive on the link
// thread, which also connects and disconnects it, so no delivery runs beside a connect or a disconnect that
// frees the library's queue. That receive, and the waits of a publish, read the sockets of every client
// of the process and are meant for one thread only: so one client lives at a time. A service makes its client
// once the one before it, finishing its stop in the background, is destroyed. The turn is held from the making
// of a client to the end of its destruction.
class LibraryClientTurn
{
public:
    LibraryClientTurn() = default;
    LibraryClientTurn(const LibraryClientTurn &) = delete;
    LibraryClientTurn &operator=(const LibraryClientTurn &) = delete;
    ~LibraryClientTurn() { giveBack(); }

    // False when another client still holds the turn after waitMs.
    bool take(int waitMs)
    {
        std::unique_lock<std::mutex> lock(mutex());
        held = freed().wait_for(lock, std::chrono::milliseconds(waitMs), [] { return !taken(); });
        if (held)
            taken() = true;
        return held;
    }
    void giveBack()
    {
        if (!held)
            return;
        held = false;
        {
            std::lock_guard<std::mutex> lock(mutex());
            taken() = false;
        }
        freed().notify_all();
    }

private:
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::condition_variable &freed()
    {
        static std::condition_variable c;
        return c;
    }
    static bool &taken()
    {
        static bool t = false;
        return t;
    }

    bool held = false;
};

// The stops that end in the background. The process waits for them as it exits, within a bound, so that their
// offline status and disconnect still go out; a finish past that bound meets its count, never destroyed.
class BackgroundFinishes
{
public:
    static void begin()
    {
        static ExitWait exitWait;
        std::lock_guard<std::mutex> lock(counts().mutex);
        ++counts().running;
    }
    static void end()
    {
        {
            std::lock_guard<std::mutex> lock(counts().mutex);
            --counts().running;
        }
        counts().ended.notify_all();
    }

private:
    struct Counts
    {
        std::mutex mutex;
        std::condition_variable ended;
        int running = 0;
    };
    static Counts &counts()
    {
        static Counts *c = new Counts;
        return *c;
    }
    struct ExitWait
    {
        ~ExitWait()
        {
            std::unique_lock<std::mutex> lock(counts().mutex);
            counts().ended.wait_for(lock, std::chrono::milliseconds(2 * kStopGraceMs),
                                    [] { return counts().running == 0; });
        }
    };
};

// Whom a client's answers are for: the broker, the client id and the result topic they go to.
struct AnswerOwner
{
    QByteArray address, clientId, resultTopic;

    bool operator==(const AnswerOwner &other) const
    {
        return address == other.address && clientId == other.clientId && resultTopic == other.resultTopic;
    }
};

// The answers a client still owed when it ended (the broker away, or its last sends unacknowledged), for the next
// client of the same service in the process: a reload loses none of them. One client lives at a time, so one set is
// left; answers for another broker, client id or result topic are dropped, and the log counts them.
class LeftAnswers
{
public:
    static void leave(const AnswerOwner &owner, std::vector<CommandAnswer> answers)
    {
        if (answers.empty())
            return;
        std::lock_guard<std::mutex> lock(slot().mutex);
        if (slot().owner == owner)
            answers.insert(answers.begin(), std::make_move_iterator(slot().answers.begin()),
                           std::make_move_iterator(slot().answers.end()));
        else
            logDropped(slot().answers.size(), slot().owner, owner);
        slot().owner = owner;
        slot().answers = std::move(answers);
    }
    // The answers left for this owner, oldest first.
    static std::vector<CommandAnswer> take(const AnswerOwner &owner)
    {
        std::lock_guard<std::mutex> lock(slot().mutex);
        std::vector<CommandAnswer> answers;
        answers.swap(slot().answers);
        if (slot().owner == owner)
            return answers;
        logDropped(answers.size(), slot().owner, owner);
        return {};
    }

private:
    struct Slot
    {
        std::mutex mutex;
        AnswerOwner owner;
        std::vector<CommandAnswer> answers;
    };
    static Slot &slot()
    {
        static Slot *s = new Slot;
        return *s;
    }
    static void logDropped(size_t count, const AnswerOwner &left, const AnswerOwner &now)
    {
        if (count == 0)
            return;
        logWarn(QStringLiteral("mqtt dropped %1 command answers owed on %2 to %3 as %4: the client now answers on %5 "
                               "to %6 as %7")
                    .arg(count)
                    .arg(QString::fromUtf8(left.address), QString::fromUtf8(left.resultTopic),
                         QString::fromUtf8(left.clientId), QString::fromUtf8(now.address),
                         QString::fromUtf8(now.resultTopic), QString::fromUtf8(now.clientId)));
    }
};

struct MqttOutgoing
{
    QByteArray topic;
    QByteArray payload;
    int qos = 0;
    bool retained = false;
    // A command's answer: its place and age; serial 0 for every other message.
    quint64 answerSerial = 0;
    qint64 answerMadeMs = 0;
};

qint64 steadyMs()
{
    return QDeadlineTimer::current().deadline();
}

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
    // Declared first, so that the client it guards goes before the turn is given back.
    LibraryClientTurn turn;
    MQTTClient client = nullptr;
    bool v5 = false;
    // Held by the link while it receives, and by a cut of the connection from another thread: the library frees
    // its queue of incoming messages on a disconnect and hands them out unlocked.
    std::mutex receiving;

    // The link thread's work: guarded by linkMutex.
    std::mutex linkMutex;
    std::condition_variable linkWake;
    std::vector<MqttOutgoing> outbox;
    size_t sending = 0;
    size_t outboxLimit = 0;
    // Answers the link could not send or saw no acknowledgement of before the connection ended, for the worker.
    std::vector<CommandAnswer> returnedAnswers;
    bool connectRequested = false;
    bool linkStop = false;

    std::atomic<bool> connected{false};
    std::atomic<bool> connecting{false};
    std::atomic<bool> connectedEvent{false};
    std::atomic<bool> connectFailed{false};
    std::atomic<bool> connectionLost{false};
    std::atomic<bool> queueOverflow{false};

    QMutex queueMutex;
    QList<QByteArray> commands;
    QStringList droppedIds;
    // The digest of the last retained command told in the log.
    QByteArray toldRetained;
    // The worker's answers to commands that the send queue has not taken yet.
    OwedAnswers owedResults{kAnswersKept, kAnswerKeptMs};

    QByteArray address, clientId, username, password;
    QByteArray statusTopic, tagsTopic, commandTopic, resultTopic;
    QHash<QString, QByteArray> tagTopics;
    QByteArray caFile;
    // The last connect failure written to the log: a broker that stays away is logged once.
    QString loggedFailure;
    QByteArray offlineText = QByteArrayLiteral("offline");
    QByteArray onlineText = QByteArrayLiteral("online");

    ~MqttWorkerState()
    {
        // Before the turn is given back: the next client of the process takes up what this one still owes.
        LeftAnswers::leave(owner(), takeAnswersAtStop());
        if (!client)
            return;
        disconnectClient(0);
        MQTTClient_destroy(&client);
    }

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
    // Why a command is not carried out before any write is tried; empty for one to write.
    QString refusalOf(const QByteArray &payload, MqttCommand *command) const
    {
        if (!MqttPayloadBuilder::parseCommand(payload, command))
            return command->error.isEmpty() ? QStringLiteral("bad json") : command->error;
        if (!config.commandsEnabled)
            return QStringLiteral("commands disabled");
        for (const MqttTagEntry &entry : config.tags)
            if (entry.tag == command->tag && entry.writable)
                return QString();
        return QStringLiteral("not writable");
    }
    void answer(const QString &id, bool ok, const QString &error)
    {
        owedResults.add(MqttPayloadBuilder::commandResult(id, ok, error), steadyMs());
    }
    // Every dropped command that named an id hears so under it, and the sender one result without an id as well,
    // for those that named none.
    void answerDroppedCommands()
    {
        QStringList ids;
        {
            QMutexLocker lock(&queueMutex);
            ids.swap(droppedIds);
        }
        const QString full = QStringLiteral("queue full");
        for (const QString &id : qAsConst(ids))
            answer(id, false, full);
        answer(QString(), false, full);
        countError(QStringLiteral("command queue full"));
    }
    // At a stop and at the end of a connection every command taken and not carried out is answered, none written:
    // after the answers owed already, each queued command "busy" (or why it could not be written at all), then
    // those a full queue dropped.
    void answerUncarriedCommands()
    {
        QList<QByteArray> queued;
        {
            QMutexLocker lock(&queueMutex);
            queued.swap(commands);
        }
        for (const QByteArray &payload : qAsConst(queued)) {
            MqttCommand command;
            QString error = refusalOf(payload, &command);
            if (error.isEmpty())
                error = QStringLiteral("busy");
            answer(command.id, false, error);
            countRequest(false, error);
        }
        if (queueOverflow.exchange(false))
            answerDroppedCommands();
    }
    // The answers the link handed back go in again before those made after them.
    void restoreReturnedAnswers()
    {
        std::vector<CommandAnswer> returned;
        {
            std::lock_guard<std::mutex> lock(linkMutex);
            returned.swap(returnedAnswers);
        }
        owedResults.restore(returned);
    }
    std::vector<CommandAnswer> takeAnswersAtStop()
    {
        restoreReturnedAnswers();
        answerUncarriedCommands();
        return owedResults.takeAll();
    }
    AnswerOwner owner() const { return {address, clientId, resultTopic}; }
    // What the client before this one left owed to the same owner goes first.
    void takeUpLeftAnswers()
    {
        const std::vector<CommandAnswer> left = LeftAnswers::take(owner());
        for (const CommandAnswer &answer : left)
            owedResults.add(answer.payload, answer.madeMs);
        if (!left.empty())
            logInfo(QStringLiteral("mqtt took up %1 command answers the client before still owed").arg(left.size()));
    }
    // A retained command is the broker's copy of one sent before, given again at every subscription: it is
    // not carried out, and told once.
    void refuseRetainedCommand(const QByteArray &payload)
    {
        const QByteArray digest = QCryptographicHash::hash(payload, QCryptographicHash::Sha256);
        {
            QMutexLocker lock(&queueMutex);
            if (digest == toldRetained)
                return;
            toldRetained = digest;
        }
        MqttCommand command;
        MqttPayloadBuilder::parseCommand(payload, &command);
        logWarn(QStringLiteral("mqtt retained command on %1 not carried out (tag %2, id %3): the broker gives a "
                               "retained command again at every subscription")
                    .arg(QString::fromUtf8(commandTopic), command.tag.isEmpty() ? QStringLiteral("-") : command.tag,
                         command.id.isEmpty() ? QStringLiteral("-") : command.id));
    }
    void disconnectClient(int timeoutMs)
    {
        if (v5)
            MQTTClient_disconnect5(client, timeoutMs, MQTTREASONCODE_SUCCESS, nullptr);
        else
            MQTTClient_disconnect(client, timeoutMs);
    }
    // A command on the command topic is queued for the worker; one beyond the queue's limit is dropped and
    // answered later under its id.
    void takeMessage(const QByteArray &topic, const QByteArray &payload, bool retained)
    {
        if (topic != commandTopic)
            return;
        if (retained) {
            refuseRetainedCommand(payload);
            return;
        }
        QMutexLocker lock(&queueMutex);
        if (commands.size() < kCommandQueueLimit) {
            commands.append(payload);
            return;
        }
        queueOverflow = true;
        MqttCommand dropped;
        MqttPayloadBuilder::parseCommand(payload, &dropped);
        if (!dropped.id.isEmpty() && dropped.id.size() <= kAnsweredIdLength && droppedIds.size() < kDroppedIdLimit)
            droppedIds.append(dropped.id);
    }
    // A connection the library found gone; the status mutex is held while logging.
    void markLost(const QString &text)
    {
        connected = false;
        connecting = false;
        connectionLost = true;
        QMutexLocker lock(&status->mutex);
        status->connected = false;
        status->clients.clear();
        status->lastError = text;
        logWarn(QStringLiteral("mqtt lost %1").arg(text));
    }
};

void markConnected(MqttWorkerState *w)
{
    w->connected = true;
    w->connecting = false;
    w->connectedEvent = true;
}

// refusal: what the broker's refusal code means, told after the text in the status and the log.
void markConnectFailed(MqttWorkerState *w, const QString &text, const QString &refusal = QString())
{
    w->connected = false;
    w->connecting = false;
    w->connectFailed = true;
    QMutexLocker lock(&w->status->mutex);
    w->status->connected = false;
    w->status->lastError = refusal.isEmpty() ? text : text + QStringLiteral(": ") + refusal;
    ++w->status->errors;
}

// What a broker's refusal of a connect means: the CONNACK return codes of MQTT 3.1.1, the reason codes of 5.
QString connectRefusal(int code, bool v5)
{
    if (v5)
        return QString::fromUtf8(MQTTReasonCode_toString(MQTTReasonCodes(code)));
    switch (code) {
    case 1: return QStringLiteral("unacceptable protocol version");
    case 2: return QStringLiteral("client identifier rejected");
    case 3: return QStringLiteral("server unavailable");
    case 4: return QStringLiteral("bad user name or password");
    case 5: return QStringLiteral("not authorized");
    default: return QString();
    }
}

} // namespace

int mqttNextReconnectDelay(int delaySec)
{
    return qMin(delaySec * 2, 60);
}

// The broker connection on Paho's synchronous client in a thread of its own: it connects, sends
// what the worker queued, one hand-over per round, and takes the commands that came, so a broker
// that stops reading blocks only this thread while the worker goes on sampling and refusing what
// no longer fits.
class MqttLink : public QThread
{
public:
    explicit MqttLink(MqttWorkerState *state) : w(state) { setObjectName(QStringLiteral("HmiMqttLink")); }

    void requestConnect();
    // False when the queue already holds its limit.
    bool enqueue(MqttOutgoing message);
    // Wakes the thread for what was queued since the last call.
    void flush();
    // Sends what is queued and the offline status, then disconnects; cuts the connection when
    // the broker takes nothing. False while a connect is still under way: a broker that accepts
    // and never answers holds it until its time-out. Run by a stop's finishing, never by a stop.
    bool finish();

protected:
    void run() override;

private:
    void connectNow();
    void subscribeCommands();
    // Takes the messages that came, waiting for the first when mayWait, until a send is queued.
    void receive(bool mayWait);
    void wake();
    // Takes the message that came within waitMs into the command queue; false for none.
    bool takeOne(qint64 waitMs, int *rc);
    // Takes every message the library holds already.
    void takeReceived();
    bool sendQueued() const;
    int send(const MqttOutgoing &message, MQTTClient_deliveryToken *token);
    // False when a message did not go out: the connection is gone.
    bool sendAll(const std::vector<MqttOutgoing> &messages);
    // The delivery tokens of the sends that await their acknowledgement.
    const std::vector<MQTTClient_deliveryToken> &pendingTokens();
    // MQTT 3.1.1 tells an acknowledgement only by the token leaving the pending ones; when the connection ended in
    // the call, the library forgets them all, and the answers of that call stay unacknowledged.
    void settleByPendingTokens();
    static void published(void *context, int token, int packetType, MQTTProperties *properties,
                          MQTTReasonCodes reasonCode);
    void handBack(std::vector<CommandAnswer> answers);
    void handBackUnacknowledged();
    void unsubscribeCommands();
    void closeDown();
    // Takes acknowledgements, and the commands that come with them, until at most `most` sends await theirs; false
    // when the connection ends first or the time runs out.
    bool awaitInFlight(int most, const QDeadlineTimer &until);

    MqttWorkerState *w;
    BrokerSocketWait socketWait;
    // The sends that may still await their acknowledgement, as last counted, and the most of them at once: fewer
    // when the broker takes fewer (its receive maximum, MQTT 5). A publish beyond the library's own limit would
    // wait in the library, which reads commands then and drops them with the connection before they are taken.
    int inFlight = 0;
    int inFlightWindow = kInFlightWindow;
    std::vector<MQTTClient_deliveryToken> pending;
    // The answers sent at QoS 1 or 2 whose acknowledgement has not come, oldest first.
    struct SentAnswer
    {
        MqttOutgoing message;
        MQTTClient_deliveryToken token;
    };
    std::vector<SentAnswer> unacknowledged;
};

void MqttLink::requestConnect()
{
    {
        std::lock_guard<std::mutex> lock(w->linkMutex);
        w->connectRequested = true;
    }
    wake();
}

void MqttLink::wake()
{
    w->linkWake.notify_one();
    socketWait.wake();
}

bool MqttLink::enqueue(MqttOutgoing message)
{
    std::lock_guard<std::mutex> lock(w->linkMutex);
    if (w->outbox.size() + w->sending >= w->outboxLimit)
        return false;
    w->outbox.push_back(std::move(message));
    return true;
}

void MqttLink::handBack(std::vector<CommandAnswer> answers)
{
    if (answers.empty())
        return;
    std::lock_guard<std::mutex> lock(w->linkMutex);
    w->returnedAnswers.insert(w->returnedAnswers.end(), std::make_move_iterator(answers.begin()),
                              std::make_move_iterator(answers.end()));
}

void MqttLink::handBackUnacknowledged()
{
    std::vector<CommandAnswer> answers;
    answers.reserve(unacknowledged.size());
    for (SentAnswer &sent : unacknowledged)
        answers.push_back({std::move(sent.message.payload), sent.message.answerMadeMs, sent.message.answerSerial});
    unacknowledged.clear();
    handBack(std::move(answers));
}

void MqttLink::published(void *context, int token, int, MQTTProperties *, MQTTReasonCodes)
{
    // A refusal by its reason code is an answer the broker has: sending it again would not change it.
    std::vector<SentAnswer> &sent = static_cast<MqttLink *>(context)->unacknowledged;
    sent.erase(std::remove_if(sent.begin(), sent.end(), [token](const SentAnswer &a) { return a.token == token; }),
               sent.end());
}

const std::vector<MQTTClient_deliveryToken> &MqttLink::pendingTokens()
{
    pending.clear();
    MQTTClient_deliveryToken *tokens = nullptr;
    MQTTClient_getPendingDeliveryTokens(w->client, &tokens);
    if (tokens) {
        for (int i = 0; tokens[i] != -1; ++i)
            pending.push_back(tokens[i]);
        MQTTClient_free(tokens);
    }
    return pending;
}

void MqttLink::settleByPendingTokens()
{
    if (w->v5 || unacknowledged.empty() || !MQTTClient_isConnected(w->client))
        return;
    const std::vector<MQTTClient_deliveryToken> &still = pendingTokens();
    unacknowledged.erase(std::remove_if(unacknowledged.begin(), unacknowledged.end(),
                                        [&still](const SentAnswer &a) {
                                            return std::find(still.begin(), still.end(), a.token) == still.end();
                                        }),
                         unacknowledged.end());
}

void MqttLink::flush()
{
    bool pending = false;
    {
        std::lock_guard<std::mutex> lock(w->linkMutex);
        pending = !w->outbox.empty();
    }
    if (pending)
        wake();
}

bool MqttLink::finish()
{
    {
        std::lock_guard<std::mutex> lock(w->linkMutex);
        w->linkStop = true;
    }
    wake();
    QDeadlineTimer grace(kStopGraceMs);
    while (!wait(kStopPollMs)) {
        if (w->connecting)
            return false;
        if (grace.hasExpired()) {
            // A send blocked on a full socket returns once the connection is gone.
            w->connected = false;
            {
                std::lock_guard<std::mutex> lock(w->receiving);
                w->disconnectClient(0);
            }
            wait();
            break;
        }
    }
    return true;
}

void MqttLink::run()
{
    pinCurrentThreadOffCpu2();
    if (w->v5)
        MQTTClient_setPublished(w->client, this, &MqttLink::published);
    std::vector<MqttOutgoing> taken;
    for (;;) {
        bool connect = false;
        bool more = false;
        {
            std::unique_lock<std::mutex> lock(w->linkMutex);
            w->sending = 0;
            // While connected the wait is the receive's below.
            if (!w->connected)
                w->linkWake.wait_for(lock, std::chrono::milliseconds(kPollMs),
                                     [this] { return w->linkStop || w->connectRequested || !w->outbox.empty(); });
            if (w->linkStop)
                break;
            connect = std::exchange(w->connectRequested, false);
            taken.clear();
            taken.swap(w->outbox);
            w->sending = taken.size();
            more = !taken.empty();
        }
        if (connect)
            connectNow();
        sendAll(taken);
        if (w->connected)
            receive(!more);
    }
    closeDown();
    if (w->v5)
        MQTTClient_setPublished(w->client, nullptr, nullptr);
}

void MqttLink::connectNow()
{
    if (w->config.tls && !QFileInfo(QString::fromUtf8(w->caFile)).isFile()) {
        markConnectFailed(w, QStringLiteral("CA file not found: %1").arg(QString::fromUtf8(w->caFile)));
        return;
    }
    MQTTClient_connectOptions options = MQTTClient_connectOptions_initializer;
    if (w->v5) {
        MQTTClient_connectOptions v5 = MQTTClient_connectOptions_initializer5;
        options = v5;
        options.cleanstart = 1;
    } else {
        options.cleansession = 1;
    }
    options.keepAliveInterval = w->config.keepAliveSec;
    options.connectTimeout = 10;
    // Several QoS 1/2 messages in flight, not one at a time.
    options.reliable = 0;
    options.maxInflightMessages = kInFlightWindow;
    if (!w->config.username.isEmpty()) {
        options.username = w->username.constData();
        options.password = w->password.constData();
    }
    MQTTClient_willOptions will = MQTTClient_willOptions_initializer;
    will.topicName = w->statusTopic.constData();
    will.message = w->offlineText.constData();
    will.retained = 1;
    will.qos = w->config.qos;
    options.will = &will;
    MQTTClient_SSLOptions ssl = MQTTClient_SSLOptions_initializer;
    if (w->config.tls) {
        ssl.trustStore = w->caFile.constData();
        ssl.enableServerCertAuth = 1;
        ssl.sslVersion = MQTT_SSL_VERSION_TLS_1_2;
        ssl.verify = 1;
        options.ssl = &ssl;
    }
    socketWait.forget();
    const std::set<int> before = w->config.tls ? std::set<int>() : BrokerSocketWait::socketsTo(w->config.port);
    int rc = MQTTCLIENT_FAILURE;
    inFlightWindow = kInFlightWindow;
    if (w->v5) {
        MQTTResponse response = MQTTClient_connect5(w->client, &options, nullptr, nullptr);
        rc = response.reasonCode;
        if (rc == MQTTCLIENT_SUCCESS && response.properties
            && MQTTProperties_hasProperty(response.properties, MQTTPROPERTY_CODE_RECEIVE_MAXIMUM))
            inFlightWindow = qMin(MQTTProperties_getNumericValue(response.properties, MQTTPROPERTY_CODE_RECEIVE_MAXIMUM),
                                  kInFlightWindow);
        MQTTResponse_free(response);
        // A receive maximum of 0 is a protocol error, which the library takes as its window: every send would wait
        // for ever while it went on acknowledging commands the client never takes.
        if (rc == MQTTCLIENT_SUCCESS && inFlightWindow < 1) {
            MQTTClient_disconnect5(w->client, 0, MQTTREASONCODE_PROTOCOL_ERROR, nullptr);
            markConnectFailed(w, QStringLiteral("connect failed: the broker allows no message in flight (receive maximum 0)"));
            return;
        }
    } else {
        rc = MQTTClient_connect(w->client, &options);
    }
    if (rc != MQTTCLIENT_SUCCESS) {
        markConnectFailed(w, rc > 0 ? QStringLiteral("connect failed (reason %1)").arg(rc) : QStringLiteral("connect failed"),
                          rc > 0 ? connectRefusal(rc, w->v5) : QString());
        return;
    }
    inFlight = 0;
    if (!w->config.tls)
        socketWait.watchNew(w->config.port, before);
    subscribeCommands();
    markConnected(w);
}

void MqttLink::subscribeCommands()
{
    if (!w->config.commandsEnabled)
        return;
    if (!w->v5) {
        MQTTClient_subscribe(w->client, w->commandTopic.constData(), w->config.qos);
        return;
    }
    MQTTResponse response = MQTTClient_subscribe5(w->client, w->commandTopic.constData(), w->config.qos, nullptr, nullptr);
    if (int(response.reasonCode) > 127)
        w->countError(QStringLiteral("subscribe denied (%1)").arg(int(response.reasonCode)));
    MQTTResponse_free(response);
}

bool MqttLink::sendQueued() const
{
    std::lock_guard<std::mutex> lock(w->linkMutex);
    return !w->outbox.empty() || w->linkStop;
}

bool MqttLink::takeOne(qint64 waitMs, int *rc)
{
    char *topicName = nullptr;
    int topicLen = 0;
    MQTTClient_message *message = nullptr;
    *rc = MQTTClient_receive(w->client, &topicName, &topicLen, &message, static_cast<unsigned long>(waitMs));
    settleByPendingTokens();
    if (!message)
        return false;
    const QByteArray topic = topicLen > 0 ? QByteArray(topicName, topicLen) : QByteArray(topicName);
    w->takeMessage(topic, QByteArray(static_cast<const char *>(message->payload), message->payloadlen),
                   message->retained != 0);
    MQTTClient_freeMessage(&message);
    MQTTClient_free(topicName);
    return true;
}

void MqttLink::receive(bool mayWait)
{
    int waitMs = mayWait ? kReceiveWaitMs : 0;
    if (socketWait.watching() && mayWait) {
        socketWait.wait(qMin(kWatchedWaitMs, qMax(1, w->config.keepAliveSec) * 250));
        waitMs = 0;
    }
    std::lock_guard<std::mutex> lock(w->receiving);
    QDeadlineTimer waited(waitMs);
    for (int taken = 0; taken < kReceivedPerRound;) {
        int rc = MQTTCLIENT_SUCCESS;
        if (!takeOne(qMin<qint64>(kReceiveSliceMs, waited.remainingTime()), &rc)) {
            if (rc != MQTTCLIENT_SUCCESS || waited.hasExpired() || sendQueued())
                break;
            continue;
        }
        ++taken;
        if (rc != MQTTCLIENT_SUCCESS && rc != MQTTCLIENT_TOPICNAME_TRUNCATED)
            break;
        // After the first, the rest are only those already there.
        waited = QDeadlineTimer(0);
    }
    if (!MQTTClient_isConnected(w->client)) {
        socketWait.forget();
        handBackUnacknowledged();
        w->markLost(QStringLiteral("connection lost"));
    }
}

void MqttLink::takeReceived()
{
    std::lock_guard<std::mutex> lock(w->receiving);
    for (int rc = MQTTCLIENT_SUCCESS; w->connected && takeOne(0, &rc);)
        if (rc != MQTTCLIENT_SUCCESS && rc != MQTTCLIENT_TOPICNAME_TRUNCATED)
            break;
}

bool MqttLink::awaitInFlight(int most, const QDeadlineTimer &until)
{
    for (;;) {
        inFlight = int(pendingTokens().size());
        if (inFlight <= most)
            return true;
        if (!w->connected || !MQTTClient_isConnected(w->client) || until.hasExpired())
            return false;
        std::lock_guard<std::mutex> lock(w->receiving);
        int rc = MQTTCLIENT_SUCCESS;
        takeOne(kReceiveSliceMs, &rc);
    }
}

int MqttLink::send(const MqttOutgoing &message, MQTTClient_deliveryToken *token)
{
    if (!w->connected)
        return MQTTCLIENT_DISCONNECTED;
    // The library's own wait for a full window takes a tenth of a second at a time.
    if (message.qos > 0 && ++inFlight >= inFlightWindow && !awaitInFlight(inFlightWindow - 1, QDeadlineTimer::Forever))
        return MQTTCLIENT_DISCONNECTED;
    MQTTClient_message m = MQTTClient_message_initializer;
    m.payload = const_cast<char *>(message.payload.constData());
    m.payloadlen = message.payload.size();
    m.qos = message.qos;
    m.retained = message.retained ? 1 : 0;
    int rc = MQTTCLIENT_FAILURE;
    if (w->v5) {
        MQTTResponse response = MQTTClient_publishMessage5(w->client, message.topic.constData(), &m, token);
        rc = response.reasonCode;
        MQTTResponse_free(response);
    } else {
        rc = MQTTClient_publishMessage(w->client, message.topic.constData(), &m, token);
    }
    settleByPendingTokens();
    return rc;
}

// A send the connection lost is counted, its reason kept; the next connection publishes every tag again. A
// command's answer is kept until the broker has it: one not sent goes back to the worker at once, one sent waits
// for its acknowledgement.
bool MqttLink::sendAll(const std::vector<MqttOutgoing> &messages)
{
    int failed = 0;
    std::vector<CommandAnswer> unsent;
    for (const MqttOutgoing &message : messages) {
        MQTTClient_deliveryToken token = 0;
        const bool sent = send(message, &token) == MQTTCLIENT_SUCCESS;
        failed += sent ? 0 : 1;
        if (message.answerSerial == 0)
            continue;
        if (!sent)
            unsent.push_back({message.payload, message.answerMadeMs, message.answerSerial});
        else if (message.qos > 0)
            unacknowledged.push_back({message, token});
    }
    handBack(std::move(unsent));
    if (failed == 0)
        return true;
    QMutexLocker lock(&w->status->mutex);
    w->status->errors += failed;
    if (w->connected)
        w->status->lastError = QStringLiteral("publish failed");
    return false;
}

void MqttLink::unsubscribeCommands()
{
    if (!w->config.commandsEnabled)
        return;
    if (!w->v5) {
        MQTTClient_unsubscribe(w->client, w->commandTopic.constData());
        return;
    }
    MQTTResponse response = MQTTClient_unsubscribe5(w->client, w->commandTopic.constData(), nullptr);
    MQTTResponse_free(response);
}

// The library acknowledges a command as it reads it, and any wait on the connection reads: the broker is told to
// send no more, and every command taken until the end, also by the waits here, is answered before the disconnect.
// The acknowledgement of the offline status, or of a later round's last answer, tells that all before it arrived,
// so that the disconnect loses none of them. Past the stop's grace its finishing cuts the connection.
void MqttLink::closeDown()
{
    std::vector<MqttOutgoing> outgoing;
    {
        std::lock_guard<std::mutex> lock(w->linkMutex);
        outgoing.swap(w->outbox);
    }
    sendAll(outgoing);
    if (w->connected && MQTTClient_isConnected(w->client)) {
        unsubscribeCommands();
        bool offlineSent = false;
        for (;;) {
            takeReceived();
            const std::vector<CommandAnswer> answers = w->takeAnswersAtStop();
            if (answers.empty() && offlineSent)
                break;
            outgoing.clear();
            for (const CommandAnswer &answer : answers)
                outgoing.push_back(
                    {w->resultTopic, answer.payload, w->config.qos, false, answer.serial, answer.madeMs});
            if (!offlineSent)
                outgoing.push_back({w->statusTopic, w->offlineText, 1, true});
            else
                outgoing.back().qos = qMax(1, outgoing.back().qos);
            offlineSent = true;
            // A refused send is the connection gone (lost, or cut past the grace): the answers it handed back would
            // be taken and refused again without end, holding the next client's turn.
            if (!sendAll(outgoing) || !awaitInFlight(0, QDeadlineTimer(kStopAcknowledgeMs)))
                break;
        }
    }
    // What the broker did not acknowledge is left for the next client.
    settleByPendingTokens();
    handBackUnacknowledged();
    socketWait.forget();
    w->connected = false;
    w->disconnectClient(0);
}

class MqttThread : public QThread
{
public:
    explicit MqttThread(std::unique_ptr<MqttWorkerState> state)
        : w(std::move(state)), link(std::make_unique<MqttLink>(w.get()))
    {
        setObjectName(QStringLiteral("HmiMqtt"));
    }

protected:
    void run() override;

private:
    bool publish(const QByteArray &topic, const QByteArray &payload, int qos, bool retained);
    void reportConnectFailure();
    void onConnectedEvent();
    void handleCommands();
    bool carryOut(const MqttCommand &command, QString *error);
    // A command's answer waits while the send queue is full or the broker away instead of being lost.
    void sendOwedResults();
    void dropStaleAnswers();
    void sampleTags();
    void publishTags(qint64 now);
    void shutdown();

    std::unique_ptr<MqttWorkerState> w;
    std::unique_ptr<MqttLink> link;
};

// Every send is checked: a refused one is counted in the status, never dropped unseen.
bool MqttThread::publish(const QByteArray &topic, const QByteArray &payload, int qos, bool retained)
{
    if (!w->connected) {
        w->countError(QStringLiteral("publish failed"));
        return false;
    }
    if (!link->enqueue({topic, payload, qos, retained})) {
        w->countError(QStringLiteral("publish refused: send queue full"));
        return false;
    }
    return true;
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
    int sent = 0;
    for (const QByteArray &batch : w->builder.takeOffline()) {
        if (publish(w->tagsTopic, batch, w->config.qos, w->config.retain))
            ++sent;
    }
    w->builder.markAllDirty();
    {
        QMutexLocker lock(&w->status->mutex);
        w->status->connected = true;
        w->status->clients = QStringList{w->config.host};
        w->status->lastError.clear();
        w->status->requests += sent;
    }
    logInfo(QStringLiteral("mqtt connected %1").arg(w->config.host));
}

void MqttThread::sendOwedResults()
{
    while (!w->owedResults.empty() && w->connected) {
        const CommandAnswer &owed = w->owedResults.front();
        if (!link->enqueue({w->resultTopic, owed.payload, w->config.qos, false, owed.serial, owed.madeMs}))
            return;
        w->owedResults.popFront();
    }
}

void MqttThread::dropStaleAnswers()
{
    const int dropped = w->owedResults.dropStale(steadyMs());
    if (dropped == 0)
        return;
    w->countError(QStringLiteral("command answers dropped"));
    logWarn(QStringLiteral("mqtt dropped %1 command answers kept longer than %2 s or beyond the %3 kept")
                .arg(dropped)
                .arg(kAnswerKeptMs / 1000)
                .arg(kAnswersKept));
}

bool MqttThread::carryOut(const MqttCommand &command, QString *error)
{
    // The stop may wait in the thread the write needs.
    if (w->stopRequested->load()) {
        *error = QStringLiteral("busy");
        return false;
    }
    if (!w->requestWrite) {
        *error = QStringLiteral("write failed");
        return false;
    }
    ExternalWriteRequest request;
    request.tag = command.tag;
    request.value = command.value;
    request.level = w->config.allowLevel;
    request.source = QStringLiteral("mqtt");
    request.origin = w->config.host;
    const int code = w->requestWrite(request, error);
    if (code == int(ExternalWriteStatus::Written))
        return true;
    if (error->isEmpty())
        *error = code == int(ExternalWriteStatus::Busy)     ? QStringLiteral("busy")
                 : code == int(ExternalWriteStatus::Denied) ? QStringLiteral("access denied")
                                                            : QStringLiteral("write failed");
    return false;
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
        QString error = w->refusalOf(payload, &command);
        const bool ok = error.isEmpty() && carryOut(command, &error);
        w->answer(command.id, ok, error);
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
    int unsent = 0;
    int dropped = 0;
    const bool taken = w->builder.takeBatch(now, w->connected, &batch, c.perTagTopic ? &perTag : nullptr, &unsent,
                                            &dropped);
    if (unsent > 0 || dropped > 0) {
        QMutexLocker lock(&w->status->mutex);
        w->status->unsentTagMessages += unsent;
        w->status->droppedBatches += dropped;
    }
    if (!taken)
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

// The link's last sends, the offline status and the disconnect wait on the broker, which may never answer: they
// end in the background, bounded by the link's own times, and the client goes after them. The stop waits for none
// of it; the next client of the process is made once this one is destroyed.
void MqttThread::shutdown()
{
    // The commands left, and those the link takes until the broker sends no more, are answered by its last sends,
    // none of them written; what they could not deliver is left for the next client.
    const std::shared_ptr<MqttSharedStatus> status = w->status;
    if (w->client && link->isRunning()) {
        BackgroundFinishes::begin();
        std::thread([state = w.release(), finishing = link.release()] {
            // A connect under way ends at its time-out.
            if (!finishing->finish())
                finishing->wait();
            delete finishing;
            delete state;
            BackgroundFinishes::end();
        }).detach();
    }
    w.reset();
    QMutexLocker lock(&status->mutex);
    status->running = false;
    status->connected = false;
    status->clients.clear();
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

    MQTTClient_createOptions create = MQTTClient_createOptions_initializer;
    create.MQTTVersion = w->v5 ? MQTTVERSION_5 : MQTTVERSION_DEFAULT;
    // Every tag may publish each interval, the offline batches go at once after a reconnect, and
    // command results and the answers to dropped commands come on top; beyond that a send is
    // refused and counted.
    w->outboxLimit = size_t(kQueuedIntervals * (c.tags.size() + 1) + qMax(0, c.offlineBuffer) + kCommandQueueLimit
                            + kDroppedIdLimit + 1);
    w->outbox.reserve(w->outboxLimit);
    // Running from here: the client before this one may still be finishing its stop.
    {
        QMutexLocker lock(&w->status->mutex);
        w->status->running = true;
        w->status->listen = address;
    }
    while (!w->turn.take(kPollMs))
        if (w->stopRequested->load())
            return;
    if (MQTTClient_createWithOptions(&w->client, w->address.constData(), w->clientId.constData(),
                                     MQTTCLIENT_PERSISTENCE_NONE, nullptr, &create)
        != MQTTCLIENT_SUCCESS) {
        w->client = nullptr;
        QMutexLocker lock(&w->status->mutex);
        w->status->running = false;
        w->status->error = QStringLiteral("MQTTAsync_create failed");
        return;
    }
    w->takeUpLeftAnswers();
    link->start(QThread::InheritPriority);
    logInfo(QStringLiteral("mqtt client %1").arg(address));

    int delaySec = 1;
    qint64 nextAttemptMs = 0;
    while (!w->stopRequested->load()) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const bool failed = w->connectFailed.exchange(false);
        const bool lost = w->connectionLost.exchange(false);
        if (failed)
            reportConnectFailure();
        // Nothing owed is dropped with the connection: the commands taken are answered once it is back.
        if (failed || lost) {
            w->answerUncarriedCommands();
            nextAttemptMs = now + qint64(delaySec) * 1000;
            delaySec = mqttNextReconnectDelay(delaySec);
        }
        if (w->connectedEvent.exchange(false)) {
            onConnectedEvent();
            delaySec = 1;
        }
        // New answers are made once the earlier ones went to the send queue: what waits stays bounded.
        if (w->owedResults.size() < size_t(kDroppedIdLimit) && w->queueOverflow.exchange(false))
            w->answerDroppedCommands();
        if (!w->connected && !w->connecting && now >= nextAttemptMs) {
            w->connecting = true;
            link->requestConnect();
        }
        if (w->connected && w->owedResults.size() < size_t(kCommandQueueLimit))
            handleCommands();
        w->restoreReturnedAnswers();
        dropStaleAnswers();
        sendOwedResults();
        sampleTags();
        publishTags(now);
        link->flush();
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
    o.insert(QStringLiteral("unsentTagMessages"), status->unsentTagMessages);
    o.insert(QStringLiteral("droppedBatches"), status->droppedBatches);
    o.insert(QStringLiteral("clients"), QJsonArray::fromStringList(status->clients));
    return o;
}

} // namespace Hmi
