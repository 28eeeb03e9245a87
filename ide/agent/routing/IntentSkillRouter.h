#pragma once

#include "SkillRouter.h"

#include <agent/llm/LlmResponse.h>
#include <agent/routing/LlmRequest.h>

#include <QJsonObject>

namespace AgentV2 {

class ILlmClient;

// The router the agent runtime hands to the loop: the rule router, and with an
// auxiliary model the model's answer validated against the loaded skills,
// combined with the rules and the priorities of the attached frame paths. A
// routing the model cannot answer fails the turn before any project change.
// GUI thread; must not be re-entered while it waits.
class IntentSkillRouter : public ISkillRouter
{
public:
    IntentSkillRouter(const SkillList *skills, const SkillRouterConfig &config);

    void setConfig(const SkillRouterConfig &config) { m_rules.setConfig(config); }
    void setLlm(ILlmClient *client, const QString &model);
    // The most requests one routing sends; below 1 counts as 1.
    void setMaxAttempts(int attempts) { m_maxAttempts = qMax(1, attempts); }
    int maxAttempts() const { return m_maxAttempts; }
    QString skillCatalogText() const override { return m_rules.skillCatalogText(); }
    SkillRouteResult route(const TurnRequest &request, InteractionMode mode) override;
    SkillDefinition skillById(const QString &id) const override;

    static QJsonObject routeContextJson(const TurnRequest &request);
    static QStringList framePathList(const TurnRequest &request);
    static void applyFramePathPriority(QStringList &ids, const QStringList &framePaths, bool writeIntent);
    // Equal to a greeting, or a greeting followed by something that is no letter.
    static bool isGreeting(const QString &text);

private:
    SkillRouteResult routeWithLlm(const TurnRequest &request, const SkillRouteResult &ruleResult);
    // The reply's object with its skills validated; false with the error code otherwise.
    bool readReply(const LlmResponse &reply, IntentExtraction *extraction, QString *errorCode) const;
    void finishRoute(SkillRouteResult &result, const QString &text) const;
    LlmRequest routingRequest(const TurnRequest &request) const;

    SkillRouter m_rules;
    ILlmClient *m_client = nullptr;  // not owned
    QString m_model;
    int m_maxAttempts = 3;
};

} // namespace AgentV2
