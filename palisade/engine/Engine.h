#pragma once

#include "Navigator.h"
#include "UiEvent.h"
#include "UiEventQueue.h"
#include "ViewSnapshot.h"
#include "ElementViewCache.h"
#include "ExternalWrite.h"
#include "ActionRunner.h"
#include "Session.h"
#include "AlarmEngine.h"
#include "TaskScheduler.h"
#include "DataQuery.h"

#include <palisade/history/TrendSampler.h>
#include <palisade/tagbus/TagBus.h>

#include <palisade/history/HistoryStore.h>

#include <palisade/providers/TagProvider.h>
#include <palisade/providers/WriteBox.h>
#include <palisade/services/ServiceManager.h>
#include <palisade/shell/PackIndex.h>
#include <palisade/shell/RefusalSummary.h>
#include <palisade/shell/RuntimeConfig.h>
#include <palisade/shell/TagDefs.h>

#include <hmi-schema/HmiSchema.h>
#include <hmi-schema/script/ScriptVocabulary.h>
#include <hmi-schema/script/ScriptRuntime.h>

#include <QAtomicInt>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>
#include <functional>
#include <memory>

class QThread;

namespace Hmi {

// The tags a view read while it was computed, for the scan of the tags in view.
struct ViewCollector
{
    QSet<QString> tags;
    bool trend = false;
};

// The key of the element's "options" (or "items") that an entered value
// names, by key or by index.
bool optionKeyForValue(const Element &element, const QVariant &value, QString *key);

// A scene's "drivers" prop as JSON: a list, one object or a JSON text of either.
QJsonValue sceneDriversJson(const QVariant &raw);
// A Scene, or one of the gallery's scenes ("Scene_motor" ...), drawn and driven alike.
bool isSceneType(const QString &type);

// The keys of a choice list's options ("options", else "items").
QStringList optionKeys(const Element &element);
// Typed text kept to its character set ("alnum", else printable ASCII) and length.
QString filterInputText(const QString &text, const QString &charset, int max);
// The menu items text of the pack's navigation: "label=screenId" joined with ",".
QString navMenuItems(const QVector<NavItem> &items);

// A quality tag's value that marks its tag bad: "bad", "timeout", "false",
// "0", a boolean false or a number of (almost) zero.
bool qualityValueSaysBad(const QVariant &value);

// The one object holding the live state of a running pack. It lives on the
// engine thread; every public operation refuses calls from other threads.
class Engine : public QObject
{
    Q_OBJECT
public:
    explicit Engine(QObject *parent = nullptr);
    ~Engine() override;

    bool moveToDataThread(QThread *thread);
    void applyConfig(const RuntimeConfig &config);
    void setBuiltinResDir(const QString &folder);
    bool load(const QString &packPath, const QString &builtinResDir, QString *error = nullptr);
    bool reloadPack(QString *error = nullptr);
    bool reloadPackFrom(const QString &packPath, QString *error = nullptr);
    bool startProviders();
    void stopProviders();
    void onTick();
    void updateScan(bool force);
    bool isOffline() const;
    static bool valuesMatch(const QString &a, const QString &b);

    QJsonObject infoJson() const;
    QJsonObject localesJson() const;
    QString translate(const QString &key, const QString &fallback) const;
    void setLanguage(const QString &channel, const QString &language);
    QString loadPackFonts();
    QVariant evalBinding(const Binding &binding, QString *quality = nullptr) const;

    // Element view state, on the engine thread.
    // With `texts`, also the web forms of the elements.
    QVariantMap screenView(const QString &screenId, ElementTexts *texts = nullptr);
    // A screen's id, name, size and background, with no elements.
    QVariantMap screenFrame(const QString &screenId) const;
    QVariantList screenElementViews(const QString &screenId, ElementTexts *texts = nullptr);
    QVariantMap elementView(const Element &element);
    // What a view starts from: the type's defaults under the element's own properties, colours
    // resolved; it depends on the pack alone.
    QVariantMap elementBaseProps(const Element &element) const;
    QVariantMap elementView(const Element &element, QVariantMap props);

