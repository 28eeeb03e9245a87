/*
 * Screens a model's write to the hardware configuration before and after it runs. Before the
 * write, the proposal goes to the review service, and the outcome becomes either a rewritten
 * confirm document or a blocking answer for the model. An accepted document is registered with
 * HardwareConfigOps and remembered in the hook; it is withdrawn after the call, or at the latest
 * when the next call is screened. A last check after the write decides whether the plan step is
 * finished. Tests of tool name and path guard these steps, so calls to other tools get the default
 * decision.
 */
#include "HardwareProposalHooks.h"

#include <agent/AgentV2Util.h>
#include <agent/base/AiOutcome.h>
#include <agent/plan/PlanOrchestrator.h>
#include <hardware/ops/HardwareConfigOps.h>
#include <hardware/ops/VariableEntries.h>

#include <QCoreApplication>
#include <QJsonDocument>

namespace AgentV2 {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("HardwareProposalDialogHook", text);
}

// One stamp serves both audits. Skipping outranks passing, and the warning travels only with a
// skipped audit; notes on a passed one are left out of the stamp.
QJsonObject auditStamp(bool skipped, const QString &warning)
{
    QJsonObject stamp{{QStringLiteral("status"), skipped ? QStringLiteral("skipped_after_failures") : QStringLiteral("passed")}};
    if (skipped && !warning.isEmpty())
        stamp.insert(QStringLiteral("warning"), warning);
    return stamp;
}

HookDecision refusal(const HardwareProposalOutcome &outcome)
{
    const QString code = outcome.errorCode.isEmpty() ? QStringLiteral("user_denied") : outcome.errorCode;
    HookDecision decision;
    decision.allow = false;
    decision.code = code;
    QJsonObject result{{QStringLiteral("ok"), false}, {QStringLiteral("error"), code}};
    if (outcome.errorCode.compare(QLatin1String("user_denied"), Qt::CaseInsensitive) == 0) {
        result.insert(QStringLiteral("message"), outcome.errorMessage.isEmpty()
                                                     ? tr("User cancelled hardware configuration proposal")
                                                     : outcome.errorMessage);
        if (!outcome.userVarManifest.isEmpty()) {
            result.insert(QStringLiteral("user_var_manifest"), outcome.userVarManifest);
            decision.stepArtifacts.insert(QStringLiteral("user_var_manifest"), outcome.userVarManifest);
        }
        // The user said no: the step (or the turn) ends instead of another round of proposals.
        decision.closeStep = true;
    } else {
        result.insert(QStringLiteral("message"), outcome.errorMessage.isEmpty() ? code : outcome.errorMessage);
        if (!outcome.reason.isEmpty())
            result.insert(QStringLiteral("reason"), outcome.reason);
        if (!outcome.available.isEmpty())
            result.insert(QStringLiteral("available"), QJsonArray::fromStringList(outcome.available));
        if (!outcome.hint.isEmpty())
            result.insert(QStringLiteral("hint"), outcome.hint);
    }
    decision.resultText = compactJson(result);
    return decision;
}

} // namespace

QJsonArray collectIoRequirements(const QJsonObject &content)
{
    QJsonArray requirements;
    for (const QJsonValue &value : content.value(QStringLiteral("requirements")).toArray()) {
        if (!value.isObject())
            continue;
        const QJsonObject entry = value.toObject();
        // A bare requirement is wrapped so both shapes read alike afterwards: {"io_kind":"di"}
        // becomes {"require":{"io_kind":"di"}}, while an entry that already has "require" keeps
        // its neighbouring keys.
        requirements.append(entry.contains(QStringLiteral("require")) ? entry
                                                                       : QJsonObject{{QStringLiteral("require"), entry}});
    }
    // Slots are a fallback and are not merged in: a single object in "requirements" is enough to
    // ignore them.
    if (!requirements.isEmpty())
        return requirements;
    for (const QJsonValue &value : content.value(QStringLiteral("slots")).toArray()) {
        if (value.toObject().contains(QStringLiteral("require")))
            requirements.append(value.toObject());
    }
    return requirements;
}

