/*
 * Keeps a queue of program blocks inside the current plan step and moves a cursor through it as
 * the model reports work done. applySubPlanTool is the way in: a declaration builds the queue, an
 * advance closes the item at the cursor once m_stepTrace holds evidence for it, and a reopen moves
 * the cursor back. The cursor runs from 0 up to the queue size, which means complete; a negative
 * one counts as not declared. The state lives in m_plan.steps at m_currentStepIndex, so
 * hasCurrentStep must be checked before it is touched. Around this, write calls get the declared
 * comment and block pins are cached ahead of use.
 */
#include "AgentLoop.h"

#include "CatalogCache.h"

#include <agent/AgentV2Util.h>
#include <agent/base/AiOutcome.h>
#include <agent/plan/PlanOrchestrator.h>
#include <agent/tools/project/ToolCatalogUtil.h>

#include <QJsonDocument>

// The in-step sub-plan queue: the loop answers declare_sub_plan_steps,
// plan_substep_advance and plan_substep_reopen itself, on the current step.
namespace AgentV2 {

namespace {

// Status values of a queue item, next to 0 for pending. Reused items need no work: the cursor
// steps over them and a reopen leaves them alone.
constexpr int ReusedSubStep = 3;
constexpr int AdvancedSubStep = 2;

// Returns false in every case, so a caller can write the error and refuse in one return statement.
// A null resultText drops the text but still refuses.
bool writeError(QString *resultText, const QString &code, const QString &message)
{
    if (resultText)
        *resultText = AgentV2Util::toolErrorJson(code, message);
    return false;
}

// A complete queue has its cursor one past the end, so the index is clamped: with 3 items and
// cursor 3, the target of item 2 is returned. The empty check must come first, as an empty queue
// has no valid upper bound.
QString cursorTarget(const PlanStep &step)
{
    if (step.subSteps.isEmpty())
        return QString();
    const int index = qBound(0, step.currentSubStep, step.subSteps.size() - 1);
    return step.subSteps.at(index).target;
}

} // namespace

bool AgentLoop::usesSubPlan(const PlanStep &step)
{
    return PlanOrchestrator::isSubPlanStep(step.skill, step.layer);
}

// Called after the cursor is set or moved, so that it rests on an item that needs work. Statuses
// 3, 3, 0 take it from 0 to 2. If only reused items are left, it ends at the queue size and the
// queue counts as complete.
void AgentLoop::skipReusedSubSteps(PlanStep &step)
{
    if (step.currentSubStep < 0)
        return;
    while (step.currentSubStep < step.subSteps.size() && step.subSteps.at(step.currentSubStep).status == ReusedSubStep)
        ++step.currentSubStep;
}

// Builds the new queue in a local list and installs it only when every item has passed. A refused
// call therefore leaves the step's old queue and cursor as they were.
bool AgentLoop::declareSubPlanSteps(const QString &arguments, QString *errorText)
{
    const auto refuse = [errorText](const QString &message) {
        if (errorText)
            *errorText = message;
        return false;
    };
    if (!hasCurrentStep())
        return refuse(tr("PLAN inactive or step index invalid."));
    QJsonObject object;
    if (!AgentV2Util::parseToolArgs(arguments, &object))
        return refuse(tr("Invalid declare_sub_plan_steps arguments JSON."));
    // A missing key or a value that is not an array also reads as an empty array and gets the same
    // refusal.
    const QJsonArray items = object.value(QStringLiteral("steps")).toArray();
    if (items.isEmpty())
        return refuse(tr("steps array is empty."));
    QVector<PlanSubStep> queue;
    for (const QJsonValue &value : items) {
        const QJsonObject item = value.toObject();
        PlanSubStep subStep;
        subStep.target = item.value(QStringLiteral("target")).toString().trimmed();
        subStep.kind = item.value(QStringLiteral("kind")).toString().trimmed();
        subStep.comment = item.value(QStringLiteral("comment")).toString().trimmed();
        subStep.title = item.value(QStringLiteral("title")).toString().trimmed();
        subStep.reused = item.value(QStringLiteral("reused")).toBool(false);
        // An item without a target is skipped, while a target that is no program path refuses the
        // whole call. If skipping leaves nothing, the check after the loop refuses too.
        if (subStep.target.isEmpty())
            continue;
        if (!AgentV2Util::isPouPath(subStep.target))
            return refuse(tr("Invalid sub-step target \"%1\". Use a full program path: PLC_x/FB/<Name>, PLC_x/FC/<Name>, or "
                             "PLC_x/Main (or Main). Do not declare GLOBAL/UserEnumForm or GLOBAL/UserStructForm paths as "
                             "sub-steps; write those user types during implement alongside the current FB/FC.")
                              .arg(subStep.target));
        // The title stands in for a missing comment before the check below, so a new item needs
        // only one of the two. Reused items may have neither.
        if (subStep.comment.isEmpty())
            subStep.comment = subStep.title;
        if (!subStep.reused && subStep.comment.isEmpty())
            return refuse(tr("Each non-reused sub-step requires comment (1–3 sentences: what this FB owns / does not). "
                             "Missing for target=%1")
                              .arg(subStep.target));
        subStep.status = subStep.reused ? ReusedSubStep : 0;
        queue << subStep;
    }
    if (queue.isEmpty())
        return refuse(tr("No valid sub-step with non-empty target."));
    // Starts the queue from its first item. Clearing m_subPlanForced matters for later calls:
    // forcedSubPlanReplaceable then says no, and a second declaration keeps this queue.
    PlanStep &step = m_plan.steps[m_currentStepIndex];
    step.subSteps = queue;
    step.currentSubStep = 0;
    m_declareWaitRounds = 0;
    m_subPlanForced = false;
    skipReusedSubSteps(step);
    prefetchStepPins(step);
    return true;
}

// The current step with a declared queue, else null with the refusal written.
PlanStep *AgentLoop::declaredQueueStep(const QString &inactiveMessage, const QString &undeclaredMessage, QString *resultText)
{
    // The checks go from general to specific, each with its own error code, and the first that
    // fails is reported. On success the pointer refers into m_plan.steps, so it must not be kept
    // once that list changes.
    if (!hasCurrentStep()) {
        writeError(resultText, QStringLiteral("plan_inactive"), inactiveMessage);
        return nullptr;
    }
    PlanStep &step = m_plan.steps[m_currentStepIndex];
    if (!usesSubPlan(step)) {
        writeError(resultText, QStringLiteral("plan_subplan_unsupported"),
                   tr("Current PLAN step does not use an in-step sub-plan."));
        return nullptr;
    }
    if (step.currentSubStep < 0 || step.subSteps.isEmpty()) {
        writeError(resultText, QStringLiteral("plan_split_required"), undeclaredMessage);
        return nullptr;
    }
    return &step;
}

// Closes the item at the cursor and moves on to the next one that needs work. Every check comes
// before the first change, so a refused call leaves the queue as it was and can be repeated.
bool AgentLoop::advanceSubStep(const QString &arguments, QString *resultText)
{
    PlanStep *queued = declaredQueueStep(tr("plan_substep_advance requires an active PLAN step."),
                                         tr("Declare sub-plan steps first via declare_sub_plan_steps."), resultText);
    if (!queued)
        return false;
    PlanStep &step = *queued;
    // At the queue size there is no item to read, so this must come before the access below.
    if (step.currentSubStep >= step.subSteps.size())
        return writeError(resultText, QStringLiteral("plan_subplan_exhausted"),
                          tr("Sub-plan queue is already complete; call plan_advance(summary=\"…\") instead."));
    PlanSubStep &current = step.subSteps[step.currentSubStep];
    if (current.status == AdvancedSubStep || current.status == ReusedSubStep)
        return writeError(resultText, QStringLiteral("plan_substep_not_pending"), tr("Current sub-step is not pending."));
    const QString target = current.target.trimmed();
    if (target.isEmpty())
        return writeError(resultText, QStringLiteral("plan_substep_target_empty"), tr("Current sub-step has an empty target."));
    // The floor is the trace length at the time of a reopen. Passing it on makes the lookup ask
    // for work done since then, so that old writes do not close a reopened item.
    if (!AgentV2Util::hasSubStepEvidence(m_stepTrace, target, current.evidenceFloor)) {
        // The hint depends on the floor, so an item reopened while the trace was still empty has
        // floor 0 and gets the plain message.
        const QString fresh = current.evidenceFloor >= 1 ? tr(" (fresh evidence required after reopen)") : QString();
        const QString message =
            AgentV2Util::isPouPath(target)
                ? tr("Cannot advance: need successful Write/StrReplace on %1 with lint_clean=true, or a successful "
                     "ReadLints(build=true, path=%1) after the latest mutate%2. ReadLints alone does not advance — call "
                     "plan_substep_advance when ready.")
                      .arg(target, fresh)
                : tr("Cannot advance: need a successful Write/StrReplace on %1 before plan_substep_advance%2.").arg(target, fresh);
        return writeError(resultText, QStringLiteral("plan_substep_evidence_incomplete"), message);
    }
    QJsonObject object;
    // The summary is optional. Arguments that cannot be parsed count as no summary and do not
    // block the advance.
    const QString summary = AgentV2Util::parseToolArgs(arguments, &object)
                                ? object.value(QStringLiteral("summary")).toString().trimmed()
                                : QString();
    // The status is set while current still names the finished item; the cursor then passes it and
    // any reused items that follow.
    current.status = AdvancedSubStep;
    ++step.currentSubStep;
    skipReusedSubSteps(step);
    prefetchStepPins(step);
    recordSubStepDone(step, summary);

    // The index is the cursor after the move. For A, reused B and C, closing A reports
    // completed_target A, sub_step_index 2 and next_target C.
    QJsonObject result{{QStringLiteral("ok"), true},
                       {QStringLiteral("status"), QStringLiteral("substep_advanced")},
                       {QStringLiteral("completed_target"), target},
                       {QStringLiteral("sub_step_index"), step.currentSubStep},
                       {QStringLiteral("sub_step_count"), step.subSteps.size()}};
    if (!summary.isEmpty())
        result.insert(QStringLiteral("summary"), summary);
    if (step.currentSubStep < step.subSteps.size()) {
        result.insert(QStringLiteral("queue_complete"), false);
        result.insert(QStringLiteral("next_target"), step.subSteps.at(step.currentSubStep).target);
    } else {
        // applySubPlanTool reads this flag back from the JSON to tell the last advance from the
        // others.
        result.insert(QStringLiteral("queue_complete"), true);
        result.insert(QStringLiteral("hint"),
                      tr("[HINT — sub-step queue complete] Evidence is ready; the system will auto-advance this PLAN step. To "
                         "revise a finished sub-step, call plan_substep_reopen first (do not Write again)."));
    }
    if (resultText)
        *resultText = compactJson(result);
    return true;
}

// Moves the cursor back to a finished item and makes the non-reused items from there up to the old
// cursor pending again. With A, B, C done and the cursor at 3, reopening B resets B and C and puts
// the cursor at 1, so C has to be advanced again as well.
bool AgentLoop::reopenSubStep(const QString &arguments, QString *resultText)
{
    PlanStep *queued = declaredQueueStep(tr("plan_substep_reopen requires an active PLAN step."),
                                         tr("No sub-plan queue to reopen."), resultText);
    if (!queued)
        return false;
    PlanStep &step = *queued;
    QJsonObject object;
    if (!AgentV2Util::parseToolArgs(arguments, &object))
        return writeError(resultText, QStringLiteral("tool_args_invalid"), tr("Could not parse plan_substep_reopen arguments."));
    const QString target = object.value(QStringLiteral("target")).toString().trimmed();
    if (target.isEmpty())
        return writeError(resultText, QStringLiteral("tool_args_invalid"),
                          tr("plan_substep_reopen requires a non-empty target."));
    // The search stops at the first item with the same path, so of two equal targets the earlier
    // one is reopened.
    int index = -1;
    for (int i = 0; i < step.subSteps.size() && index < 0; ++i)
        if (AgentV2Util::samePath(step.subSteps.at(i).target, target))
            index = i;
    if (index < 0)
        return writeError(resultText, QStringLiteral("plan_substep_unknown_target"),
                          tr("target=%1 is not in the current sub-plan queue.").arg(target));
    if (index >= step.currentSubStep)
        return writeError(resultText, QStringLiteral("plan_substep_reopen_not_done"),
                          tr("Can only reopen a Done sub-step before the current cursor (target=%1 is at or after the current "
                             "item).")
                              .arg(target));
    // Refuses a reused item that lies before the cursor: it was never worked on here, so there is
    // nothing to take back.
    if (step.subSteps.at(index).status != AdvancedSubStep)
        return writeError(resultText, QStringLiteral("plan_substep_reopen_not_done"),
                          tr("target=%1 is not Done; nothing to reopen.").arg(target));
    // With 7 records in the trace, the floor is 7 for each item that is reset, so all of them need
    // evidence from after this moment.
    const int floor = m_stepTrace.size();
    // The upper bound holds the loop inside the queue even if the cursor were past its end.
    for (int i = index; i < qMin(step.currentSubStep, step.subSteps.size()); ++i) {
        if (step.subSteps.at(i).status == ReusedSubStep)
            continue;
        step.subSteps[i].status = 0;
        step.subSteps[i].evidenceFloor = floor;
    }
    // The item at index was just made pending, so the skip below does not move the cursor and the
    // answer can report index as it is.
    step.currentSubStep = index;
    skipReusedSubSteps(step);
    if (resultText)
        *resultText = compactJson({{QStringLiteral("ok"), true},
                               {QStringLiteral("status"), QStringLiteral("substep_reopened")},
                               {QStringLiteral("target"), target},
                               {QStringLiteral("sub_step_index"), index},
                               {QStringLiteral("sub_step_count"), step.subSteps.size()},
                               {QStringLiteral("hint"), tr("Cursor moved back. Mutate only the current target, then ReadLints "
                                                           "and plan_substep_advance.")}});
    return true;
}

// Fills in the comment declared for the current item when the model writes that block without one.
// It only ever adds: a comment in the call itself stays, and if any condition fails the call is
// left unchanged.
void AgentLoop::injectSubStepComment(ToolCall &call) const
{
    if (!(AgentV2Util::isToolNamed(call.name, "Create") || AgentV2Util::isToolNamed(call.name, "Write")) || !hasCurrentStep())
        return;
    const PlanStep &step = m_plan.steps[m_currentStepIndex];
    if (!usesSubPlan(step) || step.currentSubStep < 0 || step.currentSubStep >= step.subSteps.size())
        return;
    const PlanSubStep &current = step.subSteps.at(step.currentSubStep);
    const QString comment = current.comment.trimmed();
    QJsonObject arguments = call.argumentsObject();
    // Arguments that are not a JSON object are left alone; storing the rebuilt object would
    // replace the model's text.
    if (comment.isEmpty() || !call.argumentsAreObject()
        || !arguments.value(QStringLiteral("comment")).toString().trimmed().isEmpty())
        return;
    const QString path = arguments.value(QStringLiteral("path")).toString().trimmed();
    // Only the block at the cursor gets the comment. A user type written alongside it has another
    // path and must not be given the block's description.
    if (path.isEmpty() || current.target.trimmed().isEmpty() || !AgentV2Util::samePath(path, current.target.trimmed()))
        return;
    arguments.insert(QStringLiteral("comment"), comment);
    call.arguments = compactJson(arguments);
}

// A queue marked by m_subPlanForced may give way to a declared one only while no work has gone
// into it. One advanced item or one successful write to a program path makes it final.
bool AgentLoop::forcedSubPlanReplaceable(const PlanStep &step) const
{
    if (!m_subPlanForced)
        return false;
    for (const PlanSubStep &subStep : step.subSteps)
        if (subStep.status == AdvancedSubStep)
            return false;
    for (const QJsonValue &value : m_stepTrace) {
        const QJsonObject record = value.toObject();
        // Failed writes and writes to paths outside the program blocks do not count as work on the
        // queue.
        if (record.value(QStringLiteral("ok")).toBool()
            && AgentV2Util::isProjectWriteTool(record.value(QStringLiteral("name")).toString().trimmed())
            && AgentV2Util::isPouPath(AgentV2Util::toolArgPath(record.value(QStringLiteral("arguments")).toString())))
            return false;
    }
    return true;
}

void AgentLoop::recordSubStepDone(const PlanStep &step, const QString &summary)
{
    // Without a session only the note is lost; the advance itself has already been made by the
    // caller.
    if (!m_session)
        return;
    const int closed = step.currentSubStep - 1;
    if (closed < 0 || closed >= step.subSteps.size())
        return;
    const QString target = step.subSteps.at(closed).target.trimmed();
    QString note = QStringLiteral("[Sub-step done] path=%1 ok").arg(target.isEmpty() ? QStringLiteral("(task scope)") : target);
    // The summary part is added only when there is one, so the note otherwise ends after "ok".
    if (!summary.trimmed().isEmpty())
        note += QStringLiteral(" summary=%1").arg(summary.trimmed());
    m_session->beginSubStep(m_session->messages().size(), note);
}

// Looks up the pins of every FB and FC in the queue and puts them into the step's cache. It works
// on a copy and writes back only if something was found. Without an open project it does nothing,
// and the queue works all the same.
void AgentLoop::prefetchStepPins(PlanStep &step)
{
    ProjectMag *project = openProject();
    if (step.subSteps.isEmpty() || !project)
        return;
    CatalogCache::Cache cache{step.catalogCache, step.catalogCacheOrder};
    bool changed = false;
    // qAsConst keeps the loop from detaching the shared list and copying all items just to read
    // them.
    for (const PlanSubStep &subStep : qAsConst(step.subSteps)) {
        const QString target = subStep.target.trimmed();
        if (!AgentV2Util::isFbOrFcPath(target))
            continue;
        // "PLC_1/FB/Pump" gives "Pump". A block cached under either the short name or the full
        // path is not looked up again, so repeated calls after each advance stay cheap.
        const QString name = target.mid(target.lastIndexOf(QLatin1Char('/')) + 1);
        if (CatalogCache::hasEntry(cache, name) || CatalogCache::hasEntry(cache, target))
            continue;
        QJsonObject lookup;
        if (!AgentV2Util::parseJsonObject(ToolCatalogUtil::lookupBlockPinsText(project, target), &lookup))
            continue;
        const int before = cache.entries.size();
        CatalogCache::mergeResult(cache, lookup);
        // A grown cache proves a new entry, for example from 4 to 5. A merge that adds none can
        // still concern a known block, so the matched names are checked as well.
        bool known = cache.entries.size() > before;
        for (const QJsonValue &match : lookup.value(QStringLiteral("matches")).toArray())
            known = known || cache.entries.contains(match.toObject().value(QStringLiteral("name")).toString().trimmed());
        changed = changed || known;
    }
    if (!changed)
        return;
    // Trimmed once after all merges, and before the copy goes back, so the step receives entries
    // and their order as one consistent pair.
    CatalogCache::trim(cache);
    step.catalogCache = cache.entries;
    step.catalogCacheOrder = cache.keys;
}

// The loop's answer to a sub-plan tool that the executor ran; true when the tool was accepted.
bool AgentLoop::applySubPlanTool(const ToolCall &call, QString *result, bool *ok)
{
    // On entry, ok holds the result of the tool's own run. If that failed, its error text stays in
    // result and the queue is not touched.
    if (AgentV2Util::isToolNamed(call.name, "declare_sub_plan_steps")) {
        // The tool's own check of the arguments comes first; without a step there is no queue to keep.
        if (!*ok || !hasCurrentStep())
            return false;
        const PlanStep &step = m_plan.steps[m_currentStepIndex];
        // A repeated declaration is answered without an error, with ok left true and the current
        // target in the text, so the model can carry on. The return value is false because the
        // queue was not replaced.
        if (!step.subSteps.isEmpty() && step.currentSubStep >= 0 && !forcedSubPlanReplaceable(step)) {
            *result = compactJson({{QStringLiteral("ok"), true},
                               {QStringLiteral("status"), QStringLiteral("already_declared")},
                               {QStringLiteral("count"), step.subSteps.size()},
                               {QStringLiteral("sub_step_index"), step.currentSubStep},
                               {QStringLiteral("current_target"), cursorTarget(step)},
                               {QStringLiteral("message"), tr("Sub-plan already declared; do not re-declare. Write the current "
                                                              "target, then ReadLints and plan_substep_advance.")}});
            return false;
        }
        QString error;
        // The executor had accepted the call, so both the text and ok must be overwritten, or the
        // model would take the refused queue as declared.
        if (!declareSubPlanSteps(call.arguments, &error)) {
            *result = AgentV2Util::toolErrorJson(QStringLiteral("declare_sub_plan_invalid"),
                                                 error.isEmpty() ? tr("declare_sub_plan_steps rejected.") : error);
            *ok = false;
            return false;
        }
        const PlanStep &declared = m_plan.steps[m_currentStepIndex];
        // The index can be above 0 right away when the first items are reused. If all are, it
        // equals the count and cursorTarget returns the last target.
        QJsonObject answer{{QStringLiteral("ok"), true},
                           {QStringLiteral("status"), QStringLiteral("declared")},
                           {QStringLiteral("count"), declared.subSteps.size()},
                           {QStringLiteral("sub_step_index"), declared.currentSubStep},
                           {QStringLiteral("message"), tr("Sub-plan declared. Write the current target, then "
                                                          "plan_substep_advance.")}};
        if (!declared.subSteps.isEmpty())
            answer.insert(QStringLiteral("current_target"), cursorTarget(declared));
        *result = compactJson(answer);
        return true;
    }
    // Any other tool leaves here with result and ok unchanged, so the method can be given every
    // call.
    const bool advance = AgentV2Util::isToolNamed(call.name, "plan_substep_advance");
    if (!advance && !AgentV2Util::isToolNamed(call.name, "plan_substep_reopen"))
        return false;
    *ok = advance ? advanceSubStep(call.arguments, result) : reopenSubStep(call.arguments, result);
    if (*ok && advance) {
        QJsonObject answer;
        // Only the advance that completes the queue passes its summary on as the note for the next
        // step. Earlier summaries go no further than the session note, and a blank one leaves
        // m_nextStepNote as it was.
        if (AgentV2Util::parseJsonObject(*result, &answer) && answer.value(QStringLiteral("queue_complete")).toBool()) {
            const QString summary = answer.value(QStringLiteral("summary")).toString().trimmed();
            if (!summary.isEmpty())
                m_nextStepNote = summary;
        }
    }
    return *ok;
}

// An empty queue is not complete, so a step that still has to declare one is not taken as
// finished. A queue made only of reused items is complete as soon as it is declared.
bool AgentLoop::subPlanQueueComplete() const
{
    if (!hasCurrentStep())
        return false;
    const PlanStep &step = m_plan.steps[m_currentStepIndex];
    return usesSubPlan(step) && !step.subSteps.isEmpty() && step.currentSubStep >= step.subSteps.size();
}

} // namespace AgentV2
