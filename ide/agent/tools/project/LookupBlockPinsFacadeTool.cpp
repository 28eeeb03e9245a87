#include "LookupBlockPinsFacadeTool.h"

#include "ToolCatalogUtil.h"
#include <agent/tools/ToolNames.h>
#include <agent/tools/ToolUtil.h>

#include <QObject>

QString LookupBlockPinsFacadeTool::name() const
{
    return ToolNames::LookupBlockPins;
}

QString LookupBlockPinsFacadeTool::displayName() const
{
    return QObject::tr("Lookup block pins");
}

QString LookupBlockPinsFacadeTool::execute(const QJsonObject &arguments)
{
    ProjectMag *project = ToolUtil::projectMag(context());
    if (!project)
        return ToolCatalogUtil::noProjectText("LookupBlockPinsFacadeTool");
    const QStringList names =
        ToolCatalogUtil::collectListArgument(arguments, QStringLiteral("name"), QStringLiteral("names"));
    return ToolCatalogUtil::lookupBlockPinsBatchText(project, names);
}
