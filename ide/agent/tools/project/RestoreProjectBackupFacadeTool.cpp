#include "RestoreProjectBackupFacadeTool.h"

#include "AiFrameToolOps.h"
#include "BackupSelection.h"
#include <agent/backup/ProjectArchiveRestore.h>
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolJson.h>
#include <agent/tools/ToolNames.h>

#include <agent/chatpane/ChartSessionBackupQuestions.h>
#include <agent/session/AgentSession.h>

#include <QApplication>
#include <QFileInfo>

namespace {

QString tr(const char *source)
{
    return QCoreApplication::translate("RestoreProjectBackupFacadeTool", source);
}

// "turn 3", from the argument or from the user message that holds the id.
QString turnLabel(const AgentSession *session, const QString &id, int turn)
{
    for (const QJsonValue &value : session->messages()) {
        const QJsonObject message = value.toObject();
        if (turn <= 0 && !id.isEmpty() && AgentSession::isUserMessage(message)
            && message.value(QStringLiteral("user_backup_id")).toString().trimmed() == id)
            turn = AgentSession::userTurnOf(message);
    }
    return turn > 0 ? tr("turn %1").arg(turn) : tr("the turn of backup %1").arg(id);
}

} // namespace

QString RestoreProjectBackupFacadeTool::name() const
{
    return ToolNames::RestoreProjectBackup;
}

QString RestoreProjectBackupFacadeTool::displayName() const
{
    return QCoreApplication::translate("QObject", "Restore project backup");
}

QString RestoreProjectBackupFacadeTool::execute(const QJsonObject &arguments)
{
    ProjectMag *project = ToolUtil::projectMag(context());
    if (!project)
        return AiFrameToolOps::noProjectText();
    const AgentSession *session = context()->agentSession;
    if (!session)
        return AiFrameToolOps::errorText(QStringLiteral("no_session"),
                                         tr("No active session; cannot locate a project backup"));
    const QString id = BackupSelection::requestedId(arguments);
    const int turn = BackupSelection::requestedTurn(arguments);
    if (id.isEmpty() && turn <= 0)
        return AiFrameToolOps::missingParamsText({QStringLiteral("user_backup_id")},
                                                 tr("Provide user_backup_id (preferred) or user_turn to pick a "
                                                    "restore point"));
    const QString archive = BackupSelection::backupPathForArgs(session, context()->agentState, arguments);
    if (archive.isEmpty() || !QFileInfo(archive).isFile())
        return AiFrameToolOps::errorText(QStringLiteral("backup_not_found"),
                                         tr("No project backup found for the given user_backup_id or user_turn"));

    // The user's own Yes, for this call only.
    QWidget *parent = QApplication::activeWindow();
    if (!ChartSessionBackup::confirmAssistantRestore(parent, turnLabel(session, id, turn)))
        return AiFrameToolOps::errorText(QStringLiteral("restore_declined"),
                                         tr("The user declined to restore the project; nothing was changed."),
                                         tr("Ask the user before proposing a whole-project restore again; for one "
                                            "module use ReadBackup + Read + StrReplace."));
    ProjectArchiveRestore restore(project);
    QString message;
    QString code;
    bool restored = restore.restoreWholeProjectFromArchiveFile(archive, &message, &code, false);
    if (!restored && code == QLatin1String("project_mismatch")) {
        if (!ChartSessionBackup::confirmRestoreMismatch(parent, message))
            return AiFrameToolOps::errorText(
                QStringLiteral("project_mismatch"),
                tr("Restore canceled because the current project does not match the backup project."));
        restored = restore.restoreWholeProjectFromArchiveFile(archive, &message, &code, true);
    }
    if (!restored)
        return AiFrameToolOps::errorText(code.isEmpty() ? QStringLiteral("restore_failed") : code,
                                         message.isEmpty() ? tr("Failed to restore the project from the backup archive")
                                                           : message);
    context()->resetTurnChanges();
    QJsonObject answer{{QStringLiteral("ok"), true},
                       {QStringLiteral("restored_from"), archive},
                       {QStringLiteral("scope"), QStringLiteral("whole_project")},
                       {QStringLiteral("hint"), tr("Whole-project restore completed. For single-file or line-span "
                                                   "revert next time, use ReadBackup + Read + StrReplace — do not call "
                                                   "RestoreProjectBackup for one module.")}};
    if (!id.isEmpty())
        answer.insert(QStringLiteral("user_backup_id"), id);
    if (turn > 0)
        answer.insert(QStringLiteral("user_turn"), turn);
    return compactJson(answer);
}
