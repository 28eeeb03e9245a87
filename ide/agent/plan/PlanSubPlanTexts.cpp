/*
 * Writes the prompt text for a step that works through a queue of sub-steps. subPlanBlock chooses
 * between two phases: split the work while no queue is declared, then handle the current target.
 * queueCompleteHint covers the time after the last item, when further writes are refused.
 */
#include "PlanOrchestrator.h"

#include <QCoreApplication>

using AgentV2::PlanStep;
using AgentV2::PlanSubStep;

namespace PlanOrchestrator {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("PlanOrchestrator", text);
}

// The current item shows the arrow whatever its status, so this test comes first; a status other
// than 2 or 3 leaves the box empty.
QString itemMark(const PlanSubStep &item, bool current)
{
    if (current)
        return QStringLiteral("->");
    if (item.status == 2)
        return QStringLiteral("[x]");
    if (item.status == 3)
        return QStringLiteral("[~]");
    return QStringLiteral("[ ]");
}

// The arg call binds to the middle text alone, so the scope is filled in there before the pieces
// are joined.
QString phaseA(const PlanStep &step)
{
    return tr("Phase A (split): short Discover for missing symbols only → declare_sub_plan_steps(steps=[{target, comment, "
              "…}]). No Write before declare. Non-reused need comment. reused:true only if Glob/ListCatalog already "
              "proved the path exists (design-shared ≠ reused). Pins: see [Catalog cache] (do not re-ListCatalog/Lookup "
              "cached symbols).\n")
           + tr("Split rule (default): Shared → SubFB → TaskFB (scope=%1 last); reused:true only if Glob/ListCatalog "
                "already proved the path exists (design-shared ≠ reused).\n")
                 .arg(step.scope)
           + tr("Status: not split yet.\n");
}

// Needs at least one sub-step and a cursor of 0 or more; subPlanBlock ensures both by sending
// undeclared steps to phaseA.
QString phaseB(const PlanStep &step)
{
    const int count = step.subSteps.size();
    // The cursor may stand one past the end when the queue is complete. With 3 items and
    // currentSubStep 3 it is bounded to 2, so the heading says #3, while the loop compares the
    // unbounded value and marks no row with an arrow.
    const int cursor = qBound(0, step.currentSubStep, count - 1);
    QString text = tr("Phase B (current target only). Do not re-declare. Pins/types: [Catalog cache] / "
                      "user_type_manifest. Write current target now.\n");
    text += tr("Queue (%1 items, current #%2):\n").arg(count).arg(cursor + 1);
    for (int i = 0; i < count; ++i) {
        const PlanSubStep &item = step.subSteps.at(i);
        text += QStringLiteral("  %1 %2%3%4\n")
                    .arg(itemMark(item, i == step.currentSubStep), item.target,
                         item.kind.isEmpty() ? QString() : QStringLiteral(" [%1]").arg(item.kind),
                         item.reused ? QStringLiteral(" [reused]") : QString());
    }
    // Returning here keeps a finished queue from naming its last item as the current target.
    if (step.currentSubStep >= count)
        return text + tr("Status: queue complete → system auto-advances PLAN step (revise: plan_substep_reopen).\n");
    const PlanSubStep &current = step.subSteps.at(cursor);
    text += tr("Current target=%1. Advance: Write/StrReplace with lint_clean=true → plan_substep_advance(summary=\"…\") "
               "(optional ReadLints(build=true, path=%1) if compile was not attached). Revise: plan_substep_reopen.\n")
                .arg(current.target);
    if (!current.comment.trimmed().isEmpty())
        text += tr("Duty comment: %1 (inject into Write comment if omitted).\n").arg(current.comment.trimmed());
    return text;
}

} // namespace

QString subPlanBlock(const QVector<PlanStep> &steps, int index)
{
    if (index < 0 || index >= steps.size())
        return QString();
    const PlanStep &step = steps.at(index);
    if (!isSubPlanStep(step.skill, step.layer.trimmed()))
        return QString();
    const QString phase = subPlanUndeclared(step) ? phaseA(step) : phaseB(step);
    return (QStringLiteral("[In-step sub-plan]\n") + phase).trimmed();
}

QString queueCompleteHint(const AgentV2::PlanStepPosition &position)
{
    QString text = tr("[HINT — sub-step queue complete]\nWhen evidence is ready the system auto-advances this PLAN step; "
                      "do not Write/StrReplace/Delete again. If still on this step, call plan_advance(summary=\"…\") alone; "
                      "to revise a finished item first call plan_substep_reopen.\n");
    // A negative nextIndex means no step follows. Otherwise it is zero-based: 2 of 5 steps reads
    // "#3/5". Title and skill are filled last, in one call, so percent signs in them are left
    // alone.
    if (position.nextIndex < 0)
        text += tr("This is the last step: the system may finish it automatically, or call plan_advance.\n");
    else
        text += tr("Next step: #%1/%2 \"%3\" (%4).\n")
                    .arg(position.nextIndex + 1)
                    .arg(position.stepCount)
                    .arg(position.nextTitle, position.nextSkill);
    return text.trimmed();
}

} // namespace PlanOrchestrator
