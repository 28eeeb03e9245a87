/*
 * Asks a model whether declared steps or written code match the duties in the plan, and blocks the
 * agent when the answer is negative. The stage of the hook selects one of three audits: a sub-step
 * about to advance, a sub-plan being declared, or the turn as a whole. Each one gathers duties and
 * evidence into a JSON payload, sends it with its own prompt through requestAuditVerdict and turns
 * the returned issues into a block message. With no model set, or nothing to judge, the audit lets
 * the call pass.
 */
#include "PlantSpecAuditHook.h"

#include "AuditExchange.h"
#include "WrittenCodeEvidence.h"

#include <agent/AgentV2Util.h>

#include <QCoreApplication>
#include <QRegularExpression>

namespace AgentV2 {

namespace {

// Limits the list as a whole, not just the distilled lines: items added earlier use up places.
// With 10 items present, at most 14 distilled lines follow.
constexpr int kMaxSpecItems = 24;
// A line of exactly 240 characters is kept whole; one of 241 is cut.
constexpr int kMaxLineLength = 240;
// Leaves room for the truncation marker, which is 13 characters with its line break. A cut line is
// therefore 216 + 13 = 229 long and stays below the 240 limit.
constexpr int kCutLineLength = 216;

// Unlike a QObject member tr, this needs its context spelled out. The prompts pass through it too,
// so a translation would change what the model is told.
QString tr(const char *text)
{
    return QCoreApplication::translate("PlantSpecAuditHook", text);
}

// Returns null without an active plan or with an index outside it. The pointer refers into
// context.plan.steps, so it must not be kept beyond a change to that list.
const PlanStep *currentStep(const HookContext &context)
{
    const int index = context.stepIndex;
    return context.planActive && index >= 0 && index < context.plan.steps.size() ? &context.plan.steps.at(index) : nullptr;
}

// Accepts null, so it can be fed directly from currentStep. A queue that is used up, with
// currentSubStep equal to its size, gives null as well.
const PlanSubStep *currentSubStep(const PlanStep *step)
{
    return step && step->currentSubStep >= 0 && step->currentSubStep < step->subSteps.size()
               ? &step->subSteps.at(step->currentSubStep)
               : nullptr;
}

// Leaves the key out instead of sending an empty string, so the model sees a field only when it
// has content. The prompts rely on this where they speak of a duty "when present".
void insertIfNotEmpty(QJsonObject &payload, const char *key, const QString &text)
{
    if (!text.trimmed().isEmpty())
        payload.insert(QLatin1String(key), text.trimmed());
}

// The input names in this text are the payload keys that auditSubPlanDeclaration sets, so rename
// them in both places. All three prompts ask for the same reply fields because requestAuditVerdict
// handles the answers of all three.
QString declarePrompt()
{
    return tr("You audit a PLC IDE fb-design declare_sub_plan_steps queue BEFORE coding.\n"
              "Inputs: user_original, distilled_request, step_duty (task duty), declared_steps [{target, comment, kind, "
              "reused?}].\n"
              "Goal: every material capability in step_duty has an owner, and each non-reused comment is an acceptance "
              "checklist (later code audits will score code↔comment).\n"
              "Check:\n"
              "- Every material capability in step_duty must have an owning step (own target, or clearly merged in another "
              "step's comment — including the TaskFB).\n"
              "- A design-shared / multi-instance SubFB (e.g. PID) may cover multiple loops if its comment states "
              "parameterized reuse; do NOT require one SubFB per loop. That is NOT the same as reused:true (skip create).\n"
              "- reused:true means the module already exists in the project and will be skipped; design-shared path role "
              "alone must NOT be reused. If a step is reused but looks like a new Shared/SubFB/TaskFB the project still "
              "needs, treat as misaligned (block).\n"
              "- Do NOT require a separate SubFB for every capability when the TaskFB comment clearly owns "
              "mode/feedforward/etc.\n"
              "- Non-reused comments MUST state owns / does not own with extractable deliverables (start/stop, timeout, "
              "latch, reset, interlock, scale, CALL/MUX, … as needed). Hollow phrases (\"related logic\", \"handle "
              "appropriately\", \"validate\", \"manage\") with no concrete checklist -> aligned=false severity=block.\n"
              "- Do NOT require unrelated sibling-task features.\n"
              "- Do NOT fail for naming style alone if coverage and comments are checklist-grade.\n"
              "Reply with JSON only: {\"aligned\":bool,\"issues\":[\"...\"],\"severity\":\"ok\"|\"warn\"|\"block\","
              "\"failed_checks\":[\"...\"]}.\n"
              "- Missing material capability with no owner, or hollow/non-checkable comment -> aligned=false "
              "severity=block with concrete issues.\n"
              "- Full coverage with checklist-grade comments -> aligned=true severity=ok (do NOT default to warn).\n"
              "- severity=warn only for non-blocking notes; never empty issues+warn rubber stamp.\n"
              "- Never set severity=block with empty issues/failed_checks; list problems in the user's language.");
}

// Written for the narrow payload of a sub-step audit, where module_comment is the only source of
// duties. That key is missing when no duty was found, and the rule for an empty comment then asks
// for a pass.
QString subStepPrompt()
{
    return tr("You are a checklist auditor for ONE PLC IDE sub-step FB/FC write.\n"
              "CORE: score whether code_bodies for focus_path COMPLETELY implement every concrete deliverable in "
              "module_comment (the declare sub-step comment). This is code↔comment alignment only.\n"
              "PRIMARY checklist is module_comment — the ONLY duty source. Ignore any other hint (path name, "
              "change_summary, spec_items metadata) as a source of new duties.\n"
              "Do NOT invent requirements from sibling modules or the wider project.\n"
              "Inputs: module_comment, code_bodies for focus_path; spec_items may only name target/scope/layer (not a "
              "second duty copy).\n"
              "code_bodies are the current IDE project module contents when code_bodies_source=ide (authoritative); treat "
              "them as the real deliverable.\n"
              "Method: extract concrete deliverable points from module_comment (start/stop, timeout, latch, reset, "
              "interlock, scale, CALL/MUX, etc.), then verify the body implements EACH point — keyword presence is not "
              "enough.\n"
              "Reply with JSON only, no markdown: {\"aligned\":bool,\"issues\":[\"...\"],\"severity\":\"ok\"|\"warn\"|"
              "\"block\",\"failed_checks\":[\"...\"]}.\n"
              "- Empty or too-vague module_comment (no extractable deliverable) -> aligned=true, severity=ok, empty issues "
              "(do NOT invent duties; do NOT rubber-stamp with warn).\n"
              "- Clear deliverables in comment but body missing any, only partial, wrong polarity, or broken CALL/pins for "
              "those points -> aligned=false, severity=block, list each missing/wrong point (actionable for StrReplace). "
              "Partial implementation MUST block; do NOT use warn to pass it.\n"
              "- All clear comment deliverables fully covered -> aligned=true, severity=ok, empty issues. Do NOT default "
              "to severity=warn on a clean pass.\n"
              "- severity=warn ONLY for non-blocking style/naming notes that do not affect completeness (aligned may stay "
              "true). Never return empty issues + severity=warn as a no-op pass.\n"
              "- Never set severity=block with empty issues/failed_checks.\n"
              "- issues/failed_checks in the user's language.");
}

// Unlike the sub-step text, this one covers has_code_bodies=false, because the turn audit goes
// ahead even when no code could be read.
QString turnPrompt()
{
    return tr("You are a checklist auditor for a PLC IDE (LD/IEC-ST) engineering turn.\n"
              "CORE: score WRITTEN CODE against the applicable comment/duty checklist (substep_duty when present, else "
              "step_duty / task comments) — code↔comment completeness, not whether files were merely touched.\n"
              "Inputs may include: user_original, distilled_request, step_duty, substep_duty, spec_items, change_summary, "
              "and code_bodies (prefer IDE full bodies when code_bodies_source=ide).\n"
              "Check only deliverables owned by those comments/duties: control flow, interlocks/faults/reset/timeouts, "
              "missing owned behavior, wrong polarity, Main wiring vs task comments. Do not invent duties beyond the "
              "checklist.\n"
              "Reply with JSON only, no markdown: {\"aligned\":bool,\"issues\":[\"...\"],\"severity\":\"ok\"|\"warn\"|"
              "\"block\",\"failed_checks\":[\"...\"]}.\n"
              "- Clear checklist points missing or only partially implemented in code -> aligned=false, severity=block "
              "with actionable issues. Do NOT warn-pass partial work.\n"
              "- Checklist empty/too vague to extract points -> aligned=true, severity=ok (do not invent).\n"
              "- Full coverage -> aligned=true, severity=ok. Do not default to warn on success.\n"
              "- severity=warn only for non-blocking style/naming notes; never empty issues+warn as a rubber stamp.\n"
              "- If has_code_bodies=false: only judge missing/wrong deliverable paths; if paths look present but bodies "
              "unavailable, severity=warn (not a fake full pass).\n"
              "- Never set severity=block with empty issues/failed_checks.\n"
              "- issues/failed_checks in the user's language.");
}

// Distilled-request lines, each at most 240 characters, until the items number 24.
void appendDistilledLines(QStringList &items, const QString &distilled)
{
    // Static, so the pattern is built once. A run of line breaks counts as one separator, and
    // Windows line ends leave no empty parts.
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    for (const QString &part : distilled.split(lineBreaks, Qt::SkipEmptyParts)) {
        // Tested before each line, so a list already filled by task duties takes no distilled line
        // at all.
        if (items.size() >= kMaxSpecItems)
            return;
        QString line = part.trimmed();
        if (line.isEmpty())
            continue;
        if (line.size() > kMaxLineLength)
            line = line.left(kCutLineLength) + QStringLiteral("\n…[truncated]");
        items << line;
    }
}

} // namespace

// Recognises a note about a timed-out decision that stands where a duty should be. The last case
// needs both words: "decide" alone, or the Chinese word for timeout alone, may well occur in a
// real duty and does not match.
bool isDecideTimeoutNote(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    return trimmed.contains(QLatin1String("Auto fallback"), Qt::CaseInsensitive)
           || trimmed.contains(QLatin1String("decide phase timeout"), Qt::CaseInsensitive)
           || trimmed.contains(QStringLiteral("自动回退"))
           || (trimmed.contains(QLatin1String("decide"), Qt::CaseInsensitive) && trimmed.contains(QStringLiteral("超时")));
}

// Fills the duties and the item list from the plan position. The two modes share the target, scope
// and layer items; after that SubStep settles on a single duty and returns, while Turn goes on to
// add duties, tasks and request lines.
SpecItems collectSpecItems(const HookContext &context, ChecklistMode mode)
{
    SpecItems spec;
    if (const PlanStep *step = currentStep(context)) {
        spec.stepDuty = step->comment.trimmed();
        if (const PlanSubStep *subStep = currentSubStep(step)) {
            // The title stands in when the comment is blank, so a sub-step without a comment can
            // still have a duty.
            spec.subStepDuty = subStep->comment.trimmed().isEmpty() ? subStep->title.trimmed() : subStep->comment.trimmed();
            if (!subStep->target.trimmed().isEmpty())
                spec.items << QStringLiteral("Current sub-step target: %1").arg(subStep->target.trimmed());
        }
        if (!step->scope.trimmed().isEmpty())
            spec.items << QStringLiteral("STEP_SCOPE: %1").arg(step->scope.trimmed());
        if (!step->layer.trimmed().isEmpty())
            spec.items << QStringLiteral("STEP_LAYER: %1").arg(step->layer.trimmed());
    }
    if (mode == ChecklistMode::SubStep) {
        // A missing duty or a timeout note gives the model nothing to check, so the duty of the
        // whole step takes its place. If the step has none either, the note stays.
        if (!spec.stepDuty.isEmpty() && (spec.subStepDuty.isEmpty() || isDecideTimeoutNote(spec.subStepDuty)))
            spec.subStepDuty = spec.stepDuty;
        // Returns before the duties are added as items, so the model does not get the same duty
        // twice or pick up those of other tasks.
        return spec;
    }
    if (!spec.stepDuty.isEmpty())
        spec.items << QStringLiteral("STEP_DUTY: %1").arg(spec.stepDuty);
    if (!spec.subStepDuty.isEmpty())
        spec.items << QStringLiteral("Sub-step duty: %1").arg(spec.subStepDuty);
    // Tasks without a comment add nothing to check and are skipped. These items are not held to
    // the limit of 24.
    for (const ManifestTask &task : context.route.intent.manifest_tasks) {
        if (task.comment.trimmed().isEmpty())
            continue;
        const QString name = task.task_fb.trimmed().isEmpty() ? task.id : task.task_fb.trimmed();
        spec.items << QStringLiteral("Task %1 duty: %2").arg(name, task.comment.trimmed());
    }
    // Comes last so that the limit cuts request lines and not the duties above.
    appendDistilledLines(spec.items, context.distilledRequest);
    return spec;
}

// Both audits ask this first; without a client or a model id they allow the call instead of
// blocking work that cannot be judged.
bool PlantSpecAuditHook::hasModel() const
{
    return m_client && !m_modelId.trimmed().isEmpty();
}

// Stage 1 answers to plan_substep_advance, stage 2 to declare_sub_plan_steps, and any other value
// means the turn audit. auditRequired governs the first and the last; a declaration is audited
// whenever a plan is active.
HookDecision PlantSpecAuditHook::run(HookContext &context)
{
    if (m_stage == 1) {
        if (!AgentV2Util::isToolNamed(context.toolName, "plan_substep_advance") || !context.auditRequired)
            return {};
        const PlanSubStep *subStep = currentSubStep(currentStep(context));
        const QString focus = subStep ? subStep->target.trimmed() : QString();
        // Sub-steps without a target, or whose target is not a POU path, have no program body to
        // compare and advance without an audit.
        if (focus.isEmpty() || !AgentV2Util::isPouPath(focus))
            return {};
        return auditChecklist(context, focus, ChecklistMode::SubStep);
    }
    // Calls to other tools get a default decision here, so this stage never falls through to the
    // turn audit below.
    if (m_stage == 2)
        return AgentV2Util::isToolNamed(context.toolName, "declare_sub_plan_steps") && context.planActive ? auditSubPlanDeclaration(context)
                                                                                         : HookDecision();
    if (!context.auditRequired || !context.engineeringChanged)
        return {};
    return auditChecklist(context, QString(), ChecklistMode::Turn);
}

// Runs before any code exists, so the evidence is the steps array from the tool arguments, passed
// on unchanged and set against the step's duty.
HookDecision PlantSpecAuditHook::auditSubPlanDeclaration(const HookContext &context) const
{
    if (!hasModel() || !context.argumentsAreObject())
        return {};
    const QJsonArray steps = context.argumentsObject().value(QStringLiteral("steps")).toArray();
    if (steps.isEmpty())
        return {};
    const PlanStep *step = currentStep(context);
    QJsonObject payload{{QStringLiteral("audit_scope"), QStringLiteral("declare")},
                        {QStringLiteral("user_original"), context.userText.trimmed()},
                        {QStringLiteral("declared_steps"), steps}};
    insertIfNotEmpty(payload, "distilled_request", context.distilledRequest);
    insertIfNotEmpty(payload, "step_duty", step ? step->comment : QString());
    QStringList issues;
    // False means there is nothing to block on, and the declaration goes ahead. On true, the
    // issues become the body of the message.
    if (!requestAuditVerdict(m_client, m_modelId, QStringLiteral("declare_audit"), declarePrompt(), payload, &issues))
        return {};
    const QString code = QStringLiteral("declare_audit_misaligned");
    // The template already holds the first dash and the join adds the others, so issues A and B
    // come out as two lines, "- A" and "- B".
    const QString message = tr("[Audit] declare_sub_plan_steps misses required capabilities vs STEP_DUTY; do NOT proceed "
                               "to Write. Fix the steps list and call declare_sub_plan_steps again:\n- %1")
                                .arg(issues.join(QStringLiteral("\n- ")));
    return HookDecision::block(
        code, message,
        AgentV2Util::toolErrorJson(code, tr("Semantic audit blocked declare_sub_plan_steps."), message));
}

// Shared by the sub-step and turn audits. The focus is a single module for a sub-step and empty
// for a turn, where it does not narrow the records. Evidence is collected first, so that no
// request is sent when there is nothing to judge.
HookDecision PlantSpecAuditHook::auditChecklist(const HookContext &context, const QString &focus, ChecklistMode mode) const
{
    if (!hasModel())
        return {};
    const bool turn = mode == ChecklistMode::Turn;
    // A sub-step audit uses the step's own records and turns to those of the whole turn only if
    // the step has none. Both choices are lvalues, so the reference binds without copying the
    // array.
    const QJsonArray &records = turn || context.stepToolCalls.isEmpty() ? context.turnToolCalls : context.stepToolCalls;
    const QString summary = changeSummary(records, focus);
    // An empty summary means the records show no change for this focus, so there is nothing to
    // score.
    if (summary.isEmpty())
        return {};
    QStringList paths = writtenPaths(records, focus);
    const QString target = focus.trimmed();
    // The records can yield a summary but no path; the target is then added so that its body can
    // still be read from the IDE.
    if (!target.isEmpty() && AgentV2Util::isPouPath(target) && paths.isEmpty())
        paths << target;
    if (turn) {
        // Adds changed modules known to the tool context but not found in the records. The check
        // against the list keeps a module from being sent twice.
        for (const QString &path : changedPaths(m_toolContext)) {
            if (AgentV2Util::isPouPath(path) && !AgentV2Util::pathListContains(paths, path))
                paths << path;
        }
    }
    // Bodies read from the IDE are preferred, as they show the module as it now stands. The tool
    // records are used only if the IDE gives none at all, so the two sources are never mixed and
    // one source label fits the whole set.
    QJsonObject bodies = ideCodeBodies(m_toolContext, paths);
    QString source = bodies.isEmpty() ? QString() : QStringLiteral("ide");
    if (bodies.isEmpty()) {
        bodies = traceCodeBodies(records, focus);
        if (!bodies.isEmpty())
            source = QStringLiteral("tool_traces");
    }
    // Without code a sub-step cannot be scored and passes. A turn continues, since its prompt
    // tells the model how to judge by paths alone.
    if (!turn && bodies.isEmpty())
        return {};

    const SpecItems spec = collectSpecItems(context, mode);
    QJsonObject payload{{QStringLiteral("audit_scope"), turn ? QStringLiteral("turn_exit") : QStringLiteral("substep")}};
    if (turn) {
        payload.insert(QStringLiteral("user_original"), context.userText.trimmed());
        insertIfNotEmpty(payload, "distilled_request", context.distilledRequest);
        insertIfNotEmpty(payload, "step_duty", spec.stepDuty);
        insertIfNotEmpty(payload, "substep_duty", spec.subStepDuty);
    } else {
        // The user's request and the step duty are not sent as fields of their own here, so the
        // model scores this module against its own comment only.
        insertIfNotEmpty(payload, "focus_path", target);
        insertIfNotEmpty(payload, "module_comment", spec.subStepDuty);
    }
    if (!spec.items.isEmpty())
        payload.insert(QStringLiteral("spec_items"), QJsonArray::fromStringList(spec.items));
    payload.insert(QStringLiteral("matched_skills"), QJsonArray::fromStringList(context.matchedSkills));
    insertIfNotEmpty(payload, "plan_step_skill", context.stepSkillId);
    payload.insert(QStringLiteral("change_summary"), summary);
    payload.insert(QStringLiteral("code_bodies"), bodies);
    // Can be false only for a turn, because a sub-step without bodies has already returned.
    payload.insert(QStringLiteral("has_code_bodies"), !bodies.isEmpty());
    insertIfNotEmpty(payload, "code_bodies_source", source);

    QStringList issues;
    if (!requestAuditVerdict(m_client, m_modelId,
                             turn ? QStringLiteral("plantspec_audit") : QStringLiteral("plantspec_audit_substep"),
                             turn ? turnPrompt() : subStepPrompt(), payload, &issues))
        return {};
    const QString joined = issues.join(QStringLiteral("\n- "));
    const QString code = QStringLiteral("audit_misaligned");
    // This audit is not tied to a named tool, so the block carries a message but no tool error
    // JSON.
    if (turn)
        return HookDecision::block(code, tr("[Audit] Code/logic does not match the user's request or STEP_DUTY; do NOT end "
                                            "the turn. Fix with StrReplace (prefer) or Write on the same paths, then "
                                            "ReadLints if needed:\n- %1")
                                             .arg(joined));
    // Path and issues go in through one arg() call, so a percent sign and digit in the model's
    // wording are not taken for a placeholder.
    const QString message = tr("[Audit] Current sub-step code does not match its duty; do NOT plan_substep_advance. Fix "
                               "with StrReplace (prefer) or Write on %1, then retry plan_substep_advance:\n- %2")
                                .arg(target.isEmpty() ? QStringLiteral("(target)") : target, joined);
    return HookDecision::block(code, message,
                               AgentV2Util::toolErrorJson(code, tr("Semantic audit blocked plan_substep_advance."), message));
}

} // namespace AgentV2
