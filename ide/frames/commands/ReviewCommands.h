#pragma once

#include <frames/CommandRegistry.h>

#include <QString>

class ProjectMag;
class QWidget;

// The review of the latest AI turn's changes lives above the project model;
// it registers these so that the tree menus can offer it.
namespace IdeCommands {

// Whether the item at `path` can be reviewed.
inline const Command<bool(ProjectMag *project, const QString &path)> reviewIsReviewable{"review.isReviewable"};
inline const Command<void(QWidget *parent, ProjectMag *project, const QString &path)> reviewShow{"review.show"};

} // namespace IdeCommands
