/*
 * Lists the project's paths, narrowed by an optional path prefix and optional wildcards. execute
 * resolves the prefix and lets collectEntries build the file entries followed by the folders that
 * contain them. When the filters leave nothing, it drops them step by step and marks the answer as
 * a filter miss, so the caller gets paths to choose from instead of an empty list. The hint text
 * explains such a miss, skipped empty types or a path that was matched loosely.
 */
#include "GlobFacadeTool.h"

#include <agent/tools/ToolJson.h>
#include <agent/tools/ToolNames.h>
#include "ToolPathCatalog.h"
#include <agent/tools/ToolUtil.h>

#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/ProjectToolPaths.h>
#include <project/SubsManager.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("GlobFacadeTool", text);
}

// File-name wildcards over the whole text, several patterns split at blanks
// or semicolons; "*" also crosses "/".
QList<QRegularExpression> wildcardPatterns(const QString &pattern)
{
    // "FB_[!0]? *Main" gives two patterns, FB_[^0]. and .*Main, and a path needs to match one of
    // them. Text made of separators alone gives no pattern at all, which matches nothing.
    QList<QRegularExpression> patterns;
    for (const QString &part : pattern.split(QRegularExpression(QStringLiteral("[\\s;]+")), Qt::SkipEmptyParts)) {
        QString expression;
        for (int i = 0; i < part.size(); ++i) {
            const QChar c = part.at(i);
            if (c == QLatin1Char('*')) {
                expression += QStringLiteral(".*");
            } else if (c == QLatin1Char('?')) {
                expression += QLatin1Char('.');
            } else if (c == QLatin1Char('[')) {
                const int close = part.indexOf(QLatin1Char(']'), i + 1);
                // A bracket that is never closed stands for itself, and the characters after it
                // are read as ordinary pattern text.
                if (close < 0) {
                    expression += QStringLiteral("\\[");
                    continue;
                }
                QString set = part.mid(i + 1, close - i - 1);
                // Wildcards negate a set with "!", regular expressions with "^".
                if (set.startsWith(QLatin1Char('!')))
                    set[0] = QLatin1Char('^');
                set.replace(QLatin1String("\\"), QLatin1String("\\\\"));
                expression += QLatin1Char('[') + set + QLatin1Char(']');
                // Moves on to the closing bracket, and the loop's increment then steps past it.
                i = close;
            } else {
                expression += QRegularExpression::escape(QString(c));
            }
        }
        // Anchored at both ends, so "Main" does not find "Main2"; that takes "Main*".
        patterns.append(QRegularExpression(QRegularExpression::anchoredPattern(expression),
                                           QRegularExpression::CaseInsensitiveOption));
    }
    return patterns;
}

bool matchesAny(const QList<QRegularExpression> &patterns, const QString &path)
{
    const QString last = ToolUtil::lastSegment(path);
    for (const QRegularExpression &pattern : patterns) {
        if (pattern.match(last).hasMatch() || pattern.match(path).hasMatch())
            return true;
    }
    return false;
}

bool underPrefix(const QString &path, const QString &prefix)
{
    // The slash keeps PLC_1 from also taking in PLC_10/x.
    return prefix.isEmpty() || path == prefix || path.startsWith(prefix + QLatin1Char('/'));
}

QList<SubsManager *> allBlockManagers(const ProjectMag *project)
{
    // The list can hold null managers, so whoever walks it has to test each one, as collectEntries
    // does.
    QList<SubsManager *> managers = {project->globalSubs, project->globalFBs, project->globalFCs,
                                     project->globalInterrupts};
    for (PLC_Project *plc : project->plcs)
        managers << plc->getSubPrograms() << plc->getFBs() << plc->getFCs() << plc->getInterrupts();
    return managers;
}

} // namespace

QString GlobFacadeTool::name() const
{
    return ToolNames::Glob;
}

QString GlobFacadeTool::displayName() const
{
    return QCoreApplication::translate("QObject", "List paths / find files");
}

GlobFacadeTool::Listing GlobFacadeTool::collectEntries(const ProjectMag *project, const QStringList &paths,
                                                       const QStringList &excluded, const QString &prefix,
                                                       const QString &pattern)
{
    Listing listing;
    const QList<QRegularExpression> patterns = wildcardPatterns(pattern);
    QStringList folders;
    // Keeps the order in which folders are first met and drops repeats, since many paths share the
    // same ancestors.
    auto addFolder = [&folders](const QString &folder) {
        if (!folders.contains(folder))
            folders.append(folder);
    };
    QSet<QString> listed;
    for (const QString &raw : paths) {
        const QString path = ToolUtil::normalizePath(raw);
        if (path.isEmpty() || !underPrefix(path, prefix))
            continue;
        if (!pattern.isEmpty() && !matchesAny(patterns, path))
            continue;
        const QStringList segments = path.split(QLatin1Char('/'));
        // For PLC_0/A/B the ancestors are PLC_0 and PLC_0/A. With the prefix PLC_0/A the first
        // lies above it and is left out; the path itself is not its own ancestor.
        for (int n = 1; n < segments.size(); ++n) {
            const QString ancestor = segments.mid(0, n).join(QLatin1Char('/'));
            if (prefix.isEmpty() || ancestor == prefix || ancestor.startsWith(prefix))
                addFolder(ancestor);
        }
        QJsonObject entry{{QStringLiteral("path"), path}, {QStringLiteral("type"), QStringLiteral("file")}};
        ToolPathCatalog::describePath(entry, project, path);
        // describePath marks empty types in the entry. They are counted rather than listed, but
        // their folders were added above and still appear.
        if (entry.value(QStringLiteral("empty")).toBool()) {
            ++listing.skippedEmpty;
            continue;
        }
        listed.insert(path);
        listing.items.append(entry);
    }
    // Adds block folders that have no paths below them, which the ancestor walk cannot find.
    // Because of this a prefix naming an empty block folder still gets a listing. With a pattern
    // the folders come from matched paths alone.
    if (pattern.isEmpty()) {
        for (SubsManager *manager : allBlockManagers(project)) {
            if (!manager)
                continue;
            const QString folder = ToolUtil::normalizePath(manager->pathPrefix());
            if (underPrefix(folder, prefix))
                addFolder(folder);
        }
    }
    // Left out are the GLOBAL root, the excluded names, which execute fills with the PLC names,
    // and a path already listed as a file, so that it does not appear twice.
    for (const QString &folder : folders) {
        if (folder.compare(QLatin1String("GLOBAL"), Qt::CaseInsensitive) == 0
            || excluded.contains(folder, Qt::CaseInsensitive) || listed.contains(folder))
            continue;
        QJsonObject entry{{QStringLiteral("path"), folder}, {QStringLiteral("type"), QStringLiteral("dir")}};
        ToolPathCatalog::describePath(entry, project, folder);
        listing.items.append(entry);
    }
    return listing;
}

