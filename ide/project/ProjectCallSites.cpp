/*
 * Finds the blocks that call a given project path and reports each call as JSON, and separately
 * tests whether one block's calls lead to another block or into a cycle. callSiteCandidates
 * narrows the project to blocks that could hold a call, callSitesOf opens each of them and keeps
 * the calls that match, and two further methods put that list into a JSON answer owned by the
 * caller. Nothing is cached here: each query walks the project as it stands, so the answers follow
 * edits without any refresh step.
 */
#include "PLC_Project.h"
#include "ProjectMag.h"
#include "ProjectToolPaths.h"
#include "SubsManager.h"

#include <frames/ProgramEditorFrame.h>

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <functional>

// Chooses by place alone and does not look for calls. A target under GLOBAL takes in the blocks of
// all PLCs, another target only those of the PLC named by its first segment: PLC_0/FB/Pump never
// yields a block of PLC_1.
QList<CallSiteCandidate> ProjectMag::callSiteCandidates(const QString &rawTarget) const
{
    QList<CallSiteCandidate> candidates;
    const QString target = normalizeProjectPath(rawTarget);
    if (target.isEmpty())
        return candidates;
    const QString root = target.split(QLatin1Char('/'), Qt::SkipEmptyParts).value(0);
    const bool global = root.compare(QLatin1String("GLOBAL"), Qt::CaseInsensitive) == 0;
    QSet<QString> seen;
    // The target itself is left out, so a block's direct call to itself is not listed. The seen
    // set holds lower-case paths, so two spellings that differ only in case count as one
    // candidate.
    auto add = [&](const Framebase *frame, const char *kind) {
        const QString path = frame ? normalizeProjectPath(frame->fullPath(true)) : QString();
        if (path.isEmpty() || sameProjectPath(path, target) || seen.contains(path.toLower()))
            return;
        seen.insert(path.toLower());
        candidates.append({path, QLatin1String(kind)});
    };
    for (PLC_Project *plc : plcs) {
        if (!global && plc->name != root)
            continue;
        add(plc->mainFrame(), "main");
        for (ProgramEditorFrame *block : plc->getFBs()->blockList())
            add(block, "fb");
        for (ProgramEditorFrame *block : plc->getFCs()->blockList())
            add(block, "fc");
    }
    auto rank = [](const QString &kind) {
        return kind == QLatin1String("main") ? 0 : kind == QLatin1String("fb") ? 1 : kind == QLatin1String("fc") ? 2 : 99;
    };
    // Kind decides first and the path, ignoring case, breaks ties. The main program of PLC_1
    // therefore comes before PLC_0/FB/A, which comes before PLC_0/FC/A. The fixed order keeps the
    // indexes in callSitesOf repeatable while the project is unchanged.
    std::stable_sort(candidates.begin(), candidates.end(), [&](const CallSiteCandidate &a, const CallSiteCandidate &b) {
        if (rank(a.kind) != rank(b.kind))
            return rank(a.kind) < rank(b.kind);
        return a.path.compare(b.path, Qt::CaseInsensitive) < 0;
    });
    return candidates;
}

// Gives one entry for each call, not for each caller: a block that calls the target twice appears
// twice, under two indexes.
QJsonArray ProjectMag::callSitesOf(const QString &rawTarget) const
{
    QJsonArray sites;
    const QString target = normalizeProjectPath(rawTarget);
    if (target.isEmpty())
        return sites;
    int index = 1;
    for (const CallSiteCandidate &candidate : callSiteCandidates(target)) {
        auto *frame = dynamic_cast<ProgramEditorFrame *>(findProgramBlock(candidate.path));
        if (!frame) {
            // The main programs are not kept by a manager.
            for (PLC_Project *plc : plcs) {
                if (plc->mainFrame() && sameProjectPath(plc->mainFrame()->fullPath(true), candidate.path))
                    frame = plc->mainFrame();
            }
        }
        if (!frame || !frame->hasContent())
            continue;
        // Building an entry uses up an index, so this runs only after a call has passed its
        // filters. Called earlier, it would leave gaps in the numbering.
        auto site = [&](const char *shape) {
            return QJsonObject{{QStringLiteral("index"), index++},
                               {QStringLiteral("path"), candidate.path},
                               {QStringLiteral("kind"), candidate.kind},
                               {QStringLiteral("editor_shape"), QLatin1String(shape)}};
        };
        if (frame->language() == 0) {
            for (const CallBoxSite &box : frame->editor()->callBoxSites()) {
                if (box.calledPath.startsWith(QLatin1String("INNER")) || !sameProjectPath(box.calledPath, target))
                    continue;
                QJsonObject object = site("ld");
                if (box.functionBlock)
                    object.insert(QStringLiteral("instance"), box.instance);
                object.insert(QStringLiteral("sync_status"), box.syncStatus == 1   ? QStringLiteral("missing_source")
                                                             : box.syncStatus == 2 ? QStringLiteral("out_of_sync")
                                                                                   : QStringLiteral("synced"));
                if (!box.network.isEmpty())
                    object.insert(QStringLiteral("network"), box.network);
                // A negative row or column means no position, and the member is then left out
                // rather than sent as -1.
                if (box.row >= 0)
                    object.insert(QStringLiteral("row"), box.row);
                if (box.col >= 0)
                    object.insert(QStringLiteral("col"), box.col);
                sites.append(object);
            }
        } else if (frame->language() == 1) {
            for (const BlockCall &call : frame->blockCalls()) {
                // A resolved block gives its current path; the path stored in the call's info
                // serves only when there is no block. A call with neither cannot be matched and is
                // passed over.
                const QString called = call.block ? call.block->fullPath(true) : call.info ? call.info->funpath : QString();
                if (called.isEmpty() || !sameProjectPath(called, target))
                    continue;
                QJsonObject object = site("st");
                if (!call.instanceName.trimmed().isEmpty())
                    object.insert(QStringLiteral("instance"), call.instanceName.trimmed());
                object.insert(QStringLiteral("sync_status"), QStringLiteral("unknown"));
                sites.append(object);
            }
        }
    }
    return sites;
}

