#pragma once

#include "HookRecords.h"

namespace AgentV2 {

// Entries of incoming replace those of prior with the same name (letter case
// ignored) in place; new names are appended; unnamed entries are dropped.
QJsonArray mergeManifestVars(const QJsonArray &prior, const QJsonArray &incoming);
// Prior without the removed names (letter case ignored); all of it when none is named.
QJsonArray removeManifestVars(const QJsonArray &prior, const QJsonArray &removedNames);
// The members of one user type manifest entry: an enumeration's values, a structure's fields.
int typeManifestMemberCount(const QJsonObject &entry);

// After each successful write of a plan step that creates PLC variables
// (hardware, user variables, Modbus, EtherNet/IP), records the variables it
// reported as the step's "user_var_manifest" and, for tables, the locked
// address contract that later steps may not write to. Never blocks.
class UserVarManifestArtifactHook : public IHook
{
public:
    int phase() const override { return PostToolUse; }
    HookDecision run(HookContext &context) override;
};

// After each successful Write or StrReplace of user types in a plan, records
// their definitions as the step's "user_type_manifest"; in the user variable
// step it also locks the written structures and names them in the contract.
class UserTypeManifestArtifactHook : public IHook
{
public:
    int phase() const override { return PostToolUse; }
    HookDecision run(HookContext &context) override;
};

} // namespace AgentV2
