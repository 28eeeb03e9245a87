// The WebSocket side of the gateway: one display channel per connection,
// snapshot requests coalesced on the flush timer, client messages as UI
// events and the engine's notifications.

#include "NetGateway.h"

#include <palisade/gateway/ClientFrames.h>

#include <palisade/engine/Engine.h>

#include <foundation/link/PeerKey.h>
#include <foundation/link/ResetBeforeTaken.h>

#include <palisade/shell/RuntimeLog.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <memory>

#include <linux/sockios.h>
#include <sys/ioctl.h>

namespace Hmi {

namespace {

QString t(const char *text)
{
    return QString::fromLatin1(text);
}

bool readsAny(const QSet<QString> &viewTags, const QVector<QStringList> &changes)
{
    for (const QStringList &ids : changes) {
        for (const QString &id : ids) {
            if (viewTags.contains(id))
                return true;
        }
    }
    return false;
}

// What the kernel still holds of what was written to the socket, not yet taken by its peer.
qint64 kernelUnsent(qintptr descriptor)
{
    int unsent = 0;
    return descriptor >= 0 && ::ioctl(int(descriptor), SIOCOUTQ, &unsent) == 0 ? unsent : 0;
}

// Who a display is across its reconnects, as its page names itself in the address it connects to: anything but 32
// hex digits names no one, as a page of an older runtime names none.
QString displayIdentityOf(const QUrl &url)
{
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{32}$"));
    const QString named = QUrlQuery(url).queryItemValue(QStringLiteral("display"));
    return form.match(named).hasMatch() ? named : QString();
}

QJsonObject unnumberedToast(const QString &text)
{
    return QJsonObject{{t("t"), t("toast")}, {t("text"), text}};
}

// Whether an input of the kind starts something when it is carried out, and so is carried out only in its time.
// Letting go of a held button and saying no to a question are taken whenever they come: they start nothing.
bool startsSomething(const QString &kind, const QJsonObject &input)
{
    static const QStringList timed = {QStringLiteral("action"), QStringLiteral("momentary"), QStringLiteral("jogHeartbeat"),
                                      QStringLiteral("goto"), QStringLiteral("popup"), QStringLiteral("closepopup"),
                                      QStringLiteral("recipe"), QStringLiteral("retry"), QStringLiteral("enter")};
    return timed.contains(kind)
           && (kind != QLatin1String("momentary") || input.value(t("phase")).toString() == QLatin1String("press"));
}

// What an older page is told of its input refused, which it cannot be judged by.
QString olderPageRefusal(bool entry)
{
    return entry ? QStringLiteral("Not written: this page is older than the runtime. Reload the page.")
                 : QStringLiteral("Not carried out: this page is older than the runtime. Reload the page.");
}

} // namespace

void NetGateway::connectEngineSignals()
{
    auto *hmi = qobject_cast<Engine *>(engine);
    if (!hmi)
        return;
    connect(hmi, &Engine::tagsChanged, this, &NetGateway::onTags);
    connect(hmi, &Engine::alarmsChanged, this, &NetGateway::markAllDirty);
    connect(hmi, &Engine::sessionChanged, this, &NetGateway::markAllDirty);
    connect(hmi, &Engine::recipesChanged, this, &NetGateway::markAllDirty);
    connect(hmi, &Engine::popupChanged, this, &NetGateway::onPopup);
    connect(hmi, &Engine::writeFailedDetailed, this, &NetGateway::onWriteFailed);
    connect(hmi, &Engine::taskSuspended, this, &NetGateway::onTaskSuspended);
    connect(hmi, &Engine::alarmStrobe, this, [this]() { broadcast(QJsonObject{{t("t"), t("strobe")}}); });
    connect(hmi, &Engine::packReloaded, this, &NetGateway::onPackReloaded);
    connect(hmi, &Engine::screenChanged, this, &NetGateway::onScreen);
    connect(hmi, &Engine::recipeNotSaved, this, [this](const QString &recipeId, const QString &reason) {
        broadcast(QJsonObject{{t("t"), t("toast")},
                              {t("text"), QStringLiteral("Recipe %1 not saved: %2").arg(recipeId, reason)},
                              {t("offline"), false}});
    });
}

void NetGateway::notePeer(const QString &peer, const QString &kind, const QString &line)
{
    m_peerLog.note(peerKey(peer) + QLatin1Char('|') + kind, [line](int more, int seconds) {
        logWarn(more == 0 ? line : RefusalSummary::withCount(line, more, seconds));
    });
}

void NetGateway::onWsTcp()
{
    while (QTcpSocket *socket = wsListener->nextPendingConnection()) {
        if (dropIfResetBeforeTaken(socket))
            continue;
        const QString peer = socket->peerAddress().toString();
        const PeerShares::Peer from =
            PeerShares::peerOf(socket->peerAddress(), socket->peerPort(), socket->localAddress(), socket->localPort());
        // A peer's oldest handshake gives way: one that keeps its handshakes open does not keep a new
        // display of its address out.
        if (wsHandshakesOf(from.key) >= config.connectionsPerPeer)
            dropHandshake(oldestHandshakeOf(from.key), QStringLiteral("ws closed: handshake given way"),
                          QStringLiteral("its address opened a newer one while %1 were under way")
                              .arg(config.connectionsPerPeer));
        // The WebSocket server's own handshake time-out holds only for the connections it accepts itself.
        auto *deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, this, [this, socket]() {
            dropHandshake(socket, QStringLiteral("ws closed: handshake time-out"),
                          QStringLiteral("its handshake was not done in %1 s").arg(m_handshakeTimeoutMs / 1000.0));
        });
        deadline->start(m_handshakeTimeoutMs);
        m_wsHandshakes.insert(socket, WsHandshake{peer, from, socket->peerPort(), socket->socketDescriptor(),
                                                  ++m_handshakeCounter, deadline});
        const auto forget = [this, socket]() { m_wsHandshakes.remove(socket); };
        connect(socket, &QTcpSocket::disconnected, this, forget);
        connect(socket, &QObject::destroyed, this, forget);
        wsServer->handleConnection(socket);
    }
}

int NetGateway::wsHandshakesOf(const QString &key) const
{
    return int(std::count_if(m_wsHandshakes.cbegin(), m_wsHandshakes.cend(),
                             [&key](const WsHandshake &handshake) { return handshake.from.key == key; }));
}

