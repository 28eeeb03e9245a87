#pragma once

#include <palisade/engine/DataQuery.h>
#include <palisade/engine/UiEvent.h>
#include <palisade/engine/ViewSnapshot.h>
#include <palisade/gateway/GatewayHosts.h>
#include <palisade/gateway/LingeringSocket.h>
#include <palisade/gateway/ViewPatches.h>
#include <palisade/gateway/SceneDrawings.h>
#include <palisade/gateway/UnheardRefusals.h>
#include <palisade/shell/RefusalSummary.h>

#include <foundation/link/PeerShares.h>
#include <palisade/shell/RuntimeConfig.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrlQuery>
#include <QVariant>
#include <QVector>
#include <QWebSocketProtocol>

#include <functional>

class QIODevice;
class QJsonObject;
class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace Hmi {

// One parsed HTTP request of the gateway.
struct HttpRequest
{
    QString method = QStringLiteral("GET");
    QString path = QStringLiteral("/");
    QUrlQuery query;
    QByteArray body;
    // Header names in lower case.
    QHash<QByteArray, QByteArray> headers;
    QString peer;
    // Who sent it, as its connection was admitted: what its login attempts are counted by.
    PeerShares::Peer from;
};

// The network display: a plain HTTP/1.1 server for the web client's files and
// the runtime API, and a WebSocket server with one display channel per
// connection. It never touches engine state; everything travels by queued
// signals and comes back by request id.
class NetGateway : public QObject
{
    Q_OBJECT
public:
    NetGateway(QObject *engine, const QString &webRoot, const RuntimeConfig &config, QObject *parent = nullptr);
    ~NetGateway() override;
    NetGateway(const NetGateway &) = delete;
    NetGateway &operator=(const NetGateway &) = delete;

    // The engine served from start on, set once: the gateway may take its ports before the engine exists.
    void setEngine(QObject *engine);
    // Takes the HTTP and WebSocket ports; what connects waits there until start serves it. False with the
    // reason, and neither port kept, when either cannot be listened on.
    bool listen(QString *error = nullptr);
    // The port of the last listen that another program holds; 0 when none does.
    quint16 portInUse() const { return m_portInUse; }
    // Serves the ports, taken first unless listen took them.
    bool start(QString *error = nullptr);
    void stop();

    void setPackPath(const QString &path) { packPath = path; }
    QString packFilePath() const { return packPath; }
    quint16 httpPort() const;
    quint16 wsPort() const;
    bool hasWebSocketServer() const { return wsServer != nullptr; }
    int openHttpConnections() const { return m_httpConnections.size(); }
    int openWsConnections() const { return socketChannels.size(); }
    // How long a request may take to arrive and the engine to answer it.
    void setRequestTimeoutMs(int ms) { m_requestTimeoutMs = ms; }
    // How long further refusals of one peer are counted before their line.
    void setPeerLogIntervalMs(int ms) { m_peerLog.setIntervalMs(ms); }
    // How long a WebSocket may be heard from not at all (no message, no answer to a ping).
    void setIdleTimeoutMs(int ms) { m_idleTimeoutMs = qMax(1, ms); }
    // How long a WebSocket whose patches are held back (its bytes wait, or its answer to a ping is due
    // while it was sent more) may take none of its bytes before it is cut.
    void setStallLimitMs(int ms) { m_stallLimitMs = qMax(1, ms); }
    // How long a connection of the WebSocket port may take to finish its handshake.
    void setHandshakeTimeoutMs(int ms) { m_handshakeTimeoutMs = qMax(1, ms); }

    // The content type of a file name by its suffix (case-sensitive).
    static QString contentTypeFor(const QString &fileName);
    // The reason text of a status line.
    static QByteArray reasonFor(int code);
    // What a browser lets an answer load and run: a pack file or drawing opened by itself nothing but its
    // own inline pictures and styles, any other answer but the page nothing. No answer may be framed.
    static const QByteArray kPicturePolicy;
    static const QByteArray kAnswerPolicy;
    // The page's: its own files, and the WebSocket on its port.
    QByteArray pagePolicy() const;
    // The parsed head and body of a complete request; false with a 400 text
    // while more bytes are needed (*complete false) or the request is refused.
    static bool parseRequest(const QByteArray &bytes, HttpRequest *request, bool *complete, QString *error);

