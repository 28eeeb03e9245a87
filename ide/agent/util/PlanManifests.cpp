/*
 * Works out which types, variable tables and function blocks a plan names, and sorts paths by
 * whether the current step may touch them. Manifests are JSON objects with parallel lists of names
 * and paths; they are merged into one locked address contract, which both the artifact collection
 * and the path sorting consult. The collected artifacts get a default path when they carry none.
 * The last two functions keep compact JSON records of a step's user types and of variables. Names
 * and paths in manifests are compared trimmed and without regard to case.
 */
#include <agent/AgentV2Util.h>
#include <agent/plan/ExecutionPlan.h>
#include <agent/util/PlanStepDomains.h>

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

// Entries of the first array keep their place, and texts of the second that are new follow them.
// Duplicates already inside the first array stay.
QJsonArray unionJsonTexts(const QJsonArray &a, const QJsonArray &b)
{
    QJsonArray out = a;
    for (const QJsonValue &value : b)
        appendUniqueJsonText(out, value.toString());
    return out;
}

void appendUniqueJsonText(QJsonArray &array, const QString &text)
{
    // The first spelling wins: adding " motor " to ["Motor"] changes nothing. Blank texts, which
    // is also what non-string values turn into, are skipped.
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty() && !containsTextNoCase(array, trimmed))
        array.append(trimmed);
}

// When both sides have content, just the four list keys are united; any other key comes from the
// first object, and those of the second are dropped. If one side is empty, the other is returned
// untouched, extra keys included.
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
    // A contract stored on the plan itself wins outright; the steps are not merged into it.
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
        // The step's own types go first, then its stored contract, and the result is added to what
        // earlier steps gave, so the order of steps sets the order of the lists.
        contract = mergeManifestArtifacts(
            contract, mergeManifestArtifacts(stepTypes, step.artifacts.value(lockedAddressContractKey()).toObject()));
    }
    return contract;
}

// A variable path is checked against the table lists and a type path against the type lists, by
// full path or by the name taken from it. The type container counts as covered once any type is
// listed. Other kinds of path, an empty manifest and a blank path are never covered.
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

