/*
 * Records in the plan which variables and user types a successful tool call left behind, so that
 * later steps can build on them. One hook handles variable tables and hardware configuration,
 * chosen by the skill of the current step; the other handles user type definitions in any step.
 * Both read the tool's result, merge it with what was recorded before and return the new manifest
 * in the decision, because the chain replaces step artefacts key by key. They do not block; a call
 * that does not concern them gives an empty decision.
 */
#include "ManifestArtifactHooks.h"

#include <agent/AgentV2Util.h>
#include <agent/plan/PlanOrchestrator.h>
#include <agent/log/AiAgentLog.h>
#include <agent/tools/project/UserTypeSnapshots.h>

#include <QHash>
#include <QSet>

namespace AgentV2 {

namespace {

// The kind of table the current step maintains, which decides the paths that count and how the
// result is read. None makes the variable hook leave the call alone.
enum class VariableStep { None, Hardware, UserVariables, Modbus, Eip };

const QString kManifestKey = QStringLiteral("user_var_manifest");
const QString kTypeManifestKey = QStringLiteral("user_type_manifest");

VariableStep variableStepOf(const QString &skill)
{
    if (skill == QLatin1String("hardware-config") || PlanOrchestrator::isHardwareSkill(skill))
        return VariableStep::Hardware;
    if (AgentV2Util::isToolNamed(skill, "user-variables"))
        return VariableStep::UserVariables;
    if (AgentV2Util::isToolNamed(skill, "modbus-config"))
        return VariableStep::Modbus;
    if (AgentV2Util::isToolNamed(skill, "eip-config"))
        return VariableStep::Eip;
    return VariableStep::None;
}

// Hardware falls under the default and gives false here, because run() checks its path before it
// gets this far.
bool stepOwnsPath(VariableStep step, const QString &path)
{
    switch (step) {
    case VariableStep::UserVariables: return AgentV2Util::isUserVariablePath(path);
    case VariableStep::Modbus: return AgentV2Util::isModbusConfigPath(path);
    case VariableStep::Eip: return AgentV2Util::isEipMasterPath(path);
    default: return false;
    }
}

// The key by which manifest rows are compared: trimmed and in lower case, so Motor1 and " motor1"
// are the same variable. An entry that is no object or has no name gives an empty key, which the
// callers must treat as no match.
QString nameKey(const QJsonValue &entry)
{
    return entry.toObject().value(QStringLiteral("name")).toString().trimmed().toLower();
}

void diag(const QString &line)
{
    AiAgentLog::loop(QStringLiteral("manifest_diag"), line);
}

void appendTrimmed(QJsonArray &array, const QString &text)
{
    if (!text.trimmed().isEmpty())
        array.append(text.trimmed());
}

// Leaving empty arrays out keeps a contract without content an empty object, which is what
// recordContract() tests for.
void insertNonEmpty(QJsonObject &object, const char *key, const QJsonArray &array)
{
    if (!array.isEmpty())
        object.insert(QLatin1String(key), array);
}

// The names and paths of the types the step's user type manifest holds.
void addStepTypes(const QJsonObject &stepArtifacts, QJsonArray *names, QJsonArray *paths)
{
    // Names and paths are added independently, and a blank one is skipped, so the two arrays need
    // not match index by index.
    for (const QJsonValue &value : stepArtifacts.value(kTypeManifestKey).toObject().value(QStringLiteral("types")).toArray()) {
        appendTrimmed(*names, value.toObject().value(QStringLiteral("name")).toString());
        appendTrimmed(*paths, value.toObject().value(QStringLiteral("path")).toString());
    }
}

// Records the contract twice, in different forms. The shared copy holds just the new part, since
// the chain unites it with the plan's. The step copy is replaced on merging, so it must be united
// here with the step's existing contract or the earlier entries would be lost.
void recordContract(HookDecision &decision, const HookContext &context, const QJsonObject &contract)
{
    if (contract.isEmpty())
        return;
    const QString key = AgentV2Util::lockedAddressContractKey();
    decision.sharedArtifacts.insert(key, contract);
    decision.stepArtifacts.insert(
        key, AgentV2Util::mergeManifestArtifacts(context.stepArtifacts.value(key).toObject(), contract));
}

// The rows of a hardware result are stored as they come, replacing the step's earlier ones instead
// of being merged by name. An empty part is not stored, so it leaves the earlier value in place.
HookDecision hardwareArtifacts(const HookContext &context, const QJsonObject &result, const QString &path)
{
    HookDecision decision;
    const QJsonArray manifest = result.value(kManifestKey).toArray();
    const QJsonObject pending = result.value(QStringLiteral("pending_soft_vars")).toObject();
    const QJsonArray bindings = result.value(QStringLiteral("hardware_bindings")).toArray();
    if (!manifest.isEmpty())
        decision.stepArtifacts.insert(kManifestKey, manifest);
    if (!pending.isEmpty())
        decision.stepArtifacts.insert(QStringLiteral("pending_soft_vars"), pending);
    if (!bindings.isEmpty())
        decision.stepArtifacts.insert(QStringLiteral("hardware_bindings"), bindings);
    // A write in confirm mode sets this flag even when the result brings no variables or bindings.
    if (AgentV2Util::hardwareWriteMode(context.argumentsObject()) == QLatin1String("confirm"))
        decision.stepArtifacts.insert(QStringLiteral("channel_params_round_required"), true);
    if (!decision.stepArtifacts.isEmpty())
        diag(QStringLiteral("[ManifestDiag][Hook] hardware_merged path=%1 manifestVars=%2 pending=%3 bindings=%4")
                 .arg(path)
                 .arg(PlanOrchestrator::manifestRowCount(result.value(kManifestKey)))
                 .arg(pending.value(QStringLiteral("count")).toInt())
                 .arg(bindings.size()));
    return decision;
}

// Collects the table and type names the step has fixed. For user variables the table follows from
// the path written; for the other steps it is taken from the result, and without a tab name there
// no table is recorded. Types recorded earlier in the same step are added in both cases.
QJsonObject tableContract(const HookContext &context, VariableStep step, const QJsonObject &result, const QString &path)
{
    QJsonArray tabPaths;
    QJsonArray tabNames;
    if (step == VariableStep::UserVariables) {
        appendTrimmed(tabPaths, path);
        appendTrimmed(tabNames, AgentV2Util::userVariableTableOfPath(path));
    } else if (!result.value(QStringLiteral("tab")).toString().trimmed().isEmpty()) {
        appendTrimmed(tabNames, result.value(QStringLiteral("tab")).toString());
        appendTrimmed(tabPaths,
                      result.value(QStringLiteral("user_var_tab_entry")).toObject().value(QStringLiteral("path")).toString());
    }
    QJsonArray typeNames;
    QJsonArray typePaths;
    addStepTypes(context.stepArtifacts, &typeNames, &typePaths);
    QJsonObject contract;
    insertNonEmpty(contract, "tab_paths", tabPaths);
    insertNonEmpty(contract, "tab_names", tabNames);
    insertNonEmpty(contract, "type_names", typeNames);
    insertNonEmpty(contract, "type_paths", typePaths);
    return contract;
}

// Reads through the plan and the step index, not from context.stepArtifacts as the type hook does.
QJsonArray priorManifest(const HookContext &context)
{
    return PlanOrchestrator::artifactValue(context.plan, context.stepIndex, kManifestKey).toArray();
}

const char *stepTag(VariableStep step)
{
    switch (step) {
    case VariableStep::Eip: return "eip";
    case VariableStep::Modbus: return "modbus";
    default: return "soft";
    }
}

HookDecision tableArtifacts(const HookContext &context, VariableStep step, const QJsonObject &result, const QString &path)
{
    HookDecision decision;
    if (AgentV2Util::isToolNamed(context.toolName, "Delete")) {
        // Of the deletions, only those in an EIP step change the manifest.
        if (step != VariableStep::Eip)
            return decision;
        const QJsonArray removed = result.value(QStringLiteral("removed_user_var_names")).toArray();
        const QJsonArray remaining = removeManifestVars(priorManifest(context), removed);
        // Stored even when nothing remains: leaving out the empty array would keep the deleted
        // variables in the plan. With five rows before and two of them removed, three are stored.
        decision.stepArtifacts.insert(kManifestKey, remaining);
        diag(QStringLiteral("[ManifestDiag][Hook] eip_removed path=%1 removedVars=%2 remainingVars=%3")
                 .arg(path)
                 .arg(removed.size())
                 .arg(remaining.size()));
        return decision;
    }
    QJsonArray incoming = result.value(kManifestKey).toArray();
    // Without a manifest in the result, the rows are taken from its table entry; if that has none
    // either, nothing is recorded.
    if (incoming.isEmpty())
        incoming = AgentV2Util::userVarEntries(result.value(QStringLiteral("user_var_tab_entry")).toObject());
    if (incoming.isEmpty())
        return decision;
    // The full merged list is stored, not just the incoming rows, because it replaces the step's
    // value.
    const QJsonArray merged = mergeManifestVars(priorManifest(context), incoming);
    decision.stepArtifacts.insert(kManifestKey, merged);
    recordContract(decision, context, tableContract(context, step, result, path));
    diag(QStringLiteral("[ManifestDiag][Hook] %1_merged path=%2 softVars=%3 mergedVars=%4")
             .arg(QLatin1String(stepTag(step)), path)
             .arg(incoming.size())
             .arg(merged.size()));
    return decision;
}

// One call can write several types, so the paths listed in the result come first. The call's own
// path is the fallback when none of them is a type definition; an empty list means the call
// defined no type.
QStringList typeDefinitionPaths(const QJsonObject &result, const QString &ownPath)
{
    QStringList paths;
    for (const QJsonValue &value : result.value(QStringLiteral("written_paths")).toArray()) {
        const QString path = value.toVariant().toString().trimmed();
        if (!path.isEmpty() && AgentV2Util::isUserTypeItemPath(path))
            paths << path;
    }
    if (paths.isEmpty() && AgentV2Util::isUserTypeItemPath(ownPath))
        paths << ownPath;
    return paths;
}


// Logs why a call was passed over, but only for user type paths, so that ordinary writes do not
// fill the log.
void typeSkip(const HookContext &context, const QString &path, const char *reason)
{
    if (!AgentV2Util::isUserTypePath(path))
        return;
    diag(QStringLiteral("[ManifestDiag][TypeHook] skip: %1 path=%2 planActive=%3 planStepSkillId=%4")
             .arg(QLatin1String(reason), path)
             .arg(context.planActive ? 1 : 0)
             .arg(context.stepSkillId));
}

// Does more than build the contract: it also locks the name of each type written. The lock is set
// at once and not through the decision, so it stays even if a later hook blocks.
QJsonObject lockWrittenTypes(const QStringList &paths, const QJsonObject &manifest)
{
    QJsonArray names;
    QJsonArray typePaths;
    for (const QString &path : paths) {
        appendTrimmed(names, AgentV2Util::userTypeNameOfPath(path));
        if (AgentV2Util::isUserTypeItemPath(path))
            appendTrimmed(typePaths, path);
        AgentV2Util::setUserStructNameLocked(path, true);
    }
    // When no path gives a name, the contract falls back to all types in the manifest.
    if (names.isEmpty()) {
        for (const QJsonValue &value : manifest.value(QStringLiteral("types")).toArray()) {
            appendTrimmed(names, value.toObject().value(QStringLiteral("name")).toString());
            appendTrimmed(typePaths, value.toObject().value(QStringLiteral("path")).toString());
        }
    }
    QJsonObject contract;
    insertNonEmpty(contract, "type_names", names);
    insertNonEmpty(contract, "type_paths", typePaths);
    return contract;
}

} // namespace

// Merges by name: a known variable is replaced where it stands, a new one goes to the end, so the
// order stays stable. Prior A, B with incoming b, C gives A, b, C. If incoming repeats a name, the
// last entry wins. Incoming rows without a name are dropped, while prior ones are kept.
QJsonArray mergeManifestVars(const QJsonArray &prior, const QJsonArray &incoming)
{
    QJsonArray merged = prior;
    QHash<QString, int> positions;
    for (int i = 0; i < merged.size(); ++i) {
        if (!nameKey(merged.at(i)).isEmpty())
            positions.insert(nameKey(merged.at(i)), i);
    }
    for (const QJsonValue &entry : incoming) {
        const QString key = nameKey(entry);
        if (key.isEmpty())
            continue;
        if (positions.contains(key)) {
            merged.replace(positions.value(key), entry);
        } else {
            // The size before the append is the index the new row will get, so this line must come
            // first.
            positions.insert(key, merged.size());
            merged.append(entry);
        }
    }
    return merged;
}

int typeManifestMemberCount(const QJsonObject &entry)
{
    const bool isEnum = entry.value(QStringLiteral("kind")).toString().trimmed().toLower() == QLatin1String("enum");
    return entry.value(isEnum ? QStringLiteral("members") : QStringLiteral("fields")).toArray().size();
}

// Keeps the order of the remaining rows. Blank names are not put into the set, so rows without a
// name survive.
QJsonArray removeManifestVars(const QJsonArray &prior, const QJsonArray &removedNames)
{
    QSet<QString> removed;
    for (const QJsonValue &name : removedNames) {
        const QString key = name.toVariant().toString().trimmed().toLower();
        if (!key.isEmpty())
            removed.insert(key);
    }
    QJsonArray remaining;
    for (const QJsonValue &entry : prior) {
        if (!removed.contains(nameKey(entry)))
            remaining.append(entry);
    }
    return remaining;
}

HookDecision UserVarManifestArtifactHook::run(HookContext &context)
{
    const bool handledTool =
        AgentV2Util::isToolNamed(context.toolName, "Write") || AgentV2Util::isToolNamed(context.toolName, "StrReplace") || AgentV2Util::isToolNamed(context.toolName, "Delete");
    // A failed call changes nothing in the manifest, and outside a plan there is no step to record
    // into.
    if (!context.planActive || !handledTool || !context.resultOk())
        return {};
    const VariableStep step = variableStepOf(context.stepSkillId);
    if (step == VariableStep::None || !context.resultIsObject())
        return {};
    const QJsonObject result = context.resultObject();
    const QString path = AgentV2Util::toolArgPath(context.argumentsObject());
    if (step == VariableStep::Hardware)
        return AgentV2Util::isHardwareConfigPath(path) ? hardwareArtifacts(context, result, path) : HookDecision();
    // A write to a path of another kind, such as a Modbus table during a user variable step, is
    // ignored.
    return stepOwnsPath(step, path) ? tableArtifacts(context, step, result, path) : HookDecision();
}

HookDecision UserTypeManifestArtifactHook::run(HookContext &context)
{
    const QString ownPath = AgentV2Util::toolArgPath(context.argumentsObject());
    const bool handledTool = AgentV2Util::isToolNamed(context.toolName, "Write") || AgentV2Util::isToolNamed(context.toolName, "StrReplace");
    if (!context.planActive) {
        if (handledTool)
            typeSkip(context, ownPath, "plan_not_active");
        return {};
    }
    if (!handledTool)
        return {};
    if (!context.resultOk()) {
        typeSkip(context, ownPath, "tool_result_not_ok");
        return {};
    }
    const QJsonObject result = context.resultObject();
    const QStringList paths = typeDefinitionPaths(result, ownPath);
    if (paths.isEmpty()) {
        typeSkip(context, ownPath, "path_not_user_type_definition");
        return {};
    }
    // Starts from the types the step already has, so several writes in one step add up.
    QJsonObject manifest = context.stepArtifacts.value(kTypeManifestKey).toObject();
    int merged = 0;
    int lastMembers = 0;
    for (const QString &path : paths) {
        QJsonObject entry = AgentV2Util::userTypeSnapshot(path, context.toolName);
        // The result carries a single type entry, so it can stand in for a missing snapshot only
        // when one path was written; in a batch it could not be told which type it describes.
        if (entry.isEmpty() && paths.size() == 1)
            entry = result.value(QStringLiteral("user_type_entry")).toObject();
        if (entry.isEmpty())
            continue;
        manifest = AgentV2Util::planStepUserTypes(manifest, entry);
        ++merged;
        lastMembers = typeManifestMemberCount(entry);
    }
    // Returning here leaves the stored manifest untouched and skips the locking below.
    if (merged == 0) {
        typeSkip(context, ownPath, "user_type_entry_empty");
        return {};
    }
    HookDecision decision;
    decision.stepArtifacts.insert(kTypeManifestKey, manifest);
    const QJsonArray types = manifest.value(QStringLiteral("types")).toArray();
    // These totals serve only the log line.
    int manifestMembers = 0;
    for (const QJsonValue &type : types)
        manifestMembers += typeManifestMemberCount(type.toObject());
    diag(QStringLiteral("[ManifestDiag][TypeHook] merged path=%1 batchPaths=%2 mergedEntries=%3 entryMembers=%4 "
                        "manifestTypes=%5 manifestMembers=%6")
             .arg(ownPath)
             .arg(paths.size())
             .arg(merged)
             .arg(lastMembers)
             .arg(types.size())
             .arg(manifestMembers));
    // Types are recorded in every step, but their names are locked and put into the contract only
    // in a user variable step.
    if (AgentV2Util::isToolNamed(context.stepSkillId, "user-variables"))
        recordContract(decision, context, lockWrittenTypes(paths, manifest));
    return decision;
}

} // namespace AgentV2