    static constexpr int kMaxHeaderBytes = 16 * 1024;
    static constexpr int kMaxBodyBytes = 1024 * 1024;
    static constexpr int kMaxHttpConnections = 64;
    // A browser loads a page over up to this many connections at once: a peer's share of HTTP places is never
    // fewer, whatever few displays it may keep.
    static constexpr int kPageLoadConnections = 6;
    // How long a request may take to come whole before it gives way to a newcomer of another peer.
    static constexpr int kHalfSentGraceMs = 1000;
    static constexpr int kMaxWsConnections = 64;
    // A client message is one input event: a few ids and an entered value.
    static constexpr int kMaxWsMessageBytes = 64 * 1024;
    static constexpr int kLoginFailureLimit = 5;
    static constexpr qint64 kLoginWindowMs = 60 * 1000;
    static constexpr int kIdleTimeoutMs = 60 * 1000;
    static constexpr int kStallLimitMs = 15 * 1000;
    static constexpr int kHandshakeTimeoutMs = 10 * 1000;
    // How long a connection the gateway closes may take to read its close frame before it is cut, and
    // how many closed connections may wait for their peer's end at once.
    static constexpr int kCloseWaitMs = 2000;
    // How long a connection of a display's identity has to answer when a newcomer names that identity: one that
    // does not has gone quiet, and the newcomer takes its place.
    static constexpr int kNamesakeAnswerMs = 1000;
    // How long its answer tells that it is live.
    static constexpr int kNamesakeFreshMs = 5000;
    static constexpr int kMaxLingeringSockets = 256;
    // A client's patches are held back while what it was sent before has not all gone to its socket; once
    // it has, the client gets the newest state. One that left more than this unread before a message is
    // closed.
    static constexpr qint64 kMaxBacklogBytes = 8 * 1024 * 1024;
    // After each view a client is pinged; its pong says it read all before. While it has not answered,
    // it is sent one more view at most: buffers the gateway cannot see (the reader's own, a network's)
    // hold little of what it has not read. One whose answer took longer than this is sent patches of
    // what it reads in this time, no less than the least.
    static constexpr int kUnreadAheadMs = 500;
    static constexpr int kMinPatchBytes = 16 * 1024;
    // A client whose patches were held back is sent about this much of what changed at a time, the
    // latest first, rather than all of a screen whose every element changed.
    static constexpr int kHeldPatchBytes = 64 * 1024;
    // Inputs a connection may send before the runtime told its screen; the next are refused.
    static constexpr int kMaxEarlyMessages = 32;
    // Messages read from a connection after the runtime closed it; the rest are dropped unread.
    static constexpr int kMaxClosedMessages = 32;
    // Inputs under way to the engine whose outcome a page is told, at most.
    static constexpr int kMaxInputsUnderWay = 1024;
    // Every display is sent a beat this often, with the gateway's clock: the page marks its values stale when
    // nothing came for two of them, which a connection lost without a close (a network that drops, a runtime
    // that hangs) gives it no other way to see, and names by that clock the time by which an input it sends must
    // have come.
    static constexpr int kBeatIntervalMs = 2000;
    // Tag changes are coalesced for up to this long into one snapshot request.
    static constexpr qint64 kFlushIntervalMs = 16;

signals:
    void uiEventRequested(Hmi::UiEvent event);
    // One per channel of every batch below, for whoever watches the requests.
    void viewSnapshotRequested(QString channel, quint64 requestId);
    void viewSnapshotsRequested(QStringList channels, quint64 firstRequestId, bool withTags);
    void dataQueryRequested(Hmi::DataQuery query);

public slots:
    void onHttp();
    void onWsTcp();
    void onWsNew();
    void onTags(const QStringList &ids);
    void onScreen(const QString &channel, const QString &screenId);
    void flushPending();
    void onViewSnapshot(const Hmi::ViewSnapshot &snapshot);
    void onDataQueryFinished(const Hmi::DataQueryResult &result);
    void onUiEventFinished(const QString &channel, quint64 requestId, Hmi::UiEventType type, bool ok,
                           const QVariant &result, const QString &errorText);

private:
    bool listening() const;

    struct HttpConnection
    {
        PeerShares::Peer from;
        qint64 acceptedMs = 0;
        quint64 order = 0;
        QByteArray buffer;
        bool dispatched = false;
        QTimer *timer = nullptr;
    };
    struct PendingHttp
    {
        QPointer<QIODevice> socket;
        QString peer;
        int kind = 0;
        QString shareKey;
    };

