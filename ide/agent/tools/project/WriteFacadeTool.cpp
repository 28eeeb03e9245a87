/*
 * Routes one request to one of four outcomes: replacing a frame's content, creating a missing
 * path, updating just a block comment, or storing an attachment as an HMI resource. execute()
 * first checks which of content, comment and from were given, then resolves the path, and the two
 * together pick the route. A path that does not exist goes to createMissing, which needs content.
 * For an existing path, from is handled before the comment-only case, and the full write comes
 * last. Routes that succeed here note the change in the tool context before answering.
 */
#include "WriteFacadeTool.h"

#include "AiFrameToolOps.h"
#include "HmiAttachmentResource.h"
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolJson.h>
#include <agent/tools/ToolNames.h>
#include "WriteAnswers.h"

#include <frames/Framebase.h>
#include <plcmodel/userfunbase.h>
#include <hmidesigner/HmiManagerFrame.h>

#include <QCoreApplication>
#include <QJsonDocument>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("WriteFacadeTool", text);
}

// A ladder network object takes the declarations given beside it.
QString withVariablesSt(const QString &content, const QJsonObject &arguments)
{
    // Without declarations the content is returned as it came, which also keeps its formatting,
    // since the merged form is serialized anew.
    const QString declarations = arguments.value(QStringLiteral("variables_st")).toString().trimmed();
    if (declarations.isEmpty())
        return content;
    QJsonParseError error;
    QJsonObject object = QJsonDocument::fromJson(content.toUtf8(), &error).object();
    // Plain text such as ST source fails to parse, and a JSON array yields an empty object, so
    // both come back untouched. Only an object with "networks" takes the declarations, and they
    // replace a "variables_st" it already holds.
    if (error.error != QJsonParseError::NoError || !object.contains(QStringLiteral("networks")))
        return content;
    object.insert(QStringLiteral("variables_st"), declarations);
    return compactJson(object);
}

} // namespace

QString WriteFacadeTool::name() const
{
    return ToolNames::Write;
}

QString WriteFacadeTool::displayName() const
{
    return QCoreApplication::translate("QObject", "Write");
}

QString WriteFacadeTool::execute(const QJsonObject &arguments)
{
    ProjectMag *project = ToolUtil::projectMag(context());
    if (!project)
        return AiFrameToolOps::noProjectText();
    // Content counts by its mere presence, so "content":"" is still a content write and not a
    // comment-only one. Comment and from must pass toolArgHasText.
    const bool hasContent = arguments.contains(QStringLiteral("content"));
    const bool hasComment = toolArgHasText(arguments, QStringLiteral("comment"));
    const bool hasFrom = toolArgHasText(arguments, QStringLiteral("from"));
    QStringList missing;
    if (!toolArgHasText(arguments, QStringLiteral("path")))
        missing << QStringLiteral("path");
    // Any one of the three is enough, but content is the one named when all are absent.
    if (!hasContent && !hasComment && !hasFrom)
        missing << QStringLiteral("content");
    if (!missing.isEmpty())
        return AiFrameToolOps::missingParamsText(
            missing, tr("Write requires path and content (or path+comment to update module comment only). HMI "
                        "photos: path …/resources/<file> plus from=file: after ViewAttachImage. Example: "
                        "{\"path\":\"PLC_0/FB/MyFB\",\"content\":{...}} or {\"path\":\"PLC_0/FB/MyFB\",\"comment\":\"duty…\"}"));

    // The content is prepared before the path is resolved because both the create route and the
    // replace route use it.
    const QString path = arguments.value(QStringLiteral("path")).toString();
    const QString content =
        withVariablesSt(AiFrameToolOps::contentText(arguments.value(QStringLiteral("content"))), arguments);
    const AiFrameResolveResult resolved = AiFrameToolOps::resolveFrame(project, path);
    if (!resolved.ok) {
        // Creation is considered only when the path was not found. Any other resolve error ends
        // the request, so an unresolved path of another sort never leads to a new frame.
        if (resolved.errorCode != QLatin1String("path_not_found"))
            return AiFrameToolOps::resolveErrorText(resolved);
        // An attachment needs an existing HMI resource path to go to, so from never creates a
        // module, even when content is given too.
        if (hasFrom)
            return AiFrameToolOps::errorText(QStringLiteral("path_not_found"),
                                             tr("Could not resolve this HMI resource path."),
                                             tr("Use Glob to find {HmiRoot}/resources, then Write "
                                                "{HmiRoot}/resources/<file> with from=."));
        if (!hasContent)
            return AiFrameToolOps::missingParamsText({QStringLiteral("content")},
                                                     tr("Creating a new module requires content. Comment-only Write "
                                                        "is for existing FB/FC paths."));
        return createMissing(arguments, content);
    }

    Framebase *frame = resolved.target.frame;
    if (hasFrom) {
        if (hasContent)
            return AiFrameToolOps::errorText(QStringLiteral("conflicting_params"),
                                             tr("Pass either content or from, not both."));
        const QString target = resolved.target.subTarget.trimmed();
        auto *hmi = qobject_cast<HmiManagerFrame *>(frame);
        // The prefix "resources/" is 10 characters long, so a longer target has something after
        // the slash: "resources/pump.png" passes with 18, the bare folder does not.
        if (hmi && target.startsWith(QLatin1String("resources/"), Qt::CaseInsensitive) && target.size() > 10)
            return storeHmiResourceFromAttachment(context(), hmi, target,
                                                  arguments.value(QStringLiteral("from")).toString(), resolved);
        return AiFrameToolOps::errorText(QStringLiteral("from_not_supported"),
                                         tr("from copies an attachment into an HMI resource file."),
                                         tr("Use path {HmiRoot}/resources/<file> such as HMI_0/resources/pump.png."));
    }
    // Content is absent and from was handled above, so the argument check guarantees a comment at
    // this point. This route does not ask for canWrite.
    if (!hasContent)
        return writeComment(resolved, arguments.value(QStringLiteral("comment")).toString());
    if (!frame->aiCapabilities().canWrite)
        return AiFrameToolOps::errorText(QStringLiteral("ai_write_not_supported"),
                                         tr("This path does not support AI write"));
    // The frame sees the comment during the write as well. It is an empty string when none was
    // given.
    AiFrameContext frameContext = resolved.frameContext();
    frameContext.comment = arguments.value(QStringLiteral("comment")).toString();
    const AiFrameWriteResult result = frame->aiWriteContent(content, frameContext);
    if (!result.ok)
        return compactJson(WriteAnswers::writeFailure(result));
    // Runs after the write has succeeded, and only for a comment with text, so a Write without one
    // does not reach setBlockComment.
    if (hasComment)
        AiFrameToolOps::setBlockComment(frame, frameContext.comment);
    context()->noteWriteResult(result.data, resolved.framePath, true);
    return compactJson(WriteAnswers::success(resolved, result));
}

