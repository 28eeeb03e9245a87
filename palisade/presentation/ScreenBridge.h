/*
 * Holds the state the QML screens show and passes on what the operator does. The inline getters
 * read cached members and no property has a WRITE function, so QML changes state by calling the
 * invokable methods. Requests leave as the signals uiEventRequested, viewSnapshotRequested and
 * dataQueryRequested; answers and engine news come in through the public slots. Bound screens
 * follow a changed member only when the NOTIFY signal named for its property is emitted, and
 * several properties share one signal.
 */
#pragma once

#include "ElementModel.h"

#include <palisade/engine/DataQuery.h>
#include <palisade/engine/UiEvent.h>
#include <palisade/engine/ViewSnapshot.h>
#include <palisade/shell/RuntimeConfig.h>

#include <hmi-schema/scene/SceneSvg.h>

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

namespace Hmi {

// What the Qt Quick screens bind to: the engine's screens, popup and session
// of the channel "local", and every operator action as a UI event.
class ScreenBridge : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString screenId READ screenId NOTIFY screenChanged)
    Q_PROPERTY(int screenWidth READ screenWidth NOTIFY screenChanged)
    Q_PROPERTY(int screenHeight READ screenHeight NOTIFY screenChanged)
    Q_PROPERTY(QString background READ background NOTIFY screenChanged)
    Q_PROPERTY(Hmi::ElementModel *elementModel READ elementModel NOTIFY activeScreenSlotChanged)
    Q_PROPERTY(int screenSlotCount READ screenSlotCount CONSTANT)
    Q_PROPERTY(int activeScreenSlot READ activeScreenSlot NOTIFY activeScreenSlotChanged)
    Q_PROPERTY(QVariantList elements READ elements NOTIFY elementsChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)
    Q_PROPERTY(bool noProject READ noProject NOTIFY noProjectChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)
    Q_PROPERTY(bool debugHud READ debugHud CONSTANT)
    Q_PROPERTY(QVariantList hudTags READ hudTags NOTIFY hudTagsChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY fontFamilyChanged)
    Q_PROPERTY(int radius READ radius CONSTANT)
    Q_PROPERTY(bool fullscreen READ fullscreen CONSTANT)
    Q_PROPERTY(QString fit READ fit CONSTANT)
    Q_PROPERTY(QString pendingConfirmId READ pendingConfirmId NOTIFY confirmChanged)
    Q_PROPERTY(QString netHint READ netHint CONSTANT)
    Q_PROPERTY(bool needLogin READ needLogin NOTIFY sessionChanged)
    Q_PROPERTY(bool requireLogin READ requireLogin NOTIFY sessionChanged)
    Q_PROPERTY(QVariantList loginUsers READ loginUsers NOTIFY sessionChanged)
    Q_PROPERTY(QString loginError READ loginError NOTIFY sessionChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY sessionChanged)
    Q_PROPERTY(int userLevel READ userLevel NOTIFY sessionChanged)
    Q_PROPERTY(int deviceWidth READ deviceWidth CONSTANT)
    Q_PROPERTY(int deviceHeight READ deviceHeight CONSTANT)
    Q_PROPERTY(bool kiosk READ kiosk CONSTANT)
    Q_PROPERTY(Hmi::ElementModel *popupModel READ popupModel CONSTANT)
    Q_PROPERTY(bool hasPopup READ hasPopup NOTIFY popupChanged)
    Q_PROPERTY(QString popupScreenId READ popupScreenId NOTIFY popupChanged)
    Q_PROPERTY(int popupWidth READ popupWidth NOTIFY popupChanged)
    Q_PROPERTY(int popupHeight READ popupHeight NOTIFY popupChanged)
    Q_PROPERTY(QString popupBackground READ popupBackground NOTIFY popupChanged)
    Q_PROPERTY(QString toastText READ toastText NOTIFY toastChanged)
    Q_PROPERTY(QString captureElementId READ captureElementId NOTIFY captureChanged)
    Q_PROPERTY(QString captureKind READ captureKind NOTIFY captureChanged)
    Q_PROPERTY(bool offline READ offline NOTIFY toastChanged)
    Q_PROPERTY(bool strobe READ strobe NOTIFY strobeChanged)
    Q_PROPERTY(QVariantMap scriptDiag READ scriptDiag NOTIFY scriptDiagChanged)
    Q_PROPERTY(QVariantList auditHits READ auditHits NOTIFY auditHitsChanged)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
    Q_PROPERTY(QString appGit READ appGit CONSTANT)
    Q_PROPERTY(QString companyUrl READ companyUrl CONSTANT)
    Q_PROPERTY(bool aboutVisible READ aboutVisible NOTIFY aboutVisibleChanged)
