#pragma once

#include <agent/plan/SkillRouteResult.h>

#include <QStringList>

namespace AgentV2 {
class ILlmClient;
enum class PlanConfirmIntent : int { Confirm = 0, Cancel = 1, Other = 2 };
} // namespace AgentV2

// A typed reply to a plan shown for confirmation, and the plan's revision
// from feedback, with the auxiliary model where one is given. Keywords are
// translated with the context "PlanOrchestrator".
namespace PlanOrchestrator {

// Latin-script keywords match whole words, others anywhere; an occurrence
// right after a negation does not count.
bool containsUnnegated(const QString &text, const QStringList &keywords);
bool isCancelReply(const QString &reply);
// False for a blank reply: only the plan card's Start starts a plan without words.
bool isStartReply(const QString &reply);
// A blank reply is Other, and asks nobody: the plan keeps waiting.
AgentV2::PlanConfirmIntent classifyConfirmReply(const QString &reply, const QString &planSummary,
                                                const QString &originalRequest, AgentV2::ILlmClient *client,
                                                const QString &modelId);
bool parseConfirmReply(const QString &content, AgentV2::PlanConfirmIntent *intent);
// True when the auxiliary model revised the intent into a plan of more than one domain.
bool revisePlan(const AgentV2::DistilledRequest &current, const QString &currentPlanText, const QString &feedback,
                AgentV2::ILlmClient *client, const QString &modelId, const QString &candidatesText,
                AgentV2::DistilledRequest *revised);

} // namespace PlanOrchestrator
