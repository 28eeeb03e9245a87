/*
 * Runs the registered hooks around a tool call and at turn end, and folds their answers into one
 * decision. The three entry points all go through runPhase(), where the hooks of one phase work in
 * turn on a shared HookContext, so a later hook sees what an earlier one changed there. Artefacts
 * merely collect in the returned decision; mergeHookArtifacts() is the step that writes them into
 * the plan.
 */
#include "HookChain.h"

#include <agent/AgentV2Util.h>

namespace AgentV2 {

namespace {

void copyCallInto(const ToolCall &call, HookContext &context)
{
    context.toolCallId = call.id;
    context.toolName = call.name;
    context.arguments = call.arguments;
    context.parsedArguments = call.parsed;
}

void mergeObject(QJsonObject &into, const QJsonObject &from, bool uniteContract)
{
    const QString contractKey = AgentV2Util::lockedAddressContractKey();
    for (auto it = from.begin(); it != from.end(); ++it) {
        if (uniteContract && it.key() == contractKey)
            into.insert(it.key(), AgentV2Util::mergeManifestArtifacts(into.value(it.key()).toObject(), it.value().toObject()));
        else
            into.insert(it.key(), it.value());
    }
}

void mergeCarried(HookDecision &merged, const HookDecision &decision)
{
    if (decision.closeStep) {
        merged.closeStep = true;
        if (!decision.closingNote.isEmpty())
            merged.closingNote = decision.closingNote;
    }
    // A step artefact replaces the earlier value of its key, so a hook that extends one must
    // return the whole value. The shared contract is united, so there the addition alone is
    // enough.
    mergeObject(merged.stepArtifacts, decision.stepArtifacts, false);
    mergeObject(merged.sharedArtifacts, decision.sharedArtifacts, true);
}

} // namespace

void mergeHookArtifacts(ExecutionPlan &plan, int stepIndex, const HookDecision &decision)
{
    // An index outside the plan, such as the context's default of -1, drops the step artefacts but
    // still merges the shared ones.
    if (stepIndex >= 0 && stepIndex < plan.steps.size())
        mergeObject(plan.steps[stepIndex].artifacts, decision.stepArtifacts, false);
    mergeObject(plan.sharedArtifacts, decision.sharedArtifacts, true);
}

QJsonArray HookContext::budgetRecords() const
{
    if (!planActive)
        return turnToolCalls;
    // In plan mode the step's records lack the batch's pending calls; without them, calls approved
    // in one batch would not count against each other.
    QJsonArray records = stepToolCalls;
    for (const QJsonValue &record : turnToolCalls) {
        if (record.toObject().value(QStringLiteral("_batch_pending")).toBool())
            records.append(record);
    }
    return records;
}

HookDecision HookChain::beforeToolCall(ToolCall &call, HookContext &context)
{
    copyCallInto(call, context);
    const HookDecision decision = runPhase(PreToolUse, context, nullptr);
    // The hooks' edits are copied back even when the decision is a block.
    call.id = context.toolCallId;
    call.name = context.toolName;
    call.arguments = context.arguments;
    call.parsed = context.parsedArguments;
    return decision;
}

HookDecision HookChain::afterToolCall(const ToolCall &call, HookContext &context)
{
    return runPhase(PostToolUse, context, &call);
}

HookDecision HookChain::atTurnEnd(HookContext &context)
{
    return runPhase(TurnEnd, context, nullptr);
}

void HookChain::addHook(std::unique_ptr<IHook> hook)
{
    if (hook)
        m_hooks.push_back(std::move(hook));
}

void HookChain::clear()
{
    m_hooks.clear();
}

HookDecision HookChain::runPhase(HookPhase phase, HookContext &context, const ToolCall *resetFrom)
{
    HookDecision merged;
    for (const std::unique_ptr<IHook> &hook : m_hooks) {
        if (hook->phase() != phase)
            continue;
        // After a tool call each hook starts from the call as it ran, so edits to the call fields
        // do not leak to the next hook. The result is not reset.
        if (resetFrom)
            copyCallInto(*resetFrom, context);
        const HookDecision decision = hook->run(context);
        mergeCarried(merged, decision);
        // A block keeps the artefacts gathered so far and, when it brings no text itself, the last
        // result text of an earlier hook.
        if (!decision.allow) {
            merged.allow = false;
            merged.code = decision.code;
            merged.message = decision.message;
            if (!decision.resultText.isEmpty())
                merged.resultText = decision.resultText;
            return merged;
        }
        if (!decision.resultText.isEmpty()) {
            merged.resultText = decision.resultText;
            context.result = decision.resultText;
        }
    }
    return merged;
}

} // namespace AgentV2