public:
    // Size of m_slots, so slot indexes run from 0 to 3; screenSlotCount hands the number to QML as
    // a constant.
    static constexpr int kSlotCount = 4;

    ScreenBridge(QObject *engine, const RuntimeConfig &config, bool ready, const QString &loadError, bool noProject,
                 QObject *parent = nullptr);
    ~ScreenBridge() override;

    QString screenId() const { return m_screenId; }
    int screenWidth() const { return m_screenWidth; }
    int screenHeight() const { return m_screenHeight; }
    QString background() const { return m_background; }
    // Which model this returns depends on m_activeSlot alone, which is why the property notifies
    // with activeScreenSlotChanged and not with screenChanged. The index is used as it is, so
    // m_activeSlot has to stay within 0 to 3.
    ElementModel *elementModel() const { return m_slots[m_activeSlot].model; }
    int screenSlotCount() const { return kSlotCount; }
    int activeScreenSlot() const { return m_activeSlot; }
    QVariantList elements() const { return elementModel()->elements(); }
    // Having no project is a state of its own and not an error: ready false with noProject true
    // gives false, both false give true. As the result depends on m_noProject, a change of that
    // flag needs errorChanged as well as noProjectChanged.
    bool hasError() const { return !m_ready && !m_noProject; }
    bool noProject() const { return m_noProject; }
    QString errorText() const { return m_errorText; }
    bool debugHud() const { return m_config.debugHud; }
    QVariantList hudTags() const { return m_hudTags; }
    QString fontFamily() const { return m_fontFamily; }
    int radius() const { return m_radius; }
    // Kiosk mode implies full screen, whatever the fullscreen setting says.
    bool fullscreen() const { return m_config.fullscreen || m_config.kiosk; }
    QString fit() const { return m_config.fit; }
    QString pendingConfirmId() const { return m_pendingConfirmId; }
    QString netHint() const;
    bool needLogin() const { return m_needLogin; }
    bool requireLogin() const { return m_requireLogin; }
    QVariantList loginUsers() const { return m_loginUsers; }
    QString loginError() const { return m_loginError; }
    QString userName() const { return m_userName; }
    int userLevel() const { return m_userLevel; }
    int deviceWidth() const { return m_config.deviceWidth; }
    int deviceHeight() const { return m_config.deviceHeight; }
    bool kiosk() const { return m_config.kiosk; }
    ElementModel *popupModel() const { return m_popupModel; }
    // There is no separate flag: an empty popup screen id means that no popup is open, so clearing
    // the id is what ends it for the bindings.
    bool hasPopup() const { return !m_popupScreenId.isEmpty(); }
    QString popupScreenId() const { return m_popupScreenId; }
    int popupWidth() const { return m_popupWidth; }
    int popupHeight() const { return m_popupHeight; }
    QString popupBackground() const { return m_popupBackground; }
    QString toastText() const { return m_toastText; }
    QString captureElementId() const { return m_captureElementId; }
    QString captureKind() const { return m_captureKind; }
    // Notified by toastChanged, not by a signal of its own, so code that changes m_offline has to
    // emit toastChanged even if the toast text stays the same.
    bool offline() const { return m_offline; }
    bool strobe() const { return m_strobe; }
    QVariantMap scriptDiag() const { return m_scriptDiag; }
    QVariantList auditHits() const { return m_auditHits; }
    QString appVersion() const;
    QString appGit() const { return QStringLiteral("master_cc42606_none"); }
    QString companyUrl() const { return QStringLiteral("https://www.quorvantis.example"); }
    bool aboutVisible() const { return m_aboutVisible; }

    // For the presentation's tests and the diagnostics overlay.
    const QSet<QString> &heldMomentary() const { return m_held; }
    bool tagCheckPending() const { return m_tagTimer.isActive(); }
    // The wall clock of the About gesture and the scene smoothing.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    // An index outside 0 to 3 gives an empty string, the same answer as for a slot that holds no
    // screen, so a caller cannot tell the two apart.
    QString slotScreenId(int slot) const { return slot >= 0 && slot < kSlotCount ? m_slots[slot].screenId : QString(); }

    // The model type carries its namespace, here and in the properties, because moc records type
    // names as text and QML looks them up by that text.
    Q_INVOKABLE Hmi::ElementModel *screenSlotModel(int slot) const;
    Q_INVOKABLE void click(const QString &elementId);
    Q_INVOKABLE void confirmYes();
    Q_INVOKABLE void confirmNo();
    Q_INVOKABLE void slide(const QString &elementId, double value);
    Q_INVOKABLE void nudge(const QString &elementId, int dir);
    Q_INVOKABLE void enterValue(const QString &elementId, double value);
    Q_INVOKABLE void enterText(const QString &elementId, const QString &text);
    Q_INVOKABLE void selectTableRow(const QString &elementId, int row);
    Q_INVOKABLE void armCapture(const QString &elementId, const QString &kind);
    Q_INVOKABLE void clearCapture();
    Q_INVOKABLE void momentary(const QString &elementId, bool press);
    Q_INVOKABLE void releaseAllMomentary();
    Q_INVOKABLE void gotoScreenId(const QString &screenId);
    Q_INVOKABLE void ackAlarm(const QString &alarmId);
    Q_INVOKABLE void setHudTag(const QString &id, const QVariant &value);
    Q_INVOKABLE QString fileUrl(const QString &absPath) const;
    Q_INVOKABLE QString sceneDataUrl(const QVariantMap &m);
    Q_INVOKABLE void closePopup();
    Q_INVOKABLE bool loadRecipe(const QString &recipeId);
    Q_INVOKABLE bool saveRecipe(const QString &recipeId);
    Q_INVOKABLE QString exportReport(const QString &reportId);
    Q_INVOKABLE bool retryWrite();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void dismissToast();
    Q_INVOKABLE bool login(const QString &user, const QString &pin);
    Q_INVOKABLE void cancelLogin();
    Q_INVOKABLE void logout();
    Q_INVOKABLE void touch();
    Q_INVOKABLE void requestScriptDiag();
    Q_INVOKABLE void searchAudit(const QString &action, const QString &text);
    Q_INVOKABLE void showAbout();
    Q_INVOKABLE void dismissAbout();

