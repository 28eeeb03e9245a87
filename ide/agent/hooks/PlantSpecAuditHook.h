#pragma once

#include "HookRecords.h"

class ToolContext;

namespace AgentV2 {

class ILlmClient;

enum class ChecklistMode { SubStep, Turn };

// The duties the checklist audit scores the written code against.
struct SpecItems
{
    QStringList items;
    QString stepDuty;
    QString subStepDuty;
};

SpecItems collectSpecItems(const HookContext &context, ChecklistMode mode);
// A comment that only notes a timed-out decide phase or an automatic fall-back.
bool isDecideTimeoutNote(const QString &text);

// Keeps engineering work aligned with the plan's duties through the audit
// model: stage 1 before plan_substep_advance (the sub-step's code against its
// comment), stage 2 before declare_sub_plan_steps (the queue against the step
// duty), stage 0 at turn end (the turn's code against every duty). Every
// failure of an audit lets the call or the turn end through.
class PlantSpecAuditHook : public IHook
{
public:
    PlantSpecAuditHook(ILlmClient *client, const QString &modelId, int stage, ToolContext *toolContext)
        : m_client(client), m_modelId(modelId), m_stage(stage), m_toolContext(toolContext)
    {}

    int phase() const override { return m_stage == 0 ? TurnEnd : PreToolUse; }
    HookDecision run(HookContext &context) override;

    HookDecision auditSubPlanDeclaration(const HookContext &context) const;
    HookDecision auditChecklist(const HookContext &context, const QString &focus, ChecklistMode mode) const;

private:
    bool hasModel() const;

    ILlmClient *m_client;
    QString m_modelId;
    int m_stage;
    ToolContext *m_toolContext;
};

} // namespace AgentV2
