#include "AiChangeReviewEntry.h"

#include "ProjectMag.h"

#include <agent/AiChangeSet.h>

#include <QAction>
#include <QMenu>

namespace {

AiChangeReviewer &reviewer()
{
    static AiChangeReviewer installed;
    return installed;
}

} // namespace

void setAiChangeReviewer(const AiChangeReviewer &value)
{
    reviewer() = value;
}

bool canShowAiChanges(ProjectMag *project, const QString &path)
{
    const QString trimmed = path.trimmed();
    const AiChangeSet *changes = AiChangeSet::instance();
    return !trimmed.isEmpty() && reviewer().isReviewable && reviewer().show && changes->hasChangeAt(trimmed)
           && !changes->turnBackupPath().isEmpty() && reviewer().isReviewable(project, trimmed);
}

bool addShowAiChangesEntry(QMenu *menu, const QString &text, ProjectMag *project, const QString &path)
{
    if (!menu || !canShowAiChanges(project, path))
        return false;
    menu->addSeparator();
    const QString trimmed = path.trimmed();
    QObject::connect(menu->addAction(text), &QAction::triggered, menu, [project, trimmed] {
        if (project && reviewer().show)
            reviewer().show(project->mainWindow, project, trimmed);
    });
    return true;
}
