// Operator events: the slot that takes them, the per-channel queue run and
// the handler of each kind.

#include "Engine.h"
#include "Session.h"

#include <palisade/shell/RuntimeLog.h>

namespace Hmi {

namespace {

// What a viewer without write rights may not do: writes, acknowledgements,
// recipes and reports, and taking the operator's session or the pack away.
bool refusedWhenReadonly(int type)
{
    // The range test leans on the order of the enumerators: a type added between UiLogout and
    // UiRetryWrite is refused to viewers without further change, while one added elsewhere must be
    // named here.
    return (type >= UiLogout && type <= UiRetryWrite) || type == UiReload || type == UiReloadFrom;
}

// What a network client may do before the login the pack requires, as the panel's login pad lets
// nothing through but the login: log in, start its channel, and let go of what it holds.
bool openBeforeLogin(const UiEvent &event)
{
    switch (event.type) {
    case UiLogin:
    case UiUnlock:
    case UiBoot:
    case UiJog:
        return true;
    case UiMomentary:
        // The release of a momentary button passes and the press does not, so an output held when
        // the login lapsed can still be let go.
        return !event.value.toBool();
    default:
        return false;
    }
}

// The operations carried out here rather than through the queue of inputs, which logs its own.
bool operatesOutsideTheQueue(int type)
{
    switch (type) {
    case UiRecipeLoad:
    case UiRecipeSave:
    case UiReport:
    case UiLogout:
    case UiLogoutBoot:
    case UiReload:
    case UiReloadFrom:
        return true;
    default:
        return false;
    }
}

// " by uid 1000" for an event that came over loopback from an account of this machine.
QString byAccount(const UiEvent &event)
{
    return event.account.isEmpty() ? QString() : QStringLiteral(" by ") + event.account;
}

} // namespace

// The read-only test comes before the login test, so a viewer that fails both is told "readonly".
// A refused event still ends in uiEventFinished with ok false, which gives the requester its
// answer; a call from another thread returns without that signal.
void Engine::enqueueUiEvent(const UiEvent &event)
{
    if (!onEngineThread("Engine::enqueueUiEvent"))
        return;
    bool ok = false;
    QVariant result;
    QString errorText;
    if (refusedWhenReadonly(event.type) && isReadonlyChannel(event.channel)) {
        errorText = QStringLiteral("readonly");
    } else if (!openBeforeLogin(event) && loginMissing(event.channel)) {
        errorText = kLoginRequiredError;
    } else {
        if (!event.account.isEmpty() && operatesOutsideTheQueue(event.type))
            logInfo(QStringLiteral("ui %1 ch=%2 id=%3").arg(uiEventTypeName(event.type), event.channel, event.elementId)
                    + byAccount(event));
        switch (event.type) {
        case UiLogin: {
            // Set before the call because login() takes the session side from m_currentChannel.
            m_currentChannel = event.channel;
            ok = login(event.elementId, event.value.toString(), &errorText);
            // Read after the attempt, so the reply describes the session as it now stands, whether
            // the login worked or not.
            QVariantMap info = sessionInfo(event.channel).toVariantMap();
            info.insert(QStringLiteral("homeScreenId"), effectiveHome());
            result = info;
            break;
        }
        case UiUnlock:
            m_currentChannel = event.channel;
            ok = unlockTransfer(event.value.toString());
            if (!ok)
                errorText = QStringLiteral("invalid password");
            result = sessionInfo(event.channel).toVariantMap();
            break;
        case UiRecipeLoad:
        case UiRecipeSave:
            m_currentChannel = event.channel;
            ok = event.type == UiRecipeLoad ? loadRecipe(event.elementId, &errorText)
                                            : saveRecipe(event.elementId, &errorText);
            result = m_pack.currentRecipeId;
            break;
        case UiReport: {
            m_currentChannel = event.channel;
            const QString path = exportReport(event.elementId, 0, 0);
            ok = !path.isEmpty();
            if (!ok)
                errorText = QStringLiteral("report export failed");
            result = path;
            break;
        }
        case UiLogout:
        case UiLogoutBoot:
            // Logouts take the queue like plain inputs; the session info is read once the dispatch
            // has returned.
            ok = dispatchUiEvent(event);
            result = sessionInfo(event.channel).toVariantMap();
            break;
        case UiReload:
            if (onEngineThread("Engine::reloadPack"))
                ok = reloadPackFrom(m_packPath, &errorText);
            result = QVariantMap{{QStringLiteral("packPath"), m_packPath}};
            break;
        case UiReloadFrom:
            ok = reloadPackFrom(event.elementId, &errorText);
            // m_packPath is read after the reload attempt, so the reply names the pack path the
            // engine then holds, next to the one that was asked for.
            result = QVariantMap{{QStringLiteral("packPath"), m_packPath},
                                 {QStringLiteral("sharedPack"), event.elementId}};
            break;
        default:
            // Cleared first, so that a reason left by an earlier entry is not reported for this
            // one. Only a refused UiEnter passes the reason on.
            m_lastInputError.clear();
            ok = dispatchUiEvent(event);
            if (!ok && event.type == UiEnter && !m_lastInputError.isEmpty())
                errorText = m_lastInputError;
            break;
        }
    }
    emit uiEventFinished(event.channel, event.requestId, event.type, ok, result, errorText);
}

// Pushes the event and then runs the queue of its key until it is empty. The result is true when
// at least one event of that run succeeded or the push was debounced, so it does not speak for
// this event alone.
bool Engine::dispatchUiEvent(const UiEvent &event)
{
    if (!onEngineThread("Engine::dispatchUiEvent"))
        return false;
    bool debounced = false;
    if (!m_uiEvents.push(event, 0, &debounced))
        return false;
    const QString key = UiEventQueue::keyOf(event);
    // A handler can cause another event with the same key while this loop is still running. That
    // event stays queued for the outer loop, which keeps the order and avoids nesting; true then
    // means taken, not yet carried out.
    if (m_dispatching.contains(key))
        return true;
    m_dispatching.insert(key);
    bool any = false;
    QueuedUiEvent next;
    while (m_uiEvents.takeNext(key, &next)) {
        const bool done = handleUiEvent(next);
        // A network channel's peer is known from its boot until it closes.
        if (done && next.event.type != UiBoot && m_channelPeers.contains(next.event.channel))
            m_operatedChannels.insert(next.event.channel);
        any = done || any;
    }
    // Without this the key would stay marked as running, and later events with it would be queued
    // but not handled.
    m_dispatching.remove(key);
    return any || debounced;
}

bool Engine::handleUiEvent(const QueuedUiEvent &queued)
{
    const UiEvent &e = queued.event;
    if (e.type != UiSlide && e.type != UiNudge && e.type != UiJog) {
        Element element;
        // The value of a login, an unlock or an entry into a password element is left blank in the
        // log line. For an entry the element has to be looked up, since the event itself does not
        // say that it is secret.
        const bool secret = e.type == UiLogin || e.type == UiUnlock
                            || (e.type == UiEnter && findElement(e.screenId, e.elementId, &element) && isPasswordElement(element));
        // At most 80 characters of a value reach the log, however long the input was.
        const QString value = secret ? QString() : e.value.toString().left(80);
        const QString line = QStringLiteral("ui %1 ch=%2 screen=%3 element=%4 value=%5")
                                 .arg(uiEventTypeName(e.type), e.channel, e.screenId, e.elementId, value)
                             + byAccount(e);
        // A network display's input to one element is told in a line per interval, as its refusals are,
        // whatever values it carries and over however many connections; ids that name nothing count as one.
        if (Session::sideOf(e.channel) == Session::Network) {
            // The peer is stored before the line below asks for it, so the boot's own line is
            // already counted under its peer.
            if (e.type == UiBoot)
                m_channelPeers.insert(e.channel, e.value.toString());
            Element found;
            const QString screen = m_pack.hasScreen(e.screenId) ? e.screenId : QStringLiteral("?");
            const QString target = e.elementId.isEmpty() || findElement(e.screenId, e.elementId, &found) ? e.elementId
                                                                                                      : QStringLiteral("?");
            // The key leaves out the value and the channel. A hundred different unknown element
            // ids on one known screen, sent by one peer with one event type, therefore share a
            // single key ending in "?".
            logNetworkSummarised(QStringLiteral("%1|%2|%3|%4").arg(uiEventTypeName(e.type), peerOfChannel(e.channel), screen, target),
                                 line);
        } else
            logInfo(line);
    }
    // Some kinds, such as login and recipes, are carried out by enqueueUiEvent itself and come
    // here only when dispatchUiEvent is called directly. A change to one of them has to be made in
    // both switches.
    switch (e.type) {
    case UiGoto:
        return gotoScreen(e.channel, e.screenId);
    case UiPopupOpen:
        return openPopup(e.channel, e.screenId);
    case UiPopupClose:
        return closePopup(e.channel);
    case UiBoot:
        bootChannel(e.channel);
        return true;
    case UiReload:
        return reloadPack();
    case UiReloadFrom:
        return reloadPackFrom(e.elementId);
    case UiClick:
        return click(e.channel, e.screenId, e.elementId, e.confirmed);
    case UiSlide:
        return slide(e.channel, e.screenId, e.elementId, e.value.toDouble(), true, e.confirmed);
    case UiNudge:
        return nudge(e.channel, e.screenId, e.elementId, e.value.toInt(), e.confirmed);
    case UiEnter:
        return enterValue(e.channel, e.screenId, e.elementId, e.value, e.confirmed);
    case UiDeclined:
        return declineInput(e.channel, e.screenId, e.elementId, e.value.toString());
    case UiMomentary:
        return momentary(e.channel, e.screenId, e.elementId, e.value.toBool());
    case UiJog:
        return jogHeartbeat(e.channel, e.screenId, e.elementId);
    case UiAck:
        m_currentChannel = e.channel;
        return ackAlarm(e.elementId);
    case UiRecipeLoad:
    case UiRecipeSave:
        m_currentChannel = e.channel;
        return e.type == UiRecipeLoad ? loadRecipe(e.elementId) : saveRecipe(e.elementId);
    case UiReport:
        m_currentChannel = e.channel;
        return !exportReport(e.elementId, 0, 0).isEmpty();
    case UiLogin:
        m_currentChannel = e.channel;
        return login(e.elementId, e.value.toString());
    case UiUnlock:
        m_currentChannel = e.channel;
        return unlockTransfer(e.value.toString());
    case UiLogout:
        // logout() reads the channel from m_currentChannel, so it must name this event's channel
        // first.
        m_currentChannel = e.channel;
        logout();
        return true;
    case UiLogoutBoot:
        m_currentChannel = e.channel;
        logout();
        // The boot follows the logout, so the channel starts again with the session already ended.
        bootChannel(e.channel);
        return true;
    case UiSetTag:
        m_currentChannel = e.channel;
        if (!onEngineThread("Engine::setTag"))
            return false;
        // The simulation HUD's tag setter goes straight to the simulated provider.
        if (isSimulation() && m_provider)
            return m_provider->write(e.elementId, e.value);
        return validatedWrite(e.elementId, e.value);
    case UiRetryWrite:
        m_currentChannel = e.channel;
        return retryLastWrite();
    default:
        m_currentChannel = e.channel;
        // A kind not listed above goes to the installed handler; with no handler set the event
        // counts as failed.
        return m_uiEventHandler && m_uiEventHandler(e, nullptr, nullptr);
    }
}

} // namespace Hmi