QString WriteFacadeTool::writeComment(const AiFrameResolveResult &resolved, const QString &comment)
{
    // The cast comes first, so setBlockComment is not even tried on a frame that is no
    // userfunbase. Both failures give the same answer.
    if (!dynamic_cast<userfunbase *>(resolved.target.frame) || !AiFrameToolOps::setBlockComment(resolved.target.frame, comment))
        return AiFrameToolOps::errorText(QStringLiteral("comment_not_supported"),
                                         tr("This path does not support module comment updates"),
                                         tr("Comment-only Write applies to FB/FC (userfunbase) modules."));
    if (!resolved.framePath.isEmpty())
        context()->noteWritten(resolved.framePath);
    QJsonObject answer{{QStringLiteral("ok"), true},
                       {QStringLiteral("path"), resolved.framePath},
                       {QStringLiteral("comment_updated"), true}};
    // The two paths are reported only when resolving really changed the request, so the caller
    // learns which path was used instead.
    if (resolved.resolution.changed && resolved.requestedPath != resolved.framePath) {
        answer.insert(QStringLiteral("input_path"), resolved.requestedPath);
        answer.insert(QStringLiteral("resolved_path"), resolved.framePath);
    }
    return compactJson(answer);
}

QString WriteFacadeTool::createMissing(const QJsonObject &arguments, const QString &content)
{
    // Works on a copy of the arguments, whose content is replaced by the prepared text, so
    // declarations merged by withVariablesSt reach the new frame.
    QJsonObject request = arguments;
    request.insert(QStringLiteral("content"), content);
    AiCreateResult result = AiFrameToolOps::createFrame(ToolUtil::projectMag(context()), request);
    if (result.ok) {
        QJsonObject data = result.data;
        // The "created" mark goes into a copy meant for the context note; the answer is built from
        // the unmodified result.
        if (result.created)
            data.insert(QStringLiteral("created"), true);
        // A frame may be created without its content being written, and either one counts as a
        // change.
        context()->noteWriteResult(data, result.path, result.contentWritten || result.created);
    }
    return compactJson(AiFrameToolOps::createResultJson(result));
}
