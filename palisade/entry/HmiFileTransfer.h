#pragma once

#include "HeldPackFile.h"
#include "TurnedAwayClients.h"

#include <palisade/shell/RefusalSummary.h>

#include <foundation/link/LinkProtocol.h>
#include <foundation/link/PeerShares.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QSaveFile;
class QTcpServer;
class QTcpSocket;
class QThread;

// The runtime's pack transfer server ("FILE_TR"): one client at a time sends
// the file "HMI" in link frames of the file class; a writer thread writes and
// hashes it into a save file that replaces the target in one step. Each client
// gets a fresh random challenge, which the authenticator of one upload covers;
// a challenge is spent by the record it signed and expires with the stall
// time. Without a transfer key only the runtime's own account may send.
//
// Only frames that advance a transfer (an accepted record, its data and
// end) count as activity: a challenge is free to anybody. While a client is
// served, newcomers wait; one that speaks takes the place of a served client
// that has no upload under way and advanced nothing for
// kUnauthenticatedHoldMs (or sent nothing within kFirstFrameGraceMs).
// An upload under way keeps its place: newcomers are refused meanwhile. A newcomer refused (of another account
// without a key, or beside an upload under way) is told why; one that gave its place to another is closed silently.
//
// When the runtime loads what it receives, the transfer's end is answered
// with the load's result: 0 once the pack loaded, else kLoadRefused followed
// by the runtime's reason in UTF-8.
class HmiFileTransfer : public QObject
{
    Q_OBJECT
public:
    enum State { Idle = 0, Announced = 1, Receiving = 2, Saving = 3 };

    static constexpr int kStallTimeoutMs = 30000;
    // What one turn of the event loop takes of a client: a sender without end holds nothing else up.
    static constexpr int kFramesPerTurn = 64;
    static constexpr int kReadPerTurn = 256 * 1024;
    // The longest frame payload taken: the IDE sends at most kLinkPayloadMax, and each frame fits one turn's read.
    static constexpr quint32 kMaxFramePayload = 65536;
    // How long a client without an upload under way holds its place against a newcomer after its last advance.
    static constexpr int kUnauthenticatedHoldMs = 3000;
    // How long a client just served has to send its first frame before a newcomer that spoke may take its place.
    static constexpr int kFirstFrameGraceMs = 250;
    // Newcomers waiting while a client is served: past it the oldest silent one is closed. One that said nothing
    // for kUnauthenticatedHoldMs is closed too.
    static constexpr int kMaxWaiting = 32;
    static constexpr int kMaxWaitingPerPeer = 8;
    // How much of what a waiting newcomer sent is looked through for its record: a few challenge requests and it.
    static constexpr int kMaxRecordPeek = 1024;
    // How long the end's answer waits for the load of the pack just saved; a large pack takes seconds.
    static constexpr int kLoadWaitMs = 60000;
    // How long the last pack whose end was taken is told as held to a sender that asks (announces it again after its
    // end went unanswered).
    static constexpr int kHeldToldMs = 2 * 60 * 1000;
    // The end's status when the saved pack did not load.
    static constexpr quint8 kLoadRefused = Link::ResultReturnError;
    static constexpr int kMaxReasonBytes = TurnedAwayClients::kMaxReasonBytes;

    // Touched only on the writer thread.
    class PackWriter
    {
    public:
        PackWriter();
        ~PackWriter();
        void begin(const QString &path);
        void write(const QByteArray &chunk);
        // *unstored tells a failure to store the file (a full disk) from one of the bytes that came.
        bool finish(quint32 expectedSize, const QByteArray &expectedMd5, bool checkMd5, QString *error, bool *unstored);
        void abort();

    private:
        std::unique_ptr<QSaveFile> m_file;
        QCryptographicHash m_md5;
        qint64 m_written = 0;
        qint64 m_flushMark = 0;
        QString m_error;
    };

    explicit HmiFileTransfer(QObject *parent = nullptr);
    ~HmiFileTransfer() override;

    void setTargetPath(const QString &path);
    QString targetFilePath() const;
    // The address to listen on; the default is loopback.
    void setBindAddress(const QString &address);
    // The key that uploads are authenticated with; empty for none.
    void setTransferKey(const QByteArray &key);
    void setStallTimeoutMs(int ms);
    // The end of each upload is answered once loadFinished tells the load of the pack it saved.
    void setAwaitsLoad(bool awaits) { m_awaitsLoad = awaits; }
    void setLoadWaitMs(int ms) { m_loadTimer.setInterval(ms); }
    // The result of loading the pack that packReady named.
    void loadFinished(bool ok, const QString &reason);
    // How long repeated refusals of one address and kind are counted before they are told again.
    void setRefusalIntervalMs(int ms) { m_refusals.setIntervalMs(ms); }
    // How long a connection refused at the door is held, told why, for its client to read it.
    void setRefusalLingerMs(int ms) { m_turnedAway.setLingerMs(ms); }
    bool listen(int port, QString *error = nullptr);
    // The port of the last listen that another program holds; 0 when none does.
    quint16 portInUse() const { return m_portInUse; }
    bool isListening() const;
    quint16 serverPort() const;
    State state() const { return m_state; }

