/*
 * Validates a declared list of sub-steps and answers with an error the model can correct or with a
 * count. Nothing is stored here: the arguments are read, checked in order (array, non-empty, a
 * comment for new work, at least one usable target) and dropped. The first check that fails
 * decides the answer.
 */
#include "DeclareSubPlanStepsTool.h"

#include "ToolJson.h"
#include "ToolNames.h"

#include <QCoreApplication>

QString DeclareSubPlanStepsTool::name() const
{
    return ToolNames::DeclareSubPlanSteps;
}

QString DeclareSubPlanStepsTool::displayName() const
{
    return QCoreApplication::translate("QObject", "Declare in-step sub-plan");
}

QString DeclareSubPlanStepsTool::execute(const QJsonObject &arguments)
{
    // An absent "steps" reads as an undefined value, so it fails the array test just as a string
    // or an object does.
    const QJsonValue steps = arguments.value(QStringLiteral("steps"));
    if (!steps.isArray())
        return missingParamsError({QStringLiteral("steps")},
                                  {QStringLiteral("steps: array of {target, comment, kind?, reused?}")});
    // An empty array has its own code, because the model has to do its discovery first rather than
    // repair the argument's shape.
    if (steps.toArray().isEmpty())
        return compactJson(AiOutcome::failure(QStringLiteral("empty_sub_plan"),
                                              QCoreApplication::translate(
                                                  "QObject", "declare_sub_plan_steps requires a non-empty steps array. "
                                                             "Do Discover first, then declare the sub-step queue for "
                                                             "this step."))
                               .toJson());
    int counted = 0;
    for (const QJsonValue &value : steps.toArray()) {
        const QJsonObject item = value.toObject();
        // An item without a target is skipped, not refused; one that is not an object reads as an
        // empty object and goes the same way.
        if (!toolArgHasText(item, QStringLiteral("target")))
            continue;
        ++counted;
        const bool reused = item.value(QStringLiteral("reused")).toBool(false);
        QString comment = item.value(QStringLiteral("comment")).toString().trimmed();
        // "title" stands in for a missing or blank comment, so {target: "A", title: "Timer"}
        // passes.
        if (comment.isEmpty())
            comment = item.value(QStringLiteral("title")).toString().trimmed();
        // Reused items may go without a comment. The first new item lacking one ends the check, so
        // later items are not reported in the same answer.
        if (!reused && comment.isEmpty())
            return compactJson(
                AiOutcome::failure(QStringLiteral("missing_sub_plan_comment"),
                                   QCoreApplication::translate(
                                       "QObject", "Each non-reused sub-step requires comment (1–3 sentences: what this "
                                                  "FB owns / does not). Missing for target=%1")
                                       .arg(item.value(QStringLiteral("target")).toString().trimmed()))
                    .toJson());
    }
    // Reached when the array had items but none with a target: [{comment: "x"}] ends here, while
    // [{target: "A", comment: "x"}, {comment: "y"}] passes with count 1.
    if (counted == 0)
        return missingParamsError({QStringLiteral("target")}, {QStringLiteral("each step item needs a non-empty target")});
    return compactJson(QJsonObject{
        {QStringLiteral("ok"), true},
        {QStringLiteral("status"), QStringLiteral("handled_by_agent_loop")},
        {QStringLiteral("count"), counted},
        {QStringLiteral("note"),
         QCoreApplication::translate("QObject", "declare_sub_plan_steps is handled by AgentLoop: the queue is persisted "
                                                "to the current step; comment is injected into the current sub-step "
                                                "prompt and filled into Write.")}});
}