signals:
    void screenChanged();
    void activeScreenSlotChanged();
    void elementsChanged();
    void hudTagsChanged();
    void fontFamilyChanged();
    void errorChanged();
    void noProjectChanged();
    void confirmChanged();
    void sessionChanged();
    void popupChanged();
    void toastChanged();
    void strobeChanged();
    void scriptDiagChanged();
    void auditHitsChanged();
    void aboutVisibleChanged();
    // Asks QML to open a number pad. The element id goes along so that the entered number can come
    // back through enterValue for the same element; openTextPad pairs with enterText in the same
    // way.
    void openNumpad(QString elementId, double value, double min, double max, int decimals, bool password);
    void openTextPad(QString elementId, QString value, int maxLength, QString charset, bool password);
    void captureChanged();
    // The three request signals lead to the engine, which the bridge knows only as a QObject.
    // Their custom argument types have to be registered with Qt's meta-type system if a connection
    // is queued.
    void uiEventRequested(Hmi::UiEvent event);
    void viewSnapshotRequested(QString channel, qulonglong requestId);
    void dataQueryRequested(Hmi::DataQuery query);

public slots:
    void onViewSnapshot(const Hmi::ViewSnapshot &snapshot);
    void onTagsChanged(const QStringList &ids);
    void onUiEventFinished(const QString &channel, qulonglong requestId, Hmi::UiEventType type, bool ok,
                           const QVariant &result, const QString &errorText);
    // Script diagnostics and audit searches both end here; m_diagQueryId and m_auditQueryId keep
    // their request ids so the answers can be told apart.
    void onDataQueryFinished(const Hmi::DataQueryResult &result);
    void onWriteFailed(const QString &tagId, const QString &reason);
    void onTaskSuspended(const QString &taskId, const QString &message);
    void onAlarmStrobe();
    void onPackReloaded();