    // HMI_TRANSFER_KEY, else "transfer/key" of the user's private settings
    // file (read only when it is the user's own and closed to others); source
    // names where it came from.
    static QByteArray loadTransferKey(QString *source = nullptr);

signals:
    void packReady(QString packPath);

private:
    void onNewConnection();
    // account: the peer's, as the log names it; empty when a key is set and it was not looked up.
    void accept(QTcpSocket *socket, const QString &account);
    // The socket becomes the served client, its transfer state fresh.
    void serve(QTcpSocket *socket, const QString &account);
    // A newcomer while a client is served: it gets its challenge and waits until it may be served.
    void park(QTcpSocket *socket, const QString &account);
    // The oldest waiting newcomer that spoke is served when the served client may give way; the silent ones that
    // waited too long are closed.
    void serveWaiting();
    void promoteWaiting(int index);
    void closeWaiting(int index);
    void dropWaiting(QTcpSocket *socket);
    struct Waiting;
    // Whether what a waiting newcomer sent holds its upload's record whole, behind any challenge requests, and
    // signed for its challenge when a key is set.
    bool bringsSignedRecord(const Waiting &waiting) const;
    bool mayGiveWay() const;
    // Whether the connection a turn began on is still the one served and open. A flush or a close can end it
    // in the call, and a newcomer can be served in its place before the call returns.
    bool stillServes(const QPointer<QTcpSocket> &turn) const;
    // The served client is closed: told as one that left, or summarised as one that sent nothing valid.
    void closeClient();
    // A frame advanced the transfer: the client holds its place, and is named in the log the first time.
    void advanced();
    void sendChallenge();
    static QByteArray randomChallenge();
    void newChallenge();
    void answerChallengeRequest();
    bool challengeUsable() const;
    void takeFrames();
    void queueTurn();
    // A warning that repeats per address and kind ("checksum", "record", "idle", …) is told once an interval.
    // Told at debug level: a connection that closed without a byte.
    void logProbe(QTcpSocket *socket);
    void warnRefusal(const QString &kind, const QHostAddress &address, const QString &line);
    void warnRefusal(const QString &kind, const QString &line);
    void onDisconnected();
    void onStalled();
    void resetTransfer();
    void handleFrame(quint16 sub, const QByteArray &payload);
    void handleInfo(const QByteArray &payload);
    void refuse(quint16 sub);
    void sendAck(quint16 sub, quint8 status);
    // The answer of a frame: its status byte, and after a refusal its reason.
    void sendAnswer(quint16 sub, const QByteArray &answer);
    void onSaveFinished(quint64 sequence, bool ok, bool unstored, const QString &path, const QString &error, qint64 ms);
    // Answers the ends the saving transfer received, then it is done.
    void answerEnd(const QByteArray &answer);
    void queueWriter(std::function<void(PackWriter &)> job);
    void queueAbortIfReceived();

    QString m_targetPath;
    QHostAddress m_bind = QHostAddress::LocalHost;
    QString m_bindText = QStringLiteral("127.0.0.1");
    QByteArray m_key;
    QByteArray m_challenge;
    QElapsedTimer m_challengeAge;
    bool m_challengeAnswered = false;
    bool m_challengeSpent = false;
    Hmi::RefusalSummary m_refusals;
    TurnedAwayClients m_turnedAway;
    QTcpServer *m_server = nullptr;
    quint16 m_portInUse = 0;
    QTcpSocket *m_client = nullptr;
    QByteArray m_buffer;
    int m_taken = 0; // bytes of m_buffer whose frames were handled this turn
    bool m_turnQueued = false;
    QString m_clientAccount;
    QElapsedTimer m_lastAdvance; // invalid until the served client advanced
    bool m_clientSent = false; // whether the served client sent a byte
    QElapsedTimer m_servedSince;
    struct Waiting
    {
        QTcpSocket *socket = nullptr;
        QString account;
        PeerShares::Peer from;
        quint64 order = 0;
        QByteArray challenge;
        QElapsedTimer since; // its wait and its challenge's age
    };
    QList<Waiting> m_waiting;
    quint64 m_waitingCounter = 0;
    PeerShares m_waitingShares{kMaxWaitingPerPeer, kMaxWaiting};
    QTimer m_waitTimer;
    quint32 m_size = 0;
    QByteArray m_md5;
    bool m_checkMd5 = false;
    quint32 m_received = 0;
    State m_state = Idle;
    quint64 m_saveSequence = 0;
    int m_deferredEnds = 0;
    bool m_saved = false;
    QByteArray m_endAnswer; // what a repeated end of the saved upload is answered
    // The last pack whose end was taken, on any connection: while it is stored and loaded, and once it loaded.
    struct LastPack
    {
        enum State { None, Loading, Loaded } state = None;
        quint32 size = 0;
        QByteArray md5;
        quint64 sequence = 0;
        QElapsedTimer since;
        // What its file holds, read once on the writer's thread after it settled.
        bool fileRead = false;
        HeldPackFile file;
    };
    LastPack m_lastPack;
    // Whether the announced pack is the last one, loaded or loading, as its file holds it now.
    LastPack::State lastPackState(quint32 size, const QByteArray &md5) const;
    // On the writer's thread: reads the saved pack's file once it settled and tells the transfer.
    void readSavedPack(quint64 sequence, const QString &path);
    void onSavedPackRead(quint64 sequence, const HeldPackFile &file);
    bool m_awaitsLoad = false;
    bool m_loadPending = false;
    QTimer m_loadTimer;
    QTimer m_stallTimer;
    std::unique_ptr<PackWriter> m_writer;
    QThread *m_writerThread = nullptr;
    QObject *m_writerContext = nullptr;
};
