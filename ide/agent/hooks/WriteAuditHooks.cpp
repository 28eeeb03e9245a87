/*
 * Gates configuration Writes by asking a model whether they match what the user requested.
 * ConfigWriteAuditHook::run() does the common filtering, then leaves three questions to its
 * subclasses: whether this Write is theirs, how many blocks in a row precede it, and whether it
 * passes. Each passes() calls its free audit function, which skips cases with nothing to compare,
 * builds a payload and hands it with its own prompt to exchangeVerdict(). A refusal travels back
 * as a filled Blocked, which run() turns into a block decision; every other way out lets the Write
 * proceed.
 */
#include "WriteAuditHooks.h"

#include "AuditExchange.h"
#include "WriteAuditDigests.h"

#include <agent/AgentV2Util.h>
#include <agent/plan/PlanOrchestrator.h>

#include <QCoreApplication>

namespace AgentV2 {

namespace {

// System prompt for the channel-parameter audit. It refers to payload entries by name, such as
// channel_params_write.groups and hardware_bindings, so the prompt and
// buildChannelParamsAuditPayload() have to change together. The reply shape at the end is the same
// in all three prompts because every reply is read through the same requestAuditVerdict() call.
QString channelParamsPrompt()
{
    return QCoreApplication::translate(
        "HardwareChannelParamsAudit",
        "You are a PLC hardware channel-parameter auditor. Compare user_original (PRIMARY), ask_clarifications (when "
        "present), and distilled_request (secondary) with channel_params_write.groups (and hardware_bindings when present).\n"
        "Audit ONLY menubase channel parameter values the user clearly demanded:\n"
        "- Pulse_config: curve type, start/max speed, curve time, limit/home enables, etc.\n"
        "- AI/AO groups: input type, range (4-20mA / 0-10V), gain, offset, filter time, etc.\n"
        "- Other groups: only parameters the user explicitly named with values or ranges.\n"
        "Do NOT audit:\n"
        "- IO port assignment, module models, variable names, slot/channel placement (already confirmed in propose/confirm).\n"
        "- Parameters the user did not mention (defaults/skip are OK).\n"
        "- skip_channel_params:true (this payload should not reach you).\n"
        "BLOCK when:\n"
        "- User clearly demanded a parameter value/type/range but groups omit it or use an incompatible value.\n"
        "- User demanded AI/AO range/type and groups is empty while hardware_bindings shows params_required points.\n"
        "WARN (never block) when:\n"
        "- User text is ambiguous on numeric values or units.\n"
        "- Extra parameters in groups not mentioned by user.\n"
        "Reply JSON only: {\"aligned\":bool,\"severity\":\"ok|warn|block\",\"issues\":[\"...\"],\"failed_checks\":[\"...\"]}.\n"
        "- Never severity=block with empty issues/failed_checks.\n"
        "- issues in the user's language.");
}

// System prompt for the Modbus audit. It separates what the user asked for, which the model
// judges, from engine rules such as the fun_code whitelist, which it is told to leave alone. A
// trigger request is the strictest case: a command that omits trigger_mode falls back to loop, so
// the omission has to count as a mismatch rather than as an unspecified detail.
QString modbusPrompt()
{
    return QCoreApplication::translate(
        "ModbusWriteAudit",
        "You are a PLC Modbus-config auditor. Compare user_original (PRIMARY), ask_clarifications (when present), and "
        "distilled_request (secondary) with modbus_write (path/kind/mode/commands or slave).\n"
        "Audit ONLY requirement coverage and explicit-parameter alignment:\n"
        "- Topology: TCP/COM and Master/Slave must match what the user demanded (kind vs leaf path).\n"
        "- Station identity: user-named IP / serial (com_id/port) / slave_id / TCP port must appear in the matching "
        "commands or slave block.\n"
        "- Point table: user-named fun_code, start reg, and quantity/points must have corresponding command rows.\n"
        "- Multi-station / multi-channel: do not omit stations or register groups the user listed.\n"
        "- TRIGGER_INTENT (BLOCK): when the user clearly asked for condition trigger, external trigger, rising/falling "
        "edge, or a named BOOL/M-bit trigger (e.g. M5), every related Master command MUST set trigger_mode explicitly to "
        "a non-loop value (external / external_rising / external_descending / change / start / stop) AND set "
        "trigger_condition (or trigger_variable) aligned with that source. Omitting trigger_mode (engine defaults to "
        "loop) or silently using loop/0 is a BLOCK failure for those commands.\n"
        "Do NOT audit engine-enforced rules: fun_code whitelist, quantity vs fun_code 5/6, com_id catalog membership, COM "
        "master/slave port mutex, map address span conflicts, empty commands[], forbidden keys (type/slot), or IDE "
        "auto-allocated map/status addresses when the user did not name them.\n"
        "Do NOT require default Tab names (ModbusTcp_var / ModbusMB_Var).\n"
        "Reply JSON only: {\"aligned\":bool,\"severity\":\"ok|warn|block\",\"issues\":[\"...\"],\"failed_checks\":[\"...\"]}.\n"
        "- Missing clear topology/station/point-table/TRIGGER_INTENT coverage -> aligned=false, severity=block with "
        "actionable issues.\n"
        "- Uncertain/ambiguous user text, or conflicting sources -> aligned=true, severity=warn (never block). Issues may "
        "note that the agent must ask_user.\n"
        "- Extra commands/stations in modbus_write not clearly demanded -> aligned=true, severity=warn only; never block "
        "solely for extras.\n"
        "- User only asked for Modbus / periodic / loop reads with no trigger intent -> default loop (or omitted "
        "trigger_mode) is OK.\n"
        "- Full coverage -> aligned=true, severity=ok.\n"
        "- Never severity=block with empty issues/failed_checks.\n"
        "- issues in the user's language.");
}

// System prompt for the EtherNet/IP audit. The verdict depends on write_scope: an incremental
// Write carries one device or connection, so a request for two modules must not be blocked because
// the first Write adds only one. A full payload is expected to cover the whole demand at once.
QString eipPrompt()
{
    return QCoreApplication::translate(
        "EipConfigAudit",
        "You are a PLC EtherNet/IP configuration auditor. Compare user_original (PRIMARY), ask_clarifications (when "
        "present), and distilled_request (secondary) with eip_propose (devices/connections/data_set help/io_mapping).\n"
        "Audit ONLY requirement coverage and intent:\n"
        "- Demanded slave devices or roles appear as elements (or the focused #device:N is the one being changed).\n"
        "- catalog_name, version and eds_key roughly match the described product (obvious mismatch only).\n"
        "- IP, io_mapping and data_set help naming match the demand.\n"
        "Incremental Writes (write_scope=incremental_single, typically "
        "op=add_element|remove_element|add_connection|remove_connection):\n"
        "- API allows ONE device/connection per Write; agent will issue further Writes for remaining count.\n"
        "- Do NOT block solely because element count in this Write is less than the demanded total (e.g. user asked for "
        "two modules but this Write adds one valid module).\n"
        "- Still block if THIS mutation is clearly wrong (wrong focus #device:N, obvious catalog/product mismatch, missing "
        "mapping/help that this Write itself claims to set).\n"
        "Full payload Writes (write_scope=full_payload, mode=replace|patch with elements[]):\n"
        "- Require coverage of clearly demanded devices/mappings in the payload.\n"
        "Do NOT report what the IDE write interface already enforces: IP format, duplicate IP, unknown eds_key, non-UI "
        "fields, RPI mismatch, invalid binding_key, help row count, template id validity, numeric ranges.\n"
        "Reply JSON only: {\"aligned\":bool,\"severity\":\"ok|warn|block\",\"issues\":[\"...\"],\"failed_checks\":[\"...\"]}.\n"
        "- Clear demanded device/mapping missing (full_payload only) or wrong focus device / wrong product on this "
        "mutation -> aligned=false, severity=block with actionable issues.\n"
        "- Vague/ambiguous demand -> aligned=true, severity=ok (do not invent duties).\n"
        "- Uncertain catalog fit or optional extras -> aligned=true, severity=warn only.\n"
        "- Incremental single step that matches demand intent -> aligned=true, severity=ok.\n"
        "- Full coverage -> aligned=true, severity=ok.\n"
        "- Never severity=block with empty issues/failed_checks.\n"
        "- issues in the user's language.");
}

// Whitespace counts as blank here. One non-blank text of the three is enough for an audit to run.
bool allBlank(const QString &a, const QString &b, const QString &c)
{
    return a.trimmed().isEmpty() && b.trimmed().isEmpty() && c.trimmed().isEmpty();
}

// The exchange of every audit here: true when the Write may run, else the issues and the message from the template.
bool exchangeVerdict(ILlmClient *client, const QString &modelId, const char *purpose, const QString &systemPrompt,
                     const QJsonObject &payload, const QString &messageTemplate, QStringList *issues, QString *message)
{
    // Filled by the exchange and kept local, so the caller's outputs stay untouched when the Write
    // may run.
    QStringList blocks;
    if (!requestAuditVerdict(client, modelId, QLatin1String(purpose), systemPrompt, payload, &blocks))
        return true;
    // Both outputs are optional; the hooks pass null for issues because the message already
    // contains them.
    if (issues)
        *issues = blocks;
    // The templates end in "- %1", so the separator only has to supply the bullets after the
    // first: issues "a" and "b" come out as "- a" and "- b" on two lines.
    if (message)
        *message = messageTemplate.arg(blocks.join(QStringLiteral("\n- ")));
    return false;
}

// The tool name is matched without regard to case, so "write" is audited just as "Write" is. Other
// tools pass through these hooks untouched.
bool isWriteTool(const QString &name)
{
    return name.compare(QLatin1String("Write"), Qt::CaseInsensitive) == 0;
}

} // namespace

bool auditChannelParams(ILlmClient *client, const QString &modelId, const QString &userOriginal,
                        const QString &askClarifications, const QString &distilledRequest, const QJsonObject &content,
                        const QJsonArray &hardwareBindings, QStringList *issues, QString *message)
{
    // Without a client, a model id or any requirement text there is nothing to ask or to compare
    // against, so the Write is let through before a payload is built.
    if (!client || modelId.trimmed().isEmpty() || allBlank(userOriginal, askClarifications, distilledRequest))
        return true;
    // The purpose string labels the request and differs per audit. The template tells the agent
    // which part of the Write to correct, and its %1 receives the issue list.
    return exchangeVerdict(
        client, modelId, "hardware_channel_params_audit", channelParamsPrompt(),
        buildChannelParamsAuditPayload(userOriginal, askClarifications, distilledRequest, content, hardwareBindings),
        QCoreApplication::translate("HardwareChannelParamsAudit",
                                    "[Audit] Channel parameters do not match the user's requested menubase values. Fix "
                                    "mode=set_channel_params groups{...} and retry:\n- %1"),
        issues, message);
}

bool auditModbusWrite(ILlmClient *client, const QString &modelId, const QString &userOriginal,
                      const QString &askClarifications, const QString &distilledRequest, const QString &path,
                      const QJsonObject &content, QStringList *issues, QString *message)
{
    // Same preconditions as the channel-parameter audit. The path goes into the payload as well as
    // the content, since the prompt compares the kind of path with the topology the user asked
    // for.
    if (!client || modelId.trimmed().isEmpty() || allBlank(userOriginal, askClarifications, distilledRequest))
        return true;
    return exchangeVerdict(client, modelId, "modbus_write_audit", modbusPrompt(),
                           buildModbusWriteAuditPayload(userOriginal, askClarifications, distilledRequest, path, content),
                           QCoreApplication::translate("ModbusWriteAudit",
                                                       "[Audit] Modbus Write does not cover the user's communication "
                                                       "requirements. Fix path/kind/commands (trigger_mode/trigger_condition "
                                                       "when demanded) and retry:\n- %1"),
                           issues, message);
}

bool auditEipConfig(ILlmClient *client, const QString &modelId, const QString &userText,
                    const QString &askClarifications, const QString &distilledRequest, const QJsonObject &content,
                    QStringList *issues, QString *message)
{
    // The content test is repeated here although the hook's audits() makes it too, so a direct
    // caller of this function gets the same filtering.
    if (!client || modelId.trimmed().isEmpty() || !isEipAuditableContent(content))
        return true;
    // The joined text serves two purposes only: finding focused devices and detecting that no
    // requirement was given. The payload below still receives the three texts separately, so the
    // model can weigh the user's own words above the distilled request.
    QStringList parts;
    for (const QString &text : {userText, askClarifications, distilledRequest}) {
        if (!text.trimmed().isEmpty())
            parts << text.trimmed();
    }
    const QString requirement = parts.join(QLatin1Char('\n'));
    if (requirement.isEmpty())
        return true;
    // Device references are collected from all three texts, so one that appears only in a
    // clarification still counts. For example, "change #device:3" yields "device:3", which the
    // digest receives as a focus id.
    const QJsonObject digest = eipProposeDigest(content, focusDeviceIds(requirement));
    // Content that qualified as auditable may still reduce to a digest with nothing to judge. A
    // missing "elements" reads as an empty array, so a digest without elements, operation, device
    // id or eds_key ends here without a model call. Any one of the four is enough to go on.
    if (digest.value(QStringLiteral("elements")).toArray().isEmpty() && !digest.contains(QStringLiteral("op"))
        && !digest.contains(QStringLiteral("device_element_id")) && !digest.contains(QStringLiteral("eds_key")))
        return true;
    return exchangeVerdict(client, modelId, "eip_config_audit", eipPrompt(),
                           buildEipAuditPayload(userText, askClarifications, distilledRequest, digest),
                           QCoreApplication::translate("EipConfigAudit",
                                                       "[Audit] EtherNet/IP configuration does not cover the user's "
                                                       "requirements. Fix the Write content (devices/IP intent/mapping/help) "
                                                       "and retry:\n- %1"),
                           issues, message);
}

// Runs the checks from cheap to expensive, so the model is asked only about a Write that a
// subclass claims and that has not used up its blocks. A default HookDecision leaves the Write to
// proceed.
HookDecision ConfigWriteAuditHook::run(HookContext &context)
{
    const QString path = AgentV2Util::toolArgPath(context.argumentsObject()).trimmed();
    // Filled by toolArgsContentObject() inside the condition below, so that call has to stay ahead
    // of audits(), which reads it.
    QJsonObject content;
    // Short-circuit order matters: the arguments must be an object and the content must have been
    // extracted before the subclass looks at path and content. Failing any test means this hook
    // has no opinion on the call.
    if (!m_client || m_modelId.trimmed().isEmpty() || !isWriteTool(context.toolName) || !context.argumentsAreObject()
        || !AgentV2Util::toolArgsContentObject(context.argumentsObject(), &content) || !audits(context, path, content))
        return HookDecision();
    // While a plan is active the streak is counted in the current step's calls, otherwise in those
    // of the turn. With a count of 0 or 1 the model is asked; from 2 on it is not, which keeps the
    // agent from being refused endlessly.
    if (trailingBlocks(context.planActive ? context.stepToolCalls : context.turnToolCalls) >= 2)
        return HookDecision();  // two rewrites did not satisfy the auditor: the Write's own checks decide
    // The message text is preferred and userText is only the fallback when that is blank. The
    // result is trimmed, and may still be empty, in which case the audit functions decide whether
    // the other texts suffice.
    const QString userOriginal =
        context.userMessageText.trimmed().isEmpty() ? context.userText.trimmed() : context.userMessageText.trimmed();
    // Read only after passes() returns false, so each override must fill it before refusing.
    Blocked blocked;
    if (passes(context, userOriginal, path, content, &blocked))
        return HookDecision();
    return HookDecision::block(blocked.code, blocked.message, blocked.resultText);
}

// Builds the refusal shared by the channel-parameter and Modbus hooks. The fallback replaces an
// empty message only in the result text; the message field keeps what the audit returned, even
// when that is empty.
ConfigWriteAuditHook::Blocked ConfigWriteAuditHook::semanticAuditFailure(const QString &message, const QString &fallback,
                                                                        const QString &hint)
{
    const QString code = QStringLiteral("semantic_audit_failed");
    return {code, message, AgentV2Util::toolErrorJson(code, message.isEmpty() ? fallback : message, hint)};
}

// Claims only hardware Writes that set channel parameters; other modes on the same path are left
// alone.
bool HardwareChannelParamsAuditHook::audits(const HookContext &, const QString &path, const QJsonObject &content) const
{
    // The mode is compared trimmed and in lower case, so " Set_Channel_Params " matches. Skipping
    // needs a JSON boolean true: a missing key, false or the string "true" all leave the Write
    // subject to audit.
    return AgentV2Util::isHardwareConfigPath(path) && !content.isEmpty()
           && content.value(QStringLiteral("mode")).toString().trimmed().toLower() == QLatin1String("set_channel_params")
           && content.value(QStringLiteral("skip_channel_params")) != QJsonValue(true);
}

// Each hook counts with its own function, so its limit is tied to its own kind of audit failure.
int HardwareChannelParamsAuditHook::trailingBlocks(const QJsonArray &records) const
{
    return AgentV2Util::trailingChannelParamsAuditFailures(records);
}

bool HardwareChannelParamsAuditHook::passes(const HookContext &context, const QString &userOriginal, const QString &,
                                            const QJsonObject &content, Blocked *blocked) const
{
    // Stays empty outside a plan, or when the artifact is not an array. The audit still runs then,
    // with only the texts and the written groups to go by.
    QJsonArray bindings;
    if (context.planActive) {
        // Looks up the bindings for the current step of the plan. They let the model see points
        // that need parameters even when the Write's groups are empty.
        const QJsonValue value =
            PlanOrchestrator::artifactValue(context.plan, context.stepIndex, QStringLiteral("hardware_bindings"));
        if (value.isArray())
            bindings = value.toArray();
    }
    QString message;
    if (auditChannelParams(m_client, m_modelId, userOriginal, context.askClarifications, context.distilledRequest, content,
                           bindings, nullptr, &message))
        return true;
    *blocked = semanticAuditFailure(
        message,
        QCoreApplication::translate("HardwareChannelParamsAuditHook", "Hardware channel-parameter Write failed semantic audit"),
        QCoreApplication::translate("HardwareChannelParamsAuditHook",
                                    "Adjust mode=set_channel_params groups{...} to match user-requested menubase "
                                    "parameters (curve/speed, AI/AO range, etc.) and retry. If no parameters need "
                                    "changing, use skip_channel_params:true."));
    // The hint set above also names skip_channel_params:true, which gives the agent a way on when
    // nothing needs changing, since audits() then no longer claims the Write.
    return false;
}

// Any non-empty content on a Modbus path is audited, whatever its mode. Empty content is left to
// other checks.
bool ModbusWriteAuditHook::audits(const HookContext &, const QString &path, const QJsonObject &content) const
{
    return AgentV2Util::isModbusConfigPath(path) && !content.isEmpty();
}

int ModbusWriteAuditHook::trailingBlocks(const QJsonArray &records) const
{
    return AgentV2Util::trailingModbusAuditFailures(records);
}

bool ModbusWriteAuditHook::passes(const HookContext &context, const QString &userOriginal, const QString &path,
                                  const QJsonObject &content, Blocked *blocked) const
{
    // Receives the template text with the issues already merged in; it becomes the error text of
    // the refusal.
    QString message;
    if (auditModbusWrite(m_client, m_modelId, userOriginal, context.askClarifications, context.distilledRequest, path,
                         content, nullptr, &message))
        return true;
    *blocked = semanticAuditFailure(
        message,
        QCoreApplication::translate("ModbusWriteAuditHook", "Modbus Write failed semantic audit of communication requirements"),
        QCoreApplication::translate("ModbusWriteAuditHook", "Adjust Write content (path/kind/commands/trigger) to match "
                                                            "the user request and retry. Do not end the turn yet."));
    return false;
}

// The only one of the three that also depends on the context: without auditRequired, an
// EtherNet/IP Write is not audited at all.
bool EipConfigAuditHook::audits(const HookContext &context, const QString &path, const QJsonObject &content) const
{
    return context.auditRequired && AgentV2Util::isEipMasterPath(path) && isEipAuditableContent(content);
}

int EipConfigAuditHook::trailingBlocks(const QJsonArray &records) const
{
    return AgentV2Util::trailingEipAuditFailures(records);
}

bool EipConfigAuditHook::passes(const HookContext &context, const QString &userOriginal, const QString &,
                                const QJsonObject &content, Blocked *blocked) const
{
    QString message;
    if (auditEipConfig(m_client, m_modelId, userOriginal, context.askClarifications, context.distilledRequest, content,
                       nullptr, &message))
        return true;
    // This refusal has a code of its own instead of the one from semanticAuditFailure(). Code that
    // recognises failures by their code has to know both.
    blocked->code = QStringLiteral("eip_semantic_audit_failed");
    blocked->message = message;
    // The roles are swapped compared with the other two hooks: the error text is a fixed sentence,
    // and the audit's issues go into the hint. The generic advice is used as the hint only when no
    // message came back.
    blocked->resultText = AgentV2Util::toolErrorJson(
        blocked->code,
        QCoreApplication::translate("EipConfigAuditHook", "EtherNet/IP Write failed semantic audit of requirement coverage"),
        !message.isEmpty() ? message
                           : QCoreApplication::translate("EipConfigAuditHook",
                                                         "Adjust Write content (devices/IP intent/mapping/help) to match "
                                                         "the user request and retry. Do not end the turn yet."));
    return false;
}

} // namespace AgentV2
