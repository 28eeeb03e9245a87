/*
 * Connects the QML screens with the engine through queued signals. User input becomes a UiEvent
 * for the engine, and the state to show comes back as a ViewSnapshot that onViewSnapshot spreads
 * over the element models, popup, session and error fields. One snapshot is under way at a time;
 * requests and tag changes that arrive meanwhile are remembered and handled after the reply.
 * Screens live in a few slots, so a return to a recent one can update its model in place. Timers
 * cover tag batching, toasts, alarm strobe, capture, held buttons, inactivity and live trends.
 */
#include "ScreenBridge.h"

#include "HmiSceneItem.h"

#include <palisade/engine/Engine.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QUrl>

namespace Hmi {

namespace {

const QString kLocal = QStringLiteral("local");

bool truthy(const QVariant &v)
{
    return v.toBool() || v.toString() == QLatin1String("true");
}

} // namespace

ScreenBridge::ScreenBridge(QObject *engine, const RuntimeConfig &config, bool ready, const QString &loadError,
                           bool noProject, QObject *parent)
    : QObject(parent), m_engine(engine), m_config(config), m_ready(ready), m_noProject(noProject),
      m_errorText(loadError)
{
    for (Slot &slot : m_slots) {
        slot.model = new ElementModel(this);
        // Explicit C++ ownership keeps the QML garbage collector from deleting a model that the
        // slots still point to.
        QQmlEngine::setObjectOwnership(slot.model, QQmlEngine::CppOwnership);
    }
    m_popupModel = new ElementModel(this);
    QQmlEngine::setObjectOwnership(m_popupModel, QQmlEngine::CppOwnership);

    m_tagTimer.setSingleShot(true);
    // Tag changes are gathered for 13 ms, so a burst leads to one check in onTagTimer.
    m_tagTimer.setInterval(13);
    connect(&m_tagTimer, &QTimer::timeout, this, &ScreenBridge::onTagTimer);
    m_toastTimer.setSingleShot(true);
    m_toastTimer.setInterval(2500);
    connect(&m_toastTimer, &QTimer::timeout, this, [this]() {
        m_toastText.clear();
        emit toastChanged();
    });
    m_strobeTimer.setSingleShot(true);
    m_strobeTimer.setInterval(700);
    connect(&m_strobeTimer, &QTimer::timeout, this, [this]() {
        m_strobe = false;
        emit strobeChanged();
    });
    m_captureTimer.setSingleShot(true);
    // An armed capture ends by itself after 30 seconds without new text.
    m_captureTimer.setInterval(30000);
    connect(&m_captureTimer, &QTimer::timeout, this, &ScreenBridge::clearCapture);
    // Runs only while a momentary button is held; each tick sends one jog event.
    m_jogTimer.setInterval(300);
    connect(&m_jogTimer, &QTimer::timeout, this, &ScreenBridge::onHeartbeat);
    connect(&m_inactivityTimer, &QTimer::timeout, this, &ScreenBridge::onInactivity);
    // Installed on the application, so the key combination in eventFilter works whichever item has
    // the focus.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);

    auto *hmi = qobject_cast<Engine *>(m_engine);
    // With no Engine behind the pointer the constructor ends here: no engine signals are
    // connected, the live timer stays off and no boot event is sent.
    if (!hmi)
        return;
    // Queued in both directions: an emit returns at once and the answer arrives through the event
    // loop, so no handler runs in the middle of the call that caused it.
    connect(this, &ScreenBridge::uiEventRequested, hmi, &Engine::enqueueUiEvent, Qt::QueuedConnection);
    connect(this, &ScreenBridge::viewSnapshotRequested, hmi, &Engine::requestViewSnapshot, Qt::QueuedConnection);
    connect(this, &ScreenBridge::dataQueryRequested, hmi, &Engine::executeDataQuery, Qt::QueuedConnection);
    connect(hmi, &Engine::viewSnapshotReady, this, &ScreenBridge::onViewSnapshot, Qt::QueuedConnection);
    connect(hmi, &Engine::dataQueryFinished, this, &ScreenBridge::onDataQueryFinished, Qt::QueuedConnection);
    connect(hmi, &Engine::uiEventFinished, this, &ScreenBridge::onUiEventFinished, Qt::QueuedConnection);
    connect(hmi, &Engine::tagsChanged, this, &ScreenBridge::onTagsChanged, Qt::QueuedConnection);
    connect(hmi, &Engine::alarmsChanged, this, &ScreenBridge::requestSnapshot, Qt::QueuedConnection);
    connect(hmi, &Engine::recipesChanged, this, &ScreenBridge::requestSnapshot, Qt::QueuedConnection);
    connect(hmi, &Engine::recipeNotSaved, this, [this](const QString &recipeId, const QString &reason) {
        showToast(tr("Recipe %1 not saved: %2").arg(recipeId, reason));
    }, Qt::QueuedConnection);
    connect(hmi, &Engine::sessionChanged, this, [this]() {
        emit sessionChanged();
        requestSnapshot();
    }, Qt::QueuedConnection);
    // Screen and popup changes are reported per channel; those of other channels do not alter what
    // is shown here.
    auto onLocal = [this](const QString &channel, const QString &) {
        if (channel == kLocal)
            requestSnapshot();
    };
    connect(hmi, &Engine::screenChanged, this, onLocal, Qt::QueuedConnection);
    connect(hmi, &Engine::popupChanged, this, onLocal, Qt::QueuedConnection);
    connect(hmi, &Engine::writeFailed, this, &ScreenBridge::onWriteFailed, Qt::QueuedConnection);
    connect(hmi, &Engine::taskSuspended, this, &ScreenBridge::onTaskSuspended, Qt::QueuedConnection);
    connect(hmi, &Engine::alarmStrobe, this, &ScreenBridge::onAlarmStrobe, Qt::QueuedConnection);
    connect(hmi, &Engine::packReloaded, this, &ScreenBridge::onPackReloaded, Qt::QueuedConnection);
    if (m_config.idleTimeoutSec > 0) {
        m_inactivitySec = m_config.idleTimeoutSec;
        // Only the interval is set here. The count starts once a snapshot reports a logged-in
        // user.
        m_inactivityTimer.setInterval(m_inactivitySec * 1000);
    }
    // Ticks five times a second, but asks for a snapshot only while the last one had a trend in
    // view. Other screens are refreshed by events and tag changes.
    m_liveTimer.setInterval(200);
    connect(&m_liveTimer, &QTimer::timeout, this, [this]() {
        if (m_ready && m_live)
            requestSnapshot();
    });
    m_liveTimer.start();
    if (m_ready) {
        sendGlobalEvent(UiBoot, QString());
        requestSnapshot();
    }
}

ScreenBridge::~ScreenBridge()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

QString ScreenBridge::netHint() const
{
    if (!m_config.networkEnabled || m_config.noNet)
        return QString();
    return QStringLiteral("http://<ip>:%1").arg(m_config.httpPort, 0, 10);
}

QString ScreenBridge::appVersion() const
{
    return QStringLiteral("main_1.0.5.202611101817").trimmed();
}

ElementModel *ScreenBridge::screenSlotModel(int slot) const
{
    // A slot number out of range gets the model of elementModel() instead of reading past the
    // array.
    if (slot < 0 || slot >= kSlotCount)
        return elementModel();
    return m_slots[slot].model;
}

void ScreenBridge::requestSnapshot()
{
    if (!m_engine || !m_ready)
        return;
    // A second request does not queue another snapshot. It sets a flag, and onViewSnapshot sends
    // one more request after the reply, however many were made.
    if (m_inFlight) {
        m_wantedAgain = true;
        return;
    }
    // The new snapshot covers the changes known so far. Tags that change from here on are
    // collected again and checked after the reply.
    m_changedTags.clear();
    m_inFlight = true;
    emit viewSnapshotRequested(kLocal, ++m_snapshotCounter);
}

void ScreenBridge::onViewSnapshot(const ViewSnapshot &snapshot)
{
    if (snapshot.channel != kLocal)
        return;
    m_inFlight = false;
    m_ready = snapshot.packOk;
    m_errorText = snapshot.packError;
    if (snapshot.packOk && m_noProject) {
        m_noProject = false;
        emit noProjectChanged();
    }
    bool full = false;
    // A reply older than the last applied one must not turn the view back: after number 7, a late
    // number 6 is skipped. The in-flight flag and the pack state above are still taken from it.
    if (snapshot.requestId >= m_lastApplied) {
        m_lastApplied = snapshot.requestId;
        // onTagTimer compares changed tags with this set to decide whether the view needs a
        // refresh.
        m_dependencyTags = snapshot.viewTags;
        m_hasView = snapshot.packOk;
        m_live = snapshot.trendInView;
        // With a broken pack the models and screen fields keep their last content and only the
        // error is announced.
        if (!snapshot.packOk) {
            emit errorChanged();
        } else {
            full = true;
            if (snapshot.fontFamily != m_fontFamily) {
                m_fontFamily = snapshot.fontFamily;
                if (!m_fontFamily.isEmpty() && qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
                    QFont font = QGuiApplication::font();
                    font.setFamily(m_fontFamily);
                    QGuiApplication::setFont(font);
                }
                emit fontFamilyChanged();
            }
            m_radius = snapshot.radius;

            const QVariantMap &screen = snapshot.screen;
            const QString id = screen.value(QStringLiteral("screenId")).toString();
            const int width = screen.value(QStringLiteral("width")).toInt();
            const int height = screen.value(QStringLiteral("height")).toInt();
            const QString background = screen.value(QStringLiteral("background")).toString();
            const bool sameScreen = id == m_screenId;
            if (!sameScreen) {
                // Has to happen before m_screenId changes: the release events are addressed
                // through targetScreen, which would otherwise name the new screen for buttons held
                // on the old one.
                releaseAllMomentary();
                clearCapture();
            }
            const bool screenChangedNow = !sameScreen || width != m_screenWidth || height != m_screenHeight
                                          || background != m_background;
            m_screenId = id;
            m_screenWidth = width;
            m_screenHeight = height;
            m_background = background;
            const QVariantList elementList = screen.value(QStringLiteral("elements")).toList();
            // The same screen is updated in place to spare unchanged delegates; another id goes
            // through the slots.
            if (sameScreen)
                elementModel()->updateElements(elementList);
            else
                placeScreen(id, elementList);

            const QVariantMap &popup = snapshot.popup;
            const QString popupId = popup.value(QStringLiteral("screenId")).toString();
            // Compared before the old id is overwritten. Two empty ids count as the same, so no
            // popupChanged is sent while no popup is open.
            const bool samePopup = popupId == m_popupScreenId;
            m_popupScreenId = popupId;
            if (!popupId.isEmpty()) {
                int pw = popup.value(QStringLiteral("width")).toInt();
                int ph = popup.value(QStringLiteral("height")).toInt();
                // A popup without a size gets 480 by 320, or less if the screen is smaller: on a
                // 400 by 300 screen it becomes 400 by 300.
                if (pw < 1)
                    pw = qMin(m_screenWidth, 480);
                if (ph < 1)
                    ph = qMin(m_screenHeight, 320);
                m_popupWidth = pw;
                m_popupHeight = ph;
                m_popupBackground = popup.value(QStringLiteral("background")).toString();
                const QVariantList popupElements = popup.value(QStringLiteral("elements")).toList();
                if (samePopup)
                    m_popupModel->updateElements(popupElements);
                else
                    m_popupModel->resetElements(popupElements);
            } else {
                m_popupModel->clear();
            }

            m_hudDirty = false;
            if (m_config.debugHud)
                m_hudTags = snapshot.tags.toVariantList();

            const QJsonObject &s = snapshot.sessionInfo;
            const bool requireLogin = s.value(QStringLiteral("requireLogin")).toBool();
            const bool loggedIn = s.value(QStringLiteral("loggedIn")).toBool();
            const QVariantList users = s.value(QStringLiteral("users")).toArray().toVariantList();
            // A login asked for by the user ends when someone is logged in, or when there is no
            // user left to choose.
            if (loggedIn || users.isEmpty())
                m_forcedLogin = false;
            // The session's inactivityTimeoutSec wins over its idleTimeoutSec, and either wins
            // over the configuration. A value that is present counts even if it is zero: with 300
            // configured and 0 in the session, the time-out is off.
            int seconds = m_config.idleTimeoutSec;
            if (s.contains(QStringLiteral("inactivityTimeoutSec")))
                seconds = s.value(QStringLiteral("inactivityTimeoutSec")).toInt();
            else if (s.contains(QStringLiteral("idleTimeoutSec")))
                seconds = s.value(QStringLiteral("idleTimeoutSec")).toInt();
            const bool needLogin = (requireLogin && !loggedIn) || m_forcedLogin;
            const QString userName = s.value(QStringLiteral("userName")).toString();
            const int level = s.value(QStringLiteral("level")).toInt();
            const QString configError = s.value(QStringLiteral("loginConfigError")).toString();
            const bool sessionChangedNow = needLogin != m_needLogin || loggedIn != m_loggedIn
                                           || userName != m_userName || level != m_userLevel
                                           || requireLogin != m_requireLogin || users != m_loginUsers;
            // Kept so that the timer starts only on the step from logged out to logged in.
            // Starting it at every snapshot would keep putting the automatic logout off.
            const bool wasLoggedIn = m_loggedIn;
            m_needLogin = needLogin;
            m_loggedIn = loggedIn;
            m_userName = userName;
            m_userLevel = level;
            m_requireLogin = requireLogin;
            m_loginUsers = users;

            m_inactivitySec = qMax(0, seconds);
            // Setting the interval restarts a running timer: only a changed time-out may do that.
            if (m_inactivitySec < 1)
                m_inactivityTimer.stop();
            else if (m_inactivityTimer.interval() != m_inactivitySec * 1000)
                m_inactivityTimer.setInterval(m_inactivitySec * 1000);
            if (!m_loggedIn)
                m_inactivityTimer.stop();
            else if (!wasLoggedIn && m_inactivitySec > 0)
                m_inactivityTimer.start();

            // Shown only when no toast is up, so that repeated snapshots neither replace another
            // message nor keep extending this one.
            if (!configError.isEmpty() && m_toastText.isEmpty())
                showToast(tr("Login required, but no user has a PIN or password."));
            // These signals follow after all fields above are set, so a handler that reads several
            // properties sees values of one snapshot.
            if (screenChangedNow)
                emit screenChanged();
            if (!sameScreen)
                emit elementsChanged();
            if (!samePopup)
                emit popupChanged();
            if (m_config.debugHud)
                emit hudTagsChanged();
            if (sessionChangedNow)
                emit sessionChanged();
        }
    }
    // A remembered request goes out now and covers the changed tags as well. Without one, tags
    // that changed during the flight are left to the tag timer, which drops those the view does
    // not depend on.
    if (m_wantedAgain) {
        m_wantedAgain = false;
        requestSnapshot();
    } else if (full && !m_changedTags.isEmpty() && !m_tagTimer.isActive()) {
        m_tagTimer.start();
    }
}

// Picks the slot for a screen in three steps: the slot that already holds it, else a free one,
// else the one shown longest ago. The new stamp makes the chosen slot the most recent.
void ScreenBridge::placeScreen(const QString &screenId, const QVariantList &elements)
{
    int target = -1;
    for (int i = 0; i < kSlotCount && target < 0; ++i) {
        if (m_slots[i].screenId == screenId)
            target = i;
    }
    if (target >= 0) {
        // The slot still has this screen's rows, so they are updated, not rebuilt.
        m_slots[target].model->updateElements(elements);
    } else {
        for (int i = 0; i < kSlotCount && target < 0; ++i) {
            if (m_slots[i].screenId.isEmpty())
                target = i;
        }
        if (target < 0) {
            target = 0;
            // The lowest stamp marks the least recently shown screen: of slots stamped 5, 3 and 8,
            // the second is given up.
            for (int i = 1; i < kSlotCount; ++i) {
                if (m_slots[i].stamp < m_slots[target].stamp)
                    target = i;
            }
        }
        m_slots[target].screenId = screenId;
        m_slots[target].model->resetElements(elements);
    }
    m_slots[target].stamp = ++m_stampCounter;
    // Announced after the model is filled, so a view that follows the signal finds the new
    // elements. Updates within the active slot need no signal.
    if (target != m_activeSlot) {
        m_activeSlot = target;
        emit activeScreenSlotChanged();
    }
}

void ScreenBridge::onTagsChanged(const QStringList &ids)
{
    for (const QString &id : ids)
        m_changedTags.insert(id);
    // A running timer is not restarted, otherwise a steady stream of changes could push the check
    // back for ever.
    if (!m_tagTimer.isActive())
        m_tagTimer.start();
    m_hudDirty = m_config.debugHud;
}

void ScreenBridge::onTagTimer()
{
    if (!m_engine || !m_ready)
        return;
    // No second snapshot may start now, so the collected tags are kept and looked at again after
    // another interval.
    if (m_inFlight) {
        if (!m_changedTags.isEmpty())
            m_tagTimer.start();
        return;
    }
    if (!m_changedTags.isEmpty()) {
        // A change of tag A alone causes no snapshot if the view depends only on B and C. Before
        // the first view the dependencies are unknown, and the debug HUD takes its tags from
        // snapshots, so in both cases any change counts.
        const bool wanted = !m_hasView || m_config.debugHud || m_changedTags.intersects(m_dependencyTags);
        m_changedTags.clear();
        if (wanted)
            requestSnapshot();
    }
    if (m_hudDirty) {
        m_hudDirty = false;
        emit hudTagsChanged();
    }
}

bool ScreenBridge::targetScreen(const QString &elementId, QString *screen) const
{
    // An open popup takes all element input: an id found in it is sent to the popup's screen, and
    // any other id is refused with false, leaving the screen argument untouched. Without a popup
    // the id is not checked and the current screen is used.
    if (m_popupScreenId.isEmpty()) {
        *screen = m_screenId;
        return true;
    }
    if (m_popupModel->indexOf(elementId) >= 0) {
        *screen = m_popupScreenId;
        return true;
    }
    return false;
}

bool ScreenBridge::sendElementEvent(UiEventType type, const QString &elementId, const QVariant &value, bool confirmed)
{
    QString screen;
    if (!m_engine || !targetScreen(elementId, &screen))
        return false;
    return sendEvent(type, screen, elementId, value, confirmed);
}

bool ScreenBridge::sendGlobalEvent(UiEventType type, const QString &argument, const QVariant &value,
                                   const QString &screen)
{
    return sendEvent(type, screen, argument, value, false);
}

// All events to the engine leave through here. True means that the event was emitted, not that it
// was carried out; the outcome comes later in onUiEventFinished.
bool ScreenBridge::sendEvent(UiEventType type, const QString &screen, const QString &elementId, const QVariant &value,
                             bool confirmed)
{
    if (!m_engine)
        return false;
    UiEvent e;
    e.requestId = ++m_uiCounter;
    e.type = type;
    e.channel = kLocal;
    e.screenId = screen;
    e.elementId = elementId;
    e.value = value;
    e.confirmed = confirmed;
    emit uiEventRequested(e);
    return true;
}

void ScreenBridge::click(const QString &elementId)
{
    if (!m_engine)
        return;
    restartInactivity();
    QString screen;
    if (!targetScreen(elementId, &screen))
        return;
    const QVariantMap payload = payloadOf(elementId);
    const QString type = payload.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("LoginPanel")) {
        // For a logged-in user the click goes straight to the engine. Otherwise the login view
        // opens, but only if there are users to pick from. m_forcedLogin keeps it open across the
        // following snapshots, which work out m_needLogin afresh.
        if (m_loggedIn) {
            sendElementEvent(UiClick, elementId, QVariant(), true);
        } else if (!m_loginUsers.isEmpty()) {
            m_needLogin = true;
            m_forcedLogin = true;
            m_loginError.clear();
            emit sessionChanged();
        }
        return;
    }
    if (type == QLatin1String("Numeric") || type == QLatin1String("Input")) {
        clearCapture();
        // The fallback replaces only a missing or null entry; a zero in the payload is kept. So
        // decimals 0 asks for whole numbers, while no decimals entry gives 1.
        auto number = [&payload](const char *key, double fallback) {
            const QVariant v = payload.value(QLatin1String(key));
            return v.isValid() && !v.isNull() ? v.toDouble() : fallback;
        };
        emit openNumpad(elementId, number("value", 0), number("min", 0), number("max", 100),
                        int(number("decimals", 1)), truthy(payload.value(QStringLiteral("password"))));
        return;
    }
    if (type == QLatin1String("StringInput")) {
        if (payload.value(QStringLiteral("captureMode")).toString().trimmed().toLower() == QLatin1String("armed")) {
            // A second click on the armed field disarms it.
            if (m_captureElementId == elementId)
                clearCapture();
            else
                armCapture(elementId, QStringLiteral("field"));
            return;
        }
        clearCapture();
        // A missing limit means 64 characters and a limit below 1 means 256, while 20 stays 20.
        int maxLength = 64;
        const QVariant max = payload.value(QStringLiteral("maxLength"));
        if (max.isValid() && !max.isNull()) {
            maxLength = max.toInt();
            if (maxLength < 1)
                maxLength = 256;
        }
        emit openTextPad(elementId, payload.value(QStringLiteral("value")).toString(), maxLength,
                         payload.value(QStringLiteral("charset")).toString(),
                         truthy(payload.value(QStringLiteral("password"))));
        return;
    }
    if (type == QLatin1String("Table") && truthy(payload.value(QStringLiteral("scanReceive")))) {
        // The kind is compared too, so the click ends the capture only if this table was armed as
        // a table.
        if (m_captureElementId == elementId && m_captureKind == QLatin1String("table"))
            clearCapture();
        else
            armCapture(elementId, QStringLiteral("table"));
        return;
    }
    sendInput(UiClick, elementId, QVariant());
}

