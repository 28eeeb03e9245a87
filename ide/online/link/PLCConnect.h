#pragma once

#include "PushSubscription.h"

#include <foundation/link/LinkProtocol.h>
#include <foundation/link/PlcFileInfo.h>

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QRecursiveMutex>
#include <QStringList>
#include <QVariant>

#include <functional>

class QIODevice;
class QThread;
class QTimer;

// The IDE's end of the PLC link: framed request and reply exchanges, file
// transfer, control and monitor commands and push subscriptions over an
// abstract transport. Operations return the link result codes and never throw.
class PLCConnect : public QObject
{
    Q_OBJECT
public:
    enum Result {
        Ok = Link::ResultOk,
        Error = Link::ResultError,
        ParametersNotDefined = Link::ResultParametersNotDefined,
        OpenFailed = Link::ResultOpenFailed,
        ReadError = Link::ResultReadError,
        CrcFailed = Link::ResultCrcFailed,
        ReturnError = Link::ResultReturnError,
        FileEmpty = Link::ResultFileEmpty,
        FileNotModified = Link::ResultFileNotModified,
        FileWriteFailed = Link::ResultFileWriteFailed,
        FileReadFailed = Link::ResultFileReadFailed,
        ReadTimeout = Link::ResultReadTimeout,
    };

    static constexpr int Attempts = 4;
    static constexpr int RetryPauseMs = 200;
    // Connections a pack download opens while the runtime closes each before it answered its record.
    static constexpr int PackConnectAttempts = 3;

    explicit PLCConnect(QObject *parent = nullptr);
    ~PLCConnect() override;

    // Transport operations, implemented by each transport.
    virtual bool sendFrame(const QByteArray &frame) = 0;
    virtual int receiveFrame(QByteArray &out, int maxLength) = 0;
    virtual bool sendRaw(const QByteArray &bytes) = 0;
    virtual int receiveRaw(QByteArray &out) = 0;
    virtual bool open() = 0;
    virtual bool close() = 0;
    virtual bool connectDevice() = 0;
    // Whether the transport is open now; asking opens nothing.
    virtual bool isLinkOpen() const { return true; }
    virtual bool setConnectParams(const QStringList &params) = 0;
    virtual QStringList connectParams() const = 0;
    virtual void moveSocketsToThread(QThread *thread) = 0;
    virtual void connectSocketSignals() = 0;
    virtual void closePushSocket() = 0;
    virtual quint16 localPort() const = 0;

    // Frames.
    [[nodiscard]] static QByteArray buildFrame(int frameClass, int command, const QByteArray &payload);
    [[nodiscard]] static bool checkFrame(const QByteArray &frame);
    [[nodiscard]] static int frameLength(const QByteArray &buffer);
    int takeFrame(QByteArray &out, int maxLength);
    void appendReceived(const QByteArray &bytes);
    void clearReceived();
    [[nodiscard]] static QString resultText(int code);

    int connectionKind() const { return m_connectionKind; }
    void setConnectionKind(int kind) { m_connectionKind = kind; }
    int chunkSize() const { return m_chunkSize; }
    void setChunkSize(int size);

    // The scrambler is obfuscation shared with the devices, not a secret; the
    // application sets the process-wide default from its settings.
    [[nodiscard]] static QByteArray defaultScramblerKey();
    static bool setDefaultScramblerKey(const QByteArray &key);
    QByteArray scramblerKey() const { return m_scramblerKey; }
    bool setScramblerKey(const QByteArray &key);
    [[nodiscard]] QByteArray scramble(const QByteArray &data) const;

    // File transfer (file class).
    [[nodiscard]] int downloadFile(const QString &devicePath, const QByteArray &data, bool withMd5,
                                   bool scramble, const QByteArray &passwordDigest);
    // An HMI pack for a runtime's pack transfer: the file information carries
    // an HMAC-SHA256 under key in place of the password (zeros without a key),
    // over the challenge the runtime gave this connection.
    // The runtime answers its end once the pack has loaded: a refusal is returned with its code, not sent again.
    [[nodiscard]] int downloadPackFile(const QString &devicePath, const QByteArray &data, const QByteArray &key);
    // The reason the runtime gave with its last refusal of a pack; empty when it gave none.
    QString lastRefusalReason() const { return m_refusalReason; }
    // Why the last file transfer failed where the runtime gave no reason of its own (it closed the connection
    // mid-transfer); empty when that is not known.
    QString lastFailureReason() const { return m_failureReason; }
    [[nodiscard]] int uploadFile(const QString &devicePath, QByteArray &out, const QByteArray &passwordDigest);
    [[nodiscard]] int fileSize(const QString &devicePath);
    [[nodiscard]] int compareFile(const QString &devicePath, const QByteArray &data, bool &same,
                                  const QByteArray &passwordDigest);

