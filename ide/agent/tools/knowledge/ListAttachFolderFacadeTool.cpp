/*
 * Turns the tool arguments into listing options, passes them on with the turn's scratch record,
 * and returns the listing as compact JSON.
 */
#include "ListAttachFolderFacadeTool.h"

#include <agent/attachments/AttachFolderListing.h>
#include <agent/tools/project/AiFrameToolOps.h>
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolJson.h>
#include <agent/tools/ToolNames.h>

#include <QCoreApplication>

#include <algorithm>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ListAttachFolderFacadeTool", text);
}

} // namespace

QString ListAttachFolderFacadeTool::name() const
{
    return ToolNames::ListAttachFolder;
}

QString ListAttachFolderFacadeTool::displayName() const
{
    return tr("List attached folder");
}

QString ListAttachFolderFacadeTool::execute(const QJsonObject &arguments)
{
    if (!toolArgHasText(arguments, QStringLiteral("path")))
        return AiFrameToolOps::errorText(
            QStringLiteral("missing_required_params"),
            tr("Missing required parameter: path (the folder: reference from the user's message)"));
    AttachFolderListing::Options options;
    const QJsonValue limit = arguments.value(QStringLiteral("limit"));
    // A limit that isn't a positive whole number is ignored and the option keeps its own default;
    // a larger one is capped at kMaxLimit instead of being refused.
    if (limit.isDouble() && limit.toDouble() == double(limit.toInt()) && limit.toInt() > 0)
        options.limit = std::min(limit.toInt(), AttachFolderListing::kMaxLimit);
    // A missing or non-numeric offset starts at 0.
    options.offset = arguments.value(QStringLiteral("offset")).toInt(0);
    const QString kind = arguments.value(QStringLiteral("kind")).toString().trimmed();
    // A blank kind must not overwrite the default of the options.
    if (!kind.isEmpty())
        options.kind = kind;
    return compactJson(AttachFolderListing::list(arguments.value(QStringLiteral("path")).toString(), options,
                                                 &context()->scratch));
}
