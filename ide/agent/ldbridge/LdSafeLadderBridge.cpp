#include "LdSafeLadderBridge.h"

#include "LdAiRebuild.h"
#include "LdSafeStDriver.h"

bool LdSafeLadderBridge::rebuildNetworkFromAiJson(LDScene *scene, const QString &json, PLC *plc, QString *note)
{
    const LdAiRebuildResult result = rebuildLadderFromLdAiJson(scene, json, plc);
    if (note)
        *note = result.message;
    return result.ok;
}

QStringList LdSafeLadderBridge::ldSafePrecheck(const QString &logic)
{
    return ldSafeParseErrors(logic);
}

QStringList LdSafeLadderBridge::aiLogicSkeleton(const QJsonObject &object)
{
    return ldAiLogicSkeleton(object);
}

void installLadderAiBridge()
{
    static LdSafeLadderBridge bridge;
    setLadderAiBridge(&bridge);
}