    // HTTP side.
    void onHttpReadyRead(QTcpSocket *socket);
    void onHttpTimeout(QTcpSocket *socket);
    void forgetHttp(QTcpSocket *socket);
    void route(QTcpSocket *socket, const HttpRequest &request);
    void serveStatic(QTcpSocket *socket, const QString &path);
    void serveDrawing(QTcpSocket *socket, const QString &path);
    void sendQuery(QTcpSocket *socket, const HttpRequest &request, DataQueryType type, const QString &text,
                   const QStringList &params);
    void sendEvent(QTcpSocket *socket, const HttpRequest &request, UiEventType type, const QString &elementId,
                   const QVariant &value);
    // Login attempts are counted by the admission's peer: one local account's failures lock no other out.
    bool loginBlocked(const QString &shareKey);
    void noteLoginResult(const PendingHttp &attempt, bool ok);
    static void respond(QIODevice *socket, int code, const QString &type, const QByteArray &body,
                        const QByteArray &policy = kAnswerPolicy, const QByteArray &extraHeader = QByteArray());
    static void respondJson(QIODevice *socket, int code, const QJsonObject &object);
    static void respondError(QIODevice *socket, int code, const QString &error);
    static void respondCsv(QIODevice *socket, const QString &fileName, const QString &csv);
    void takePending(QHash<quint64, PendingHttp> &table, quint64 requestId, PendingHttp *entry);

    // WebSocket side.
    struct WsLink;
    void onWsMessage(QWebSocket *socket, const QString &text);
    void onWsClosed(QWebSocket *socket);
    // A refused or closed connection, or a refused input: the first of its kind (what and why) from
    // its peer in an interval is logged at once, the rest are counted into one line when it ends.
    void notePeer(const QString &peer, const QString &kind, const QString &line);
    // The places of the open connections, and their sockets in the same order.
    QVector<PeerShares::Place> wsPlaces(QVector<QWebSocket *> *sockets) const;
    // Admits a connection whose handshake is done, refuses it, or keeps it waiting for the answer of a place of
    // its identity; true when it was admitted.
    bool admitWs(QWebSocket *socket, const PeerShares::Peer &from, qintptr descriptor);
    // Asks the connection whether it is still there, unless its last ask still waits for an answer.
    void askNamesake(QWebSocket *held);
    void admitWaiting();
    int wsHandshakesOf(const QString &key) const;
    QTcpSocket *oldestHandshakeOf(const QString &key) const;
    // Cuts a connection whose handshake is under way; kind and why as closeWs's.
    void dropHandshake(QTcpSocket *socket, const QString &kind, const QString &why);
    void holdEarlyInput(QWebSocket *socket, const QString &channel, const QString &text);
    // Whether an input of the kind came after the time its page named: by then the page told its operator it was
    // not confirmed, and it is not carried out (a runtime that hung, a network that held it). Logged, the page told.
    bool inputCameLate(QWebSocket *socket, const QJsonObject &input, const QString &kind);
    // A refusal told by a toast the page answers: where the page names its display, told on its connection (`on`,
    // null once the runtime closed it) and the display's newest, and again on each next one until an answer comes.
    // An older page's is told on its connection, on its peer's older pages that came since and on those that come
    // soon after.
    void tellRefusal(const WsLink &link, QWebSocket *on, const QString &text);
    // What reads the bytes a connection the runtime closed still sends: the inputs among them are refused, never
    // carried out, and an older page's told as a refusal on a connection it gave up is.
    std::function<void(const QByteArray &)> closedInputReader(const WsLink &link);
    void refuseClosedInput(const WsLink &link, const QString &text);
    // A display's new connection, greeted: told what its display is owed (an older page's: what its peer's older
    // pages were refused lately).
    void tellUnheard(QWebSocket *socket);
    // The newest greeted connection of the link's display and peer, newer than the link; `socket` (the link's own,
    // or null) when none is.
    QWebSocket *newestGreetedLike(const WsLink &link, QWebSocket *socket) const;
    // The greeted older pages of the link's peer that came after it.
    QList<QWebSocket *> greetedOlderPagesSince(const WsLink &link) const;
    // The toast, numbered for its answer, on the display's connection; that connection now owes the answer.
    void tellOwed(QWebSocket *socket, const QString &text);
    void takeEarlyInput(const QString &channel);
    // Pings the connections, and closes those not heard from and those that take no bytes.
    void watchWsConnections();
    void startWsWatch();
    // kind: what the log counts the closes by, as notePeer's; reason: what the close frame tells the client.
    void closeWs(QWebSocket *socket, const QString &kind, const QString &why, const QString &reason);
    // A connection whose handshake is done and that is not taken.
    void refuseWs(QWebSocket *socket, const QString &kind, const QString &line, const QString &reason);
    // The close frame with its code and reason; one that is not taken in time is cut.
    void sendClose(QWebSocket *socket, QWebSocketProtocol::CloseCode code, const QString &reason);
    // Qt let go of the connection: its socket waits for the peer's end.
    void letGo(QWebSocket *socket);
    // True while the client's earlier messages have not all gone to its socket, or it was sent more
    // past the ping it has not answered; the view it misses is taken again once neither holds.
    bool behind(QWebSocket *socket);
    void onWsBytesWritten(QWebSocket *socket, qint64 bytes);
    void onWsPong(QWebSocket *socket, const QByteArray &payload);
    // It took what it was held back for: the next flush brings the newest state.
    void caughtUp(QWebSocket *socket);
    bool greeted(const QString &channel) const;
    void markAllDirty();
    void startFlushTimer(qint64 gatherMs = 0);
    void markChannelDirty(const QString &channel, qint64 gatherMs = 0);
    // One engine call for all channels, so that channels on the same view share it.
    void requestSnapshots(const QStringList &channels, bool hello, bool withTags);
    // unread: what the client left unread before the messages of one view, -1 for its backlog now.
    void sendTo(QWebSocket *socket, const QJsonObject &message, qint64 unread = -1);
    // Every message to a client goes here: a client that left more than the bound unread is closed.
    void deliver(QWebSocket *socket, const QString &text, qint64 unread = -1);
    // After the messages of one view, sent when the client left `unread` bytes unread.
    void noteViewSent(QWebSocket *socket, qint64 unread);
    void sendToChannel(const QString &channel, const QJsonObject &message);
    void broadcast(const QJsonObject &message);
    QWebSocket *socketOf(const QString &channel) const;
    void onPopup(const QString &channel, const QString &popupId);
    void onWriteFailed(const QString &tagId, const QString &reason, const QString &message, bool offline);
    void onTaskSuspended(const QString &taskId, const QString &message);
    void onPackReloaded();
    void connectEngineSignals();

