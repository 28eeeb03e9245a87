/*
 * Collects what an agent's tool calls changed in a project, as a summary, as path lists and as
 * code bodies. The bodies come from two sources: ideCodeBodies() reads the present text of project
 * frames, while traceCodeBodies() rebuilds text from the recorded arguments and results. Both key
 * their entries by path and mark each with a tool and a kind. The functions that take records
 * accept an optional focus path to narrow them to one module, and HMI user paths are kept out of
 * the landed paths and of all bodies.
 */
#include "WrittenCodeEvidence.h"

#include <agent/AgentV2Util.h>
#include <agent/base/AiOutcome.h>
#include <agent/tools/project/AiFrameToolOps.h>
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolUtil.h>

#include <QJsonDocument>

namespace AgentV2 {

namespace {

// Compared with the kind that parseHmiPath() returns, so it has to stay in step with that
// function's numbering.
constexpr int kHmiUsersSection = 13;

// Both count as project changes in the summary but leave no new text at the recorded path, so they
// are excluded where bodies or written paths are gathered.
bool isRemoval(const QString &name)
{
    return AgentV2Util::isToolNamed(name, "Delete") || AgentV2Util::isToolNamed(name, "Rename");
}

bool isHmiUsersPath(const QString &path)
{
    return AgentV2Util::parseHmiPath(path).kind == kHmiUsersSection;
}

// A blank focus means no restriction, so nothing is outside it then.
bool outsideFocus(const QString &path, const QString &focus)
{
    return !focus.trimmed().isEmpty() && !AgentV2Util::samePath(path, focus.trimmed());
}

// Arguments are stored in the record as text, not as an object; a record without them is looked up
// with an empty string.
QString recordPath(const QJsonObject &record)
{
    return AgentV2Util::toolArgPath(record.value(QStringLiteral("arguments")).toString()).trimmed();
}

// A successful write other than Delete or Rename, of a path that may be shown.
bool isLandedWrite(const QJsonObject &record, QString *path)
{
    // The path is filled before the last test, so callers may use it only when the function
    // returns true.
    const QString name = record.value(QStringLiteral("name")).toString();
    if (!record.value(QStringLiteral("ok")).toBool() || !AgentV2Util::isProjectWriteTool(name) || isRemoval(name))
        return false;
    *path = recordPath(record);
    return !path->isEmpty() && !isHmiUsersPath(*path);
}

// Prefers "content" and turns to "variables" only when that yields nothing. Variables count only
// as a non-blank string.
QString resultBodyText(const QString &resultText)
{
    const QString content = resultContentText(resultText);
    if (!content.isEmpty())
        return content;
    QJsonObject result;
    AgentV2Util::parseJsonObject(resultText, &result);
    const QJsonValue variables = result.value(QStringLiteral("variables"));
    return variables.isString() && !variables.toString().trimmed().isEmpty() ? variables.toString() : QString();
}

} // namespace

// Unlike writtenPaths(), this keeps failed calls, deletions, renames and repeats, one line per
// call in record order. A successful Write to P reads "- Write P [ok]".
QString changeSummary(const QJsonArray &records, const QString &focus)
{
    QStringList lines;
    for (const QJsonValue &value : records) {
        const QJsonObject record = value.toObject();
        const QString name = record.value(QStringLiteral("name")).toString();
        if (!value.isObject() || !AgentV2Util::isProjectWriteTool(name))
            continue;
        const QString path = recordPath(record);
        if (outsideFocus(path, focus))
            continue;
        lines << QStringLiteral("- %1 %2 [%3]")
                     .arg(name, path.isEmpty() ? QStringLiteral("(no-path)") : path,
                          record.value(QStringLiteral("ok")).toBool() ? QStringLiteral("ok") : QStringLiteral("fail"));
    }
    return lines.join(QLatin1Char('\n'));
}

// Lists each landed path once, with program units ahead of the rest and first-write order within
// each group. Writes to X, P and X again, where only P is a program unit, give P, X.
QStringList writtenPaths(const QJsonArray &records, const QString &focus)
{
    QStringList programs;
    QStringList others;
    for (const QJsonValue &value : records) {
        QString path;
        if (!isLandedWrite(value.toObject(), &path) || programs.contains(path) || others.contains(path)
            || outsideFocus(path, focus))
            continue;
        (AgentV2Util::isPouPath(path) ? programs : others) << path;
    }
    return programs + others;
}

// Written paths keep their order; created ones not among them follow, sorted so that the result is
// repeatable. Written B, A with created C, A gives B, A, C.
QStringList changedPaths(const ToolContext *context)
{
    if (!context)
        return {};
    QStringList paths = context->writtenPathList();
    QStringList created = context->createdPaths().values();
    std::sort(created.begin(), created.end());
    for (const QString &path : created) {
        if (!paths.contains(path))
            paths << path;
    }
    return paths;
}

// An empty result covers every reason for having no text: no context or project, a blank or HMI
// user path, an unresolved frame, or a frame whose text is blank.
QString ideModuleBody(const ToolContext *context, const QString &path)
{
    const QString trimmed = path.trimmed();
    const ProjectMag *project = context ? ToolUtil::projectMag(context) : nullptr;
    if (!project || trimmed.isEmpty() || isHmiUsersPath(trimmed))
        return QString();
    const AiFrameResolveResult resolved = AiFrameToolOps::resolveFrame(project, trimmed);
    if (!resolved.ok || !resolved.target.frame)
        return QString();
    return ToolUtil::frameText(resolved.target).trimmed();
}

QJsonObject ideCodeBodies(const ToolContext *context, const QStringList &paths)
{
    QJsonObject bodies;
    for (const QString &path : paths) {
        // Paths without text get no entry, so a missing key means that no body could be read.
        const QString body = ideModuleBody(context, path);
        if (!body.isEmpty())
            bodies.insert(path.trimmed(), QJsonObject{{QStringLiteral("tool"), QStringLiteral("IDE")},
                                                      {QStringLiteral("kind"), QStringLiteral("full")},
                                                      {QStringLiteral("source"), QStringLiteral("ide")},
                                                      {QStringLiteral("body"), body}});
    }
    return bodies;
}

// String content is returned untrimmed, and an object is serialised compactly. Blank strings and
// other JSON types give an empty string.
QString resultContentText(const QString &resultText)
{
    QJsonObject result;
    if (!AgentV2Util::parseJsonObject(resultText, &result))
        return QString();
    const QJsonValue content = result.value(QStringLiteral("content"));
    if (content.isString() && !content.toString().trimmed().isEmpty())
        return content.toString();
    return content.isObject() ? compactJson(content.toObject()) : QString();
}

QString traceBodyText(const QString &toolName, const QString &argumentsText, const QString &resultText)
{
    QJsonObject arguments;
    const bool parsed = AgentV2Util::parseToolArgs(argumentsText, &arguments);
    if (AgentV2Util::isToolNamed(toolName, "StrReplace")) {
        const QString oldText = arguments.value(QStringLiteral("old_string")).toString();
        const QString newText = arguments.value(QStringLiteral("new_string")).toString();
        // One empty side is still a valid edit, such as a deletion with no new text; only when
        // both are empty is there nothing to show.
        if (!parsed || (oldText.isEmpty() && newText.isEmpty()))
            return QString();
        // Both texts go into a single arg() call, so a "%2" inside the old code is not mistaken
        // for a placeholder, as it would be with chained calls.
        return QStringLiteral("<<<STR_REPLACE_OLD>>>\n%1\n<<<STR_REPLACE_NEW>>>\n%2").arg(oldText, newText);
    }
    if (!AgentV2Util::isToolNamed(toolName, "Write") && !AgentV2Util::isToolNamed(toolName, "Create"))
        return QString();
    // The submitted content takes precedence. The tool's result is consulted only if the arguments
    // do not parse or hold no content.
    const QString content = parsed ? AgentV2Util::toolArgsContentText(arguments).trimmed() : QString();
    return content.isEmpty() ? resultBodyText(resultText) : content;
}

// Holds one entry per path, and a later record with a body replaces the earlier one: a Write
// followed by a StrReplace of the same path leaves the "patch" entry. A record without a body
// leaves the earlier entry in place.
QJsonObject traceCodeBodies(const QJsonArray &records, const QString &focus)
{
    QJsonObject bodies;
    for (const QJsonValue &value : records) {
        const QJsonObject record = value.toObject();
        QString path;
        if (!isLandedWrite(record, &path) || outsideFocus(path, focus))
            continue;
        const QString name = record.value(QStringLiteral("name")).toString();
        const QString body = traceBodyText(name, record.value(QStringLiteral("arguments")).toString(),
                                           record.value(QStringLiteral("result")).toString());
        if (body.trimmed().isEmpty())
            continue;
        bodies.insert(path, QJsonObject{{QStringLiteral("tool"), name},
                                        {QStringLiteral("kind"), AgentV2Util::isToolNamed(name, "StrReplace") ? QStringLiteral("patch")
                                                                                            : QStringLiteral("full")},
                                        {QStringLiteral("body"), body}});
    }
    return bodies;
}

} // namespace AgentV2
