/*
 * Decides whether a plan step has done enough to be left. check() picks a rule by the step's skill
 * id and tests it against the tool calls recorded for that step; user variables and ST editing
 * also consult the plan itself. A default PlanGateVerdict means the step may advance, while a
 * refusal carries a code and a text that says what is still to be done. The rules read their input
 * and change nothing, so the same input can be checked again.
 */
#include "PlanSequentialGate.h"

#include <agent/AgentV2Util.h>
#include <agent/plan/PlanOrchestrator.h>
#include <agent/util/PlanStepDomains.h>

#include <QCoreApplication>
#include <QJsonObject>

#include <functional>

namespace AgentV2 {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("PlanSequentialGate", text);
}

// Fills the verdict in member order: not allowed, code, message. The code is the same in every
// language; the message arrives already translated.
PlanGateVerdict refuse(const char *code, const QString &message)
{
    return {false, QLatin1String(code), message};
}

bool same(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// A rename does not count as work on a step, even where isProjectWriteTool accepts the tool.
bool isGateWrite(const QString &name)
{
    return AgentV2Util::isProjectWriteTool(name) && !same(name.trimmed(), "Rename");
}

// The arguments are stored as JSON text, not as an object, so they are read as a string and parsed
// by toolArgPath.
QString pathOf(const QJsonObject &record)
{
    return AgentV2Util::toolArgPath(record.value(QStringLiteral("arguments")).toString());
}

QString nameOf(const QJsonObject &record)
{
    return record.value(QStringLiteral("name")).toString().trimmed();
}

// An absent or non-boolean "ok" reads as false, so a record without a clear outcome counts as
// failed.
bool okOf(const QJsonObject &record)
{
    return record.value(QStringLiteral("ok")).toBool();
}

// Entries that are not objects are skipped, and an empty list gives false. The order of the
// records plays no part.
bool anyRecord(const QJsonArray &records, const std::function<bool(const QJsonObject &)> &test)
{
    for (const QJsonValue &value : records) {
        if (value.isObject() && test(value.toObject()))
            return true;
    }
    return false;
}

// Success, write tool and path must all hold for the same record; a failed write on the right path
// and a good one elsewhere do not add up.
bool hasWriteOn(const QJsonArray &records, bool (*predicate)(const QString &))
{
    return anyRecord(records, [predicate](const QJsonObject &record) {
        return okOf(record) && isGateWrite(nameOf(record)) && predicate(pathOf(record));
    });
}

// Takes the interrupt configuration path, or a path below an IRQC folder unless it contains
// SHANDOW. The slashes on both sides matter: "PLC_1/IRQC/Int1" contains "/IRQC/", "PLC_1/IRQC"
// does not.
bool isInterruptStepPath(const QString &path)
{
    return AgentV2Util::isInterruptConfigPath(path)
           || (path.contains(QLatin1String("/IRQC/"), Qt::CaseInsensitive) && !path.contains(QLatin1String("SHANDOW"), Qt::CaseInsensitive));
}

// Any one sign is enough: a true "ok", a true "success", or a status of "ok" or "success" in any
// letter case. Text that is not a JSON object counts as no success.
bool resultReportsSuccess(const QString &resultText)
{
    QJsonObject result;
    if (!AgentV2Util::parseJsonObject(resultText, &result))
        return false;
    const QString status = result.value(QStringLiteral("status")).toString();
    return result.value(QStringLiteral("ok")).toBool() || result.value(QStringLiteral("success")).toBool()
           || same(status, "ok") || same(status, "success");
}

// Models may send the flag as text, so "true" in any letter case counts like the boolean. A number
// such as 1 does not.
bool buildArgument(const QString &arguments)
{
    QJsonObject args;
    if (!AgentV2Util::parseToolArgs(arguments, &args))
        return false;
    const QJsonValue build = args.value(QStringLiteral("build"));
    return build.toBool() || (build.isString() && same(build.toString().trimmed(), "true"));
}

PlanGateVerdict checkHardware(const QJsonArray &records)
{
    // A hardware Write that the user denied lets the step pass before the other tests. Without
    // this the plan would stay here until some hardware write succeeded, against the user's
    // choice.
    const bool declined = anyRecord(records, [](const QJsonObject &record) {
        return same(nameOf(record), "Write") && !okOf(record) && AgentV2Util::isHardwareConfigPath(pathOf(record))
               && AgentV2Util::toolResultErrorCode(record.value(QStringLiteral("result")).toString()) == QLatin1String("user_denied");
    });
    if (declined)
        return {};
    if (!hasWriteOn(records, AgentV2Util::isHardwareConfigPath))
        return refuse("plan_hardware_incomplete",
                      tr("PLAN step blocked: complete hardware-config with a successful Write to PLC_x/Hardwareconfig "
                         "(slots + user-variables in content) before advancing."));
    const bool channelParams = anyRecord(records, [](const QJsonObject &record) {
        return okOf(record) && same(nameOf(record), "Write") && AgentV2Util::isChannelParamsWrite(record);
    });
    // The channel parameters are asked for just when a confirming hardware write is on record;
    // other successful hardware writes pass without them.
    if (AgentV2Util::hasHardwareConfirmWrite(records) && !channelParams)
        return refuse("plan_hardware_params_incomplete",
                      tr("PLAN step blocked: after confirm, Write mode=set_channel_params (Read groups / hardware_bindings; "
                         "pulse Pulse_config when user demanded curve/speed; ai_*/ao_* must set ranges; or "
                         "skip_channel_params:true when no menubase params change) before advancing."));
    return {};
}

// Demands writes only while the plan holds pending variables for this step; with none, the step
// passes without any write.
PlanGateVerdict checkUserVariables(const PlanGateInput &input)
{
    const QJsonValue pending = PlanOrchestrator::artifactValue(input.plan, input.stepIndex, QStringLiteral("pending_soft_vars"));
    int count = 0;
    if (pending.isObject()) {
        count = pending.toObject().value(QStringLiteral("count")).toInt();
        // Falls back on the list when the stored count is absent or below 1: an object with two
        // items and no count gives 2.
        if (count < 1)
            count = pending.toObject().value(QStringLiteral("items")).toArray().size();
    }
    // Both a type write and a variable write must have succeeded. Their order is requested in the
    // message but not compared here.
    if (count > 0
        && !(hasWriteOn(input.stepToolCalls, AgentV2Util::isUserTypePath)
             && hasWriteOn(input.stepToolCalls, AgentV2Util::isUserVariablePath)))
        return refuse("plan_user_variables_incomplete",
                      tr("PLAN step blocked: with pending_soft_vars, Write STRUCT/ENUM types first, then Write PLC_x/User "
                         "variable/<Tab> (no at; IDE allocates; demand-appropriate tab name), then plan_advance."));
    return {};
}

PlanGateVerdict checkSubPlan(const PlanStep &step)
{
    // Has to come before the index test: with an empty queue and an index of 0, 0 < 0 is false and
    // the step would pass with nothing declared.
    if (PlanOrchestrator::subPlanUndeclared(step))
        return refuse("plan_split_required",
                      tr("PLAN step blocked: this step uses an in-step sub-plan. Do read-only Discover first "
                         "(ListCatalog/Glob/Read), then call declare_sub_plan_steps(steps=[{target,…},…]) to set the "
                         "sub-step queue before any Write."));
    // currentSubStep is the zero-based index of the sub-step in progress and equals the size once
    // all are done. With three sub-steps and index 1, the message reads 2/3.
    if (step.currentSubStep < step.subSteps.size())
        return refuse("plan_substep_incomplete",
                      tr("PLAN step blocked: finish all sub-steps before plan_advance. Current sub-step %1/%2 target=%3 — "
                         "Write/StrReplace (lint_clean=true) then plan_substep_advance (or ReadLints(build=true, path=%3) "
                         "after mutate if needed).")
                          .arg(step.currentSubStep + 1)
                          .arg(step.subSteps.size())
                          .arg(step.subSteps.at(step.currentSubStep).target));
    return {};
}

// Three kinds of step are told apart in this order: one with a sub-plan, one bound to a layer, and
// a plain edit, which needs both a write and a successful build.
PlanGateVerdict checkStEdit(const PlanGateInput &input, const PlanStep &step)
{
    // The step's own skill takes precedence; the skill id of the input fills in when the step
    // names none.
    if (PlanOrchestrator::isSubPlanStep(step.skill.isEmpty() ? input.skillId : step.skill, step.layer))
        return checkSubPlan(step);
    if (!step.layer.trimmed().isEmpty()) {
        const QStringList others = PlanOrchestrator::otherTaskScopes(input.plan.steps, input.stepIndex);
        // One successful write inside the layer is enough, and no build is asked for, as that
        // belongs to the verify step. The scopes of the other tasks go into the path test along
        // with this step's own.
        const bool inScope = anyRecord(input.stepToolCalls, [&](const QJsonObject &record) {
            return okOf(record) && isGateWrite(nameOf(record))
                   && PlanOrchestrator::layerAllowsPath(step.layer, step.scope, others, pathOf(record));
        });
        if (inScope)
            return {};
        return refuse("plan_layer_step_incomplete",
                      tr("PLAN step blocked: complete this layer with a successful Write in its scope (%1) before "
                         "advancing; whole-project build runs in the final verify step.")
                          .arg(PlanOrchestrator::allowedInStepText(step.layer, step.scope)));
    }
    if (!hasWriteOn(input.stepToolCalls, AgentV2Util::isPouPath))
        return refuse("plan_st_edit_incomplete",
                      tr("PLAN step blocked: complete st-edit with successful Write on FB/FC/Main paths before handoff to "
                         "verify."));
    // The call's own "ok" is not enough: the build must have been requested and the result text
    // must report success as well.
    const bool built = anyRecord(input.stepToolCalls, [](const QJsonObject &record) {
        return okOf(record) && same(nameOf(record), "ReadLints")
               && buildArgument(record.value(QStringLiteral("arguments")).toString())
               && resultReportsSuccess(record.value(QStringLiteral("result")).toString());
    });
    if (built)
        return {};
    // A build call still waiting for its result does not open the gate. It just changes the
    // refusal, so that the model is told to wait instead of being told to start a build. Calls
    // with a path are ignored here, since the build meant is that of the whole project.
    for (const ToolCall &call : input.pendingCalls) {
        if (same(call.name.trimmed(), "ReadLints") && buildArgument(call.arguments)
            && AgentV2Util::toolArgPath(call.arguments).isEmpty())
            return refuse("plan_st_edit_build_pending",
                          tr("PLAN step blocked: wait for ReadLints(build=true) result; if compile failed, fix FB/FC/Main "
                             "in this step before handoff to verify."));
    }
    return refuse("plan_st_edit_handoff_required",
                  tr("PLAN step blocked: st-edit needs successful ReadLints(build=true) without path before handoff to "
                     "whole-project verify; do not end this step with text only."));
}

} // namespace