QVariantMap ScreenBridge::payloadOf(const QString &elementId) const
{
    const QVariantMap payload = elementModel()->elementById(elementId);
    return payload.isEmpty() ? m_popupModel->elementById(elementId) : payload;
}

void ScreenBridge::sendInput(UiEventType type, const QString &elementId, const QVariant &value)
{
    // While a question is open, other input is dropped. The same kind of input on the same element
    // only replaces the waiting value: a slider moved to 40 and then to 55 before the yes sends 55
    // once.
    if (!m_pendingConfirmId.isEmpty()) {
        if (m_pendingConfirmId == elementId && m_pendingType == type)
            m_pendingValue = value;
        return;
    }
    if (!payloadOf(elementId).value(QStringLiteral("confirm")).toBool()) {
        // Elements that need no question are sent as confirmed at once.
        sendElementEvent(type, elementId, value, true);
        return;
    }
    m_pendingConfirmId = elementId;
    m_pendingType = type;
    m_pendingValue = value;
    emit confirmChanged();
}

void ScreenBridge::confirmYes()
{
    restartInactivity();
    // The target is looked up at this moment, not when the input was made. If a popup has opened
    // that does not contain the element, nothing is sent. The pending fields are cleared only
    // afterwards, because the event is built from them.
    if (!m_pendingConfirmId.isEmpty() && m_engine)
        sendElementEvent(m_pendingType, m_pendingConfirmId, m_pendingValue, true);
    m_pendingConfirmId.clear();
    m_pendingValue.clear();
    emit confirmChanged();
}

