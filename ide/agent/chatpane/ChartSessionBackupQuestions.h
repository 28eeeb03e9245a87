#pragma once

#include <QString>

class QWidget;

// The chat pane's questions before a turn backup replaces the open project.
namespace ChartSessionBackup {

// "Restore": the backup belongs to another project folder; the details name
// both folders. True only for Yes (No is preselected).
bool confirmRestoreMismatch(QWidget *parent, const QString &details);
// The assistant asked to put the whole project back to the backup of a turn;
// later changes are discarded. True only for Yes (No is preselected).
bool confirmAssistantRestore(QWidget *parent, const QString &turnLabel);

} // namespace ChartSessionBackup
