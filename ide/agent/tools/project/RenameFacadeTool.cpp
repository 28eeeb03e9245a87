/*
 * Checks the two arguments, hands the work to AiFrameToolOps::renameFrame and reports its result
 * as JSON, whether it succeeded or not. A rename that really moved the path is also noted in the
 * turn's context.
 */
#include "RenameFacadeTool.h"

#include "AiFrameToolOps.h"
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolJson.h>
#include <agent/tools/ToolNames.h>

#include <QCoreApplication>

QString RenameFacadeTool::name() const
{
    return ToolNames::Rename;
}

QString RenameFacadeTool::displayName() const
{
    return QCoreApplication::translate("QObject", "Rename");
}

QString RenameFacadeTool::execute(const QJsonObject &arguments)
{
    ProjectMag *project = ToolUtil::projectMag(context());
    if (!project)
        return AiFrameToolOps::noProjectText();
    if (!toolArgHasText(arguments, QStringLiteral("path")) || !toolArgHasText(arguments, QStringLiteral("new_name")))
        return AiFrameToolOps::missingParamsText(
            {QStringLiteral("path"), QStringLiteral("new_name")},
            QCoreApplication::translate("RenameFacadeTool",
                                        "Use Glob first to find the path; new_name is the new leaf name only"));
    const QString input = arguments.value(QStringLiteral("path")).toString().trimmed();
    const AiFrameRenameResult result = AiFrameToolOps::renameFrame(
        project, input, arguments.value(QStringLiteral("new_name")).toString().trimmed());
    // The paths are compared without letter case, so a change from "Main" to "main" is not noted.
    // The answer below is built either way, and the caller still hears of such a rename.
    if (result.ok && !result.newPath.isEmpty() && !result.oldPath.isEmpty()
        && result.newPath.compare(result.oldPath, Qt::CaseInsensitive) != 0)
        context()->noteRenamed(result.oldPath, result.newPath);
    return compactJson(AiFrameToolOps::renameResultJson(result, input));
}
