/*
 * Backs up the open project before a turn in two stages: the calling thread takes a snapshot, then
 * a pool worker saves the folder, writes the archive and hashes it. startTurnBackup returns the
 * user message's fields at once, together with the future of the worker's result. The md5 exists
 * only when that future ends, and withArchiveMd5 then adds it to the fields. The same future holds
 * back the project's saves and, through the wait callback on the tool context, the turn's tools.
 * backupProjectForTurn takes the same path but blocks until the worker has ended.
 */
#include "ChartTurnBackup.h"

#include <agent/ChartNestedLoopGuard.h>
#include <agent/runtime/AgentChart.h>
#include <agent/session/AgentSession.h>
#include <agent/session/ChartSessionBackup.h>
#include <agent/backup/SessionSnapshot.h>
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolExecutor.h>
#include <agent/tools/ToolUtil.h>
#include <app/DigestHelpers.h>
#include <foundation/widgets/WorkerWait.h>
#include <project/ProjectMag.h>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QtConcurrent>

#include <memory>

namespace ChartSessionBackup {

namespace {

struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(ChartSessionBackup)
};

// Gives the empty object that callers read as "nothing started", so a failing check can set the
// reason and return in one statement.
QJsonObject failed(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return {};
}

std::function<void(const QString &)> &workerHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

} // namespace

void setBackupWorkerHook(std::function<void(const QString &archivePath)> hook)
{
    workerHook() = std::move(hook);
}

TurnBackupStart startTurnBackup(ToolExecutor *executor, AgentChart *chart, AgentSession *session,
                                const QString &sessionsFolder, const QString &sessionId, const QString &backupId,
                                QString *error)
{
    if (error)
        error->clear();
    if (executor)
        executor->toolContext()->setTurnBackupWait({}); // an earlier turn's failure is not this one's
    // The chart and the session are only tested for null here; the backup itself works from the
    // executor's project and the folder and ids passed in.
    if (!executor || !chart || !session || !isBackupId(backupId) || sessionId.trimmed().isEmpty())
        return {failed(error, Texts::tr("no backup id for the turn")), {}};
    ProjectMag *project = ToolUtil::projectMag(executor->toolContext());
    if (!project)
        return {failed(error, Texts::tr("no project is open")), {}};
    if (!ensureSessionDir(sessionsFolder, sessionId))
        return {failed(error, Texts::tr("the session folder could not be created")), {}};
    const QString archive = preTurnArchivePath(sessionsFolder, sessionId, backupId);
    // A write of the folder that runs now (Save As, a move, Ctrl+S, an earlier turn's backup) ends first on the
    // worker, never on the window's thread: the copy is the project as the turn finds it.
    std::shared_ptr<SnapshotCopy> snapshot = SnapshotCopy::take(project, archive);
    if (!snapshot) {
        const QString problems = project->saveProblems();
        const QString why = problems.isEmpty() ? Texts::tr("the project could not be saved and archived")
                                               : Texts::tr("the project could not be saved and archived: %1").arg(problems);
        // Unlike the exits above, this one leaves a wait behind: it answers the reason at once,
        // without blocking. The third value returned below sets stopsTurn.
        executor->toolContext()->setTurnBackupWait([why] { return why; });
        return {failed(error, why), {}, true};
    }
    // Reached only once a snapshot exists, so a failed start leaves the recorded turn changes as
    // they were.
    executor->toolContext()->resetTurnChanges();

    // The texts are translated on the calling thread and captured by value; the worker only
    // chooses one and fills in the reason.
    const QString notSaved = Texts::tr("the project could not be saved and archived");
    const QString notPacked = Texts::tr("the project was saved, but its backup archive could not be written");
    const QString notSavedBecause = Texts::tr("the project could not be saved and archived: %1");
    // The worker shares ownership of the snapshot, which therefore outlives this function, but
    // holds the project through a QPointer, which turns null if the project is deleted meanwhile.
    // The hook is copied now, so replacing it later affects only backups started afterwards.
    QFuture<TurnBackupWritten> written = QtConcurrent::run([snapshot, archive, notSaved, notPacked, notSavedBecause,
                                                            owner = QPointer<ProjectMag>(project), hook = workerHook()] {
        if (hook)
            hook(archive);
        TurnBackupWritten result;
        const SnapshotCopy::Written outcome = snapshot->write();
        snapshot->noteSavedFiles(owner);
        result.folderNotSaved = outcome == SnapshotCopy::Written::FolderNotSaved;
        result.saveFailure = snapshot->saveFailure();
        result.folderKeptItsContent = snapshot->folderKeptItsContent();
        // An archive that was not packed after a save that also gave a reason reports that reason;
        // other failures get the general text for the stage that failed. The md5 is computed only
        // for a whole archive, so error and md5 are never both filled.
        if (outcome == SnapshotCopy::Written::NotPacked && !snapshot->saveFailure().isEmpty())
            result.error = notSavedBecause.arg(snapshot->saveFailure());
        else if (outcome != SnapshotCopy::Written::Whole)
            result.error = result.folderNotSaved ? notSaved : notPacked;
        else
            result.md5 = fileMd5Hex(archive);
        result.linksLeftOut = snapshot->linksLeftOut();
        result.notInArchive = snapshot->notInArchive();
        result.savedNotices = snapshot->savedNotices();
        return result;
    });
    project->holdSavesUntil(written);
    // The turn's first tool waits for the backup on the window's thread: the window paints and its timers run
    // meanwhile (its input dropped), instead of sleeping until the archive is whole.
    executor->toolContext()->setTurnBackupWait([written] {
        const ChartNestedLoopScope nested;
        return WorkerWait().result(written).error;
    });

    QJsonObject record{{QStringLiteral("id"), backupId.trimmed()}, {QStringLiteral("path"), QDir::toNativeSeparators(archive)}};
    // Backslashes become slashes before normalizing, so C:\work\a goes in as C:/work/a, while
    // "path" above keeps the platform's native separators.
    const QString folder = normalizeProjectFolder(QString(project->folder).replace(QLatin1Char('\\'), QLatin1Char('/')));
    if (!folder.isEmpty())
        record.insert(QStringLiteral("project_fold"), folder);
    return {{{QStringLiteral("user_backup_id"), backupId.trimmed()}, {QStringLiteral("project_backup"), record}}, written};
}