// The list goes in even when it is empty, so a reader can tell "no callers" from "not looked up".
// The advice text is added only when there are callers to advise about.
void ProjectMag::addCallSiteAwareness(QJsonObject &json, const QString &path) const
{
    const QString target = normalizeProjectPath(path);
    if (target.isEmpty())
        return;
    const QJsonArray sites = callSitesOf(target);
    json.insert(QStringLiteral("known_call_sites"), sites);
    if (sites.isEmpty())
        return;
    const QString text = QCoreApplication::translate(
        "ProjectMag",
        "[FB/FC caller awareness]\n- known_call_sites lists the current callers in this project.\n- Changes to "
        "internal variables (VAR/TEMP) do not require caller updates.\n- Interface pin changes require updating every "
        "caller binding after Write.\n- After editing callers, run ReadLints(build=true) on the whole project before "
        "finishing.");
    const QString key = QStringLiteral("editing_rules_supplement");
    // Earlier advice under the same key is kept, with the new text on a line after it.
    json.insert(key, json.contains(key) ? json.value(key).toString() + QLatin1Char('\n') + text : text);
}

void ProjectMag::addInterfaceChange(QJsonObject &json, const QString &path, const QJsonObject &diff) const
{
    if (!diff.value(QStringLiteral("changed")).toBool())
        return;
    json.insert(QStringLiteral("interface_changed"), true);
    json.insert(QStringLiteral("interface_diff"), diff);
    const QJsonArray sites = callSitesOf(path);
    if (!sites.isEmpty())
        json.insert(QStringLiteral("affected_call_sites"), sites);
}

// True when start reaches avoid through calls, or when any cycle is met on the way. If A calls B
// and B calls C, then callReaches(A, C) is true. With a null avoid only cycles are found.
bool ProjectMag::callReaches(userfunbase *start, userfunbase *avoid) const
{
    if (!start)
        return false;
    // The blocks on the current search path only: a block met again along
    // another path is searched again, a block met on its own path is a cycle.
    QList<userfunbase *> onPath;
    std::function<bool(userfunbase *)> step = [&](userfunbase *block) -> bool {
        if (!block)
            return false;
        if (onPath.contains(block))
            return true;
        // Arrival counts only once start is on the path, so the first step is not taken for an
        // arrival when both pointers are the same block.
        if (onPath.contains(start) && block == avoid)
            return true;
        onPath.append(block);
        const QList<BlockCall> calls = block->blockCalls();
        bool reached = false;
        if (!calls.isEmpty()) {
            if (block == avoid && step(start))
                reached = true;
            for (int i = 0; !reached && i < calls.size(); ++i) {
                const BlockCall &call = calls.at(i);
                const QString path = call.info ? call.info->funpath : call.block ? call.block->fullPath(true) : QString();
                // The avoided block may be one the managers do not hold yet.
                userfunbase *called = avoid && !path.isEmpty() && sameProjectPath(path, avoid->fullPath(true))
                                          ? avoid
                                          : path.isEmpty() ? nullptr : findProgramBlock(path);
                // When the path finds nothing, the block pointer held by the call is followed
                // instead; if that is null too, step returns false and the search moves on.
                if (step(called ? called : call.block))
                    reached = true;
            }
        }
        // Leaving the block clears it from the path. Without this, two callers sharing one helper
        // would look like a cycle.
        onPath.removeOne(block);
        return reached;
    };
    return step(start);
}
