/*
 * Reports the runtime state of a PLC and lists its call paths, and holds the look-ups that turn
 * plc_name, module_path and call_path into a PLC and an editor or open VarMonitor. A request
 * settles its PLC first through resolveTargetPlc; resolveDebugModule then takes the breakpoint
 * hit, the main program or an FB/FC instance, matching the compiled call paths against the open
 * monitors. A look-up that fails fills a JSON failure which the caller returns as the answer. The
 * code here only reads project and PLC state and starts or stops nothing.
 */
#include "DebugDiagnosisActions.h"

#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolJson.h>
#include <agent/tools/ToolUtil.h>

#include <agent/session/AgentSession.h>
#include <frames/ProgramEditorFrame.h>
#include <project/FBVarMonitorForm.h>
#include <project/HmiDevice.h>
#include <project/PLC_Project.h>
#include <project/PlcDebugger.h>
#include <project/ProjectMag.h>

#include <QCoreApplication>

namespace {

// Bounds the whole list: the Main entry and the FB instances count too, and the FC instances get
// what is left.
constexpr int kCallPathCap = 40;
// Building and normalising a path both join with this text, so a listed call_path can be passed
// back and compared as it is.
const QString kCallPathSeparator = QStringLiteral(" > ");

QString tr(const char *text)
{
    return QCoreApplication::translate("DebugDiagnosisActions", text);
}

// Not translated, because it is also accepted as a module_path and serves as a call_path in the
// answers.
QString mainLabel()
{
    return QStringLiteral("Main");
}

QJsonObject callPathEntry(const QString &modulePath, const QString &callPath, const QString &instance,
                          const QString &kind)
{
    return QJsonObject{{QStringLiteral("module_path"), modulePath},
                       {QStringLiteral("call_path"), callPath},
                       {QStringLiteral("inst_name"), instance},
                       {QStringLiteral("pou_kind"), kind}};
}

// Uses mainFrame() without a test, so the caller must have checked it, as resolveDebugModule does.
DebugModuleTarget mainTarget(const PLC_Project *plc)
{
    DebugModuleTarget target;
    target.editorFrame = plc->mainFrame();
    target.modulePath = plc->mainFrame()->fullPath(true);
    target.callPath = mainLabel();
    target.pouKind = QStringLiteral("PROGRAM");
    return target;
}

DebugModuleTarget monitorTarget(FBVarMonitorForm *monitor)
{
    DebugModuleTarget target;
    target.varMonitor = monitor;
    // The editor is the monitor's own block copy; targetOfBreakpointHit relies on that same frame
    // to tell which instance was hit.
    target.editorFrame = monitor->blockCopy();
    target.modulePath = monitor->pouPath();
    target.callPath = monitor->callPathText();
    target.pouKind = monitor->isFunction() ? QStringLiteral("FC") : QStringLiteral("FB");
    return target;
}

// Infers the module from the frame the debugger has marked. Returns false and leaves target
// untouched when there is no debugger or no marked frame.
bool targetOfBreakpointHit(PLC_Project *plc, DebugModuleTarget *target)
{
    ProgramEditorFrame *hit = plc->debugger() ? plc->debugger()->markedFrame() : nullptr;
    if (!hit)
        return false;
    // Empty filters pass every open monitor. These come first because a hit inside a block copy
    // belongs to one instance, whose call path only the monitor knows.
    for (FBVarMonitorForm *monitor : DebugDiagnosisActions::findOpenVarMonitors(plc, QString(), QString())) {
        if (monitor->blockCopy() == hit) {
            *target = monitorTarget(monitor);
            return true;
        }
    }
    // The hit is in no open monitor's copy, so the frame speaks for itself: the main frame gets
    // the call path "Main", another frame its own full path.
    target->varMonitor = nullptr;
    target->editorFrame = hit;
    target->modulePath = hit->fullPath(true);
    target->callPath = hit == plc->mainFrame() ? mainLabel() : target->modulePath;
    target->pouKind = QStringLiteral("PROGRAM");
    return true;
}

QString availablePlcsHint(const ProjectMag *project)
{
    QStringList names;
    for (const PLC_Project *plc : project->plcs)
        names.append(plc->name);
    return tr("Available PLCs: %1").arg(names.join(QStringLiteral(", ")));
}

// A standalone HMI target has no PLC runtime: the chat aimed at an HMI device, or the project has no PLC.
bool isStandaloneHmiTarget(ToolContext *context, const QJsonObject &arguments, QString *hmiRoot)
{
    const ProjectMag *project = ToolUtil::projectMag(context);
    // A named PLC overrides the chat's HMI target. Without a project the answer is false as well,
    // so that the caller goes on to resolveTargetPlc and reports no_project_opened.
    if (!arguments.value(QStringLiteral("plc_name")).toString().trimmed().isEmpty() || !project)
        return false;
    // Without a session the object is empty, and mode and root become empty texts that match
    // nothing below.
    const QJsonObject last = context->agentSession ? context->agentSession->lastUserMessage() : QJsonObject();
    const QString mode = last.value(QStringLiteral("target_hmi_mode")).toString().trimmed();
    const QString root = last.value(QStringLiteral("target_hmi_root")).toString().trimmed();
    // The mode alone is enough, so hmiRoot can come back empty with a true result; the caller then
    // leaves hmi_root out.
    if (mode.compare(QLatin1String("standalone"), Qt::CaseInsensitive) == 0
        || (!root.isEmpty() && project->findHmiDevice(root))) {
        *hmiRoot = root;
        return true;
    }
    // With a PLC in the project and no HMI target in the chat, the request is about a PLC. Without
    // one, a sole HMI device lends its name, otherwise the chat's root is passed on, empty or not.
    if (!project->plcs.empty())
        return false;
    *hmiRoot = project->hmiDevices.size() == 1 ? project->hmiDevices.front()->name : root;
    return true;
}

class DebugRuntimeEnvAction : public CommandAction
{
public:
    QString name() const override { return QStringLiteral("debug_runtime_env"); }
    QString execute(ToolContext *context, const QJsonObject &arguments) override
    {
        // Covers the whole project, unlike the environment of the chosen PLC; both branches need
        // it to say whether edits are allowed.
        const RuntimeLockState lock = ToolUtil::projectRuntimeLock(context);
        QString hmiRoot;
        if (isStandaloneHmiTarget(context, arguments, &hmiRoot)) {
            // The device itself is always "idle" here, yet project_mutate_allowed can be false
            // because a PLC elsewhere in the project runs.
            QJsonObject result = environmentResult(QStringLiteral("idle"), lock);
            if (!hmiRoot.isEmpty())
                result.insert(QStringLiteral("hmi_root"), hmiRoot);
            result.insert(QStringLiteral("note"),
                          lock.locked ? tr("Standalone HMI has no PLC runtime, but project edits are locked because a "
                                           "PLC is still running (%1). Stop all simulation/online sessions, then call "
                                           "debug_runtime_env again to confirm idle.")
                                            .arg(lock.environment)
                                      : tr("Standalone HMI has no PLC runtime. Project edits are allowed."));
            return compactJson(result);
        }
        QJsonObject failure;
        const PLC_Project *plc = DebugDiagnosisActions::resolveTargetPlc(context, name(), arguments, &failure);
        if (!plc)
            return compactJson(failure);
        const QString environment = ToolUtil::runtimeEnvironment(plc);
        QJsonObject result = environmentResult(environment, lock);
        result.insert(QStringLiteral("plc_name"), plc->name);
        result.insert(QStringLiteral("note"), note(plc->name, environment, lock));
        return compactJson(result);
    }

private:
    // Breakpoints and forcing depend on this PLC, editing on the whole project. With PLC A idle
    // and PLC B online, a query for A gives "idle" and false for all three permissions.
    QJsonObject environmentResult(const QString &environment, const RuntimeLockState &lock) const
    {
        const bool simulation = environment == QLatin1String("simulation");
        return QJsonObject{{QStringLiteral("ok"), true},
                           {QStringLiteral("action"), name()},
                           {QStringLiteral("environment"), environment},
                           {QStringLiteral("breakpoint_apply_allowed"), simulation},
                           {QStringLiteral("force_apply_allowed"), simulation},
                           {QStringLiteral("project_mutate_allowed"), !lock.locked}};
    }

