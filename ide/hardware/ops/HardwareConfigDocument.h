#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The JSON document of the assistant's Write on a PLC's hardware path: its
// normaliser and the small readers of its slot lists, shared by every mode.
namespace HardwareConfigOps {

// ok with "args" holding the normalised document, or a failure object.
QJsonObject normalizeWriteArgs(const QJsonObject &document);
// The entry as {require: {...}}-shaped object; empty when the value is no requirement.
QJsonObject normalizeRequirementEntry(const QJsonValue &value);
bool isPinSet(const QJsonValue &pin);

QString proposeExampleHint();
QString channelParamsExampleHint();

} // namespace HardwareConfigOps

// The shared JSON typing rules: a whole 32-bit number, else the fallback; a
// text trimmed, else empty.
int jsonInt(const QJsonValue &value, int fallback = 0);
QString jsonText(const QJsonValue &value);

QJsonArray proposedSlotModules(const QJsonArray &slotList);
bool isSnapshotSlotEntry(const QJsonObject &entry);
bool allSlotsNameModule(const QJsonArray &slotList);
bool hasSoftChanges(const QJsonObject &document);
bool parseAllocation(const QJsonObject &document, QString *mode, QString *error);
int firstFreeExtendSlot(const QJsonArray &entries, int slotCount);
QJsonArray installedSlotEntries(const QJsonArray &layoutSlots);
bool parseDeleteTarget(const QJsonObject &arguments, int *slot, QString *module);
QString plcNameOfPath(const QJsonObject &document);

// Channel parameters of the set_channel_params round.
bool needsChannelParams(const QString &ioKind);
bool hasChannelParams(const QJsonObject &document);
QJsonArray channelParamItems(const QJsonObject &document);
QJsonArray normaliseParamItems(const QJsonArray &items);
QJsonObject setChannelParamsExample();
QJsonArray parameterSchema(const QJsonArray &parameterRecords);
void channelParameterEntries(QJsonArray &out, int slot, const QJsonObject &groups);
QJsonObject channelParameterTree(const QJsonArray &entries);

// Readers of requirement and variable entries.
QJsonObject userVariableEntry(const QJsonObject &entry);
QJsonArray userVariablesList(const QJsonArray &entries);
QJsonObject makeIssue(const QString &code, const QString &message, const QString &kind);
QJsonObject moduleFromName(const QJsonObject &entry);
QJsonObject pointsFromChannels(const QJsonObject &requirement);
int requirementPoints(const QJsonObject &requirement);
QString varNameText(const QJsonValue &value);
QString varTypeOrReal(const QJsonValue &value);
QString commentText(const QJsonObject &entry);
// An object's comment, else its description; empty for anything else.
QString variableComment(const QJsonValue &element);
// The channel rows of the satisfied entry that served the requirement; that entry is taken out.
QJsonArray previousMappingFor(QJsonArray *satisfied, const QJsonObject &requirementEntry);
QJsonArray takeRequirementMappings(QJsonArray *satisfied, int index);
