#include "HookRegistration.h"

#include "HardwareProposalHooks.h"
#include "HookChain.h"
#include "MainCallsNestGateHook.h"
#include "PlanStepPathGateHook.h"
#include "PolicyHooks.h"
#include "WriteAuditHooks.h"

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
    chain.addHook(std::make_unique<HardwareProposalDialogHook>(services.hardwareProposals));
    // The user variable manifest artefact hook follows here.
    chain.addHook(std::make_unique<HardwareStepCompleteHook>());
    // The user type manifest artefact hook follows here.
    if (!services.semanticAuditEnabled || services.auditModelId.trimmed().isEmpty())
        return;
    chain.addHook(std::make_unique<EipConfigAuditHook>(services.auditClient, services.auditModelId));
    chain.addHook(std::make_unique<ModbusWriteAuditHook>(services.auditClient, services.auditModelId));
    chain.addHook(std::make_unique<HardwareChannelParamsAuditHook>(services.auditClient, services.auditModelId));
    // The plant specification and HMI audit hooks follow here.
}

} // namespace AgentV2
