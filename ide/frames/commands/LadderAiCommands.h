#pragma once

#include <frames/CommandRegistry.h>

#include <QJsonObject>
#include <QString>
#include <QStringList>

class LadderNetwork;
class PLC;

// What the ladder editor asks of the assistant's ladder bridge, which lowers
// logic text to IL; the bridge registers the handlers at start.
namespace IdeCommands {

// Rebuilds the network's cells from its AI JSON; the note says why it failed,
// or carries a remark on success.
inline const Command<bool(LadderNetwork *network, const QString &json, PLC *plc, QString *note)>
    ladderRebuildNetwork{"ladder.rebuildNetworkFromAiJson"};

// The problems of a logic text; empty when it passes.
inline const Command<QStringList(const QString &logic)> ladderSafePrecheck{"ladder.ldSafePrecheck"};

// Two objects describe the same logic when their skeletons are equal.
inline const Command<QStringList(const QJsonObject &object)> ladderLogicSkeleton{"ladder.aiLogicSkeleton"};

} // namespace IdeCommands