void ScreenBridge::confirmNo()
{
    restartInactivity();
    // Only the kind of input goes with the no: the value may be a password.
    if (!m_pendingConfirmId.isEmpty() && m_engine)
        sendElementEvent(UiDeclined, m_pendingConfirmId, uiEventTypeName(m_pendingType));
    m_pendingConfirmId.clear();
    m_pendingValue.clear();
    emit confirmChanged();
    // The declined value never reached the engine, so its current state is fetched for the view
    // again.
    requestSnapshot();
}

void ScreenBridge::slide(const QString &elementId, double value)
{
    restartInactivity();
    sendInput(UiSlide, elementId, value);
}

void ScreenBridge::nudge(const QString &elementId, int dir)
{
    restartInactivity();
    sendInput(UiNudge, elementId, dir);
}

void ScreenBridge::enterValue(const QString &elementId, double value)
{
    restartInactivity();
    sendInput(UiEnter, elementId, value);
}

void ScreenBridge::enterText(const QString &elementId, const QString &text)
{
    restartInactivity();
    // Each text received while a capture is armed starts the 30 seconds anew, so a series of
    // entries keeps it alive.
    if (!m_captureElementId.isEmpty() || !m_captureKind.isEmpty())
        m_captureTimer.start();
    sendInput(UiEnter, elementId, text);
}

