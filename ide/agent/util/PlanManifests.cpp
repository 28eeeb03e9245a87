#include <agent/AgentV2Util.h>
#include <agent/ExecutionPlan.h>

namespace AgentV2Util {

namespace {

const char *const kManifestArrays[] = {"type_names", "type_paths", "tab_names", "tab_paths"};

bool containsTextNoCase(const QJsonArray &array, const QString &text)
{
    for (const QJsonValue &value : array) {
        if (equalsTrimmedNoCase(value.toString(), text))
            return true;
    }
    return false;
}

// A listed path equal to the path, or a listed name equal to the name it holds.
bool listsPathOrName(const QJsonObject &manifest, const char *paths, const char *names, const QString &path,
                     const QString &name)
{
    return containsTextNoCase(manifest.value(QLatin1String(paths)).toArray(), path)
           || (!name.isEmpty() && containsTextNoCase(manifest.value(QLatin1String(names)).toArray(), name));
}

} // namespace

QString lockedAddressContractKey()
{
    return QStringLiteral("locked_address_contract");
}

QJsonArray unionJsonTexts(const QJsonArray &a, const QJsonArray &b)
{
    QJsonArray out = a;
    for (const QJsonValue &value : b)
        appendUniqueJsonText(out, value.toString());
    return out;
}

void appendUniqueJsonText(QJsonArray &array, const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty() && !containsTextNoCase(array, trimmed))
        array.append(trimmed);
}

QJsonObject mergeManifestArtifacts(const QJsonObject &a, const QJsonObject &b)
{
    if (b.isEmpty())
        return a;
    if (a.isEmpty())
        return b;
    QJsonObject out = a;
    for (const char *key : kManifestArrays)
        out.insert(QLatin1String(key), unionJsonTexts(a.value(QLatin1String(key)).toArray(),
                                                      b.value(QLatin1String(key)).toArray()));
    return out;
}

QJsonObject lockedAddressContract(const AgentV2::ExecutionPlan &plan)
{
    const QJsonObject planContract = plan.sharedArtifacts.value(lockedAddressContractKey()).toObject();
    if (!planContract.isEmpty())
        return planContract;
    QJsonObject contract;
    for (const AgentV2::PlanStep &step : plan.steps) {
        if (step.skill.compare(QLatin1String("user-variables"), Qt::CaseInsensitive) != 0)
            continue;
        QJsonArray names, paths;
        const QJsonObject typeManifest = step.artifacts.value(QStringLiteral("user_type_manifest")).toObject();
        for (const QJsonValue &type : typeManifest.value(QStringLiteral("types")).toArray()) {
            appendUniqueJsonText(names, type.toObject().value(QStringLiteral("name")).toString());
            appendUniqueJsonText(paths, type.toObject().value(QStringLiteral("path")).toString());
        }
        QJsonObject stepTypes;
        if (!names.isEmpty())
            stepTypes.insert(QStringLiteral("type_names"), names);
        if (!paths.isEmpty())
            stepTypes.insert(QStringLiteral("type_paths"), paths);
        contract = mergeManifestArtifacts(
            contract, mergeManifestArtifacts(stepTypes, step.artifacts.value(lockedAddressContractKey()).toObject()));
    }
    return contract;
}

bool manifestCoversPath(const QJsonObject &manifest, const QString &path)
{
    const QString trimmed = path.trimmed();
    if (manifest.isEmpty() || trimmed.isEmpty())
        return false;
    if (isUserVariablePath(trimmed))
        return listsPathOrName(manifest, "tab_paths", "tab_names", trimmed, userVariableTableOfPath(trimmed));
    if (isUserTypeItemPath(trimmed))
        return listsPathOrName(manifest, "type_paths", "type_names", trimmed, userTypeNameOfPath(trimmed));
    if (isUserTypeContainerPath(trimmed))
        return !manifest.value(QStringLiteral("type_names")).toArray().isEmpty()
               || !manifest.value(QStringLiteral("type_paths")).toArray().isEmpty();
    return false;
}

} // namespace AgentV2Util
