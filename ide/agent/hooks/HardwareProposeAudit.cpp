/*
 * Has a language model judge whether a hardware proposal covers what the user asked for. The
 * user's words, the relevant parts of the proposal and the catalogue of I/O kinds are packed into
 * one payload and sent with a fixed instruction through requestAuditVerdict. A blocking verdict
 * stops the proposal, and its issues are joined into a message that asks for a corrected one; a
 * missing client, model or user text lets it pass. No state is held here, so each request rebuilds
 * the payload in full.
 */
#include "HardwareProposeAudit.h"

#include "AuditExchange.h"

#include <agent/base/IoKindCatalog.h>

#include <QCoreApplication>

namespace AgentV2 {

namespace {

// The text is one half of a contract with the code. Its input names, such as user_original and
// allowed_io_kinds, have to match the keys set by the payload builder, and the reply keys aligned,
// severity, issues and failed_checks are the ones read from the verdict. A translation has to keep
// them unchanged.
QString systemPrompt()
{
    // Section 5 repeats the role names of pulseCompanionRoles, so a new role has to be added in
    // both places. The ban on a block without issues matters because requestAuditVerdict lets such
    // a verdict pass.
    return QCoreApplication::translate(
        "HardwareProposeAudit",
        "You are a PLC hardware-requirements auditor.\n"
        "Task: decide whether hardware_propose correctly expresses the user's hardware demand. Primary evidence is "
        "user_original; use ask_clarifications when present as secondary clarification. Compare against hardware_propose "
        "(requirements / modules / user-variables / pulse_wizard).\n"
        "\n"
        "1) Vocabulary: allowed_io_kinds is the authoritative io_kind list. Distinct ids must not substitute each other "
        "(e.g. ai_420ma != ai_0_20ma; same for ao_*). Do not accept a wrong id because a varName looks similar.\n"
        "\n"
        "2) Audit scope (ONLY these):\n"
        "- Coverage: every physical I/O kind, point count and pulse intent (axes, high-speed counters) the user demanded.\n"
        "- Kind correctness: explicitly demanded ranges and signal types use the matching io_kind.\n"
        "- Axis companions the user named (home, limits, near point, direction, enable ...) are present under "
        "requirements[].hsp|hsc or pulse_wizard.\n"
        "- Companion ownership: companions live only under requirements[].hsp|hsc or pulse_wizard, never as ordinary "
        "DI/DO that would enter the user variable table.\n"
        "- Named pulse ports: role and port match what the user named.\n"
        "\n"
        "3) Out of scope: channel parameter values (range, offset, gain, debounce, menubase numbers, speed, curve, "
        "limit-enable flags) and the exact slot and channel assignment (the user dialog assigns those).\n"
        "\n"
        "4) User-explicit companion coverage: read the user's words as a human would, with Chinese and English synonyms "
        "and paraphrases (原点/回零/home/home switch, 限位/正负限位/左右限位/软硬限位/limit, 近点/near, 方向/dir, "
        "使能/enable, 脉冲/pulse, 编码器/encoder); no exact keywords are needed. A clear demand the proposal omits "
        "(missing home_switch, hw_left_limit, hw_right_limit, near_switch, dir_out ...) is aligned=false, "
        "severity=block; the issue names the missing role and what to add under hsp/hsc (port may be auto unless the "
        "user named one). A demanded home or limit declared only as ordinary di/do or user-variables still counts as "
        "omitted. Never invent companions the user did not clearly ask for (a BOOL varName alone is not enough). Vague "
        "wording: aligned=true, severity=warn.\n"
        "\n"
        "5) Companion ownership (hard rule): the companion roles pulse_out, dir_out, output_Enable, state_Input, "
        "hw_left_limit, hw_right_limit, home_switch, near_switch, clock_generator_input, direction_input, clock_a, "
        "clock_b, trigger_input are bound only through hsp/hsc/pulse_wizard. The same companion signal also declared as "
        "ordinary di/do in requirements, user-variables or a varName is a duplicate declare: aligned=false, "
        "severity=block, naming the varNames and telling to keep them only under hsp/hsc. Pulse requirements (do_pulse, "
        "do_pwm, di_hsc, di_encoder) consume no extend module and need no extra ordinary DI/DO for their companions.\n"
        "\n"
        "6) Named pulse port alignment, read from user_original directly: a named port must match role and port on "
        "hsp/hsc or pulse_wizard. A wrong role or port, a missing field, or \"auto\" where a port was named blocks; name "
        "the field and the required port. Without named ports no port labels are required. Ambiguous wording or a "
        "conflict between user_original and ask_clarifications only warns.\n"
        "\n"
        "7) Severity: missing demanded I/O kind, points or pulse intent, an omitted demanded companion, a wrong io_kind "
        "for a demanded range or signal type, and a companion duplicated as ordinary DI/DO block. Uncertain text or "
        "conflicting sources warn (issues may say to ask_user). Extra kinds or points not demanded (and not companion "
        "duplicates) only warn; never block with requests to confirm intent. Full coverage: aligned=true, severity=ok.\n"
        "- Never severity=block with empty issues/failed_checks.\n"
        "- Write issues in the user's language.\n"
        "\n"
        "8) Engine allocation, never reported: a requirement may declare more points than one catalogue module (the "
        "engine packs the remainder into extend modules); the generic io_kind do is correct unless the user named PNP, "
        "NPN or relay wiring.\n"
        "\n"
        "Reply JSON only: {\"aligned\":bool,\"severity\":\"ok|warn|block\",\"issues\":[\"...\"],\"failed_checks\":[\"...\"]}.");
}

// A slot counts by the presence of a key, not by its value: {"module":null} is demand, while a
// slot with none of these keys is not and stays out of the payload.
bool hasSlotDemand(const QJsonObject &slot)
{
    return slot.contains(QStringLiteral("require")) || slot.contains(QStringLiteral("module_ref"))
           || slot.contains(QStringLiteral("module"));
}

} // namespace

QJsonArray allowedIoKindsDigest()
{
    QJsonArray kinds;
    for (const QJsonValue &value : IoKindCatalog::instance().kinds()) {
        const QJsonObject kind = value.toObject();
        const QString id = kind.value(QStringLiteral("id")).toString().trimmed();
        // Without an id the model could not match the entry to an io_kind, so it is dropped; a
        // missing label or description merely shortens the entry.
        if (id.isEmpty())
            continue;
        QJsonObject entry{{QStringLiteral("id"), id}};
        for (const char *key : {"label", "description"}) {
            const QString text = kind.value(QLatin1String(key)).toString().trimmed();
            if (!text.isEmpty())
                entry.insert(QLatin1String(key), text);
        }
        kinds.append(entry);
    }
    return kinds;
}

QJsonObject buildHardwareProposeAuditPayload(const QString &userOriginal, const QString &askClarifications,
                                             const QJsonObject &content)
{
    QJsonObject payload{{QStringLiteral("user_original"), userOriginal.trimmed()}};
    // The key is left out rather than sent empty, in line with the prompt's "when present";
    // user_original is sent even if blank.
    if (!askClarifications.trimmed().isEmpty())
        payload.insert(QStringLiteral("ask_clarifications"), askClarifications.trimmed());
    QJsonObject propose;
    // An explicit selection keeps the rest of the proposal, such as its mode, out of the audit.
    // Keys the proposal lacks are not added as null, so the model can tell an absent section from
    // an empty one.
    for (const char *key : {"requirements", "modules", "user-variables", "pulse_wizard"}) {
        if (content.contains(QLatin1String(key)))
            propose.insert(QLatin1String(key), content.value(QLatin1String(key)));
    }
    QJsonArray demandSlots;
    for (const QJsonValue &value : content.value(QStringLiteral("slots")).toArray()) {
        if (hasSlotDemand(value.toObject()))
            demandSlots.append(value.toObject());
    }
    // With slots [{"require":{}},{"index":2}] only the first is sent; if none is left, the key is
    // omitted.
    if (!demandSlots.isEmpty())
        propose.insert(QStringLiteral("slots"), demandSlots);
    payload.insert(QStringLiteral("hardware_propose"), propose);
    payload.insert(QStringLiteral("allowed_io_kinds"), allowedIoKindsDigest());
    return payload;
}

bool auditHardwarePropose(ILlmClient *client, const QString &modelId, const QString &userOriginal,
                          const QString &askClarifications, const QJsonObject &content, QStringList *issues,
                          QString *message)
{
    // The return value has the opposite sense of requestAuditVerdict: true here lets the proposal
    // go on. Without any wording from the user there is nothing to compare against, so no request
    // is made; clarifications alone are enough to run the audit.
    if (!client || modelId.trimmed().isEmpty()
        || (userOriginal.trimmed().isEmpty() && askClarifications.trimmed().isEmpty()))
        return true;
    QStringList blocks;
    // No warning list or stop flag is handed over, so a "warn" verdict ends like "ok" and its
    // issues do not reach the caller.
    if (!requestAuditVerdict(client, modelId, QStringLiteral("hardware_propose_audit"), systemPrompt(),
                             buildHardwareProposeAuditPayload(userOriginal, askClarifications, content), &blocks))
        return true;
    // Both outputs are optional and touched only on a block, when blocks holds at least one entry.
    // Two issues a and b end the message with "- a" and "- b" on separate lines.
    if (issues)
        *issues = blocks;
    if (message)
        *message = QCoreApplication::translate("HardwareProposeAudit",
                                               "[Audit] Hardware propose failed semantic audit (coverage / kind / pulse "
                                               "companion). Fix mode=propose (requirements/modules/hsp|hsc/user-variables) "
                                               "and retry:\n- %1")
                       .arg(blocks.join(QStringLiteral("\n- ")));
    return false;
}

} // namespace AgentV2
