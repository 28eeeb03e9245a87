#pragma once

#include <agent/plan/TurnInput.h>

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace AgentV2 {

struct SkillScoringRule
{
    int kind = 0;  // 0 contains (any term), 1 all (a term of every group)
    QStringList terms;
    QList<QStringList> any_groups;
    double weight = 0;
    bool case_insensitive = false;
};

enum class ExecutionTier : int { Easy = 0, Normal = 1, Hard = 2 };

// One skill file; an empty id means no such skill.
struct SkillDefinition
{
    QString id;
    QString name;
    QString description;
    QString category;
    QString mutation_level;
    QString risk_level;
    bool requires_confirmation = false;
    bool requires_audit = false;
    QString when_to_use;
    QString when_not_to_use;
    QStringList triggers;
    QList<InteractionMode> modes;
    QStringList preferred_tools;
    bool restrict_tools = false;
    QString playbook_markdown;
    QHash<QString, QString> sections;
    int priority = 0;
    QStringList combinable_with;
    QList<SkillScoringRule> scoring_rules;
    ExecutionTier execution_tier = ExecutionTier::Normal;
    bool routable = true;
    bool sub_plan_support = false;
    QString sub_plan_rule;
    QString sub_plan_completion;
};

using SkillList = QList<SkillDefinition>;

// The request options of one LLM round that follow from its tier.
struct TierRequestOptions
{
    bool thinking = false;
    int thinkingBudget = 0;
    double temperature = 0.2;
    double topP = 0.9;
    int maxTokens = 0;
    int seed = 42;
    int timeoutMs = 0;
};

} // namespace AgentV2