QJsonObject buildConfirmArguments(const QJsonObject &base, const HardwareProposalOutcome &outcome)
{
    // Starting from a copy carries over the keys not touched below. Where an optional outcome
    // field is empty, the proposal's own value stays, for example its "pulse_wizard".
    QJsonObject content = base;
    content.insert(QStringLiteral("mode"), QStringLiteral("confirm"));
    content.insert(QStringLiteral("slots"), proposedSlotModules(outcome.slotChanges));
    content.remove(QStringLiteral("requirements"));
    content.remove(QStringLiteral("modules"));
    if (!outcome.skippedRequirements.isEmpty())
        content.insert(QStringLiteral("skipped_requirements"), outcome.skippedRequirements);
    if (outcome.partialAllocationAcknowledged) {
        content.insert(QStringLiteral("user_ack_partial_allocation"), true);
        if (!outcome.partialAllocationReport.isEmpty())
            content.insert(QStringLiteral("partial_allocation_report"), outcome.partialAllocationReport);
    }
    if (!outcome.pulseWizard.isEmpty())
        content.insert(QStringLiteral("pulse_wizard"), outcome.pulseWizard);
    // Read from base, not content: by now content has lost "requirements" and its "slots" have
    // been replaced, so the original demand can no longer be found there.
    const QJsonArray requirements = collectIoRequirements(base);
    if (!requirements.isEmpty())
        content.insert(QStringLiteral("io_requirements"), requirements);
    if (!outcome.requirementMappings.isEmpty())
        content.insert(QStringLiteral("requirement_mappings"), outcome.requirementMappings);
    // This has to follow the inserts above, as variablesFromBindings is handed the content built
    // so far, including "io_requirements". With neither mappings nor rows the proposal's own
    // "user-variables" are kept.
    if (!outcome.userVariableRows.isEmpty() || !outcome.requirementMappings.isEmpty())
        content.insert(QStringLiteral("user-variables"),
                       variablesFromBindings(outcome.requirementMappings, outcome.userVariableRows, content));
    if (outcome.semanticAuditPassed || outcome.semanticAuditSkipped) {
        QJsonObject stamp = auditStamp(outcome.semanticAuditSkipped, outcome.notes);
        stamp.insert(QStringLiteral("scope"), QStringLiteral("hardware_requirements"));
        content.insert(QStringLiteral("semantic_audit"), stamp);
    }
    if (outcome.engineAuditPassed || outcome.engineAuditSkipped)
        content.insert(QStringLiteral("engine_audit"), auditStamp(outcome.engineAuditSkipped, outcome.notes));
    return content;
}