protected:
    // Runs before the watched object sees the event: returning true swallows it, false lets it
    // through. Qt calls it just for objects on which this bridge was installed as a filter, and
    // these must live in the same thread.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // One kept screen with its own model. Since elementModel returns the model of the active slot,
    // a change of slot swaps the whole model instead of refilling one.
    struct Slot
    {
        ElementModel *model = nullptr;
        QString screenId;
        quint64 stamp = 0;
    };

    void requestSnapshot();
    void onTagTimer();
    void placeScreen(const QString &screenId, const QVariantList &elements);
    bool targetScreen(const QString &elementId, QString *screen) const;
    // confirmed defaults to false here, so code that already has the operator's consent must pass
    // true explicitly.
    bool sendElementEvent(UiEventType type, const QString &elementId, const QVariant &value, bool confirmed = false);
    bool sendGlobalEvent(UiEventType type, const QString &argument, const QVariant &value = QVariant(),
                         const QString &screen = QString());
    bool sendEvent(UiEventType type, const QString &screen, const QString &elementId, const QVariant &value,
                   bool confirmed);
    // An input of the element, sent at once, or first asked about when the
    // element says so (a slide moved on while asked only changes the value sent).
    void sendInput(UiEventType type, const QString &elementId, const QVariant &value);
    // The element's view on the screen or in the popup; empty when neither shows it.
    QVariantMap payloadOf(const QString &elementId) const;
    void restartInactivity();
    void onInactivity();
    void onHeartbeat();
    void showToast(const QString &text);

    QObject *m_engine = nullptr;
    // Own copy of the settings. Several CONSTANT properties read from it, and QML does not look at
    // those again, so the values must not change once the screens are bound.
    RuntimeConfig m_config;
    bool m_ready = false;
    bool m_noProject = false;
    QString m_errorText;

    QString m_screenId;
    int m_screenWidth = 800;
    int m_screenHeight = 480;
    QString m_background = QStringLiteral("#1E1E1E");
    QString m_fontFamily = QStringLiteral("sans-serif");
    int m_radius = 8;
    Slot m_slots[kSlotCount];
    quint64 m_stampCounter = 0;
    int m_activeSlot = 0;

    QString m_popupScreenId;
    int m_popupWidth = 400;
    int m_popupHeight = 240;
    QString m_popupBackground = QStringLiteral("#1E1E1E");
    // popupModel is CONSTANT, so this pointer has to stay the same for the life of the bridge; a
    // new popup changes the model's contents and not the pointer.
    ElementModel *m_popupModel = nullptr;

    bool m_needLogin = false;
    bool m_forcedLogin = false;
    bool m_requireLogin = false;
    bool m_loggedIn = false;
    QVariantList m_loginUsers;
    QString m_loginError;
    QString m_userName;
    int m_userLevel = 0;
    int m_inactivitySec = 0;

    QString m_toastText;
    bool m_offline = false;
    bool m_strobe = false;
    // Id, type and value of the input waiting for the operator's answer. They belong together,
    // because the confirmed event may be a click or another type and has to carry the value last
    // given.
    QString m_pendingConfirmId;
    UiEventType m_pendingType = UiClick;
    QVariant m_pendingValue;
    QString m_captureElementId;
    QString m_captureKind;
    QVariantList m_hudTags;
    QVariantMap m_scriptDiag;
    QVariantList m_auditHits;
    bool m_aboutVisible = false;

    // Events, snapshots and data queries are numbered separately, so equal numbers from two of
    // these kinds have nothing to do with each other.
    quint64 m_uiCounter = 0;
    quint64 m_snapshotCounter = 0;
    quint64 m_lastApplied = 0;
    bool m_inFlight = false;
    bool m_wantedAgain = false;
    quint64 m_queryCounter = 0;
    quint64 m_diagQueryId = 0;
    quint64 m_auditQueryId = 0;
    // A set, so a tag that changes ten times between two checks is still one entry.
    QSet<QString> m_changedTags;
    QSet<QString> m_dependencyTags;
    bool m_hasView = false;
    bool m_live = false;
    bool m_hudDirty = false;
    QSet<QString> m_held;
    QHash<QString, SceneSmoothState> m_smoothing;
    QSet<int> m_heldKeys;
    qint64 m_pPressMs = 0;
    qint64 m_f6PressMs = 0;
    // Time comes through this function so that a test can supply its own clock with setClock. An
    // empty std::function throws when called, so setClock must be given a callable.
    std::function<qint64()> m_clock;

    // The timers are members by value, so they stop when the bridge is destroyed and none can fire
    // into a dead object.
    QTimer m_tagTimer;
    QTimer m_toastTimer;
    QTimer m_strobeTimer;
    QTimer m_captureTimer;
    QTimer m_jogTimer;
    QTimer m_inactivityTimer;
    QTimer m_liveTimer;
};

} // namespace Hmi
