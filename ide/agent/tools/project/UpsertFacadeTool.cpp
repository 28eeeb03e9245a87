/*
 * Hands the given content to the frame behind an existing path and asks it to merge instead of
 * replace. execute() is a chain of early returns: an open project, both arguments, a path that
 * resolves, a frame that declares canUpsert, and only then the write. The merge itself happens in
 * the frame's aiWriteContent; the code here shapes the request and turns the result into a JSON
 * answer. A successful write is also noted in the tool context.
 */
#include "UpsertFacadeTool.h"

#include "AiFrameToolOps.h"
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolJson.h>
#include <agent/tools/ToolNames.h>
#include "WriteAnswers.h"

#include <frames/Framebase.h>

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("UpsertFacadeTool", text);
}

} // namespace

QString UpsertFacadeTool::name() const
{
    return ToolNames::Upsert;
}

QString UpsertFacadeTool::displayName() const
{
    return QCoreApplication::translate("QObject", "Upsert");
}

QString UpsertFacadeTool::execute(const QJsonObject &arguments)
{
    const ProjectMag *project = ToolUtil::projectMag(context());
    if (!project)
        return AiFrameToolOps::noProjectText();
    QStringList missing;
    if (!toolArgHasText(arguments, QStringLiteral("path")))
        missing << QStringLiteral("path");
    // Presence is enough here, so "content":{} passes and the frame decides what an empty merge
    // means. Both checks run before answering, so one reply can name both missing arguments.
    if (!arguments.contains(QStringLiteral("content")))
        missing << QStringLiteral("content");
    if (!missing.isEmpty())
        return AiFrameToolOps::missingParamsText(
            missing,
            tr("Upsert requires path and content. Example: "
               "{\"path\":\"HMI_0/locales\",\"content\":{\"strings\":{\"Home.Title\":{\"en\":\"Home\",\"zh\":\"主页\"}}}}. "
               "Use Upsert for HMI screen widgets (elements by id) and collection leaves (tags/scripts/locales/…). "
               "Write a short new-screen shell or a full-leaf replace."));
    const AiFrameResolveResult resolved =
        AiFrameToolOps::resolveFrame(project, arguments.value(QStringLiteral("path")).toString());
    if (!resolved.ok) {
        // Only this error gets its own text, because the remedy differs: the caller has to create
        // the target with Write first. Other resolve errors pass through unchanged.
        if (resolved.errorCode == QLatin1String("path_not_found"))
            return AiFrameToolOps::errorText(
                resolved.errorCode,
                tr("Upsert path does not exist. Create the screen or HMI leaf with Write first, then Upsert collection "
                   "entries."),
                tr("HMI documents: Write {HmiRoot}/screens|templates|dialogs/<ScreenId> first (shell is enough), then "
                   "Upsert elements by id. Collection leaves: ensure the HMI device exists, then Upsert "
                   "{HmiRoot}/tags|scripts|locales|…"));
        return AiFrameToolOps::resolveErrorText(resolved);
    }
    Framebase *frame = resolved.target.frame;
    if (!frame->aiCapabilities().canUpsert)
        return AiFrameToolOps::errorText(
            QStringLiteral("ai_upsert_not_supported"),
            tr("This path does not support Upsert. Use Write for full content replace, or Upsert on HMI screens "
               "(elements by id) and collection leaves (tags/scripts/locales/alarms/…)."));
    // The upsert flag is all that tells the frame to merge, since a full Write calls the same
    // aiWriteContent. It must be set before that call.
    AiFrameContext frameContext = resolved.frameContext();
    frameContext.upsert = true;
    const AiFrameWriteResult result =
        frame->aiWriteContent(AiFrameToolOps::contentText(arguments.value(QStringLiteral("content"))), frameContext);
    if (!result.ok)
        return compactJson(WriteAnswers::writeFailure(result));
    // Reached only after a successful write, so a refused one leaves no note in the context.
    if (!resolved.framePath.isEmpty())
        context()->noteWritten(resolved.framePath);
    return compactJson(WriteAnswers::success(resolved, result));
}
