// Scripts: element actions through the action runner, screen and task
// scripts, the compiled program cache, the run limits and the statistics.

#include "Engine.h"
#include "EngineScriptHost.h"
#include "Session.h"

#include <palisade/shell/RuntimeLog.h>

#include <hmi-schema/HmiSchema.h>
#include <hmi-schema/script/ScriptLibrary.h>

#include <QDateTime>
#include <QJsonArray>

namespace Hmi {

namespace {

// When the cache is full it is emptied as a whole, and the scripts still in use are compiled again
// on their next run.
constexpr int kScriptCacheMax = 256;
// The oldest errors are dropped first, so a script that keeps failing cannot grow the list without
// end.
constexpr int kRecentScriptErrorsMax = 20;

// Tags of these types are known to the script analysis but denied, whatever their scriptAccess
// says.
bool isWideType(const QString &type)
{
    const QString t = type.toUpper();
    return t == QLatin1String("LINT") || t == QLatin1String("ULINT") || t == QLatin1String("LWORD")
           || t == QLatin1String("LREAL");
}

} // namespace

// Gives the action runner pointers to the engine's own members and callbacks into its methods, so
// an action takes the same path as a direct call: a tag write, for one, ends in validatedWrite.
// The runner holds addresses, not copies, so it must not be used once this engine is gone.
void Engine::bindActionRunner()
{
    m_actions.tagBus = &m_tagBus;
    m_actions.navigator = &m_navigator;
    m_actions.pack = &m_pack;
    m_actions.onWrite = [this](const QString &tagId, const QVariant &value) { return validatedWrite(tagId, value); };
    m_actions.onGotoScreen = [this](const QString &channel, const QString &id) { return gotoScreen(channel, id); };
    m_actions.onOpenPopup = [this](const QString &channel, const QString &id) { return openPopup(channel, id); };
    m_actions.onPrevScreen = [this](const QString &channel) { return prevScreen(channel); };
    m_actions.onClosePopup = [this](const QString &channel) { return closePopup(channel); };
    m_actions.onLogin = [this](const QString &user, const QString &secret) { return login(user, secret); };
    m_actions.onLogout = [this]() { logout(); };
    m_actions.onMomentaryClick = [this](const QString &channel, const QString &tagId) {
        return momentaryClick(channel, tagId);
    };
    // The callback has no parameters for the tag that caused the event or its values. They are
    // taken from the m_event members, which must therefore be set before the action runs.
    m_actions.onRunScript = [this](const QString &channel, const QString &source, const QString &event,
                                   const QString &screenId, const QString &elementId) {
        ScriptCtxSnapshot ctx;
        ctx.channel = channel;
        ctx.screenId = screenId;
        ctx.elementId = elementId;
        ctx.event = event;
        // Inside a faceplate the element id is itself the path of the instance.
        if (elementId.startsWith(QLatin1String("fp/")))
            ctx.instancePath = elementId;
        ctx.tag = m_eventTag;
        ctx.value = m_eventValue;
        ctx.oldValue = m_eventOldValue;
        return runJsScript(channel, source, ctx);
    };
}

// Collects the names a script is checked against when it is compiled. runJsScript asks for it only
// on a cache miss, so a cached program keeps the judgement made with the definitions of that
// moment.
ScriptAnalyzeContext Engine::scriptAnalyzeContext(const ScriptCtxSnapshot &ctx) const
{
    ScriptAnalyzeContext context;
    context.event = ctx.event;
    context.screenId = ctx.screenId;
    context.elementId = ctx.elementId;
    context.instancePath = ctx.instancePath;
    context.scriptName = ctx.event;
    context.triggerTags = m_runningTaskTags;
    context.checkSymbols = true;
    context.allowPlaceholders = false;
    for (auto it = m_tagDefs.cbegin(); it != m_tagDefs.cend(); ++it) {
        // A tag whose id is not valid is left out, so it does not count as known.
        if (!isValidId(it.key()))
            continue;
        context.knownTags.insert(it.key());
        // A denied tag is in both sets, so the analysis can tell "exists but not allowed" from
        // "does not exist".
        if (it->scriptAccess.compare(QLatin1String("deny"), Qt::CaseInsensitive) == 0 || isWideType(it->type))
            context.deniedTags.insert(it.key());
    }
    for (const QString &id : m_pack.screenIds())
        context.knownScreens.insert(id);
    for (const AlarmDef &alarm : m_pack.alarmDefs)
        context.knownAlarms.insert(alarm.id);
    return context;
}

// The one way to run script text: screen, element and task scripts all end here. It fills gaps in
// its own copy of the context, takes the program from the cache or compiles it, runs it, and
// records the outcome. False means the script failed or the call came from another thread.
bool Engine::runJsScript(const QString &channel, const QString &source, ScriptCtxSnapshot ctx)
{
    if (!onEngineThread("Engine::runJsScript"))
        return false;
    m_currentChannel = channel;
    if (ctx.channel.isEmpty())
        ctx.channel = channel;
    if (ctx.event.isEmpty())
        ctx.event = QStringLiteral("click");
    if (ctx.instancePath.isEmpty() && ctx.elementId.startsWith(QLatin1String("fp/")))
        ctx.instancePath = ctx.elementId;
    QString what = QStringLiteral("script");
    // The first name that is not empty describes the run: the element "btn1" on the screen "main"
    // gives "script:main/btn1", and a screen script without an element gives "script:main/onOpen".
    for (const QString &candidate : {ctx.instancePath, ctx.elementId, ctx.event}) {
        if (!candidate.isEmpty()) {
            what = candidate;
            break;
        }
    }
    const QString origin =
        QStringLiteral("script:%1/%2").arg(ctx.screenId.isEmpty() ? QStringLiteral("-") : ctx.screenId, what);
    // Put back on both ways out, so a run started from within another one leaves the outer
    // script's origin as it was.
    const QString savedOrigin = m_scriptOrigin;
    m_scriptOrigin = origin;
    EngineScriptHost host(this, channel, origin, ctx.instancePath);

    // A control character between the parts keeps "a" with "bc" apart from "ab" with "c".
    const QChar sep(0x1F);
    // The context is part of the key, not only the source, because the analysis depends on it: the
    // same text may be valid for one element or set of trigger tags and not for another. A new
    // field in scriptAnalyzeContext that varies from run to run belongs here too.
    const QString key = QStringList{ctx.event, ctx.screenId, ctx.elementId, ctx.instancePath,
                                    m_runningTaskTags.join(QLatin1Char(',')), source}
                            .join(sep);
    ScriptProgramPtr program = m_scriptCache.value(key);
    if (!program) {
        if (m_scriptCache.size() >= kScriptCacheMax)
            m_scriptCache.clear();
        program = compileScript(source, scriptAnalyzeContext(ctx));
        // Stored whatever the compilation found, so a faulty script is not analysed again at each
        // event.
        m_scriptCache.insert(key, program);
    }
    const ScriptRunResult result = executeScript(*program, ctx, &host, m_scriptLimits);
    // Done after every run, before the result is judged, so a script that fails halfway does not
    // hold back what it had already written.
    flushPlcWrites();

    const bool ok = result.ok && !result.hasError;
    // A timeout is counted here and again among the failures below, so the failure count includes
    // the timeouts.
    if (!ok && result.code == QLatin1String("SCR-020"))
        ++m_scriptStats.timeouts;
    m_scriptStats.lastElapsedMs = result.elapsedMs;
    m_scriptStats.lastCpuMs = result.cpuMs;
    m_scriptStats.lastSteps = result.steps;
    m_scriptStats.lastOk = ok;
    m_scriptStats.lastSource = origin;
    m_scriptStats.lastAtMs = QDateTime::currentMSecsSinceEpoch();
    ++m_scriptStats.runs;
    if (ok) {
        m_scriptStats.lastError.clear();
        m_scriptOrigin = savedOrigin;
        return true;
    }
    ++m_scriptStats.failures;
    m_scriptStats.lastError = result.code + QLatin1Char(' ') + result.message;
    logWarn(QStringLiteral("script failed %1").arg(m_scriptStats.lastError));
    // The first diagnostic is preferred for the audit; without one, the code and message have to
    // do.
    QString detail = result.diagnostics.isEmpty() ? m_scriptStats.lastError : formatScriptDiag(result.diagnostics.first());
    if (!ctx.instancePath.isEmpty())
        detail += QLatin1Char(' ') + ctx.instancePath;
    // A screen script has no element, so its errors are filed under the screen.
    const QString target = ctx.elementId.isEmpty() ? ctx.screenId : ctx.elementId;
    m_scriptStats.recentErrors.append(ScriptErrorRecord{m_scriptStats.lastAtMs, result.code,
                                                        result.message.isEmpty() ? detail : result.message, origin,
                                                        target});
    while (m_scriptStats.recentErrors.size() > kRecentScriptErrorsMax)
        m_scriptStats.recentErrors.removeFirst();
    audit(QStringLiteral("script_error"), target, detail);
    m_scriptOrigin = savedOrigin;
    return false;
}

// Runs the scripts of one event, those of the screen's template before its own, so the screen's
// script finds what the template has set up. An unknown screen, or a channel that may not operate,
// runs nothing.
void Engine::runScreenScripts(const QString &screenId, const QString &channel, const QString &event)
{
    const auto screen = m_pack.screens.constFind(screenId);
    // A network client that may not operate (before its login, or as a viewer) runs no code by opening a screen.
    if (screen == m_pack.screens.constEnd() || !channelMayOperate(channel))
        return;
    // Set before the first script, as the runner handles them as actions of this screen.
    m_actions.actionScreen = screenId;
    const auto runAll = [&](const ScreenDef &owner) {
        for (const ScreenScript &script : owner.scripts) {
            if (script.event != event)
                continue;
            const QString text = resolveScriptSource(m_pack.scriptLibraries, script.scriptId, script.source);
            // The id passed on is that of the opened screen even when the script belongs to the
            // template, so a template script sees the screen it serves. The element id stays
            // empty.
            if (!text.trimmed().isEmpty())
                m_actions.runScript(channel, text, event, screenId, QString());
        }
    };
    const QString tpl = hmiResolveTemplateScreenId(*screen);
    const auto templ = m_pack.screens.constFind(tpl);
    // The reference counts only if it names an existing screen of the kind "template"; otherwise
    // just the screen's own scripts run.
    if (!tpl.isEmpty() && templ != m_pack.screens.constEnd()
        && templ->kind.compare(QLatin1String("template"), Qt::CaseInsensitive) == 0)
        runAll(*templ);
    runAll(*screen);
}

void Engine::runOnOpen(const QString &channel, const QString &screenId)
{
    if (!onEngineThread("Engine::runOnOpen"))
        return;
    m_currentChannel = channel;
    runScreenScripts(screenId, channel, QStringLiteral("onOpen"));
}

// The audit entry comes after the scripts, so what they did stands before it in the trail.
void Engine::runOnClose(const QString &channel, const QString &screenId)
{
    if (!onEngineThread("Engine::runOnClose"))
        return;
    m_currentChannel = channel;
    runScreenScripts(screenId, channel, QStringLiteral("onClose"));
    // A display that only connected and left did nothing the trail must keep.
    if (Session::sideOf(channel) != Session::Network || m_operatedChannels.contains(channel))
        audit(QStringLiteral("onClose"), screenId, QString());
}

// Runs a task with an empty channel, since no display started it. Context fields the caller has
// set win over those of the task. False also means that the task has no script text, so it is not
// proof of a script error.
bool Engine::runTaskScript(const TaskDef &task, ScriptCtxSnapshot ctx)
{
    if (!onEngineThread("Engine::runTaskScript"))
        return false;
    // runJsScript reads the trigger tags from this member, for the cache key and the analysis. It
    // has to be set before the run and cleared on each way out, or the next screen script would be
    // analysed with this task's tags.
    m_runningTaskTags = task.tags;
    if (ctx.event.isEmpty())
        ctx.event = task.event;
    if (ctx.elementId.isEmpty())
        ctx.elementId = task.id;
    if (ctx.screenId.isEmpty())
        ctx.screenId = QStringLiteral("task");
    const QString text = resolveScriptSource(m_pack.scriptLibraries, task.scriptId, task.source);
    if (text.trimmed().isEmpty()) {
        m_runningTaskTags.clear();
        return false;
    }
    const bool result = runJsScript(QString(), text, ctx);
    m_runningTaskTags.clear();
    return result;
}

void Engine::noteTaskSuspended(const QString &taskId, unsigned seconds)
{
    emit taskSuspended(taskId, tr("Task %1 timed out repeatedly; retrying in %2 s.").arg(taskId).arg(seconds));
}

// Adds the figures of the last run and the running totals to the object the caller is building;
// keys already in it under these names are overwritten.
void Engine::addScriptStats(QJsonObject &info) const
{
    info.insert(QStringLiteral("lastScriptElapsedMs"), m_scriptStats.lastElapsedMs);
    info.insert(QStringLiteral("lastScriptCpuMs"), m_scriptStats.lastCpuMs);
    info.insert(QStringLiteral("lastScriptSteps"), m_scriptStats.lastSteps);
    info.insert(QStringLiteral("lastScriptOk"), m_scriptStats.lastOk);
    info.insert(QStringLiteral("lastScriptError"), m_scriptStats.lastError);
    info.insert(QStringLiteral("lastScriptSource"), m_scriptStats.lastSource);
    // A JSON number is kept as a double here, which holds milliseconds since 1970 exactly, as they
    // are far below 2 to the power of 53.
    info.insert(QStringLiteral("lastScriptAtMs"), static_cast<double>(m_scriptStats.lastAtMs));
    info.insert(QStringLiteral("scriptRunCount"), m_scriptStats.runs);
    info.insert(QStringLiteral("scriptFailCount"), m_scriptStats.failures);
    info.insert(QStringLiteral("scriptTimeoutCount"), m_scriptStats.timeouts);
    QJsonArray recent;
    // New errors are appended at the end, so walking backwards lists the latest one first.
    for (auto it = m_scriptStats.recentErrors.crbegin(); it != m_scriptStats.recentErrors.crend(); ++it)
        recent.append(QJsonObject{{QStringLiteral("tsMs"), static_cast<double>(it->tsMs)},
                                  {QStringLiteral("code"), it->code},
                                  {QStringLiteral("message"), it->message},
                                  {QStringLiteral("source"), it->source},
                                  {QStringLiteral("target"), it->target}});
    info.insert(QStringLiteral("recentScriptErrors"), recent);
}

} // namespace Hmi