void ScreenBridge::selectTableRow(const QString &elementId, int row)
{
    restartInactivity();
    // The map with selectRow tells a row selection apart from a typed number or text, which use
    // the same event type. It is sent directly, without the confirm question.
    sendElementEvent(UiEnter, elementId, QVariantMap{{QStringLiteral("selectRow"), row}});
}

void ScreenBridge::armCapture(const QString &elementId, const QString &kind)
{
    restartInactivity();
    m_captureElementId = elementId;
    m_captureKind = kind;
    m_captureTimer.start();
    emit captureChanged();
}

void ScreenBridge::clearCapture()
{
    // Returning early when nothing is armed lets callers clear without checking and avoids a
    // needless captureChanged.
    if (m_captureElementId.isEmpty() && m_captureKind.isEmpty())
        return;
    m_captureTimer.stop();
    m_captureElementId.clear();
    m_captureKind.clear();
    emit captureChanged();
}

void ScreenBridge::momentary(const QString &elementId, bool press)
{
    if (press)
        m_held.insert(elementId);
    else
        m_held.remove(elementId);
    // The timer follows the set: it starts with the first held button and stops when the last is
    // let go. A timer already running is left alone, so a second button does not delay the next
    // heartbeat.
    if (m_held.isEmpty())
        m_jogTimer.stop();
    else if (!m_jogTimer.isActive())
        m_jogTimer.start();
    sendElementEvent(UiMomentary, elementId, press);
}

