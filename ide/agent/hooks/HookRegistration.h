#pragma once

#include <QString>

#include <functional>

class ProjectMag;
class ToolContext;

namespace AgentV2 {

class HookChain;
class IHardwareProposalService;
class ILlmClient;
class IToolRegistry;

// What the agent runtime hands the hooks when it configures the chain.
struct HookServices
{
    int mode = 1;  // the configured AgentV2::InteractionMode
    const IToolRegistry *toolRegistry = nullptr;
    bool semanticAuditEnabled = false;
    ILlmClient *auditClient = nullptr;
    QString auditModelId;
    IHardwareProposalService *hardwareProposals = nullptr;
    // The open project of the main window; none without one.
    std::function<const ProjectMag *()> project;
    // The tool executor's context: the project's bodies and the turn's changed paths.
    ToolContext *toolContext = nullptr;
};

// Clears the chain and registers the hooks in their fixed order: the policy
// hooks always, the plan and hardware hooks in Agent mode, the audit hooks in
// Agent mode with semantic audits enabled and an audit model named.
void registerHooks(HookChain &chain, const HookServices &services);

} // namespace AgentV2
