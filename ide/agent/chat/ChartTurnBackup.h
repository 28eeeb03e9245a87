#pragma once

#include <QCoreApplication>
#include <QFuture>
#include <QJsonObject>
#include <QString>

#include <functional>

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

// What the worker of a started backup answers: the archive's md5, or why it is not whole.
struct TurnBackupWritten
{
    QString md5;
    QString error;
    // The project folder was not saved (the save's warning is the caller's to show, with why and whether the
    // folder keeps its previous content).
    bool folderNotSaved = false;
    QString saveFailure;
    bool folderKeptItsContent = true;
    // The links of the project folder the archive left out, for the turn to tell.
    QStringList linksLeftOut;
    // The user's files of the project folder the archive could not take, each with why, for the turn to tell.
    QStringList notInArchive;
    // What the save of the folder before the archive did that the user must hear of, for the turn to tell.
    QStringList savedNotices;
};

struct TurnBackupStart
{
    // {"user_backup_id", "project_backup"} without the archive's md5; empty when nothing was started.
    QJsonObject fields;
    QFuture<TurnBackupWritten> written;
    // The open project could not be copied for its backup: as when the worker fails, the turn's tools change
    // nothing and the turn is stopped.
    bool stopsTurn = false;
};

// The same backup without holding the GUI thread for the disk: the project is
// copied now, then a worker saves the project folder and writes the archive.
// Until it is done the turn's tool calls and the project's saves wait for it.
TurnBackupStart startTurnBackup(ToolExecutor *executor, AgentChart *chart, AgentSession *session,
                                const QString &sessionsFolder, const QString &sessionId, const QString &backupId,
                                QString *error = nullptr);

// Runs on the worker of each backup started afterwards, before it writes anything, with the archive's path:
// tests hold a backup with it, or spoil it. Empty for none.
void setBackupWorkerHook(std::function<void(const QString &archivePath)> hook);

// The fields with the md5 of the written archive in their "project_backup".
QJsonObject withArchiveMd5(QJsonObject fields, const QString &md5);

} // namespace ChartSessionBackup
