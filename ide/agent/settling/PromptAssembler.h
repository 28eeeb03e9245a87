#pragma once

#include <agent/routing/ISkillRouter.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>

namespace AgentV2 {

class AgentSession;

struct AssembledPrompt
{
    QString systemPrompt;
    QJsonArray extraMessages;
};

struct PromptAssemblerOptions
{
    bool includeSkillCatalog = true;
    bool includeMatchedSkills = true;
    QString projectRules;
    QString customRules;
};

// Writes the system prompt of an LLM round.
class IPromptAssembler
{
public:
    virtual ~IPromptAssembler() = default;
    virtual AssembledPrompt assemble(const AgentSession &session, const TurnInput &input, const SkillRouteResult &route,
                                     InteractionMode mode) = 0;
};

// The system prompt of every round: the core prompt of the mode with its PLC
// and HMI add-ons, the skill catalogue, the turn's targets, the request
// history and earlier outcome, a prior diagnosis for fix turns, the matched
// skills' playbooks and the project's and user's own rules, each section
// separated by a blank line. Rebuilt on every call.
class PromptAssembler : public IPromptAssembler
{
public:
    // The user request history block of a session state; the context manager owns that text.
    using RequestHistoryText = std::function<QString(const QJsonObject &state)>;

    PromptAssembler(const ISkillRouter *router, const PromptAssemblerOptions &options,
                    RequestHistoryText requestHistory = {});

    void setOptions(const PromptAssemblerOptions &options) { m_options = options; }

    AssembledPrompt assemble(const AgentSession &session, const TurnInput &input, const SkillRouteResult &route,
                             InteractionMode mode) override;

    // The read-only prompt in chat mode; otherwise the core prompt with the add-ons the skills ask for.
    static QString coreSection(const QStringList &matched, InteractionMode mode);
    static bool needsPlcAddon(const QStringList &matched);
    // "[This turn targets ...]" from target_plc, target_hmi_root, target_hmi_mode and frame_paths.
    static QString targetSection(const QJsonObject &extras);
    QString matchedSkillsSection(const QStringList &matched) const;

private:
    QString requirementHistorySection(const AgentSession &session, const SkillRouteResult &route, bool revise) const;

    const ISkillRouter *m_router;  // not owned, may be null
    PromptAssemblerOptions m_options;
    RequestHistoryText m_requestHistory;
};

} // namespace AgentV2
