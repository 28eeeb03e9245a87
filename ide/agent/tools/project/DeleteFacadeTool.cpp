/*
 * Resolves a path to its frame and tries the special deletions one after another, from hardware
 * modules down to HMI resources; what none of them takes reaches the general frame deletion. The
 * order matters, because a branch that applies returns its own answer and the frame's canDelete
 * flag is asked just before the general step. Successful deletions are recorded in the tool
 * context: as a write when the frame stays and loses a part, as a deletion when the frame itself
 * goes.
 */
#include "DeleteFacadeTool.h"

#include "AiFrameToolOps.h"
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolJson.h>
#include <agent/tools/ToolNames.h>

#include <hardware/frame/Hardwareconfig.h>
#include <hardware/modbus/ModbusConfigOps.h>
#include <hardware/modbus/ModbusFrames.h>
#include <hardware/ops/HardwareConfigOps.h>
#include <hardware/tree/HSCForm.h>
#include <hardware/tree/HSPulseForm.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <project/PLC_Project.h>

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("DeleteFacadeTool", text);
}

// Goes through the project that owns the frame, so an axis or counter is removed from the hardware
// configuration of its own PLC. Null when the frame has no owner or the lookup finds no frame of
// that type.
Hardwareconfig *hardwareOf(Framebase *frame)
{
    PLC_Project *plc = frame->ownerProject();
    return plc ? qobject_cast<Hardwareconfig *>(plc->findSimpleFrame(QStringLiteral("Hardwareconfig"))) : nullptr;
}

} // namespace

QString DeleteFacadeTool::name() const
{
    return ToolNames::Delete;
}

QString DeleteFacadeTool::displayName() const
{
    return QCoreApplication::translate("QObject", "Delete");
}

