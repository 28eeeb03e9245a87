/*
 * Works out which tool names one model round is offered from the loop's current plan position.
 * Without a current step the matched skills decide; with one, its effective skill does, while the
 * verify step and an undeclared sub-plan return early with fixed lists. Names are gathered through
 * addMissing, so a tool that a skill already prefers keeps its place and is not listed twice. The
 * result is not stored but derived from the turn's records, the plan and the lint grant at each
 * call.
 */
#include "AgentLoop.h"

#include <agent/AgentV2Util.h>
#include <agent/PlanOrchestrator.h>
#include <agent/util/ISkillRouter.h>

namespace AgentV2 {

namespace {

void addMissing(QStringList &names, const QStringList &wanted)
{
    for (const QString &name : wanted)
        if (!names.contains(name, Qt::CaseInsensitive))
            names << name;
}

QStringList subPlanTools()
{
    return {QStringLiteral("declare_sub_plan_steps"), QStringLiteral("plan_substep_advance"),
            QStringLiteral("plan_substep_reopen")};
}

} // namespace

// The tools a plan round offers: the verification step only reads and builds
// (and repairs while a grant is open), an undeclared sub-plan only discovers,
// otherwise the step skill's preferred tools with the plan's control tools.
QStringList AgentLoop::roundToolNames() const
{
    const bool buildCheck = AgentV2Util::buildCheckPending(m_turnToolRecords, m_turnHasWrites);
    QStringList names;
    // Restriction accumulates over calls: one skill with restrict_tools among several matched ones
    // restricts the whole offer, whatever their order.
    const auto addPreferred = [&](const QString &skillId, bool *restricts) {
        const SkillDefinition skill = m_deps.skillRouter->skillById(skillId);
        addMissing(names, skill.preferred_tools);
        *restricts = *restricts || skill.restrict_tools;
    };
    if (!hasCurrentStep()) {
        bool restricts = false;
        if (m_deps.skillRouter)
            for (const QString &id : m_matchedSkillIds)
                addPreferred(id, &restricts);
        // A restricted offer gets no findtool below, so ReadLints has to be named here while a
        // build check is pending.
        if (restricts && buildCheck)
            addMissing(names, {QStringLiteral("ReadLints")});
        if (!restricts && !names.contains(QStringLiteral("ListCatalog"), Qt::CaseInsensitive))
            addMissing(names, {QStringLiteral("findtool")});
        addMissing(names, {QStringLiteral("ask_user")});
        return names;
    }
    const PlanStep &step = m_plan.steps[m_currentStepIndex];
    const QString domain = PlanOrchestrator::effectiveStepSkill(step);
    if (domain == PlanOrchestrator::verifyStepId()) {
        names = QStringList{QStringLiteral("ReadLints"), QStringLiteral("Read"), QStringLiteral("Glob")};
        if (m_lintFailureWriteGrant)
            names << QStringLiteral("Write") << QStringLiteral("Upsert") << QStringLiteral("StrReplace")
                  << QStringLiteral("Create") << QStringLiteral("Delete") << QStringLiteral("Rename");
        return names;
    }
    const bool subPlan = PlanOrchestrator::isSubPlanStep(step.skill, step.layer);
    // A negative currentSubStep means that no sub-step is active yet. Returning here leaves out
    // the skill's preferred tools and plan_advance, so declare_sub_plan_steps is the one plan
    // control offered.
    if (subPlan && step.currentSubStep < 0)
        return {QStringLiteral("Glob"),           QStringLiteral("ListCatalog"), QStringLiteral("LookupBlockPins"),
                QStringLiteral("Read"),           QStringLiteral("ReadBackup"),  QStringLiteral("declare_sub_plan_steps"),
                QStringLiteral("ask_user")};
    bool restricts = false;
    if (m_deps.skillRouter)
        addPreferred(domain, &restricts);
    if (restricts && buildCheck)
        addMissing(names, {QStringLiteral("ReadLints")});
    if (!restricts && !names.contains(QStringLiteral("ListCatalog"), Qt::CaseInsensitive))
        addMissing(names, {QStringLiteral("findtool")});
    addMissing(names, {QStringLiteral("ask_user"), QStringLiteral("plan_advance")});
    if (subPlan)
        addMissing(names, subPlanTools());
    return names;
}

} // namespace AgentV2
