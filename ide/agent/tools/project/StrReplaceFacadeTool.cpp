/*
 * Edits the content behind a tool path and answers with JSON that describes the patch or the
 * reason it failed. The path is resolved first, with an attempt to create what is not found, and
 * the call then takes one of three routes: arrays of changes for user variables, a resource edit
 * for an HMI, or the frame's own content patch. Successful writes are noted in the turn's context.
 * On the content route, equal old and new strings patch nothing and bring back the current body
 * where it is ST.
 */
#include "StrReplaceFacadeTool.h"

#include "AiFrameToolOps.h"
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolJson.h>
#include <agent/tools/ToolNames.h>
#include "WriteAnswers.h"

#include <frames/Framebase.h>
#include <hmidesigner/HmiManagerFrame.h>

#include <QCoreApplication>

namespace {

// A body within both limits is sent whole; past either one, only the head is sent. A body of 401
// short lines is cut to its first 81, and so is one of 300 lines with 50000 characters.
constexpr int kWholeBodyLines = 400;
constexpr int kWholeBodyChars = 48000;
constexpr int kHeadLines = 81;

QString tr(const char *text)
{
    return QCoreApplication::translate("StrReplaceFacadeTool", text);
}

// Tests that a key is present, not what it holds, so a null or an empty array counts as given.
bool hasAnyKey(const QJsonObject &arguments, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        if (arguments.contains(QLatin1String(key)))
            return true;
    }
    return false;
}

// The current ST body, so the model can retry at once instead of reading again.
void addCurrentBody(QJsonObject &details, Framebase *frame, const AiFrameContext &context)
{
    const AiFrameReadResult read = frame->aiReadContent(1, 0, context);
    // When the read fails, is empty or is not ST, details stays untouched and the answer simply
    // carries no body.
    if (!read.ok || read.content.isEmpty() || read.contentKind.compare(QLatin1String("st"), Qt::CaseInsensitive) != 0)
        return;
    const QStringList lines = read.content.split(QLatin1Char('\n'));
    details.insert(QStringLiteral("content_shape"), QStringLiteral("st"));
    details.insert(QStringLiteral("total_lines"), lines.size());
    const bool large = lines.size() > kWholeBodyLines || read.content.size() > kWholeBodyChars;
    const QStringList given = large ? QStringList(lines.mid(0, kHeadLines)) : lines;
    // total_lines is the full length, while end_line follows the lines really given: a body of 500
    // lines reports total_lines 500, start_line 1, end_line 81 and truncated true.
    details.insert(QStringLiteral("content"), given.join(QLatin1Char('\n')));
    details.insert(QStringLiteral("start_line"), 1);
    details.insert(QStringLiteral("end_line"), given.size());
    details.insert(QStringLiteral("truncated"), large);
}

} // namespace

QString StrReplaceFacadeTool::name() const
{
    return ToolNames::StrReplace;
}

QString StrReplaceFacadeTool::displayName() const
{
    return QCoreApplication::translate("QObject", "StrReplace");
}