QTcpSocket *NetGateway::oldestHandshakeOf(const QString &key) const
{
    QTcpSocket *oldest = nullptr;
    quint64 order = 0;
    for (auto it = m_wsHandshakes.cbegin(); it != m_wsHandshakes.cend(); ++it) {
        if (it->from.key == key && (!oldest || it->accepted < order)) {
            oldest = it.key();
            order = it->accepted;
        }
    }
    return oldest;
}

void NetGateway::dropHandshake(QTcpSocket *socket, const QString &kind, const QString &why)
{
    const auto it = m_wsHandshakes.constFind(socket);
    if (it == m_wsHandshakes.constEnd())
        return;
    const WsHandshake handshake = it.value();
    m_wsHandshakes.erase(it);
    notePeer(handshake.peer, kind,
             QStringLiteral("WS connection from %1 closed before its handshake was done: %2").arg(handshake.peer, why));
    // The WebSocket server deletes it once it is disconnected.
    socket->abort();
}

void NetGateway::onWsNew()
{
    QStringList opened;
    while (QWebSocket *socket = wsServer->nextPendingConnection()) {
        const QString peer = socket->peerAddress().toString();
        const QString key = peerKey(peer);
        // Its handshake is done: it counts as a connection now.
        qintptr descriptor = -1;
        PeerShares::Peer from;
        for (auto it = m_wsHandshakes.begin(); it != m_wsHandshakes.end(); ++it) {
            if (it->port == socket->peerPort() && it.key()->peerAddress() == socket->peerAddress()) {
                descriptor = it->descriptor;
                from = it->from;
                delete it->deadline;
                m_wsHandshakes.erase(it);
                break;
            }
        }
        if (from.key.isEmpty())
            from = PeerShares::peerOf(socket->peerAddress(), socket->peerPort(), socket->localAddress(),
                                      socket->localPort());
        if (descriptor >= 0)
            m_heldSockets.insert(socket, new LingeringSocket(descriptor, this));
        connect(socket, &QWebSocket::disconnected, this, [this, socket]() { letGo(socket); });
        if (!m_hosts.allows(socket->requestUrl().host(), socket->localAddress())) {
            refuseWs(socket, QStringLiteral("ws refused: host"),
                     QStringLiteral("WS connection from %1 refused: host %2 is none of the runtime's")
                         .arg(peer, socket->requestUrl().host().left(100)),
                     QStringLiteral("host not allowed"));
            continue;
        }
        if (!m_hosts.allowsOrigin(socket->origin(), socket->localAddress())) {
            refuseWs(socket, QStringLiteral("ws refused: origin"),
                     QStringLiteral("WS connection from %1 refused: origin %2 is not the gateway's").arg(peer, socket->origin()),
                     QStringLiteral("origin not allowed"));
            continue;
        }
        if (admitWs(socket, from, descriptor))
            opened.append(socketChannels.value(socket));
    }
    requestSnapshots(opened, true, true);
    startWsWatch();
}

bool NetGateway::admitWs(QWebSocket *socket, const PeerShares::Peer &from, qintptr descriptor)
{
    const QString peer = socket->peerAddress().toString();
    const QString key = peerKey(peer);
    // At its share a peer gives way with the connection it used least lately, as its handshakes do: the
    // displays it keeps do not keep its new one out. At the total an idle one, else one of the peer
    // holding the most, gives way. A display connecting again takes the place of its own old connection.
    const QString display = displayIdentityOf(socket->requestUrl());
    QVector<QWebSocket *> holders;
    const PeerShares::Verdict verdict = m_wsShares.admit(wsPlaces(&holders), from, m_clock.elapsed(), display);
    // A place of its identity that may still be live is asked first: the newcomer waits for its answer, or for the
    // time it had to give one, and takes that place only once it has gone quiet.
    if (verdict.namesake >= 0 && !verdict.admitted && verdict.refusal == PeerShares::Verdict::None) {
        askNamesake(holders.at(verdict.namesake));
        m_waitingWs.insert(socket, {from, descriptor});
        QTimer::singleShot(kNamesakeAnswerMs + 20, this, [this]() { admitWaiting(); });
        return false;
    }
    if (verdict.refusal == PeerShares::Verdict::Total) {
        refuseWs(socket, QStringLiteral("ws refused: total"),
                 QStringLiteral("WS connection from %1 refused: too many connections").arg(peer),
                 QStringLiteral("too many connections"));
        return false;
    }
    if (verdict.refusal == PeerShares::Verdict::Share) {
        refuseWs(socket, QStringLiteral("ws refused: share"),
                 QStringLiteral("WS connection from %1 refused: its peer holds %2 and one gave way to it lately")
                     .arg(peer)
                     .arg(config.connectionsPerPeer),
                 QStringLiteral("too many connections from this address"));
        return false;
    }
    if (verdict.itsOwn) {
        closeWs(holders.at(verdict.givesWay), QStringLiteral("ws closed: replaced"),
                QStringLiteral("its display connected again"), QStringLiteral("replaced by the display's newer connection"));
    } else if (verdict.givesWay >= 0) {
        QWebSocket *givingWay = holders.at(verdict.givesWay);
        const bool ofPeer = m_wsLinks.value(givingWay).shareKey == from.key;
        const QString why =
            ofPeer ? QStringLiteral("its peer opened a newer one while it held %1").arg(config.connectionsPerPeer)
                   : QStringLiteral("a newcomer of another peer came while all %1 places were taken").arg(kMaxWsConnections);
        closeWs(givingWay, QStringLiteral("ws closed: given way"), why,
                ofPeer ? QStringLiteral("given way to a newer connection from this address")
                       : QStringLiteral("given way to a newer connection"));
    }
    // A larger message closes the connection with 1009 and its reason.
    socket->setMaxAllowedIncomingMessageSize(kMaxWsMessageBytes);
    socket->setMaxAllowedIncomingFrameSize(kMaxWsMessageBytes);
    const QString channel = QStringLiteral("net-%1").arg(++wsCounter);
    socketChannels.insert(socket, channel);
    const qint64 now = m_clock.elapsed();
    WsLink link;
    link.peer = peer;
    link.peerKey = key;
    link.shareKey = from.key;
    link.own = from.own;
    link.account = from.account;
    link.display = display;
    // A page of this runtime says so from its first byte: it answers beats.
    link.answersBeats = QUrlQuery(socket->requestUrl()).queryItemValue(QStringLiteral("beats")) == QLatin1String("1");
    link.older = display.isEmpty() && !link.answersBeats;
    link.accepted = ++m_handshakeCounter;
    link.heardMs = now;
    link.pingedMs = now;
    link.descriptor = descriptor;
    m_wsLinks.insert(socket, link);
    UiEvent boot;
    boot.requestId = ++uiRequestCounter;
    boot.type = UiBoot;
    boot.channel = channel;
    // What the engine counts the display's inputs and refusals by.
    boot.value = key;
    emit uiEventRequested(boot);
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString &text) { onWsMessage(socket, text); });
    const auto heard = [this, socket]() {
        const auto link = m_wsLinks.find(socket);
        if (link != m_wsLinks.end())
            link->heardMs = m_clock.elapsed();
    };
    connect(socket, &QWebSocket::textMessageReceived, this, heard);
    connect(socket, &QWebSocket::pong, this,
            [this, socket](quint64, const QByteArray &payload) { onWsPong(socket, payload); });
    connect(socket, &QWebSocket::binaryMessageReceived, this, heard);
    connect(socket, &QWebSocket::bytesWritten, this, [this, socket](qint64 bytes) { onWsBytesWritten(socket, bytes); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket]() { onWsClosed(socket); });
    return true;
}