    // Screens composed from their template and faceplate instances.
    QString hmiResolveTemplateScreenId(const ScreenDef &screen) const;
    QVector<Element> effectiveElements(const QString &screenId) const;
    void expandFaceplate(QVector<Element> &target, const Element &instance) const;
    Element instantiateFaceplateChild(const Element &element, const QVariantMap &params,
                                      const Element &instance) const;
    static QString faceplateChildId(const Element &instance, const Element &element);
    bool findElement(const QString &screenId, const QString &elementId, Element *target) const;
    void declareReferencedTags();
    QVector<ScriptDiag> validateFaceplateInstances() const;
    QVector<ScriptDiag> validateScreenScripts() const;
    TagValue readTag(const QString &tagId) const;
    static QString bindingVarFor(const Element &element, const QString &prop);
    static int elementMinLevel(const Element &element);
    int effectiveLevel() const;
    QString resolveScreenRef(const QString &ref, const QString &currentScreenId) const;
    void setViewCollector(ViewCollector *collector) { m_viewCollector = collector; }
    void setViewChannel(const QString &channel) { m_viewChannel = channel; }

    // Writes: every tag write passes validatedWrite.
    bool validatedWrite(const QString &tagId, const QVariant &value, bool defer = false,
                        const ExternalWriteRequest *request = nullptr, QString *reasonOut = nullptr);
    bool writeRejected(const QString &tagId, const QString &reason);
    void clearWriteError(const QString &tagId);
    static QString operatorWriteMessage(const QString &reason);
    bool retryLastWrite();
    bool scriptWriteTag(const QString &channel, const QString &tagId, const QVariant &value);
    QVariant scriptReadTag(const QString &tagId) const;
    void queuePlcWrite(const QString &tagId, const QVariant &value);
    void flushPlcWrites();
    void flushDragAudit();
    void setDragWrite(bool on) { m_dragWrite = on; }
    bool isSimulation() const;
    QString lastWriteError() const { return m_lastWriteError; }
    quint32 plcWriteDropped() const { return m_plcWriteDropped; }
    int plcWriteQueueDepth() const { return m_plcWrites.size(); }
    const QHash<QString, QString> &writeFailures() const { return m_writeFailures; }
    void setCurrentChannel(const QString &channel) { m_currentChannel = channel; }

    // Scripts and element actions.
    bool runJsScript(const QString &channel, const QString &source, ScriptCtxSnapshot ctx);
    bool runTaskScript(const TaskDef &task, ScriptCtxSnapshot ctx);
    void runScreenScripts(const QString &screenId, const QString &channel, const QString &event);
    ScriptAnalyzeContext scriptAnalyzeContext(const ScriptCtxSnapshot &ctx) const;
    void noteTaskSuspended(const QString &taskId, unsigned seconds);
    ActionRunner &actionRunner() { return m_actions; }
    int scriptCacheSize() const { return m_scriptCache.size(); }
    // Tests shorten the limits to reach them with small scripts.
    void setScriptRunLimits(const ScriptRunLimits &limits) { m_scriptLimits = limits; }
    void setEventContext(const QString &tag, const QVariant &value, const QVariant &oldValue)
    {
        m_eventTag = tag;
        m_eventValue = value;
        m_eventOldValue = oldValue;
    }

    // Operator input on elements.
    // confirmed: the operator was asked where the input writes a tag marked confirm.
    bool click(const QString &channel, const QString &screenId, const QString &elementId, bool confirmed);
    bool enterValue(const QString &channel, const QString &screenId, const QString &elementId, const QVariant &value,
                    bool confirmed);
    bool nudge(const QString &channel, const QString &screenId, const QString &elementId, int direction, bool confirmed);
    bool slide(const QString &channel, const QString &screenId, const QString &elementId, double value, bool drag,
               bool confirmed);
    // The operator's no to the question before an input of that kind ("click", "enter", ...).
    bool declineInput(const QString &channel, const QString &screenId, const QString &elementId, const QString &kind);
    bool momentary(const QString &channel, const QString &screenId, const QString &elementId, bool press);
    bool momentaryClick(const QString &channel, const QString &tag);
    bool jogHeartbeat(const QString &channel, const QString &screenId, const QString &elementId);
    void holdWatchdog(qint64 nowMs);
    bool runElementEvent(const QString &channel, const QString &screenId, const Element &element, const QString &event,
                         const QVariant &value);
    QVector<QStringList> tableRows(const QString &screenId, const QString &elementId) const
    {
        return m_tableStates.value(screenId + QLatin1Char('/') + elementId).rows;
    }

