/*
 * Builds plan steps and JSON values for tests in one line, and turns JSON back into compact text
 * for comparing as strings.
 */
#pragma once

// Hand-made plan records for the plan tests.

#include <agent/plan/ExecutionPlan.h>

#include <QJsonArray>
#include <QJsonDocument>

inline AgentV2::PlanStep planStep(const QString &skill, const QString &title,
                                  AgentV2::PlanStepStatus status = AgentV2::PlanStepStatus::Pending,
                                  const QString &layer = {}, const QString &scope = {}, const QString &comment = {})
{
    // Members without a parameter, such as the id, artifacts and sub-steps, keep the defaults of
    // PlanStep; a test sets them afterwards.
    AgentV2::PlanStep step;
    step.skill = skill;
    step.title = title;
    step.status = status;
    step.layer = layer;
    step.scope = scope;
    step.comment = comment;
    return step;
}

inline QJsonObject jsonObject(const char *text)
{
    // Text that does not parse, or holds no object, gives an empty object without an error.
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Objects and arrays as compact JSON, null as "null", anything else as its text.
inline QString compactJson(const QJsonValue &value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return value.isNull() ? QStringLiteral("null") : value.toVariant().toString();
}
