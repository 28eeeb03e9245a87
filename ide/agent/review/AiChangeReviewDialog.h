#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>

class ProgramEditorFrame;
class ProjectMag;
class QDialog;
class QWidget;
struct ToolPathTarget;

// "Show AI Changes": one project item now against its state in the backup
// taken before the latest AI turn. Program blocks are shown in a read-only
// preview of their editor, user variable tables and HMI screens as a table of
// field changes. Every refusal is one message box; nothing changes the project.
namespace AiChangeReviewDialog {

// A program block, a user variable table or an HMI screen that the project can resolve.
bool isReviewablePath(ProjectMag *project, const QString &path);
// The entry point of the menus and the chat's links; without a parent the
// project's main window is the parent.
void showForPath(QWidget *parent, ProjectMag *project, const QString &path);
// The path when it was changed itself; else the first changed item below it.
QString changeKeyFor(const QString &path);

QDialog *showProgramChanges(QWidget *parent, ProgramEditorFrame *frame, const QString &key, const QString &backupText);
QDialog *showJsonChanges(QWidget *parent, const QString &key, const QJsonObject &before, const QJsonObject &after);
// A read-only, unregistered copy of the block's editor; null without a source.
ProgramEditorFrame *createPreviewFrame(QWidget *parent, ProgramEditorFrame *source, const QString &key);

// The backed-up JSON of a path: its AI JSON sidecar entry, else a user
// variable tab from the backed-up project file; empty when neither has it,
// with the code of the last read that failed.
// The archive password is the project's (empty for an unprotected project).
QString readBackupJson(const QString &archivePath, const QString &key, const ToolPathTarget &target,
                       const QString &archivePassword = QString(), QString *code = nullptr);
// The 1-based numbers of the diff text's "- " and "+ " lines.
void collectDiffLines(const QString &diff, QHash<int, bool> *removed, QHash<int, bool> *added);

// Offers the review in the project tree's menus; the second withdraws it.
void registerCommands();
void unregisterCommands();

} // namespace AiChangeReviewDialog

// The chat session pane's name for the same review.
inline void showAiChangesForPath(QWidget *parent, ProjectMag *project, const QString &toolPath)
{
    AiChangeReviewDialog::showForPath(parent, project, toolPath);
}