void NetGateway::askNamesake(QWebSocket *held)
{
    const auto link = m_wsLinks.find(held);
    const qint64 now = m_clock.elapsed();
    if (link == m_wsLinks.end() || (link->askedMs >= 0 && now - link->askedMs < kNamesakeAnswerMs))
        return;
    // A page of this runtime answers a beat; an older one, or another client, only the ping.
    link->askedMs = now;
    link->stampedMs = now;
    sendTo(held, QJsonObject{{t("t"), t("beat")}, {t("at"), double(now)}});
    held->ping();
}

void NetGateway::admitWaiting()
{
    QStringList opened;
    const QList<QWebSocket *> waiting = m_waitingWs.keys();
    for (QWebSocket *socket : waiting) {
        const WaitingWs entry = m_waitingWs.take(socket);
        if (socket->state() != QAbstractSocket::ConnectedState) {
            socket->deleteLater();
            continue;
        }
        if (admitWs(socket, entry.from, entry.descriptor))
            opened.append(socketChannels.value(socket));
    }
    requestSnapshots(opened, true, true);
    startWsWatch();
}

QVector<PeerShares::Place> NetGateway::wsPlaces(QVector<QWebSocket *> *sockets) const
{
    // One that is closing has given its place up already. One that missed a ping is idle: it gives way first.
    QVector<PeerShares::Place> places;
    const qint64 now = m_clock.elapsed();
    for (auto it = m_wsLinks.cbegin(); it != m_wsLinks.cend(); ++it) {
        const WsLink &link = it.value();
        if (link.closing)
            continue;
        const bool idle = now - link.heardMs > m_idleTimeoutMs / 2;
        places.append({link.shareKey, link.own, idle, link.usedMs, link.accepted});
        places.last().identity = link.display;
        const bool asked = link.askedMs >= 0;
        places.last().quiet = idle || (asked && !link.answeredSinceAsked() && now - link.askedMs >= kNamesakeAnswerMs);
        places.last().answered = asked && link.answeredSinceAsked() && now - link.askedMs < kNamesakeFreshMs;
        sockets->append(it.key());
    }
    return places;
}

void NetGateway::refuseWs(QWebSocket *socket, const QString &kind, const QString &line, const QString &reason)
{
    notePeer(socket->peerAddress().toString(), kind, line);
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    sendClose(socket, QWebSocketProtocol::CloseCodePolicyViolated, reason);
}

void NetGateway::sendClose(QWebSocket *socket, QWebSocketProtocol::CloseCode code, const QString &reason)
{
    socket->close(code, reason);
    // One that takes not even its close frame, behind what it left unread, is cut.
    QTimer::singleShot(kCloseWaitMs, socket, [this, socket]() {
        if (LingeringSocket *held = m_heldSockets.take(socket))
            held->cut();
        socket->abort();
    });
}

void NetGateway::letGo(QWebSocket *socket)
{
    LingeringSocket *held = m_heldSockets.take(socket);
    if (!held)
        return;
    // Past the bound a closed connection ends at once, as Qt ends it.
    if (m_lingering.children().size() >= kMaxLingeringSockets) {
        delete held;
        return;
    }
    // What a page sent before it read the runtime's close, held by a network meanwhile, still comes.
    const auto link = m_wsLinks.constFind(socket);
    if (link != m_wsLinks.constEnd() && link->closing)
        held->setHeard(closedInputReader(*link));
    held->setParent(&m_lingering);
    held->linger();
}

void NetGateway::startWsWatch()
{
    // Often enough to ping a few times within the idle time-out and to see a stall soon after its limit.
    const int interval = qBound(20, qMin(m_idleTimeoutMs / 4, m_stallLimitMs / 2), 1000);
    if (!m_wsWatch.isActive() || m_wsWatch.interval() != interval)
        m_wsWatch.start(interval);
}