void ScreenBridge::releaseAllMomentary()
{
    // The ids are moved out first, so the loop works on its own set while m_held is already empty.
    // The clear is needed because a moved-from set has no promised content.
    const QSet<QString> held = std::move(m_held);
    m_held.clear();
    m_jogTimer.stop();
    for (const QString &id : held)
        sendElementEvent(UiMomentary, id, false);
}

void ScreenBridge::onHeartbeat()
{
    if (m_held.isEmpty()) {
        m_jogTimer.stop();
        return;
    }
    // One event stands for all held buttons, so it carries no element id.
    sendGlobalEvent(UiJog, QString());
}

void ScreenBridge::gotoScreenId(const QString &screenId)
{
    restartInactivity();
    sendGlobalEvent(UiGoto, QString(), QVariant(), screenId);
}

void ScreenBridge::ackAlarm(const QString &alarmId)
{
    restartInactivity();
    sendGlobalEvent(UiAck, alarmId);
}

void ScreenBridge::setHudTag(const QString &id, const QVariant &value)
{
    sendGlobalEvent(UiSetTag, id, value);
}

QString ScreenBridge::fileUrl(const QString &absPath) const
{
    if (absPath.isEmpty())
        return QString();
    // Values that are URLs already pass unchanged. A resource path such as :/img/a.svg becomes
    // qrc:/img/a.svg, and a plain path such as /data/a.svg becomes a local file URL.
    if (absPath.startsWith(QLatin1String("qrc:")) || absPath.startsWith(QLatin1String("data:"))
        || absPath.contains(QLatin1String("://")))
        return absPath;
    if (absPath.startsWith(QLatin1String(":/")))
        return QUrl(QStringLiteral("qrc") + absPath).toString();
    return QUrl::fromLocalFile(absPath).toString();
}

