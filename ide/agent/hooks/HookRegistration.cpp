/*
 * Builds the hook chain for the configured mode in three layers: policy hooks, then plan and
 * hardware hooks, then audits that use a model. Each early return ends the list after a layer.
 * Since the chain runs the hooks of a phase in registration order and stops at the first block,
 * the order here decides which hook gets to answer first.
 */
#include "HookRegistration.h"

#include "HardwareProposalHooks.h"
#include "HmiLayoutAuditHook.h"
#include "HmiSemanticAuditHook.h"
#include "HookChain.h"
#include "MainCallsNestGateHook.h"
#include "ManifestArtifactHooks.h"
#include "PlanStepPathGateHook.h"
#include "PlantSpecAuditHook.h"
#include "PolicyHooks.h"
#include "WriteAuditHooks.h"

namespace AgentV2 {

void registerHooks(HookChain &chain, const HookServices &services)
{
    // Clearing first lets the function be called again after a settings change without doubling
    // the hooks. It destroys the old ones, so it must not happen while the chain is running.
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
    chain.addHook(std::make_unique<UserVarManifestArtifactHook>());
    chain.addHook(std::make_unique<HardwareAcceptanceExpiryHook>());
    chain.addHook(std::make_unique<HardwareStepCompleteHook>());
    chain.addHook(std::make_unique<UserTypeManifestArtifactHook>());
    // A model id of blanks counts as none, and then no audit hook is registered.
    if (!services.semanticAuditEnabled || services.auditModelId.trimmed().isEmpty())
        return;
    chain.addHook(std::make_unique<EipConfigAuditHook>(services.auditClient, services.auditModelId));
    chain.addHook(std::make_unique<ModbusWriteAuditHook>(services.auditClient, services.auditModelId));
    chain.addHook(std::make_unique<HardwareChannelParamsAuditHook>(services.auditClient, services.auditModelId));
    for (const int stage : {1, 2, 0})
        chain.addHook(std::make_unique<PlantSpecAuditHook>(services.auditClient, services.auditModelId, stage,
                                                           services.toolContext));
    // One hook object serves one stage. The nesting gives layout 1, semantic 1, layout 0, semantic
    // 0, so within a stage the layout audit comes before the semantic one.
    for (const int stage : {1, 0}) {
        chain.addHook(std::make_unique<HmiLayoutAuditHook>(services.auditClient, services.auditModelId, stage,
                                                           services.toolContext));
        chain.addHook(std::make_unique<HmiSemanticAuditHook>(services.auditClient, services.auditModelId, stage,
                                                             services.toolContext));
    }
}

} // namespace AgentV2