namespace AgentV2Util {

// An entry needs a name or a path. With just a path, the name is the type name found in it, or
// failing that its last segment; with just a name, the path stays empty until artifactDefaultPath
// fills it in.
void addPlanArtifact(QVector<PlanArtifact> *artifacts, const QString &name, const QString &path, int kind)
{
    if (!artifacts)
        return;
    QString artifactName = name.trimmed();
    const QString artifactPath = normalizeToolPath(path);
    if (artifactName.isEmpty() && artifactPath.isEmpty())
        return;
    if (artifactName.isEmpty())
        artifactName = userTypeNameOfPath(artifactPath);
    if (artifactName.isEmpty())
        artifactName = lastPathSegment(artifactPath);
    artifacts->append({artifactName, artifactPath, kind});
}

// Gathers from the contract, then the steps, then the shared task manifest. Nothing is filtered
// for duplicates, so a type listed both in the contract and in a step's manifest is appended
// twice.
void collectPlanArtifacts(const AgentV2::ExecutionPlan &plan, QVector<PlanArtifact> *artifacts)
{
    if (!artifacts)
        return;
    const QJsonObject contract = lockedAddressContract(plan);
    const auto addPairs = [&](const char *namesKey, const char *pathsKey, int kind) {
        const QJsonArray names = contract.value(QLatin1String(namesKey)).toArray();
        const QJsonArray paths = contract.value(QLatin1String(pathsKey)).toArray();
        // The lists may differ in length: reading past the end of a QJsonArray gives an undefined
        // value, whose text is empty. With two names and one path, the second artifact has a name
        // only.
        for (int i = 0; i < std::max(names.size(), paths.size()); ++i)
            addPlanArtifact(artifacts, names.at(i).toString(), paths.at(i).toString(), kind);
    };
    addPairs("type_names", "type_paths", PlanArtifact::UserType);
    addPairs("tab_names", "tab_paths", PlanArtifact::VariableTable);
    for (const AgentV2::PlanStep &step : plan.steps) {
        const QJsonObject typeManifest = step.artifacts.value(QStringLiteral("user_type_manifest")).toObject();
        for (const QJsonValue &type : typeManifest.value(QStringLiteral("types")).toArray())
            addPlanArtifact(artifacts, type.toObject().value(QStringLiteral("name")).toString(),
                            type.toObject().value(QStringLiteral("path")).toString(), PlanArtifact::UserType);
        if (step.layer.trimmed().compare(QLatin1String("task"), Qt::CaseInsensitive) == 0 && !step.scope.trimmed().isEmpty())
            addPlanArtifact(artifacts, step.scope, QString(), PlanArtifact::FunctionBlock);
    }
    const QJsonObject taskFbs = plan.sharedArtifacts.value(QStringLiteral("task_fb_manifest")).toObject();
    for (const QJsonValue &name : taskFbs.value(QStringLiteral("main_calls")).toArray())
        addPlanArtifact(artifacts, name.toString(), QString(), PlanArtifact::FunctionBlock);
    for (const QJsonValue &task : taskFbs.value(QStringLiteral("tasks")).toArray())
        addPlanArtifact(artifacts, task.toObject().value(QStringLiteral("task_fb")).toString(), QString(),
                        PlanArtifact::FunctionBlock);
}

// A known path wins. Otherwise it is built from kind and name: a function block "Pump" with no
// plcName gives "PLC_0/FB/Pump". An unnamed artifact or another kind gives a null string.
QString artifactDefaultPath(const PlanArtifact &artifact, const QString &plcName)
{
    if (!artifact.path.isEmpty())
        return artifact.path;
    const QString plc = plcName.isEmpty() ? QStringLiteral("PLC_0") : plcName;
    if (artifact.name.isEmpty())
        return QString();
    switch (artifact.kind) {
    case PlanArtifact::UserType: return QStringLiteral("GLOBAL/UserStructForm/%1").arg(artifact.name);
    case PlanArtifact::VariableTable: return QStringLiteral("%1/User variable/%2").arg(plc, artifact.name);
    case PlanArtifact::FunctionBlock: return QStringLiteral("%1/FB/%2").arg(plc, artifact.name);
    default: return QString();
    }
}

// The stored text is the normalized path, and the first spelling of equal paths is the one kept.
void appendPathUnique(QStringList *paths, const QString &path)
{
    if (!paths)
        return;
    const QString normalized = normalizeToolPath(path);
    if (normalized.isEmpty())
        return;
    for (const QString &existing : qAsConst(*paths)) {
        if (equalsTrimmedNoCase(existing, normalized) || samePath(existing, normalized))
            return;
    }
    paths->append(normalized);
}

void bucketArtifactPath(ArtifactGroups *groups, const AgentV2::ExecutionPlan &plan, int stepIndex, const QString &path)
{
    const QString normalized = normalizeToolPath(path);
    if (!groups || normalized.isEmpty())
        return;
    int group = OtherPaths;
    // The current step's claim is tested first, so a path it covers stays in its group even if the
    // contract locks it too.
    if (PlanOrchestrator::stepCoversPath(plan.steps, stepIndex, normalized))
        group = CurrentStepPaths;
    else if (isPouPath(normalized))
        group = RepairablePaths;
    else if (isUserTypeItemPath(normalized) || isUserVariablePath(normalized))
        group = manifestCoversPath(lockedAddressContract(plan), normalized) ? LockedPaths : RepairablePaths;
    // Uniqueness holds within a group, not across groups.
    appendPathUnique(&(*groups)[group], normalized);
}

// An entry replaces the earlier one with the same path and moves to the end, so the list runs from
// the least to the most recently written. Paths are compared trimmed but with case. An entry
// without a path is not added.
QJsonObject planStepUserTypes(const QJsonObject &previous, const QJsonObject &entry)
{
    const QString path = entry.value(QStringLiteral("path")).toString().trimmed();
    QJsonArray types;
    for (const QJsonValue &value : previous.value(QStringLiteral("types")).toArray()) {
        if (value.isObject() && value.toObject().value(QStringLiteral("path")).toString().trimmed() != path)
            types.append(value);
    }
    if (!path.isEmpty())
        types.append(entry);
    // Keeps the 20 latest: when a new path makes 21, the oldest at the front goes.
    while (types.size() > 20)
        types.removeFirst();
    return {{QStringLiteral("scope"), QStringLiteral("plan_step_user_types")}, {QStringLiteral("types"), types}};
}

// Variables without a name are skipped. Blank optional fields are left out rather than stored
// empty, and fields other than these four are dropped.
QJsonArray userVarEntries(const QJsonObject &object)
{
    QJsonArray entries;
    for (const QJsonValue &value : object.value(QStringLiteral("vars")).toArray()) {
        const QJsonObject variable = value.toObject();
        const QString name = variable.value(QStringLiteral("name")).toString().trimmed();
        if (name.isEmpty())
            continue;
        QJsonObject entry{{QStringLiteral("name"), name}};
        for (const char *key : {"type", "comment", "at"}) {
            const QString text = variable.value(QLatin1String(key)).toString().trimmed();
            if (!text.isEmpty())
                entry.insert(QLatin1String(key), text);
        }
        entries.append(entry);
    }
    return entries;
}

} // namespace AgentV2Util