    // Alarms, tasks, recipes, trends and data queries.
    bool ackAlarm(const QString &id);
    void ackAlarmFromScript(const QString &id);
    const AlarmEngine &alarms() const { return m_alarms; }
    TaskScheduler &tasks() { return m_tasks; }
    const TrendSampler &trends() const { return m_trends; }
    QString lastScriptError() const { return m_scriptStats.lastError; }
    // The alarm tone of an alarm with sound; the presentation installs it.
    void setAlarmBeep(std::function<void()> beep) { m_alarmBeep = std::move(beep); }
    bool loadRecipe(const QString &id, QString *error = nullptr);
    bool saveRecipe(const QString &id, QString *error = nullptr);
    QJsonArray reportList() const;
    QString reportCsv(const QString &reportId, qint64 from, qint64 to);
    QString exportReport(const QString &reportId, qint64 from, qint64 to);
    QJsonArray auditSearch(qint64 from, qint64 to, const QVariantMap &params) const;
    // A pack file as a network client is given it: before the login the pack requires only what the page
    // needs to start, and what tags.json and recipes.json hold of a password input as its dots.
    QByteArray readPackResource(const QString &target, bool beforeLogin, QString *error);
    QStringList trendPens(const Element &element, double *min, double *max, QStringList *colors) const;
    void scanGlobalTasks();

    // Users and the login of each side (local screens, network clients).
    bool login(const QString &userId, const QString &secret, QString *error = nullptr);
    void logout();
    bool unlockTransfer(const QString &password);
    const Session &session() const { return m_session; }

    // The audit trail and the history of the loaded pack.
    void audit(const QString &action, const QString &target, const QString &detail);
    HistoryStore &history() { return m_history; }
    QString sessionUserId(const QString &channel) const;

    // Display channels and navigation.
    bool isReadonlyChannel(const QString &channel) const;
    // A network channel while the pack requires a login, the network side has none, and runtime.json
    // does not let anonymous clients read.
    bool loginMissing(const QString &channel) const;
    // Whether the channel's operator may change anything: not before the login, not as a viewer.
    bool channelMayOperate(const QString &channel) const;
    QJsonObject sessionInfo(const QString &channel) const;
    bool canOpenScreen(const QString &screenId) const;
    bool enterNavigation();
    bool isScreenActive(const QString &channel, const QString &screenId) const;
    bool gotoScreen(const QString &channel, const QString &screenId);
    bool openPopup(const QString &channel, const QString &popupId);
    bool closePopup(const QString &channel);
    void closeAllPopups(const QString &channel);
    bool prevScreen(const QString &channel);
    void bootChannel(const QString &channel);
    void closeAllChannels();
    void releaseMomentaryHolds(const QString &channel, const QString &screenId, const QString &reason);
    QSet<QString> screenTags(const QString &screenId);
    // A password input's characters stay in the tag: displays, the log, the audit trail and every query
    // answer (tag lists, trends and their exports, data panels) get its dots.
    bool isPasswordElement(const Element &element) const;
    const QHash<QString, QString> &passwordTags();
    QVariant shownValue(const QString &tagId, const QVariant &value);
    void hidePasswordTags(QJsonArray &tags);
    // Series of samples by tag, as the trends give them.
    void hidePasswordSamples(QVariantMap &samples);
    QString trendCsv(const QString &trendId, qint64 from, qint64 to);
    // `withTexts` adds the elements' web forms, which only the network display reads.
    ViewSnapshot buildViewSnapshot(const QString &channel, quint64 requestId, const ViewSnapshot *shareFrom = nullptr,
                                   bool withTags = true, bool withTexts = false);
    // What a channel's views depend on besides the engine's shared state.
    QString viewKey(const QString &channel) const;
    QJsonObject diagnostics() const;

    // External services: the world the services are checked against, the hooks
    // they run with, and their writes, which may come from any thread.
    ServiceWorld serviceWorld() const;
    ServiceHooks serviceHooks();
    ExternalWriteStatus requestExternalWrite(const ExternalWriteRequest &request, QString *error);
    // The write job of a request, bound to the providers running now.
    std::function<ExternalWriteStatus(QString *)> externalWriteJob(const ExternalWriteRequest &request);
    const ServiceManager &services() const { return m_services; }
    // How long further refusals of one service client's values for a tag, for one reason, are
    // counted before their line and audit entry.
    // And of a network display's inputs to one element and its refused entries.
    void setRefusalLogIntervalMs(int ms)
    {
        m_externalRefusals.setIntervalMs(ms);
        m_networkInputs.setIntervalMs(ms);
        m_networkRefusals.setIntervalMs(ms);
    }
    const Navigator &navigator() const { return m_navigator; }

