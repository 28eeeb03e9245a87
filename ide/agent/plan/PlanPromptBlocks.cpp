/*
 * Turns the plan's state into the text blocks of a prompt round: where the plan stands, what the
 * current step must do, which artifacts it can use and what is already closed. The blocks refer to
 * one another by title, such as [Plan artifacts], so a changed title has to change in each text
 * that names it. A step's playbook is picked by skill and then, for layered st-edit, by layer.
 * Nothing is kept between calls, and the plan is only read.
 */
#include "PlanPromptBlocks.h"

#include "PlanOrchestrator.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

using AgentV2::ExecutionPlan;
using AgentV2::PlanStep;
using AgentV2::PlanStepStatus;

namespace PlanOrchestrator {

namespace {

// The context is the key under which translations are looked up; without a match, translate
// returns the English text itself.
QString tr(const char *text)
{
    return QCoreApplication::translate("PlanOrchestrator", text);
}

// The phase helpers read steps with at(), which does not tolerate a bad index, so the public
// functions ask this first. With 3 steps, 0 to 2 pass, -1 and 3 do not; an empty plan has no valid
// index.
bool isInside(const QVector<PlanStep> &steps, int index)
{
    return index >= 0 && index < steps.size();
}

// The layer is trimmed first, so " Task " matches task; skillIs compares the skill untrimmed.
bool layerIs(const PlanStep &step, QLatin1String layer)
{
    return step.layer.trimmed().compare(layer, Qt::CaseInsensitive) == 0;
}

bool skillIs(const PlanStep &step, const QString &skill)
{
    return step.skill.compare(skill, Qt::CaseInsensitive) == 0;
}

QString orNone(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("(none)") : text;
}

// Turns the zero-based index into the number shown: index 1 of 5 steps gives "2/5".
QString stepNumber(int index, int count)
{
    return QStringLiteral("%1/%2").arg(index + 1).arg(count);
}

// Until the sub-steps are declared the step gets the decide playbook, which holds back writes.
// Afterwards only the limits are repeated here, since subPlanBlock carries the queue and the
// current target.
QString taskPhaseText(const ExecutionPlan &plan, int index)
{
    const PlanStep &step = plan.steps.at(index);
    const QStringList others = otherTaskScopes(plan.steps, index);
    const QString lockedOthers =
        others.isEmpty() ? QString() : tr("Do not write other tasks' locked FBs (%1).\n").arg(others.join(QLatin1String(", ")));
    if (!subPlanUndeclared(step))
        return lockedOthers + tr("Do not write Main. Current sub-step: see [In-step sub-plan].\n");
    // Both values go through one arg call, which fills the placeholders in a single pass, so a
    // percent sign inside a scope is not taken for a placeholder.
    return tr("Playbook: [Matched skills this turn]. Artifacts: see [Plan artifacts].\nPhase: task decide (scope=%1).\n%2"
              "- Follow **fb-design**: Discover → declare_sub_plan_steps(steps=[…]). TaskFB=\"%1\" last when used.\n"
              "- No Write/StrReplace/Delete until after declare (UserEnumForm/UserStructForm → implement).\n"
              "- Do not write Main.\n")
        .arg(step.scope, lockedOthers);
}

// The manifest's main_calls come first; when it lists none, the scopes of the task steps stand in.
// Two or more calls ask for wiring one FB at a time, a single call is just named, and with none
// the list is left out.
QString mainPhaseText(const ExecutionPlan &plan, int index)
{
    QStringList calls = mainCallsOf(plan);
    if (calls.isEmpty())
        calls = otherTaskScopes(plan.steps, index);
    const QString list = calls.join(QLatin1String(", "));
    QString text;
    if (calls.isEmpty())
        text = tr("Phase: main.\n");
    else if (calls.size() == 1)
        text = tr("Phase: main. Instantiate/call main_calls FB: %1.\n").arg(list);
    else
        text = tr("Phase: main. Wire ALL main_calls before plan_advance: %1.\n"
                  "Multi-task: wire **one FB at a time** (LookupBlockPins → Write → ReadLints) — do not wire all in one Write.\n")
                   .arg(list);
    return text
           + tr("Follow **main-wiring** playbook → Write Main → ReadLints(build=true, path=…Main) → plan_advance when all "
                "main_calls are wired. Full-project compile is the verify step.\n");
}

QString layeredPhaseText(const ExecutionPlan &plan, int index)
{
    const PlanStep &step = plan.steps.at(index);
    if (layerIs(step, QLatin1String("task")))
        return taskPhaseText(plan, index);
    if (layerIs(step, QLatin1String("optimize")))
        return tr("Phase: optimize. Follow project-optimize playbook → declare_sub_plan_steps → implement current target → "
                  "Write/StrReplace (lint_clean) → plan_substep_advance (optional ReadLints(path=target)).\n"
                  "Ban: Hardwareconfig, User variable/*, IO_Mapping. Do not write Main.\n");
    if (layerIs(step, QLatin1String("main")))
        return mainPhaseText(plan, index);
    return tr("Phase: program (layer=%1, scope=%2). Follow st-edit playbook.\n")
        .arg(step.layer, step.scope.isEmpty() ? QStringLiteral("Main") : step.scope);
}

// The order of the tests matters: a layered st-edit step has to be taken before the plain st-edit
// test, which would match it too and give it the legacy text. A skill that matches nothing yields
// an empty text, so its playbook block is the header line alone.
QString phaseText(const ExecutionPlan &plan, int index)
{
    const PlanStep &step = plan.steps.at(index);
    if (isHardwareSkill(step.skill))
        return tr("Playbook: [Matched skills this turn]. Artifacts: see [Plan artifacts].\nPhase: hardware. Follow "
                  "hardware-config playbook → one Write(mode=propose) with requirements[] (not Read slots) → user confirms; "
                  "system auto-advances.\nDo not Write PLC_x/User variable/* alone; soft vars stay candidates until a "
                  "following user-variables step (if present in the plan).\n");
    if (skillIs(step, QStringLiteral("user-variables")))
        return tr("Playbook: [Matched skills this turn]. Artifacts: see [Plan artifacts].\nPhase: user-variables. Follow "
                  "user-variables playbook → STRUCT classify from pending_soft_vars → Write UserStruct/Enum → Write the soft "
                  "Tab from pending_soft_vars.tab (no at; must differ from io_tab) → plan_advance(summary=\"…\").\nDo not "
                  "Write the physical-IO Tab (io_tab). Do not Write Hardwareconfig. Do not ask user to confirm packing.\n");
    // Only a verify step at the end of the plan gets the extra sentence; with 4 steps that is
    // index 3.
    if (skillIs(step, verifyStepId()))
        return tr("Phase: verify. Call ReadLints(build=true); read-only — no project writes.%1")
            .arg(index == plan.steps.size() - 1 ? tr(" Last PLAN step: success finishes automatically.") : QString());
    if (isLayeredStEdit(step.skill, step.layer))
        return layeredPhaseText(plan, index);
    if (skillIs(step, QStringLiteral("st-edit")))
        return tr("Phase: st-edit (legacy non-layered). Follow st-edit playbook; when gate passes call "
                  "plan_advance(summary=\"…\").\n");
    if (skillIs(step, QStringLiteral("eip-config")))
        return tr("Phase: EtherNet/IP configuration. Follow eip-config playbook; use only PLC_x/plugins/EthernetIP_Master, "
                  "finish a successful Write, use its returned user_var_manifest as the current IO variable contract, then "
                  "call plan_advance(summary=\"…\").\n[Reply language] Reasoning/thinking MUST match IDE reply language; "
                  "keep keys/paths/tool names.\n");
    return {};
}

QString artifactSection(const QString &key, const QJsonValue &value)
{
    // Absent, null and empty values give no section, which lets artifactsBlock tell from the
    // joined text whether anything was found.
    if (value.isUndefined() || value.isNull() || (value.isObject() && value.toObject().isEmpty())
        || (value.isArray() && value.toArray().isEmpty()))
        return {};
    const QJsonDocument document = value.isObject() ? QJsonDocument(value.toObject()) : QJsonDocument(value.toArray());
    return QStringLiteral("\n[Plan artifacts — %1]\n").arg(key) + QString::fromUtf8(document.toJson(QJsonDocument::Compact))
           + QLatin1Char('\n');
}

} // namespace

QString progressBlock(const QVector<PlanStep> &steps, int current, const QStringList &writtenPaths,
                      const QStringList &pendingLines)
{
    QStringList lines{tr("[Progress — authoritative]")};
    // An index outside the plan leaves out only the step and duty lines; the plan list, written
    // paths and pending lines still follow.
    if (isInside(steps, current)) {
        const PlanStep &step = steps.at(current);
        // The effective skill is shown, so the Main layer of st-edit reads STEP_SKILL=main-wiring.
        // Blank values become (none), which keeps all four keys filled.
        lines.append(QStringLiteral("CURRENT_STEP=%1 STEP_SKILL=%2 STEP_LAYER=%3 STEP_SCOPE=%4")
                         .arg(stepNumber(current, steps.size()), orNone(effectiveStepSkill(step)),
                              orNone(step.layer.trimmed()), orNone(step.scope.trimmed())));
        if (layerIs(step, QLatin1String("task")) && !step.comment.trimmed().isEmpty())
            lines.append(QStringLiteral("STEP_DUTY=%1").arg(singleLine(step.comment.trimmed())));
    }
    if (!steps.isEmpty()) {
        // All steps share one line, separated by bars, so singleLine has to take the line breaks
        // out of each title.
        QStringList entries;
        for (int i = 0; i < steps.size(); ++i)
            entries.append(
                QStringLiteral("%1 %2 — %3").arg(i + 1).arg(singleLine(steps.at(i).title), statusName(steps.at(i).status)));
        lines.append(tr("PLAN: %1").arg(entries.join(QLatin1String(" | "))));
    }
    if (writtenPaths.isEmpty()) {
        lines.append(tr("Written (ok:true): (none)"));
    } else {
        lines.append(tr("Written (ok:true):"));
        lines.append(writtenPaths);
    }
    if (pendingLines.isEmpty()) {
        lines.append(tr("Pending: none"));
    } else {
        lines.append(tr("Pending:"));
        for (const QString &pending : pendingLines)
            lines.append(QStringLiteral("- %1").arg(pending));
    }
    lines.append(tr("Wins over Narrative/older chat; do not redo Written from old summaries."));
    return lines.join(QLatin1Char('\n'));
}

QString planAnchorBlock(const QVector<PlanStep> &steps, int current)
{
    if (!isInside(steps, current))
        return {};
    return (tr("[PLAN anchor]\n")
            + tr("Step identity: see [Progress — authoritative]. Advance only CURRENT_STEP; do not rebuild PLAN. When done: "
                 "plan_advance(summary=\"…\"); no text-only end.\n")
            + tr("plan_advance / plan_substep_advance / plan_substep_reopen must not share a round with "
                 "Write/StrReplace/Delete.\n")
            + tr("[Cross-step packing]\n1. Done PLAN steps → [Plan step N summary] + [Progress] Written only (do not assume "
                 "prior ST/ListCatalog text).\n2. Done sub-steps → [Sub-steps done] / Written; redo needs "
                 "plan_substep_reopen.\n3. Pins/CALL → [Catalog cache]. Types/IO → [Plan artifacts]. Missing → Read path or "
                 "ListCatalog for missing symbols only; do not restate history.\n"))
        .trimmed();
}

// Searches backward from the step before current and stops at the first done hardware step;
// hardware steps with another status are passed over. At index 0 nothing comes before, and a
// current hardware step gets no hint because it still has to write Hardwareconfig.
QString hardwareClosedHint(const QVector<PlanStep> &steps, int current)
{
    if (current < 1 || !isInside(steps, current) || isHardwareSkill(steps.at(current).skill))
        return {};
    bool hardwareDone = false;
    for (int i = current - 1; i >= 0 && !hardwareDone; --i)
        hardwareDone = isHardwareSkill(steps.at(i).skill) && steps.at(i).status == PlanStepStatus::Done;
    if (!hardwareDone)
        return {};
    const PlanStep &step = steps.at(current);
    if (skillIs(step, QStringLiteral("user-variables")))
        return tr("[Hardware step closed]\nDo not Write/Delete Hardwareconfig. Soft/IO: see [Plan artifacts]. Follow "
                  "user-variables → plan_advance.\n");
    // While the sub-plan is undeclared the hint also asks for the declaration; after that the
    // general text below is enough.
    if (isSubPlanStep(step.skill, step.layer) && subPlanUndeclared(step))
        return tr("[Hardware step closed]\nDo not Write/Delete Hardwareconfig. Contracts: see [Plan artifacts]. Declare: "
                  "short Discover → declare_sub_plan_steps (pins: [Catalog cache]).\n");
    return tr("[Hardware step closed]\nDo not Write/Delete Hardwareconfig. Contracts: see [Plan artifacts].\n");
}

QString stepPlaybookBlock(const ExecutionPlan &plan, int index)
{
    if (!isInside(plan.steps, index))
        return {};
    const QString header =
        tr("[PLAN step #%1: %2]\n").arg(stepNumber(index, plan.steps.size()), plan.steps.at(index).title);
    return (header + phaseText(plan, index)).trimmed();
}

QString userVariablesReactivatedNote()
{
    return tr("[User-variables step reactivated after compile errors on locked types/tabs]\nAddress-locked STRUCT/ENUM/Tabs "
              "may be edited in this step. Write types first, then the soft-var Tab. Then plan_advance; later PLAN steps "
              "will rerun.");
}

// Sections follow the order of artifactKinds. The skill passed in, not the current step's own,
// decides which kinds apply, and the preamble is added only when some section has content.
QString artifactsBlock(const ExecutionPlan &plan, int current, const QString &skill)
{
    QString sections;
    for (const ArtifactKind &kind : artifactKinds()) {
        if (artifactKindAppliesTo(kind, skill))
            sections += artifactSection(kind.key, artifactValue(plan, current, kind.key));
    }
    if (sections.trimmed().isEmpty())
        return {};
    return tr("[Plan artifacts — cross-step; authoritative after produced; do not rewrite names/types; bind CALL/vars from "
              "these blocks; do not invent alternate manifests]\n")
           + sections;
}

// The row count comes from this step's own artifacts, not the shared ones. With 12 rows the note
// says "(12 rows)"; with none it says "(if present)" and so promises no contract.
QString hardwareDoneNote(const QVector<PlanStep> &steps, int index)
{
    if (!isInside(steps, index))
        return {};
    const int rows = manifestRowCount(steps.at(index).artifacts.value(QLatin1String("user_var_manifest")));
    return tr("Hardware config and user variables confirmed on disk (Done).")
           + (rows >= 1 ? tr(" IO/soft-var contract (%1 rows) is in [Plan artifacts — user_var_manifest].").arg(rows)
                        : tr(" IO/soft-var contract is in [Plan artifacts — user_var_manifest] (if present)."))
           + tr(" Do not Write/Delete Hardwareconfig again or re-enumerate modules/slots.");
}

// Lengths are taken after trimming. Text that already carries the Hardwareconfig ban is kept up to
// 320 characters; other text is kept up to 480 unless it names two or more markers, and is
// otherwise replaced by the fixed note.
QString foldStepSummary(const QString &summary)
{
    constexpr int kFoldedLimit = 320;
    constexpr int kPlainLimit = 480;
    static const char *const kMarkers[] = {"Hardwareconfig",     "hardware-config",  "slots",  "ao_420ma",
                                           "partial_allocation", "user_ack_partial", "TK4670", "supported_modules"};
    const QString text = summary.trimmed();
    if (text.isEmpty())
        return text;
    // This test must precede the marker count: the English fixed note contains Hardwareconfig and
    // slots, which would count as two markers. A cut text has 321 characters with the ellipsis,
    // and folding it again gives the same text.
    if (text.contains(QLatin1String("Write/Delete Hardwareconfig")))
        return text.size() <= kFoldedLimit ? text : text.left(kFoldedLimit) + QStringLiteral("…");
    const QString folded = tr("Hardware config and user variables finished (Done). Details folded; IO/soft-var contract is "
                              "in [Plan artifacts — user_var_manifest]. Do not Write/Delete Hardwareconfig again or "
                              "re-enumerate modules/slots.");
    int markers = 0;
    // A marker counts once however often it occurs: "slots" three times makes 1 and does not fold,
    // "slots" with "ao_420ma" makes 2 and does.
    for (const char *marker : kMarkers)
        markers += text.contains(QLatin1String(marker), Qt::CaseInsensitive) ? 1 : 0;
    if (markers > 1)
        return folded;
    return text.size() <= kPlainLimit ? text : folded;
}

} // namespace PlanOrchestrator