QString DeleteFacadeTool::execute(const QJsonObject &arguments)
{
    ProjectMag *project = ToolUtil::projectMag(context());
    if (!project)
        return AiFrameToolOps::noProjectText();
    if (!toolArgHasText(arguments, QStringLiteral("path")))
        return AiFrameToolOps::missingParamsText({QStringLiteral("path")},
                                                 tr("Use Glob first to find the path to delete"));
    const QString input = arguments.value(QStringLiteral("path")).toString().trimmed();
    AiFrameResolveResult resolved = AiFrameToolOps::resolveFrame(project, input);
    if (!resolved.ok) {
        // For these two errors the resolver's hint gives way to one that fits deleting; other
        // errors keep the hint they came with.
        if (resolved.errorCode == QLatin1String("path_not_found") || resolved.errorCode == QLatin1String("frame_not_found"))
            resolved.hint = tr("Use Glob to verify the path exists");
        return AiFrameToolOps::resolveErrorText(resolved);
    }
    Framebase *frame = resolved.target.frame;
    const QString framePath = resolved.framePath;

    // A path to the hardware configuration means one module in it, which the remaining arguments
    // select. The request therefore carries them all, with the path replaced by the resolved one
    // in case the input was matched loosely.
    if (auto *hardware = qobject_cast<Hardwareconfig *>(frame)) {
        QJsonObject request = arguments;
        if (!framePath.isEmpty())
            request.insert(QStringLiteral("path"), framePath);
        const QJsonObject answer = HardwareConfigOps::deleteModule(hardware, request);
        if (answer.value(QStringLiteral("ok")).toBool() && !framePath.isEmpty())
            context()->noteWritten(framePath);
        return compactJson(answer);
    }
    auto *axis = qobject_cast<HSPulseForm *>(frame);
    auto *counter = qobject_cast<HSCForm *>(frame);
    // At most one of the two pointers is set, so from here on a non-null axis selects the axis
    // wording and calls, and a null one those of the counter.
    if (axis || counter) {
        Hardwareconfig *hardware = hardwareOf(frame);
        if (!hardware)
            return AiFrameToolOps::errorText(QStringLiteral("hardware_not_found"),
                                             axis ? tr("Hardwareconfig not found for this axis path")
                                                  : tr("Hardwareconfig not found for this HSC path"));
        QString error;
        // The removal goes through the hardware configuration rather than deleteFrame. If it gives
        // no reason for a failure, a general message takes its place, and the hint names the
        // program references to remove before trying again.
        const bool removed = axis ? hardware->removeHighPulseFormSilently(axis, &error)
                                  : hardware->removeHscFormSilently(counter, &error);
        if (!removed)
            return axis ? AiFrameToolOps::errorText(QStringLiteral("axis_delete_failed"),
                                                    error.isEmpty() ? tr("Failed to delete axis") : error,
                                                    tr("Remove AXIS_REF references in program, then Delete the Axis "
                                                       "path again"))
                        : AiFrameToolOps::errorText(QStringLiteral("hsc_delete_failed"),
                                                    error.isEmpty() ? tr("Failed to delete HSC") : error,
                                                    tr("Remove HSC_REF references in program, then Delete the Hsc "
                                                       "path again"));
        if (!framePath.isEmpty())
            context()->noteDeleted(framePath);
        // The kind is chosen by testing the pointer for null; the removed object itself is no
        // longer accessed.
        return compactJson(QJsonObject{{QStringLiteral("ok"), true},
                                       {QStringLiteral("path"), framePath},
                                       {QStringLiteral("deleted"), true},
                                       {QStringLiteral("kind"), axis ? QStringLiteral("hsp_axis") : QStringLiteral("hsc")}});
    }
    const bool hasSlot = arguments.contains(QStringLiteral("slot"));
    // Without a slot a Modbus master skips this branch and is deleted as a whole frame further
    // down. With one, a single command row goes.
    if (auto *master = qobject_cast<ModbusConfig *>(frame); master && hasSlot) {
        const QJsonValue slotValue = arguments.value(QStringLiteral("slot"));
        int slot = 0;
        // The row is accepted as a number or as text, so 3 and " 3 " both select row 3.
        if (slotValue.isDouble())
            slot = slotValue.toInt();
        else if (slotValue.isString())
            slot = slotValue.toString().trimmed().toInt();
        else
            return AiFrameToolOps::errorText(QStringLiteral("invalid_param"), tr("slot must be an integer"),
                                             tr("Use Delete({path, slot:N}) for a Master command row; slot matches the "
                                                "UI row number (1-based)"));
        const QJsonObject answer = ModbusConfigOps::deleteCommand(project, master, slot);
        if (answer.value(QStringLiteral("ok")).toBool() && !framePath.isEmpty())
            context()->noteWritten(framePath);
        return compactJson(answer);
    }
    // Refusing here matters: falling through would delete the whole slave although the caller
    // named one row.
    if (qobject_cast<ModbusSlaveConfig *>(frame) && hasSlot)
        return AiFrameToolOps::errorText(QStringLiteral("invalid_param"),
                                         tr("Slave Modbus paths do not support slot; omit slot to delete the whole "
                                            "frame"));
    const QString subPath = resolved.target.subTarget.trimmed();
    // A path below the HMI frame that starts with "resources", in either case, names a part of it.
    // It has to be caught before the general step, which takes the frame and ignores the rest of
    // the path.
    if (auto *hmi = qobject_cast<HmiManagerFrame *>(frame);
        hmi && subPath.startsWith(QLatin1String("resources"), Qt::CaseInsensitive)) {
        const AiFrameDeleteResult result = hmi->aiDeleteResource(subPath);
        if (!result.ok)
            return AiFrameToolOps::errorText(result.errorCode, result.errorMessage, result.hint);
        if (!framePath.isEmpty())
            context()->noteWritten(framePath);
        return compactJson(AiFrameToolOps::deleteResultJson(result, framePath, QString(), false));
    }
    // Asked this late because the branches above delete parts or use their own removal calls, and
    // do not depend on this flag.
    if (!frame->aiCapabilities().canDelete)
        return AiFrameToolOps::errorText(QStringLiteral("ai_delete_not_supported"),
                                         tr("This path does not support AI delete"));
    const AiFrameDeleteResult result = AiFrameToolOps::deleteFrame(project, frame);
    if (!result.ok)
        return compactJson(AiFrameToolOps::deleteResultJson(result, framePath, QString(), false));
    if (!framePath.isEmpty())
        context()->noteDeleted(framePath);
    // After the deletion just the saved strings and the resolution are used, not the frame
    // pointer. The input path is passed along to be shown when the resolver had to change it.
    return compactJson(AiFrameToolOps::deleteResultJson(result, framePath, input, resolved.resolution.changed));
}
