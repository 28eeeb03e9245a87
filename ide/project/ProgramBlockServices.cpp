// What the program block frames ask of the project for the assistant.
#include "ProjectMag.h"
#include "SubsManager.h"

#include <frames/ProgramEditorFrame.h>
#include <frames/ProgramEditorFrameAi.h>

namespace {

class ProjectProgramBlockServices : public ProgramBlockProjectServices
{
public:
    void addCallSiteAwareness(ProjectMag *project, QJsonObject &json, const QString &path) override
    {
        project->addCallSiteAwareness(json, path);
    }
    void addInterfaceChange(ProjectMag *project, QJsonObject &json, const QString &path, const QJsonObject &diff) override
    {
        project->addInterfaceChange(json, path, diff);
    }
    bool deleteBlock(ProjectMag *project, ProgramEditorFrame *frame) override
    {
        SubsManager *manager = project->managerForPath(frame->fullPath(true));
        return manager && manager->removeBlock(frame);
    }
};

} // namespace

void installProgramBlockServices()
{
    static ProjectProgramBlockServices services;
    setProgramBlockProjectServices(&services);
}