    // The order of the tests matters: once the project is known to be locked, an environment that
    // is neither simulation nor online means that another PLC holds the lock, which the last text
    // explains.
    static QString note(const QString &plcName, const QString &environment, const RuntimeLockState &lock)
    {
        if (!lock.locked)
            return tr("Project edits are allowed. Breakpoints and force apply require simulation. PLC RUN/STOP, "
                      "simulation start/stop, and online connect are hand-operated in the IDE. To start simulation or "
                      "go online, use ask_user(offer_runtime_connect=true, plc_name=%1).")
                .arg(plcName);
        if (environment == QLatin1String("simulation"))
            return tr("Simulation is active on %1. Breakpoints and force apply are allowed. Project edits are locked "
                      "until simulation stops. Use ask_user(offer_runtime_connect=true, modes=[stop_simulation]) so the "
                      "user stops simulation, then call debug_runtime_env again to confirm idle before editing.")
                .arg(plcName);
        if (environment == QLatin1String("online"))
            return tr("Online connection is active on %1. Project edits are locked. Ask the user to stop or go offline "
                      "in the IDE; do not disconnect the session. Retry edits after debug_runtime_env returns idle.")
                .arg(plcName);
        // Both values go into one arg() call, so a "%2" inside the PLC name is not taken for a
        // placeholder.
        return tr("This PLC (%1) is idle, but project edits are locked because another PLC is still running (%2). Stop "
                  "all simulation/online sessions, then call debug_runtime_env again to confirm idle.")
            .arg(plcName, lock.environment);
    }
};

class DebugListCallPathsAction : public CommandAction
{
public:
    QString name() const override { return QStringLiteral("debug_list_call_paths"); }
    QString execute(ToolContext *context, const QJsonObject &arguments) override
    {
        QJsonObject failure;
        const PLC_Project *plc = DebugDiagnosisActions::resolveTargetPlc(context, name(), arguments, &failure);
        if (!plc)
            return compactJson(failure);
        const QString filter = arguments.value(QStringLiteral("module_path")).toString().trimmed();
        bool truncated = false;
        const QJsonArray paths = DebugDiagnosisActions::listCallPaths(plc, filter, &truncated);
        // An empty list is an error only under a filter; without one it is a valid answer, for
        // example before the first compile of a PLC that has no main frame.
        if (paths.isEmpty() && !filter.isEmpty())
            return compactJson(DebugDiagnosisActions::actionErrorObject(
                name(), QStringLiteral("module_not_found"),
                tr("No FB/FC instance or main program matches module_path \"%1\".").arg(filter),
                tr("Call this action without module_path to list Main and every FB/FC instance. FB/FC call paths "
                   "only exist after the project has been compiled.")));
        QJsonObject result{{QStringLiteral("ok"), true},
                           {QStringLiteral("action"), name()},
                           {QStringLiteral("plc_name"), plc->name},
                           {QStringLiteral("call_paths"), paths},
                           {QStringLiteral("truncated"), truncated}};
        if (!filter.isEmpty())
            result.insert(QStringLiteral("module_path"), filter);
        return compactJson(result);
    }
};

} // namespace