QString ScreenBridge::sceneDataUrl(const QVariantMap &m)
{
    const QByteArray svg = m.value(QStringLiteral("svgText")).toString().toUtf8();
    // Without inline SVG text the source is returned as a plain URL, and no driver values are
    // applied to it.
    if (svg.isEmpty())
        return fileUrl(m.value(QStringLiteral("src")).toString());
    // The smoothing state is kept per element id and passed in again at the next call. The first
    // call for an id creates it.
    SceneSmoothState &state = m_smoothing[m.value(QStringLiteral("id")).toString()];
    const qint64 now = m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
    const QVector<SceneDriverValue> values =
        hmiSceneDriverValues(m.value(QStringLiteral("drivers")).toList(), &state, now);
    const QByteArray rendered = sceneRender(svg, values, quint64(now));
    // Base64 keeps quotes, spaces and the # of colours from being read as part of the URL.
    return QStringLiteral("data:image/svg+xml;base64,") + QString::fromLatin1(rendered.toBase64());
}

void ScreenBridge::closePopup()
{
    restartInactivity();
    sendGlobalEvent(UiPopupClose, QString());
}

bool ScreenBridge::loadRecipe(const QString &recipeId)
{
    restartInactivity();
    return sendGlobalEvent(UiRecipeLoad, recipeId);
}

