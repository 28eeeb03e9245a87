/*
 * Puts the whole open project back to the archive of an earlier turn once the user has agreed. The
 * arguments select a user message of the session, the message leads to an archive file, and
 * ProjectArchiveRestore does the restore. The checks and the question come before the first
 * restore attempt, so a refusal there leaves the project as it was. After a restore the recorded
 * changes are dropped, and the answer names files relative to the project folder.
 */
#include "RestoreProjectBackupFacadeTool.h"

#include "AiFrameToolOps.h"
#include "BackupSelection.h"
#include <agent/backup/ProjectArchiveRestore.h>
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolJson.h>
#include <agent/tools/ToolNames.h>
#include <project/ProjectMag.h>

#include <agent/base/AiChangeSet.h>
#include <agent/chatpane/ChartSessionBackupQuestions.h>
#include <agent/session/AgentSession.h>
#include <agent/session/ChartSessionBackup.h>

#include <QApplication>
#include <QWidget>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

namespace {

QString tr(const char *source)
{
    return QCoreApplication::translate("RestoreProjectBackupFacadeTool", source);
}

// "turn 3 of the chat “Pumps”", from the argument or from the user message that holds the id.
QString turnLabel(const AgentSession *session, const QJsonObject &message, int turn)
{
    // A turn of 0 or less means none was given, so it is worked out from the message; if that
    // gives none either, the label names the backup id. The parameter is a copy, so the caller's
    // turn keeps its value.
    if (turn <= 0)
        turn = AgentSession::userTurnOf(message);
    const QString turnText = turn > 0 ? tr("turn %1").arg(turn)
                                      : tr("the turn of backup %1")
                                            .arg(message.value(QStringLiteral("user_backup_id")).toString().trimmed());
    // The two-argument form of arg fills both places in one pass, so a "%1" inside a chat title is
    // left as it stands.
    return session->title().isEmpty() ? tr("%1 of this chat").arg(turnText)
                                      : tr("%1 of the chat \u201c%2\u201d").arg(turnText, session->title());
}

// The window of the chat whose turn asks: its tools belong to that chat's pane, which may not be the one shown.
QWidget *askingWindow(const ToolContext *context)
{
    // Climbs the QObject parents from the context's owner to the nearest widget; isWidgetType is
    // what makes the static_cast valid. With no widget in the chain the active window is used,
    // which is null when the application has none.
    for (QObject *owner = context->owner(); owner; owner = owner->parent()) {
        if (owner->isWidgetType())
            return static_cast<QWidget *>(owner);
    }
    return QApplication::activeWindow();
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
    // One selector is enough, and a turn of 0 or less counts as not given.
    if (id.isEmpty() && turn <= 0)
        return AiFrameToolOps::missingParamsText({QStringLiteral("user_backup_id")},
                                                 tr("Provide user_backup_id (preferred) or user_turn to pick a "
                                                    "restore point"));
    const QJsonObject message = BackupSelection::messageForArgs(session, context()->agentState, arguments);
    const QString archive = BackupSelection::backupPathOf(session, message);
    // Covers a message without an archive as well as an archive no longer on disk, so the user is
    // not asked about a restore that could not start.
    if (archive.isEmpty() || !QFileInfo(archive).isFile())
        return AiFrameToolOps::errorText(QStringLiteral("backup_not_found"),
                                         tr("No project backup found for the given user_backup_id or user_turn"));

    // The user's own Yes, for this call only.
    QWidget *parent = askingWindow(context());
    if (!ChartSessionBackup::confirmAssistantRestore(parent, turnLabel(session, message, turn)))
        return AiFrameToolOps::errorText(QStringLiteral("restore_declined"),
                                         tr("The user declined to restore the project; nothing was changed."),
                                         tr("Ask the user before proposing a whole-project restore again; for one "
                                            "module use ReadBackup + Read + StrReplace."));
    ProjectArchiveRestore restore(project);
    const QString recordedMd5 = ChartSessionBackup::recordedArchiveMd5(message, archive);
    QString text;
    QString code;
    bool restored = restore.restoreWholeProjectFromArchiveFile(archive, &text, &code, false, recordedMd5);
    // The first attempt passes false as its fourth argument and can come back with
    // project_mismatch, whose text is shown in a second question. The restore is repeated with
    // true only after a Yes to that question; other failure codes get no second attempt.
    if (!restored && code == QLatin1String("project_mismatch")) {
        if (!ChartSessionBackup::confirmRestoreMismatch(parent, text))
            return AiFrameToolOps::errorText(
                QStringLiteral("project_mismatch"),
                tr("Restore canceled because the current project does not match the backup project."));
        // The same text and code variables are handed over again, so the tests below go by what
        // the last attempt left in them.
        restored = restore.restoreWholeProjectFromArchiveFile(archive, &text, &code, true, recordedMd5);
    }
    // The backup's files are in place also when parts of the open project could not be read again.
    const bool partial = !restored && code == QLatin1String("restore_partial");
    // A partial restore goes on as a success, with ok true and its text under not_read_again.
    // Other failures end here, with general wording where the restore gave no code or text.
    if (!restored && !partial)
        return AiFrameToolOps::errorText(code.isEmpty() ? QStringLiteral("restore_failed") : code,
                                         text.isEmpty() ? tr("Failed to restore the project from the backup archive")
                                                            : text);
    // What the turn wrote before is undone: its change list starts again from the restored project.
    context()->resetTurnChanges();
    // Reached only after a full or partial restore, so a declined or failed one keeps the change
    // list.
    AiChangeSet::instance()->clear();
    QJsonObject answer{{QStringLiteral("ok"), true},
                       {QStringLiteral("scope"), QStringLiteral("whole_project")},
                       {QStringLiteral("hint"), tr("Whole-project restore completed. For single-file or line-span "
                                                   "revert next time, use ReadBackup + Read + StrReplace — do not call "
                                                   "RestoreProjectBackup for one module.")}};
    // The model hears of the project's files by their paths in it, not where the project lies on the disk.
    const QString folder = QDir::cleanPath(project->folder) + QLatin1Char('/');
    // The slash at the end of folder limits the cut to this folder: with "/work/plant/",
    // "/work/plant/Main" becomes "Main" and "/work/plant2/Main" stays. The text is taken by value
    // because replace edits the string in place.
    const auto inProject = [&folder](QString said) { return said.replace(folder, QString()); };
    if (partial)
        answer.insert(QStringLiteral("not_read_again"), inProject(text));
    // What the user must hear of: tell it in the reply.
    QStringList told;
    for (const QString &line : restore.told())
        told.append(inProject(line));
    if (!told.isEmpty())
        answer.insert(QStringLiteral("told"), QJsonArray::fromStringList(told));
    // Read from the message that was found, so the id is reported even when the request named only
    // a turn.
    const QString backupId = message.value(QStringLiteral("user_backup_id")).toString().trimmed();
    if (!backupId.isEmpty())
        answer.insert(QStringLiteral("user_backup_id"), backupId);
    // This is the turn as requested, not the one worked out for the question, so it is left out
    // when only an id was given.
    if (turn > 0)
        answer.insert(QStringLiteral("user_turn"), turn);
    return compactJson(answer);
}