    QObject *engine = nullptr;
    RuntimeConfig config;
    GatewayHosts m_hosts;
    QString webRoot;
    // What the page served from webRoot is, told in every hello: a page that sees it change loads the new one.
    QString m_pageMark;
    QString packPath;
    QTcpServer *httpServer = nullptr;
    QTcpServer *wsListener = nullptr;
    QWebSocketServer *wsServer = nullptr;
    quint16 m_portInUse = 0;
    // Connections of the WebSocket port whose handshake is under way: their peer, its key and port, the
    // order of their accept and the timer that cuts them when they take too long.
    struct WsHandshake
    {
        QString peer;
        PeerShares::Peer from;
        quint16 port = 0;
        qintptr descriptor = -1;
        quint64 accepted = 0;
        QTimer *deadline = nullptr;
    };
    QHash<QTcpSocket *, WsHandshake> m_wsHandshakes;
    quint64 m_handshakeCounter = 0;
    QHash<QWebSocket *, QString> socketChannels;
    QHash<QString, QString> channelScreens;
    // Input a connection sent before the runtime told its screen, in order; it goes on when the screen is known.
    QHash<QString, QStringList> m_earlyMessages;
    struct WsLink
    {
        QString peer;
        QString peerKey;
        QString shareKey;
        bool own = false;
        QString account;
        // Who it is across its reconnects, as its page names itself; empty for a page that names no one.
        QString display;
        // A page older than the runtime: it names neither an identity nor the beats it answers, and answers no toast.
        bool older = false;
        // When it last sent an input, 0 while it only watches: of a peer's displays one that only watches gives
        // way first to its newcomer, whatever pings it answers and bytes it takes. The order of its accept.
        qint64 usedMs = 0;
        quint64 accepted = 0;
        // Pings it was sent since it last answered one.
        int unansweredPings = 0;
        qint64 heardMs = 0;
        // When its page last said anything, and whether it answers beats (a page of this runtime does: a
        // connection that answers pings but whose page no longer listens is known by its silence).
        qint64 saidMs = 0;
        bool answersBeats = false;
        // When a newcomer naming its identity made the gateway ask whether it is still there; -1 for never.
        qint64 askedMs = -1;
        bool answeredSinceAsked() const { return (answersBeats ? saidMs : heardMs) >= askedMs; }
        qint64 pingedMs = 0;
        // When it was last sent a beat.
        qint64 stampedMs = -kBeatIntervalMs;
        // While its patches are held back: when it last took bytes; -1 otherwise.
        qint64 behindSinceMs = -1;
        // Its socket, whose kernel queue tells what of the bytes taken from the gateway the client's
        // side took in turn, and that count at the last look.
        qintptr descriptor = -1;
        qint64 deliveredBytes = 0;
        // What left the kernel's queue for it since the last look while more waited is bytes it took.
        void noteDelivered(qint64 now);
        // A view was held back from it since it last caught up; it caught up after one was, and its
        // patches are bounded until what it missed has all gone to it.
        bool missed = false;
        bool catchingUp = false;
        // The bytes its socket took for it since it connected.
        qint64 takenBytes = 0;
        // The session message it was sent last: the same one is not sent again.
        QString session;
        // Inputs refused since the runtime closed it, told at most kMaxClosedMessages.
        int closedInputs = 0;
        // The ping after a view that it has not answered yet (0: none), when it went and the count of
        // bytes sent before it; the count it is known to have read, how long its last answer took and
        // how fast it read meanwhile.
        quint64 probe = 0;
        qint64 probeSentMs = 0;
        qint64 probeAt = 0;
        qint64 readAt = 0;
        qint64 flightMs = 0;
        double readBytesPerMs = 0;
        int answers = 0;
        // It was sent more after the ping it has not answered.
        bool unreadAhead(qint64 queued) const;
        // The bytes of what changed its next patch may carry, 0 for no bound.
        int patchBudget(qint64 now) const;
        // Its last view: its size, and the count of bytes taken at which it has all gone.
        qint64 viewBytes = 0;
        qint64 viewGoneAt = 0;
        bool closing = false;
        // What it leaves unread now, less what is left of its last view: a view larger than the
        // bound is no backlog while it drains.
        qint64 backlog(qint64 unread) const;
    };
    QHash<QWebSocket *, WsLink> m_wsLinks;
    // Newcomers waiting for the answer of a place of the identity they name.
    struct WaitingWs
    {
        PeerShares::Peer from;
        qintptr descriptor = -1;
    };
    QHash<QWebSocket *, WaitingWs> m_waitingWs;
    // The second hold on the socket of every connection whose handshake is done, until Qt lets go of it;
    // then it lingers among the children of m_lingering.
    QHash<QWebSocket *, LingeringSocket *> m_heldSockets;
    QObject m_lingering;
    QTimer m_wsWatch;
    PeerShares m_wsShares{RuntimeConfig().connectionsPerPeer, kMaxWsConnections};
    int m_idleTimeoutMs = kIdleTimeoutMs;
    int m_stallLimitMs = kStallLimitMs;
    int m_handshakeTimeoutMs = kHandshakeTimeoutMs;
    int wsCounter = 0;
    quint64 uiRequestCounter = 0;
    quint64 snapshotRequestCounter = 0;
    quint64 m_probeCounter = 0;
    quint64 queryRequestCounter = 0;
    QHash<quint64, QString> pendingSnapshots;
    QSet<quint64> helloPending;
    // Requests whose snapshot carries the tag list: a greeting's, and the first after a login.
    QSet<quint64> m_tagListPending;
    // Channels whose tag list was held back for the login the pack requires, until they get it.
    QSet<QString> m_tagListOwed;
    QHash<quint64, PendingHttp> pendingQueries;
    QHash<quint64, PendingHttp> pendingUiEvents;
    // The page's number of each input under way to the engine, by its request: the page is told its outcome.
    QHash<quint64, QJsonValue> m_inputsUnderWay;
    QTimer flushTimer;
    qint64 m_lastFlushMs = -1;
    qint64 m_flushDueMs = 0;
    // The tag changes since the last flush, as the engine reported them: a change of thousands of
    // tags is kept as its list, not copied into a set.
    QVector<QStringList> dirtyTags;
    bool allDirty = false;
    QHash<QString, QSet<QString>> channelTags;
    quint64 m_viewTagsId = 0;
    QSet<QString> m_viewTags;
    QSet<QString> resnapshotChannels;
    QSet<QString> dirtyChannels;
    // Channels whose view holds a trend: its samples grow without a tag change, so the view is
    // taken again on a timer, as the runtime window takes its own.
    QSet<QString> m_liveChannels;
    QTimer m_liveTimer;
    ViewPatches m_patches;
    SceneDrawings m_drawings;
    // Channels whose next patch carries every element: the page cleared them.
    QSet<QString> m_resyncChannels;
    UnheardRefusals m_unheard;
    quint64 m_toastCounter = 0;

    QHash<QTcpSocket *, HttpConnection> m_httpConnections;
    quint64 m_httpCounter = 0;
    PeerShares m_httpShares{RuntimeConfig().connectionsPerPeer, kMaxHttpConnections};
    // Failed logins per peer's key, and the keys refused until a time.
    QHash<QString, QList<qint64>> m_loginFailures;
    QHash<QString, qint64> m_loginBlockedUntil;
    QElapsedTimer m_clock;
    int m_requestTimeoutMs = 10000;
    // Refused and closed connections, one line per client address and interval.
    RefusalSummary m_peerLog;
};

} // namespace Hmi
