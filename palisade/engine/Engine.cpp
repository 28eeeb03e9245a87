/*
 * Loads a pack, ties the tag bus, alarms, tasks, trends, history, session and navigator together
 * and reports on their state. The constructor makes the connections; `load` then fills the parts
 * in a fixed order, and reloadPackFrom wraps it in stopping and starting the providers. Tag
 * changes come in through onBusTagsChanged, go to the tasks and the alarms and leave as
 * tagsChanged, which also ages the cached element views. Several entry points refuse calls from
 * other threads, since they change this state without a lock.
 */
#include "Engine.h"
#include "BindingExpression.h"

#include <palisade/shell/RuntimeLog.h>

#include <hmi-schema/script/ScriptAnalyzer.h>
#include <hmi-schema/script/ScriptLibrary.h>
#include <QDateTime>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QHostAddress>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QSet>
#include <QThread>

#include <algorithm>

namespace Hmi {

namespace {

const QString kVersion = QStringLiteral("main_1.0.5.202611101817").trimmed();

// "ui.ttf" first, "fallback.ttf" next, the rest by name.
QStringList packFontFiles(const QDir &fonts)
{
    QStringList names = fonts.entryList(
        {QStringLiteral("ui.ttf"), QStringLiteral("fallback.ttf"), QStringLiteral("*.ttf"), QStringLiteral("*.otf")},
        QDir::Files, QDir::Name);
    names.removeDuplicates();
    QStringList ordered;
    // The order counts: loadPackFonts takes the theme's font family from the first file that
    // yields one.
    for (const QString &first : {QStringLiteral("ui.ttf"), QStringLiteral("fallback.ttf")}) {
        if (names.removeOne(first))
            ordered.append(first);
    }
    ordered.append(names);
    QStringList paths;
    for (const QString &name : qAsConst(ordered))
        paths.append(fonts.absoluteFilePath(name));
    return paths;
}

} // namespace

Engine::Engine(QObject *parent)
    : QObject(parent)
{
    m_tickTimer.setInterval(200);
    m_taskTimer.setInterval(100);
    m_dragAuditTimer.setInterval(500);
    m_dragAuditTimer.setSingleShot(true);
    // One thread is left for the rest of the program, within 1 to 7 workers: 4 cores give 3, 16
    // give 7 and a single core still gives 1.
    m_viewWorkers.setMaxThreadCount(std::max(1, std::min(7, QThread::idealThreadCount() - 1)));
    // Qt needs these types registered before it can copy them into a queued call between threads.
    qRegisterMetaType<Hmi::UiEvent>("Hmi::UiEvent");
    qRegisterMetaType<Hmi::UiEventType>("Hmi::UiEventType");
    qRegisterMetaType<Hmi::ViewSnapshot>("Hmi::ViewSnapshot");
    // updateScan runs before the screen's open action, and the outside hears of the change only
    // after both.
    connect(&m_navigator, &Navigator::screenChanged, this, [this](const QString &channel, const QString &screenId) {
        updateScan(false);
        runOnOpen(channel, screenId);
        emit screenChanged(channel, screenId);
    });
    connect(&m_navigator, &Navigator::popupChanged, this, [this](const QString &channel, const QString &popupId) {
        updateScan(false);
        // An empty id names no popup, so nothing is opened, but the change is still passed on.
        if (!popupId.isEmpty())
            runOnOpen(channel, popupId);
        emit popupChanged(channel, popupId);
    });
    connect(&m_tickTimer, &QTimer::timeout, this, &Engine::onTick);
    // Told once the write that changed it is done, so that no pass over the alarms sees its list change.
    m_history.recordingChanged = [this]() {
        // With `this` as its context the call runs on the engine's thread, and it is dropped if
        // the engine is destroyed first.
        QMetaObject::invokeMethod(this, [this]() { showHistoryRecording(); }, Qt::QueuedConnection);
    };
    connect(&m_dragAuditTimer, &QTimer::timeout, this, &Engine::flushDragAudit);
    bindActionRunner();
    qRegisterMetaType<Hmi::DataQuery>("Hmi::DataQuery");
    qRegisterMetaType<Hmi::DataQueryResult>("Hmi::DataQueryResult");
    qRegisterMetaType<Hmi::DataQueryType>("Hmi::DataQueryType");
    connect(&m_tagBus, &TagBus::tagsChanged, this, &Engine::onBusTagsChanged);
    connect(&m_taskTimer, &QTimer::timeout, this, &Engine::scanGlobalTasks);
    connect(&m_alarms, &AlarmEngine::alarmsChanged, this, &Engine::alarmsChanged);
    connect(&m_alarms, &AlarmEngine::alarmRaised, this, [this](const QString &, bool sound) {
        // The beep is an optional callback and only for alarms with sound; the strobe goes out for
        // silent ones too.
        if (sound && m_alarmBeep)
            m_alarmBeep();
        emit alarmStrobe();
    });
    connect(&m_session, &Session::sessionChanged, this, &Engine::sessionChanged);
    // Direct connections: the views drop what is stale before anyone asks for a new snapshot.
    connect(this, &Engine::tagsChanged, this, [this](const QStringList &ids) {
        m_elementViews.noteTagsChanged(ids);
        // Once per turn of the loop, however many changes come in it.
        if (!m_viewWarmQueued && !m_elementViews.isEmpty()) {
            m_viewWarmQueued = true;
            QMetaObject::invokeMethod(this, &Engine::warmChannelViews, Qt::QueuedConnection);
        }
    });
    // The list deduces a single type, so a signal added here must have the same signature as the
    // others.
    for (auto signal : {&Engine::sessionChanged, &Engine::alarmsChanged, &Engine::recipesChanged, &Engine::packReloaded})
        connect(this, signal, this, [this]() { m_elementViews.clear(); });
}

Engine::~Engine()
{
    if (!m_providersStopped && thread() == QThread::currentThread())
        stopProviders();
    // Qt registers application fonts for the whole process, so they would outlive the engine if
    // they were not removed by id.
    removeFonts(m_fontIds);
    m_fontIds.clear();
}

// Refuses a call from another thread instead of forwarding it: the caller must return at once, and
// the operation's name goes to the log.
bool Engine::onEngineThread(const char *operation) const
{
    if (thread() == QThread::currentThread())
        return true;
    logError(QStringLiteral("cross-thread engine call rejected: %1").arg(QLatin1String(operation)));
    return false;
}

// Possible only before anything runs: Qt does not move an object that has a parent, and here the
// tick timer must be idle and no provider named. It has to be called on the thread the engine
// lives in now.
bool Engine::moveToDataThread(QThread *thread)
{
    if (!thread || parent() || m_tickTimer.isActive() || !m_providerName.isEmpty())
        return false;
    // These members are not Qt children of the engine and do not follow it by themselves. A new
    // QObject or timer member needs its own line here, or its slots and timeouts stay on the old
    // thread.
    m_tagBus.moveToThread(thread);
    m_session.moveToThread(thread);
    m_alarms.moveToThread(thread);
    m_tickTimer.moveToThread(thread);
    m_taskTimer.moveToThread(thread);
    m_dragAuditTimer.moveToThread(thread);
    m_externalRefusals.moveToThread(thread);
    m_networkInputs.moveToThread(thread);
    m_networkRefusals.moveToThread(thread);
    moveToThread(thread);
    // moveToThread only warns when it cannot move an object, so success is read back from the
    // objects.
    return this->thread() == thread && m_tagBus.thread() == thread && m_tickTimer.thread() == thread
           && m_taskTimer.thread() == thread;
}

void Engine::applyConfig(const RuntimeConfig &config)
{
    if (!onEngineThread("Engine::applyConfig"))
        return;
    // Two copies: the startup one stays as given, and each load starts from it again. Otherwise
    // the settings of one pack's runtime.json would carry over into the next pack.
    m_startupConfig = config;
    m_config = config;
    m_elementViews.clear();
}

void Engine::setBuiltinResDir(const QString &folder)
{
    if (!onEngineThread("Engine::setBuiltinResDir"))
        return;
    m_builtinResDir = folder;
}

// Returns false every time, so that `load` can record, log and return a failure in one statement.
// `error` may be null.
bool Engine::failLoad(const QString &reason, QString *error)
{
    m_lastLoadError = reason;
    if (error)
        *error = reason;
    logError(reason);
    return false;
}

// The steps build on each other, so their order matters. A failure returns midway with
// m_packLoaded still false; what was loaded up to then stays in place, and the former pack is not
// brought back.
bool Engine::load(const QString &packPath, const QString &builtinResDir, QString *error)
{
    if (!onEngineThread("Engine::load"))
        return false;
    // Raised before anything is replaced, and so also for a load that fails later.
    m_packGeneration.fetchAndAddOrdered(1);
    m_packLoaded = false;
    m_elementViews.clear();
    m_screenElements.clear();
    m_lastLoadError.clear();
    // Kept absolute, so that reloadPack finds the pack even if the working directory has changed.
    m_packPath = QFileInfo(packPath).absoluteFilePath();
    m_builtinResDir = builtinResDir;

    QString reason;
    if (!m_pack.open(m_packPath, m_builtinResDir, reason))
        return failLoad(reason, error);
    // Needs the opened pack, for its root folder and for the theme that receives the font family.
    loadPackFonts();

    m_config = m_startupConfig;
    m_config.packPath = m_pack.root.isEmpty() ? m_packPath : m_pack.root;
    const QDir root(m_pack.root);
    // The pack's file is laid over the startup settings, so the session, the alarms and the
    // navigator must take their values from m_config after this line.
    loadRuntimeJson(&m_config, root.filePath(QStringLiteral("runtime.json")));
    m_session.applyRuntimeSettings(m_config);
    m_session.loadUsers(root.filePath(QStringLiteral("users.json")));

    loadTagsJson(m_tagDefs, root.filePath(QStringLiteral("tags.json")));
    QVector<TagDef> tags = m_tagDefs.values().toVector();
    // A fixed order keeps the diagnostic that is reported first the same from one load to the
    // next.
    std::sort(tags.begin(), tags.end(), [](const TagDef &a, const TagDef &b) { return a.id < b.id; });
    QVector<ScriptDiag> diags = validateTagIds(tags);
    // Each check runs only when the one before found nothing, and only the first diagnostic is
    // told.
    if (diags.isEmpty())
        diags = validateFaceplateInstances();
    if (diags.isEmpty())
        diags = validateScreenScripts();
    if (!diags.isEmpty())
        return failLoad(formatScriptDiag(diags.first()), error);

    loadConnectionsJson(m_connectionDefs, root.filePath(QStringLiteral("connections.json")));
    // The history is opened before the alarms and the trends are given its address and before the
    // alarm history is loaded.
    openHistory();
    m_externalWriteSources.clear();
    m_externalWriteCounts.clear();
    m_services.reload(root.filePath(QStringLiteral("services.json")), serviceWorld());
    const QStringList exposed = m_services.exposedTags();
    m_externalTags = QSet<QString>(exposed.begin(), exposed.end());
    m_scriptCache.clear();
    // The store, the definitions, the persistence switch, the limit and the path are all set
    // before loadHistory runs.
    m_alarms.store = &m_history;
    m_alarms.setDefinitions(m_pack.alarmDefs);
    m_alarms.persist = m_config.persistAlarmHistory;
    m_alarms.setMaxHistory(m_config.maxAlarmHistory);
    m_alarms.historyPath = QDir(m_pack.historyFolder).filePath(QStringLiteral("alarm_history.json"));
    m_alarms.loadHistory();
    const QVector<ScriptDiag> taskDiags =
        validateTasks(m_pack.tasks, scriptAnalyzeContext(ScriptCtxSnapshot()), m_pack.scriptLibraries);
    if (!taskDiags.isEmpty())
        return failLoad(formatScriptDiag(taskDiags.first()), error);
    m_tasks.setTasks(m_pack.tasks);
    // `load` itself starts neither tasks nor providers; on a reload, startProviders follows once
    // it has succeeded.
    m_tasks.setStarted(false);
    m_trends.configure(&m_pack);
    m_trends.store = &m_history;
    for (const QString &tag : m_trends.bufferedTagIds())
        m_tagBus.seed(tag, 0);
    internalizeUnboundTags();
    seedTagBus();
    declareReferencedTags();
    m_navigator.setPack(&m_pack);
    m_navigator.missingScreenPolicy = m_config.missingScreen;
    rebuildScanSets();

    // From here on infoJson reports "ok". The signal comes after the flag, so its listeners
    // already see a loaded pack, and it drops the cached element views as well.
    m_packLoaded = true;
    emit sessionChanged();
    logInfo(QStringLiteral("pack ok screens=%1 startup=%2 home=%3 requireLogin=%4")
                .arg(m_pack.screens.size())
                .arg(m_pack.startupScreenId, effectiveHome())
                .arg(m_session.requireLogin ? 1 : 0));
    tellLoopbackOpenToEveryAccount();
    return true;
}

// A display in another local account (a kiosk browser) may be intended, but it should be known: as a network
// bind is told, so is a loopback bind that every account of this machine may operate without a login.
void Engine::tellLoopbackOpenToEveryAccount()
{
    // The name is compared on its own, because QHostAddress parses only addresses and does not
    // resolve "localhost".
    const bool loopback = m_config.bind.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
                          || QHostAddress(m_config.bind).isLoopback();
    // The flag is not cleared by a reload, so the warning is given at most once per engine.
    if (m_toldLoopbackOpen || !m_config.networkEnabled || !loopback || m_session.requireLogin)
        return;
    m_toldLoopbackOpen = true;
    logWarn(QStringLiteral("network display on loopback %1 without a required login: every account of this machine "
                           "may operate the panel")
                .arg(m_config.bind));
}

QString Engine::effectiveHome() const
{
    // The configured home wins, then the pack's home, then its startup screen. The id is not
    // checked against the pack's screens here.
    if (!m_config.homeScreenId.isEmpty())
        return m_config.homeScreenId;
    return m_pack.homeScreenId.isEmpty() ? m_pack.startupScreenId : m_pack.homeScreenId;
}

bool Engine::reloadPack(QString *error)
{
    if (!onEngineThread("Engine::reloadPack"))
        return false;
    return reloadPackFrom(m_packPath, error);
}

bool Engine::reloadPackFrom(const QString &packPath, QString *error)
{
    if (!onEngineThread("Engine::reloadPackFrom"))
        return false;
    const QString absolute = packPath.isEmpty() ? QString() : QFileInfo(packPath).absoluteFilePath();
    // Checked before the providers are stopped, so a wrong path leaves the running pack as it is
    // and only sets the error.
    if (absolute.isEmpty() || !QFileInfo::exists(absolute)) {
        m_lastLoadError = QStringLiteral("pack path missing for reload: %1").arg(packPath);
        if (error)
            *error = m_lastLoadError;
        logError(m_lastLoadError);
        return false;
    }
    // Read before `load` hands the navigator its pack again. Without any channel the local one is
    // booted, so that the panel gets a screen.
    QStringList channels = m_navigator.channels();
    if (channels.isEmpty())
        channels.append(QStringLiteral("local"));
    // Stopped first, so that no provider delivers values while the tags and connections are being
    // replaced.
    stopProviders();
    QString reason;
    // After a failed load the providers stay stopped and no channel is booted.
    if (!load(absolute, m_builtinResDir, &reason)) {
        if (error)
            *error = reason;
        return false;
    }
    startProviders();
    for (const QString &channel : qAsConst(channels))
        bootChannel(channel);
    // Sent last, when the channels have been booted. It also clears the element views drawn during
    // the boot.
    emit packReloaded();
    logInfo(QStringLiteral("pack reloaded path=%1").arg(m_packPath));
    return true;
}

void Engine::onTick()
{
    if (!onEngineThread("Engine::onTick"))
        return;
    const QStringList stale = m_tagBus.expireStale(QDateTime::currentMSecsSinceEpoch());
    // The tags that went stale are announced here, and the alarms are weighed again only when
    // there are some.
    if (!stale.isEmpty()) {
        emit tagsChanged(stale);
        m_alarms.evaluate(&m_tagBus);
    }
    // Read anew, because the alarm pass may have taken time; the trends and the watchdog then work
    // with the same moment.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    m_trends.tick(&m_tagBus, now);
    m_history.retryIfDue();
    holdWatchdog(now);
    flushPlcWrites();
}

void Engine::showHistoryRecording()
{
    // One call serves both directions: while nothing is recorded the alarm holds, and once
    // recording works again the same call ends it.
    m_alarms.setSystemAlarm(QString::fromLatin1(kHistoryAlarmId),
                            QStringLiteral("History not recorded: %1").arg(m_history.notRecordingReason()),
                            !m_history.recording());
}

// The login state and the users are those of the local session, whichever channel asks.
QJsonObject Engine::infoJson() const
{
    QJsonObject info{
        {QStringLiteral("ok"), m_packLoaded},
        {QStringLiteral("version"), kVersion},
        {QStringLiteral("pack"), m_pack.root},
        {QStringLiteral("startup"), m_pack.startupScreenId},
        {QStringLiteral("home"), effectiveHome()},
        {QStringLiteral("provider"), m_providerName},
        {QStringLiteral("httpPort"), m_config.httpPort},
        {QStringLiteral("wsPort"), m_config.wsPort},
        {QStringLiteral("writePolicy"), m_config.writePolicy},
        {QStringLiteral("deviceWidth"), m_config.deviceWidth},
        {QStringLiteral("deviceHeight"), m_config.deviceHeight},
        {QStringLiteral("fit"), m_config.fit},
        {QStringLiteral("requireLogin"), m_session.requireLogin},
        {QStringLiteral("loggedIn"), m_session.loggedIn(Session::Local)},
        {QStringLiteral("guestLevel"), m_session.guestLevel},
        {QStringLiteral("inactivityTimeoutSec"), m_session.inactivityTimeoutSec},
        {QStringLiteral("users"), m_session.toJson(Session::Local).value(QStringLiteral("users"))},
        {QStringLiteral("connections"), connectionsJson(m_connectionDefs)},
        {QStringLiteral("offline"), isOffline()},
        {QStringLiteral("lastWriteError"), m_lastWriteError},
        {QStringLiteral("plcWriteDropped"), static_cast<qint64>(m_plcWriteDropped)},
        {QStringLiteral("plcWriteQueueDepth"), m_plcWrites.size()},
        {QStringLiteral("error"), m_lastLoadError},
    };
    if (!m_session.loginConfigError.isEmpty())
        info.insert(QStringLiteral("loginConfigError"), m_session.loginConfigError);
    addScriptStats(info);
    const QJsonObject tasks = m_tasks.statusJson();
    // The task entries go in at the top level, so one with the same name as a member above would
    // replace it.
    for (auto it = tasks.begin(); it != tasks.end(); ++it)
        info.insert(it.key(), it.value());
    return info;
}

QJsonObject Engine::localesJson() const
{
    // Nested by text key and then by language, as in {"title": {"en": "Pump"}}.
    QJsonObject strings;
    for (auto it = m_pack.strings.cbegin(); it != m_pack.strings.cend(); ++it) {
        QJsonObject texts;
        for (auto lt = it->cbegin(); lt != it->cend(); ++lt)
            texts.insert(lt.key(), lt.value());
        strings.insert(it.key(), texts);
    }
    return QJsonObject{{QStringLiteral("defaultLang"), m_pack.defaultLang},
                       {QStringLiteral("operator"), m_config.operatorLocale},
                       {QStringLiteral("history"), m_config.historyLocale},
                       {QStringLiteral("strings"), strings}};
}

// A reference: the view workers call it for every tag they read, and copies would share one count among them.
const QString &Engine::currentChannel() const
{
    // Refers to a member, so the result must not be kept past that member's next change.
    return m_viewChannel.isEmpty() ? m_currentChannel : m_viewChannel;
}

QString Engine::translate(const QString &key, const QString &fallback) const
{
    const auto entry = m_pack.strings.constFind(key);
    if (key.isEmpty() || entry == m_pack.strings.constEnd())
        return fallback;
    QString language = m_channelLanguages.value(currentChannel(), m_config.operatorLocale).trimmed();
    // An empty choice and the word "startup" both stand for the pack's default language.
    if (language.isEmpty() || language.compare(QLatin1String("startup"), Qt::CaseInsensitive) == 0)
        language = m_pack.defaultLang;
    // For "de_AT" with the default "fr" the order is de_AT, de, fr, en, zh. A language listed
    // twice costs one more lookup and changes nothing.
    QStringList candidates{language};
    const int underscore = language.indexOf(QLatin1Char('_'));
    if (underscore > 0)
        candidates.append(language.left(underscore));
    if (!candidates.contains(m_pack.defaultLang))
        candidates.append(m_pack.defaultLang);
    candidates.append(QStringLiteral("en"));
    candidates.append(QStringLiteral("zh"));
    for (const QString &candidate : qAsConst(candidates)) {
        const QString text = entry->value(candidate);
        if (!text.isEmpty())
            return text;
    }
    // Last resort: the key is known but has no text in the languages tried, so the first one in
    // the container is shown rather than the fallback.
    return entry->isEmpty() ? fallback : entry->cbegin().value();
}

void Engine::setLanguage(const QString &channel, const QString &language)
{
    const QString lang = language.trimmed();
    if (channel.isEmpty() || lang.isEmpty())
        return;
    // A pack that lists no languages accepts any.
    if (!m_pack.languages.isEmpty()) {
        // A prefix counts in either direction: a pack listing "de" accepts "de_AT", and one
        // listing "de_AT" accepts "de". The choice is stored as given, and `translate` shortens it
        // when it looks for a text.
        const bool listed = std::any_of(m_pack.languages.cbegin(), m_pack.languages.cend(), [&lang](const QString &l) {
            return lang.compare(l, Qt::CaseInsensitive) == 0 || lang.startsWith(l, Qt::CaseInsensitive)
                   || l.startsWith(lang, Qt::CaseInsensitive);
        });
        if (!listed) {
            logWarn(QStringLiteral("setLanguage rejected: %1").arg(lang));
            return;
        }
    }
    m_channelLanguages.insert(channel, lang);
}

void Engine::removeFonts(const QVector<int> &ids)
{
    for (int id : ids) {
        QFontDatabase::removeApplicationFont(id);
        // The cache must forget the id as well, or loadPackFonts would later reuse a font that Qt
        // has already dropped. `erase` returns the next position, so the loop steps on only when
        // nothing was erased.
        for (auto it = m_fontCache.begin(); it != m_fontCache.end();) {
            if (it.value() == id)
                it = m_fontCache.erase(it);
            else
                ++it;
        }
    }
}

QString Engine::loadPackFonts()
{
    // The former fonts stay registered until the new ones are known, so a font that both packs
    // contain is kept instead of being removed and loaded again.
    const QVector<int> oldIds = m_fontIds;
    m_fontIds.clear();
    QString family;
    const QDir fonts(QDir(m_pack.root).filePath(QStringLiteral("fonts")));
    if (!m_pack.root.isEmpty() && fonts.exists()) {
        QSet<QString> seen;
        const QStringList files = packFontFiles(fonts);
        for (const QString &path : files) {
            if (seen.contains(path))
                continue;
            seen.insert(path);
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                logWarn(QStringLiteral("pack font load failed path=%1").arg(path));
                continue;
            }
            const QByteArray bytes = file.readAll();
            // Size and hash of the content identify a font, so the same file under another name or
            // in another pack folder is found again.
            const QString key = QStringLiteral("%1:%2").arg(bytes.size()).arg(
                QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
            int id = m_fontCache.value(key, -1);
            const bool reused = id >= 0;
            if (!reused) {
                id = QFontDatabase::addApplicationFontFromData(bytes);
                // A file that Qt cannot use is skipped without being cached, so the next load
                // tries it again, and the remaining files still load.
                if (id < 0) {
                    logWarn(QStringLiteral("pack font load failed path=%1").arg(path));
                    continue;
                }
                m_fontCache.insert(key, id);
            }
            // Two files with the same content share one id, which is listed once.
            if (m_fontIds.contains(id))
                continue;
            m_fontIds.append(id);
            // A font without a family name leaves this empty, so the next file gets its turn.
            if (family.isEmpty())
                family = QFontDatabase::applicationFontFamilies(id).value(0);
            logInfo(QStringLiteral("pack font %1 path=%2 family=%3")
                        .arg(reused ? QStringLiteral("reused") : QStringLiteral("loaded"), path, family));
        }
    }
    // With former ids 1 and 2 and new ids 2 and 3, only 1 is removed. A pack without a fonts
    // folder gives up all the former ones.
    QVector<int> gone;
    for (int id : oldIds) {
        if (!m_fontIds.contains(id))
            gone.append(id);
    }
    removeFonts(gone);
    // Without a usable font the theme keeps the family it has.
    if (!family.isEmpty())
        m_pack.theme.setFontFamily(family.trimmed());
    return family;
}

QVariant Engine::evalBinding(const Binding &binding, QString *quality) const
{
    // An expression takes precedence over the variable. Its quality is given as "good" whatever
    // tags it read, while a plain variable passes on its tag's own quality. A failing expression
    // is logged, and its substitute value is still returned.
    if (!binding.expr.isEmpty()) {
        QString error;
        const QVariant value = evaluateExpression(
            binding.expr, [this](const QString &id) { return readTag(id).value; }, &error);
        if (!error.isEmpty())
            logWarn(QStringLiteral("expr %1: %2").arg(binding.expr, error));
        if (quality)
            *quality = QStringLiteral("good");
        return value;
    }
    const TagValue tag = readTag(binding.var);
    if (quality)
        *quality = tag.quality;
    return tag.value;
}

void Engine::onBusTagsChanged(const QStringList &ids)
{
    // The tasks and the alarms come before the signal, so whoever reacts to tagsChanged finds the
    // alarm list already worked out for these values.
    m_tasks.onTagsChanged(this, &m_tagBus, ids);
    m_alarms.evaluate(&m_tagBus);
    emit tagsChanged(ids);
}

void Engine::scanGlobalTasks()
{
    if (!onEngineThread("Engine::scanGlobalTasks"))
        return;
    m_tasks.tick(this, QDateTime::currentMSecsSinceEpoch());
}

bool Engine::ackAlarm(const QString &id)
{
    if (!onEngineThread("Engine::ackAlarm"))
        return false;
    // The acknowledgement is credited to the user of the current channel, both in the alarm record
    // and in the log.
    const QString user = sessionUserId(m_currentChannel);
    if (!m_alarms.acknowledge(id, user)) {
        logWarn(QStringLiteral("alarm ack missed %1").arg(id));
        return false;
    }
    logInfo(QStringLiteral("alarm ack %1 user=%2").arg(id, user));
    // Audited only after the alarm engine has accepted it; a missed id leaves just a warning in
    // the log.
    audit(QStringLiteral("ack"), id, QString());
    return true;
}

void Engine::ackAlarmFromScript(const QString &id)
{
    if (!id.isEmpty()) {
        ackAlarm(id);
        return;
    }
    // An empty id stands for all active alarms. Their ids are collected first, so that the loop
    // does not run over the active list while acknowledgements may change it.
    QStringList ids;
    for (const AlarmRecord &r : m_alarms.active)
        ids.append(r.id);
    for (const QString &each : qAsConst(ids))
        ackAlarm(each);
}

} // namespace Hmi
