#include "ReadBackupFacadeTool.h"

#include "AiFrameToolOps.h"
#include <agent/backup/reads/BackupArchiveReads.h>
#include "BackupSelection.h"
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolJson.h>
#include <agent/tools/ToolNames.h>

#include <frames/ProgramEditorFrame.h>
#include <project/ProjectMag.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>

namespace {

const int maxContent = 50000;

QString tr(const char *source)
{
    return QCoreApplication::translate("ReadBackupFacadeTool", source);
}

QString wholeProjectHint()
{
    return tr("For WHOLE-PROJECT rollback use RestoreProjectBackup.");
}

// Cut to the first 50,000 characters; true when cut.
bool cut(QString &text)
{
    if (text.size() <= maxContent)
        return false;
    text.truncate(maxContent);
    return true;
}

// A file of the chat's backups as the model may see it: by its name in the chat's folder, never by where the
// user's home keeps it.
QString backupFileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

QString archivePassword(const ToolContext *context)
{
    const ProjectMag *project = ToolUtil::projectMag(context);
    return project ? project->password : QString();
}

} // namespace

QString ReadBackupFacadeTool::name() const
{
    return ToolNames::ReadBackup;
}

QString ReadBackupFacadeTool::displayName() const
{
    return QCoreApplication::translate("QObject", "Read backup content");
}

QString ReadBackupFacadeTool::execute(const QJsonObject &arguments)
{
    if (!toolArgHasText(arguments, QStringLiteral("path")))
        return AiFrameToolOps::missingParamsText({QStringLiteral("path")}, tr("Use Glob first to find available paths"));
    const QString id = BackupSelection::requestedId(arguments);
    const int turn = BackupSelection::requestedTurn(arguments);
    if (id.isEmpty() && turn < 1)
        return AiFrameToolOps::missingParamsText(
            {QStringLiteral("user_backup_id")},
            tr("Provide user_backup_id (preferred) or user_turn to pick a backup snapshot"));
    const ProjectMag *project = ToolUtil::projectMag(context());
    if (!project)
        return AiFrameToolOps::noProjectText();
    if (!context()->agentSession)
        return AiFrameToolOps::errorText(QStringLiteral("no_session"),
                                         tr("No active session; cannot locate a project backup"));
    const QString archive = BackupSelection::backupPathForArgs(context()->agentSession, context()->agentState, arguments);
    if (archive.isEmpty() || !QFileInfo(archive).isFile())
        return AiFrameToolOps::errorText(QStringLiteral("backup_not_found"),
                                         tr("No project backup found for the given user_backup_id or user_turn"));
    const AiFrameResolveResult resolved =
        AiFrameToolOps::resolveFrame(project, arguments.value(QStringLiteral("path")).toString().trimmed());
    if (!resolved.ok)
        return AiFrameToolOps::resolveErrorText(resolved);
    Framebase *frame = resolved.target.frame;
    const AiFrameCapabilities capabilities = frame->aiCapabilities();
    if (!capabilities.canRead)
        return AiFrameToolOps::errorText(QStringLiteral("ai_read_not_supported"), tr("This path does not support AI read"));
    const QString lookup = resolved.framePath.isEmpty() ? frame->fullPath(true) : resolved.framePath;

    QJsonObject answer{{QStringLiteral("ok"), true},
                       {QStringLiteral("scope"), QStringLiteral("single_file")},
                       {QStringLiteral("backup_archive"), backupFileName(archive)}};
    AiFrameToolOps::putResolvedPathFields(answer, resolved);
    if (!id.isEmpty())
        answer.insert(QStringLiteral("user_backup_id"), id);
    if (turn >= 1)
        answer.insert(QStringLiteral("user_turn"), turn);

    if (capabilities.contentShape.compare(QLatin1String("json"), Qt::CaseInsensitive) == 0)
        return readJson(resolved, lookup, archive, answer);
    auto *block = qobject_cast<ProgramEditorFrame *>(frame);
    if (!block)
        return AiFrameToolOps::errorText(
            QStringLiteral("backup_path_not_supported"),
            tr("ReadBackup supports ST/LD program paths and JSON-shaped workspace paths (user variables, hardware, "
               "Modbus). Typedef/metadata paths are not supported."),
            tr("For WHOLE-PROJECT rollback use RestoreProjectBackup. Do not call RestoreProjectBackup when you only "
               "need one file."));
    if (block->language() == 0)
        return readLd(lookup, archive, answer);
    if (block->language() == 1)
        return readSt(resolved, archive, answer);
    return AiFrameToolOps::errorText(
        QStringLiteral("backup_ld_shape_mismatch"),
        tr("This program language is not supported by ReadBackup yet (only ST text and LD AI sidecar JSON)."),
        wholeProjectHint());
}