QString StrReplaceFacadeTool::execute(const QJsonObject &arguments)
{
    ProjectMag *project = ToolUtil::projectMag(context());
    if (!project)
        return AiFrameToolOps::noProjectText();
    const QString readFirst = tr("Use Read first to confirm current content before replacing");
    if (!toolArgHasText(arguments, QStringLiteral("path")))
        return AiFrameToolOps::missingParamsText({QStringLiteral("path")}, readFirst);
    const QString path = arguments.value(QStringLiteral("path")).toString().trimmed();
    AiFrameResolveResult resolved = AiFrameToolOps::resolveFrame(project, path);
    // Only path_not_found leads to an attempt to create; any other error code ends the call at the
    // check below with nothing made.
    if (!resolved.ok && resolved.errorCode == QLatin1String("path_not_found")) {
        // The module stays even when the patch below fails, so it is recorded now.
        resolved = AiFrameToolOps::resolveOrCreateFrame(project, path);
        if (resolved.ok)
            context()->noteCreated(resolved.framePath);
    }
    if (!resolved.ok)
        return AiFrameToolOps::resolveErrorText(resolved);
    Framebase *frame = resolved.target.frame;
    const QString subPath = resolved.target.subTarget.trimmed();
    // Both conditions are needed: a Var_formForm frame addressed without a sub target is handled
    // as text, like other frames.
    const bool userVarMode = isFrameOfClass(frame, "Var_formForm") && !subPath.isEmpty();
    if (userVarMode) {
        if (!hasAnyKey(arguments, {"upsert", "delete", "rename"}))
            return AiFrameToolOps::missingParamsText({QStringLiteral("upsert/delete/rename")},
                                                     tr("User variable StrReplace uses top-level upsert, delete, or "
                                                        "rename arrays"));
        // The two sets of arguments are kept apart so that one call has one meaning. Presence
        // alone is enough for the refusal, even with an empty old_string.
        if (hasAnyKey(arguments, {"old_string", "new_string", "line", "network", "replace_all"}))
            return AiFrameToolOps::errorText(QStringLiteral("conflicting_patch_params"),
                                             tr("User variable upsert/delete/rename cannot be combined with text or "
                                                "network replacement parameters"));
    } else if (!arguments.contains(QStringLiteral("new_string"))) {
        // Only a missing key is refused; an empty new_string is accepted, so a replacement can
        // remove text.
        return AiFrameToolOps::missingParamsText({QStringLiteral("new_string")}, readFirst);
    }
    // A missing old_string, or one that is not a string, becomes empty here. Together with an
    // empty new_string it counts as equal and ends on the unchanged route.
    const QString oldString = arguments.value(QStringLiteral("old_string")).toString();
    const QString newString = arguments.value(QStringLiteral("new_string")).toString();
    const AiFrameCapabilities capabilities = frame->aiCapabilities();

    auto *hmi = qobject_cast<HmiManagerFrame *>(frame);
    // Stands before the canPatch test, so a resource edit does not depend on that capability. The
    // cast gives null for a frame that is not an HMI, which then goes on to the content route.
    if (hmi && subPath.startsWith(QLatin1String("resources/"), Qt::CaseInsensitive)) {
        const AiFramePatchResult result = hmi->aiEditResource(
            subPath, oldString, newString, arguments.value(QStringLiteral("replace_all")).toBool(false));
        if (!result.ok)
            return compactJson(WriteAnswers::patchFailure(resolved, result));
        context()->noteWritten(resolved.framePath);
        return compactJson(WriteAnswers::patchSuccess(resolved, result));
    }
    if (!capabilities.canPatch)
        return AiFrameToolOps::errorText(QStringLiteral("ai_patch_not_supported"),
                                         tr("This path does not support AI patch"));
    const AiFrameContext frameContext = resolved.frameContext();
    // User variable calls carry no text keys, so both strings are empty and equal; without the
    // userVarMode test they would be taken for unchanged. The frame gets the whole arguments
    // object because the arrays are not read here.
    if (userVarMode || oldString != newString) {
        const AiFramePatchResult result = frame->aiApplyContentPatch(arguments, frameContext);
        if (!result.ok)
            return compactJson(WriteAnswers::patchFailure(resolved, result));
        // The patch itself can report a creation, apart from the one noted while resolving the
        // path, and it is recorded before the write.
        if (result.details.value(QStringLiteral("created")).toBool() && !resolved.framePath.isEmpty())
            context()->noteCreated(resolved.framePath);
        context()->noteWritten(resolved.framePath);
        return compactJson(WriteAnswers::patchSuccess(resolved, result));
    }
    // Nothing was handed to the frame, so the result is filled by hand and sent as a failure. No
    // write is noted, and the body added to its details lets the next attempt start from the
    // current text.
    AiFramePatchResult unchanged;
    unchanged.errorCode = QStringLiteral("old_equals_new");
    unchanged.errorMessage = tr("old_string equals new_string; no replacement needed");
    unchanged.hint = tr("content is already the current body; do not Read again; retry StrReplace from it");
    addCurrentBody(unchanged.details, frame, frameContext);
    return compactJson(WriteAnswers::patchFailure(resolved, unchanged));
}
