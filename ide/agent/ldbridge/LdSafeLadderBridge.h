#pragma once

#include <frames/commands/LadderAiCommands.h>

// The ladder editor's AI bridge: rebuilds go to the LD AI JSON rebuild, the
// precheck to the LD-Safe ST parse, skeletons to the logic normaliser.
bool ldSafeRebuildNetwork(LadderNetwork *network, const QString &json, PLC *plc, QString *note);
QStringList ldSafeLogicPrecheck(const QString &logic);
QStringList ldSafeLogicSkeleton(const QJsonObject &object);

// Registers the bridge's commands for the ladder editor.
void registerLadderAiCommands();

// Registers the bridge's commands while it lives, then puts back what was there.
class ScopedLadderAiBridge
{
public:
    ScopedLadderAiBridge() = default;
    ScopedLadderAiBridge(const ScopedLadderAiBridge &) = delete;
    ScopedLadderAiBridge &operator=(const ScopedLadderAiBridge &) = delete;

private:
    ScopedCommandHandler<bool(LadderNetwork *, const QString &, PLC *, QString *)> m_rebuild{
        IdeCommands::ladderRebuildNetwork, &ldSafeRebuildNetwork};
    ScopedCommandHandler<QStringList(const QString &)> m_precheck{IdeCommands::ladderSafePrecheck,
                                                                  &ldSafeLogicPrecheck};
    ScopedCommandHandler<QStringList(const QJsonObject &)> m_skeleton{IdeCommands::ladderLogicSkeleton,
                                                                      &ldSafeLogicSkeleton};
};
