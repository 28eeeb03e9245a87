/*
 * Runs the tool calls of one model reply and decides how the turn goes on. Each call is parsed,
 * checked against the loop's own refusals and the hooks, and either answered without running or
 * put into a batch that the executor runs in one go. The results then pass through the hooks
 * again, are rewritten with guidance, stored in the session and the records, and used to update
 * the caches and the plan. Flags gathered on the way choose between pausing for the user,
 * finishing the turn and asking for another round.
 */
#include "AgentLoop.h"

#include "CatalogCache.h"
#include <agent/util/TurnInputText.h>

#include <agent/AgentV2Util.h>
#include <agent/plan/PlanOrchestrator.h>
#include <agent/tools/project/InterfaceHints.h>
#include <agent/hooks/HookChain.h>
#include <agent/hooks/PlanSequentialGate.h>
#include <agent/routing/IToolExecutor.h>
#include <agent/tools/ToolJson.h>

#include <QJsonDocument>
#include <QCoreApplication>
#include <QSet>

namespace AgentV2 {

namespace {

// These tools move the plan itself, so the batch check keeps them apart from project writes.
bool isPlanControlTool(const QString &name)
{
    return AgentV2Util::isToolNamed(name, "plan_advance") || AgentV2Util::isToolNamed(name, "plan_substep_advance") || AgentV2Util::isToolNamed(name, "plan_substep_reopen");
}

// Arguments may arrive as JSON text or as a ready object; both end up as text. Any other kind
// gives an empty string, which does not reject the call at this point.
QString argumentsText(const QJsonValue &arguments)
{
    if (arguments.isString())
        return arguments.toString();
    if (arguments.isObject())
        return compactJson(arguments.toObject());
    return QString();
}

// The answer is shaped as a failure although the data is known, because the look-up did not run;
// the list under the given key tells the model which names it can take from the cache.
QString cacheHitResult(const QString &code, const QString &message, const QString &hint, const QString &listKey,
                       const QStringList &list)
{
    QJsonObject result = AiOutcome::failure(code, message, hint).toJson(AiOutcome::Shape::WithMessage);
    result.insert(listKey, QJsonArray::fromStringList(list));
    return compactJson(result);
}

} // namespace

// One malformed element rejects the whole reply, and the output list is assigned only after all
// elements have passed, so a caller never sees half a batch. An id is required because results are
// matched to calls by it.
bool AgentLoop::parseToolCalls(const QJsonArray &toolCalls, QList<ToolCall> *out)
{
    QList<ToolCall> calls;
    for (const QJsonValue &value : toolCalls) {
        if (!value.isObject())
            return false;
        const QJsonObject element = value.toObject();
        const QJsonObject function = element.value(QStringLiteral("function")).toObject();
        ToolCall call{element.value(QStringLiteral("id")).toString(), function.value(QStringLiteral("name")).toString(),
                      argumentsText(function.value(QStringLiteral("arguments")))};
        if (call.id.isEmpty() || call.name.isEmpty())
            return false;
        call.argumentsAreObject();  // parsed here once; every later reader shares the parse
        calls << call;
    }
    *out = calls;
    return true;
}

bool AgentLoop::isBroadGlobPattern(const QString &pattern)
{
    const QString p = pattern.trimmed();
    if (p.isEmpty())
        return false;
    return p == QLatin1String("*") || p == QLatin1String("**") || p == QLatin1String("**/*")
           || p.endsWith(QLatin1String("/**/*")) || p.endsWith(QLatin1String("/**"));
}

// The question in the call's arguments comes first, then the one in the result, then a general
// request, so the user is never shown a blank prompt.
QString AgentLoop::askUserQuestionOf(const ToolCall &call, const QString &resultText)
{
    const QString asked = call.argumentsObject().value(QStringLiteral("question")).toString();
    if (!asked.trimmed().isEmpty())
        return asked;
    QJsonObject object;
    if (AgentV2Util::parseJsonObject(resultText, &object)) {
        const QString question = object.value(QStringLiteral("question")).toString();
        if (!question.trimmed().isEmpty())
            return question;
    }
    return tr("Please provide more information.");
}

// A text prepared by the hook is passed on as it is; otherwise a failure is built from the
// decision, with "hook_blocked" as the code when the hook gave none.
QString AgentLoop::blockedResultText(const HookDecision &decision)
{
    if (!decision.resultText.isEmpty())
        return decision.resultText;
    return AiOutcome::failure(decision.code.isEmpty() ? QStringLiteral("hook_blocked") : decision.code, decision.code,
                              decision.message)
        .toText(AiOutcome::Shape::WithMessage);
}

// Takes a snapshot of the turn for one hook call. The records are a parameter because the two
// passes differ: before the run they include calls still waiting in the batch, afterwards only
// what was really recorded.
HookContext AgentLoop::hookContext(const ToolCall &call, const QJsonArray &records) const
{
    HookContext context;
    context.mode = m_interactionMode;
    context.toolCallId = call.id;
    context.toolName = call.name;
    context.arguments = call.arguments;
    context.parsedArguments = call.parsed;
    context.session = m_session;
    context.engineeringChanged = m_turnHasWrites;
    context.turnToolCalls = records;
    context.userText = m_turnInput.text;
    context.distilledRequest = m_route.intent.distilled_request;
    context.route = m_route;
    context.userMessageText = turnPlainText(m_submittedInput);
    if (m_session)
        context.askClarifications = AgentV2Util::askUserTranscript(m_session->messages(), m_lastUserMessageIndex);
    context.matchedSkills = m_matchedSkillIds;
    context.auditRequired = turnRequiresAudit();
    context.planActive = m_planActive;
    context.plan = m_plan;
    // Outside a valid plan step the step fields keep their defaults, so hooks must look at
    // planActive and the step values before relying on them.
    if (m_planActive && m_currentStepIndex >= 0 && m_currentStepIndex < m_plan.steps.size()) {
        const PlanStep &step = m_plan.steps[m_currentStepIndex];
        context.stepSkillId = step.skill;
        context.stepArtifacts = step.artifacts;
        context.stepIndex = m_currentStepIndex;
        context.stepToolCalls = m_stepTrace;
        // The gate is evaluated anew for each context, so a hook sees the effect of calls recorded
        // earlier in the same batch.
        context.stepGatePassed = checkPlanGate().allow;
        context.compileRepairActive = m_lintFailureWriteGrant;
        context.compileRepairTargets = m_lintGrantPaths;
    }
    return context;
}

// The loop's own refusals of a call before the hooks see it; empty when the call may go on.
QString AgentLoop::preDispatchRefusal(const ToolCall &call, bool controlToolInBatch) const
{
    // The flag covers the whole reply, so the order does not matter: in a batch of Write and then
    // plan_advance the Write is refused, although the control call comes second. The control call
    // itself is not refused by this check.
    if (controlToolInBatch && AgentV2Util::isProjectWriteTool(call.name.trimmed()))
        return AgentV2Util::toolErrorJson(
            QStringLiteral("plan_advance_co_mutate_forbidden"),
            tr("plan_advance / plan_substep_advance / plan_substep_reopen must not be called in the same batch as "
               "Write/StrReplace/Delete. Finish writes first, then call the control tool alone."));
    // This range check also protects catalogCacheRefusal, which indexes the plan's steps without a
    // check of its own.
    if (!m_planActive || m_currentStepIndex < 0 || m_currentStepIndex >= m_plan.steps.size())
        return QString();
    const PlanStep &step = m_plan.steps[m_currentStepIndex];
    const bool subPlanStep = PlanOrchestrator::isSubPlanStep(step.skill, step.layer);
    // A negative sub-step index means that no sub-step is current yet. Project writes wait until
    // then, while reads and look-ups may still go on.
    if (subPlanStep && step.currentSubStep < 0 && AgentV2Util::isProjectWriteTool(call.name.trimmed()))
        return AgentV2Util::toolErrorJson(
            QStringLiteral("plan_split_required"),
            QCoreApplication::translate(
                "AgentLoop",
                "This step uses an in-step sub-plan. Do short Discover only for missing symbols, then call "
                "declare_sub_plan_steps(steps=[{target, comment,…},…]) before any Write (non-reused items require comment). "
                "Skip ListCatalog/Lookup of symbols already in [Catalog cache] (pins only — Read body is OK when needed)."));
    const QString cached = catalogCacheRefusal(call);
    if (!cached.isEmpty())
        return cached;
    // Only a step with declared sub-steps and a current one restricts Glob; before that, a wide
    // scan may still be part of discovery.
    const bool phaseB = subPlanStep && !step.subSteps.isEmpty() && step.currentSubStep >= 0;
    if (phaseB && AgentV2Util::isToolNamed(call.name, "Glob") && call.argumentsAreObject()) {
        const QString pattern = call.argumentsObject().value(QStringLiteral("pattern")).toString();
        if (isBroadGlobPattern(pattern))
            return AgentV2Util::toolErrorJson(
                QStringLiteral("glob_too_broad"),
                tr("Broad Glob (%1) is blocked in Phase B. Use [Catalog cache] / user_type_manifest, or Glob a concrete "
                   "prefix (e.g. GLOBAL/UserStructForm/* or PLC_0/FB/*).").arg(pattern),
                tr("Write the current sub-step target; do not re-scan the whole project."));
    }
    return QString();
}

// A catalogue look-up that the current step's cache already answers in full.
QString AgentLoop::catalogCacheRefusal(const ToolCall &call) const
{
    // Callers must have made sure that the current step index is valid.
    const PlanStep &step = m_plan.steps[m_currentStepIndex];
    const CatalogCache::Cache cache{step.catalogCache, step.catalogCacheOrder};
    // With nothing cached, or with arguments that are not an object, there is no ground for a
    // refusal and the call goes on.
    if (cache.entries.isEmpty() || !call.argumentsAreObject())
        return QString();
    const QJsonObject arguments = call.argumentsObject();
    if (AgentV2Util::isToolNamed(call.name, "ListCatalog")) {
        // One keyword outside the cache is enough to let the entire call run, since a refusal must
        // not withhold anything new. With "motor" cached and "valve" not, the listing goes ahead.
        const QStringList keywords = CatalogCache::listCatalogKeywords(arguments);
        for (const QString &keyword : keywords)
            if (!CatalogCache::keywordCovered(cache, keyword))
                return QString();
        // An empty list passes the loop above without a miss, so it needs this check to avoid
        // being reported as a cache hit.
        if (keywords.isEmpty())
            return QString();
        return cacheHitResult(
            QStringLiteral("catalog_cache_hit"),
            tr("All ListCatalog keywords are already in this step's [Catalog cache]. Do not re-Discover; use cache "
               "pins(name/dir/type) and Write."),
            tr("See [Catalog cache] pins for CALL. LookupBlockPins only when the symbol is absent from cache; Read body "
               "only when you need source (not for pins)."),
            QStringLiteral("cached_keywords"), keywords);
    }
    if (AgentV2Util::isToolNamed(call.name, "LookupBlockPins")) {
        // The single "name" and the "names" array are pooled, blanks left out. For name A and
        // names B and C, the call is refused only if the pins of all three are known.
        QStringList symbols;
        if (!arguments.value(QStringLiteral("name")).toString().trimmed().isEmpty())
            symbols << arguments.value(QStringLiteral("name")).toString().trimmed();
        for (const QJsonValue &value : arguments.value(QStringLiteral("names")).toArray())
            if (!value.toString().trimmed().isEmpty())
                symbols << value.toString().trimmed();
        for (const QString &symbol : qAsConst(symbols))
            if (!CatalogCache::pinsKnown(cache, symbol))
                return QString();
        if (symbols.isEmpty())
            return QString();
        return cacheHitResult(
            QStringLiteral("catalog_cache_pins_hit"),
            tr("LookupBlockPins targets are already in [Catalog cache] with pins. Use cache pins(name/dir/type); do not "
               "re-Lookup."),
            tr("Bind CALL from [Catalog cache] pins; Read the path only when you need the program body."),
            QStringLiteral("cached_symbols"), symbols);
    }
    return QString();
}

// Results go to the current step's cache while there is a step, and otherwise to the loop's own
// cache; the two are not mixed here. The refusal check reads only the step's cache.
void AgentLoop::updateCatalogCache(const ToolCall &call, const QString &result)
{
    QJsonObject object;
    if (!(AgentV2Util::isToolNamed(call.name, "ListCatalog") || AgentV2Util::isToolNamed(call.name, "LookupBlockPins"))
        || !AgentV2Util::parseJsonObject(result, &object))
        return;
    if (hasCurrentStep()) {
        PlanStep &step = m_plan.steps[m_currentStepIndex];
        CatalogCache::Cache cache{step.catalogCache, step.catalogCacheOrder};
        CatalogCache::mergeResult(cache, object);
        CatalogCache::trim(cache);
        step.catalogCache = cache.entries;
        step.catalogCacheOrder = cache.keys;
        return;
    }
    CatalogCache::Cache cache{m_catalogCache, m_catalogCacheKeys};
    CatalogCache::mergeResult(cache, object);
    CatalogCache::trim(cache);
    m_catalogCache = cache.entries;
    m_catalogCacheKeys = cache.keys;
}

// Each call is kept in the turn's records, in the step trace while a plan is active, and in the
// session's trace if a session exists. The hooks receive the first two through their context.
void AgentLoop::recordToolCall(const ToolCall &call, const QString &result, bool ok)
{
    QJsonObject record = AgentV2Util::toolCallRecordObject(call, result, ok);
    record.insert(QStringLiteral("tool_call_id"), call.id);
    m_turnToolRecords.append(record);
    if (m_planActive)
        m_stepTrace.append(record);
    if (m_session)
        m_session->appendToolTrace(call, result, ok);
}

// Answers a call that was refused or was over the limit. The chat protocol expects a tool message
// for every call id, so skipping this would leave the conversation invalid for the next request.
// Listeners still get a started and finished pair, and the call counts towards the total.
void AgentLoop::finishUnrunCall(const ToolCall &call, const QString &result)
{
    if (m_session)
        m_session->appendTool(call.id, result);
    recordToolCall(call, result, false);
    const ToolCallRecord record{call.id, call.name, call.arguments, result, false};
    emit toolCallStarted(record);
    emit toolCallFinished(record, result);
    ++m_toolCallCount;
}

// The last step is the compile verification and its build passed: the plan ends without another round.
bool AgentLoop::verifyStepPassed() const
{
    // The step check comes first because the later conditions index the plan, and the gate is
    // asked only when the last step is the verification step.
    return hasCurrentStep() && m_currentStepIndex == m_plan.steps.size() - 1
           && m_plan.steps[m_currentStepIndex].skill.compare(PlanOrchestrator::verifyStepId(), Qt::CaseInsensitive) == 0
           && checkPlanGate().allow;
}

// Works in three passes: vet and queue the calls, run the queue, then treat the results. Hooks can
// close the step during the first or the third pass, but the turn is ended or continued only at
// the bottom, after the results have been stored.
void AgentLoop::processToolCalls(const QJsonArray &toolCalls)
{
    if (!m_deps.toolExecutor || !m_deps.hookChain) {
        failTurn(QStringLiteral("missing_dependency"), tr("Tool executor or hook chain missing."));
        return;
    }
    QList<ToolCall> calls;
    if (!parseToolCalls(toolCalls, &calls)) {
        failTurn(QStringLiteral("invalid_tool_calls"), tr("Failed to parse tool_calls."));
        return;
    }
    setPhase(RunningTools);
    m_longReasoningRetries = 0;

    // Worked out over all calls before the first is vetted, so that a write placed ahead of a
    // control call is caught too.
    bool controlToolInBatch = false;
    for (const ToolCall &call : qAsConst(calls))
        controlToolInBatch = controlToolInBatch || isPlanControlTool(call.name);

    // A working copy, so that queued calls can be shown to the hooks without entering the turn's
    // real records before they have run.
    QJsonArray workingRecords = m_turnToolRecords;
    QList<ToolCall> batch;
    QSet<QString> salvaged;
    bool endStepRequested = false;
    QString endStepNote;
    // A close request sticks once made, and a later decision cannot withdraw it. The last closing
    // note that is not empty wins.
    const auto noteCloseStep = [&](const HookDecision &decision) {
        if (!decision.closeStep)
            return;
        endStepRequested = true;
        if (!decision.closingNote.isEmpty())
            endStepNote = decision.closingNote;
    };

    // At least one call can run even if the setting is zero or negative.
    const int limit = qMax(1, m_settings.maxToolCallsPerReply);
    for (int i = 0; i < calls.size(); ++i) {
        ToolCall call = calls[i];
        // The position in the reply counts, not the number of calls run: with a limit of 3 and
        // five calls, the fourth and fifth are answered as not run even if an earlier one was
        // refused.
        if (i >= limit) {
            finishUnrunCall(call, AgentV2Util::toolErrorJson(
                                      QStringLiteral("too_many_tool_calls"),
                                      tr("Only the first %1 tool calls of a reply run; this call was not run. Call it again "
                                         "in the next round if it is still needed.").arg(limit)));
            continue;
        }
        const QString refusal = preDispatchRefusal(call, controlToolInBatch);
        if (!refusal.isEmpty()) {
            finishUnrunCall(call, refusal);
            continue;
        }
        const bool bodyTool = AgentV2Util::isToolNamed(call.name, "Write") || AgentV2Util::isToolNamed(call.name, "Create") || AgentV2Util::isToolNamed(call.name, "Upsert");
        // Only text that is present but does not parse as an object is repaired, as happens when a
        // long body is cut off. If the repair fails, the call goes on with its original text.
        if (bodyTool && !call.arguments.trimmed().isEmpty() && !call.argumentsAreObject()) {
            QJsonObject rebuilt;
            if (AgentV2Util::salvageTruncatedToolArgs(call.arguments, &rebuilt)) {
                call.arguments = compactJson(rebuilt);
                // The id is remembered so that a successful result can later tell the model that
                // its arguments had been rebuilt.
                salvaged.insert(call.id);
            }
        }
        if (AgentV2Util::isToolNamed(call.name, "Write") || AgentV2Util::isToolNamed(call.name, "Create")) {
            const QString path = AgentV2Util::toolArgPath(call.argumentsObject());
            // The working records are searched, so a write of the same path queued earlier in this
            // reply is considered along with the finished ones.
            if (!path.isEmpty() && AgentV2Util::hasLandedTruncatedWrite(workingRecords, path)) {
                finishUnrunCall(call, AgentV2Util::truncatedWriteBlockedResult(path));
                continue;
            }
        }
        // Must come before the context is built, because the context copies the call's arguments.
        injectSubStepComment(call);
        HookContext context = hookContext(call, workingRecords);
        const HookDecision decision = m_deps.hookChain->beforeToolCall(call, context);
        noteCloseStep(decision);
        if (!decision.allow) {
            finishUnrunCall(call, blockedResultText(decision));
            // A refusal can still carry artefacts worth keeping, so they are applied even though
            // the call does not run.
            if (applyHookArtifacts(decision))
                emitPlanUpdated();
            continue;
        }
        batch << call;
        // The entry is marked ok in advance so that the hooks judge the next call as if this one
        // had succeeded; the pending mark lets them tell it from a finished call.
        workingRecords.append(QJsonObject{{QStringLiteral("name"), call.name},
                                          {QStringLiteral("ok"), true},
                                          {QStringLiteral("arguments"), call.arguments},
                                          {QStringLiteral("_batch_pending"), true}});
    }

    ToolExecutionContext execution;
    execution.mode = m_interactionMode;
    execution.userPlainText = m_turnInput.text;
    execution.reserved = m_turnHasWrites ? 1 : 0;
    // The executor is not called for an empty batch, which happens when each call was refused; the
    // code below still runs and decides how to go on.
    const QList<ToolCallResult> results = batch.isEmpty() ? QList<ToolCallResult>()
                                                          : m_deps.toolExecutor->executeCalls(batch, execution);
    // A call that waited (a plug-in's) may have been ended by a stop, which closed the turn.
    if (m_stopRequested || !m_session)
        return;

    QString askUserQuestion;
    bool askUser = false;
    bool planAdvanced = false;
    bool controlToolSucceeded = false;
    for (const ToolCallResult &executed : results) {
        ToolCall call{executed.id, executed.name, executed.arguments};
        // The arguments parsed before the run serve the steps after it.
        for (const ToolCall &sent : qAsConst(batch))
            if (sent.id == call.id)
                call.parsed = sent.parsed;
        emit toolCallStarted(executed);
        // The real records are used here. They already hold the refused calls and the results
        // treated earlier in this loop, but not this call, which is added further down.
        HookContext context = hookContext(call, m_turnToolRecords);
        context.result = executed.result;
        const HookDecision decision = m_deps.hookChain->afterToolCall(call, context);
        QString result = executed.result;
        bool ok = executed.ok;
        noteCloseStep(decision);
        // The tool has already run at this point, so a denial changes what is reported and skips
        // the follow-up work, but does not undo the call.
        if (!decision.allow) {
            result = blockedResultText(decision);
            ok = false;
        } else {
            // The hook's text replaces the result first, so that the later additions build on it
            // and are not overwritten.
            if (!decision.resultText.isEmpty())
                result = decision.resultText;
            // A type manifest changes what the step's prompt tells the model about the types.
            if (applyHookArtifacts(decision) && decision.stepArtifacts.contains(QStringLiteral("user_type_manifest")))
                refreshStepContext();
            // The request may come from a hook on another call of the same reply, not only from
            // this one.
            const QString hardwareNote = endStepRequested ? hardwareClosingNote() : QString();
            if (!hardwareNote.isEmpty()) {
                m_nextStepNote = hardwareNote;
                if (endStepNote.trimmed().isEmpty())
                    endStepNote = hardwareNote;
            }
            const bool projectWrite = AgentV2Util::isProjectWriteTool(call.name.trimmed());
            if (ok && projectWrite) {
                result = AgentV2Util::markEmptyProgramBody(call, result);
                m_turnHasWrites = true;
            }
            // The pins and fields a failing lint needs, so that the model need not read them again.
            if (ok && (projectWrite || AgentV2Util::isToolNamed(call.name, "ReadLints")))
                result = AgentV2Util::enrichLintResult(result);
            // ReadLints gets the guidance even when it reports failure, whereas a write must have
            // succeeded. A step that is closing, or one with the lint write grant, gets none.
            if (m_planActive && !endStepRequested && !m_lintFailureWriteGrant
                && ((ok && projectWrite) || AgentV2Util::isToolNamed(call.name, "ReadLints")))
                result = addMustFixGuidance(call, result);
            if (ok && salvaged.contains(call.id))
                result = AgentV2Util::annotateSalvagedWrite(result, AgentV2Util::toolArgPath(call.argumentsObject()));
            // The call stands left of the "or" on purpose: with the operands swapped, one earlier
            // success would short-circuit the expression and later control calls would not be
            // applied.
            controlToolSucceeded = applySubPlanTool(call, &result, &ok) || controlToolSucceeded;
        }
        // Stored only after all rewriting, so that the model, the records and the listeners get
        // the same final text.
        if (m_session)
            m_session->appendTool(call.id, result);
        recordToolCall(call, result, ok);
        if (decision.allow) {
            countGrantedWrite(call, ok);
            advanceToVerifyStep(call, result, ok);
            updateCompileRepair(call, result, ok);
            attachViewedImages(call, result, ok);
            updateCatalogCache(call, result);
            updateHmiCatalogCache(call, result, ok);
            if (hasCurrentStep())
                cacheWrittenBlockPins(call, result, ok);
        }
        emit toolCallFinished(ToolCallRecord{call.id, call.name, call.arguments, result, ok}, result);
        ++m_toolCallCount;
        // Only a call that was allowed and succeeded may pause the turn or advance the plan; a
        // failed plan_advance leaves the step where it is.
        if (!decision.allow || !ok)
            continue;
        if (AgentV2Util::isToolNamed(call.name, "ask_user")) {
            askUser = true;
            // With several ask_user calls in one reply the last successful one is kept, both its
            // id and its question.
            m_pendingAskUserCallId = call.id;
            askUserQuestion = askUserQuestionOf(call, result);
        }
        if (AgentV2Util::isToolNamed(call.name, "plan_advance")) {
            planAdvanced = true;
            const QString summary = call.argumentsObject().value(QStringLiteral("summary")).toString().trimmed();
            // A blank summary leaves the earlier note for the next step in place.
            if (!summary.isEmpty())
                m_nextStepNote = summary;
        }
    }

    // Checked only after a control tool succeeded, so a queue that was already complete does not
    // end the turn after an unrelated call.
    const bool queueComplete = controlToolSucceeded && subPlanQueueComplete();
    if (controlToolSucceeded) {
        refreshStepContext();
        emitPlanUpdated();
    }
    // The order sets the priority. Questions to the user come before anything that ends the step,
    // so a reply with both ask_user and plan_advance pauses first. An advance or a finished queue
    // comes before a hook's close request, and another round is scheduled only when nothing else
    // applies.
    if (m_lintFailureQuestionPending != 0)
        pauseForAskUser(m_lintFailureQuestion, QString(), QString());
    else if (askUser)
        pauseForAskUser(askUserQuestion, QString(), QString());
    else if ((planAdvanced || queueComplete) && m_planActive)
        finishTurn(QString(), QString());
    else if (endStepRequested)
        finishTurn(endStepNote, QString());
    else if (verifyStepPassed())
        finishTurn(QString(), QString());
    else
        scheduleNextRound();
}

} // namespace AgentV2