    // Control and monitor commands.
    [[nodiscard]] int readInfo(QByteArray &out);
    [[nodiscard]] int readState(int &state);
    [[nodiscard]] int runStop(int newState, const QByteArray &password);
    [[nodiscard]] int configureMonitor(const QByteArray &request);
    [[nodiscard]] int readMonitor(QByteArray &out);
    // Sets a monitor configuration and reads its values in one exchange: both requests go out
    // together over the frame transport, and the PLC answers them in order. ReturnError when the
    // PLC answered the configuration otherwise than by taking it: the values it then sends
    // belong to the configuration it still holds and are not passed on.
    [[nodiscard]] int configureAndReadMonitor(const QByteArray &request, QByteArray &out);
    [[nodiscard]] int readClock(QDateTime &time);
    [[nodiscard]] int writeClock(const QDateTime &time, const QByteArray &password);
    [[nodiscard]] int transact(int frameClass, int command, const QByteArray &payload);
    // One attempt only: for requests whose resend could act twice on the device.
    [[nodiscard]] int transactOnce(int frameClass, int command, const QByteArray &payload);
    [[nodiscard]] int request(int frameClass, int command, const QByteArray &payload, QByteArray &reply,
                              int timeoutMs);
    bool sendMonitorCmd(int cmd, const QByteArray &payload);

    // Exchanges of fieldbus plug-ins under their own class byte: a request
    // without payload that returns the reply's payload, and a write whose
    // result is the first byte of the answer.
    [[nodiscard]] int pluginRequest(quint8 frameClass, quint16 command, QByteArray &out, int timeoutMs)
    {
        return request(frameClass, command, QByteArray(), out, timeoutMs);
    }
    [[nodiscard]] int pluginWrite(quint8 frameClass, quint16 command, const QByteArray &payload)
    {
        return transact(frameClass, command, payload);
    }

    // Push subscriptions.
    bool subscribe(int id, QObject *receiver, std::function<void(const QByteArray &)> dataCallback,
                   std::function<void(bool)> lostCallback);
    bool unsubscribe(int id);
    bool hasSubscriptions() const;
    QMap<int, PushSubscription> takeSubscriptions(bool notify);
    void resubscribe(const QMap<int, PushSubscription> &table);
    void dispatchPush(const QByteArray &datagram);

signals:
    void sigProgress(int size);
    void sigUpdataDiagnosis(const QByteArray &log);
    void sigDiagnosisResult(int err);
    void sigModifyBreakpointsResult(int ret);
    void sigPLCMemoryCmdResult(int ret);

public slots:
    void onModfiyvalues(const QVariant &var, int varNum = 1);
    void onModfiyFBValues(const QByteArray &varArray, int varNum = 1);
    void runStopClicked(bool run, const QByteArray &controlPassword);
    void getDiagDiagnosis();
    void onModifyBreakpoints(const QVariant &breakpoints_data);
    void onClearBreakpoints();
    void onSetStepOverBreakpoints(const QVariant &stepOverBreakpoints_data);
    void onStepRunPLC();
    void onStepOut();
    void onPLCMemoryCmd(int type, const QByteArray &controlPassword);
    bool onSendMonitorCmd(int cmd, const QByteArray &varinfo);
    int slotRunPLC(int newState, const QByteArray &controlPassword);

protected:
    // Reads from the device into the receive buffer until a frame can be cut
    // or limitMs have passed.
    int receiveFrameFrom(QIODevice &device, QByteArray &out, int maxLength, int limitMs);
    // Every wait between attempts goes through here, so tests can see them.
    virtual void pause(int ms);
    // Runs fn in the link's thread, blocking the caller when it is elsewhere.
    void runInLinkThread(const std::function<void()> &fn);
    // The heartbeat period is fixed for the product; tests shorten it.
    void setHeartbeatInterval(int ms);

private:
    using ReplyCheck = std::function<bool(const QByteArray &reply)>;
    // A frame other than the reply that ends a request: its result, 0 when it does not.
    using FinalAnswer = std::function<int(const QByteArray &frame)>;
    int request(int frameClass, int command, const QByteArray &payload, QByteArray &reply, int timeoutMs,
                const FinalAnswer &final);
    int exchange(int frameClass, int command, const QByteArray &payload, int maxLength,
                 const ReplyCheck &accept, bool connectFirst = true, int attempts = Attempts);
    int statusTransaction(int frameClass, int command, const QByteArray &payload, int attempts);
    int breakpointCommand(int command, const QByteArray &payload);