void NetGateway::watchWsConnections()
{
    if (m_wsLinks.isEmpty()) {
        m_wsWatch.stop();
        return;
    }
    const qint64 now = m_clock.elapsed();
    for (auto it = m_wsLinks.begin(); it != m_wsLinks.end(); ++it) {
        WsLink &link = it.value();
        if (link.closing)
            continue;
        link.noteDelivered(now);
        // Held only on the answer to its ping, with all it was sent taken, it is no stalled one: it is
        // sent nothing more and waits for the idle cut.
        const qint64 unsent = it.key()->bytesToWrite() + kernelUnsent(link.descriptor);
        // Its stall counts from when bytes began to wait for it, such as a toast sent while it is held.
        if (link.behindSinceMs >= 0 && unsent == 0)
            link.behindSinceMs = now;
        if (link.behindSinceMs >= 0 && unsent > 0 && now - link.behindSinceMs > m_stallLimitMs) {
            closeWs(it.key(), QStringLiteral("ws closed: stalled"),
                    QStringLiteral("it took none of its %1 unsent bytes in %2 s, %3 bytes in all before")
                        .arg(unsent)
                        .arg(m_stallLimitMs / 1000.0)
                        .arg(link.takenBytes - kernelUnsent(link.descriptor)),
                    QStringLiteral("it took nothing it was sent in %1 s").arg(m_stallLimitMs / 1000.0));
        } else if (now - link.heardMs > m_idleTimeoutMs) {
            QString why = QStringLiteral("nothing heard from it in %1 s").arg(m_idleTimeoutMs / 1000.0);
            if (link.unansweredPings > 0)
                why += QStringLiteral(": it answered none of its %1 pings, and took %2 of the %3 bytes it was sent")
                           .arg(link.unansweredPings)
                           .arg(link.takenBytes - kernelUnsent(link.descriptor))
                           .arg(link.takenBytes + it.key()->bytesToWrite());
            closeWs(it.key(), QStringLiteral("ws closed: idle"), why,
                    QStringLiteral("nothing heard from it in %1 s").arg(m_idleTimeoutMs / 1000.0));
        } else if (now - link.pingedMs >= m_idleTimeoutMs / 3) {
            link.pingedMs = now;
            ++link.unansweredPings;
            it.key()->ping();
        }
        if (!link.closing && now - link.stampedMs >= kBeatIntervalMs) {
            link.stampedMs = now;
            sendTo(it.key(), QJsonObject{{t("t"), t("beat")}, {t("at"), double(now)}});
        }
    }
}

void NetGateway::closeWs(QWebSocket *socket, const QString &kind, const QString &why, const QString &reason)
{
    auto it = m_wsLinks.find(socket);
    if (it == m_wsLinks.end() || it->closing)
        return;
    it->closing = true;
    notePeer(it->peer, kind, QStringLiteral("WS connection from %1 closed: %2").arg(it->peer, why));
    // Next turn: the caller may be going through the connections, which a close can end at once.
    QTimer::singleShot(0, socket, [this, socket, reason]() {
        sendClose(socket, QWebSocketProtocol::CloseCodePolicyViolated, reason);
    });
}

bool NetGateway::behind(QWebSocket *socket)
{
    auto it = m_wsLinks.find(socket);
    if (it == m_wsLinks.end() || it->closing)
        return true;
    if (socket->bytesToWrite() == 0 && !it->unreadAhead(it->takenBytes)) {
        it->behindSinceMs = -1;
        return false;
    }
    // Held on the answer to its ping as well as on its bytes: the kernel's queue and the client's own
    // buffers may hold all it was sent, and it is cut when it takes none of it.
    if (it->behindSinceMs < 0)
        it->behindSinceMs = m_clock.elapsed();
    it->missed = true;
    return true;
}

void NetGateway::WsLink::noteDelivered(qint64 now)
{
    const qint64 unsent = kernelUnsent(descriptor);
    const qint64 delivered = takenBytes - unsent;
    if (delivered <= deliveredBytes)
        return;
    deliveredBytes = delivered;
    // As with the bytes that leave the gateway: only what left while more waits behind it was room the
    // client made, not room its buffers had for the pings it does not answer. Taking bytes, it is no
    // idle client, though its answer to a ping waits behind them.
    if (unsent == 0)
        return;
    heardMs = now;
    if (behindSinceMs >= 0)
        behindSinceMs = now;
}

bool NetGateway::WsLink::unreadAhead(qint64 queued) const
{
    return probe != 0 && queued > probeAt;
}

int NetGateway::WsLink::patchBudget(qint64 now) const
{
    // A display slower than its ping's bound gets patches of what it reads in that time. One whose pace
    // is not known yet (its first answer came after the greeting), that caught up after a hold, or that
    // is sent a view past its unanswered ping gets a part of what changed; one that keeps up, the whole.
    if (flightMs > kUnreadAheadMs || (probe != 0 && now - probeSentMs > kUnreadAheadMs))
        return int(qBound<qint64>(kMinPatchBytes, qint64(readBytesPerMs * kUnreadAheadMs), kHeldPatchBytes));
    return catchingUp || probe != 0 || answers < 2 ? kHeldPatchBytes : 0;
}

void NetGateway::onWsBytesWritten(QWebSocket *socket, qint64 bytes)
{
    auto it = m_wsLinks.find(socket);
    if (it == m_wsLinks.end())
        return;
    it->takenBytes += bytes;
    // Bytes that leave while more wait behind them were room the client made: a client that takes
    // what it is sent is no idle one, though its answer to a ping waits behind it.
    if (socket->bytesToWrite() > 0) {
        it->heardMs = m_clock.elapsed();
        if (it->behindSinceMs >= 0)
            it->behindSinceMs = it->heardMs;
        return;
    }
    if (it->unreadAhead(it->takenBytes))
        return;
    it->behindSinceMs = -1;
    caughtUp(socket);
}

void NetGateway::onWsPong(QWebSocket *socket, const QByteArray &payload)
{
    auto it = m_wsLinks.find(socket);
    if (it == m_wsLinks.end())
        return;
    const qint64 now = m_clock.elapsed();
    // Heard, not used: a display that only watches answers its pings as one that sends does.
    it->heardMs = now;
    it->unansweredPings = 0;
    if (!m_waitingWs.isEmpty() && !it->answersBeats)
        QTimer::singleShot(0, this, [this]() { admitWaiting(); });
    if (it->probe == 0 || payload != QByteArray::number(it->probe))
        return;
    // What it read since its last answer, over the time the ping waited behind it.
    it->flightMs = now - it->probeSentMs;
    ++it->answers;
    it->readBytesPerMs = double(it->probeAt - it->readAt) / double(qMax<qint64>(1, it->flightMs));
    it->readAt = it->probeAt;
    it->probe = 0;
    if (socket->bytesToWrite() > 0)
        return;
    it->behindSinceMs = -1;
    caughtUp(socket);
}

void NetGateway::caughtUp(QWebSocket *socket)
{
    auto it = m_wsLinks.find(socket);
    if (it == m_wsLinks.end() || !it->missed)
        return;
    it->missed = false;
    it->catchingUp = true;
    // The displays that catch up within one flush interval share one snapshot of their view, rather
    // than each taking its own as it answers.
    markChannelDirty(socketChannels.value(socket), kFlushIntervalMs);
}

