/*
 * Turns the JSON result of a build into groups of artifact paths relative to a plan step. Paths
 * come from two sources: those the result states itself, and the default paths of plan artifacts
 * whose names occur in error messages. Both are merged without duplicates and handed to
 * bucketArtifactPath. Errors that lead to no path show up as a count instead.
 */
#include <agent/AgentV2Util.h>
#include <agent/plan/ExecutionPlan.h>

#include <QSet>

namespace AgentV2Util {

bool isErrorSeverity(const QString &severity)
{
    // A missing severity reads as an empty string and counts as an error, so such a diagnostic
    // isn't dropped.
    const QString text = severity.trimmed();
    return text.isEmpty() || text.compare(QLatin1String("error"), Qt::CaseInsensitive) == 0
           || text.compare(QLatin1String("fatal"), Qt::CaseInsensitive) == 0;
}

void collectErrorDiagnostics(const QJsonArray &diagnostics, QStringList *paths, QStringList *messages, int *unattributed)
{
    for (const QJsonValue &value : diagnostics) {
        if (!value.isObject())
            continue;
        const QJsonObject diagnostic = value.toObject();
        if (!isErrorSeverity(diagnostic.value(QStringLiteral("severity")).toString()))
            continue;
        const QString path = diagnostic.value(QStringLiteral("path")).toString();
        const QString message = diagnostic.value(QStringLiteral("message")).toString();
        if (!path.trimmed().isEmpty())
            paths->append(path);
        if (!message.trimmed().isEmpty())
            messages->append(message);
        // An error with a message but no path isn't counted yet, because the message may still
        // name an artifact.
        if (path.trimmed().isEmpty() && message.trimmed().isEmpty())
            ++*unattributed;
    }
}

CompileErrorAttribution attributeCompileErrors(const QString &buildResultText, const AgentV2::ExecutionPlan &plan,
                                               int stepIndex)
{
    CompileErrorAttribution attribution;
    QJsonObject result;
    if (!parseJsonObject(buildResultText.trimmed(), &result)) {
        // Text that doesn't parse still reports one error, so the caller doesn't get an empty
        // attribution.
        attribution.unattributedErrors = 1;
        return attribution;
    }
    QStringList paths;
    QStringList messages;
    const auto collect = [&](const QJsonObject &part) {
        const QString path = part.value(QStringLiteral("path")).toString();
        if (!path.trimmed().isEmpty())
            paths.append(path);
        collectErrorDiagnostics(part.value(QStringLiteral("diagnostics")).toArray(), &paths, &messages,
                                &attribution.unattributedErrors);
    };
    collect(result);
    for (const QJsonValue &part : result.value(QStringLiteral("results")).toArray()) {
        if (part.isObject())
            collect(part.toObject());
    }

    QString plcName;
    // The first path with a PLC root supplies the PLC name for the artifact paths below; without
    // one the name stays empty.
    for (const QString &path : qAsConst(paths)) {
        plcName = plcRootOfPath(path);
        if (!plcName.isEmpty())
            break;
    }
    QVector<PlanArtifact> artifacts;
    collectPlanArtifacts(plan, &artifacts);
    QSet<QString> namedPaths;
    for (const QString &message : qAsConst(messages)) {
        for (const PlanArtifact &artifact : qAsConst(artifacts)) {
            // One-letter names would match almost any message. Longer ones match as substrings, so
            // "Pump" is also found in "PumpCtrl".
            if (artifact.name.size() < 2 || !message.contains(artifact.name, Qt::CaseInsensitive))
                continue;
            const QString path = artifactDefaultPath(artifact, plcName);
            if (!path.isEmpty())
                namedPaths.insert(path);
        }
    }
    QStringList candidates = paths;
    candidates += namedPaths.values();
    QStringList unique;
    for (const QString &candidate : qAsConst(candidates))
        appendPathUnique(&unique, candidate);
    // A failed build whose message "syntax error" names no artifact gets this far with no paths
    // and a count of 0; it is raised to 1 so the failure stays visible.
    if (unique.isEmpty() && attribution.unattributedErrors == 0 && !toolResultSucceeded(buildResultText))
        attribution.unattributedErrors = 1;
    for (const QString &path : qAsConst(unique))
        bucketArtifactPath(&attribution.groups, plan, stepIndex, path);
    return attribution;
}

} // namespace AgentV2Util
