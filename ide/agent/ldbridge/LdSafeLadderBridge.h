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

// Registers a bridge of its own with the ladder editor while it lives.
class ScopedLadderAiBridge
{
public:
    ScopedLadderAiBridge() { setLadderAiBridge(&m_bridge); }
    ~ScopedLadderAiBridge() { setLadderAiBridge(nullptr); }
    ScopedLadderAiBridge(const ScopedLadderAiBridge &) = delete;
    ScopedLadderAiBridge &operator=(const ScopedLadderAiBridge &) = delete;

private:
    LdSafeLadderBridge m_bridge;
};