void NetGateway::requestSnapshots(const QStringList &channels, bool hello, bool withTags)
{
    if (channels.isEmpty())
        return;
    const quint64 first = snapshotRequestCounter + 1;
    for (const QString &channel : channels) {
        const quint64 requestId = ++snapshotRequestCounter;
        pendingSnapshots.insert(requestId, channel);
        if (hello)
            helloPending.insert(requestId);
        if (withTags)
            m_tagListPending.insert(requestId);
        emit viewSnapshotRequested(channel, requestId);
    }
    emit viewSnapshotsRequested(channels, first, withTags);
}

void NetGateway::onWsMessage(QWebSocket *socket, const QString &text)
{
    const QString channel = socketChannels.value(socket);
    if (channel.isEmpty())
        return;
    const auto link = m_wsLinks.find(socket);
    if (link != m_wsLinks.end())
        link->saidMs = m_clock.elapsed();
    // Closed by the runtime and shut at the next turn: what the socket still reads came after the close.
    if (link != m_wsLinks.end() && link->closing) {
        if (link->closedInputs++ < kMaxClosedMessages)
            refuseClosedInput(*link, text);
        return;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return;
    const QJsonObject m = doc.object();
    const QString kind = m.value(t("t")).toString();
    // The page's answer to a beat: it is there, and uses nothing.
    if (kind == QLatin1String("beat")) {
        if (link != m_wsLinks.end())
            link->answersBeats = true;
        if (!m_waitingWs.isEmpty())
            QTimer::singleShot(0, this, [this]() { admitWaiting(); });
        return;
    }
    // The page's answer to a numbered toast: it heard what its display was owed.
    if (kind == QLatin1String("told")) {
        const double toast = m.value(t("told")).toDouble();
        if (link != m_wsLinks.end() && toast >= 1 && toast <= double(m_toastCounter))
            m_unheard.heard(link->accepted, quint64(toast));
        return;
    }
    const QString current = channelScreens.value(channel);
    // An input that names no screen right after the connection opened would reach the engine with none
    // and be dropped: it waits for the screen the boot gives the channel.
    // Once one waits, the rest wait behind it, whatever screen they name.
    if (m_earlyMessages.contains(channel)
        || (current.isEmpty() && !m.contains(t("screenId")) && kind != QLatin1String("goto"))) {
        holdEarlyInput(socket, channel, text);
        return;
    }
    if (inputCameLate(socket, m, kind))
        return;
    // Input into a popup names the popup: the engine finds an element only on the screen it is given.
    const QString target = m.contains(t("screenId")) ? m.value(t("screenId")).toString() : current;
    UiEvent e;
    e.channel = channel;
    if (kind == QLatin1String("action")) {
        const QString name = m.value(t("event")).toString();
        e.type = name == QLatin1String("slide") ? UiSlide : name == QLatin1String("nudge") ? UiNudge : UiClick;
        e.screenId = target;
        e.elementId = m.value(t("elementId")).toString();
        e.value = m.value(t("value")).toVariant();
        e.confirmed = true;
    } else if (kind == QLatin1String("momentary")) {
        e.type = UiMomentary;
        e.screenId = target;
        e.elementId = m.value(t("elementId")).toString();
        e.value = m.value(t("phase")).toString() == QLatin1String("press");
    } else if (kind == QLatin1String("jogHeartbeat")) {
        e.type = UiJog;
        e.screenId = target;
        e.elementId = m.value(t("elementId")).toString();
    } else if (kind == QLatin1String("goto")) {
        e.type = UiGoto;
        e.screenId = m.value(t("screenId")).toString();
    } else if (kind == QLatin1String("popup")) {
        e.type = UiPopupOpen;
        e.screenId = m.value(t("screenId")).toString();
    } else if (kind == QLatin1String("closepopup")) {
        e.type = UiPopupClose;
    } else if (kind == QLatin1String("recipe")) {
        e.type = m.value(t("op")).toString() == QLatin1String("save") ? UiRecipeSave : UiRecipeLoad;
        e.elementId = m.value(t("id")).toString();
    } else if (kind == QLatin1String("retry")) {
        e.type = UiRetryWrite;
    } else if (kind == QLatin1String("enter")) {
        // Like its clicks, the page asks before an entry the runtime marks confirm.
        e.type = UiEnter;
        e.screenId = target;
        e.elementId = m.value(t("elementId")).toString();
        e.value = m.value(t("value")).toVariant();
        e.confirmed = true;
    } else if (kind == QLatin1String("declined")) {
        static const QStringList inputs = {QStringLiteral("click"), QStringLiteral("enter"), QStringLiteral("slide"),
                                           QStringLiteral("nudge")};
        const QString input = m.value(t("event")).toString();
        e.type = UiDeclined;
        e.screenId = target;
        e.elementId = m.value(t("elementId")).toString();
        e.value = inputs.contains(input) ? input : QStringLiteral("input");
    } else {
        return;
    }
    e.requestId = ++uiRequestCounter;
    // The engine answers every event; the bound only keeps a table of numbers from growing without one.
    const QJsonValue number = m.value(e.type == UiEnter ? t("entry") : t("input"));
    if (!number.isUndefined() && m_inputsUnderWay.size() < kMaxInputsUnderWay)
        m_inputsUnderWay.insert(e.requestId, number);
    const auto user = m_wsLinks.find(socket);
    if (user != m_wsLinks.end()) {
        user->usedMs = m_clock.elapsed();
        e.account = user->account;
    }
    emit uiEventRequested(e);
}

bool NetGateway::inputCameLate(QWebSocket *socket, const QJsonObject &input, const QString &kind)
{
    if (!startsSomething(kind, input))
        return false;
    // The page's time, on the gateway's clock, by which its input is to come. One that names none (a page older than
    // the runtime, left open across its update) cannot be judged and is refused: told by a toast, which every page
    // shows. Compared as doubles: a time past what 64 bits hold is far in the future, not undefined.
    const QJsonValue until = input.value(t("until"));
    const double now = double(m_clock.elapsed());
    const bool dated = until.isDouble();
    if (dated && now <= until.toDouble())
        return false;
    const bool entry = kind == QLatin1String("enter");
    const QString peer = socket->peerAddress().toString();
    const QString what = entry ? QStringLiteral("entry") : QStringLiteral("%1 input").arg(kind);
    const QString why = dated ? QStringLiteral("it came %1 s after the time its page gave it")
                                    .arg((now - until.toDouble()) / 1000.0, 0, 'f', 1)
                              : QStringLiteral("its page names no time for it (a page older than the runtime)");
    // Told as the peer's other refusals are: a page that keeps sending late is counted, not logged line by line.
    notePeer(peer, (dated ? QStringLiteral("late ") : QStringLiteral("undated ")) + kind,
             QStringLiteral("WS %1 from %2 into %3 not %4: %5")
                 .arg(what, peer, input.value(t("elementId")).toString().left(64),
                      entry ? QStringLiteral("written") : QStringLiteral("carried out"), why));
    if (entry)
        sendTo(socket, QJsonObject{{t("t"), t("entered")}, {t("entry"), input.value(t("entry"))}, {t("ok"), false},
                                   {t("late"), dated}});
    else if (input.contains(t("input")))
        sendTo(socket, QJsonObject{{t("t"), t("done")}, {t("input"), input.value(t("input"))}, {t("ok"), false},
                                   {t("late"), dated}});
    // A held button's beats are not told again: its press was.
    const auto link = m_wsLinks.constFind(socket);
    if (!dated && kind != QLatin1String("jogHeartbeat") && link != m_wsLinks.constEnd())
        tellRefusal(*link, socket, olderPageRefusal(entry));
    return true;
}

std::function<void(const QByteArray &)> NetGateway::closedInputReader(const WsLink &link)
{
    auto frames = std::make_shared<ClientFrames>(kMaxWsMessageBytes);
    auto read = std::make_shared<int>(link.closedInputs);
    return [this, link, frames, read](const QByteArray &bytes) {
        if (*read >= kMaxClosedMessages)
            return;
        for (const QString &text : frames->take(bytes)) {
            if ((*read)++ >= kMaxClosedMessages)
                return;
            refuseClosedInput(link, text);
        }
    };
}

void NetGateway::refuseClosedInput(const WsLink &link, const QString &text)
{
    // A page of this runtime told its operator the input was not confirmed when it gave the connection up; an older
    // page tells nothing of a press, so it is told here.
    const QJsonObject input = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString kind = input.value(t("t")).toString();
    if (!startsSomething(kind, input))
        return;
    const bool entry = kind == QLatin1String("enter");
    notePeer(link.peer, QStringLiteral("closed ") + kind,
             QStringLiteral("WS %1 from %2 into %3 not %4: it came after the runtime closed its connection")
                 .arg(entry ? QStringLiteral("entry") : QStringLiteral("%1 input").arg(kind), link.peer,
                      input.value(t("elementId")).toString().left(64),
                      entry ? QStringLiteral("written") : QStringLiteral("carried out")));
    if (!input.value(t("until")).isDouble() && kind != QLatin1String("jogHeartbeat"))
        tellRefusal(link, nullptr, olderPageRefusal(entry));
}

void NetGateway::tellRefusal(const WsLink &link, QWebSocket *on, const QString &text)
{
    // An input held by a silent loss comes on a connection its page may have given up: the page reads the newest
    // of its display's that was greeted.
    if (link.older) {
        // Such a page names nothing that ties its next connection to this one and answers nothing, and any of its
        // peer's older pages that came since may be it: told on each of them, and on each that comes soon after.
        // The text is true for any older page.
        if (on)
            sendTo(on, unnumberedToast(text));
        for (QWebSocket *newer : greetedOlderPagesSince(link))
            sendTo(newer, unnumberedToast(text));
        m_unheard.keep(QString(), link.shareKey, text, m_clock.elapsed());
        return;
    }
    QWebSocket *newest = newestGreetedLike(link, on);
    if (link.display.isEmpty()) {
        if (on)
            sendTo(on, unnumberedToast(text));
        return;
    }
    m_unheard.keep(link.display, link.shareKey, text, m_clock.elapsed());
    if (on)
        tellOwed(on, text);
    if (newest != on)
        tellOwed(newest, text);
}

QList<QWebSocket *> NetGateway::greetedOlderPagesSince(const WsLink &link) const
{
    QList<QWebSocket *> since;
    for (auto it = m_wsLinks.cbegin(); it != m_wsLinks.cend(); ++it) {
        if (!it->closing && it->older && it->shareKey == link.shareKey && it->accepted > link.accepted
            && greeted(socketChannels.value(it.key())))
            since.append(it.key());
    }
    return since;
}

QWebSocket *NetGateway::newestGreetedLike(const WsLink &link, QWebSocket *socket) const
{
    QWebSocket *newest = socket;
    quint64 newestAccepted = link.accepted;
    for (auto it = m_wsLinks.cbegin(); it != m_wsLinks.cend(); ++it) {
        if (!it->closing && it->display == link.display && it->older == link.older && it->shareKey == link.shareKey
            && it->accepted > newestAccepted && greeted(socketChannels.value(it.key()))) {
            newest = it.key();
            newestAccepted = it->accepted;
        }
    }
    return newest;
}

void NetGateway::tellUnheard(QWebSocket *socket)
{
    const auto link = m_wsLinks.constFind(socket);
    if (link == m_wsLinks.constEnd())
        return;
    if (link->older) {
        for (const QString &text : m_unheard.owedToOlderPages(link->shareKey, m_clock.elapsed()))
            sendTo(socket, unnumberedToast(text));
        return;
    }
    if (link->display.isEmpty())
        return;
    for (const QString &text : m_unheard.owed(link->display, link->shareKey, m_clock.elapsed()))
        tellOwed(socket, text);
}

void NetGateway::tellOwed(QWebSocket *socket, const QString &text)
{
    const auto link = m_wsLinks.constFind(socket);
    if (link == m_wsLinks.constEnd())
        return;
    const quint64 toast = ++m_toastCounter;
    sendTo(socket, QJsonObject{{t("t"), t("toast")}, {t("text"), text}, {t("told"), double(toast)}});
    m_unheard.told(link->display, link->shareKey, link->accepted, toast);
}

void NetGateway::holdEarlyInput(QWebSocket *socket, const QString &channel, const QString &text)
{
    QStringList &early = m_earlyMessages[channel];
    if (early.size() < kMaxEarlyMessages) {
        early.append(text);
        return;
    }
    const QString peer = socket->peerAddress().toString();
    notePeer(peer, QStringLiteral("ws input refused: early"),
             QStringLiteral("WS input from %1 refused: %2 inputs of %3 wait for its screen already")
                 .arg(peer)
                 .arg(kMaxEarlyMessages)
                 .arg(channel));
    sendTo(socket, QJsonObject{{t("t"), t("toast")},
                               {t("text"), QStringLiteral("Input refused: %1 inputs wait for the screen to open")
                                               .arg(kMaxEarlyMessages)}});
}

void NetGateway::takeEarlyInput(const QString &channel)
{
    const QStringList early = m_earlyMessages.take(channel);
    if (QWebSocket *socket = early.isEmpty() ? nullptr : socketOf(channel)) {
        for (const QString &text : early)
            onWsMessage(socket, text);
    }
}

void NetGateway::onWsClosed(QWebSocket *socket)
{
    const QString channel = socketChannels.take(socket);
    m_wsLinks.remove(socket);
    if (socket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData)
        notePeer(socket->peerAddress().toString(), QStringLiteral("ws closed: message size"),
                 QStringLiteral("WS connection from %1 closed: a message over %2 bytes")
                     .arg(socket->peerAddress().toString())
                     .arg(kMaxWsMessageBytes));
    channelScreens.remove(channel);
    m_earlyMessages.remove(channel);
    channelTags.remove(channel);
    resnapshotChannels.remove(channel);
    dirtyChannels.remove(channel);
    m_resyncChannels.remove(channel);
    m_liveChannels.remove(channel);
    m_tagListOwed.remove(channel);
    m_patches.forget(channel);
    m_drawings.forget(channel);
    if (engine && !channel.isEmpty())
        QMetaObject::invokeMethod(engine, "closeChannel", Qt::QueuedConnection, Q_ARG(QString, channel));
    socket->deleteLater();
}

// Changes are gathered for at most one flush interval after the last flush: a change after a
// quiet (or busy) spell goes out with the next turn of the event loop, not an interval later. A flush
// waits at least gatherMs from now; a change that is due sooner brings it forward.
void NetGateway::startFlushTimer(qint64 gatherMs)
{
    const qint64 now = m_clock.elapsed();
    const qint64 sinceFlush = m_lastFlushMs < 0 ? kFlushIntervalMs : now - m_lastFlushMs;
    const qint64 wait = qBound<qint64>(0, qMax(gatherMs, kFlushIntervalMs - sinceFlush), kFlushIntervalMs);
    if (flushTimer.isActive() && m_flushDueMs <= now + wait)
        return;
    m_flushDueMs = now + wait;
    flushTimer.start(int(wait));
}

void NetGateway::onTags(const QStringList &ids)
{
    if (!ids.isEmpty())
        dirtyTags.append(ids);
    startFlushTimer();
}

void NetGateway::markChannelDirty(const QString &channel, qint64 gatherMs)
{
    dirtyChannels.insert(channel);
    startFlushTimer(gatherMs);
}

void NetGateway::markAllDirty()
{
    allDirty = true;
    startFlushTimer();
}

bool NetGateway::greeted(const QString &channel) const
{
    for (quint64 requestId : helloPending) {
        if (pendingSnapshots.value(requestId) == channel)
            return false;
    }
    return true;
}

// Until its hello, a connection learns its screen and popup from the hello.
void NetGateway::onScreen(const QString &channel, const QString &screenId)
{
    channelScreens.insert(channel, screenId);
    channelTags.remove(channel);
    m_resyncChannels.insert(channel);
    if (greeted(channel))
        sendToChannel(channel, QJsonObject{{t("t"), t("nav")}, {t("screenId"), screenId}});
    // The new view comes at the next flush: without one a screen whose tags do not change would never arrive.
    markChannelDirty(channel);
    if (!screenId.isEmpty())
        takeEarlyInput(channel);
}

void NetGateway::onPopup(const QString &channel, const QString &popupId)
{
    channelTags.remove(channel);
    m_resyncChannels.insert(channel);
    if (greeted(channel))
        sendToChannel(channel, QJsonObject{{t("t"), t("popup")}, {t("popupId"), popupId}});
    markChannelDirty(channel);
}

void NetGateway::onWriteFailed(const QString &tagId, const QString &, const QString &message, bool offline)
{
    broadcast(QJsonObject{{t("t"), t("toast")}, {t("text"), message}, {t("tag"), tagId}, {t("offline"), offline}});
}

void NetGateway::onTaskSuspended(const QString &, const QString &message)
{
    broadcast(QJsonObject{{t("t"), t("toast")}, {t("text"), message}});
}

void NetGateway::onPackReloaded()
{
    for (auto it = socketChannels.constBegin(); it != socketChannels.constEnd(); ++it) {
        sendTo(it.key(), QJsonObject{{t("t"), t("reload")}, {t("screenId"), channelScreens.value(it.value())}});
        m_resyncChannels.insert(it.value());
    }
    markAllDirty();
}

void NetGateway::flushPending()
{
    if (dirtyTags.isEmpty() && !allDirty && dirtyChannels.isEmpty())
        return;
    m_lastFlushMs = m_clock.elapsed();
    const QVector<QStringList> tags = std::move(dirtyTags);
    const QSet<QString> channels = std::move(dirtyChannels);
    const bool all = allDirty;
    dirtyTags.clear();
    dirtyChannels.clear();
    allDirty = false;
    QSet<QString> inFlight;
    for (const QString &channel : qAsConst(pendingSnapshots))
        inFlight.insert(channel);
    QStringList requests;
    for (auto it = socketChannels.constBegin(); it != socketChannels.constEnd(); ++it) {
        const QString &channel = it.value();
        const auto known = channelTags.constFind(channel);
        const bool needed = all || channels.contains(channel) || known == channelTags.constEnd() || readsAny(*known, tags);
        // A client that is behind is taken again when it catches up.
        if (!needed || behind(it.key()))
            continue;
        if (inFlight.contains(channel))
            resnapshotChannels.insert(channel);
        else
            requests.append(channel);
    }
    requestSnapshots(requests, false, false);
}

void NetGateway::onViewSnapshot(const ViewSnapshot &snapshot)
{
    const auto pending = pendingSnapshots.constFind(snapshot.requestId);
    if (pending == pendingSnapshots.constEnd() || *pending != snapshot.channel)
        return;
    pendingSnapshots.remove(snapshot.requestId);
    const QString &channel = snapshot.channel;
    if (resnapshotChannels.remove(channel))
        markChannelDirty(channel);
    const bool hello = helloPending.remove(snapshot.requestId);
    const bool withTags = m_tagListPending.remove(snapshot.requestId);
    if (!snapshot.packOk)
        return;
    // The tag list a greeting held back comes with a view after the login.
    if (snapshot.valuesWithheld)
        m_tagListOwed.insert(channel);
    else if (!withTags && m_tagListOwed.remove(channel))
        requestSnapshots({channel}, false, true);
    // Channels that share a view share its set of tags too.
    if (snapshot.viewId == 0 || snapshot.viewId != m_viewTagsId) {
        m_viewTags = snapshot.viewTags;
        m_viewTagsId = snapshot.viewId;
    }
    channelTags.insert(channel, m_viewTags);
    QWebSocket *socket = socketOf(channel);
    if (!socket)
        return;
    if (snapshot.trendInView)
        m_liveChannels.insert(channel);
    else
        m_liveChannels.remove(channel);
    if (m_liveChannels.isEmpty())
        m_liveTimer.stop();
    else if (!m_liveTimer.isActive())
        m_liveTimer.start();
    const QString screenId = snapshot.screen.value(QStringLiteral("screenId")).toString();
    const qint64 unread = socket->bytesToWrite();
    if (!hello && behind(socket)) {
        if (withTags)
            m_tagListOwed.insert(channel);
        return;
    }
    if (hello) {
        channelScreens.insert(channel, screenId);
        sendTo(socket, QJsonObject{{t("t"), t("hello")},
                                   {t("session"), channel},
                                   {t("screenId"), screenId},
                                   {t("writePolicy"), snapshot.sessionInfo.value(t("effectiveWritePolicy"))},
                                   {t("configuredWritePolicy"), config.writePolicy},
                                   {t("transferUnlocked"), snapshot.sessionInfo.value(t("transferUnlocked"))},
                                   {t("popupId"), snapshot.popup.value(QStringLiteral("screenId")).toString()},
                                   {t("drawings"), m_drawings.keyOf(channel)},
                                   {t("beatMs"), kBeatIntervalMs},
                                   {t("page"), m_pageMark},
                                   {t("at"), double(m_clock.elapsed())}},
               unread);
        tellUnheard(socket);
    }
    // The messages of one view are bound by what the client left unread before them, not by the view
    // itself: a screen of many megabytes is served.
    if (withTags)
        sendTo(socket, QJsonObject{{t("t"), t("tags")}, {t("items"), snapshot.tags}}, unread);
    if (hello && !screenId.isEmpty())
        takeEarlyInput(channel);
    // Before the patch: the page asks for the drawings it names.
    m_drawings.follow(channel, snapshot);
    const bool full = m_resyncChannels.remove(channel) || hello;
    const auto link = m_wsLinks.find(socket);
    // What it is still owed comes whole with a patch that is not bounded; a view in which nothing changed for it
    // gives no patch.
    const QString patch =
        m_patches.message(channel, snapshot, full, link == m_wsLinks.end() ? 0 : link->patchBudget(m_clock.elapsed()));
    if (!patch.isEmpty())
        deliver(socket, patch, unread);
    if (link != m_wsLinks.end())
        link->catchingUp = false;
    // The rest of what it missed follows once this part has gone, shared as its catching up is.
    if (m_patches.owes(channel))
        markChannelDirty(channel, kFlushIntervalMs);
    // The snapshots of a batch arrive together: without this no client gets a byte before the last is served.
    socket->flush();
    QJsonObject session = snapshot.sessionInfo;
    session.insert(t("t"), t("session"));
    const QString sessionText = QString::fromUtf8(QJsonDocument(session).toJson(QJsonDocument::Compact));
    if (link != m_wsLinks.end() && link->session != sessionText) {
        link->session = sessionText;
        deliver(socket, sessionText, unread);
    }
    noteViewSent(socket, unread);
}

void NetGateway::noteViewSent(QWebSocket *socket, qint64 unread)
{
    const auto link = m_wsLinks.find(socket);
    if (link == m_wsLinks.end() || link->closing)
        return;
    const qint64 queued = socket->bytesToWrite();
    link->viewBytes = qMax<qint64>(0, queued - unread);
    link->viewGoneAt = link->takenBytes + queued;
    if (link->probe != 0)
        return;
    link->probe = ++m_probeCounter;
    link->probeSentMs = m_clock.elapsed();
    ++link->unansweredPings;
    socket->ping(QByteArray::number(link->probe));
    // Counted with the ping, which its pong follows.
    link->probeAt = link->takenBytes + socket->bytesToWrite();
}

qint64 NetGateway::WsLink::backlog(qint64 unread) const
{
    const qint64 viewLeft = qBound<qint64>(0, viewGoneAt - takenBytes, viewBytes);
    return qMax<qint64>(0, unread - viewLeft);
}

QWebSocket *NetGateway::socketOf(const QString &channel) const
{
    for (auto it = socketChannels.constBegin(); it != socketChannels.constEnd(); ++it) {
        if (it.value() == channel)
            return it.key();
    }
    return nullptr;
}

void NetGateway::sendTo(QWebSocket *socket, const QJsonObject &message, qint64 unread)
{
    deliver(socket, QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)), unread);
}

void NetGateway::deliver(QWebSocket *socket, const QString &text, qint64 unread)
{
    const auto link = m_wsLinks.constFind(socket);
    if (link == m_wsLinks.constEnd() || link->closing)
        return;
    const qint64 left = unread < 0 ? link->backlog(socket->bytesToWrite()) : unread;
    if (left > kMaxBacklogBytes) {
        closeWs(socket, QStringLiteral("ws closed: backlog"),
                QStringLiteral("it left %1 bytes unread, more than %2, after taking %3 bytes")
                    .arg(left)
                    .arg(kMaxBacklogBytes)
                    .arg(link->takenBytes),
                QStringLiteral("it left more than %1 bytes unread").arg(kMaxBacklogBytes));
        return;
    }
    socket->sendTextMessage(text);
}

void NetGateway::sendToChannel(const QString &channel, const QJsonObject &message)
{
    if (QWebSocket *socket = socketOf(channel))
        sendTo(socket, message);
}

void NetGateway::broadcast(const QJsonObject &message)
{
    const QString text = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
    for (auto it = socketChannels.constBegin(); it != socketChannels.constEnd(); ++it)
        deliver(it.key(), text);
}

} // namespace Hmi
