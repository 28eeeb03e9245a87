#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace AgentV2 {

// What the hardware proposal dialog hook hands the proposal service.
struct HardwareProposalRequest
{
    QString path;          // the Write's Hardwareconfig path
    QJsonObject proposal;  // the Write arguments of the propose round
    QString turnText;      // fallback for userOriginal
    QString userOriginal;  // the user's own wording, the semantic audit's main evidence
    QString askClarifications;
    bool skipSemanticAudit = false;
    QString notes;  // shown in the dialogs
    bool skipEngineAudit = false;
    QString skipNote;
};

// What the user accepted, refused or wants changed. An outcome accepted without
// a dialog (autoAccepted) is no acceptance of a confirm.
struct HardwareProposalOutcome
{
    bool ok = false;
    bool autoAccepted = false;
    QJsonObject proposal;
    QJsonObject pulseWizard;
    QJsonArray slotChanges;
    QJsonArray requirementMappings;
    QJsonArray userVariableRows;
    QJsonArray skippedRequirements;
    QJsonArray userVarManifest;
    QString errorCode;
    QString errorMessage;
    QString reason;
    QStringList available;
    QString hint;
    bool refineRequested = false;
    QString feedback;
    bool partialAllocationAcknowledged = false;
    QString partialAllocationReport;
    bool semanticAuditPassed = false;
    bool semanticAuditSkipped = false;
    QString notes;
    bool engineAuditPassed = false;
    bool engineAuditSkipped = false;
    QStringList warnings;
};

// Shows a model's hardware proposal to the user; the proposal dialog hook asks it.
class IHardwareProposalService
{
public:
    virtual ~IHardwareProposalService() = default;
    virtual bool classifyRequest(const QJsonObject &args) const = 0;
    virtual HardwareProposalOutcome runProposal(const HardwareProposalRequest &request) = 0;
};

} // namespace AgentV2
