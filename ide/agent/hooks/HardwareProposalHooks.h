#pragma once

#include "HardwareProposalRecords.h"
#include "HookRecords.h"

namespace AgentV2 {

// Puts the user between a model's hardware proposal and the PLC: a proposal Write
// goes to the review dialogs and, once the user accepted it there, runs as the
// confirm of what was accepted. Only an acceptance made in a dialog during this
// call lets the confirm change the rack.
class HardwareProposalDialogHook : public IHook
{
public:
    explicit HardwareProposalDialogHook(IHardwareProposalService *service) : m_service(service) {}
    int phase() const override { return PreToolUse; }
    HookDecision run(HookContext &context) override;

private:
    IHardwareProposalService *m_service;
    QJsonObject m_granted;  // the confirm accepted for the call being screened
};

// The acceptance the dialog hook gave a confirm lasts for that one call: once the call is answered
// (the confirm ran, or the executor refused it) the same document needs a new review.
class HardwareAcceptanceExpiryHook : public IHook
{
public:
    int phase() const override { return PostToolUse; }
    HookDecision run(HookContext &context) override;
};

// Closes a hardware plan step after each successful hardware Write but the confirm.
class HardwareStepCompleteHook : public IHook
{
public:
    int phase() const override { return PostToolUse; }
    HookDecision run(HookContext &context) override;
};

// The confirm content of an outcome the user accepted, from the proposal it reviewed.
QJsonObject buildConfirmArguments(const QJsonObject &base, const HardwareProposalOutcome &outcome);
// The proposal's requirements, each under "require"; else its slots that hold one.
QJsonArray collectIoRequirements(const QJsonObject &content);

} // namespace AgentV2
