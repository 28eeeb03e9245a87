#pragma once

#include "SkillDefinition.h"

#include <agent/plan/SkillRouteResult.h>
#include <agent/plan/TurnInput.h>

namespace AgentV2 {

// What the routers read of a turn: the text, the user's own words and the extras.
using TurnRequest = ::TurnInput;

struct SkillRouterConfig
{
    int maxMatchedSkills = 2;
    int maxCandidates = 3;
    double minConfidence = 0.45;
    double minScoreMargin = 1.0;
    bool requireConfidence = true;
};

struct SkillCandidate
{
    QString id;
    double score = 0;
    int priority = 0;
};

// Decides the skills of a turn.
class ISkillRouter
{
public:
    virtual ~ISkillRouter() = default;
    virtual QString skillCatalogText() const = 0;
    virtual SkillRouteResult route(const TurnRequest &request, InteractionMode mode) = 0;
    // The default record when no skill has the id.
    virtual SkillDefinition skillById(const QString &id) const = 0;
};

} // namespace AgentV2