HookDecision HardwareProposalDialogHook::run(HookContext &context)
{
    // A later call means the earlier one is over, also when a later hook blocked it before it ran.
    if (!m_granted.isEmpty()) {
        // Done ahead of the tool checks so that a call of another kind ends the old acceptance as
        // well; clearing the member keeps it from being withdrawn again on the following call.
        HardwareConfigOps::withdrawReviewedConfirm(m_granted);
        m_granted = QJsonObject();
    }
    HookDecision decision;
    const QString path = AgentV2Util::toolArgPath(context.argumentsObject()).trimmed();
    const QJsonObject arguments = context.argumentsObject();
    QJsonObject content;
    // The order matters: content is filled by toolArgsContentObject and only then classified, and
    // the service is used only after its null test. When a condition fails, the default decision
    // goes back and the arguments stay as they are.
    if (!m_service || context.toolName.compare(QLatin1String("Write"), Qt::CaseInsensitive) != 0
        || !AgentV2Util::isHardwareConfigPath(path) || !context.argumentsAreObject()
        || !AgentV2Util::toolArgsContentObject(arguments, &content) || !m_service->classifyRequest(content))
        return decision;

    // Inside a plan the current step's calls are counted instead of the whole turn's, so the audit
    // thresholds below apply per step.
    const QJsonArray &trace = context.planActive ? context.stepToolCalls : context.turnToolCalls;
    HardwareProposalRequest request;
    request.path = path;
    request.proposal = content;
    request.turnText = context.userText;
    request.userOriginal = context.userMessageText;
    request.askClarifications = context.askClarifications;
    // The semantic audit is given up after two trailing failures, the engine audit after one. With
    // one failure of each, 1 >= 2 is false and keeps the semantic audit on, while 1 >= 1 turns the
    // engine audit off and attaches a note for the user.
    request.skipSemanticAudit = AgentV2Util::trailingProposalSemanticAuditFailures(trace) >= 2;
    if (AgentV2Util::trailingProposalEngineAuditFailures(trace) >= 1) {
        request.skipEngineAudit = true;
        request.skipNote = tr("Engine audit was skipped after repeated failures. Review pulse companion ports and variable "
                              "bindings manually before confirming.");
    }
    const HardwareProposalOutcome outcome = m_service->runProposal(request);
    const QJsonObject base = outcome.proposal.isEmpty() ? content : outcome.proposal;

    // Tested before the plain ok branch, which would also match and would register an acceptance
    // nobody gave.
    if (outcome.ok && outcome.autoAccepted) {
        // Nobody looked at it: the confirm goes on without an acceptance and is answered as a proposal.
        context.arguments = AgentV2Util::withToolArgsContent(arguments, buildConfirmArguments(base, outcome));
        return decision;
    }
    if (outcome.refineRequested) {
        decision = HookDecision::block(QStringLiteral("refine_requested"), QString());
        decision.resultText = AgentV2Util::toolErrorJson(
            QStringLiteral("refine_requested"),
            outcome.errorMessage.isEmpty() ? tr("User requested to refine the hardware proposal") : outcome.errorMessage,
            outcome.feedback);
        return decision;
    }
    if (outcome.ok) {
        // Built once and used for the registration, the member and the outgoing arguments, because
        // the acceptance holds for this very document; content changed afterwards would no longer
        // be what was accepted.
        const QJsonObject confirm = buildConfirmArguments(base, outcome);
        // The user's "yes" in the dialog just now: the one acceptance of exactly this confirm.
        HardwareConfigOps::acceptReviewedConfirm(confirm);
        m_granted = confirm;
        context.arguments = AgentV2Util::withToolArgsContent(arguments, confirm);
        return decision;
    }
    return refusal(outcome);
}

HookDecision HardwareAcceptanceExpiryHook::run(HookContext &context)
{
    QJsonObject content;
    // The dialog hook's member is out of reach here, so the acceptance is identified by the
    // content in the call's arguments. The result is not consulted: a failed write loses its
    // acceptance as well.
    if (context.toolName.compare(QLatin1String("Write"), Qt::CaseInsensitive) == 0
        && AgentV2Util::isHardwareConfigPath(AgentV2Util::toolArgPath(context.argumentsObject()))
        && context.argumentsAreObject() && AgentV2Util::toolArgsContentObject(context.argumentsObject(), &content))
        HardwareConfigOps::withdrawReviewedConfirm(content);
    return {};
}

HookDecision HardwareStepCompleteHook::run(HookContext &context)
{
    HookDecision decision;
    // A failed write does not close the step, which leaves room for another attempt within it.
    if (!context.planActive || !PlanOrchestrator::isHardwareSkill(context.stepSkillId)
        || context.toolName.compare(QLatin1String("Write"), Qt::CaseInsensitive) != 0
        || !AgentV2Util::isHardwareConfigPath(AgentV2Util::toolArgPath(context.argumentsObject()).trimmed())
        || !context.resultOk())
        return decision;
    if (AgentV2Util::hardwareWriteMode(context.argumentsObject()) != QLatin1String("confirm"))
        decision.closeStep = true;
    return decision;
}

} // namespace AgentV2
