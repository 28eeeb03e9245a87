#include "HookRegistration.h"

#include "HookChain.h"
#include "MainCallsNestGateHook.h"
#include "PlanStepPathGateHook.h"
#include "PolicyHooks.h"

namespace AgentV2 {

void registerHooks(HookChain &chain, const HookServices &services)
{
    chain.clear();
    chain.addHook(std::make_unique<ReadOnlyModeHook>(services.toolRegistry));
    chain.addHook(std::make_unique<AskUserBudgetHook>(2));
    chain.addHook(std::make_unique<ReadRepeatedPathHook>(2));
    chain.addHook(std::make_unique<CallerSyncHook>(services.toolRegistry));
    chain.addHook(std::make_unique<RenameCallerConfirmHook>(services.toolRegistry));
    chain.addHook(std::make_unique<DangerousCommandHook>());
    if (services.mode != 1)
        return;
    chain.addHook(std::make_unique<PlanStepPathGateHook>());
    chain.addHook(std::make_unique<MainCallsNestGateHook>(services.project));
    // The hardware proposal dialog, manifest artefact and step completion hooks
    // follow here in that order, then, with semantic audits enabled, the audit
    // hooks with services.auditClient and services.auditModelId.
}

} // namespace AgentV2
