/*
 * Checks that a project is open and a path is given, hands the arguments to
 * AiFrameToolOps::createFrame and returns its result as compact JSON.
 */
#include "CreateFacadeTool.h"

#include "AiFrameToolOps.h"
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolJson.h>
#include <agent/tools/ToolNames.h>

#include <QCoreApplication>

QString CreateFacadeTool::name() const
{
    return ToolNames::Create;
}

QString CreateFacadeTool::displayName() const
{
    return QCoreApplication::translate("QObject", "Create");
}

QString CreateFacadeTool::execute(const QJsonObject &arguments)
{
    ProjectMag *project = ToolUtil::projectMag(context());
    if (!project)
        return AiFrameToolOps::noProjectText();
    if (!toolArgHasText(arguments, QStringLiteral("path")))
        return AiFrameToolOps::missingParamsText(
            {QStringLiteral("path")}, QCoreApplication::translate("CreateFacadeTool", "Use Glob first to list available directories"));
    const AiCreateResult result = AiFrameToolOps::createFrame(project, arguments);
    // Creating and writing are noted separately, since one call can do either or both. A failed
    // result leaves no note in the tool context but is still answered through the same JSON.
    if (result.ok && !result.path.isEmpty()) {
        if (result.created)
            context()->noteCreated(result.path);
        if (result.contentWritten)
            context()->noteWritten(result.path);
    }
    return compactJson(AiFrameToolOps::createResultJson(result));
}