bool ScreenBridge::saveRecipe(const QString &recipeId)
{
    restartInactivity();
    return sendGlobalEvent(UiRecipeSave, recipeId);
}

QString ScreenBridge::exportReport(const QString &reportId)
{
    restartInactivity();
    sendGlobalEvent(UiReport, reportId);
    // The export runs in the engine, so there is no path to return yet; onUiEventFinished shows it
    // in a toast.
    return QString();
}

bool ScreenBridge::retryWrite()
{
    restartInactivity();
    return sendGlobalEvent(UiRetryWrite, QString());
}

void ScreenBridge::retry()
{
    emit errorChanged();
}

void ScreenBridge::dismissToast()
{
    m_toastText.clear();
    emit toastChanged();
}

bool ScreenBridge::login(const QString &user, const QString &pin)
{
    m_loginError.clear();
    emit sessionChanged();
    // The PIN travels as the value of the event. The returned bool only says that it was sent; a
    // refusal arrives as m_loginError through onUiEventFinished.
    return sendGlobalEvent(UiLogin, user, pin);
}

void ScreenBridge::cancelLogin()
{
    // A mandatory login cannot be cancelled. Past this point only a login that the user opened
    // remains, so m_needLogin becomes false below.
    if (m_requireLogin && !m_loggedIn)
        return;
    m_forcedLogin = false;
    m_loginError.clear();
    m_needLogin = m_requireLogin && !m_loggedIn;
    emit sessionChanged();
}

void ScreenBridge::logout()
{
    if (!m_engine)
        return;
    // Stopped first, so that the time-out does not send a second logout. m_loggedIn itself changes
    // only with a later snapshot.
    m_inactivityTimer.stop();
    sendGlobalEvent(UiLogout, QString());
}

void ScreenBridge::touch()
{
    restartInactivity();
}

void ScreenBridge::restartInactivity()
{
    // Starting a running timer begins its count again, so each user action grants the full
    // time-out. Nothing runs while nobody is logged in or the time-out is zero.
    if (m_engine && m_inactivitySec > 0 && m_loggedIn)
        m_inactivityTimer.start(m_inactivitySec * 1000);
}

void ScreenBridge::onInactivity()
{
    // Held buttons are released before the logout, so the engine gets the releases while the
    // session is still open.
    releaseAllMomentary();
    if (m_engine && m_loggedIn)
        sendGlobalEvent(UiLogout, QString());
}

void ScreenBridge::requestScriptDiag()
{
    if (!m_engine)
        return;
    DataQuery q;
    q.requestId = ++m_queryCounter;
    q.type = QueryDiag;
    q.channel = kLocal;
    // Only the newest id is kept, so the reply to an earlier request no longer matches and is
    // ignored.
    m_diagQueryId = q.requestId;
    emit dataQueryRequested(q);
}

void ScreenBridge::searchAudit(const QString &action, const QString &text)
{
    if (!m_engine)
        return;
    DataQuery q;
    q.requestId = ++m_queryCounter;
    q.type = QueryAudit;
    q.channel = kLocal;
    q.params = QVariantMap{{QStringLiteral("action"), action}, {QStringLiteral("q"), text}, {QStringLiteral("limit"), 80}};
    // Kept apart from the diagnosis id, so both kinds of query can be under way together and each
    // reply finds its own list.
    m_auditQueryId = q.requestId;
    emit dataQueryRequested(q);
}

void ScreenBridge::onDataQueryFinished(const DataQueryResult &result)
{
    if (result.channel != kLocal)
        return;
    // An id of 0 means that no such query has been sent.
    if (m_diagQueryId != 0 && result.requestId == m_diagQueryId) {
        m_scriptDiag = result.result.toMap();
        emit scriptDiagChanged();
    } else if (m_auditQueryId != 0 && result.requestId == m_auditQueryId) {
        m_auditHits = result.result.toList();
        emit auditHitsChanged();
    }
}

void ScreenBridge::showAbout()
{
    if (m_aboutVisible)
        return;
    m_aboutVisible = true;
    emit aboutVisibleChanged();
}

void ScreenBridge::dismissAbout()
{
    if (!m_aboutVisible)
        return;
    m_aboutVisible = false;
    emit aboutVisibleChanged();
}

void ScreenBridge::showToast(const QString &text)
{
    m_toastText = text;
    emit toastChanged();
    // Restarts a running timer, so a new message gets its full 2.5 seconds even if it replaces
    // another.
    m_toastTimer.start();
}

