#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

class LadderNetwork;
class PLC;

// What the ladder editor needs of the AI assistant's ladder bridge, reached
// through its commands (frames/commands/LadderAiCommands.h): the bridge
// lowers logic text to IL and rebuilds a network from it. Without a
// registered bridge every rebuild and precheck fails.
bool rebuildNetworkFromAiJson(LadderNetwork *network, const QString &json, PLC *plc, QString *note);
QStringList ldSafePrecheck(const QString &logic);
QStringList aiLogicSkeleton(const QJsonObject &object);
