#pragma once

#include <agent/AgentV2Util.h>
#include <agent/routing/SkillLoader.h>

// The shipped skills of the IDE language, loaded once.
inline const AgentV2::SkillList &shippedSkills()
{
    static const AgentV2::SkillList skills = [] {
        AgentV2::SkillList loaded;
        AgentV2::SkillLoader::loadDirectory(AgentV2Util::agentSkillsDir(), loaded);
        return loaded;
    }();
    return skills;
}
