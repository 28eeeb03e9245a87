/*
 * Decides, before a tool runs, whether a project write may go ahead under the current plan step.
 * The run method takes the target path from the tool arguments and puts it through a fixed series
 * of checks; the first one that objects returns a block, and a default HookDecision lets the call
 * through. The queue, user-variables and task rules sit in helpers that return the same type, so
 * run can hand their answer straight on. Nothing is kept between calls: plan, step index, earlier
 * tool records and repair targets all come from the HookContext.
 */
#include "PlanStepPathGateHook.h"

#include <agent/AgentV2Util.h>
#include <agent/plan/PlanOrchestrator.h>
#include <agent/util/PlanStepDomains.h>

#include <QCoreApplication>

namespace AgentV2 {

namespace {

// A free function has no QObject class to supply the translation context, so it is named here.
// Texts are looked up under this string; if it changes, they fall back to the source text.
QString tr(const char *text)
{
    return QCoreApplication::translate("PlanStepPathGateHook", text);
}

// Only the left side is trimmed, so the literal must carry no outer blanks. Case is ignored: "
// Write " equals "write".
bool same(const QString &a, const char *b)
{
    return a.trimmed().compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The long message goes out twice, in the decision and inside the tool error JSON, while shortText
// appears in the JSON only.
HookDecision blockWith(const char *code, const QString &shortText, const QString &message)
{
    return HookDecision::block(QLatin1String(code), message,
                               AgentV2Util::toolErrorJson(QLatin1String(code), shortText, message));
}

// A lone segment reads as a stand-alone HMI device root, but a write to it is a
// bare module name that lacks its folder.
bool isKnownProjectPath(const QString &path)
{
    using namespace AgentV2Util;
    // Picks the kind of refusal once the domain check has failed; a true result never permits a
    // write. The slash test gives a lone name such as Pump, if no other test accepts it, the
    // format error with an example path instead of the domain error.
    return isPouPath(path) || isUserTypePath(path) || isHardwareConfigPath(path) || isInterruptPath(path)
           || isUserVariablePath(path) || isModbusConfigPath(path) || isEipMasterPath(path)
           || (isHmiPath(path) && path.contains(QLatin1Char('/')));
}

// With targets A, B, C and currentSubStep 1, a write to B passes, A and C are refused, and a
// helper D found in no entry goes on to the domain check.
HookDecision subPlanQueueBlock(const HookContext &context, const PlanStep &step, const QString &path)
{
    const int count = step.subSteps.size();
    // Has to come first: it keeps the at() call below inside the list, and it stops type writes
    // too, which the next check would let through.
    if (step.currentSubStep >= count)
        return blockWith("plan_subplan_exhausted",
                         tr("Sub-plan queue is exhausted; wait for auto PLAN advance (or call plan_advance) instead of "
                            "mutating."),
                         PlanOrchestrator::queueCompleteHint(PlanOrchestrator::stepPosition(context.plan.steps, context.stepIndex))
                             + tr("\nAttempted path: %1 (blocked; no further writes after the queue is empty).")
                                   .arg(path.trimmed().isEmpty() ? tr("(empty)") : path));
    if (AgentV2Util::isUserTypePath(path))
        return {};
    // Matched before the scan, so a target that is queued twice stays writable while one of its
    // entries is current.
    const QString current = step.subSteps.at(step.currentSubStep).target.trimmed();
    if (!current.isEmpty() && AgentV2Util::samePath(path, current))
        return {};
    for (int i = 0; i < count; ++i) {
        const QString target = step.subSteps.at(i).target.trimmed();
        if (i == step.currentSubStep || target.isEmpty() || !AgentV2Util::samePath(path, target))
            continue;
        // The position counts from 1, so currentSubStep 1 of 3 reads 2/3. One arg() call fills in
        // all three strings without rescanning inserted text, so a percent sign and digit inside a
        // path stay as they are.
        return blockWith("plan_substep_path_forbidden",
                         tr("Mutate path refers to another queued sub-plan target (cross-step write forbidden)."),
                         tr("Current sub-step %1/%2 target=%3 — do not cross-write other queued planned modules (attempted "
                            "path=%4 matches queued target=%5). Finish the current target (Write with lint_clean → "
                            "plan_substep_advance); to revise a finished item call plan_substep_reopen(target=…). Helper "
                            "FB/FC not in this queue may still be Written in-domain.")
                             .arg(step.currentSubStep + 1)
                             .arg(count)
                             .arg(current.isEmpty() ? tr("(empty)") : current, path, target));
    }
    return {};
}

// Extra limits on paths the step domain already accepts. The first block concerns user-variables
// steps, the second layered task steps; a path that neither concerns is allowed.
HookDecision inDomainChecks(const HookContext &context, const PlanStep &step, bool layered, const QString &path)
{
    const bool userVariablesStep = same(context.stepSkillId, "user-variables");
    if (userVariablesStep && AgentV2Util::isUserVariablePath(path)) {
        // If the artifact holds no object, both names come out empty. That switches off the io_tab
        // check but not the types-first check after it.
        const QJsonObject pending =
            PlanOrchestrator::artifactValue(context.plan, context.stepIndex, QStringLiteral("pending_soft_vars")).toObject();
        const QString ioTab = pending.value(QStringLiteral("io_tab")).toString().trimmed();
        const QString softTab = pending.value(QStringLiteral("tab")).toString().trimmed();
        // Table names are compared without regard to case, so with io_tab "IO" a write to table
        // "io" is refused as well.
        if (!ioTab.isEmpty() && AgentV2Util::userVariableTableOfPath(path).trimmed().compare(ioTab, Qt::CaseInsensitive) == 0)
            return blockWith("plan_user_variables_io_tab_forbidden",
                             tr("Soft-var Write blocked: target Tab holds landed physical IO."),
                             tr("user-variables step: do not Write the physical-IO Tab \"%1\". Soft vars must use a "
                                "different Tab%2. Attempted path: %3")
                                 .arg(ioTab, softTab.isEmpty() ? QString() : tr(" (use \"%1\")").arg(softTab), path));
        // Needs proof from this step's own records: a Write or StrReplace on a user type path that
        // ended with ok true. A failed type write, or one recorded only under another step, does
        // not count.
        const bool typesWritten = [&] {
            for (const QJsonValue &value : context.stepToolCalls) {
                const QJsonObject record = value.toObject();
                const QString name = record.value(QStringLiteral("name")).toString();
                if (record.value(QStringLiteral("ok")).toBool() && (same(name, "Write") || same(name, "StrReplace"))
                    && AgentV2Util::isUserTypePath(AgentV2Util::toolArgPath(record.value(QStringLiteral("arguments")).toString())))
                    return true;
            }
            return false;
        }();
        // Only Write and StrReplace have to wait for the types; other write tools pass this check.
        if ((same(context.toolName, "Write") || same(context.toolName, "StrReplace")) && !typesWritten)
            return blockWith("plan_user_variables_types_first",
                             tr("Soft-var table Write blocked until STRUCT/ENUM types are written."),
                             tr("user-variables step: Write GLOBAL/UserStructForm|UserEnumForm first (STRUCT classify), "
                                "then Write PLC_x/User variable/<Tab>. Do not land soft vars before types. Attempted path: %1")
                                 .arg(path));
    }
    // The rename test looks inside the arguments, not just at the path, so it runs only when they
    // parsed as an object. The path itself may be allowed while the content would give the task FB
    // another name.
    if (layered && same(step.layer, "task") && context.argumentsAreObject()
        && PlanOrchestrator::isLockedTaskFbRename(context.toolName, step.scope, path, context.argumentsObject())) {
        const QString allowed = PlanOrchestrator::allowedInStepText(step.layer, step.scope)
                                + tr("; locked task FB name \"%1\" must not be renamed").arg(step.scope.trimmed());
        return blockWith("plan_task_fb_rename_forbidden",
                         tr("Mutate would rename the locked task FB; use the locked name exactly."),
                         PlanOrchestrator::domainBlockedMessage(
                             PlanOrchestrator::stepPosition(context.plan.steps, context.stepIndex), context.stepGatePassed,
                             path, allowed));
    }
    return {};
}

} // namespace

// Supplies the wording of a refusal for steps that are not layered and enforces nothing. The rule
// itself is PlanOrchestrator::isPathInStepDomain, so a change to a skill's domain there needs the
// matching text here.
QString PlanStepPathGateHook::allowedPathsText(const QString &skill)
{
    if (PlanOrchestrator::isHardwareSkill(skill.trimmed()))
        return tr("PLC_x/Hardwareconfig only (include user-variables in Write content JSON)");
    if (same(skill, "modbus-config"))
        return tr("PLC_x/MB TCP Master|MB COM Master|MB TCP Slave|MB COM Slave only (not PLC_x/FB/...; Modbus leaves are "
                  "top-level under PLC_x)");
    if (same(skill, "eip-config"))
        return tr("PLC_x/plugins/EthernetIP_Master only (EIP master logical path; no device sub-paths)");
    if (same(skill, "interrupt-config"))
        return tr("PLC_x/IRQC/<Name> LD programs and PLC_x/Hardwareconfig/Interrupt Conig only (not FB/FC/Main; do not "
                  "CALL FB/FC inside IRQC)");
    if (same(skill, "hmi-edit"))
        return tr("PLC_x/HMI/… or {HmiDevice}/… (index, alarms, recipes, trends, nav, users, settings, runtime, tags, "
                  "scripts, tasks, connections, locales, and screens|templates|dialogs/<ScreenId>). Standalone devices "
                  "must not use {device}/HMI/…");
    if (same(skill, "st-edit"))
        return tr("PLC_x/FB|FC|Main program logic paths; new helper GLOBAL/UserEnumForm|UserStructForm/<NewTypeName> OK; "
                  "do not mutate address-locked types/Tabs from user-variables");
    if (same(skill, "user-types"))
        return tr("GLOBAL/UserEnumForm|UserStructForm/<TypeName>, or container path for batch TYPE...END_TYPE Write");
    if (same(skill, "user-variables"))
        return tr("GLOBAL/UserEnumForm|UserStructForm (STRUCT first) then PLC_x/User variable/<softTab from "
                  "pending_soft_vars.tab> (no at; must differ from io_tab; never Write io_tab)");
    if (skill.trimmed() == PlanOrchestrator::verifyStepId())
        return tr("read-only verify — ReadLints(build=true) only, no project mutations");
    // Unknown skills get a general text, so a refusal is never left without a hint.
    return tr("paths allowed for the current PLAN step skill");
}

// The order of the checks carries meaning: arguments first, then the address contract, the repair
// exemption, the queue and last the domain. Moving the exemption up would let repairs change
// locked addresses; moving it down would tie repairs to the queue and the domain.
HookDecision PlanStepPathGateHook::run(HookContext &context)
{
    if (!context.planActive || context.stepSkillId.trimmed().isEmpty())
        return {};
    const QVector<PlanStep> &steps = context.plan.steps;
    // An index outside the plan gives an empty step, so the checks go on with the skill alone
    // instead of reading past the list.
    const PlanStep step = context.stepIndex >= 0 && context.stepIndex < steps.size() ? steps.at(context.stepIndex) : PlanStep{};
    const bool layered = PlanOrchestrator::isLayeredStEdit(context.stepSkillId, step.layer);
    if (!AgentV2Util::isProjectWriteTool(context.toolName))
        return {};

    const QJsonObject arguments = context.argumentsObject();
    const bool parsed = context.argumentsAreObject();
    const QString path = AgentV2Util::toolArgPath(arguments);
    // Blank arguments are not treated as malformed and go on with whatever path toolArgPath finds
    // in the object.
    if (!parsed && !context.arguments.trimmed().isEmpty())
        return blockWith("tool_args_invalid", tr("Could not parse tool arguments JSON."),
                         tr("Tool arguments JSON is malformed or truncated (and could not be auto-salvaged). Do NOT retry "
                            "the same full Write. ST: write a short skeleton then StrReplace. HMI screens: Write an empty "
                            "shell then Upsert widgets by id."));
    if (parsed && path.isEmpty())
        return blockWith("tool_args_invalid", tr("Mutate tool is missing path."),
                         tr("Write/Upsert/StrReplace/Delete requires a non-empty path parameter."));

    // The user-variables step is exempt because it is the one that writes these types and tables.
    // Elsewhere only paths covered by the contract are locked, so a type under a new name can
    // still get through.
    if (!same(context.stepSkillId, "user-variables")
        && (AgentV2Util::isUserTypePath(path) || AgentV2Util::isUserVariablePath(path))
        && AgentV2Util::manifestCoversPath(AgentV2Util::lockedAddressContract(context.plan), path))
        return blockWith("plan_address_contract_locked", tr("Mutate blocked: path is part of the landed address contract."),
                         tr("Address contract locked after user-variables: do not mutate landed STRUCT/ENUM types or User "
                            "variable Tabs (IDE already allocated addresses). Consume existing types on FB/FC pins; new "
                            "helper types must use a new type name (single-type path). Attempted path: %1")
                             .arg(path));
    // A compile repair may touch a module that belongs to another queue entry or lies outside the
    // step's domain, provided it is listed as a target.
    if (context.compileRepairActive && AgentV2Util::pathListContains(context.compileRepairTargets, path))
        return {};
    // A step whose sub-plan is still undeclared has no queue to enforce and goes straight to the
    // domain check.
    if (layered && PlanOrchestrator::isSubPlanStep(context.stepSkillId, step.layer) && !PlanOrchestrator::subPlanUndeclared(step)) {
        const HookDecision queue = subPlanQueueBlock(context, step, path);
        if (!queue.allow)
            return queue;
    }

    // A layered step is judged by its layer and scope, with the scopes of the other tasks passed
    // in as well; any other step is judged by its skill alone.
    const bool inDomain = layered ? PlanOrchestrator::layerAllowsPath(step.layer, step.scope,
                                                                     PlanOrchestrator::otherTaskScopes(steps, context.stepIndex), path)
                                  : PlanOrchestrator::isPathInStepDomain(context.stepSkillId, path);
    if (inDomain)
        return inDomainChecks(context, step, layered, path);
    // An empty path can get this far only with blank arguments, since parsed arguments without a
    // path were refused above.
    if (path.isEmpty() || isKnownProjectPath(path)) {
        const QString allowed = layered ? PlanOrchestrator::allowedInStepText(step.layer, step.scope)
                                        : allowedPathsText(context.stepSkillId);
        return blockWith("plan_step_path_forbidden", tr("Mutate path is outside the current PLAN step domain."),
                         PlanOrchestrator::domainBlockedMessage(PlanOrchestrator::stepPosition(steps, context.stepIndex),
                                                                context.stepGatePassed, path, allowed));
    }
    // Builds the example from the caller's own name: a last segment Pump gives PLC_x/FB/Pump.
    const QString name = AgentV2Util::lastPathSegment(path);
    const QString example = name.isEmpty() ? QStringLiteral("PLC_x/FB/<FB_Name>") : QStringLiteral("PLC_x/FB/%1").arg(name);
    return blockWith("plan_step_path_format_invalid", tr("Mutate path format is invalid (need PLC_x/FB|FC/<Name>)."),
                     tr("Invalid mutate path format: \"%1\". Program writes require PLC_x/FB|FC/<Name> (or PLC_x/Main / "
                        "Main), not a bare module name. Example: %2. This is a path-format error — stay on the current "
                        "PLAN step and retry Write with the full path (do not plan_advance).")
                         .arg(path, example));
}

} // namespace AgentV2
