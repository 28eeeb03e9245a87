/*
 * Helpers that turn loosely typed paths into project paths, list what the project holds, and
 * report whether a running PLC blocks edits. Path lookups build on allFramePaths(), which joins
 * the project's own tool paths with the section paths of each HMI; resolvePath() matches input
 * against that list, and resolveTarget() passes the outcome to the project. The runtime helpers
 * start from projectMag() and reduce each PLC to "idle", "simulation" or "online" through
 * runtimeEnvironment(). Nothing is cached here, so every call walks the project again.
 */
#include "ToolUtil.h"

#include "ToolContext.h"
#include "ToolJson.h"

#include <agent/AgentV2Util.h>
#include <agent/session/AgentSession.h>
#include <frames/Framebase.h>
#include <project/HmiDevice.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/ProjectToolPaths.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace ToolUtil {

QString runtimeEnvironment(const PLC_Project *plc)
{
    // A null plc counts as mode 0, and any mode other than 1 or 2 reads as "idle", so callers may
    // pass the result of a failed lookup.
    switch (plc ? plc->runtimeMode() : 0) {
    case 1:
        return QStringLiteral("simulation");
    case 2:
        return QStringLiteral("online");
    default:
        return QStringLiteral("idle");
    }
}

namespace {

bool lessIgnoringCase(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

// The section paths of one HMI root; its screens are among the project's tool paths already.
void appendHmiPaths(QStringList &paths, QSet<QString> &seen, const QString &root, bool device)
{
    // seen is shared with the caller, so a path already listed by another source is not added
    // twice. The comparison is case-sensitive.
    auto add = [&](const QString &path) {
        if (!path.isEmpty() && !seen.contains(path)) {
            seen.insert(path);
            paths.append(path);
        }
    };
    // Kinds 4, 6 and 8 need a screen id and 22 needs a resource name, so both loops leave them
    // out; the remaining kinds up to 21 form a path from the root alone.
    for (int kind : {1, 2, 3, 5, 7})
        add(hmiPathString(root, device, kind, QString(), QString()));
    for (int kind = 9; kind <= 21; ++kind)
        add(hmiPathString(root, device, kind, QString(), QString()));
}

// The project's frame lookup ignores letter case; the resolution needs the exact spelling.
bool hasFrameAt(const ProjectMag *project, const QString &path)
{
    const Framebase *frame = project->findFrameByFullPath(path);
    // Comparing the frame's own path with the asked one turns the lenient lookup into an exact
    // test: a frame stored as "PLC_1/Main" is not accepted for "plc_1/main". path must already be
    // normalized.
    return frame && normalizePath(frame->fullPath(true)) == path;
}

bool isHmiManager(const Framebase *frame)
{
    return isFrameOfClass(frame, "HmiManagerFrame");
}

QStringList segmentsOf(const QString &path)
{
    return normalizePath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

} // namespace

QString looseKey(const QString &text)
{
    // Only case, underscores, spaces and outer whitespace are dropped: "Main_Program 1" becomes
    // "mainprogram1", while "Main-1" keeps its hyphen as "main-1".
    QString key = text.trimmed().toLower();
    key.remove(QLatin1Char('_'));
    key.remove(QLatin1Char(' '));
    return key;
}

bool looseNameEquals(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0 || looseKey(a) == looseKey(b);
}

QString lastSegment(const QString &path)
{
    // "A/B/C" gives "C", a path without a slash comes back whole, and one that ends in a slash
    // gives an empty string.
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

QString normalizePath(const QString &path)
{
    return normalizeProjectPath(path);
}

QString pathKind(const QString &path, const QString &hint)
{
    return toolPathKind(path, hint);
}

QString firstPlcName(const ProjectMag *project)
{
    if (project) {
        // The first PLC with a non-empty name wins, in project order. The fallback below also
        // serves a null project, so the result is never empty but need not name an existing PLC.
        for (const PLC_Project *plc : project->plcs) {
            if (!plc->name.isEmpty())
                return plc->name;
        }
    }
    return QStringLiteral("PLC_0");
}

QString userTypeNameFromPath(const ProjectMag *project, const QString &path, QString *kind)
{
    if (!project)
        return QString();
    // The enum container is tried before the struct container, and the paired text is what kind
    // receives on a match.
    const std::pair<Framebase *, const char *> containers[] = {{project->enumForm, "user_enum"},
                                                               {project->structForm, "user_struct"}};
    for (const auto &container : containers) {
        if (!container.first)
            continue;
        const QString base = normalizePath(container.first->fullPath(true));
        // A path equal to the container names the container itself, not a type in it.
        if (base.isEmpty() || base.compare(path, Qt::CaseInsensitive) == 0)
            continue;
        QString name;
        // After a slash only a direct child counts: with the base "P/Enums", "p/enums/Color" gives
        // "Color", while "P/Enums/A/B" gives nothing and the search moves on. After a colon the
        // whole rest is the name, slashes included. path is compared as passed, so it should be
        // normalized beforehand.
        if (path.startsWith(base + QLatin1Char('/'), Qt::CaseInsensitive)) {
            name = path.mid(base.size() + 1).trimmed();
            if (name.contains(QLatin1Char('/')))
                name.clear();
        } else if (path.startsWith(base + QLatin1Char(':'), Qt::CaseInsensitive)) {
            name = path.mid(base.size() + 1).trimmed();
        }
        if (!name.isEmpty()) {
            // kind is optional and written only on a match; otherwise the caller's value stays
            // untouched.
            if (kind)
                *kind = QLatin1String(container.second);
            return name;
        }
    }
    return QString();
}

QString moduleNameFromPath(const ProjectMag *project, const QString &path, const QString &kind)
{
    // For a typedef the whole rest after the container counts, including further slashes, unlike
    // the one-level rule of userTypeNameFromPath(). A path outside both containers falls through
    // to the plain last segment.
    if (kind == QLatin1String("typedef") && project) {
        for (Framebase *form : {project->structForm, project->enumForm}) {
            const QString base = form ? normalizePath(form->fullPath(true)) : QString();
            if (base.isEmpty())
                continue;
            if (path.startsWith(base + QLatin1Char('/'), Qt::CaseInsensitive)
                || path.startsWith(base + QLatin1Char(':'), Qt::CaseInsensitive))
                return path.mid(base.size() + 1).trimmed();
        }
    }
    // The later of the two separators decides, so "A/B\C" gives "C". With neither present both
    // searches return -1 and the path is returned whole.
    const int cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? path : path.mid(cut + 1);
}

ProjectMag *projectMag(const ToolContext *context)
{
    if (!context)
        return nullptr;
    // The context's own project takes precedence; the search from its owner runs only when there
    // is none.
    if (ProjectMag *own = context->ownProjectMag())
        return own;
    return ToolContext::findProject(context->owner());
}

QString hmiPathString(const QString &root, bool standaloneDevice, int kind, const QString &screenId,
                      const QString &resource)
{
    // An HMI inside a PLC lives one level below it, a standalone device is its own root. For kind
    // 4 and screen "Main", root "PLC_1" gives "PLC_1/HMI/screens/Main", while device "Panel" gives
    // "Panel/screens/Main", both before normalization.
    const QString base = standaloneDevice ? root : root + QStringLiteral("/HMI");
    QString path;
    switch (kind) {
    case 1: path = base; break;
    case 4: path = base + QStringLiteral("/screens/") + screenId; break;
    case 6: path = base + QStringLiteral("/templates/") + screenId; break;
    case 8: path = base + QStringLiteral("/dialogs/") + screenId; break;
    case 22: path = base + QStringLiteral("/resources/") + resource; break;
    // screenId and resource are ignored here; the section name depends on the kind alone.
    default: path = base + QLatin1Char('/') + AgentV2Util::hmiSectionName(kind); break;
    }
    return normalizePath(path);
}

QStringList allFramePaths(const ProjectMag *project)
{
    QStringList paths;
    if (!project)
        return paths;
    QSet<QString> seen;
    // The project's own paths come first and keep their order. That order matters:
    // matchPathIgnoringCase() returns the first entry that fits.
    for (const QString &raw : project->allToolPaths()) {
        const QString path = canonicalPluginFramePath(raw);
        if (!path.isEmpty() && !seen.contains(path)) {
            seen.insert(path);
            paths.append(path);
        }
    }
    for (const PLC_Project *plc : project->plcs) {
        // The sections are added only when the frame really is an HMI manager; another frame class
        // contributes nothing beyond the project's own paths.
        if (isHmiManager(plc->hmiFrame()))
            appendHmiPaths(paths, seen, plc->name, false);
    }
    for (const HmiDevice *device : project->hmiDevices) {
        if (isHmiManager(device->frame))
            appendHmiPaths(paths, seen, device->name, true);
    }
    return paths;
}

namespace {

// Calls visit with the root path and frame of each HMI manager, PLCs before standalone devices.
// visit returns true to end the walk and false to go on.
template <typename Visit>
void forEachHmiRoot(const ProjectMag *project, Visit visit)
{
    if (!project)
        return;
    for (const PLC_Project *plc : project->plcs) {
        if (isHmiManager(plc->hmiFrame()) && visit(hmiPathString(plc->name, false, 1, QString(), QString()),
                                                   plc->hmiFrame()))
            return;
    }
    for (const HmiDevice *device : project->hmiDevices) {
        if (isHmiManager(device->frame) && visit(hmiPathString(device->name, true, 1, QString(), QString()),
                                                 device->frame))
            return;
    }
}

} // namespace

QStringList hmiRootPaths(const ProjectMag *project)
{
    QStringList roots;
    forEachHmiRoot(project, [&roots](const QString &root, Framebase *) {
        roots.append(root);
        // false keeps the walk going, so that every root is collected.
        return false;
    });
    return roots;
}

Framebase *hmiFrameForRoot(const ProjectMag *project, const QString &root)
{
    const QString wanted = normalizePath(root);
    Framebase *found = nullptr;
    // The first match ends the walk, so an HMI inside a PLC is preferred over a device whose root
    // differs only in case. Without a match the result stays null.
    forEachHmiRoot(project, [&](const QString &candidate, Framebase *frame) {
        if (candidate.compare(wanted, Qt::CaseInsensitive) != 0)
            return false;
        found = frame;
        return true;
    });
    return found;
}

QString turnTargetHmiRoot(const ToolContext *context)
{
    if (!context || !context->agentSession)
        return QString();
    // A message without this key ends as an empty string as well, so callers see one "no target"
    // value for every case.
    return context->agentSession->lastUserMessage().value(QStringLiteral("target_hmi_root")).toString().trimmed();
}

QString matchPathIgnoringCase(const ProjectMag *project, const QString &rawPath)
{
    const QString path = normalizePath(rawPath);
    if (path.isEmpty() || !project)
        return QString();
    // The exact spelling is tried first, so that of two paths differing only in case the one the
    // caller wrote is returned, not the one listed first.
    if (hasFrameAt(project, path))
        return path;
    for (const QString &entry : allFramePaths(project)) {
        const QString normalized = normalizePath(entry);
        if (normalized.compare(path, Qt::CaseInsensitive) == 0)
            return normalized;
    }
    return QString();
}

bool pathExistsOrIsPrefix(const ProjectMag *project, const QString &rawPath)
{
    const QString path = normalizePath(rawPath);
    if (path.isEmpty() || !project)
        return false;
    if (hasFrameAt(project, path))
        return true;
    for (const QString &entry : allFramePaths(project)) {
        const QString normalized = normalizePath(entry);
        // The added slash limits the prefix test to whole segments: "PLC_1" is a prefix of
        // "PLC_1/Main" but not of "PLC_10/Main".
        if (normalized.compare(path, Qt::CaseInsensitive) == 0
            || normalized.startsWith(path + QLatin1Char('/'), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

ToolPathResolution resolvePath(const ProjectMag *project, const QString &input)
{
    ToolPathResolution result;
    const QString wantedPath = toPluginFrameFullPath(normalizePath(input));
    result.path = wantedPath;
    // The wanted path is returned unchanged when there is nothing to improve or to search. Paths
    // with a colon are left alone too, as the walk below splits at slashes only.
    if (!project || wantedPath.isEmpty() || wantedPath.contains(QLatin1Char(':')) || hasFrameAt(project, wantedPath))
        return result;
    const QString matched = matchPathIgnoringCase(project, wantedPath);
    if (!matched.isEmpty()) {
        result.path = matched;
        result.changed = matched != wantedPath;
        return result;
    }
    // No entry equals the wanted path at this point, so true means that it is a parent of listed
    // paths. Such a path is held to a stricter rule further down.
    const bool existedBefore = pathExistsOrIsPrefix(project, wantedPath);

    const QStringList wanted = wantedPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QList<QStringList> entries;
    for (const QString &entry : allFramePaths(project))
        entries.append(segmentsOf(entry));
    QStringList resolved;
    // i outlives the loop because the segments from i on, those without a match, are appended as
    // typed.
    int i = 0;
    for (; i < wanted.size(); ++i) {
        QStringList names;
        for (const QStringList &entry : entries) {
            // Only entries that lie under the segments resolved so far can supply the next name,
            // and here the spelling must be exact since resolved holds the project's own names.
            if (entry.size() <= i || entry.mid(0, i) != resolved)
                continue;
            const QString &name = entry.at(i);
            if (!names.contains(name) && looseNameEquals(name, wanted.at(i)))
                names.append(name);
        }
        // A segment unknown at this level ends the walk; this is normal for a path to something
        // that doesn't exist yet.
        if (names.isEmpty())
            break;
        if (names.size() == 1) {
            resolved.append(names.first());
            continue;
        }
        // Several names can share a loose key. For "main_1" with "Main1" and "MAIN_1" present, the
        // second wins because only case differs; for "main 1" neither does, and the answer is
        // ambiguous.
        auto exact = std::find_if(names.begin(), names.end(), [&](const QString &name) {
            return name.compare(wanted.at(i), Qt::CaseInsensitive) == 0;
        });
        if (exact == names.end()) {
            std::sort(names.begin(), names.end(), lessIgnoringCase);
            result.ambiguous = true;
            // The candidates are names for this one segment, not full paths, and result.path is
            // still the whole wanted path.
            result.candidates = names;
            return result;
        }
        resolved.append(*exact);
    }
    resolved.append(wanted.mid(i));
    const QString joined = resolved.join(QLatin1Char('/'));

    if (existedBefore) {
        // A parent path that already worked is exchanged only for one that exists as well;
        // otherwise the input stands.
        if (pathExistsOrIsPrefix(project, joined)) {
            result.path = joined;
            result.changed = joined != wantedPath;
        }
        return result;
    }
    if (joined.isEmpty() || joined == wantedPath)
        return result;
    // A path that isn't listed is accepted if at least its parent is known. With "PLC_1" in the
    // project, "plc 1/New" becomes "PLC_1/New", but "plc 1/A/B" stays as typed when "PLC_1/A" is
    // unknown. A slash below index 1 means that there is no parent to test.
    const int slash = joined.lastIndexOf(QLatin1Char('/'));
    if (hasFrameAt(project, joined) || !matchPathIgnoringCase(project, joined).isEmpty()
        || pathExistsOrIsPrefix(project, joined) || (slash >= 1 && pathExistsOrIsPrefix(project, joined.left(slash)))) {
        result.path = joined;
        result.changed = true;
    }
    return result;
}

QJsonObject ambiguousPathJson(const ToolPathResolution &resolution, const QString &input)
{
    QJsonObject answer{
        {QStringLiteral("ok"), false},
        {QStringLiteral("error"), QStringLiteral("ambiguous_path")},
        {QStringLiteral("message"),
         QCoreApplication::translate("AiFrameToolOps", "Path segment is ambiguous for input %1").arg(input)},
        {QStringLiteral("hint"),
         QCoreApplication::translate("AiFrameToolOps", "Use the exact path from Glob() or pick one candidate")},
        {QStringLiteral("input_path"), input},
        {QStringLiteral("candidates"), QJsonArray::fromStringList(resolution.candidates)}};
    // After resolvePath() this is the normalized wanted path, as an ambiguous result leaves it
    // unchanged.
    if (!resolution.path.isEmpty())
        answer.insert(QStringLiteral("partial_path"), resolution.path);
    return answer;
}

QString resolveTarget(const ProjectMag *project, const QString &path, ToolPathTarget &target)
{
    if (!project)
        return QStringLiteral("tool_error: no_project_opened");
    if (path.trimmed().isEmpty())
        return QStringLiteral("tool_error: empty path");
    // The checks above and the ambiguity check return before target is touched. The ambiguity text
    // carries no candidates; ambiguousPathJson() is the form that lists them.
    const ToolPathResolution resolution = resolvePath(project, path);
    if (resolution.ambiguous)
        return QStringLiteral("tool_error: ambiguous_path");
    return project->resolveToolPath(resolution.path, target);
}

QString frameText(const ToolPathTarget &target)
{
    if (!target.frame)
        return QString();
    AiFrameContext context;
    context.target = target.subTarget;
    context.includeCatalog = false;
    // The whole content: a screen's default view is an index without its elements.
    context.fullContent = true;
    const AiFrameReadResult read = target.frame->aiReadContent(1, 0, context);
    // A missing frame, a failed read and empty content all give an empty string, so callers can't
    // tell them apart from this result.
    return read.ok ? read.content : QString();
}

RuntimeLockState projectRuntimeLock(const ToolContext *context)
{
    RuntimeLockState lock;
    const ProjectMag *project = projectMag(context);
    // Without a project the default state is returned, and projectLockError() treats it like any
    // other RuntimeLockState.
    if (!project)
        return lock;
    for (const PLC_Project *plc : project->plcs) {
        const QString environment = runtimeEnvironment(plc);
        if (environment == QLatin1String("simulation"))
            lock.simulationPlcs.append(plc->name);
        else if (environment == QLatin1String("online"))
            lock.onlinePlcs.append(plc->name);
    }
    const bool simulating = !lock.simulationPlcs.isEmpty();
    const bool online = !lock.onlinePlcs.isEmpty();
    lock.locked = simulating || online;
    // One PLC in simulation and another online give "mixed", so this case has to be tested before
    // the single ones. When all are idle, environment is left at its default.
    if (simulating && online)
        lock.environment = QStringLiteral("mixed");
    else if (simulating)
        lock.environment = QStringLiteral("simulation");
    else if (online)
        lock.environment = QStringLiteral("online");
    return lock;
}

QString projectLockError(const ToolContext *context)
{
    const RuntimeLockState lock = projectRuntimeLock(context);
    // An empty string means that no lock stands in the way of an edit; any other result is compact
    // JSON to hand back as the tool's answer.
    if (!lock.locked)
        return QString();
    const QString simulation = lock.simulationPlcs.join(QStringLiteral(", "));
    const QString online = lock.onlinePlcs.join(QStringLiteral(", "));
    QString hint;
    // lock.locked holds here, so the final branch can only be "simulation". In the mixed case both
    // lists go to one arg() call, which fills %1 and %2 in a single pass and doesn't rescan a PLC
    // name that contains a percent mark.
    if (lock.environment == QLatin1String("online"))
        hint = QCoreApplication::translate("CommandActions",
                                           "Ask the user to stop the PLC or go offline in the IDE for %1. Do not "
                                           "disconnect an online session. Retry the edit once the project is idle.")
                   .arg(online);
    else if (lock.environment == QLatin1String("mixed"))
        hint = QCoreApplication::translate("CommandActions",
                                           "Ask the user to go offline in the IDE for %1. For simulation PLCs (%2), "
                                           "use ask_user(offer_runtime_connect=true, modes=[stop_simulation]). Retry "
                                           "the edit once the project is idle.")
                   .arg(online, simulation);
    else
        hint = QCoreApplication::translate("CommandActions",
                                           "Use ask_user(offer_runtime_connect=true, plc_name=%1, "
                                           "modes=[stop_simulation]) so the user can stop simulation. Retry the edit "
                                           "once it is idle.")
                   .arg(simulation);
    QJsonObject error = AiOutcome::failure(
                            QStringLiteral("project_locked_by_runtime"),
                            QCoreApplication::translate("CommandActions",
                                                        "Project edits are locked while PLC runtime is active (%1).")
                                .arg(lock.environment),
                            hint)
                            .toJson();
    error.insert(QStringLiteral("environment"), lock.environment);
    if (!lock.simulationPlcs.isEmpty()) {
        error.insert(QStringLiteral("simulation_plcs"), QJsonArray::fromStringList(lock.simulationPlcs));
        // plc_name is the first simulated PLC if there is one; the online block below sets it only
        // when it is still absent, so a mixed lock names the simulated one.
        error.insert(QStringLiteral("plc_name"), lock.simulationPlcs.first());
    }
    if (!lock.onlinePlcs.isEmpty()) {
        error.insert(QStringLiteral("online_plcs"), QJsonArray::fromStringList(lock.onlinePlcs));
        if (!error.contains(QStringLiteral("plc_name")))
            error.insert(QStringLiteral("plc_name"), lock.onlinePlcs.first());
    }
    return compactJson(error);
}

RuntimeOfferState runtimeOfferState(const ToolContext *context, const QString &plcName, const QStringList &modes)
{
    RuntimeOfferState state;
    bool stop = false;
    bool start = false;
    // Modes are matched after trimming and lowercasing, and unknown ones are ignored. If none is
    // recognised, the default state is returned without looking at any PLC.
    for (const QString &mode : modes) {
        const QString m = mode.trimmed().toLower();
        stop = stop || m == QLatin1String("stop_simulation") || m == QLatin1String("go_offline");
        start = start || m == QLatin1String("simulation") || m == QLatin1String("online");
    }
    const ProjectMag *project = projectMag(context);
    if (!(stop || start) || !project)
        return state;
    const RuntimeLockState lock = projectRuntimeLock(context);
    state.projectLocked = lock.locked;
    state.lockEnvironment = lock.environment;
    // A name that finds no PLC yields null, which runtimeEnvironment() reports as "idle".
    state.targetEnvironment = runtimeEnvironment(project->findPlc(plcName.trimmed()));
    const bool targetIdle = state.targetEnvironment == QLatin1String("idle");
    // An offer doesn't fit if it would stop an idle target while nothing in the project runs, or
    // start one that already runs. With ["stop_simulation"], an idle target and another PLC in
    // simulation, projectLocked is true and mismatch stays false.
    state.mismatch = (stop && targetIdle && !state.projectLocked) || (start && !targetIdle);
    return state;
}

} // namespace ToolUtil
