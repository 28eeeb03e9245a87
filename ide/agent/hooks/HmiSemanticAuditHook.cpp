/*
 * Checks at a plan advance or at the end of a turn whether the HMI that was written matches what
 * was asked for, and blocks when it does not. run lets hmiAuditRecords decide whether there is
 * anything to audit; audit then builds the digest, derives the page navigation findings from it,
 * and sends both with the duty texts to a model. The navigation findings block by themselves,
 * whatever the model answers. blockDecision words the refusal and becomes stricter once the
 * records show repeated refusals, while warnings alone only leave a message in the session.
 */
#include "HmiSemanticAuditHook.h"

#include "AuditExchange.h"
#include "HmiAuditGate.h"
#include "HmiPageNav.h"
#include "HmiProjectDigest.h"

#include <agent/AgentV2Util.h>
#include <agent/plan/AgentSession.h>

#include <QCoreApplication>

namespace AgentV2 {

namespace {

constexpr int kMaxBindable = 300;

// Free functions have no tr() of their own; this one looks texts up under the fixed context
// "HmiSemanticAuditHook", which translation files must use too.
QString tr(const char *text)
{
    return QCoreApplication::translate("HmiSemanticAuditHook", text);
}

bool isPlanAdvance(const QString &name)
{
    return AgentV2Util::isToolNamed(name, "plan_advance") || AgentV2Util::isToolNamed(name, "plan_substep_advance");
}

// The pointer refers into context.plan and is valid only as long as that plan is unchanged. It is
// null without an active plan or when the index is outside the steps, for example index 3 in a
// plan of 3.
const PlanStep *currentStep(const HookContext &context)
{
    const int index = context.stepIndex;
    return context.planActive && index >= 0 && index < context.plan.steps.size() ? &context.plan.steps.at(index) : nullptr;
}

// The prompt refers to payload keys by name, such as hmi_digest, page_nav, user_original,
// distilled_request and step_duty, so renaming one in audit means changing it here. The whole text
// goes through translation, and a translated version must keep those keys and the JSON reply
// format unchanged.
QString systemPrompt()
{
    return tr("You are a checklist auditor for HMI operator screens in a PLC IDE.\n"
              "CORE: score whether hmi_digest matches extractable deliverables in the duty sources (user request / "
              "this-step comment), not whether files were merely touched.\n"
              "PRIMARY duty: user_original, distilled_request, step_duty. Do not invent screens, widgets or tags beyond "
              "those sources; exception: when page_nav.applies is true, each page still needs a way to another page (a "
              "Next/Back control, or a MenuBar on the page or its template) even if the user did not ask.\n"
              "Machine checks already passed (unknown variables, illegal script syntax, missing scriptId, LOC-001); do not "
              "re-check existence or JSON validity.\n"
              "Only score: binding_match (a wrong business tag, e.g. a Run lamp bound to Fault); completeness against the "
              "stated UI (a requested lamp, button or value is missing); script_intent (an onOpen or button script writes "
              "the wrong tag or polarity); action_match (Start writes Stop, wrong polarity); navigation (a goto target "
              "exists but is the wrong screen); nav_roundtrip (with two or more screens of kind page, every page must be "
              "able to open another page and a jump A->B needs a way back on B; a way is a click gotoScreen, a click "
              "prevScreen, or a MenuBar on that page or its template whose items include the target; empty items use the "
              "HMI nav; page_nav.edges with cmd nav already count; a project nav without a MenuBar does not count; one "
              "page -> skip); setpoint_coverage (tags created or used in this turn that are clearly writable setpoints — "
              "recipe id, setpoint/target, hold or timer values, HH/LL limits, operator reset — must have a writable UI "
              "path: a Numeric, Button, Toggle or similar element bound for write/toggle/momentary, or a settings/second "
              "page reachable from the main page; tags only plus PV monitoring fail; this is not a skippable "
              "deliverable); process_scene_gate (a custom Scene element with process art from resources/*.svg when the "
              "duty did not ask for equipment art, a P&ID or process animation fails; the built-in Scene_* and small SVG "
              "buttons are fine); locale_fit (a missing defaultLang translation, an empty string for a language of "
              "languages, hard-coded text while locales are in use, or textKey/messageKey texts that do not match the "
              "duty; locale_fit alone MUST be severity=warn with aligned=true; never block solely for locale).\n"
              "page_nav is a machine hint. If page_nav.applies is true and page_nav.missing is not empty, you MUST fail "
              "nav_roundtrip (aligned=false, severity=block, failed_checks includes nav_roundtrip).\n"
              "Do NOT audit layout, pixels, colours, click-target size, process safety or emergency stops, process "
              "interlocks or state machines in HMI scripts, or truly unused monitoring-only tags that are not setpoints "
              "from the duty or the digest.\n"
              "Reply with JSON only, no markdown: {\"aligned\":bool,\"issues\":[\"...\"],\"severity\":\"ok\"|\"warn\"|"
              "\"block\",\"failed_checks\":[\"...\"]}.\n"
              "- Vague/empty duty with no extractable UI points -> aligned=true, severity=ok, empty issues (do NOT "
              "invent), unless page_nav.missing is not empty or setpoint_coverage/process_scene_gate fails on digest "
              "evidence.\n"
              "- Clear deliverable missing, only partial, wrong binding/polarity/script intent, nav_roundtrip fail, "
              "setpoint_coverage fail, or process_scene_gate fail -> aligned=false, severity=block, actionable issues with "
              "screen id + element/script id + what is wrong + what it should be. Partial work MUST block.\n"
              "- locale_fit only (missing default translation / incomplete languages coverage / off-topic copy) -> "
              "aligned=true, severity=warn, failed_checks includes locale_fit, actionable issues (key + lang + what is "
              "missing).\n"
              "- Full coverage -> aligned=true, severity=ok. Do not default to warn.\n"
              "- severity=warn only for locale_fit or non-blocking naming/copy notes; never empty issues+warn.\n"
              "- Never set severity=block with empty issues/failed_checks.\n"
              "- issues/failed_checks in the user's language.");
}

} // namespace

// Counts the latest unbroken run of advances refused by this audit, walking backwards. Records of
// other tools are stepped over, so refused advance, write, refused advance gives 2.
int countAuditMisalignedAdvances(const QJsonArray &records)
{
    int count = 0;
    for (int i = records.size() - 1; i >= 0; --i) {
        const QJsonObject record = records.at(i).toObject();
        if (!isPlanAdvance(record.value(QStringLiteral("name")).toString()))
            continue;
        // An advance that succeeded, or failed for a different reason, ends the run, so refusals
        // from before it no longer count.
        if (record.value(QStringLiteral("ok")).toBool()
            || !AgentV2Util::isToolNamed(AgentV2Util::toolResultErrorCode(record.value(QStringLiteral("result")).toString()),
                        "audit_misaligned"))
            break;
        ++count;
    }
    return count;
}

HookDecision HmiSemanticAuditHook::run(HookContext &context)
{
    QJsonArray records;
    // hmiAuditRecords fills records and applies the digestible-write test; when it returns false,
    // an empty decision is returned and no model is asked.
    return hmiAuditRecords(context, m_stage, hasDigestibleHmiWrites, &records) ? audit(context, records) : HookDecision();
}

HookDecision HmiSemanticAuditHook::audit(const HookContext &context, const QJsonArray &records) const
{
    if (!m_client || m_modelId.trimmed().isEmpty())
        return {};
    const QString summary = hmiChangeSummary(records);
    // The summary also lists failed writes and deletes, so the second test is needed to make sure
    // that at least one write succeeded on a digestible path.
    if (summary.isEmpty() || hmiWrittenPaths(records).isEmpty())
        return {};
    QStringList bindable;
    QJsonObject digest = buildHmiDigestFromProject(m_toolContext, hmiAuditPaths(records, m_toolContext), &bindable);
    QString source = QStringLiteral("ide");
    // The project is preferred because it shows the state after all edits; the traces hold only
    // what the calls sent. source tells the model which of the two it is looking at.
    if (digest.isEmpty()) {
        digest = buildHmiDigestFromTraces(records, &bindable);
        source = QStringLiteral("tool_traces");
    }
    if (digest.isEmpty())
        return {};
    // The list is cut only after the digest is complete, so the first 300 names met are the ones
    // that reach the model.
    bindable = bindable.mid(0, kMaxBindable);
    QStringList navFindings;
    const QJsonObject pageNav = buildPageNavReport(digest, &navFindings);

    // These keys are sent even when their value is empty; the ones below are added only when they
    // have content, so the model does not take a blank duty for a real one.
    QJsonObject payload{{"audit_scope", m_stage == 1 ? "hmi_plan_advance" : "hmi_turn_exit"},
                        {"user_original", context.userText.trimmed()},
                        {"matched_skills", QJsonArray::fromStringList(context.matchedSkills)},
                        {"change_summary", summary},
                        {"hmi_digest", digest},
                        {"page_nav", pageNav},
                        {"has_code_bodies", true},
                        {"code_bodies_source", source}};
    if (!context.distilledRequest.trimmed().isEmpty())
        payload.insert(QStringLiteral("distilled_request"), context.distilledRequest.trimmed());
    // Without a current step there is no step_duty, and the user's request carries the duty.
    const PlanStep *step = currentStep(context);
    if (step && !step->comment.trimmed().isEmpty())
        payload.insert(QStringLiteral("step_duty"), step->comment.trimmed());
    if (!context.stepSkillId.trimmed().isEmpty())
        payload.insert(QStringLiteral("plan_step_skill"), context.stepSkillId.trimmed());
    if (!bindable.isEmpty())
        payload.insert(QStringLiteral("bindable_vars"), QJsonArray::fromStringList(bindable));

    QStringList issues;
    QStringList warnings;
    // The model is asked even when navigation findings already force a block, so that the refusal
    // can list both kinds of problem at once.
    const bool blocked = requestAuditVerdict(m_client, m_modelId, QStringLiteral("hmi_semantic_audit"), systemPrompt(),
                                             payload, &issues, &warnings);
    // Prepending from the last finding to the first keeps their order: findings F1, F2 and issue X
    // give F1, F2, X. A finding the model repeated word for word is not added twice.
    for (int i = navFindings.size() - 1; i >= 0; --i) {
        if (!issues.contains(navFindings.at(i)))
            issues.prepend(navFindings.at(i));
    }
    if (blocked || !navFindings.isEmpty())
        return blockDecision(issues, records);
    // Warnings need a session to be written to; without one they are dropped and the result is an
    // empty decision.
    if (warnings.isEmpty() || !context.session)
        return {};
    HookDecision decision;
    decision.message = tr("[Audit warn] Locale / translation issues (non-blocking; fix if easy):\n- %1")
                           .arg(warnings.join(QStringLiteral("\n- ")));
    // The same text goes into the session and into the returned decision, which is not a blocking
    // one.
    context.session->appendSystem(decision.message);
    return decision;
}

HookDecision HmiSemanticAuditHook::blockDecision(const QStringList &issues, const QJsonArray &records) const
{
    // The count covers refusals already in the records, not the one being made now, so the third
    // refusal in a row is the first to use the stricter wording. It asks for changes to the listed
    // ids only, instead of another rewrite of the screen.
    const bool repeated = countAuditMisalignedAdvances(records) >= 2;
    QString text;
    if (m_stage == 1)
        text = repeated ? tr("[Audit] HMI still does not match after repeated fixes; do NOT rewrite the whole screen. Fix "
                             "only the listed element/script ids, or ask the user. Do NOT plan_advance:\n- %1")
                        : tr("[Audit] HMI does not match the user's request; do NOT plan_advance. Write the same screen "
                             "JSON (Upsert scripts/tags if needed), then retry:\n- %1");
    else
        text = repeated ? tr("[Audit] HMI still does not match after repeated fixes; do NOT rewrite the whole screen or end "
                             "the turn. Fix only the listed element/script ids, or ask the user:\n- %1")
                        : tr("[Audit] HMI does not match the user's request; do NOT end the turn. Write the same screen "
                             "JSON (Upsert scripts/tags if needed), then ReadLints:\n- %1");
    const QString message = text.arg(issues.join(QStringLiteral("\n- ")));
    // This must stay the code that countAuditMisalignedAdvances looks for, otherwise repeated
    // refusals would not be recognised.
    const QString code = QStringLiteral("audit_misaligned");
    return HookDecision::block(
        code, message,
        m_stage == 1 ? AgentV2Util::toolErrorJson(code, tr("Semantic audit blocked plan_advance."), message) : QString());
}

} // namespace AgentV2