QString GlobFacadeTool::execute(const QJsonObject &arguments)
{
    const ProjectMag *project = ToolUtil::projectMag(context());
    if (!project)
        return QStringLiteral("{\"ok\":false,\"error\":\"no_project_opened\",\"message\":\"No project opened\"}");
    const QString requested = arguments.value(QStringLiteral("path")).toString().trimmed();
    const QString pattern = arguments.value(QStringLiteral("pattern")).toString().trimmed();
    const QStringList paths = ToolUtil::allFramePaths(project);
    const QStringList excluded = project->plcNames();

    const QString normalized = ToolUtil::normalizePath(requested);
    QString prefix;
    ToolPathResolution resolution;
    if (!normalized.isEmpty()) {
        resolution = ToolUtil::resolvePath(project, normalized);
        // Several candidates stop the call here, because listing one of them would hide the choice
        // from the caller.
        if (resolution.ambiguous)
            return compactJson(ToolUtil::ambiguousPathJson(resolution, requested));
        prefix = canonicalPluginFramePath(resolution.path);
    }

    Listing listing = collectEntries(project, paths, excluded, prefix, pattern);
    bool filterMiss = false;
    bool prefixKept = false;
    // An empty listing without any filter is no miss: the answer then has a count of 0 and no
    // hint.
    if (listing.items.isEmpty() && (!prefix.isEmpty() || !pattern.isEmpty())) {
        if (!prefix.isEmpty() && !pattern.isEmpty()) {
            // The pattern is dropped first, as the prefix is the more certain of the two. If that
            // lists something, prefixKept selects the matching hint below.
            listing = collectEntries(project, paths, excluded, prefix, QString());
            prefixKept = !listing.items.isEmpty();
        }
        // Last resort: no prefix and no pattern, so the whole project is listed.
        if (listing.items.isEmpty())
            listing = collectEntries(project, paths, excluded, QString(), QString());
        filterMiss = true;
    }

    QJsonObject answer{{QStringLiteral("ok"), true},
                       {QStringLiteral("items"), listing.items},
                       {QStringLiteral("count"), listing.items.size()}};
    QString hint;
    if (filterMiss) {
        answer.insert(QStringLiteral("filter_miss"), true);
        if (!requested.isEmpty())
            answer.insert(QStringLiteral("requested_path"), requested);
        if (!pattern.isEmpty())
            answer.insert(QStringLiteral("requested_pattern"), pattern);
        if (prefixKept)
            hint = tr("No paths matched pattern %1 under %2. Showing all paths under that prefix.").arg(pattern, prefix);
        else if (!prefix.isEmpty() && !pattern.isEmpty())
            hint = tr("No content found under path %1 matching pattern %2. Showing all project paths instead.")
                       .arg(prefix, pattern);
        else if (!prefix.isEmpty())
            hint = tr("No content found under path %1. Showing all project paths instead.").arg(prefix);
        else
            hint = tr("No paths matched pattern %1. Showing all project paths instead.").arg(pattern);
    }
    // The count belongs to the listing finally shown, since a fallback replaces the earlier one. A
    // miss hint takes precedence over this text, but the number is reported either way.
    if (listing.skippedEmpty > 0) {
        answer.insert(QStringLiteral("skipped_empty_typedefs"), listing.skippedEmpty);
        if (hint.isEmpty())
            hint = tr("Omitted %1 empty STRUCT/ENUM placeholder(s). Use user_type_manifest or Read "
                      "GLOBAL/UserStructForm|UserEnumForm/<Name> for real types.")
                       .arg(listing.skippedEmpty);
    }
    // After a miss the listing may not belong to the resolved path, so the alias fields are left
    // out. They are also left out when the input already equals the prefix.
    if (!filterMiss && resolution.changed && requested != prefix) {
        answer.insert(QStringLiteral("input_path"), requested);
        answer.insert(QStringLiteral("resolved_path"), prefix);
        answer.insert(QStringLiteral("name_alias_resolved"), true);
        const QString alias = tr("Path alias auto-resolved (e.g. PLC0→PLC_0, FB0→FB_0 when uniquely matched). Use "
                                 "resolved_path and item.module_name; do not ask user to confirm.");
        hint = hint.isEmpty() ? alias : hint + QLatin1Char(' ') + alias;
    }
    if (!hint.isEmpty())
        answer.insert(QStringLiteral("hint"), hint);
    return compactJson(answer);
}
