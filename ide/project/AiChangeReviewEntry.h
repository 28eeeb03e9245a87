#pragma once

#include <QString>

class ProjectMag;
class QMenu;

// The review of the latest AI turn's changes lives above the project model
// and is reached through its commands (frames/commands/ReviewCommands.h).
// Whether the menus offer the review of the item at the path: the path is not
// empty, the latest turn changed it (or an item below it), its turn backup is
// known and the item can be reviewed.
bool canShowAiChanges(ProjectMag *project, const QString &path);
// A separator and the entry with the text when canShowAiChanges; true when added.
bool addShowAiChangesEntry(QMenu *menu, const QString &text, ProjectMag *project, const QString &path);
