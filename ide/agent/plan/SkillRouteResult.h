#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QStringList>
#include <QVector>

namespace AgentV2 {

// One task function block of the router's task manifest.
struct ManifestTask
{
    QString id;        // "task1"
    QString task_fb;   // the locked FB name, "FB_Task1"
    QString comment;   // the task's duty
    QStringList depends_on_tasks;
};

struct PlcCandidate
{
    QString name;
    double score = 0;
};

// The intent part of a route: copied, moved and destroyed together.
struct IntentExtraction
{
    QString distilled_request;
    QString execution_phase;  // "follow_up_revise" marks a revision of earlier work
    QStringList revision_targets;
    bool need_prior_requirement = false;
    double intent_confidence = 0;
    QStringList intent_skill_ids;
    QVector<PlcCandidate> plc_candidates;
    QVector<ManifestTask> manifest_tasks;
    QStringList main_calls;    // the task FBs Main must call, as the router gave them
    QStringList plan_domains;  // filled with PlanOrchestrator::domainsForSkills

    // The auxiliary model's answer; never fails: missing or ill-typed keys read as empty.
    static IntentExtraction fromJson(const QJsonObject &object);
};

// The name the plan revision and the target gate know the record by.
using DistilledRequest = IntentExtraction;

// The routing decision of a turn.
struct SkillRouteResult
{
    QStringList matched_skill_ids;
    QStringList candidate_skill_ids;
    double confidence = 0;
    double rule_score_margin = 0;
    QString route_method = QStringLiteral("rule");
    bool use_minimal_tools = false;
    bool suppress_tools = false;
    IntentExtraction intent;
    bool route_failed = false;
    QString error_code;
    QString error_message;
};

} // namespace AgentV2

Q_DECLARE_METATYPE(AgentV2::SkillRouteResult)
