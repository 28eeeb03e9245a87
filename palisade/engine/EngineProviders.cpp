// The engine's side of the live values: which provider runs, how the tag bus
// is seeded, and which tags the provider polls.
#include "Engine.h"

#include <palisade/providers/PlcProvider.h>
#include <palisade/providers/SimProvider.h>
#include <palisade/shell/RuntimeLog.h>

#include <hmi-schema/script/ScriptAnalyzer.h>

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace Hmi {

namespace {

bool sameText(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Types are matched without regard to case. Everything other than BOOL and STRING, including an
// empty or unknown type, starts as the integer 0, so a floating-point tag also begins with an int
// inside its QVariant.
QVariant defaultInitial(const QString &type)
{
    const QString upper = type.toUpper();
    if (upper == QLatin1String("BOOL"))
        return false;
    if (upper == QLatin1String("STRING"))
        return QString();
    return 0;
}

bool isOneOf(const QString &text, std::initializer_list<const char *> words)
{
    return std::any_of(words.begin(), words.end(), [&text](const char *w) { return sameText(text, w); });
}

} // namespace

// Runs only on the engine thread and returns false elsewhere with nothing changed. Calling it
// while a provider is running is a restart, because stopProviders tears the old one down first.
bool Engine::startProviders()
{
    if (!onEngineThread("Engine::startProviders"))
        return false;
    stopProviders();

    QString setting = m_config.provider;
    // The sim flag outranks a configured provider, and only the local setting changes, so
    // m_config.provider keeps its text. The automatic choice does write m_config.provider but
    // leaves providerExplicit false, which is how isOffline tells the two apart. For example, two
    // enabled connections of which one has a blank driver count as 1 and select "plc".
    if (m_config.sim) {
        setting = QStringLiteral("sim");
    } else if (!m_config.providerExplicit) {
        int count = 0;
        for (const ConnectionDef &c : qAsConst(m_connectionDefs)) {
            if (c.enabled && !c.driver.trimmed().isEmpty())
                ++count;
        }
        setting = count == 0 ? QStringLiteral("sim") : QStringLiteral("plc");
        m_config.provider = setting;
        logInfo(QStringLiteral("provider auto=%1 driver connections=%2 offline=%3")
                    .arg(setting)
                    .arg(count)
                    .arg(m_config.offline ? 1 : 0));
    }

    if (setting == QLatin1String("plc"))
        m_provider = std::make_unique<PlcProvider>(m_pack.root);
    else
        m_provider = std::make_unique<SimProvider>();
    m_provider->start(&m_tagBus, m_config, &m_connectionDefs, &m_tagDefs);
    m_providerName = m_provider->name();
    m_actions.provider = m_provider.get();
    // Forced because the new provider has not been given a tag set yet. After a restart the
    // computed set can equal m_activeTags, and an unforced call would then return before reaching
    // setActiveTags.
    updateScan(true);

    // Under "plc" an enabled connection keeps the quality it already has; only disabled ones are
    // overwritten here.
    for (auto it = m_connectionDefs.begin(); it != m_connectionDefs.end(); ++it) {
        if (!it->enabled)
            it->quality = QStringLiteral("bad");
        else if (setting == QLatin1String("sim"))
            it->quality = QStringLiteral("good");
    }

    m_alarms.evaluate(&m_tagBus);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    m_tasks.prime(&m_tagBus, now);
    m_tasks.setStarted(true);
    m_tasks.runOnStart(this);
    // Primed a second time because the start tasks have just run and may have changed the bus;
    // both calls use the same timestamp.
    m_tasks.prime(&m_tagBus, now);
    m_tickTimer.start();
    m_taskTimer.start();
    m_providersStopped = false;
    logInfo(QStringLiteral("provider=%1").arg(m_providerName));
    // The gate opens only once the provider, alarms and tasks are set up, and the services start
    // after it. stopProviders begins by undoing these two steps, gate first.
    m_writeGate.open();
    m_services.start(serviceHooks());
    return true;
}

// May be called repeatedly, and startProviders calls it on every start. Off the engine thread it
// does nothing.
void Engine::stopProviders()
{
    if (!onEngineThread("Engine::stopProviders"))
        return;
    m_writeGate.close();
    m_services.stop();
    // Keeps a repeated stop from closing channels and running the stop tasks twice. This block
    // comes before the provider is released, so the stop tasks still run with it in place.
    if (!m_providersStopped) {
        if (m_packLoaded)
            closeAllChannels();
        m_tasks.runOnStop(this);
        m_tasks.setStarted(false);
    }
    // Advances on every call, including the one made at the beginning of a start, so the number
    // does not count real shutdowns.
    m_packGeneration.fetchAndAddOrdered(1);
    flushDragAudit();
    m_externalRefusals.flush(true);
    m_networkInputs.flush(true);
    m_networkRefusals.flush(true);
    m_providersStopped = true;
    m_tickTimer.stop();
    m_taskTimer.stop();
    if (m_provider) {
        m_provider->stop();
        m_provider.reset();
    }
    // The actions hold a raw pointer to the provider owned by m_provider, so it has to be cleared
    // whenever that object is destroyed.
    m_actions.provider = nullptr;
    m_providerName.clear();
}

// Turns tags that no connection maps into internal ones. It has to run before seedTagBus, which
// reads the kind to decide whether a tag can go stale. A map entry on a disabled connection still
// counts as a binding.
void Engine::internalizeUnboundTags()
{
    QSet<QString> bound;
    for (const ConnectionDef &c : qAsConst(m_connectionDefs)) {
        for (const ConnectionMapEntry &m : c.maps)
            bound.insert(m.tag);
    }
    // Sorted, so the ids the log names do not change from run to run.
    QStringList ids = m_tagDefs.keys();
    std::sort(ids.begin(), ids.end());
    QStringList changed;
    for (const QString &id : qAsConst(ids)) {
        TagDef &tag = m_tagDefs[id];
        if (sameText(tag.kind, "internal") || sameText(tag.scope, "session") || bound.contains(id))
            continue;
        tag.kind = QStringLiteral("internal");
        tag.timeoutMs = 0;
        changed.append(id);
    }
    if (!changed.isEmpty()) {
        logInfo(QStringLiteral("unbound tags treated as internal count=%1 first=%2")
                    .arg(changed.size())
                    .arg(changed.mid(0, 8).join(QLatin1Char(','))));
    }
}

void Engine::seedTagBus()
{
    const bool sim = m_config.sim || m_config.provider == QLatin1String("sim");
    m_tagBus.resetSessionTags();
    for (const TagDef &tag : qAsConst(m_tagDefs)) {
        const QVariant initial = tag.init.isValid() ? tag.init : defaultInitial(tag.type);
        m_tagBus.seed(tag.id, initial);
        const bool session = sameText(tag.scope, "session");
        if (session)
            m_tagBus.setSessionTag(tag.id, true);
        // A missing or negative timeout becomes 800, and the next test can then cancel it. A
        // connected device tag with timeoutMs 0 gets 800 and one with 2500 keeps 2500, while both
        // get 0 under simulation. Internalized tags also carry timeoutMs 0, and it is their kind
        // that brings them back to 0 here.
        int staleness = tag.timeoutMs > 0 ? tag.timeoutMs : 800;
        if (sameText(tag.kind, "internal") || session || sim || tag.connectionId.isEmpty())
            staleness = 0;
        m_tagBus.configure(tag.id, staleness);
        // Tags without a staleness limit are good from the outset with their initial value. The
        // others are only seeded here and get no good quality from this method.
        if (staleness == 0)
            m_tagBus.put(tag.id, initial, QStringLiteral("good"));
    }
}

// Rebuilds the sets updateScan works from and empties the caches derived from the pack. Nothing is
// sent to the provider until updateScan runs. m_alwaysTags may hold tags that no connection maps,
// since updateScan filters them out.
void Engine::rebuildScanSets()
{
    m_screenTagCache.clear();
    m_passwordTags.clear();
    m_passwordTagsKnown = false;
    m_activeTags.clear();
    m_deviceTags.clear();
    m_alwaysTags.clear();
    for (const ConnectionDef &c : qAsConst(m_connectionDefs)) {
        for (const ConnectionMapEntry &m : c.maps)
            m_deviceTags.insert(m.tag);
    }
    for (const AlarmDef &alarm : qAsConst(m_pack.alarmDefs)) {
        if (!alarm.var.isEmpty())
            m_alwaysTags.insert(alarm.var);
    }
    for (const QString &tag : m_trends.bufferedTagIds())
        m_alwaysTags.insert(tag);
    for (const TrendDef &trend : qAsConst(m_pack.trends)) {
        for (const TrendPen &pen : trend.pens) {
            if (!pen.var.isEmpty())
                m_alwaysTags.insert(pen.var);
        }
    }
    ScriptAnalyzeContext context;
    for (const TagDef &tag : qAsConst(m_tagDefs))
        context.knownTags.insert(tag.id);
    for (const TaskDef &task : qAsConst(m_pack.tasks)) {
        for (const QString &tag : task.tags)
            m_alwaysTags.insert(tag);
        QString source = task.source;
        if (!task.scriptId.isEmpty()) {
            // A matching library replaces the task's inline source. If none matches, the inline
            // source is still analyzed, and if several share the id the last one wins.
            for (const ScriptLibDef &lib : qAsConst(m_pack.scriptLibraries)) {
                if (lib.id == task.scriptId)
                    source = lib.source;
            }
        }
        if (source.trimmed().isEmpty())
            continue;
        const ScriptAnalyzeResult result = analyzeScript(source, context);
        for (const ScriptRef &ref : result.refs) {
            if (ref.kind == RefTag && !ref.name.isEmpty())
                m_alwaysTags.insert(ref.name);
        }
    }
    for (const TagDef &tag : qAsConst(m_tagDefs)) {
        if (tag.scanAlways)
            m_alwaysTags.insert(tag.id);
    }
    m_alwaysTags.unite(m_externalTags);
}

void Engine::updateScan(bool force)
{
    if (!m_provider)
        return;
    QSet<QString> scan;
    if (m_config.scanOnDemand) {
        scan = m_alwaysTags;
        scan.unite(channelScreenTags());
        // Iterates over a copy because the loop inserts into scan. Quality tags are therefore
        // followed one level only: if A names Q and Q names R, wanting A adds Q but not R.
        const QSet<QString> wanted = scan;
        for (const QString &id : wanted) {
            const auto def = m_tagDefs.constFind(id);
            if (def != m_tagDefs.constEnd() && !def->qualityVar.isEmpty())
                scan.insert(def->qualityVar);
        }
        // Done last so that quality tags are filtered too; only tags mapped by a connection reach
        // the provider.
        scan.intersect(m_deviceTags);
    } else {
        scan = m_deviceTags;
    }
    if (!force && scan == m_activeTags)
        return;
    m_activeTags = scan;
    m_tagBus.setActive(m_config.scanOnDemand, scan);
    m_provider->setActiveTags(scan);
    logInfo(QStringLiteral("scan active=%1/%2 always=%3 channels=%4")
                .arg(m_activeTags.size())
                .arg(m_deviceTags.size())
                .arg(m_alwaysTags.size())
                .arg(m_navigator.channels().size()));
}

// A last write error of "connection offline" wins over everything else, even a chosen simulation.
// Otherwise one enabled connection that is not "good" is enough to be offline.
bool Engine::isOffline() const
{
    // Only a chosen simulation counts as online by itself: a pack whose
    // connections are all disabled still reads as offline under the automatic
    // choice of the simulated provider.
    if (m_lastWriteError == QLatin1String("connection offline"))
        return true;
    if (m_config.sim || (m_config.providerExplicit && m_config.provider == QLatin1String("sim")))
        return false;
    bool anyEnabled = false;
    for (const ConnectionDef &c : qAsConst(m_connectionDefs)) {
        if (!c.enabled)
            continue;
        anyEnabled = true;
        if (c.quality != QLatin1String("good"))
            return true;
    }
    // Reached when no enabled connection is bad. With none enabled, a pack that defines
    // connections is offline and a pack without any is online.
    return anyEnabled ? false : !m_connectionDefs.isEmpty();
}

bool Engine::valuesMatch(const QString &a, const QString &b)
{
    if (a.compare(b, Qt::CaseInsensitive) == 0)
        return true;
    bool okA = false;
    bool okB = false;
    // Adding 1 lets the relative tolerance work near zero. For 0 and 1e-13 the shifted values
    // differ by about 1e-13, which times 1e12 is 0.1, below the smaller value 1, so they match.
    // Unshifted, the smaller value would be 0 and only exact equality could pass.
    const double x = a.trimmed().toDouble(&okA) + 1.0;
    const double y = b.trimmed().toDouble(&okB) + 1.0;
    if (okA && okB) {
        const double smaller = std::min(std::fabs(x), std::fabs(y));
        return x == y || smaller >= 1e12 * std::fabs(x - y);
    }
    // Reached only when at least one side is not a number, so "1" against "0" has been settled
    // above. The word in b picks the group that a must belong to: "on" matches "true", but "2"
    // does not.
    if (isOneOf(b, {"true", "1", "on"}))
        return isOneOf(a, {"1", "true", "on"});
    if (isOneOf(b, {"false", "0", "off"}))
        return isOneOf(a, {"0", "false", "off"});
    return false;
}

} // namespace Hmi
