#pragma once

#include "ISkillRouter.h"

namespace AgentV2 {

// Routes a turn without a language model: scores the skills of the turn's mode
// against the words and attached frame paths, derives skills from those paths
// and picks at most the configured number of combinable skills. The skill
// list belongs to the runtime.
class SkillRouter : public ISkillRouter
{
public:
    SkillRouter(const SkillList *skills, const SkillRouterConfig &config);

    void setConfig(const SkillRouterConfig &config) { m_config = config; }
    QString skillCatalogText() const override;
    // "[Candidates]" and one "- id: when_to_use | NOT: when_not_to_use" line per skill in the filter.
    QString catalogText(const QStringList &filter) const;
    SkillRouteResult route(const TurnRequest &request, InteractionMode mode) override;
    SkillDefinition skillById(const QString &id) const override;
    QString resolveSkillId(const QString &text) const;
    QStringList routableSkillIds() const;

    static double scoreSkill(const SkillDefinition &skill, const QString &text);
    // Short ASCII terms match at word boundaries; a two-letter term only before a digit or an ideograph.
    static bool termMatches(const QString &text, const QString &term, bool ignoreCase);
    static QStringList framePathSkills(const TurnRequest &request, const QString &routedText);
    static QStringList exploreKeywords();

    // The user's own words, else the request text; trimmed.
    static QString routedText(const TurnRequest &request);
    // Embedded HMI paths and paths below a stand-alone device's root.
    static bool isHmiFramePath(const QString &path);
    // "/IRQC/" but no interrupt shadow, or the interrupt configuration itself.
    static bool isInterruptFramePath(const QString &path);

private:
    const SkillList *m_skills;
    SkillRouterConfig m_config;
};

} // namespace AgentV2
