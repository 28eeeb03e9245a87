// The hardware frame's answers to the AI assistant: the slot layout as JSON,
// the conversion check, and the refusals of what only the operations may do.
#include "Hardwareconfig.h"

#include <agent/base/AiOutcome.h>
#include <frames/commands/HardwareFrameCommands.h>

#include <QCoreApplication>

namespace {

// Looks texts up under the fixed context "HardwareconfigAi"; if that string and the translation
// files differ, Qt returns the source text unchanged.
QString trAi(const char *text)
{
    return QCoreApplication::translate("HardwareconfigAi", text);
}

} // namespace

AiFrameCapabilities Hardwareconfig::aiCapabilities() const
{
    AiFrameCapabilities capabilities;
    capabilities.canRead = true;
    capabilities.canWrite = true;
    capabilities.contentShape = QStringLiteral("json");
    return capabilities;
}

// Ignores the requested unit range and the context: every read builds the whole rack anew.
AiFrameReadResult Hardwareconfig::aiReadContent(int, int, const AiFrameContext &)
{
    const QJsonObject layout = slotLayoutDetailJson();
    QJsonObject catalog;
    // A key the layout lacks is left out rather than inserted as null, so a layout with only
    // max_slots gives a catalog of one entry.
    for (const char *key : {"max_slots", "empty_slots", "supported_modules"})
        if (layout.contains(QLatin1String(key)))
            catalog.insert(QLatin1String(key), layout.value(QLatin1String(key)));
    const QJsonObject hints{{"write", trAi("Write with mode=propose and requirements[] for IO demand; optional modules[] "
                                           "for named models. Do not paste Read slots or use mode:confirm.")}};
    AiFrameReadResult result;
    result.ok = true;
    result.content = aiJsonContentText(QJsonObject{{"slots", layout.value(QStringLiteral("slots"))}}, catalog, hints);
    result.contentKind = QStringLiteral("json");
    // The JSON counts as a single unit, 1 to 1 of 1, whatever range was asked for, so there is no
    // further part to request.
    result.firstLine = 1;
    result.lastLine = 1;
    result.totalLines = 1;
    return result;
}

AiFrameWriteResult Hardwareconfig::aiWriteContent(const QString &content, const AiFrameContext &context)
{
    // The write runs through a registered command; until one is registered, the base class
    // answers.
    if (!IdeCommands::hardwareAiWrite.isRegistered())
        return Framebase::aiWriteContent(content, context);
    return IdeCommands::hardwareAiWrite(this, content);
}

// Once the refusal command is registered, patchArgs are not looked at: the command gets no
// arguments.
AiFramePatchResult Hardwareconfig::aiApplyContentPatch(const QJsonObject &patchArgs, const AiFrameContext &context)
{
    if (!IdeCommands::hardwareAiRefusePatch.isRegistered())
        return Framebase::aiApplyContentPatch(patchArgs, context);
    return IdeCommands::hardwareAiRefusePatch();
}

// Fails without touching the rack or the project; the message names the operations to use instead.
AiFrameDeleteResult Hardwareconfig::aiDeleteFrame(ProjectMag *)
{
    return AiOutcome::failure(QStringLiteral("not_deletable"),
                              trAi("Hardware configuration frame cannot be deleted; use Delete with slot/module to "
                                   "remove extend modules, or Write for slot changes"))
        .to<AiFrameDeleteResult>();
}

AiFrameLintResult Hardwareconfig::aiCollectDiagnostics(ProjectMag *, bool doBuild, const AiFrameContext &)
{
    AiFrameLintResult result;
    result.lintSupported = true;
    result.ok = true;
    // Without a build nothing is checked, so ok stays true and details stay empty.
    if (!doBuild)
        return result;
    bool error = false;
    compile(&error, nullptr, 0);
    // The verdict comes from compile's error flag alone; its returned text is not passed on.
    result.ok = !error;
    result.details = QJsonObject{{"lint_mode", "hardware_convert"}, {"errors", QJsonArray()}, {"warnings", QJsonArray()}};
    return result;
}
