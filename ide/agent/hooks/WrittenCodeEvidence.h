#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

class ToolContext;

// What a turn or a plan step wrote, as the checklist audit shows it to the
// audit model: from the tool-call records and from the project as the IDE now
// holds it. A focus path, when not blank, keeps only the records of that path.
// The HMI users section never counts as written, so no credential is sent.
namespace AgentV2 {

// "- <tool> <path or (no-path)> [ok|fail]" per project write, failures and Delete/Rename included.
QString changeSummary(const QJsonArray &records, const QString &focus);
// Paths of the successful writes (no Delete or Rename), program paths first, each once.
QStringList writtenPaths(const QJsonArray &records, const QString &focus);
// The paths the tools changed this turn: written, then created, each once.
QStringList changedPaths(const ToolContext *context);

QString ideModuleBody(const ToolContext *context, const QString &path);
// Path to {tool "IDE", kind "full", source "ide", body} for each path with a body.
QJsonObject ideCodeBodies(const ToolContext *context, const QStringList &paths);

// A result's "content": a string that is not blank as it is, an object as compact JSON; else empty.
QString resultContentText(const QString &resultText);
QString traceBodyText(const QString &toolName, const QString &argumentsText, const QString &resultText);
// Path to {tool, kind "patch"|"full", body}; the last successful write of a path wins.
QJsonObject traceCodeBodies(const QJsonArray &records, const QString &focus);

} // namespace AgentV2
