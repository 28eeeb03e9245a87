#pragma once

#include <QString>

#include <functional>

class ProjectMag;
class QMenu;
class QWidget;

// The review of the latest AI turn's changes lives above the project model;
// it registers itself here so that the tree menus can offer it.
struct AiChangeReviewer
{
    std::function<bool(ProjectMag *project, const QString &path)> isReviewable;
    std::function<void(QWidget *parent, ProjectMag *project, const QString &path)> show;
};

void setAiChangeReviewer(const AiChangeReviewer &reviewer);
// Whether the menus offer the review of the item at the path: the path is not
// empty, the latest turn changed it (or an item below it), its turn backup is
// known and the item can be reviewed.
bool canShowAiChanges(ProjectMag *project, const QString &path);
// A separator and the entry with the text when canShowAiChanges; true when added.
bool addShowAiChangesEntry(QMenu *menu, const QString &text, ProjectMag *project, const QString &path);
