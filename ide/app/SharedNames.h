#pragma once

#include <QString>

// Texts that several subsystems compare against or write; each has one
// definition here so the writers and readers cannot drift apart.
namespace SharedNames {

// Skill ids of the agent. "hardware-config" may also be compared exactly;
// the others are compared ignoring case.
inline const QString skillHardwareConfig = QStringLiteral("hardware-config");
inline const QString skillUserVariables = QStringLiteral("user-variables");
inline const QString skillModbusConfig = QStringLiteral("modbus-config");
inline const QString skillEipConfig = QStringLiteral("eip-config");

// Keys of a tool's JSON result read by the manifest hooks.
inline const QString keyUserVarManifest = QStringLiteral("user_var_manifest");
inline const QString keyPendingSoftVars = QStringLiteral("pending_soft_vars");
inline const QString keyHardwareBindings = QStringLiteral("hardware_bindings");
inline const QString keyChannelParamsRoundRequired = QStringLiteral("channel_params_round_required");

// Log tags of the manifest hooks.
inline const QString logManifestHook = QStringLiteral("[ManifestDiag][Hook]");
inline const QString logManifestTypeHook = QStringLiteral("[ManifestDiag][TypeHook]");

// A history summary message starts with this prefix (exact case), followed
// directly by the summary's compact JSON.
inline const QString historySummaryPrefix = QStringLiteral("[[HISTORY_SUMMARY]]");
// A tagged plan text is the tag, a line feed and the plan's JSON.
inline const QString executionPlanTag = QStringLiteral("[ExecutionPlan]");

inline const QString treeDepthColumn = QStringLiteral("__TreeDepth__");
inline const QString undoSnapshotName = QStringLiteral("UndoSnapshot");
inline const QString pinWordPrefix = QStringLiteral("PIN:");
inline const QString ldSafeStDialect = QStringLiteral("LD-Safe ST");
inline const QString unassignedAddress = QStringLiteral("D8000");
inline const QString ethernetIpMasterKey = QStringLiteral("EthernetIP_Master");
inline const QString ethernetIpVarTab = QStringLiteral("EtherNetIP_var");
inline const QString hiddenSpinButtonsStyle =
    QStringLiteral("QSpinBox::up-button,QSpinBox::down-button{width:0px;}");

// True when an address names no real place: empty, or D8000 after trimming,
// upper-casing and dropping one leading '%'.
bool isUnassignedAddress(const QString &address);

} // namespace SharedNames
