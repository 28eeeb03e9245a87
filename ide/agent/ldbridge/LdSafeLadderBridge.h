#pragma once

#include <ladder/LadderAiBridge.h>

// The ladder editor's AI bridge: rebuilds go to the LD AI JSON rebuild, the
// precheck to the LD-Safe ST parse, skeletons to the logic normaliser.
class LdSafeLadderBridge : public LadderAiBridge
{
public:
    bool rebuildNetworkFromAiJson(LDScene *scene, const QString &json, PLC *plc, QString *note) override;
    QStringList ldSafePrecheck(const QString &logic) override;
    QStringList aiLogicSkeleton(const QJsonObject &object) override;
};

// Registers the one bridge of the IDE with the ladder editor.
void installLadderAiBridge();
