/*
 * Reads the JSON of an intent extraction into a plain structure. Parsing does not fail: a missing
 * field or one of the wrong type becomes an empty text, an empty list, false or 0, so callers have
 * to check for the values they need.
 */
#include "SkillRouteResult.h"

#include <QJsonArray>

namespace AgentV2 {

namespace {

// Trimmed, not empty; with unique set, the first of equal texts (ignoring case) only.
QStringList texts(const QJsonValue &value, bool unique, const char *objectKey = nullptr)
{
    QStringList out;
    for (const QJsonValue &entry : value.toArray()) {
        // A value that is not a string converts to an empty text and is dropped by the next test.
        const QString text = (objectKey ? entry.toObject().value(QLatin1String(objectKey)) : entry).toString().trimmed();
        if (!text.isEmpty() && !(unique && out.contains(text, Qt::CaseInsensitive)))
            out << text;
    }
    return out;
}

} // namespace

IntentExtraction IntentExtraction::fromJson(const QJsonObject &object)
{
    IntentExtraction read;
    read.distilled_request = object.value(QStringLiteral("distilled_request")).toString().trimmed();
    read.execution_phase = object.value(QStringLiteral("execution_phase")).toString().trimmed();
    read.need_prior_requirement = object.value(QStringLiteral("need_prior_requirement")).toBool(false);
    read.intent_confidence = object.value(QStringLiteral("confidence")).toDouble(0);
    read.revision_targets = texts(object.value(QStringLiteral("revision_targets")), true);
    for (const QJsonValue &entry : object.value(QStringLiteral("plc_candidates")).toArray()) {
        const QJsonObject candidate = entry.toObject();
        QString name = candidate.value(QStringLiteral("name")).toString().trimmed();
        // The name may come under either key; "plc" is read only when "name" is blank, and a
        // candidate with neither is skipped.
        if (name.isEmpty())
            name = candidate.value(QStringLiteral("plc")).toString().trimmed();
        if (!name.isEmpty())
            read.plc_candidates.append({name, candidate.value(QStringLiteral("score")).toDouble(0)});
    }
    read.intent_skill_ids = texts(object.value(QStringLiteral("skills")), true);
    // Without usable skills, the "kind" of each plan step serves as the skill id. Two steps of
    // kind "st-edit" give that id once.
    if (read.intent_skill_ids.isEmpty())
        read.intent_skill_ids = texts(object.value(QStringLiteral("plan_steps")), true, "kind");
    const QJsonObject manifest = object.value(QStringLiteral("manifest")).toObject();
    // Repeats are kept here, unlike in the skill and revision lists.
    read.main_calls = texts(manifest.value(QStringLiteral("main_calls")), false);
    for (const QJsonValue &entry : manifest.value(QStringLiteral("tasks")).toArray()) {
        const QJsonObject task = entry.toObject();
        ManifestTask read_task;
        read_task.id = task.value(QStringLiteral("id")).toString().trimmed();
        read_task.task_fb = task.value(QStringLiteral("task_fb")).toString().trimmed();
        read_task.comment = task.value(QStringLiteral("comment")).toString().trimmed();
        if (read_task.comment.isEmpty())
            read_task.comment = task.value(QStringLiteral("duty")).toString().trimmed();
        read_task.depends_on_tasks = texts(task.value(QStringLiteral("depends_on_tasks")), false);
        // Either an id or a task_fb is enough to keep a task; an entry with only a comment or
        // dependencies is dropped.
        if (!read_task.id.isEmpty() || !read_task.task_fb.isEmpty())
            read.manifest_tasks.append(read_task);
    }
    return read;
}

} // namespace AgentV2
