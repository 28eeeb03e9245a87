/*
 * Turns one tool path into a list of frames to lint, asks the frames for their diagnostics and
 * answers with compact JSON. collectTargets does the path work, and execute then picks one of two
 * answer shapes: a detailed one when exactly one path is left, otherwise a summary that lists the
 * frames with something to report. Without a build the verdict comes from errorCount; with a build
 * it comes from the frame's own ok flag, tightened by strict.
 */
#include "ReadLintsFacadeTool.h"

#include "AiFrameToolOps.h"
#include <agent/tools/ToolJson.h>
#include <agent/tools/ToolNames.h>

#include <frames/Framebase.h>
#include <project/ProjectMag.h>

#include <QCoreApplication>
#include <QHash>
#include <QSet>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ReadLintsFacadeTool", text);
}

// The area of an HMI frame one path lints: its scripts, its tasks, or the whole HMI.
QString hmiArea(const AiFrameResolveResult &resolved)
{
    // Any other sub target, an empty one included, gives the empty string, which stands for the
    // whole HMI: " Scripts" becomes "scripts", while "screens/main" becomes "".
    const QString item = resolved.target.subTarget.trimmed().toLower();
    return item == QLatin1String("scripts") || item == QLatin1String("tasks") ? item : QString();
}

} // namespace

QString ReadLintsFacadeTool::name() const
{
    return ToolNames::ReadLints;
}

QString ReadLintsFacadeTool::displayName() const
{
    return QCoreApplication::translate("QObject", "Read diagnostics");
}

// Counts by exclusion: an item is an error unless its severity is "warning" in any letter case, so
// a missing or unknown severity counts as well. The severities "error", "Warning" and "" give 2.
int ReadLintsFacadeTool::errorCount(const QJsonArray &items)
{
    int count = 0;
    for (const QJsonValue &item : items) {
        if (item.toObject().value(QStringLiteral("severity")).toString().compare(QLatin1String("warning"),
                                                                                Qt::CaseInsensitive) != 0)
            ++count;
    }
    return count;
}

// Tries the path in a fixed order: empty means the whole project, then one frame, then a prefix
// over the project's tool paths. The failing exits fill error and message and leave ok false. A
// project without tool paths still gives ok with an empty list.
ReadLintsFacadeTool::LintTargets ReadLintsFacadeTool::collectTargets(const ProjectMag *project, const QString &path)
{
    LintTargets targets;
    if (!project) {
        targets.error = QStringLiteral("no_project_opened");
        targets.message = tr("No project opened");
        return targets;
    }
    if (path.isEmpty()) {
        targets.ok = true;
        targets.paths = project->allToolPaths();
        return targets;
    }
    // A frame match wins over a prefix match, so a path that names a frame lints that frame alone,
    // even when other paths lie below it.
    const AiFrameResolveResult resolved = AiFrameToolOps::resolveFrame(project, path);
    if (resolved.ok) {
        targets.ok = true;
        targets.paths = QStringList{resolved.framePath};
        return targets;
    }
    const ToolPathResolution resolution = ToolUtil::resolvePath(project, ToolUtil::normalizePath(path));
    if (resolution.ambiguous) {
        targets.error = QStringLiteral("ambiguous_path");
        targets.message = tr("Path segment is ambiguous");
        return targets;
    }
    const QString prefix = resolution.path;
    if (prefix.isEmpty()) {
        // Both lookups have failed here. The code and message of the frame lookup are preferred,
        // and the general ones fill in where it left them empty.
        targets.error = resolved.errorCode.isEmpty() ? QStringLiteral("path_not_found") : resolved.errorCode;
        targets.message = resolved.message.isEmpty() ? tr("Path not found") : resolved.message;
        return targets;
    }
    for (const QString &raw : project->allToolPaths()) {
        const QString candidate = ToolUtil::normalizePath(raw);
        // The added slash keeps the match on whole segments: with the prefix "Lib/Pump",
        // "lib/pump/Main" is taken and "Lib/Pump2" is not.
        if (candidate.compare(prefix, Qt::CaseInsensitive) == 0
            || candidate.startsWith(prefix + QLatin1Char('/'), Qt::CaseInsensitive))
            targets.paths.append(candidate);
    }
    if (targets.paths.isEmpty()) {
        targets.error = QStringLiteral("path_not_found");
        targets.message = tr("No lint targets under path: %1").arg(path);
        return targets;
    }
    targets.ok = true;
    targets.scopePrefix = canonicalPluginFramePath(prefix);
    return targets;
}