namespace DebugDiagnosisActions {

void registerDiagnosisActions(CommandActionRegistry &registry)
{
    registry.add(std::make_unique<DebugRuntimeEnvAction>());
    registry.add(std::make_unique<DebugListCallPathsAction>());
    registry.add(makeDebugSnapshotAction());
    registry.add(makeProposeBreakpointAction());
    registry.add(makeProposeForceAction());
    registry.add(makeSubmitDiagnosisReportAction());
}

// Gives the failures of this group one shape: AiOutcome supplies the code, message and hint, and
// the action's name is added afterwards so that the reader can tell which call failed.
QJsonObject actionErrorObject(const QString &action, const QString &code, const QString &message, const QString &hint)
{
    QJsonObject failure = AiOutcome::failure(code, message, hint).toJson(AiOutcome::Shape::WithMessage);
    failure.insert(QStringLiteral("action"), action);
    return failure;
}

// Returns a PLC that the project owns, or null with failure filled; failure is left alone on
// success.
PLC_Project *resolveTargetPlc(ToolContext *context, const QString &action, const QJsonObject &arguments,
                              QJsonObject *failure)
{
    const ProjectMag *project = ToolUtil::projectMag(context);
    if (!project) {
        *failure = actionErrorObject(action, QStringLiteral("no_project_opened"), tr("No project is currently opened."));
        return nullptr;
    }
    const QString wanted = arguments.value(QStringLiteral("plc_name")).toString().trimmed();
    if (!wanted.isEmpty()) {
        // Compared exactly, letter case included, whereas module and call paths below ignore case.
        for (PLC_Project *plc : project->plcs)
            if (plc->name == wanted)
                return plc;
        *failure = actionErrorObject(action, QStringLiteral("plc_not_found"),
                                     tr("PLC \"%1\" was not found in this project.").arg(wanted),
                                     availablePlcsHint(project));
        return nullptr;
    }
    // A missing name is filled in only when there is no choice to make; with no PLC or with
    // several the answer is missing_plc_name and a hint listing the names.
    if (project->plcs.size() == 1)
        return project->plcs.front();
    *failure = actionErrorObject(action, QStringLiteral("missing_plc_name"), tr("plc_name is required."),
                                 availablePlcsHint(project));
    return nullptr;
}

// Reads the mode without regard to case or outer blanks: " Apply " becomes "apply". On a false
// result mode still holds the refused text.
bool readProposeOrApply(const QString &action, const QJsonObject &arguments, QString *mode, QJsonObject *failure)
{
    *mode = arguments.value(QStringLiteral("mode")).toString().trimmed().toLower();
    // The default is the mode that does not ask for a change to be applied.
    if (mode->isEmpty())
        *mode = QStringLiteral("propose");
    if (*mode == QLatin1String("propose") || *mode == QLatin1String("apply"))
        return true;
    *failure = actionErrorObject(action, QStringLiteral("invalid_mode"), tr("mode must be either propose or apply."));
    return false;
}

bool isMainModulePath(const PLC_Project *plc, const QString &path)
{
    const QString text = path.trimmed();
    // An empty path must not count as Main, since listCallPaths would then list Main alone instead
    // of everything.
    if (text.isEmpty())
        return false;
    // The label matches even when the PLC has no main frame, so a true result does not promise
    // that mainFrame() is set.
    if (text.compare(mainLabel(), Qt::CaseInsensitive) == 0)
        return true;
    return plc->mainFrame() && text.compare(plc->mainFrame()->fullPath(true), Qt::CaseInsensitive) == 0;
}

// Evens out blanks and drops empty pieces: "Main>FB_A >  Pump" becomes "Main > FB_A > Pump", and
// ">" alone becomes empty, which the callers treat as no path given. Letter case is kept.
QString normalizeCallPath(const QString &text)
{
    QStringList names;
    for (const QString &piece : text.split(QLatin1Char('>'))) {
        const QString name = piece.trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names.join(kCallPathSeparator);
}

QJsonArray listCallPaths(const PLC_Project *plc, const QString &moduleFilter, bool *truncated)
{
    *truncated = false;
    QJsonArray entries;
    const QString filter = moduleFilter.trimmed();
    const bool mainOnly = isMainModulePath(plc, filter);
    if ((filter.isEmpty() || mainOnly) && plc->mainFrame())
        entries.append(callPathEntry(plc->mainFrame()->fullPath(true), mainLabel(), mainLabel(), QStringLiteral("PROGRAM")));
    // Instances are not searched for a main filter; if the main frame is missing, the result is
    // empty.
    if (mainOnly)
        return entries;
    const auto append = [&](const std::vector<FunctionBlockCallPathPtr> &calls, const QString &kind) {
        for (const FunctionBlockCallPathPtr &call : calls) {
            // The filter must equal the whole block path, letter case aside; a part of it does not
            // match.
            if (!call || (!filter.isEmpty() && call->blockPath.trimmed().compare(filter, Qt::CaseInsensitive) != 0))
                continue;
            // Tested after the filter, so truncated is set only when a further matching call was
            // left out. Exactly 40 matches give false, the 41st gives true.
            if (entries.size() >= kCallPathCap) {
                *truncated = true;
                return;
            }
            // The chain holds the callers and the instance comes last: {"Main", "FB_A"} with
            // "Pump" gives "Main > FB_A > Pump".
            const QString callPath = (call->callChain + QStringList{call->instanceName}).join(kCallPathSeparator);
            entries.append(callPathEntry(call->blockPath, callPath, call->instanceName, kind));
        }
    };
    append(plc->fbInstances, QStringLiteral("FB"));
    // A list already cut needs no second walk. If the FB instances filled it exactly, the FC walk
    // still runs and marks the cut at its first match.
    if (!*truncated)
        append(plc->fcInstances, QStringLiteral("FC"));
    return entries;
}

// An empty filter accepts everything, and both filters must hold when given. The monitors stay
// with the PLC; the list merely points to them.
QList<FBVarMonitorForm *> findOpenVarMonitors(const PLC_Project *plc, const QString &moduleFilter,
                                              const QString &callPathFilter)
{
    QList<FBVarMonitorForm *> monitors;
    const QString module = moduleFilter.trimmed();
    const QString callPath = normalizeCallPath(callPathFilter);
    for (Framebase *frame : plc->frames()) {
        auto *monitor = qobject_cast<FBVarMonitorForm *>(frame);
        // Skips frames of other kinds and monitors already unloaded, which would have no live
        // instance to read.
        if (!monitor || monitor->isUnloaded())
            continue;
        if (!module.isEmpty() && monitor->pouPath().trimmed().compare(module, Qt::CaseInsensitive) != 0)
            continue;
        // Both sides are normalised, so spacing around ">" in the request makes no difference.
        if (!callPath.isEmpty() && normalizeCallPath(monitor->callPathText()).compare(callPath, Qt::CaseInsensitive) != 0)
            continue;
        monitors.append(monitor);
    }
    return monitors;
}

// Fills target and returns true, or fills failure and returns false. An FB/FC module needs exactly
// one open monitor to succeed, because its values are read through that monitor; Main needs just
// its editor.
bool resolveDebugModule(PLC_Project *plc, const QString &action, const QString &modulePath, const QString &callPath,
                        DebugModuleTarget *target, QJsonObject *failure)
{
    const QString module = modulePath.trimmed();
    if (module.isEmpty()) {
        if (targetOfBreakpointHit(plc, target))
            return true;
        *failure = actionErrorObject(
            action, QStringLiteral("module_path_required"),
            tr("module_path is required because there is no active breakpoint hit to infer it from."),
            tr("Call Command(action=debug_list_call_paths) to list Main and FB/FC instances first."));
        return false;
    }
    // Handled ahead of the instances, and call_path is ignored here since Main has a single path.
    if (isMainModulePath(plc, module)) {
        if (!plc->mainFrame()) {
            *failure = actionErrorObject(action, QStringLiteral("module_not_found"),
                                         tr("The main program editor is not available."));
            return false;
        }
        *target = mainTarget(plc);
        return true;
    }
    bool truncated = false;
    const QJsonArray candidates = listCallPaths(plc, module, &truncated);
    if (candidates.isEmpty()) {
        *failure = actionErrorObject(
            action, QStringLiteral("module_not_found"),
            tr("No FB/FC instance or main program matches module_path \"%1\".").arg(module),
            tr("Call Command(action=debug_list_call_paths) without module_path to list Main and every FB/FC instance."));
        return false;
    }
    // An explicit call_path goes first, then the sole known path, then the sole open monitor. With
    // three instances and one of them open, the open one is taken; with none or two open, the
    // caller has to choose.
    QString chosen = normalizeCallPath(callPath);
    if (chosen.isEmpty()) {
        const QList<FBVarMonitorForm *> open = findOpenVarMonitors(plc, module, QString());
        if (candidates.size() == 1) {
            chosen = candidates.first().toObject().value(QStringLiteral("call_path")).toString();
        } else if (open.size() == 1) {
            chosen = open.first()->callPathText();
        } else {
            *failure = actionErrorObject(action, QStringLiteral("call_path_ambiguous"),
                                         tr("Module \"%1\" has several call paths; pass call_path to select one.")
                                             .arg(module));
            failure->insert(QStringLiteral("candidates"), candidates);
            return false;
        }
    }
    // The chosen path is not checked against the candidates, so a mistyped call_path finds no
    // monitor and ends in not_monitored, with the known paths attached to correct it.
    const QList<FBVarMonitorForm *> monitors = findOpenVarMonitors(plc, module, chosen);
    if (monitors.size() == 1) {
        *target = monitorTarget(monitors.first());
        return true;
    }
    if (monitors.isEmpty()) {
        *failure = actionErrorObject(
            action, QStringLiteral("not_monitored"),
            tr("Module \"%1\" is known but has no open VarMonitor instance, so no runtime values can be read.")
                .arg(module),
            tr("Ask the user to open the FB/FC VarMonitor for the instance to inspect."));
        failure->insert(QStringLiteral("candidates"), candidates);
        failure->insert(QStringLiteral("call_path"), chosen);
        return false;
    }
    *failure = actionErrorObject(action, QStringLiteral("call_path_ambiguous"),
                                 tr("Module \"%1\" has several monitored instances; pass call_path to select one.")
                                     .arg(module));
    // These candidates are plain call path texts of the open monitors, while the other failures
    // attach the full objects from listCallPaths.
    QJsonArray texts;
    for (const FBVarMonitorForm *monitor : monitors)
        texts.append(monitor->callPathText());
    failure->insert(QStringLiteral("candidates"), texts);
    return false;
}

} // namespace DebugDiagnosisActions
