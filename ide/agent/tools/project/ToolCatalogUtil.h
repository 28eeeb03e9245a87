#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

class Framebase;
class PLC_Project;
class PLC_Var;
class SubsManager;
struct DeviceArea;
struct HmiPlcPathInfo;
class PLCFun;
class ProjectMag;
class ToolContext;
class userfunbase;

// The catalogue look-ups behind ListCatalog and LookupBlockPins: every source
// appends to one match list per keyword, capped at matchCap entries, so the
// sources that run first win the places. Answers are compact JSON texts.
namespace ToolCatalogUtil {

constexpr int matchCap = 50;

QString lookupCatalogText(ProjectMag *project, const QStringList &keywords, const ToolContext *context);
QJsonObject lookupKeyword(ProjectMag *project, const QString &keyword);
void collectMatches(ProjectMag *project, const QString &keyword, QJsonArray &matches);

QString lookupBlockPinsBatchText(ProjectMag *project, const QStringList &names);
QJsonObject lookupBlockPins(ProjectMag *project, const QString &name);
QString lookupBlockPinsText(ProjectMag *project, const QString &name);

bool fuzzyTextMatch(const QString &text, const QString &keyword);
bool pathEqualsKeyword(const QString &path, const QString &keyword);
QString lastPathSegment(const QString &path);
QStringList keywordTokens(const QString &keyword);
bool looksLikePlcName(const QString &keyword);
QString canonicalPlcName(const ProjectMag *project, const QString &keyword);

bool hasPathEntry(const QJsonArray &matches, const QString &path);
bool hasNamedEntry(const QJsonArray &matches, const QString &name);
bool hasPlcEntry(const QJsonArray &matches, const QString &plcName, const QString &kind, const QString &name);

QJsonObject notFoundResult(const QString &keyword);
QJsonObject discoveryClosedResult(const QString &keyword);
QJsonArray nextSteps();
void addPlcPrefixHint(QJsonObject &result, const QString &keyword);
void markDiscoveryClosed(QJsonObject &result, const QString &keyword);
void setMatchMode(QJsonObject &result);

// Standard library: instructions, system function blocks and functions.
void matchStdBlocks(const QString &keyword, QJsonArray &matches);
void matchStdBlocksExact(const QString &keyword, QJsonArray &matches);
bool stdFuzzyMatch(const PLCFun &definition, const QString &keyword);
bool stdExactMatch(const PLCFun &definition, const QString &keyword, const QString &kind);
QJsonObject stdBlockRecord(const PLCFun &definition, const QString &kind, bool exact);
QJsonArray stdBlockPins(const PLCFun &definition);

// The project's function blocks ("user_fb") and functions ("user_fc").
QJsonArray userBlockPins(const userfunbase *block);
void addPin(QJsonArray &pins, const QString &name, const QString &dir, const QString &type, const QString &comment);
QStringList userBlockPaths(const ProjectMag *project, const QString &kind);
void matchUserBlocks(ProjectMag *project, const QString &kind, const QString &keyword, QJsonArray &matches);
void matchUserBlocksExact(ProjectMag *project, const QString &kind, const QString &name, QJsonArray &matches);
void matchProgramBlocks(ProjectMag *project, const QString &keyword, QJsonArray &matches);
void addProgramPathEntry(QJsonArray &matches, ProjectMag *project, const QString &path, const QString &kind,
                         const QString &comment);

// The tools' answer without an open project, its message translated in the tool's context.
QString noProjectText(const char *translationContext);

// The user types of the structure form ("user_struct") and the enumeration form ("user_enum").
void matchUserTypes(ProjectMag *project, const QString &keyword, QJsonArray &matches);
void matchUserTypeForm(ProjectMag *project, const Framebase *form, const QString &kind, const QString &keyword,
                       QJsonArray &matches);
bool keywordNamesTypeForm(const QString &keyword, const Framebase *form, const QString &formPath);
void addEmptyTypeFormEntry(QJsonArray &matches, const Framebase *form, const QString &kind);
// The member comments of a type as its form's AI adapter describes them, joined by blanks.
QString typeMemberComments(const Framebase *form, const QString &typeName);

// The modules of each PLC's family catalogue, by name or description.
void matchHardwareModules(ProjectMag *project, const QString &keyword, QJsonArray &matches);
// The variables, device areas and flattened HMI binding paths of every PLC.
void matchPlcVariables(ProjectMag *project, const QString &keyword, QJsonArray &matches);
void matchPlcVariable(QJsonArray &matches, const PLC_Var *variable, const PLC_Project *plc, const QString &kind,
                      const QString &keyword, const QString &monitorKey);
QJsonObject plcVariableRecord(const PLC_Var &variable, const PLC_Project &plc, const QString &kind,
                              const QString &monitorKey);
QJsonObject deviceAreaRecord(const DeviceArea &area, const PLC_Project &plc);
void matchBindingPaths(ProjectMag *project, const QString &keyword, QJsonArray &matches);
void addBindingPathEntry(QJsonArray &matches, const HmiPlcPathInfo &record, const PLC_Project *plc, bool exact);
QJsonObject bindingPathRecord(const HmiPlcPathInfo &record, const PLC_Project &plc, bool exact);

// A keyword naming a PLC answers with the PLC's writable places.
QJsonObject workspaceResult(ProjectMag *project, const QString &keyword, const QString &plcName);
QJsonObject workspaceSummary(ProjectMag *project, const QString &plcName);
void addContainerPath(QJsonArray &paths, const SubsManager *manager);

// The terms of a list argument: the single key's string, then each string of
// the array key; trimmed, blanks dropped, the first of two case variants kept.
QStringList collectListArgument(const QJsonObject &arguments, const QString &singleKey, const QString &arrayKey);
// "keyword" and "keywords", else "name".
QStringList collectCatalogKeywords(const QJsonObject &arguments);

} // namespace ToolCatalogUtil
