/*
 * Takes a hardware proposal through a fixed sequence: resolve the target frame, normalise the
 * arguments, audit, settle the pulse settings, compute a preview and let the user review it. A
 * stage that fails ends the run with an error code, while one that succeeds hands the proposal on,
 * possibly rewritten. A single outcome record passes through the stages by reference and gathers
 * notes, warnings, mappings and audit flags, some of which steer later stages. Both dialogs are
 * read by the same result codes: 1 accepts, 2 asks for a refined proposal, and any other value
 * counts as a denial.
 */
#include "IdeHardwareProposalService.h"

#include <agent/ChartNestedLoopGuard.h>
#include <agent/log/AiAgentLog.h>
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolUtil.h>
#include <hardware/wizard/PulsePortAllocation.h>
#include <hardware/wizard/PulseWizardDialog.h>
#include <hardware/wizard/PulseWizardOps.h>
#include <hardware/wizard/PulseWizardProposal.h>
#include <hardware/frame/Hardwareconfig.h>
#include <hardware/ops/HardwareAiWrite.h>
#include <hardware/ops/HardwareConfigDocument.h>
#include <hardware/ops/HardwareConfigOps.h>
#include <hardware/proposal/dialog/HardwareConfigProposalDialog.h>
#include <project/ProjectToolPaths.h>

#include <QApplication>

