// What the program block frames ask of the project for the assistant.
#include "ProjectMag.h"
#include "SubsManager.h"

#include <frames/ProgramEditorFrame.h>
#include <frames/commands/ProgramBlockCommands.h>

void registerProgramBlockCommands()
{
    // The static's initializer runs once, so calling this function again registers no second set
    // of handlers.
    static const bool registered = [] {
        IdeCommands::addCallSiteAwareness.registerHandler(
            [](ProjectMag *project, QJsonObject &json, const QString &path) {
                project->addCallSiteAwareness(json, path);
            });
        IdeCommands::addInterfaceChange.registerHandler(
            [](ProjectMag *project, QJsonObject &json, const QString &path, const QJsonObject &diff) {
                project->addInterfaceChange(json, path, diff);
            });
        IdeCommands::deleteProgramBlock.registerHandler([](ProjectMag *project, ProgramEditorFrame *frame) {
            // The frame does not name its manager here; it is looked up by the block's full path.
            // When no manager is found, nothing is removed and the command returns false.
            SubsManager *manager = project->managerForPath(frame->fullPath(true));
            return manager && manager->removeBlock(frame);
        });
        return true;
    }();
    (void)registered;
}
