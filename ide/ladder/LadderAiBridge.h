#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

class LDScene;
class PLC;

// What the ladder editor needs of the AI assistant's ladder bridge: the
// bridge lowers logic text to IL and rebuilds a network from it. The bridge
// registers itself at start; without one every rebuild and precheck fails.
class LadderAiBridge
{
public:
    virtual ~LadderAiBridge() = default;
    // Rebuilds the scene's cells from one network's AI JSON; the note says why
    // it failed, or carries a remark on success.
    virtual bool rebuildNetworkFromAiJson(LDScene *scene, const QString &json, PLC *plc, QString *note) = 0;
    // The problems of a logic text; empty when it passes.
    virtual QStringList ldSafePrecheck(const QString &logic) = 0;
    // Two objects describe the same logic when their skeletons are equal.
    virtual QStringList aiLogicSkeleton(const QJsonObject &object) = 0;
};

// The bridge in use (not owned); null clears it.
void setLadderAiBridge(LadderAiBridge *bridge);
LadderAiBridge *ladderAiBridge();

bool rebuildNetworkFromAiJson(LDScene *scene, const QString &json, PLC *plc, QString *note);
QStringList ldSafePrecheck(const QString &logic);
QStringList aiLogicSkeleton(const QJsonObject &object);
