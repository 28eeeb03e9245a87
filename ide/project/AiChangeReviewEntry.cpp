/*
 * Lets a context menu offer the review of recent changes: the adding function asks the gate first
 * and leaves the menu untouched when it refuses.
 */
#include "AiChangeReviewEntry.h"

#include "ProjectMag.h"

#include <agent/base/AiChangeSet.h>
#include <frames/commands/ReviewCommands.h>

#include <QAction>
#include <QMenu>

bool canShowAiChanges(ProjectMag *project, const QString &path)
{
    const QString trimmed = path.trimmed();
    const AiChangeSet *changes = AiChangeSet::instance();
    // The registration checks must precede the last operand, which calls one of these commands.
    return !trimmed.isEmpty() && IdeCommands::reviewIsReviewable.isRegistered() && IdeCommands::reviewShow.isRegistered()
           && changes->hasChangeAt(trimmed) && !changes->turnBackupPath().isEmpty()
           && IdeCommands::reviewIsReviewable(project, trimmed);
}

bool addShowAiChangesEntry(QMenu *menu, const QString &text, ProjectMag *project, const QString &path)
{
    if (!menu || !canShowAiChanges(project, path))
        return false;
    menu->addSeparator();
    const QString trimmed = path.trimmed();
    // Captured by value because the slot runs after this function has returned.
    QObject::connect(menu->addAction(text), &QAction::triggered, menu, [project, trimmed] {
        if (project)
            IdeCommands::reviewShow(project->mainWindow, project, trimmed);
    });
    return true;
}
