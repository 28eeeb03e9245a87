/*
 * Resolves a delete request to one occupied extend slot, has the frame remove the module there,
 * and answers with a result or failure object. parseDeleteTarget supplies a slot, a module name or
 * both; a name alone is searched for in the slots. The two channel checks share one frame call,
 * and a null frame is reported as hardware_not_found throughout.
 */
#include "HardwareConfigOps.h"

#include <agent/base/AiOutcome.h>
#include <hardware/frame/Hardwareconfig.h>

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("HardwareConfigOps", text);
}

QJsonObject failure(const char *code, const QString &message)
{
    return AiOutcome::failure(QLatin1String(code), message).toJson();
}

} // namespace

namespace HardwareConfigOps {

QJsonObject deleteModule(Hardwareconfig *frame, const QJsonObject &arguments)
{
    if (!frame)
        return failure("hardware_not_found", tr("Hardwareconfig frame unavailable"));
    int slot = 0;
    QString module;
    if (!parseDeleteTarget(arguments, &slot, &module)) {
        QJsonObject result = failure("missing_slot_or_module", tr("Hardware Delete requires slot and/or module on PLC_x/Hardwareconfig"));
        result.insert("hint", QStringLiteral("Examples: Delete({\"path\":\"PLC_0/Hardwareconfig\",\"module\":\"TK2561\"}) or "
                                             "Delete({\"path\":\"PLC_0/Hardwareconfig\",\"slot\":2})"));
        return result;
    }
    if (slot <= 0) {
        // The condition on slot ends the search at the first match, so a module installed in slots
        // 2 and 5 is removed from 2. Case is ignored.
        for (int i = 1; i <= frame->maxSlots() && slot <= 0; ++i) {
            if (frame->moduleNameAtSlot(i).compare(module, Qt::CaseInsensitive) == 0)
                slot = i;
        }
        if (slot <= 0)
            return failure("module_not_installed", tr("Module %1 is not installed in any extend slot").arg(module));
    }
    // Read before the removal, because the answer reports the name of the module that was taken
    // out.
    const QString installed = frame->moduleNameAtSlot(slot);
    if (installed.isEmpty())
        return failure("slot_empty", tr("Slot %1 has no module to remove").arg(slot));
    // With both slot and module given they must agree, so an outdated slot number can't remove a
    // different module.
    if (!module.isEmpty() && installed.compare(module, Qt::CaseInsensitive) != 0)
        return failure("module_mismatch", tr("Slot %1 has module %2, not %3").arg(slot).arg(installed, module));
    QString message;
    if (!frame->removeSubModuleAtSlot(slot, &message))
        return failure("remove_failed", message);
    return {{"ok", true},
            {"path", frame->plcName() + QStringLiteral("/Hardwareconfig")},
            {"slot", slot},
            {"module", installed},
            {"removed", true}};
}

} // namespace HardwareConfigOps

namespace HardwareConfigOps {

bool checkPulseAxisChannel(Hardwareconfig *frame, int channel, QString *errorCode)
{
    if (!frame) {
        if (errorCode)
            *errorCode = QStringLiteral("hardware_not_found");
        return false;
    }
    // The first argument separates the two checks: true for the pulse axis, false for the counter.
    return frame->checkSubFrameChannel(true, channel, errorCode);
}

bool checkCounterChannel(Hardwareconfig *frame, int channel, QString *errorCode)
{
    if (!frame) {
        if (errorCode)
            *errorCode = QStringLiteral("hardware_not_found");
        return false;
    }
    return frame->checkSubFrameChannel(false, channel, errorCode);
}

} // namespace HardwareConfigOps
