#pragma once

#include <QCoreApplication>
#include <QJsonObject>
#include <QString>

class AgentChart;
class AgentSession;
class ToolExecutor;

namespace ChartSessionBackup {

// Writes the whole open project to the pre-turn archive of the backup id in
// the session's folder and returns {"user_backup_id", "project_backup"} for
// the user message; an empty object, with the reason in error, when no
// archive was written.
QJsonObject backupProjectForTurn(ToolExecutor *executor, AgentChart *chart, AgentSession *session,
                                 const QString &sessionsFolder, const QString &sessionId, const QString &backupId,
                                 QString *error = nullptr);

} // namespace ChartSessionBackup
