/*
 * Collects the keywords from the arguments and returns the text of ToolCatalogUtil's catalogue
 * lookup, made with the project and the tool context; without a project it returns that helper's
 * error text instead.
 */
#include "ListCatalogFacadeTool.h"

#include "ToolCatalogUtil.h"
#include <agent/tools/ToolNames.h>
#include <agent/tools/ToolUtil.h>

#include <QObject>

QString ListCatalogFacadeTool::name() const
{
    return ToolNames::ListCatalog;
}

QString ListCatalogFacadeTool::displayName() const
{
    return QObject::tr("Stdlib catalog");
}

QString ListCatalogFacadeTool::execute(const QJsonObject &arguments)
{
    ProjectMag *project = ToolUtil::projectMag(context());
    if (!project)
        return ToolCatalogUtil::noProjectText("ListCatalogFacadeTool");
    return ToolCatalogUtil::lookupCatalogText(project, ToolCatalogUtil::collectCatalogKeywords(arguments), context());
}
