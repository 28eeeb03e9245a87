#pragma once

#include "HookRecords.h"

#include <agent/plan/ToolCall.h>

#include <memory>
#include <vector>

namespace AgentV2 {

class IHookChain
{
public:
    virtual ~IHookChain() = default;
    virtual HookDecision beforeToolCall(ToolCall &call, HookContext &context) = 0;
    virtual HookDecision afterToolCall(const ToolCall &call, HookContext &context) = 0;
    virtual HookDecision atTurnEnd(HookContext &context) = 0;
};

// Runs the hooks of a phase in registration order, merges their decisions and
// stops at the first block. Owns its hooks.
class HookChain : public IHookChain
{
public:
    HookDecision beforeToolCall(ToolCall &call, HookContext &context) override;
    HookDecision afterToolCall(const ToolCall &call, HookContext &context) override;
    HookDecision atTurnEnd(HookContext &context) override;

    void addHook(std::unique_ptr<IHook> hook);
    void clear();
    const std::vector<std::unique_ptr<IHook>> &hooks() const { return m_hooks; }

private:
    HookDecision runPhase(HookPhase phase, HookContext &context, const ToolCall *resetFrom);

    std::vector<std::unique_ptr<IHook>> m_hooks;
};

// What a decision recorded for the plan: its step artefacts into the step's
// object key by key, its shared ones into the plan's, the locked address
// contract united with the one already there.
void mergeHookArtifacts(ExecutionPlan &plan, int stepIndex, const HookDecision &decision);

} // namespace AgentV2