// The first rule that matches the id decides, and the last return serves ids that no rule names.
PlanGateVerdict PlanSequentialGate::check(const PlanGateInput &input) const
{
    const QString id = input.skillId.trimmed();
    const QJsonArray &records = input.stepToolCalls;
    // Without an id no rule can be chosen, so the step is held back instead of falling through to
    // the general rule.
    if (id.isEmpty())
        return refuse("plan_step_skill_empty", tr("PLAN step has no skillId; cannot verify step completion."));
    if (id == PlanOrchestrator::verifyStepId()) {
        // Order matters for this step: edits make an earlier build stale, so the build has to come
        // after the last write.
        if (AgentV2Util::buildLintAfterLastWrite(records))
            return {};
        return refuse("plan_verify_incomplete",
                      tr("PLAN step blocked: call ReadLints with build=true (no path) after any edits; compile must "
                         "succeed on the current project before finishing verify."));
    }
    if (PlanOrchestrator::isHardwareSkill(id))
        return checkHardware(records);
    if (same(id, "modbus-config"))
        return hasWriteOn(records, AgentV2Util::isModbusConfigPath)
                   ? PlanGateVerdict{}
                   : refuse("plan_modbus_incomplete",
                            tr("PLAN step blocked: complete modbus-config with a successful Write to PLC_x/MB TCP|COM "
                               "Master|Slave before advancing."));
    if (same(id, "eip-config")) {
        // Stricter than hasWriteOn: the tool must be Write itself, so another project write tool
        // on the same path does not complete the step.
        const bool written = anyRecord(records, [](const QJsonObject &record) {
            return okOf(record) && same(nameOf(record), "Write") && AgentV2Util::isEipMasterPath(pathOf(record));
        });
        return written ? PlanGateVerdict{}
                       : refuse("plan_eip_incomplete",
                                tr("PLAN step blocked: complete eip-config with a successful Write to "
                                   "PLC_x/plugins/EthernetIP_Master before advancing."));
    }
    if (same(id, "interrupt-config"))
        return hasWriteOn(records, isInterruptStepPath)
                   ? PlanGateVerdict{}
                   : refuse("plan_interrupt_incomplete",
                            tr("PLAN step blocked: complete interrupt-config with a successful Write to PLC_x/IRQC/<Name> "
                               "or PLC_x/Hardwareconfig/Interrupt Conig before advancing."));
    if (same(id, "hmi-edit"))
        return hasWriteOn(records, AgentV2Util::isHmiPath)
                   ? PlanGateVerdict{}
                   : refuse("plan_hmi_incomplete",
                            tr("PLAN step blocked: complete hmi-edit with a successful Write to "
                               "PLC_x/HMI/screens|templates|dialogs/<ScreenId>, {HmiDevice}/screens|templates|dialogs/"
                               "<ScreenId>, or the matching index path before advancing."));
    if (same(id, "user-variables"))
        return checkUserVariables(input);
    if (same(id, "st-edit")) {
        // An index outside the plan yields a blank step, which keeps at() within its range and
        // leaves checkStEdit to use the input's skill id.
        const PlanStep step = input.stepIndex >= 0 && input.stepIndex < input.plan.steps.size()
                                  ? input.plan.steps.at(input.stepIndex)
                                  : PlanStep{};
        return checkStEdit(input, step);
    }
    // For other skills one successful write on any path will do. Reads alone do not complete such
    // a step.
    return anyRecord(records, [](const QJsonObject &record) { return okOf(record) && isGateWrite(nameOf(record)); })
               ? PlanGateVerdict{}
               : refuse("plan_step_incomplete",
                        tr("PLAN step blocked: perform a successful write tool action for the current step before "
                           "advancing."));
}

} // namespace AgentV2