void ScreenBridge::onUiEventFinished(const QString &channel, qulonglong, UiEventType type, bool ok,
                                     const QVariant &result, const QString &errorText)
{
    if (channel != kLocal)
        return;
    // After a failed reload m_ready is false, which stops further snapshot requests until
    // onPackReloaded sets it again. That is why this branch returns without asking for one.
    if ((type == UiReload || type == UiReloadFrom) && !ok) {
        m_ready = false;
        m_noProject = false;
        m_errorText = errorText.isEmpty() ? tr("无法加载画面包") : errorText;
        emit noProjectChanged();
        emit errorChanged();
        return;
    }
    switch (type) {
    case UiLogin:
        if (ok) {
            m_loginError.clear();
            m_forcedLogin = false;
        } else {
            m_loginError = errorText;
        }
        emit sessionChanged();
        break;
    case UiRecipeLoad:
    case UiRecipeSave:
        if (ok)
            showToast(type == UiRecipeLoad ? tr("Recipe loaded.") : tr("Recipe saved."));
        else
            showToast(errorText.isEmpty() ? tr("Recipe operation failed.")
                                          : tr("Recipe operation failed: %1").arg(errorText));
        break;
    case UiReport:
        showToast(ok ? tr("Exported: %1").arg(result.toString()) : tr("Export failed."));
        break;
    // Only a refused entry that comes with a reason is shown; a successful one shows up through
    // the snapshot below.
    case UiEnter:
        if (!ok && !errorText.isEmpty())
            showToast(errorText);
        break;
    // A successful retry also takes back the offline state and the message that onWriteFailed
    // left.
    case UiRetryWrite:
        if (ok) {
            m_toastText.clear();
            m_offline = false;
            emit toastChanged();
        }
        break;
    default:
        break;
    }
    // These inputs can come in quick succession, and a snapshot for each would load the engine.
    // The view then follows through onTagsChanged.
    if (type == UiSlide || type == UiNudge || type == UiMomentary)
        return;
    requestSnapshot();
}

void ScreenBridge::onWriteFailed(const QString &, const QString &reason)
{
    m_toastText = reason.isEmpty() ? tr("Write failed.") : tr("Write failed: %1").arg(reason);
    // Depends on the exact wording of the reason; any other text sets the flag back to false. It
    // is set before the signal, so a toastChanged handler reads the new value.
    m_offline = reason == QLatin1String("connection offline");
    emit toastChanged();
    m_toastTimer.start();
    requestSnapshot();
}

void ScreenBridge::onTaskSuspended(const QString &, const QString &message)
{
    showToast(message);
}

void ScreenBridge::onAlarmStrobe()
{
    m_strobe = true;
    emit strobeChanged();
    // A further strobe within 700 ms extends the current one, so a series of alarms shows as one
    // continuous signal.
    m_strobeTimer.start();
}

void ScreenBridge::onPackReloaded()
{
    m_noProject = false;
    m_ready = true;
    m_errorText.clear();
    // The new pack may use the same screen ids with other content, so no slot may be taken as
    // already filled.
    for (Slot &slot : m_slots) {
        slot.model->clear();
        slot.screenId.clear();
        slot.stamp = 0;
    }
    // With no current id, the next snapshot that names a screen counts as a new one and passes
    // through placeScreen. Until then m_hasView is false, so any tag change asks for a snapshot.
    m_screenId.clear();
    m_hasView = false;
    emit noProjectChanged();
    emit errorChanged();
    emit sessionChanged();
    requestSnapshot();
}

bool ScreenBridge::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int code = key->key();
        // Auto-repeat is ignored, otherwise a key held down would keep renewing its press time.
        if (!key->isAutoRepeat() && (code == Qt::Key_P || code == Qt::Key_F6)) {
            if (event->type() == QEvent::KeyRelease) {
                m_heldKeys.remove(code);
            } else {
                m_heldKeys.insert(code);
                (code == Qt::Key_P ? m_pPressMs : m_f6PressMs) = m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
                // The about box opens when P and F6 are down together or were pressed at most 1200
                // ms apart. P at 1000 and F6 at 2100 are 1100 apart and count even if P is already
                // up. A time of 0 means not pressed yet.
                const bool bothHeld = m_heldKeys.contains(Qt::Key_P) && m_heldKeys.contains(Qt::Key_F6);
                const bool close = m_pPressMs != 0 && m_f6PressMs != 0 && qAbs(m_pPressMs - m_f6PressMs) <= 1200;
                if (bothHeld || close) {
                    showAbout();
                    // Both keys must be pressed afresh for the next time.
                    m_heldKeys.clear();
                    m_pPressMs = 0;
                    m_f6PressMs = 0;
                    // Consumes only the key press that completes the pair; the first key has
                    // already gone on to its receiver.
                    return true;
                }
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Hmi