    static QByteArray fileInfoPayload(const QString &devicePath, const QByteArray &data, bool withMd5,
                                      bool scramble, const QByteArray &passwordDigest);
    // How a file download's end is answered: within waitMs; with refusalIsFinal a status other than 0 and 1
    // is the device's last word, its reason after it, rather than a cue to send again.
    struct FileEndAnswer
    {
        int waitMs;
        bool refusalIsFinal;
    };
    int writeAnnouncedFile(const QByteArray &announcement, const QByteArray &data, bool scramble,
                           const FileEndAnswer &end);
    // withReason: the answer may carry a reason after its status, as a runtime's does.
    int sendFileInfoPayload(const QByteArray &payload, bool withReason);
    // One try of a pack download on the connection open now, or a new one.
    int writeSignedPack(PackUploadInfo info, const QByteArray &data, const QByteArray &key);
    // The challenge the runtime sent this connection as it came: Ok with it, the status of the refusal the runtime
    // sent in its place, or Error when neither is there.
    int takeSentChallenge(QByteArray &challenge);
    // The status of a runtime's refusal of the connection (its file information's answer, a reason after the
    // status), whose reason becomes the failure's; 0 for any other frame.
    int turnedAway(const QByteArray &frame);
    int sendFileData(int frameClass, int startCommand, const QByteArray &data, bool scramble,
                     const QByteArray &announcement, const FileEndAnswer &end);
    // Keeps as the failure's reason that the line closed with sent of size bytes acknowledged, once it has.
    void noteClosedAfter(int sent, int size);
    // Why a request the runtime never answered failed, after waitedMs of waiting.
    void noteUnanswered(qint64 waitedMs);
    int queryFileInfo(const QString &devicePath, const QByteArray &passwordDigest, PlcFileInfo &info);
    int readFile(int frameClass, int startCommand, const PlcFileInfo &info, QByteArray &out);
    int receiveFileChunk(int frameClass, int n, int command, QByteArray &data);
    int finishFileRead();
    bool waitForFileReply(int frameClass, int command, int maxLength, bool untilDeadline, quint8 &status,
                          int waitMs, QByteArray *reply = nullptr);

    void onHeartbeat();
    void startHeartbeat();
    void stopHeartbeat();
    void closePushSocketLater();
    static void notifySubscriptionLost(const PushSubscription &entry);
    static void deliverPush(const PushSubscription &entry, const QByteArray &payload);

    int m_connectionKind = 0;
    QString m_refusalReason;
    QString m_failureReason;
    // Whether the runtime answered the last file information with a refusal.
    bool m_infoRefused = false;
    // Whether the runtime closed the connection before it answered the challenge request or the file information.
    bool m_recordUnanswered = false;
    // Whether a pack's end went out and no answer came: the runtime may have taken it.
    bool m_endUnanswered = false;
    // Whether the runtime refused the last pack download's connection, saying why.
    bool m_connectionRefused = false;
    int m_chunkSize = 512;
    QByteArray m_received;
    QByteArray m_scramblerKey;
    mutable QRecursiveMutex m_linkMutex;
    QTimer *m_heartbeat = nullptr;
    QMap<int, PushSubscription> m_subscriptions;
    int m_missedHeartbeats = 0;
    int m_heartbeatIntervalMs = 1000;
};