    // Operator events.
    bool dispatchUiEvent(const UiEvent &event);
    const UiEventQueue &uiEventQueue() const { return m_uiEvents; }
    // Carries out the kinds whose operations the engine does not have itself
    // (input, writes, session, alarms, recipes, reports); false refuses.
    using UiEventHandler = std::function<bool(const UiEvent &event, QVariant *result, QString *errorText)>;
    void setUiEventHandler(UiEventHandler handler) { m_uiEventHandler = std::move(handler); }
    bool onEngineThread(const char *operation) const;

    // Read access for the engine's own parts and for tests, on the engine thread.
    TagBus &tagBus() { return m_tagBus; }
    const PackIndex &pack() const { return m_pack; }
    const RuntimeConfig &config() const { return m_config; }
    const TagTable &tagDefs() const { return m_tagDefs; }
    const ConnectionTable &connectionDefs() const { return m_connectionDefs; }
    bool isPackLoaded() const { return m_packLoaded; }
    QString lastLoadError() const { return m_lastLoadError; }
    QVector<int> fontIds() const { return m_fontIds; }
    QString channelLanguage(const QString &channel) const { return m_channelLanguages.value(channel); }
    const QTimer &tickTimer() const { return m_tickTimer; }
    const QTimer &taskTimer() const { return m_taskTimer; }
    const QTimer &dragAuditTimer() const { return m_dragAuditTimer; }
    ITagProvider *provider() const { return m_provider.get(); }
    const QSet<QString> &deviceTags() const { return m_deviceTags; }
    const QSet<QString> &alwaysTags() const { return m_alwaysTags; }
    const QSet<QString> &activeTags() const { return m_activeTags; }

public slots:
    void enqueueUiEvent(const Hmi::UiEvent &event);
    void closeChannel(const QString &channel);
    void requestViewSnapshot(const QString &channel, quint64 requestId);
    // One snapshot per channel, answered with the request ids firstRequestId,
    // firstRequestId + 1, ...; channels that see the same views share them.
    // withTags: whether the snapshots carry the tag list (a display needs it only at its greeting).
    void requestViewSnapshots(const QStringList &channels, quint64 firstRequestId, bool withTags = true);
    void executeDataQuery(const Hmi::DataQuery &query);

signals:
    void tagsChanged(QStringList ids);
    void uiEventFinished(QString channel, qulonglong requestId, Hmi::UiEventType type, bool ok, QVariant result,
                         QString errorText);
    void sessionChanged();
    void screenChanged(QString channel, QString screenId);
    void popupChanged(QString channel, QString popupId);
    void viewSnapshotReady(Hmi::ViewSnapshot snapshot);
    void packReloaded();
    void writeFailed(QString tagId, QString reason);
    void writeFailedDetailed(QString tagId, QString reason, QString operatorMessage, bool offline);
    void taskSuspended(QString taskId, QString operatorMessage);
    void alarmsChanged();
    void alarmStrobe();
    void recipesChanged();
    // A save of a persistent recipe that did not reach the disk: every display tells it.
    void recipeNotSaved(QString recipeId, QString reason);
    void dataQueryFinished(Hmi::DataQueryResult result);

private:
    // The system alarm of a history that is not recorded, raised and cleared with it.
    static constexpr const char *kHistoryAlarmId = "system.history";
    void showHistoryRecording();
    void tellLoopbackOpenToEveryAccount();
    QString effectiveHome() const;
    const QString &currentChannel() const;
    void removeFonts(const QVector<int> &ids);
    bool failLoad(const QString &reason, QString *error);
    void seedTagBus();
    void internalizeUnboundTags();
    void rebuildScanSets();
    void leaveNavigation();
    QString bootScreen() const;
    bool handleUiEvent(const QueuedUiEvent &queued);
    QSet<QString> channelScreenTags();
    void runOnOpen(const QString &channel, const QString &screenId);
    void runOnClose(const QString &channel, const QString &screenId);
    void noteExternalWrite(const ExternalWriteRequest &request, bool written);
    void auditExternalRefusal(const ExternalWriteRequest &request, const QString &reason);
    // One audit entry and one log line for what repeats under key in table: the first of an interval at
    // once, the rest with their count when it ends.
    void auditSummarised(RefusalSummary &table, const QString &key, const AuditRecord &record, const QString &line,
                         bool warn);
    // One info line for what repeats under key among a network display's inputs and boots.
    void logNetworkSummarised(const QString &key, const QString &line);
    // A network display's channel is counted by its peer's key, which its boot named.
    QString peerOfChannel(const QString &channel) const { return m_channelPeers.value(channel, channel); }
    static bool valueDiffers(const QVariant &a, const QVariant &b);
    void queueDragAudit(const QString &tagId, const QString &detail);
    AuditRecord auditRecordFor(const QString &action, const QString &target, const QString &detail) const;
    void openHistory();
    void bindActionRunner();
    void onBusTagsChanged(const QStringList &ids);
    void applyDataPanel(const Element &element, QVariantMap &props);
    struct BoundValues
    {
        QString quality;
        bool active = false;
        bool flow = false;
    };
    BoundValues applyBoundValues(const Element &element, QVariantMap &props);
    QString layerKey(const QString &screenId) const;
    // The screen's effective elements, kept until the next load.
    const QVector<Element> &screenElements(const QString &screenId);
    void refreshElementView(ElementViewCache::Layer &layer, ElementViewCache::Entry &entry, const Element &element,
                            ViewCollector *outer);
    void warmElementViews(const QString &screenId);
    // Only the entries in `look` when it is given.
    void refreshValueViews(ElementViewCache::Layer &layer, const QVector<Element> &elements, const QVector<int> *look);
    // True when a tag change alters nothing of this element's view but its bound text or value,
    // its quality and its write failure: the cached view is then refreshed in place.
    static bool viewFollowsValuesOnly(const Element &element, const QVariantMap &base);
    QVariantMap elementValueView(const Element &element, QVariantMap view);
    // Brings the cached views of every channel's layers up to date after a tag change, before
    // any display asks: the display's request then finds them built.
    void warmChannelViews();
    void applyWriteFailure(const Element &element, QVariantMap &props);
    struct TableInputState
    {
        QVector<QStringList> rows;
        int selectedRow = -1;
        bool initialized = false;
    };
    TableInputState &tableState(const QString &screenId, const Element &element);
    bool bindingTruth(const Element &element, const char *prop) const;
    bool findGatedElement(const QString &channel, const QString &screenId, const QString &elementId, Element *element,
                          bool checkVisible);
    bool levelAllows(const Element &element) const;
    void radioGroupSelect(const QString &screenId, const Element &element);
    bool cycleOption(const Element &element);
    bool stringInput(const QString &channel, const QString &screenId, const Element &element, const QVariant &value,
                     bool confirmed);
    bool tableInput(const QString &screenId, const Element &element, const QVariant &value);
    static QStringList momentaryTags(const Element &element);
    // A tag marked confirm that the element's actions write, empty for none; with clickOnly, only
    // the writes a click runs (a momentary press cannot wait for an answer).
    QString confirmActionTag(const Element &element, bool clickOnly) const;
    // Whether the operator is asked before a click or an entry on the element: one
    // of them may write a tag marked confirm.
    bool inputAsksConfirmation(const Element &element) const;
    // True, with a log line, when the input would write a tag marked confirm unasked.
    bool confirmationMissing(const QString &tag, bool confirmed) const;
    // The tag a nudge or a slide of the element writes.
    static QString stepTag(const Element &element, bool slide);
    void releaseSessionHolds(Session::Side side);
    bool releaseHold(const QString &channel, const QString &tag);
    static bool inputValuesDiffer(const QVariant &a, const QVariant &b);
    void addScriptStats(QJsonObject &info) const;