QString ReadBackupFacadeTool::readSt(const AiFrameResolveResult &resolved, const QString &archive, QJsonObject answer)
{
    auto *block = qobject_cast<ProgramEditorFrame *>(resolved.target.frame);
    QString content;
    QString code;
    QString message;
    QString entry;
    if (!readBackupArchiveEntry(archive, block->filePath(), block->passwordHash, &content, &code, &message, &entry,
                                archivePassword(context())))
        return AiFrameToolOps::errorText(code, message,
                                         tr("Confirm the path with Glob/Read on the current project, and pick a "
                                            "user_backup_id from a turn before the edit."));
    const bool truncated = cut(content);
    answer.insert(QStringLiteral("source"), QStringLiteral("project_backup"));
    answer.insert(QStringLiteral("archive_entry"), entry);
    answer.insert(QStringLiteral("content"), content);
    answer.insert(QStringLiteral("content_shape"), QStringLiteral("st"));
    if (truncated)
        answer.insert(QStringLiteral("truncated"), true);
    answer.insert(QStringLiteral("hint"), tr("Historical ST source (same shape as Read). Compare with Read(path), then "
                                             "StrReplace. RestoreProjectBackup only for whole-project rollback."));
    return compactJson(answer);
}

QString ReadBackupFacadeTool::readLd(const QString &lookup, const QString &archive, QJsonObject answer)
{
    QJsonObject entry;
    QString code;
    QString message;
    if (!readAiLdSidecarEntry(archive, lookup, &entry, &code, &message, archivePassword(context())))
        return AiFrameToolOps::errorText(code, message,
                                         tr("For WHOLE-PROJECT rollback use RestoreProjectBackup. LD single-file "
                                            "ReadBackup requires a backup taken after AI LD sidecar support."));
    QString content = entry.value(QStringLiteral("content")).toString();
    const bool truncated = cut(content);
    answer.insert(QStringLiteral("source"), QStringLiteral("project_backup_ai_ld"));
    answer.insert(QStringLiteral("ai_ld_sidecar"), backupFileName(aiLdSidecarPath(archive)));
    answer.insert(QStringLiteral("content"), content);
    answer.insert(QStringLiteral("content_shape"), QStringLiteral("ld"));
    answer.insert(QStringLiteral("start_line"), entry.value(QStringLiteral("start_line")).toInt(1));
    answer.insert(QStringLiteral("end_line"), entry.value(QStringLiteral("end_line")).toInt(0));
    answer.insert(QStringLiteral("total_lines"), entry.value(QStringLiteral("total_lines")).toInt(0));
    answer.insert(QStringLiteral("truncated"), truncated);
    const QString vars = entry.value(QStringLiteral("vars")).toString();
    if (!vars.trimmed().isEmpty())
        answer.insert(QStringLiteral("vars"), vars);
    answer.insert(QStringLiteral("hint"),
                  tr("SINGLE-FILE historical LD body from .ai_ld.json sidecar (same shape as Read). Compare with "
                     "Read(path), then Write the full LD JSON to revert. Native ladder XML in .prj.data is unchanged; "
                     "use RestoreProjectBackup only for WHOLE project."));
    return compactJson(answer);
}

QString ReadBackupFacadeTool::readJson(const AiFrameResolveResult &resolved, const QString &lookup,
                                       const QString &archive, QJsonObject answer)
{
    QJsonObject entry;
    QString code;
    QString message;
    QString text;
    QString source;
    if (readAiJsonSidecarEntry(archive, lookup, &entry, &code, &message, archivePassword(context()))) {
        const QJsonValue content = entry.value(QStringLiteral("content"));
        text = content.isObject() ? QString::fromUtf8(QJsonDocument(content.toObject()).toJson(QJsonDocument::Compact))
                                  : AiFrameToolOps::contentText(content);
        source = QStringLiteral("project_backup_ai_json");
        answer.insert(QStringLiteral("ai_json_sidecar"), backupFileName(aiJsonSidecarPath(archive)));
    } else if (resolved.target.kind == QLatin1String("user_var") && !resolved.target.subTarget.trimmed().isEmpty()) {
        QString tableCode;
        const QString tablePath = resolved.target.path.section(QLatin1Char('/'), 0, 1) + QLatin1Char('/')
                                  + resolved.target.subTarget.trimmed();
        if (!readBackupUserVarTable(archive, tablePath, &text, &tableCode, archivePassword(context())))
            return AiFrameToolOps::errorText(code.isEmpty() ? QStringLiteral("backup_user_var_unavailable") : code,
                                             tableCode.isEmpty() ? message : tableCode, wholeProjectHint());
        source = QStringLiteral("project_backup_project_xml");
    } else {
        return AiFrameToolOps::errorText(code, message,
                                         tr("For WHOLE-PROJECT rollback use RestoreProjectBackup. JSON ReadBackup "
                                            "requires a backup taken after AI JSON sidecar support."));
    }
    const bool truncated = cut(text);
    answer.insert(QStringLiteral("source"), source);
    AiFrameToolOps::putContentField(answer, text, QStringLiteral("json"), truncated);
    answer.insert(QStringLiteral("content_shape"), QStringLiteral("json"));
    answer.insert(QStringLiteral("hint"), tr("Historical JSON Read envelope (same shape as Read). Compare inner content "
                                             "with Read(path), then Write. RestoreProjectBackup only for whole-project "
                                             "rollback."));
    return compactJson(answer);
}
