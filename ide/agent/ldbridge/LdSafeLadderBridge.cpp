/*
 * Forwards ladder rebuild, precheck and skeleton requests to the functions that do the work, and
 * registers these forwarders as the handlers of the matching IdeCommands.
 */
#include "LdSafeLadderBridge.h"

#include "LdAiRebuild.h"
#include <agent/ldbridge/ldsafe/LdSafeStDriver.h>

bool ldSafeRebuildNetwork(LadderNetwork *network, const QString &json, PLC *plc, QString *note)
{
    const LdAiRebuildResult result = rebuildLadderFromLdAiJson(network, json, plc);
    // The message is handed over on success and failure alike; pass null to ignore it.
    if (note)
        *note = result.message;
    return result.ok;
}

QStringList ldSafeLogicPrecheck(const QString &logic)
{
    return ldSafeParseErrors(logic);
}

QStringList ldSafeLogicSkeleton(const QJsonObject &object)
{
    return ldAiLogicSkeleton(object);
}

void registerLadderAiCommands()
{
    IdeCommands::ladderRebuildNetwork.registerHandler(&ldSafeRebuildNetwork);
    IdeCommands::ladderSafePrecheck.registerHandler(&ldSafeLogicPrecheck);
    IdeCommands::ladderLogicSkeleton.registerHandler(&ldSafeLogicSkeleton);
}