    // The start-up record (command line and start-up runtime.json): every
    // pack's runtime.json is merged into a fresh copy of it, so no setting of
    // an earlier pack carries over into the next.
    RuntimeConfig m_startupConfig;
    RuntimeConfig m_config;
    PackIndex m_pack;
    TagBus m_tagBus;
    TagTable m_tagDefs;
    ConnectionTable m_connectionDefs;
    QTimer m_tickTimer;
    bool m_toldLoopbackOpen = false;
    QTimer m_taskTimer;
    QTimer m_dragAuditTimer;
    QString m_packPath;
    QString m_builtinResDir;
    QString m_lastLoadError;
    bool m_packLoaded = false;
    QVector<int> m_fontIds;
    QHash<QString, int> m_fontCache;
    QAtomicInt m_packGeneration;
    WriteGate m_writeGate;
    QString m_currentChannel;
    QString m_viewChannel;
    ViewCollector *m_viewCollector = nullptr;
    quint64 m_viewBuildCounter = 0;
    QString m_renderScreen;
    ElementViewCache m_elementViews;
    QHash<QString, QVector<Element>> m_screenElements;
    bool m_viewWarmQueued = false;
    QThreadPool m_viewWorkers;
    // Pending write failure text per tag.
    QHash<QString, QString> m_writeFailures;
    QHash<QString, QString> m_channelLanguages;
    QString m_providerName;
    bool m_providersStopped = true;
    std::unique_ptr<ITagProvider> m_provider;
    QSet<QString> m_deviceTags;
    QSet<QString> m_alwaysTags;
    QSet<QString> m_externalTags;
    QSet<QString> m_activeTags;
    Navigator m_navigator;
    int m_navDepth = 0;
    QHash<QString, QSet<QString>> m_screenTagCache;
    // The tags shown by password inputs, with the input's type; built once per pack.
    QHash<QString, QString> m_passwordTags;
    bool m_passwordTagsKnown = false;
    // Momentary outputs held down: tag -> channel -> the hold.
    struct MomentaryHold
    {
        qint64 sinceMs = 0;
        QString screenId;
        QString elementId;
    };
    QHash<QString, QHash<QString, MomentaryHold>> m_momentaryHolds;
    // Elements let go by a momentary release whose click has not come yet: channel, screen and element id.
    QSet<QString> m_momentaryReleased;
    QHash<QString, TableInputState> m_tableStates;
    Session m_session;
    UiEventQueue m_uiEvents;
    QSet<QString> m_dispatching;
    QString m_lastInputError;
    UiEventHandler m_uiEventHandler;

