/*
 * Forwards the editor's rebuild, precheck and skeleton requests to the command objects in
 * IdeCommands; the rebuild and the precheck first ask whether a handler is registered and
 * otherwise fail with one shared translated message.
 */
#include "LadderAiBridge.h"

#include <frames/commands/LadderAiCommands.h>

#include <QCoreApplication>

namespace {
QString missingBridgeText()
{
    return QCoreApplication::translate("LadderAiBridge", "The ladder AI bridge is not available");
}
} // namespace

bool rebuildNetworkFromAiJson(LadderNetwork *network, const QString &json, PLC *plc, QString *note)
{
    if (!IdeCommands::ladderRebuildNetwork.isRegistered()) {
        // The caller may pass null when it does not want the reason.
        if (note)
            *note = missingBridgeText();
        return false;
    }
    return IdeCommands::ladderRebuildNetwork(network, json, plc, note);
}

QStringList ldSafePrecheck(const QString &logic)
{
    // Without a bridge no logic text can be lowered, so none passes.
    if (!IdeCommands::ladderSafePrecheck.isRegistered())
        return {missingBridgeText()};
    return IdeCommands::ladderSafePrecheck(logic);
}

QStringList aiLogicSkeleton(const QJsonObject &object)
{
    return IdeCommands::ladderLogicSkeleton(object);
}
