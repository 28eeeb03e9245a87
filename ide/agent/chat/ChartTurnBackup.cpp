#include "ChartTurnBackup.h"

#include <agent/runtime/AgentChart.h>
#include <agent/session/AgentSession.h>
#include <agent/session/ChartSessionBackup.h>
#include <agent/backup/SessionSnapshot.h>
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolExecutor.h>
#include <agent/tools/ToolUtil.h>
#include <project/ProjectMag.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace ChartSessionBackup {

namespace {

struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(ChartSessionBackup)
};

QJsonObject failed(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return {};
}

QString md5Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

QJsonObject backupProjectForTurn(ToolExecutor *executor, AgentChart *chart, AgentSession *session,
                                 const QString &sessionsFolder, const QString &sessionId, const QString &backupId,
                                 QString *error)
{
    if (error)
        error->clear();
    if (!executor || !chart || !session || !isBackupId(backupId) || sessionId.trimmed().isEmpty())
        return failed(error, Texts::tr("no backup id for the turn"));
    ProjectMag *project = ToolUtil::projectMag(executor->toolContext());
    if (!project)
        return failed(error, Texts::tr("no project is open"));
    if (!ensureSessionDir(sessionsFolder, sessionId))
        return failed(error, Texts::tr("the session folder could not be created"));
    const QString archive = preTurnArchivePath(sessionsFolder, sessionId, backupId);
    if (!snapshotToArchive(project, archive))
        return failed(error, Texts::tr("the project could not be saved and archived"));
    executor->toolContext()->resetTurnChanges();

    QJsonObject record{{QStringLiteral("id"), backupId.trimmed()}, {QStringLiteral("path"), QDir::toNativeSeparators(archive)}};
    const QString folder = normalizeProjectFolder(QString(project->folder).replace(QLatin1Char('\\'), QLatin1Char('/')));
    if (!folder.isEmpty())
        record.insert(QStringLiteral("project_fold"), folder);
    const QString md5 = md5Of(archive);
    if (!md5.isEmpty())
        record.insert(QStringLiteral("md5"), md5);
    return {{QStringLiteral("user_backup_id"), backupId.trimmed()}, {QStringLiteral("project_backup"), record}};
}

} // namespace ChartSessionBackup