QString ReadLintsFacadeTool::execute(const QJsonObject &arguments)
{
    ProjectMag *project = ToolUtil::projectMag(context());
    if (!project)
        return AiFrameToolOps::noProjectText();
    const QString path = arguments.value(QStringLiteral("path")).toString().trimmed();
    const bool build = arguments.value(QStringLiteral("build")).toBool(false);
    const bool strict = arguments.value(QStringLiteral("strict")).toBool(false);
    const LintTargets targets = collectTargets(project, path);
    if (!targets.ok) {
        // LintTargets carries no resolution, so the path is resolved a second time to give
        // ambiguousPathJson the full result to build its answer from.
        if (targets.error == QLatin1String("ambiguous_path"))
            return compactJson(
                ToolUtil::ambiguousPathJson(ToolUtil::resolvePath(project, ToolUtil::normalizePath(path)), path));
        return compactJson(QJsonObject{{QStringLiteral("ok"), false},
                                       {QStringLiteral("error"), targets.error},
                                       {QStringLiteral("message"), targets.message}});
    }
    // Tells the caller which prefix its input was read as. It adds nothing for a whole-project run
    // or a direct frame match, since both leave scopePrefix empty.
    auto addScope = [&](QJsonObject &answer) {
        if (!path.isEmpty() && !targets.scopePrefix.isEmpty()) {
            answer.insert(QStringLiteral("input_path"), path);
            answer.insert(QStringLiteral("scope_prefix"), targets.scopePrefix);
        }
    };

    // A prefix or a whole project that holds just one path also lands here. A path that cannot be
    // resolved is an error in this branch, while the loop further down passes over it.
    if (targets.paths.size() == 1) {
        const AiFrameResolveResult resolved = AiFrameToolOps::resolveFrame(project, targets.paths.first());
        if (!resolved.ok)
            return compactJson(QJsonObject{
                {QStringLiteral("ok"), false},
                {QStringLiteral("error"),
                 resolved.errorCode.isEmpty() ? QStringLiteral("path_not_found") : resolved.errorCode},
                {QStringLiteral("message"), resolved.message}});
        const AiFrameLintResult lint =
            resolved.target.frame->aiCollectDiagnostics(project, build, resolved.frameContext());
        QJsonObject answer;
        AiFrameToolOps::putResolvedPathFields(answer, resolved);
        addScope(answer);
        // A frame without lint support passes with an empty list; lint_supported tells it apart
        // from a frame that was linted and had no findings.
        if (!lint.lintSupported) {
            answer.insert(QStringLiteral("ok"), true);
            answer.insert(QStringLiteral("diagnostics"), QJsonArray());
            answer.insert(QStringLiteral("lint_supported"), false);
            return compactJson(answer);
        }
        const QJsonArray items = AiFrameToolOps::lintItemsJson(lint.diagnostics);
        answer.insert(QStringLiteral("diagnostics"), items);
        if (build)
            AiFrameToolOps::mergeObject(answer, lint.details);
        // QJsonObject::insert replaces an existing key, so setting ok after the merge makes this
        // verdict final whatever the details hold. After a build with lint.ok true and one
        // warning, the answer passes without strict and fails with it.
        answer.insert(QStringLiteral("ok"),
                      build ? lint.ok && !(strict && !lint.warnings.isEmpty()) : errorCount(items) == 0);
        return compactJson(answer);
    }

    QJsonArray results;
    int failures = 0;
    // Several tool paths can lead to the same HMI frame, so the areas already linted are
    // remembered for each frame. For one frame, the sub targets "scripts", "a" and "b" cause two
    // runs, one for "scripts" and one for the whole HMI; "b" is skipped because "a" already stood
    // for the whole.
    QHash<const Framebase *, QSet<QString>> hmiAreasLinted;
    for (const QString &target : targets.paths) {
        const AiFrameResolveResult resolved = AiFrameToolOps::resolveFrame(project, target);
        if (!resolved.ok)
            continue;
        if (resolved.target.kind == QLatin1String("hmi")) {
            // Must stay a reference, so that the insert below reaches the hash. A frame seen for
            // the first time gets an empty set.
            QSet<QString> &areas = hmiAreasLinted[resolved.target.frame];
            const QString area = hmiArea(resolved);
            if (areas.contains(area))
                continue;
            areas.insert(area);
        }
        const AiFrameLintResult lint =
            resolved.target.frame->aiCollectDiagnostics(project, build, resolved.frameContext());
        if (!lint.lintSupported)
            continue;
        const QJsonArray items = AiFrameToolOps::lintItemsJson(lint.diagnostics);
        if (!build) {
            if (items.isEmpty())
                continue;
            results.append(QJsonObject{{QStringLiteral("path"), resolved.framePath},
                                       {QStringLiteral("diagnostics"), items}});
            // A frame with warnings alone is listed in the results but does not count as a
            // failure.
            if (errorCount(items) > 0)
                ++failures;
            continue;
        }
        // After a build the frame's ok flag and its warnings decide whether it is listed, not the
        // number of diagnostics.
        if (lint.ok && lint.warnings.isEmpty())
            continue;
        QJsonObject entry{{QStringLiteral("path"), resolved.framePath}, {QStringLiteral("diagnostics"), items}};
        AiFrameToolOps::mergeObject(entry, lint.details);
        results.append(entry);
        if (!lint.ok || (strict && !lint.warnings.isEmpty()))
            ++failures;
    }
    // checked is the number of collected paths, taken before any were passed over in the loop.
    // issues_in counts the listed frames, warnings included, so two frames with only warnings give
    // issues_in 2 and, without strict, ok true.
    QJsonObject answer{{QStringLiteral("ok"), failures == 0},
                       {QStringLiteral("checked"), targets.paths.size()},
                       {QStringLiteral("issues_in"), results.size()},
                       {QStringLiteral("results"), results}};
    addScope(answer);
    return compactJson(answer);
}
