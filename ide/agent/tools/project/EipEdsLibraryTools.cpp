/*
 * Imports EDS files into the library of an EtherNet/IP master and unloads them again. Both tools
 * run through runOnMaster, which validates the arguments, resolves the master frame and calls back
 * twice: first a check that may refuse the value, then the library change on the frame. The import
 * supplies a check that demands an attached .eds file, while the unload lets any non-blank key
 * through to the frame. A successful change ends with a rebuild of the EDS index.
 */
#include "EipEdsLibraryTools.h"

#include "AiFrameToolOps.h"
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolJson.h>
#include <agent/tools/ToolNames.h>
#include <agent/tools/ToolUtil.h>
#include "WriteAnswers.h"

#include <agent/attachments/refs/AttachmentRefs.h>
#include <agent/knowledge/eds_index/EipEdsIndexService.h>
#include <frames/Framebase.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

namespace {

QString tr(const char *context, const char *text)
{
    return QCoreApplication::translate(context, text);
}

using FrameCall = std::function<AiFrameWriteResult(Framebase *, const AiFrameContext &)>;

// The steps both tools share: the project, the two arguments, the frame, then
// the frame's library change; a change the frame made queues one index pass.
QString runOnMaster(ToolContext *context, const QJsonObject &arguments, const QString &second, const QString &hint,
                    const std::function<QString(const QString &)> &check, const FrameCall &call)
{
    ProjectMag *project = ToolUtil::projectMag(context);
    if (!project)
        return AiFrameToolOps::noProjectText();
    QStringList missing;
    // Collects the absent names before answering, so that a call lacking both arguments learns of
    // both at once.
    for (const QString &name : {QStringLiteral("path"), second}) {
        if (!toolArgHasText(arguments, name))
            missing << name;
    }
    if (!missing.isEmpty())
        return AiFrameToolOps::missingParamsText(missing, hint);
    const AiFrameResolveResult resolved =
        AiFrameToolOps::resolveFrame(project, arguments.value(QStringLiteral("path")).toString().trimmed());
    if (!resolved.ok)
        return AiFrameToolOps::resolveErrorText(resolved);
    const QString value = arguments.value(second).toString().trimmed();
    // An empty text means the value is accepted; anything else is a finished JSON answer and is
    // returned as it is. This runs before the frame is called, so a refused value changes nothing.
    const QString refusal = check(value);
    if (!refusal.isEmpty())
        return refusal;
    const AiFrameWriteResult result = call(resolved.target.frame, resolved.frameContext());
    if (!result.ok) {
        // The path fields are added to the error too, so the caller sees which frame a loosely
        // matched path led to.
        QJsonObject answer = AiFrameToolOps::errorObject(result.errorCode, result.message, result.hint);
        AiFrameToolOps::putResolvedPathFields(answer, resolved);
        return compactJson(answer);
    }
    // Reached after a successful change alone; the refusals and failures above return earlier and
    // leave the index untouched.
    EipEdsIndexService::forceRebuild();
    return compactJson(WriteAnswers::success(resolved, result));
}

} // namespace

QString EipImportEdsFacadeTool::name() const
{
    return ToolNames::EipImportEds;
}

QString EipImportEdsFacadeTool::displayName() const
{
    return QCoreApplication::translate("BaseTool", "Import EIP EDS");
}

QString EipImportEdsFacadeTool::localEdsPath(const QString &edsPath)
{
    QString local = fileRefLocalPath(edsPath);
    local.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A drive letter behind the slash of a file URL: file:/C:/x and file:///C:/x name C:/x.
    static const QRegularExpression driveBehindSlash(QStringLiteral("^/[A-Za-z]:/"));
    // Works on the text with "/" separators, so the replacement above has to come first. From
    // "/C:/x/a.eds" the leading slash goes and "C:/x/a.eds" stays, while "/home/a.eds" does not
    // match and is kept.
    if (driveBehindSlash.match(local).hasMatch())
        local.remove(0, 1);
    return local.isEmpty() ? QString() : QDir::cleanPath(local);
}

QString EipImportEdsFacadeTool::execute(const QJsonObject &arguments)
{
    // This local name hides the context() method, which is why the tool context is reached through
    // this-> below.
    const char *const context = "EipImportEdsFacadeTool";
    const QJsonObject turn = this->context()->scratch;
    // Captures turn by reference, which holds because runOnMaster calls the check before it
    // returns.
    const auto check = [context, &turn](const QString &edsPath) {
        const QString local = localEdsPath(edsPath);
        // A missing file gets its own message and hint first, so that the attachment refusal below
        // speaks of files that do exist.
        if (local.isEmpty() || !QFileInfo::exists(local))
            return AiFrameToolOps::errorText(
                QStringLiteral("invalid_path"), tr(context, "eds_path does not exist or could not be resolved"),
                tr(context, "Use ListAttachFolder to find a file:…/.eds path, or pass an absolute .eds path."));
        // The file is copied into the library and shown to the model: only an EDS the user attached.
        if (QFileInfo(local).suffix().compare(QLatin1String("eds"), Qt::CaseInsensitive) != 0 ||
            !isPathAttached(local, turn))
            return AiFrameToolOps::errorText(
                QStringLiteral("invalid_path"), tr(context, "eds_path must be an attached .eds file"),
                tr(context, "Ask the user to attach the .eds file (or its folder) to the message, then use its "
                            "file: path."));
        return QString();
    };
    return runOnMaster(
        this->context(), arguments, QStringLiteral("eds_path"),
        tr(context, "EipImportEds requires path (EIP master PLC_x/plugins/EthernetIP_Master) and eds_path (absolute "
                    ".eds or file: from ListAttachFolder)."),
        check, [&arguments](Framebase *frame, const AiFrameContext &frameContext) {
            // The path is converted again because the callback receives the frame and its context,
            // not the value that was checked.
            return frame->aiImportEds(localEdsPath(arguments.value(QStringLiteral("eds_path")).toString()),
                                      frameContext);
        });
}

QString EipUnloadEdsFacadeTool::name() const
{
    return ToolNames::EipUnloadEds;
}

QString EipUnloadEdsFacadeTool::displayName() const
{
    return QCoreApplication::translate("BaseTool", "Unload EIP EDS");
}

QString EipUnloadEdsFacadeTool::execute(const QJsonObject &arguments)
{
    const QString key = arguments.value(QStringLiteral("eds_key")).toString().trimmed();
    return runOnMaster(
        context(), arguments, QStringLiteral("eds_key"),
        QCoreApplication::translate("EipUnloadEdsFacadeTool",
                                    "EipUnloadEds requires path (EIP master PLC_x/plugins/EthernetIP_Master) and eds_key "
                                    "(from ListEipEds / EipImportEds / device detail Read, source=imported)."),
        [](const QString &) { return QString(); },
        [&key](Framebase *frame, const AiFrameContext &frameContext) { return frame->aiUnloadEds(key, frameContext); });
}
