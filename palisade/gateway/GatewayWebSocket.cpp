// The WebSocket side of the gateway: one display channel per connection,
// snapshot requests coalesced on the flush timer, client messages as UI
// events and the engine's notifications.

#include "NetGateway.h"

#include <palisade/engine/Engine.h>
#include <palisade/shell/RuntimeLog.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>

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
}

bool NetGateway::wsOriginAllowed(const QWebSocket *socket) const
{
    const QString origin = socket->origin();
    // Programs that are no browser send no origin.
    if (origin.isEmpty())
        return true;
    const QUrl url(origin);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return false;
    const QUrl request = socket->requestUrl();
    return url.host().compare(request.host(), Qt::CaseInsensitive) == 0 && url.port(80) == httpPort();
}

void NetGateway::noteWsRefusal(const QString &peer, const QString &line)
{
    m_wsRefusals.note(peer, [line](int more, int seconds) {
        logWarn(more == 0 ? line : RefusalSummary::withCount(line, more, seconds));
    });
}

void NetGateway::onWsNew()
{
    QStringList opened;
    while (QWebSocket *socket = wsServer->nextPendingConnection()) {
        if (!wsOriginAllowed(socket)) {
            noteWsRefusal(socket->peerAddress().toString(),
                          QStringLiteral("WS connection from %1 refused: origin %2 is not the gateway's")
                              .arg(socket->peerAddress().toString(), socket->origin()));
            connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("origin not allowed"));
            continue;
        }
        if (socketChannels.size() >= kMaxWsConnections) {
            noteWsRefusal(socket->peerAddress().toString(),
                          QStringLiteral("WS connection from %1 refused: too many connections")
                              .arg(socket->peerAddress().toString()));
            connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("too many connections"));
            continue;
        }
        // A larger message closes the connection with 1009 and its reason.
        socket->setMaxAllowedIncomingMessageSize(kMaxWsMessageBytes);
        socket->setMaxAllowedIncomingFrameSize(kMaxWsMessageBytes);
        const QString channel = QStringLiteral("net-%1").arg(++wsCounter);
        socketChannels.insert(socket, channel);
        UiEvent boot;
        boot.requestId = ++uiRequestCounter;
        boot.type = UiBoot;
        boot.channel = channel;
        emit uiEventRequested(boot);
        opened.append(channel);
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString &text) { onWsMessage(socket, text); });
        connect(socket, &QWebSocket::disconnected, this, [this, socket]() { onWsClosed(socket); });
    }
    requestSnapshots(opened, true);
}

void NetGateway::requestSnapshots(const QStringList &channels, bool hello)
{
    if (channels.isEmpty())
        return;
    const quint64 first = snapshotRequestCounter + 1;
    for (const QString &channel : channels) {
        const quint64 requestId = ++snapshotRequestCounter;
        pendingSnapshots.insert(requestId, channel);
        if (hello)
            helloPending.insert(requestId);
        emit viewSnapshotRequested(channel, requestId);
    }
    // Only a greeting sends the tag list.
    emit viewSnapshotsRequested(channels, first, hello);
}

void NetGateway::onWsMessage(QWebSocket *socket, const QString &text)
{
    const QString channel = socketChannels.value(socket);
    if (channel.isEmpty())
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return;
    const QJsonObject m = doc.object();
    const QString kind = m.value(t("t")).toString();
    const QString current = channelScreens.value(channel);
    // An input that names no screen right after the connection opened would reach the engine with none
    // and be dropped: it waits for the screen the boot gives the channel.
    if (current.isEmpty() && !m.contains(t("screenId")) && kind != QLatin1String("goto")) {
        QStringList &early = m_earlyMessages[channel];
        if (early.size() < kMaxEarlyMessages)
            early.append(text);
        return;
    }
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
    emit uiEventRequested(e);
}

void NetGateway::onWsClosed(QWebSocket *socket)
{
    const QString channel = socketChannels.take(socket);
    if (socket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData)
        noteWsRefusal(socket->peerAddress().toString(),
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
    m_patches.forget(channel);
    m_drawings.forget(channel);
    if (engine && !channel.isEmpty())
        QMetaObject::invokeMethod(engine, "closeChannel", Qt::QueuedConnection, Q_ARG(QString, channel));
    socket->deleteLater();
}

// Changes are gathered for at most one flush interval after the last flush: a change after a
// quiet (or busy) spell goes out with the next turn of the event loop, not an interval later.
void NetGateway::startFlushTimer()
{
    if (flushTimer.isActive())
        return;
    const qint64 sinceFlush = m_lastFlushMs < 0 ? kFlushIntervalMs : m_clock.elapsed() - m_lastFlushMs;
    flushTimer.start(int(qBound<qint64>(0, kFlushIntervalMs - sinceFlush, kFlushIntervalMs)));
}

void NetGateway::onTags(const QStringList &ids)
{
    if (!ids.isEmpty())
        dirtyTags.append(ids);
    startFlushTimer();
}

void NetGateway::markChannelDirty(const QString &channel)
{
    dirtyChannels.insert(channel);
    startFlushTimer();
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
    if (screenId.isEmpty())
        return;
    const QStringList early = m_earlyMessages.take(channel);
    if (QWebSocket *socket = early.isEmpty() ? nullptr : socketChannels.key(channel)) {
        for (const QString &text : early)
            onWsMessage(socket, text);
    }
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
    for (const QString &channel : qAsConst(socketChannels)) {
        const auto known = channelTags.constFind(channel);
        const bool needed = all || channels.contains(channel) || known == channelTags.constEnd() || readsAny(*known, tags);
        if (!needed)
            continue;
        if (inFlight.contains(channel))
            resnapshotChannels.insert(channel);
        else
            requests.append(channel);
    }
    requestSnapshots(requests, false);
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
    if (!snapshot.packOk)
        return;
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
    if (hello) {
        channelScreens.insert(channel, screenId);
        sendTo(socket, QJsonObject{{t("t"), t("hello")},
                                   {t("session"), channel},
                                   {t("screenId"), screenId},
                                   {t("writePolicy"), snapshot.sessionInfo.value(t("effectiveWritePolicy"))},
                                   {t("configuredWritePolicy"), config.writePolicy},
                                   {t("transferUnlocked"), snapshot.sessionInfo.value(t("transferUnlocked"))},
                                   {t("popupId"), snapshot.popup.value(QStringLiteral("screenId")).toString()},
                                   {t("drawings"), m_drawings.keyOf(channel)}});
        sendTo(socket, QJsonObject{{t("t"), t("tags")}, {t("items"), snapshot.tags}});
    }
    // Before the patch: the page asks for the drawings it names.
    m_drawings.follow(channel, snapshot);
    const bool full = m_resyncChannels.remove(channel) || hello;
    socket->sendTextMessage(m_patches.message(channel, snapshot, full));
    // The snapshots of a batch arrive together: without this no client gets a byte before the last is served.
    socket->flush();
    QJsonObject session = snapshot.sessionInfo;
    session.insert(t("t"), t("session"));
    sendTo(socket, session);
}

QWebSocket *NetGateway::socketOf(const QString &channel) const
{
    for (auto it = socketChannels.constBegin(); it != socketChannels.constEnd(); ++it) {
        if (it.value() == channel)
            return it.key();
    }
    return nullptr;
}

void NetGateway::sendTo(QWebSocket *socket, const QJsonObject &message)
{
    socket->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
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
        it.key()->sendTextMessage(text);
}

} // namespace Hmi
