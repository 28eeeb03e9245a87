#pragma once

#include "HookRecords.h"

class ToolContext;

namespace AgentV2 {

class ILlmClient;

// Plan advances blocked with "audit_misaligned" in a row since the last one that went through.
int countAuditMisalignedAdvances(const QJsonArray &records);

// Asks the audit model whether the HMI the assistant just wrote does what the
// user asked (widgets, bindings, scripts, actions, setpoints, navigation,
// texts), over the HMI digest and the page navigation report. Stage 1 stands
// before plan_advance and plan_substep_advance, stage 0 before the turn ends.
// The navigation findings block on their own; every failure of the model passes.
class HmiSemanticAuditHook : public IHook
{
public:
    HmiSemanticAuditHook(ILlmClient *client, const QString &modelId, int stage, ToolContext *toolContext)
        : m_client(client), m_modelId(modelId), m_stage(stage), m_toolContext(toolContext)
    {}

    int phase() const override { return m_stage == 0 ? TurnEnd : PreToolUse; }
    HookDecision run(HookContext &context) override;
    HookDecision audit(const HookContext &context, const QJsonArray &records) const;

private:
    HookDecision blockDecision(const QStringList &issues, const QJsonArray &records) const;

    ILlmClient *m_client;
    QString m_modelId;
    int m_stage;
    ToolContext *m_toolContext;
};

} // namespace AgentV2
