#pragma once

#include <agent/ldbridge/ldsafe/LdSafeStRecords.h>

#include <QJsonObject>

class LadderNetwork;
class LdAiBuildContext;
class PLC;

// How a rebuild ended: the reason on failure, a warning or nothing on success.
struct LdAiRebuildResult
{
    bool ok = false;
    QString message;
};

// Rebuilds the network's cells from LD AI JSON: the single-network form
// {"network", "logic_st", "elements"} or the Hybrid IR {"networks": [{"branches":
// [{"logic_st", "elements"}]}]}. The network changes only when every step
// passed; variables the rebuild declared are taken back when it fails.
LdAiRebuildResult rebuildLadderFromLdAiJson(LadderNetwork *network, const QString &json, PLC *plc);
// The sorted rung texts of a JSON text's logic: equal for texts of the same logic.
QStringList ldAiLogicSkeleton(const QJsonObject &object);
bool isSingleNetworkLdAiJson(const QJsonObject &object);
QStringList buildIlFromLogicNetwork(const QJsonObject &object, LdAiBuildContext *context, QStringList *parseErrors);
QStringList buildIlFromHybridNetwork(const QJsonObject &network, LdAiBuildContext *context, QStringList *parseErrors);
LdRebuildOptions makeLdRebuildOptions(LdAiBuildContext *context);
