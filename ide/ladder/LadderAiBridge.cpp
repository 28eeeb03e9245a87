#include "LadderAiBridge.h"

#include <QCoreApplication>

namespace {
LadderAiBridge *g_bridge = nullptr;

QString missingBridgeText()
{
    return QCoreApplication::translate("LadderAiBridge", "The ladder AI bridge is not available");
}
} // namespace

void setLadderAiBridge(LadderAiBridge *bridge) { g_bridge = bridge; }

LadderAiBridge *ladderAiBridge() { return g_bridge; }

bool rebuildNetworkFromAiJson(LDScene *scene, const QString &json, PLC *plc, QString *note)
{
    if (!g_bridge) {
        if (note)
            *note = missingBridgeText();
        return false;
    }
    return g_bridge->rebuildNetworkFromAiJson(scene, json, plc, note);
}

QStringList ldSafePrecheck(const QString &logic)
{
    // Without a bridge no logic text can be lowered, so none passes.
    return g_bridge ? g_bridge->ldSafePrecheck(logic) : QStringList{missingBridgeText()};
}

QStringList aiLogicSkeleton(const QJsonObject &object)
{
    return g_bridge ? g_bridge->aiLogicSkeleton(object) : QStringList();
}