    struct LastWrite
    {
        QString tag;
        QVariant value;
    };
    struct PendingPlcWrite
    {
        QString tag;
        QVariant value;
        QString channel;
    };
    LastWrite m_lastWrite;
    QString m_lastWriteError;
    bool m_dragWrite = false;
    bool m_scriptWrite = false;
    // Set for the next write, a network client's entry: it is stored as given or refused, never fitted.
    bool m_exactWrite = false;
    // Set for the next write, a recipe's stored value: fitted to its tag, its digits kept.
    bool m_recipeWrite = false;
    QVector<PendingPlcWrite> m_plcWrites;
    quint32 m_plcWriteDropped = 0;
    QVector<AuditRecord> m_pendingDragAudit;
    // The origin label of the script being run, for the audit records it causes.
    QString m_scriptOrigin;
    QHash<QString, int> m_externalWriteCounts;
    QSet<QString> m_externalWriteSources;
    // What outside clients and network displays repeat: refusals, new clients.
    RefusalSummary m_externalRefusals;
    // The network displays' inputs and refused entries, apart, each by the display's peer: a display that
    // connects anew for each entry, or names ever new element ids, fills neither the table above.
    RefusalSummary m_networkInputs;
    RefusalSummary m_networkRefusals;
    QHash<QString, QString> m_channelPeers;
    // The network channels an input of which was carried out: a display that never operated leaves no
    // audit entry when it closes.
    QSet<QString> m_operatedChannels;
    HistoryStore m_history;

    struct ScriptErrorRecord
    {
        qint64 tsMs = 0;
        QString code;
        QString message;
        QString source;
        QString target;
    };
    struct ScriptStats
    {
        int lastElapsedMs = 0;
        int lastCpuMs = 0;
        int lastSteps = 0;
        bool lastOk = false;
        QString lastError;
        QString lastSource;
        qint64 lastAtMs = 0;
        int runs = 0;
        int failures = 0;
        int timeouts = 0;
        QVector<ScriptErrorRecord> recentErrors;
    };
    ActionRunner m_actions;
    ScriptStats m_scriptStats;
    ScriptRunLimits m_scriptLimits{4096, 20, 0, 32, 64};
    QHash<QString, ScriptProgramPtr> m_scriptCache;
    QStringList m_runningTaskTags;
    QString m_eventTag;
    QVariant m_eventValue;
    QVariant m_eventOldValue;
    AlarmEngine m_alarms;
    TaskScheduler m_tasks;
    TrendSampler m_trends;
    std::function<void()> m_alarmBeep;
    // Last, so that its plug-ins stop before anything their hooks reach goes.
    ServiceManager m_services;
};

} // namespace Hmi
