#pragma once

#include "HookRecords.h"

namespace AgentV2 {

// While a plan runs, keeps every project write inside the current step's
// domain, off the landed address contract and off the other queued sub-plan
// targets; refuses malformed or path-less arguments first.
class PlanStepPathGateHook : public IHook
{
public:
    static QString allowedPathsText(const QString &skill);
    int phase() const override { return PreToolUse; }
    HookDecision run(HookContext &context) override;
};

} // namespace AgentV2