QJsonObject withArchiveMd5(QJsonObject fields, const QString &md5)
{
    QJsonObject record = fields.value(QStringLiteral("project_backup")).toObject();
    // Fields without a backup record, or an empty md5, come back unchanged. toObject gives a copy,
    // which is why the record is inserted again below.
    if (record.isEmpty() || md5.isEmpty())
        return fields;
    record.insert(QStringLiteral("md5"), md5);
    fields.insert(QStringLiteral("project_backup"), record);
    return fields;
}

QJsonObject backupProjectForTurn(ToolExecutor *executor, AgentChart *chart, AgentSession *session,
                                 const QString &sessionsFolder, const QString &sessionId, const QString &backupId,
                                 QString *error)
{
    TurnBackupStart started = startTurnBackup(executor, chart, session, sessionsFolder, sessionId, backupId, error);
    // Must come before the future is touched: with empty fields no worker was started and there is
    // no result to read. The reason is already in error.
    if (started.fields.isEmpty())
        return {};
    started.written.waitForFinished();
    executor->toolContext()->setTurnBackupWait({});
    const TurnBackupWritten written = started.written.result();
    // The worker only records that the folder was not saved; the warning is raised here, on the
    // caller's thread, before the error is returned.
    if (written.folderNotSaved)
        ProjectMag::warnSaveFailed(written.saveFailure, written.folderKeptItsContent);
    if (!written.error.isEmpty())
        return failed(error, written.error);
    return withArchiveMd5(started.fields, written.md5);
}

} // namespace ChartSessionBackup
