#pragma once

#include <frames/CommandRegistry.h>

#include <QJsonObject>
#include <QString>

class ProgramEditorFrame;
class ProjectMag;

// What the program block frames ask of the project for the assistant; the
// project model registers the handlers.
namespace IdeCommands {

// "known_call_sites" of the block and the caller rules.
inline const Command<void(ProjectMag *project, QJsonObject &json, const QString &path)> addCallSiteAwareness{
    "project.addCallSiteAwareness"};
// "interface_changed", "interface_diff" and "affected_call_sites" of a changed interface.
inline const Command<void(ProjectMag *project, QJsonObject &json, const QString &path, const QJsonObject &diff)>
    addInterfaceChange{"project.addInterfaceChange"};
// Removes the block's tree item and destroys the frame; false when no block manager holds it.
inline const Command<bool(ProjectMag *project, ProgramEditorFrame *frame)> deleteProgramBlock{"project.deleteBlock"};

} // namespace IdeCommands
