#pragma once

#include <agent/hooks/HardwareProposalRecords.h>

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <functional>

class Hardwareconfig;
class ToolContext;

namespace AgentV2 {

class ILlmClient;

// The verdict of a proposal audit; passed without findings by default.
struct HardwareAuditVerdict
{
    bool passed = true;
    QString message;
    QString reason;  // an agent-fixable port failure
    QStringList available;
    QStringList warnings;
};

// A model's hardware proposal on its way to the user: validated, audited,
// previewed on the real frame and shown in the pulse wizard and the review
// dialog. Changes nothing in the project; the caller turns an accepted review
// into the one-time acceptance of the confirm. GUI thread; blocks in the dialogs.
class IdeHardwareProposalService : public IHardwareProposalService
{
    Q_DECLARE_TR_FUNCTIONS(IdeHardwareProposalService)
public:
    using SemanticAudit = std::function<HardwareAuditVerdict(ILlmClient *client, const QString &model,
                                                             const QString &userText, const QString &clarifications,
                                                             const QJsonObject &proposal)>;
    using EngineAudit = std::function<HardwareAuditVerdict(const QJsonObject &proposal, Hardwareconfig *frame)>;
    // The engine audit's second stage: the computed allocation's mappings against the proposal.
    using MappingAudit = std::function<HardwareAuditVerdict(const QJsonArray &mappings, const QJsonObject &proposal)>;

    explicit IdeHardwareProposalService(ToolContext *context = nullptr, QWidget *parent = nullptr);

    void setToolContext(ToolContext *context) { m_context = context; }
    void setParentWidget(QWidget *parent) { m_parent = parent; }
    void setAuditLlm(ILlmClient *client, const QString &model);
    ILlmClient *auditLlm() const { return m_auditClient; }
    QString auditModel() const { return m_auditModel; }
    // The audits' seams; until they are set each answers as an audit without findings.
    void setSemanticAudit(SemanticAudit audit) { m_semanticAudit = std::move(audit); }
    void setEngineAudit(EngineAudit audit, MappingAudit mappingAudit = {})
    {
        m_engineAudit = std::move(audit);
        m_mappingAudit = std::move(mappingAudit);
    }

    bool classifyRequest(const QJsonObject &args) const override;
    HardwareProposalOutcome runProposal(const HardwareProposalRequest &request) override;

    static QString feedbackText(const QString &feedback, const QString &analysis, bool pulseVariant);
    static QString portHint(const QString &reason);
    // Whether the review dialogs may be skipped: only in builds made for the tests, and never as an acceptance.
    static bool dialogsSkipped();

private:
    bool runAudits(const HardwareProposalRequest &request, const QJsonObject &proposal, Hardwareconfig *frame,
                   HardwareProposalOutcome &outcome);
    bool runPulseWizard(Hardwareconfig *frame, QWidget *parent, bool skipDialogs, QJsonObject &proposal,
                        HardwareProposalOutcome &outcome);
    void runReview(Hardwareconfig *frame, QWidget *parent, const QJsonObject &preview, HardwareProposalOutcome &outcome);

    ToolContext *m_context = nullptr;
    QPointer<QWidget> m_parent;
    ILlmClient *m_auditClient = nullptr;
    QString m_auditModel;
    SemanticAudit m_semanticAudit;
    EngineAudit m_engineAudit;
    MappingAudit m_mappingAudit;
};

} // namespace AgentV2