namespace AgentV2 {

namespace {

// Works on a copy, so whatever earlier stages gathered, such as warnings or notes, survives in the
// returned record. The caller's own outcome stays as it was until the result is returned or
// assigned back.
HardwareProposalOutcome failure(HardwareProposalOutcome outcome, const QString &code, const QString &message)
{
    outcome.ok = false;
    outcome.errorCode = code;
    outcome.errorMessage = message;
    return outcome;
}

QJsonArray userVarManifestOf(const QJsonObject &proposal)
{
    return compactUserVarManifest(
        normalizeUserVarRows(proposal.value(QStringLiteral("user-variables")).toArray()));
}

// Falls back to the second array only when the first has no elements; a missing JSON key read with
// toArray() counts as empty too.
QJsonArray nonEmpty(const QJsonArray &first, const QJsonArray &second)
{
    return first.isEmpty() ? second : first;
}

} // namespace

IdeHardwareProposalService::IdeHardwareProposalService(ToolContext *context, QWidget *parent)
    : m_context(context)
    , m_parent(parent)
{
}

void IdeHardwareProposalService::setAuditLlm(ILlmClient *client, const QString &model)
{
    m_auditClient = client;
    m_auditModel = model;
}

// An explicit known mode decides first; without one, or with an unknown one, the contents decide.
// Arguments without a mode whose slots hold an entry with module_ref count as a proposal, while
// slots with neither module_ref nor require do not.
bool IdeHardwareProposalService::classifyRequest(const QJsonObject &args) const
{
    const QString mode = args.value(QStringLiteral("mode")).toString().trimmed().toLower();
    // These modes return before the content checks, so a confirm that still carries requirements
    // is not taken for a new proposal.
    if (mode == QLatin1String("set_channel_params") || mode == QLatin1String("confirm"))
        return false;
    if (mode == QLatin1String("propose"))
        return true;
    if (!args.value(QStringLiteral("requirements")).toArray().isEmpty()
        || !args.value(QStringLiteral("modules")).toArray().isEmpty())
        return true;
    // One matching entry is enough. Only the presence of the key is tested, so a null value counts
    // as well, and an entry that is not an object becomes an empty object and never matches.
    for (const QJsonValue &slot : args.value(QStringLiteral("slots")).toArray()) {
        const QJsonObject entry = slot.toObject();
        if (entry.contains(QStringLiteral("module_ref")) || entry.contains(QStringLiteral("require")))
            return true;
    }
    return false;
}

// Puts the user's words first, then the analysis if there is any, then the instruction for the
// next attempt. Blank feedback becomes "(none)", so the heading never stands alone.
QString IdeHardwareProposalService::feedbackText(const QString &feedback, const QString &analysis, bool pulseVariant)
{
    QString text = QStringLiteral("User feedback (must follow):\n");
    text += feedback.trimmed().isEmpty() ? QStringLiteral("(none)") : feedback.trimmed();
    if (!analysis.trimmed().isEmpty())
        text += QStringLiteral("\n\nAuto analysis:\n") + analysis.trimmed();
    text += QStringLiteral("\n\n");
    text += pulseVariant ? QStringLiteral("Rewrite Write(mode=propose) and fix requirements[].hsp / hsc (ports, axis/HSC "
                                          "count, limits/home) per the feedback. Do not Write(mode=confirm).")
                         : QStringLiteral("Rewrite Write(mode=propose) per the feedback. Do not Write(mode=confirm).");
    return text;
}

// The wire mode error lists the accepted values; any other reason is put into the general text, so
// port_not_in_catalog reads as "(reason=port_not_in_catalog)".
QString IdeHardwareProposalService::portHint(const QString &reason)
{
    if (reason.compare(QLatin1String("invalid_wire_mode"), Qt::CaseInsensitive) == 0)
        return tr("Rewrite requirements[].hsc wire_mode using: single_phase, single_with_dir, ab, abz.");
    return tr("Agent-fixable port error (reason=%1). Rewrite requirements[].hsp/hsc using only Available ports, or omit "
              "the field for auto. Do not invent ports outside the catalog.")
        .arg(reason);
}

// A setting from outside must not switch off the user's review of a hardware change: the switch
// exists only in builds made for the tests, and what it lets through carries no acceptance.
bool IdeHardwareProposalService::dialogsSkipped()
{
#ifdef QUORVANTIS_TEST_HOOKS
    // Trimming and lower-casing let " YES " match; an unset variable reads as an empty string and
    // matches none of the values.
    const QString value = qEnvironmentVariable("skip_dialog").trimmed().toLower();
    if (value == QLatin1String("true") || value == QLatin1String("1") || value == QLatin1String("yes")) {
        AiAgentLog::lifecycle(QStringLiteral("hardware_proposal"),
                              QStringLiteral("skip_dialog is set: the hardware proposal is not shown to the user"));
        return true;
    }
#endif
    return false;
}

// The audits in runAudits see the normalised proposal before the pulse wizard, whereas the preview
// and the mapping audit see it after the wizard may have replaced it. Moving a stage therefore
// changes which version of the proposal it judges.
HardwareProposalOutcome IdeHardwareProposalService::runProposal(const HardwareProposalRequest &request)
{
    HardwareProposalOutcome outcome;
    if (!m_context)
        return failure(outcome, QStringLiteral("no_tool_context"), tr("Tool context is not available."));
    ProjectMag *project = ToolUtil::projectMag(m_context);
    if (!project)
        return failure(outcome, QStringLiteral("no_project"), tr("Open a project before configuring hardware."));
    ToolPathTarget target;
    const QString resolveError = ToolUtil::resolveTarget(project, request.path, target);
    // A target without a frame fails even if the resolver reported no error; the message then
    // names the requested path instead.
    if (!resolveError.isEmpty() || !target.frame)
        return failure(outcome, QStringLiteral("frame_not_found"),
                       !resolveError.isEmpty() ? resolveError : tr("Hardwareconfig frame not found: %1").arg(request.path));
    auto *frame = qobject_cast<Hardwareconfig *>(target.frame);
    if (!frame)
        return failure(outcome, QStringLiteral("not_hardwareconfig"),
                       tr("Path is not a Hardwareconfig frame: %1").arg(request.path));
    // The QPointer reads as null once the parent widget has been destroyed, and the active window
    // then takes its place.
    QWidget *parent = m_parent ? m_parent.data() : QApplication::activeWindow();

    const QJsonObject normalised = HardwareConfigOps::normalizeWriteArgs(request.proposal);
    if (!normalised.value(QStringLiteral("ok")).toBool())
        return failure(outcome, normalised.value(QStringLiteral("error")).toString(),
                       normalised.value(QStringLiteral("message")).toString());
    // Later stages change this copy; the proposal in the request stays as the caller passed it.
    QJsonObject proposal = normalised.value(QStringLiteral("args")).toObject();

    // Must precede the audits, because runAudits may append the skip note to these notes, and both
    // dialogs show the combined text.
    outcome.notes = request.notes;
    if (!runAudits(request, proposal, frame, outcome))
        return outcome;
    // Read once, so the wizard and the review follow the same answer within a run.
    const bool skipDialogs = dialogsSkipped();
    if (proposalNeedsPulseWizard(proposal) && !runPulseWizard(frame, parent, skipDialogs, proposal, outcome))
        return outcome;
    // Stored only after the wizard, because runReview passes outcome.proposal to its dialog and
    // also takes the variable manifest of a denial from it.
    outcome.proposal = proposal;

    const QJsonObject preview = HardwareConfigOps::propose(frame, proposal);
    // Copied before the check for success, so a failed preview still reports which requirements it
    // skipped.
    outcome.skippedRequirements = preview.value(QStringLiteral("skipped_requirements")).toArray();
    if (!preview.value(QStringLiteral("ok")).toBool())
        return failure(outcome, preview.value(QStringLiteral("error")).toString(),
                       preview.value(QStringLiteral("message")).toString());
    // A preview with nothing to change ends the run here as accepted, without the mapping audit or
    // a review dialog.
    if (preview.value(QStringLiteral("noop")).toBool()) {
        outcome.ok = true;
        outcome.autoAccepted = true;
        return outcome;
    }
    const QJsonObject pulse = preview.value(QStringLiteral("pulse_wizard")).toObject();
    // The computed pulse settings go into the proposal as well, so that the mapping audit and the
    // review dialog see them. A QJsonObject is a value, so the earlier copy in the outcome has to
    // be assigned again after the insert.
    if (!pulse.isEmpty()) {
        outcome.pulseWizard = pulse;
        proposal.insert(QStringLiteral("pulse_wizard"), pulse);
        outcome.proposal = proposal;
    }
    outcome.slotChanges = proposedSlotModules(
        nonEmpty(preview.value(QStringLiteral("proposed_slot_changes")).toArray(),
                 preview.value(QStringLiteral("slots")).toArray()));
    outcome.requirementMappings = preview.value(QStringLiteral("requirement_mappings")).toArray();
    // This audit needs the mappings the preview has just computed, so it cannot run together with
    // the first engine audit. Skipping the engine audit skips this one too.
    if (!outcome.engineAuditSkipped && m_mappingAudit) {
        const HardwareAuditVerdict verdict = m_mappingAudit(outcome.requirementMappings, proposal);
        if (!verdict.passed)
            return failure(outcome, QStringLiteral("engine_audit_failed"), verdict.message);
    }
    if (skipDialogs) {
        outcome.ok = true;
        outcome.autoAccepted = true;
        // When the preview returned no pulse settings, those that the headless wizard may have
        // left in the proposal are reported instead.
        if (outcome.pulseWizard.isEmpty())
            outcome.pulseWizard = proposal.value(QStringLiteral("pulse_wizard")).toObject();
        return outcome;
    }
    runReview(frame, parent, preview, outcome);
    return outcome;
}

// Runs the semantic audit before the engine audit and stops at the first failure. On false the
// outcome already holds the error, so the caller returns it unchanged. Without a client or a model
// name the semantic audit is passed over and neither of its two flags is set here.
bool IdeHardwareProposalService::runAudits(const HardwareProposalRequest &request, const QJsonObject &proposal,
                                           Hardwareconfig *frame, HardwareProposalOutcome &outcome)
{
    if (request.skipSemanticAudit) {
        outcome.semanticAuditSkipped = true;
    } else if (m_auditClient && !m_auditModel.trimmed().isEmpty()) {
        // The proposal is judged against the user's original words; the text of the turn is used
        // only when those are blank.
        const QString userText =
            request.userOriginal.trimmed().isEmpty() ? request.turnText.trimmed() : request.userOriginal.trimmed();
        const HardwareAuditVerdict verdict =
            m_semanticAudit ? m_semanticAudit(m_auditClient, m_auditModel, userText, request.askClarifications, proposal)
                            : HardwareAuditVerdict();
        if (!verdict.passed) {
            outcome = failure(outcome, QStringLiteral("semantic_audit_failed"),
                              !verdict.message.isEmpty() ? verdict.message
                                                         : tr("Hardware propose failed semantic audit of IO/module requirements"));
            return false;
        }
        outcome.semanticAuditPassed = true;
    }
    if (request.skipEngineAudit) {
        outcome.engineAuditSkipped = true;
        // The blank line separates two notes and is left out when there is no earlier one: "A" and
        // "B" give "A\n\nB", while an empty note and "B" give just "B".
        if (!request.skipNote.isEmpty())
            outcome.notes += (outcome.notes.isEmpty() ? QString() : QStringLiteral("\n\n")) + request.skipNote;
        return true;
    }
    const HardwareAuditVerdict verdict = m_engineAudit ? m_engineAudit(proposal, frame) : HardwareAuditVerdict();
    // Taken over before the verdict is checked, so a failed audit reports its warnings as well.
    outcome.warnings = verdict.warnings;
    if (!verdict.passed) {
        outcome = failure(outcome, QStringLiteral("engine_audit_failed"),
                          !verdict.message.isEmpty() ? verdict.message : tr("Hardware propose failed deterministic engine audit"));
        // A reason marks a port failure the model can correct, so the permitted values and a hint
        // go along with it; other failures carry only the message.
        if (!verdict.reason.isEmpty()) {
            outcome.reason = verdict.reason;
            outcome.available = verdict.available;
            outcome.hint = portHint(verdict.reason);
        }
        return false;
    }
    outcome.engineAuditPassed = true;
    return true;
}

// On true the proposal has been replaced by the completed one; on false it is untouched and the
// outcome tells why.
bool IdeHardwareProposalService::runPulseWizard(Hardwareconfig *frame, QWidget *parent, bool skipDialogs,
                                                QJsonObject &proposal, HardwareProposalOutcome &outcome)
{
    // The ports are checked here only if the engine audit was skipped. A capacity_exceeded finding
    // does not stop the run, so such a proposal still goes on to the wizard, while any other
    // finding ends it.
    if (outcome.engineAuditSkipped) {
        QString error;
        PulsePortError detail;
        if (!checkPulseProposal(proposal, frame, &error, &detail)
            && detail.code.compare(QLatin1String("capacity_exceeded"), Qt::CaseInsensitive) != 0) {
            outcome = failure(outcome, QStringLiteral("invalid_pulse_ports"),
                              !detail.message.isEmpty() ? detail.message
                              : !error.isEmpty()        ? error
                                                        : tr("Invalid high-speed pulse port intent in requirements[].hsp/hsc"));
            // The fallback code keeps the reason, and the hint built from it, from being empty
            // when the check gave no code.
            outcome.reason = detail.code.isEmpty() ? QStringLiteral("port_not_in_catalog") : detail.code;
            outcome.available = detail.allowed;
            outcome.hint = portHint(outcome.reason);
            return false;
        }
    }
    if (skipDialogs) {
        proposal = runPulseWizardHeadless(proposal, frame);
        return true;
    }
    PulseWizardDialog wizard(proposal, frame, parent);
    if (!outcome.notes.isEmpty())
        insertAuditBypassWarning(&wizard, outcome.notes);
    int result = 0;
    {
        // The guard covers just the nested event loop of the dialog; the inner braces release it
        // before the result is handled.
        ChartNestedLoopScope guard;
        result = wizard.exec();
    }
    if (result == 2) {
        outcome = failure(outcome, QStringLiteral("refine_requested"), tr("User requested to refine the high-speed pulse proposal"));
        outcome.refineRequested = true;
        outcome.feedback = feedbackText(wizard.feedbackText(), QString(), true);
        return false;
    }
    // Closing the dialog without accepting lands here, since QDialog's Rejected is 0. The manifest
    // comes from the proposal as it entered the wizard.
    if (result != 1) {
        outcome = failure(outcome, QStringLiteral("user_denied"), tr("User cancelled pulse wizard"));
        outcome.userVarManifest = userVarManifestOf(proposal);
        return false;
    }
    proposal = wizard.acceptedResult();
    return true;
}

// Returns nothing because runProposal hands back the outcome in every case; accepted, refine and
// denied differ only in the fields set here.
void IdeHardwareProposalService::runReview(Hardwareconfig *frame, QWidget *parent, const QJsonObject &preview,
                                           HardwareProposalOutcome &outcome)
{
    // Testing for the key rather than the value lets a max_slots of 0 in the preview stand; the
    // frame's own count is used only when the key is missing.
    const int slotCount = preview.contains(QStringLiteral("max_slots")) ? preview.value(QStringLiteral("max_slots")).toInt()
                                                                         : frame->maxSlots();
    HardwareConfigProposalDialog dialog(
        frame->ownerProject(), frame, preview.value(QStringLiteral("existing_slots")).toArray(),
        proposedSlotModules(preview.value(QStringLiteral("proposed_slot_changes")).toArray()), slotCount,
        preview.value(QStringLiteral("satisfied_by_existing")).toArray(),
        preview.value(QStringLiteral("requirement_mappings")).toArray(),
        preview.value(QStringLiteral("skipped_requirements")).toArray(), parent, outcome.proposal, preview);
    if (!outcome.notes.isEmpty())
        HardwareConfigProposalDialog::showAuditWarning(&dialog, outcome.notes);
    int result = 0;
    {
        ChartNestedLoopScope guard;
        result = dialog.exec();
    }
    if (result == 2) {
        outcome = failure(outcome, QStringLiteral("refine_requested"), tr("User requested to refine the hardware proposal"));
        outcome.refineRequested = true;
        // Unlike the wizard's refine request, this one also passes on the analysis the dialog
        // holds.
        outcome.feedback = feedbackText(dialog.feedbackText(), dialog.refineAnalysis(), false);
        return;
    }
    if (result != 1) {
        outcome = failure(outcome, QStringLiteral("user_denied"), tr("User cancelled hardware configuration proposal"));
        outcome.userVarManifest = userVarManifestOf(outcome.proposal);
        return;
    }
    outcome.ok = true;
    outcome.partialAllocationAcknowledged = dialog.continuedAnyway();
    outcome.partialAllocationReport = dialog.issueSummary();
    const QJsonObject pulse = dialog.pulseWizard();
    // An empty object from the dialog keeps the pulse settings taken from the preview.
    if (!pulse.isEmpty()) {
        outcome.pulseWizard = pulse;
        outcome.proposal.insert(QStringLiteral("pulse_wizard"), pulse);
    }
    // The dialog's slots replace the preview's even when the list is empty, whereas the mappings
    // fall back to the preview's if the dialog returns none.
    outcome.slotChanges = proposedSlotModules(dialog.proposedSlots());
    outcome.requirementMappings = nonEmpty(dialog.requirementMappings(), outcome.requirementMappings);
    outcome.userVariableRows = dialog.userVariables();
}

} // namespace AgentV2
