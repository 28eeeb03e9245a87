#pragma once

#include "ExecutionPlan.h"

// The fixed text blocks that keep each plan round on its step: progress,
// anchor rules, the step's playbook, the artifacts of earlier steps, the notes
// after the hardware step and the fold of recorded step summaries.
namespace PlanOrchestrator {

QString progressBlock(const QVector<AgentV2::PlanStep> &steps, int current, const QStringList &writtenPaths,
                      const QStringList &pendingLines);
// Empty outside the plan.
QString planAnchorBlock(const QVector<AgentV2::PlanStep> &steps, int current);
// Only on the steps after a done hardware step.
QString hardwareClosedHint(const QVector<AgentV2::PlanStep> &steps, int current);
// Empty outside the plan.
QString stepPlaybookBlock(const AgentV2::ExecutionPlan &plan, int index);
QString userVariablesReactivatedNote();
// The artifact kinds the skill consumes; empty when none holds a value.
QString artifactsBlock(const AgentV2::ExecutionPlan &plan, int current, const QString &skill);
// The summary recorded for a finished hardware step.
QString hardwareDoneNote(const QVector<AgentV2::PlanStep> &steps, int index);
// A long or hardware-laden step summary becomes one fixed note.
QString foldStepSummary(const QString &summary);

} // namespace PlanOrchestrator
