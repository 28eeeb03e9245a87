#pragma once

#include "ExecutionPlan.h"

#include <QJsonValue>

// The execution plan's text forms and the queries the loop, the gates and the
// prompt blocks share. Pure functions; texts translated with the context
// "PlanOrchestrator". Skill ids, layers and keys compare without regard to case.
namespace PlanOrchestrator {

// "[ExecutionPlan]", a line feed and the plan as compact JSON (what planUpdated carries).
QString planToTaggedText(const AgentV2::ExecutionPlan &plan);
// Text from the chat: whatever it holds reads as a plan whose steps are known states.
AgentV2::ExecutionPlan parsePlanText(const QString &text);
// The plan card's text: the card title, then one glyph line per step.
QString planSummaryText(const QVector<AgentV2::PlanStep> &steps);
QString cardTitle();
// A step's title or duty inside a text read line by line: its line breaks become blanks.
QString singleLine(const QString &text);
QString statusName(AgentV2::PlanStepStatus status);
// Exact, case-sensitive; anything else is pending.
AgentV2::PlanStepStatus statusFromName(const QString &name);

AgentV2::PlanStepPosition stepPosition(const QVector<AgentV2::PlanStep> &steps, int index);
// "main-wiring" for the Main layer of an st-edit step, else the step's skill.
QString effectiveStepSkill(const AgentV2::PlanStep &step);
bool isLayeredStEdit(const QString &skill, const QString &layer);
bool isCodeSkill(const QString &skill);
bool isHardwareSkill(const QString &skill);
// A task or optimize step of st-edit, which works through an in-step sub-plan queue.
bool isSubPlanStep(const QString &skill, const QString &layer);
// No sub-steps or a negative cursor.
bool subPlanUndeclared(const AgentV2::PlanStep &step);
QString verifyStepId();

// The scopes of the task steps other than the one at leftOut, each once, in plan order.
QStringList otherTaskScopes(const QVector<AgentV2::PlanStep> &steps, int leftOut);
// "main_calls" of the shared "task_fb_manifest", trimmed, each once.
QStringList mainCallsOf(const AgentV2::ExecutionPlan &plan);

struct ArtifactKind
{
    QString key;
    bool injected;   // may appear in the artifacts block of the prompt
    bool planWide;   // kept in the shared artifacts only
    QStringList consumers;  // none: every skill
};

const QVector<ArtifactKind> &artifactKinds();
const ArtifactKind *findArtifactKind(const QString &key);
bool artifactKindAppliesTo(const ArtifactKind &kind, const QString &skill);
// Null when absent. Step-local kinds come from the shared artifacts, else from
// the nearest step before the current one that holds a non-empty value.
QJsonValue artifactValue(const AgentV2::ExecutionPlan &plan, int current, const QString &key);
// Rows of a "user_var_manifest": an array's elements, or the vars of an object's tabs.
int manifestRowCount(const QJsonValue &value);

// ---- In-step sub-plans ----

// The "[In-step sub-plan]" block of a task or optimize step; empty for any other step.
QString subPlanBlock(const QVector<AgentV2::PlanStep> &steps, int index);
// Added to the refusal of a write made after the step's queue is complete.
QString queueCompleteHint(const AgentV2::PlanStepPosition &position);

} // namespace PlanOrchestrator
