/*
 * Builds the system prompt as a list of text sections joined by blank lines. The assemble method
 * fixes their order: core text first, then catalogue, targets, history, diagnosis and skills, with
 * the rules last. The matched skill ids choose the add-ons and playbooks, while the turn's extras
 * and the session state fill the target, history and diagnosis blocks. A helper with nothing to
 * say returns an empty string, which appendSection drops so that no gap is left in the prompt.
 */
#include "PromptAssembler.h"

#include "PlcTargetGate.h"
#include <agent/util/PromptBodies.h>

#include <agent/AgentV2Util.h>
#include <agent/plan/AgentSession.h>

#include <QCoreApplication>
#include <QJsonDocument>

#include <algorithm>

namespace AgentV2 {

namespace {

// The context name is part of the translation key, so a changed name or source text no longer
// finds its translation and the English source is used.
QString tr(const char *text)
{
    return QCoreApplication::translate("PromptAssembler", text);
}

bool containsSkill(const QStringList &ids, const char *skill)
{
    return std::any_of(ids.begin(), ids.end(), [skill](const QString &id) {
        return id.trimmed().compare(QLatin1String(skill), Qt::CaseInsensitive) == 0;
    });
}

// Skills that do not call for the PLC add-on by themselves. An id missing from this list counts as
// PLC work in needsPlcAddon, so a new skill gets the add-on until it is listed here.
bool isNeutralSkill(const QString &id)
{
    static const QStringList neutral = {QStringLiteral("hmi-edit"),     QStringLiteral("hmi-preview"),
                                        QStringLiteral("revise"),       QStringLiteral("general-qa"),
                                        QStringLiteral("attach-doc"),   QStringLiteral("ide-manual"),
                                        QStringLiteral("project-explore")};
    return neutral.contains(id.trimmed(), Qt::CaseInsensitive);
}

void appendAddon(QString &text, const QString &addon)
{
    if (!text.isEmpty())
        text += QStringLiteral("\n\n");
    text += addon;
}

// Keeps the first of equal paths and the given order; the comparison is case-sensitive. A missing
// or non-array value yields an empty list.
QStringList uniqueFramePaths(const QJsonValue &value)
{
    QStringList paths;
    for (const QJsonValue &entry : value.toArray()) {
        const QString path = entry.toString().trimmed();
        if (!path.isEmpty() && !paths.contains(path))
            paths << path;
    }
    return paths;
}

QString trimmedMember(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString().trimmed();
}

void appendSection(QStringList &sections, const QString &section)
{
    if (!section.isEmpty())
        sections << section;
}

} // namespace

PromptAssembler::PromptAssembler(const ISkillRouter *router, const PromptAssemblerOptions &options,
                                 RequestHistoryText requestHistory)
    : m_router(router), m_options(options), m_requestHistory(std::move(requestHistory))
{
}

// No match at all counts as PLC work. One non-neutral id is enough: hmi-edit with st-edit gives
// true, hmi-edit alone gives false, and a list of blank ids gives false too.
bool PromptAssembler::needsPlcAddon(const QStringList &matched)
{
    if (matched.isEmpty())
        return true;
    return std::any_of(matched.begin(), matched.end(), [](const QString &id) {
        return !id.trimmed().isEmpty() && !isNeutralSkill(id);
    });
}

QString PromptAssembler::coreSection(const QStringList &matched, InteractionMode mode)
{
    // Chat mode leaves before the skills are looked at, so no add-on can reach the read-only
    // prompt.
    if (mode == ChatMode)
        return PromptBodies::readOnlyPrompt();
    QString text = PromptBodies::agentCorePrompt().trimmed();
    if (needsPlcAddon(matched))
        appendAddon(text, PromptBodies::plcAddonPrompt().trimmed());
    if (PlcTargetGate::hasHmiSkill(matched))
        appendAddon(text, PromptBodies::hmiAddonPrompt().trimmed());
    // Reached only when the core prompt and the chosen add-ons all came back empty.
    if (text.isEmpty())
        return PromptBodies::combinedAgentPrompt();
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    return text;
}

QString PromptAssembler::targetSection(const QJsonObject &extras)
{
    const QString plc = trimmedMember(extras, "target_plc");
    const QString hmiRoot = trimmedMember(extras, "target_hmi_root");
    const QString hmiMode = trimmedMember(extras, "target_hmi_mode");
    const QStringList paths = uniqueFramePaths(extras.value(QStringLiteral("frame_paths")));
    // The HMI mode is left out of this test because it is printed only beside a root; a mode alone
    // produces no section.
    if (plc.isEmpty() && hmiRoot.isEmpty() && paths.isEmpty())
        return QString();
    QString text = tr("[This turn targets — IDE gate + user edit path, authoritative]\n");
    if (!plc.isEmpty())
        text += tr("- PLC: %1\n").arg(plc);
    // Without a mode the generic word is shown, so the root PLC_1/HMI reads "PLC_1/HMI (hmi)".
    if (!hmiRoot.isEmpty())
        text += tr("- HmiRoot: %1 (%2) — write only this root; embedded: PLC_x/HMI/screens|templates|dialogs/<id>; "
                   "standalone: {device}/screens|templates|dialogs/<id> (never {device}/HMI/...)\n")
                    .arg(hmiRoot, hmiMode.isEmpty() ? QStringLiteral("hmi") : hmiMode);
    if (!paths.isEmpty()) {
        text += tr("- Edit paths:\n");
        for (const QString &path : paths)
            text += QStringLiteral("  - %1\n").arg(path);
    }
    // Drops the newline of the last entry, so the blank line added by the final join stays a
    // single one.
    return text.trimmed();
}

// Stored requests alone are enough to bring in the history, but the previous turn's report is
// added only for a revise turn or when the route asks for prior requirements.
QString PromptAssembler::requirementHistorySection(const AgentSession &session, const SkillRouteResult &route,
                                                   bool revise) const
{
    const QJsonObject state = session.stateObject();
    const bool needPrior = route.intent.need_prior_requirement;
    const bool hasRequests = !state.value(QStringLiteral("user_requests")).toArray().isEmpty();
    if (!revise && !needPrior && !hasRequests)
        return QString();
    QStringList parts;
    // The callback defaults to an empty std::function, and calling that would throw.
    if (m_requestHistory)
        appendSection(parts, m_requestHistory(state).trimmed());
    if (revise || needPrior)
        appendSection(parts, AgentV2Util::previousTurnReportText(state).trimmed());
    return parts.join(QStringLiteral("\n\n"));
}

QString PromptAssembler::matchedSkillsSection(const QStringList &matched) const
{
    if (!m_router || matched.isEmpty())
        return QString();
    QString text = tr("[Matched skills this turn]\n");
    for (const QString &id : matched) {
        // A definition with an empty id means the router gave no usable skill for this id, so it
        // gets no heading.
        const SkillDefinition skill = m_router->skillById(id);
        if (skill.id.isEmpty())
            continue;
        text += QStringLiteral("\n### %1 (%2)\n").arg(skill.id, skill.name);
        text += skill.playbook_markdown.trimmed();
        // The split rule and completion criteria are printed only under sub-plan support; on a
        // skill without it they are ignored.
        if (skill.sub_plan_support) {
            text += tr("\n\n[Sub-plan support]\nThis Skill supports an in-step sub-plan: if the queue is not declared "
                       "yet, do short Discover for missing symbols then declare_sub_plan_steps(steps=[{target, "
                       "comment, …}]) (non-reused items need a duty comment); if the queue is already declared (Phase "
                       "B), do not re-declare — Write the current target; after each item call plan_substep_advance; "
                       "to revise a finished item use plan_substep_reopen; Write puts comment into the module.");
            if (!skill.sub_plan_rule.isEmpty())
                text += tr("\nSplit rule: %1").arg(skill.sub_plan_rule);
            if (!skill.sub_plan_completion.isEmpty())
                text += tr("\nCompletion criteria: %1").arg(skill.sub_plan_completion);
        }
        text += QLatin1Char('\n');
    }
    return text.trimmed();
}

AssembledPrompt PromptAssembler::assemble(const AgentSession &session, const TurnInput &input,
                                          const SkillRouteResult &route, InteractionMode mode)
{
    const QStringList &matched = route.matched_skill_ids;
    // Either signal makes this a revise turn: the routed phase or a matched revise skill. The flag
    // then widens both the history section and the diagnosis condition below.
    const bool revise = route.intent.execution_phase.trimmed().compare(QLatin1String("follow_up_revise"),
                                                                      Qt::CaseInsensitive) == 0
        || containsSkill(matched, "revise");

    QStringList sections{coreSection(matched, mode)};
    if (m_options.includeSkillCatalog && m_router)
        appendSection(sections, m_router->skillCatalogText());
    appendSection(sections, targetSection(input.extras));
    appendSection(sections, requirementHistorySection(session, route, revise));

    // A report sent with the turn wins over the one kept in the session, which is read only when
    // the turn's is missing, not an object or empty.
    QJsonObject report = input.extras.value(QStringLiteral("diagnosis_report")).toObject();
    if (report.isEmpty())
        report = session.diagnosisReport();
    // On turns that neither edit ST code nor revise, an existing report stays out of the prompt,
    // since its text narrows the edit scope.
    if ((containsSkill(matched, "st-edit") || revise) && !report.isEmpty())
        sections << tr("[Prior diagnosis report — machine scope for this fix turn]\nUse suspects[] and "
                       "suggested_edits[] as the edit scope. Do not rewrite unrelated modules. forced=true evidence "
                       "is contrast-only. Do not paste this JSON back to the user.\n%1")
                        .arg(QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Compact)));

    if (m_options.includeMatchedSkills)
        appendSection(sections, matchedSkillsSection(matched));
    appendSection(sections, m_options.projectRules.trimmed());
    appendSection(sections, m_options.customRules.trimmed());
    return {sections.join(QStringLiteral("\n\n")), QJsonArray()};
}

} // namespace AgentV2
