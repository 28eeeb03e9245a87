#pragma once

#include "ExecutionPlan.h"
#include "SkillRouteResult.h"

#include <agent/plan/TurnInput.h>

#include <QJsonObject>

// The building of an execution plan from a routed intent: skills to plan
// domains, domains to steps, the task domain to one step per task in
// dependency order, and the task FB manifest as a plan artifact.
namespace PlanOrchestrator {

struct PlanDomainEntry
{
    const char *domain;
    const char *skill;
    const char *layer;
    const char *scope;
    const char *title;  // translated with the context "PlanOrchestrator" when shown
    bool perTask;       // one step per task of the manifest
};

QStringList domainsForSkills(const QStringList &skills, const QVector<AgentV2::ManifestTask> &tasks,
                             const QString &executionPhase);
// A task after the tasks it depends on; manifest order where dependencies allow, cycles last.
QVector<AgentV2::ManifestTask> orderTasks(const QVector<AgentV2::ManifestTask> &tasks);
// {"tasks": [...], "main_calls": [...]}; empty when no task has a name.
QJsonObject taskFbManifest(const QVector<AgentV2::ManifestTask> &tasks, const QStringList &mainCalls);
const PlanDomainEntry *findDomain(const QString &name);
AgentV2::ExecutionPlan buildPlan(const AgentV2::IntentExtraction &intent);
// A route that runs as a confirmed multi-step plan.
bool willOrchestrate(const AgentV2::SkillRouteResult &route, int mode);
bool hasRoutableSkill(const AgentV2::SkillRouteResult &route, int mode);

} // namespace PlanOrchestrator
