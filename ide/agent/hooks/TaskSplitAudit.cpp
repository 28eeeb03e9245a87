/*
 * Asks an audit model whether the tasks of a planned route fit what the user asked for, before the
 * plan starts. auditTaskSplit gathers the user's own words, the skills, the tasks and the Main
 * calls into one JSON payload and sends it with a fixed prompt through requestAuditVerdict. Only a
 * verdict against the split stops the plan; whatever keeps the audit from running lets it start.
 * Nothing is kept between calls.
 */
#include "TaskSplitAudit.h"

#include "AuditExchange.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

namespace AgentV2 {

namespace {

// The prompt refers to the payload by key (user_original, distilled_request, skills, tasks,
// main_calls), so a key renamed in auditTaskSplit or taskArray has to be renamed here too. The
// text is also the lookup key for its translation, so an edited prompt no longer finds an existing
// one.
QString systemPrompt()
{
    return QCoreApplication::translate(
        "PlantSpecAuditHook",
        "You audit PLC IDE task splitting (manifest.tasks) BEFORE plan execution.\n"
        "Each task = one Main-called task-level FB (control domain), NOT a SubFB/state step.\n"
        "Inputs: user_original, distilled_request, skills, tasks[{id,task_fb,comment}], main_calls.\n"
        "PRIMARY source of truth is user_original (chat text plus attached requirement file bodies when present). "
        "distilled_request is only a secondary summary — do not ignore material capabilities that appear in user_original "
        "but were omitted from distilled_request.\n"
        "Check:\n"
        "- Number of independent control domains vs user_original (single domain -> usually 1 task; clear "
        "multi-station/line -> tasks>=2).\n"
        "- Each task comment covers that domain's key duty; tasks>=2 need non-empty comments.\n"
        "- Must NOT split by state-machine steps / shared helpers into tasks.\n"
        "- If user needs hardware/IO config and skills lack hardware-config, note as issue.\n"
        "Reply JSON only: {\"aligned\":bool,\"issues\":[\"...\"],\"severity\":\"block\"|\"warn\",\"failed_checks\":[\"...\"]}.\n"
        "- severity=block only for clear missing domain, wrong split, or empty multi-task comments.\n"
        "- When boundary is fuzzy, prefer severity=warn and aligned=true (do not block).\n"
        "- Never set severity=block with empty issues/failed_checks.\n"
        "- issues in the user's language.");
}

// Empty comments are sent as they are and not left out, because the prompt asks the model to
// object to them when there are two or more tasks. The tasks keep their order.
QJsonArray taskArray(const QVector<ManifestTask> &tasks)
{
    QJsonArray array;
    for (const ManifestTask &task : tasks)
        array.append(QJsonObject{{QStringLiteral("id"), task.id},
                                 {QStringLiteral("task_fb"), task.task_fb},
                                 {QStringLiteral("comment"), task.comment},
                                 {QStringLiteral("depends_on_tasks"), QJsonArray::fromStringList(task.depends_on_tasks)}});
    return array;
}

} // namespace

QString userOriginalText(const QString &requestText, const QJsonValue &userContent)
{
    const QString request = requestText.trimmed();
    // Content may be one string or an array of parts. A blank string falls back to the request
    // text, as does content that is neither.
    if (userContent.isString()) {
        const QString text = userContent.toString().trimmed();
        return text.isEmpty() ? request : text;
    }
    if (!userContent.isArray())
        return request;
    QStringList texts;
    for (const QJsonValue &part : userContent.toArray()) {
        const QJsonObject object = part.toObject();
        const QString text = object.value(QStringLiteral("text")).toString().trimmed();
        // Only non-blank parts of type "text" are taken; other kinds of part are skipped. Text
        // parts "A " and "B" with an image part between them give "A", a blank line, then "B".
        if (part.isObject() && object.value(QStringLiteral("type")).toString() == QLatin1String("text") && !text.isEmpty())
            texts << text;
    }
    return texts.isEmpty() ? request : texts.join(QStringLiteral("\n\n"));
}

bool auditTaskSplit(ILlmClient *client, const QString &modelId, const QString &requestText, const QJsonValue &userContent,
                    const SkillRouteResult &route, QString *message, const bool *stopRequested)
{
    // With no client, no model id or no tasks there is nothing to audit, and the plan may start.
    // The client is checked here before it is handed on.
    if (!client || modelId.trimmed().isEmpty() || route.intent.manifest_tasks.isEmpty())
        return true;
    // user_original goes in even when it is empty, since the prompt treats it as the main source
    // of truth.
    QJsonObject payload{{QStringLiteral("audit_scope"), QStringLiteral("manifest")},
                        {QStringLiteral("user_original"), userOriginalText(requestText, userContent)},
                        {QStringLiteral("skills"), QJsonArray::fromStringList(route.matched_skill_ids)},
                        {QStringLiteral("tasks"), taskArray(route.intent.manifest_tasks)},
                        {QStringLiteral("main_calls"), QJsonArray::fromStringList(route.intent.main_calls)}};
    // The summary is only a secondary source, so a blank one is left out instead of being sent as
    // an empty field.
    const QString distilled = route.intent.distilled_request.trimmed();
    if (!distilled.isEmpty())
        payload.insert(QStringLiteral("distilled_request"), distilled);
    QStringList issues;
    // False means no objection to act on, so the plan starts; issues is read only after true.
    if (!requestAuditVerdict(client, modelId, QStringLiteral("manifest_audit"), systemPrompt(), payload, &issues, nullptr,
                             stopRequested))
        return true;
    // The caller's string is written only on a block and otherwise keeps its old content, so the
    // return value has to be tested first. The template supplies the first dash and the join the
    // others: issues "a" and "b" become two lines, "- a" and "- b".
    if (message)
        *message = QCoreApplication::translate("PlantSpecAuditHook",
                                               "[Audit] Task split does not match the user's request; plan was not "
                                               "started. Revise the request or task comments and try again:\n- %1")
                       .arg(issues.join(QStringLiteral("\n- ")));
    return false;
}

} // namespace AgentV2
