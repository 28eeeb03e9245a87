/*
 * Searches the text of the project's frames line by line and answers compact JSON with the
 * position of each matching line. execute checks the project and the pattern, narrows the search
 * to an optional path, then walks the project's tool paths, resolving each to a frame and
 * splitting its text into lines. A refused argument, an invalid regex or an exhausted time budget
 * ends the call with an error text and no matches, whereas reaching the match limit ends it
 * normally with what was found.
 */
#include "GrepFacadeTool.h"

#include "AiFrameToolOps.h"
#include "BoundedRegex.h"
#include <agent/tools/ToolJson.h>
#include <agent/tools/ToolNames.h>

#include <hardware/peerexchange/PeerExchangeConfig.h>
#include <project/ProjectMag.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>

namespace {

constexpr int kMaxMatches = 200;
constexpr int kMaxPatternLength = 1000;
// Wall time in milliseconds for the whole walk, not for one frame; it is compared before each line
// is searched.
constexpr qint64 kSearchBudgetMs = 3000;

QString tr(const char *text)
{
    return QCoreApplication::translate("GrepFacadeTool", text);
}

// Serves both ways of running out of time: the clock of the whole search, and a single regex match
// that BoundedRegex reports as over budget. Matches collected so far are dropped.
QString overBudget()
{
    return AiFrameToolOps::errorText(QStringLiteral("search_budget_exceeded"),
                                     tr("The search took longer than its time budget and was stopped; no matches "
                                        "are reported."),
                                     tr("Use a simpler pattern (no nested repetition) or a narrower path."));
}

} // namespace

QString GrepFacadeTool::name() const
{
    return ToolNames::Grep;
}

QString GrepFacadeTool::displayName() const
{
    return QCoreApplication::translate("QObject", "Search project");
}

QString GrepFacadeTool::execute(const QJsonObject &arguments)
{
    const ProjectMag *project = ToolUtil::projectMag(context());
    if (!project)
        return AiFrameToolOps::noProjectText();
    const QString pattern = arguments.value(QStringLiteral("pattern")).toString();
    if (pattern.isEmpty())
        return AiFrameToolOps::errorText(QStringLiteral("missing_required_params"),
                                         tr("Missing required parameter: pattern"));
    if (pattern.size() > kMaxPatternLength)
        return AiFrameToolOps::errorText(QStringLiteral("pattern_too_long"),
                                         tr("The pattern is longer than %1 characters.").arg(kMaxPatternLength),
                                         tr("Search for a shorter, distinctive part of the text."));
    const bool regex = arguments.value(QStringLiteral("regex")).toBool(false);
    const bool caseInsensitive = arguments.value(QStringLiteral("case_insensitive")).toBool(true);

    const QString input = arguments.value(QStringLiteral("path")).toString().trimmed();
    QString scope = ToolUtil::normalizePath(input);
    bool showResolved = false;
    // An empty path skips resolution and leaves scope empty, which means the whole project.
    if (!scope.isEmpty()) {
        const ToolPathResolution resolution = ToolUtil::resolvePath(project, scope);
        if (resolution.ambiguous)
            return AiFrameToolOps::ambiguousPathText(resolution, input);
        scope = canonicalPluginFramePath(resolution.path);
        showResolved = resolution.changed && input != scope;
    }

    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<BoundedRegex> expression;
    QJsonArray matches;
    for (const QString &candidate : project->allToolPaths()) {
        if (matches.size() >= kMaxMatches)
            break;
        // The added slash keeps siblings out: scope PLC_1 takes PLC_1/Main but not PLC_10/Main.
        if (!scope.isEmpty() && candidate != scope && !candidate.startsWith(scope + QLatin1Char('/')))
            continue;
        const AiFrameResolveResult resolved = AiFrameToolOps::resolveFrame(project, candidate);
        if (!resolved.ok)
            continue;
        // The regex is built at the first frame that resolves and reused for every later line, so
        // its cost is paid once.
        if (regex && !expression) {
            expression = std::make_unique<BoundedRegex>(pattern, caseInsensitive);
            if (!expression->isValid())
                return AiFrameToolOps::errorText(QStringLiteral("invalid_regex"),
                                                 tr("Invalid regex: ") + expression->errorString());
        }
        const QStringList lines = withoutRootKey(ToolUtil::frameText(resolved.target)).split(QLatin1Char('\n'));
        // The limit is tested here as well as in the outer loop, so a frame with many hits cannot
        // push the list past 200.
        for (int i = 0; i < lines.size() && matches.size() < kMaxMatches; ++i) {
            if (clock.elapsed() > kSearchBudgetMs)
                return overBudget();
            int column = -1;
            if (regex) {
                const BoundedRegex::Match found = expression->match(lines.at(i), &column);
                if (found == BoundedRegex::Match::OverBudget)
                    return overBudget();
                if (found == BoundedRegex::Match::NotFound)
                    continue;
            } else {
                column = lines.at(i).indexOf(pattern, 0, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
                if (column < 0)
                    continue;
            }
            matches.append(QJsonObject{{QStringLiteral("path"), resolved.framePath},
                                       {QStringLiteral("line"), i + 1},
                                       {QStringLiteral("column"), column + 1},
                                       {QStringLiteral("text"), lines.at(i).trimmed()}});
        }
    }
    // match_count is the number of entries returned, so 200 can mean that more lines match.
    QJsonObject answer{{QStringLiteral("ok"), true},
                       {QStringLiteral("pattern"), pattern},
                       {QStringLiteral("match_count"), matches.size()},
                       {QStringLiteral("matches"), matches}};
    if (showResolved) {
        answer.insert(QStringLiteral("input_path"), input);
        answer.insert(QStringLiteral("resolved_path"), scope);
    }
    return compactJson(answer);
}
