// Display channels: navigation with its access and nesting rules, the tags a
// screen needs, view snapshots and the diagnostics report.

#include "BindingExpression.h"
#include "Engine.h"

#include <palisade/shell/RuntimeLog.h>

#include <hmi-schema/scene/SceneSvg.h>
#include <hmi-schema/script/ScriptAnalyzer.h>
#include <hmi-schema/script/ScriptLibrary.h>

#include <QJsonDocument>

namespace Hmi {

namespace {

// Depth is counted over nested calls, not over screens. gotoScreen takes level 1 and closing a
// popup inside it level 2, so a popup's onClose script that navigates gets level 3, and closing a
// popup from there gets level 4; one more is refused.
constexpr int kMaxNavigationDepth = 4;

bool isKind(const ScreenDef &screen, const char *kind)
{
    return screen.kind.compare(QLatin1String(kind), Qt::CaseInsensitive) == 0;
}

// Tag names come from analysing the text, not from running it, so tags in branches that a given
// run skips are collected as well. References of other kinds and those without a name are dropped;
// blank text adds nothing.
void addScriptRefs(QSet<QString> &tags, const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    for (const ScriptRef &ref : analyzeScript(text, ScriptAnalyzeContext()).refs) {
        if (ref.kind == RefTag && !ref.name.isEmpty())
            tags.insert(ref.name);
    }
}

} // namespace

// Channels whose name does not start with "net" are never read-only here, whatever the policy
// says. For the others the first matching reason wins, from the configured policy down to the
// missing login.
bool Engine::isReadonlyChannel(const QString &channel) const
{
    if (!channel.startsWith(QLatin1String("net")))
        return false;
    if (m_config.writePolicy == QLatin1String("readonly"))
        return true;
    // Under the "pin" policy the network may write only while transferUnlocked is set in the
    // session; that one flag serves all network channels.
    if (m_config.writePolicy == QLatin1String("pin") && !m_session.transferUnlocked)
        return true;
    // A pack whose required login has no usable user runs without login on
    // the panel only; the network stays read-only.
    if (!m_session.loginConfigError.isEmpty())
        return true;
    // Anonymous viewers may look but not write until the network side has logged in. With
    // allowAnonymousReadonly off this yields false even without a login; loginMissing covers that
    // case.
    return m_config.allowAnonymousReadonly && m_session.requireLogin && !m_session.loggedIn(Session::Network);
}

// Complements the anonymous rule in isReadonlyChannel: here anonymous viewing is off, so a network
// channel without login gets no values at all, and buildViewSnapshot withholds them.
bool Engine::loginMissing(const QString &channel) const
{
    return m_session.requireLogin && !m_config.allowAnonymousReadonly && Session::sideOf(channel) == Session::Network
           && !m_session.loggedIn(Session::Network);
}

// Both tests are needed. With a required login missing and anonymous viewing off,
// isReadonlyChannel alone can return false, and the channel would count as allowed to operate.
bool Engine::channelMayOperate(const QString &channel) const
{
    return !loginMissing(channel) && !isReadonlyChannel(channel);
}

QJsonObject Engine::sessionInfo(const QString &channel) const
{
    QJsonObject info = m_session.toJson(Session::sideOf(channel));
    info.insert(QStringLiteral("writePolicy"), m_config.writePolicy);
    // The two policy fields may differ: a locked network channel under "pin" reports writePolicy
    // "pin" but effectiveWritePolicy "readonly", while a panel channel reports "pin" in both.
    info.insert(QStringLiteral("effectiveWritePolicy"),
                isReadonlyChannel(channel) ? QStringLiteral("readonly") : m_config.writePolicy);
    info.insert(QStringLiteral("channel"), channel);
    return info;
}

// An id the pack does not know counts as not openable, so callers need no separate existence check
// before asking for the level.
bool Engine::canOpenScreen(const QString &screenId) const
{
    const auto it = m_pack.screens.constFind(screenId);
    return it != m_pack.screens.constEnd() && effectiveLevel() >= it->minLevel;
}

// A true result must be paired with exactly one leaveNavigation on each way out, and a false one
// with none. The counter belongs to the engine, not to a channel, so a missed leave would use up a
// level for every display.
bool Engine::enterNavigation()
{
    if (m_navDepth >= kMaxNavigationDepth) {
        logWarn(QStringLiteral("script navigation nest limit"));
        return false;
    }
    ++m_navDepth;
    return true;
}

void Engine::leaveNavigation()
{
    m_navDepth = qMax(0, m_navDepth - 1);
}

bool Engine::isScreenActive(const QString &channel, const QString &screenId) const
{
    // topPopup is empty when no popup is open, so without this guard an empty id would count as
    // active on such a channel.
    if (screenId.isEmpty())
        return false;
    return screenId == m_navigator.currentScreen(channel) || screenId == m_navigator.topPopup(channel);
}

// All refusals that depend on the target come before anything is closed, so a denied or unknown
// screen leaves the channel's screen and popups as they were. Faceplates and templates cannot be
// opened as screens of their own.
bool Engine::gotoScreen(const QString &channel, const QString &screenId)
{
    if (!onEngineThread("Engine::gotoScreen"))
        return false;
    m_currentChannel = channel;
    const auto screen = m_pack.screens.constFind(screenId);
    if (screen == m_pack.screens.constEnd() || isKind(*screen, "faceplate") || isKind(*screen, "template"))
        return false;
    if (!canOpenScreen(screenId)) {
        logWarn(QStringLiteral("gotoScreen %1 denied (minLevel)").arg(screenId));
        return false;
    }
    // Handed over before enterNavigation because openPopup takes its own level; entering here too
    // would count one popup twice. The current screen stays open beneath it.
    if (isKind(*screen, "popup"))
        return openPopup(channel, screenId);
    if (!enterNavigation())
        return false;
    closeAllPopups(channel);
    // Read only after the popups are gone, because an onClose script of theirs may itself have
    // navigated and changed the current screen.
    const QString cur = m_navigator.currentScreen(channel);
    // Going to the screen already shown closes its popups but neither releases its holds nor runs
    // its onClose. Otherwise both happen while the navigator still reports the old screen as
    // current.
    if (!cur.isEmpty() && cur != screenId) {
        releaseMomentaryHolds(channel, cur, QStringLiteral("navigate"));
        runOnClose(channel, cur);
    }
    const bool result = m_navigator.gotoScreen(channel, screenId);
    leaveNavigation();
    return result;
}

// Opening on top closes nothing, so no holds are released and no onClose runs. An unknown id fails
// in canOpenScreen too and is logged with the same minLevel message.
bool Engine::openPopup(const QString &channel, const QString &popupId)
{
    if (!onEngineThread("Engine::openPopup"))
        return false;
    m_currentChannel = channel;
    if (!canOpenScreen(popupId)) {
        logWarn(QStringLiteral("openPopup %1 denied (minLevel)").arg(popupId));
        return false;
    }
    if (!enterNavigation())
        return false;
    const bool result = m_navigator.openPopup(channel, popupId);
    leaveNavigation();
    return result;
}

bool Engine::closePopup(const QString &channel)
{
    if (!onEngineThread("Engine::closePopup"))
        return false;
    m_currentChannel = channel;
    const QString top = m_navigator.topPopup(channel);
    // The empty test comes first so that a call with no popup open takes no navigation level that
    // would then have to be given back.
    if (top.isEmpty() || !enterNavigation())
        return false;
    // Holds and onClose are handled while the popup is still on the stack, so isScreenActive still
    // holds for it when the script runs.
    releaseMomentaryHolds(channel, top, QStringLiteral("navigate"));
    runOnClose(channel, top);
    const bool result = m_navigator.closePopup(channel);
    leaveNavigation();
    return result;
}

void Engine::closeAllPopups(const QString &channel)
{
    // A popup whose onClose opens another one would keep this loop going:
    // it ends after as many passes as the stack could ever hold.
    for (int pass = 0; pass < 1024; ++pass) {
        const QString top = m_navigator.topPopup(channel);
        if (top.isEmpty() || !onEngineThread("Engine::closePopup"))
            return;
        m_currentChannel = channel;
        // Each pass takes and returns its own level, so ten stacked popups need no more depth than
        // one. At the nest limit the loop stops and leaves the remaining popups open.
        if (!enterNavigation())
            return;
        releaseMomentaryHolds(channel, top, QStringLiteral("navigate"));
        runOnClose(channel, top);
        const bool closed = m_navigator.closePopup(channel);
        leaveNavigation();
        // If the navigator kept the popup, the next pass would find the same one on top and run
        // its onClose again.
        if (!closed)
            return;
    }
}

// An open popup counts as the latest step. With popup P over screen B, the first call closes P and
// stays on B; only the next one goes back through the history.
bool Engine::prevScreen(const QString &channel)
{
    if (!onEngineThread("Engine::prevScreen"))
        return false;
    m_currentChannel = channel;
    if (!m_navigator.topPopup(channel).isEmpty())
        return closePopup(channel);
    // An empty history ends the call before onClose, so the screen's script does not run for a
    // step back that cannot happen.
    if (m_navigator.history(channel).isEmpty() || !enterNavigation())
        return false;
    const QString cur = m_navigator.currentScreen(channel);
    if (!cur.isEmpty()) {
        releaseMomentaryHolds(channel, cur, QStringLiteral("navigate"));
        runOnClose(channel, cur);
    }
    const bool result = m_navigator.prevScreen(channel);
    leaveNavigation();
    return result;
}

// Preference order is the pack's startup screen if it exists, the configured home, then the pack's
// home. With startup "main" absent from the pack, no configured home and pack home "overview", the
// result is "overview". If both homes are empty, the startup id is returned although the pack
// lacks that screen.
QString Engine::bootScreen() const
{
    if (m_pack.hasScreen(m_pack.startupScreenId))
        return m_pack.startupScreenId;
    if (!m_config.homeScreenId.isEmpty())
        return m_config.homeScreenId;
    return m_pack.homeScreenId.isEmpty() ? m_pack.startupScreenId : m_pack.homeScreenId;
}

void Engine::bootChannel(const QString &channel)
{
    if (!onEngineThread("Engine::bootChannel"))
        return;
    const QString screen = bootScreen();
    m_tagBus.openChannel(channel);
    m_navigator.bootChannel(channel, screen);
    // Runs after the navigator has booted the channel, so channelScreenTags already counts the new
    // screen; closeChannel likewise calls it after removal.
    updateScan(false);
    const QString line = QStringLiteral("boot channel=%1 screen=%2").arg(channel, screen);
    // Displays that reconnect on and on are told per peer, as their inputs are.
    if (Session::sideOf(channel) == Session::Network)
        logNetworkSummarised(QStringLiteral("boot channel|%1|%2").arg(peerOfChannel(channel), screen), line);
    else
        logInfo(line);
}

// Lines with the same key are summarised together. bootChannel builds its key from peer and screen
// without the channel name, so one peer reconnecting under new channel names shares one entry.
void Engine::logNetworkSummarised(const QString &key, const QString &line)
{
    // The lambda holds its own copy of the line, so it stays valid if it is called after this
    // method has returned. A count of zero logs the line as it is; otherwise the count and time
    // span are added.
    m_networkInputs.note(key, [line](int more, int seconds) {
        logInfo(more == 0 ? line : RefusalSummary::withCount(line, more, seconds));
    });
}

// Holds are released and the onClose scripts run first, popups before the screen, because they
// need the channel's tags and navigation state. Only then is the channel dropped from the tag bus,
// the navigator and the per-channel tables.
void Engine::closeChannel(const QString &channel)
{
    if (!onEngineThread("Engine::closeChannel"))
        return;
    m_currentChannel = channel;
    releaseMomentaryHolds(channel, QString(), QStringLiteral("disconnect"));
    for (auto it = m_momentaryReleased.begin(); it != m_momentaryReleased.end();) {
        // The newline ends the channel name within the entry, so closing "net1" does not also
        // remove entries of "net10". erase already returns the next position, so only the other
        // branch advances.
        if (it->startsWith(channel + QLatin1Char('\n')))
            it = m_momentaryReleased.erase(it);
        else
            ++it;
    }
    closeAllPopups(channel);
    const QString cur = m_navigator.currentScreen(channel);
    if (!cur.isEmpty())
        runOnClose(channel, cur);
    m_tagBus.closeChannel(channel);
    m_navigator.removeChannel(channel);
    m_channelPeers.remove(channel);
    m_operatedChannels.remove(channel);
    updateScan(false);
}

void Engine::closeAllChannels()
{
    for (const QString &channel : m_navigator.channels())
        closeChannel(channel);
}

// Gathers every tag the screen could need by reading its definition, without running or drawing
// it. The result is cached per screen id, an empty set for an unknown screen included, so it holds
// only for the pack it was built from and the cache must be emptied when the pack changes.
QSet<QString> Engine::screenTags(const QString &screenId)
{
    const auto cached = m_screenTagCache.constFind(screenId);
    if (cached != m_screenTagCache.constEnd())
        return *cached;
    QSet<QString> tags;
    const auto screen = m_pack.screens.constFind(screenId);
    if (screen != m_pack.screens.constEnd()) {
        bool recipePanel = false;
        for (const Element &element : effectiveElements(screenId)) {
            for (const Binding &b : element.bindings) {
                if (!b.var.isEmpty())
                    tags.insert(b.var);
                if (!b.quality.isEmpty())
                    tags.insert(b.quality);
                for (const QString &ref : expressionRefs(b.expr))
                    tags.insert(ref);
            }
            for (const Action &a : element.actions) {
                if (!a.var.isEmpty())
                    tags.insert(a.var);
                if (a.cmd == QLatin1String("script")) {
                    // The inline text is the fallback: a library script with the given id replaces
                    // it, ignoring case and outer spaces, and if none matches the inline text is
                    // analysed.
                    QString text = a.value.toString();
                    if (!a.scriptId.trimmed().isEmpty()) {
                        for (const ScriptLibDef &lib : qAsConst(m_pack.scriptLibraries)) {
                            if (lib.id.compare(a.scriptId.trimmed(), Qt::CaseInsensitive) == 0) {
                                text = lib.source;
                                break;
                            }
                        }
                    }
                    addScriptRefs(tags, text);
                }
            }
            if (isSceneType(element.type)) {
                // The element's own properties are laid over the catalog defaults, so a prefix or
                // drivers that exist only in the defaults still yield tags.
                QVariantMap props = m_pack.catalog.find(element.type).defaultProps;
                for (auto it = element.props.cbegin(); it != element.props.cend(); ++it)
                    props.insert(it.key(), it.value());
                const QString prefix = props.value(QStringLiteral("varPrefix")).toString().trimmed();
                // The prefix is joined without a separator, so it must bring its own: prefix
                // "pump1." with variable " speed " gives the tag "pump1.speed".
                for (const SceneDriver &d : parseSceneDrivers(sceneDriversJson(props.value(QStringLiteral("drivers")))))
                    tags.insert(prefix + d.var.trimmed());
            }
            recipePanel = recipePanel || element.type == QLatin1String("RecipePanel");
        }
        // Parameters of all recipes are added, not those of one selected recipe, and once per
        // screen however many recipe panels it holds.
        if (recipePanel) {
            for (const RecipeDef &recipe : qAsConst(m_pack.recipes)) {
                for (const RecipeParam &param : recipe.params) {
                    if (!param.var.isEmpty())
                        tags.insert(param.var);
                }
            }
        }
        // A copy, so that appending the template's scripts does not change the screen definition
        // in the pack.
        QVector<ScreenScript> scripts = screen->scripts;
        const auto tpl = m_pack.screens.constFind(hmiResolveTemplateScreenId(*screen));
        if (tpl != m_pack.screens.constEnd())
            scripts += tpl->scripts;
        for (const ScreenScript &script : qAsConst(scripts))
            addScriptRefs(tags, resolveScriptSource(m_pack.scriptLibraries, script.scriptId, script.source));
    }
    m_screenTagCache.insert(screenId, tags);
    return tags;
}

bool Engine::isPasswordElement(const Element &element) const
{
    QVariantMap view = m_pack.catalog.find(element.type).defaultProps;
    for (auto it = element.props.cbegin(); it != element.props.cend(); ++it)
        view.insert(it.key(), it.value());
    // Set last so that a property that happens to be called "type" cannot hide the element's real
    // type from isPasswordInput.
    view.insert(QStringLiteral("type"), element.type);
    return isPasswordInput(view);
}

// Maps each tag shown in a password field to the type of that element, which passwordDots needs
// later. If several such fields use one tag, the last one visited decides the type.
const QHash<QString, QString> &Engine::passwordTags()
{
    if (m_passwordTagsKnown)
        return m_passwordTags;
    // A flag of its own rather than a test for an empty map, so a pack without password fields is
    // not searched again on each call.
    m_passwordTagsKnown = true;
    for (auto screen = m_pack.screens.cbegin(); screen != m_pack.screens.cend(); ++screen) {
        for (const Element &element : screenElements(screen.key())) {
            if (!isPasswordElement(element))
                continue;
            for (const Binding &b : element.bindings) {
                // Only bindings that feed the field's content count; a tag bound to, say, its
                // colour or visibility stays readable.
                if (!b.var.isEmpty() && (b.prop == QLatin1String("value") || b.prop == QLatin1String("text")))
                    m_passwordTags.insert(b.var, element.type);
            }
        }
    }
    return m_passwordTags;
}

QVariant Engine::shownValue(const QString &tagId, const QVariant &value)
{
    // The lookup goes through passwordTags(), which fills m_passwordTags on first use; the direct
    // access on the next line relies on that.
    const auto secret = passwordTags().constFind(tagId);
    return secret == m_passwordTags.constEnd() ? value : passwordDots(*secret, value);
}

void Engine::hidePasswordTags(QJsonArray &tags)
{
    if (passwordTags().isEmpty())
        return;
    for (int i = 0; i < tags.size(); ++i) {
        QJsonObject tag = tags.at(i).toObject();
        const QString id = tag.value(QStringLiteral("id")).toString();
        if (!m_passwordTags.contains(id))
            continue;
        tag.insert(QStringLiteral("v"), QJsonValue::fromVariant(shownValue(id, tag.value(QStringLiteral("v")).toVariant())));
        // toObject() gave a copy, so the changed tag must be put back at its index. Only "v"
        // differs; the other fields and the order stay.
        tags.replace(i, tag);
    }
}

// Each masked list keeps its length and order, so a sample's position still matches; lists of
// other tags are left untouched.
void Engine::hidePasswordSamples(QVariantMap &samples)
{
    for (auto it = samples.begin(); it != samples.end(); ++it) {
        if (!passwordTags().contains(it.key()))
            continue;
        QVariantList shown;
        for (const QVariant &value : it.value().toList())
            shown.append(shownValue(it.key(), value));
        it.value() = shown;
    }
}

// The stored history is not changed: the callback supplies replacement text for password tags
// during export and an empty string for the others.
QString Engine::trendCsv(const QString &trendId, qint64 from, qint64 to)
{
    return m_history.exportTrendCsv(trendId, from, to, [this](const TrendSample &sample) {
        return passwordTags().contains(sample.tagId) ? shownValue(sample.tagId, sample.value).toString() : QString();
    });
}

// Counts every popup in the stack, also those covered by another, whereas a view snapshot draws
// only the top one.
QSet<QString> Engine::channelScreenTags()
{
    QSet<QString> tags;
    for (const QString &channel : m_navigator.channels()) {
        tags.unite(screenTags(m_navigator.currentScreen(channel)));
        for (const QString &popup : m_navigator.popups(channel))
            tags.unite(screenTags(popup));
    }
    return tags;
}

// Fills the channel's own fields first, then takes one of three ways: frames without values when a
// login is missing, a copy of the view in shareFrom, or a full build through screenView.
ViewSnapshot Engine::buildViewSnapshot(const QString &channel, quint64 requestId, const ViewSnapshot *shareFrom,
                                       bool withTags, bool withTexts)
{
    ViewSnapshot snapshot;
    snapshot.requestId = requestId;
    snapshot.channel = channel;
    snapshot.packOk = m_packLoaded;
    snapshot.packError = m_lastLoadError;
    snapshot.fontFamily = m_pack.theme.fontFamily;
    snapshot.radius = m_pack.theme.radius;
    snapshot.sessionInfo = sessionInfo(channel);
    // Must come before the sharing branch, so that a channel without login is never given another
    // channel's values. The result depends on the session side, which is part of viewKey, so
    // channels with equal keys take the same way here.
    if (loginMissing(channel)) {
        snapshot.valuesWithheld = true;
        snapshot.screen = screenFrame(m_navigator.currentScreen(channel));
        snapshot.popup = screenFrame(m_navigator.topPopup(channel));
        return snapshot;
    }
    const auto tagList = [&]() {
        QJsonArray tags = m_tagBus.snapshotJson(m_tagBus.ids(), channel);
        if (withTexts)
            hidePasswordTags(tags);
        return tags;
    };
    if (shareFrom) {
        // The tag list is shared separately from the view: if the bus has any session tags, it is
        // built anew for this channel even when the view itself can be copied.
        if (withTags)
            snapshot.tags = m_tagBus.hasSessionTags() || shareFrom->tags.isEmpty() ? tagList() : shareFrom->tags;
        snapshot.screen = shareFrom->screen;
        snapshot.popup = shareFrom->popup;
        snapshot.screenTexts = shareFrom->screenTexts;
        snapshot.popupTexts = shareFrom->popupTexts;
        snapshot.viewTags = shareFrom->viewTags;
        snapshot.trendInView = shareFrom->trendInView;
        snapshot.viewId = shareFrom->viewId;
        return snapshot;
    }
    m_viewChannel = channel;
    if (withTags)
        snapshot.tags = tagList();
    ViewCollector collector;
    // Points to a local object while screenView collects into it, so it must be cleared before
    // returning; m_viewChannel likewise names the channel only during the build.
    m_viewCollector = &collector;
    const QString cur = m_navigator.currentScreen(channel);
    if (!cur.isEmpty() && m_pack.hasScreen(cur))
        snapshot.screen = screenView(cur, withTexts ? &snapshot.screenTexts : nullptr);
    const QString top = m_navigator.topPopup(channel);
    if (!top.isEmpty() && m_pack.hasScreen(top))
        snapshot.popup = screenView(top, withTexts ? &snapshot.popupTexts : nullptr);
    m_viewCollector = nullptr;
    m_viewChannel.clear();
    snapshot.viewTags = collector.tags;
    snapshot.trendInView = collector.trend;
    // Each full build gets a new number, and shared copies carry the same one, so equal ids mean
    // the same built view.
    snapshot.viewId = ++m_viewBuildCounter;
    return snapshot;
}

// A view reads the channel only through its session side, its language and
// the values of session tags; the first two are in the key, a view that read
// a session tag is never shared.
QString Engine::viewKey(const QString &channel) const
{
    // A channel without a language of its own falls back to the operator's; trimming lets "de" and
    // "de " share one view.
    const QString language = m_channelLanguages.value(channel, m_config.operatorLocale).trimmed();
    return m_navigator.currentScreen(channel) + QLatin1Char('\n') + m_navigator.topPopup(channel) + QLatin1Char('\n')
           + QString::number(int(Session::sideOf(channel))) + QLatin1Char('\n') + language;
}

void Engine::requestViewSnapshot(const QString &channel, quint64 requestId)
{
    if (!onEngineThread("Engine::requestViewSnapshot"))
        return;
    emit viewSnapshotReady(buildViewSnapshot(channel, requestId));
}

// Request ids follow the order of the list: starting at 10, three channels get 10, 11 and 12. If
// all three have equal keys and read no session tag, the view is built once and copied twice.
void Engine::requestViewSnapshots(const QStringList &channels, quint64 firstRequestId, bool withTags)
{
    if (!onEngineThread("Engine::requestViewSnapshots"))
        return;
    // Built back to back in one call, so no event changes the state between them.
    QHash<QString, ViewSnapshot> shareable;
    quint64 requestId = firstRequestId;
    for (const QString &channel : channels) {
        const QString key = viewKey(channel);
        const auto same = shareable.constFind(key);
        // The pointer leads into the hash and is used only during this call; the insert that could
        // move the entries comes afterwards.
        ViewSnapshot snapshot =
            buildViewSnapshot(channel, requestId++, same == shareable.constEnd() ? nullptr : &*same, withTags, true);
        // viewTags holds what the build actually read, so whether a view may be shared is known
        // only after it has been built.
        if (same == shareable.constEnd() && !m_tagBus.anySessionTag(snapshot.viewTags))
            shareable.insert(key, snapshot);
        emit viewSnapshotReady(snapshot);
    }
}

QJsonObject Engine::diagnostics() const
{
    QJsonObject report = infoJson();
    QJsonArray channels;
    // Channels are listed with their full popup stack, so the report also names popups hidden
    // beneath the top one.
    for (const QString &channel : m_navigator.channels()) {
        channels.append(QJsonObject{{QStringLiteral("channel"), channel},
                                    {QStringLiteral("screen"), m_navigator.currentScreen(channel)},
                                    {QStringLiteral("popups"), QJsonArray::fromStringList(m_navigator.popups(channel))}});
    }
    QJsonArray external;
    for (const QString &tag : m_externalTags)
        external.append(tag);
    // Tag sets are given as counts, except the external tags, which are listed by name. Without a
    // provider the connections are an empty array, so the key is there in either case.
    report.insert(QStringLiteral("scan"),
                  QJsonObject{{QStringLiteral("onDemand"), m_config.scanOnDemand},
                              {QStringLiteral("deviceTags"), m_deviceTags.size()},
                              {QStringLiteral("alwaysTags"), m_alwaysTags.size()},
                              {QStringLiteral("activeTags"), m_activeTags.size()},
                              {QStringLiteral("externalTags"), external},
                              {QStringLiteral("connections"), m_provider ? m_provider->connectionStatus() : QJsonArray()},
                              {QStringLiteral("channels"), channels}});
    report.insert(QStringLiteral("services"), m_services.statusJson(m_externalWriteCounts));
    report.insert(QStringLiteral("history"),
                  QJsonObject{{QStringLiteral("recording"), m_history.recording()},
                              {QStringLiteral("problem"), m_history.notRecordingReason()},
                              {QStringLiteral("unwrittenAuditRows"), m_history.unwrittenAuditRows()}});
    // Read once so that "written" and "reason" agree: an empty reason means the log is being
    // written.
    const QString logHalt = logHaltReason();
    report.insert(QStringLiteral("log"),
                  QJsonObject{{QStringLiteral("written"), logHalt.isEmpty()},
                              {QStringLiteral("reason"), logHalt},
                              {QStringLiteral("rotation"), logRotationProblem()}});
    return report;
}

} // namespace Hmi
